#pragma once
// DistributionGenerator: the abstract base of the generators that turn the integer stream of the
// simulation's SeedGenerator into real values: constant, uniform, normal and lognormal draws.
// Also holds DistGenParamType, the parameter record from which the factory builds a generator.
//
// Every generator borrows the simulation's one SeedGenerator (never owned, never deleted), so
// every draw anywhere advances the same stream, in the callers' order. A generator compares
// itself with a parameter record (operator==, operator!=): its owner keeps it, with its pending
// normal value, while the record is unchanged, and replaces it when the record changes.
//
// Non-negative switch: off at construction; the owner sets _non_negative directly. When it is on,
// a negative draw or mean of the constant, uniform and normal generators reads 0 (clamp); the
// lognormal is never clamped (its values are positive).
//
// Saved state: only the normal generators (and the lognormal built on them) have any, the value
// that a pair of normal draws leaves pending. serialize(name, file) writes it as one keyword line
// (see GaussianDistributionGenerator.hpp); the other generators write nothing and answer false.
//
// The units of the draws are those of the record's values (metres for the aggradation and
// equilibrium-profile thicknesses, a plain factor for the channel scale).

#include <string>

#include "QvConstants.hpp"

class SeedGenerator;
class InDataFile;
class OutDataFile;

// The parameter record of a distribution (a plain value). Only the fields of its type are
// meaningful; the others may hold anything. Fields start at the shared initial values.
struct DistGenParamType {
  int type = DIST_CONSTANT;                    // a DistType value
  double constant = QV_INIT_CONST;             // constant value
  double min = QV_INIT_MIN;                    // uniform minimum
  double max = QV_INIT_MAX;                    // uniform maximum
  double norm_mean = QV_INIT_NORM_MEAN;        // normal mean
  double norm_stdev = QV_INIT_NORM_STDEV;      // normal standard deviation
  double lognorm_mean = QV_INIT_LOGNORM_MEAN;  // mean of the lognormal values themselves
  double lognorm_stdev = QV_INIT_LOGNORM_STDEV;  // standard deviation of the lognormal values
};

class DistributionGenerator {
public:
  // seeds: borrowed; may be null only for a generator that never draws (constant).
  explicit DistributionGenerator(SeedGenerator* seeds);
  virtual ~DistributionGenerator() = default;

  // One draw; the base returns 0.
  virtual double operator()();
  // Mean of the distribution; the base returns 0.
  virtual double mean() const;
  // True when this generator is what createInstance builds from record (exact comparisons of
  // doubles); the base answers false.
  virtual bool operator==(DistGenParamType const& record) const;
  // The negation of operator==, for every generator (so the base answers true).
  virtual bool operator!=(DistGenParamType const& record) const;
  // Writes the generator's state under keywords beginning with name; true when written. The
  // base has no state: writes nothing, false.
  virtual bool serialize(std::string const& name, OutDataFile& file) const;
  // Reads what serialize wrote under name; true when read. The base reads nothing: false.
  virtual bool deserialize(std::string const& name, InDataFile& file);
  // The parameter record of this generator.
  virtual DistGenParamType getParam() const = 0;
  // A new generator owned by the caller, equal to this one in distribution (the same stored
  // parameters, not a round trip through a record), non-negative switch and pending normal value,
  // drawing from seeds (the seed generator of the simulation that owns the copy): with the same
  // stream it draws what this one draws. Draws nothing.
  DistributionGenerator* clone(SeedGenerator* seeds) const;

  // A new generator owned by the caller, non-negative switch off, drawing from seeds, by the
  // record's type: DIST_LOGNORMAL: a LognormalDistributionGenerator of the (μ, σ) that
  // Lognormal_Z_to_Y gives for the record's lognormal mean and standard deviation; DIST_NORMAL:
  // GaussianDistributionGenerator(normal mean, normal standard deviation); DIST_UNIFORM:
  // UniformDistributionGenerator(minimum, maximum); any other type: a constant generator of the
  // constant value. Draws nothing.
  static DistributionGenerator* createInstance(SeedGenerator* seeds,
                                               DistGenParamType const& record);
  // createInstance(seeds, other->getParam()): the same distribution with fresh internal state (no
  // pending value, switch off; clone keeps both). other must not be null (invariant failure
  // otherwise).
  static DistributionGenerator* createInstance(SeedGenerator* seeds,
                                               DistributionGenerator const* other);

  // Parameters (μ, σ) of the underlying normal of lognormal values of mean m and standard
  // deviation s: when m > 0, v = ln(s² / m² + 1), μ = −0.5 v + ln m, σ = √v; otherwise (m ≤ 0 or
  // NaN) μ = σ = 0, whose generator always draws exactly 1.
  static void Lognormal_Z_to_Y(double mean, double stdev, double& mu, double& sigma);

  // Non-negative switch (see above), set directly by the owner.
  bool _non_negative;

protected:
  // The generator of clone before its switch is set: the same distribution and internal state on
  // seeds.
  virtual DistributionGenerator* copy_on(SeedGenerator* seeds) const = 0;
  // 0 when the switch is on and x is negative; otherwise x.
  double clamp(double x) const { return _non_negative && x < 0.0 ? 0.0 : x; }

  SeedGenerator* _seeds;  // borrowed
};
