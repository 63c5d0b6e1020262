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
  try {
    PyObject* decoded = PyUnicode_DecodeUTF8(text, static_cast<Py_ssize_t>(std::strlen(text)),
                                             "replace");
    if (decoded == nullptr) throw py::error_already_set();
    py::print(py::reinterpret_steal<py::str>(decoded), py::arg("end") = " ");
  } catch (py::error_already_set& e) {
    // Dropped, but for an exception that stops programs (KeyboardInterrupt from a signal handler
    // that ran inside a Python write): that one stops the launch in progress and is raised by it.
    e.restore();
    Interruption::keep_pending();
  } catch (...) {
    // Dropped (a Python error of print, a failed allocation inside pybind11): a message must
    // never raise into the kernel.
  }
  PyErr_Clear();
}
