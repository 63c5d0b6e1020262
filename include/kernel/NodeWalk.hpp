#pragma once
// NodeWalk: the visit of every node of a grid in an axis order, the order in which grid files
// hold their node lines.
//
// An axis order is three tokens, fastest axis first, each a sign and an axis letter ("+Y", "-x";
// validated by GridReal::is_order_valid). A "+" axis runs from index 0 up to n − 1, a "-" axis
// from n − 1 down to 0. The walk starts on the first node and advance() steps the fastest axis,
// carrying into the slower ones like the digits of a counter. A grid with a count of 0 or less on
// any axis has no node: the walk is done at once.
//
// A plain value; owns nothing. The tokens must be valid (checked with QV_ASSERT: a token that is
// not a sign and one of X, Y, Z, or a letter given twice, throws the invariant text).

#include <string>

#include "QvTypes.hpp"

class NodeWalk {
public:
  // t1 fastest, t3 slowest; nx, ny, nz the node counts along X, Y and Z.
  NodeWalk(std::string const& t1, std::string const& t2, std::string const& t3, QV_int nx,
           QV_int ny, QV_int nz);

  // True once every node has been visited (or when there is none).
  bool done() const { return _done; }

  // Indices of the current node along X, Y and Z (meaningless once done).
  QV_int i() const { return _index[0]; }
  QV_int j() const { return _index[1]; }
  QV_int k() const { return _index[2]; }

  // Node count along the slowest axis: the number of steps of that axis in the whole walk.
  QV_int slowest_count() const { return _count[2]; }

  // Moves to the next node. True when the slowest axis has just stepped, that is when one of
  // its slowest_count() steps is complete (the end of the walk included); false otherwise.
  bool advance();

private:
  // Per position p (0 fastest, 2 slowest): the axis (0 X, 1 Y, 2 Z), its first index, its step
  // (+1 or −1) and its node count.
  int _axis[3];
  QV_int _start[3];
  QV_int _step[3];
  QV_int _count[3];
  QV_int _index[3];  // current index along X, Y, Z
  bool _done;
};
