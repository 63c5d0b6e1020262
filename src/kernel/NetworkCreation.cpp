// Network: automatic channel creation along the steepest path of the pseudo-topography.
//
// Notation:
//   (i, j)     an entry node of the extended grid (it may lie in the margins);
//   (ni, nj)   its neighbour along the flow, the walk's first step;
//   dx, dy     the domain's lags (m); nx, ny its node counts; mx, my its margin widths (cells);
//   hmax       the channel's maximum depth (m): of the current channel, or CHNL_MAX_DEPTH.
#include <string>
#include <vector>

#include "Channel.hpp"
#include "Network.hpp"
#include "PairTopoIndex.hpp"
#include "Point3D.hpp"
#include "QvConstants.hpp"
#include "TraceMessage.hpp"
#include "iParameters.hpp"
#include "iTracer.hpp"

int Network::create_channel(std::string& error_text)
{
  printout("Automatic channel creation");
  if (construct_steepest_channel()) {
    channel_just_created();
    return STE_NO_ERROR;
  }
  error_text =
      "Cannot construct initial route for the channel. Check your topography/erodibility file or "
      "please, build the channel centerline manually!";
  trace_message(_tracer, TL_ERROR, error_text);
  return STE_CHANNEL_ERROR;
}

bool Network::construct_steepest_channel()
{
  if (_domain == nullptr) return false;
  Domain const& d = *_domain;
  const double hmax = channel_max_depth();
  compute_pseudo_topo();
  prepare_path(static_cast<std::size_t>(
      2 * (d.getNbNodeX() + d.getNbNodeY() + d.margin_x() + d.margin_y())));
  // The walk's visited marks, without a route grid here.
  admit_search_room(d.steepest_marks_growth(), search_grids);
  _entry_points.valuate(d, hmax);
  const bool debug = _tracer != nullptr && _tracer->traceConstruct();

  // No entry node is drawn twice, and select_next gives up after as many draws as there are
  // candidates: the loop ends after a bounded number of attempts even when every path fails.
  for (int attempt = 1;; ++attempt) {
    PairTopoIndex entry;
    if (!_entry_points.select_next(_seeds, entry)) {
      trace_message(_tracer, TL_INFO, "   Steepest Channel Creation Failed !!!");
      delete _ch;
      _ch = nullptr;
      return false;
    }
    const int i = entry.i;
    const int j = entry.j;
    int ni = i;
    int nj = j;
    d.next_steepest_node(ni, nj, false);
    if (debug) {
      trace_parts(_tracer, TL_DEBUG, "   Attempt for Creating New Channel Iter ", _iteration,
                  " #", attempt, " from ", i, ", ", j, " to ", ni, ", ", nj);
    }
    SteepestError error = STEEP_UNKNOWN;
    ChannelPoint* end = nullptr;
    const bool ok = d.find_steepest(nullptr, _uniform, i, j, ni, nj, end, _path, error, hmax,
                                    false, path_room());
    // A search that succeeds lists at least the node beyond the margin.
    if (!ok || _path.empty()) {
      if (debug) {
        trace_message(_tracer, TL_DEBUG,
                      "     Steepest Channel Creation Failure: " + d.steepest_error(error));
      }
      continue;
    }
    if (debug) {
      trace_message(_tracer, TL_DEBUG,
                    "     Steepest Channel Creation Attempt: " + d.steepest_error(error));
    }
    // The entry node at its true topography with water, then the path's nodes.
    const double dx = d.getMeshX();
    const double dy = d.getMeshY();
    std::vector<Point3D> points;
    points.reserve(_path.size() + 1);
    points.emplace_back(i * dx, j * dy,
                        d.get_topo_extrapolated(true, true, i, j, QV_MAX_INT_VALUE,
                                                QV_MAX_INT_VALUE, true));
    for (auto const& node : _path)
      points.emplace_back(node.first.i * dx, node.first.j * dy, node.second);
    delete _ch;
    _ch = nullptr;
    _ch = new Channel(_calc, points);
    break;
  }
  trace_message(_tracer, TL_INFO, "   Steepest Channel Creation Success");
  return true;
}

void Network::channel_just_created()
{
  if (_ch != nullptr && _domain != nullptr) set_up_new_course();
  channel_points_created();
  reset_statistics();
}

void Network::set_up_new_course()
{
  // A new course the set-up cannot take is no channel: it goes, unlaid, and the limit goes on.
  try {
    complete_short_course();
    refresh_from_parameters();
    // Both completions and the trimming, once.
    treat_ends(_ch);
  } catch (...) {
    drop_channel();
    throw;
  }
}
