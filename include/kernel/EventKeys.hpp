#pragma once
// EventKeys: the parameter keys that describe the random events of a simulation, and the reading
// of their records from a parameter set. An event clock is described by three int keys
// (<group>_FREQ, _PERIOD, _POISSON), a distribution of event sizes by one int key (<group>_DIST)
// and seven real keys (_CONST, _MIN, _MAX, _NORM_MEAN, _NORM_STDEV, _LOGNORM_MEAN,
// _LOGNORM_STDEV). The simulator builds its clocks and generators from these records, and the
// consistency check of the meander calculator reads the same ones.
//
// Plain constant tables and two free functions; nothing is owned or borrowed beyond one call.
// The readers ask the parameter set key by key (an absent int key reads 2147483647, an absent
// real key 1e30, as iParameters answers) and never throw.

#include "DistributionGenerator.hpp"
#include "QvConstants.hpp"
#include "TimeProcess.hpp"

class iParameters;

// The keys of one event clock: frequency type (a FreqType), period and Poisson mean interval
// (iterations).
struct ClockKeys {
  char const* freq;
  char const* period;
  char const* poisson;
};

// The keys of one distribution of event sizes, in the field order of DistGenParamType.
struct LawKeys {
  char const* dist;
  char const* constant;
  char const* min;
  char const* max;
  char const* norm_mean;
  char const* norm_stdev;
  char const* lognorm_mean;
  char const* lognorm_stdev;
};

// Equilibrium-profile rises, aggradation events, local and regional avulsions.
inline constexpr ClockKeys EP_CLOCK_KEYS{KEY_AG_EP_FREQ, KEY_AG_EP_PERIOD, KEY_AG_EP_POISSON};
inline constexpr ClockKeys OB_CLOCK_KEYS{KEY_AG_OB_FREQ, KEY_AG_OB_PERIOD, KEY_AG_OB_POISSON};
inline constexpr ClockKeys LAV_CLOCK_KEYS{KEY_AV_LOC_FREQ, KEY_AV_LOC_PERIOD, KEY_AV_LOC_POISSON};
inline constexpr ClockKeys RAV_CLOCK_KEYS{KEY_AV_REG_FREQ, KEY_AV_REG_PERIOD, KEY_AV_REG_POISSON};

// Rise of the equilibrium profile per event (m), aggradation thickness per event (m), channel
// scale after a regional avulsion (percent).
inline constexpr LawKeys EP_LAW_KEYS{KEY_AG_EP_DIST,        KEY_AG_EP_CONST,
                                     KEY_AG_EP_MIN,         KEY_AG_EP_MAX,
                                     KEY_AG_EP_NORM_MEAN,   KEY_AG_EP_NORM_STDEV,
                                     KEY_AG_EP_LOGNORM_MEAN, KEY_AG_EP_LOGNORM_STDEV};
inline constexpr LawKeys OB_LAW_KEYS{KEY_AG_OB_DIST,        KEY_AG_OB_CONST,
                                     KEY_AG_OB_MIN,         KEY_AG_OB_MAX,
                                     KEY_AG_OB_NORM_MEAN,   KEY_AG_OB_NORM_STDEV,
                                     KEY_AG_OB_LOGNORM_MEAN, KEY_AG_OB_LOGNORM_STDEV};
inline constexpr LawKeys SCALE_LAW_KEYS{KEY_CHNL_SCALE_DIST,         KEY_CHNL_SCALE_CONST,
                                        KEY_CHNL_SCALE_MIN,          KEY_CHNL_SCALE_MAX,
                                        KEY_CHNL_SCALE_NORM_MEAN,    KEY_CHNL_SCALE_NORM_STDEV,
                                        KEY_CHNL_SCALE_LOGNORM_MEAN, KEY_CHNL_SCALE_LOGNORM_STDEV};

// The current values of the clock's three keys, read as ints.
TimeProcessParamType clock_record(iParameters const& params, ClockKeys const& keys);
// The current values of the distribution's keys: the type as an int, the seven others as reals.
DistGenParamType law_record(iParameters const& params, LawKeys const& keys);
