#include "DiscreteTimeProcess.hpp"

#include <limits>

#include "InDataFile.hpp"
#include "OutDataFile.hpp"

namespace {
const std::string suffix_init = "_INIT";
const std::string suffix_next = "_NEXT";

// age + interval, held at the largest age instead of wrapping around to an age long past.
QV_age later(QV_age age, QV_age interval)
{
  constexpr QV_age largest = std::numeric_limits<QV_age>::max();
  return interval > largest - age ? largest : age + interval;
}
}  // namespace

DiscreteTimeProcess::DiscreteTimeProcess(QV_age const& age) : _next_age(age), _pending(true)
{
}

bool DiscreteTimeProcess::occurs(QV_age age)
{
  if (_pending) {
    _next_age = later(_next_age, next());
    _pending = false;
  }
  // Past its event, a clock with real intervals catches up at once. A never-clock (interval 0)
  // would otherwise fire at every later age, since its next event is always "now".
  const bool due = age == _next_age || (age > _next_age && mean_interval() > 0);
  if (!due) return false;
  _next_age = later(age, next());
  return true;
}

void DiscreteTimeProcess::reset(QV_age age)
{
  _next_age = age;
  _pending = true;
}

void DiscreteTimeProcess::take_schedule(DiscreteTimeProcess const& other)
{
  _next_age = other._next_age;
  _pending = other._pending;
}

bool DiscreteTimeProcess::serialize(std::string const& name, OutDataFile& file) const
{
  if (!file.good()) return false;
  file.key_value(name + suffix_init, _pending ? 1 : 0);
  file.key_value(name + suffix_next, _next_age);
  return true;
}

bool DiscreteTimeProcess::deserialize(std::string const& name, InDataFile& file)
{
  file.rewind();  // clears an end-of-file state left by an earlier read of the last line
  if (!file.good()) return false;
  int init = 0;
  const bool init_read = file.get_key_value(name + suffix_init, init);
  bool next_read = false;
  if (init_read) next_read = file.get_key_value(name + suffix_next, _next_age);
  _pending = init != 0;
  return init_read && next_read;
}
