#pragma once
// Well: a conditioning well, the column of described facies intervals (bricks) that the
// simulation must reproduce in the deposit pillar of the grid node where the well stands.
//
// Owns its bricks and column (WellUnitCollection), its honouring state and its child wells (the
// further vertical pieces of a deviated well, deleted with it). Borrows, never deletes: the
// parameter set and the tracer of the simulation, its parent (null for a top-level well) and its
// nearest channel point (null when none). The pillar that refers to the well borrows it too.
//
// Honouring. The well is honoured from the bottom up. The active brick is the lowest brick not
// yet honoured (its index, 0-based; equal to the number of bricks once the well is completely
// honoured) and the active level the elevation up to which the well counts as honoured. The
// pillar reports every deposit that makes units (deposit), every erosion from its top
// (erode_down_to) and from its base (erode_up_to); the well then moves its active level and its
// active brick. Invariants: while not completely honoured, botab and topab are the bottom and top
// of the active brick and the active level lies in [botab, topab]; once completely honoured, all
// three equal the top of the last brick.
//
// Quantities (all elevations in m, relative to the well's reference elevation, which is the
// domain's): bottom, top (_zbot, _ztop), active level, botab, topab, zdom (the top of the well's
// pillar as last reported by a deposit or an erosion); thicknesses in m; the grid node holds the
// 1-based column and row of the well's pillar as reals (set by the domain).
//
// Natures. For honouring a brick counts as a facies called its nature: its own facies, the
// neutral facies (id 0: nothing to impose) or the thin-sand facies (CSI, grain class 11). Facies
// ids fall into three natures, as the facies catalogue's traits table gives them: Erodable (ids 1, 2, 3, 9, 10, the channel facies), Non-Erodable
// (4 to 8 and 11 to 13, the fine and overbank facies) and Neutral (0); ids 14 and 15 belong to
// none. Sand ids are 1 to 4.
//
// Two generations of rules. Every honouring operation asks the parameter set's usingCondNewAlgo
// anew: true selects the current rules, false hands over at once to the earlier form (the
// operations named *_old). usingTurbi selects the turbidite remainder of case G3.
//
// Channel settings: seven reals that the simulator's well configuration writes at each sequence
// (all seven, into the well and its children) and the channel's well update writes in part (four,
// into each well it lists). Until then they hold what the parameter set gives (flow direction
// along x), and a child well starts with its parent's: no setting is ever read unset.
//
// Messages go through the tracer: the honouring cases as debug messages of the conditioning
// category ("Well <name>: ..."), composed only when that category and the debug level are on;
// "Well <name>: Completely honored!" and "Well <name>: Reactivated!" (earlier rules: "Well <name>
// completely honored", "Well <name> reactivated") at level Info for a top-level well.
//
// Failures throw the kernel's invariant text, naming src/kernel/Well.cpp whichever of the class's
// files holds the check, with the line fixed where given (the state changes made before the
// throw stay):
//   "th > 0." (src/kernel/Well.cpp, line 114)   a deposit of zero, negative or NaN thickness;
//   "(wd > 0. && _wet) || !_wet" (lines 115, 374, 495)   a wet well reported without water;
//   "tmpb->nature() == facies" (line 233)   a channel deposit whose pillar's top unit is not of
//                                           the deposited facies id;
//   "false" (line 342)   an active brick of no nature (id 14 or 15), after the fatal message
//                        "Active brick is not Erodable, Non-Erodable or Neutral!! (<id>)";
//   "false" (line 336)   a deposit of no nature (id 14 or 15) on a channel brick, after the fatal
//                        message "Deposited brick is not Erodable, Non-Erodable or Neutral!!
//                        (<id>)";
//   "_al >= _botab || _al <= _topab" (lines 2219, 2274, 2315, 2321)   an active level that is not
//                        a number in a deposit under the earlier rules;
//   "params != nullptr"   a well constructed without a parameter set;
//   "child != nullptr && child->_parent == this"   add_child given no well or a child of another
//                        well;
//   "_parent == nullptr"   add_child called on a child well.
//
// Binary record (binary_output / binary_input), host byte order, no padding:
//   file:    n = 1 + number of child wells (signed 32-bit), then n well records: the well, then
//            its children in list order;
//   record:  L (signed 32-bit), the L bytes of the name (no terminator); x, y of the domain-frame
//            location; x, y of the geographic location; active level; botab; zdom (64-bit reals);
//            the wet flag (one byte, 0 or 1); then the column (WellUnitCollection: reference
//            elevation, bottom, top, k, k bricks of 13 bytes). 89 + L + 13k bytes.
// Not stored: topab and the active brick (found again from botab), the upper limit, the grid node,
// parent, channel point, the neutral and thin-sand facies and the channel settings.

#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "Facies.hpp"
#include "Point2D.hpp"
#include "QvTypes.hpp"
#include "TraceMessage.hpp"
#include "WellUnitCollection.hpp"

class ChannelPoint;
class DepositionSet;
class DepositionUnitCollection;
class OutDataFile;
class Point3D;
class WellStat;
class iParameters;
class iTracer;
// Loading a well (WellLoading.cpp).
class Core;
class InDataFile;
class QuorColormap;
class UserClassList;
class iDomain;

class Well : public WellUnitCollection {
public:
  // The seven channel settings, in their order.
  struct ChannelSettings {
    double max_depth;    // H, channel maximum depth (m, > 0): CHNL_MAX_DEPTH
    double width;        // W, channel width (m, > 0): CHNL_WIDTH
    double levee_width;  // levee width in channel widths: AG_LV_WIDTH
    double flow_cos;     // the domain's flow direction in the relative frame: cosine,
    double flow_sin;     //   and sine
    double closure;      // closure thickness (m): COND_WELL_CLOSURE when COND_WELL_CLOSURE_ON,
                         //   else -1; not positive: no closure rule
    double influence;    // D, influence distance (m): well influence factor × CHNL_WIDTH
  };

  // Nature of a facies id for honouring (the facies catalogue's traits table holds it).
  using Nature = FaciesNature;

  // Largest number of well records (the well and its children) a file may announce: beyond any
  // deviated well (one child per grid cell crossed), far below a harmful allocation.
  static constexpr std::int32_t max_record_wells = 1 << 16;
  // Longest name a record may announce (bytes).
  static constexpr std::int32_t max_record_name = 1 << 12;
  // Bytes of a record without its name and bricks.
  static constexpr int record_fixed_bytes = 89;

  // Fractions of the channel maximum depth H: a channel whose top is at z reaches down to
  // z − 0.98 H, so everything below that counts as honoured (case D); the earlier rules take
  // 0.8 H below the water top.
  static constexpr double near_bottom_fraction = 0.98;
  static constexpr double near_bottom_fraction_old = 0.8;
  // Fine share of the pillar above the active level beyond which a channel deposit does not
  // honour a channel brick (case G0).
  static constexpr double fine_proportion_limit = 0.2;
  // Fine share of the well up to a fine deposit at or beyond which the channel brick is given up
  // for the fine bricks above it (case H3).
  static constexpr double fine_share_limit = 0.5;
  // Rest of a channel brick (m) that counts as honoured once a channel deposit leaves less of it
  // (case G3; times QV_TURBI_SCALE_FACTOR in the turbidite system), and in the earlier rules the
  // rest of a brick that counts as honoured when the deposit matches it.
  static constexpr double remainder_honoured = 0.1;
  // Grain size of the thin-sand facies (normalised; class 11).
  static constexpr double thin_sand_granulo = 0.75;

  // A well at elevation 0 (bottom, top, reference 0, no upper limit, locations (0, 0)), no
  // bricks, named "Unknown", active level, botab, topab and zdom 0, active brick 0, grid node
  // (0, 0), no children, the given parent, no channel point, not wet. Settings: the parent's for
  // a child, else settings_from(*params, 1, 0). Throws "params != nullptr" without a parameter
  // set; the tracer may be null (no messages).
  Well(iParameters const* params, iTracer const* tracer, Well* parent);
  Well(Well const&) = delete;
  Well& operator=(Well const&) = delete;
  // Deletes the child wells (each unlinking its own channel point). The channel point linked to
  // this well, when it still names the well, is unlinked (ChannelPoint::drop_well: no well,
  // status 0, factor 1) so that it never reads a destroyed well; the parent, parameters and
  // tracer are not touched.
  ~Well() override;

  // The settings the simulator's well configuration writes, from params, with the flow direction
  // given (cosine, sine).
  static ChannelSettings settings_from(iParameters const& params, double flow_cos,
                                       double flow_sin);

  // Stores the geographic (geo) and domain-frame (rel) locations (m), makes the first brick
  // active with botab = bottom, topab = bottom + its thickness and the active level at the
  // bottom, and traces "Init well <name> al : ..." (conditioning debug). A well without bricks
  // has nothing to honour: false, with the error "Well <name> has no bricks to honour", and the
  // well is left unchanged.
  bool init(Point2D const& geo, Point2D const& rel);

  // Makes this well a copy of other (for a duplicated simulation): column, bricks, honouring
  // state, name, grid node, facies, wet flag, the channel settings other took last (not those
  // the parameters give now), and copies of other's child wells (each built on this well's
  // parameters and tracer with this well as parent, with its model's settings). Parent and
  // channel point become null (a point that still named this well, or one of its former
  // children, is unlinked as on destruction); parameters and tracer stay this well's (the
  // children take them too). Copying a well onto itself changes nothing.
  void resetFrom(Well const& other);

  // --- State -------------------------------------------------------------------------------

  std::string const& name() const { return _name; }
  void name(std::string const& n) { _name = n; }
  // Empty when name can name the well's file (the name followed by ".dat" in a folder); otherwise
  // why not: an empty name, a path separator ("/" or "\"), ".." or a control character would
  // write outside the folder or break the list of wells; "simu" would write over the simulation
  // block simu.dat of a simulation directory.
  static std::string file_name_problem(std::string const& name);

  Point2D const& grid_node() const { return _grid_node; }
  void grid_node(Point2D const& node) { _grid_node = node; }
  Well* parent() const { return _parent; }
  iParameters const* params() const { return _params; }
  iTracer const* tracer() const { return _tracer; }

  // Wet flag: true while the well's pillar has a non-zero water depth (the pillar sets it).
  bool wet() const { return _wet; }
  void wet(bool w) { _wet = w; }

  // The nearest channel point (null when none); set by channel_point(cp) below.
  ChannelPoint* channel_point() const { return _channel_point; }

  double al() const { return _al; }
  double botab() const { return _botab; }
  double topab() const { return _topab; }
  double zdom() const { return _zdom; }
  // Index of the active brick; the number of bricks once the well is completely honoured.
  std::size_t active_brick() const { return _ab; }
  bool completely_honored() const { return _ab >= _bricks.size(); }

  // What the pillar's reports move (deposit, erode_down_to, erode_up_to, the wet flag): the
  // active level, the active brick with its bottom and top, the pillar's top as last reported and
  // the wet flag. Taken and put back as a whole, so that a pillar put back as it was (an install
  // of a channel that failed) leaves its well as it was too; the bricks, the children and the
  // channel link are not in it.
  struct Honouring {
    double al;
    std::size_t ab;
    double botab;
    double topab;
    double zdom;
    bool wet;
  };
  Honouring honouring() const { return Honouring{_al, _ab, _botab, _topab, _zdom, _wet}; }
  void honouring(Honouring const& h)
  {
    _al = h.al;
    _ab = h.ab;
    _botab = h.botab;
    _topab = h.topab;
    _zdom = h.zdom;
    _wet = h.wet;
  }

  Facies const& neutral_facies() const { return _neutral; }
  Facies const& thin_sand_facies() const { return _thin_sand; }

  ChannelSettings const& channel_settings() const { return _settings; }
  // All seven, into this well and each of its children.
  void channel_settings(ChannelSettings const& settings);
  // The channel's update: maximum depth, width, levee width and influence distance, into this well
  // only (the channel lists the children itself).
  void channel_update(double max_depth, double width, double levee_width, double influence);

  // --- Child wells ---------------------------------------------------------------------------

  std::vector<std::unique_ptr<Well>> const& children() const { return _children; }
  std::size_t children_count() const { return _children.size(); }
  // Appends child (built with this well as parent) and returns it. Child wells hold no children:
  // called on a child it throws "_parent == nullptr"; no well or a child of another well throws
  // "child != nullptr && child->_parent == this" (nothing is appended).
  Well* add_child(std::unique_ptr<Well> child);

  // --- Loading (WellLoading.cpp) -------------------------------------------------------------
  // A well enters a simulation as a core (geographic head and samples, top first), read from a
  // well file or given. Loading puts it on the domain's grid: the core is cut into vertical
  // pieces, one per grid node whose cell its trajectory crosses (Core::split); the first piece
  // becomes the well, named name, every further piece k (1, 2, ...) one of its child wells, named
  // name_k, in the order of the split. Each well: reference elevation = the domain's
  // (getZrefGeo), bottom and top = its piece's bottom and head elevations minus it (m, relative),
  // bricks from the piece's samples (deposit_facies; like neighbours of the first piece merged
  // first, Core::concatenate with COMP_ALL), locations = the piece's head location (geographic)
  // and the same point in the domain frame, then init (first brick active). With the conditioning
  // category on, the debug message "Well <name_k> loaded with <n> deposition units [<bottom>,
  // <top>] (Height = <top − bottom>)." Grid node, upper limit, wet flag and channel settings come
  // later, from the domain and the simulator. The caller owns the result, which owns its child
  // wells.
  //
  // Null, after an error message (TL_ERROR; the reason of a refused split or read on a
  // continuation line), and nothing made, when:
  //   - the name cannot name the well's file (file_name_problem): "Cannot load well: <problem>";
  //   - the head's nearest node is not a node of the grid: "Well <name> head at [<x> <y> <z>]m is
  //     not inside the grid!";
  //   - the core has no sample: "Well <name> has no bricks to honour";
  //   - the core cannot be cut over the grid: "Cannot split deviated well <name>!", then the
  //     split's reason.
  // A well loaded from a core none of whose samples has a facies that honouring imposes (a
  // channel or a fine deposit: only undefined samples, as an LAS log or a well of user codes
  // gives without user facies classes) is loaded all the same, with the warning "Well <name>
  // holds no sample of a defined facies: it imposes no facies, but it still changes the run (the
  // random draws it takes move every later event, and the conditioning keeps the channel from
  // cutting into it)". Such a well is honoured as the pile grows over it, and it still acts: the
  // domain draws its weight (one uniform draw) at every pseudo-topography, whatever
  // COND_AV_WELLS; with COND_AV_WELLS its undefined bricks are avoided as any non-channel brick
  // (correct_avl -2 within the avoidance) and block aggradation while the well is wet; with
  // COND_MIG_WELLS_FACTOR a channel about to cut them stops (correct_mig 0), a wet well gives 2.
  // domain must not be null ("domain != nullptr" otherwise).
  static std::unique_ptr<Well> load(iParameters const* params, iTracer const* tracer,
                                    std::string const& name, Core const& core,
                                    iDomain const* domain);
  // Reads the well file (TVK or LAS, Core::read with no trajectory: an LAS log is a vertical hole
  // under the geographic origin, elevations the negated depths), relabels its samples by classes
  // (apply_user_class_list), then loads the core as above. A file that cannot be read: "Error
  // when reading well file <file>", then the reader's reason; null. The name is checked first.
  static std::unique_ptr<Well> load(iParameters const* params, iTracer const* tracer,
                                    std::string const& name, std::string const& file,
                                    UserClassList const& classes, iDomain const* domain);
  // Replaces the bricks by one per sample of core, bottom sample first: the sample's facies id
  // with the default grain class of that facies, its height (m) as thickness and its age as
  // iteration. Bottom, top and the active brick are not touched.
  void deposit_facies(Core const& core);
  // Relabels every sample of core by the type of classes: standard: attribute = the brief code of
  // its facies, no code, value 1e30; discrete: facies and attribute = the facies and name the
  // classes give its code, value 1e30; continuous: the same from its value, no code; undefined:
  // nothing changes. The tracer is not used.
  static void apply_user_class_list(UserClassList const& classes, iTracer const* tracer,
                                    Core& core);
  // Derives user classes from the attribute column of a keyword well file and puts them into
  // classes: taken whole when classes is undefined, merged otherwise (UserClassList::merge).
  // Standard files (FACIES_COLUMN, or STANDARD_FACIES 1) need no class, each row's id must be 0
  // to 13; discrete files (DISCRETE_ATTRIBUTE 1) give a class per attribute text (facies 0, the
  // colour of entry 0 of colors, which must hold one); continuous files one class "total" over
  // the range of the values. False, with the reason in classes._last_error and the classes
  // otherwise unchanged: "Error when parsing ATTRIBUTE_COLUMN keyword in file <file>", "Error when
  // parsing DISCRETE_ATTRIBUTE or STANDARD_FACIES keyword in file <file>", "Error when parsing
  // input file. Ascii section was not found in file <file>", row errors "Error when reading well
  // in file <file>" with "Facies is not an integer", "Unknown facies id:" (and the list of the
  // facies), "Attribute is empty" or (two blanks before the file name) "Value is not a number",
  // and the row; a refused class or merge. colors must not be null ("colors != nullptr"). A
  // fault of the file (InDataFile.hpp) follows the message as ": <fault>"; rows cut short by one
  // fail with "Error when reading well in file <file>: <fault>".
  static bool build_user_class_list(InDataFile& file, UserClassList& classes,
                                    QuorColormap const* colors);

  // --- Natures -------------------------------------------------------------------------------

  // The nature of the id (low 4 bits): Facies::traits(id).nature.
  static Nature nature_of(unsigned char id);

  // The facies the brick at index `brick` counts as (a reference to the brick's own facies or to
  // the well's neutral or thin-sand facies). Past the last brick: the neutral facies.
  //  1. Closure (only with a positive closure thickness c): a brick that is not sand, not the
  //     first, with thickness t < c, is neutral when the run of non-sand bricks around it (up to
  //     the first sand brick above, which must exist, and down to the first sand brick below)
  //     is thinner than c: a thin fine gap between sand bodies is not imposed.
  //  2. Thin sand: an Erodable brick thinner than h = H / 2 whose package (the adjacent Erodable
  //     and neutral bricks above and below) is thinner than h is thin sand, unless the package
  //     reaches down to the first brick or its downward scan stops on it.
  //  3. Otherwise the brick's own facies.
  // With usingCondNewAlgo false: nature_old.
  Facies const& nature(std::size_t brick) const;
  Facies const& ab_nature() const { return nature(_ab); }
  bool ab_neutral() const { return ab_nature().family() == FACIES_UDF_ID; }

  // --- Honouring (current rules) -------------------------------------------------------------

  // The pillar received a deposit of facies, thickness th (m, > 0) and bottom zdep (its top
  // zdep + th is the pillar's new top), under water depth wd (m); pillar is the well's pillar.
  void deposit(Facies const& facies, double th, double zdep, double wd,
               DepositionSet const& pillar);
  // The pillar was eroded from its top down to z, its new top; water depth wd.
  void erode_down_to(double z, double wd, DepositionSet const& pillar);
  // The pillar was eroded from its base up to z, its new bottom; water depth wd.
  void erode_up_to(double z, double wd);

  // The active brick is honoured: active level = topab, the next brick becomes active. True when
  // there is none (completely honoured, then botab = topab = the top of the last brick).
  // nature_out, when given, receives the nature of the new active brick.
  bool next_ab(Facies* nature_out);
  // The brick below becomes active again (active level = botab first). True when no step was
  // possible (the active brick was the first one; the level is then the bottom).
  bool prev_ab(Facies* nature_out);
  // Moves the active level to z, stepping bricks; true when the top or the bottom of the well
  // stopped it (the level is then left where next_ab or prev_ab put it).
  bool set_al(double z, Facies* nature_out);

  // --- Honouring (earlier rules) ---------------------------------------------------------------

  void deposit_old(Facies const& facies, double th, double zdep, double wd);
  void erode_down_to_old(double z);
  void erode_up_to_old(double z);
  // As next_ab and prev_ab without moving the active level.
  bool next_ab_old(Facies* nature_out);
  bool prev_ab_old(Facies* nature_out);
  // Completely honoured or past the last brick: neutral; then the closure rule; then thin sand
  // for an Erodable brick whose adjacent Erodable bricks (neutral ones do not join) make less
  // than H / 2, wherever the package lies; else the brick's own facies.
  Facies const& nature_old(std::size_t brick) const;
  // True when a deposit of `deposited` does not honour a brick of nature brick_nature: false for
  // the same id, a neutral brick, two Erodable ids or two ids in 4 to 7.
  bool different_old(Facies const& brick_nature, Facies const& deposited) const;
  // bottom = z − H, near_bottom = z − 0.8 H; returns near_bottom.
  double channel_bottom_old(double const& z, double& bottom, double& near_bottom) const;

  // --- Conditioning of migration and avulsions (Well.cpp, WellConditioning.cpp) ---------------
  //
  // Beyond honouring its pillar the well steers the channel: it draws it towards the places where
  // its bricks still need channel deposits and keeps it away from those where they must not be
  // eroded. The queries read the bricks, bottom and top, the active level and brick, botab, zdom,
  // the wet flag, the channel point, the children, the parameter set (usingCondMigWells,
  // usingCondAvWells, usingCondNewAlgo, usingTurbi, asked anew on each call) and six settings
  // (not the closure): H, W, L = levee width × W, the flow direction (cos θ, sin θ) and D.
  //
  // A point p = (x, y, z): x, y in the domain frame (m), z relative to the reference elevation.
  // Its offset (dx, dy) from the well's domain-frame location gives
  //   along = cos θ·dx + sin θ·dy,   across = cos θ·dy − sin θ·dx (> 0 left of the flow),
  //   dc = √(along² + across²) (the horizontal distance),   da = √(along² + 4·across²).
  // The rules group the id of the active brick's nature: channel (1, 2, 3, 9, 10), fine (8, 11,
  // 12, 13), levee (4 to 7; a thin-sand package counts here) and the rest (0, 14, 15). In the
  // turbidite system the gap thresholds are multiplied by QV_TURBI_SCALE_FACTOR.
  //
  // A well without bricks has nothing to condition: factor 1, correction 0, flags at their
  // start values, no avoidance. Nothing here traces.
  // Failures (the invariant text, file src/kernel/Well.cpp, the line of the check; nothing is
  // changed):
  //   "_al >= _botab || _al <= _topab"   correct_mig, correct_avl (current rules) on an active
  //                                      level that is not a number;
  //   "lim1<=lim2"                       repulsion_factor, attraction_factor with lim1 > lim2 (or
  //                                      a NaN limit).

  // Migration factor of a channel point at p, in [0, 2]: 1 neutral, below 1 slows the point's
  // migration (0 stops it), above 1 speeds it up. 1 when usingCondMigWells is false; the earlier
  // rules when usingCondNewAlgo is false. Current rules: 1 for a point below the well's bottom,
  // for a completely honoured well below the point's channel bottom z − H, or with the nearer
  // bank (d = dc − W / 2, m, negative inside the channel) farther than D; a wet well not
  // completely honoured: 1 on a channel brick, 2 otherwise; fine: 0 up to 2W from the bank,
  // rising to 1 at 6W; levee: 0 up to 1.5W, 1 from 2.5W, then 1 + a rise from 0.75L to L, 2 up to
  // D; the rest: 0 when the channel would cut the first non-channel brick below the active level
  // (avoidance above √2·d), else 1 for a completely honoured well or a neutral brick, else 2 to 1
  // for a gap g from 0.1 to 0.2 m up to the next non-channel brick (g < 0.2 m, 2.8 m turbidite),
  // else by q = (z − al) / H: 1 up to 0.735, 2 from 0.98, linear between.
  double correct_mig(Point3D const& p) const;
  // The earlier rules (not switched by usingCondMigWells): no wet rule; avoidance against dc with
  // the near bottom 0.8 H; 0.5 for a mud plug brick within W / 2; gap ramp below 0.2 m in both
  // systems, then 1 up to q = 0.6, 2 above 0.8, linear between.
  double correct_mig_old(Point3D const& p) const;

  // Links the well to its nearest channel point cp (null: the well forgets its point; cp is not
  // told). Stores cp, the factor f = correct_mig at cp on cp, the status (1 when f > 1, 2 when
  // f < 1, 0 otherwise) and links cp to this well (ChannelPoint::well: a well cp held before
  // forgets it). A neutral factor keeps the link under the current rules; under the earlier rules
  // (usingCondNewAlgo false, or channel_point_old) it unlinks cp and the well's point becomes null.
  void channel_point(ChannelPoint* cp);
  void channel_point_old(ChannelPoint* cp);
  // Forgets cp when it is the well's channel point (a channel point being destroyed); reads and
  // tells nothing else.
  void drop_channel_point(ChannelPoint const* cp)
  {
    if (_channel_point == cp) _channel_point = nullptr;
  }
  // Names cp as the nearest channel point and nothing more: no factor or status is recomputed
  // and cp is not told (a duplicated simulation restoring the links of its source, point side
  // included, as they were).
  void link_channel_point(ChannelPoint* cp) { _channel_point = cp; }

  // Pseudo-topography correction at the horizontal position of p (p's z is not used; the well's
  // zdom is): positive draws an avulsion path towards the well, negative pushes it away; in
  // [−2, 1]. Sets the flags given (each may be null): aggrade false when the well forbids
  // aggradation, loc / reg true when it asks for a local / regional avulsion (start values true,
  // false, false). 0 with those start values when usingCondAvWells is false; the earlier rules
  // when usingCondNewAlgo is false (aggrade stays true). Current rules: 0 when zdom is below the
  // well's bottom or a completely honoured well lies below zdom − H; a wet well on a non-channel
  // brick forbids aggradation; fine: −gauss_cov(da, 11W); levee: 0.1·gauss_cov(da, 12W) −
  // 1.1·gauss_cov(da, 4W); the rest: −2 when the avoidance exceeds dc, 0 for a completely
  // honoured well or a neutral brick; with q = (zdom − al) / H and g the gap up: q > 0.9555 or
  // g < 0.05 m (0.7 m turbidite) forbids aggradation and asks for a local avulsion when the well's
  // channel point lies closer than D (or there is none), a regional one otherwise; q > 0.8575 or
  // g < 0.1 m (1.4 m turbidite): a sinuous trough of depth 1 through the well swinging up to 2W
  // left over a wavelength of 20W; q > 0.735: a straight trough 0.5·q deep; else 0.
  double correct_avl(Point3D const& p, bool* loc, bool* reg, bool* aggrade) const;
  // The earlier rules: flags start false, reg is never set, loc when g < 0 or q > 1; −2 when the
  // avoidance (near bottom 0.8 H) exceeds dc; troughs for g < 0.1 or q > 0.8 (sinuous) and
  // q > 0.7 (straight).
  double correct_avl_old(Point3D const& p, bool* loc, bool* reg) const;

  // correct_avl at the well's own position (domain-frame location, zdom), then at each child well
  // in order at its own, until one answers: the reg flag, the loc flag, and an aggrade flag that
  // is false (block_aggradation; false under the earlier rules).
  bool want_reg_avulsion() const;
  bool want_loc_avulsion() const;
  bool block_aggradation() const;
  bool block_aggradation_old() const { return false; }
  // The aggrade, reg and loc flags at the well alone.
  bool aggrade_ok() const;
  bool reg_avulsion() const;
  bool loc_avulsion() const;

  // Building blocks (elevations m, relative):
  // bottom = z − H, near_bottom = z − 0.98 H; returns near_bottom.
  double channel_bottom(double z, double& bottom, double& near_bottom) const;
  // along, across, |along|, |across|, dc, da of the horizontal point p (above).
  void distance(Point2D const& p, double& along, double& across, double& abs_along,
                double& abs_across, double& dc, double& da) const;
  // 0 when x < lim1, 1 when x > lim2, (x − lim1) / (lim2 − lim1) between; lim1 ≤ lim2, else the
  // invariant "lim1<=lim2" (lim1 = lim2 is a step at lim1). attraction_factor: 1 + that.
  static double repulsion_factor(double x, double lim1, double lim2);
  static double attraction_factor(double x, double lim1, double lim2);
  // Half-width (m, 0 to W / 2) at which a channel whose top is at z, reaching down to z_low, cuts
  // into the first non-channel brick below the active level: walking down from the active brick
  // (the last one when completely honoured) through channel bricks while their bottom is above
  // z_low, a non-channel brick with top t gives (W / 2)·√(1 − c), c = max(0, (z − t) / H) < 1;
  // 0 when c ≥ 1, when only channel bricks were met, or when the active level is not above z_low.
  double avoidance(double z_low, double z) const;
  // Height from z up to the base of the first brick with no channel nature, from the active brick
  // up, when that base lies below z + H / 2 (negative when below z); 2H otherwise, when the well
  // is completely honoured or its active level is not above z_bottom.
  double gap_up(double z_bottom, double z) const;
  // (z − active level) / H.
  double above_active_level(double z) const;
  // exp(−(1.73·d / range)²): 1 at d = 0, e^−1 at d = range / 1.73.
  static double gauss_cov(double d, double range);

  // --- Conditioning statistics (WellStatistics.cpp) --------------------------------------------

  // Compares the well with its pillar up to the active level: fills stat (name and locations from
  // the well; Bottom and Top always, geographic; when the two columns overlap below the active
  // level, the lengths where the facies of the well, of the pillar and of both are defined (m) and
  // the proportions of the categories in each row), adds the raw sums of columns 0 to 8 to
  // global and returns the matched length (m) in matched. When there is nothing to compare (no
  // unit, no brick, no overlap, the active level below both) stat holds only its name, locations,
  // Bottom and Top, global is unchanged and matched is 0; the reason is a conditioning debug
  // message. Throws "len >= 0." (src/kernel/Well.cpp) should an overlap come out
  // negative, which the walk rules out.
  void compute_cond_statistics(DepositionUnitCollection const& pillar, WellStat& stat,
                               WellStat& global, double& matched) const;
  // True when the ids are equal, both are sand (1 to 4) or both lie in 5 to 7 (CCh, CSII, LV).
  static bool equivalent_for_stat(Facies const& a, Facies const& b);
  // Writes the text block of one record: a header row (the well's name, location and node, or
  // "Global" for the global record; the column titles, "Channel Fill" and "Pelagic" in the
  // turbidite system), the rows Data, Simu and Matching with three decimals, an empty line. Cells
  // are right-aligned in their field, followed by a blank, separated by ", ". Values in fixed
  // notation with three decimals; the location and node in the stream's default format (6
  // significant digits, real_with_digits).
  // out's own format is not changed; a failed stream stays failed.
  static void save_cond_statistics(iParameters const& params, OutDataFile& out,
                                   WellStat const& stat);

private:
  // The walk of compute_cond_statistics over the bricks and the pillar's units, both from their
  // bottom: books every overlap below the active level into stat's raw category sums and its
  // length column. False, with its reason as a conditioning debug message and stat untouched,
  // when the two columns do not overlap below the active level. Both columns hold a layer.
  bool walk_cond_statistics(DepositionUnitCollection const& pillar, WellStat& stat) const;

  // What every rule set of the migration factor and of the correction measures first, for a
  // channel whose top is at z (m, relative) and a horizontal point p: the channel bottom zb and
  // near-bottom height at z (current or earlier rules), whether the well is completely honoured,
  // p's offsets from the well (along, across, their absolute values, dc, da, m) and d = dc − W/2,
  // the distance from the well to the nearer bank of a channel centred on p (m).
  struct Reach {
    double z, zb, near_bottom;
    double along, across, abs_along, abs_across, dc, da, d;
    bool honored;
  };
  // Fills r; false when the well has nothing to say at z (no bricks, z below the well's bottom, a
  // completely honoured well below the channel bottom zb), where the factor is the neutral 1 and
  // the correction 0 whatever the rules.
  bool reach(Point2D const& p, double z, bool old_rules, Reach& r) const;
  // reach at p's own elevation, and false too when the nearer bank lies beyond the influence
  // distance.
  bool mig_reach(Point3D const& p, bool old_rules, Reach& r) const;
  // The current rules of correct_mig and correct_avl after their switches and invariant.
  double mig_factor(Point3D const& p) const;
  double avl_correction(Point3D const& p, bool* loc, bool* reg, bool* aggrade) const;

public:

  // --- Text and record -----------------------------------------------------------------------

  // Multi-line description: bottom, top, wet flag (0 or 1), domain elevation; "Well honored" when
  // completely honoured; otherwise the active level, botab and, at level 0 or less, the active
  // brick (bounds, thickness, facies), at level 1 or more every brick with the active one marked
  // "<<<". Numbers in the stream's default format.
  std::string debug(int level) const;

  // Writes the file (see above); returns os.
  std::ostream& binary_output(std::ostream& os) const;
  // Writes one well record; returns os.
  std::ostream& binary_output_well(std::ostream& os) const;

  // Reads a whole file into this freshly constructed well (children held before are deleted) and
  // creates its child wells. True when every announced record was read. False, with the reason
  // in message and the stream's fail state set, on a count below 1, above max_record_wells or
  // beyond what the stream can hold (nothing is then read or traced), on a record that fails
  // (binary_input_well) and on fewer child records than announced; these are traced as the error
  // "Binary well file format not correct for well <name>" with the reason on a continuation line.
  // A failed child is deleted; the children read before it stay.
  bool binary_input(std::istream& is, std::string& message);
  bool binary_input(std::istream& is)
  {
    std::string ignored;
    return binary_input(is, ignored);
  }
  // Reads one record into this well and finds its active brick again: the first brick whose
  // bottom lies within QV_EPSILON of the stored botab (topab its top), or, when the stored botab
  // is the top of the last brick, completely honoured. False, with the reason in message and the
  // stream's fail state set, on: a record cut short; a name length below 0, above
  // max_record_name or beyond the bytes left; a name that cannot name a file
  // (file_name_problem); a location, level or elevation that is not finite; a wet byte other than
  // 0 or 1; a column refused by WellUnitCollection::binary_input; no bricks; a stored botab that
  // is neither a brick bottom nor the top of the last brick; an active level outside its brick,
  // also traced as the error "Well <name>: well::binary_input_well(): active level <al> out of
  // active brick [<botab>,<topab>]". The fields read before a failure stay.
  bool binary_input_well(std::istream& is, std::string& message);
  bool binary_input_well(std::istream& is)
  {
    std::string ignored;
    return binary_input_well(is, ignored);
  }

private:
  // The active brick of a record found again from its stored botab: walking up from the bottom
  // brick, k the first brick whose bottom lies within QV_EPSILON of botab and bottom that bottom
  // (m, relative); when none does, k = the number of bricks and bottom the top of the last brick,
  // true when botab is that top (completely honoured), false when it is neither.
  bool find_active_brick(std::size_t& k, double& bottom) const;

  // The file every invariant text of the class names, whichever of its topic files holds the
  // check; then the wet-flag expression and the lines of the messages whose line is fixed.
  static constexpr char invariant_file[] = "src/kernel/Well.cpp";
  static constexpr char wet_text[] = "(wd > 0. && _wet) || !_wet";
  enum InvariantLine : int {
    line_th = 114,                 // deposit: "th > 0."
    line_wet_deposit = 115,        // deposit: wet flag without water
    line_top_unit = 233,           // deposit, case G0: "tmpb->nature() == facies"
    line_deposited_nature = 336,   // deposit: a deposit of no nature on a channel brick
    line_active_nature = 342,      // deposit: an active brick of no nature
    line_wet_erode_down = 374,     // erode_down_to: wet flag without water
    line_wet_erode_up = 495,       // erode_up_to: wet flag without water
    line_old_climb = 2219,         // deposit_old: the active level in its brick, four checks
    line_old_through = 2274,
    line_old_level = 2315,
    line_old_rest = 2321
  };

  // --- Nature rules (WellNature.cpp) -----------------------------------------------------------
  bool closure_gap(std::size_t brick) const;
  bool thin_sand_package(std::size_t brick) const;
  bool thin_sand_package_old(std::size_t brick) const;

  // --- Stepping the active brick (WellHonouring.cpp) ------------------------------------------
  // The words of the stepping messages, which differ between the two rule sets: after "Well
  // <name>", the message of a top-level well that becomes completely honoured and of one that is
  // reactivated (level Info); the text before the number of the new active brick, and the text
  // before its brief code after a step up and after a step down (conditioning debug).
  struct StepWords {
    char const* honored;
    char const* reactivated;
    char const* new_ab;
    char const* brief_up;
    char const* brief_down;
  };
  static constexpr StepWords step_words{": Completely honored!", ": Reactivated!", ": New ab #",
                                        " : ", " : "};
  static constexpr StepWords step_words_old{" completely honored", " reactivated", " : new ab #",
                                            " :", " : "};
  // The active brick one up or one down, with its bounds, the active level untouched: the results
  // of next_ab and prev_ab, the messages in words.
  bool step_up(Facies* nature_out, StepWords const& words);
  bool step_down(Facies* nature_out, StepWords const& words);

  // --- Current rules (WellHonouring.cpp) -------------------------------------------------------
  // The two ways of set_al: climb or descend to z; true when the well's top (climb, completely
  // honoured) or bottom (descend) stopped it.
  bool climb_to(double z, Facies* nature_out);
  bool descend_to(double z, Facies* nature_out);
  // Fine proportion of the pillar between the active level and z_top (its top).
  double fine_proportion(DepositionSet const& pillar, double z_top) const;
  // Cases A1 to A4 of a deposit (step "Dep.": top zdom, low zdep) or of an erosion from the top
  // (step "ErD.": top and low z) on a wet well under water depth wd; true when one applied (the
  // call ends). low_name names low in the message of case A4.
  bool honour_wet(char const* step, double top, double low, char const* low_name, double wd);
  // Cases B1, B2, C: the deposit lies outside the well or below its active level.
  bool deposit_outside(double zdep, double zdom);
  // Case D, then the loop of cases E to G3; true when the call ends there, false when a
  // non-channel deposit on a channel brick remains (zdep raised to the active level).
  bool deposit_honour(Facies const& facies, double& zdep, double zdom, Facies& n,
                      DepositionSet const& pillar);
  // Cases H1 to H3: a non-channel deposit on a channel brick.
  void deposit_fine_on_channel(Facies const& facies, double zdep, double zdom);
  // Fine share of the well from the active level up to zdom, and zob, the top of the last fine
  // brick reached (at most zdom).
  double fine_share(double zdep, double zdom, double& zob) const;
  // The fatal message of a facies of no nature, then the invariant "false" at the given line.
  [[noreturn]] void no_nature(char const* what, Facies const& facies, int line) const;

  // --- Earlier rules (WellHonouringOld.cpp) ----------------------------------------------------
  // Neutral active bricks up to zdom count as honoured; true when the deposit is then dealt with
  // (the level on a neutral brick, or the well completely honoured).
  bool deposit_old_neutral(double zdom);
  // The level climbs to zlim (0.8 H below the water top), then through non-channel bricks up to
  // zdom; true when the well became completely honoured.
  bool deposit_old_climb(double zdom, double zlim, Facies& n);
  // A deposit lying on the active level honours the bricks it matches.
  void deposit_old_on_level(Facies const& facies, double zdom, Facies& n);
  // Skips neutral active bricks upwards, then clamps the level into the active brick.
  void settle_old();
  // The invariant of deposit_old at the given line.
  void check_level_old(int line) const;

  // --- Messages ------------------------------------------------------------------------------
  bool tracing_cond() const;
  // The error message and, when the tracer admits errors, its reason on a continuation line.
  static void trace_error(iTracer const* tracer, std::string const& message,
                          std::string const& reason);
  // A conditioning debug message made of the parts, composed only when tracing_cond().
  template <class... Parts>
  void trace_cond(Parts const&... parts) const
  {
    if (!tracing_cond()) return;
    std::ostringstream text;
    (text << ... << parts);
    trace_message(_tracer, TL_DEBUG, text.str());
  }
  // A facies streamed as its brief code, looked up only when a message is composed.
  struct Brief {
    Facies facies;
  };
  friend std::ostream& operator<<(std::ostream& os, Brief const& b);

  double _al;
  std::size_t _ab;
  double _botab;
  double _topab;
  double _zdom;
  std::string _name;
  Point2D _grid_node;
  std::vector<std::unique_ptr<Well>> _children;
  Well* _parent;
  ChannelPoint* _channel_point;
  Facies _neutral;
  Facies _thin_sand;
  bool _wet;
  iParameters const* _params;
  iTracer const* _tracer;
  ChannelSettings _settings;
};
