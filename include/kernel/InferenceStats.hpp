#pragma once
// InferenceStats: a plain record of what the inference of parameters from wells needs to know
// about a running simulation: the observed proportions, rates and channel metrics, and the
// overbank, migration and velocity-perturbation coefficients inferred from them. The simulator
// fills one by value (getInferenceStats); the record owns nothing and borrows nothing.
//
// Every field is 0 in a record made without values, which is also what the simulator returns
// before it is ready. The channel metrics (sinuo, tortuo, sbext, wl) are -1 when the simulation
// has no channel. The record checks nothing: it holds whatever it is given.

#include "QvTypes.hpp"

struct InferenceStats {
  QV_age  age = 0;            // age of the simulation when the record was filled (iterations, >= 0)
  QV_real pb_prop = 0.0;      // point-bar proportion of the deposits (fraction, 0 to 1)
  QV_real sand_prop = 0.0;    // sand proportion: point bar plus channel lag (fraction, 0 to 1)
  QV_real agg_rate = 0.0;     // aggradation rate (m per iteration)
  QV_real mig_rate = 0.0;     // migration rate (m per iteration)
  QV_real mean_vp = 0.0;      // mean velocity perturbation along the channel
  QV_real infer_kob = 0.0;    // overbank coefficient inferred from the observations
  QV_real infer_kmig = 0.0;   // migration coefficient inferred from the observations
  QV_real infer_kvp = 0.0;    // velocity-perturbation coefficient inferred from the observations
  QV_real sinuo = 0.0;        // channel sinuosity
  QV_real tortuo = 0.0;       // channel tortuosity
  QV_real sinuo_allen = 0.0;  // sinuosity in Allen's definition: sinuo / tortuo, 0 when tortuo <= 0
  QV_real sbext = 0.0;        // sand-body extension (m)
  QV_real wl = 0.0;           // channel wavelength (m)
};
