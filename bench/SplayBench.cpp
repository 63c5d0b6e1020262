// Crevasse splays on the default domain (251 × 201 pillars, 10 m meshes) at a breach of a
// default channel (width 30 m, maximum depth 3 m, mean depth 2 m, half-width hw = 15 m) in the
// middle of the plain, the fans spreading across the flow (along +y): time per call and the
// allocations of the call itself.
// - update of a crevasse splay I: R = 12.5·hw = 187.5 m (the mean of U(10, 15)), aspect 1/3.5,
//   thickness 1 m, widest 0.7, neck W/R: a box of about 11 × 19 nodes; counter "nodes": the
//   nodes it lists;
// - update of a crevasse splay II: R = 1.15·187.5 m, aspect 1, thickness 0.2 m, widest 0.6, neck
//   4·hw/R, grain-size law (0.5625, 0.3125, 0.5): a box of about 43 × 22 nodes;
// - mature of that splay II: a discharge of 60 m³/s on a slope of 0.001 with friction 0.01, lobes
//   continuing with probability 0.9 (the default of AV_LOC_PROB2): lobes of w ≈ 7.4 m, each step
//   treating the nodes of its quadrilateral, each lobe ending in a small fan. The stream goes on
//   from call to call, so the figure is a mean over random sets of lobes; counter
//   "stream_draws": the mean draws per call (a toss per round, a share per lobe, one noise draw
//   per lobe step, two stream draws per pair of noise draws), which measures the lobes' length.
// The plain is a slope of 0.001 along x with a ripple of up to 0.5 m, bare and dry; the level of
// both fans lies 0.5 m above the ground at the breach. The pillars a call may reach (a window of
// 1 km around the breach) are put back to the bare plain outside the timed region before every
// call, so that each call sees the same ground.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "AllocationCounter.hpp"
#include "DomainRig.hpp"
#include "SeedGenerator.hpp"
#include "Splay.hpp"

namespace {

constexpr double hw = 15;              // channel half-width (m)
constexpr double mean_depth = 2;       // m
constexpr double splay_one_length = 12.5 * hw;
constexpr double splay_two_length = 1.15 * splay_one_length;
constexpr double discharge = 60;       // m³/s
constexpr double slope = 0.001;
constexpr double friction = 0.01;
constexpr double continuation = 0.9;   // AV_LOC_PROB2's default
constexpr int window = 50;             // nodes on each side of the breach that a call may reach

struct SplayRig : DomainRig {
  SplayRig() : DomainRig(251, 201)
  {
    for (int j = 0; j < 201; ++j)
      for (int i = 0; i < 251; ++i) tops.push_back(plain(i, j));
    for (int j = 0; j < 201; ++j)
      for (int i = 0; i < 251; ++i) bare(i, j);
  }
  // The plain's elevation at node (i, j).
  static double plain(int i, int j)
  {
    return -slope * 10 * i + 0.5 * std::sin(0.07 * i) * std::cos(0.05 * j);
  }
  // Node (i, j) back to the plain: bare pile, dry, age 0.
  void bare(int i, int j)
  {
    DepositionSet& pillar = domain.getObject(i, j);
    const double z = tops[static_cast<std::size_t>(i + 251 * j)];
    pillar._units.clear();
    pillar._zbot = z;
    pillar._ztop = z;
    pillar.age(0);
    pillar.residual(0);
    pillar.visited(false);
    pillar.last_facies(Facies());
  }
  void restore()
  {
    for (int j = breach_j - window; j <= breach_j + window; ++j)
      for (int i = breach_i - window; i <= breach_i + window; ++i) bare(i, j);
  }

  std::vector<double> tops;  // the plain, grid order
  static constexpr int breach_i = 125;
  static constexpr int breach_j = 100;
  Point2D apex{breach_i * 10.0, breach_j * 10.0 + hw};
  Vector2D across{0, 1};
  double level = plain(breach_i, breach_j) + 0.5;
};

Splay splay_one(SplayRig& rig)
{
  return Splay(&rig.calc, &rig.seeds, rig.apex, rig.across, splay_one_length, 1 / 3.5, rig.level,
               0.5 * mean_depth, 0.7, 2 * hw / splay_one_length, 0, 1);
}

// Its grain-size law is set by the caller (grainsize_distribution(0.5625, 0.3125, 0.5)).
Splay splay_two(SplayRig& rig)
{
  return Splay(&rig.calc, &rig.seeds, rig.apex, rig.across, splay_two_length, 1.0, rig.level,
               0.1 * mean_depth, 0.6, 4 * hw / splay_two_length, 0, 1);
}

void report(benchmark::State& state, std::uint64_t allocations)
{
  state.counters["allocs_per_call"] =
      static_cast<double>(allocations) / static_cast<double>(state.iterations());
}

// One update of splay, with facies, on the plain restored before every call.
void run_update(benchmark::State& state, SplayRig& rig, Splay const& splay, unsigned char facies)
{
  std::vector<Point2D> footprint;
  std::uint64_t allocations = 0;
  for (auto _ : state) {
    state.PauseTiming();
    rig.restore();
    state.ResumeTiming();
    const std::uint64_t before = allocation_count();
    splay.update(rig.domain, &rig.balance, 1, facies, &footprint);
    allocations += allocation_count() - before;
  }
  report(state, allocations);
  state.counters["nodes"] = static_cast<double>(footprint.size());
}

void BM_Splay_update_one(benchmark::State& state)
{
  SplayRig rig;
  run_update(state, rig, splay_one(rig), FACIES_CSI_ID);
}
BENCHMARK(BM_Splay_update_one)->Unit(benchmark::kMicrosecond);

void BM_Splay_update_two(benchmark::State& state)
{
  SplayRig rig;
  Splay splay = splay_two(rig);
  splay.grainsize_distribution(0.5625, 0.3125, 0.5);
  run_update(state, rig, splay, FACIES_CSII_ID);
}
BENCHMARK(BM_Splay_update_two)->Unit(benchmark::kMicrosecond);

void BM_Splay_mature(benchmark::State& state)
{
  SplayRig rig;
  Splay splay = splay_two(rig);
  splay.grainsize_distribution(0.5625, 0.3125, 0.5);
  std::vector<Point2D> footprint;
  std::uint64_t allocations = 0;
  std::uint64_t draws = 0;
  for (auto _ : state) {
    state.PauseTiming();
    rig.restore();
    const SeedGenerator start(rig.seeds);
    state.ResumeTiming();
    const std::uint64_t before = allocation_count();
    splay.mature(rig.domain, &rig.balance, 1, discharge, slope, friction, 2 * hw, continuation,
                 &footprint);
    allocations += allocation_count() - before;
    state.PauseTiming();
    SeedGenerator probe(start);
    while (probe.current_seed() != rig.seeds.current_seed()) {
      probe.get_next();
      ++draws;
    }
    state.ResumeTiming();
  }
  report(state, allocations);
  // Per call: tosses + shares + noise draws (pairs of two stream draws), the stream draws in all.
  state.counters["stream_draws"] =
      static_cast<double>(draws) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_Splay_mature)->Unit(benchmark::kMicrosecond);

}  // namespace
