// Costs of the channel operations that run on every point at every iteration, on a meandering
// channel that already keeps the spacing rule, at 500 to 8000 points (each size twice the last,
// with the complexity fit over them):
// - discretization: one resampling pass that inserts and deletes nothing;
// - compute_velocity_perturbation: the resampling pass, the curvatures with k = 3 and k = 20
//   points (the parameters' setting) and the velocity perturbation;
// - update_flow_sinuosity: the sinuosity against the domain (interval 1) and every point's flow
//   refreshed to the new depth and velocity.
// "allocs_per_pass" counts the heap allocations per pass (expected 0).
//
// The centerline: a sine-generated curve, each step of 15 m turned to θ(s) = 1.2·sin(2π·j/40)
// (one wavelength every 40 points), from (0, 0); half-width 15 m, so every segment lies within
// [7.5, 22.5] m. Maximum depth 3 m, width 30 m, wavelength 600 m, slope 0.001; flow initialised.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "AllocationCounter.hpp"
#include "Channel.hpp"
#include "Domain.hpp"
#include "DomainServices.hpp"
#include "Point3D.hpp"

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

}  // namespace
