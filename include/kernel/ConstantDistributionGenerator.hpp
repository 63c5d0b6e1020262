#pragma once
// ConstantDistributionGenerator: the "distribution" of one fixed value, built by the factory
// (DistributionGenerator::createInstance) for DIST_CONSTANT and for any unknown type. Owns its
// value; borrows the seed generator it never draws from (may be null). Has no state to save.
//
// Draw and mean: the value, clamped to 0 when the non-negative switch is on and it is negative.

#include "DistributionGenerator.hpp"

class ConstantDistributionGenerator : public DistributionGenerator {
public:
  ConstantDistributionGenerator(SeedGenerator* seeds, double value);

  // clamp(value); advances no stream.
  double operator()() override;
  // clamp(value).
  double mean() const override;
  // True when the record's type is DIST_CONSTANT and its constant equals the value exactly.
  bool operator==(DistGenParamType const& record) const override;
  // Type DIST_CONSTANT and the constant value (the other fields at their initial values).
  DistGenParamType getParam() const override;

protected:
  DistributionGenerator* copy_on(SeedGenerator* seeds) const override;

private:
  double _value;
};
