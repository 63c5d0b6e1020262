#pragma once
// ConstantTimeProcess: the periodic event clock, and with period 0 the clock that never fires
// (FREQ_NEVER). Owns its period and, through DiscreteTimeProcess, its schedule; draws nothing.
//
// Period (iterations, ≥ 0): built at age A and asked at every age, the clock fires at A + period,
// A + 2 period, ...; a late clock fires at the first age it is asked and counts the period from
// there. With period 0 the only event is the start age A: asked at later ages only, it never
// fires.

#include "DiscreteTimeProcess.hpp"

class ConstantTimeProcess : public DiscreteTimeProcess {
public:
  // Pending from age, with the given period.
  ConstantTimeProcess(QV_age const& age, QV_age const& period);

  // The period.
  QV_age next() override;
  // The period.
  QV_age mean_interval() const override;
  // True for a FREQ_PERIODIC record of the same period, and for a FREQ_NEVER record when the
  // period is 0.
  bool operator==(TimeProcessParamType const& record) const override;
  // Type FREQ_PERIODIC and the period (a never-clock reports period 0, which builds the same
  // clock).
  TimeProcessParamType getParam() const override;
  // The same period and schedule; seeds is not used (nothing is drawn).
  TimeProcess* clone(SeedGenerator* seeds) const override;

private:
  QV_age _period;
};
