// The simulation block on the default grid (251 × 201 pillars) with piles of 200 units: records
// of 78 + 8 + 600 bytes, about 34.6 MB in all. One whole write or read of simu.dat per iteration,
// through a file in the system's temporary folder (the page cache: the block's own cost, not the
// disk's), in bytes per second; the read includes its checking pass.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

#include "DomainRig.hpp"

namespace {

constexpr int units_per_pillar = 200;

void block_size(benchmark::internal::Benchmark* b) { b->Args({251, 201}); }

std::string block_path()
{
  return (std::filesystem::temp_directory_path() /
          ("tarvo_bench_simu_" + std::to_string(::getpid()) + ".dat"))
      .string();
}

void BM_Domain_binary_output(benchmark::State& state)
{
  DomainRig rig(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  rig.fill_piles(units_per_pillar);
  const std::string path = block_path();
  std::int64_t bytes = 0;
  for (auto _ : state) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    rig.domain.binary_output(out);
    bytes = out.tellp();
  }
  std::filesystem::remove(path);
  state.SetBytesProcessed(state.iterations() * bytes);
  state.counters["block_MB"] = static_cast<double>(bytes) / 1e6;
}
BENCHMARK(BM_Domain_binary_output)->Apply(block_size)->Unit(benchmark::kMillisecond);

void BM_Domain_binary_input(benchmark::State& state)
{
  DomainRig source(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  source.fill_piles(units_per_pillar);
  const std::string path = block_path();
  {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    source.domain.binary_output(out);
  }
  const auto bytes = static_cast<std::int64_t>(std::filesystem::file_size(path));
  DomainRig rig(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  bool read = true;
  for (auto _ : state) {
    std::ifstream in(path, std::ios::binary);
    read = rig.domain.binary_input(in) && read;
  }
  std::filesystem::remove(path);
  if (!read) state.SkipWithError("the block was not read");
  state.SetBytesProcessed(state.iterations() * bytes);
}
BENCHMARK(BM_Domain_binary_input)->Apply(block_size)->Unit(benchmark::kMillisecond);

}  // namespace
