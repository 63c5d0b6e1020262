// Notation:
//   k   class number (1 finest to 16 coarsest)
//   φ   Krumbein's φ of the class: diameter in mm = 2^(−φ)
//   d   nominal grain diameter (m)
//   g   gravitational acceleration QV_G (m/s²)
//   R   submerged relative density of the sediment QV_R (−)
//   ν   kinematic viscosity of water QV_VISCO (m²/s)
//   D*  dimensionless diameter (−)
//   w   settling velocity (m/s, positive downwards)
//   b   log2 of the diameter in mm
#include "Grainsize.hpp"

#include <algorithm>
#include <cmath>

#include "QvConstants.hpp"

namespace {

constexpr double mm_per_m = 1000.0;

// φ of the classes 0 to 16 (row = class). Classes 4 to 14 follow φ = 12 − k; the two coarsest and
// the three finest classes are spaced wider. Class 0 stands for the 1 mm default (φ 0).
constexpr double phi_of_class[] = {
  0.0,                                              // 0: default, 1 mm
  13.5, 11.5, 9.5,                                  // 1 to 3
  8.0, 7.0, 6.0, 5.0, 4.0, 3.0, 2.0, 1.0, 0.0, -1.0, -2.0,  // 4 to 14
  -4.0,                                             // 15: 16 mm
  -7.0};                                            // 16: 128 mm
constexpr int nb_phi = sizeof(phi_of_class) / sizeof(phi_of_class[0]);

double phi(int k)
{
  if (k <= 0) return phi_of_class[0];
  if (k < nb_phi) return phi_of_class[k];
  return 12.0 - k;  // beyond the scale the regular spacing continues
}

// (g R)^(1/3) (m^(1/3)/s^(2/3)) and (ν²)^(1/3) (m^(4/3)/s^(2/3)), evaluated once. The second is
// 1.0000000000000005e-4 rather than 1e-4 in double precision; D* is defined with these values.
double cbrt_g_r()
{
  static const double value = std::pow(QV_G * QV_R, 1.0 / 3.0);
  return value;
}

double cbrt_nu2()
{
  static const double value = std::pow(QV_VISCO * QV_VISCO, 1.0 / 3.0);
  return value;
}

// The two numbers of Zanke's settling law: w = (√(D*³ + 100) − 10) ν / d.
constexpr double zanke_offset = 100.0;
constexpr double zanke_root = 10.0;

}  // namespace

Grainsize::Grainsize(int grain_class, double load, double density)
  : _class(grain_class), _density(density), _load(load)
{
  cmp_grainsize();
  cmp_grainsize_adim();
  cmp_settling_velocity();
  cmp_critical_shear_velocity();
}

Grainsize::Grainsize(double d, double load, double density)
  : Grainsize(cmp_class_from_d(d), load, density)
{
}

bool Grainsize::cmp_grainsize()
{
  // d = 2^(−φ) mm, in metres, at least 1 µm (classes 1 and 2 both give 1e-6 m).
  _diameter = std::max(std::exp2(-phi(_class)) / mm_per_m, min_diameter);
  return true;
}

bool Grainsize::cmp_grainsize_adim()
{
  // D* = d (g R / ν²)^(1/3), the usual dimensionless grain diameter.
  _adim_diameter = _diameter * cbrt_g_r() / cbrt_nu2();
  return true;
}

bool Grainsize::cmp_settling_velocity()
{
  // Zanke's settling law: w = (10 ν / d) (√(1 + 0.01 D*³) − 1) = (√(D*³ + 100) − 10) ν / d.
  // Below 1 µm (only the default object, d = 0) the law is not applied: w = 0.
  if (!(_diameter >= min_diameter)) {
    _settling_velocity = 0.0;
    return true;
  }
  const double d3 = _adim_diameter * _adim_diameter * _adim_diameter;
  _settling_velocity = (std::sqrt(d3 + zanke_offset) - zanke_root) * QV_VISCO / _diameter;
  return true;
}

bool Grainsize::cmp_critical_shear_velocity()
{
  _critical_shear_velocity = _settling_velocity;
  return true;
}

int Grainsize::cmp_class_from_d(double d)
{
  // b = log2(d in mm); the classes are the φ intervals, with truncation toward zero in between.
  const double b = std::log2(mm_per_m * d);
  if (b > 5.0) return 16;
  if (b > 2.0) return 15;
  if (b > -9.0) return static_cast<int>(std::trunc(b + 12.0));
  if (b > -11.0) return 3;
  if (b > -13.0) return 2;
  if (b <= -13.0) return 1;  // also d = 0, where b is −∞
  return 0;                  // b is NaN: a negative diameter
}

double Grainsize::cmp_grainsize_norm(double d)
{
  return cmp_grainsize_norm(cmp_class_from_d(d));
}

double Grainsize::cmp_grainsize_norm(int k)
{
  return k * (1.0 / MD_NB_CLASS_GR);
}
