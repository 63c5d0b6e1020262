// Rules that every entry of the module shares, where stock SWIG 4.1 does not already follow them.
//
// 1. The receiver ("self") of a method or an attribute reader must be an object: None raises
//    TypeError "in method '<entry>', argument 1 of type '<Class> *'" before the kernel is reached
//    (stock SWIG passes a null pointer on and the kernel dereferences it). Attribute writers
//    ("<Class>_<field>_set") and releases ("delete_<Class>") take None and do nothing, as stock
//    SWIG already makes them do.
// 2. A release destroys the native object only when its Python object owns it, then takes the
//    ownership away (stock SWIG destroys whatever it is given, so a second release or the release
//    of a borrowed object freed memory that was not its own).
// 3. An in-place operator (__iadd__ and the like) moves the ownership of self's object to the
//    object it returns, and only once it has succeeded: stock SWIG takes the ownership away from
//    self before converting the other arguments, so a refused argument left an object that nobody
//    would ever destroy, and it gave the result the ownership even when self never had it.
// 4. A kernel operation that throws (a broken invariant throws its text as a std::string) raises
//    RuntimeError with that text instead of ending the process.
//
// Names of the module's entries must therefore not end with "_set" or begin with "delete_" unless
// they are attribute writers or releases.

%{
#include <new>
#include <string>

namespace tarvo_binding {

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
        SWIG_ConvertPtr($input, 0, $descriptor, SWIG_POINTER_DISOWN);
      } else {
        argp = 0;  // borrowed: nothing to destroy
      }
    } else {
      transfer = true;
    }
  }
  $1 = %reinterpret_cast(argp, $ltype);
}

// Rule 3, after the operator succeeded and its result object exists: self gives the ownership up
// and the result keeps it only when self had it.
%typemap(argout, noblock=1) SWIGTYPE *self {
  if (transfer$argnum) {
    SWIG_ConvertPtr($input, 0, $descriptor, SWIG_POINTER_DISOWN);
    SwigPyObject *result_object = SWIG_Python_GetSwigThis($result);
    if (result_object) result_object->own = (own$argnum & SWIG_POINTER_OWN) ? SWIG_POINTER_OWN : 0;
  }
}

// Rule 4. Every wrapper that calls the kernel passes through here, attribute readers and writers
// included (%allowexception). The wrappers of SWIG 4.1 leave their first parameter (the module
// object, "self" in the generated code) unused; it is marked used here once for all of them.
%allowexception;
%exception {
  (void)self;
  try {
    $action
  } catch (std::string const& reason) {
    SWIG_exception_fail(SWIG_RuntimeError, reason.c_str());
  } catch (std::bad_alloc const&) {
    SWIG_exception_fail(SWIG_MemoryError, "out of memory");
  } catch (std::exception const& e) {
    SWIG_exception_fail(SWIG_RuntimeError, e.what());
  } catch (...) {
    SWIG_exception_fail(SWIG_RuntimeError, "unknown C++ exception");
  }
}
