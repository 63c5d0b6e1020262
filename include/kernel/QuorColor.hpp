#pragma once
// A display colour: the colour record of the whole system (facies descriptions, colour maps, user
// facies classes). A plain value, three components red, green and blue, each a fraction from 0 to
// 1; nothing checks the range. Default: black (0, 0, 0).

struct QuorColor {
  double r = 0.0;  // red, [0, 1]
  double g = 0.0;  // green, [0, 1]
  double b = 0.0;  // blue, [0, 1]
};
