#pragma once
// Composition of tracer messages: the 16-character level prefixes and the two ways a component
// hands a line to its tracer.
//
// A message line is a level prefix, the text and a newline, composed only when the tracer admits
// the level (iTracer::traceLevel) and handed to iTracer::trace with that level. A continuation
// line (the reason behind an error, a line of a group) carries the blank prefix instead and goes
// out at TL_ALL without a level test of its own. A null tracer receives nothing.

#include <new>
#include <sstream>
#include <string>

#include "QvTypes.hpp"

class iTracer;

inline constexpr char TRACE_PREFIX_FATAL[] = "### FATAL ### : ";
inline constexpr char TRACE_PREFIX_ERROR[] = "##  ERROR  ## : ";
inline constexpr char TRACE_PREFIX_WARNING[] = "#  WARNING  # : ";
inline constexpr char TRACE_PREFIX_INFO[] = "    Info      : ";
inline constexpr char TRACE_PREFIX_DEBUG[] = "    Debug     : ";
inline constexpr char TRACE_PREFIX_CONTINUATION[] = "              : ";

// The prefix of a level from TL_FATAL to TL_DEBUG; the continuation prefix for any other level.
char const* trace_prefix(TraceLevel level);

// When tracer admits level: hands trace_prefix(level) + text + "\n" to it at level.
void trace_message(iTracer const* tracer, TraceLevel level, std::string const& text);

// Hands TRACE_PREFIX_CONTINUATION + text + "\n" to tracer at TL_ALL, whatever its level.
void trace_continuation(iTracer const* tracer, std::string const& text);

// Whether tracer is given and admits level.
bool trace_admits(iTracer const* tracer, TraceLevel level);

// The parts written one after the other on a fresh stream (its default format). A stream that
// could not take a part (its buffer's allocation failed, which a stream only records) throws
// std::bad_alloc, as a string does: a text is never made cut short.
template <class... Parts>
std::string message_text(Parts const&... parts)
{
  std::ostringstream text;
  (text << ... << parts);
  if (!text) throw std::bad_alloc();
  return text.str();
}

// trace_message with the text message_text(parts...); the text is composed only when tracer
// admits level.
template <class... Parts>
void trace_parts(iTracer const* tracer, TraceLevel level, Parts const&... parts)
{
  if (!trace_admits(tracer, level)) return;
  trace_message(tracer, level, message_text(parts...));
}
