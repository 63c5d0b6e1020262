#pragma once
// Text of a real for the system's text files.
//
// A real is written with `digits` significant digits (6 by default, the stream's default format:
// "0.001", "1e+30", "12.5") when that text reads back to the same double; otherwise with the
// fewest digits, up to 17, that read back exactly. Files therefore keep their familiar 6-digit
// look wherever it is exact, while coordinates such as 1234567.8 and saved state survive a
// write-read cycle. Infinities and NaN are written as the stream writes them ("inf", "nan").

#include <string>

std::string real_to_text(double value, int digits = 6);

// Text of a real in fixed notation with `decimals` decimals ("2.500" for 2.5 with 3) when that
// text reads back to the same double; otherwise real_to_text(value) (the shortest exact text,
// which then always carries more digits). A negative count gives real_to_text(value). Counts
// above MAX_FIXED_DECIMALS are taken as that many: no double needs more to read back.
std::string real_to_fixed_text(double value, int decimals);

// 341 decimals place the 17th significant digit of the smallest subnormal (about 4.9e-324).
inline constexpr int MAX_FIXED_DECIMALS = 341;

// Text of a real with `digits` significant digits (1 to 17; a count outside is taken as the
// nearer bound) in the stream's default notation, as `std::ostream << value` writes it at that
// precision: "0.705291", "1e+30", "2.7" (6 digits), "41" (41.2 with 2 digits); a value that could
// not be computed is written as the stream writes it ("nan", "-nan", "inf", "-inf"). The text of
// reported figures whose digits are fixed (a sequence's forecasts and summary).
std::string real_with_digits(double value, int digits = 6);

// Text of a figure reported against a bound it lies below: real_with_digits(value, digits) when
// that text reads back below bound, otherwise the fewest digits beyond, up to 17, whose text does:
// against 5e-05, "4.9999999999999996e-05" for the double just below it, which 16 digits or fewer
// write as the bound itself, and "4.78719e-05" as real_with_digits writes it. A value not below
// bound (or NaN) is written as real_with_digits(value, digits) writes it.
std::string real_below_text(double value, double bound, int digits = 6);
