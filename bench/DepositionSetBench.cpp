// Deposition and erosion on one pillar, by the thickness moved per call (cm): units laid or
// removed per second. The footprint of a pillar before and after 1000 deposits is reported as
// counters of its own entry.
#include <benchmark/benchmark.h>

#include "DepositionSet.hpp"
#include "MassBalance.hpp"

namespace {

// Thickness moved per call, in centimetres: one code, a part of a unit, one full unit, several.
void thickness_sizes(benchmark::internal::Benchmark* b)
{
  for (int cm : {1, 10, 255, 1000}) b->Arg(cm);
}

// Point bar of class 11 and overbank of class 3 (built when first used: the catalogue registers
// itself during static initialisation).
Facies point_bar() { return Facies(FACIES_PB_ID, 0.75); }
Facies overbank() { return Facies(FACIES_OB_ID, 0.25); }

// Pile cap (units) above which the deposit benchmark starts again from an empty pillar.
constexpr std::size_t max_pile = 100000;

// Bytes held by a pillar: the object and the heap blocks of its units and profile (without the
// allocator's own overhead).
double footprint(DepositionSet const& p)
{
  return static_cast<double>(sizeof(DepositionSet) +
                             p._units.capacity() * sizeof(DepositionUnit) +
                             p.erodibility_profile().capacity() * sizeof(double));
}

void BM_DepositionSet_deposit(benchmark::State& state)
{
  const double th = static_cast<double>(state.range(0)) * DepositionUnit::_thratio;
  const Facies pb = point_bar();
  const Facies ob = overbank();
  DepositionSet p;
  MassBalance mb(false);
  unsigned age = 0;
  std::size_t units = 0;
  for (auto _ : state) {
    // Alternating facies: every deposit makes units of its own, no residual carried.
    ++age;
    p.deposit_thickness(th, (age & 1) ? pb : ob, age, &mb);
    if (p._units.size() > max_pile) {
      state.PauseTiming();
      units += p._units.size();
      p.resetFrom(DepositionSet());
      age = 0;
      state.ResumeTiming();
    }
  }
  units += p._units.size();
  state.counters["units"] = benchmark::Counter(static_cast<double>(units),
                                               benchmark::Counter::kIsRate);
}
BENCHMARK(BM_DepositionSet_deposit)->Apply(thickness_sizes);

void BM_DepositionSet_erode(benchmark::State& state)
{
  const double th = static_cast<double>(state.range(0)) * DepositionUnit::_thratio;
  const Facies pb = point_bar();
  const Facies ob = overbank();
  MassBalance mb(false);
  // A pile of 2000 units of 1 m each, rebuilt (untimed) whenever it runs out.
  DepositionSet full;
  for (unsigned k = 1; k <= 2000; ++k)
    full.deposit_thickness(1.0, (k & 1) ? pb : ob, k, &mb);
  DepositionSet p;
  p.resetFrom(full);
  std::size_t units = 0;
  for (auto _ : state) {
    const std::size_t before = p._units.size();
    p.erode_thickness(th, &mb);
    units += before - p._units.size();
    if (p._units.size() < 10) {
      state.PauseTiming();
      p.resetFrom(full);
      state.ResumeTiming();
    }
  }
  state.counters["units"] = benchmark::Counter(static_cast<double>(units),
                                               benchmark::Counter::kIsRate);
}
BENCHMARK(BM_DepositionSet_erode)->Apply(thickness_sizes);

// Footprint of one pillar (bytes) before and after 1000 deposits of the given thickness.
void BM_DepositionSet_footprint(benchmark::State& state)
{
  const double th = static_cast<double>(state.range(0)) * DepositionUnit::_thratio;
  const Facies pb = point_bar();
  const Facies ob = overbank();
  double before = 0;
  double after = 0;
  double units = 0;
  for (auto _ : state) {
    DepositionSet p;
    MassBalance mb(false);
    before = footprint(p);
    for (unsigned k = 1; k <= 1000; ++k)
      p.deposit_thickness(th, (k & 1) ? pb : ob, k, &mb);
    after = footprint(p);
    units = static_cast<double>(p._units.size());
    benchmark::DoNotOptimize(p._units.data());
  }
  state.counters["bytes_before"] = before;
  state.counters["bytes_after"] = after;
  state.counters["units_after"] = units;
}
BENCHMARK(BM_DepositionSet_footprint)->Apply(thickness_sizes);

}  // namespace
