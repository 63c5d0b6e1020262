#pragma once
// ScriptedSimulator: the simulator the tests of the batch run drive. A real Simulator for what the
// batch reads and decides on (parameters, tracer, init and readiness, the domain and its exports,
// the last message), whose sequence, input, output and persistence operations are scripted: each
// call is recorded as one line ("run(100)", "loadEMapFromCst(0.5)") and answers true or 0 unless
// the test names it among the failing ones or gives it a code. run advances a scripted age, and
// stops with STE_ZUL_REACHED at limit_age, as an upper limit would.
//
// Owned by the test (built directly, not through the factory); its recorded lines and scripts are
// public fields.

#include <climits>
#include <filesystem>
#include <memory>
#include <map>
#include <new>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "Core.hpp"
#include "NewJournalFile.hpp"
#include "Topo.hpp"
#include "Fixtures.hpp"
#include "Simulator.hpp"
#include "iParameters.hpp"

class ScriptedSimulator : public Simulator {
public:
  // The guard of the operations that change the simulation, for a test to run a body under it.
  using Simulator::run_guarded;
  // The calls, in order, as "name(arguments)" (reals in the default stream format).
  mutable std::vector<std::string> calls;
  // The calls made under keys (Simulator::keyed_input), in order, as "name: keys".
  mutable std::vector<std::string> keyed;
  // Operations (by name) that answer false.
  std::set<std::string> failing;
  // Operations (by name) that throw once recorded, as a real one meets a failure: "bad_alloc"
  // throws std::bad_alloc, "length_error" std::length_error("vector::reserve"), any other text
  // itself (an invariant's text).
  std::map<std::string, std::string> throwing;
  // Status codes of newSequence, run, endSequence and checkConsistency (0 when not given); a
  // scripted run code other than 0 leaves the age as it is.
  std::map<std::string, int> codes;
  // The age at which run stops with STE_ZUL_REACHED.
  unsigned int limit_age = UINT_MAX;
  // The age a restored snapshot starts from.
  unsigned int load_age = 0;
  // What the read-outs of the summary and forecasts answer.
  double forecast_sand = 0.3746;
  double forecast_aggradation = 0.0012345;
  double forecast_migration = 0.5;
  double sand_proportion = 0.123;
  double aggradation_rate = 0.00042;
  int mean_isbx = 85;
  int nb_cutoff = 12;
  int nb_avulsion = 3;
  double sinuosity = 1.23456;

  // The calls of one name only, in order.
  std::vector<std::string> calls_of(std::string const& name) const
  {
    std::vector<std::string> found;
    for (std::string const& call : calls)
      if (call.compare(0, name.size() + 1, name + "(") == 0) found.push_back(call);
    return found;
  }

  unsigned int getAge() const override { return _age; }
  void setAge(unsigned int age) override { _age = age; }

  int checkConsistency() override { return code(record("checkConsistency")); }
  // As the real operation, it reopens the statistics files closed by the last sequence end.
  int newSequence() override
  {
    const int started = code(record("newSequence"));
    _tracer->reopenStatsFiles();
    return started;
  }
  // As the real operation, it closes the statistics files.
  int endSequence() override
  {
    const int ended = code(record("endSequence"));
    _tracer->closeGeneratedStatsFiles();
    return ended;
  }
  int run(unsigned int iterations) override
  {
    const int scripted = code(record("run", iterations));
    if (scripted != STE_NO_ERROR) return scripted;
    if (static_cast<unsigned long long>(_age) + iterations >= limit_age) {
      _age = limit_age;
      return STE_ZUL_REACHED;
    }
    _age += iterations;
    return STE_NO_ERROR;
  }

  bool load(std::string const& directory) override
  {
    if (!answer(record("load", directory))) {
      // A refused load leaves its reason, as the real one does.
      _last_message = _failure_message;
      return false;
    }
    // A restore initialises the simulator, as the real one does.
    init(false);
    _age = load_age;
    return true;
  }
  bool save(std::string const& directory) const override
  {
    return answer(record("save", directory));
  }

  bool loadEMap(EMap const&, bool convert) override { return answer(record("loadEMap", convert)); }
  bool loadEMapFromCst(double value) override { return answer(record("loadEMapFromCst", value)); }
  bool loadTectoMap(TectoMap const&) override { return answer(record("loadTectoMap")); }
  bool replaceTopo(Topo const&, SurfMode mode, FillingFacies facies, bool step) override
  {
    return answer(record("replaceTopo", mode, facies, step));
  }
  bool replaceCenterline(Centerline const&, bool keep, bool step) override
  {
    return answer(record("replaceCenterline", keep, step));
  }
  bool replaceCenterlineFromPoint(Point2D const& p, bool step) override
  {
    return answer(record("replaceCenterlineFromPoint", p.get_abscissa(), p.get_ordinate(), step));
  }
  bool loadUpperLimit(Topo const&, ZulType type) override
  {
    return upper_limit(answer(record("loadUpperLimit", type)), type);
  }
  bool loadUpperLimitFromCst(double z, ZulType type) override
  {
    return upper_limit(answer(record("loadUpperLimitFromCst", z, type)), type);
  }
  bool eraseFacies(double z, bool step) override { return answer(record("eraseFacies", z, step)); }
  bool eraseFaciesFake(double z) override { return answer(record("eraseFaciesFake", z)); }
  bool addWell(std::string const& name, Core const&) override
  {
    return answer(record("addWell", name));
  }
  // A 2 m point bar under 1 m of overbank, headed at the top of the cut.
  bool getWell(int i, int j, Core& core, double zmin, double zmax) const override
  {
    if (!answer(record("getWell", i, j, zmin, zmax))) return false;
    core = stacked_core(0, {{FACIES_OB_ID, 1.0}, {FACIES_PB_ID, 2.0}}, 10.0 * i, 10.0 * j);
    return true;
  }
  bool saveTopo(std::string const& file, GridFileFormat format, std::string const& order,
                bool water, unsigned int age) const override
  {
    return answer(record("saveTopo", file, format, order, water, age));
  }
  bool saveHistogram(std::string const& file, double class_size, int levels) const override
  {
    return answer(record("saveHistogram", file, class_size, levels));
  }

  double getForecastSand() const override { return forecast_sand; }
  double getForecastAggradationRate() const override { return forecast_aggradation; }
  double getForecastMigrationRate() const override { return forecast_migration; }
  double getSandProportion() const override { return sand_proportion; }
  double getAggradationRate() const override { return aggradation_rate; }
  int getMeanIsbx() const override { return mean_isbx; }
  int getNbCutoff() const override { return nb_cutoff; }
  double getSinuosity() const override { return sinuosity; }

  // The last message that a scripted code other than 0, or a refused load, leaves (as the
  // simulator keeps its own).
  void keep_message(std::string const& text) { _failure_message = text; }

private:
  template <class... Args>
  std::string record(std::string const& name, Args const&... args) const
  {
    std::ostringstream text;
    text << name << "(";
    int count = 0;
    ((text << (count++ == 0 ? "" : ", ") << args), ...);
    text << ")";
    calls.push_back(text.str());
    if (!_input_keys.empty()) keyed.push_back(name + ": " + _input_keys);
    const auto thrown = throwing.find(name);
    if (thrown != throwing.end()) {
      if (thrown->second == "bad_alloc") throw std::bad_alloc();
      if (thrown->second == "length_error") throw std::length_error("vector::reserve");
      throw thrown->second;
    }
    return name;
  }
  bool answer(std::string const& name) const { return failing.count(name) == 0; }
  int code(std::string const& name)
  {
    const auto found = codes.find(name);
    if (found == codes.end() || found->second == STE_NO_ERROR) return STE_NO_ERROR;
    if (!_failure_message.empty()) _last_message = _failure_message;
    return found->second;
  }
  // The real operation sets ZUL_TYPE when the domain took the limit.
  bool upper_limit(bool ok, ZulType type)
  {
    if (ok) getParameters()->setParamInt(KEY_ZUL_TYPE, type);
    return ok;
  }

  unsigned int _age = 0;
  std::string _failure_message;
};

// A batch run on a scripted simulator in a scratch folder that is the current directory while
// the rig lives; every message the simulator's tracer hands on is captured. The batch fixtures
// set their trace level with TRACE_LEVEL (the batch's own, applied by the run).
class BatchRunRig {
public:
  BatchRunRig() : _cwd(_dir), _capture(*_simulator.getTracer()) {}
  BatchRunRig(BatchRunRig const&) = delete;
  BatchRunRig& operator=(BatchRunRig const&) = delete;

  ScratchDir const& dir() const { return _dir; }
  ScriptedSimulator& simulator() { return _simulator; }
  NewJournalFile& file() { return *_file; }
  std::vector<std::string> const& lines() const { return _capture.lines(); }
  void clear_lines() { _capture.clear(); }

  // Writes text as "a.batch" and loads it with a new batch object; true when it loaded. The
  // messages of the load are forgotten.
  bool load(std::string const& text)
  {
    write_text(_dir, "a.batch", text);
    _file = std::make_unique<NewJournalFile>(&_simulator);
    const bool loaded = _file->load("a.batch");
    _capture.clear();
    return loaded;
  }
  // Loads text and runs it: the batch's result, or -1 when it did not load.
  int run(std::string const& text) { return load(text) ? _file->launch() : -1; }

  // A constant T2Q surface at z on the grid of the batch fixtures' domain (20 x 20 nodes, 10 m).
  void write_surface(std::string const& name, double z) const
  {
    Topo surface(10, 10, 20, 20, 0, 0, z);
    surface.write(_dir.path(name), nullptr, GFF_T2Q, "+Y +X +Z");
  }

private:
  ScratchDir _dir;
  CurrentDir _cwd;
  ScriptedSimulator _simulator;
  TraceCapture _capture;
  std::unique_ptr<NewJournalFile> _file;
};

// The first lines of a batch on the small domain of these fixtures: statistics every 10
// iterations (something to export), trace level as given, and the "[NEW_SEQ]" line of its first
// sequence with the domain's keys (20 x 20 nodes 10 m apart, draping).
inline std::string batch_head(int trace_level, std::string const& global = "")
{
  return "[GLOBAL]\nSTATS_IT = 10\nTRACE_LEVEL = " + std::to_string(trace_level) + "\n" + global +
         "[NEW_SEQ]\nDOMAIN_NX = 20\nDOMAIN_NY = 20\nDOMAIN_DX = 10\nDOMAIN_DY = 10\n"
         "AG_TYPE = 1\n";
}
