// The dynamic parameters file (dyparams.txt): the state the simulation itself has reached and
// that a resumed simulation needs to continue exactly where it stopped: the age, the random
// stream, the equilibrium-profile level, the five event clocks, the ages before which the wells
// may not force another avulsion, the network's counters and cutoff statistics, whether the
// clocks are to be rebuilt at the next sequence start, and the values the normal generators
// hold pending. Reals are written as exact text, so that every value reads back to the same
// double.
//
// Lines, in the order written (keys found anywhere when read, the first line of a key wins):
//   SEED, SHSEED, SEED1 … SEED32   the seed generator
//   AGE, EP                        the age (iterations) and _current_ep (m, geographic)
//   <clock>_INIT, <clock>_NEXT     for EP, AGG, LAV, RAV, STATS
//   NEXT_LAV, NEXT_RAV, LAST_OB, NB_CUTOFF, NB_CHUTECUTOFF, NB_AVULSION, NB_CUTOFF_AVULS,
//   NB_CUTOFF_SUM, TAU_CUT_AGE, TAU_CUT_VALUE, TAU_CUT_SINUO, TAU_CUT_SINUO_A, TAU_CUT_TORTUO,
//   TAU_CUT_WAVELENGTH, TAU_CUT_MEAN_SBEXT, LAST_AV
//   CLOCKS_DIRTY                   0 or 1
//   <gen>_NORM_PENDING             for each normal or lognormal one of GEN_EP, GEN_AGG,
//                                  GEN_SCALE, GEN_OB (empty value: nothing pending)
#include "Simulator.hpp"

#include <array>
#include <cmath>
#include <limits>
#include <sstream>
#include <vector>

#include "DepositionSet.hpp"
#include "DistributionGenerator.hpp"
#include "Domain.hpp"
#include "GaussianDistributionGenerator.hpp"
#include "InDataFile.hpp"
#include "Network.hpp"
#include "OutDataFile.hpp"
#include "Parameters.hpp"
#include "RealParse.hpp"
#include "SeedGenerator.hpp"
#include "TimeProcess.hpp"
#include "TraceMessage.hpp"
#include "Tracer.hpp"

namespace {

constexpr char OLD_PROJECT_WARNING[] =
    "Old project detected (version is less than v4.200). Simulation may not be reproducible! "
    "Don't use backward feature!";

// Names of the five clocks' keys, in the order written: ep, agg, lav, rav, stats.
constexpr std::array<char const*, 5> CLOCK_NAMES = {"EP", "AGG", "LAV", "RAV", "STATS"};
// Names of the generators' keys: ep, agg, scale (the simulator's), then the network's overbank.
constexpr std::array<char const*, 4> LAW_NAMES = {"GEN_EP", "GEN_AGG", "GEN_SCALE", "GEN_OB"};

// The network's integer counters read and written as one run of keys (second and third groups).
struct CounterKeys {
  char const* last_ob = "LAST_OB";
  char const* nb_cutoff = "NB_CUTOFF";
  char const* nb_chute = "NB_CHUTECUTOFF";
  char const* nb_avulsion = "NB_AVULSION";
  char const* nb_cutoff_avuls = "NB_CUTOFF_AVULS";
  char const* nb_cutoff_sum = "NB_CUTOFF_SUM";
};
constexpr CounterKeys COUNTER_KEYS{};

// The keys of the cutoff statistics after NB_CUTOFF_SUM.
constexpr char TAU_AGE[] = "TAU_CUT_AGE";
constexpr std::array<char const*, 6> TAU_REAL_KEYS = {
    "TAU_CUT_VALUE", "TAU_CUT_SINUO", "TAU_CUT_SINUO_A", "TAU_CUT_TORTUO", "TAU_CUT_WAVELENGTH",
    "TAU_CUT_MEAN_SBEXT"};
// The six reals of a record, in the order of TAU_REAL_KEYS.
std::array<double*, 6> tau_reals(TauCutStats& t)
{
  return {&t.tau_cut, &t.sinuo, &t.sinuo_allen, &t.tortuo, &t.wavelength, &t.mean_sbext};
}

constexpr char DIRTY_KEY[] = "CLOCKS_DIRTY";

// The keys of the seed block, as SeedGenerator writes them: SEED, SHSEED, SEED1 .. SEED32.
std::vector<std::string> seed_keys()
{
  std::vector<std::string> keys = {"SEED", "SHSEED"};
  for (int n = 1; n <= SeedGenerator::_table_size; ++n) keys.push_back("SEED" + std::to_string(n));
  return keys;
}

// Whether the file holds any key of the seed block (a file of the older layout holds none).
bool has_seed_key(InDataFile& in)
{
  for (std::string const& key : seed_keys())
    if (in.seek_keyword(key)) return true;
  return false;
}

// The check of dyparams.txt before a directory load: each value taken as the text the file
// holds, so that a refusal shows it as written. The first problem found stays in problem,
// "dyparams.txt: <key>=<text> <what is wrong>" or "dyparams.txt: <key> missing".
struct DynamicFileCheck {
  InDataFile& in;
  std::string problem;

  bool refuse(std::string const& key, std::string const& what)
  {
    problem = "dyparams.txt: " + key + what;
    return false;
  }

  // The text of key, or false with "<key> missing".
  bool text_of(std::string const& key, std::string& text)
  {
    if (in.seek_keyword(key, text)) return true;
    return refuse(key, " missing");
  }

  // key as a whole number from low to high: digits only, after an optional "-" (the reader would
  // take "1e8" as 1 and "-5" as no value at all).
  bool whole(std::string const& key, long long low, long long high, long long& value)
  {
    std::string text;
    if (!text_of(key, text)) return false;
    // Held above any bound: a longer number is refused by its bound, never overflowing.
    constexpr long long held = 1000000000000000000LL;
    if (!parse_whole(text, held, value)) return refuse(key, "=" + text + " not a whole number");
    if (value < low) return refuse(key, "=" + text + " below " + std::to_string(low));
    if (value > high) return refuse(key, "=" + text + " above " + std::to_string(high));
    return true;
  }
  bool whole(std::string const& key, long long low, long long high)
  {
    long long ignored = 0;
    return whole(key, low, high, ignored);
  }

  // A last-event age: a whole age not above the file's AGE.
  bool event_age(std::string const& key, long long age)
  {
    long long value = 0;
    if (!whole(key, 0, std::numeric_limits<QV_age>::max(), value)) return false;
    if (value > age) return refuse(key, "=" + std::to_string(value) + " above AGE=" +
                                            std::to_string(age));
    return true;
  }

  // key as a real the reader takes, with the text it was read from.
  bool real(std::string const& key, double& value, std::string& text)
  {
    if (!text_of(key, text)) return false;
    if (in.get_key_value(key, value)) return true;
    return refuse(key, "=" + text + " not a number");
  }
  bool real(std::string const& key)
  {
    double value = 0;
    std::string text;
    return real(key, value, text);
  }

  // value, read from text of key, within ±bound; otherwise false with
  // "<key>=<text> beyond ±<bound><unit>".
  bool within(std::string const& key, std::string const& text, double value, double bound,
              char const* unit)
  {
    if (std::fabs(value) <= bound) return true;
    std::ostringstream limit;
    limit << " beyond ±" << bound << unit;
    return refuse(key, "=" + text + limit.str());
  }

  // A level: a real within ±bound (m).
  bool level(std::string const& key, double bound)
  {
    std::string text;
    double value = 0;
    return real(key, value, text) && within(key, text, value, bound, " m");
  }

  // The pending value of a normal generator, when the line is there: none (an empty value), or a
  // real within ±bound. A text that is no finite real is left alone, as the reader leaves it
  // (the generator then holds no pending value).
  bool pending(std::string const& key, double bound)
  {
    std::string text;
    double value = 0;
    if (!in.seek_keyword(key, text) || text.empty() || !parse_real(text, value)) return true;
    return within(key, text, value, bound, "");
  }
};

constexpr long long DYNAMIC_INT_HIGH = std::numeric_limits<int>::max();
constexpr long long DYNAMIC_AGE_HIGH = std::numeric_limits<QV_age>::max();

// The states of the seed generator: the recurrence keeps every state, its last output and its
// table's entries within 1 .. 2147483646 (0 is its fixed point, the modulus never reached).
constexpr long long SEED_LOW = 1;
constexpr long long SEED_HIGH = SeedGenerator::_modulus - 1;

// The reach of the pending values of the generators (values of the draws' own units), from the
// largest radius a pair draws (GaussianDistributionGenerator::max_radius):
// - the network's overbank draw is standard normal (mean 0, sd 1): within ±max_radius;
// - the simulator's profile, aggradation and channel-scale laws take their mean and standard
//   deviation from parameters published within ±QV_MAX_REAL_VALUE (1e30): a normal value lies
//   within 1e30 × (1 + max_radius); a lognormal one holds its normal exponent, which stays far
//   below that (μ = ln m − σ²/2 and σ² = ln(1 + s²/m²) are a few thousand at most for finite
//   draws).
constexpr double OVERBANK_PENDING_REACH = GaussianDistributionGenerator::max_radius;
constexpr double LAW_PENDING_REACH =
    QV_MAX_REAL_VALUE * (1 + GaussianDistributionGenerator::max_radius);

}  // namespace

// What loadDynamicParams may change, as it was before: put back when the file does not read.
struct Simulator::DynamicState {
  QV_age age;
  SeedGenerator seeds;
  double current_ep;
  std::array<std::unique_ptr<TimeProcess>, 5> clocks;
  QV_age next_lav;
  QV_age next_rav;
  bool processes_dirty;
  unsigned last_ob;
  unsigned last_av;
  int nb_cutoff, nb_chute_cutoff, nb_avulsion, nb_cutoff_avuls, nb_cutoff_sum;
  TauCutStats tau_cut;
  std::string last_message;
};


// --- Saving ----------------------------------------------------------------------------------

bool Simulator::write_dynamic_params(std::string const& file, std::string& cause,
                                     KeyLines const& added) const
{
  _network->printout("Save dynamic parameters");
  OutDataFile out(file);
  const bool written = out.good() && write_dynamic_state(out, added);
  cause = out.cause();
  return written;
}

bool Simulator::write_dynamic_state(OutDataFile& out, KeyLines const& added) const
{
  if (!_seeds->serialize(out)) return false;
  out.key_value("AGE", getAge());
  out.key_value("EP", _current_ep);
  const std::array<TimeProcess const*, 5> clocks = {_ep_process.get(), _agg_process.get(),
                                                    _lav_process.get(), _rav_process.get(),
                                                    _stats_process.get()};
  for (std::size_t k = 0; k < clocks.size(); ++k)
    if (clocks[k] == nullptr || !clocks[k]->serialize(CLOCK_NAMES[k], out)) return false;
  out.key_value("NEXT_LAV", _next_lav);
  out.key_value("NEXT_RAV", _next_rav);
  Network const& n = *_network;
  out.key_value(COUNTER_KEYS.last_ob, n.last_ob());
  out.key_value(COUNTER_KEYS.nb_cutoff, n.nb_cutoff());
  out.key_value(COUNTER_KEYS.nb_chute, n.nb_chute_cutoff());
  out.key_value(COUNTER_KEYS.nb_avulsion, n.nb_avulsion());
  out.key_value(COUNTER_KEYS.nb_cutoff_avuls, n.nb_cutoff_avuls());
  out.key_value(COUNTER_KEYS.nb_cutoff_sum, n.nb_cutoff_sum());
  TauCutStats tau = n.tau_cut();
  out.key_value(TAU_AGE, tau.age);
  const std::array<double*, 6> reals = tau_reals(tau);
  for (std::size_t k = 0; k < reals.size(); ++k) out.key_value(TAU_REAL_KEYS[k], *reals[k]);
  out.key_value("LAST_AV", n.last_av());
  out.key_value(DIRTY_KEY, _processes_dirty ? 1 : 0);
  // Only the normal generators (the lognormal among them) hold a value: the others write nothing.
  const std::array<DistributionGenerator const*, 4> laws = {
      _ep_thickness.get(), _agg_thickness.get(), _channel_scale.get(), &n.overbank_normal()};
  for (std::size_t k = 0; k < laws.size(); ++k)
    if (laws[k] != nullptr) laws[k]->serialize(LAW_NAMES[k], out);
  for (auto const& [key, value] : added) out.key_value(key, value);
  out.close();
  return !out.fail();
}

bool Simulator::saveDynamicParams(std::string const& file) const
{
  const std::string error = "Cannot save dynamic parameters into file " + file;
  // Refused before the target is touched: the file of an earlier save stays whole.
  if (!ready(true)) {
    trace_message(_tracer.get(), TL_ERROR, error);
    return false;
  }
  return write_then_rename(file, error,
                           [this](std::string const& temporary, std::string& cause) {
                             return write_dynamic_params(temporary, cause);
                           });
}

// --- Loading ---------------------------------------------------------------------------------

Simulator::DynamicState Simulator::dynamic_state() const
{
  auto clone = [this](std::unique_ptr<TimeProcess> const& c) { return clone_clock(c); };
  Network const& n = *_network;
  return DynamicState{getAge(),
                      *_seeds,
                      _current_ep,
                      {clone(_ep_process), clone(_agg_process), clone(_lav_process),
                       clone(_rav_process), clone(_stats_process)},
                      _next_lav,
                      _next_rav,
                      _processes_dirty,
                      n.last_ob(),
                      n.last_av(),
                      n.nb_cutoff(),
                      n.nb_chute_cutoff(),
                      n.nb_avulsion(),
                      n.nb_cutoff_avuls(),
                      n.nb_cutoff_sum(),
                      n.tau_cut(),
                      _last_message};
}

void Simulator::restore(DynamicState& s)
{
  Network& n = *_network;
  n.iteration(s.age);
  _seeds->resetFrom(s.seeds);
  _current_ep = s.current_ep;
  _ep_process = std::move(s.clocks[0]);
  _agg_process = std::move(s.clocks[1]);
  _lav_process = std::move(s.clocks[2]);
  _rav_process = std::move(s.clocks[3]);
  _stats_process = std::move(s.clocks[4]);
  _next_lav = s.next_lav;
  _next_rav = s.next_rav;
  _processes_dirty = s.processes_dirty;
  n.last_ob(s.last_ob);
  n.last_av(s.last_av);
  n.nb_cutoff(s.nb_cutoff);
  n.nb_chute_cutoff(s.nb_chute_cutoff);
  n.nb_avulsion(s.nb_avulsion);
  n.nb_cutoff_avuls(s.nb_cutoff_avuls);
  n.nb_cutoff_sum(s.nb_cutoff_sum);
  n.tau_cut(s.tau_cut);
  _last_message = s.last_message;
}

bool Simulator::read_dynamic_params(InDataFile& in, QV_age age)
{
  _network->iteration(age);
  const bool current = _seeds->deserialize(in);
  // Fresh clocks at the restored age; a current file then sets their schedules.
  _processes_dirty = true;
  resetTimeProcessors();
  if (!current) {
    // A file of an older version holds no random state: the run goes on, but not as it would
    // have.
    _last_message = OLD_PROJECT_WARNING;
    trace_message(_tracer.get(), TL_WARNING, _last_message);
    _next_lav = 0;
    _next_rav = 0;
    return in.get_key_value("EP", _current_ep);
  }
  _last_message.clear();

  // First group: the profile level, the clocks, the wells' avulsion ages.
  if (!in.get_key_value("EP", _current_ep)) return false;
  const std::array<TimeProcess*, 5> clocks = {_ep_process.get(), _agg_process.get(),
                                              _lav_process.get(), _rav_process.get(),
                                              _stats_process.get()};
  for (std::size_t k = 0; k < clocks.size(); ++k)
    if (!clocks[k]->deserialize(CLOCK_NAMES[k], in)) return false;
  if (!in.get_key_value("NEXT_LAV", _next_lav) || !in.get_key_value("NEXT_RAV", _next_rav))
    return false;

  // Second group: the network's event counters.
  Network& n = *_network;
  unsigned last_ob = 0;
  int cutoffs = 0;
  int chutes = 0;
  int avulsions = 0;
  if (!in.get_key_value(COUNTER_KEYS.last_ob, last_ob) ||
      !in.get_key_value(COUNTER_KEYS.nb_cutoff, cutoffs) ||
      !in.get_key_value(COUNTER_KEYS.nb_chute, chutes) ||
      !in.get_key_value(COUNTER_KEYS.nb_avulsion, avulsions))
    return false;
  n.last_ob(last_ob);
  n.nb_cutoff(cutoffs);
  n.nb_chute_cutoff(chutes);
  n.nb_avulsion(avulsions);

  // Third group, absent from files written before it existed: those keep the values held.
  int since_avulsion = 0;
  if (in.get_key_value(COUNTER_KEYS.nb_cutoff_avuls, since_avulsion)) {
    int sum = 0;
    TauCutStats tau;
    unsigned last_av = 0;
    if (!in.get_key_value(COUNTER_KEYS.nb_cutoff_sum, sum) || !in.get_key_value(TAU_AGE, tau.age))
      return false;
    const std::array<double*, 6> reals = tau_reals(tau);
    for (std::size_t k = 0; k < reals.size(); ++k)
      if (!in.get_key_value(TAU_REAL_KEYS[k], *reals[k])) return false;
    if (!in.get_key_value("LAST_AV", last_av)) return false;
    n.nb_cutoff_avuls(since_avulsion);
    n.nb_cutoff_sum(sum);
    n.tau_cut(tau);
    n.last_av(last_av);
  }

  // The lines added for an exact resume; a file without them leaves what is held.
  int dirty = 0;
  _processes_dirty = in.get_key_value(DIRTY_KEY, dirty) && dirty != 0;
  const std::array<DistributionGenerator*, 4> laws = {
      _ep_thickness.get(), _agg_thickness.get(), _channel_scale.get(), &n.overbank_normal()};
  for (std::size_t k = 0; k < laws.size(); ++k)
    if (laws[k] != nullptr) laws[k]->deserialize(LAW_NAMES[k], in);
  return true;
}

std::string Simulator::dynamic_params_problem(std::string const& file,
                                              SnapshotFacts const& facts) const
{
  InDataFile in(file);
  if (!in.good()) return in.explain("dyparams.txt cannot be read");
  DynamicFileCheck check{in, ""};
  long long age = 0;
  if (!check.whole("AGE", 0, DYNAMIC_AGE_HIGH, age)) return check.problem;
  const long long newest = facts.newest;
  std::ostringstream text;
  text << "dyparams.txt: AGE=" << age;
  if (age < newest) {
    text << " below the newest deposit age " << newest << " in simu.dat";
    return text.str();
  }
  // The next deposit, at AGE + 1, on the newest pile or on the oldest: the limit of a sequence
  // start.
  auto beyond = [&](char const* what, long long top) {
    text << " lies " << age - top << " iterations after " << what << " (age " << top
         << ") in simu.dat, beyond the " << DepositionSet::max_span << " one deposit may span";
    return text.str();
  };
  if (bridges_beyond_span(static_cast<QV_age>(age), facts.newest))
    return beyond("the newest deposit", newest);
  if (bridges_beyond_span(static_cast<QV_age>(age), facts.oldest)) {
    std::ostringstream pillar;
    pillar << "the top of pillar (" << facts.oldest_i << ", " << facts.oldest_j << ")";
    return beyond(pillar.str().c_str(), facts.oldest);
  }

  // As the reading goes: a file without any seed key is an old one, read for EP only. The
  // profile level is an elevation (geographic, m). A seed block present is whole, each value a
  // state of the generator: one that does not read is refused, never taken for an old file.
  if (!has_seed_key(in))
    return check.level("EP", Domain::max_coordinate) ? "" : check.problem;
  bool sound = true;
  for (std::string const& key : seed_keys())
    sound = sound && check.whole(key, SEED_LOW, SEED_HIGH);
  sound = sound && check.level("EP", Domain::max_coordinate);
  // A clock writes its started flag as 0 or 1.
  for (std::size_t k = 0; sound && k < CLOCK_NAMES.size(); ++k)
    sound = check.whole(std::string(CLOCK_NAMES[k]) + "_INIT", 0, 1) &&
            check.whole(std::string(CLOCK_NAMES[k]) + "_NEXT", 0, DYNAMIC_AGE_HIGH);
  sound = sound && check.whole("NEXT_LAV", 0, DYNAMIC_AGE_HIGH) &&
          check.whole("NEXT_RAV", 0, DYNAMIC_AGE_HIGH) &&
          check.event_age(COUNTER_KEYS.last_ob, age);
  for (char const* key : {COUNTER_KEYS.nb_cutoff, COUNTER_KEYS.nb_chute, COUNTER_KEYS.nb_avulsion})
    sound = sound && check.whole(key, 0, DYNAMIC_INT_HIGH);
  // The third group, when the file has it.
  if (sound && in.seek_keyword(COUNTER_KEYS.nb_cutoff_avuls)) {
    sound = check.whole(COUNTER_KEYS.nb_cutoff_avuls, 0, DYNAMIC_INT_HIGH) &&
            check.whole(COUNTER_KEYS.nb_cutoff_sum, 0, DYNAMIC_INT_HIGH) &&
            check.event_age(TAU_AGE, age);
    // The cutoff statistics are read-outs: nothing is computed from them but a test against 0,
    // so any number the reader takes is kept.
    for (char const* key : TAU_REAL_KEYS) sound = sound && check.real(key);
    sound = sound && check.event_age("LAST_AV", age);
  }
  // The lines of an exact resume, when the file has them.
  if (sound && in.seek_keyword(DIRTY_KEY)) sound = check.whole(DIRTY_KEY, 0, 1);
  for (std::size_t k = 0; sound && k < LAW_NAMES.size(); ++k) {
    const bool overbank = k + 1 == LAW_NAMES.size();  // GEN_OB, the network's draw
    sound = check.pending(std::string(LAW_NAMES[k]) + GaussianDistributionGenerator::_pending_suffix,
                          overbank ? OVERBANK_PENDING_REACH : LAW_PENDING_REACH);
  }
  return sound ? "" : check.problem;
}

bool Simulator::loadDynamicParams(std::string const& file)
{
  if (!ready(true)) return false;
  InDataFile in(file);
  // A file refused or cut short (a line too long, a read error) says why; the other failures
  // keep their silence.
  auto refused = [&] {
    if (!in.fault().empty()) fail("Cannot read dynamic parameters file " + in.explain(file));
    return false;
  };
  if (!in.good()) return refused();
  // Without an age there is nothing to resume: refused before anything changes.
  unsigned age = 0;
  if (!in.get_key_value("AGE", age)) return refused();
  DynamicState before = dynamic_state();
  // Keys after a fault read as absent, and some may be: the fault refuses the whole file.
  if (!read_dynamic_params(in, age) || !in.fault().empty()) {
    restore(before);
    return refused();
  }
  // The next sequence start continues the restored stream and profile level.
  _params->setParam(KEY_SIM_SEED, static_cast<double>(_seeds->current_seed()));
  _params->setParam(KEY_AG_EP_INIT_ELEV, _current_ep);
  return true;
}
