// Notation:
//   U   a uniform draw on ]0, 1[
//   m   the mean interval (iterations, ≥ 1)
//   x   the interval before rounding
#include "PoissonTimeProcess.hpp"

#include <cmath>
#include <limits>

#include "QvMath.hpp"

PoissonTimeProcess::PoissonTimeProcess(SeedGenerator* seeds, QV_age const& age, QV_age const& mean)
  : DiscreteTimeProcess(age), _mean(mean), _uniform(seeds)
{
}

QV_age PoissonTimeProcess::interval(double u, QV_age mean)
{
  if (mean == 0) return 0;  // the never-clock
  // Inverse transform of an exponential law of mean m − 0.5, shifted by 0.5:
  //   x = 0.5 − ln U × (m − 0.5).
  // U ≤ 1 gives x ≥ 0.5, which rounds to at least 1; the rounded mean is about m.
  const double x = 0.5 - std::log(u) * (static_cast<double>(mean) - 0.5);
  constexpr QV_age largest = std::numeric_limits<QV_age>::max();
  if (std::isnan(x) || x >= static_cast<double>(largest)) return largest;  // U = 0, broken stream
  if (x < 0.5) return 1;  // U above 1: never from a uniform generator on [0, 1]
  return static_cast<QV_age>(qv_round(x));
}

QV_age PoissonTimeProcess::next()
{
  if (_mean == 0) return 0;  // a clock that never fires draws nothing
  return interval(_uniform(), _mean);
}

QV_age PoissonTimeProcess::mean_interval() const { return _mean; }

bool PoissonTimeProcess::operator==(TimeProcessParamType const& record) const
{
  if (record.type == FREQ_POISSON)
    return record.poisson_mean >= 0 && QV_age(record.poisson_mean) == _mean;
  return record.type == FREQ_NEVER && _mean == 0;
}

TimeProcess* PoissonTimeProcess::clone(SeedGenerator* seeds) const
{
  auto* copy = new PoissonTimeProcess(seeds, 0, _mean);
  copy->take_schedule(*this);
  return copy;
}

TimeProcessParamType PoissonTimeProcess::getParam() const
{
  TimeProcessParamType record;
  record.type = FREQ_POISSON;
  record.poisson_mean = static_cast<int>(_mean);
  return record;
}
