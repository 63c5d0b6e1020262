#pragma once
// UserClassList: the user facies classes (UserClass) that map a non-standard well attribute onto
// the system's facies: discrete attribute texts or continuous intervals of attribute values, each
// with the facies it stands for, a name and a colour. Loading a well relabels the samples of a
// core by it (Well::apply_user_class_list).
//
// Owns its classes (copies, in a map ordered by key: the key begins with the index character, so
// map order is index order), its type and its last error; borrows nothing. A new list is empty,
// of type UCT_UNDEFINED, with an empty error; copies are deep. MD_MAX_USER_CLASS (26, the key
// letters A to Z) is the largest number of classes a user is offered; the list does not check it.
//
// Positions (at, update, del, swap) count the classes in map order from 0. Values and limits are
// attribute values in the unit of the well log; an interval ]min, max] excludes min.
//
// Failures are reported by a false result with the reason in _last_error, which the owner reads
// directly (no tracer is used); a position out of range gives false or a default class. The one
// invariant failure: merging into a standard list that holds classes throws
// "_list.size() == 0 failed at [src/kernel/UserClassList.cpp, line: <n>]".

#include <map>
#include <string>

#include "QuorColormap.hpp"
#include "UserClass.hpp"

// How the classes describe the attribute: not yet known, the system's facies ids (no class
// needed), discrete attribute texts, continuous attribute values. A fixed int type: a type set
// from outside may hold any number, which type_string() answers as "undefined".
enum UserClassType : int { UCT_UNDEFINED = 0, UCT_STANDARD = 1, UCT_DISCRETE = 2, UCT_CONTINUOUS = 3 };

class UserClassList {
public:
  // Two values closer than this (in the attribute's unit) are the same limit: the lowest limit
  // of a list, excluded by the interval test, still maps to the lowest class.
  static constexpr double limit_tolerance = 1e-6;

  // Whether some class has that name, or that attribute text.
  bool name_exists(std::string const& name) const;
  bool att_exists(std::string const& attribute) const;
  // A copy of the class at position i; a default class when i is outside 0 to size − 1.
  UserClass at(int i) const;
  // The number of classes.
  int size() const { return static_cast<int>(_list.size()); }

  // Continuous lists only, else 1e30: the smallest _min, from 1e30 (the first class in map order
  // among equals), its class copied to out when out is given and some class holds it.
  double minimum(UserClass* out = nullptr) const;
  // Continuous lists only, else 1e30: the largest _max, from −1e30 (so −1e30 for an empty list).
  double maximum(UserClass* out = nullptr) const;
  // Continuous lists only, else false: true when some class k named otherwise than c has c's
  // lower limit in [k._min, k._max[ or c's upper limit in ]k._min, k._max]. An interval that
  // strictly holds another is not caught here (check_consistency catches it from the held one).
  bool interval_overlaps(UserClass const& c) const;

  // Adds c under its key; false with _last_error replaced by the reason:
  //  - continuous list: "Interval limits must be defined as user class is deduced from
  //    continuous variable" (a limit is 1e30); "Interval ]<min>,<max>] overlaps with another
  //    existing user class";
  //  - discrete list: "Class for attribute value <attribute> already exists" (a defined limit
  //    first appends the warning "Interval limits will be ignored as user classes are discrete"
  //    to _last_error and adding goes on);
  //  - any list: an unset index (−1) becomes the number of classes; another index: "Index <i> of
  //    class <name> must be equal to <number of classes>"; "Class named <name> already exists".
  // Reals in the messages in the default stream format (6 significant digits).
  bool add(UserClass c);
  // Merges the classes of o (a list built from another well file); false with _last_error:
  //  - different types, a standard o holding classes, a continuous o of more than one class:
  //    "Well files are not homogeneous (mixing standard, discrete and continuous attribute
  //    description)";
  //  - undefined lists: "User class list is undefined.";
  //  - discrete: each class of o whose name and attribute are both new is added with an unset
  //    index (so numbered after the existing ones); others are skipped; a refused add stops;
  //  - continuous: this list's lowest class takes o's minimum as _min when it is lower, and its
  //    highest class o's maximum as _max when it is higher, so the list covers every well.
  bool merge(UserClassList const& o);
  // Replaces the class at position c._index by c (stored under c's own key); false when
  // c._index is outside 0 to size − 1.
  bool update(UserClass c);
  // Removes the class at position i; every later class moves down one index (and key); an emptied
  // list becomes standard. False when i is outside 0 to size − 1.
  bool del(int i);
  // Exchanges the classes at positions i and j (indices and keys); false unless both are in
  // 0 to size − 1.
  bool swap(int i, int j);
  // No class, undefined type, empty error.
  void clear();

  UserClassType type() const { return _type; }
  void type(UserClassType const& t) { _type = t; }
  // "standard", "discrete", "continuous", or "undefined" for any other type.
  std::string type_string() const;
  // Sets and returns the type named "continuous", "discrete" or "standard" (exact, case counts);
  // UCT_UNDEFINED for any other text.
  UserClassType type_string(std::string const& text);

  // The facies (name) of the first class with that attribute text; when none: the undefined
  // facies 0 (its label "Undefined").
  unsigned char get_facies(std::string const& attribute) const;
  std::string get_name(std::string const& attribute) const;
  // The facies (name) of the first class with _min < v <= _max; else of the class holding the
  // minimum when v lies within 1e-6 of it, else of the class holding the maximum likewise; else
  // the undefined facies 0 (its brief code "UDF").
  unsigned char get_facies(double v) const;
  std::string get_name(double v) const;
  // For the first class with that name: "<min> - <max>" in a continuous list (default stream
  // format), its attribute text otherwise; empty when no class has that name.
  std::string get_attribute(std::string const& name) const;

  // Checks the classes in map order; false at the first fault, with _last_error:
  //  "Interval <name> overlaps with another existing user class"; "Interval #<index> has no name
  //  or attribute value"; "Interval <name> has a wrong ordering index" (index other than the
  //  position); "Your classes must be ordered in decreasing grain size" (a defined facies id
  //  below an earlier one: ids run from coarse to fine).
  // A list that passes is accepted (true); a discrete or continuous one without a channelized
  // facies (ids 1, 2, 3, 9, 10) gets the warning "No channelized facies (CL, SP, PB or MP) is
  // mapped in user classes!" in _last_error, then one without a clay facies (ids 8, 11, 12, 13)
  // the warning "No clay facies (OB or WL) is mapped in user classes!" in its place.
  bool check_consistency();

  // One entry (name, colour) per class, in map order.
  QuorColormap get_colormap() const;

private:
  using Map = std::map<std::string, UserClass>;

  // The class at position i (i in 0 to size − 1).
  Map::iterator position(int i);
  Map::const_iterator position(int i) const;
  // Stores c under its key (replacing a class of that key).
  void store(UserClass const& c);
  // The first class in map order with the smallest _min (lowest) or the largest _max; null when
  // the list is not continuous or no class beats the start value (1e30, −1e30).
  UserClass const* extreme(bool lowest) const;
  // The class of v for get_facies and get_name; null when none.
  UserClass const* class_of(double v) const;
  // The first class with that attribute text; null when none.
  UserClass const* class_of(std::string const& attribute) const;
  // False with _last_error = message.
  bool fail(std::string const& message);

  Map _list;
  UserClassType _type = UCT_UNDEFINED;

public:
  // The last error or warning.
  std::string _last_error;
};
