// The simulation directory of a default simulation (251 × 201 pillars) after 5,000 iterations:
// save and load of the whole directory, and saveDomain and loadDomain of simu.dat beside a plain
// write and read of the same bytes (the floor: the block's own cost is the difference), in bytes
// per second and ns per pillar. Files go to the system's temporary folder (the page cache, not
// the disk). Where the iteration loop is not available the 5,000 iterations are stood in for by
// 200 layers of draping and overbank laid 25 iterations apart, which gives the pillars the same
// kind of piles.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include <unistd.h>

#include "Domain.hpp"
#include "Facies.hpp"
#include "Simulator.hpp"
#include "iParameters.hpp"
#include "iTracer.hpp"

namespace {

constexpr unsigned iterations = 5000;
constexpr int stand_in_layers = 200;

void snapshot_size(benchmark::internal::Benchmark* b) { b->Args({251, 201}); }

std::string scratch(std::string const& name)
{
  const std::filesystem::path dir = std::filesystem::temp_directory_path() /
                                    ("tarvo_bench_snapshot_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  return (dir / name).string();
}

// The simulation of the benchmarks, made once: nx × ny default keys, 5,000 iterations.
Simulator& simulation(int nx, int ny)
{
  static std::unique_ptr<Simulator> s;
  if (s != nullptr) return *s;
  s = std::make_unique<Simulator>();
  s->getTracer()->setTraceLevel(TL_NONE);
  s->getParameters()->setParam("DOMAIN_NX", nx);
  s->getParameters()->setParam("DOMAIN_NY", ny);
  if (s->init(false) != STE_NO_ERROR) return *s;
  if (s->launch(iterations) == STE_UNKNOWN_ERROR) {
    auto* domain = dynamic_cast<Domain*>(s->getDomain());
    for (int k = 1; k <= stand_in_layers; ++k) {
      const Facies f(k % 2 != 0 ? FACIES_OB_ID : FACIES_DR_ID, 0.0625 * (k % 16));
      domain->deposit_uniform_thickness(0.01 * (1 + k % 7), f, 25u * static_cast<unsigned>(k));
    }
    s->setAge(iterations);
  }
  return *s;
}

std::int64_t pillars(benchmark::State const& state) { return state.range(0) * state.range(1); }

void per_pillar(benchmark::State& state)
{
  state.counters["ns_per_pillar"] = benchmark::Counter(
      static_cast<double>(pillars(state)),
      benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_Simulator_save(benchmark::State& state)
{
  Simulator& s = simulation(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  const std::string dir = scratch("save");
  std::filesystem::create_directories(dir);
  bool saved = true;
  for (auto _ : state) saved = s.save(dir) && saved;
  if (!saved) state.SkipWithError("the directory was not saved");
  per_pillar(state);
}
BENCHMARK(BM_Simulator_save)->Apply(snapshot_size)->Unit(benchmark::kMillisecond);

void BM_Simulator_load(benchmark::State& state)
{
  Simulator& source = simulation(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  const std::string dir = scratch("load");
  std::filesystem::create_directories(dir);
  bool loaded = source.save(dir);
  Simulator s;
  s.getTracer()->setTraceLevel(TL_NONE);
  for (auto _ : state) loaded = s.load(dir) && loaded;
  if (!loaded) state.SkipWithError("the directory was not loaded");
  per_pillar(state);
}
BENCHMARK(BM_Simulator_load)->Apply(snapshot_size)->Unit(benchmark::kMillisecond);

void BM_Simulator_saveDomain(benchmark::State& state)
{
  Simulator& s = simulation(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  const std::string path = scratch("simu.dat");
  bool saved = true;
  for (auto _ : state) saved = s.saveDomain(path) && saved;
  if (!saved) state.SkipWithError("the block was not saved");
  state.SetBytesProcessed(state.iterations() *
                          static_cast<std::int64_t>(std::filesystem::file_size(path)));
  per_pillar(state);
}
BENCHMARK(BM_Simulator_saveDomain)->Apply(snapshot_size)->Unit(benchmark::kMillisecond);

void BM_Simulator_loadDomain(benchmark::State& state)
{
  Simulator& s = simulation(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  const std::string path = scratch("simu_in.dat");
  bool loaded = s.saveDomain(path);
  for (auto _ : state) loaded = s.loadDomain(path) && loaded;
  if (!loaded) state.SkipWithError("the block was not loaded");
  state.SetBytesProcessed(state.iterations() *
                          static_cast<std::int64_t>(std::filesystem::file_size(path)));
  per_pillar(state);
}
BENCHMARK(BM_Simulator_loadDomain)->Apply(snapshot_size)->Unit(benchmark::kMillisecond);

// The floor of saveDomain: the same bytes written at once to a new file moved into place.
void BM_Simulator_plainWrite(benchmark::State& state)
{
  Simulator& s = simulation(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  const std::string path = scratch("plain.dat");
  s.saveDomain(path);
  std::string bytes;
  {
    std::ifstream in(path, std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  for (auto _ : state) {
    {
      std::ofstream out(path + ".tmp", std::ios::binary | std::ios::trunc);
      out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }
    std::filesystem::rename(path + ".tmp", path);
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(bytes.size()));
  per_pillar(state);
}
BENCHMARK(BM_Simulator_plainWrite)->Apply(snapshot_size)->Unit(benchmark::kMillisecond);

// The floor of loadDomain: the same bytes read into one buffer.
void BM_Simulator_plainRead(benchmark::State& state)
{
  Simulator& s = simulation(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  const std::string path = scratch("plain_in.dat");
  s.saveDomain(path);
  const auto size = static_cast<std::int64_t>(std::filesystem::file_size(path));
  std::string bytes(static_cast<std::size_t>(size), '\0');
  for (auto _ : state) {
    std::ifstream in(path, std::ios::binary);
    in.read(bytes.data(), size);
    benchmark::DoNotOptimize(bytes.data());
  }
  state.SetBytesProcessed(state.iterations() * size);
  per_pillar(state);
}
BENCHMARK(BM_Simulator_plainRead)->Apply(snapshot_size)->Unit(benchmark::kMillisecond);

}  // namespace
