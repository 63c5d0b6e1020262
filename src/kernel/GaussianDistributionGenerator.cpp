// Notation:
//   U1, U2   two successive uniform draws on ]0, 1[
//   ρ        radius √(−2 ln U1)
//   θ        angle 2π U2, with 2π = QV_2PI
//   μ, sd    mean and standard deviation of the normal law
#include "GaussianDistributionGenerator.hpp"

#include <cmath>

#include "InDataFile.hpp"
#include "OutDataFile.hpp"
#include "RealParse.hpp"

GaussianDistributionGenerator::GaussianDistributionGenerator(SeedGenerator* seeds, double mean,
                                                             double stdev)
  : RandomDistributionGenerator(seeds), _mean(mean), _stdev(std::fabs(stdev)),
    _pending_value(0.0), _pending(false), _uniform(seeds)
{
}

double GaussianDistributionGenerator::normal()
{
  if (_pending) {
    _pending = false;
    return _pending_value;
  }
  // Box–Muller: for independent uniforms U1, U2, ρ cos θ and ρ sin θ are two independent
  // standard normal values. U1 is drawn before U2; the cosine value is returned first.
  const double radius = std::sqrt(-2.0 * std::log(_uniform()));
  const double angle = _uniform() * _2pi;
  const double scale = _stdev * radius;
  _pending_value = std::sin(angle) * scale + _mean;
  _pending = true;
  return std::cos(angle) * scale + _mean;
}

double GaussianDistributionGenerator::operator()() { return clamp(normal()); }

double GaussianDistributionGenerator::mean() const { return clamp(_mean); }

bool GaussianDistributionGenerator::operator==(DistGenParamType const& record) const
{
  return record.type == DIST_NORMAL && record.norm_mean == _mean && record.norm_stdev == _stdev;
}

DistGenParamType GaussianDistributionGenerator::getParam() const
{
  DistGenParamType record;
  record.type = DIST_NORMAL;
  record.norm_mean = _mean;
  record.norm_stdev = _stdev;
  return record;
}

bool GaussianDistributionGenerator::serialize(std::string const& name, OutDataFile& file) const
{
  if (!file.good()) return false;
  const std::string key = name + _pending_suffix;
  if (_pending) file.key_value(key, _pending_value);  // exact real text
  else file.key_value(key, std::string());
  return true;
}

bool GaussianDistributionGenerator::deserialize(std::string const& name, InDataFile& file)
{
  const std::string key = name + _pending_suffix;
  std::string text;
  file.rewind();  // clears an end-of-file state left by an earlier read of the last line
  if (!file.good() || !file.seek_keyword(key, text)) return false;
  if (text.empty()) {
    _pending = false;
    return true;
  }
  // the value was written as exact real text: read all of it, or refuse it
  if (!parse_real(text, _pending_value)) return false;
  _pending = true;
  return true;
}

DistributionGenerator* GaussianDistributionGenerator::copy_on(SeedGenerator* seeds) const
{
  auto* copy = new GaussianDistributionGenerator(seeds, _mean, _stdev);
  copy->take_pending(*this);
  return copy;
}
