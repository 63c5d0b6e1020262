// The tracer interface iTracer as Python sees it: every operation but the three that take or
// give a function pointer (setTraceFunction, setProgressFunction, getProgressFunction), and the
// static member, the process-wide default trace function, which the module shows as the variable
// cvar.iTracer__def_trace_func and the entries iTracer__def_trace_func_get and
// iTracer__def_trace_func_set. constants.i includes this file at the first grid-file-format row,
// which puts cvar in its place among the published constants.
//
// The module never creates a tracer and no entry returns one: Python objects of the class come
// from another module of the same binding runtime, and none of them owns its tracer, so that the
// release entry delete_iTracer destroys nothing (conventions.i rule 2). The one entry of the
// module that takes a tracer, GridReal_write, also takes None.
//
// Writing the variable accepts only a trace function read from it earlier (or one that another
// module of the same binding runtime publishes). Stock SWIG would also take None and store a null
// function; here None, like any value that gives a null function, is refused with TypeError
// "in variable 'iTracer::_def_trace_func' of type 'TraceFunc'" and the variable keeps its value.

%{
#include "iTracer.hpp"
%}

%typemap(varin) TraceFunc {
  TraceFunc func = 0;
  int res = SWIG_ConvertFunctionPtr($input, (void**)&func, $descriptor);
  if (SWIG_IsOK(res) && !func) res = SWIG_TypeError;
  if (!SWIG_IsOK(res)) {
    %variable_fail(res, "$type", "$name");
  }
  $1 = func;
}

// Reading and writing a variable calls no kernel operation, and its wrappers have no place for the
// exception handling of conventions.i.
%feature("allowexcept", "0") iTracer::_def_trace_func;

%nodefaultctor iTracer;

// One-line docstrings; help() shows them under each signature.
%feature("docstring") iTracer
"The messages and statistics files of a simulation; the module never makes one.";

// The signature line of trace, whose level default SWIG cannot name (the enumerators are
// published from the constants table, not declared here).
%feature("autodoc", "trace(self, message, trace_level=TL_ALL)") iTracer::trace;

class iTracer {
public:
  virtual ~iTracer();

  virtual void setTracerId(QV_int id);
  virtual void setVerbose(bool verbose);
  virtual void setTraceAvuls(bool val);
  virtual void setTraceConstruct(bool val);
  virtual void setTraceAggrad(bool val);
  virtual void setTraceMigrat(bool val);
  virtual void setTraceCond(bool val);
  virtual void setTraceMgmt(bool val);
  virtual void setGenerateStatsIteration(bool val);
  virtual void setGenerateStatsAvulsion(bool val);
  virtual void setGenerateStatsProps(bool val);
  virtual void setGenerateCenterlineStats(bool val);
  virtual void setGenerateGrainsizeStats(bool val);
  virtual void setStatsInterval(QV_age val);
  virtual TraceLevel getTraceLevel() const;
  virtual void setTraceLevel(TraceLevel tl);
  virtual void setStatsFile(std::string const& stats_file);
  virtual void setCenterlineStatsFile(std::string const& cl_stats_file);
  virtual void setGrainsizeStatsFile(std::string const& gr_stats_file);
  virtual bool resetStatsFiles();
  virtual void dumpStats(std::string const& message);
  virtual void dumpCenterlineStats(std::string const& message);
  virtual void dumpGrainsizeStats(std::string const& message);
  virtual void closeStatsFile();
  virtual void closeCenterlineStatsFile();
  virtual void closeGrainsizeStatsFile();
  virtual void traceCallIn(std::string const& title);
  virtual void traceCallOut(std::string const& title);
  virtual void trace(std::string const& message, TraceLevel trace_level = TL_ALL) const;
  virtual bool progress(int step) const;
  virtual bool traceLevel(TraceLevel tl) const;
  virtual bool traceAvuls() const;
  virtual bool traceConstruct() const;
  virtual bool traceAggrad() const;
  virtual bool traceMigrat() const;
  virtual bool traceCond() const;
  virtual bool traceMgmt() const;
  virtual bool traceSteepest() const;
  virtual bool generateStatsIt() const;
  virtual bool generateStatsAv() const;
  virtual bool generateStatsProps() const;
  virtual bool generateStats() const;
  virtual bool generateCenterlineStats() const;
  virtual bool generateGrainsizeStats() const;
  virtual QV_age statsInterval() const;

  static TraceFunc _def_trace_func;
};
