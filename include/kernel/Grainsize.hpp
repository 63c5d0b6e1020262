#pragma once
// One grain-size class of sediment with the hydraulic quantities the channel flow needs for it.
// A plain value: owns its numbers, borrows nothing.
//
// Classes are numbered 1 (finest) to 16 (coarsest); class k stands for the normalised grain size
// k / 16 and matches the facies grain-size class k − 1. Other class numbers are accepted: 0 or
// below get the 1 mm default diameter, above 16 the diameter 2^(k − 12) mm (which overflows to
// infinity for k above about 1035; the settling velocity is then not a number).
//
// Quantities:
// - class: the class number, see above.
// - diameter (m, ≥ 1e-6): nominal diameter of the class, 2^(−φ) mm with the φ of the class.
// - adim_diameter (D*, dimensionless, ≥ 0): d (g R / ν²)^(1/3).
// - settling_velocity (m/s, ≥ 0): Zanke's settling velocity of the diameter; 0 below 1e-6 m.
// - critical_shear_velocity (m/s): equal to the settling velocity.
// - load (share of the sediment load, any real) and density (relative density, any real): given
//   by the creator and only stored.
// The default object has every field 0; cmp_settling_velocity() on it gives 0 (diameter below
// 1e-6 m), not a division by zero.

class Grainsize {
public:
  // Every field 0.
  Grainsize() = default;
  // Stores the class, load and density, then computes diameter, D*, settling and critical shear
  // velocity, in this order.
  Grainsize(int grain_class, double load, double density);
  // Class of the diameter d (m; cmp_class_from_d), then as above: the diameter becomes the
  // nominal diameter of that class, not d.
  Grainsize(double d, double load, double density);

  Grainsize(const Grainsize&) = default;
  Grainsize& operator=(const Grainsize&) = default;
  virtual ~Grainsize() = default;

  // Recompute one quantity from those before it; each returns true.
  bool cmp_grainsize();                // diameter from the class
  bool cmp_grainsize_adim();           // D* from the diameter
  bool cmp_settling_velocity();        // settling velocity from the diameter and D*
  bool cmp_critical_shear_velocity();  // critical shear velocity = settling velocity

  // Class of a diameter d (m), with b = log2(1000 d), the first rule that holds: b > 5: 16;
  // b > 2: 15; b > −9: b + 12 truncated toward zero (3 to 14); b > −11: 3; b > −13: 2;
  // b ≤ −13 (also d = 0): 1; NaN (negative d): 0.
  static int cmp_class_from_d(double d);
  // Normalised grain size of a diameter d (m): cmp_class_from_d(d) / 16, in [0, 1].
  static double cmp_grainsize_norm(double d);
  // Normalised grain size of a class k: k × 0.0625.
  static double cmp_grainsize_norm(int k);

  int grain_class() const { return _class; }
  double diameter() const { return _diameter; }
  double adim_diameter() const { return _adim_diameter; }
  double density() const { return _density; }
  double settling_velocity() const { return _settling_velocity; }
  double critical_shear_velocity() const { return _critical_shear_velocity; }
  double load() const { return _load; }

  // Smallest diameter (m) of a class and of the settling law: finer grains are taken as 1 µm.
  static constexpr double min_diameter = 1e-6;

private:
  int _class = 0;
  double _diameter = 0.0;
  double _adim_diameter = 0.0;
  double _density = 0.0;
  double _settling_velocity = 0.0;
  double _critical_shear_velocity = 0.0;
  double _load = 0.0;
};
