/*
 * Visits the nodes of a 3D grid in the order set by three signed axis tokens, the first varying
 * fastest: the constructor turns them into a start, step and count per axis, and advance() moves
 * the index with a carry, like an odometer.
 */
#include "NodeWalk.hpp"

#include <cctype>

#include "Invariant.hpp"

namespace {

// 0, 1 or 2 for the axis letter X, Y or Z of a valid token (either case).
int axis_of(std::string const& token)
{
  QV_ASSERT_IN(token.size() == 2, "src/kernel/NodeWalk.cpp");
  const int letter = std::toupper(static_cast<unsigned char>(token[1]));
  QV_ASSERT_IN(letter == 'X' || letter == 'Y' || letter == 'Z', "src/kernel/NodeWalk.cpp");
  QV_ASSERT_IN(token[0] == '+' || token[0] == '-', "src/kernel/NodeWalk.cpp");
  return letter - 'X';
}

}  // namespace

NodeWalk::NodeWalk(std::string const& t1, std::string const& t2, std::string const& t3,
                   QV_int nx, QV_int ny, QV_int nz)
    : _axis{axis_of(t1), axis_of(t2), axis_of(t3)}, _start{}, _step{}, _count{}, _index{},
      _done(false)
{
  QV_ASSERT_IN(_axis[0] != _axis[1] && _axis[0] != _axis[2] && _axis[1] != _axis[2],
               "src/kernel/NodeWalk.cpp");
  const QV_int counts[3] = {nx, ny, nz};
  std::string const* tokens[3] = {&t1, &t2, &t3};
  for (int p = 0; p < 3; ++p) {
    _count[p] = counts[_axis[p]];
    const bool forward = (*tokens[p])[0] == '+';
    _start[p] = forward ? 0 : _count[p] - 1;
    _step[p] = forward ? 1 : -1;
    _index[_axis[p]] = _start[p];
    // An empty axis leaves no node to visit, so the walk is over before the first advance().
    if (_count[p] <= 0) _done = true;
  }
}

// True when the slowest axis moves or the walk ends: +X +Y +Z over 2x1x2 nodes gives false, true,
// false, true.
bool NodeWalk::advance()
{
  if (_done) return true;
  for (int p = 0; p < 3; ++p) {
    QV_int& index = _index[_axis[p]];
    index += _step[p];
    if (index >= 0 && index < _count[p]) return p == 2;
    index = _start[p];  // this axis is through: carry into the next slower one
  }
  _done = true;
  return true;
}
