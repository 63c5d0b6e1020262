#pragma once
// IPos: the column and row indices (i, j) of one grid node, 0-based; also used as a whole-number
// offset between two nodes. A plain pair of 32-bit signed integers with no operations of its own
// and nothing to own: default construction leaves both indices without a value (as in a fresh
// Grid2D<IPos>), so fill them before reading.

#include "QvTypes.hpp"

struct IPos {
  IPos() = default;
  IPos(QV_int i_, QV_int j_) : i(i_), j(j_) {}

  QV_int i;  // column index, along x
  QV_int j;  // row index, along y
};
