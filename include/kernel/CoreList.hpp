#pragma once
// CoreList: a list of cores (Core values, copied in and out) looked up by their key, the text of
// their head location (Core::key). The cutting of a core over a grid gathers its pieces in one,
// a piece per grid node.
//
// Owns its cores, borrows nothing. It is a vector of cores with one operation of its own; nothing
// fails.

#include <string>
#include <vector>

#include "Core.hpp"

class CoreList : public std::vector<Core> {
public:
  // The first core whose key() equals key, or end().
  iterator find(std::string const& key);
  const_iterator find(std::string const& key) const;
};
