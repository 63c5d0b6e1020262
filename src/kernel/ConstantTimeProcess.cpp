/*
 * A time process of fixed period, which serves as both the next step and the mean interval.
 */
#include "ConstantTimeProcess.hpp"

ConstantTimeProcess::ConstantTimeProcess(QV_age const& age, QV_age const& period)
  : DiscreteTimeProcess(age), _period(period)
{
}

QV_age ConstantTimeProcess::next() { return _period; }

QV_age ConstantTimeProcess::mean_interval() const { return _period; }

bool ConstantTimeProcess::operator==(TimeProcessParamType const& record) const
{
  if (record.type == FREQ_PERIODIC)
    return record.period >= 0 && QV_age(record.period) == _period;
  // A zero period also matches FREQ_NEVER, although getParam writes it as FREQ_PERIODIC with
  // period 0.
  return record.type == FREQ_NEVER && _period == 0;
}

TimeProcess* ConstantTimeProcess::clone(SeedGenerator*) const
{
  // The seed generator is ignored, since a fixed period needs no draw.
  auto* copy = new ConstantTimeProcess(0, _period);
  copy->take_schedule(*this);
  return copy;
}

TimeProcessParamType ConstantTimeProcess::getParam() const
{
  TimeProcessParamType record;
  record.type = FREQ_PERIODIC;
  record.period = static_cast<int>(_period);
  return record;
}
