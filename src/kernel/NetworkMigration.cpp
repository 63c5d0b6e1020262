// Network: the migration step, meander cutoffs and the point bars of one move.
//
// Notation:
//   n          years migrated per call (the driver passes 1); dt = n·31557600 s;
//   (a, v)     a cutoff: the upstream and downstream points of a loop whose neck has closed to
//              less than one width; the loop is a..v, both included;
//   s(p)       the curvilinear abscissa of point p (m), as the last resampling left it;
//   ds         the loop length s(v) − s(a) (m);
//   W          the channel's width (m);
//   L, S       the channel's initial wavelength (m) and the domain's slope (m/m).
#include <sstream>
#include <string>
#include <vector>

#include "Channel.hpp"
#include "ChannelGrid.hpp"
#include "ChannelPoint.hpp"
#include "MeanderCalculator.hpp"
#include "Network.hpp"
#include "QvConstants.hpp"
#include "RealText.hpp"
#include "RecordLimit.hpp"
#include "TraceMessage.hpp"
#include "iParameters.hpp"
#include "iTracer.hpp"

namespace {

// A loop is counted when it is longer along the channel than this many widths (fluvial,
// turbidite): shorter ones are the channel's own small wiggles closing.
constexpr double counted_loop_widths_fluvial = 2.0;
constexpr double counted_loop_widths_turbidite = 3.0;

// The next loop of cutoffs from cutoffs[c] on: its first point a and last point v, a cutoff that
// starts where the previous one ends continuing it; c moves past the cutoffs it takes.
void next_loop(std::vector<CutOff> const& cutoffs, std::size_t& c, ChannelPoint*& a,
               ChannelPoint*& v)
{
  a = cutoffs[c].upstream;
  v = cutoffs[c].downstream;
  for (++c; c < cutoffs.size() && cutoffs[c].upstream == v; ++c) v = cutoffs[c].downstream;
}

}  // namespace

void Network::migrate(unsigned n)
{
  if (_ch == nullptr) return;
  if (_tracer != nullptr && _tracer->traceMigrat()) printout("Free Migration");
  const double dt = n * static_cast<double>(QV_YEAR_SECONDS);
  collect_wet_cells();  // the footprint the channel is about to leave
  _ch->migrate(*_domain, dt);
  channel_points_moved();
}

void Network::migrate_conditioning(unsigned n)
{
  if (_ch == nullptr) return;
  if (_tracer != nullptr && _tracer->traceMigrat()) printout("Conditional Migration");
  const double dt = n * static_cast<double>(QV_YEAR_SECONDS);
  collect_wet_cells();
  _ch->migrate_conditioning(*_domain, dt);
  channel_points_moved();
}

bool Network::check_intersections(Channel* channel, bool delete_only)
{
  if (channel == nullptr || _domain == nullptr || _cutoff_grid == nullptr) return false;
  _cutoff_grid->initialize(channel);
  _cutoff_grid->get_intersections(channel, _cutoffs);
  const int k = _cutoff_grid->count();
  if (k != 0) trace_parts(_tracer, TL_WARNING, "Channel grid is not empty (", k, ")");

  refuse_channel_loss(channel);

  const double W = channel->width();
  const double threshold =
      (_params->usingTurbi() ? counted_loop_widths_turbidite : counted_loop_widths_fluvial) * W;
  // The cutoffs come in channel order and never overlap, so removing one loop leaves the later
  // ones valid; a cutoff that starts where the previous one ends continues its loop.
  const std::size_t count = _cutoffs.size();
  const int points = channel->number_of_points();
  try {
    for (std::size_t c = 0; c < count;) {
      ChannelPoint* a = nullptr;
      ChannelPoint* v = nullptr;
      next_loop(_cutoffs, c, a, v);
      if (delete_only) {
        channel->delete_between(a, v);
        continue;
      }
      const double ds = v->getS() - a->getS();
      if (ds > threshold) {
        trace_parts(_tracer, TL_DEBUG, "New cutoff of ds=", ds, " at age=", _iteration);
        if (_tau_cut.tau_cut == 0) record_tau_cut(channel, W);
        _nb_cutoff_avuls = count_more(_nb_cutoff_avuls);
        _nb_cutoff = count_more(_nb_cutoff);
      }
      channel->abandon_between(a, v, _domain, _mb, _iteration, oxbow_fill);
    }
  } catch (...) {
    // A limit met while the loops are laid (an oxbow's deposit) leaves the channel whole when no
    // loop was taken out yet; once one was, the channel is neither the one the cutoffs began
    // with nor the one they end with, and goes, unlaid.
    if (channel == _ch && channel->number_of_points() != points) drop_channel();
    throw;
  }
  return count != 0;
}

void Network::refuse_channel_loss(Channel const* channel) const
{
  // r = Σ over the loops a..v of their points, both ends included (index(a, v): v's rank from
  // a, a being 1); the loops do not overlap, so r is at most the channel's n points.
  int removed = 0;
  for (std::size_t c = 0; c < _cutoffs.size();) {
    ChannelPoint* a = nullptr;
    ChannelPoint* v = nullptr;
    next_loop(_cutoffs, c, a, v);
    removed += channel->index(a, v);
  }
  const int points = channel->number_of_points();
  const int kept = points - removed;
  if (kept >= kept_points_needed) return;
  // Loops all along the channel: its course turns back within one width everywhere, which no
  // meander of that width does; the keys that shape the course on the grid follow.
  std::ostringstream text;
  text << "meander cutoffs at iteration " << _iteration
       << ": loops narrower than the channel's width (" << real_with_digits(channel->width())
       << " m) at their neck cover " << removed << " of its " << points
       << " points and would leave " << kept << ", fewer than the " << kept_points_needed
       << " a channel needs; driven by " << channel_course_keys(_params);
  throw RecordLimit(text.str());
}

void Network::record_tau_cut(Channel const* channel, double width)
{
  // τ = abstract_time_factor(W, L, S, EROD_COEF)·age: the age made dimensionless by the
  // migration time scale of a channel of this size.
  _tau_cut.age = _iteration;
  _tau_cut.tau_cut = _calc->abstract_time_factor(width, channel->wavelength(),
                                                 _domain->getSlope(),
                                                 _params->getParamDouble(KEY_EROD_COEF)) *
                     _iteration;
  _tau_cut.sinuo = channel->compute_real_sinuosity(true, _domain);
  _tau_cut.wavelength = channel->compute_real_wavelength();
  _tau_cut.mean_sbext = channel->compute_sand_body_extension();
  // The Allen sinuosity and the tortuosity are measured over whole meander segments: a channel
  // with fewer than two inflections has none, and the record takes 0 rather than ending the run.
  const bool measurable = channel->has_meander_segments();
  _tau_cut.sinuo_allen = measurable ? channel->compute_real_sinuosity_allen() : 0.0;
  _tau_cut.tortuo = measurable ? channel->compute_real_tortuosity(true, _domain) : 0.0;
}

void Network::update_domain()
{
  if (_domain == nullptr || _ch == nullptr) return;
  auto clear_visited = [this] {
    for (IPos const& cell : _wet_cells) _domain->getObject(cell.i, cell.j).visited(false);
  };
  clear_visited();
  // The nodes under the channel where it now lies, searched once: the sections are laid over
  // them here, and the follow-up makes them the wet cells (install_footprint).
  _ch->find_footprint(*_domain, _footprint);
  _ch->make_point_bar(_domain, _mb, _iteration, _not_filling, _footprint);
  // The footprint left is laid as the last refresh recorded it: graded from its levels, sides
  // and flows when that refresh took them. A sequence that switches variable grain size on and
  // changes the channel at its start (a new depth, width or centerline) comes here with the
  // footprint the previous sequence recorded without them: its bars are laid plain, once.
  if (_params->usingVariablePBGrainsize() && _wet_graded) {
    _domain->make_point_bar_new(_wet_cells, _wet_levels, _wet_sides, _wet_flows, _iteration);
  } else {
    _domain->make_point_bar(_wet_cells, _iteration);
  }
  clear_visited();
}

void Network::compute_velocity_perturbations()
{
  if (_ch != nullptr) _ch->compute_velocity_perturbation();
}

void Network::update_flow_parameters()
{
  if (_ch != nullptr && _ch->sinuo_occurs(_iteration, _domain))
    _ch->update_flow_sinuosity(_domain);
}
