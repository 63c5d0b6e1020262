// Candidate entry nodes of a new channel course: the upstream faces listed by flow direction,
// the weights from the pseudo-topography, and the draw without repeat.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Domain.hpp"
#include "EntryPoints.hpp"
#include "Fixtures.hpp"
#include "QvConstants.hpp"
#include "SeedGenerator.hpp"
#include "UniformDistributionGenerator.hpp"

namespace {

const std::string entry_source = "src/kernel/EntryPoints.cpp";

// A domain of nx × ny nodes, 10 m meshes, with the given margins; flow sets the cosine and sine
// of the relative flow direction directly (the listing reads nothing else of the flow), so that
// exact ties and small components can be tried.
class EntryDomain : public TestDomain {
public:
  EntryDomain(int nx, int ny, int mx, int my) : TestDomain(GridParams(10.0, 10.0, nx, ny))
  {
    margin_x(mx);
    margin_y(my);
  }
  void flow(double c, double s)
  {
    _cos_flow = c;
    _sin_flow = s;
  }
  void pseudo(int i, int j, double p) { getObject(i, j).pseudo_topo(p); }
};

std::string nodes_text(std::vector<PairTopoIndex> const& list)
{
  std::string text;
  for (PairTopoIndex const& p : list)
    text += "(" + std::to_string(p.i) + ", " + std::to_string(p.j) + ") ";
  return text;
}

struct Node {
  int i, j;
};

std::string nodes_text(std::vector<Node> const& list)
{
  std::string text;
  for (Node const& n : list) text += "(" + std::to_string(n.i) + ", " + std::to_string(n.j) + ") ";
  return text;
}

// The nodes of a row j from i0 to i1, or of a column i from j0 to j1, in increasing order.
std::vector<Node> node_row(int j, int i0, int i1)
{
  std::vector<Node> nodes;
  for (int i = i0; i <= i1; ++i) nodes.push_back({i, j});
  return nodes;
}
std::vector<Node> node_column(int i, int j0, int j1)
{
  std::vector<Node> nodes;
  for (int j = j0; j <= j1; ++j) nodes.push_back({i, j});
  return nodes;
}
std::vector<Node> operator+(std::vector<Node> a, std::vector<Node> const& b)
{
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// A 3-candidate list (the column i = 0 of a 2 × 3 grid without margins, flow along +x) with
// pseudo-topographies 10, 12 and 11, valued with x = 3: top = 12 + 0.03 = 12.03, weights 2.03,
// 0.03 and 1.03, total 3.09.
struct ThreeCandidates {
  ThreeCandidates() : domain(2, 3, 0, 0)
  {
    domain.flow(1, 0);
    const double p[3] = {10, 12, 11};
    for (int j = 0; j < 3; ++j) {
      domain.pseudo(0, j, p[j]);
      domain.pseudo(1, j, 0);
    }
    entries.calculate(domain, true);
    entries.valuate(domain, 3);
  }
  EntryDomain domain;
  EntryPoints entries;
};

}  // namespace

TEST(EntryPoints, UpstreamFacesByFlowDirection)
{
  // A 4 × 3 grid with margins mx = 2, my = 1: extended i from −2 to 5, j from −1 to 3.
  // A taller 4 × 8 one (j from −1 to 8) shows the sampling of a long secondary face.
  struct Row {
    const char* name;
    int ny;
    double c, s;
    std::vector<Node> nodes;
  };
  const Row rows[] = {
      {"along +x: the column i = −mx", 3, 1, 0, node_column(-2, -1, 3)},
      {"along −x: the column i = nx + mx − 1", 3, -1, 0, node_column(5, -1, 3)},
      {"along +y: the row j = −my", 3, 0, 1, node_row(-1, -2, 5)},
      {"along −y (cosine about 0): the row j = ny + my − 1", 3, 1.8e-09, -1, node_row(3, -2, 5)},
      {"a cosine below 1e-06 counts as zero", 3, 9e-07, 1, node_row(-1, -2, 5)},
      // r = 1, ties go to y: the row j = −1, then the column i = −2 from k = 2 (j = 1) on.
      {"|c| = |s|, both positive", 3, 0.7071067811865476, 0.7071067811865476,
       node_row(-1, -2, 5) + node_column(-2, 1, 3)},
      // r = round(0.95 / 0.3) = round(3.17) = 3: the column i = −2 at k = 4, 7 (j = 3, 6).
      {"c = 0.3, s = 0.95", 8, 0.3, 0.95,
       node_row(-1, -2, 5) + std::vector<Node>{{-2, 3}, {-2, 6}}},
      // Mainly along x, towards −x: the column i = 5; r = 3, the row j = −1 walked from i = −2
      // at k = 4, 7 (i = 2, 5): its last node is the corner (5, −1) again.
      {"c = −0.95, s = 0.3: the shared corner twice", 3, -0.95, 0.3,
       node_column(5, -1, 3) + std::vector<Node>{{2, -1}, {5, -1}}},
      // r = 1 towards −x and −y: the row j = 3, then the column i = 5 from j = 1 up to the
      // corner (5, 3) again.
      {"|c| = |s|, both negative: the shared corner twice", 3, -0.7071067811865476,
       -0.7071067811865476, node_row(3, -2, 5) + node_column(5, 1, 3)},
  };
  for (Row const& r : rows) {
    EntryDomain d(4, r.ny, 2, 1);
    d.flow(r.c, r.s);
    EntryPoints entries;
    entries.calculate(d, false);
    EXPECT_EQ(nodes_text(entries.candidates()), nodes_text(r.nodes)) << r.name;
    for (PairTopoIndex const& p : entries.candidates()) {
      EXPECT_EQ(p.value, 0) << r.name;
      EXPECT_FALSE(p.used) << r.name;
    }
    EXPECT_EQ(entries.total(), 0) << r.name;
  }

  // Through the flow frame: absolute direction 0 runs along +y (a cosine of about 1.8e-09).
  TestDomain d(GridParams(10.0, 10.0, 4, 3));
  d.margin_x(2);
  d.margin_y(1);
  d.update_slope(0, 0);
  EntryPoints entries;
  entries.calculate(d, true);
  EXPECT_EQ(nodes_text(entries.candidates()), nodes_text(node_row(-1, -2, 5)));
}

TEST(EntryPoints, NothingToListWithoutMargins)
{
  for (MarginPair const& r : margins_not_set) {
    EntryDomain d(4, 3, r.mx, r.my);
    d.flow(1, 0);
    ThreeCandidates previous;
    EntryPoints& entries = previous.entries;
    EXPECT_TRUE(ThrowsInvariant([&] { entries.calculate(d, false); }, "!empty()", entry_source))
        << r.mx << ", " << r.my;
    EXPECT_TRUE(entries.candidates().empty());
    EXPECT_EQ(entries.total(), 0);
  }
}

TEST(EntryPoints, WeightsFromThePseudoTopography)
{
  ThreeCandidates t;
  const double weights[3] = {2.03, 0.03, 1.03};
  ASSERT_EQ(t.entries.candidates().size(), 3u);
  for (std::size_t k = 0; k < 3; ++k) {
    EXPECT_NEAR(t.entries.candidates()[k].value, weights[k], 1e-12) << k;
    EXPECT_FALSE(t.entries.candidates()[k].used) << k;
  }
  EXPECT_NEAR(t.entries.total(), 3.09, 1e-12);

  // Valuing again clears the drawn marks.
  SeedGenerator seeds;
  PairTopoIndex out;
  ASSERT_TRUE(t.entries.select_next(&seeds, out));
  t.entries.valuate(t.domain, 3);
  for (PairTopoIndex const& p : t.entries.candidates()) EXPECT_FALSE(p.used);

  // Not detrended: a diagonal flow with a regional slope of 0.01 over a pseudo-topography of 10
  // everywhere. Without margins the candidates are the column i = 0 and, r = 1, the row j = 0
  // from i = 2 on; detrending would lower (2, 0) and (3, 0) by 0.1·i·cos(45°). All weigh
  // x·0.01 = 0.02 with x = 2.
  TestDomain flat(GridParams(10.0, 10.0, 4, 3));
  for (int j = 0; j < 3; ++j)
    for (int i = 0; i < 4; ++i) flat.getObject(i, j).pseudo_topo(10);
  flat.margin_x(0);
  flat.margin_y(0);
  flat.update_slope(0.01, 45);
  EntryPoints entries;
  entries.calculate(flat, false);
  entries.valuate(flat, 2);
  EXPECT_EQ(entries.candidates().size(), 5u);
  for (PairTopoIndex const& p : entries.candidates()) EXPECT_NEAR(p.value, 0.02, 1e-12);
  EXPECT_NEAR(entries.total(), 0.1, 1e-12);
}

TEST(EntryPoints, RefusesAnEmptyList)
{
  EntryDomain d(2, 3, 0, 0);
  EntryPoints entries;
  EXPECT_TRUE(ThrowsInvariant([&] { entries.valuate(d, 3); }, "!empty()", entry_source));
  SeedGenerator seeds;
  const SeedGenerator before(seeds);
  PairTopoIndex out;
  out.i = 7;
  EXPECT_FALSE(entries.select_next(&seeds, out));
  EXPECT_EQ(out.i, 7);
  EXPECT_EQ(seeds.current_seed(), before.current_seed());  // nothing drawn

  ThreeCandidates t;
  t.entries.clear();
  EXPECT_TRUE(t.entries.candidates().empty());
  EXPECT_EQ(t.entries.total(), 0);
  EXPECT_FALSE(t.entries.select_next(&seeds, out));
}

TEST(EntryPoints, OneCandidateDrawnOnce)
{
  // A 1 × 1 grid without margins: the one candidate (0, 0), weight 5·0.01 = 0.05.
  EntryDomain d(1, 1, 0, 0);
  d.flow(1, 0);
  d.pseudo(0, 0, 7);
  EntryPoints entries;
  entries.calculate(d, false);
  entries.valuate(d, 5);
  SeedGenerator seeds;
  SeedGenerator twin(seeds);
  PairTopoIndex out;
  ASSERT_TRUE(entries.select_next(&seeds, out));
  EXPECT_EQ(out.i, 0);
  EXPECT_EQ(out.j, 0);
  EXPECT_TRUE(out.used);
  EXPECT_NEAR(out.value, 0.05, 1e-12);
  EXPECT_FALSE(entries.select_next(&seeds, out));
  // One draw for the success, one spent try for the failure.
  twin.get_next();
  twin.get_next();
  EXPECT_EQ(seeds.current_seed(), twin.current_seed());
}

TEST(EntryPoints, BeforeValuingEveryDrawFallsOnTheFirst)
{
  // After calculate the total is 0: every draw is 0 and stops at the first candidate. The
  // second call spends its 5 tries on it.
  EntryDomain d(4, 3, 2, 1);
  d.flow(1, 0);
  EntryPoints entries;
  entries.calculate(d, false);
  SeedGenerator seeds;
  SeedGenerator twin(seeds);
  PairTopoIndex out;
  ASSERT_TRUE(entries.select_next(&seeds, out));
  EXPECT_EQ(out.i, -2);
  EXPECT_EQ(out.j, -1);
  EXPECT_FALSE(entries.select_next(&seeds, out));
  for (int k = 0; k < 6; ++k) twin.get_next();
  EXPECT_EQ(seeds.current_seed(), twin.current_seed());
}

TEST(EntryPoints, FixedSeedDrawsWithoutRepeat)
{
  // Weights 2.03, 0.03, 1.03 (total 3.09): a draw a = u·3.09 falls on (0, 0) up to 2.03, on
  // (0, 1) up to 2.06, on (0, 2) above; each call tries at most 3 times. The seed 4242 draws
  // u = 0.033199, 0.325599, 0.344467, 0.459354, 0.369587, 0.652805, 0.693281, 0.980589,
  // 0.766641, 0.938953, so a = 0.103, 1.006, 1.064, 1.419, 1.142, 2.017, 2.142, 3.030, 2.369,
  // 2.901:
  //   call 1: (0, 0);
  //   call 2: (0, 0) three times: false, with (0, 1) and (0, 2) still unused;
  //   call 3: (0, 0), (0, 0), then (0, 2);
  //   call 4: (0, 2) three times: false, (0, 1) never drawn.
  ThreeCandidates t;
  SeedGenerator seeds;
  seeds.reset(4242);
  SeedGenerator replay(seeds);
  UniformDistributionGenerator u(&replay);

  std::vector<Node> drawn;
  std::vector<Node> replayed_nodes;
  std::vector<bool> results;
  std::vector<bool> used(3, false);
  for (int call = 0; call < 4; ++call) {
    PairTopoIndex out;
    const bool got = t.entries.select_next(&seeds, out);
    results.push_back(got);
    if (got) drawn.push_back({out.i, out.j});
    // The same call replayed from the draws.
    bool replayed = false;
    for (int attempt = 0; attempt < 3 && !replayed; ++attempt) {
      const double a = u() * 3.09;
      const std::size_t k = a <= 2.03 ? 0 : (a <= 2.06 ? 1 : 2);
      if (used[k]) continue;
      used[k] = true;
      replayed_nodes.push_back({0, static_cast<int>(k)});
      replayed = true;
    }
    EXPECT_EQ(got, replayed) << call;
  }
  EXPECT_EQ(nodes_text(drawn), nodes_text(replayed_nodes));
  EXPECT_EQ(results, (std::vector<bool>{true, false, true, false}));
  EXPECT_EQ(nodes_text(drawn), nodes_text(std::vector<Node>{{0, 0}, {0, 2}}));
  EXPECT_FALSE(t.entries.candidates()[1].used);
  EXPECT_EQ(seeds.current_seed(), replay.current_seed());  // 10 draws each

  // Valuing again makes every candidate drawable again.
  t.entries.valuate(t.domain, 3);
  PairTopoIndex out;
  EXPECT_TRUE(t.entries.select_next(&seeds, out));
}

TEST(EntryPoints, NoCandidateTwiceBeforeTheNextValuation)
{
  // The 8 candidates of the row j = −1 (flow along +y, margins 2 and 1) over a varied
  // pseudo-topography, read in the margin: 20 calls return each candidate at most once.
  EntryDomain d(4, 3, 2, 1);
  d.flow(0, 1);
  for (int j = 0; j < 3; ++j)
    for (int i = 0; i < 4; ++i) d.pseudo(i, j, (i * 7 + j * 3) % 5);
  d.compute_border_zmin();
  d.compute_border_zmax();
  EntryPoints entries;
  entries.calculate(d, false);
  entries.valuate(d, 2);
  SeedGenerator seeds;
  seeds.reset(99);
  std::vector<Node> drawn;
  for (int call = 0; call < 20; ++call) {
    PairTopoIndex out;
    if (entries.select_next(&seeds, out)) drawn.push_back({out.i, out.j});
  }
  EXPECT_GE(drawn.size(), 2u);
  for (std::size_t a = 0; a < drawn.size(); ++a)
    for (std::size_t b = a + 1; b < drawn.size(); ++b)
      EXPECT_FALSE(drawn[a].i == drawn[b].i && drawn[a].j == drawn[b].j) << nodes_text(drawn);
  std::size_t used = 0;
  for (PairTopoIndex const& p : entries.candidates()) used += p.used ? 1 : 0;
  EXPECT_EQ(used, drawn.size());
}

TEST(EntryPoints, CopyDrawsLikeTheOriginal)
{
  ThreeCandidates t;
  SeedGenerator seeds;
  seeds.reset(77);
  PairTopoIndex out;
  ASSERT_TRUE(t.entries.select_next(&seeds, out));
  const EntryPoints copy(t.entries);
  EntryPoints again = copy;
  SeedGenerator a(seeds);
  SeedGenerator b(seeds);
  for (int call = 0; call < 3; ++call) {
    PairTopoIndex from_original;
    PairTopoIndex from_copy;
    EXPECT_EQ(t.entries.select_next(&a, from_original), again.select_next(&b, from_copy))
        << call;
    EXPECT_EQ(from_original.i, from_copy.i) << call;
    EXPECT_EQ(from_original.j, from_copy.j) << call;
  }
  EXPECT_EQ(a.current_seed(), b.current_seed());
}
