#pragma once
// UniformDistributionGenerator: uniform draws between two bounds, from the simulation's one seed
// generator (borrowed; must not be null when drawing). Owns its bounds and range; no state to
// save. The simulator lends one generator on [0, 1] to the network and the domain for their
// random tests; the normal generators and the Poisson clocks own one on [0, 1].
//
// Quantities (units of the bounds): _min ≤ _max, range = _max − _min ≥ 0. A draw maps the stream's
// next integer r (1 to 2147483646) to (r × range) / 2147483647 + _min, so it lies strictly inside
// the bounds for finite bounds: [0, 1] gives 1/2147483647 to 2147483646/2147483647.
//
// A draw outside [_min, _max] (only possible with non-finite bounds, a NaN bound above all)
// fails with the invariant exception "value >= _min && value <= _max failed at
// [src/kernel/UniformDistributionGenerator.cpp, line: 44]"; the stream has then advanced.

#include "RandomDistributionGenerator.hpp"

class UniformDistributionGenerator : public RandomDistributionGenerator {
public:
  // Uniform on [0, 1].
  explicit UniformDistributionGenerator(SeedGenerator* seeds);
  // Uniform on [min, max]; the bounds are swapped when min > max.
  UniformDistributionGenerator(SeedGenerator* seeds, double min, double max);
  // The bounds of other, drawing from seeds.
  UniformDistributionGenerator(SeedGenerator* seeds, UniformDistributionGenerator const& other);

  // One uniform draw, clamped to 0 when the non-negative switch is on and it is negative.
  double operator()() override;
  // clamp((_max + _min) × 0.5).
  double mean() const override;
  // True when the record's type is DIST_UNIFORM and its minimum and maximum equal _min and _max
  // exactly (a record with minimum > maximum therefore never compares equal).
  bool operator==(DistGenParamType const& record) const override;
  // Type DIST_UNIFORM, minimum _min and maximum _max.
  DistGenParamType getParam() const override;

  double min() const { return _min; }
  double max() const { return _max; }

protected:
  DistributionGenerator* copy_on(SeedGenerator* seeds) const override;

private:
  double _min;
  double _max;
  double _range;  // _max − _min
};
