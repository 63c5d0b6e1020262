#pragma once
// TauCutStats: a plain record of the channel state at the first counted meander cutoff after the
// cutoff statistics were reset: when it happened, its abstract time (tau-cut) and the channel
// metrics measured with the cut loop still in the channel. The network keeps one and the
// simulator hands out copies (getTauCutStats); the record owns nothing and borrows nothing.
//
// Every field is 0 in a record made without values, which also means "no counted cutoff yet".
// The record checks nothing: it holds whatever it is given.

#include "QvTypes.hpp"

struct TauCutStats {
  QV_age  age = 0;            // iteration of the cutoff (iterations, >= 0)
  QV_real tau_cut = 0.0;      // abstract time of the cutoff: abstract time factor x iterations
  QV_real sinuo = 0.0;        // channel sinuosity
  QV_real sinuo_allen = 0.0;  // channel sinuosity in Allen's definition
  QV_real tortuo = 0.0;       // channel tortuosity
  QV_real wavelength = 0.0;   // channel wavelength (m)
  QV_real mean_sbext = 0.0;   // mean sand-body extension (m)
};
