// The tuples of the lists returned by value (see TupleResults.hpp).
//
// Bytes of a tuple of n values in CPython (measured: 40 B per float or per int outside -5..256,
// 8 B per shared small int):
//   B = T + n·s + Σ o(v)
// T the tuple's fixed part and s its slot (the tuple type's basic and item sizes, 8 B a slot);
// o(v) = 0 for an int in -5..256, which the interpreter shares, otherwise the value's object
// rounded up to the small-object allocator's block: a float, 24 B, takes 32; an int of d digits
// of PyLong_SHIFT bits takes the int type's basic size plus d item sizes (28 or 32 B for an age),
// rounded, 32.
#define PY_SSIZE_T_CLEAN
#include <Python.h>

#include "TupleResults.hpp"

#include <climits>
#include <cstddef>
#include <new>
#include <sstream>
#include <stdexcept>

#include "Domain.hpp"
#include "RealText.hpp"
#include "SystemMemory.hpp"
#include "TraceMessage.hpp"
#include "iDomain.hpp"

namespace tarvo_binding {
namespace {

// Python's small-object allocator places objects on blocks of 16 B (8 B on 32-bit hosts).
constexpr Py_ssize_t allocator_block = sizeof(void*) > 4 ? 16 : 8;
// The ints that the interpreter makes once and shares.
constexpr long long smallest_shared_int = -5;
constexpr long long largest_shared_int = 256;
// A tuple below this size (bytes) is made without measuring the memory left first: the measure
// reads several system files, which costs more than such a tuple, and a failed allocation of it
// still raises MemoryError.
constexpr double unmeasured_bytes = 1 << 20;
// The domain's title for a refused regular read-out.
constexpr char regular_error[] = "Error in getRegular!";

double block(Py_ssize_t size)
{
  return static_cast<double>((size + allocator_block - 1) / allocator_block * allocator_block);
}

double fixed_part(std::size_t count)
{
  return static_cast<double>(PyTuple_Type.tp_basicsize) +
         static_cast<double>(count) * static_cast<double>(PyTuple_Type.tp_itemsize);
}

// o(v) for an int: 0 when shared, else its digits of PyLong_SHIFT bits.
double int_object_bytes(long long value)
{
  if (value >= smallest_shared_int && value <= largest_shared_int) return 0;
  const auto bits = static_cast<unsigned long long>(value);
  unsigned long long magnitude = value < 0 ? 0 - bits : bits;
  Py_ssize_t digits = 0;
  for (; magnitude != 0; magnitude >>= PyLong_SHIFT) ++digits;
  return block(PyLong_Type.tp_basicsize + digits * PyLong_Type.tp_itemsize);
}

template <class Int>
double int_tuple_bytes(std::vector<Int> const& list)
{
  double objects = 0;
  for (Int value : list) objects += int_object_bytes(static_cast<long long>(value));
  return fixed_part(list.size()) + objects;
}

PyObject* item(unsigned char value) { return PyLong_FromLong(value); }
PyObject* item(unsigned int value) { return PyLong_FromUnsignedLong(value); }
PyObject* item(int value) { return PyLong_FromLong(value); }
PyObject* item(double value) { return PyFloat_FromDouble(value); }

// "Not enough memory in <entry> (<reason>)" as MemoryError; null.
PyObject* memory_error(char const* entry, std::string const& reason)
{
  PyErr_Format(PyExc_MemoryError, "Not enough memory in %s (%s)", entry, reason.c_str());
  return nullptr;
}

bool too_long(std::size_t count)
{
  if (count <= static_cast<std::size_t>(INT_MAX)) return false;
  PyErr_SetString(PyExc_OverflowError, "sequence size not valid in python");
  return true;
}

// The tuple itself, every allocation checked; the budget already judged.
template <class T>
PyObject* make_tuple(char const* entry, std::vector<T> const& list)
{
  const auto count = static_cast<Py_ssize_t>(list.size());
  const auto failure = [entry, count] {
    return memory_error(entry, "a tuple of " + std::to_string(count) + " values");
  };
  PyObject* tuple = PyTuple_New(count);
  if (tuple == nullptr) return failure();
  for (Py_ssize_t i = 0; i < count; ++i) {
    PyObject* value = item(list[static_cast<std::size_t>(i)]);
    if (value == nullptr) {
      Py_DECREF(tuple);  // its empty slots are skipped
      return failure();
    }
    PyTuple_SET_ITEM(tuple, i, value);
  }
  return tuple;
}

template <class T>
PyObject* checked_tuple(char const* entry, std::vector<T> const& list)
{
  if (too_long(list.size())) return nullptr;
  const std::string refusal =
      tuple_refusal(std::to_string(list.size()) + " values", tuple_bytes(list));
  if (!refusal.empty()) return memory_error(entry, refusal);
  return make_tuple(entry, list);
}

// "<n> cells (<nx> x <ny> columns of <nz> cells of <dz> m)" for the whole grid of domain.
std::string cells_text(iDomain const& domain, double dz, std::size_t count)
{
  const long long nx = domain.getNbNodeX();
  const long long ny = domain.getNbNodeY();
  const long long columns = nx * ny;
  std::ostringstream text;
  text << count << " cells (" << nx << " x " << ny << " columns of "
       << (columns > 0 ? static_cast<long long>(count) / columns : 0) << " cells of "
       << real_to_text(dz) << " m)";
  return text.str();
}

template <class T>
PyObject* regular_tuple(char const* entry, iDomain const* domain, double dz,
                        std::vector<T> const& list)
{
  if (too_long(list.size())) return nullptr;
  if (domain != nullptr) {
    const std::string refusal =
        tuple_refusal(cells_text(*domain, dz, list.size()), tuple_bytes(list));
    if (!refusal.empty()) {
      auto const* kernel = dynamic_cast<Domain const*>(domain);
      if (kernel == nullptr) return memory_error(entry, refusal);
      trace_message(kernel->tracer(), TL_ERROR, std::string(regular_error) + "\n" + refusal);
      return PyTuple_New(0);  // the shared empty tuple: made once, never fails
    }
  }
  return make_tuple(entry, list);
}

// make(), or MemoryError "Not enough memory in <entry> (<what>)" when the texts and the measure
// of the budget cannot be made: nothing may leave the wrapper as a C++ exception (any other
// exception, which nothing here throws, would raise RuntimeError with its text).
template <class Make>
PyObject* guarded(char const* entry, Make make)
{
  try {
    return make();
  } catch (std::bad_alloc const& e) {
    PyErr_Format(PyExc_MemoryError, "Not enough memory in %s (%s)", entry, e.what());
  } catch (std::length_error const& e) {
    PyErr_Format(PyExc_MemoryError, "Not enough memory in %s (%s)", entry, e.what());
  } catch (std::exception const& e) {
    PyErr_SetString(PyExc_RuntimeError, e.what());
  } catch (...) {
    PyErr_SetString(PyExc_RuntimeError, "unknown C++ exception");
  }
  return nullptr;
}

}  // namespace

double tuple_bytes(FaciesList const& list)
{
  return fixed_part(list.size());  // facies ids 0 to 255: shared ints
}

double tuple_bytes(AgeList const& list) { return int_tuple_bytes(list); }

double tuple_bytes(RealList const& list)
{
  return fixed_part(list.size()) +
         static_cast<double>(list.size()) * block(PyFloat_Type.tp_basicsize);
}

double tuple_bytes(std::vector<int> const& list) { return int_tuple_bytes(list); }

std::string tuple_refusal(std::string const& what, double bytes)
{
  if (bytes < unmeasured_bytes) return std::string();
  const SystemMemory::Budget budget = SystemMemory::budget();
  if (!budget.known || bytes <= static_cast<double>(budget.bytes)) return std::string();
  // Measured now: what is in use is today's figure, not the one at initialisation.
  const auto figures = SystemMemory::in_units_apart(bytes, static_cast<double>(budget.bytes));
  return what + " would take " + figures.first +
         " in the tuple returned to Python, more than the " + figures.second +
         " the memory budget leaves (" + budget.what + " of " +
         SystemMemory::in_units(static_cast<double>(budget.limit)) + " less " +
         SystemMemory::in_units(static_cast<double>(budget.in_use)) + " in use" + budget.kept() +
         ")";
}

PyObject* tuple_of(char const* entry, FaciesList const& list)
{
  return guarded(entry, [&] { return checked_tuple(entry, list); });
}

PyObject* tuple_of(char const* entry, AgeList const& list)
{
  return guarded(entry, [&] { return checked_tuple(entry, list); });
}

PyObject* tuple_of(char const* entry, RealList const& list)
{
  return guarded(entry, [&] { return checked_tuple(entry, list); });
}

PyObject* tuple_of(char const* entry, std::vector<int> const& list)
{
  return guarded(entry, [&] { return checked_tuple(entry, list); });
}

PyObject* regular_tuple_of(char const* entry, iDomain const* domain, double dz,
                           FaciesList const& list)
{
  return guarded(entry, [&] { return regular_tuple(entry, domain, dz, list); });
}

PyObject* regular_tuple_of(char const* entry, iDomain const* domain, double dz,
                           AgeList const& list)
{
  return guarded(entry, [&] { return regular_tuple(entry, domain, dz, list); });
}

PyObject* regular_tuple_of(char const* entry, iDomain const* domain, double dz,
                           RealList const& list)
{
  return guarded(entry, [&] { return regular_tuple(entry, domain, dz, list); });
}

}  // namespace tarvo_binding
