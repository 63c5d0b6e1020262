#pragma once
// RandomDistributionGenerator: the abstract base of the generators that draw from the seed
// generator (uniform, normal, lognormal). Borrows the simulation's SeedGenerator, which must not
// be null when a draw is made (invariant failure otherwise). Its own draw is the stream's next
// integer (1 to 2147483646) as a double; mean and comparisons are the base's.

#include "DistributionGenerator.hpp"

class RandomDistributionGenerator : public DistributionGenerator {
public:
  explicit RandomDistributionGenerator(SeedGenerator* seeds);

  // SeedGenerator::get_next() converted to double; advances the stream by one draw.
  double operator()() override;
};
