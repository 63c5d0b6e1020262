#pragma once
// Trimming of texts: strip a set of characters (bytes) from the ends of a text.
//
// Used by the keyword file readers, the parameter and batch files and the grid files, and offered
// to the Python host. The set defaults to SPACES (blank, tab, carriage return, line feed).
// A text made only of characters of the set gives an empty text; an empty set leaves the text
// unchanged. No function fails.

#include <string>

#include "QvConstants.hpp"

// s without its leading characters that occur in t.
std::string trim_left(std::string const& s, std::string const& t = SPACES);

// s without its trailing characters that occur in t.
std::string trim_right(std::string const& s, std::string const& t = SPACES);

// trim_left(trim_right(s, t), t): s without the characters of t at both ends.
std::string trim_all(std::string const& s, std::string const& t = SPACES);
