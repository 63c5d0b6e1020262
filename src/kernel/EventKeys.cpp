/*
 * Gathers the parameters of an event into plain records, one for its clock and one for its
 * distribution law. The caller's key set names the parameters to read, so neither function holds a
 * parameter name.
 */
#include "EventKeys.hpp"

#include "iParameters.hpp"

TimeProcessParamType clock_record(iParameters const& params, ClockKeys const& keys)
{
  TimeProcessParamType record;
  record.type = params.getParamInt(keys.freq);
  record.period = params.getParamInt(keys.period);
  record.poisson_mean = params.getParamInt(keys.poisson);
  return record;
}

// Each law's parameters are read whatever the type selects.
DistGenParamType law_record(iParameters const& params, LawKeys const& keys)
{
  DistGenParamType record;
  record.type = params.getParamInt(keys.dist);
  record.constant = params.getParamDouble(keys.constant);
  record.min = params.getParamDouble(keys.min);
  record.max = params.getParamDouble(keys.max);
  record.norm_mean = params.getParamDouble(keys.norm_mean);
  record.norm_stdev = params.getParamDouble(keys.norm_stdev);
  record.lognorm_mean = params.getParamDouble(keys.lognorm_mean);
  record.lognorm_stdev = params.getParamDouble(keys.lognorm_stdev);
  return record;
}
