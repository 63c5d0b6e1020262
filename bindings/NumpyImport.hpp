#pragma once
// The check of numpy's native array interface that the module makes when it is imported.
//
// numpy publishes its C interface as a function table in the capsule "_ARRAY_API" of the module
// "numpy.core._multiarray_umath". The module requires that table to be there and to match the
// interface it was written for (ABI version, oldest feature version, byte order); it uses nothing
// of it afterwards. The check is written here rather than taken from numpy's headers because the
// headers of the numpy we build with demand a newer feature version and word the failures
// differently from what the module promises.
//
// Needs the interpreter lock (it runs inside the module initialiser).

namespace tarvo_binding {

// Imports and checks the table. True when it matches; its capsule is then kept for the life of
// the process. False when it is missing or does not match: the reason
// has been printed with its traceback on sys.stderr and ImportError
// "numpy.core.multiarray failed to import" is set, ready to fail the import.
bool import_numpy_array_api();

}  // namespace tarvo_binding
