// Costs of the channel operations that run on every point at every iteration, on a meandering
// channel that already keeps the spacing rule, at 500 to 8000 points (each size twice the last,
// with the complexity fit over them):
// - discretization: one resampling pass that inserts and deletes nothing;
// - compute_velocity_perturbation: the resampling pass, the curvatures with k = 3 and k = 20
//   points (the parameters' setting) and the velocity perturbation;
// - update_flow_sinuosity: the sinuosity against the domain (interval 1) and every point's flow
//   refreshed to the new depth and velocity;
// - perturbation_migrate: compute_velocity_perturbation then migrate over a flat domain of 25 m
//   cells that covers the channel (no bank coefficient, no well);
// - migrate_conditioning: the same migration with 10 wells spread along the channel (each well
//   is projected on every point: wells × points);
// - ChannelGrid cutoffs: initialize then get_intersections on a cutoff grid of one width over
//   the channel (the meanders never close: no cutoff);
// - step/2000: one centerline step as the network runs it, resampling, curvatures, u1, migrate
//   and the cutoff search, with dt = 1e4 s (a fraction of a millimetre per step, so that the
//   point count does not drift: "points_before" and "points" give it before and after);
// - make_point_bar: the point-bar pass over a flat domain of 10 m cells under the channel, plain
//   and with the grain-size profile, after a first pass has cut the sections (the passes that
//   follow cut nothing more), the footprint's flags cleared before each pass as the network
//   does: time per listed footprint node.
// "allocs_per_pass" counts the heap allocations per pass (expected 0).
//
// The centerline: a sine-generated curve, each step of 15 m turned to θ(s) = 1.2·sin(2π·j/40)
// (one wavelength every 40 points), from (0, 0), about 10·n m long along x and 195 m wide;
// half-width 15 m, so every segment lies within [7.5, 22.5] m. Maximum depth 3 m, width 30 m,
// wavelength 600 m, slope 0.001; flow initialised.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "AllocationCounter.hpp"
#include "Channel.hpp"
#include "ChannelGrid.hpp"
#include "Domain.hpp"
#include "DomainServices.hpp"
#include "Point3D.hpp"
#include "Well.hpp"

namespace {

constexpr double step = 15;
constexpr double amplitude = 1.2;  // rad
constexpr int points_per_wavelength = 40;

void channel_sizes(benchmark::internal::Benchmark* b)
{
  for (int n : {500, 1000, 2000, 4000, 8000}) b->Arg(n);
  b->Complexity(benchmark::oN);
}

std::vector<Point3D> meander(int n)
{
  std::vector<Point3D> v;
  double x = 0;
  double y = 0;
  for (int j = 0; j < n; ++j) {
    v.emplace_back(x, y, -0.001 * step * j);
    const double theta = amplitude * std::sin(2 * 3.141592653589793 * j / points_per_wavelength);
    x += step * std::cos(theta);
    y += step * std::sin(theta);
  }
  return v;
}

// The channel of n points with its geometry, flow and a first perturbation, and a domain whose
// length along x (200 cells of 10 m, margins of 10) serves the sinuosity.
struct Rig : DomainServices {
  Rig(int n, int curvature_points)
      : domain(&calc, &seeds, &balance, 10, 10, 201, 101, Point2D(0, 0), 0, 0, 0u, Facies())
  {
    tracer.setTraceLevel(TL_NONE);
    params.setCurvaturePointsNumber(curvature_points);
    domain.margin_x(10);
    domain.margin_y(10);
    domain.update_slope(0.001, 90);
    channel = std::make_unique<Channel>(&calc, meander(n));
    channel->init_geom(3, 2 * step, 600, 0.001);
    channel->init_flow();
    channel->compute_velocity_perturbation();
  }
  Domain domain;
  std::unique_ptr<Channel> channel;
};

void report(benchmark::State& state, std::uint64_t before, Channel const& c)
{
  const std::uint64_t allocations = allocation_count() - before;
  state.counters["allocs_per_pass"] =
      static_cast<double>(allocations) / static_cast<double>(state.iterations());
  state.counters["points"] = c.number_of_points();
  state.SetComplexityN(state.range(0));
}

void BM_Channel_discretization(benchmark::State& state)
{
  Rig r(static_cast<int>(state.range(0)), 3);
  const std::uint64_t before = allocation_count();
  for (auto _ : state) {
    r.channel->discretization();
    benchmark::ClobberMemory();
  }
  report(state, before, *r.channel);
}
BENCHMARK(BM_Channel_discretization)->Apply(channel_sizes);

void BM_Channel_compute_velocity_perturbation(benchmark::State& state, int curvature_points)
{
  Rig r(static_cast<int>(state.range(0)), curvature_points);
  const std::uint64_t before = allocation_count();
  for (auto _ : state) {
    r.channel->compute_velocity_perturbation();
    benchmark::ClobberMemory();
  }
  report(state, before, *r.channel);
}
BENCHMARK_CAPTURE(BM_Channel_compute_velocity_perturbation, k3, 3)->Apply(channel_sizes);
BENCHMARK_CAPTURE(BM_Channel_compute_velocity_perturbation, k20, 20)->Apply(channel_sizes);

void BM_Channel_update_flow_sinuosity(benchmark::State& state)
{
  Rig r(static_cast<int>(state.range(0)), 3);
  const std::uint64_t before = allocation_count();
  for (auto _ : state) {
    r.channel->update_flow_sinuosity(&r.domain);
    benchmark::ClobberMemory();
  }
  report(state, before, *r.channel);
}
BENCHMARK(BM_Channel_update_flow_sinuosity)->Apply(channel_sizes);

// A flat, dry domain of square cells of `mesh` m covering the channel of n points with 100 m to
// spare (x from −100 to 10·n + 100, y from −100 to 300), the flow along +x.
struct CoveringRig : DomainServices {
  CoveringRig(int n, double mesh)
      : domain(&calc, &seeds, &balance, mesh, mesh, static_cast<int>((10.0 * n + 200) / mesh) + 1,
               static_cast<int>(400 / mesh) + 1, Point2D(-100, -100), 0, 0, 0u, Facies())
  {
    tracer.setTraceLevel(TL_NONE);
    domain.margin_x(10);
    domain.margin_y(10);
    domain.update_slope(0.001, 90);
    // The channel in the domain's relative frame, whose origin is the grid's first node.
    std::vector<Point3D> v = meander(n);
    for (Point3D& p : v) p = Point3D(p.get_abscissa() + 100, p.get_ordinate() + 100, p.get_elevation());
    channel = std::make_unique<Channel>(&calc, v);
    channel->init_geom(3, 2 * step, 600, 0.001);
    channel->init_flow();
    channel->compute_velocity_perturbation();
  }
  Domain domain;
  std::unique_ptr<Channel> channel;
};

// A cutoff grid of one channel width over the channel's bounding box, one cell to spare.
std::unique_ptr<ChannelGrid> cutoff_grid(Channel const& c)
{
  const double w = c.width();
  const double x0 = std::floor(c.bbox_min().get_abscissa()) - w;
  const double y0 = std::floor(c.bbox_min().get_ordinate()) - w;
  const int nx = static_cast<int>(std::ceil((c.bbox_max().get_abscissa() - x0) / w)) + 2;
  const int ny = static_cast<int>(std::ceil((c.bbox_max().get_ordinate() - y0) / w)) + 2;
  return std::make_unique<ChannelGrid>(w, w, nx, ny, x0, y0);
}

// One year (s), and the short step of the centerline benchmark.
constexpr double year = 31557600;
constexpr double short_dt = 1e4;

void BM_Channel_perturbation_migrate(benchmark::State& state)
{
  CoveringRig r(static_cast<int>(state.range(0)), 25);
  const std::uint64_t before = allocation_count();
  for (auto _ : state) {
    r.channel->compute_velocity_perturbation();
    r.channel->migrate(r.domain, short_dt);
    benchmark::ClobberMemory();
  }
  report(state, before, *r.channel);
}
BENCHMARK(BM_Channel_perturbation_migrate)->Apply(channel_sizes);

void BM_Channel_migrate_conditioning(benchmark::State& state)
{
  const int n = static_cast<int>(state.range(0));
  CoveringRig r(n, 25);
  r.params.setCondNewAlgo(true);
  // 10 wells 25 m left of the channel's start line, spread along it: 4 m of overbank under 6 m
  // of point bar, the channel settings of a 3 m deep, 30 m wide channel.
  std::vector<std::unique_ptr<Well>> wells;
  const Facies overbank(FACIES_OB_ID, 0.25);
  const Facies point_bar(FACIES_PB_ID, 0.75);
  for (int k = 0; k < 10; ++k) {
    wells.push_back(std::make_unique<Well>(&r.params, nullptr, nullptr));
    Well& w = *wells.back();
    w.channel_settings(Well::ChannelSettings{3.0, 30.0, 6.0, 1.0, 0.0, -1.0, 450.0});
    w._bricks.emplace_back(overbank, 4.0, 0u);
    w._bricks.emplace_back(point_bar, 6.0, 0u);
    w._zbot = -20;
    w._ztop = -10;
    const double x = 100 + (k + 0.5) * 10.0 * n / 10;
    w.init(Point2D(x, 225), Point2D(x, 225));
    r.channel->add_well(&w);
  }
  const std::uint64_t before = allocation_count();
  for (auto _ : state) {
    r.channel->migrate_conditioning(r.domain, short_dt);
    benchmark::ClobberMemory();
  }
  report(state, before, *r.channel);
  int linked = 0;
  for (auto const& w : wells) linked += w->channel_point() != nullptr ? 1 : 0;
  state.counters["wells_linked"] = linked;
}
BENCHMARK(BM_Channel_migrate_conditioning)->Apply(channel_sizes);

void BM_ChannelGrid_cutoffs(benchmark::State& state)
{
  Rig r(static_cast<int>(state.range(0)), 3);
  std::unique_ptr<ChannelGrid> grid = cutoff_grid(*r.channel);
  std::vector<CutOff> cutoffs;
  // A first pass sizes the per-point lists; the others allocate nothing.
  grid->initialize(r.channel.get());
  grid->get_intersections(r.channel.get(), cutoffs);
  const std::uint64_t before = allocation_count();
  for (auto _ : state) {
    grid->initialize(r.channel.get());
    grid->get_intersections(r.channel.get(), cutoffs);
    benchmark::ClobberMemory();
  }
  report(state, before, *r.channel);
  state.counters["cutoffs"] = static_cast<double>(cutoffs.size());
  state.counters["left_in_grid"] = grid->count();
}
BENCHMARK(BM_ChannelGrid_cutoffs)->Apply(channel_sizes);

void BM_Channel_step(benchmark::State& state)
{
  const int n = static_cast<int>(state.range(0));
  CoveringRig r(n, 25);
  std::unique_ptr<ChannelGrid> grid = cutoff_grid(*r.channel);
  std::vector<CutOff> cutoffs;
  const int points_before = r.channel->number_of_points();
  // One warm search sizes the grid's per-point lists and the cutoff list.
  grid->initialize(r.channel.get());
  grid->get_intersections(r.channel.get(), cutoffs);
  const std::uint64_t before = allocation_count();
  for (auto _ : state) {
    r.channel->compute_velocity_perturbation();
    r.channel->migrate(r.domain, short_dt);
    grid->initialize(r.channel.get());
    grid->get_intersections(r.channel.get(), cutoffs);
    benchmark::ClobberMemory();
  }
  report(state, before, *r.channel);
  state.counters["points_before"] = points_before;
  state.counters["cutoffs"] = static_cast<double>(cutoffs.size());
}
BENCHMARK(BM_Channel_step)->Apply(channel_sizes)->Unit(benchmark::kMicrosecond);

void BM_Channel_make_point_bar(benchmark::State& state, bool profile)
{
  CoveringRig r(static_cast<int>(state.range(0)), 10);
  r.params.setVariablePBGrainsize(profile);
  std::vector<IPos> footprint;
  r.channel->find_grid_points(r.domain, footprint, nullptr, nullptr);
  // The first pass cuts the sections into the flat plain; the next ones settle where two
  // sections overlap (the shallower bed deposits, the deeper one erodes again: the piles keep
  // their storage from then on).
  for (int warm = 0; warm < 3; ++warm) {
    for (IPos const& n : footprint) r.domain.getObject(n.i, n.j).visited(false);
    r.channel->make_point_bar(&r.domain, &r.balance, 1, true);
  }
  const std::uint64_t before = allocation_count();
  for (auto _ : state) {
    // As the network does before each pass: the flags of the footprint cleared.
    for (IPos const& n : footprint) r.domain.getObject(n.i, n.j).visited(false);
    r.channel->make_point_bar(&r.domain, &r.balance, 1, true);
    benchmark::ClobberMemory();
  }
  report(state, before, *r.channel);
  const auto nodes = static_cast<double>(footprint.size());
  state.counters["footprint_nodes"] = nodes;
  state.counters["time_per_node"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * nodes,
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK_CAPTURE(BM_Channel_make_point_bar, plain, false)->Apply(channel_sizes);
BENCHMARK_CAPTURE(BM_Channel_make_point_bar, profile, true)->Apply(channel_sizes);

}  // namespace
