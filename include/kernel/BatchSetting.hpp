#pragma once
// Setters shared by the readers of a batch file's sections: most settings come with a flag that
// says the batch asks for them (an export, an input, an inference), and a key line that is taken
// sets both. A number that does not fit an integer setting leaves both unchanged, so that the
// reader can report the line as a bad value.

#include "QvMath.hpp"

// setting := value; true.
template <class T, class U>
bool set_setting(T& setting, U const& value)
{
  setting = value;
  return true;
}

// setting := value and flag := true; true.
template <class T, class U>
bool set_flagged(T& setting, U const& value, bool& flag)
{
  setting = value;
  flag = true;
  return true;
}

// setting := x truncated toward zero and flag := true when that is an int; false otherwise, both
// unchanged.
inline bool set_int_flagged(int& setting, double x, bool& flag)
{
  if (!qv_truncate_to_int(x, setting)) return false;
  flag = true;
  return true;
}
