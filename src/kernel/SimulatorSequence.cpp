// Sequences and the iteration loop: the start of a sequence from the current parameters, the run
// of its iterations, the end that writes back what the next sequence continues from, and the
// hand-over of a batch file to the batch journal.
//
// Notation (all read from the parameters at each use):
//   W      CHNL_WIDTH (m)              hmax   CHNL_MAX_DEPTH (m)
//   λ_lv   AG_LV_WIDTH (channel widths) g     reference grain size of the levees (0 to 1)
//   L      overbank decay length (m)   age    the network's iteration counter (iterations)
//
// One iteration is one year. Its events run in a fixed order (oneLoop), each event clock asked
// exactly where its step says and at most once: a clock that is not asked in an iteration (a
// draping or channel-fill sequence, an age jumped by setAge) keeps its missed event and fires at
// its first ask afterwards.
#include "Simulator.hpp"

#include <cmath>
#include <optional>
#include <sstream>
#include <string>

#include "Channel.hpp"
#include "DistributionGenerator.hpp"
#include "Domain.hpp"
#include "Facies.hpp"
#include "MassBalance.hpp"
#include "MeanderCalculator.hpp"
#include "Network.hpp"
#include "NewJournalFile.hpp"
#include "Parameters.hpp"
#include "QvMath.hpp"
#include "SeedGenerator.hpp"
#include "TimeProcess.hpp"
#include "Topo.hpp"
#include "TraceMessage.hpp"
#include "Tracer.hpp"
#include "Well.hpp"

namespace {

constexpr char OTHER_EXCEPTION_MESSAGE[] =
    "Exception thrown: look at message window for more details";
constexpr char UPPER_LIMIT_REACHED[] = "Upper limit has been reached";

// The loop's keys as strings built once: a key of 16 characters or more would otherwise make
// (and allocate) a temporary string at every read.
const std::string K_SIM_TYPE = KEY_SIM_TYPE;
const std::string K_SIM_SEED = KEY_SIM_SEED;
const std::string K_AG_EP_INIT_ELEV = KEY_AG_EP_INIT_ELEV;
const std::string K_CHNL_WIDTH = KEY_CHNL_WIDTH;
const std::string K_CHNL_MAX_DEPTH = KEY_CHNL_MAX_DEPTH;
const std::string K_CHNL_WAVELENGTH = KEY_CHNL_WAVELENGTH;
const std::string K_DOMAIN_SLOPE = KEY_DOMAIN_SLOPE;
const std::string K_AG_LV_WIDTH = KEY_AG_LV_WIDTH;
const std::string K_SED_LOAD_MEAN = KEY_SED_LOAD_MEAN;
const std::string K_SED_LOAD_VOL = KEY_SED_LOAD_VOL;
const std::string K_ZUL_TYPE = KEY_ZUL_TYPE;
const std::string K_EROD_COEF = KEY_EROD_COEF;
const std::string K_AG_TYPE = KEY_AG_TYPE;
const std::string K_AG_DRAP = KEY_AG_DRAP;
const std::string K_AV_LOC_PROB1 = KEY_AV_LOC_PROB1;
const std::string K_AV_LOC_PROB2 = KEY_AV_LOC_PROB2;
const std::string K_AG_OB_PEAT = KEY_AG_OB_PEAT;
const std::string K_AG_OB_PEL_DRAP_INT = KEY_AG_OB_PEL_DRAP_INT;
const std::string K_AG_EXP_DEC_THICK = KEY_AG_EXP_DEC_THICK;
const std::string K_AG_RAND_LAMBDA = KEY_AG_RAND_LAMBDA;
const std::string K_AV_LV_OB = KEY_AV_LV_OB;

// Schedule of the loop's periodic steps (iterations).
constexpr QV_age MEAN_TOPO_PERIOD = 10000;
constexpr QV_age ISBX_PERIOD = 100;
constexpr QV_age TECTONIC_PERIOD = 1000;

// Factor by which the lowering at a run start may shrink the channel (move_channel_down).
constexpr double LOWERING_FACTOR = 4.0;
// Relative tolerance within which the channel's depth and width match the parameters: the
// channel keeps its depth as a mean depth, and hmax → hmean → hmax misses hmax in the last bit
// for common depths (1.8 m, 3.1 m), which must not lower the channel at every run start.
constexpr double MATCH_TOLERANCE = 1e-9;

// Levee grain size g of the overbank decay length: 0.5625 in the fluvial system, the grain size
// of class 9 (0.625) in the turbidite system; 0.3125 is the overbank grain size the decay reaches
// and ln 0.37 the decay over one decay length.
constexpr double FLUVIAL_LEVEE_GRAIN = 0.5625;
constexpr unsigned char TURBIDITE_LEVEE_CLASS = 9;
constexpr double OVERBANK_GRAIN = 0.3125;
constexpr double DECAY_AT_LENGTH = 0.37;
// Turbidite sediment budget of a sequence: the channel's section over a reach of 500 widths.
constexpr double SEDIMENT_REACH_WIDTHS = 500.0;

// Whether a and b agree within a relative tolerance (of the larger magnitude).
bool nearly_equal(double a, double b, double tolerance)
{
  return std::fabs(a - b) <= tolerance * std::fmax(std::fabs(a), std::fabs(b));
}

// The draping kind of an AG_DRAP value: draping and pelagic as themselves, any other value the
// undefined facies (as the draping itself takes it), never an out-of-range enumeration value.
DrapingFacies draping_kind(int value)
{
  if (value == DRAP_DRAPING) return DRAP_DRAPING;
  if (value == DRAP_PELAGIC) return DRAP_PELAGIC;
  return DRAP_UNDEFINED;
}

}  // namespace

// --- Sequences -----------------------------------------------------------------------------------

int Simulator::launch(unsigned int iterations)
{
  int status = STE_NO_ERROR;
  // The consistency check is guarded too: the calculator may throw, and nothing leaves launch.
  const bool normal = run_guarded(
      "launch", OTHER_EXCEPTION_MESSAGE,
      [&] {
        status = checkConsistency();
        if (status == STE_CONSISTENCY_ERROR) return;
        status = newSequence();
        if (status == STE_NO_ERROR) status = run(iterations);
        // A run stopped by the upper limit still ends its sequence, whose status is then the
        // result; a progress stop (STE_STOPPED) or an error leaves the sequence open.
        if (status == STE_NO_ERROR || status == STE_ZUL_REACHED) status = endSequence();
      },
      true);
  return normal ? status : STE_UNKNOWN_ERROR;
}

int Simulator::run(unsigned int iterations)
{
  const bool ok = ready(true);
  if (!(_overbank_decay_length > 0)) {
    fail("Simulator::run : not ready ! Call newSequence first");
    return STE_NOT_READY;
  }
  int status = STE_NO_ERROR;
  const bool normal = run_guarded(
      "run", OTHER_EXCEPTION_MESSAGE,
      [&] {
        // A statistics header or row that could not be written ends the run where it is found.
        status = ok ? stats_written("run", prepareRun()) : STE_NOT_READY;
        for (unsigned int done = 0; status == STE_NO_ERROR && done < iterations; ++done) {
          status = stats_written("run", oneLoop());
          // Asked after every iteration; a stop overrides the upper limit.
          if (!_tracer->progress(1)) status = STE_STOPPED;
        }
      },
      true);
  return normal ? status : STE_UNKNOWN_ERROR;
}

int Simulator::stats_written(char const* operation, int status)
{
  // A statistics row lost is a failed output, like a grid that cannot be written: the operation
  // fails with the tracer's reason, whatever it would have answered.
  std::string const& fault = _tracer->stats_fault();
  if (fault.empty() || status == STE_UNKNOWN_ERROR) return status;
  _last_message = std::string("Simulator::") + operation + " : " + fault;
  return STE_UNKNOWN_ERROR;
}

int Simulator::newSequence()
{
  if (!ready(true)) return STE_NOT_READY;
  // Parameters whose run could not be computed are refused before anything changes.
  const std::string refusal = sequence_refusal();
  if (!refusal.empty()) {
    fail("Simulator::newSequence : " + refusal);
    return STE_CONSISTENCY_ERROR;
  }
  _network->printout("Launching system " + _params->getParamString(K_SIM_TYPE));

  // An unchanged SIM_SEED (the state written back by the last endSequence) continues the stream.
  const int seed = _params->getParamInt(K_SIM_SEED);
  if (seed != _seeds->current_seed()) _seeds->reset(seed);

  resetTimeProcessors();
  resetDistGenerators();
  // The statistics files closed by the last sequence end go on where they stopped. One that
  // cannot be opened again (its folder gone) would lose this sequence's rows: the start fails.
  // (A fault kept from before fails the run, as it always did.)
  const bool faulty = !_tracer->stats_fault().empty();
  if (!_tracer->reopenStatsFiles() && !faulty && !_tracer->stats_fault().empty())
    return stats_written("newSequence", STE_NO_ERROR);

  _current_ep = _params->getParamDouble(K_AG_EP_INIT_ELEV);
  _network->ep(_current_ep - _domain->getZrefGeo());

  // L = λ_lv·W·ln 0.37 / ln(0.3125 / g): the distance over which the levee grain size g decays
  // to the overbank grain size 0.3125 (both logarithms negative for g > 0.3125).
  const bool turbi = _params->usingTurbi();
  const double g = turbi ? Facies::class_to_granulo(TURBIDITE_LEVEE_CLASS) : FLUVIAL_LEVEE_GRAIN;
  const double width = _params->getParamDouble(K_CHNL_WIDTH);
  _overbank_decay_length = _params->getParamDouble(K_AG_LV_WIDTH) * width *
                           std::log(DECAY_AT_LENGTH) / std::log(OVERBANK_GRAIN / g);

  _network->init_network();
  setWellConfig();

  if (turbi) {
    // V = hmean·W·(500·W)·SED_LOAD_MEAN, shared among the grain-size classes by SED_LOAD_VOL (%).
    const double hmean = _calc->hmean_from_hmax(_params->getParamDouble(K_CHNL_MAX_DEPTH));
    const double volume = hmean * width * (SEDIMENT_REACH_WIDTHS * width) *
                          _params->getParamDouble(K_SED_LOAD_MEAN);
    double volumes[MD_NB_CLASS_GR];
    for (int c = 0; c < MD_NB_CLASS_GR; ++c)
      volumes[c] = _params->getParamDoubleIdx(K_SED_LOAD_VOL, c) / 100.0 * volume;
    _mb->setInitialVolume(volumes);
  }

  if (_params->getParamDouble(K_CHNL_WAVELENGTH) < 2 * width) {
    trace_message(_tracer.get(), TL_ERROR,
                  "Channel wavelength MUST be greater than 2 times channel width.\n"
                  "This CANNOT be overridden!");
    return STE_CONSISTENCY_ERROR;
  }
  return STE_NO_ERROR;
}

int Simulator::endSequence()
{
  _params->setParam(K_SIM_SEED, static_cast<double>(getCurrentSeed()));
  _params->setParam(K_AG_EP_INIT_ELEV, getCurrentEP());
  if (_network != nullptr) _network->restore_channel_scale();
  const bool ok = ready(true);
  if (ok) statsMassBalance();
  _tracer->closeGeneratedStatsFiles();
  return stats_written("endSequence", ok ? STE_NO_ERROR : STE_NOT_READY);
}

void Simulator::setAge(unsigned int age)
{
  if (ready(true)) _network->iteration(age);
}

int Simulator::launchBatch(std::string const& file)
{
  // Guarded like launch: the journal's own reading and exports may throw too, and nothing leaves
  // the simulator interface.
  int status = STE_UNKNOWN_ERROR;
  const bool normal = run_guarded(
      "launchBatch", OTHER_EXCEPTION_MESSAGE,
      [&] {
        NewJournalFile journal(this);
        status = journal.load(file) ? journal.launch() : STE_UNKNOWN_ERROR;
      },
      true, "to run the batch file " + file);
  // What the batch was doing is said once it failed, then forgotten.
  _doing.clear();
  return normal ? status : STE_UNKNOWN_ERROR;
}

// --- Run start -----------------------------------------------------------------------------------

int Simulator::prepareRun()
{
  if (!ready(false)) return STE_NOT_READY;
  int status = STE_NO_ERROR;
  // The five the sequence start makes for the events, and the three every iteration asks: a
  // simulator that lost one would otherwise fail on a null clock mid-run.
  if (_lav_process == nullptr || _rav_process == nullptr || _agg_process == nullptr ||
      _agg_thickness == nullptr || _channel_scale == nullptr || _ep_process == nullptr ||
      _ep_thickness == nullptr || _stats_process == nullptr) {
    trace_message(_tracer.get(), TL_ERROR, "Sequence is not ready! Call newSequence before!");
    status = STE_NOT_READY;
  }

  _upper_limit_ratio = QV_UNKNOWN_INT_VALUE;
  const int zul_type = _params->getParamInt(K_ZUL_TYPE);
  if (zul_type != ZUL_NONE) {
    _upper_limit_ratio = _domain->upper_limit_zul();
    if (status == STE_NO_ERROR && _upper_limit_ratio <= 0) status = upper_limit_reached(zul_type);
  }
  if (status != STE_NO_ERROR) return status;

  if (_network->channel() == nullptr && _params->getParamInt(K_AG_TYPE) != AGG_DR) {
    const int created = _network->create_channel(_last_message);
    if (created != STE_NO_ERROR) return created;
  }
  Channel* channel = _network->channel();
  if (channel == nullptr) return STE_NO_ERROR;
  if (!_wells.empty() && channel->get_nb_well() == 0)
    for (auto const& entry : _wells) channel->add_well(entry.second.get());

  if (!channel_keeps_its_size(*channel))
    _network->move_channel_down(_params->getParamDouble(K_CHNL_MAX_DEPTH),
                                _params->getParamDouble(K_CHNL_WIDTH),
                                _params->getParamDouble(K_CHNL_WAVELENGTH),
                                _params->getParamDouble(K_DOMAIN_SLOPE), LOWERING_FACTOR);
  return STE_NO_ERROR;
}

bool Simulator::channel_keeps_its_size(Channel const& channel) const
{
  return nearly_equal(_network->channel_max_depth(), _params->getParamDouble(K_CHNL_MAX_DEPTH),
                      MATCH_TOLERANCE) &&
         nearly_equal(channel.width(), _params->getParamDouble(K_CHNL_WIDTH), MATCH_TOLERANCE);
}

bool Simulator::run_start_sets_channel_up() const
{
  // As prepareRun goes: an upper limit already reached stops it before any channel; then a
  // channel is created unless draping, or the one there is lowered when its size changed.
  if (_params->getParamInt(K_ZUL_TYPE) != ZUL_NONE && _domain->upper_limit_zul() <= 0)
    return false;
  Channel const* channel = _network->channel();
  if (channel == nullptr) return _params->getParamInt(K_AG_TYPE) != AGG_DR;
  return !channel_keeps_its_size(*channel);
}

// --- The iteration -------------------------------------------------------------------------------

int Simulator::oneLoop()
{
  if (_params->usingTurbi()) _mb->resetVolume();
  const QV_age age = _network->iteration() + 1;
  _network->iteration(age);

  periodic_steps(age);
  if (_ep_process->occurs(age)) {
    _current_ep += (*_ep_thickness)();
    _network->ep(_current_ep - _domain->getZrefGeo());
  }
  if (_params->getParamInt(K_ZUL_TYPE) == ZUL_STRATI)
    _domain->build_emap_zul(_params->getParamDouble(K_EROD_COEF));

  const int aggradation_type = _params->getParamInt(K_AG_TYPE);
  channel_fill_step(aggradation_type);
  // Draping and channel fill hold the channel still: no migration, no avulsion.
  const bool channel_events = aggradation_type != AGG_DR && aggradation_type != AGG_CF;
  if (channel_events) {
    if (_wells.empty())
      _network->migrate(1);
    else
      _network->migrate_conditioning(1);
  }
  if (aggradation_type == AGG_DR && _agg_process->occurs(age)) {
    _network->printout("Draping");
    const double thickness = (*_agg_thickness)();
    _network->make_draping(thickness, draping_kind(_params->getParamInt(K_AG_DRAP)));
  }
  if (channel_events) forced_avulsion(age);
  if (aggradation_type == AGG_OB && _agg_process->occurs(age)) overbank_flood();
  if (aggradation_type == AGG_ER && _agg_process->occurs(age)) incision();
  if (channel_events && _lav_process->occurs(age)) {
    _network->printout("Levee Breaches (others)");
    _network->local_avulsion(_params->getParamDouble(K_AV_LOC_PROB1),
                           _params->getParamDouble(K_AV_LOC_PROB2), false);
  }
  if (channel_events && _rav_process->occurs(age)) {
    _network->printout("Regional Avulsion");
    if (_tracer->generateStatsAv()) dumpStats();
    _network->regional_avulsion(draw_channel_scale(false));
  }
  if (_tracer->generateStatsIt() && _stats_process->occurs(age)) dumpStats();
  return upper_limit_step();
}

void Simulator::periodic_steps(QV_age age)
{
  if (age % MEAN_TOPO_PERIOD == 0) {
    std::ostringstream text;
    text.precision(2);
    text << "Mean topography: " << _domain->mean_topo(true) << "m";
    _network->printout(text.str());
  }
  if (age % ISBX_PERIOD == 0) _isbx_history.push_back(static_cast<double>(computeIsbx()));
  if (_tecto_map_loaded && age % TECTONIC_PERIOD == 0) {
    _network->printout("Apply tectonic deformation");
    _network->apply_tecto(TECTONIC_PERIOD);
  }
}

void Simulator::channel_fill_step(int aggradation_type)
{
  if (!_params->usingTurbi() || _network->channel() == nullptr) return;
  if (aggradation_type != AGG_CF) {
    _network->end_channel_fill();
    return;
  }
  // dz = mean thickness per event / mean interval between events (m per iteration); an event
  // clock that never fires (mean interval 0) fills nothing.
  const QV_age interval = _agg_process->mean_interval();
  const double dz = interval > 0 ? _agg_thickness->mean() / static_cast<double>(interval) : 0.0;
  _network->make_channel_fill(1, dz);
}

void Simulator::forced_avulsion(QV_age age)
{
  // At most one per iteration, the local one first. The row of a forced local avulsion comes
  // before its action line, that of a regional one after it.
  if (wantLocalAvulsion()) {
    if (_tracer->generateStatsAv()) dumpStats();
    _network->printout("Local Avulsion Forced by Conditioning");
    _network->local_avulsion(_params->getParamDouble(K_AV_LOC_PROB1),
                           _params->getParamDouble(K_AV_LOC_PROB2), true);
    _lav_process->reset(age);
    _next_lav = half_interval_after(age, _lav_process->mean_interval());
  } else if (wantRegionalAvulsion()) {
    _network->printout("Regional Avulsion Forced by Conditioning");
    if (_tracer->generateStatsAv()) dumpStats();
    _network->regional_avulsion(draw_channel_scale(true));
    _rav_process->reset(age);
    _next_rav = half_interval_after(age, _rav_process->mean_interval());
  }
}

void Simulator::overbank_flood()
{
  _network->printout("Overbank Flow");
  prepareOverbank();
  if (_params->usingFluvi()) {
    const double peat = _params->getParamDouble(K_AG_OB_PEAT);
    if (peat > 0) _network->make_wetland(peat / 100.0);
  }
  const double pelagic = _params->getParamDouble(K_AG_OB_PEL_DRAP_INT);
  if (pelagic > 0) _network->make_pel_drap(pelagic);
  _network->make_overbank(_params->getParamDouble(K_AG_EXP_DEC_THICK),
                        _overbank_decay_length, _agg_thickness->mean(),
                        _params->getParamBool(K_AG_RAND_LAMBDA));
  if (_params->getParamBool(K_AV_LV_OB)) {
    _network->printout("Levee Breaches during Overbank Flow");
    _network->local_avulsion(_params->getParamDouble(K_AV_LOC_PROB1),
                           _params->getParamDouble(K_AV_LOC_PROB2), false);
  }
}

void Simulator::prepareOverbank()
{
  double intensity = (*_agg_thickness)();
  if (intensity == 0.0)
    trace_message(_tracer.get(), TL_DEBUG,
                  "Maximum intensity of Overbank Flow is zero: there will be no deposit");
  if (!canAggrade()) {
    trace_message(_tracer.get(), TL_INFO, "   Aggradation Blocked by Conditioning");
    intensity = 0.0;
  }
  _network->make_channel_lag(intensity);
}

void Simulator::incision()
{
  const double pelagic = _params->getParamDouble(K_AG_OB_PEL_DRAP_INT);
  if (pelagic > 0) _network->make_pel_drap(pelagic);
  _network->printout("Incision");
  const double thickness = (*_agg_thickness)();
  _network->make_incision(thickness);
}

double Simulator::draw_channel_scale(bool rounded)
{
  double scale = (*_channel_scale)() / 100.0;
  if (rounded) scale = qv_round(scale);
  // A channel of width 0 would break every later step: a null scale keeps the channel's size.
  return scale > 0 ? scale : 1.0;
}

// --- Upper limit ---------------------------------------------------------------------------------

int Simulator::upper_limit_step()
{
  _upper_limit_ratio = QV_UNKNOWN_INT_VALUE;
  const int zul_type = _params->getParamInt(K_ZUL_TYPE);
  if (zul_type == ZUL_NONE) return STE_NO_ERROR;
  _upper_limit_ratio = _domain->upper_limit_zul();
  if (_upper_limit_ratio > 0) return STE_NO_ERROR;
  return upper_limit_reached(zul_type);
}

int Simulator::upper_limit_reached(int zul_type)
{
  std::optional<RecordLimit> met;
  if (zul_type == ZUL_EROSIVE) {
    // One more age step: the erosion is an event of its own, and the channel is abandoned. It is
    // replaceTopo's, named by the limit's keys; a limit of the record it meets is kept for the
    // run, the other failures stay replaceTopo's own.
    Topo limit;
    const std::string keys = _zul_keys + ", " + KEY_ZUL_TYPE + " " + std::to_string(zul_type);
    const auto erode = [&] {
      try {
        return replace_topo_body(limit, SURF_EROD_DOWN, FILL_UNDEFINED, true);
      } catch (RecordLimit const& limit_met) {
        met.emplace(limit_met);
        return false;
      }
    };
    if (!getUpperLimit(limit) ||
        !keyed_input(keys, [&] { return replace_input("replaceTopo", erode); }))
      trace_message(_tracer.get(), TL_WARNING, "Cannot erode down to upper limit surface");
  }
  _last_message = UPPER_LIMIT_REACHED;
  trace_message(_tracer.get(), TL_INFO, _last_message);
  // The erosion a completed run would end with could not be made: the run fails with it.
  if (met) throw *met;
  return STE_ZUL_REACHED;
}
