// The Python module of tarvo: the extension module _tarvo and the proxy module tarvo that SWIG
// generates from this file (users write "import tarvo").
//
// What the import does, in this order: SWIG prepares its runtime and registers the module's types
// in the registry its modules share; numpy's native array interface is checked (the import fails
// when it is missing or incompatible); the shared constants are published, then the variable
// object cvar, then the grid file formats; last, the trace sink becomes the process-wide default
// trace function, so that every kernel message goes to Python's sys.stdout.
//
// Every entry follows the rules of conventions.i. Each published class or group of functions has
// its own fragment.

%module tarvo

// help() on a class or method of the proxy module shows its signature (argument names and
// defaults, "launch(self, seed, hmax, isbx, ng, zul=-1.0, niter=-1) -> bool") and the one-line
// docstring that each fragment gives its declarations. The entries of _tarvo stay without a
// documentation string (see the end of this file).
%feature("autodoc", "0");

%include "conventions.i"
%include <std_string.i>
%include <std_vector.i>
%include "allocations.i"

%{
#include "NumpyImport.hpp"
#include "QvConstants.hpp"
#include "QvTypes.hpp"
#include "TraceSink.hpp"
%}

%init %{
  if (!tarvo_binding::import_numpy_array_api()) {
    Py_DECREF(m);  // the partly built module is not handed out
    return NULL;
  }
%}

// The aliases and enumeration types of the declarations below. The enumerators themselves are
// published from the constants table, in its order.
%rename("$ignore", %$isenumitem) "";
%include "QvTypes.hpp"

%include "records.i"
%include "text.i"

%include "constants.i"

// The classes, each before the classes that use it, but for the facade and the domain it hands
// out, which follow the order of their entries (Tarvo.i declares iDomain ahead). None declares a
// global variable, so that cvar keeps its place among the constants; iTracer.i comes in with the
// constants (constants.i).
%include "sequences.i"
%include "Point2D.i"
%include "GridParams.i"
%include "GridReal.i"
%include "Tarvo.i"
%include "iDomain.i"
%include "DepositUnit.i"

// SWIG also copies each docstring into the method table of _tarvo; there the entries keep no
// documentation string, as before the proxy module carried any, so that what a host finds on the
// extension's entries does not change. The method table is read at each access to __doc__.
%init %{
  for (PyMethodDef* entry = SwigMethods; entry->ml_name; ++entry) entry->ml_doc = 0;
%}

%init %{
  iTracer::_def_trace_func = write_f;
%}
