#pragma once
// The shared numeric helpers: rounding, truncation to an int, linear interpolation and angle
// conversion. Every rounding to a whole number, every conversion of a real to an int and every
// degree/radian conversion of the kernel goes through these, so that two places never round or
// convert differently.
// Tolerance comparisons join them as they are needed.

#include <cmath>

#include "QvConstants.hpp"

// Rounds half away from zero: 2.5 gives 3, -2.5 gives -3.
inline double qv_round(double x) { return std::round(x); }

// Rounds to steps of 1/k, half away from zero: round(x · k) / k, computed in that order (k = 10
// keeps one decimal, 1000 three). The order matters: x · k can land on the other side of a half
// than the exact product, and callers rely on the double this order gives.
inline double qv_round(double x, double k) { return std::round(x * k) / k; }

// x truncated toward zero into truncated, when that is a 32-bit int: false (truncated unchanged)
// for NaN, for an infinity and beyond the int range, where the conversion would be undefined
// behaviour. -2147483648.9 truncates to the lowest int; 2147483648 does not fit.
inline bool qv_truncate_to_int(double x, int& truncated)
{
  if (!(x > -2147483649.0 && x < 2147483648.0)) return false;
  truncated = static_cast<int>(x);
  return true;
}

// x truncated toward zero into truncated, when that is a 32-bit unsigned int: false (truncated
// unchanged) for NaN, for an infinity, below 0 and above 4294967295. -0.9 truncates to 0.
inline bool qv_truncate_to_uint(double x, unsigned int& truncated)
{
  if (!(x > -1.0 && x < 4294967296.0)) return false;
  truncated = static_cast<unsigned int>(x);
  return true;
}

// Linear interpolation from a (t = 0) to b (t = 1): v(t) = (1 − t)·a + t·b, in that form, which
// gives a and b exactly at the ends; a t outside [0, 1] extrapolates.
inline double qv_lerp(double a, double b, double t) { return (1 - t) * a + t * b; }

// Degrees to radians and back, with the system's QV_PI (3.14159265, deliberately not full π).
inline double qv_deg2rad(double degrees) { return degrees * QV_PI / 180.0; }
inline double qv_rad2deg(double radians) { return radians * 180.0 / QV_PI; }

// Whole number of steps of size `step` (> 0) in x, rounded down, except that an x short of a whole
// number of steps by less than QV_EPSILON (in the unit of x) counts as that whole number.
// The deposit piles store thicknesses in whole centimetres, and a thickness meant to be whole
// often arrives a few ulps short (0.29 / 0.01 gives 28.999999999999996, 2.55 / 0.01 gives
// 254.99999999999997): a plain floor would drop a centimetre. For thicknesses in metres the
// tolerance is one micrometre: some seven orders above the rounding error of an elevation or a
// thickness in a pile (about 1e-13 m at 1000 m), so that the drift of a long run stays inside it,
// and four orders below the centimetre being counted, so that no real thickness is rounded up
// by it in practice.
// The result is a double holding a whole number: negative for a negative x, NaN for NaN, and as
// large as x / step is; the caller bounds it before turning it into a count.
inline double qv_whole_steps(double x, double step) { return std::floor((x + QV_EPSILON) / step); }
