#pragma once
// Interruption: how a Python signal stops a launch of the facade. The module keeps the
// interpreter lock for the whole of a launch, so Python's signal handlers (SIGINT's, which raises
// KeyboardInterrupt) would run only once the launch is over. While an Interruption lives, it is
// the progress function of the simulator's tracer, which the simulator asks after every
// iteration (and the domain within its long loops): there it lets the handlers of the signals
// that arrived run (PyErr_CheckSignals), and when one raises, it keeps that exception aside and
// answers "stop" from then on, so that the run ends with STE_STOPPED. The exception is set again
// when the Interruption ends, for the entry to raise it once the facade has traced its lines
// (every message traced goes through Python and clears a pending error first).
//
// Any exception raised by a Python write of the trace output during the launch (KeyboardInterrupt
// from a handler that ran inside the write, a ValueError or MemoryError of a replaced
// sys.stdout.write) is kept the same way (keep_pending), since the trace sink must not let it
// out: the host's output failed, so the run stops and its caller learns why, rather than the
// launch answering True over lost messages.
//
// Interruptions nest (a launch of another simulation inside this one's trace output): the
// innermost one of the thread answers, and a stop asked in an enclosing launch stops the inner
// ones too. Borrows the tracer, which must outlive it; owns the exception it keeps. Needs the
// interpreter lock throughout. Not copyable.

#include "iTracer.hpp"

typedef struct _object PyObject;

class Interruption {
public:
  // Installs the progress function on tracer, remembering the one it had.
  explicit Interruption(iTracer* tracer);
  // Gives tracer back its progress function; the exception kept, if any, is pending again.
  ~Interruption();
  Interruption(Interruption const&) = delete;
  Interruption& operator=(Interruption const&) = delete;

  // A signal handler raised: the run was asked to stop.
  bool stopped() const { return _type != nullptr; }
  // The name of the exception kept ("KeyboardInterrupt"), empty when none.
  char const* cause() const;

  // Keeps the pending Python error when a launch is watched on this thread (the first one kept
  // stays, later ones are cleared): true, the error then no longer pending. False when nothing is
  // pending or no launch is watched, the error left pending.
  static bool keep_pending();

private:
  static bool progress(int step);

  iTracer* _tracer;
  ProgressFunc _previous;
  Interruption* _enclosing;
  PyObject* _type = nullptr;
  PyObject* _value = nullptr;
  PyObject* _traceback = nullptr;
};
