#pragma once
// Scalar and list aliases, enumerations and the trace-function type shared by every signature of
// the kernel and of the host interfaces. Declarations only: no code lives here.

#include <string>
#include <vector>

using QV_real   = double;          // lengths and elevations (m), rates, proportions, grain sizes
using QV_int    = int;             // indices, counts, node numbers, status codes
using QV_tseed  = int;             // a random seed
using QV_age    = unsigned int;    // an age or duration in iterations (one iteration = one year)
using QV_uint   = unsigned int;    // other unsigned counts
using QV_uchar  = unsigned char;   // a byte value
using QV_stut   = unsigned char;   // a one-byte deposit (facies) code
using QV_agut   = unsigned char;   // a one-byte age code
using QV_color  = unsigned char;   // a colour component byte
using QV_bool   = bool;
using QV_string = std::string;

struct DepositUnit;                // read-out record of one deposition unit (deposit columns)

using FaciesList   = std::vector<unsigned char>;
using AgeList      = std::vector<unsigned int>;
using RealList     = std::vector<double>;
using StringList   = std::vector<std::string>;
using DepositsList = std::vector<DepositUnit>;

enum SysType { FLUVIAL_SYSTEM = 0, TURBIDITE_SYSTEM = 1 };

// Aggradation type: none, draping, overbank, channel fill, incision.
enum AggType { AGG_NONE = 0, AGG_DR = 1, AGG_OB = 2, AGG_CF = 3, AGG_ER = 4 };

enum FreqType { FREQ_NEVER = 0, FREQ_PERIODIC = 1, FREQ_POISSON = 2 };

enum DistType { DIST_CONSTANT = 0, DIST_UNIFORM = 1, DIST_NORMAL = 2, DIST_LOGNORMAL = 3 };

// Filling facies: each value equals the facies id of the catalogue.
enum FillingFacies {
  FILL_UNDEFINED = 0, FILL_CHANNEL_LAG = 1, FILL_POINT_BAR = 2, FILL_SAND_PLUG = 3,
  FILL_CREVASSE_SPLAY_I = 4, FILL_CREVASSE_SPLAY_CHANNELS = 5, FILL_CREVASSE_SPLAY_II = 6,
  FILL_LEVEE = 7, FILL_OVERBANK = 8, FILL_MUD_PLUG = 9, FILL_CHANNEL_FILL = 10,
  FILL_WETLAND = 11, FILL_DRAPING = 12, FILL_PELAGIC = 13
};

enum DrapingFacies { DRAP_UNDEFINED = 0, DRAP_DRAPING = 12, DRAP_PELAGIC = 13 };

enum ZulType { ZUL_NONE = 0, ZUL_NEUTRAL = 1, ZUL_EROSIVE = 2, ZUL_STRATI = 3 };

enum SurfType { SURF_NONE = 0, SURF_CONST = 1, SURF_FILE = 2 };

enum EmapType { EMAP_CONST = 0, EMAP_LOAD = 1, EMAP_LOAD_CONV = 2, EMAP_BUILD = 3 };

enum SurfMode { SURF_EXCD = 0, SURF_REPL = 1, SURF_AGGR = 2, SURF_EROD_DOWN = 3, SURF_EROD_UP = 4 };

enum StatusError {
  STE_NO_ERROR = 0, STE_UNKNOWN_ERROR = 1, STE_INIT_ERROR = 2, STE_NOT_READY = 3,
  STE_CHANNEL_ERROR = 4, STE_CONSISTENCY_WARN = 5, STE_CONSISTENCY_ERROR = 6,
  STE_ZUL_REACHED = 7, STE_STOPPED = 8
};

// Fixed underlying type: a host may store any 32-bit level (compared unchanged), not only these.
enum TraceLevel : int {
  TL_NONE = 0, TL_FATAL = 1, TL_ERROR = 2, TL_WARNING = 3, TL_INFO = 4, TL_DEBUG = 5, TL_ALL = 6
};

enum SteepestError {
  STEEP_UNKNOWN = -2, STEEP_CUTOFF = -1, STEEP_OK = 0, STEEP_SELF_CUT = 1, STEEP_UP_OR_DOWN = 2,
  STEEP_SHORT = 3, STEEP_TRAP = 4, STEEP_OUT_EXT = 5, STEEP_MARGINS = 6, STEEP_COMPLETE = 7
};

// GFF_UNDEFINED is the plain-values format. Fixed underlying type: a host may pass any 32-bit
// value (the grid writer and the format labels treat the unknown ones as plain values).
enum GridFileFormat : int {
  GFF_ERROR = -1, GFF_T2Q = 0, GFF_GSLIB = 1, GFF_CPS3 = 2, GFF_UNDEFINED = 3
};

// Receives every traced message, already composed (null-terminated text) and filtered by level.
typedef void (*TraceFunc)(char const* text, TraceLevel level);
