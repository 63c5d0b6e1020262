/*
 * Each draw is the seed generator's next value as a double, unscaled; the generator must be
 * non-null by then.
 */
#include "RandomDistributionGenerator.hpp"

#include "Invariant.hpp"
#include "SeedGenerator.hpp"

RandomDistributionGenerator::RandomDistributionGenerator(SeedGenerator* seeds)
  : DistributionGenerator(seeds)
{
}

double RandomDistributionGenerator::operator()()
{
  QV_ASSERT_IN(_seeds != nullptr, "src/kernel/RandomDistributionGenerator.cpp");
  return static_cast<double>(_seeds->get_next());
}
