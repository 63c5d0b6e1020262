#pragma once
// Control bytes in a text (bytes below 0x20, and 0x7F): a name or a value that holds one would
// break the line it is written on, so the readers' checks refuse it and name it shown on one line.

#include <string>

// Whether text holds a control byte.
bool has_control_byte(std::string const& text);

// text with each control byte written as \xNN (upper-case hexadecimal), other bytes as they are:
// "a\nb" gives "a\x0Ab".
std::string shown_control_bytes(std::string const& text);
