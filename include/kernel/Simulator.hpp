#pragma once
// Simulator: the simulation driver, the only implementation of iSimulator (see iSimulator.hpp for
// the contract a host relies on) and the top of the kernel.
//
// Owns, for its whole life: the tracer, the parameter set (every key at its default when made),
// the seed generator (the one random stream), the meander calculator and one uniform generator
// on [0, 1] lent to the network, the domain and the wells. From init until clear it also owns
// the mass balance, the domain with its pillars, the network with its channel, the five event
// clocks and the three distribution generators (made by resetTimeProcessors and
// resetDistGenerators), and the conditioning wells by name. Everything else in the kernel borrows
// these objects; the simulator borrows nothing. Not copyable: a copy is made by resetFrom on a
// simulator fresh from its constructor (duplicate).
//
// Ready: the domain and the network exist. Sequence prepared: _overbank_decay_length > 0, set by
// newSequence and cleared by clear (so that a re-initialised simulator does not run before its
// next sequence start).
//
// Quantities: ages in iterations (one iteration is one year); lengths and elevations in m;
// _current_ep geographic; _isbx_history the sand-body extension index (0 to 200) sampled every
// 100 iterations.
//
// Failures. The operations that change the simulation turn an exception into a status or a false
// result with a last message (run_guarded); read-outs, checkConsistency and the sequence
// operations let exceptions through, as iSimulator.hpp says, but the measure of the mean velocity
// perturbation, whose failure gives not a number and a warning (measured_channel). No read-out,
// statistics row or export changes the simulation.
//
// Sources, by topic: Simulator.cpp (ownership, creation, duplication, accessors),
// SimulatorInit.cpp (initialisation, clearing, event clocks and generators),
// SimulatorConsistency.cpp (readiness, consistency, parameter listing), SimulatorInputs.cpp
// (input replacement: topography, facies, erodibility, upper limit, tectonics),
// SimulatorCenterline.cpp (input replacement: the channel's centerline), SimulatorReadouts.cpp
// (read-outs, forecasts, statistics records), SimulatorStats.cpp (statistics rows),
// SimulatorWells.cpp (conditioning wells), SimulatorOutputs.cpp (points set and histogram),
// SimulatorSequence.cpp (sequences, the iteration loop, the batch bridge), SimulatorLimits.cpp
// (the limits of a simulation's parameters that init and newSequence refuse),
// SimulatorPersistence.cpp (the simulation directory, the parameter file and the simulation
// block), SimulatorDynamicParams.cpp (dyparams.txt) and SimulatorWellFiles.cpp (the wells' files).

#include <cstdint>
#include <exception>
#include <functional>
#include <iosfwd>
#include <map>
#include <memory>
#include <new>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "MemoryShortage.hpp"
#include "QvConstants.hpp"
#include "RecordLimit.hpp"
#include "UserClassList.hpp"
#include "iSimulator.hpp"

class Channel;
class DistributionGenerator;
class Domain;
class GridReal;
class InDataFile;
class InFile;
class MassBalance;
class MeanderCalculator;
class Network;
class OutDataFile;
class Parameters;
class SeedGenerator;
class StagedFiles;
class TimeProcess;
class Tracer;
class UniformDistributionGenerator;
class Well;

class Simulator : public iSimulator {
public:
  // Every member at its construction value (no simulation object, _upper_limit_ratio 2147483647,
  // _processes_dirty true, _current_ep 0), then allocate(). A failing allocation lets its
  // exception go, the objects made before it released.
  Simulator();
  // clear(), then the construction-time objects are deleted: the parameter set, the tracer, the
  // seed generator, the meander calculator and the uniform generator, in this order.
  ~Simulator() override;
  Simulator(Simulator const&) = delete;
  Simulator& operator=(Simulator const&) = delete;

  // A new simulator that continues exactly as source would (see resetFrom), or null when source
  // is null, is not a Simulator, or is not ready (after the readiness warning through source's
  // tracer). An exception while copying lets go after the copy is released.
  static iSimulator* duplicate(iSimulator const* source);

  // Makes this simulator, fresh from its constructor, a deep copy of source, which must be ready
  // (its mass balance, domain and network exist): tracer settings (no file is touched: the copy's
  // statistics files stay closed until its next sequence start, which reopens the files of the
  // names taken, the source's unless the host names others), parameters, the concentration its
  // calculator noted as given and not used (the flow's refusal names it), seed state, profile
  // level, mass balance, domain (of the source domain's own geometry, with the margins, slope
  // and flow direction the source applied), network (not initialised from the parameters, which
  // may have changed since the source's sequence start: its state is the source's), upper-limit
  // ratio and keys, and tectonic flag, the five clocks with their schedules and the three
  // generators with their pending normal value and non-negative switch (clones, drawing from
  // this simulator's seed generator), last message, isbx history, user classes, _next_rav,
  // _next_lav, _processes_dirty, _overbank_decay_length, and copies of the wells by name,
  // attached to the new domain; the copied channels list the copies of the wells in the source's
  // order and their points are linked with them as the source's are. Nothing of the source is
  // changed, and nothing of the copy refers to it: every copied object (channels, points, flows,
  // wet cells' flows, wells, clocks, generators) works with this simulator's own calculator,
  // parameters, tracer, seed generator, domain and mass balance (the flows' grain-size tables,
  // immutable, are held jointly), so that source may be deleted as soon as the copy exists.
  void resetFrom(Simulator const* source);

  // clear() through the interface, then the five construction-time objects are deleted (as by the
  // destructor) and left null; the other members stay as they are. Nothing calls it; after it the
  // simulator may only be destroyed.
  void destroy();

  // --- Files a save keeps, and the wells a snapshot lists (SimulatorPersistence.cpp,
  //     SimulatorWellFiles.cpp) ------------------------------------------------------------------
  // A file a save must not replace, and the reason its refusal gives ("it is NEW_CL_FILE
  // data/centerline.txt (sequence #1), a file the batch reads").
  struct KeptFile {
    std::string path;
    std::string reason;
  };
  // The files save (and saveWells) does not replace: set by a batch for its run (the files it
  // reads, its other outputs; NewJournalFile::launch) and emptied at its end (an empty list; a new
  // simulator keeps none). Before a save stages a file of the directory (every file it writes,
  // the wells' files and dyparams.txt included), the file, links followed, is compared with each
  // kept file: when both exist as one device and one inode, the save traces its own error of
  // that file followed by ": " and the reason ("Cannot save upper limit into file
  // data/zul.txt: it is TOPO_FILE data/zul.txt, a file the batch writes"; for wells.txt
  // "Cannot save wells into folder <dir>: <dir>/wells.txt: <reason>") and fails as when that
  // file cannot be written: the files staged before it are dropped, nothing of the directory
  // changes. A save stages an optional file (centerline.txt, tecto.txt, zul.txt) only when the
  // simulation holds what it holds, which a batch cannot always know when it is loaded: the
  // refusal is then made here.
  void keep_from_saves(std::vector<KeptFile> files);
  // The wells whose files a save of a simulation restored from directory writes: the names its
  // wells.txt lists, WELL_1 to WELL_<NB_WELLS>, at most max_wells, in the list's order, each a
  // sound file name (Well::file_name_problem; another is left out). Fewer, or none, where the
  // list stops making sense (missing, no regular file, a line too long, no whole count, a
  // WELL_<i> missing), which the restore then refuses itself. Only the list is read (InDataFile:
  // a FIFO is never waited on), once, line by line: a count of 1599156820 allocates nothing.
  static std::vector<std::string> listed_wells(std::string const& directory);
  // The optional files (SnapshotFiles::OPTIONAL, in that order) that a restore of directory
  // brings into the simulation, and that a save after it therefore writes again unless the run
  // changes what they hold: the files the load takes (listed by dyparams.txt's OPTIONAL_FILES,
  // or there when it has no such line), centerline.txt (a channel) and tecto.txt (a tectonic
  // map) whenever the load takes them, zul.txt (the upper limits) when it also gives a pillar a
  // limit (a value other than 1e30: a save writes zul.txt only then). Only dyparams.txt's line
  // and zul.txt's grid are read; a folder the restore refuses (a list naming another file, a
  // zul.txt that does not read) brings what this says, no save following such a restore.
  static std::vector<std::string> restored_optional_files(std::string const& directory);
  // The aggradation type (AG_TYPE, an AggType value or any other int the file gives) that a
  // restore of directory sets, read from its params.txt as loadParams reads it (Parameters::read
  // into a set of the fluvial system, or of the turbidite one when turbidite is true: the keys
  // the file does not hold keep that system's defaults, AG_TYPE overbank in both): true with
  // type set; false, type unchanged, when the file does not read as a parameter file (missing,
  // no regular file, a key line of an unknown key or of no number, a line too long), which the
  // restore then refuses itself. problem, when given, receives why, as the restore's check
  // words it ("params.txt is missing", "params.txt does not read as a parameter file" with ": "
  // and the reader's fault when it gives one, "... file: not a regular file"); for a file that
  // reads (true, type set), why the restore's check refuses it all the same
  // (params_content_problem: "params.txt: DOMAIN_NX missing" for an empty file, a grid it cannot
  // build, margins or a channel beyond their limits), empty when it takes it. stated, when given,
  // receives whether the file holds an AG_TYPE line (false: type is the system's default; true
  // when the file does not read). Only params.txt is read (InDataFile: a FIFO is never waited
  // on): once, and its key lines once more for each of problem and stated given.
  static bool restored_aggradation_type(std::string const& directory, bool turbidite, int& type,
                                        std::string* problem = nullptr, bool* stated = nullptr);

  // --- Event clocks and generators (SimulatorInit.cpp) ---------------------------------------
  // Clock records: _ep_process AG_EP_FREQ/_PERIOD/_POISSON; _agg_process AG_OB_... (period and
  // Poisson mean 0 when AG_TYPE is AGG_NONE); _lav_process AV_LOC_...; _rav_process AV_REG_...;
  // _stats_process periodic of the tracer's statistics interval. Generator records: AG_EP_DIST
  // ..., AG_OB_DIST ..., CHNL_SCALE_DIST ... (EventKeys.hpp).

  // When _processes_dirty: cleared, and the five clocks deleted. _next_rav = _next_lav = 0. Then
  // in the order ep, agg, lav, rav, stats: a clock whose record changed is replaced, an equal one
  // kept with its schedule, a missing one made starting at getAge(). A new _lav_process sets
  // _next_lav = age + ⌊mean interval / 2⌋, a new _rav_process _next_rav likewise (at most
  // 4294967295). Draws nothing.
  void resetTimeProcessors();
  // In the order ep, agg, scale: a generator whose record changed is replaced, an equal one kept
  // with its pending value, a missing one made. Then the non-negative switch on for
  // _agg_thickness and _channel_scale; _ep_thickness keeps the one it was made with (off).
  // Draws nothing.
  void resetDistGenerators();
  // Deletes _ep_process, sets _next_rav = _next_lav = 0, deletes the four other clocks.
  void clearTimeProcessors();
  // Deletes the three generators.
  void clearDistGenerators();

  // --- Sequences and the iteration loop (SimulatorSequence.cpp) ------------------------------
  // Parameter keys read by the loop, afresh at each use: SIM_TYPE, SIM_SEED, AG_EP_INIT_ELEV,
  // CHNL_WIDTH, CHNL_MAX_DEPTH, CHNL_WAVELENGTH, DOMAIN_SLOPE, AG_LV_WIDTH, SED_LOAD_MEAN,
  // SED_LOAD_VOL, ZUL_TYPE, EROD_COEF, AG_TYPE, AG_DRAP, AV_LOC_PROB1, AV_LOC_PROB2, AG_OB_PEAT,
  // AG_OB_PEL_DRAP_INT, AG_EXP_DEC_THICK, AG_RAND_LAMBDA, AV_LV_OB.

  // Before the first iteration of a run; needs ready (STE_NOT_READY otherwise, no message).
  // STE_NOT_READY with the error "Sequence is not ready! Call newSequence before!" when any of
  // the five clocks or three generators is missing. _upper_limit_ratio = 2147483647, or with an
  // upper limit (ZUL_TYPE not 0) the domain's upper_limit_zul(); a limit already reached (ratio
  // ≤ 0) is handled as at the end of an iteration: STE_ZUL_REACHED. Otherwise: a channel is created
  // when there is none and AG_TYPE is not draping (the network's status and message when that
  // fails), the wells are attached to a channel that has none, and a channel whose maximum depth
  // or width differs from CHNL_MAX_DEPTH or CHNL_WIDTH by more than a relative 1e-9 is lowered
  // to them (the network's move_channel_down, factor 4). STE_NO_ERROR.
  int prepareRun();
  // Whether the channel's maximum depth and width are CHNL_MAX_DEPTH and CHNL_WIDTH within a
  // relative 1e-9, so that prepareRun keeps it as it is. Needs ready.
  bool channel_keeps_its_size(Channel const& channel) const;
  // Whether the next prepareRun sets a channel up from the parameters (its flow then taken from
  // them by Channel::init_flow): no upper limit already reached (ZUL_TYPE 0, or the domain's
  // upper_limit_zul() above 0), and no channel with AG_TYPE not draping, or a channel that does
  // not keep its size. Needs ready.
  bool run_start_sets_channel_up() const;
  // One iteration (one year), the age increased by one; every event of the year in the fixed
  // order (see SimulatorSequence.cpp), each clock asked at most once. STE_NO_ERROR, or
  // STE_ZUL_REACHED when the upper limit is reached at its end (information "Upper limit has
  // been reached", also the last message; an erosive limit is eroded down to first, the warning
  // "Cannot erode down to upper limit surface" when that fails; an erosion that meets a limit of
  // the deposit record throws its RecordLimit after both lines, see upper_limit_reached). Needs
  // a prepared sequence (prepareRun). Catches nothing: an event's exception goes to the caller,
  // the events before it kept.
  int oneLoop();
  // The first part of an overbank flood: the intensity t, one draw of the aggradation thickness
  // (m; the debug message "Maximum intensity of Overbank Flow is zero: there will be no deposit"
  // when it is 0), set to 0 when the wells block aggradation (information "   Aggradation
  // Blocked by Conditioning"); the channel moves toward the equilibrium profile by at most t and
  // lays its lag (the network's make_channel_lag, which needs a channel).
  void prepareOverbank();

  // --- Read-outs, statistics rows, wells (SimulatorReadouts.cpp, SimulatorStats.cpp,
  //     SimulatorWells.cpp) ----------------------------------------------------------------------
  // Parameters read at each call: W CHNL_WIDTH, hmax CHNL_MAX_DEPTH, WL CHNL_WAVELENGTH, S
  // DOMAIN_SLOPE, E EROD_COEF, T AG_EXP_DEC_THICK, the AG_OB_ keys (M, P below). Catch nothing,
  // but the measure of the mean velocity perturbation (measured_channel). None changes the
  // simulation: a run with statistics rows or read-outs between its iterations lays the same
  // deposits as one without.

  // The channel measures of the getters (-1 without a network or a channel, no warning; the
  // tortuosity 0 for a channel without a whole meander segment, where it is not defined).
  double computeSinuosity() const;
  double computeTortuosity() const;
  double computeWavelength() const;
  double computeSandBodyExtension() const;
  // The same measures of ch, the current channel or its measured view (measured_channel): -1
  // for a null ch; the tortuosity against the domain.
  double sinuosity_of(Channel const* ch) const;
  double tortuosity_of(Channel const* ch) const;
  double wavelength_of(Channel const* ch) const;
  double sand_body_extension_of(Channel const* ch) const;
  // The sand-body extension index of ch (-1 for a null ch or a ratio that is no index).
  int isbx_of(Channel const* ch) const;
  // The sand-body extension index of the current channel (isbx_of_ratio of its extension over
  // its wavelength); -1 when not ready (with the warning), without a channel, or when the
  // ratio is not a finite number (a channel of no wavelength measures none).
  int computeIsbx() const;
  // The index of a ratio r = extension / wavelength: a = trunc(100 (r − lo)), then
  // 2 trunc(a / (hi − lo)); lo, hi = 0.15, 0.4 fluvial, 0.25, 0.35 turbidite. Both truncations
  // toward zero, so 0 at lo and, for the fluvial bounds, 200 at hi (the turbidite 0.35 gives
  // 180). -1 for a ratio whose index is no int (not finite, or beyond the int range).
  static int isbx_of_ratio(double ratio, bool turbidite);
  // Mean of the sampled indices rounded half away from zero; -1 when not ready (warning), without
  // a channel or before the first sample.
  int computeMeanIsbx() const;
  // M, the mean overbank event thickness (m) by AG_OB_DIST: 0 AG_OB_CONST, 1 the middle of
  // AG_OB_MIN and AG_OB_MAX, 2 AG_OB_NORM_MEAN, 3 AG_OB_LOGNORM_MEAN, other 0.
  double getObDistMean() const;
  // P, the overbank period (iterations): 0 unless AG_TYPE is overbank; then AG_OB_PERIOD
  // (periodic), AG_OB_POISSON (Poisson), else 0.
  double getObPeriod() const;
  // The forecasts of the empirical relations for the current parameters (no readiness needed):
  // proportions (fractions) 1 when M or P is not above 1e-6; the aggradation rate (m per
  // iteration) 0 then (so 0 for every type but overbank, draping included); the migration rate
  // (m per iteration) from hmax itself; the mean velocity perturbation.
  double computePBPropForecasting() const;
  double computeSandPropForecasting() const;
  double computeAggradationRateForecasting() const;
  double computeMigrationRateForecasting() const;
  double computeMeanVelocityPerturbationForecasting() const;

  // One row of the general statistics file: the columns of Tracer::stats_header(with the
  // tracer's per-facies switch), each value followed by ";" (the last column, Pred_Mig_rate2,
  // left empty), no newline. Empty at age 0 or when not ready (warning). Reals in the stream's
  // default format (6 significant digits, real_with_digits; "inf", "nan" as the stream writes a
  // value that could not be computed, such as Obsv_Kmig while all deposits are point bars),
  // counts as integers,
  // composed with the classic locale; localised: the decimal point of the environment's locale
  // instead, when that locale can be made (else the classic one). Without a channel the channel
  // measures are -1, both extension ratios too. The sinuosities, tortuosity, extension,
  // wavelength and depth limits are those of the current channel as it stands; the mean
  // velocity perturbation (Obsv_Mean_vp, and Obsv_Kvp and Obsv_Mig_rate from it) and the index
  // Obsv_isbx those of the channel as the read-outs measure it (measured_channel: "nan" when it
  // cannot be measured). The facies volumes come from one walk over the pillars.
  std::string statsLine(bool localised) const;
  // One line of 11 ";"-separated fields per point of the current channel as the read-outs
  // measure it (measured_channel: after a perturbation pass, on a scratch copy when the
  // channel's perturbation is stale), upstream first, lines joined by a newline (none after the
  // last): age, distance to the previous point, abscissa, x, y, z, curvature, u1, u0, maximum
  // flow depth, true elevation, in the forms of statsLine. Empty at age 0, when not ready
  // (warning) or without a channel.
  std::string clStatsLine(bool localised) const;
  // The statistics row to the tracer's general file, then, when the tracer generates centerline
  // statistics, the centerline lines; the channel measured once for both (measured_channel).
  // Nothing at age 0 or when not ready. The iteration loop calls it when the statistics clock
  // fires and before avulsions; it changes nothing the run goes on from.
  void dumpStats() const;
  // clStatsLine(false) to the tracer's centerline file (nothing when empty).
  void dumpCenterlineStats() const;
  // Turbidite system with the aggradation category on: the debug message "Mass Balance:" and
  // the mass balance's text. Called at the end of a sequence.
  void statsMassBalance() const;

  // The wells may be added (see addWell): age 0 and a domain, fewer than 100 wells (warning from
  // 50 on), a new name; false after the error otherwise. No readiness test.
  bool canAddWell(std::string name) const;
  // Writes the seven channel settings (Well::settings_from the parameters and the domain's flow
  // direction) into every well and its children. Needs a domain (nothing without one).
  void setWellConfig();
  // The iteration loop's questions. Regional: below _next_rav no; else the or of every well's
  // want_reg_avulsion (all asked, name order), standing only with a regional clock of non-zero
  // mean interval. Local: below _next_lav no; the or of want_loc_avulsion, standing with a local
  // clock of non-zero mean interval, else only together with AV_LV_OB. Draw nothing.
  bool wantRegionalAvulsion() const;
  bool wantLocalAvulsion() const;
  // True when no well blocks aggradation (no draw); at the first blocking well (name order) one
  // draw u of the shared uniform generator: u ≤ COND_WELL_RELAX / 100.
  bool canAggrade() const;

protected:
  // The parameters and derived quantities shared by the inference record and the statistics row,
  // read in one call: W, hmax, T, M, P, E, S, WL, then hmean, cf, u and D (symbols and units in
  // SimulatorReadouts.cpp).
  struct Relations {
    double w, hmax, t, m, p, e, slope, wl;
    double hmean, cf, u, d;
  };
  Relations relations() const;
  // The current channel as the read-outs measure it (Channel::as_measured): the channel itself
  // when its mean velocity perturbation is current, else a scratch copy after a perturbation
  // pass (the pass the next follow-up would run, on copies of the points): nothing of the
  // simulation changes (points, wells, domain, random stream, the channel's caches). channel is
  // null without a current channel (mean_vp 0); mean_vp is the measured mean velocity
  // perturbation (m/s). When the copy cannot be made or its pass fails, channel is the current
  // channel as it stands, mean_vp not a number, and the warning "Mean velocity perturbation not
  // measured: <cause>" is traced: no exception leaves a read-out. Needs ready (the caller's
  // test).
  struct MeasuredChannel {
    Channel const* channel = nullptr;
    double mean_vp = 0;
    std::unique_ptr<Channel> scratch;  // the copy channel points to, when there is one
  };
  MeasuredChannel measured_channel() const;
  // The general statistics row (statsLine) of the state, with the channel measured once as m.
  // Needs ready and an age above 0 (the caller's tests).
  std::string stats_row(bool localised, MeasuredChannel const& m) const;
  // The centerline lines (clStatsLine) of ch.
  std::string centerline_lines(bool localised, Channel const& ch) const;
  // Gives well (and its children) the settings setWellConfig writes: every well the simulator
  // takes in gets them at once (add, load).
  void configure_well(Well& well) const;
  // The add steps shared by addWell and addWellFromFile once the well is built: attach it to the
  // domain (detached again if a text exception interrupts), configure it, keep it under name.
  // False with the error "Cannot add well <what>" when the domain refuses it (it is deleted).
  bool take_well(std::string const& name, std::unique_ptr<Well> well, std::string const& what);

public:

  // --- iSimulator ------------------------------------------------------------------------------

  void printVersion() const override;
  int getUpperLimitRatio() const override;
  double getForecastSand() const override;
  double getForecastAggradationRate() const override;
  double getForecastMigrationRate() const override;
  double getForecastMeanVelocityPerturbation() const override;
  double getPBProportion() const override;
  double getSandProportion() const override;
  double getAggradationRate() const override;
  double getMigrationRate() const override;
  double getMeanVelocityPerturbation() const override;
  double getSinuosity() const override;
  double getTortuosity() const override;
  double getWavelength() const override;
  double getSandBodyExtension() const override;
  int getIsbx() const override;
  int getMeanIsbx() const override;
  int getNbCutoff() const override;
  int getMeanNbCutoff() const override;
  iDomain* getDomain() const override;
  iParameters* getParameters() const override;
  MeanderCalculator* getMeanderCalculator() const override;
  iTracer* getTracer() const override;
  iChannel* getChannel() const override;
  double getCurrentEP() const override;
  int getCurrentSeed() const override;
  unsigned int getAge() const override;
  void setAge(unsigned int age) override;
  bool replaceCenterlineFromFile(std::string const& file, bool keep_elevations,
                                 bool increment_age) override;
  bool replaceCenterline(Centerline const& centerline, bool keep_elevations,
                         bool increment_age) override;
  bool replaceCenterlineFromPoint(Point2D const& point, bool increment_age) override;
  bool saveCenterline(std::string const& file) const override;
  bool saveCenterlineDisc(std::string const& file, double scale) const override;
  bool getCenterline(Centerline& centerline) const override;
  bool abandonChannel() override;
  bool replaceTopoFromFile(std::string const& file, SurfMode mode, FillingFacies facies,
                           bool increment_age) override;
  bool replaceTopo(Topo const& surface, SurfMode mode, FillingFacies facies,
                   bool increment_age) override;
  bool replaceTopoFromCst(double z, SurfMode mode, FillingFacies facies,
                          bool increment_age) override;
  bool replaceFacies(FillingFacies facies, bool increment_age) override;
  bool eraseFacies(double z, bool increment_age) override;
  bool eraseFaciesFake(double z) override;
  bool saveTopo(std::string const& file, GridFileFormat format, std::string const& order,
                bool with_water, unsigned int age) const override;
  bool getTopo(Topo& topo, bool with_water, unsigned int age) const override;
  bool saveExtraTopo(std::string const& file, int margins, bool true_topo) const override;
  bool loadEMapFromFile(std::string const& file, bool convert) override;
  bool loadEMap(EMap const& map, bool convert) override;
  bool loadEMapFromCst(double value) override;
  bool saveEMap(std::string const& file, GridFileFormat format,
                std::string const& order) const override;
  bool getEMap(EMap& map) const override;
  bool saveEMapBuiltFromCenterline(std::string const& file, double erod, double fx, double fy,
                                   GridFileFormat format, std::string const& order) const override;
  bool getEMapBuiltFromCenterline(EMap& map, double erod, double fx, double fy) const override;
  bool loadUpperLimitFromFile(std::string const& file, ZulType type) override;
  bool loadUpperLimit(Topo const& surface, ZulType type) override;
  bool loadUpperLimitFromCst(double z, ZulType type) override;
  bool getUpperLimit(Topo& topo) override;
  bool resetUpperLimit() override;
  bool loadTectoMapFromFile(std::string const& file) override;
  bool loadTectoMap(TectoMap const& map) override;
  bool resetTectoMap() override;
  // Needs ready; catches nothing. Writes the pillars' tectonic rates (m per iteration) as a grid
  // named "Tectonic" in the format and axis order given; action line "Save tectnoic map" (so
  // spelled). Errors "Cannot retrieve tectonic map", "Cannot save tectonic map into file <file>",
  // false. Without a loaded map the rates are 0.
  bool saveTectoMap(std::string const& file, GridFileFormat format,
                    std::string const& order) const;
  // Runs load, an input operation (replaceTopo*, eraseFacies, loadUpperLimit*, loadTectoMap*),
  // with keys as the name of the input it loads ("NEW_TOPO t.t2q, NEW_TOPO_MODE 1", "ZUL_TOPO
  // -200000", "TECTO_FILE k.t2q"): a limit of the deposit record met while the surface is laid,
  // or later on the ground it shaped, names these keys as what drives it (Domain::
  // thickness_keys), and an upper limit keeps them for its erosion (upper_limit_reached). Without
  // keys an input is named by what it is ("the imported surface", "the upper limit at <z> m",
  // "the tectonic map from <file>"). load's result; the keys are dropped after it, whatever it
  // does. The batch names its inputs this way.
  bool keyed_input(std::string const& keys, std::function<bool()> const& load);
  bool addWellFromFile(std::string const& name, std::string const& file) override;
  bool addWell(std::string const& name, Core const& core) override;
  bool deleteWell(std::string const& name) override;
  bool getWell(int i, int j, Core& core, double zmin, double zmax) const override;
  Core getWellAt(double x, double y, double zmin, double zmax) const override;
  bool loadWell(std::string const& file) override;
  bool saveWell(std::string const& name, std::string const& file) const override;
  bool loadDomain(std::string const& file) override;
  bool saveDomain(std::string const& file) const override;
  bool loadWells(std::string const& directory) override;
  bool saveWells(std::string const& directory) const override;
  bool loadParams(std::string const& file) override;
  bool saveParams(std::string const& file) const override;
  bool loadDynamicParams(std::string const& file) override;
  bool saveDynamicParams(std::string const& file) const override;
  bool load(std::string const& directory) override;
  bool save(std::string const& directory) const override;
  bool saveHistogram(std::string const& file, double class_size, int nb_levels) const override;
  bool savePointsSet(std::string const& file, unsigned int age) const override;
  bool setUserClassList(UserClassList const& list) override;

  // The parameter check first (a report is kept as the last message and traced as an error; with
  // strict: STE_INIT_ERROR, nothing changed). Then the domain keys: DOMAIN_NX or DOMAIN_NY below
  // 1, more than QV_MAX_NB_NODES nodes, or a lag DOMAIN_DX, DOMAIN_DY that is not a positive
  // finite number: the error "Simulator::init : Cannot build a domain of <nx> x <ny> nodes with
  // lags <dx> x <dy>" (also the last message), STE_INIT_ERROR, nothing changed (strict or not).
  // Then the margins: margins_refusal of the CHNL_MARGIN and CHNL_WIDTH margins gives the error
  // "Simulator::init : <refusal>", STE_INIT_ERROR, nothing changed (strict or not).
  // Then the memory estimate: more than the memory the process may take (SystemMemory::bound:
  // physical memory and swap, or the control group's limit when lower) gives the error of
  // memory_refusal naming that bound, STE_INIT_ERROR, nothing changed (strict or not).
  // Then an existing simulation is cleared and the mass balance, the domain (DOMAIN_ keys, pillars
  // at age 0 with the undefined facies; its memory budget, Domain::memory_budget, is what the
  // process may still take once domain and network are built, SystemMemory::budget), the network
  // (init_network), the clocks and generators are built, _current_ep takes the default of AG_EP_INIT_ELEV and the tracer's statistics files
  // are reset: STE_NO_ERROR. A failure while building leaves the simulator cleared: last message
  // "Simulator::init : <text>" (traced) for a text exception, "Simulator::init : Not enough
  // memory to build a domain of <nx> x <ny> nodes (<what>)" (traced) for a failed allocation,
  // "Memory problem during simulator creation" for any other or when the earlier simulation
  // cannot be cleared; STE_INIT_ERROR.
  int init(bool strict) override;
  // Deletes the network, the domain, the mass balance (in this order: the first two borrow the
  // balance), the wells, the user classes, the clocks and generators and the isbx history;
  // _current_ep back to the default of AG_EP_INIT_ELEV, _upper_limit_ratio to 2147483647,
  // _next_rav and _next_lav to 0, the sequence unprepared (_overbank_decay_length 0); closes the
  // statistics files the tracer generates. Parameters, tracer settings, seed state, last
  // message, _tecto_map_loaded and _processes_dirty stay. True; on an exception false with the
  // last message "Simulator::clear : <text>" (traced) or "Memory problem encountered during
  // simulator deletion".
  bool clear() override;
  // True when the domain and the network exist; otherwise false, after the warning "Simulator
  // not ready (call init method first)" when warn.
  bool ready(bool warn) const override;
  int launch(unsigned int iterations) override;
  int run(unsigned int iterations) override;
  int newSequence() override;
  int endSequence() override;
  // The parameter check (empties the last message): a report becomes the last message, traced
  // as an error, STE_CONSISTENCY_ERROR; the calculator is not asked. Otherwise the calculator's
  // check_consistency: a finding sets the last message "Some parameters are out of the usual
  // range of values:" followed by the findings, traced as an error (6) or a warning (5); at
  // TL_DEBUG a warning is then waived (STE_NO_ERROR, last message emptied), an error is not.
  // Catches nothing.
  int checkConsistency() override;
  std::string const& getLastMessage() const override;
  // Hands to the trace function at TL_ALL, whatever the level: the parameter listing
  // (continuation prefix, "Tarvo parameters:", the listing, a newline), then, with wells, the
  // line "Wells content:" and each well's description in name order. Works before init.
  void printParams() const override;
  InferenceStats getInferenceStats() const override;
  TauCutStats getTauCutStats() const override;
  bool getVCollections(CoreList& cores, int i0, int j0, int i1, int j1, double z0,
                       double z1) const override;
  int launchBatch(std::string const& file) override;

  // What a batch is doing, for the message of an allocation that fails ("in sequence #0", "in
  // the export of the histogram (HISTO_FILE h.txt)"; see memory_text): kept until set again, and
  // emptied when launchBatch ends. A host that sets nothing is told the operation and iteration.
  void doing(std::string text) { _doing = std::move(text); }

protected:
  // The geometry of a domain: lags (m), node counts, location of node (0, 0) (m, geographic),
  // rotation (degrees) and reference elevation (m, geographic).
  struct DomainGeometry {
    double dx;
    double dy;
    int nx;
    int ny;
    double ox;
    double oy;
    double rotation;
    double zref;
  };

  // Makes the construction-time objects, in the order tracer, parameter set, seed generator,
  // meander calculator, uniform generator.
  void allocate();
  // Deletes them, in the order parameter set, tracer, seed generator, meander calculator,
  // uniform generator (none of their destructors reads another).
  void release();
  // The geometry the DOMAIN_ keys describe (of this simulator's parameters, or of params), and
  // that of an existing domain.
  DomainGeometry geometry_from_params() const;
  static DomainGeometry geometry_from(Parameters const& params);
  static DomainGeometry geometry_of(Domain const& domain);
  // Whether init can build a grid of that geometry (see init).
  static bool buildable(DomainGeometry const& g);

  // Memory a simulation needs once built, per node of the domain: its pillar (a DepositionSet,
  // 224 bytes) and the pillar's one-value erodibility profile on the heap (32 bytes with the
  // allocator's bookkeeping). Measured on an empty domain as init builds it with its network
  // (x86-64, glibc, libstdc++): the heap in use (mallinfo2 uordblks + hblkhd) after init less
  // that before, divided by the node count, was 256.5, 256.1, 256.1 and 256.0 bytes on grids of
  // 200², 500², 1000² and 2000² nodes; the resident set grew alike. Deposits come on top as the
  // run goes.
  static constexpr std::uint64_t pillar_bytes_per_node = 256;
  // Memory per node of the domain with its margins: the network's route grid of every new course
  // (one channel point pointer per node) and the steepest search's visited marks (one byte).
  static constexpr std::uint64_t route_bytes_per_node = sizeof(void*) + 1;
  // The memory estimate of a simulation of geometry g with margins of mx and my cells (bytes):
  //   E = pillar_bytes_per_node·nx·ny + route_bytes_per_node·(nx + 2·mx)·(ny + 2·my),
  // the second term without margins (mx = my = 0) when they do not fit (Network::margins_fit):
  // the network refuses those itself.
  static std::uint64_t memory_estimate(DomainGeometry const& g, double mx, double my);
  // Empty when a simulation of geometry g, with the margins CHNL_MARGIN and CHNL_WIDTH give
  // (Network::margin_cells), fits into memory bytes (0: unknown, nothing refused); otherwise the
  // refusal "Simulator::init : Cannot build a domain of <nx> x <ny> nodes: about <E> MiB needed,
  // more than the <memory> MiB of <what>" (MiB with one decimal), what naming the bound
  // (SystemMemory::Bound).
  std::string memory_refusal(DomainGeometry const& g, std::uint64_t memory,
                             std::string const& what = "physical memory") const;
  // --- Limits of a simulation's parameters (SimulatorLimits.cpp) ----------------------------
  // Each answers "" when its steps can be computed, otherwise the refusal (without the
  // operation's prefix), naming the keys, the value reached, the limit and what to change.

  // Margins of mx x my cells (CHNL_MARGIN factor, CHNL_WIDTH width m) around a grid of g that
  // do not fit (Network::margins_fit: the grid of a new course, (nx + 2·mx)·(ny + 2·my) nodes,
  // beyond 2147483647, or a margin below 0 or not a number): "CHNL_MARGIN <f> with CHNL_WIDTH
  // <W> m on lags DOMAIN_DX <dx> m and DOMAIN_DY <dy> m: margins of <mx> x <my> cells around
  // <nx> x <ny> nodes make a grid of <n> nodes, more than the 2147483647 a grid can index;
  // reduce CHNL_MARGIN or CHNL_WIDTH, or enlarge DOMAIN_DX and DOMAIN_DY".
  static std::string margins_refusal(DomainGeometry const& g, double factor, double width,
                                     double mx, double my);
  // A channel of width (m) across the domain g with margins mx, my (cells) and the flow
  // direction flow_dir (CHNL_FLW_DIR, degrees) that the channel's steps cannot hold:
  //   the distance between the margin lines, L = Ex·|cos θ| + Ey·|sin θ| (Ex = (nx − 1 +
  //   2·mx)·dx, Ey likewise), above the longest channel the resampling handles, min(1e6 m,
  //   1048576 points × 0.25·width): "DOMAIN_DX <dx> m and DOMAIN_DY <dy> m on <nx> x <ny>
  //   nodes, with margins of <mx> x <my> cells: the domain measures <L> m along the flow
  //   (CHNL_FLW_DIR <d>), and a channel across it would be longer than the <limit> m a channel
  //   of CHNL_WIDTH <W> m may be; reduce DOMAIN_DX, DOMAIN_DY or the node counts";
  //   an extent Ex or Ey of more than 2147483645 widths (the cutoff search grid, cells of one
  //   width): "DOMAIN_DY <dy> m on DOMAIN_NY <ny> nodes: the domain and its margins span <Ey>
  //   m, <Ey/W> channel widths (CHNL_WIDTH <W> m), more than the 2147483647 cells of one width
  //   the cutoff search grid holds along a side; reduce DOMAIN_DY or DOMAIN_NY, or widen
  //   CHNL_WIDTH" (DOMAIN_DX, DOMAIN_NX for Ex).
  static std::string channel_refusal(DomainGeometry const& g, double width, double mx, double my,
                                     double flow_dir);
  // Draping (AG_TYPE 1) or incision (AG_TYPE 4) events, with an aggradation clock that fires,
  // whose every draw exceeds DepositionSet::max_step (1e5 m): a constant AG_OB_CONST, or a
  // uniform law whose lower bound does: "AG_OB_CONST <v> m (AG_OB_DIST 0, a constant) with
  // AG_TYPE 1 (draping): every draping event would lay <v> m, more than the 100000 m one
  // deposit may lay; reduce AG_OB_CONST" (incision: "... (incision): every incision event would
  // cut <v> m, more than the 100000 m one erosion may remove; ..."; uniform: "AG_OB_MIN <a> m
  // and AG_OB_MAX <b> m (AG_OB_DIST 1, uniform) ... at least <min> m ...; reduce AG_OB_MIN and
  // AG_OB_MAX"). The normal and lognormal laws are not judged here: their draws are refused one
  // by one where they are laid.
  std::string aggradation_refusal() const;
  // An age at least DepositionSet::max_span (1e7) iterations after the newest pillar top (a
  // setAge far past the piles): every deposit of the next iteration would bridge more than
  // max_span: "age <a>: the deposits of the next iteration would come <a + 1 − newest>
  // iterations after the newest one (age <newest>), more than the 10000000 one deposit may
  // bridge; set an age of at most <newest + 9999999>".
  std::string age_refusal() const;
  // Whether a deposit at the iteration after age would bridge more than DepositionSet::max_span
  // (1e7) iterations since a top at age top: age ≥ top and age − top ≥ max_span. The limit
  // age_refusal and the snapshot check apply.
  static bool bridges_beyond_span(QV_age age, QV_age top);
  // The flow of the channel the run start sets up (run_start_sets_channel_up) from
  // CHNL_MAX_DEPTH, CHNL_WAVELENGTH, DOMAIN_SLOPE and the flow's settings (FRICTION_COEFF,
  // SCOUR_FACTOR, CONCENTRATION) that has no velocity above 0 and finite:
  // MeanderCalculator::flow_refusal of hmean_from_hmax(CHNL_MAX_DEPTH), CHNL_WAVELENGTH and
  // DOMAIN_SLOPE, e.g. "Friction coefficient cannot be negative or null: FRICTION_COEFF 4e-05
  // gives the flow a friction coefficient of 0 once kept to 4 decimals (as any below 5e-05),
  // where its velocity needs at least 1e-06; set FRICTION_COEFF to 5e-05 or more". A channel kept
  // at its size keeps its flow: not judged (a later set-up during the run is refused by
  // Channel::init_flow with the same text).
  std::string flow_refusal() const;
  // What newSequence refuses before it changes anything (needs ready): margins_refusal with the
  // margins the sequence will use, channel_refusal unless AG_TYPE is draping (1), flow_refusal,
  // aggradation_refusal, age_refusal; the first refusal found.
  std::string sequence_refusal() const;

  // The machine's physical memory (bytes): sysconf(_SC_PHYS_PAGES) × sysconf(_SC_PAGE_SIZE), one
  // call of the C library that needs no file (/proc/meminfo would need /proc mounted and a text
  // to parse, for the same figure); 0 when the system does not tell (SystemMemory::physical).
  static std::uint64_t physical_memory();
  // A new domain of that geometry on this simulator's calculator, seeds and mass balance, every
  // pillar at age 0 with the undefined facies.
  std::unique_ptr<Domain> make_domain(DomainGeometry const& g) const;
  // The network on this simulator's services and its domain, initialised from the parameters
  // (init_network) unless initialised is false: a copy's network takes its margins, flow frame,
  // scale bases and entry points from its source instead (resetFrom), whatever the parameters
  // say since the source applied them.
  std::unique_ptr<Network> make_network(bool initialised = true);
  // The steps of init after the parameter and domain checks (may throw).
  void build(DomainGeometry const& g);
  // Copies of source's wells under the same names, attached to the domain; the copied channels'
  // well lists and well links rebuilt on them (resetFrom).
  void copy_wells(Simulator const& source);

  // What was being built or read when an allocation failed, for the guard's message: lead then
  // name ("to read " and a file name), kept as pointers so that naming it allocates nothing
  // before the guard runs; both must outlive the guarded call. Empty without lead and name.
  struct Subject {
    Subject() : lead(""), name(nullptr) {}
    Subject(std::string const& text) : lead(""), name(&text) {}  // NOLINT: a text is a subject
    Subject(char const* lead_text, std::string const& name_text)
      : lead(lead_text), name(&name_text)
    {
    }
    bool empty() const { return *lead == '\0' && (name == nullptr || name->empty()); }
    std::string text() const { return std::string(lead) + (name != nullptr ? *name : ""); }
    char const* lead;
    std::string const* name;
  };

  // Runs body under the exception guard of the operations that change the simulation: a text
  // exception, a limit of the deposit record met (RecordLimit) and, with standard_is_text, a
  // standard exception's description set the last message "Simulator::<operation> : <text>",
  // traced as an error; an allocation that fails
  // (std::bad_alloc, or std::length_error from a container sized beyond its limit) sets
  // "Simulator::<operation> : " and memory_text(subject, what), traced as an error (subject
  // tells what was being built or read, "to build ..." or "to read <file>"), the memory reserve
  // given up first so that the message can be made (MemoryShortage); any other sets
  // other_message, not traced. The reserve is taken again as body starts. True when body
  // returned normally.
  // The failure's report allocates nothing before it is needed: the subject is put together
  // only for the message, and a report that cannot be made (an allocation failing once more)
  // leaves the shortest text that can be, "Simulator::<operation> : Not enough memory", or at
  // worst the last message emptied: no exception leaves the guard.
  template <class Body>
  bool run_guarded(char const* operation, std::string const& other_message, Body&& body,
                   bool standard_is_text = false, Subject const& subject = Subject());
  // "Not enough memory <subject> (<what>)", or "Not enough memory (<what>)" without subject, then
  // what was being done and the limit in force: " " and the text given to doing when set, " at
  // iteration <age>" when the simulation exists, ", " and MemoryShortage::limit_clause() ("under
  // the address-space limit (RLIMIT_AS) of 40.9 MiB with 40.8 MiB in use"): "Not enough memory
  // (std::bad_alloc) in sequence #0 at iteration 176, under ...". The figures are left out when
  // they cannot be read.
  std::string memory_text(Subject const& subject, char const* what) const;
  // The guard's answer to a failed allocation (see run_guarded).
  void memory_failure(char const* operation, Subject const& subject, char const* what);
  // The guard's report of the exception being handled (called from its catch block), as
  // run_guarded says; never throws.
  void report_failure(char const* operation, std::string const& other_message,
                      bool standard_is_text, Subject const& subject) noexcept;
  // age + ⌊interval / 2⌋ (iterations), held at the largest age rather than wrapping around: the
  // first age at which the wells may force an avulsion after a new or restarted avulsion clock
  // of that mean interval.
  static QV_age half_interval_after(QV_age age, QV_age interval);
  // Steps of the iteration (SimulatorSequence.cpp), in the order oneLoop runs them.
  void periodic_steps(QV_age age);
  void channel_fill_step(int aggradation_type);
  void forced_avulsion(QV_age age);
  void overbank_flood();
  void incision();
  int upper_limit_step();
  // The end of a run at the upper limit: with an erosive limit the topography eroded down to it
  // (replaceTopo, SURF_EROD_DOWN, the age step), named "<upper limit keys>, ZUL_TYPE 2" by a
  // limit of the record the erosion meets, then the information and last message "Upper limit
  // has been reached"; STE_ZUL_REACHED. An erosion that meets a limit of the record (200000 m down
  // to a limit at -200000 m) is a failure, not the end of a completed run: after the warning
  // "Cannot erode down to upper limit surface" and the information, its RecordLimit is thrown on,
  // and the run's guard makes it the run's error ("Simulator::run : topography erosion at node
  // ...; driven by ZUL_TOPO -200000, ZUL_TYPE 2", STE_UNKNOWN_ERROR). The erosion's other
  // failures keep the warning alone and STE_ZUL_REACHED.
  int upper_limit_reached(int zul_type);
  // The channel scale (factor) handed to a regional avulsion: one draw of _channel_scale / 100,
  // rounded to a whole factor when asked; 1 in place of a scale that is not above 0.
  double draw_channel_scale(bool rounded);
  // A copy of clock c on this simulator's seed stream (null for null): the copy keeps c's schedule.
  std::unique_ptr<TimeProcess> clone_clock(std::unique_ptr<TimeProcess> const& c) const;

  // Sets the last message to text and traces it as an error.
  void fail(std::string const& text);
  // status, unless a statistics file lost a header or row since it was last opened: then
  // STE_UNKNOWN_ERROR with the last message "Simulator::<operation> : Cannot write statistics
  // file <path>: <reason>" (the tracer has traced the error). STE_UNKNOWN_ERROR is kept as it is.
  int stats_written(char const* operation, int status);

  // --- Input replacement (SimulatorInputs.cpp, SimulatorCenterline.cpp) -----------------------
  // The shape every input operation shares: the readiness test (false at once after its
  // warning), then the work. replace_input, for the operations that change the simulation, runs
  // the work under run_guarded with the operation's name: a text exception becomes the last
  // message "Simulator::<operation> : <text>" (traced), any other the other_message (not
  // traced); after either, after_exception runs when given; the result is false. inspect_input,
  // for the read-outs and saves, catches nothing. Both answer what the work answers.
  // replace_input takes the work as it is given (no copy): nothing is allocated before the guard.
  template <class Work>
  bool replace_input(char const* operation, Work&& work,
                     std::string const& other_message = exception_message,
                     std::function<void()> const& after_exception = nullptr,
                     Subject const& subject = Subject());
  bool inspect_input(std::function<bool()> const& work) const;
  // replaceCenterlineFromFile; restoring: a snapshot's centerline.txt, its channel taken
  // wherever it lies (Network::load_centerline).
  bool replace_centerline_from_file(std::string const& file, bool keep_elevations,
                                    bool increment_age, bool restoring);
  // The action line "Iteration <age> : <text>" at TL_INFO (the network's printout).
  void action(std::string const& text) const;
  // With increment: the age grows by one and the clocks are rebuilt at the next sequence start.
  void count_replacement(bool increment);
  // Traces the error text; false. A failure the operation reports itself: no last message.
  bool refuse(std::string const& text) const;
  // Whether file holds a T2Q grid; otherwise the error t2q_refusal(kind, fault) and false.
  bool is_t2q(std::string const& file, char const* kind) const;
  // "<kind> file must be of T2Q format" (a file that cannot be opened included), followed by
  // ": <fault>" for a file that met one (GridReal::get_format: not a regular file, a line too
  // long, a read error).
  static std::string t2q_refusal(char const* kind, std::string const& fault);
  // read_ok, or the error lead + file + ":" + line end + grid's last error and false.
  bool grid_read(bool read_ok, GridReal const& grid, char const* lead,
                 std::string const& file) const;
  // grid named name, written to file in the format and axis order; a failed write: the error
  // "<error lead><file>" and false.
  bool write_grid(GridReal& grid, char const* name, std::string const& file,
                  GridFileFormat format, std::string const& order, char const* error_lead) const;
  // The topography replacements after the surface is known: mode and facies checked first (a
  // refusal or an unknown facies changes nothing), then the channel abandoned without plug, the
  // domain's load_topo at the current age, a fresh pseudo-topography when it took the surface;
  // the age step when increment, on success or, with always, whatever the result. error: the
  // operation's own error line.
  bool reshape_topography(Topo const& surface, SurfMode mode, FillingFacies facies,
                          bool increment, bool always, std::string const& error);
  // The work of replaceTopo (its action line, then reshape_topography), under the caller's guard.
  bool replace_topo_body(Topo const& surface, SurfMode mode, FillingFacies facies,
                         bool increment_age);
  // The upper-limit loads after the surface is known: load_zul, then ZUL_TYPE = type and the
  // limit's keys (_zul_keys) the keyed_input keys, or what (the words that name the limit
  // without keys); a refusal traces error and leaves ZUL_TYPE and the keys.
  bool apply_upper_limit(Topo const& surface, ZulType type, std::string const& error,
                         std::string const& what);
  // The text of the other exceptions of the input operations.
  static const std::string exception_message;
  // The work of saveExtraTopo once its grid is admitted: the nx × ny nodes of the topography
  // (true_topo) or of a pseudo-topography computed apart, extrapolated over mx and my cells of
  // margin on each side, written to file as a T2Q grid; what the write answers. Lets a failed
  // allocation out to the caller.
  bool write_extra_topo(std::string const& file, bool true_topo, long long mx, long long my,
                        long long nx, long long ny) const;

  // --- Persistence (SimulatorPersistence.cpp, SimulatorDynamicParams.cpp,
  //     SimulatorWellFiles.cpp) -----------------------------------------------------------------
  // Every file is written under a temporary name next to its target and moved into place only
  // when complete (StagedFiles): a refused or failed write leaves the old file whole. The
  // writers below write the file they are given (a temporary name) and answer whether all of it
  // was written, with in cause ": " and the reason the file did not open or was not written
  // whole (OutFile::cause; empty when none is known); the operations of the interface stage,
  // check and report, the cause at the end of their error.

  // The action line "Save parameters", then the parameter file.
  bool write_params(std::string const& file, std::string& cause) const;
  // The action line "Save simulation block", then every pillar's record; false on a write error
  // or a stop asked by the progress function (a short block).
  bool write_domain(std::string const& file, std::string& cause) const;
  // The error "Cannot save simulation while Channel Fill option." and true while a turbidite
  // channel fill is under way (no block can be saved then).
  bool filling_refuses_save() const;
  // The action line "Save dynamic parameters", then dyparams.txt (see SimulatorDynamicParams.cpp)
  // with the lines of added (key, value) after its own (a directory's keys, see
  // SimulatorPersistence.cpp); write_dynamic_state writes the lines to out, closes it and answers
  // whether all went.
  using KeyLines = std::vector<std::pair<std::string, std::string>>;
  bool write_dynamic_params(std::string const& file, std::string& cause,
                            KeyLines const& added = {}) const;
  bool write_dynamic_state(OutDataFile& out, KeyLines const& added) const;
  // The action line "Save well <name>", then the well's binary record with its children.
  bool write_well(Well const& well, std::string const& file, std::string& cause) const;
  // wells.txt: NB_WELLS, then WELL_<i> with the i-th name in name order.
  bool write_well_list(std::string const& file, std::string& cause) const;
  // Every well file and wells.txt of directory staged into files; false after the errors "Cannot
  // save well <name> into file <target>" (followed by the cause) and "Cannot save wells into
  // folder <directory>" (followed by the cause of wells.txt; for a temporary file that could not
  // be made, StagedFiles::cause).
  bool stage_wells(StagedFiles& files, std::string const& directory) const;
  // zul.txt: the pillars' upper limits relative to DOMAIN_ZREF as a T2Q grid "+Y +X +Z" named
  // "Upper limit" (a failed write gives in cause a line break and the grid's error); read_zul
  // puts them back node for node, named "the upper limit from <file>" by the limits of the
  // record its erosion meets (the error "Cannot load upper limit from file <file>" and false when
  // it cannot).
  bool write_zul(std::string const& file, std::string& cause) const;
  bool read_zul(std::string const& file);
  // write(temporary, cause) through a temporary file of target, then moved into place
  // (StagedFiles::write_through, which writes some targets in place); otherwise error followed by
  // the cause (after a failed move's or a temporary file's reason) traced, the temporary removed,
  // the target untouched, false.
  bool write_then_rename(std::string const& target, std::string const& error,
                         std::function<bool(std::string const&, std::string&)> const& write) const;
  // The reason a save may not replace target (see keep_from_saves), empty when it may.
  std::string kept_refusal(std::string const& target) const;
  // The body of save and of load, under their exception guards.
  bool save_directory(std::string const& directory) const;
  bool load_directory(std::string const& directory);
  // The body of loadDomain: the readiness test, then under the guard of loadDomain the action
  // line "Load simulation block" and the read of the block of file into the domain. With
  // checked null, file is opened (what is not a regular file is refused by name, never opened)
  // and read by Domain::binary_input; otherwise checked holds file's block, already found sound
  // by block_problem, and Domain::binary_input_checked reads it with the same record check.
  // A failure: the error "Cannot load simulation block from file <file>" (": <cause>" when the
  // path is refused) and false.
  bool load_block(std::string const& file, std::istream* checked);

  // The check of a simulation directory that load makes before it changes anything: each file
  // read into temporaries only, in the order params.txt, simu.dat, dyparams.txt, wells.txt (and
  // each well's file). Every file is opened through InFile (the path rules): what is not a
  // regular file is refused by name, never opened (opening a FIFO blocks). The answer is the
  // first problem found, "" when none: files that do not agree with each other, and values no
  // run produces (see each check); it names the file, and the key, pillar or well and the value
  // where there is one: "dyparams.txt: AGE=-5 below 0". block keeps simu.dat open, at its start,
  // for the load to read it again (a second pass, and the same file). facts: what the files
  // were found to hold (below), for the checks of the optional files.
  struct SnapshotFacts;
  std::string snapshot_problem(std::string const& directory, InFile& block,
                               SnapshotFacts& facts) const;
  // What the later files are checked against: the grid and the reference elevation (m,
  // geographic) of params.txt, with its whole geometry; the newest pillar age of simu.dat, and
  // its oldest with the first pillar in grid order that holds it (iterations).
  struct SnapshotFacts {
    int nx = 0;
    int ny = 0;
    double zref = 0;
    DomainGeometry grid{};
    QV_age newest = 0;
    QV_age oldest = 0;
    int oldest_i = 0;
    int oldest_j = 0;
  };
  // params.txt read as loadParams reads it (into a copy of this simulator's set, whose mode gives
  // the defaults): readable ("params.txt does not read as a parameter file", with ": " and the
  // cause when the file is refused or cut short); DOMAIN_NX and DOMAIN_NY given (the block holds
  // no grid size); a grid init can build; then the limits a sequence start applies to the grid
  // (margins_refusal, and channel_refusal unless its AG_TYPE is draping), as "params.txt: " and
  // the refusal. Sets facts.nx, facts.ny, facts.zref.
  std::string params_problem(std::string const& file, SnapshotFacts& facts) const;
  // The checks of params_problem after the reading, of the params.txt at file once read into
  // probe: "params.txt: DOMAIN_NX missing", the grid, the margins, the channel; "" when the
  // restore takes it, facts then set as params_problem says. Reads the file's key lines again.
  static std::string params_content_problem(std::string const& file, Parameters const& probe,
                                            SnapshotFacts& facts);
  // simu.dat opened into is ("simu.dat is missing"; "simu.dat cannot be read: not a regular
  // file") and walked through one scratch pillar, no domain built (Domain::walk_block, with
  // Domain::record_beyond_any_run as its check): exactly nx × ny sound records holding no value
  // a run cannot produce, each pillar on the reference elevation of params.txt ("reference
  // elevation <z> m of pillar (<i>, <j>) differs from params.txt's DOMAIN_ZREF=<zref>": the
  // pillars' elevations are relative to it, the centerline's and the wells' geographic). Sets
  // facts.newest and facts.oldest; leaves is at the start of the file.
  static std::string block_problem(std::string const& file, InFile& is,
                                   SnapshotFacts& facts);
  // dyparams.txt (SimulatorDynamicParams.cpp): every key the load requires present; whole
  // numbers written as such (digits, a "-" only where the key may be negative) within their
  // type; AGE not below facts.newest, and neither facts.newest nor facts.oldest so far before
  // it that the next deposit would bridge more than DepositionSet::max_span (bridges_beyond_span,
  // the limit of a sequence start: "dyparams.txt: AGE=<a> lies <d> iterations after the newest
  // deposit (age <n>) in simu.dat, beyond the 10000000 one deposit may span", or "... after the
  // top of pillar (<i>, <j>) (age <o>) in simu.dat, ..."); a seed block, when any of its keys is
  // there, whole (the file is of the older layout only without any seed key: "dyparams.txt:
  // SEED1 missing", "dyparams.txt: SEED1=3000000000 above 2147483646"); the last-event ages
  // LAST_OB, TAU_CUT_AGE and LAST_AV not
  // above AGE; the event counters not negative; the reals readable; and the values no run
  // writes (see SimulatorDynamicParams.cpp): a seed outside the generator's states, a clock's
  // started flag or CLOCKS_DIRTY other than 0 or 1, an equilibrium-profile level beyond
  // ±Domain::max_coordinate, a pending normal value beyond the reach of its generator.
  std::string dynamic_params_problem(std::string const& file, SnapshotFacts const& facts) const;
  // wells.txt (SimulatorWellFiles.cpp): readable ("wells.txt is missing"; "wells.txt cannot be
  // read: <cause>"); NB_WELLS a whole number from 0 to the number of WELL_ lines the list holds,
  // and no more than the max_wells a simulation takes ("wells.txt: NB_WELLS=<n>: Cannot add more
  // than 100 wells!");
  // WELL_1 to WELL_<NB_WELLS> each present, a name that makes a sound path, listed once, with
  // its file <name>.dat in the directory, a regular file whose record reads (Well::binary_input)
  // and places the well and its children within ±Domain::max_coordinate.
  static std::string well_list_problem(std::string const& directory);
  // An optional file of the set that the load will read (base the folder with its "/", name
  // centerline.txt, tecto.txt or zul.txt), read as the load reads it into temporaries, "" when
  // it reads; otherwise the error of the operation that reads it followed by ": " and the cause:
  //   "Cannot load centerline from <file>: <the points set's error>" (cut short, a point that is
  //   no number, not a regular file);
  //   "Cannot replace centerline from <file>: <the network's refusal>" on the grid of params.txt
  //   as for a snapshot's channel (Network::centerline_refusal with margins of no cell: fewer
  //   than 3 points, a point beyond an int's nodes, an end inside the grid, off its edge);
  //   either also sets reported to the same text, the error
  //   replaceCenterlineFromFile traces, which the load traces before its refusal;
  //   "Cannot read tectonic deformation map from file <file>: <the format's fault or the grid's
  //   error>" ("not a T2Q grid" for a file of another format); a file that is no T2Q grid also
  //   sets reported to the error loadTectoMapFromFile traces first (t2q_refusal), which the load
  //   traces before its refusal;
  //   "Cannot load upper limit from file <file>: <the grid's error>", or ": <a> x <b> nodes,
  //   params.txt's DOMAIN_NX=<nx> x DOMAIN_NY=<ny>".
  // reported is left empty otherwise.
  static std::string optional_file_problem(std::string const& base, char const* name,
                                           SnapshotFacts const& facts, std::string& reported);
  // Wells a simulation takes (addWell refuses more: "Cannot add more than 100 wells!").
  static constexpr std::size_t max_wells = 100;
  // The state loadDynamicParams changes, kept to be put back when the file does not read.
  struct DynamicState;
  DynamicState dynamic_state() const;
  void restore(DynamicState& state);
  // The reading of loadDynamicParams once AGE is read (see SimulatorDynamicParams.cpp); false
  // at the first required key that does not read, the state then partly changed.
  bool read_dynamic_params(InDataFile& in, QV_age age);

  // Members, with the value a new simulator gives them.
  std::unique_ptr<Network> _network;        // null; init to clear
  std::unique_ptr<Domain> _domain;          // null; init to clear
  std::unique_ptr<Parameters> _params;      // every key at its default
  std::unique_ptr<Tracer> _tracer;          // default settings
  std::unique_ptr<SeedGenerator> _seeds;    // the one random stream
  std::unique_ptr<MeanderCalculator> _calc;
  int _upper_limit_ratio;                   // 2147483647: no upper limit in force
  bool _tecto_map_loaded;                   // false
  std::unique_ptr<UniformDistributionGenerator> _uniform;  // on _seeds, [0, 1]
  std::unique_ptr<TimeProcess> _agg_process;               // aggradation events
  std::unique_ptr<TimeProcess> _lav_process;               // local avulsions
  std::unique_ptr<TimeProcess> _rav_process;               // regional avulsions
  std::unique_ptr<DistributionGenerator> _agg_thickness;   // m per event, non-negative
  std::unique_ptr<DistributionGenerator> _channel_scale;   // percent, non-negative
  std::unique_ptr<TimeProcess> _stats_process;             // statistics rows
  std::unique_ptr<MassBalance> _mb;                        // null; init to clear
  std::string _last_message;                               // empty
  std::vector<double> _isbx_history;                       // empty
  std::unique_ptr<TimeProcess> _ep_process;                // equilibrium-profile rises
  std::unique_ptr<DistributionGenerator> _ep_thickness;    // m per rise, may be negative
  double _current_ep;                                      // 0
  std::map<std::string, std::unique_ptr<Well>> _wells;     // by name, byte order
  UserClassList _user_classes;                             // empty
  QV_age _next_rav;                                        // 0
  QV_age _next_lav;                                        // 0
  bool _processes_dirty;                                   // true
  double _overbank_decay_length;                           // 0: sequence not prepared
  // True while load rebuilds the simulation: init then appends to the statistics files (the rows
  // gathered before the save stay) instead of recreating them.
  bool _resuming = false;
  // The files a save does not replace (keep_from_saves).
  std::vector<KeptFile> _kept_from_saves;
  // The keys of the input being loaded under keyed_input (empty otherwise), and those of the
  // upper limit in force, "the upper limit" until one is loaded (copied by resetFrom).
  std::string _input_keys;
  std::string _zul_keys = "the upper limit";
  // What a batch is doing (doing), for memory_text.
  std::string _doing;
};

template <class Body>
bool Simulator::run_guarded(char const* operation, std::string const& other_message, Body&& body,
                            bool standard_is_text, Subject const& subject)
{
  MemoryShortage::reserve();
  try {
    body();
    return true;
  } catch (...) {
    report_failure(operation, other_message, standard_is_text, subject);
  }
  return false;
}

template <class Work>
bool Simulator::replace_input(char const* operation, Work&& work,
                              std::string const& other_message,
                              std::function<void()> const& after_exception,
                              Subject const& subject)
{
  if (!ready(true)) return false;
  bool done = false;
  if (!run_guarded(operation, other_message, [&] { done = work(); }, false, subject) &&
      after_exception)
    after_exception();
  return done;
}
