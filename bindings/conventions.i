// Rules that every entry of the module shares, where stock SWIG 4.1 does not already follow them.
//
// 1. The receiver ("self") of a method or an attribute reader must be an object: None raises
//    TypeError "in method '<entry>', argument 1 of type '<Class> *'" before the kernel is reached
//    (stock SWIG passes a null pointer on and the kernel dereferences it). Attribute writers
//    ("<Class>_<field>_set") and releases ("delete_<Class>") take None and do nothing, as stock
//    SWIG already makes them do.
// 2. A release destroys the native object only when its Python object owns it, then takes the
//    ownership away and clears the pointer, so that a later use of that object is refused as a
//    None receiver is (stock SWIG destroys whatever it is given, so a second release or the
//    release of a borrowed object freed memory that was not its own, and the released object
//    kept pointing at freed memory).
// 3. An in-place operator (__iadd__ and the like) moves the ownership of self's object to the
//    object it returns, and only once it has succeeded: stock SWIG takes the ownership away from
//    self before converting the other arguments, so a refused argument left an object that nobody
//    would ever destroy, and it gave the result the ownership even when self never had it. Self's
//    object, no longer owning, then counts as a borrowed object (rule 5) that keeps the new owner
//    alive; the result is borrowed too when self did not own its native object.
// 4. A kernel operation that throws (a broken invariant throws its text as a std::string) raises
//    RuntimeError with that text instead of ending the process; a failed allocation
//    (std::bad_alloc, or std::length_error from a container sized beyond its limit) raises
//    MemoryError "Not enough memory in <entry> (<what>)", and so does a copy made around the
//    call (a text argument, a class or a text returned by value: allocations.i; a tuple beyond
//    the memory left: TupleResults.hpp). The entries named with
//    %tarvo_value_error, whose refusals come from the values given (a grid of fewer than one
//    node), raise ValueError with the text instead.
// 5. Borrowed objects (results that refer to a native object without owning it: the point that a
//    Point2D method changed in place, a point that a grid converted, a grid's location; and the
//    former owner after an in-place operator) never reach freed memory:
//    - a borrowed object that has a Python class keeps the argument it was lent by alive (its
//      "_tarvo_lender" attribute), so that the owner lives at least as long as it, as long as the
//      ownership stays where it was (%tarvo_lender_self, %tarvo_lender);
//    - whatever the ownership does, the module keeps every borrowed pointer object, by native
//      address, until the native object is destroyed through a release entry, and then clears
//      it: a borrowed object used after that is refused like None (TypeError as a receiver,
//      ValueError "invalid null reference ..." as a reference argument). This is how a grid's
//      location handle ends with its grid.
//    %tarvo_borrowed_reference(Type) makes the results of type Type & borrowed objects; the
//    release of every class whose objects lend such references calls
//    tarvo_binding::forget_borrowed with the native address.
//
// Names of the module's entries must therefore not end with "_set" or begin with "delete_" unless
// they are attribute writers or releases.

// An overloaded name has one entry that takes positional arguments only, whatever -keyword says;
// SWIG warns about each such declaration (warning 511), which here is the intended behaviour.
#pragma SWIG nowarn=SWIGWARN_LANG_OVERLOAD_KEYWORD

%{
#include <map>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

namespace tarvo_binding {

// The MemoryError text of rule 4: "Not enough memory in <entry> (<what>)".
inline std::string memory_text(const char* entry, std::exception const& e)
{
  return std::string("Not enough memory in ") + entry + " (" + e.what() + ")";
}

constexpr bool starts_with(const char* s, const char* prefix)
{
  for (; *prefix != '\0'; ++s, ++prefix) {
    if (*s != *prefix) return false;
  }
  return true;
}

constexpr bool ends_with(const char* s, const char* suffix)
{
  const char* end = s;
  while (*end != '\0') ++end;
  const char* suffix_end = suffix;
  while (*suffix_end != '\0') ++suffix_end;
  while (suffix_end != suffix) {
    if (end == s || *--end != *--suffix_end) return false;
  }
  return true;
}

// True for the release entry of a class.
constexpr bool is_release(const char* entry) { return starts_with(entry, "delete_"); }

// True for the entries that accept None as their receiver and then do nothing.
constexpr bool receiver_may_be_none(const char* entry)
{
  return is_release(entry) || ends_with(entry, "_set");
}

// Rule 5. The pointer objects that do not own the native object they point at and must not
// outlive it, by its address. The table is never destroyed: it may still hold objects when the
// interpreter has gone.
std::map<void*, std::vector<PyObject*>>& lent_pointers()
{
  static auto* table = new std::map<void*, std::vector<PyObject*>>();
  return *table;
}

// Keeps pointer (a pointer object that does not own its native object) until that native object
// is destroyed. The ones kept before on the same native object that nothing else refers to any
// more are dropped first, so that the table holds only pointer objects still in use (one that
// was made owning since, through its thisown attribute, is kept: dropping it would destroy).
void watch_borrowed(SwigPyObject* pointer)
{
  if (!pointer->ptr) return;
  auto& watched = lent_pointers()[pointer->ptr];
  auto kept = watched.begin();
  for (PyObject* other : watched) {
    if (Py_REFCNT(other) == 1 && !reinterpret_cast<SwigPyObject*>(other)->own) {
      Py_DECREF(other);  // not owning: destroys nothing
    } else {
      *kept++ = other;
    }
  }
  watched.erase(kept, watched.end());
  Py_INCREF(reinterpret_cast<PyObject*>(pointer));
  watched.push_back(reinterpret_cast<PyObject*>(pointer));
}

// A new borrowed result on ptr: an instance of the type's Python class when it has one, else a
// plain pointer object. Null with a Python error when it cannot be made.
PyObject* borrowed_result(void* ptr, swig_type_info* type)
{
  PyObject* result = SWIG_NewPointerObj(ptr, type, 0);
  SwigPyObject* pointer = result ? SWIG_Python_GetSwigThis(result) : 0;
  if (pointer) watch_borrowed(pointer);
  return result;
}

// result keeps lender alive when it is a borrowed object of this call on native with a Python
// class (an instance with a dict); nothing otherwise.
void keep_lender(PyObject* result, void* native, PyObject* lender)
{
  if (!result || !lender || result == lender) return;
  PyObject** dict = _PyObject_GetDictPtr(result);
  if (!dict || !*dict) return;
  PyObject* pointer = PyDict_GetItem(*dict, SWIG_This());
  if (!pointer || !SwigPyObject_Check(pointer)) return;
  auto* object = reinterpret_cast<SwigPyObject*>(pointer);
  if (object->own || object->ptr != native) return;
  if (PyDict_SetItemString(*dict, "_tarvo_lender", lender) != 0) PyErr_Clear();
}

// The native object at ptr is being destroyed: every pointer object kept on it is cleared.
void forget_borrowed(void* ptr)
{
  auto& table = lent_pointers();
  auto found = table.find(ptr);
  if (found == table.end()) return;
  std::vector<PyObject*> watched;
  watched.swap(found->second);
  table.erase(found);
  for (PyObject* pointer : watched) {
    reinterpret_cast<SwigPyObject*>(pointer)->ptr = 0;
    Py_DECREF(pointer);
  }
}

}  // namespace tarvo_binding
%}

// Rules 1 to 3. $disown is set for releases and in-place operators only; the ownership flag is
// read without changing it, and changed below once the entry knows what to do with it.
%typemap(in, noblock=1) SWIGTYPE *self (void *argp = 0, int res = 0, int own = 0, bool transfer = false) {
  res = SWIG_ConvertPtrAndOwn($input, &argp, $descriptor, %convertptr_flags, &own);
  if (SWIG_IsOK(res) && !argp && !tarvo_binding::receiver_may_be_none("$symname")) {
    res = SWIG_TypeError;
  }
  if (!SWIG_IsOK(res)) {
    %argument_fail(res, "$type", $symname, $argnum);
  }
  if (($disown) && argp) {
    if (tarvo_binding::is_release("$symname")) {
      if (own & SWIG_POINTER_OWN) {
        SWIG_ConvertPtr($input, 0, $descriptor, SWIG_POINTER_DISOWN | SWIG_POINTER_CLEAR);
      } else {
        argp = 0;  // borrowed: nothing to destroy
      }
    } else {
      transfer = true;
    }
  }
  $1 = %reinterpret_cast(argp, $ltype);
}

// Rule 3, after the operator succeeded and its result object exists (owning, as SWIG makes it):
// self gives the ownership over to it and becomes a borrowed object on its former native object
// that keeps the result alive, or, when self did not own it, the result is borrowed too.
%define %tarvo_transfer_ownership
  if (transfer$argnum) {
    if (own$argnum & SWIG_POINTER_OWN) {
      SWIG_ConvertPtr($input, 0, $descriptor, SWIG_POINTER_DISOWN);
      SwigPyObject *self_object = SWIG_Python_GetSwigThis($input);
      if (self_object) {
        tarvo_binding::watch_borrowed(self_object);
        tarvo_binding::keep_lender($input, self_object->ptr, $result);
      }
    } else {
      SwigPyObject *result_object = SWIG_Python_GetSwigThis($result);
      if (result_object) {
        result_object->own = 0;
        tarvo_binding::watch_borrowed(result_object);
      }
    }
  }
%enddef

%typemap(argout, noblock=1) SWIGTYPE *self {
  %tarvo_transfer_ownership
}

// Rule 5: the methods of TYPE that return a borrowed object on self make it keep self alive.
%define %tarvo_lender_self(TYPE)
%typemap(argout, noblock=1) TYPE *self {
  %tarvo_transfer_ownership
  tarvo_binding::keep_lender($result, SWIG_as_voidptr($1), $input);
}
%enddef

// Rule 5: the methods that return a borrowed object on their argument PARAM (a reference) make it
// keep that argument alive.
%define %tarvo_lender(PARAM)
%typemap(argout, noblock=1) PARAM {
  tarvo_binding::keep_lender($result, SWIG_as_voidptr($1), $input);
}
%enddef

// Rule 5 for the results of type TYPE & (an in-place operator's result is made owning first, then
// settled by rule 3): kept by the module until their native object is destroyed.
%define %tarvo_borrowed_reference(TYPE)
%typemap(out, noblock=1) TYPE &, TYPE const & {
  if ($owner) {
    $result = SWIG_NewPointerObj(SWIG_as_voidptr($1), $descriptor, $owner);
  } else {
    $result = tarvo_binding::borrowed_result(SWIG_as_voidptr($1), $descriptor);
    if (!$result) SWIG_fail;
  }
}
%enddef

// Rule 4. Every wrapper that calls the kernel passes through here, attribute readers and writers
// included (%allowexception). The wrappers of SWIG 4.1 leave their first parameter (the module
// object, "self" in the generated code) unused; it is marked used here once for all of them.
%allowexception;
%define %tarvo_value_error(NAME)
%exception NAME {
  (void)self;
  try {
    $action
  } catch (std::string const& reason) {
    SWIG_exception_fail(SWIG_ValueError, reason.c_str());
  } catch (std::invalid_argument const& e) {
    SWIG_exception_fail(SWIG_ValueError, e.what());
  } catch (std::bad_alloc const& e) {
    SWIG_exception_fail(SWIG_MemoryError, tarvo_binding::memory_text("$symname", e).c_str());
  } catch (std::length_error const& e) {
    SWIG_exception_fail(SWIG_MemoryError, tarvo_binding::memory_text("$symname", e).c_str());
  } catch (std::exception const& e) {
    SWIG_exception_fail(SWIG_RuntimeError, e.what());
  } catch (...) {
    SWIG_exception_fail(SWIG_RuntimeError, "unknown C++ exception");
  }
}
%enddef
%exception {
  (void)self;
  try {
    $action
  } catch (std::string const& reason) {
    SWIG_exception_fail(SWIG_RuntimeError, reason.c_str());
  } catch (std::bad_alloc const& e) {
    SWIG_exception_fail(SWIG_MemoryError, tarvo_binding::memory_text("$symname", e).c_str());
  } catch (std::length_error const& e) {
    SWIG_exception_fail(SWIG_MemoryError, tarvo_binding::memory_text("$symname", e).c_str());
  } catch (std::exception const& e) {
    SWIG_exception_fail(SWIG_RuntimeError, e.what());
  } catch (...) {
    SWIG_exception_fail(SWIG_RuntimeError, "unknown C++ exception");
  }
}
