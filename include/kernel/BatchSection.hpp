#pragma once
// Helpers shared by the readers of a batch file's sections (NewJournalFile, NewJournalSequence).
//
// Setters: most settings come with a flag that says the batch asks for them (an export, an
// input, an inference), and a key line that is taken sets both. A number that does not fit an
// integer setting leaves both unchanged, so that the reader can report the line as a bad value.

#include <string>

#include "QvMath.hpp"
#include "TraceMessage.hpp"

// The numbers an integer setting holds, as the messages that refuse another name them: an int,
// and an unsigned int.
inline constexpr char BATCH_INT_RANGE[] = "[-2147483648, 2147483647]";
inline constexpr char BATCH_UINT_RANGE[] = "[0, 4294967295]";

// Traces text as an Error through tracer and answers false: the shape of every failed check.
inline bool fail_with(iTracer const* tracer, std::string const& text)
{
  trace_message(tracer, TL_ERROR, text);
  return false;
}

// setting := value; true.
template <class T, class U>
bool set_setting(T& setting, U const& value)
{
  setting = value;
  return true;
}

// setting := value and flag := true; true.
template <class T, class U>
bool set_flagged(T& setting, U const& value, bool& flag)
{
  setting = value;
  flag = true;
  return true;
}

// setting := x truncated toward zero and flag := true when that is an int; false otherwise, both
// unchanged.
inline bool set_int_flagged(int& setting, double x, bool& flag)
{
  if (!qv_truncate_to_int(x, setting)) return false;
  flag = true;
  return true;
}
