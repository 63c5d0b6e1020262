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
// Owns the copies (DepositionSet::resetFrom: no well) and one mark per cell while open, which also
// holds the cell's visited flag at the opening. Borrows the wells it names: they must outlive the
// journal's entries. Cost: one byte per cell to open (linear in the grid, once per operation so
// recorded), a copy of each pillar changed.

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

  // Opens an empty journal over a grid of cells pillars (any earlier entries forgotten). Given
  // the pillars themselves (cells of them, in grid order), the visited flag of each is kept as
  // it is now (visited_at_opening), in the byte its mark takes.
  void open(std::size_t cells, DepositionSet const* pillars = nullptr);
  // Closes the journal and forgets its entries (their memory released).
  void close();
  bool is_open() const { return _open; }
  // While open, pillar (of cell, < cells) as it is now, unless its cell is recorded already.
  void record(std::size_t cell, DepositionSet const& pillar)
  {
    if (_open && (_marks[cell] & recorded_bit) == 0) keep(cell, pillar);
  }
  // The entries in the order of their first change (the copies may be taken back:
  // DepositionSet::take_from).
  std::vector<Entry>& entries() { return _entries; }
  std::vector<Entry> const& entries() const { return _entries; }
  // While open, cell's visited flag when the journal was opened with its pillars (false
  // without them).
  bool visited_at_opening(std::size_t cell) const { return (_marks[cell] & visited_bit) != 0; }

private:
  void keep(std::size_t cell, DepositionSet const& pillar);

  static constexpr unsigned char recorded_bit = 1;
  static constexpr unsigned char visited_bit = 2;

  bool _open = false;
  std::vector<unsigned char> _marks;  // per cell: recorded_bit once recorded, visited_bit
  std::vector<Entry> _entries;
};
