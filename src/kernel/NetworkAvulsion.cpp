// Network: the regional avulsion, the whole channel sent down a new steepest course.
//
// Notation:
//   (i0, j0)   the entry node drawn on the upstream side of the extended grid;
//   (i1, j1)   its neighbour one step along the flow, the walk's first step;
//   dx, dy     the domain's lags (m); nx, ny its node counts; mx, my its margin widths (cells);
//   hmax       the current channel's maximum depth (m), from its reference mean depth;
//   J          the old channel's point the new course meets (cp_join), when it meets one;
//   domain proper: nodes 0 ≤ i < nx, 0 ≤ j < ny; in the route grid, shifted by the margins,
//              the cells mx ≤ i < mx + nx, my ≤ j < my + ny.
#include <algorithm>
#include <limits>
#include <vector>

#include "Channel.hpp"
#include "ChannelPoint.hpp"
#include "Invariant.hpp"
#include "Network.hpp"
#include "PairTopoIndex.hpp"
#include "Point3D.hpp"
#include "QvConstants.hpp"
#include "TraceMessage.hpp"
#include "iParameters.hpp"
#include "iTracer.hpp"

namespace {

// Whether a cell of the domain proper holds a channel point.
bool route_in_domain(Grid2D<ChannelPoint*> const& route, int mx, int my, int nx, int ny)
{
  for (int j = my; j < my + ny; ++j) {
    for (int i = mx; i < mx + nx; ++i) {
      if (route.getObject(i, j) != nullptr) return true;
    }
  }
  return false;
}

}  // namespace

bool Network::trace_avulsions() const
{
  return _tracer != nullptr && _tracer->traceAvuls() && trace_admits(_tracer, TL_DEBUG);
}

void Network::count_avulsion()
{
  _nb_avulsion = count_more(_nb_avulsion);
  _nb_cutoff_sum = count_more(_nb_cutoff_sum, _nb_cutoff_avuls);
  _nb_cutoff_avuls = 0;
  _last_av = _iteration;
}

int Network::count_more(int counter, int n)
{
  // In 64 bits, where the sum of two ints cannot overflow.
  const long long sum = static_cast<long long>(counter) + n;
  constexpr long long largest = std::numeric_limits<int>::max();
  constexpr long long lowest = std::numeric_limits<int>::min();
  return static_cast<int>(std::min(largest, std::max(lowest, sum)));
}

double Network::margin_share(int nx, int ny, int mx, int my)
{
  // (2·mx + 2·my) / (nx + 2·mx + ny + 2·my): the margins' share of the extended grid's width
  // plus length, in real arithmetic.
  return (2.0 * mx + 2.0 * my) / (nx + 2.0 * mx + ny + 2.0 * my);
}

// What a regional avulsion keeps from one attempt to the next.
struct Network::RegionalSearch {
  double hmax;               // the current channel's maximum depth (m)
  double width;              // its width (m)
  std::vector<double> vols;  // the sediment shares of the new points
  int nx;                    // the domain's node counts, margin widths (cells) and lags (m)
  int ny;
  int mx;
  int my;
  double dx;
  double dy;
  Grid2D<ChannelPoint*>* route;  // the current channel's route grid
  bool old_route;                // the old route reaches the domain proper
  // Set by any node of any attempt's path in the domain proper, and never cleared within the
  // call: once a course has entered the domain, a later course in the margins is not put to the
  // margin toss.
  bool new_path;
  double share;  // the chance of a course when both routes lie in the margins (margin_share)
  bool debug;    // the avulsion debug lines are written
};

bool Network::regional_avulsion(double scale)
{
  if (_domain == nullptr || _ch == nullptr) return false;
  change_channel_scale(scale);
  RegionalSearch search = start_regional_search();
  // No entry node is drawn twice and select_next gives up after as many draws as there are
  // candidates: the attempts are bounded even when every course fails.
  for (int attempt = 1;; ++attempt) {
    PairTopoIndex entry;
    if (!_entry_points.select_next(_seeds, entry)) {
      trace_message(_tracer, TL_INFO, "   Regional Avulsion Failed !!!");
      return false;
    }
    ChannelPoint* join = nullptr;
    SteepestError error = STEEP_UNKNOWN;
    if (!regional_attempt(search, entry, attempt, join, error)) continue;
    take_regional_course(regional_course(search, entry), join, error);
    return true;
  }
}

Network::RegionalSearch Network::start_regional_search()
{
  Domain const& d = *_domain;
  RegionalSearch search;
  search.hmax = channel_max_depth();
  search.width = _ch->width();
  compute_pseudo_topo();
  search.vols = _params->getSedVolumes();
  search.nx = d.getNbNodeX();
  search.ny = d.getNbNodeY();
  search.mx = d.margin_x();
  search.my = d.margin_y();
  search.dx = d.getMeshX();
  search.dy = d.getMeshY();
  search.route = &route_grid(_ch);
  search.old_route = route_in_domain(*search.route, search.mx, search.my, search.nx, search.ny);
  prepare_path(static_cast<std::size_t>(2 * (search.nx + search.mx + search.ny + search.my)));
  _entry_points.valuate(d, search.hmax);
  search.debug = trace_avulsions();
  search.new_path = false;
  search.share = margin_share(search.nx, search.ny, search.mx, search.my);
  return search;
}

bool Network::regional_attempt(RegionalSearch& search, PairTopoIndex const& entry, int attempt,
                               ChannelPoint*& join, SteepestError& error)
{
  Domain const& d = *_domain;
  const int i0 = entry.i;
  const int j0 = entry.j;
  int i1 = i0;
  int j1 = j0;
  d.next_steepest_node(i1, j1, false);
  if (search.debug) {
    trace_parts(_tracer, TL_DEBUG, "   Attempt for Regional Avulsion Iter ", _iteration, " #",
                attempt, " from ", i0, ", ", j0, " to ", i1, ", ", j1);
  }
  ChannelPoint* cp_join = nullptr;
  const bool ok = d.find_steepest(search.route, _uniform, i0, j0, i1, j1, cp_join, _path, error,
                                  search.hmax, false, path_room());
  for (auto const& node : _path) {
    const int i = node.first.i;
    const int j = node.first.j;
    if (i >= 0 && i < search.nx && j >= 0 && j < search.ny) search.new_path = true;
  }

  // The decision, before any point is built: a failed attempt builds nothing.
  bool success = ok;
  join = nullptr;
  if (ok && !search.old_route && !search.new_path) {
    error = STEEP_MARGINS;
    const double u = (*_uniform)();
    success = search.share > u;
  } else if (ok && error == STEEP_CUTOFF) {
    QV_ASSERT_AT(cp_join != nullptr, "cp_join != NULL", invariant_file, __LINE__);
    join = cp_join;
  }
  if (!success && search.debug) {
    trace_message(_tracer, TL_DEBUG, "     Regional Avulsion Failure: " + d.steepest_error(error));
  }
  return success;
}

Channel* Network::regional_course(RegionalSearch const& search, PairTopoIndex const& entry)
{
  // The entry node at its true topography with water, then the path's nodes, with the current
  // channel's settings; counted first.
  admit_search_room(static_cast<double>(_path.size() + 1) * sizeof(ChannelPoint), search_course);
  ChannelPoint* head = new ChannelPoint(
      _calc, search.vols, search.width,
      Point3D(entry.i * search.dx, entry.j * search.dy,
              _domain->get_topo_extrapolated(true, true, entry.i, entry.j, QV_MAX_INT_VALUE,
                                             QV_MAX_INT_VALUE, true)),
      nullptr, nullptr);
  ChannelPoint* last = head;
  for (auto const& node : _path) {
    last = new ChannelPoint(_calc, search.vols, search.width,
                            Point3D(node.first.i * search.dx, node.first.j * search.dy,
                                    node.second),
                            last, nullptr);
  }
  return new Channel(_calc, *_ch, head);
}

void Network::take_regional_course(Channel* candidate, ChannelPoint* join, SteepestError error)
{
  const bool debug = trace_avulsions();
  AddPlug plug;
  if (join != nullptr) {
    if (debug) {
      trace_parts(_tracer, TL_DEBUG, "     New route crosses channel downstream at ", *join, "!");
    }
    Channel* tail = _ch->divide(join);
    if (tail == _ch) {
      // Met at the old first point (an old channel whose upstream completion failed): divide
      // answers the channel itself, so the candidate takes the whole old channel, whose emptied
      // object is deleted once, and nothing is abandoned.
      candidate->append(_ch);
      delete _ch;
      _ch = nullptr;
    } else {
      candidate->append(tail);
      delete tail;
      plug = AddPlug(AddPlug::downstream);
    }
  }
  clear_channel(plug);  // what remains of the old channel, then deleted
  _ch = candidate;
  count_avulsion();
  if (debug) {
    trace_message(_tracer, TL_DEBUG,
                  "     Regional Avulsion Attempt: " + _domain->steepest_error(error));
  }
  trace_message(_tracer, TL_INFO, "   Regional Avulsion Success");
  channel_points_created();
}
