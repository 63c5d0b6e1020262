// Honouring cost per deposit: a pillar with a well attached receives thin deposits, alternating
// point bar and overbank, by the number of bricks of the well (alternating 1 m of overbank and
// of point bar, closure on, so that each nature looks at the bricks around it). The pillar and
// the well start again (untimed) once the pile passes the well's top.
// Conditioning cost per query, by the same number of bricks: the migration factor of a channel
// point and the pseudo-topography correction at a grid node, the query point stepping over a
// 64 × 64 grid of 10 m around the well, the active level on a point-bar brick half-way up.
#include <benchmark/benchmark.h>

#include "DepositionSet.hpp"
#include "MassBalance.hpp"
#include "Parameters.hpp"
#include "Point3D.hpp"
#include "Well.hpp"

namespace {

void brick_sizes(benchmark::internal::Benchmark* b)
{
  for (int bricks : {4, 32, 256}) b->Arg(bricks);
}

// Point bar of class 11 and overbank of class 3 (built when first used: the catalogue registers
// itself during static initialisation).
Facies point_bar() { return Facies(FACIES_PB_ID, 0.75); }
Facies overbank() { return Facies(FACIES_OB_ID, 0.25); }

// The well's bricks from 0 up, its honouring state back at its bottom.
void build_well(Well& well, int bricks)
{
  well._bricks.clear();
  for (int k = 0; k < bricks; ++k)
    well._bricks.emplace_back(k & 1 ? point_bar() : overbank(), 1.0, 0u);
  well._zbot = 0;
  well._ztop = bricks;
  well.init(Point2D(0, 0), Point2D(0, 0));
}

void BM_Well_deposit(benchmark::State& state)
{
  const int bricks = static_cast<int>(state.range(0));
  const Facies pb = point_bar();
  const Facies ob = overbank();
  Parameters params(nullptr);
  Well well(&params, nullptr, nullptr);
  well.channel_settings(Well::ChannelSettings{3.0, 30.0, 6.0, 1.0, 0.0, 0.5, 450.0});
  build_well(well, bricks);
  DepositionSet pillar;
  pillar.well(&well);
  MassBalance mb(false);
  unsigned age = 0;
  for (auto _ : state) {
    ++age;
    pillar.deposit_thickness(0.1, (age / 10) & 1 ? pb : ob, age, &mb);
    if (pillar._ztop > well._ztop) {
      state.PauseTiming();
      pillar.resetFrom(DepositionSet());
      pillar.well(&well);
      build_well(well, bricks);
      age = 0;
      state.ResumeTiming();
    }
  }
  benchmark::DoNotOptimize(well.al());
}
BENCHMARK(BM_Well_deposit)->Apply(brick_sizes);

// A well of `bricks` bricks whose active level lies on the point-bar brick half-way up, its
// pillar top 3 m above it.
void conditioning_well(Well& well, int bricks)
{
  well.channel_settings(Well::ChannelSettings{3.0, 30.0, 6.0, 1.0, 0.0, 0.5, 450.0});
  build_well(well, bricks);
  const double al = (bricks / 2 | 1) + 0.5;
  well.set_al(al, nullptr);
  well.erode_down_to_old(al + 3);  // records the pillar top, moves nothing above the level
}

// The k-th query point: a 64 × 64 grid of 10 m centred on the well, at elevation z.
Point3D query_point(unsigned k, double z)
{
  return Point3D(10.0 * (k % 64) - 320, 10.0 * ((k / 64) % 64) - 320, z);
}

void BM_Well_correct_mig(benchmark::State& state)
{
  Parameters params(nullptr);
  Well well(&params, nullptr, nullptr);
  conditioning_well(well, static_cast<int>(state.range(0)));
  const double z = well.zdom();
  unsigned k = 0;
  for (auto _ : state) benchmark::DoNotOptimize(well.correct_mig(query_point(k++, z)));
}
BENCHMARK(BM_Well_correct_mig)->Apply(brick_sizes);

void BM_Well_correct_avl(benchmark::State& state)
{
  Parameters params(nullptr);
  Well well(&params, nullptr, nullptr);
  conditioning_well(well, static_cast<int>(state.range(0)));
  bool loc = false;
  bool reg = false;
  bool aggrade = true;
  unsigned k = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(well.correct_avl(query_point(k++, 0), &loc, &reg, &aggrade));
    benchmark::DoNotOptimize(aggrade);
  }
}
BENCHMARK(BM_Well_correct_avl)->Apply(brick_sizes);

}  // namespace
