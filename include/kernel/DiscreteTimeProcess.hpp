#pragma once
// DiscreteTimeProcess: the schedule shared by the event clocks: the age of the next event and
// whether the interval to it is still to be drawn (pending). Owns both; subclasses give the
// intervals (next()).
//
// A clock built or reset at age A is pending: its first occurs call adds the first interval to A.
// occurs(age) then fires when age is the scheduled age, and also when age is past it: a clock
// that was not asked at its event (a step of the loop that skips it, a clock kept across
// sequences) fires once at the first age it is asked after the event and schedules the next
// event from that age, so it is never left behind. A clock whose interval is 0 (the never-clock)
// has its only event at its start age and fires only when asked at exactly that age.
//
// Saved schedule, two keyword lines: name + "_INIT" (int: 1 while the first interval is still to
// be drawn, else 0) and name + "_NEXT" (unsigned: the next event age, or the start age while
// pending). With name LAV, a clock pending from 1200 is LAV_INIT=1, LAV_NEXT=1200; after firing
// at 1200 with period 200 it is LAV_INIT=0, LAV_NEXT=1400.
//
// Ages are unsigned 32-bit iteration counts; a schedule beyond 4294967295 is held at 4294967295
// rather than wrapping around to an age long past. Nothing throws; serialize and deserialize answer by their result.

#include "TimeProcess.hpp"

class DiscreteTimeProcess : public TimeProcess {
public:
  // Next event age = age, pending.
  explicit DiscreteTimeProcess(QV_age const& age);

  // 1. When pending: next event age += next(), no longer pending.
  // 2. When age is the next event age, or past it for a clock of positive mean interval: next
  //    event age = age + next(); true.
  // 3. Otherwise false.
  bool occurs(QV_age age) override;
  // Next event age = age, pending.
  void reset(QV_age age) override;
  // Writes name + "_INIT" and name + "_NEXT" (see above). False, writing nothing, when the file
  // is not in a good state; true otherwise.
  bool serialize(std::string const& name, OutDataFile& file) const override;
  // False and no change when the file is not readable. Otherwise reads name + "_INIT" (absent:
  // 2147483647); when it was read, reads name + "_NEXT" into the next event age (absent:
  // 2147483647); pending = (the "_INIT" value is not 0), so an absent "_INIT" leaves the clock
  // pending from its current next event age. True when both were read.
  bool deserialize(std::string const& name, InDataFile& file) override;

protected:
  // Takes other's next event age and pending flag (for clone).
  void take_schedule(DiscreteTimeProcess const& other);

private:
  QV_age _next_age;  // age of the next event, or the start age while pending
  bool _pending;     // the interval to the next event is still to be drawn
};
