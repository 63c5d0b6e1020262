#pragma once
// Reading reals from text: the reading counterpart of RealText.hpp.
//
// parse_real is strict, for the values of data files (grid nodes, points of a points set): a text
// is a real when all of it is one decimal number in general or exponent notation, with an
// optional sign ("12", "-3.5", "+.5", "1E31", "0.1E+31"), whose value is finite. Anything else
// fails: an empty text, trailing characters ("12.5x"), words ("NA", "nan", "inf"), hexadecimal
// numbers, and numbers beyond the range of a double ("1e400").
//
// parse_leading_real reads the longest decimal number that starts the text and ignores the rest
// ("10 # ten" gives 10, "2.5e" gives 2.5, "0x10" gives 0), as a formatted stream extraction
// reads a number.
//
// parse_keyword_real is for the values of keyword lines written by hand (the parameter file, the
// batch file): the number that starts the value, the rest ignored ("30 iterations" gives 30,
// "12.5m" gives 12.5), but for a decimal comma: a number followed directly by a comma and a digit
// ("12,5") is no number, where reading its first digits would give a plainly wrong 12.
//
// The number of both is what parse_real accepts, so "nan", "inf" and numbers beyond the double
// range ("1e999", or "1e-999", too small to differ from 0) are no number.
//
// parse_whole is for the whole numbers of the files the system writes itself (a snapshot's
// counters, ages and seeds): an optional "-" and decimal digits, nothing else ("12", "-5",
// "007"); no "+", blank, fraction or exponent, so that "1e8" or "12.5" is no whole number rather
// than its first digits. The magnitude is held at a cap the caller gives (its largest meaningful
// value plus one, say): any number of digits reads without overflow, as the cap when beyond it.
//
// The reading ignores the locale (the decimal mark is always "."). No function throws.

#include <string_view>

// True with the value when the whole text is a finite real; false otherwise, value unchanged.
bool parse_real(std::string_view text, double& value);

// True with the value of the longest leading part of text that forms a decimal number (optional
// sign, digits with an optional decimal point and at least one digit, optional exponent "e" or
// "E" with an optional sign and at least one digit); the rest of the text is ignored. False, value
// unchanged, when text does not begin with such a number (leading blanks included) or its value
// is beyond the range of a double.
bool parse_leading_real(std::string_view text, double& value);

// True with the value of the number that starts text, as parse_leading_real reads it, when that
// number is not followed directly by a comma and a digit (a decimal comma: "12,5"). False, value
// unchanged, otherwise (no number at the start, or a decimal comma).
bool parse_keyword_real(std::string_view text, double& value);

// True with the value when text is an optional "-" followed by one or more decimal digits and
// nothing else: the number, its magnitude held at cap (cap ≥ 0) when larger ("-99999" with cap
// 100 gives -100). False, value unchanged, otherwise (an empty text, "-" alone, any other
// character).
bool parse_whole(std::string_view text, long long cap, long long& value);
