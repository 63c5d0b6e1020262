#pragma once
// Tracer: the one implementation of iTracer (see iTracer.hpp for the message convention).
//
// Owns its settings (id, level, category and statistics switches, statistics interval, the
// paths of the three statistics files) and the three statistics file streams, the only files of
// the system that stay open between operations: from resetStatsFiles (truncated, at init) or
// reopenStatsFiles (appended to, at the start of each later sequence) until the close operations
// (the simulator closes them at the end of each sequence) or the destructor. Rows are flushed one
// by one. Borrows its own trace function and progress function (plain function pointers).
//
// A new tracer: no id, level TL_INFO, every switch off, interval 50, empty paths, no own trace
// function, no progress function, call depth 0, files closed. No operation throws; failures of
// the statistics files are traced at TL_ERROR and reported by resetStatsFiles' false result.
// Each opening of a statistics file is one opening through OutFile, never blocking, judged on
// the file it opened: a FIFO or a socket (also one put in place after any earlier look at the
// path) or a path holding a NUL byte is refused ("Error opening CSV file:<path>: not a regular
// file", "...: path contains a NUL byte"), and any other failure gives the system's reason
// ("Error opening CSV file:<path>: No such file or directory"). A header or row that cannot be written (a full disk) is an error:
// "Cannot write statistics file <path>: <system's reason>" at TL_ERROR, once, and kept as
// stats_fault() until the next resetStatsFiles, so that the simulator fails the runs after it;
// that file takes no more rows until it is opened again.

#include <string>

#include "OutFile.hpp"
#include "iTracer.hpp"

class Tracer : public iTracer {
public:
  Tracer();
  ~Tracer() override;
  Tracer(Tracer const&) = delete;
  Tracer& operator=(Tracer const&) = delete;

  // Copies depth, id, level, own trace function, the three paths, the interval, the progress
  // function and the switches of other (not its open files), then recreates (truncates) the
  // enabled statistics files through resetStatsFiles.
  void resetFrom(Tracer const& other);
  // The same settings, but no file is touched on disk: this tracer's own statistics files are
  // closed and stay closed until its next resetStatsFiles (or a reopening by the simulator), so
  // that a copy of a running simulation never truncates the files its source is still writing.
  void resetSettingsFrom(Tracer const& other);

  void setTracerId(QV_int id) override;
  void setVerbose(bool verbose) override;
  void setTraceAvuls(bool val) override;
  void setTraceConstruct(bool val) override;
  void setTraceAggrad(bool val) override;
  void setTraceMigrat(bool val) override;
  void setTraceCond(bool val) override;
  void setTraceMgmt(bool val) override;
  void setGenerateStatsIteration(bool val) override;
  void setGenerateStatsAvulsion(bool val) override;
  void setGenerateStatsProps(bool val) override;
  void setGenerateCenterlineStats(bool val) override;
  void setGenerateGrainsizeStats(bool val) override;
  void setStatsInterval(QV_age val) override;
  TraceLevel getTraceLevel() const override;
  void setTraceLevel(TraceLevel tl) override;
  void setTraceFunction(TraceFunc func) override;
  void setProgressFunction(ProgressFunc func) override;
  void setStatsFile(std::string const& stats_file) override;
  void setCenterlineStatsFile(std::string const& cl_stats_file) override;
  void setGrainsizeStatsFile(std::string const& gr_stats_file) override;
  bool resetStatsFiles() override;
  void dumpStats(std::string const& message) override;
  void dumpCenterlineStats(std::string const& message) override;
  void dumpGrainsizeStats(std::string const& message) override;
  void closeStatsFile() override;
  void closeCenterlineStatsFile() override;
  void closeGrainsizeStatsFile() override;
  ProgressFunc getProgressFunction() const override;
  void traceCallIn(std::string const& title) override;
  void traceCallOut(std::string const& title) override;
  void trace(std::string const& message, TraceLevel trace_level = TL_ALL) const override;
  bool progress(int step) const override;
  bool traceLevel(TraceLevel tl) const override;
  bool traceAvuls() const override;
  bool traceConstruct() const override;
  bool traceAggrad() const override;
  bool traceMigrat() const override;
  bool traceCond() const override;
  bool traceMgmt() const override;
  bool traceSteepest() const override;
  bool generateStatsIt() const override;
  bool generateStatsAv() const override;
  bool generateStatsProps() const override;
  bool generateStats() const override;
  bool generateCenterlineStats() const override;
  bool generateGrainsizeStats() const override;
  QV_age statsInterval() const override;

  // --- Sequence boundaries (the simulator's, not part of iTracer) -----------------------------

  // Reopens for appending every statistics file that is enabled and whose stream is closed (or
  // failed), so that a later sequence writes its rows under the rows and the one header of the
  // earlier ones; the header line goes only into a new or empty file. Open and good streams are
  // left alone. Each enabled file is tried; false when any failed, after the messages of
  // resetStatsFiles ("... file not defined!" for an empty path, "Error opening CSV file:<path>:
  // <reason>").
  // A file with a path that does not open is also kept as stats_fault() (when none is kept yet):
  // "Cannot open statistics file <path>", followed by ": " and why it may not be an output when
  // that is known (PathRules::output_refusal: "folder out does not exist").
  bool reopenStatsFiles();
  // Closes every statistics file that is enabled (as closeStatsFile and its twins do).
  void closeGeneratedStatsFiles();
  // The first failed write of a statistics file since the last reset ("Cannot write statistics
  // file <path>: <reason>", or a reopening's "Cannot open statistics file <path>..."); empty when
  // every header and row went out.
  std::string const& stats_fault() const;

  // Header line of the general statistics file: 39 ";"-separated columns, 51 with the twelve
  // facies-proportion columns inserted after Obsv_Max_max_depth.
  static std::string stats_header(bool with_props);

  // Header lines of the centerline and grain-size statistics files.
  static constexpr char CENTERLINE_STATS_HEADER[] =
      "Iteration;Dist_previous;Curv_abscissa;Cart_abscissa;Cart_ordinate;Elevation;Curvature;"
      "Vel_perturb;Velocity;Mean_depth;True_elevation";
  static constexpr char GRAINSIZE_STATS_HEADER[] =
      "Side;Flow_Max_Thickness;Flow_Eff_Thickness;Flow_Velocity;Elevation;Grainsize";

  // Statistics interval of a new tracer, and after a refused one (iterations).
  static constexpr QV_age DEFAULT_STATS_INTERVAL = 50;
  // Largest statistics interval accepted (iterations).
  static constexpr QV_age MAX_STATS_INTERVAL = 1000;
  // What trace writes for each NUL byte of a message, which the trace function's C string would
  // otherwise end at.
  static constexpr char NUL_SHOWN[] = "<NUL>";

private:
  // The settings resetFrom and resetSettingsFrom copy.
  void copy_settings(Tracer const& other);
  // Closes stream as the close operations do: its last bytes written and the file closed when
  // good (a failure then is a failed write of path), closed quietly when failed, nothing when
  // not open.
  void close_stream(OutFile& stream, std::string const& path);
  // Writes a row and a newline and flushes when on and the stream is open and good; a write that
  // fails is a failed write of path.
  void dump_row(OutFile& stream, bool on, std::string const& path, std::string const& row);
  // Records and traces the failed write of path (the first one only), leaves stream failed.
  void write_failed(OutFile& stream, std::string const& path);
  // Two blanks per call depth (none at depth 0 or below).
  std::string indent() const;
  // One statistics file: close, one opening through OutFile (truncated, or appended to; what is
  // not a regular file or a device refused on the open file), header line (when truncated, or
  // appended to a file that held no byte).
  bool open_stats_file(OutFile& stream, std::string const& path, char const* undefined,
                       std::string const& header, bool append);

  int _depth;            // call depth: indentation of traced calls
  QV_int _id;            // tracer id; QV_UNKNOWN_INT_VALUE: none
  TraceLevel _level;     // messages of a level at most this are admitted
  TraceFunc _trace_func; // own trace function; null: iTracer::_def_trace_func
  std::string _stats_file;
  std::string _cl_stats_file;
  std::string _gr_stats_file;
  OutFile _stats;
  OutFile _cl_stats;
  OutFile _gr_stats;
  std::string _stats_fault;  // first failed write since the last reset
  QV_age _stats_interval;
  ProgressFunc _progress_func;
  bool _trace_avuls : 1;
  bool _trace_construct : 1;
  bool _trace_mgmt : 1;
  bool _trace_aggrad : 1;
  bool _trace_cond : 1;
  bool _stats_iteration : 1;
  bool _stats_avulsion : 1;
  bool _stats_props : 1;
  bool _cl_stats_on : 1;
  bool _gr_stats_on : 1;
  bool _trace_migrat : 1;
};
