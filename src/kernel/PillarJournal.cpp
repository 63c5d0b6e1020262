// PillarJournal: copies of the pillars an operation changes, taken before their first change.
#include "PillarJournal.hpp"

// Stores a copy of each pillar passed to keep, with its cell, its well and that well's honouring,
// between an open that clears old entries and sizes the marks and a close that releases both.
void PillarJournal::open(std::size_t cells, DepositionSet const* pillars)
{
  _entries.clear();
  _marks.assign(cells, 0);
  if (pillars != nullptr)
    for (std::size_t c = 0; c < cells; ++c)
      if (pillars[c].visited()) _marks[c] = visited_bit;
  _open = true;
}

void PillarJournal::close()
{
  _open = false;
  // Swapping with an empty temporary releases the memory, which clear() need not do.
  std::vector<Entry>().swap(_entries);
  std::vector<unsigned char>().swap(_marks);
}

void PillarJournal::keep(std::size_t cell, DepositionSet const& pillar)
{
  auto copy = std::make_unique<DepositionSet>();
  copy->resetFrom(pillar);
  Well* well = pillar.well();
  const Well::Honouring honouring =
      well != nullptr ? well->honouring() : Well::Honouring{0, 0, 0, 0, 0, false};
  _entries.push_back(Entry{cell, std::move(copy), well, honouring});
  _marks[cell] |= recorded_bit;
}
