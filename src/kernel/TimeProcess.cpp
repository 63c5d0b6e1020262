/*
 * Gives the default answers of a time process (intervals of 0, equal to no record) and chooses the
 * concrete process that a parameter record asks for.
 */
#include "TimeProcess.hpp"

#include "ConstantTimeProcess.hpp"
#include "Invariant.hpp"
#include "PoissonTimeProcess.hpp"

QV_age TimeProcess::next() { return 0; }

QV_age TimeProcess::mean_interval() const { return 0; }

bool TimeProcess::operator==(TimeProcessParamType const&) const { return false; }

bool TimeProcess::operator!=(TimeProcessParamType const& record) const
{
  return !(*this == record);
}

TimeProcess* TimeProcess::createInstance(SeedGenerator* seeds, TimeProcessParamType const& record,
                                         QV_age age)
{
  // A mean or period of 0 or less reaches the process as 0: -5 gives 0. The caller receives a new
  // object.
  switch (record.type) {
    case FREQ_POISSON:
      return new PoissonTimeProcess(seeds, age,
                                    record.poisson_mean > 0 ? QV_age(record.poisson_mean) : 0);
    case FREQ_PERIODIC:
      return new ConstantTimeProcess(age, record.period > 0 ? QV_age(record.period) : 0);
    default:  // FREQ_NEVER and any unknown type
      return new ConstantTimeProcess(age, 0);
  }
}

TimeProcess* TimeProcess::createInstance(SeedGenerator* seeds, TimeProcess const* other,
                                         QV_age age)
{
  QV_ASSERT_IN(other != nullptr, "src/kernel/TimeProcess.cpp");
  // Only the parameters of other are carried over; the age and seeds come from the caller.
  return createInstance(seeds, other->getParam(), age);
}
