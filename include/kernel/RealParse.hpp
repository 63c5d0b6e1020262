#pragma once
// Strict reading of a real from a whole text: the reading counterpart of RealText.hpp for the
// values of data files (grid nodes, points of a points set).
//
// A text is a real when all of it is one decimal number in general or exponent notation, with an
// optional sign ("12", "-3.5", "+.5", "1E31", "0.1E+31"), whose value is finite. Anything else
// fails: an empty text, trailing characters ("12.5x"), words ("NA", "nan", "inf"), hexadecimal
// numbers, and numbers beyond the range of a double ("1e400"). The reading ignores the locale (the
// decimal mark is always "."). No function throws.

#include <string_view>

// True with the value when the whole text is a finite real; false otherwise, value unchanged.
bool parse_real(std::string_view text, double& value);
