#pragma once
// UserClass: one user facies class, which maps a well attribute that is not one of the system's
// facies onto a facies, with a name and a display colour. A discrete class stands for one
// attribute text; a continuous class for an interval of attribute values ]min, max].
//
// A plain record: owns its fields (copied by value), borrows nothing; the list of classes
// (UserClassList) reads and sets them directly. Fields, in order:
//   _name         class name (any text);
//   _color        display colour (r, g, b in [0, 1]; default black);
//   _facies       facies id the class stands for (0 to 13; 0, the default, is undefined);
//   _first_flag   stored and copied, read by nothing (default false);
//   _index        ordering index, 0 for the first class of a list; −1 (the default) when unset;
//   _attribute    attribute text of a discrete class (default empty);
//   _min          lower limit of the interval, excluded; 1e30 (the default) when undefined;
//   _max          upper limit of the interval, included; 1e30 (the default) when undefined;
//   _second_flag  stored and copied, read by nothing (default false).
// Nothing is checked and nothing fails.

#include <cstdint>
#include <string>

#include "QuorColor.hpp"
#include "QvConstants.hpp"

class UserClass {
public:
  // The first key character is first_key_code + the low byte of the index, modulo 256: "A" for
  // index 0, so that keys sort in index order; an unset index (−1) gives code 64 ("@").
  static constexpr int first_key_code = 'A';

  // Empty name and attribute, black, undefined facies, index −1, limits undefined, flags false.
  UserClass() = default;
  // Stores the arguments in the order of the fields.
  UserClass(std::string const& name, QuorColor const& color, unsigned char facies,
            bool first_flag, std::int32_t index, std::string const& attribute, double min,
            double max, bool second_flag);
  UserClass(UserClass const&) = default;
  UserClass& operator=(UserClass const&) = default;
  virtual ~UserClass() = default;

  // True when both limits are defined and _min < x <= _max.
  bool is_in_interval(double x) const;
  // The key of the class in its list: the index character (see first_key_code), "_" and the
  // name; index 0 and the name Sand give "A_Sand".
  std::string key() const;

  std::string _name;
  QuorColor _color;
  unsigned char _facies = FACIES_UDF_ID;
  bool _first_flag = false;
  std::int32_t _index = -1;
  std::string _attribute;
  double _min = QV_UNKNOWN_REAL_VALUE;
  double _max = QV_UNKNOWN_REAL_VALUE;
  bool _second_flag = false;
};
