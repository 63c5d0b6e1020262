#include "Tracer.hpp"

#include "PathRules.hpp"
#include "QvConstants.hpp"
#include "TraceMessage.hpp"

namespace {

// Columns of the general statistics file, in order; props marks the twelve facies-proportion
// columns written only with generateStatsProps().
struct StatsColumn {
  char const* name;
  bool props;
};

constexpr StatsColumn STATS_COLUMNS[] = {
    {"Time", false},              {"Abstract_Time", false},       {"Obsv_Min_topo", false},
    {"Obsv_Nb_cutoff", false},    {"Obsv_Nb_chutecutoff", false}, {"Obsv_Nb_av", false},
    {"Obsv_Sinuo_Allen", false},  {"Obsv_Tortuo", false},         {"Obsv_sb_ext", false},
    {"Obsv_sb_ext_on_wl", false}, {"Obsv_sb_ext_on_obsv_wl", false},
    {"Obsv_isbx", false},         {"Obsv_Min_max_depth", false},  {"Obsv_Max_max_depth", false},
    {"Obsv_CL_prop", true},       {"Obsv_SP_prop", true},         {"Obsv_CSI_prop", true},
    {"Obsv_CCH_prop", true},      {"Obsv_CSII_prop", true},       {"Obsv_LV_prop", true},
    {"Obsv_OB_prop", true},       {"Obsv_MP_prop", true},         {"Obsv_CF_prop", true},
    {"Obsv_WL_prop", true},       {"Obsv_DR_prop", true},         {"Obsv_PL_prop", true},
    {"Obsv_PB_prop", false},      {"Pred_PB_prop", false},        {"Obsv_Sand_prop", false},
    {"Pred_Sand_prop", false},    {"Obsv_Aggrad_rate", false},    {"Pred_Aggrad_rate", false},
    {"Obsv_Sinuo", false},        {"Pred_Sinuo", false},          {"Obsv_Kob", false},
    {"Pred_Kob", false},          {"Obsv_Kmig", false},           {"Pred_Kmig", false},
    {"Obsv_Kvp", false},          {"Pred_Kvp", false},            {"Obsv_Max_depth", false},
    {"Pred_Max_depth", false},    {"Obsv_Wavelength", false},     {"Pred_Wavelength", false},
    {"Obsv_Velocity", false},     {"Pred_Velocity", false},       {"Obsv_Mean_vp", false},
    {"Pred_Mean_vp", false},      {"Obsv_Mig_rate", false},       {"Pred_Mig_rate1", false},
    {"Pred_Mig_rate2", false},
};

}  // namespace

Tracer::Tracer()
    : _depth(0),
      _id(QV_UNKNOWN_INT_VALUE),
      _level(TL_INFO),
      _trace_func(nullptr),
      _stats_interval(DEFAULT_STATS_INTERVAL),
      _progress_func(nullptr),
      _trace_avuls(false),
      _trace_construct(false),
      _trace_mgmt(false),
      _trace_aggrad(false),
      _trace_cond(false),
      _stats_iteration(false),
      _stats_avulsion(false),
      _stats_props(false),
      _cl_stats_on(false),
      _gr_stats_on(false),
      _trace_migrat(false)
{
}

// The files close with their streams, quietly: nothing reads a fault of a tracer that is going.
Tracer::~Tracer() = default;

void Tracer::resetFrom(Tracer const& other)
{
  copy_settings(other);
  resetStatsFiles();
}

void Tracer::resetSettingsFrom(Tracer const& other)
{
  copy_settings(other);
  closeStatsFile();
  closeCenterlineStatsFile();
  closeGrainsizeStatsFile();
}

void Tracer::copy_settings(Tracer const& other)
{
  _depth = other._depth;
  _id = other._id;
  _level = other._level;
  _trace_func = other._trace_func;
  _stats_file = other._stats_file;
  _cl_stats_file = other._cl_stats_file;
  _gr_stats_file = other._gr_stats_file;
  _stats_interval = other._stats_interval;
  _progress_func = other._progress_func;
  _trace_avuls = other._trace_avuls;
  _trace_construct = other._trace_construct;
  _trace_mgmt = other._trace_mgmt;
  _trace_aggrad = other._trace_aggrad;
  _trace_cond = other._trace_cond;
  _stats_iteration = other._stats_iteration;
  _stats_avulsion = other._stats_avulsion;
  _stats_props = other._stats_props;
  _cl_stats_on = other._cl_stats_on;
  _gr_stats_on = other._gr_stats_on;
  _trace_migrat = other._trace_migrat;
}

void Tracer::setTracerId(QV_int id) { _id = id; }
void Tracer::setVerbose(bool verbose) { setTraceLevel(verbose ? TL_INFO : TL_WARNING); }
void Tracer::setTraceAvuls(bool val) { _trace_avuls = val; }
void Tracer::setTraceConstruct(bool val) { _trace_construct = val; }
void Tracer::setTraceAggrad(bool val) { _trace_aggrad = val; }
void Tracer::setTraceMigrat(bool val) { _trace_migrat = val; }
void Tracer::setTraceCond(bool val) { _trace_cond = val; }
void Tracer::setTraceMgmt(bool val) { _trace_mgmt = val; }
void Tracer::setGenerateStatsIteration(bool val) { _stats_iteration = val; }
void Tracer::setGenerateStatsAvulsion(bool val) { _stats_avulsion = val; }
void Tracer::setGenerateStatsProps(bool val) { _stats_props = val; }
void Tracer::setGenerateCenterlineStats(bool val) { _cl_stats_on = val; }
void Tracer::setGenerateGrainsizeStats(bool val) { _gr_stats_on = val; }

void Tracer::setStatsInterval(QV_age val)
{
  if (val > MAX_STATS_INTERVAL) {
    trace_message(this, TL_ERROR, "Stats interval > 1000 -> Use default");
    _stats_interval = DEFAULT_STATS_INTERVAL;
    return;
  }
  _stats_interval = val;
}

TraceLevel Tracer::getTraceLevel() const { return _level; }
void Tracer::setTraceLevel(TraceLevel tl) { _level = tl; }
void Tracer::setTraceFunction(TraceFunc func) { _trace_func = func; }
void Tracer::setProgressFunction(ProgressFunc func) { _progress_func = func; }
void Tracer::setStatsFile(std::string const& stats_file) { _stats_file = stats_file; }
void Tracer::setCenterlineStatsFile(std::string const& cl_stats_file)
{
  _cl_stats_file = cl_stats_file;
}
void Tracer::setGrainsizeStatsFile(std::string const& gr_stats_file)
{
  _gr_stats_file = gr_stats_file;
}

std::string Tracer::stats_header(bool with_props)
{
  std::string header;
  for (StatsColumn const& column : STATS_COLUMNS) {
    if (column.props && !with_props) continue;
    if (!header.empty()) header += ';';
    header += column.name;
  }
  return header;
}

void Tracer::write_failed(OutFile& stream, std::string const& path)
{
  stream.setstate(std::ios::badbit);
  if (!_stats_fault.empty()) return;  // reported once, at the first failure
  _stats_fault = "Cannot write statistics file " + path + ": " +
                 (stream.failure().empty() ? std::string("write error") : stream.failure());
  trace_message(this, TL_ERROR, _stats_fault);
}

bool Tracer::open_stats_file(OutFile& stream, std::string const& path, char const* undefined,
                             std::string const& header, bool append)
{
  // These messages go out as they are: no level prefix, no newline, whatever the level.
  if (path.empty()) {
    trace(undefined, TL_ERROR);
    return false;
  }
  close_stream(stream, path);
  // One opening, judged on the file it opened: a FIFO (opening it for writing would block), a
  // socket or a path holding a NUL byte is refused, also one put in place since any earlier look
  // at the path, and never waited on.
  if (!stream.open(path, append ? OutFile::Mode::APPEND : OutFile::Mode::TRUNCATE)) {
    trace("Error opening CSV file:" + path + stream.cause(), TL_ERROR);
    return false;
  }
  // Appending keeps the rows of earlier sequences; the header goes only into a file that has
  // none yet (new, or left empty). A device has no header to find and gets none when appended to.
  if (!append || stream.empty_at_open()) {
    stream << header << '\n';
    stream.flush();
    if (!stream.good()) {
      write_failed(stream, path);
      return false;
    }
  }
  return true;
}

bool Tracer::resetStatsFiles()
{
  _stats_fault.clear();
  if (generateStats() &&
      !open_stats_file(_stats, _stats_file, "Statistics file not defined!",
                       stats_header(generateStatsProps()), false))
    return false;
  if (generateCenterlineStats() &&
      !open_stats_file(_cl_stats, _cl_stats_file, "Centerline statistics file not defined!",
                       CENTERLINE_STATS_HEADER, false))
    return false;
  if (generateGrainsizeStats() &&
      !open_stats_file(_gr_stats, _gr_stats_file, "Grainsize statistics file not defined!",
                       GRAINSIZE_STATS_HEADER, false))
    return false;
  return true;
}

bool Tracer::reopenStatsFiles()
{
  // A stream open and good is writing already; a closed one (or one that failed) is reopened.
  // Every file is tried, so that one bad path does not silence the others.
  const auto reopen = [this](OutFile& stream, bool on, std::string const& path,
                             char const* undefined, std::string const& header) {
    if (!on || (stream.is_open() && stream.good())) return true;
    if (open_stats_file(stream, path, undefined, header, true)) return true;
    // A file named and not opened again loses the rows of the sequence: a failed output, kept
    // as a lost row is (an empty path keeps the message of resetStatsFiles alone).
    if (!path.empty() && _stats_fault.empty()) {
      const std::string why = PathRules::output_refusal(path);
      _stats_fault = "Cannot open statistics file " + path + (why.empty() ? "" : ": " + why);
    }
    return false;
  };
  bool ok = reopen(_stats, generateStats(), _stats_file, "Statistics file not defined!",
                   stats_header(generateStatsProps()));
  ok = reopen(_cl_stats, generateCenterlineStats(), _cl_stats_file,
              "Centerline statistics file not defined!", CENTERLINE_STATS_HEADER) &&
       ok;
  ok = reopen(_gr_stats, generateGrainsizeStats(), _gr_stats_file,
              "Grainsize statistics file not defined!", GRAINSIZE_STATS_HEADER) &&
       ok;
  return ok;
}

void Tracer::closeGeneratedStatsFiles()
{
  if (generateStats()) closeStatsFile();
  if (generateCenterlineStats()) closeCenterlineStatsFile();
  if (generateGrainsizeStats()) closeGrainsizeStatsFile();
}

void Tracer::dump_row(OutFile& stream, bool on, std::string const& path, std::string const& row)
{
  if (!on || !stream.is_open() || !stream.good()) return;
  stream << row << '\n';
  stream.flush();
  // A row lost (a full disk, a device that refuses it) is a failed output: reported once, and
  // the file takes no more rows until it is opened again.
  if (!stream.good()) write_failed(stream, path);
}

void Tracer::dumpStats(std::string const& message)
{
  dump_row(_stats, generateStats(), _stats_file, message);
}

void Tracer::dumpCenterlineStats(std::string const& message)
{
  dump_row(_cl_stats, generateCenterlineStats(), _cl_stats_file, message);
}

void Tracer::dumpGrainsizeStats(std::string const& message)
{
  dump_row(_gr_stats, generateGrainsizeStats(), _gr_stats_file, message);
}

void Tracer::close_stream(OutFile& stream, std::string const& path)
{
  if (!stream.is_open()) return;
  // A stream that failed (its fault reported already) is closed quietly and stays failed, so
  // that no row is written to it before the next successful open (which clears the state).
  if (!stream.good()) {
    stream.close();
    return;
  }
  if (!stream.close()) write_failed(stream, path);
}

void Tracer::closeStatsFile() { close_stream(_stats, _stats_file); }
void Tracer::closeCenterlineStatsFile() { close_stream(_cl_stats, _cl_stats_file); }
void Tracer::closeGrainsizeStatsFile() { close_stream(_gr_stats, _gr_stats_file); }

std::string const& Tracer::stats_fault() const { return _stats_fault; }

ProgressFunc Tracer::getProgressFunction() const { return _progress_func; }

std::string Tracer::indent() const
{
  return std::string(_depth > 0 ? 2 * static_cast<std::string::size_type>(_depth) : 0, ' ');
}

void Tracer::traceCallIn(std::string const& title)
{
  trace(indent() + " => " + title + "\n", TL_ALL);
  ++_depth;
}

void Tracer::traceCallOut(std::string const& title)
{
  --_depth;
  trace(indent() + " ## " + title + "\n", TL_ALL);
}

void Tracer::trace(std::string const& message, TraceLevel trace_level) const
{
  TraceFunc const func = _trace_func != nullptr ? _trace_func : iTracer::_def_trace_func;
  if (func == nullptr) return;  // the host removed the default function: the message is dropped
  // The trace function takes a C string: a NUL byte inside the message (one read from a batch
  // line) would cut it there, with its line end. Such a byte is shown as "<NUL>" instead.
  if (message.find('\0') != std::string::npos) {
    std::string shown;
    for (char c : message) {
      if (c == '\0') shown += NUL_SHOWN;
      else shown += c;
    }
    trace(shown, trace_level);
    return;
  }
  if (_id == QV_UNKNOWN_INT_VALUE) {
    func(message.c_str(), trace_level);
    return;
  }
  std::string const text = "[" + std::to_string(_id) + "] " + message;
  func(text.c_str(), trace_level);
}

bool Tracer::progress(int step) const
{
  return _progress_func == nullptr || _progress_func(step);
}

bool Tracer::traceLevel(TraceLevel tl) const { return _level >= tl; }
bool Tracer::traceAvuls() const { return _trace_avuls; }
bool Tracer::traceConstruct() const { return _trace_construct; }
bool Tracer::traceAggrad() const { return _trace_aggrad; }
bool Tracer::traceMigrat() const { return _trace_migrat; }
bool Tracer::traceCond() const { return _trace_cond; }
bool Tracer::traceMgmt() const { return _trace_mgmt; }
bool Tracer::traceSteepest() const { return traceAvuls() || traceConstruct(); }
bool Tracer::generateStatsIt() const { return _stats_iteration; }
bool Tracer::generateStatsAv() const { return _stats_avulsion; }
bool Tracer::generateStatsProps() const { return _stats_props; }
bool Tracer::generateStats() const { return generateStatsIt() || generateStatsAv(); }
bool Tracer::generateCenterlineStats() const { return _cl_stats_on; }
bool Tracer::generateGrainsizeStats() const { return _gr_stats_on; }
QV_age Tracer::statsInterval() const { return _stats_interval; }
