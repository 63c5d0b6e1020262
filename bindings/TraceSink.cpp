// The trace sink (see TraceSink.hpp). pybind11 serves only the call of Python's print with the
// keyword "end"; its simple lock management keeps it from creating any state of its own.
#define PYBIND11_SIMPLE_GIL_MANAGEMENT
#include <pybind11/pybind11.h>

#include <cstring>

#include "Interruption.hpp"
#include "TraceSink.hpp"

namespace py = pybind11;

void write_f(char const* text, TraceLevel /*level*/)
{
  if (text == nullptr || !Py_IsInitialized()) return;
  py::gil_scoped_acquire lock;
  // A stale error of unrelated code must not make this print fail, nor survive it.
  PyErr_Clear();
  // No sys.stdout, or None (a host without a console): nowhere to write, as for Python's print;
  // no failure of the host's output.
  PyObject* out = PySys_GetObject("stdout");  // borrowed
  if (out == nullptr || out == Py_None) return;
  try {
    PyObject* decoded = PyUnicode_DecodeUTF8(text, static_cast<Py_ssize_t>(std::strlen(text)),
                                             "replace");
    if (decoded == nullptr) throw py::error_already_set();
    py::print(py::reinterpret_steal<py::str>(decoded), py::arg("end") = " ");
  } catch (py::error_already_set& e) {
    // During a launch, whatever the write raised (KeyboardInterrupt from a signal handler that
    // ran inside it, the ValueError of a closed file, a MemoryError) stops the launch and is
    // raised by it; otherwise dropped.
    e.restore();
    Interruption::keep_pending();
  } catch (...) {
    // Dropped (a Python error of print, a failed allocation inside pybind11): a message must
    // never raise into the kernel.
  }
  PyErr_Clear();
}
