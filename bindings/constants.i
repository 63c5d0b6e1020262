// The shared constants, published as module attributes straight from the one table
// QvConstants.def, row by row in its order and with its kinds: INT as int, FLOAT as float, BOOL
// as bool, STR as str, ENUM rows as the int value of their enumerator in QvTypes.hpp.
//
// The ENUM_LATE rows (the grid file formats) come after the variable object cvar. cvar is created
// where the first global variable is declared, so the first ENUM_LATE row brings in the
// declarations of iTracer.i, whose static member is that variable; SWIG includes a file only once,
// so the later rows add their constant alone.

#define QVC(kind, name, value) QVC_PUBLISH_##kind(name, value)

%define QVC_PUBLISH_INT(name, value)
%constant int name = value;
%enddef

%define QVC_PUBLISH_FLOAT(name, value)
%constant double name = value;
%enddef

%define QVC_PUBLISH_BOOL(name, value)
%constant bool name = value;
%enddef

%define QVC_PUBLISH_STR(name, value)
%constant char const* name = value;
%enddef

%define QVC_PUBLISH_ENUM(name, value)
%constant int name = name;
%enddef

%define QVC_PUBLISH_ENUM_LATE(name, value)
%include "iTracer.i"
%constant int name = name;
%enddef

%include "QvConstants.def"

#undef QVC
