/*
 * Default trace sink: writes text to stdout unchanged, skipping null.
 */
#include "iTracer.hpp"

#include <cstdio>

void default_trace_function(char const* text, TraceLevel /*level*/)
{
  if (text != nullptr) std::fputs(text, stdout);
}

TraceFunc iTracer::_def_trace_func = default_trace_function;
