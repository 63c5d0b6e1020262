// Network: new courses along the steepest path, their connection to the channel, and the
// bilinear look-ups that decide whether a levee can be breached.
//
// Notation:
//   (i, j)     domain node indices; node (i, j) lies at (i·dx, j·dy) in the relative frame, and
//              indices below 0 or from nx, ny on lie in the extrapolated margins;
//   dx, dy     the domain's lags (m); mx, my its margin widths (cells);
//   (gx, gy)   grid coordinates of a point, not rounded: its relative coordinates over the lags;
//   fx, fy     the fractional parts of gx, gy (0 ≤ f < 1);
//   v(i, j)    a value read at a node (true topography with water, or erodibility).
#include <cmath>
#include <cstdint>
#include <memory>
#include <sstream>

#include "Channel.hpp"
#include "ChannelPoint.hpp"
#include "Invariant.hpp"
#include "MeanderCalculator.hpp"
#include "Network.hpp"
#include "QvConstants.hpp"
#include "QvMath.hpp"
#include "RealText.hpp"
#include "SeedGenerator.hpp"
#include "TraceMessage.hpp"
#include "iParameters.hpp"
#include "iTracer.hpp"

void Network::delete_course(ChannelPoint* head)
{
  while (head != nullptr) {
    ChannelPoint* next = head->next();
    delete head;
    head = next;
  }
}

void Network::compute_pseudo_topo()
{
  if (_domain == nullptr) return;
  _domain->compute_pseudo_topo(channel_max_depth(), _uniform);
}

void Network::probe_pseudo_topo(Domain::PseudoTopography& out) const
{
  QV_ASSERT_AT(_domain != nullptr, "_domain != NULL", invariant_file, __LINE__);
  // The draws compute_pseudo_topo would take, from a copy of the stream the domain and the
  // shared generator draw from.
  SeedGenerator seeds(*_domain->seeds());
  const std::unique_ptr<DistributionGenerator> uniform(_uniform->clone(&seeds));
  _domain->pseudo_topography(channel_max_depth(), *uniform, &seeds, out);
}

Grid2D<ChannelPoint*>& Network::route_grid(Channel const* channel)
{
  const int mx = _domain->margin_x();
  const int my = _domain->margin_y();
  const double dx = _domain->getMeshX();
  const double dy = _domain->getMeshY();
  const int nx = _domain->getNbNodeX() + 2 * mx;
  const int ny = _domain->getNbNodeY() + 2 * my;
  const double ox = -mx * dx;
  const double oy = -my * dy;
  if (_route == nullptr || _route->getNx() != nx || _route->getNy() != ny ||
      _route->getDx() != dx || _route->getDy() != dy || _route->getOrigin().get_abscissa() != ox ||
      _route->getOrigin().get_ordinate() != oy) {
    // The new grid is made while the old one is held; the marks grow with it.
    const double cells = static_cast<double>(nx) * static_cast<double>(ny);
    admit_search_room(cells * sizeof(ChannelPoint*) + _domain->steepest_marks_growth(),
                      search_grids);
    _route = std::make_unique<Grid2D<ChannelPoint*>>(dx, dy, nx, ny, ox, oy, 1);
  }
  _route->initialize(nullptr);
  if (channel != nullptr) channel->put_route_on_grid(*_route);
  return *_route;
}

void Network::admit_search_room(double bytes, char const* part)
{
  double need = 0;
  if (_domain == nullptr || !(bytes > 0) || _domain->admit_storage(bytes, need)) return;
  Domain const& d = *_domain;
  // The extended grid's node counts, in 64 bits: margins of any size.
  const std::int64_t w = std::int64_t(d.getNbNodeX()) + 2 * std::int64_t(d.margin_x());
  const std::int64_t h = std::int64_t(d.getNbNodeY()) + 2 * std::int64_t(d.margin_y());
  std::ostringstream text;
  text << "steepest-path search over " << w << " x " << h << " nodes of "
       << real_with_digits(d.getMeshX()) << " m x " << real_with_digits(d.getMeshY())
       << " m (the domain with its margins), " << part << ",";
  refuse_storage(text.str(), bytes, need);
}

Domain::SearchRoom Network::path_room()
{
  return [this](double bytes) { admit_search_room(bytes, search_path); };
}

void Network::prepare_path(std::size_t count)
{
  _path.clear();
  if (count > _path.capacity())
    admit_search_room(static_cast<double>(count * sizeof(Domain::SteepestPath::value_type)),
                      search_path);
  _path.reserve(count);
}

ChannelPoint* Network::find_new_course(Point2D const& start, Point2D const& start_node,
                                       Point2D const& next_node, ChannelPoint*& cp_join,
                                       SteepestError& error, Grid2D<ChannelPoint*>& route,
                                       Channel* target, bool reverse)
{
  if (_domain == nullptr) return nullptr;
  const double hmax = channel_max_depth();
  const double width = channel_width();
  cp_join = nullptr;
  error = STEEP_UNKNOWN;
  const int nx = _domain->getNbNodeX();
  const int ny = _domain->getNbNodeY();
  prepare_path(static_cast<std::size_t>(2 * nx + ny));

  if (_tracer != nullptr && _tracer->traceSteepest()) {
    trace_parts(_tracer, TL_DEBUG,
                reverse ? "     Finding increasing steepest path from ["
                        : "     Finding decreasing steepest path from [",
                start_node, "] => [", next_node, "]...");
  }
  // Nodes whose coordinates no int holds (a channel thrown far off the grid by a damaged state)
  // lie outside any grid the walk could extrapolate over: no course.
  int i0 = 0;
  int j0 = 0;
  int i1 = 0;
  int j1 = 0;
  if (!qv_truncate_to_int(start_node.get_abscissa(), i0) ||
      !qv_truncate_to_int(start_node.get_ordinate(), j0) ||
      !qv_truncate_to_int(next_node.get_abscissa(), i1) ||
      !qv_truncate_to_int(next_node.get_ordinate(), j1)) {
    error = STEEP_OUT_EXT;
    if (target != nullptr) target->init_path(nullptr, true);
    return nullptr;
  }
  // The start node's true topography with water, extrapolated over the domain's own margins.
  const double z0 = _domain->get_topo_extrapolated(true, true, i0, j0, QV_MAX_INT_VALUE,
                                                   QV_MAX_INT_VALUE, true);
  const bool ok = _domain->find_steepest(&route, _uniform, i0, j0, i1, j1, cp_join, _path, error,
                                         hmax, reverse, path_room());

  // The course runs downstream whichever way it was searched: upstream, the path is taken
  // backwards and the start position closes it.
  ChannelPoint* head = nullptr;
  if (!_path.empty()) {
    // One point per node and the start's, twice when target takes a copy.
    const double points = static_cast<double>(_path.size() + 1) * (target != nullptr ? 2 : 1);
    admit_search_room(points * sizeof(ChannelPoint), search_course);
    const std::vector<double> vols = _params->getSedVolumes();
    const double dx = _domain->getMeshX();
    const double dy = _domain->getMeshY();
    ChannelPoint* last = nullptr;
    auto add = [&](Point3D const& p) {
      last = new ChannelPoint(_calc, vols, width, p, last, nullptr);
      if (head == nullptr) head = last;
    };
    auto node_point = [&](std::pair<IPos, double> const& e) {
      return Point3D(e.first.i * dx, e.first.j * dy, e.second);
    };
    if (!reverse) {
      add(Point3D(start, z0));
      for (auto const& e : _path) add(node_point(e));
    } else {
      for (auto e = _path.rbegin(); e != _path.rend(); ++e) add(node_point(*e));
      add(Point3D(start, z0));
    }
  }
  if (target != nullptr) target->init_path(head, true);
  if (!ok) {
    delete_course(head);
    return nullptr;
  }
  if (error == STEEP_CUTOFF && cp_join == nullptr) {
    delete_course(head);
    QV_ASSERT_AT(false, "cp_join != NULL", invariant_file, __LINE__);
  }
  return head;
}

void Network::connect(Channel* channel, ChannelPoint* head, Loci& loci, ChannelPoint* join)
{
  QV_ASSERT_AT(join != nullptr, "join != NULL", invariant_file, __LINE__);
  ChannelPoint* breach = loci.front().second;
  Channel* tail = channel->divide(join);
  // The loci run downstream, the breach first: one walk from the breach to the end of the
  // shortened channel meets, in order, the entries that lie on the reach about to be bypassed.
  auto entry = loci.begin();
  for (ChannelPoint const* p = breach; p != nullptr && entry != loci.end(); p = p->next()) {
    while (entry != loci.end() && entry->second == p) entry = loci.erase(entry);
  }
  channel->abandon_between(breach, channel->last_point(), _domain, _mb, _iteration, bypass_fill);
  channel->append(head);
  // A join at the channel's first point divides nothing off: divide answers the channel itself.
  if (tail != channel) {
    channel->append(tail);
    delete tail;
  }
}

template <class Value>
double Network::bilinear(Point2D p, Value value) const
{
  _domain->rel2Grid(p, false);
  const double gx = p.get_abscissa();
  const double gy = p.get_ordinate();
  const double fi = std::floor(gx);
  const double fj = std::floor(gy);
  // The four nodes i, i + 1, j, j + 1 must be ints: only a position thrown far off the grid (a
  // damaged state) has none.
  int i = 0;
  int j = 0;
  QV_ASSERT_AT(qv_truncate_to_int(fi, i) && qv_truncate_to_int(fj, j) && i < QV_MAX_INT_VALUE &&
                   j < QV_MAX_INT_VALUE,
               "position within the int range of grid nodes", invariant_file, __LINE__);
  const double fx = gx - fi;
  const double fy = gy - fj;
  // v = (1−fx)(1−fy)·v(i, j) + fx(1−fy)·v(i+1, j) + fx·fy·v(i+1, j+1) + (1−fx)·fy·v(i, j+1)
  return (1 - fx) * (1 - fy) * value(i, j) + fx * (1 - fy) * value(i + 1, j) +
         fx * fy * value(i + 1, j + 1) + (1 - fx) * fy * value(i, j + 1);
}

double Network::get_bilinear_elevation(Point2D const& p) const
{
  if (_domain == nullptr) return 0;
  Domain const& d = *_domain;
  return bilinear(p, [&d](int i, int j) {
    return d.get_topo_extrapolated(true, true, i, j, QV_MAX_INT_VALUE, QV_MAX_INT_VALUE, true);
  });
}

double Network::get_bilinear_erodibility_ratio(Point2D const& p) const
{
  if (_domain == nullptr) return 0;
  const double erod_max = _domain->getErodMax();
  // A domain that erodes nowhere has no bank to breach: the ratio is 0 rather than a division
  // by zero (whose NaN would fail the breach test as well).
  if (!(erod_max > 0)) return 0;
  Domain const& d = *_domain;
  return bilinear(p, [&d](int i, int j) { return d.get_erodibility_extrapolated(i, j); }) /
         erod_max;
}

void Network::trace_array(Loci const& loci, std::string const& title) const
{
  if (!trace_admits(_tracer, TL_ALL)) return;
  trace_continuation(_tracer, title);
  for (auto const& entry : loci) {
    std::ostringstream line;
    line << "  max=" << entry.first << " <=> {" << entry.second->get_abscissa() << ", "
         << entry.second->get_ordinate() << "}";
    trace_continuation(_tracer, line.str());
  }
}
