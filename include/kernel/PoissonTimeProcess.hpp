#pragma once
// PoissonTimeProcess: the event clock whose intervals are drawn at random, an exponential law
// shifted so that every interval is at least 1 and its mean about the given mean interval. Owns
// its mean interval and a uniform generator on [0, 1] drawing from the simulation's seed
// generator (borrowed; must not be null when an interval is drawn). Each interval costs one draw
// of the shared stream, made at the occurs call that needs it. Two events of the clock never fall
// on the same age.
//
// Mean interval m (iterations): valid parameters give m ≥ 1. m = 0 (the aggradation clock of a
// simulation without aggradation) is a clock that never fires, like a periodic clock of period 0:
// its intervals are 0 and it draws nothing. (The interval formula below would give intervals of 0
// or less for m < 0.5, several events at one age.)

#include "DiscreteTimeProcess.hpp"
#include "UniformDistributionGenerator.hpp"

class PoissonTimeProcess : public DiscreteTimeProcess {
public:
  // Pending from age, with the mean interval mean, drawing from seeds.
  PoissonTimeProcess(SeedGenerator* seeds, QV_age const& age, QV_age const& mean);

  // A drawn interval, interval(U, mean) for one uniform draw U; 0 without a draw when the mean
  // interval is 0.
  QV_age next() override;
  // The mean interval.
  QV_age mean_interval() const override;
  // True for a FREQ_POISSON record of the same mean interval, and for a FREQ_NEVER record when
  // the mean interval is 0.
  bool operator==(TimeProcessParamType const& record) const override;
  // Type FREQ_POISSON and the mean interval.
  TimeProcessParamType getParam() const override;
  // The same mean interval and schedule, drawing its next intervals from seeds.
  TimeProcess* clone(SeedGenerator* seeds) const override;

  // The interval for a uniform value u in ]0, 1[ and a mean interval m ≥ 1: x = 0.5 − ln(u) × (m
  // − 0.5), rounded half away from zero; u = 0.5 and m = 100 give 69 (x = 69.468...). x is kept
  // within [0.5, 4294967295]: u = 0 (or a NaN) gives 4294967295. m = 0 gives 0.
  static QV_age interval(double u, QV_age mean);

private:
  QV_age _mean;
  UniformDistributionGenerator _uniform;  // on [0, 1]
};
