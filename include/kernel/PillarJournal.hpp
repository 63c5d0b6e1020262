#pragma once
// PillarJournal: the pillars an operation changed, each as it was before its first change, so
// that an operation that fails half-way can put the grid back as it found it.
//
// While open, record(cell, pillar) copies the pillar of grid cell `cell` (grid order, x fastest)
// the first time it is called for that cell, with the honouring state of the pillar's well
// (Well::Honouring) and the well itself; later calls for the same cell keep the first copy. The
// owner of the pillars (the domain) puts every recorded copy back and closes the journal, or
// closes it and forgets the copies. Nothing is recorded while closed.
//
// Owns the copies (DepositionSet::resetFrom: no well) and one mark per cell while open. Borrows
// the wells it names: they must outlive the journal's entries. Cost: one byte per cell to open
// (linear in the grid, once per operation so recorded), a copy of each pillar changed.

#include <cstddef>
#include <memory>
#include <vector>

#include "DepositionSet.hpp"
#include "Well.hpp"

class PillarJournal {
public:
  // A pillar as it was, and its well's honouring state then (well null: none).
  struct Entry {
    std::size_t cell;
    std::unique_ptr<DepositionSet> pillar;
    Well* well;
    Well::Honouring honouring;
  };

  // Opens an empty journal over a grid of cells pillars (any earlier entries forgotten).
  void open(std::size_t cells);
  // Closes the journal and forgets its entries (their memory released).
  void close();
  bool is_open() const { return _open; }
  // While open, pillar (of cell, < cells) as it is now, unless its cell is recorded already.
  void record(std::size_t cell, DepositionSet const& pillar)
  {
    if (_open && _marks[cell] == 0) keep(cell, pillar);
  }
  // The entries in the order of their first change.
  std::vector<Entry> const& entries() const { return _entries; }

private:
  void keep(std::size_t cell, DepositionSet const& pillar);

  bool _open = false;
  std::vector<unsigned char> _marks;  // per cell, 1 once recorded
  std::vector<Entry> _entries;
};
