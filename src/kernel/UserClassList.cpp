/*
 * Keeps user classes in a map under their key(), whose first character follows the class index, so
 * that the i-th map entry is the class of index i. The list type decides how a class is matched:
 * by attribute text, or by an interval ]min, max] when continuous. Look-ups by attribute or value
 * go through class_of, and limits through extreme. Changes go through store, and each must keep
 * indices contiguous from 0 and drop an entry's old key. add, merge and check_consistency leave
 * their reasons in _last_error.
 */
#include "UserClassList.hpp"

#include <cmath>
#include <iterator>
#include <sstream>
#include <vector>

#include "Facies.hpp"
#include "Invariant.hpp"

namespace {

const char* const not_homogeneous =
    "Well files are not homogeneous (mixing standard, discrete and continuous attribute "
    "description)";

// The clay facies that a list of user classes should map, as well as a channelized one.
// They are the fine facies of the catalogue (OB, WL, DR, PL).
bool is_clay(unsigned char id) { return Facies::traits(id).setting == FaciesSetting::fine; }

bool is_defined(double limit) { return limit != QV_UNKNOWN_REAL_VALUE; }

}  // namespace

// ---------------------------------------------------------------------------------------------
// Look-ups

bool UserClassList::name_exists(std::string const& name) const
{
  for (auto const& entry : _list)
    if (entry.second._name == name) return true;
  return false;
}

bool UserClassList::att_exists(std::string const& attribute) const
{
  return class_of(attribute) != nullptr;
}

UserClassList::Map::iterator UserClassList::position(int i)
{
  // Steps through the map in key order without a range check, so callers test i against size()
  // first.
  return std::next(_list.begin(), i);
}

UserClassList::Map::const_iterator UserClassList::position(int i) const
{
  return std::next(_list.begin(), i);
}

UserClass UserClassList::at(int i) const
{
  if (i < 0 || i >= size()) return UserClass();
  return position(i)->second;
}

// The pointer refers to the map entry itself and dangles once that entry is erased. It is null for
// an empty or non-continuous list.
UserClass const* UserClassList::extreme(bool lowest) const
{
  if (_type != UCT_CONTINUOUS) return nullptr;
  UserClass const* holder = nullptr;
  // Seeding with the unknown value means that a class whose lower limit is unset can never win the
  // search for the lowest.
  double best = lowest ? QV_UNKNOWN_REAL_VALUE : -QV_UNKNOWN_REAL_VALUE;
  for (auto const& entry : _list) {
    UserClass const& c = entry.second;
    // Strict comparisons: the first class in map order wins among equals.
    if (lowest ? c._min < best : c._max > best) {
      best = lowest ? c._min : c._max;
      holder = &c;
    }
  }
  return holder;
}

double UserClassList::minimum(UserClass* out) const
{
  UserClass const* holder = extreme(true);
  if (holder == nullptr) return QV_UNKNOWN_REAL_VALUE;
  // The out argument is written only when a class was found; otherwise it keeps its former
  // content.
  if (out != nullptr) *out = *holder;
  return holder->_min;
}

double UserClassList::maximum(UserClass* out) const
{
  UserClass const* holder = extreme(false);
  if (holder == nullptr)
    return _type == UCT_CONTINUOUS ? -QV_UNKNOWN_REAL_VALUE : QV_UNKNOWN_REAL_VALUE;
  if (out != nullptr) *out = *holder;
  return holder->_max;
}

bool UserClassList::interval_overlaps(UserClass const& c) const
{
  if (_type != UCT_CONTINUOUS) return false;
  for (auto const& entry : _list) {
    UserClass const& k = entry.second;
    // A class is never compared with its own name, which lets check_consistency test stored
    // entries against the list that holds them.
    if (k._name == c._name) continue;
    // Touching limits are allowed: against ]0,10], the interval ]10,20] passes because 10 < 10 is
    // false, while ]5,15] overlaps because 5 lies in [0,10).
    const bool low_inside = c._min >= k._min && c._min < k._max;
    const bool high_inside = c._max > k._min && c._max <= k._max;
    if (low_inside || high_inside) return true;
  }
  return false;
}

UserClass const* UserClassList::class_of(std::string const& attribute) const
{
  for (auto const& entry : _list)
    if (entry.second._attribute == attribute) return &entry.second;
  return nullptr;
}

UserClass const* UserClassList::class_of(double v) const
{
  for (auto const& entry : _list) {
    UserClass const& c = entry.second;
    // A shared limit goes to the lower class: with ]0,10] and ]10,20], the value 10 matches the
    // first. This loop alone decides for non-continuous lists, as extreme then gives null.
    if (c._min < v && v <= c._max) return &c;
  }
  // The lowest limit is excluded by the interval test above: a value on it (or on the highest
  // one) still belongs to the class that holds it.
  UserClass const* low = extreme(true);
  if (low != nullptr && std::fabs(v - low->_min) < limit_tolerance) return low;
  UserClass const* high = extreme(false);
  if (high != nullptr && std::fabs(v - high->_max) < limit_tolerance) return high;
  return nullptr;
}

unsigned char UserClassList::get_facies(std::string const& attribute) const
{
  UserClass const* c = class_of(attribute);
  return c != nullptr ? c->_facies : static_cast<unsigned char>(FACIES_UDF_ID);
}

std::string UserClassList::get_name(std::string const& attribute) const
{
  UserClass const* c = class_of(attribute);
  return c != nullptr ? c->_name : std::string(FACIES_UDF_LABEL);
}

unsigned char UserClassList::get_facies(double v) const
{
  UserClass const* c = class_of(v);
  return c != nullptr ? c->_facies : static_cast<unsigned char>(FACIES_UDF_ID);
}

std::string UserClassList::get_name(double v) const
{
  UserClass const* c = class_of(v);
  // An unmatched value gets the brief undefined text, whereas the look-up by attribute returns the
  // label.
  return c != nullptr ? c->_name : std::string(FACIES_UDF_BRIEF);
}

std::string UserClassList::get_attribute(std::string const& name) const
{
  for (auto const& entry : _list) {
    UserClass const& c = entry.second;
    if (c._name != name) continue;
    // Continuous classes are described by their limits, not by the stored attribute: limits 0.5
    // and 2 give "0.5 - 2".
    if (_type != UCT_CONTINUOUS) return c._attribute;
    std::ostringstream text;
    text << c._min << " - " << c._max;
    return text.str();
  }
  return "";
}

// ---------------------------------------------------------------------------------------------
// Changes

bool UserClassList::fail(std::string const& message)
{
  _last_error = message;
  return false;
}

// The key depends on both index and name, so the old entry must be erased before a class with
// either one changed is stored, or it would remain as a second entry.
void UserClassList::store(UserClass const& c) { _list[c.key()] = c; }

// Every refusal comes before store, so a rejected class leaves the map untouched. The class is
// taken by value because its index may be filled in here.
bool UserClassList::add(UserClass c)
{
  if (_type == UCT_CONTINUOUS) {
    if (!is_defined(c._min) || !is_defined(c._max))
      return fail(
          "Interval limits must be defined as user class is deduced from continuous variable");
    if (interval_overlaps(c)) {
      std::ostringstream message;
      message << "Interval ]" << c._min << "," << c._max
              << "] overlaps with another existing user class";
      return fail(message.str());
    }
  } else if (_type == UCT_DISCRETE) {
    if (is_defined(c._min) || is_defined(c._max))
      _last_error += "Interval limits will be ignored as user classes are discrete";
    if (att_exists(c._attribute))
      return fail("Class for attribute value " + c._attribute + " already exists");
  }
  const int count = size();
  if (c._index == -1) c._index = count;
  // Classes can only be appended: with three classes present, the index must be 3, or −1 to have
  // it assigned.
  if (c._index != count)
    return fail("Index " + std::to_string(c._index) + " of class " + c._name +
                " must be equal to " + std::to_string(count));
  if (name_exists(c._name)) return fail("Class named " + c._name + " already exists");
  store(c);
  return true;
}

bool UserClassList::merge(UserClassList const& o)
{
  if (o._type != _type) return fail(not_homogeneous);
  switch (_type) {
  case UCT_STANDARD:
    // Standard well files need no class: a standard list stays empty.
    QV_ASSERT_IN(_list.size() == 0, "src/kernel/UserClassList.cpp");
    if (!o._list.empty()) return fail(not_homogeneous);
    return true;
  case UCT_DISCRETE:
    for (auto const& entry : o._list) {
      UserClass c = entry.second;
      // On a clash of name or attribute the class already here is kept and the incoming one is
      // skipped.
      if (name_exists(c._name) || att_exists(c._attribute)) continue;
      c._index = -1;  // numbered after the classes already here
      if (!add(c)) return false;
    }
    return true;
  case UCT_CONTINUOUS: {
    // The other list may bring one interval at most. Merging ]-5,25] into ]0,10] and ]10,20] gives
    // ]-5,10] and ]10,25].
    if (o._list.size() > 1) return fail(not_homogeneous);
    // Widen the extreme classes so that the list covers the other well's values too.
    const double o_min = o.minimum();
    if (UserClass const* low = extreme(true); low != nullptr && o_min < low->_min) {
      UserClass widened = *low;
      widened._min = o_min;
      update(widened);
    }
    const double o_max = o.maximum();
    // Looked up afresh because the update above may have erased the entry low pointed to. With a
    // single class, this copy also carries the lower limit just widened.
    if (UserClass const* high = extreme(false); high != nullptr && o_max > high->_max) {
      UserClass widened = *high;
      widened._max = o_max;
      update(widened);
    }
    return true;
  }
  default:
    return fail("User class list is undefined.");
  }
}

bool UserClassList::update(UserClass c)
{
  if (c._index < 0 || c._index >= size()) return false;
  // Erased by position rather than by key, since the incoming class may have a new name and thus
  // another key.
  _list.erase(position(c._index));
  store(c);
  return true;
}

bool UserClassList::del(int i)
{
  if (i < 0 || i >= size()) return false;
  // The classes after i move down one index, under their new keys.
  std::vector<UserClass> later;
  // Copies are taken before anything is erased. Deleting index 1 of four classes saves those at 2
  // and 3, removes 1 to 3, then stores the saved ones as 1 and 2.
  for (auto at = std::next(position(i)); at != _list.end(); ++at) later.push_back(at->second);
  _list.erase(std::next(position(i)), _list.end());
  _list.erase(position(i));
  for (UserClass c : later) {
    --c._index;
    store(c);
  }
  // An emptied list becomes standard, so add makes no interval or attribute checks until a type is
  // set again.
  if (_list.empty()) _type = UCT_STANDARD;
  return true;
}

bool UserClassList::swap(int i, int j)
{
  if (i < 0 || i >= size() || j < 0 || j >= size()) return false;
  UserClass first = position(i)->second;
  UserClass second = position(j)->second;
  // Both entries leave under their old keys before either is stored under its new index. With i
  // equal to j, the second erase finds nothing and the same class is stored back.
  _list.erase(first.key());
  _list.erase(second.key());
  first._index = j;
  second._index = i;
  store(first);
  store(second);
  return true;
}

void UserClassList::clear()
{
  _list.clear();
  _type = UCT_UNDEFINED;
  _last_error.clear();
}

std::string UserClassList::type_string() const
{
  switch (_type) {
  case UCT_STANDARD:
    return "standard";
  case UCT_DISCRETE:
    return "discrete";
  case UCT_CONTINUOUS:
    return "continuous";
  default:
    return "undefined";
  }
}

UserClassType UserClassList::type_string(std::string const& text)
{
  // Only these exact lower-case words are recognised; other text makes the list undefined. The
  // classes stay as they are.
  if (text == "continuous")
    _type = UCT_CONTINUOUS;
  else if (text == "discrete")
    _type = UCT_DISCRETE;
  else if (text == "standard")
    _type = UCT_STANDARD;
  else
    _type = UCT_UNDEFINED;
  return _type;
}

// ---------------------------------------------------------------------------------------------
// Checks and colours

bool UserClassList::check_consistency()
{
  // k is the index expected at each map position, so a gap or a duplicate index is caught at the
  // first entry that differs.
  int k = 0;
  unsigned char previous = FACIES_UDF_ID;
  bool channelized = false;
  bool clay = false;
  for (auto const& entry : _list) {
    UserClass const& c = entry.second;
    if (interval_overlaps(c))
      return fail("Interval " + c._name + " overlaps with another existing user class");
    if (c._name.empty() || c._attribute.empty())
      return fail("Interval #" + std::to_string(c._index) + " has no name or attribute value");
    if (c._index != k) return fail("Interval " + c._name + " has a wrong ordering index");
    // Classes without a mapped facies are left out of the grain-size order, and neighbours may
    // share a facies since only a smaller id is refused.
    if (c._facies != FACIES_UDF_ID) {
      // Facies ids run from the coarse channel facies to the fine ones.
      if (c._facies < previous)
        return fail("Your classes must be ordered in decreasing grain size");
      previous = c._facies;
    }
    channelized = channelized || Facies::is_channelized(c._facies);
    clay = clay || is_clay(c._facies);
    ++k;
  }
  if (_type == UCT_DISCRETE || _type == UCT_CONTINUOUS) {
    // Warnings only: the list is accepted.
    if (!channelized)
      _last_error = "No channelized facies (CL, SP, PB or MP) is mapped in user classes!";
    if (!clay) _last_error = "No clay facies (OB or WL) is mapped in user classes!";
  }
  return true;
}

QuorColormap UserClassList::get_colormap() const
{
  QuorColormap colors;
  for (auto const& entry : _list) colors.add(entry.second._name, entry.second._color);
  return colors;
}
