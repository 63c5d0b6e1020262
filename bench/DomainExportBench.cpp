// The block export (saveT2Q) on the default grid (251 × 201 pillars) with piles of 20 units, in
// cells of 0.05 m over the domain's range (about 100 cells a column, 5 million in all), all three
// variables, through a file in the system's temporary folder (the page cache: the export's own
// cost, not the disk's). Two axis orders: Z slowest (the default, every column sampled a slab at
// a time) and Z fastest (one column after the other). Time per call and cells per second.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <filesystem>
#include <string>

#include <unistd.h>

#include "DomainRig.hpp"

namespace {

constexpr int units_per_pillar = 20;
constexpr double cell_height = 0.05;

void block_size(benchmark::internal::Benchmark* b) { b->Args({251, 201}); }

void export_block(benchmark::State& state, char const* order)
{
  const int nx = static_cast<int>(state.range(0));
  const int ny = static_cast<int>(state.range(1));
  DomainRig rig(nx, ny);
  rig.fill_piles(units_per_pillar);
  const std::string path = (std::filesystem::temp_directory_path() /
                            ("tarvo_bench_block_" + std::to_string(::getpid()) + ".t2q"))
                               .string();
  double zmin = 0, zmax = 0;
  int nz = 0;
  rig.domain.discretize_elevation(cell_height, zmin, zmax, nz, VDP_DOMAIN_RANGE);
  bool written = true;
  for (auto _ : state)
    written = rig.domain.saveT2Q(path, cell_height, true, true, true, QV_UNKNOWN_REAL_VALUE,
                                 QV_UNKNOWN_REAL_VALUE, order) &&
              written;
  std::filesystem::remove(path);
  if (!written) state.SkipWithError("the block was not written");
  state.SetItemsProcessed(state.iterations() * std::int64_t(nx) * ny * nz);
}

void BM_Domain_saveT2Q(benchmark::State& state) { export_block(state, "+Y +X +Z"); }
BENCHMARK(BM_Domain_saveT2Q)->Apply(block_size)->Unit(benchmark::kMillisecond);

void BM_Domain_saveT2Q_z_fastest(benchmark::State& state) { export_block(state, "+Z +Y +X"); }
BENCHMARK(BM_Domain_saveT2Q_z_fastest)->Apply(block_size)->Unit(benchmark::kMillisecond);

}  // namespace
