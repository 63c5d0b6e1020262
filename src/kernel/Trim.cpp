#include "Trim.hpp"

std::string trim_left(std::string const& s, std::string const& t)
{
  const std::string::size_type first = s.find_first_not_of(t);
  if (first == std::string::npos) return std::string();  // only characters of t (or empty s)
  return s.substr(first);
}

std::string trim_right(std::string const& s, std::string const& t)
{
  const std::string::size_type last = s.find_last_not_of(t);
  if (last == std::string::npos) return std::string();  // only characters of t (or empty s)
  return s.substr(0, last + 1);
}

std::string trim_all(std::string const& s, std::string const& t)
{
  return trim_left(trim_right(s, t), t);
}
