// Notation:
//   r          the stream's next integer, 1 to m − 1
//   m          SeedGenerator::_modulus, 2147483647
//   [a, b]     the bounds _min, _max; range b − a
#include "UniformDistributionGenerator.hpp"

#include <utility>

#include "Invariant.hpp"
#include "SeedGenerator.hpp"

UniformDistributionGenerator::UniformDistributionGenerator(SeedGenerator* seeds)
  : UniformDistributionGenerator(seeds, 0.0, 1.0)
{
}

UniformDistributionGenerator::UniformDistributionGenerator(SeedGenerator* seeds, double min,
                                                           double max)
  : RandomDistributionGenerator(seeds), _min(min), _max(max), _range(0.0)
{
  if (_min > _max) std::swap(_min, _max);
  _range = _max - _min;
}

UniformDistributionGenerator::UniformDistributionGenerator(
    SeedGenerator* seeds, UniformDistributionGenerator const& other)
  : RandomDistributionGenerator(seeds), _min(other._min), _max(other._max), _range(other._range)
{
}

double UniformDistributionGenerator::operator()()
{
  // value = (r × (b − a)) / m + a, in this order: the order is part of the stream's contract.
  const double raw = RandomDistributionGenerator::operator()();
  const double value = (raw * _range) / static_cast<double>(SeedGenerator::_modulus) + _min;
  QV_ASSERT_AT(value >= _min && value <= _max, "value >= _min && value <= _max",
               "src/kernel/UniformDistributionGenerator.cpp", 44);
  return clamp(value);
}

double UniformDistributionGenerator::mean() const { return clamp((_max + _min) * 0.5); }

bool UniformDistributionGenerator::operator==(DistGenParamType const& record) const
{
  return record.type == DIST_UNIFORM && record.min == _min && record.max == _max;
}

DistGenParamType UniformDistributionGenerator::getParam() const
{
  DistGenParamType record;
  record.type = DIST_UNIFORM;
  record.min = _min;
  record.max = _max;
  return record;
}

DistributionGenerator* UniformDistributionGenerator::copy_on(SeedGenerator* seeds) const
{
  return new UniformDistributionGenerator(seeds, *this);
}
