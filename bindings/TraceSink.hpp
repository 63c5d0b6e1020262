#pragma once
// The module's trace sink: the trace function that the import installs as the process-wide
// default trace function iTracer::_def_trace_func, so that every kernel message is written to
// Python's sys.stdout.

#include "QvTypes.hpp"

// Writes text (null-terminated UTF-8) to the current sys.stdout as Python's print(text, end=" ")
// does: write(text), then write(" "); nothing is flushed. The level is not used: the tracer has
// already filtered the message. sys.stdout is looked up at each call, so redirecting it in Python
// captures the kernel's messages.
//
// Takes the interpreter lock itself and never lets a Python error out: a pending error is
// discarded first, text that is not valid UTF-8 is written with U+FFFD in place of the bad bytes,
// and a missing or None sys.stdout (nowhere to write, as for print), a write that raises, or an
// interpreter that is shutting down drop the message. A null text is dropped. An exception raised
// by sys.stdout during a launch of the facade (its write raising, a sys.stdout without write) is
// not dropped: it stops that launch, which raises it (Interruption.hpp).
void write_f(char const* text, TraceLevel level);
