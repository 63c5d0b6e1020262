#pragma once
// iTracer: the tracer interface every component receives as a read-only pointer. Through it they
// learn the trace level and the debug categories, hand over their messages, ask the progress
// function whether to go on, and write the rows of the three statistics files.
//
// Message convention: a component composes a message of level L (16-character level prefix, the
// text, a newline; see TraceMessage.hpp) only when traceLevel(L) is true and hands it to trace
// with L. trace itself filters nothing and adds no newline. Debug blocks are further gated by a
// category switch (traceAvuls, traceConstruct, traceAggrad, traceMigrat, traceCond, traceMgmt,
// traceSteepest).
//
// Output goes to the tracer's own trace function when one is set, otherwise to the process-wide
// _def_trace_func (initially default_trace_function, the standard output; the Python module
// replaces it by its own sink when it is imported). A null _def_trace_func drops the messages.
//
// Tracer is the only implementation. The operations are listed in their slot order, with the
// argument names the Python module exposes.

#include <string>

#include "QvTypes.hpp"

// Asked with a step; false asks the caller to stop.
typedef bool (*ProgressFunc)(int step);

// Writes text to the standard output unchanged (no newline added, no flush); level is ignored.
// A null text writes nothing.
void default_trace_function(char const* text, TraceLevel level);

class iTracer {
public:
  virtual ~iTracer() = default;

  // Id written as "[<id>] " before every message; QV_UNKNOWN_INT_VALUE (2147483647) means none.
  virtual void setTracerId(QV_int id) = 0;
  // setTraceLevel(TL_INFO) when true, setTraceLevel(TL_WARNING) when false.
  virtual void setVerbose(bool verbose) = 0;

  // Debug category switches.
  virtual void setTraceAvuls(bool val) = 0;
  virtual void setTraceConstruct(bool val) = 0;
  virtual void setTraceAggrad(bool val) = 0;
  virtual void setTraceMigrat(bool val) = 0;
  virtual void setTraceCond(bool val) = 0;
  virtual void setTraceMgmt(bool val) = 0;

  // Statistics switches: a row at each interval, a row at avulsions, facies proportions in the
  // general statistics, the centerline and the grain-size statistics files.
  virtual void setGenerateStatsIteration(bool val) = 0;
  virtual void setGenerateStatsAvulsion(bool val) = 0;
  virtual void setGenerateStatsProps(bool val) = 0;
  virtual void setGenerateCenterlineStats(bool val) = 0;
  virtual void setGenerateGrainsizeStats(bool val) = 0;

  // Iterations between two statistics events, 0 to 1000. Above 1000 the error
  // "Stats interval > 1000 -> Use default" is traced (when errors are admitted) and the
  // interval becomes the default 50.
  virtual void setStatsInterval(QV_age val) = 0;

  virtual TraceLevel getTraceLevel() const = 0;
  // Any level is stored unchanged (no check).
  virtual void setTraceLevel(TraceLevel tl) = 0;
  // The tracer's own trace function (null: use _def_trace_func).
  virtual void setTraceFunction(TraceFunc func) = 0;
  virtual void setProgressFunction(ProgressFunc func) = 0;

  // Paths of the statistics files, used by the next resetStatsFiles.
  virtual void setStatsFile(std::string const& stats_file) = 0;
  virtual void setCenterlineStatsFile(std::string const& cl_stats_file) = 0;
  virtual void setGrainsizeStatsFile(std::string const& gr_stats_file) = 0;

  // (Re)creates every enabled statistics file, in the order general, centerline, grain size, and
  // writes its header line. False at the first file whose path is empty, that cannot be opened
  // ("Error opening CSV file:<path>: <reason>"; a FIFO or a socket is not opened: "...: not a
  // regular file") or whose header cannot be written, after tracing the reason at TL_ERROR; the
  // files after it are not touched. True when every enabled file is ready, also when none is
  // enabled.
  virtual bool resetStatsFiles() = 0;

  // Appends message (one row, without its newline) and a newline to the file and flushes, when
  // the file's switch is on and it is open and in a good state; otherwise does nothing. A row
  // that cannot be written is an error, "Cannot write statistics file <path>: <reason>" at
  // TL_ERROR, and the simulator's run that wrote it fails.
  virtual void dumpStats(std::string const& message) = 0;
  virtual void dumpCenterlineStats(std::string const& message) = 0;
  virtual void dumpGrainsizeStats(std::string const& message) = 0;

  // Flush and close the file when its stream is in a good state.
  virtual void closeStatsFile() = 0;
  virtual void closeCenterlineStatsFile() = 0;
  virtual void closeGrainsizeStatsFile() = 0;

  virtual ProgressFunc getProgressFunction() const = 0;

  // Traced calls, at TL_ALL whatever the level: traceCallIn writes 2 x depth blanks, " => ",
  // title and a newline, then deepens; traceCallOut shallows, then writes 2 x depth blanks,
  // " ## ", title and a newline.
  virtual void traceCallIn(std::string const& title) = 0;
  virtual void traceCallOut(std::string const& title) = 0;

  // Hands "[<id>] " (when an id is set) and message, with trace_level, to the trace function; a
  // NUL byte of message, at which the function's C string would end, is handed as "<NUL>".
  virtual void trace(std::string const& message, TraceLevel trace_level = TL_ALL) const = 0;
  // The progress function's answer for step; true when none is set.
  virtual bool progress(int step) const = 0;
  // True when the current level is at least tl.
  virtual bool traceLevel(TraceLevel tl) const = 0;

  virtual bool traceAvuls() const = 0;
  virtual bool traceConstruct() const = 0;
  virtual bool traceAggrad() const = 0;
  virtual bool traceMigrat() const = 0;
  virtual bool traceCond() const = 0;
  virtual bool traceMgmt() const = 0;
  // traceAvuls() or traceConstruct(): steepest-path searches are traced with either.
  virtual bool traceSteepest() const = 0;

  virtual bool generateStatsIt() const = 0;
  virtual bool generateStatsAv() const = 0;
  virtual bool generateStatsProps() const = 0;
  // generateStatsIt() or generateStatsAv().
  virtual bool generateStats() const = 0;
  virtual bool generateCenterlineStats() const = 0;
  virtual bool generateGrainsizeStats() const = 0;
  virtual QV_age statsInterval() const = 0;

  // The process-wide default trace function: a plain global, written by the host (the Python
  // module at import) and read by every trace call of a tracer without a function of its own.
  static TraceFunc _def_trace_func;
};
