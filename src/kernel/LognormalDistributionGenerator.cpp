// Notation:
//   Z        normal value of mean μ and standard deviation σ (the base's _mean and _stdev)
//   Y        the lognormal value exp(Z)
//   a        exp(σ²)
#include "LognormalDistributionGenerator.hpp"

#include <cmath>

LognormalDistributionGenerator::LognormalDistributionGenerator(SeedGenerator* seeds, double mu,
                                                               double sigma)
  : GaussianDistributionGenerator(seeds, mu, sigma)
{
}

double LognormalDistributionGenerator::operator()() { return std::exp(normal()); }

double LognormalDistributionGenerator::mean() const
{
  // E[Y] = exp(μ + σ²/2), written as the product exp(μ) × exp(σ²/2).
  return std::exp(_mean) * std::exp(0.5 * _stdev * _stdev);
}

double LognormalDistributionGenerator::standard_deviation() const
{
  // Var[Y] = (exp(σ²) − 1) exp(2μ + σ²) = (a − 1) × (exp(2μ) × a).
  const double a = std::exp(_stdev * _stdev);
  return std::sqrt((a - 1.0) * (std::exp(2.0 * _mean) * a));
}

bool LognormalDistributionGenerator::operator==(DistGenParamType const& record) const
{
  if (record.type != DIST_LOGNORMAL) return false;
  double mu = 0.0;
  double sigma = 0.0;
  Lognormal_Z_to_Y(record.lognorm_mean, record.lognorm_stdev, mu, sigma);
  return mu == _mean && sigma == _stdev;
}

DistGenParamType LognormalDistributionGenerator::getParam() const
{
  DistGenParamType record;
  record.type = DIST_LOGNORMAL;
  record.lognorm_mean = mean();
  record.lognorm_stdev = standard_deviation();
  return record;
}

DistributionGenerator* LognormalDistributionGenerator::copy_on(SeedGenerator* seeds) const
{
  // (μ, σ) as stored: a round trip through the lognormal mean and deviation of a record could
  // change their last bits.
  auto* copy = new LognormalDistributionGenerator(seeds, _mean, _stdev);
  copy->take_pending(*this);
  return copy;
}
