#pragma once
// BlockSampler: the regular cells of a box of pillars, handed out node by node in the order in
// which a grid file lists its nodes, one slab of levels at a time, so that the export of a block
// holds a bounded part of it however many cells it has.
//
// Borrows the domain, which must outlive the sampler and keep its piles unchanged while it
// serves; owns a sampling cursor per column of a group and the cells of one slab.
//
// Notation: the box is nx × ny columns, column (i, j) being the pillar (ix0 + i, iy0 + j); level
// k (0 ≤ k < nz) is the cell centred at z_k, where z_0 = z0 and z_(k+1) = z_k + dz (m,
// geographic; summed one step at a time, the elevations DepositionSet::get_regular samples, so
// that every cell is the one get_regular(z0, nz, dz) gives for its pillar). An axis order names
// the fastest axis first (GridReal::is_order_valid).
//
// Groups and slabs. The axes slower than Z in the order fix a group of columns: every column
// when Z is the slowest axis; the columns of one line along the fastest axis when Z is the
// middle one; a single column when Z is the fastest. A file lists every node of a group before
// the next group, the levels in Z's direction. A slab is S consecutive levels of every column of
// a group, S = max(1, min(nz, slab_cells / columns of the group)); slab m holds the levels
// [m·S, min((m + 1)·S, nz)). Up the Z axis ("+Z") the slabs of a group come in order and each
// column's cursor carries on from one slab to the next: every pile is walked once, as
// get_regular walks it. Down the Z axis ("−Z") each slab starts again from the bottom of its piles
// (a cursor does not walk down): a pile's units are passed over once per slab. A node asked out
// of the order given is still served exactly: its slab is sampled afresh.
//
// Memory: the cells of one slab, at most max(slab_cells, columns of a group) cells of 1 byte
// (facies), 4 bytes (age, when wanted) and 8 bytes (grain size, when wanted); one cursor per
// column of a group; the bottom elevation of each slab (at most nz / S + 1 reals).

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "DepositionSet.hpp"

class Domain;

class BlockSampler {
public:
  // The variables of a cell: its facies id (255 outside the pile), its grain size (0 outside)
  // and its age (iterations; 0 outside), each as a real.
  enum Variable { FACIES, GRAIN_SIZE, AGE };

  // Cells held per slab: with every variable, 13 bytes a cell, about 13 MiB. A group of more
  // columns holds one level of each of them.
  static constexpr std::size_t slab_cells = std::size_t(1) << 20;

  // The box of nx × ny columns from node (ix0, iy0), all on the domain's grid, in nz ≥ 1 levels
  // from z0 by dz > 0 (m), served in the given axis order (an order that is not valid is served
  // as "+Y +X +Z": exactly, only slower when the nodes then come in another order); ages and
  // grain sizes are kept only when wanted; slab the cells a slab holds (slab_cells but in tests).
  // Every buffer is allocated here (std::bad_alloc when memory lacks): serving allocates nothing.
  BlockSampler(Domain const& domain, int ix0, int iy0, int nx, int ny, double z0, int nz,
               double dz, std::string const& order, bool ages, bool grain_sizes,
               std::size_t slab = slab_cells);

  // The bytes a sampler of that box, order, variables and slab allocates (before any
  // allocation).
  static std::uint64_t bytes_for(int nx, int ny, int nz, std::string const& order, bool ages,
                                 bool grain_sizes, std::size_t slab = slab_cells);

  // The variable of cell (i, j, k) of the box (0 ≤ i < nx, 0 ≤ j < ny, 0 ≤ k < nz: the caller's
  // to keep, as the writers' node walk does). A variable not wanted reads 0.
  double value(Variable which, int i, int j, int k) const;

private:
  // Which columns a group holds (see above).
  enum Layout { ALL_COLUMNS, LINE_ALONG_X, LINE_ALONG_Y, ONE_COLUMN };
  static Layout layout_of(std::string const& order);
  // The columns of a group, the levels S of a slab, and the slabs of a column.
  static std::int64_t group_columns(Layout layout, int nx, int ny);
  static int slab_levels(std::int64_t columns, int nz, std::size_t slab);
  static std::int64_t slab_count(int levels, int nz);

  std::int64_t group_of(int i, int j) const;
  std::size_t member_of(int i, int j) const;
  void column_of(std::int64_t group, std::size_t member, int& i, int& j) const;
  // Samples the levels of slab m of every column of group into the buffers.
  void load(std::int64_t group, int m) const;

  Domain const& _domain;
  const int _ix0, _iy0, _ny, _nz;
  const double _dz;
  const Layout _layout;
  const std::size_t _columns;  // of a group
  const int _levels;           // S
  // z of the lowest level of each slab: z_(m·S).
  std::vector<double> _slab_bottoms;

  // The slab held: its group and index (−1: none yet), its levels [_k_low, _k_high).
  mutable std::int64_t _group = -1;
  mutable int _slab = -1;
  mutable int _k_low = 0, _k_high = 0;
  mutable std::vector<DepositionSet::RegularCursor> _cursors;
  // Cell (member a, level k) at a·S + k − _k_low.
  mutable std::vector<unsigned char> _facies;
  mutable std::vector<unsigned> _ages;
  mutable std::vector<double> _grain_sizes;
};
