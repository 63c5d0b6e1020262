#pragma once
// LognormalDistributionGenerator: lognormal draws exp(Z), Z a normal draw of (μ, σ) made by the
// GaussianDistributionGenerator it derives from (same pairs, same pending value, same saved line).
// Owns nothing more than its base; borrows the seed generator.
//
// Quantities: μ any real, σ ≥ 0 (the mean and standard deviation of Z, not of the values); the
// values are positive, in the units of the record's lognormal mean. The factory derives (μ, σ)
// from the mean and standard deviation of the values (DistributionGenerator::Lognormal_Z_to_Y);
// a record whose mean is 0 or less gives μ = σ = 0, and every draw is exactly 1. Draws are never
// clamped by the non-negative switch.

#include "GaussianDistributionGenerator.hpp"

class LognormalDistributionGenerator : public GaussianDistributionGenerator {
public:
  // A normal generator of (mu, |sigma|), drawn through the exponential.
  LognormalDistributionGenerator(SeedGenerator* seeds, double mu, double sigma);

  // exp(Z), not clamped.
  double operator()() override;
  // Mean of the values: exp(μ) × exp(0.5 × σ²).
  double mean() const override;
  // True when the record's type is DIST_LOGNORMAL and Lognormal_Z_to_Y of its lognormal mean and
  // standard deviation gives exactly (μ, σ).
  bool operator==(DistGenParamType const& record) const override;
  // Type DIST_LOGNORMAL, lognormal mean mean() and standard deviation standard_deviation().
  DistGenParamType getParam() const override;

  // Standard deviation of the values: √((a − 1) × (exp(2μ) × a)) with a = exp(σ²).
  double standard_deviation() const;

protected:
  DistributionGenerator* copy_on(SeedGenerator* seeds) const override;
};
