#pragma once
// Cells of the column-aligned text files and reports (well files, conditioning statistics).

#include <cstddef>
#include <string>

// text right-aligned in width characters (a longer text whole, never cut), then one blank.
inline std::string right_aligned_cell(std::string const& text, std::size_t width)
{
  return (text.size() < width ? std::string(width - text.size(), ' ') + text : text) + " ";
}
