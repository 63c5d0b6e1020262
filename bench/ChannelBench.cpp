// Costs of the channel operations that run on every point at every iteration, on a meandering
// channel that already keeps the spacing rule, at 500 to 8000 points (each size twice the last,
// with the complexity fit over them):
// - discretization: one resampling pass that inserts and deletes nothing;
// - compute_velocity_perturbation: the resampling pass, the curvatures with k = 3 and k = 20
//   points (the parameters' setting) and the velocity perturbation;
// - perturbed_copy: the read-outs' measure of a stale channel, a copy of every point with its
//   flow and the perturbation pass (k = 3) on the copy, with "time_per_point" ("allocs_per_pass"
//   is one per point and one for the channel);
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
//   point count does not drift: "points_before" and "points" give it before and after), with
//   "time_per_point";
// - reference_step: the same step written plainly over arrays, the yardstick of step (see
//   ReferenceStep below for what it computes and what it leaves out);
// - make_point_bar: the point-bar pass over a flat domain of 10 m cells under the channel, plain
//   and with the grain-size profile, after a first pass has cut the sections (the passes that
//   follow cut nothing more), the footprint's flags cleared before each pass as the network
//   does: time per listed footprint node.
// "allocs_per_pass" counts the heap allocations per pass (expected 0 but for perturbed_copy).
//
// The centerline: a sine-generated curve, each step of 15 m turned to θ(s) = 1.2·sin(2π·j/40)
// (one wavelength every 40 points), from (0, 0), about 10·n m long along x and 195 m wide;
// half-width 15 m, so every segment lies within [7.5, 22.5] m. Maximum depth 3 m, width 30 m,
// wavelength 600 m, slope 0.001; flow initialised.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>
#include <utility>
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

// Seconds per channel point and step, shown with an SI prefix (n for nanoseconds).
void per_point(benchmark::State& state, std::size_t points)
{
  state.counters["time_per_point"] = benchmark::Counter(
      static_cast<double>(state.iterations()) * static_cast<double>(points),
      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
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

void BM_Channel_perturbed_copy(benchmark::State& state)
{
  Rig r(static_cast<int>(state.range(0)), 3);
  // Stale, as the network's follow-up leaves the channel for the read-outs.
  r.channel->update_bounding_box();
  const std::uint64_t before = allocation_count();
  for (auto _ : state) {
    std::unique_ptr<Channel> copy = r.channel->perturbed_copy();
    benchmark::DoNotOptimize(copy.get());
  }
  report(state, before, *r.channel);
  per_point(state, static_cast<std::size_t>(r.channel->number_of_points()));
}
BENCHMARK(BM_Channel_perturbed_copy)->Apply(channel_sizes);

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
    for (Point3D& p : v)
      p = Point3D(p.get_abscissa() + 100, p.get_ordinate() + 100, p.get_elevation());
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
  per_point(state, static_cast<std::size_t>(r.channel->number_of_points()));
}
BENCHMARK(BM_Channel_step)->Apply(channel_sizes)->Unit(benchmark::kMicrosecond);

// ---------------------------------------------------------------------------------------------
// The reference step: what one centerline step computes, written as plainly as it can be, to
// measure the channel's step against. The channel of the step benchmark (the same points, spacing
// rule, flow coefficients, erodibility and time step) held in plain arrays, one per quantity, and
// one pass per stage over them, single-threaded and allocating nothing once built:
// - resampling: the segment lengths, and the arrays rebuilt into a second set only when a segment
//   breaks the spacing rule [0.5·hw, 1.5·hw] (a midpoint inserted, a point too close dropped);
//   then the abscissas and the unit normals (bisector of the two segments, left of the flow);
// - curvature: the circle through the point and the points k = 3 positions away (fewer near the
//   ends), the end points extrapolated as the channel does;
// - velocity perturbation: the explicit upwind step of p1·du1/ds + p2·u1 = p3·dκ/ds + p4·κ with
//   each point's own coefficients, the first point inheriting the last but one's u1;
// - migration: the elevations smoothed (three-point mean), every point moved along its normal by
//   u1·E·dt, E read at the grid node nearest to the bank it moves toward, the bounding box grown;
// - cutoff search: the points counted into cells one width wide over the bounding box (a
//   counting sort, so a cell lists its points by increasing index), then from the first point
//   the farthest point more than three indices downstream closer than one width, among the 3 × 3
//   cells around it; the search resumes at the point found.
// It leaves out what the channel's step also does: the linked list of points with their flow
// records, the invariant checks, the end-point rules of the resampling (the last point's
// deletion, inserted points' flows averaged from their neighbours), the erodibility's bank
// height and grain-size factors and its extrapolation off the grid, the wells, and the caches.
// The channel's step must stay within a small factor of it (BM_Channel_step/2000 within 2.5×).
class ReferenceStep {
  // |(x, y)|.
  static double norm2(double x, double y) { return std::sqrt(x * x + y * y); }

public:
  // The points of channel with their flow coefficients and u1; the erodibility of every node of
  // domain.
  ReferenceStep(Channel const& channel, Domain const& domain)
      : _hw(channel.half_width()), _w(channel.width()), _ox(domain.getOrigin().get_abscissa()),
        _oy(domain.getOrigin().get_ordinate()), _rdx(1 / domain.getDx()),
        _rdy(1 / domain.getDy()),
        _gx(domain.getNx()), _gy(domain.getNy()), _gx_last(domain.getNx() - 1),
        _gy_last(domain.getNy() - 1)
  {
    for (int k = 0; k < _gy; ++k)
      for (int i = 0; i < _gx; ++i) _erod.push_back(domain.getObject(i, k).erodibility());
    std::vector<ChannelPoint const*> v;
    for (ChannelPoint const* p = channel.first_point(); p != nullptr; p = p->next()) v.push_back(p);
    const std::size_t capacity = 2 * v.size() + 2;
    _n = v.size();
    for (Arrays* a : {&_a, &_b}) {
      for (std::vector<double>* q : a->all()) q->assign(capacity, 0.0);
    }
    for (std::size_t j = 0; j < _n; ++j) {
      _a.x[j] = v[j]->getX();
      _a.y[j] = v[j]->getY();
      _a.z[j] = v[j]->getZ();
      _a.u1[j] = v[j]->flow().u1();
      _a.p1[j] = v[j]->flow().p1();
      _a.p2[j] = v[j]->flow().p2();
      _a.p3[j] = v[j]->flow().p3();
      _a.p4[j] = v[j]->flow().p4();
    }
    _ds.assign(capacity, 0.0);
    _tx.assign(capacity, 0.0);
    _ty.assign(capacity, 0.0);
    _s.assign(capacity, 0.0);
    _nx.assign(capacity, 0.0);
    _ny.assign(capacity, 0.0);
    _k.assign(capacity, 0.0);
    _cell_of.assign(capacity, 0);
    _sorted.assign(capacity, 0);
    _cutoffs.reserve(capacity);
    // Room for the cells of a bounding box twice as long and wide as the channel's.
    const double cells = (channel.bbox_max().get_abscissa() - channel.bbox_min().get_abscissa()) *
                         (channel.bbox_max().get_ordinate() - channel.bbox_min().get_ordinate()) /
                         (_w * _w);
    _start.reserve(static_cast<std::size_t>(4 * cells) + 64 * v.size() + 64);
    _fill.reserve(_start.capacity());
    resample();
  }

  // One step of dt (s); the cutoffs found are kept in cutoffs().
  void step(double dt)
  {
    resample();
    curvatures(3);
    perturbation();
    migrate(dt);
    find_cutoffs();
  }

  std::size_t points() const { return _n; }
  std::size_t cutoffs() const { return _cutoffs.size(); }

private:
  // The quantities a point carries from one step to the next, in one array each.
  struct Arrays {
    std::vector<double> x, y, z, u1, p1, p2, p3, p4;
    std::array<std::vector<double>*, 8> all() { return {&x, &y, &z, &u1, &p1, &p2, &p3, &p4}; }
  };

  void resample()
  {
    bool rule_kept = true;
    for (std::size_t j = 1; j < _n; ++j) {
      _ds[j] = norm2(_a.x[j] - _a.x[j - 1], _a.y[j] - _a.y[j - 1]);
      rule_kept = rule_kept && _ds[j] >= 0.5 * _hw && _ds[j] <= 1.5 * _hw;
    }
    if (!rule_kept) rebuild();
    // Abscissas, and the unit directions of the segments (segment j ends at point j).
    _s[0] = 0;
    for (std::size_t j = 1; j < _n; ++j) {
      _s[j] = _s[j - 1] + _ds[j];
      const double r = 1 / _ds[j];
      _tx[j] = (_a.x[j] - _a.x[j - 1]) * r;
      _ty[j] = (_a.y[j] - _a.y[j - 1]) * r;
    }
    // Normals: the left normal of the bisector of the unit segments before and after a point.
    for (std::size_t j = 1; j + 1 < _n; ++j) {
      const double tx = _tx[j] + _tx[j + 1];
      const double ty = _ty[j] + _ty[j + 1];
      const double r = 1 / norm2(tx, ty);
      _nx[j] = -ty * r;
      _ny[j] = tx * r;
    }
    _nx[0] = _nx[1];
    _ny[0] = _ny[1];
    _nx[_n - 1] = _nx[_n - 2];
    _ny[_n - 1] = _ny[_n - 2];
  }

  // The arrays rebuilt into the second set: a midpoint before every point too far from the last
  // one kept, a point too close to it dropped (never the last one).
  void rebuild()
  {
    std::size_t m = 0;
    const std::array<std::vector<double>*, 8> from = _a.all();
    const std::array<std::vector<double>*, 8> to = _b.all();
    const std::size_t q = from.size();
    // Point j of the first set, or the midpoint of j and the last point kept (j, mid).
    auto keep = [&](std::size_t j, bool mid) {
      for (std::size_t c = 0; c < q; ++c)
        (*to[c])[m] = mid ? ((*from[c])[j] + (*to[c])[m - 1]) / 2 : (*from[c])[j];
      ++m;
    };
    keep(0, false);
    for (std::size_t j = 1; j < _n; ++j) {
      const double d = norm2(_a.x[j] - _b.x[m - 1], _a.y[j] - _b.y[m - 1]);
      if (d < 0.5 * _hw && j + 1 < _n) continue;
      if (d > 1.5 * _hw) keep(j, true);
      keep(j, false);
    }
    std::swap(_a, _b);
    _n = m;
    for (std::size_t j = 1; j < _n; ++j)
      _ds[j] = norm2(_a.x[j] - _a.x[j - 1], _a.y[j] - _a.y[j - 1]);
  }

  void curvatures(std::size_t k)
  {
    for (std::size_t j = 1; j + 1 < _n; ++j) {
      const std::size_t i = std::min({j, _n - 1 - j, k});
      const double px = _a.x[j - i], py = _a.y[j - i];
      const double qx = _a.x[j], qy = _a.y[j];
      const double rx = _a.x[j + i], ry = _a.y[j + i];
      const double cr = (qx - px) * (ry - qy) - (qy - py) * (rx - qx);
      double c = 0;
      if (!(std::abs(cr) < 1e-6)) {
        const double qp = px * px + py * py, qq = qx * qx + qy * qy, qr = rx * rx + ry * ry;
        const double h = 1 / (2 * cr);
        const double ox = (qp * (qy - ry) + qq * (ry - py) + qr * (py - qy)) * h;
        const double oy = -(qp * (qx - rx) + qq * (rx - px) + qr * (px - qx)) * h;
        const double r = norm2(qx - ox, qy - oy);
        c = cr > 0 ? -1 / r : 1 / r;
      }
      _k[j] = c;
    }
    _k[_n - 1] = 1.9 * _k[_n - 2] - _k[_n - 3];
    _k[0] = 1.9 * _k[1] - _k[2];
  }

  void perturbation()
  {
    double u1 = _a.u1[_n - 2];
    if (0.2 * std::abs(_k[_n - 2]) <= std::abs(_k[0]) && (_k[_n - 2] < 0) != (_k[0] < 0)) u1 = -u1;
    _a.u1[0] = u1;
    for (std::size_t j = 1; j < _n; ++j) {
      const double p1 = _a.p1[j];
      const double p3 = _a.p3[j];
      u1 = (p3 * _k[j] + (_ds[j] * _a.p4[j] - p3) * _k[j - 1] + (p1 - _a.p2[j] * _ds[j]) * u1) / p1;
      _a.u1[j] = u1;
    }
  }

  void migrate(double dt)
  {
    // Elevations: the three-point running mean, each end counting itself twice.
    double before = _a.z[0];
    for (std::size_t j = 0; j < _n; ++j) {
      const double here = _a.z[j];
      const double after = j + 1 < _n ? _a.z[j + 1] : here;
      _a.z[j] = (before + here + after) / 3;
      before = here;
    }
    _xmin = _ymin = std::numeric_limits<double>::max();
    _xmax = _ymax = std::numeric_limits<double>::lowest();
    for (std::size_t j = 0; j < _n; ++j) {
      const double side = _a.u1[j] >= 0 ? _hw : -_hw;
      // The erodibility of the bank's nearest node, clamped to the grid.
      const double gi = std::floor((_a.x[j] + side * _nx[j] - _ox) * _rdx + 0.5);
      const double gk = std::floor((_a.y[j] + side * _ny[j] - _oy) * _rdy + 0.5);
      const long i = static_cast<long>(std::clamp(gi, 0.0, _gx_last));
      const long k = static_cast<long>(std::clamp(gk, 0.0, _gy_last));
      const double e = _erod[static_cast<std::size_t>(k * _gx + i)];
      const double step = _a.u1[j] * e * dt;
      _a.x[j] += step * _nx[j];
      _a.y[j] += step * _ny[j];
      _xmin = std::min(_xmin, _a.x[j]);
      _xmax = std::max(_xmax, _a.x[j]);
      _ymin = std::min(_ymin, _a.y[j]);
      _ymax = std::max(_ymax, _a.y[j]);
    }
  }

  void find_cutoffs()
  {
    // Cells one width wide over the bounding box and one cell to spare on every side.
    const double x0 = _xmin - _w;
    const double y0 = _ymin - _w;
    const int cx = static_cast<int>((_xmax - x0) / _w) + 2;
    const int cy = static_cast<int>((_ymax - y0) / _w) + 2;
    const std::size_t cells = static_cast<std::size_t>(cx) * static_cast<std::size_t>(cy);
    _start.assign(cells + 1, 0);  // within the capacity of the first call
    const double rw = 1 / _w;
    for (std::size_t j = 0; j < _n; ++j) {
      const auto i = static_cast<std::size_t>((_a.x[j] - x0) * rw);
      const auto k = static_cast<std::size_t>((_a.y[j] - y0) * rw);
      _cell_of[j] = k * static_cast<std::size_t>(cx) + i;
      ++_start[_cell_of[j] + 1];
    }
    for (std::size_t c = 0; c < cells; ++c) _start[c + 1] += _start[c];
    _fill.assign(_start.begin(), _start.end() - 1);
    for (std::size_t j = 0; j < _n; ++j) _sorted[_fill[_cell_of[j]]++] = j;

    _cutoffs.clear();
    std::size_t cur = 0;
    while (cur < _n) {
      const std::size_t c = _cell_of[cur];
      const auto row = static_cast<std::size_t>(cx);
      std::size_t best = cur + 3;
      for (std::size_t centre = c - row; centre <= c + row; centre += row) {
        for (std::size_t cell = centre - 1; cell <= centre + 1; ++cell) {
          // Largest indices first: the first close one is the cell's farthest.
          for (std::size_t e = _start[cell + 1]; e > _start[cell]; --e) {
            const std::size_t v = _sorted[e - 1];
            if (v <= best) break;
            const double ex = _a.x[v] - _a.x[cur];
            const double ey = _a.y[v] - _a.y[cur];
            if (ex * ex + ey * ey < _w * _w) {
              best = v;
              break;
            }
          }
        }
      }
      if (best > cur + 3) {
        _cutoffs.emplace_back(cur, best);
        cur = best;
      } else {
        ++cur;
      }
    }
  }

  double _hw, _w;
  double _ox, _oy, _rdx, _rdy;  // the erodibility grid: origin, inverse lags, nodes
  long _gx, _gy;
  double _gx_last, _gy_last;  // the last node's indices
  std::vector<double> _erod;
  Arrays _a, _b;
  std::size_t _n = 0;
  std::vector<double> _ds, _s, _tx, _ty, _nx, _ny, _k;
  std::vector<std::size_t> _cell_of, _sorted, _start, _fill;
  std::vector<std::pair<std::size_t, std::size_t>> _cutoffs;
  double _xmin = 0, _xmax = 0, _ymin = 0, _ymax = 0;
};

void BM_Channel_reference_step(benchmark::State& state)
{
  const int n = static_cast<int>(state.range(0));
  CoveringRig r(n, 25);
  ReferenceStep reference(*r.channel, r.domain);
  reference.step(short_dt);  // sizes the cells of the cutoff search
  const std::uint64_t before = allocation_count();
  for (auto _ : state) {
    reference.step(short_dt);
    benchmark::ClobberMemory();
  }
  report(state, before, *r.channel);
  state.counters["points"] = static_cast<double>(reference.points());
  state.counters["cutoffs"] = static_cast<double>(reference.cutoffs());
  per_point(state, reference.points());
}
BENCHMARK(BM_Channel_reference_step)->Apply(channel_sizes)->Unit(benchmark::kMicrosecond);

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
