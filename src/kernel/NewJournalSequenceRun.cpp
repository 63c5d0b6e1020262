// The run of one batch sequence: preparation (snapshot, inference, parameters, first-run
// initialisation, new inputs), the iterations cut at the periodic grid exports, the ending with
// its summary, the facies erases and the snapshot save.
//
// Notation of the iteration loop (all ages in iterations, 64-bit):
//   a0  the age after newSequence          n   LAUNCH_IT (2147483647: until the upper limit)
//   a1  the end age, a0 + n (unbounded without LAUNCH_IT)
//   I   the export interval                e   the next export age, a multiple of I
#include "NewJournalSequence.hpp"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <sstream>

#include "Centerline.hpp"
#include "EMap.hpp"
#include "MeanderCalculator.hpp"
#include "NewJournalFile.hpp"
#include "QvConstants.hpp"
#include "RealText.hpp"
#include "TectoMap.hpp"
#include "Topo.hpp"
#include "TraceMessage.hpp"
#include "iDomain.hpp"
#include "iParameters.hpp"
#include "iSimulator.hpp"
#include "iTracer.hpp"

namespace {

using Age = std::int64_t;

// The largest iteration count one run call is asked (an int's range, as LAUNCH_IT's).
constexpr Age LARGEST_CHUNK = std::numeric_limits<int>::max();

// A run code that lets the sequence go on: all iterations ran, or the upper limit was reached.
bool goes_on(int code) { return code == STE_NO_ERROR || code == STE_ZUL_REACHED; }

// The first export age of a run starting at a0: the smallest multiple of I, from I upward, not
// below a0 (e = I for a0 = 0; e = a0 when a0 is a multiple).
//   e = max(I, ⌈a0 / I⌉ · I)
Age first_export_age(Age start, Age interval)
{
  const Age multiple = (start + interval - 1) / interval * interval;
  return std::max(interval, multiple);
}

// Reads a grid input (map or topography) from path; on failure traces
// "Cannot read <what> from input file: <path>:\n<reader's error>" and answers false.
template <typename Input>
bool read_input(iTracer const* t, Input& input, std::string const& path, const char* what)
{
  if (input.read(path)) return true;
  trace_message(t, TL_ERROR, std::string("Cannot read ") + what + " from input file: " + path +
                                 ":\n" + input.last_error());
  return false;
}

}  // namespace

int NewJournalSequence::launch(NewJournalFile* file)
{
  if (_simulator == nullptr) return STE_NOT_READY;
  announce();
  int code = restore_snapshot(*file);
  if (code == STE_NO_ERROR && _nexus) code = infer(false);
  if (code == STE_NO_ERROR && _neqsus) code = infer(true);
  if (code == STE_NO_ERROR) code = apply_user_params();
  if (code != STE_NO_ERROR) return code;
  apply_advanced();
  iTracer const* t = tracer();
  if (trace_admits(t, TL_INFO)) {
    trace_message(t, TL_INFO, "All parameters:");
    trace_continuation(t, _simulator->getParameters()->printParams("  "));
  }
  if (!_simulator->ready(false)) {
    code = file->initialize();
    if (code != STE_NO_ERROR) return code;
  }
  for (int (NewJournalSequence::*step)() const :
       {&NewJournalSequence::load_emap, &NewJournalSequence::load_tecto,
        &NewJournalSequence::load_topo, &NewJournalSequence::load_centerline,
        &NewJournalSequence::load_upper_limit, &NewJournalSequence::check_upper_limit}) {
    code = (this->*step)();
    if (code != STE_NO_ERROR) return code;
  }
  trace_forecasts();
  code = check_consistency();
  if (code != STE_NO_ERROR) return code;
  bool export_failed = false;
  code = run_sequence(file, export_failed);
  if (!goes_on(code)) return code;
  // The iterations after a failed export are missing: the sequence is ended and the batch goes
  // on, but it must not report success once all is written.
  if (export_failed) file->output_failed();
  return erase_and_save(code);
}

// ---- preparation ----------------------------------------------------------------------------

void NewJournalSequence::announce() const
{
  std::ostringstream text;
  text << "Preparing sequence #" << _index;
  const bool iterations = _launch_it != QV_UNKNOWN_INT_VALUE;
  // The constant wins over the file when both are given.
  const bool constant = _zul_topo != QV_UNKNOWN_REAL_VALUE;
  const bool limited = constant || !_zul_file.empty();
  if (iterations) text << " for #IT = " << _launch_it;
  if (limited) {
    text << (iterations ? "it with ZUL = " : " for ZUL = ");
    if (constant)
      text << _zul_topo << "m...";
    else
      text << _zul_file;
  }
  trace_message(tracer(), TL_INFO, text.str());
}

int NewJournalSequence::restore_snapshot(NewJournalFile const& file) const
{
  if (!_snap_load) return STE_NO_ERROR;
  const bool was_ready = _simulator->ready(false);
  // The restore initialises the simulator, which empties the statistics files it generates: the
  // rows this batch wrote so far stay when the switches are off meanwhile (the next sequence
  // start reopens the files for appending).
  iTracer* t = _simulator->getTracer();
  const bool rows = t->generateStatsIt();
  const bool avulsions = t->generateStatsAv();
  const bool centerline = t->generateCenterlineStats();
  const bool grain_sizes = t->generateGrainsizeStats();
  for (void (iTracer::*set)(bool) :
       {&iTracer::setGenerateStatsIteration, &iTracer::setGenerateStatsAvulsion,
        &iTracer::setGenerateCenterlineStats, &iTracer::setGenerateGrainsizeStats})
    (t->*set)(false);
  const bool loaded = _simulator->load(_snap_load_dir);
  t->setGenerateStatsIteration(rows);
  t->setGenerateStatsAvulsion(avulsions);
  t->setGenerateCenterlineStats(centerline);
  t->setGenerateGrainsizeStats(grain_sizes);
  if (!loaded) {
    // A refused load leaves its reason as the simulator's last message: the file, and the key
    // and value where there is one.
    std::string const& reason = _simulator->getLastMessage();
    trace_message(tracer(), TL_ERROR,
                  reason.empty() ? std::string("Error loading snapshot")
                                 : "Error loading snapshot: " + reason);
    return STE_INIT_ERROR;
  }
  // A snapshot of the other system was read with this batch's defaults and ranges, while its
  // SIM_TYPE line made the simulation its own system: the values reported out of range come
  // from there, which the report alone does not say.
  const bool batch_turbidite = file.use_turbidite() != 0;
  if (_simulator->getParameters()->usingTurbi() != batch_turbidite) {
    const char* snapshot_system = batch_turbidite ? "fluvial" : "turbidite";
    const char* batch_system = batch_turbidite ? "turbidite" : "fluvial";
    trace_parts(tracer(), TL_WARNING, "Snapshot ", _snap_load_dir, " holds a ", snapshot_system,
                " simulation while this batch simulates a ", batch_system,
                " system (USE_TURBIDITE = ", file.use_turbidite(), "): its parameters are read "
                "with the ", batch_system, " defaults and checked against the ", batch_system,
                " ranges");
  }
  // A restored simulation has passed age 0, where wells may join: the batch's wells and basement
  // cannot be added to it, and the user is told so rather than left to wonder.
  if (!was_ready && (!file.well_files().empty() || !file.basement_topo().empty()))
    trace_message(tracer(), TL_WARNING,
                  "Batch wells and basement are ignored: the simulation is restored from " +
                      _snap_load_dir);
  return STE_NO_ERROR;
}

int NewJournalSequence::infer(bool neqsus)
{
  iTracer const* t = tracer();
  NexusParams& params = neqsus ? _neqsus_params : _nexus_params;
  const char* name = neqsus ? "Neqsus" : "Nexus";
  if (params.adapt_grid && _index > 0) {
    trace_message(t, TL_WARNING,
                  std::string(name) + " cannot update grid (simulation is started, please use " +
                      (neqsus ? "NEQSUS_GRID" : "NEXUS_GRID") + " = 0)");
    params.adapt_grid = false;
  }
  trace_message(t, TL_INFO, std::string("Calculating ") + name + " for " + params.description());
  iParameters* parameters = _simulator->getParameters();
  // Both inferences empty the calculator's message when they start: what it holds afterwards is
  // this call's report only.
  const bool applied = neqsus ? MeanderCalculator::apply_neqsus(parameters, t, params, _force)
                              : MeanderCalculator::apply_nexus(parameters, t, params, _force);
  if (!applied) {
    trace_message(t, TL_ERROR,
                  std::string("Error calculating ") + name + ":\n" + MeanderCalculator::_msg);
    return STE_INIT_ERROR;
  }
  if (_force && !MeanderCalculator::_msg.empty())
    trace_message(t, TL_WARNING, "Consistency errors: batch continues (FORCE_SIMU = 1):\n" +
                                     MeanderCalculator::_msg);
  return STE_NO_ERROR;
}

int NewJournalSequence::apply_user_params() const
{
  if (_user_params.empty()) return STE_NO_ERROR;
  iTracer const* t = tracer();
  iParameters* parameters = _simulator->getParameters();
  trace_message(t, TL_INFO, "User defined parameters:");
  // The map keeps its keys in plain byte order.
  for (auto const& [key, value] : _user_params) {
    if (!parameters->setParam(key, value)) {
      // Every real and bool key takes any number: a known key refused is an int key given a
      // number no int holds (its range, which lies within the int's, is exceeded too), and the
      // refusal says so. The minimum of a key that is no int key is the undefined int.
      std::string refusal = "Unknown parameter :" + key;
      const int min = parameters->getParamMinInt(key);
      if (min != QV_UNKNOWN_INT_VALUE)
        refusal += " (value " + real_with_digits(value) + " out of range [" +
                   std::to_string(min) + ", " + std::to_string(parameters->getParamMaxInt(key)) +
                   "])";
      trace_message(t, TL_ERROR, refusal);
      trace_message(t, TL_INFO, "Available parameters are :");
      if (trace_admits(t, TL_INFO)) trace_continuation(t, parameters->printParams(""));
      return STE_INIT_ERROR;
    }
    trace_continuation(t, "  " + key + " = " + real_with_digits(value));
  }
  return STE_NO_ERROR;
}

void NewJournalSequence::apply_advanced() const
{
  iParameters* p = _simulator->getParameters();
  // A value the setter refuses is reported and replaced by that setter.
  if (_sinuosity_interval != 0) p->setSinuoInterval(_sinuosity_interval);
  if (_curvature_pts_nb > 0) p->setCurvaturePointsNumber(_curvature_pts_nb);
  if (_scour_factor > 0) p->setScourFactor(_scour_factor);
  if (_friction_coeff > 0) p->setFrictionCoeff(_friction_coeff);
  if (_concentration > 0) p->setConcentration(_concentration);
  // One not above 0 stays out of the set; the flow's refusal names it all the same.
  if (MeanderCalculator* calc = _simulator->getMeanderCalculator())
    calc->note_unused_concentration(_concentration);
  if (_bank_erod_coeff >= 0 && _bank_erod_coeff != QV_UNKNOWN_REAL_VALUE)
    p->setBankErodCoeff(_bank_erod_coeff);
  p->setCondMigWells(_cond_mig_wells_factor > 0 ? _cond_mig_wells_factor : QV_UNKNOWN_INT_VALUE);
  p->setVariablePBGrainsize(_variable_sand_grain);
  p->setCondAvWells(_cond_av_wells);
  p->setCondNewAlgo(_cond_wells_new_algo);
}

// ---- new inputs -----------------------------------------------------------------------------

int NewJournalSequence::load_emap() const
{
  iTracer const* t = tracer();
  // Read after the inference and the user parameters, which may both have changed it.
  const double erosion = _simulator->getParameters()->getParamDouble(KEY_EROD_COEF);
  if (!_emap) {
    if (_simulator->loadEMapFromCst(erosion)) return STE_NO_ERROR;
    trace_message(t, TL_ERROR, "Error loading erodibility map");
    return STE_INIT_ERROR;
  }
  EMap map;
  if (!read_input(t, map, _emap_file, "erodibility map")) return STE_INIT_ERROR;
  if (_emap_offset_set && !map.convert(erosion, _emap_offset)) {
    trace_message(t, TL_ERROR, "Cannot convert erodibility map from input file: " + _emap_file);
    return STE_INIT_ERROR;
  }
  if (!_simulator->loadEMap(map, false)) {
    trace_message(t, TL_ERROR, "Error loading erodibility map from file: " + _emap_file);
    return STE_INIT_ERROR;
  }
  return STE_NO_ERROR;
}

int NewJournalSequence::load_tecto() const
{
  if (!_tecto) return STE_NO_ERROR;
  iTracer const* t = tracer();
  TectoMap map;
  if (!read_input(t, map, _tecto_file, "tectonic deformation map")) return STE_INIT_ERROR;
  if (!NewJournalFile::keyed_input(_simulator, "TECTO_FILE " + _tecto_file,
                                   [&] { return _simulator->loadTectoMap(map); })) {
    trace_message(t, TL_ERROR, "Error loading tectonic deformation map from file: " + _tecto_file);
    return STE_INIT_ERROR;
  }
  return STE_NO_ERROR;
}

int NewJournalSequence::load_topo() const
{
  if (!_new_topo) return STE_NO_ERROR;
  iTracer const* t = tracer();
  trace_message(t, TL_INFO, "New topography");
  Topo topo;
  if (!read_input(t, topo, _new_topo_file, "topography")) return STE_INIT_ERROR;
  // The mode and facies passed the section's range checks.
  const std::string keys =
      "NEW_TOPO " + _new_topo_file + ", NEW_TOPO_MODE " + std::to_string(_new_topo_mode);
  if (!NewJournalFile::keyed_input(_simulator, keys, [&] {
        return _simulator->replaceTopo(topo, static_cast<SurfMode>(_new_topo_mode),
                                       static_cast<FillingFacies>(_new_topo_facies), false);
      })) {
    trace_message(t, TL_ERROR, "Error replacing topography from file: " + _new_topo_file);
    return STE_INIT_ERROR;
  }
  return STE_NO_ERROR;
}

int NewJournalSequence::load_centerline() const
{
  if (!_new_cl) return STE_NO_ERROR;
  iTracer const* t = tracer();
  trace_message(t, TL_INFO, "New centerline");
  if (_new_cl_file.empty()) {
    if (_simulator->replaceCenterlineFromPoint(_new_cl_point, false)) return STE_NO_ERROR;
    trace_parts(t, TL_ERROR, "Error replacing centerline from point: ", _new_cl_point.get_abscissa(), " ",
                _new_cl_point.get_ordinate());
    return STE_INIT_ERROR;
  }
  Centerline centerline;
  if (!centerline.read(_new_cl_file)) {
    // The cause on a line of its own, under the batch's own line.
    trace_message(t, TL_ERROR, "Cannot read centerline from input file: " + _new_cl_file + "\n" +
                                   centerline.last_error());
    return STE_INIT_ERROR;
  }
  if (!_simulator->replaceCenterline(centerline, false, false)) {
    trace_message(t, TL_ERROR, "Error replacing centerline from file: " + _new_cl_file);
    return STE_INIT_ERROR;
  }
  return STE_NO_ERROR;
}

int NewJournalSequence::load_upper_limit() const
{
  if (!_zul) return STE_NO_ERROR;
  iTracer const* t = tracer();
  // The section always holds ZUL_TYPE with an upper limit, checked within 1 to 3.
  const auto entry = _user_params.find(KEY_ZUL_TYPE);
  const ZulType type =
      static_cast<ZulType>(entry == _user_params.end() ? ZUL_NEUTRAL : static_cast<int>(entry->second));
  if (_zul_topo != QV_UNKNOWN_REAL_VALUE) {
    if (NewJournalFile::keyed_input(_simulator, "ZUL_TOPO " + real_with_digits(_zul_topo), [&] {
          return _simulator->loadUpperLimitFromCst(_zul_topo, type);
        }))
      return STE_NO_ERROR;
    trace_message(t, TL_ERROR, "Error loading constant upper limit");
    return STE_INIT_ERROR;
  }
  Topo topo;
  if (!read_input(t, topo, _zul_file, "upper limit topography")) return STE_INIT_ERROR;
  if (!NewJournalFile::keyed_input(_simulator, "ZUL_FILE " + _zul_file,
                                   [&] { return _simulator->loadUpperLimit(topo, type); })) {
    trace_message(t, TL_ERROR, "Error loading upper limit topography from file: " + _zul_file);
    return STE_INIT_ERROR;
  }
  return STE_NO_ERROR;
}

int NewJournalSequence::check_upper_limit() const
{
  // The reader refuses a sequence without LAUNCH_IT unless an upper limit or a snapshot comes
  // with it or before it; a snapshot may still carry none, and such a run would never end.
  if (_launch_it != QV_UNKNOWN_INT_VALUE ||
      _simulator->getParameters()->getParamInt(KEY_ZUL_TYPE) != ZUL_NONE)
    return STE_NO_ERROR;
  trace_message(tracer(), TL_ERROR, endless_message());
  return STE_INIT_ERROR;
}

// ---- the run --------------------------------------------------------------------------------

void NewJournalSequence::trace_forecasts() const
{
  iTracer const* t = tracer();
  if (!trace_admits(t, TL_INFO)) return;
  trace_parts(t, TL_INFO, "Launching sequence #", _index, "...");
  trace_continuation(t, "  Forecast Net to Gross (%): " +
                            real_with_digits(100 * _simulator->getForecastSand(), 2));
  trace_continuation(t, "  Forecast Aggradation Rate (m/10000 it): " +
                            real_with_digits(10000 * _simulator->getForecastAggradationRate(), 4));
  trace_continuation(t, "  Forecast Migration Rate (m/10000 it): " +
                            real_with_digits(10000 * _simulator->getForecastMigrationRate(), 4));
}

int NewJournalSequence::check_consistency() const
{
  iTracer const* t = tracer();
  const int code = _simulator->checkConsistency();
  if (code == STE_NO_ERROR) return code;
  if (code == STE_CONSISTENCY_WARN) {
    trace_message(t, TL_WARNING, "Ignoring consistency warnings... Batch continues!");
    return STE_NO_ERROR;
  }
  if (_force) {
    trace_message(t, TL_WARNING, "Consistency errors!... Batch continues (FORCE_SIMU=1)!");
    return STE_NO_ERROR;
  }
  trace_message(t, TL_WARNING, "Consistency errors!... Batch stops!");
  trace_message(t, TL_WARNING, "Use FORCE_SIMU = 1 if you want to ignore consistency errors");
  return code;
}

void NewJournalSequence::trace_action_failure(std::string const& text) const
{
  iTracer const* t = tracer();
  trace_message(t, TL_ERROR, text);
  std::string const& last = _simulator->getLastMessage();
  if (!last.empty()) trace_continuation(t, last);
}

int NewJournalSequence::run_sequence(NewJournalFile* file, bool& export_failed) const
{
  int code = _simulator->newSequence();
  if (!goes_on(code)) {
    trace_action_failure("Problem with simulator action: New Sequence Preparation");
    return code;
  }
  // An upper limit already reached at the start runs nothing.
  if (code == STE_NO_ERROR) {
    code = run_iterations(file, export_failed);
    if (!goes_on(code)) return code;
  }
  code = _simulator->endSequence();
  if (!goes_on(code)) {
    trace_action_failure("Problem with simulator action: Sequence Termination");
    return code;
  }
  trace_summary();
  return code;
}

int NewJournalSequence::run_iterations(NewJournalFile* file, bool& export_failed) const
{
  const bool unlimited = _launch_it == QV_UNKNOWN_INT_VALUE;
  const Age start = _simulator->getAge();
  // a1 = a0 + n; without LAUNCH_IT only the upper limit (run code 7) ends the sequence.
  const Age end = unlimited ? std::numeric_limits<Age>::max() : start + _launch_it;
  const Age interval = _periodic_export ? _export_interval : 0;
  Age next_export = _periodic_export ? first_export_age(start, interval) : end;
  Age age = start;
  int code = STE_NO_ERROR;
  if (!(start < end)) return code;
  do {
    // The next chunk ends at the end age or at the next export age, whichever comes first.
    const Age chunk = std::min(std::min(end, next_export) - age, LARGEST_CHUNK);
    code = _simulator->run(static_cast<unsigned int>(chunk));
    if (!goes_on(code)) {
      trace_action_failure("Problem with simulator action: Sequence Run");
      return code;
    }
    age = _simulator->getAge();
    if (_periodic_export && age == next_export) {
      if (!file->exportSimuT2Q(true)) {
        trace_message(tracer(), TL_ERROR, "Cannot save the simulation in T2Q file");
        export_failed = true;
        return STE_NO_ERROR;
      }
      next_export += interval;
    }
  } while (code == STE_NO_ERROR && age < end);
  return code;
}

void NewJournalSequence::trace_summary() const
{
  iTracer const* t = tracer();
  if (!trace_admits(t, TL_INFO)) return;
  trace_parts(t, TL_INFO, "End of sequence #", _index);
  iDomain const* domain = _simulator->getDomain();
  const double mean_topo = domain == nullptr ? 0 : domain->getMeanTopo(true);
  const int isbx = _simulator->getMeanIsbx();
  trace_continuation(t, "  Global Net to Gross (%): " +
                            real_with_digits(100 * _simulator->getSandProportion(), 2));
  trace_continuation(t, "  Oldest Age (# it): " + std::to_string(_simulator->getAge()));
  trace_continuation(t, "  Mean Topography (m): " + real_with_digits(mean_topo, 2));
  trace_continuation(t, "  Global Aggradation Rate (m/10000 it): " +
                            real_with_digits(10000 * _simulator->getAggradationRate(), 4));
  trace_continuation(t, "  Mean Sand Bodies Extension Index: " +
                            (isbx > 0 ? std::to_string(isbx) : std::string("NA")));
}

int NewJournalSequence::erase_and_save(int result) const
{
  iTracer const* t = tracer();
  const auto erase = [&] { return _simulator->eraseFacies(_erase_facies_z, false); };
  if (_erase_facies &&
      !NewJournalFile::keyed_input(
          _simulator, "ERASE_FACIES " + real_with_digits(_erase_facies_z), erase)) {
    trace_message(t, TL_ERROR, "Cannot erase facies");
    result = STE_UNKNOWN_ERROR;
  }
  if (_erase_facies_fk && !_simulator->eraseFaciesFake(_erase_facies_fk_z)) {
    trace_message(t, TL_ERROR, "Cannot (fake) erase facies");
    result = STE_UNKNOWN_ERROR;
  }
  if (!_snap_save) return result;
  if (!NewJournalFile::createDirectory(_snap_save_dir, t)) {
    trace_message(t, TL_ERROR, "Cannot create the snapshot directory");
    result = STE_UNKNOWN_ERROR;
  }
  if (!_simulator->save(_snap_save_dir)) {
    trace_message(t, TL_ERROR, "Cannot save the snapshot");
    return STE_UNKNOWN_ERROR;
  }
  return result;
}
