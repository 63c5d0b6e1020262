#pragma once
// The shared numeric helpers: rounding and angle conversion. Every rounding to a whole number and
// every degree/radian conversion of the kernel goes through these, so that two places never
// round or convert differently. Tolerance comparisons join them as they are needed.

#include <cmath>

#include "QvConstants.hpp"

// Rounds half away from zero: 2.5 gives 3, -2.5 gives -3.
inline double qv_round(double x) { return std::round(x); }

// Degrees to radians and back, with the system's QV_PI (3.14159265, deliberately not full π).
inline double qv_deg2rad(double degrees) { return degrees * QV_PI / 180.0; }
inline double qv_rad2deg(double radians) { return radians * 180.0 / QV_PI; }
