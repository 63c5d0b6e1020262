// Notation:
//   m, s   mean and standard deviation of lognormal values Y = exp(Z)
//   μ, σ   mean and standard deviation of the underlying normal Z
//   v      σ², the variance of Z
#include "DistributionGenerator.hpp"

#include <cmath>

#include "ConstantDistributionGenerator.hpp"
#include "GaussianDistributionGenerator.hpp"
#include "Invariant.hpp"
#include "LognormalDistributionGenerator.hpp"
#include "UniformDistributionGenerator.hpp"

DistributionGenerator::DistributionGenerator(SeedGenerator* seeds)
  : _non_negative(false), _seeds(seeds)
{
}

double DistributionGenerator::operator()() { return 0.0; }

double DistributionGenerator::mean() const { return 0.0; }

bool DistributionGenerator::operator==(DistGenParamType const&) const { return false; }

bool DistributionGenerator::operator!=(DistGenParamType const& record) const
{
  return !(*this == record);
}

bool DistributionGenerator::serialize(std::string const&, OutDataFile&) const { return false; }

bool DistributionGenerator::deserialize(std::string const&, InDataFile&) { return false; }

DistributionGenerator* DistributionGenerator::createInstance(SeedGenerator* seeds,
                                                             DistGenParamType const& record)
{
  switch (record.type) {
    case DIST_LOGNORMAL: {
      double mu = 0.0;
      double sigma = 0.0;
      Lognormal_Z_to_Y(record.lognorm_mean, record.lognorm_stdev, mu, sigma);
      return new LognormalDistributionGenerator(seeds, mu, sigma);
    }
    case DIST_NORMAL:
      return new GaussianDistributionGenerator(seeds, record.norm_mean, record.norm_stdev);
    case DIST_UNIFORM:
      return new UniformDistributionGenerator(seeds, record.min, record.max);
    default:  // DIST_CONSTANT and any unknown type
      return new ConstantDistributionGenerator(seeds, record.constant);
  }
}

DistributionGenerator* DistributionGenerator::clone(SeedGenerator* seeds) const
{
  DistributionGenerator* copy = copy_on(seeds);
  copy->_non_negative = _non_negative;
  return copy;
}

DistributionGenerator* DistributionGenerator::createInstance(SeedGenerator* seeds,
                                                             DistributionGenerator const* other)
{
  QV_ASSERT_IN(other != nullptr, "src/kernel/DistributionGenerator.cpp");
  return createInstance(seeds, other->getParam());
}

void DistributionGenerator::Lognormal_Z_to_Y(double mean, double stdev, double& mu,
                                             double& sigma)
{
  // Moments of the lognormal law: m = exp(μ + v/2) and s² = (exp(v) − 1) m², hence
  //   v = ln(s²/m² + 1),  μ = ln m − v/2,  σ = √v.
  if (mean > 0.0) {
    const double v = std::log((stdev * stdev) / (mean * mean) + 1.0);
    mu = v * (-0.5) + std::log(mean);
    sigma = std::sqrt(v);
  } else {
    // No lognormal law has a mean of 0 or less: the degenerate law exp(0) = 1.
    mu = 0.0;
    sigma = 0.0;
  }
}
