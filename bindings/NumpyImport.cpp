// The hand-written check of numpy's native array interface (see NumpyImport.hpp).
//
// Table slots used, all functions without arguments:
//   0    ABI version of the table (unsigned int), must equal the one the module was written for;
//   210  byte order of the running numpy (int: 0 unknown, 1 little-endian, 2 big-endian);
//   211  feature version (unsigned int), must be at least the oldest one the module accepts.
#include "NumpyImport.hpp"

#define PY_SSIZE_T_CLEAN
#include <Python.h>

#define NPY_NO_DEPRECATED_API NPY_1_7_API_VERSION
#include <numpy/ndarraytypes.h>

namespace tarvo_binding {
namespace {

constexpr char kModuleName[] = "numpy.core._multiarray_umath";
constexpr char kCapsuleName[] = "_ARRAY_API";

// The ABI of numpy 1.x tables; a numpy with another ABI lays its table out differently.
constexpr unsigned int kAbiVersion = 0x1000009;
// The oldest feature version (numpy 1.20) whose table holds every slot the module relies on.
constexpr unsigned int kFeatureVersion = 0xe;

constexpr int kAbiVersionSlot = 0;
constexpr int kByteOrderSlot = 210;
constexpr int kFeatureVersionSlot = 211;

static_assert(NPY_ABI_VERSION == kAbiVersion, "numpy headers of another ABI");
static_assert(NPY_CPU_UNKNOWN_ENDIAN == 0 && NPY_CPU_LITTLE == 1, "numpy byte-order codes moved");
#if NPY_BYTE_ORDER != NPY_LITTLE_ENDIAN
#error "the module is written for little-endian hosts"
#endif

using VersionFunc = unsigned int (*)();
using ByteOrderFunc = int (*)();

// The capsule of the last successful check, kept alive, with the table it holds, for the life of
// the process whatever numpy later does with its module.
PyObject* g_capsule = nullptr;

// The table that capsule holds, or null with the Python error that tells why there is none.
void** table_of(PyObject* capsule)
{
  if (!PyCapsule_CheckExact(capsule)) {
    PyErr_SetString(PyExc_RuntimeError, "_ARRAY_API is not PyCapsule object");
    return nullptr;
  }
  // numpy's capsule has no name; a named one fails here like a null pointer.
  void** table = static_cast<void**>(PyCapsule_GetPointer(capsule, nullptr));
  if (table == nullptr) PyErr_SetString(PyExc_RuntimeError, "_ARRAY_API is NULL pointer");
  return table;
}

// True when table is the interface the module was written for; otherwise false with the Python
// error that tells why.
bool table_matches(void** table)
{
  const unsigned int abi = reinterpret_cast<VersionFunc>(table[kAbiVersionSlot])();
  if (abi != kAbiVersion) {
    PyErr_Format(PyExc_RuntimeError,
                 "module compiled against ABI version 0x%x but this version of numpy is 0x%x",
                 static_cast<int>(kAbiVersion), static_cast<int>(abi));
    return false;
  }
  const unsigned int feature = reinterpret_cast<VersionFunc>(table[kFeatureVersionSlot])();
  if (feature < kFeatureVersion) {
    PyErr_Format(PyExc_RuntimeError,
                 "module compiled against API version 0x%x but this version of numpy is 0x%x",
                 static_cast<int>(kFeatureVersion), static_cast<int>(feature));
    return false;
  }
  const int order = reinterpret_cast<ByteOrderFunc>(table[kByteOrderSlot])();
  if (order == NPY_CPU_UNKNOWN_ENDIAN) {
    PyErr_SetString(PyExc_RuntimeError, "FATAL: module compiled as unknown endian");
    return false;
  }
  if (order != NPY_CPU_LITTLE) {
    PyErr_SetString(PyExc_RuntimeError,
                    "FATAL: module compiled as little endian, but detected different "
                    "endianness at runtime");
    return false;
  }
  return true;
}

// Sets the Python error that describes why the table cannot be used; returns false then.
bool take_table()
{
  PyObject* module = PyImport_ImportModule(kModuleName);
  if (module == nullptr) return false;  // the import's own error stays set
  PyObject* capsule = PyObject_GetAttrString(module, kCapsuleName);
  Py_DECREF(module);
  if (capsule == nullptr) {
    PyErr_SetString(PyExc_AttributeError, "_ARRAY_API not found");
    return false;
  }
  void** table = table_of(capsule);
  if (table == nullptr || !table_matches(table)) {
    Py_DECREF(capsule);
    return false;
  }
  Py_XDECREF(g_capsule);  // a former successful import in the same process
  g_capsule = capsule;
  return true;
}

}  // namespace

bool import_numpy_array_api()
{
  if (take_table()) return true;
  // The reason goes to sys.stderr with its traceback; the import then fails with one fixed error.
  PyErr_Print();
  PyErr_SetString(PyExc_ImportError, "numpy.core.multiarray failed to import");
  return false;
}

}  // namespace tarvo_binding
