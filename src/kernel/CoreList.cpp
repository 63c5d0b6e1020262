/*
 * Looks a core up by key in a linear scan, giving the first match, or end() when none matches.
 */
#include "CoreList.hpp"

#include <algorithm>

CoreList::iterator CoreList::find(std::string const& key)
{
  return std::find_if(begin(), end(), [&key](Core const& core) { return core.key() == key; });
}

CoreList::const_iterator CoreList::find(std::string const& key) const
{
  return std::find_if(begin(), end(), [&key](Core const& core) { return core.key() == key; });
}
