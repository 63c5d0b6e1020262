// Network: a channel given by the user (a centerline of geographic points, or one point of the
// grid through which the network lays the channel), and the channel handed back as a centerline.
//
// Notation:
//   k          a centerline point's rank, from 0;
//   (i, j)     the node nearest to a point: its grid coordinates rounded half away from zero;
//   zref       the domain's reference elevation (m, geographic);
//   (c, s)     the unit flow direction (cos θ, sin θ) in the relative frame;
//   diag       the mesh diagonal √(dx² + dy²) (m).
#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "Channel.hpp"
#include "ChannelGrid.hpp"
#include "ChannelPoint.hpp"
#include "Flow.hpp"
#include "IPos.hpp"
#include "MassBalance.hpp"
#include "Network.hpp"
#include "Point3D.hpp"
#include "QvConstants.hpp"
#include "RealText.hpp"
#include "RecordLimit.hpp"
#include "SeedGenerator.hpp"
#include "TauCutStats.hpp"
#include "TraceMessage.hpp"

namespace {

// Whether a rounded grid coordinate is a number an int can hold: a position no grid index can
// hold is never converted.
bool fits_index(double g)
{
  return std::isfinite(g) && g >= std::numeric_limits<int>::min() &&
         g <= std::numeric_limits<int>::max();
}

// Whether a kept elevation (m) holds a value: 1e30 (what a points set holds for a point given
// without one, and the lowest real −1e30), an infinity or NaN is no elevation, and the point
// takes the ground under it as a centerline without elevations does.
bool holds_elevation(double z) { return std::abs(z) < QV_UNKNOWN_REAL_VALUE; }

// Whether an end of a centerline at node g (grid coordinates, rounded) lies inside the domain:
// on the grid, save on its edge on a side whose margin is 0 cells (mx along x, my along y). There
// the border lines run along the edge, and the ends of a channel, trimmed at them, lie on it.
bool end_inside(GridParams const& grid, Point2D const& g, double mx, double my)
{
  if (!grid.is_on_grid(g)) return false;
  const double i = g.get_abscissa();
  const double j = g.get_ordinate();
  if (mx == 0 && (i == 0 || i == grid.getNx() - 1)) return false;
  if (my == 0 && (j == 0 || j == grid.getNy() - 1)) return false;
  return true;
}

}  // namespace

std::string Network::centerline_refusal(Centerline const& centerline, GridParams const& grid,
                                        double mx, double my, bool keep_elevations)
{
  const QV_int n = centerline.size();
  if (n < 3) return "Not enough points in the Centerline!";
  const bool kept = keep_elevations && centerline.has_elevations();
  for (QV_int k = 0; k < n; ++k) {
    Point3D p = centerline.get_at(k);
    if (!kept || !holds_elevation(p.get_elevation()))
      p.set_elevation(grid.getLocation().get_elevation());
    grid.geo2Rel(p);
    Point2D g(p);
    grid.rel2Grid(g, true);
    if (!fits_index(g.get_abscissa()) || !fits_index(g.get_ordinate()) ||
        !std::isfinite(p.get_elevation()))
      return "Centerline point " + std::to_string(k) + " is out of range!";
    if (k == 0 && end_inside(grid, g, mx, my)) return "Centerline beginning is inside the domain!";
    if (k == n - 1 && end_inside(grid, g, mx, my))
      return "Centerline ending is inside the domain!";
  }
  return "";
}

bool Network::load_centerline(Centerline const& centerline, bool keep_elevations,
                              bool restoring)
{
  if (_domain == nullptr) return false;
  Domain const& d = *_domain;
  const QV_int n = centerline.size();
  if (n < 3) {
    trace_message(_tracer, TL_ERROR, "Not enough points in the Centerline!");
    return false;
  }
  compute_pseudo_topo();
  // A snapshot's channel may end on the grid's edge whatever the margins are now: the run that
  // saved it may have had margins of no cell (a later CHNL_WIDTH leaves the margins as they were).
  const double mx = restoring ? 0 : d.margin_x();
  const double my = restoring ? 0 : d.margin_y();
  const std::string refusal = centerline_refusal(centerline, d, mx, my, keep_elevations);
  if (!refusal.empty()) {
    trace_message(_tracer, TL_ERROR, refusal);
    return false;
  }
  const bool kept = keep_elevations && centerline.has_elevations();
  std::vector<Point3D> points;
  points.reserve(static_cast<std::size_t>(n));
  for (QV_int k = 0; k < n; ++k) {
    Point3D p = centerline.get_at(k);
    const bool own = kept && holds_elevation(p.get_elevation());
    if (!own) p.set_elevation(d.getZrefGeo());
    d.geo2Rel(p);
    Point2D g(p);
    d.rel2Grid(g, true);
    // Every point passed the refusals above: its node fits an int.
    const int i = static_cast<int>(g.get_abscissa());
    const int j = static_cast<int>(g.get_ordinate());
    // Without an elevation of its own, the true topography with water at the nearest node,
    // extrapolated without margin off the grid.
    if (!own) p.set_elevation(d.get_topo_extrapolated(true, true, i, j, 0, 0, true));
    points.push_back(p);
  }
  // A course wholly beyond a border line (a centerline in another frame, most often) is refused
  // whatever its number of points: the trimming of its ends would take them one by one, and the
  // channel would keep nothing of the course given. So is one wholly beside the grid, beyond a
  // side margin, where it would lay nothing. A course its set-up refuses (one of no length,
  // loops that its cutoffs would take whole) is refused too, before the current channel is given
  // up: either limit goes on to the caller, nothing changed. A snapshot's channel is its own,
  // wherever it went beside the grid.
  const std::string beyond = course_beyond_border(points, !restoring);
  if (!beyond.empty()) throw RecordLimit(beyond);
  const std::string short_course = course_refusal(points);
  if (!short_course.empty()) throw RecordLimit(short_course);
  // At least three points: the channel constructor cannot refuse them.
  install_channel(std::make_unique<Channel>(_calc, points));
  return true;
}

std::string Network::course_beyond_border(std::vector<Point3D> const& points,
                                          bool beside_too) const
{
  std::vector<Point2D> plan(points.begin(), points.end());
  const BorderSpan past = span_past_border(plan);
  // Beyond a side, the channel would be taken and migrate off the grid, laying nothing on it
  // until an avulsion brings it back, its floods spreading over the whole span between.
  const BorderSpan span = past.side != nullptr || !beside_too ? past : span_beside_grid(plan);
  if (span.side == nullptr) return std::string();
  double length = 0;
  for (std::size_t k = 1; k < plan.size(); ++k) length += plan[k - 1].distance(plan[k]);
  std::ostringstream text;
  text << "channel course at iteration " << _iteration << ": " << points.size()
       << " points over " << real_with_digits(length)
       << " m: the centerline lies " << real_with_digits(span.least);
  if (span.most > span.least) text << " to " << real_with_digits(span.most);
  if (past.side != nullptr)
    text << " m " << past.side << " border line, whose trimming of its ends would take its "
         << "points one by one";
  else
    text << " m " << span.side << ", beyond the outer edge of the side margin, beside the "
         << "grid, where the channel would lay nothing on it";
  text << "; give the centerline in the grid's geographic frame; driven by "
       << centerline_frame_keys(_params);
  return text.str();
}

Network::BorderSpan Network::span_beside_grid(std::vector<Point2D> const& points) const
{
  // Across the flow, n = (−s, c), the flow's left: the long sides through lines A and B (the box's
  // corners 0 and 1), the one further along n on the left.
  const Point2D n(-_domain->sin_flow(), _domain->cos_flow());
  Point2D const& a = _domain->box_corners()[0];
  Point2D const& b = _domain->box_corners()[1];
  const bool a_left = a.scalar(n) > b.scalar(n);
  return span_beyond(points, n, a_left ? b : a, a_left ? a : b, "right of the flow",
                     "left of the flow");
}

std::string Network::course_refusal(std::vector<Point3D> const& points)
{
  // What channel_just_created makes of the points, step for step, on a channel of its own with
  // the current channel and its cutoff grid set aside: the set-up, the geometry, the restarts of
  // the follow-up and the meander cutoffs, whose loops are only deleted (nothing is laid), then
  // the flow and the velocity perturbation; not the point bars or the wet cells. Its messages
  // are nobody's, and its course searches draw from the stream as it stands, which then goes
  // back to where it was: a course that holds is laid again, draw for draw, by the install that
  // follows.
  const SeedGenerator stream(*_seeds);
  struct SetAside {
    Network& network;
    Channel* channel;
    ChannelGrid* cutoff_grid;
    iTracer const* tracer;
    iTracer const* domain_tracer;
    SeedGenerator const& stream;
    ~SetAside()
    {
      // The trial channel, unless its set-up dropped it already.
      delete network._ch;
      network.drop_cutoff_grid();
      network._cutoff_grid = cutoff_grid;
      network._ch = channel;
      network._tracer = tracer;
      network._domain->exchange_tracer(domain_tracer);
      network._seeds->resetFrom(stream);
    }
  } aside{*this, _ch, _cutoff_grid, _tracer, _domain->exchange_tracer(nullptr), stream};
  // Null before the trial channel is made: should making it fail, the set-aside deletes nothing
  // of the current channel's.
  _ch = nullptr;
  _cutoff_grid = nullptr;
  _tracer = nullptr;
  _ch = new Channel(_calc, points);
  _ch->silence();
  try {
    // channel_just_created, then channel_points_created up to the point bars.
    set_up_new_course();
    prepare_points();
    settle_course(true);
  } catch (RecordLimit const& limit) {
    return limit.what();
  }
  return std::string();
}

// What an install changes beside the pillars, kept as it was so that a failed install puts it
// back: the current channel itself (set aside whole, its points still linked to their wells; a
// copy of it is abandoned in its place), the cutoff grid, the wet cells with what they were found
// from, the counters and _tau_cut, the random stream and the mass balance.
struct Network::InstallRecord {
  explicit InstallRecord(Network& n)
    : network(n), current(n._ch), cutoff_grid(n._cutoff_grid), wet_cells(n._wet_cells),
      wet_levels(n._wet_levels), wet_sides(n._wet_sides), wet_flows(n._wet_flows),
      wet_graded(n._wet_graded), footprint_key(n._footprint_key), nb_cutoff(n._nb_cutoff),
      nb_chute_cutoff(n._nb_chute_cutoff), nb_avulsion(n._nb_avulsion),
      nb_cutoff_avuls(n._nb_cutoff_avuls), nb_cutoff_sum(n._nb_cutoff_sum), tau_cut(n._tau_cut),
      stream(*n._seeds)
  {
    if (n._mb != nullptr) balance = std::make_unique<MassBalance>(*n._mb);
  }

  // The network as it was, the channel the install left (if any) deleted unlaid.
  void put_back()
  {
    Network& n = network;
    delete n._ch;
    n._ch = current;
    n.drop_cutoff_grid();
    n._cutoff_grid = cutoff_grid;
    n._wet_cells.swap(wet_cells);
    n._wet_levels.swap(wet_levels);
    n._wet_sides.swap(wet_sides);
    n._wet_flows.swap(wet_flows);
    n._wet_graded = wet_graded;
    n._footprint_key.swap(footprint_key);
    n._nb_cutoff = nb_cutoff;
    n._nb_chute_cutoff = nb_chute_cutoff;
    n._nb_avulsion = nb_avulsion;
    n._nb_cutoff_avuls = nb_cutoff_avuls;
    n._nb_cutoff_sum = nb_cutoff_sum;
    n._tau_cut = tau_cut;
    n._seeds->resetFrom(stream);
    if (balance != nullptr) *n._mb = *balance;
  }

  Network& network;
  Channel* current;
  ChannelGrid* cutoff_grid;
  std::vector<IPos> wet_cells;
  std::vector<double> wet_levels;
  std::vector<int> wet_sides;
  std::vector<Flow> wet_flows;
  bool wet_graded;
  std::vector<double> footprint_key;
  int nb_cutoff;
  int nb_chute_cutoff;
  int nb_avulsion;
  int nb_cutoff_avuls;
  int nb_cutoff_sum;
  TauCutStats tau_cut;
  SeedGenerator stream;
  std::unique_ptr<MassBalance> balance;
};

void Network::install_channel(std::unique_ptr<Channel> fresh)
{
  // The pillars each step changes are kept as they were (the domain's journal), the rest of
  // what the install changes by the record: a failure anywhere, in the abandonment of the
  // current channel or in the set-up, the cutoffs and the point bars of the new one, puts
  // everything back and goes on to the caller.
  InstallRecord record(*this);
  _domain->open_journal();
  try {
    // The current channel's copy is abandoned (what the channel itself would lay: its points,
    // flows and extent are the channel's), the channel set aside with its wells' links. The old
    // cutoff grid stays aside too: the new channel's set-up builds its own. Both are the
    // record's from here on, before the copy is made: should it fail, the put-back deletes
    // nothing but what the install made.
    _ch = nullptr;
    _cutoff_grid = nullptr;
    if (record.current != nullptr) {
      _ch = new Channel(_calc, *record.current, true);
      _ch->take_extent(*record.current);
    }
    clear_channel(AddPlug());
    _ch = fresh.release();
    channel_just_created();
  } catch (...) {
    record.put_back();
    _domain->roll_back_journal();
    throw;
  }
  _domain->close_journal();
  // Given up for good: its points unlink their wells, as its abandonment did.
  delete record.current;
  delete record.cutoff_grid;
}

void Network::drop_channel()
{
  delete _ch;
  _ch = nullptr;
}

bool Network::load_centerline(Point2D const& point)
{
  if (_domain == nullptr) return false;
  Domain const& d = *_domain;
  compute_pseudo_topo();
  Point3D q(point, d.getZrefGeo());
  d.geo2Rel(q);
  Point2D g(q);
  d.rel2Grid(g, true);
  if (!fits_index(g.get_abscissa()) || !fits_index(g.get_ordinate()) || !d.is_on_grid(g)) {
    trace_message(_tracer, TL_ERROR, "Centerline point is not inside the domain!");
    return false;
  }
  const int i = static_cast<int>(g.get_abscissa());
  const int j = static_cast<int>(g.get_ordinate());
  q.set_elevation(d.get_topo_extrapolated(true, true, i, j, 0, 0, true));
  // q, then q one mesh diagonal down the flow: q + diag·(c, s), at q's elevation.
  const Point3D r(Point2D(q) + Point2D(d.cos_flow(), d.sin_flow()) * d.mesh_diag(),
                  q.get_elevation());
  auto fresh = std::make_unique<Channel>(_calc, std::vector<Point3D>{q, r});

  // The new channel is completed before the current one is given up, so that a completion that
  // fails leaves the current channel and its pillars as they were. The courses are searched as
  // for a network without channel (CHNL_MAX_DEPTH, CHNL_WIDTH), the current channel being set
  // aside meanwhile.
  Channel* current = _ch;
  _ch = nullptr;
  bool changed = false;
  try {
    changed = treat_ends(fresh.get());
  } catch (...) {
    _ch = current;
    throw;
  }
  _ch = current;
  if (!changed) {
    trace_message(_tracer, TL_ERROR, "Cannot create the centerline from the given point!");
    return false;
  }
  install_channel(std::move(fresh));
  return true;
}

bool Network::get_centerline(Centerline& centerline) const
{
  if (_ch == nullptr || _domain == nullptr) return false;
  for (ChannelPoint const* p = _ch->first_point(); p != nullptr; p = p->next()) {
    Point3D geo(p->getX(), p->getY(), p->getZ());
    _domain->rel2Geo(geo);
    centerline.add(geo.get_abscissa(), geo.get_ordinate(), geo.get_elevation(), {});
  }
  return true;
}

bool Network::get_emap_from_centerline(EMap& emap, double erod, double f1, double f2) const
{
  if (_ch == nullptr || _domain == nullptr) return false;
  return _domain->get_emap_built_CP(emap, _ch, erod, f1, f2);
}
