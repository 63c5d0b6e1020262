#pragma once
// The shared constants as compile-time values, made from the one table QvConstants.def.
// Enumeration rows are the enumerators of QvTypes.hpp and are not restated here.

#include "QvTypes.hpp"

#define QVC_DECL_INT(name, value)       inline constexpr int name = value;
#define QVC_DECL_FLOAT(name, value)     inline constexpr double name = value;
#define QVC_DECL_BOOL(name, value)      inline constexpr bool name = value;
#define QVC_DECL_STR(name, value)       inline constexpr const char* name = value;
#define QVC_DECL_ENUM(name, value)
#define QVC_DECL_ENUM_LATE(name, value)
#define QVC(kind, name, value) QVC_DECL_##kind(name, value)
#include "QvConstants.def"
#undef QVC
#undef QVC_DECL_INT
#undef QVC_DECL_FLOAT
#undef QVC_DECL_BOOL
#undef QVC_DECL_STR
#undef QVC_DECL_ENUM
#undef QVC_DECL_ENUM_LATE
