// The progress function that lets Python's signal handlers stop a launch (see Interruption.hpp).
#define PY_SSIZE_T_CLEAN
#include <Python.h>

#include "Interruption.hpp"

namespace {

// The innermost launch watched on this thread; the interpreter lock serialises the threads, yet
// each keeps its own chain of nested launches.
thread_local Interruption* innermost = nullptr;

}  // namespace

Interruption::Interruption(iTracer* tracer)
  : _tracer(tracer), _previous(tracer->getProgressFunction()), _enclosing(innermost)
{
  _tracer->setProgressFunction(&Interruption::progress);
  innermost = this;
}

Interruption::~Interruption()
{
  _tracer->setProgressFunction(_previous);
  innermost = _enclosing;
  // Steals the three references: the exception is raised by the entry that called the launch.
  if (_type != nullptr) PyErr_Restore(_type, _value, _traceback);
}

char const* Interruption::cause() const
{
  if (_type == nullptr) return "";
  return PyExceptionClass_Check(_type) ? PyExceptionClass_Name(_type) : "an exception";
}

bool Interruption::keep_pending()
{
  Interruption* watch = innermost;
  if (watch == nullptr || !PyErr_Occurred()) return false;
  if (watch->_type != nullptr) {
    PyErr_Clear();  // the first cause stays
    return true;
  }
  PyErr_Fetch(&watch->_type, &watch->_value, &watch->_traceback);
  return true;
}

bool Interruption::progress(int step)
{
  Interruption* watch = innermost;
  if (watch == nullptr) return true;
  // A stop asked in this launch or in one that encloses it holds until the launches end.
  for (Interruption const* w = watch; w != nullptr; w = w->_enclosing)
    if (w->_type != nullptr) return false;
  if (PyErr_CheckSignals() != 0) {
    PyErr_Fetch(&watch->_type, &watch->_value, &watch->_traceback);
    // A handler that raised without an exception object still stops the run.
    if (watch->_type == nullptr) {
      Py_INCREF(PyExc_KeyboardInterrupt);
      watch->_type = PyExc_KeyboardInterrupt;
    }
    return false;
  }
  return watch->_previous == nullptr || watch->_previous(step);
}
