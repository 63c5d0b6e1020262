#pragma once
// TimeProcess: the abstract event clock. Asked iteration by iteration (occurs(age)), it tells
// whether a recurring event (an equilibrium-profile rise, an aggradation event, a local or
// regional avulsion, a statistics dump) happens at that age. Also holds TimeProcessParamType, the
// parameter record from which the factory builds a clock.
//
// No data of its own. A clock compares itself with a parameter record (operator==, operator!=):
// its owner keeps it, with its schedule, while the record is unchanged and replaces it when the
// record changes. Ages and intervals are iteration counts (QV_age, one iteration is one year).
//
// Implementations: DiscreteTimeProcess (schedule, save and restore), ConstantTimeProcess
// (periodic, or never with period 0), PoissonTimeProcess (random intervals from the simulation's
// seed generator).

#include <string>

#include "QvConstants.hpp"

class SeedGenerator;
class InDataFile;
class OutDataFile;

// The parameter record of a clock (a plain value). Only the field of its type is meaningful.
// Fields start at the shared initial values.
struct TimeProcessParamType {
  int type = FREQ_NEVER;                    // a FreqType value
  int period = QV_INIT_PERIOD_VAL;          // period (iterations)
  int poisson_mean = QV_INIT_POISSON_VAL;   // Poisson mean interval (iterations)
};

class TimeProcess {
public:
  virtual ~TimeProcess() = default;

  // Interval to the next event (iterations); the base answers 0.
  virtual QV_age next();
  // True when the event happens at age; advances the schedule.
  virtual bool occurs(QV_age age) = 0;
  // Restarts the schedule at age.
  virtual void reset(QV_age age) = 0;
  // The period, or the Poisson mean interval (iterations); the base answers 0.
  virtual QV_age mean_interval() const;
  // True when this clock is what createInstance builds from record; the base answers false.
  virtual bool operator==(TimeProcessParamType const& record) const;
  // The negation of operator==, for every clock (so the base answers true).
  virtual bool operator!=(TimeProcessParamType const& record) const;
  // Writes the schedule under keywords beginning with name; true when written.
  virtual bool serialize(std::string const& name, OutDataFile& file) const = 0;
  // Reads the schedule written under name; true when both keywords were read.
  virtual bool deserialize(std::string const& name, InDataFile& file) = 0;
  // The parameter record of this clock.
  virtual TimeProcessParamType getParam() const = 0;
  // A new clock owned by the caller, equal to this one in parameters and schedule (next event age
  // and whether its interval is still to be drawn), drawing from seeds (the seed generator of the
  // simulation that owns the copy): asked at the same ages with the same stream, it fires as this
  // one does. Draws nothing.
  virtual TimeProcess* clone(SeedGenerator* seeds) const = 0;

  // A new clock owned by the caller, starting at age with its first interval still to be drawn
  // (nothing is drawn here), by the record's type: FREQ_POISSON: a PoissonTimeProcess of the
  // record's Poisson mean interval drawing from seeds; FREQ_PERIODIC: a ConstantTimeProcess of the
  // record's period; any other type (FREQ_NEVER included): a ConstantTimeProcess of period 0,
  // which never fires. A negative period or Poisson mean is taken as 0 (a clock that never
  // fires).
  static TimeProcess* createInstance(SeedGenerator* seeds, TimeProcessParamType const& record,
                                     QV_age age);
  // createInstance(seeds, other->getParam(), age): the same parameters with a fresh schedule
  // (clone keeps the schedule). other must not be null (invariant failure otherwise).
  static TimeProcess* createInstance(SeedGenerator* seeds, TimeProcess const* other, QV_age age);
};
