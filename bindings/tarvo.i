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
// documentation string (see the end of this file). The signature also heads help()'s page, in
// place of "(self, *args, **kwargs)" (see the end of this file).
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

// The signature that help() and inspect.signature show. SWIG writes "(self, *args, **kwargs)" for
// every method whose defaults the entry supplies (compactdefaultargs, the one entry that takes
// keywords) and for every overloaded name; the method then passes its arguments on as given, so
// that counts and keywords are judged by the entry itself, with the entry's texts. Spelling the
// arguments out in the method would move those checks into Python and change their texts (and
// SWIG cannot spell out a default it cannot write in Python: a std::string one, say). Instead
// each such method that has a single signature line in its docstring (the first line that
// autodoc writes) is given that signature as its __signature__, its defaults being literals or
// the module's published constants (QV_UNKNOWN_REAL_VALUE: 1e30); the method's code and
// behaviour are unchanged. Overloaded methods, whose docstrings list one line per form, keep the
// generic one.
%pythoncode %{
def _set_signatures_from_docstrings():
    import ast
    import inspect

    published = globals()
    kind = inspect.Parameter.POSITIONAL_OR_KEYWORD

    def default(node):
        if isinstance(node, ast.Name):
            return published[node.id]
        return ast.literal_eval(node)

    def declared(name, function):
        lines = [line.strip() for line in (function.__doc__ or "").splitlines()
                 if line.strip().startswith(name + "(")]
        if len(lines) != 1:
            return None
        try:
            call = ast.parse(lines[0].split(" -> ")[0], mode="eval").body
            parameters = [inspect.Parameter(argument.id, kind) for argument in call.args]
            parameters += [inspect.Parameter(keyword.arg, kind, default=default(keyword.value))
                           for keyword in call.keywords]
            return inspect.Signature(parameters)
        except (SyntaxError, ValueError, KeyError, AttributeError, TypeError):
            return None

    def generic(function):
        return any(parameter.kind is inspect.Parameter.VAR_POSITIONAL
                   for parameter in inspect.signature(function).parameters.values())

    functions = []
    for value in list(published.values()):
        if inspect.isfunction(value) and value.__module__ == __name__:
            functions.append((value.__name__, value))
        elif isinstance(value, type) and value.__module__ == __name__:
            for name, member in vars(value).items():
                if isinstance(member, staticmethod):
                    member = member.__func__
                if inspect.isfunction(member):
                    functions.append((name, member))
    for name, function in functions:
        if generic(function):
            signature = declared(name, function)
            if signature is not None:
                function.__signature__ = signature


_set_signatures_from_docstrings()
del _set_signatures_from_docstrings
%}

