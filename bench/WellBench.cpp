// Honouring cost per deposit: a pillar with a well attached receives thin deposits, alternating
// point bar and overbank, by the number of bricks of the well (alternating 1 m of overbank and
// of point bar, closure on, so that each nature looks at the bricks around it). The pillar and
// the well start again (untimed) once the pile passes the well's top.
#include <benchmark/benchmark.h>

#include "DepositionSet.hpp"
#include "MassBalance.hpp"
#include "Parameters.hpp"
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

}  // namespace
