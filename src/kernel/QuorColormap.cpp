/*
 * Keeps colors under keys that add refuses to duplicate, with new entries appended, so an entry
 * can be reached by key or by position. The key forms first turn the key into a position with
 * find, a linear search, then call the index form. The color and key accessors assert the
 * position, while remove and replace answer a bad one with false.
 */
#include "QuorColormap.hpp"

#include <algorithm>

#include "Invariant.hpp"

namespace {

// The invariant message of a bad index names this file and a fixed line per operation, whatever
// the layout of this source.
constexpr char colormap_file[] = "src/kernel/QuorColormap.cpp";
constexpr char index_text[] = "i<(QV_int)_map.size()";
constexpr int line_color = 32;        // modifiable color
constexpr int line_color_const = 48;  // constant color
constexpr int line_key = 64;          // key

}  // namespace

bool QuorColormap::add(std::string const& key, QuorColor const& c)
{
  int index = 0;
  if (find(key, index)) return false;
  _map.emplace_back(key, c);
  return true;
}

// On a miss, index is still written: it becomes the entry count, 3 for three entries, one past the
// last position.
bool QuorColormap::find(std::string const& key, int& index) const
{
  const auto at = std::find_if(_map.begin(), _map.end(),
                               [&key](auto const& entry) { return entry.first == key; });
  index = static_cast<int>(at - _map.begin());
  return at != _map.end();
}

QuorColor& QuorColormap::color(int const& i)
{
  QV_ASSERT_AT(holds(i), index_text, colormap_file, line_color);
  return _map[static_cast<std::size_t>(i)].second;
}

QuorColor const& QuorColormap::color(int const& i) const
{
  QV_ASSERT_AT(holds(i), index_text, colormap_file, line_color_const);
  return _map[static_cast<std::size_t>(i)].second;
}

QuorColor& QuorColormap::color(std::string const& key)
{
  int index = 0;
  find(key, index);  // an absent key gives size(), which color refuses
  return color(index);
}

QuorColor const& QuorColormap::color(std::string const& key) const
{
  int index = 0;
  find(key, index);
  return color(index);
}

std::string const& QuorColormap::key(int const& i) const
{
  QV_ASSERT_AT(holds(i), index_text, colormap_file, line_key);
  return _map[static_cast<std::size_t>(i)].first;
}

bool QuorColormap::remove(int const& i)
{
  if (!holds(i)) return false;
  // Later entries move down by one: after removing 1 of four, old 2 and 3 become 1 and 2, so
  // positions found earlier no longer hold.
  _map.erase(_map.begin() + i);
  return true;
}

bool QuorColormap::remove(std::string const& key)
{
  int index = 0;
  return find(key, index) && remove(index);
}

bool QuorColormap::replace(int const& i, QuorColor const& c)
{
  if (!holds(i)) return false;
  _map[static_cast<std::size_t>(i)].second = c;
  return true;
}

bool QuorColormap::replace(std::string const& key, QuorColor const& c)
{
  int index = 0;
  return find(key, index) && replace(index, c);
}

StringList QuorColormap::keys() const
{
  StringList all;
  all.reserve(_map.size());
  // Copied in storage order, so element i is the key at position i.
  for (auto const& entry : _map) all.push_back(entry.first);
  return all;
}
