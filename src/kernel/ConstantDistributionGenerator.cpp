/*
 * A distribution that draws nothing at random: a draw and the mean both give the stored value
 * passed through clamp, while comparison, the parameter record and copies use it unclamped.
 */
#include "ConstantDistributionGenerator.hpp"

ConstantDistributionGenerator::ConstantDistributionGenerator(SeedGenerator* seeds, double value)
  : DistributionGenerator(seeds), _value(value)
{
}

double ConstantDistributionGenerator::operator()() { return clamp(_value); }

double ConstantDistributionGenerator::mean() const { return clamp(_value); }

bool ConstantDistributionGenerator::operator==(DistGenParamType const& record) const
{
  // Exact equality, without tolerance: 0.1 + 0.2 does not match a stored 0.3.
  return record.type == DIST_CONSTANT && record.constant == _value;
}

DistGenParamType ConstantDistributionGenerator::getParam() const
{
  DistGenParamType record;
  record.type = DIST_CONSTANT;
  record.constant = _value;
  return record;
}

DistributionGenerator* ConstantDistributionGenerator::copy_on(SeedGenerator* seeds) const
{
  return new ConstantDistributionGenerator(seeds, _value);
}
