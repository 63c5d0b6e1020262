#pragma once
// iSimulator: the simulator interface, the only way a host (the Python facade, the batch journal,
// a native program) drives a simulation. Simulator is its only implementation.
//
// Ownership. A host obtains a simulator from createSimulator (or duplicateSimulator) and gives it
// back through deleteSimulator. The simulator owns, from its creation, the tracer, the parameter
// set (every key at its default), the seed generator, the meander calculator and one uniform
// generator; from init until clear also the mass balance, the domain, the network with its
// channel, the event clocks, the distribution generators and the conditioning wells. Every
// pointer an accessor hands out is borrowed: the tracer, the parameters and the calculator stay
// valid for the simulator's life, the domain and the channel until the next init, clear or
// replacement that changes them.
//
// Readiness. The simulator is ready when its domain and network exist (after init, before clear).
// An operation that "needs ready" first calls ready(true): when not ready it traces the warning
// "Simulator not ready (call init method first)" and returns false, 0, an empty result or
// STE_NOT_READY (3), as its line says, without touching anything.
//
// Failure contract. Operations return a success flag or a StatusError code (int status:
// STE_NO_ERROR 0 to STE_STOPPED 8); the reason is traced through the tracer (level prefixes of
// TraceMessage.hpp) and, where said, kept as the last message (getLastMessage). The operations
// that change the simulation (init, clear, launch, run, the replace, load, erase, abandon, well
// and persistence operations, where their lines say "catches") catch every exception: one that
// carries a text sets the last message "Simulator::<operation> : <text>", traced as an error; a
// failed allocation (std::bad_alloc, or std::length_error from a container sized beyond its
// limit) sets "Simulator::<operation> : Not enough memory[ <what was being built or read>]
// (<exception text>)", then what was being done and the limit in force ("[ <what a batch was
// doing>][ at iteration <age>], under <limit> of <L> with <H> in use"), traced as an
// error (for example "Simulator::loadDomain : Not enough memory to read <file> (std::bad_alloc)
// at iteration 40, under the address-space limit (RLIMIT_AS) of 512.0 MiB with 511.2 MiB in
// use"); any other sets "Exception thrown: look at message window for
// more details"; the result is then false or STE_UNKNOWN_ERROR (1), init's STE_INIT_ERROR. The
// read-outs and the save and get operations catch nothing, but the measure of the mean velocity
// perturbation (see getMeanVelocityPerturbation); with ordinary arguments none of them throws,
// in any state a host meets (before init, after init, after a run that drapes or lays a
// channel, after a restore, with the channel abandoned, during a turbidite fill, on a copy).
//
// Observation. No read-out, statistics row, save or export changes the simulation: a run with
// them between its iterations lays the same deposits, draws the same random numbers and leaves
// the same channel as one without them.
//
// Action lines. Most input and output operations announce themselves through the network as the
// Info line "Iteration <age> : <text>", the text named in their line.
//
// Units and frames. Lengths and elevations in metres, geographic unless said otherwise (the
// elevation of the domain's grid location is the reference elevation); ages in iterations (one
// iteration is one year); (i, j) node indices of the domain grid, 1-based for the well read-outs
// (getWell) and the vertical collections (getVCollections), 0-based elsewhere (node (i, j) of a
// 1-based index is node (i − 1, j − 1) of a 0-based one). 1e30 marks an open or undefined real,
// 2147483647 an undefined integer. Files are opened for one operation and closed before it
// returns; grid files are read in any format GridReal::get_format detects unless a line says T2Q
// only.
//
// The operations are declared in the order of the interface's slots (the destructor takes slots
// 0 and 1); a host reaches them in this order. Not thread-safe: one simulator, one thread.

#include <string>

#include "InferenceStats.hpp"
#include "QvTypes.hpp"
#include "TauCutStats.hpp"

class Centerline;
class Core;
class CoreList;
class EMap;
class iChannel;
class iDomain;
class iParameters;
class iTracer;
class MeanderCalculator;
class Point2D;
class TectoMap;
class Topo;
class UserClassList;

class iSimulator {
public:
  // --- Factory ---------------------------------------------------------------------------------

  // A new simulator, owned by the caller until deleteSimulator: its parameters at their defaults,
  // not ready until init. A failing construction releases the memory and lets the exception go.
  static iSimulator* createSimulator();
  // Clears and destroys the simulator with everything it owns; nothing for a null pointer.
  static void deleteSimulator(iSimulator* simulator);
  // A new simulator that is a deep copy of an initialised source: tracer settings, parameters,
  // seed state, mass balance, domain with the margins, slope and flow direction the source
  // applied, network with its channel and its record of the cells under it, clocks with their
  // schedules, generators with their pending draws, wells and counters, so that it continues as
  // the source would, between two sequences or between two run calls of one, whatever
  // parameter changed since the source's sequence start: given the same calls, it makes the
  // same deposits, events and saves. The copy owns everything it uses (its tracer, parameters,
  // calculator, random stream, domain, network and channels with their points and flows,
  // clocks, generators and wells; nothing of it refers to the source), so the source may be
  // deleted as soon as the copy exists, or run on beside it.
  // Statistics files: the copy takes its source's tracer settings, the names of the three
  // statistics files included, its own files closed. It writes no row until its next sequence
  // start (newSequence, or launch), so a copy made within a sequence writes none of that
  // sequence's later rows; that start reopens the files under those names for appending, and
  // the copy's rows go on into the source's files, under the rows there. A host gives the copy
  // files of its own by naming them on the copy's tracer before that start
  // (getTracer()->setStatsFile, setCenterlineStatsFile, setGrainsizeStatsFile), or keeps it out
  // of the source's files by switching its statistics off (setGenerateStatsIteration,
  // setGenerateStatsAvulsion, setGenerateCenterlineStats, setGenerateGrainsizeStats with
  // false). resetStatsFiles on the copy's tracer, after naming its files, creates them at once,
  // header first, so that the rest of a sequence left open goes there too; called without new
  // names it empties the source's files.
  // Where the copy may still part from its source: the statistics rows, as above; and its memory
  // budget, measured at the copy from what the process then holds, so that a run near the
  // memory limit may stop in one of the two and not in the other. Null when source is null, is
  // not a Simulator, or is not ready (the last after the readiness warning through the source's
  // tracer).
  static iSimulator* duplicateSimulator(iSimulator const* source);

  // Slots 0, 1. Clears the simulation, then destroys what the simulator owns.
  virtual ~iSimulator() = default;

  // --- Read-outs and forecasts -----------------------------------------------------------------

  // Hands "Tarvo (<version>) / <date>" and a newline to the tracer at TL_ALL when the trace level
  // admits TL_DEBUG; nothing otherwise.
  virtual void printVersion() const = 0;
  // The domain's last upper-limit ratio (the nodes still below the upper limit, as the domain
  // counts them); 2147483647 when no upper limit is in force.
  virtual int getUpperLimitRatio() const = 0;
  // What the current parameters let expect, from the empirical relations; no readiness needed.
  // Sand proportion (fraction, 0 to 1; 1 without overbank events).
  virtual double getForecastSand() const = 0;
  // Deposit thickness per iteration (m); 0 unless the aggradation type is overbank with a period
  // and a mean event thickness above 1e-6.
  virtual double getForecastAggradationRate() const = 0;
  // Channel migration rate (m per iteration).
  virtual double getForecastMigrationRate() const = 0;
  // Mean velocity perturbation along the channel (dimensionless).
  virtual double getForecastMeanVelocityPerturbation() const = 0;
  // Needs ready (0 otherwise). Point-bar proportion of all deposits (fraction, 0 to 1).
  virtual double getPBProportion() const = 0;
  // Needs ready (0). Point bar plus channel lag proportion (fraction, 0 to 1).
  virtual double getSandProportion() const = 0;
  // Needs ready (0). Mean deposit thickness per pillar divided by the age (m per iteration); the
  // thickness itself at age 0.
  virtual double getAggradationRate() const = 0;
  // Needs ready (0). Erodibility per iteration from EROD_COEF times the mean velocity
  // perturbation (m per iteration).
  virtual double getMigrationRate() const = 0;
  // Needs ready (0); 0 without a channel. The current channel's mean velocity perturbation
  // (m/s) as the next perturbation pass would give it, measured on a scratch copy of the channel
  // (the channel, its points and wells stay as they are). When the copy cannot be made or its
  // pass fails: the warning "Mean velocity perturbation not measured: <cause>" and not a number;
  // nothing is thrown.
  virtual double getMeanVelocityPerturbation() const = 0;
  // The current channel's sinuosity, tortuosity in the domain, wavelength (m) and sand-body
  // extension (m); -1 without a network or a channel, with no warning. The tortuosity is
  // measured over whole meander segments: 0 for a channel with fewer than two inflections.
  virtual double getSinuosity() const = 0;
  virtual double getTortuosity() const = 0;
  virtual double getWavelength() const = 0;
  virtual double getSandBodyExtension() const = 0;
  // Needs ready (-1); -1 without a channel. The sand-body extension index of the current channel
  // (0 at the system's lower bound of extension over wavelength, 200 at its upper bound).
  virtual int getIsbx() const = 0;
  // Needs ready (-1); -1 without a channel or before the first sample. The mean of the index
  // sampled every 100 iterations, rounded half away from zero.
  virtual int getMeanIsbx() const = 0;
  // Meander cutoffs counted by the network; 0 when not ready (no warning).
  virtual int getNbCutoff() const = 0;
  // Cutoffs per avulsion up to the last avulsion, truncated; -1 before the first avulsion; 0
  // when not ready (no warning).
  virtual int getMeanNbCutoff() const = 0;

  // --- Parts (borrowed) ------------------------------------------------------------------------

  // The domain's query interface; null when not ready.
  virtual iDomain* getDomain() const = 0;
  // The parameter set; valid for the simulator's life.
  virtual iParameters* getParameters() const = 0;
  // The empirical relations; valid for the simulator's life.
  virtual MeanderCalculator* getMeanderCalculator() const = 0;
  // The tracer every message of the simulation goes through; valid for the simulator's life.
  virtual iTracer* getTracer() const = 0;
  // The network's current channel; null without a network or a channel.
  virtual iChannel* getChannel() const = 0;
  // The current equilibrium-profile elevation (m, geographic).
  virtual double getCurrentEP() const = 0;
  // The seed generator's current state (a seed).
  virtual int getCurrentSeed() const = 0;
  // The simulation age (iterations); 0 when not ready (no warning).
  virtual unsigned int getAge() const = 0;
  // Needs ready (nothing happens otherwise, but the warning). The age becomes age.
  virtual void setAge(unsigned int age) = 0;

  // --- Centerline ------------------------------------------------------------------------------
  // The replacements abandon the current channel and build a new one; increment_age true counts
  // the replacement as one iteration (age + 1, event clocks rebuilt at the next sequence start).

  // Needs ready; catches. Action line "Load centerline from file". A points-set file that cannot be
  // read: error "Cannot load centerline from <file>:\n<the points set's last error>", false, the
  // channel kept; a centerline the network refuses (fewer than 3 points, an end on the grid, a
  // point out of range): its cause as an error line, then the error "Cannot replace centerline from
  // <file>", false. An end on the grid's edge is off the domain where the margin on that side is 0
  // cells (CHNL_MARGIN × CHNL_WIDTH below DOMAIN_DX or DOMAIN_DY): the border lines run along the
  // edge there, and a channel's own ends lie on it. A course wholly beyond one border line,
  // whatever its number of points ("channel course at iteration <it>: <n> points over <L> m: the
  // centerline lies <a> to <b> m upstream of the upstream border line, ...; give the centerline in
  // the grid's geographic frame; driven by <the grid's and the margins' keys>", or "past the
  // downstream border line"), a course wholly beside the grid, beyond the outer edge of a side
  // margin ("...: the centerline lies <a> to <b> m left of the flow, beyond the outer edge of the
  // side margin, beside the grid, where the channel would lay nothing on it; give the centerline
  // ...", or "right of the flow"; a course in a side margin, or partly beside the grid and partly
  // on it, is taken), a course the new channel's set-up would not keep ("channel course at
  // iteration <it>: ... fewer than the 3 a channel needs ..." for one of no length, "meander
  // cutoffs at iteration <it>: ..." for loops its cutoffs would take whole), or a limit the install
  // meets once the current channel is given up (a deposit of its abandonment, or of the new
  // channel's cut, beyond the record's bounds, "channel deposit at node (<i>, <j>): ..."): the
  // error and last message "Cannot replace centerline from <file>:\n<the cause>", false. Every
  // refusal leaves the current channel (its wells still linked), every pillar and the age as they
  // were before the call: what the install laid is put back. Only the pseudo-topography, which the
  // network computes afresh before it looks at the points, is new, and its draws move the random
  // stream: getCurrentSeed() reads another state, and the next run differs from a run without the
  // call (as it would after a replacement that was taken). An allocation that fails anywhere in the
  // call answers the same way: false, the last message "Simulator::<operation> : Not enough memory
  // ... (std::bad_alloc) ...", and the channel, the pillars and the age as they were; no exception
  // leaves the call (so for the two calls below). keep_elevations keeps the z of the points,
  // otherwise each takes the topography under it; a point whose z holds no value (1e30, as a points
  // set holds for a point without one, or a z that is not finite) takes the topography under it
  // even so.
  virtual bool replaceCenterlineFromFile(std::string const& file, bool keep_elevations,
                                         bool increment_age) = 0;
  // Needs ready; catches. The same from a centerline in memory (more than 2 points, both ends
  // outside the domain); action line "Load centerline"; refusal: the network's cause, then the
  // error "Cannot replace centerline", false; a course wholly beyond a border line or beside the
  // grid, a course the set-up would not keep, or a limit the install meets (as above): the error
  // and last message "Simulator::replaceCenterline : <the cause>", false. Every refusal keeps
  // the channel, every pillar and the age as they were; only the pseudo-topography is computed
  // afresh, with its draws, so that the next run differs from a run without the call. Kept
  // elevations that hold no value (1e30, not finite) are taken from the topography, as above.
  virtual bool replaceCenterline(Centerline const& centerline, bool keep_elevations,
                                 bool increment_age) = 0;
  // Needs ready; catches. A channel through the point (m, geographic), completed upstream and
  // downstream along steepest paths; action line "Load centerline from point {<x> <y>}";
  // refusal: error "Cannot replace centerline", false; the age grows on success only. A limit
  // the install meets, or a failed allocation, leaves the channel and the pillars as they were
  // (the completions' draws stay taken), false.
  virtual bool replaceCenterlineFromPoint(Point2D const& point, bool increment_age) = 0;
  // Needs ready. Writes the current channel as a centerline file; action line "Save
  // centerline". No channel: warning "Cannot retrieve centerline", false; a failed write: error
  // "Cannot write centerline into file <file><reason>", false.
  virtual bool saveCenterline(std::string const& file) const = 0;
  // Needs ready. Writes the nodes under the channel as a T2Q grid, "+Y +X +Z", elevations less
  // the regional slope rescaled to [0, scale]. No channel or no node under it: warning "Cannot
  // retrieve discrete centerline", false and no file; a failed write: error "Cannot write
  // discrete centerline into file <file>", false.
  virtual bool saveCenterlineDisc(std::string const& file, double scale) const = 0;
  // Needs ready. Appends the current channel's points (geographic, with elevations) to
  // centerline (not emptied first); no channel: warning "Cannot retrieve centerline", false.
  virtual bool getCenterline(Centerline& centerline) const = 0;
  // Needs ready; catches. Abandons the current channel into the deposits, without plug; false,
  // with no message, without a channel. The age is unchanged.
  virtual bool abandonChannel() = 0;

  // --- Topography and facies -------------------------------------------------------------------
  // mode: SURF_REPL (1) sets the topography, SURF_AGGR (2) only raises it, SURF_EROD_DOWN (3) only
  // lowers it, SURF_EROD_UP (4) removes every deposit below the surface; SURF_EXCD (0) is
  // refused. facies fills what a surface adds (FILL_UNDEFINED 0 to FILL_PELAGIC 13).

  // Needs ready; catches. SURF_EXCD: error "Cannot replace topography with "surface exceed"
  // option", false, nothing changed; not a T2Q file: error "Topography file must be of T2Q
  // format", false, nothing changed; a grid that cannot be read: error "Cannot load topography
  // from <file>:" and the grid's reason, false, nothing changed; a mode outside SURF_REPL to
  // SURF_EROD_UP or a facies above 13 are refused too before anything changes. Then the channel
  // is abandoned; a surface the domain cannot resample: error "Cannot replace topography from
  // <file>", false, the channel gone. The age grows on success only.
  virtual bool replaceTopoFromFile(std::string const& file, SurfMode mode, FillingFacies facies,
                                   bool increment_age) = 0;
  // Needs ready; catches. The same with a surface in memory. A mode outside SURF_REPL to
  // SURF_EROD_UP: the domain's error, then "Cannot replace topography", false, nothing changed
  // (age included); a facies above 13 throws before anything changes. A surface the domain cannot
  // resample: the same error, false, the channel gone; then the age grows whatever the result.
  virtual bool replaceTopo(Topo const& surface, SurfMode mode, FillingFacies facies,
                           bool increment_age) = 0;
  // Needs ready; catches. The same with a constant surface at z (m, geographic); a refusal: error
  // "Cannot replace topography by constant", false.
  virtual bool replaceTopoFromCst(double z, SurfMode mode, FillingFacies facies,
                                  bool increment_age) = 0;
  // Needs ready; catches. Every deposit takes the facies; a refusal: error "Cannot replace
  // current simulated facies", false. The channel stays.
  virtual bool replaceFacies(FillingFacies facies, bool increment_age) = 0;
  // Needs ready; catches. Removes every deposit below the elevation z (m, geographic);
  // action line "Erase deposits up to elevation <z>"; a refusal: error "Cannot erase deposits",
  // false. The channel stays; the age grows whatever the result.
  virtual bool eraseFacies(double z, bool increment_age) = 0;
  // Needs ready; catches. Removes nothing: every pillar's sub-centimetre residual
  // thickness becomes 0; z only appears in the action line. True once ready.
  virtual bool eraseFaciesFake(double z) = 0;
  // Needs ready. Writes the present topography (age 2147483647) or the top of the deposits at
  // that age, with the water depth when with_water, as a grid named "Z Elevation" in the format
  // and axis order ("+Y +X +Z" style) given. Errors "Cannot retrieve topography", "Cannot write
  // topography into file <file>", false.
  virtual bool saveTopo(std::string const& file, GridFileFormat format, std::string const& order,
                        bool with_water, unsigned int age) const = 0;
  // Needs ready. The same into topo (reset to the domain's grid); error "Cannot retrieve
  // topography", false.
  virtual bool getTopo(Topo& topo, bool with_water, unsigned int age) const = 0;
  // Needs ready. Writes the topography extrapolated over margins times the domain's margins on
  // every side as a T2Q grid: the true topography with water depth when true_topo, else the
  // detrended pseudo-topography (computed afresh for the export, from a copy of the random
  // stream: the simulation, its stream and its stored pseudo-topography stay as they are). False
  // when the write fails (nothing traced).
  // A negative margins, or a grid of more than QV_MAX_NB_NODES nodes (or more than that along
  // one side): error "Cannot extrapolate topography over <margins> margin(s)", false, nothing
  // written. A grid whose values (8 bytes a node, and as much a node of the domain for the
  // modified one) exceed the memory the run may still take: the same error, then on its own line
  // "Not enough memory for the extended grid of <nx> x <ny> nodes: it would take <size>, more
  // than the <room> the memory budget leaves (<its origin>, less the piles' units)"; an
  // allocation that fails all the same: "Not enough memory for the extended grid of <nx> x <ny>
  // nodes (<size>) (std::bad_alloc)" and the limit in force (as the failure contract above
  // writes it); false, no file written. Otherwise it works in every state of a ready simulator
  // and throws nothing. Off the
  // grid the true topography is kept between the lowest and highest true topography of the
  // grid's border ring as the simulation last measured them: with each pseudo-topography
  // (channel creation, avulsions and levee breaches, the channel lowered, a tectonic step, a
  // centerline or topography replaced), around an overbank flood, or at a simulation block read
  // (a restore). Before any of these (right after init, after runs that only drape, on their
  // copies) the export measures the ring as it stands, for itself alone, and keeps nothing.
  virtual bool saveExtraTopo(std::string const& file, int margins, bool true_topo) const = 0;

  // --- Erodibility map -------------------------------------------------------------------------
  // convert true maps the values so that their mean becomes EROD_COEF, after EROD_OFFSET is taken
  // off. The domain resamples a map onto its pillars (undefined nodes take the mean, values
  // clamped to [0, largest erodibility coefficient]).

  // Needs ready; catches. Not a T2Q file: error "Erodibility file must be of T2Q format" (with
  // ": not a regular file" and the like for a file that cannot be read through), false; a failed
  // read: error "Cannot read erodibility map from file <file>:" and the reason, false; a
  // refusal: error "Cannot load erodibility map from <file>", false.
  virtual bool loadEMapFromFile(std::string const& file, bool convert) = 0;
  // Needs ready; catches. The caller's map is not changed. Errors "Cannot convert erodibility
  // map", "Cannot load erodibility map", false.
  virtual bool loadEMap(EMap const& map, bool convert) = 0;
  // Needs ready; catches. A constant erodibility; error "Cannot load constant erodibility map",
  // false.
  virtual bool loadEMapFromCst(double value) = 0;
  // Needs ready. Writes the pillars' erodibility as a grid named "Erodibility"; errors "Cannot
  // retrieve erodibility map", "Cannot save erodibility map into file <file>", false.
  virtual bool saveEMap(std::string const& file, GridFileFormat format,
                        std::string const& order) const = 0;
  // Needs ready. The pillars' erodibility into map; error "Cannot retrieve erodibility map".
  virtual bool getEMap(EMap& map) const = 0;
  // Needs ready. Writes a map built along the current channel: erod / 2 away from it, rising to
  // 1.5 erod near it along a Gaussian of the offsets in channel widths times fx and fy. No
  // channel: error "Cannot retrieve erodibility map from centerline", false; a failed write:
  // error "Cannot save erodibility map into file <file>", false.
  virtual bool saveEMapBuiltFromCenterline(std::string const& file, double erod, double fx,
                                           double fy, GridFileFormat format,
                                           std::string const& order) const = 0;
  // Needs ready. The same into map; error "Cannot retrieve erodibility map from centerline".
  virtual bool getEMapBuiltFromCenterline(EMap& map, double erod, double fx, double fy) const = 0;

  // --- Upper limit -----------------------------------------------------------------------------
  // The surface the simulation may not build above; ZUL_TYPE (type) tells how a run uses it:
  // ZUL_NONE 0, ZUL_NEUTRAL 1, ZUL_EROSIVE 2, ZUL_STRATI 3. ZUL_TYPE is set only when the domain
  // accepted the surface.

  // Needs ready; catches. Not a T2Q file: error "Upper limit topography file must be of T2Q
  // format", false; a failed read or a refusal: error "Cannot load upper limit topography from
  // <file>" (with the reason after a read failure), false.
  virtual bool loadUpperLimitFromFile(std::string const& file, ZulType type) = 0;
  // Needs ready; catches. Error "Cannot load upper limit", false.
  virtual bool loadUpperLimit(Topo const& surface, ZulType type) = 0;
  // Needs ready; catches. A constant limit at z (m, geographic, any value below 1e30); error
  // "Cannot load constant upper limit", false. z of 1e30 or more, or NaN, is no elevation: error
  // "Cannot load constant upper limit: elevation <z> m is not below 1e+30 m, the undefined
  // value", which is also the last message, false.
  virtual bool loadUpperLimitFromCst(double z, ZulType type) = 0;
  // Needs ready. The pillars' limits (m, geographic) into topo; error "Cannot retrieve upper
  // limit", false.
  virtual bool getUpperLimit(Topo& topo) = 0;
  // Needs ready. ZUL_TYPE becomes ZUL_NONE; the pillars keep their limits. True once ready.
  virtual bool resetUpperLimit() = 0;

  // --- Tectonic map ----------------------------------------------------------------------------
  // Tectonic rates (m per iteration) applied to the pillars and the channel every 1000
  // iterations while a map is loaded.

  // Needs ready; catches. Not a T2Q file: error "Tectonic file must be of T2Q format" (with ": not
  // a regular file" and the like for a file that cannot be read through), false; a failed read:
  // error "Cannot read tectonic deformation map from file <file>:" and the reason; a node
  // without a value: error "Cannot load tectonic deformation map from <file>", false.
  virtual bool loadTectoMapFromFile(std::string const& file) = 0;
  // Needs ready; catches. Error "Cannot load tectonic deformation map", false.
  virtual bool loadTectoMap(TectoMap const& map) = 0;
  // Needs ready. Every rate back to 0 and no map in force; the domain's answer.
  virtual bool resetTectoMap() = 0;

  // --- Wells -----------------------------------------------------------------------------------
  // Conditioning wells, kept by name (at most 100; a warning from 50 on); added and deleted only
  // at age 0.

  // Needs ready; catches. Reads a keyword well file (user facies classes applied) and adds the
  // well under name; action line "Add well <name>". Errors "Only add well before first
  // iteration", "Cannot add more than 100 wells!", "Well <name> already added", "Unable to load
  // well <name> from file <file>", "Cannot add well <file>", false.
  virtual bool addWellFromFile(std::string const& name, std::string const& file) = 0;
  // Needs ready; catches. The same from a core in memory; errors as above, "Unable to load well
  // <name>" and "Cannot add well <name>" for the last two.
  virtual bool addWell(std::string const& name, Core const& core) = 0;
  // Needs ready; catches. Errors "Only delete well before first iteration", "Unknown well
  // <name>", false.
  virtual bool deleteWell(std::string const& name) = 0;
  // Needs ready. The simulated pillar of the 1-based node (i, j) as a core cut between zmin and
  // zmax (m, geographic; 1e30 leaves a side open); error "Cannot retrieve the core", false.
  virtual bool getWell(int i, int j, Core& core, double zmin, double zmax) const = 0;
  // The same at the node nearest to the geographic location (x, y) (m); an empty core when not
  // ready or on failure.
  virtual Core getWellAt(double x, double y, double zmin, double zmax) const = 0;
  // Needs ready; catches. Reads one well (with its children) from its binary file and keeps it
  // under the name it carries. Errors "Cannot open well from binary file <file>" (followed by
  // ": not a regular file" for a directory, a FIFO or a device, never opened), "Binary well
  // file <file> format not correct", "Well <name> already added", "Cannot add well <file>",
  // false.
  virtual bool loadWell(std::string const& file) = 0;
  // Needs ready. Writes the well of that name to a binary file; errors "Cannot save well <name>
  // into file <file>", "Unknown well <name>", false.
  virtual bool saveWell(std::string const& name, std::string const& file) const = 0;

  // --- Simulation directory and its files ------------------------------------------------------

  // Needs ready; catches. Reads every pillar record of the simulation block into the existing
  // domain (same grid size); error "Cannot load simulation block from file <file>" (followed by
  // ": not a regular file" for a directory, a FIFO or a device, never opened), false.
  virtual bool loadDomain(std::string const& file) = 0;
  // Needs ready. Writes every pillar record in grid order; errors "Cannot save simulation while
  // Channel Fill option.", "Cannot save simulation block into file <file>", false.
  virtual bool saveDomain(std::string const& file) const = 0;
  // Reads <directory>/wells.txt and every well it lists; false at the first failure (the wells
  // read before it stay). An empty directory names no folder: error "Cannot load wells: no
  // folder name", false, nothing read. A list that is not a regular file, holds a line longer
  // than 65536 characters or cannot be read: error "Cannot load wells: <list>: <cause>" (or the
  // message of the failure it caused followed by ": <cause>").
  virtual bool loadWells(std::string const& directory) = 0;
  // Needs ready. Writes every well's binary file, then <directory>/wells.txt; error "Cannot save
  // wells into folder <directory>", false. An empty directory names no folder: error "Cannot save
  // wells into folder : no folder name", false, nothing written.
  virtual bool saveWells(std::string const& directory) const = 0;
  // Reads the parameter file (every key back to its default first); works before init. A file
  // that is not a regular file, or holds a line longer than 65536 characters, or cannot be read:
  // error "Cannot read parameter file <file>: <cause>", false.
  virtual bool loadParams(std::string const& file) = 0;
  // Needs ready. Writes the parameter file; error "Cannot save parameters into file <file>".
  virtual bool saveParams(std::string const& file) const = 0;
  // Reads the dynamic parameters (age, seed state, profile level, event clocks, network
  // counters); false when a key is missing or not a number. A file that is not a regular file,
  // or holds a line longer than 65536 characters, or cannot be read: error "Cannot read dynamic
  // parameters file <file>: <cause>", false, the state as before.
  virtual bool loadDynamicParams(std::string const& file) = 0;
  // Writes the dynamic parameters; false when the file cannot be written.
  virtual bool saveDynamicParams(std::string const& file) const = 0;
  // Catches. Checks the directory's files against each other first, building nothing: params.txt
  // (readable, DOMAIN_NX and DOMAIN_NY given), simu.dat (exactly their count of sound pillar
  // records), dyparams.txt (every key the load needs, whole numbers written as such, AGE not below
  // the newest deposit of simu.dat nor more than 1e7 iterations after it, the last-event ages not
  // above AGE, no negative counter), wells.txt (NB_WELLS within the wells listed, each listed once
  // with its file) and the optional files dyparams.txt lists under OPTIONAL_FILES (each one of
  // centerline.txt, tecto.txt, zul.txt, and there: "centerline.txt is missing (listed by
  // dyparams.txt's OPTIONAL_FILES)"). A refusal changes nothing and leaves the last message "Cannot
  // load simulation from folder <directory>: " followed by the file and, where there is one, the
  // key and the value: "dyparams.txt: AGE=-5 below 0". Then rebuilds the simulator from the
  // directory (params.txt, init, the wells, dyparams.txt, simu.dat, and the optional files of the
  // set: those OPTIONAL_FILES lists, or, when dyparams.txt has no such line, those present); false
  // at the first step that fails, the steps before it kept, the last message naming that step's
  // file unless the step left its own. The channel of centerline.txt is taken wherever it lies
  // beside the grid (a channel may have migrated out through a side margin), with its elevations
  // and its ends on the grid's edge whatever the margins, as replaceCenterlineFromFile takes a
  // course otherwise. Each node's erodibility comes back with its record in simu.dat, whole profile
  // included; emap.txt, which holds only the profiles' top values, is written for the host and not
  // read. An empty directory names no folder: the last message "Cannot load simulation from folder
  // : no folder name", false, nothing read or changed.
  virtual bool load(std::string const& directory) = 0;
  // Needs ready; catches (traced, the last message unchanged). Writes the simulation directory,
  // which must exist; false at the first file that fails, the later ones not written. Removes
  // nothing: the other files of the folder stay. When the folder holds a file under the name of
  // an optional file this save does not write (centerline.txt, tecto.txt, zul.txt), dyparams.txt
  // lists the optional files of this save under OPTIONAL_FILES, and a load takes no other. An
  // empty directory names no folder (the paths, directory + "/" + name, would be the file
  // system's root's): error "Cannot save simulation into folder : no folder name", false,
  // nothing written.
  virtual bool save(std::string const& directory) const = 0;

  // --- Exports ---------------------------------------------------------------------------------

  // The sand-body thickness histogram of all pillars: class_size (m; 1e30 not given, else at
  // least 1e-6) and nb_levels (2147483647 not given, else 1 to 1,000,000), one of them given.
  // Errors "Either class size or number of levels is required for histogram calculation", "Wrong
  // class size for histogram calculation: <c> m given, below 1e-06 m", "Wrong number of levels
  // for histogram calculation: <n> given, out of [1, 1000000]" (before the readiness test); then
  // needs ready; with H the thickest sand body: a derived class size below 1e-6 (no sand) "Wrong
  // class size for histogram calculation: the thickest sand body (<H> m) in <n> levels gives
  // classes of <c> m, below 1e-06 m", a derived number of levels above 1,000,000 "Wrong number of
  // levels for histogram calculation: classes of <c> m over the thickest sand body (<H> m) make
  // <n> levels, more than 1000000"; "Class size for histogram calculation is too high! <c> m is
  // above the thickest sand body (<H> m)"; "Cannot save histogram
  // into file <file>" (not opened or not fully written, then followed by ": " and the reason when
  // one is known, such as "No space left on device" or "not a regular file"; or, after the Error
  // "Cannot replace file <file>: <reason>", not renamed into place); false. The file is written
  // through a temporary file beside it and renamed onto it once complete: a failure leaves file
  // as it was (except where the file is written in place, StagedFiles::write_through).
  virtual bool saveHistogram(std::string const& file, double class_size, int nb_levels) const = 0;
  // Needs ready. Writes the deposit points of that age as a points-set file; errors "Cannot
  // retrieve points set", "Cannot write points set into file <file><reason>", false.
  virtual bool savePointsSet(std::string const& file, unsigned int age) const = 0;
  // Installs user facies classes for the well files read later. An inconsistent list: the last
  // message takes its reason, no class is kept, false.
  virtual bool setUserClassList(UserClassList const& list) = 0;

  // --- Life cycle and sequences ----------------------------------------------------------------

  // Checks the parameter ranges (a problem is traced and kept as the last message; with strict
  // the result is STE_INIT_ERROR at once, the simulator unchanged). A grid it cannot build
  // (DOMAIN_NX or DOMAIN_NY below 1, more than 25000000 nodes, a lag DOMAIN_DX or DOMAIN_DY that
  // is not a positive finite number) is refused, strict or not, before anything changes: error
  // "Simulator::init : Cannot build a domain of <nx> x <ny> nodes with lags <dx> x <dy>",
  // STE_INIT_ERROR. So is a grid whose memory estimate (256 bytes per node, and 9 per node of
  // the grid widened by its margins) exceeds the machine's physical memory: error
  // "Simulator::init : Cannot build a domain of <nx> x <ny> nodes: about <estimate> MiB needed,
  // more than the <memory> MiB of physical memory", STE_INIT_ERROR, nothing changed. Then it
  // clears an existing simulation and builds the mass balance, the domain (DOMAIN_ keys), the
  // network, the event clocks, the generators and resets the statistics files: STE_NO_ERROR.
  // Catches: STE_INIT_ERROR, the simulator left cleared; an allocation that fails gives the error
  // "Simulator::init : Not enough memory to build a domain of <nx> x <ny> nodes (<what>)" and
  // the limit in force (", under <limit> of <L> with <H> in use").
  // Margins the grid cannot hold (the grid of a new course, the domain with CHNL_MARGIN widths
  // of CHNL_WIDTH on every side, beyond 2147483647 nodes) are refused after the grid's check,
  // before anything changes: error "Simulator::init : CHNL_MARGIN <f> with CHNL_WIDTH <W> m on
  // lags ...; reduce CHNL_MARGIN or CHNL_WIDTH, or enlarge DOMAIN_DX and DOMAIN_DY",
  // STE_INIT_ERROR.
  virtual int init(bool strict) = 0;
  // Catches. Deletes the simulation objects, the wells, the clocks and the generators; the
  // parameters, the tracer settings and the seed state stay. The next run waits for a new
  // sequence start. True; false on an exception.
  virtual bool clear() = 0;
  // True when the domain and the network exist; otherwise false, with the readiness warning when
  // warn is true.
  virtual bool ready(bool warn) const = 0;
  // Catches. checkConsistency (STE_CONSISTENCY_ERROR stops it), newSequence, run(iterations) and,
  // when the run ended with 0 or STE_ZUL_REACHED, endSequence, whose status is then returned;
  // any other status as it came.
  virtual int launch(unsigned int iterations) = 0;
  // Catches. Runs at most that many iterations of the started sequence: STE_NO_ERROR when all
  // ran, STE_ZUL_REACHED when the upper limit is reached, STE_STOPPED when the progress function
  // asks to stop, the first error status of an iteration, STE_NOT_READY before init or before
  // newSequence (last message "Simulator::run : not ready ! Call newSequence first"). A limit of
  // the deposit record met during the run, the erosion down to an erosive upper limit included,
  // is STE_UNKNOWN_ERROR with the last message "Simulator::run : <what, where, the value, the
  // limit>; driven by <the keys or the input>" (RecordLimit.hpp).
  virtual int run(unsigned int iterations) = 0;
  // Needs ready (STE_NOT_READY). Starts a sequence from the current parameters (seed, clocks,
  // generators, equilibrium profile, overbank decay, wells); STE_CONSISTENCY_ERROR when
  // CHNL_WAVELENGTH is below twice CHNL_WIDTH. Before anything changes, parameters whose run
  // could not be computed are refused with STE_CONSISTENCY_ERROR and the error (also the last
  // message) "Simulator::newSequence : <refusal>" naming the keys, the value reached, the limit
  // and what to change: margins whose grid exceeds 2147483647 nodes; a domain longer along the
  // flow than the longest channel (1e6 m), or wider than 2147483645 channel widths, unless
  // AG_TYPE is draping; a channel that the run start would set up (created, or lowered to a new
  // size) whose flow would have no velocity above 0 and finite: a friction coefficient 0 once
  // kept to 4 decimals (FRICTION_COEFF below 5e-05, or a SCOUR_FACTOR, CHNL_WAVELENGTH or
  // CHNL_MAX_DEPTH that give a friction below it; the error then begins with "Friction
  // coefficient cannot be negative or null: ") or infinite (SCOUR_FACTOR below 3·2^-52), a
  // slope of 0; draping or incision events whose every thickness exceeds 1e5 m; an age
  // 1e7 iterations or more past the newest deposit (see Simulator::sequence_refusal). A
  // statistics file that cannot be opened again for the sequence (its folder gone) fails it with
  // STE_UNKNOWN_ERROR and the last message "Simulator::newSequence : Cannot open statistics file
  // <path>" followed by ": " and why when known ("folder <folder> does not exist").
  virtual int newSequence() = 0;
  // Writes the seed state into SIM_SEED and the profile level into AG_EP_INIT_ELEV, so that the
  // next sequence continues; closes the statistics files, a file that received no row since the
  // sequence started being created (header alone) first when ready. STE_NO_ERROR when ready,
  // else STE_NOT_READY.
  virtual int endSequence() = 0;
  // The parameter ranges (a problem: STE_CONSISTENCY_ERROR), then the empirical consistency
  // rules (STE_CONSISTENCY_WARN or STE_CONSISTENCY_ERROR, the findings in the last message). At
  // TL_DEBUG a warning is waived (STE_NO_ERROR, last message emptied); an error never is. The
  // last message is emptied first. Catches nothing.
  virtual int checkConsistency() = 0;
  // The last message kept (empty at first).
  virtual std::string const& getLastMessage() const = 0;
  // Hands the parameter listing and the wells' content to the tracer at TL_ALL, whatever the
  // level.
  virtual void printParams() const = 0;
  // The observed proportions, rates, channel metrics and inferred coefficients; all zero when
  // not ready.
  virtual InferenceStats getInferenceStats() const = 0;
  // The channel state at the last counted meander cutoff; all zero when not ready or before it.
  virtual TauCutStats getTauCutStats() const = 0;
  // Empties cores, then fills it with one core per pillar of the nodes (i0, j0) to (i1, j1),
  // 1-based and inclusive (node (i, j) is the 0-based pillar (i − 1, j − 1)) and clipped to the
  // grid, i outer and j inner, between the elevations z0 and z1 (m, geographic): on 40 × 30 nodes
  // (1, 1, 40, 30) gives 1200 cores, (0, 0, 39, 29) the 39 × 29 = 1131 of (1, 1, 39, 29), and a
  // box of row 0 none. True with an empty list when not ready; false (list emptied) when the
  // domain refuses.
  virtual bool getVCollections(CoreList& cores, int i0, int j0, int i1, int j1, double z0,
                               double z1) const = 0;
  // Runs a batch file: loads and checks all of it, then runs its sequences and final exports.
  // The batch's status: STE_NO_ERROR when all ran, the first failing sequence's status,
  // STE_UNKNOWN_ERROR (1) when the file fails to load, or when a final export or the input
  // wells' histogram fails (the run and every other export go on all the same). Catches (as
  // launch does, a standard exception's text included): STE_UNKNOWN_ERROR; a failed allocation
  // gives "Simulator::launchBatch : Not enough memory to run the batch file <file> (<what>)"
  // followed by what the batch was doing, the iteration, the limit and the memory in use (" in
  // sequence #0 at iteration 176, under the address-space limit (RLIMIT_AS) of 30.7 MiB with
  // 30.6 MiB in use").
  virtual int launchBatch(std::string const& file) = 0;
};
