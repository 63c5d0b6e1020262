#pragma once
// AddPlug: where the sand plug of an abandoned reach goes (Channel's abandonment): at the upstream
// end of the reach (−1), at its downstream end (+1), or nowhere (any other value, 0 in practice).
// A plain value type holding one signed 32-bit integer; passed by const reference.

#include <cstdint>

struct AddPlug {
  static constexpr std::int32_t upstream = -1;
  static constexpr std::int32_t downstream = 1;
  static constexpr std::int32_t none = 0;

  explicit AddPlug(std::int32_t w = none) : where(w) {}

  std::int32_t where;
};
