#pragma once
// GaussianDistributionGenerator: normal draws by the Box–Muller transform in its trigonometric
// form, from the simulation's one seed generator (borrowed; must not be null when drawing). Owns
// its mean, its standard deviation, a uniform generator on [0, 1] on the same seed generator, and
// the value pending from the last pair of draws.
//
// Draws come in pairs: the first of a pair takes two uniform draws U1 then U2 and returns
// cos(2π U2) × (sd × √(−2 ln U1)) + mean; the second takes none and returns the sine value of the
// same pair. 2π is QV_2PI (6.2831853), not a more precise value: the draws depend on it.
//
// Quantities (units of the mean): mean any real; standard deviation ≥ 0 (the absolute value of
// the one given). With the non-negative switch on, a negative draw or mean reads 0.
//
// Saved state: the pending value. serialize(name, file) writes the keyword line
// name + "_NORM_PENDING" with the pending value (exact real text), or with an empty value when
// none is pending; deserialize(name, file) reads it back, so that a restored generator continues
// exactly where the saved one was. A file without the line (written before it existed) leaves the
// generator as it is, with a false result; readers that do not know the line ignore it.

#include "RandomDistributionGenerator.hpp"
#include "UniformDistributionGenerator.hpp"

class GaussianDistributionGenerator : public RandomDistributionGenerator {
public:
  // 2π as the transform uses it (QV_2PI).
  static constexpr double _2pi = QV_2PI;
  // Suffix of the keyword of the pending value after the name given to serialize.
  static constexpr char _pending_suffix[] = "_NORM_PENDING";
  // Largest radius ρ a pair can draw: U1 is at least 1 / 2147483647 (the seed generator's
  // smallest draw over its modulus), so ρ = √(−2 ln U1) ≤ √(2 ln 2147483647) = √42.97513 =
  // 6.555542; every value (the pending one too) lies within max_radius × sd of the mean.
  static constexpr double max_radius = 6.5556;

  // Stores mean and |stdev|; no value pending; builds its uniform on [0, 1] on seeds.
  GaussianDistributionGenerator(SeedGenerator* seeds, double mean, double stdev);

  // One normal draw (see above), clamped.
  double operator()() override;
  // clamp(mean).
  double mean() const override;
  // True when the record's type is DIST_NORMAL and its normal mean and standard deviation equal
  // the stored ones exactly (a negative standard deviation therefore never compares equal).
  bool operator==(DistGenParamType const& record) const override;
  // Type DIST_NORMAL, normal mean and (stored) standard deviation.
  DistGenParamType getParam() const override;

  // Writes name + "_NORM_PENDING" (see above). False, writing nothing, when the file is not in a
  // good state; true otherwise.
  bool serialize(std::string const& name, OutDataFile& file) const override;
  // Reads name + "_NORM_PENDING": an empty value clears the pending value, a real becomes it;
  // true. False and no change when the file is not readable, the line is absent or its value is
  // not wholly one finite real (parse_real).
  bool deserialize(std::string const& name, InDataFile& file) override;

  // The stored standard deviation.
  double standard_deviation() const { return _stdev; }

  // Takes other's pending value (or its absence), so that the next draw is the one other would
  // give: a generator rebuilt for a duplicated simulation continues its source's pair. Mean,
  // standard deviation and seed generator stay this one's.
  void take_pending(GaussianDistributionGenerator const& other)
  {
    _pending_value = other._pending_value;
    _pending = other._pending;
  }

protected:
  DistributionGenerator* copy_on(SeedGenerator* seeds) const override;
  // One normal draw of (_mean, _stdev), not clamped: the pending value when there is one,
  // otherwise the cosine value of a new pair.
  double normal();

  double _mean;
  double _stdev;

private:
  // sin(angle) × (sd × radius) + mean of the last pair, computed with the cosine value so that
  // the second draw costs nothing and the pending state is one real.
  double _pending_value;
  bool _pending;
  UniformDistributionGenerator _uniform;  // on [0, 1], same seed generator
};
