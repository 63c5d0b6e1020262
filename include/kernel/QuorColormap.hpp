#pragma once
// QuorColormap: an ordered list of colours keyed by text (a facies brief code, a user class
// name), kept in insertion order. An entry's index is its position, 0-based.
//
// Owns its entries (key text and QuorColor, copied in and out; copies of the list are deep);
// borrows nothing. Keys are unique and compared exactly (case counts); look-ups by key are linear
// scans in insertion order.
//
// Failures: add refuses a key already present, remove and replace an index outside 0 to size − 1
// or an absent key, each by false with the list unchanged. color and key given an index outside
// 0 to size − 1 (or the index of an absent key) throw the kernel's invariant text
// "i<(QV_int)_map.size() failed at [src/kernel/QuorColormap.cpp, line: <n>]", n = 32 for the
// modifiable color, 48 for the constant color and 64 for key.

#include <string>
#include <utility>
#include <vector>

#include "QuorColor.hpp"
#include "QvTypes.hpp"

class QuorColormap {
public:
  // An empty list.
  QuorColormap() = default;
  QuorColormap(QuorColormap const&) = default;
  QuorColormap& operator=(QuorColormap const&) = default;
  virtual ~QuorColormap() = default;

  // Appends (key, c) and answers true; false, and nothing changes, when key is present.
  bool add(std::string const& key, QuorColor const& c);
  // True and the key's index; false, with index set to the number of entries, when it is absent.
  bool find(std::string const& key, int& index) const;

  // The colour of entry i (modifiable in the first form); see the failures above.
  QuorColor& color(int const& i);
  QuorColor const& color(int const& i) const;
  // The colour of the key's entry; an absent key fails as the index size() does.
  QuorColor& color(std::string const& key);
  QuorColor const& color(std::string const& key) const;
  // The key of entry i; see the failures above.
  std::string const& key(int const& i) const;

  // Removes entry i (later entries move up one place): true; false when i is outside the list.
  bool remove(int const& i);
  // Removes the key's entry: true; false when the key is absent.
  bool remove(std::string const& key);
  // Sets the colour of entry i: true; false when i is outside the list.
  bool replace(int const& i, QuorColor const& c);
  // Sets the colour of the key's entry: true; false when the key is absent.
  bool replace(std::string const& key, QuorColor const& c);

  // The keys in order.
  StringList keys() const;
  // The number of entries.
  QV_int size() const { return static_cast<QV_int>(_map.size()); }

private:
  // Whether i is the index of an entry.
  bool holds(int i) const { return i >= 0 && i < size(); }

  std::vector<std::pair<std::string, QuorColor>> _map;
};
