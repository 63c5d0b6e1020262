// Rule 4 of conventions.i for the conversions around the kernel call: the wrappers of stock SWIG
// 4.1 copy arguments and results outside the try block of %exception, so a copy that could not
// be allocated ended the process with an uncaught std::bad_alloc. Here each such copy raises
// MemoryError "Not enough memory in <entry> (<what>)" as the kernel call itself does, and the
// Python object made from it is checked before it is used. Lists returned by value are made into
// tuples by sequences.i, the domain's deposit list by iDomain.i.
//
// Included after <std_string.i>, whose typemaps these replace.

// A class returned by value (Point2D, GridParams): copied into the object that Python owns.
%typemap(out, noblock=1) SWIGTYPE {
  {
    $&1_ltype copied = 0;
    try {
      copied = %new_copy($1, $1_ltype);
    } catch (std::bad_alloc const& e) {
      SWIG_exception_fail(SWIG_MemoryError, tarvo_binding::memory_text("$symname", e).c_str());
    }
    $result = SWIG_NewPointerObj(copied, $&descriptor, SWIG_POINTER_OWN | %newpointer_flags);
    if (!$result) SWIG_fail;
  }
}

// A text returned by value: decoded from the result itself (stock SWIG decoded a copy of it).
%typemap(out, noblock=1, fragment=SWIG_From_frag(std::string)) std::string {
  $result = SWIG_From_std_string($1);
  if (!$result) SWIG_fail;
}

%{
namespace tarvo_binding {

// A str argument as a new std::string of its UTF-8 bytes, as SWIG converts it (SWIG_NEWOBJ; a str
// without a UTF-8 form, holding a lone surrogate, gives SWIG_TypeError), in one copy fewer and
// without leaking: SWIG's conversion lost its UTF-8 copy of the str, and the array it copied that
// into, when the next copy could not be allocated. SWIG_MemoryError, nothing kept, when a copy
// cannot be allocated.
int text_argument(PyObject* input, std::string** text)
{
  PyObject* bytes = PyUnicode_AsUTF8String(input);
  if (!bytes) {
    const bool memory = PyErr_ExceptionMatches(PyExc_MemoryError);
    PyErr_Clear();
    return memory ? SWIG_MemoryError : SWIG_TypeError;
  }
  int res = SWIG_NEWOBJ;
  try {
    *text = new std::string(PyBytes_AS_STRING(bytes), static_cast<size_t>(PyBytes_GET_SIZE(bytes)));
  } catch (std::bad_alloc const&) {
    res = SWIG_MemoryError;
  }
  Py_DECREF(bytes);
  return res;
}

}  // namespace tarvo_binding
%}

// A text argument: a str is copied into a std::string (text_argument), which a huge one may not
// get; a pointer object on a std::string is taken as SWIG takes it.
%typemap(in, noblock=1, fragment=SWIG_AsPtr_frag(std::string))
    std::string const & (int res = SWIG_OLDOBJ) {
  {
    std::string* converted = 0;
    if (PyUnicode_Check($input)) {
      res = tarvo_binding::text_argument($input, &converted);
    } else {
      res = SWIG_AsPtr_std_string($input, &converted);
    }
    if (res == SWIG_MemoryError) {
      SWIG_exception_fail(SWIG_MemoryError,
                          tarvo_binding::memory_text("$symname", std::bad_alloc()).c_str());
    }
    if (!SWIG_IsOK(res)) {
      %argument_fail(res, "$type", $symname, $argnum);
    }
    if (!converted) {
      %argument_nullref("$type", $symname, $argnum);
    }
    $1 = converted;
  }
}
