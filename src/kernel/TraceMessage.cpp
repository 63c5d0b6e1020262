/*
 * Frames a text with its level's prefix and a newline, then hands it to a tracer; with a null
 * tracer the text is dropped.
 */
#include "TraceMessage.hpp"

#include "iTracer.hpp"

char const* trace_prefix(TraceLevel level)
{
  switch (level) {
    case TL_FATAL: return TRACE_PREFIX_FATAL;
    case TL_ERROR: return TRACE_PREFIX_ERROR;
    case TL_WARNING: return TRACE_PREFIX_WARNING;
    case TL_INFO: return TRACE_PREFIX_INFO;
    case TL_DEBUG: return TRACE_PREFIX_DEBUG;
    default: return TRACE_PREFIX_CONTINUATION;
  }
}

bool trace_admits(iTracer const* tracer, TraceLevel level)
{
  return tracer != nullptr && tracer->traceLevel(level);
}

void trace_message(iTracer const* tracer, TraceLevel level, std::string const& text)
{
  if (!trace_admits(tracer, level)) return;
  tracer->trace(trace_prefix(level) + text + "\n", level);
}

void trace_continuation(iTracer const* tracer, std::string const& text)
{
  // Unlike trace_message, this does not ask traceLevel(): the text is passed on whatever level the
  // tracer admits.
  if (tracer == nullptr) return;
  tracer->trace(TRACE_PREFIX_CONTINUATION + text + "\n", TL_ALL);
}
