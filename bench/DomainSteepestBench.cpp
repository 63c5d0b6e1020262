// Steepest-path search on the default grid (251 × 201 pillars) and on a large one
// (1000 × 1000), 10 m meshes, margins of 36 cells on every side (the default CHNL_MARGIN 12 ×
// CHNL_WIDTH 30 m / dx 10 m). The ground is a plane tilted down along the flow (+x) with a
// regional slope that keeps the detrended pseudo-topography falling in the margins too: every
// step is strict with three lower neighbours ahead, so that each search crosses the whole
// extended grid, from the upstream margin edge to beyond the downstream one, with one draw per
// step. One search per iteration, from (−36, ny / 2) → (−35, ny / 2), the path vector reused;
// time per path node (the inverted node rate), nodes and allocations per search after a first
// search has sized the visited marks and the path.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "AllocationCounter.hpp"
#include "Domain.hpp"
#include "DomainServices.hpp"
#include "Point2D.hpp"
#include "SeedGenerator.hpp"
#include "UniformDistributionGenerator.hpp"

namespace {

constexpr int margin = 36;
constexpr double mesh = 10;
constexpr double tilt = 0.001;  // fall of the plane along x (m/m)

void grid_sizes(benchmark::internal::Benchmark* b)
{
  b->Args({251, 201});
  b->Args({1000, 1000});
}

// A domain with the services it borrows, its tops and pseudo-topography the tilted plane
// −tilt·x, margins set, the frame along +x with the same regional slope, borders computed.
struct Rig : DomainServices {
  Rig(int nx, int ny)
      : domain(&calc, &seeds, &balance, mesh, mesh, nx, ny, Point2D(0, 0), 0, 0, 0u, Facies())
  {
    for (int j = 0; j < ny; ++j) {
      for (int i = 0; i < nx; ++i) {
        DepositionSet& pillar = domain.getObject(i, j);
        pillar._ztop = -tilt * mesh * i;
        pillar.pseudo_topo(pillar._ztop);
      }
    }
    domain.margin_x(margin);
    domain.margin_y(margin);
    domain.update_slope(tilt, 90);
    domain.compute_border_zmin();
    domain.compute_border_zmax();
  }

  Domain domain;
};

void BM_Domain_find_steepest(benchmark::State& state)
{
  const int nx = static_cast<int>(state.range(0));
  const int ny = static_cast<int>(state.range(1));
  Rig rig(nx, ny);
  SeedGenerator stream;
  UniformDistributionGenerator uniform(&stream);
  ChannelPoint* join = nullptr;
  Domain::SteepestPath path;
  SteepestError error = STEEP_UNKNOWN;
  const int j0 = ny / 2;
  auto search = [&] {
    return rig.domain.find_steepest(nullptr, &uniform, -margin, j0, -margin + 1, j0, join, path,
                                    error, 3.0, false);
  };
  if (!search() || error != STEEP_OK) state.SkipWithError("the search does not cross the grid");

  std::int64_t nodes = 0;
  const std::uint64_t before = allocation_count();
  for (auto _ : state) {
    benchmark::DoNotOptimize(search());
    nodes += static_cast<std::int64_t>(path.size());
  }
  const std::uint64_t allocations = allocation_count() - before;
  const auto searches = static_cast<double>(state.iterations());
  state.SetItemsProcessed(nodes);
  // Seconds per path node, shown with an SI prefix (n for nanoseconds).
  state.counters["time_per_node"] = benchmark::Counter(
      static_cast<double>(nodes), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  state.counters["nodes_per_search"] = static_cast<double>(nodes) / searches;
  state.counters["allocs_per_search"] = static_cast<double>(allocations) / searches;
}
BENCHMARK(BM_Domain_find_steepest)->Apply(grid_sizes)->Unit(benchmark::kMicrosecond);

}  // namespace
