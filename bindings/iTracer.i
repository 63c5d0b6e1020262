// The tracer as Python sees it. For now only its static member, the process-wide default trace
// function, which the module shows as the variable cvar.iTracer__def_trace_func and the entries
// iTracer__def_trace_func_get and iTracer__def_trace_func_set. constants.i includes this file at
// the first grid-file-format row, which puts cvar in its place among the published constants.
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
%nodefaultdtor iTracer;
class iTracer {
public:
  static TraceFunc _def_trace_func;
};
