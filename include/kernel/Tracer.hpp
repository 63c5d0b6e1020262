#pragma once
// Tracer: the one implementation of iTracer (see iTracer.hpp for the message convention).
//
// Owns its settings (id, level, category and statistics switches, statistics interval, the
// paths of the three statistics files) and the three statistics file streams, the only files of
// the system that stay open between operations. A file is armed by resetStatsFiles (fresh: its
// first opening truncates it, at init) or reopenStatsFiles (appended to, at the start of each
// later sequence); it is created or opened only at its first row (or by openWaitingStatsFiles,
// when the simulator ends a sequence), so that a run that fails before it has written anything
// leaves no empty statistics file behind, and an earlier file keeps its rows. It stays open until
// the close operations (the simulator closes them at the end of each sequence) or the
// destructor, which create nothing. Rows are flushed one by one. Borrows its own trace function
// and progress function (plain function pointers).
//
// A new tracer: no id, level TL_INFO, every switch off, interval 50, empty paths, no own trace
// function, no progress function, call depth 0, files closed. No operation throws; failures of
// the statistics files are traced at TL_ERROR and reported by resetStatsFiles' false result.

#include <fstream>
#include <string>

#include "iTracer.hpp"

class Tracer : public iTracer {
public:
  Tracer();
  ~Tracer() override;
  Tracer(Tracer const&) = delete;
  Tracer& operator=(Tracer const&) = delete;

  // Copies depth, id, level, own trace function, the three paths, the interval, the progress
  // function and the switches of other (not its open files), then arms the enabled statistics
  // files afresh through resetStatsFiles (each is truncated at its first row).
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

  // Arms again every statistics file that is enabled and closed, so that a later sequence writes
  // its rows under the rows and the one header of the earlier ones: at its first row the file is
  // opened for appending (truncated instead when it was armed fresh and never opened since), and
  // the header line goes only into a new or empty file. Files open and good, or waiting for their
  // first row, are left alone; one whose writing failed is armed again. Each enabled file is
  // tried; false when any failed, after the messages of resetStatsFiles ("... file not defined!"
  // for an empty path, "Error opening CSV file:<path>").
  bool reopenStatsFiles();
  // Opens, as its first row would, every enabled statistics file that is armed and not open yet:
  // a sequence that ended without a row still leaves its table (the header line). An opening that
  // fails is traced as at a first row ("Error opening CSV file:<path>").
  void openWaitingStatsFiles();
  // Closes every statistics file that is enabled (as closeStatsFile and its twins do).
  void closeGeneratedStatsFiles();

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

private:
  // One statistics file: its stream, the path it was armed with, whether it takes rows (armed,
  // from resetStatsFiles or reopenStatsFiles until a close) and whether its first opening
  // truncates it (fresh, from resetStatsFiles until that opening).
  struct StatsFile {
    std::ofstream stream;
    std::string path;
    bool armed = false;
    bool fresh = false;
  };

  // The settings resetFrom and resetSettingsFrom copy.
  void copy_settings(Tracer const& other);
  // Closes file as the close operations do: no more rows until it is armed again; an open stream
  // is flushed (when good) and closed. Nothing is created.
  static void close_stream(StatsFile& file);
  // The first row opens the file (open_stats_file); then the row and a newline, flushed. Nothing
  // when off or not armed.
  void dump_row(StatsFile& file, bool on, std::string const& row);
  // Two blanks per call depth (none at depth 0 or below).
  std::string indent() const;
  // Arms one statistics file at path (fresh asked, or kept from an earlier arming): path check
  // ("<undefined>" for an empty path, "Error opening CSV file:<path>" when no file can be written
  // there), close; nothing is created.
  bool arm_stats_file(StatsFile& file, std::string const& path, char const* undefined,
                      bool fresh);
  // Opens an armed file: truncated when fresh, else appended to; its header line (header_of)
  // when fresh or the file is empty. A failure traces "Error opening CSV file:<path>" and
  // disarms the file.
  bool open_stats_file(StatsFile& file);
  // The header line of one of the three files, as the switches stand now.
  std::string header_of(StatsFile const& file) const;
  // True when a statistics file could be written at path without changing anything: an existing
  // file that opens for appending, or a missing one whose folder exists and takes new files.
  static bool stats_path_writable(std::string const& path);
  // True when the file at path is missing, unreadable or holds no byte.
  static bool file_is_empty(std::string const& path);

  int _depth;            // call depth: indentation of traced calls
  QV_int _id;            // tracer id; QV_UNKNOWN_INT_VALUE: none
  TraceLevel _level;     // messages of a level at most this are admitted
  TraceFunc _trace_func; // own trace function; null: iTracer::_def_trace_func
  std::string _stats_file;
  std::string _cl_stats_file;
  std::string _gr_stats_file;
  StatsFile _stats;
  StatsFile _cl_stats;
  StatsFile _gr_stats;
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
