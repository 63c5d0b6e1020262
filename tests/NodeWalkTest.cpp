/*
 * Runs NodeWalk over small grids and compares the nodes, in order, with lists written by hand. The
 * three tokens go from the fastest axis to the slowest, a sign giving the direction of each. A
 * node is read through i(), j() and k() while done() is false, then advance() moves on; malformed
 * tokens fail in the constructor.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Fixtures.hpp"
#include "NodeWalk.hpp"

namespace {

// The nodes of a walk as "ijk" texts, and the positions (0-based) after which advance() said
// that the slowest axis stepped.
struct Visit {
  // The indices are joined without a separator, so a text is unambiguous only while each index has
  // one digit.
  std::vector<std::string> nodes;
  std::vector<int> slow_steps;
};

Visit walk(std::string const& t1, std::string const& t2, std::string const& t3, int nx, int ny,
           int nz)
{
  Visit visit;
  NodeWalk w(t1, t2, t3, nx, ny, nz);
  // Testing done() before the first read lets a grid without nodes give an empty visit.
  for (int n = 0; !w.done(); ++n) {
    visit.nodes.push_back(std::to_string(w.i()) + std::to_string(w.j()) + std::to_string(w.k()));
    // n is still the node just recorded, so a step of the slowest axis is filed under the last
    // node of its layer.
    if (w.advance()) visit.slow_steps.push_back(n);
  }
  return visit;
}

}  // namespace

TEST(NodeWalk, FirstTokenIsTheFastestAxisAndMinusRunsDown)
{
  struct Case {
    const char* name;
    const char* t1;
    const char* t2;
    const char* t3;
    std::vector<std::string> nodes;
  };
  // In the last row Z has a single node and wraps at every advance, so X is the first axis seen to
  // move.
  const Case cases[] = {
      // 2 x 2 x 1: X from 1 down to 0 fastest, then Y up.
      {"-X +Y +Z", "-X", "+Y", "+Z", {"100", "000", "110", "010"}},
      {"+Y +X +Z", "+Y", "+X", "+Z", {"000", "010", "100", "110"}},
      {"+x -y +z", "+x", "-y", "+z", {"010", "110", "000", "100"}},
      {"+Z +X +Y", "+Z", "+X", "+Y", {"000", "100", "010", "110"}},
  };
  for (const Case& c : cases) EXPECT_EQ(walk(c.t1, c.t2, c.t3, 2, 2, 1).nodes, c.nodes) << c.name;
}

TEST(NodeWalk, AdvanceReportsEachStepOfTheSlowestAxis)
{
  // 2 x 3 x 2 in "+Y +X +Z": 6 nodes per layer, two layers.
  const Visit visit = walk("+Y", "+X", "+Z", 2, 3, 2);
  // The indexing below would read past the end of a shorter walk.
  ASSERT_EQ(visit.nodes.size(), 12u);
  EXPECT_EQ(visit.nodes[5], "120");
  EXPECT_EQ(visit.nodes[6], "001");
  // Node 5 ends layer 0 and node 11 ends layer 1: the last advance, which leaves the grid, also
  // returns true.
  EXPECT_EQ(visit.slow_steps, (std::vector<int>{5, 11}));
  EXPECT_EQ(NodeWalk("+Y", "+X", "+Z", 2, 3, 2).slowest_count(), 2);
}

TEST(NodeWalk, GridWithoutNodesIsDoneAtOnce)
{
  EXPECT_TRUE(NodeWalk("+X", "+Y", "+Z", 0, 3, 1).done());
  EXPECT_TRUE(NodeWalk("-X", "+Y", "+Z", 3, -1, 1).done());
}

TEST(NodeWalk, InvalidTokensBreakTheInvariant)
{
  struct Case {
    const char* name;
    const char* t1;
    const char* t2;
    const char* expression;
  };
  // The length is checked before the sign: "X" breaks both rules and reports the length. "+X"
  // twice passes as single tokens and fails only when the axes are compared.
  const Case cases[] = {
      {"axis given twice", "+X", "+X",
       "_axis[0] != _axis[1] && _axis[0] != _axis[2] && _axis[1] != _axis[2]"},
      {"no sign", "*X", "+Y", "token[0] == '+' || token[0] == '-'"},
      {"not an axis letter", "+X", "+W", "letter == 'X' || letter == 'Y' || letter == 'Z'"},
      {"letter without sign", "X", "+Y", "token.size() == 2"},
      {"trailing character", "+X", "+Y ", "token.size() == 2"},
  };
  for (const Case& c : cases) {
    EXPECT_TRUE(ThrowsInvariant([&] { NodeWalk(c.t1, c.t2, "+Z", 2, 2, 1); }, c.expression,
                                "src/kernel/NodeWalk.cpp"))
        << c.name;
  }
}
