#pragma once
// Network: the channel network, the owner of the current channel and of every channel event of
// an iteration: channel creation along the steepest path, migration with its follow-up and
// meander cutoffs, regional and local avulsions with levee breaches and splays, overbank floods,
// draping, wetland and pelagic layers, incision, turbidite channel fill, lowering and tectonics.
// The network drives, the channel computes, the domain and its pillars store.
//
// Owns: the current channel (_ch), the migrating copy of the channel during a turbidite channel
// fill (_fill_channel), the grid used to find meander cutoffs (_cutoff_grid), the cells of the
// overbank flood's aggradation map (kept from flood to flood; _amap points at them for the
// length of one flood), the candidate entry nodes of new channels, the
// random generators of the channel events (eight uniform ones drawn by the local avulsion and
// one normal one drawn by the overbank extension), and scratch buffers reused from one call to
// the next (the wet cells, the path of a steepest search, the route grid, the cutoffs found).
// Borrows, never deletes, from the simulation driver: the domain, the parameters, the meander
// calculator (and its tracer), the seed generator every draw comes from, the mass balance every
// deposit is booked in, and the driver's shared uniform generator on [0, 1] (steepest paths and
// pseudo-topography).
//
// Quantities: lengths and elevations in m in the domain's relative frame (elevations relative
// to its reference elevation), ages in iterations (one iteration is one year, 31557600 s).
//
// Counters and statistics the driver reads, saves and restores: _iteration (the simulation age),
// _last_ob, _last_av, _ep, the five cutoff and avulsion counters and _tau_cut. They are zeroed
// whenever a channel is created automatically (channel_just_created) and grow only in the events.
//
// Scaled parameters: the thirteen keys of scaled_keys, whose base values update_scaled_params
// records; change_channel_scale writes base × scale into them after a regional avulsion and
// restore_channel_scale writes the bases back at the end of a sequence.
//
// Randomness: every draw comes from the seed generator, one draw per statement, in the orders
// the events list; no decision or deposit order depends on pointer values or hashing.
//
// Sources, by topic: Network.cpp (ownership, lifecycle, scaled parameters, wet cells, whole
// channel abandonment, messages), NetworkCreation.cpp (creation along the steepest path),
// NetworkCourse.cpp (new courses, their connection, bilinear look-ups), NetworkFollowUp.cpp
// (the follow-ups after a change of the points, completion to the margins, the cutoff grid),
// NetworkMigration.cpp (the migration step, meander cutoffs and point bars) and
// NetworkDistanceMap.cpp (the distance map of an overbank flood), NetworkFlood.cpp (the
// overbank flood), NetworkVertical.cpp (draping, channel lag, wetland, pelagic drape, incision),
// NetworkTurbidite.cpp (the turbidite channel fill) and NetworkLowering.cpp (lowering and
// tectonics).
//
// Failures throw the kernel's invariant text "<expression> failed at [src/kernel/Network.cpp,
// line: <n>]", whichever of the class's files holds the check (<n> is the line of the check in
// that file), the object unchanged unless said:
//   "dom != NULL"         construction without a domain;
//   "cp_join != NULL"     a course search that met the channel without naming the point met
//                         (cannot happen with the domain's search; the course is deleted first);
//   "join != NULL"        connect without a join point (nothing changed);
//   "_domain != NULL"     probe_pseudo_topo without a domain (nothing changed);
//   "nx > 0 && ny > 0"    a cutoff grid of no cell (a channel of no width; the old grid is gone);
//   the distance map's own texts (see danielsson).
// The channel's and the domain's failures pass through unchanged.
//
// Distance map (danielsson, in NetworkDistanceMap.cpp):
//   A vector distance transform over a map grid. Every cell carries the whole-number offset, in
//   cells, from its best source found so far (x = i − i_source, y = j − j_source); a downward and
//   an upward pass of row sweeps hand the offsets on between left, right, upper and lower
//   neighbours; a neighbour's offset plus the step to the cell replaces the cell's offset when its
//   squared length in cells (x² + y², 64-bit integers) is strictly shorter. Offsets are chosen by
//   their length in cells and measured in metres with the lags, so with dx ≠ dy a cell keeps the
//   source nearest in cells, not necessarily the one nearest in metres.
//   A cell no candidate has reached holds the unset marker (nx + 1, 0) and takes the first
//   candidate offered whatever its length. With nx ≥ 2 every cell is reached; on a one-column map
//   (nx = 1) only the sources receive an offset and every other cell keeps the marker.
//
//   What the result guarantees (lengths in cells, d the length to the nearest source):
//     - dch is the length of an offset to a real source: dch ≥ d, and dch = 0 exactly at the
//       sources;
//     - a single source: every cell, first and last columns included, gets its exact offset;
//     - a cell whose nearest source lies in its own row, or in its own column above it (i > 0)
//       or below it (i < nx − 1), gets d exactly;
//     - elsewhere a cell hears only its four neighbours and keeps another source when none of
//       them holds its nearest one. On seeded random maps the excess stayed below 0.35 cell in
//       the inner columns (worst found 6 − 4√2 ≈ 0.343) and below 1.25 cells in the first and
//       last columns (worst found √5 − 1 ≈ 1.236); it comes from small local patterns and did
//       not grow with the map. Those two columns miss one vertical step: the column i = 0 is not fed from
//       above in the downward pass, the column i = nx − 1 not from below in the upward pass, so
//       that a full row of sources at js leaves them with the offsets (−1, j − js) below the row
//       and (1, j − js) above it.
//   A marker cell gets dch = (nx + 1)·dx.
//
// Failures of the distance map (checked before anything is written, so that the map and order
// are left untouched and the working grid is released):
//   "!pts.empty()", "dx > 0", "dy > 0", "nx > 0", "ny > 0"   in this order;
//   "pt->x >= 0", "pt->x < nx", "pt->y >= 0", "pt->y < ny"   a source off the map (x is its
//       column i, y its row j), in list order.
// An allocation failure (std::bad_alloc) leaves the map and order untouched too.

#include <array>
#include <cstdint>
#include <list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "AddPlug.hpp"
#include "AggradInfo.hpp"
#include "Centerline.hpp"
#include "Channel.hpp"
#include "EMap.hpp"
#include "Domain.hpp"
#include "EntryPoints.hpp"
#include "CutOff.hpp"
#include "Flow.hpp"
#include "GaussianDistributionGenerator.hpp"
#include "Grid2D.hpp"
#include "IPos.hpp"
#include "Point2D.hpp"
#include "QvTypes.hpp"
#include "TauCutStats.hpp"
#include "UniformDistributionGenerator.hpp"

class ChannelGrid;
class ChannelPoint;
class MassBalance;
class MeanderCalculator;
class SeedGenerator;
class iParameters;
class iTracer;

class Network {
public:
  // The extrema of the velocity perturbation along a channel, (value (m/s), point), in
  // downstream order; the front entry is the levee breach under study.
  using Loci = std::list<std::pair<double, ChannelPoint*>>;

  // The thirteen scaled parameter keys, in the order of _scale_base.
  static const std::array<char const*, 13> scaled_keys;
  // Passes of the follow-up that may change the channel's ends (a completion or a trimming)
  // before it goes on with the channel as it is, after the warning "Channel ends still changing
  // after 100 passes".
  static constexpr int max_follow_up_passes = 100;
  // Abandonment factors (Channel's abandonment: a negative factor dries, a positive one fills):
  // a whole channel or reach given up, dried when the parameters use dry channels, else filled;
  // a meander loop cut off; the reach a new course bypasses.
  static constexpr double abandon_dried = -1.0;
  static constexpr double abandon_filled = 0.005;
  static constexpr double oxbow_fill = 0.2;
  static constexpr double bypass_fill = 0.05;
  // The source file the class's invariant texts name, whichever of its topic files holds the
  // check (the line is that of the check).
  static constexpr char invariant_file[] = "src/kernel/Network.cpp";

  // --- Ownership and lifecycle (Network.cpp) -----------------------------------------------

  // A network on the given services (all borrowed; dom must not be null: "dom != NULL"): no
  // channel, no cutoff grid, no aggradation map, no entry point, counters and statistics 0,
  // _iteration 0, _ep 100000, margin factor 1e30 (never applied), scale bases 0, the generators
  // on seeds (uniform on [0, 1], [10, 15], [1, 1.3], [3, 4], [0.5, 1.5], [0, 1], [0, 1], [0, 1];
  // normal of mean 0 and standard deviation 1); building them draws nothing. The tracer is
  // calc's.
  Network(MeanderCalculator const* calc, iParameters* params, Domain* dom, SeedGenerator* seeds,
          MassBalance* mb, UniformDistributionGenerator* uniform);
  Network(Network const&) = delete;
  Network& operator=(Network const&) = delete;
  // clear(): the channels, the grids and the map are deleted (a deleted channel point unlinks
  // its conditioning well); the borrowed services are not touched.
  virtual ~Network();

  // Back to the state after construction, except that the domain and the shared uniform
  // generator are forgotten (null), _iteration and the scale bases are kept: margin factor
  // 1e30, _last_ob, _last_av 0, _ep 100000, cutoff grid, channel, aggradation map and fill
  // channel deleted, wet cells emptied, _not_filling true, counters and _tau_cut 0, the nine
  // generators rebuilt (a pending normal value is dropped), entry points emptied, filled
  // thickness 0, map bounds 2147483647.
  void clear();

  // Takes over the state of other (a network on a copy of other's domain, constructed just
  // before and not initialised from the parameters: what init_network sets is other's here):
  // margin factor, counters, statistics, _iteration, _last_ob, _last_av, _ep, _not_filling,
  // scale bases, map bounds, entry points with their weights, filled thickness; copies of
  // other's channel and fill channel with their points, bounding boxes and elevation ranges (no
  // point linked to a well; the channel's well list copied: it still names other's wells, which
  // the caller replaces by its own, as the simulator's copy does); the pending value of other's
  // normal generator; an empty cutoff grid of the geometry of other's (none when other has
  // none); no aggradation map; other's record of its wet cells as it stands (the cells, their
  // levels, sides and flows when other took them, what they were found from), even when it no
  // longer matches the channel (after an abandonment, other keeps the cells of the channel it
  // gave up). The domain, the generators and the borrowed services stay this network's own, so
  // that with a copied seed generator the copy draws, cuts off and deposits as other would. The
  // copied channels, points and flows compute with this network's calculator: nothing taken
  // refers to other's calculator, parameters or tracer, so other may be destroyed at once.
  void resetFrom(Network const& other);

  // update_margins(), update_slope_and_flow_direction(), update_scaled_params(), in this order.
  // Reads CHNL_MARGIN, CHNL_WIDTH, DOMAIN_SLOPE, CHNL_FLW_DIR and the thirteen scaled keys.
  void init_network();
  // When CHNL_MARGIN differs from the margin factor last applied: the domain's margins become
  // trunc(CHNL_MARGIN·CHNL_WIDTH / dx) and trunc(CHNL_MARGIN·CHNL_WIDTH / dy) cells, the
  // domain's margin geometry is rebuilt (update_slope with DOMAIN_SLOPE and CHNL_FLW_DIR), the
  // entry points are recalculated and the cutoff grid rebuilt (with a channel). A new
  // CHNL_WIDTH alone does not move the margins. Nothing without a domain. Margins that are not a
  // number, negative, or make the domain with its margins more than 2147483647 nodes throw the
  // broken-invariant text of "mx >= 0 && my >= 0 && extended_nodes <=
  // std::numeric_limits<int>::max()", everything unchanged.
  void update_margins();
  // The margin along an axis of lag dx (m), in whole cells: trunc(factor·width / dx), factor the
  // CHNL_MARGIN and width the CHNL_WIDTH (m). Not checked: NaN, negative or beyond an int for
  // keys far out of their range (margins_fit tells).
  static double margin_cells(double factor, double width, double dx);
  // Whether update_margins takes margins of mx and my cells around nx × ny nodes: mx, my ≥ 0 and
  // (nx + 2·mx)·(ny + 2·my) ≤ 2147483647 nodes (NaN fails).
  static bool margins_fit(int nx, int ny, double mx, double my);
  // When CHNL_FLW_DIR (degrees) differs from the domain's flow direction (whole degrees) or
  // DOMAIN_SLOPE from its slope, the domain's update_slope; when the direction changed, the
  // entry points are recalculated and the cutoff grid rebuilt (with a channel). Nothing without
  // a domain.
  void update_slope_and_flow_direction();
  // Records the current value of the thirteen scaled keys as their bases.
  void update_scaled_params();
  // With a channel (else nothing): each scaled key becomes base × scale, in key order; the debug
  // line "   New Channel Width: <base width × scale>m (<scale × 100>%)"; the channel's wells get
  // the new settings (update_well_config). The channel keeps its size until its next geometry
  // initialisation.
  void change_channel_scale(double scale);
  // Each scaled key back to its base, with or without a channel.
  void restore_channel_scale();

  // With a channel, the maximum depth of its reference mean depth (hmax_from_hmean(hmean0), m);
  // without, CHNL_MAX_DEPTH.
  double channel_max_depth() const;
  // With a channel its width, without CHNL_WIDTH (m).
  double channel_width() const;

  // The information line "Iteration <_iteration> : <text>".
  void printout(std::string const& text) const;

  // Abandons the whole channel, then deletes it (its points unlink their wells): dried (factor
  // −1, no plug) when the parameters use dry channels, otherwise filled with the factor 0.005
  // and the plug given. Cutoff grid and wet cells stay. Nothing without a channel.
  void clear_channel(AddPlug const& plug);
  // The wet cells refreshed from the channel: the nodes under it (Channel::find_grid_points on
  // the domain's geometry), and with variable point-bar grain size (usingVariablePBGrainsize)
  // their bank sides, flows and channel elevations too (find_grid_points_new); the four lists
  // are emptied first, their capacity kept. Without variable grain size the nodes are kept as
  // they are when the channel's half-width, plan positions and normals are exactly those of the
  // last refresh (they would come out the same). Nothing without a channel.
  void collect_wet_cells();

  // --- Channel creation along the steepest path (NetworkCreation.cpp) ------------------------

  // The action line "Automatic channel creation"; construct_steepest_channel, then
  // channel_just_created: STE_NO_ERROR (0). Otherwise error_text becomes "Cannot construct
  // initial route for the channel. Check your topography/erodibility file or please, build the
  // channel centerline manually!", the same error line is traced, and STE_CHANNEL_ERROR (4).
  int create_channel(std::string& error_text);
  // Draws entry nodes without repeat (weighted by how low their pseudo-topography lies, after a
  // fresh pseudo-topography of amplitude hmax) and searches the steepest path downstream from
  // each until one succeeds: the channel then runs through the entry node (i·dx, j·dy, its true
  // topography with water) and the path's nodes. Draws: the pseudo-topography's, then per
  // attempt one entry draw (EntryPoints::select_next) and the search's. When no further entry
  // node comes: the information line "   Steepest Channel Creation Failed !!!", no channel
  // (any channel deleted), false. Success: the information line "   Steepest Channel Creation
  // Success", true. With the construction category, the debug lines "   Attempt for Creating
  // New Channel Iter <it> #<attempt> from <i>, <j> to <ni>, <nj>" and "     Steepest Channel
  // Creation Failure: <reason>" or "     Steepest Channel Creation Attempt: OK". False without a
  // domain. The walk's marks and path count against the run's memory budget before they grow
  // (admit_search_room).
  bool construct_steepest_channel();
  // A new channel takes its geometry and flow from CHNL_MAX_DEPTH, CHNL_WIDTH, CHNL_WAVELENGTH
  // and DOMAIN_SLOPE, both ends are completed and trimmed once, channel_points_created runs, and
  // the five counters and _tau_cut restart from 0 (cutoffs of that follow-up are not counted).
  void channel_just_created();

  // --- Follow-up after a change of the channel points (NetworkFollowUp.cpp) -----------------
  //
  // Border lines: the lines through the domain's upstream and downstream margin corners,
  // perpendicular to the flow (cos θ, sin θ); a position p is beyond the upstream margin when
  // (p − upstream corner)·(cos θ, sin θ) < 0, beyond the downstream one when (p − downstream
  // corner)·(cos θ, sin θ) > 0.

  // For a channel whose points were created or replaced: its geometry and flow from the four
  // parameters (init_geom, _birth = _iteration, init_flow, update_flow_sinuosity), a new cutoff
  // grid, then channel_points_moved.
  void channel_points_created();
  // For a channel whose points moved. First the ends: complete_upstream, complete_downstream and
  // constrain_extremities all run; when any changed the channel, it is checked for the points the
  // set-up needs (complete_short_course), takes its geometry and flow from the parameters again,
  // and the ends are treated again, until a pass changes nothing or max_follow_up_passes passes
  // have changed them (then the warning "Channel ends still changing after 100 passes" and the
  // rest goes on with the channel as it is); after such passes, one new cutoff grid (the one the
  // last pass would have built). Then: meander cutoffs (check_intersections), the flow refresh
  // when the sinuosity clock fires, the velocity perturbation, the bounding box and elevation
  // range, the point bars (update_domain) and the wet cells. Nothing without a channel or a
  // domain.
  void channel_points_moved();
  // Extends channel upstream along the steepest ascent from its first point F until the course
  // leaves beyond the upstream margin, the course prepended (it ends at F's position); true when
  // points were added. The direction is F minus the first point after F not within 1e-6 of it
  // (coinciding points skipped with the debug line "Channel first points are equal: first=<F> |
  // next=<N>"; none: the warning "Not enough channel points!" and the flow's opposite), one mesh
  // diagonal long. No search (false) when F's nearest node, or the node one step away, lies
  // beyond the upstream margin, or F lies within a half-width of the upstream border line. A
  // search that fails or meets the channel adds nothing (debug line "     Upstream Completion
  // Failed: <reason>"). False without channel or domain, or with fewer than two points. Debug
  // lines in the steepest-path category.
  bool complete_upstream(Channel* channel);
  // The mirror image downstream from the last point L ("Channel last points are equal: last=<L>
  // | previous=<N>", "   Channel Downstream Completion", "     Downstream Completion Failed:
  // <reason>"), the course appended (it starts at L's position).
  bool complete_downstream(Channel* channel);
  // Channel::constrain_extremities at the two border lines: at most one end point removed per
  // end; true when one was. False without channel or domain.
  bool constrain_extremities(Channel* channel);
  // The three calls above on channel; true when any changed it. False without channel or domain.
  bool manage_extremities(Channel* channel);
  // With a channel and a domain: the old cutoff grid is replaced by one of cells one channel
  // width W wide over the channel's bounding box widened to both margin corners, origin
  // (⌊xmin⌋, ⌊ymin⌋), ⌈(xmax − x0)/W⌉ + 1 by ⌈(ymax − y0)/W⌉ + 1 cells ("nx > 0 && ny > 0"
  // otherwise, also for a width that gives no finite count). Nothing (the old grid kept) without
  // a channel or a domain. Its cells (12 B each) count against the run's memory budget
  // (Domain::admit_storage); cells beyond it throw, the old grid dropped and none built, the
  // RecordLimit "cutoff search grid: <nx> x <ny> cells of one channel width (<W> m) over <ex> m
  // x <ey> m take <g>: the run would need up to <need>, more than the <budget> it may take
  // (<origin>); driven by <channel_length_keys>" (ex = xmax − x0, ey = ymax − y0; the figures
  // as refuse_storage gives them).
  void create_intersection_grid();
  // Entry points recalculated and the cutoff grid rebuilt.
  void flow_dir_changed();
  void margins_changed();
  // Nothing.
  void slope_changed();
  // With a channel and a domain: its geometry and flow from the four values given (maximum depth
  // and width in m, wavelength in m, slope in m/m) as channel_points_created does from the
  // parameters.
  void init_flow(double hmax, double width, double wavelength, double slope);

  // --- Migration step and meander cutoffs (NetworkMigration.cpp) ----------------------------

  // With a channel: the wet cells of the footprint it leaves, the channel's migration over n
  // years (dt = n·31557600 s), channel_points_moved. With the migration category the action
  // line "Free Migration". migrate_conditioning: the same with the conditioning wells
  // (Channel::migrate_conditioning) and "Conditional Migration".
  void migrate(unsigned n);
  void migrate_conditioning(unsigned n);
  // Meander cutoffs of channel found with the cutoff grid (filed, then searched: the warning
  // "Channel grid is not empty (<k>)" when points stay filed), in channel order, chained cutoffs
  // (a, v), (v, w) merged into (a, w). delete_only: each loop a..v is removed, nothing laid or
  // counted. Otherwise a loop longer along the channel than 2 widths (3 in the turbidite
  // system), ds = s(v) − s(a) strictly above, is counted (debug line "New cutoff of ds=<ds> at
  // age=<it>"; _nb_cutoff and _nb_cutoff_avuls + 1; at the first one while _tau_cut's value is
  // 0, _tau_cut takes the age, abstract_time_factor(W, wavelength, slope, EROD_COEF) × age and
  // the channel's sinuosity, Allen sinuosity, tortuosity, wavelength and sand-body extension
  // with the loop still in it, a metric the channel cannot measure (no meander segment) as 0);
  // every loop is then abandoned as an oxbow (factor 0.2) and removed. True when a cutoff was
  // found. False, nothing done, without channel, domain or cutoff grid.
  // Loops that would leave the channel fewer than kept_points_needed points (a course that turns
  // back within one width all along, as one laid on a grid much coarser across the flow than
  // along it) are refused before anything changes: a RecordLimit (RecordLimit.hpp), "meander
  // cutoffs at iteration <it>: loops narrower than the channel's width (<W> m) at their neck
  // cover <r> of its <n> points and would leave <k>, fewer than the 3 a channel needs; driven by
  // CHNL_WIDTH <w>, DOMAIN_DX <dx>, DOMAIN_DY <dy>, DOMAIN_GRID_DIR <g>, CHNL_FLW_DIR <f>".
  bool check_intersections(Channel* channel, bool delete_only);
  // Points the follow-up needs in a channel after its cutoffs: its resampling and curvature take
  // a point before and after each one.
  static constexpr int kept_points_needed = 3;
  // The point bars of one move: the visited flags of the wet cells cleared; the channel's
  // sections laid (Channel::make_point_bar over its footprint, found once and kept for the
  // follow-up's wet cells; eroding unless a channel fill is under way); every
  // wet cell of the footprint left that is still wet and unvisited filled with point bar
  // (Domain::make_point_bar, or make_point_bar_new with variable grain size when the last
  // refresh of the wet cells took their levels, sides and flows; a sequence that switches the
  // grain size on and changes the channel at its start finds the footprint of the sequence
  // before, recorded without them, and lays it plain); the flags cleared again. Nothing without
  // domain or channel.
  void update_domain();
  // The channel's velocity perturbation; its flow refreshed when the sinuosity clock fires.
  void compute_velocity_perturbations();
  void update_flow_parameters();

  // --- New courses and their connection (NetworkCourse.cpp) --------------------------------
  //
  // hmax: channel_max_depth(), the current channel's maximum depth or CHNL_MAX_DEPTH without a
  // channel. Course width: channel_width().

  // The domain's pseudo-topography, recomputed with amplitude hmax and the shared uniform
  // generator. Nothing without a domain.
  void compute_pseudo_topo();
  // The pseudo-topography compute_pseudo_topo would store now, into out (Domain::
  // pseudo_topography), drawn from copies of the random stream and of the shared uniform
  // generator: neither the domain nor the stream changes. Needs a domain ("_domain != NULL").
  void probe_pseudo_topo(Domain::PseudoTopography& out) const;

  // The route grid of channel over the domain and its margins: lags dx, dy, (nx + 2·mx) ×
  // (ny + 2·my) cells from (−mx·dx, −my·dy), every cell null but those holding a point of
  // channel (Channel::put_route_on_grid; none for a null channel). A scratch grid of the network,
  // valid until the next call; its cells are reused while the extended grid keeps its size.
  // Needs the margins set. A new grid (8 B a cell, made while the old one is held) and the
  // growth of the walk's visited marks (Domain::steepest_marks_growth) are counted first
  // (admit_search_room; the old grid kept when they are refused).
  Grid2D<ChannelPoint*>& route_grid(Channel const* channel);

  // The storage of a steepest-path search counted against the run's memory budget before it
  // grows (Domain::admit_storage): nothing when bytes fit (or are not above 0, or there is no
  // domain), otherwise the RecordLimit "steepest-path search over <W> x <H> nodes of <dx> m x
  // <dy> m (the domain with its margins), <part>, take <bytes>: the run would need up to <need>,
  // more than the <budget> it may take (<origin>); driven by <channel_length_keys>"
  // (refuse_storage; W = nx + 2·mx, H = ny + 2·my). The parts: search_grids, search_path,
  // search_course.
  void admit_search_room(double bytes, char const* part);
  static constexpr char search_grids[] = "its route grid and visited marks";
  static constexpr char search_path[] = "the nodes of its path";
  static constexpr char search_course[] = "the points of its course";
  // admit_search_room for the path's nodes, as Domain::find_steepest tells their growth.
  Domain::SearchRoom path_room();
  // The network's path (_path) emptied, with room for count nodes (16 B each) counted first
  // (admit_search_room) when it must grow.
  void prepare_path(std::size_t count);

  // A new course along the steepest path of the pseudo-topography, as a chain of channel points
  // that runs downstream, owned by the caller (until appended to a channel or deleted), or null.
  // start: where the course's end at the start lies (m, relative); start_node, next_node: grid
  // coordinates (whole values, truncated) of the walk's first two nodes (neighbours); reverse:
  // false searches downstream, true upstream. Downstream the head lies at start with the start
  // node's true topography (with water, extrapolated off the grid) as elevation, then one point
  // per path node at (i·dx, j·dy, z); upstream the path is taken backwards and the point at start
  // comes last. Points carry the calculator, the parameters' sediment shares and the course
  // width. cp_join: the channel point met (route), error: the search's outcome. A failed search
  // or an empty path gives null (the points built are deleted). target, when given, must be an
  // empty channel and receives a copy of the course. Null without a domain. Null with
  // STEEP_OUT_EXT, no search made, when a node's coordinates are no int (NaN, or beyond the int
  // range: a channel thrown far off the grid). A search that met the channel (STEEP_CUTOFF)
  // without naming the point throws "cp_join != NULL". The path's growth, and the points before
  // they are built (sizeof(ChannelPoint) each, twice with target), count against the run's
  // memory budget (admit_search_room: search_path, search_course).
  ChannelPoint* find_new_course(Point2D const& start, Point2D const& start_node,
                                Point2D const& next_node, ChannelPoint*& cp_join,
                                SteepestError& error, Grid2D<ChannelPoint*>& route,
                                Channel* target, bool reverse);

  // ("join != NULL".) Splices a course into channel: the channel is divided at join; every
  // loci entry from the breach (the front entry's point) up to the end of the shortened channel
  // is removed (one walk, the loci being in downstream order); the bypassed reach, breach to
  // the last point of the shortened channel, is abandoned as an oxbow (factor 0.05) and
  // removed; then the course (head) and the tail from join are appended. The channel's geometry
  // is not refreshed: the caller runs a follow-up.
  void connect(Channel* channel, ChannelPoint* head, Loci& loci, ChannelPoint* join);

  // Bilinear interpolation at p (m, relative) between the four nodes around it (grid coordinates
  // not rounded) of the true topography with water depth (extrapolated off the grid) (m,
  // relative), or of the erodibility (extrapolated) divided by the domain's largest erodibility
  // (0 when that is not above 0). 0 without a domain. A p whose nodes are no ints throws (see
  // bilinear).
  double get_bilinear_elevation(Point2D const& p) const;
  double get_bilinear_erodibility_ratio(Point2D const& p) const;

  // When the tracer admits TL_ALL: the line title, then one line "  max=<value> <=> {<x>, <y>}"
  // per entry, each a continuation line.
  void trace_array(Loci const& loci, std::string const& title) const;

  // --- Avulsions, breaches and centerline import (NetworkAvulsion.cpp, NetworkBreach.cpp,
  //     NetworkCenterline.cpp) -----------------------------------------------------------------
  //
  // Abandonment of a channel or reach given up here: dried (factor −1, no plug) when the
  // parameters use dry channels, otherwise filled (factor 0.005) with the plug each says. Every
  // abandoned or deleted point unlinks its conditioning well. Debug lines need the avulsion
  // category (traceAvuls) and TL_DEBUG; information lines TL_INFO only.

  // Regional avulsion: the whole channel jumps to a new steepest course from an entry node drawn
  // on the upstream side. Reads the thirteen scaled keys (rescaled to base × scale first,
  // whatever the outcome; scale > 0, 1 keeps them), the sediment shares and the dry-channel
  // switch; the course's depth and width are the current channel's. Writes the channel, the
  // pillars under the old channel and the counters _nb_avulsion, _nb_cutoff_avuls, _nb_cutoff_sum
  // and _last_av.
  //   Per attempt, until one succeeds: one entry draw (EntryPoints::select_next), the search's
  //   draws (find_steepest from the entry node to its neighbour along the flow, through the route
  //   grid of the current channel), and, when both the old channel and the new course lie wholly
  //   in the margins, one draw u of the shared uniform generator: the attempt succeeds when
  //   (2·mx + 2·my)/(nx + 2·mx + ny + 2·my) > u. A course that meets the old channel at a point J
  //   takes over the old channel from J downstream; the rest of the old channel is abandoned with
  //   a plug at its downstream end (J the old first point: the whole old channel is taken over,
  //   nothing is abandoned). A course that reaches the downstream margin replaces the whole old
  //   channel, abandoned without plug. Then channel_points_created.
  //   No entry node left: "   Regional Avulsion Failed !!!" (information), false, the channel
  //   and its deposits unchanged (the scale, the pseudo-topography and the draws remain).
  //   False at once without a domain or a channel.
  bool regional_avulsion(double scale);

  // Local avulsion: levee breaches at the extrema of the channel's velocity perturbation, in
  // downstream order, each possibly a chute cutoff, crevasse splays I and II (with lobes, whose
  // continuation probability is prob2; splay II is evaluated with probability prob1) and a new
  // course down to the margin or back to the channel. forced skips the repelling-well test, the
  // breach tosses, the splay II toss and the slope-ratio toss. Reads AV_* through its arguments,
  // the dry-channel switch, the sediment shares and the channel's wells; writes the channel, the
  // pillars, _nb_avulsion, _nb_chute_cutoff, _nb_cutoff_avuls, _nb_cutoff_sum and _last_av.
  // Draws per breach examined: _u01_2 (one or two, unless forced), the search's, _u01_3 (unless
  // forced), _u01_1 (thickness of splay I), _u10_15 (its length), _u3_4 (its aspect), then for
  // splay II _u1_13, _u05_15 and mature's, and _u01_4 (unless forced). A new course to the margin
  // ends the call. The channel is refreshed once at the end (channel_points_created) when any
  // breach changed it. Nothing without a domain or a channel.
  void local_avulsion(double prob1, double prob2, bool forced);

  // The channel replaced by centerline (geographic points, at least three, both ends off the
  // grid): elevations kept when keep_elevations and the centerline has them (a point whose
  // elevation holds no value, 1e30, −1e30 or not finite, takes the ground), otherwise the true
  // topography with water at each point's nearest node (extrapolated, no margin). The current
  // channel is abandoned (no plug), then channel_just_created (install_channel). Refusals (error
  // line, false, nothing changed but the pseudo-topography): "Not enough points in the
  // Centerline!", "Centerline point <k> is out of range!" (a coordinate not finite or a node
  // index beyond an int, k from 0), "Centerline beginning is inside the domain!", "Centerline
  // ending is inside the domain!". A course wholly beyond one border line, whatever its number of
  // points (course_beyond_border), and a course the new channel's set-up would refuse
  // (course_refusal: one of no length, loops that its cutoffs would take whole) throw their
  // RecordLimit before anything changes but the pseudo-topography (nothing traced here). A limit
  // that the install meets once the current channel is given up (its abandonment changes the
  // ground the completions walk; the new channel's cut lays a deposit beyond a pillar's bounds)
  // is thrown on too, everything put back (install_channel). False silently without a domain.
  // restoring: a snapshot's own channel, taken wherever it lies beside the grid (a channel may have
  // migrated out through a side margin): it is not refused for lying beside the grid (one wholly
  // beyond a border line is, as any course), and its ends are checked as with margins of no cell,
  // for the run that saved it may have had such margins whatever its parameters say now (CHNL_WIDTH
  // changed later leaves the margins as they were): an end on the grid's edge is off the domain,
  // one further in is inside.
  bool load_centerline(Centerline const& centerline, bool keep_elevations,
                       bool restoring = false);
  // The refusal of load_centerline for centerline on a domain of that grid (lags, counts, location
  // with the reference elevation, rotation) with margins of mx and my cells, "" when it would take
  // it: the texts above in their order, the first point that fails named. An end whose node lies on
  // the grid is inside the domain, save on the grid's edge on a side whose margin is 0 cells
  // (columns 0 and nx − 1 when mx is 0, rows 0 and ny − 1 when my is 0): there the border lines run
  // along the edge, where a channel's own ends lie, and a saved channel must load back. Builds
  // nothing: the check of a snapshot's centerline.txt before the load changes anything.
  static std::string centerline_refusal(Centerline const& centerline, GridParams const& grid,
                                        double mx, double my, bool keep_elevations);
  // A channel through the geographic point (on the grid), completed upstream and downstream
  // along the steepest paths. The new channel is completed before the current one is touched;
  // only when the completion changed it is the current channel abandoned (no plug) and replaced,
  // then channel_just_created (install_channel). Refusals (error line, false, the channel and the
  // pillars unchanged, the pseudo-topography recomputed): "Centerline point is not inside the
  // domain!", "Cannot create the centerline from the given point!". False silently without a
  // domain.
  bool load_centerline(Point2D const& point);
  // Appends the channel's points, first to last, in the geographic frame with their geographic
  // elevations, after the points centerline already holds. False (nothing written) without a
  // channel or a domain.
  bool get_centerline(Centerline& centerline) const;
  // The domain's erodibility map along the channel (Domain::get_emap_built_CP); false, the map
  // untouched, without a channel or a domain.
  bool get_emap_from_centerline(EMap& emap, double erod, double f1, double f2) const;

protected:
  // A breach's limits: the levee is low enough to breach when the bank rises at most hmax /
  // levee_depth_fraction above the channel point; a course back to the channel nearer to the
  // breach point than chute_cutoff_half_widths half-widths cuts off the bend; the most crevasse
  // splay II may lengthen splay I (the upper bound of _u1_13), which keeps splay I short of the
  // point the course rejoins.
  static constexpr double levee_depth_fraction = 5.0;
  static constexpr double chute_cutoff_half_widths = 20.0;
  static constexpr double splay_two_max_ratio = 1.3;

  // The chance that a regional avulsion whose old channel and new course both lie wholly in the
  // margins succeeds: (2·mx + 2·my) / (nx + 2·mx + ny + 2·my) (node counts and margin widths in
  // cells), in real arithmetic.
  static double margin_share(int nx, int ny, int mx, int my);
  // One avulsion counted: _nb_avulsion + 1, _nb_cutoff_avuls added to _nb_cutoff_sum and reset,
  // _last_av = _iteration.
  void count_avulsion();
  // counter + n, held within the int range (at 2147483647 upward) rather than overflowing: the
  // event counters grow from whatever a restored file held.
  static int count_more(int counter, int n = 1);
  // Whether the avulsion debug lines are written (the avulsion category and TL_DEBUG).
  bool trace_avulsions() const;
  // The steps of regional_avulsion (NetworkAvulsion.cpp), on what the call keeps from one
  // attempt to the next: the channel's depth and width, the sediment shares, the domain's
  // sizes, the route grid and the two route flags, the margin share, the debug flag.
  struct RegionalSearch;
  // Reads the channel's depth and width, recomputes the pseudo-topography, reads the sediment
  // shares, puts the channel on the route grid (the old-route flag), empties and reserves the
  // path and values the entry points.
  RegionalSearch start_regional_search();
  // One attempt from the entry node drawn (attempt: its number from 1): the search along the
  // steepest path, the new-path flag, then the decision (the margin toss when both routes lie in
  // the margins). True when the course is taken; join then holds the old channel's point it
  // takes over from (null when it takes none), error the outcome. A failed attempt writes its
  // debug line. "cp_join != NULL".
  bool regional_attempt(RegionalSearch& search, PairTopoIndex const& entry, int attempt,
                        ChannelPoint*& join, SteepestError& error);
  // The candidate channel: the entry node at its true topography with water, then the path's
  // nodes, with the current channel's settings; its points counted first (admit_search_room,
  // search_course).
  Channel* regional_course(RegionalSearch const& search, PairTopoIndex const& entry);
  // The candidate becomes the channel: the old channel from join downstream appended to it (the
  // rest abandoned with a downstream plug; join the old first point: nothing abandoned), or the
  // whole old channel abandoned without plug; the avulsion counted, its lines written, then
  // channel_points_created.
  void take_regional_course(Channel* candidate, ChannelPoint* join, SteepestError error);
  // What one pass of the local avulsion knows of its breach (NetworkBreach.cpp).
  struct Breach;
  // One pass of local_avulsion on the front entry of loci (attempt: the pass's number from 1);
  // changed is set when the channel changed. True when the pass ended the call (a new course to
  // the margin).
  bool breach_levee(Loci& loci, int attempt, double prob1, double prob2, bool forced,
                    bool& changed);
  // The steps of breach_levee, each false when the pass ends there (the course, once found,
  // deleted unless the channel took it):
  // the breach at locus (the velocity perturbation and the breach point), with its "Attempt"
  // debug line, its bank point, breach direction and nodes; false for a breach point inside the
  // downstream margin;
  bool locate_breach(Loci::value_type const& locus, int attempt, Breach& b) const;
  // the new course from the bank point down the steepest path (find_new_course through the
  // route grid of the channel), join the channel point it met, with its debug line; null when
  // there is none;
  ChannelPoint* breach_course(Breach const& b, ChannelPoint*& join);
  // a course that rejoins the channel at or next to the breach or upstream of it is given up; a
  // chute cutoff is connected (counted, changed set); false in these cases, true when the course
  // goes on to the splays;
  bool course_goes_on(Breach const& b, ChannelPoint* course, ChannelPoint* join, Loci& loci,
                      bool& changed);
  // crevasse splay I, and splay II when forced or its toss passes; false (course deleted) for a
  // course of fewer than three points (no splay) or without splay II;
  bool crevasse_splays(Breach const& b, ChannelPoint* course, ChannelPoint const* join,
                       double prob1, double prob2, bool forced);
  // the slope ratio and (unless forced) its toss: the channel takes the course down to the
  // margin (true: the call ends) or back to the channel at join (connect), the avulsion counted
  // and changed set; or the course is deleted.
  bool take_breach_course(Breach const& b, ChannelPoint* course, ChannelPoint* join, Loci& loci,
                          bool forced, bool& changed);
  // Where a course that met the channel at join (its point nearest the course's end) rejoins it,
  // seen from the breach point: no join (null, or the channel's last point: the course is taken
  // as one that met nothing downstream), at or next to the breach, upstream of it, downstream
  // nearer to it than chute_cutoff_half_widths half-widths (plane distance: a chute cutoff), or
  // farther downstream.
  enum class Rejoin { none, near_breach, upstream, chute, far };
  Rejoin classify_rejoin(ChannelPoint const* breach, ChannelPoint const* join) const;
  // The levee test, then (unless forced) the repelling wells and the two tosses of _u01_2.
  bool breach_allowed(Breach const& b, bool forced);
  // Whether a levee can be breached: with zc the channel point's elevation, zb the bank's, z0 and
  // z1 the ground at the bank's node and at the node beyond it (m) and h = hmax /
  // levee_depth_fraction: zb ≤ zc + h, z1 ≤ z0 − 1e-6, z1 ≤ zb − 1e-6 and z0 ≤ zc + h (a NaN
  // fails).
  static bool levee_low(double zc, double zb, double z0, double z1, double h);
  // The length (m) of crevasse splay I drawn as R, for a course that rejoins the channel d (m)
  // from its head: R when R ≤ 1.3·d, otherwise d / 1.3.
  static double splay_length(double R, double d);
  // Crevasse splay I, and with doII crevasse splay II with its lobes (continuation prob2), at
  // the course's head along the breach direction; join: the channel point the course met.
  void lay_splays(Breach const& b, ChannelPoint const* course, ChannelPoint const* join,
                  bool doII, double prob2);
  // The old route's share of the two routes' slopes, S_old / (S_old + S_new), for the breach
  // point (on the channel), the new course from head and J (join, or the channel's last point
  // when null); 1 when the breach point is J or lies at or beyond the domain's end along the
  // flow (abscissa p·(cos θ, sin θ) not below the downstream grid corner's). The old route runs
  // down the channel from the breach to J or to the first point at the domain's end (E_old, its
  // length L_old); the new one from the breach to the head, then down the course while a point
  // lies short of E_old's abscissa (E_new, L_new). S = ((zc − z(E)) + (E.x − P.x)·sx + (E.y −
  // P.y)·sy) / L, sx and sy the regional slope's components. A route of no length gives an
  // undefined share, which no toss passes.
  double slope_ratio(ChannelPoint const* breach, ChannelPoint const* head,
                     ChannelPoint const* join) const;

  std::vector<Point2D> _splay_footprint;  // scratch: the nodes a splay treated

public:

  // --- Accessors ------------------------------------------------------------------------------

  Domain* domain() const { return _domain; }
  Channel* channel() const { return _ch; }
  Channel* fill_channel() const { return _fill_channel; }
  ChannelGrid const* cutoff_grid() const { return _cutoff_grid; }
  EntryPoints const& entry_points() const { return _entry_points; }
  double margin_factor() const { return _margin_factor; }
  std::array<double, 13> const& scale_base() const { return _scale_base; }
  // The wet cells: the grid nodes under the channel at the last refresh.
  std::vector<IPos> const& wet_cells() const { return _wet_cells; }
  bool not_filling() const { return _not_filling; }
  // The overbank extension's normal generator, whose pending value a saved simulation keeps.
  GaussianDistributionGenerator& overbank_normal() { return _gauss; }
  GaussianDistributionGenerator const& overbank_normal() const { return _gauss; }

  // The iteration counter (the simulation age), which the driver advances and restores.
  unsigned iteration() const { return _iteration; }
  void iteration(unsigned it) { _iteration = it; }
  unsigned last_ob() const { return _last_ob; }
  void last_ob(unsigned it) { _last_ob = it; }
  unsigned last_av() const { return _last_av; }
  void last_av(unsigned it) { _last_av = it; }
  // Equilibrium-profile level relative to the domain's reference elevation (m).
  double ep() const { return _ep; }
  void ep(double level) { _ep = level; }
  int nb_cutoff() const { return _nb_cutoff; }
  void nb_cutoff(int n) { _nb_cutoff = n; }
  int nb_chute_cutoff() const { return _nb_chute_cutoff; }
  void nb_chute_cutoff(int n) { _nb_chute_cutoff = n; }
  int nb_avulsion() const { return _nb_avulsion; }
  void nb_avulsion(int n) { _nb_avulsion = n; }
  int nb_cutoff_avuls() const { return _nb_cutoff_avuls; }
  void nb_cutoff_avuls(int n) { _nb_cutoff_avuls = n; }
  int nb_cutoff_sum() const { return _nb_cutoff_sum; }
  void nb_cutoff_sum(int n) { _nb_cutoff_sum = n; }
  TauCutStats const& tau_cut() const { return _tau_cut; }
  void tau_cut(TauCutStats const& stats) { _tau_cut = stats; }

  // --- Distance map (NetworkDistanceMap.cpp) ------------------------------------------------

  // Distance map to the channel for an overbank flood.
  // pts: the source cells (the map cells under the channel), map indices (i, j); not empty,
  //   duplicates harmless. map: the flood's map (lags dx, dy in m, > 0; nx, ny nodes, > 0); each
  //   cell receives its indices i, j and dch, its distance to the channel (m, ≥ 0); no other field
  //   is touched. order: replaced by the addresses of the nx·ny map cells sorted by increasing
  //   dch, cells of equal dch in grid order (row by row from j = 0, i fastest), so the sources
  //   come first.
  // Cost: linear in the map: the two passes of sweeps, a tally of the offsets by |x| and |y|
  // (cells with the same ones share their distance bit for bit), a bucket sort of those classes
  // by distance and a stable placement of the cells by class. Allocates whole buffers only (the
  // working grid of offsets, the class tally, the sort's buffers and cursors, order's storage
  // when it is too small), all before the map is written; all but order's are released before
  // it returns.
  static void danielsson(std::vector<IPos> const& pts, Grid2D<AggradInfo>& map,
                         std::vector<AggradInfo*>& order);
  // The working buffers of the transform (offsets, class tally, sort scratch, cursors), made by
  // make_distance_buffers and kept by their owner, so that the same transform made again on a
  // map of no more cells allocates nothing.
  struct DistanceBuffers;
  struct DistanceBuffersDeleter {
    void operator()(DistanceBuffers* buffers) const;
  };
  using DistanceBuffersPtr = std::unique_ptr<DistanceBuffers, DistanceBuffersDeleter>;
  static DistanceBuffersPtr make_distance_buffers();
  using RoomCheck = Channel::RoomCheck;
  // The same transform, its working buffers taken from buffers (grown when too small, never
  // released): the same result bit for bit. admit, when given, is told the bytes of every buffer
  // about to grow, order's included.
  static void danielsson(std::vector<IPos> const& pts, Grid2D<AggradInfo>& map,
                         std::vector<AggradInfo*>& order, DistanceBuffers& buffers,
                         RoomCheck const& admit = RoomCheck());

  // --- Vertical events: overbank flood, draping, channel lag, wetland, pelagic drape, incision,
  // turbidite channel fill, lowering and tectonics (NetworkFlood.cpp, NetworkVertical.cpp,
  // NetworkTurbidite.cpp, NetworkLowering.cpp) ------------------------------------------------
  //
  // dt, the time since the last overbank or incision event (iterations): _iteration − _last_ob,
  // 0 when _last_ob is later than _iteration (a restored or re-aged simulation), never a wrapped
  // difference.
  //
  // Overbank flood. The aggradation map _amap covers the domain, its margins along x (mx cells on
  // each side) and the channel's whole y extent: NX = nx + 2·mx columns, NY = ny + n_low + n_high
  // rows, origin (−mx·dx, −n_low·dy); map node (I, J) lies on domain node (I − mx, J − n_low).
  // n_low = 1 when the channel's lowest ordinate (widened by the half-width) ymin ≥ 0, else
  // trunc(−ymin/dy); n_high = trunc((ymax − ny·dy)/dy) when ymax > ny·dy, else 1. Every cell holds
  // the ground z (true topography plus water, extrapolated off the domain, detrended). The cells
  // under the channel are the sources; the others are computed once each, in order of increasing
  // distance to the channel, each from its closer 8-neighbours (AggradInfo::share_of, as add):
  // the flood surface and the thickness decay as exp(−d/thdec), the grain size as exp(−d/grdec),
  // and the flood stops where the ground rises above its surface or the thickness falls below
  // AggradInfo::min_th (1 mm). Cells of the domain receive th·df as Levee (grain ≥ 0.3125) or
  // Overbank (finer; a grain below 1e-9 counts as 0.1875), with grain size gr, at _iteration,
  // booked in the mass balance; cells in the margins pass the flood on but receive nothing, and
  // the sources receive nothing. Grain sizes are normalised values (0.5625 = class 8).
  // Sources: fluvial: surface at the centerline elevation e, gr 0.5625, thdec = ext, grdec = the
  // grain decay length, df 1. Turbidite (bank A = +1 outer, −1 inner, 0 centerline; F the flow
  // at the cell; hmax = hmax_from_hmean of the channel's current mean depth):
  //   h_above = F.hmax − hmax (must be > 0: "h_above_ch > 0.");
  //   m = mean_thickness, 2.0 when not above 0;
  //   df = (A·F.se/h_above·5 + 1)·(m/h_above), 0 below 1e-9;
  //   gr = F's 0.75 percentile at t − (e − hmax) above the bed on bank A, t the highest dry
  //        neighbour's ground (Domain::get_topo_neigh_dry); 0.5625 below 1e-9;
  //   h = clamp(A·|F.u1|/F.u0·0.5 + 1, 0.25, 4) when |F.u0| > 1e-6, else 1;
  //   surface e + h_above, thdec = ext·h, grdec = h·grain decay length.
  // A node listed twice keeps its last source values.
  // Failures (invariant texts, source src/kernel/Network.cpp): "nbx > 0", "nby > 0",
  // "_domain->margins_set()" (a map of unset margins would be billions of cells), "_amap == NULL"
  // (older builder), "_amap != NULL", "h_above_ch > 0.", "local != NULL", "local->th == 0.",
  // "mean.th >= 0", "mean.thdec > 0", "!std::isnan(df)", the distance map's
  // and AggradInfo's; deposits already made stay, _amap keeps pointing at the map until the next
  // flood (or clear) sets it again, _last_ob is not updated.
  // Reach: every contribution a cell at distance d from the channel receives is at most
  // Δ·exp(−d/T), T the sources' largest thickness decay length and Δ the largest depth a source's
  // flood surface stands above one of its 8-neighbours' ground: the first step brings a source's
  // depth above the neighbour decayed by exp(−d/thdec_source); every later step decays a
  // feeder's thickness by exp(step/thdec_feeder) ≤ exp(step/T) (a cell's thdec is a
  // self-weighted mean of its feeders', never above the largest); a self-weighted mean is never
  // above its largest term; the topographic reduction and the clip to the surface only take
  // away. So no cell farther than R = T·ln(2Δ/min_th) can reach min_th (the factor 2 stands for
  // the rounding of the products and means along the way, a few parts in 1e12): those cells are
  // marked computed (status 0) without being visited, exactly as computing them would leave
  // them. R is taken infinite (every cell visited) when a source's thdec or grdec is not above 0,
  // a source's thdec squared vanishes or overflows, or a source's surface, thdec or the ground
  // of a map cell is not finite; then any failure comes where it would. The bound is on
  // min_th, not on the centimetre a deposition unit records: a pillar keeps thinner deposits in
  // its residual until they make a centimetre, so any cell that reaches min_th counts.
  // Cost: linear in the map cells within the reach (each computed once from its 8 neighbours)
  // plus the distance map over the whole map. The map's cells, the distance map's buffers, the
  // source lists and the order are kept from flood to flood: a flood allocates nothing once a
  // map of its size has been made (a domain with more cells, or a channel reaching more rows
  // beyond the domain, makes new cells), beyond the pillars' own growth.

  // One flood (nothing without a domain or a channel): the map and its sources
  // (create_aggrad_map_new), ext = next_extension(decay_thickness, random_decay), the sources'
  // values, compute_aggrad_map, then _amap null again (the cells kept for the next flood) and
  // _last_ob = _iteration. A channel that
  // covers no map cell: "   Channel is too far from the domain: no aggradation" (TL_INFO),
  // nothing laid, _last_ob kept. decay_thickness (AG_EXP_DEC_THICK, m, > 0),
  // grain_decay_length (m, > 0), mean_thickness (m; mean of the aggradation thickness law),
  // random_decay (AG_RAND_LAMBDA). Reads the system type.
  void make_overbank(double decay_thickness, double grain_decay_length, double mean_thickness,
                     bool random_decay);
  // x itself when random is false; otherwise (x − 1)·exp(0.1·g − 0.005) + 1 with g one draw of
  // the normal generator (a factor of mean 1). With the aggradation category, the debug line
  // "New thickness decrease extension is: <value>".
  double next_extension(double x, bool random);
  // Builds _amap (a leftover map forgotten first) on the network's flood cells, every cell new
  // (default values and its ground z), and fills cells (map indices of the nodes under the
  // channel, segment after segment, a node under two segments listed twice), n_low and, per
  // cell, the centerline elevation (required) and, when given, the curvature, the bank side and
  // the flow (Channel::find_grid_points_new). Lists emptied first, 10·NX entries reserved. No
  // cell: the information line above and no map (_amap null). Nothing without a domain or a
  // channel (outputs untouched). _amap points at cells the network owns: never delete it.
  void create_aggrad_map_new(std::vector<IPos>& cells, int& n_low, std::vector<double>* elevations,
                             std::vector<double>* curvatures, std::vector<int>* banks,
                             std::vector<Flow>* flows);
  // The older builder: a map must not exist ("_amap == NULL"); cells, elevations and curvatures
  // through Channel::find_grid_points; otherwise as create_aggrad_map_new.
  void create_aggrad_map(std::vector<IPos>& cells, int& n_low, std::vector<double>* elevations,
                         std::vector<double>* curvatures);
  // The distance map from cells, _imax = NX − 1, _jmax = NY − 1, then every cell in order of
  // increasing distance computed and, on the domain, its deposit laid ("_amap != NULL"), each
  // first offered to Domain::check_deposit as the event "overbank" (a deposit beyond a pillar's
  // bounds stops the flood there with that node named); cells beyond the reach (see above) marked
  // computed. The sources are the cells of cells set to status −2; every other cell as the
  // builder made it.
  void compute_aggrad_map(std::vector<IPos> const& cells, int n_low);
  // Computes one cell of _amap from its computed 8-neighbours closer to the channel (visited
  // (i, j−1), (i, j+1), (i−1, j), (i−1, j−1), (i−1, j+1), (i+1, j), (i+1, j−1), (i+1, j+1), within
  // 0..._imax, 0..._jmax): each field the self-weighted mean Σx²/Σx of the contributions, the
  // cell's own initial value counted in both sums; the flood surface averaged as depths above
  // the cell's ground (z + Σs²/Σs, s = surface − z ≥ 0), so that the flood does not depend on
  // the reference elevation of the frame. True when the cell gets a deposit of at least
  // min_th; a source or computed cell returns false untouched; any other cell ends computed
  // (status 0).
  bool compute_deposit(AggradInfo* local);
  // The flood's values of the source cells of _amap (make_overbank's third step): for cell k of
  // cells, elevations[k] the centerline elevation, and in the turbidite system banks[k] and
  // flows[k] (lists as create_aggrad_map_new fills them); ext the thickness decay length (m).
  // Needs a map ("_amap != NULL"), one elevation per cell and, in the turbidite system, one bank
  // side and one flow per cell (the two size texts); nothing without a domain or a channel.
  void set_flood_sources(std::vector<IPos> const& cells, int n_low,
                         std::vector<double> const& elevations, std::vector<int> const& banks,
                         std::vector<Flow> const& flows, double ext, double grain_decay_length,
                         double mean_thickness);

  // Moves the channel points toward the equilibrium-profile level _ep by at most x (m): with d
  // each point's |z − _ep| and c = max(0, max d − x), every point with d > c moves by d − c
  // toward the level (lowered: increment 0; raised: increment d − c) and every other point keeps
  // its elevation with increment 0. Nothing for x < 0 (or not a number) or without a channel.
  // The channel's bounding box and elevation range are not refreshed.
  void go_to_ep(double x);
  // go_to_ep(x), then the channel's lag (Channel::make_channel_lag) at _iteration, the visited
  // flags under the channel cleared first so that every node under it is served once. Throws
  // "_ch != NULL" without a channel; no lag without a domain.
  void make_channel_lag(double x);
  // Incision (nothing without a domain or a channel): _ep = min(_ep, mean elevation − x),
  // go_to_ep(x), _last_ob = _iteration.
  void make_incision(double x);
  // th (m) on every pillar at _iteration, facies Pelagic for kind 13, Draping for 12 (grain 0),
  // the undefined facies otherwise; with a channel, every point and the elevation range rise by
  // th (increments untouched) when th > 0: the pillars take no layer that is not above 0, and
  // the channel stays on them. Nothing without a domain. Checked as the event "draping"
  // (Domain::deposit_uniform_thickness).
  void make_draping(double th, DrapingFacies kind);
  // Wetland (fluvial system only, x > 0, with a domain): Domain::deposit_wetland(dt, x, 0.05,
  // 0.6, _iteration); x is the quantile (0 to 1) of the dry pillars' tops below which it forms.
  void make_wetland(double x);
  // Pelagic drape of intensity x (m per 10000 iterations; nothing unless x > 0; with a domain):
  // Domain::deposit_pel_drap(dt, x, _iteration), which throws "dt > 0 && pel_drap_int > 0" for
  // dt = 0.
  void make_pel_drap(double x);

  // One step of a turbidite channel fill (nothing without a domain or a channel): _not_filling
  // false; the first step makes the fill channel, a copy of the channel with its points, and
  // restarts _filled_thickness at 0; while hmax = channel_max_depth() exceeds _filled_thickness,
  // d = min(dz, hmax − _filled_thickness) of Channel Fill into the channel
  // (Channel::make_channel_fill: each node raised once, by at most d) and _filled_thickness += d
  // (no fill for a dz not above 0). Then the fill channel moves on: flow refreshed when its
  // sinuosity clock fires, migration over n·31557600 s (a real product, any n), its cutoffs
  // deleted without deposit or count, its velocity perturbation. The channel itself does not
  // move.
  void make_channel_fill(unsigned n, double dz);
  // Ends a fill (nothing without a domain or a channel): _not_filling true; with a fill channel,
  // the channel takes a copy of its course, the fill channel is deleted and
  // channel_points_created runs. _filled_thickness is kept.
  void end_channel_fill();

  // Adapts the channel to a new maximum depth hmax and width (m): the information line
  // "move_channel_down"; with a domain and a channel, Channel::move_channel_down(hmax, width,
  // factor) cuts the new section into the pillars, the geometry and flow are set up again from
  // hmax, width, wavelength (m) and slope (m/m) with the channel's birth at _iteration, the
  // pseudo-topography is recomputed and channel_points_moved runs.
  void move_channel_down(double hmax, double width, double wavelength, double slope,
                         double factor);
  // Tectonics over n iterations: the pillars move by n times their rates (with a domain), the
  // pseudo-topography is recomputed, and with a channel its points rise by n times the rate of
  // their pillar and channel_points_moved runs.
  void apply_tecto(unsigned n);

protected:
  // dt as above (iterations).
  double elapsed_since_last_event() const;
  // The map's geometry and cells for the channel's y extent (n_low returned); the assertions of
  // the builders, and "flood map rows within the int range" for a y extent (or NaN bound) that
  // needs more rows than an int holds.
  void make_aggrad_map(int& n_low, int& n_high);
  // Empties the lists given and reserves 10·NX entries in each.
  void prepare_source_lists(std::vector<IPos>& cells, std::vector<double>* elevations,
                            std::vector<double>* curvatures, std::vector<int>* banks);
  // No cell: the information line and no map; otherwise every cell new with its ground z.
  void finish_aggrad_map(std::vector<IPos> const& cells, int n_low, int n_high);
  // The distance from the channel beyond which no cell of _amap can receive min_th (m, ≥ 0;
  // infinite when the sources' values do not allow the bound): see the reach above. cells: the
  // sources as compute_aggrad_map takes them.
  double flood_reach(std::vector<IPos> const& cells) const;
  // compute_deposit's computation of a cell not computed yet (status −1, th 0), in three steps:
  // the shares of its closer neighbours (AggradInfo::share_of, in the frame lifted by the cell's
  // ground z), the means of the thickness and of its decay length, which decide whether it gets
  // a deposit ("mean.th >= 0" on Σth², "mean.thdec > 0"), then the other means. True when the
  // cell gets a deposit; the cell ends computed (status 0). A failed check, a feeder's or the
  // cell's, throws its text with local untouched.
  bool compute_cell(AggradInfo& local);

  // The cells of the flood's map, kept from flood to flood: a grid whose geometry each flood sets
  // and whose cells it reuses while there are enough of them. Room for more cells than asked is
  // taken (half as many again when it grows) but a cell is made, and its memory touched, only
  // when a geometry first covers it; the cells' values are left as they were (the builder sets
  // them). Cells made for a larger geometry stay when a smaller one is asked.
  class FloodMap : public Grid2D<AggradInfo> {
  public:
    explicit FloodMap(Grid2DGeom const& geometry);
    ~FloodMap() override;
    FloodMap(FloodMap const&) = delete;
    FloodMap& operator=(FloodMap const&) = delete;
    // Takes the geometry (its counts > 0); new room when it needs more cells than there is room
    // for (the old cells are released first: a failed allocation leaves a map without cells,
    // every access refused, that the next flood makes again).
    void reshape(Grid2DGeom const& geometry);
    // Cells the room holds (made or not).
    std::size_t capacity() const { return _capacity; }

  private:
    // Room for count cells, none made; the room held before is released first.
    void take_room(std::size_t count);
    // Makes the cells up to count (within the room) not made yet.
    void make_cells_up_to(std::size_t count);
    std::size_t _capacity = 0;  // cells the room holds
    std::size_t _made = 0;      // cells made, from the first
  };
  // Points _amap at the flood's cells shaped as geometry, made on the first flood and made anew
  // for a map of another width (a new domain) or of more cells than held. New room counts
  // against the run's memory budget first (admit_flood_room).
  void shape_flood_map(Grid2DGeom const& geometry);
  // Counts bytes more for part of the flood map shaped as geometry (its cells, or the buffers of
  // their distances) against the memory budget (Domain::admit_storage); beyond it, throws the
  // budget's RecordLimit naming the map's size and part.
  void admit_flood_room(Grid2DGeom const& geometry, double bytes, char const* part);
  // The admission of the flood's source lists as they grow (the cells under the channel on the
  // map _amap points at, with their values).
  Channel::RoomCheck source_room();

  // Scratch of the flood, reused from flood to flood (capacity kept), never copied: the source
  // cells with their elevations, curvatures, bank sides and flows, and the order of the cells.
  std::vector<IPos> _flood_cells;
  std::vector<double> _flood_elevations;
  std::vector<double> _flood_curvatures;
  std::vector<int> _flood_banks;
  std::vector<Flow> _flood_flows;
  std::vector<AggradInfo*> _flood_order;
  std::unique_ptr<FloodMap> _flood_map;   // the cells _amap points at during a flood
  DistanceBuffersPtr _distance_buffers;   // the distance map's buffers
  // Values of exp kept by the exact bits of their argument (compute_cell): the cells of a
  // flood decay over the same few steps with the same decay lengths again and again. Each entry
  // holds a value exp gave for its key, so a hit is the very value exp gives; made on the first
  // flood (flood_exp_table), kept whatever the domain.
  struct ExpEntry {
    std::uint64_t bits;  // the argument's bits
    double value;        // exp of that argument
  };
  std::vector<ExpEntry> _flood_exp;
  // The entries of _flood_exp, every one made (argument 0, value exp(0)) on the first call.
  ExpEntry* flood_exp_table();
  // exp(x), from _flood_exp when x was met before (the entry of x's bits replaced otherwise).
  double flood_exp(double x);

public:

protected:
  // The five counters and _tau_cut back to 0.
  void reset_statistics();
  // Deletes every point of the chain of channel points that starts at head (a course nobody
  // took).
  static void delete_course(ChannelPoint* head);
  // Deletes the cutoff grid and nulls it.
  void drop_cutoff_grid();
  // Throws the budget's RecordLimit of create_intersection_grid: cx × cy cells of width m over
  // ex × ey m, bytes of them, need bytes for the run in all.
  [[noreturn]] void refuse_cutoff_grid(double cx, double cy, double width, double ex, double ey,
                                       double bytes, double need) const;
  // Throws the budget's RecordLimit for a store of the channel's that would not fit: "<what>
  // take <bytes>: the run would need up to <need>, more than the <budget> it may take
  // (<origin>); driven by" the keys of the domain's extent and the channel's width and margin
  // (SystemMemory::in_units, need and budget as in_units_apart tells them apart;
  // SystemMemory::Budget::origin).
  [[noreturn]] void refuse_storage(std::string const& what, double bytes, double need) const;
  // The channel's geometry and flow from a maximum depth, width, wavelength and slope:
  // init_geom, _birth = _iteration, init_flow, update_flow_sinuosity.
  void init_geometry(double hmax, double width, double wavelength, double slope);
  // The geometry from CHNL_MAX_DEPTH, CHNL_WIDTH, CHNL_WAVELENGTH and DOMAIN_SLOPE (with a
  // channel and a domain).
  void refresh_from_parameters();
  // The first steps of channel_points_moved: both completions and the trimming, all three run;
  // true when any changed the channel.
  bool treat_ends(Channel* channel);
  // The factor and the plug of every abandonment of a whole channel or reach: abandon_dried and
  // no plug when the parameters use dry channels, otherwise abandon_filled and the plug given.
  double abandon_factor() const;
  AddPlug abandon_plug(AddPlug const& plug) const;
  // The statistics of the first counted cutoff of channel (W its width).
  void record_tau_cut(Channel const* channel, double width);
  // The refusal of check_intersections for the cutoffs found in channel (_cutoffs): nothing when
  // they leave it kept_points_needed points or more.
  void refuse_channel_loss(Channel const* channel) const;
  // Before the geometry set-up of new points (channel_just_created, channel_points_created): a
  // channel that the set-up's resampling at the half-width of CHNL_WIDTH would leave with fewer
  // than kept_points_needed points (a regional avulsion's course taken in the margins, a few
  // metres long) has its ends completed and trimmed first (treat_ends), as the follow-up does
  // next; still too short, it is refused with a RecordLimit: "channel course at iteration <it>:
  // <n> points over <L> m would keep <k> once resampled to points at least <d> m apart, fewer
  // than the 3 a channel needs, and its ends reach no margin; driven by CHNL_WIDTH ...,
  // DOMAIN_DX ..., DOMAIN_DY ..., DOMAIN_GRID_DIR ..., CHNL_FLW_DIR ...". Nothing without a
  // channel or a domain; nothing changes for a channel long enough. The follow-up's restarts
  // (channel_points_moved) call it too, before each geometry set-up: ends trimmed at a border
  // line below three points (a channel that migrated past it whole) are completed again, or
  // refused as above; when every point lies beyond one border line, the text says where instead
  // of "and its ends reach no margin", with the keys that place the lines and move the channel:
  // "...: the channel lies <a> to <b> m past the downstream border line, whose trimming of its
  // ends takes its points one by one; driven by <channel_drift_keys>" ("upstream of the upstream
  // border line" at the other end). Fewer than three points are refused even when the resampling
  // would insert more (the set-up starts from three): "<n> points over <L> m, fewer than the 3 a
  // channel needs; driven by <channel_course_keys>".
  void complete_short_course();
  // Every caller (prepare_points, set_up_new_course, settle_ends) drops the channel so refused:
  // no channel of fewer points than the set-up takes is ever left.
  //
  // The refusal of complete_short_course for the current channel, resampled with half-width hw.
  [[noreturn]] void refuse_short_course(double hw) const;
  // The restarts of channel_points_moved: while treat_ends changes the channel, the points the
  // set-up needs (complete_short_course) and the geometry from the parameters again, at most
  // max_follow_up_passes times (then the warning "Channel ends still changing after 100
  // passes"); true when any pass changed the channel. A limit (or any failure) met in a pass
  // goes on to the caller and leaves the channel the pass began with when the pass had not
  // changed its points yet, otherwise no channel (drop_channel): never one trimmed below what the
  // set-up takes, nor one half set up.
  bool settle_ends();
  // What a step of the follow-up began with: the channel's first and last points and its count.
  struct PointsMark {
    ChannelPoint const* first;
    ChannelPoint const* last;
    int count;
  };
  PointsMark points_mark() const;
  // After a failure: drops the current channel when its points are no longer those of mark.
  void drop_changed_channel(PointsMark const& mark);
  // The start of channel_points_created: the points the set-up needs (complete_short_course),
  // the geometry and flow from the parameters, a new cutoff grid. New points that the first two
  // cannot set up make no channel: a failure there drops it and goes on.
  void prepare_points();
  // The course part of channel_points_moved, before the bounding box and what the channel lays:
  // the ends settled (settle_ends, then a new cutoff grid when they changed), the meander cutoffs
  // (check_intersections; with delete_only their loops are only deleted), the flow refresh when
  // the sinuosity clock fires, the velocity perturbation. With a channel and a domain.
  void settle_course(bool delete_only);
  // The set-up of a new channel in channel_just_created: the points it needs
  // (complete_short_course), its geometry from the parameters, both ends completed and trimmed
  // once (treat_ends). A failure drops the new channel and goes on.
  void set_up_new_course();
  // The refusal of a course laid from points (m, relative) that lie every one beyond one border
  // line, "" otherwise (span_past_border): "channel course at iteration <it>: <n> points over
  // <L> m: the centerline lies <a>[ to <b>] m upstream of the upstream border line, whose
  // trimming of its ends would take its points one by one; give the centerline in the grid's
  // geographic frame; driven by <centerline_frame_keys>" ("past the downstream border line" at
  // the other end; L the plan length along the points, a and b the least and most distances).
  // Then, with beside_too, of a course that lies every one beside the grid, beyond the outer edge
  // of one side margin (span_beside_grid): "...: the centerline lies <a>[ to <b>] m left of the
  // flow, beyond the outer edge of the side margin, beside the grid, where the channel would lay
  // nothing on it; give the centerline in the grid's geographic frame; driven by
  // <centerline_frame_keys>" ("right of the flow" on the other side). A course partly in a margin,
  // on the grid or across it is no such course.
  std::string course_beyond_border(std::vector<Point3D> const& points, bool beside_too) const;
  // What channel_just_created would make of a channel laid from points (m, relative), tried on
  // a channel of its own before the current one changes: the set-up, the follow-up's restarts,
  // the meander cutoffs (their loops deleted, nothing laid), the flow and the velocity
  // perturbation. The text of the RecordLimit met (complete_short_course's, the cutoffs' or the
  // flow's), "" when the course holds. The current channel and its cutoff grid are set aside
  // meanwhile, as for a network without a channel; nothing is traced (the network's, the
  // domain's and the trial channel's messages go nowhere) and the stream goes back to where it
  // was, so that an install after a course that holds draws and writes what it would without the
  // trial. Other failures are thrown, nothing changed. With a domain.
  std::string course_refusal(std::vector<Point3D> const& points);
  // The current channel abandoned (clear_channel, no plug) and fresh installed in its place
  // (channel_just_created). A failure anywhere in it (a limit met by the abandonment, by the new
  // channel's set-up, cutoffs or point bars, or a failed allocation) is thrown on after
  // everything is put back as it was before the call: the pillars and their wells' honouring
  // (the domain's journal), the current channel with its wells' links, the cutoff grid, the wet
  // cells, the counters and _tau_cut, the stream and the mass balance; what fresh became is
  // deleted unlaid. Messages already traced stay. Cost beyond the install: a copy of the
  // current channel (its abandonment lays that copy, which lays what the channel would), a byte
  // per pillar and a copy of every pillar changed.
  void install_channel(std::unique_ptr<Channel> fresh);
  // What install_channel keeps to put back.
  struct InstallRecord;
  // Deletes the current channel without abandoning it into the pillars (a channel whose set-up
  // failed); _ch null. The cutoff grid and the wet cells stay, as clear_channel leaves them.
  void drop_channel();
  // Where the current channel's points lie against the border lines when all of them lie beyond
  // one: side "past the downstream" or "upstream of the upstream", least and most their
  // distances to that line along the flow (m, > 0); side null otherwise.
  struct BorderSpan {
    char const* side;
    double least;
    double most;
  };
  BorderSpan span_past_border() const;
  // The same for plan positions (m, relative).
  BorderSpan span_past_border(std::vector<Point2D> const& points) const;
  // Where plan positions (m, relative) lie when all of them lie beyond one long side of the
  // flow-aligned box around the grid and its margins (Domain::box_corners: lines A and B along
  // the flow; the border lines are its short sides): side "left of the flow" (beyond the side
  // the flow's left, (−s, c), points to) or "right of the flow", least and most their distances
  // to that side across the flow (m, > 0); side null otherwise.
  BorderSpan span_beside_grid(std::vector<Point2D> const& points) const;
  // Where plan positions lie against two lines across d (a unit vector) through low and high
  // (high further along d): when all of them lie short of the line through low, side below and
  // their distances (low − p)·d; when all lie past the line through high, side above and
  // (p − high)·d; side null otherwise.
  static BorderSpan span_beyond(std::vector<Point2D> const& points, Point2D const& d,
                                Point2D const& low, Point2D const& high, char const* below,
                                char const* above);

public:
  // The end a completion extends and the words of its messages (NetworkFollowUp.cpp).
  struct EndWords;

protected:
  // complete_upstream or complete_downstream.
  bool complete_end(Channel* channel, EndWords const& end);
  // The bilinear interpolation at p (m, relative) of value(i, j), a value read at any node of
  // the extended grid (see get_bilinear_elevation). A p whose four nodes are no ints (NaN, or
  // beyond the int range) throws "position within the int range of grid nodes".
  template <class Value>
  double bilinear(Point2D p, Value value) const;

  double _margin_factor;      // CHNL_MARGIN last applied to the margins; 1e30: never
  unsigned _iteration;        // iteration counter (the simulation age)
  unsigned _last_ob;          // iteration of the last overbank or incision event
  unsigned _last_av;          // iteration of the last avulsion
  double _ep;                 // equilibrium-profile level (m, relative)
  Domain* _domain;            // borrowed
  ChannelGrid* _cutoff_grid;  // owned; the cutoff search grid
  Channel* _ch;               // owned; the current channel
  std::vector<IPos> _wet_cells;    // nodes under the channel at the last refresh
  std::vector<double> _wet_levels; // per wet cell, the channel elevation there (variable grain)
  std::vector<int> _wet_sides;     // per wet cell, its side of the centerline (variable grain)
  std::vector<Flow> _wet_flows;    // per wet cell, the flow there (variable grain)
  // Whether the last refresh took the wet cells' levels, sides and flows (it ran with variable
  // grain size): the three lists then hold one entry per wet cell, otherwise none.
  bool _wet_graded;
  bool _not_filling;          // false while a turbidite channel fill is under way
  int _nb_cutoff;             // counted meander cutoffs
  int _nb_chute_cutoff;       // chute cutoffs
  int _nb_avulsion;           // avulsions, regional and local
  int _nb_cutoff_avuls;       // counted cutoffs since the last avulsion
  int _nb_cutoff_sum;         // counted cutoffs up to the last avulsion
  TauCutStats _tau_cut;       // channel statistics at the first counted cutoff
  std::array<double, 13> _scale_base;  // bases of the scaled keys, in scaled_keys order
  // The local avulsion's draws.
  UniformDistributionGenerator _u01_1;
  UniformDistributionGenerator _u10_15;
  UniformDistributionGenerator _u1_13;
  UniformDistributionGenerator _u3_4;
  UniformDistributionGenerator _u05_15;
  UniformDistributionGenerator _u01_2;
  UniformDistributionGenerator _u01_3;
  UniformDistributionGenerator _u01_4;
  GaussianDistributionGenerator _gauss;  // the overbank extension's draws
  UniformDistributionGenerator* _uniform;  // borrowed; the driver's shared generator on [0, 1]
  Grid2D<AggradInfo>* _amap;  // the aggradation map of an overbank event: _flood_map while a
                              // flood runs, null otherwise; never owned
  int _imax;                  // last column index of the aggradation map being computed
  int _jmax;                  // last row index of the aggradation map being computed
  EntryPoints _entry_points;  // candidate entry nodes of a new channel
  Channel* _fill_channel;     // owned; the migrating copy during a turbidite channel fill
  double _filled_thickness;   // thickness filled so far during a channel fill (m)
  iParameters* _params;       // borrowed
  iTracer const* _tracer;     // borrowed; the calculator's
  MeanderCalculator const* _calc;  // borrowed
  SeedGenerator* _seeds;      // borrowed; the stream of every draw
  MassBalance* _mb;           // borrowed

  // Scratch, not state: reused from call to call (capacity kept), never copied.
  Domain::SteepestPath _path;                     // the nodes of a steepest search
  std::vector<CutOff> _cutoffs;                   // the cutoffs of check_intersections
  // What the wet cells were computed from (without variable grain size): the half-width, then
  // per point x, y and the unit normal's components; empty when unknown.
  std::vector<double> _footprint_key;
  // The footprint of the channel's last point bars (update_domain), until the follow-up makes it
  // the wet cells.
  Channel::Footprint _footprint;
  std::unique_ptr<Grid2D<ChannelPoint*>> _route;  // the route grid (route_grid)

private:
  // The nine generators at their ranges on _seeds.
  void make_generators();
  // Empties the four wet-cell lists (capacity kept); the cells are no longer graded.
  void clear_wet_cells();
  // collect_wet_cells with the cells' levels, sides and flows taken (graded) or not, whatever the
  // switch says.
  void collect_wet_cells(bool graded);
  // The wet cells (and their values, with variable grain size) from _footprint, which
  // update_domain has just found with the channel as it is: what collect_wet_cells would give,
  // without a second search. _footprint's cells are taken.
  void install_footprint();
  // Whether the channel's half-width, plan positions and normals are exactly _footprint_key.
  bool footprint_unchanged() const;
  // _footprint_key from the channel.
  void record_footprint();
};
