// The regular cells of a box of pillars, a slab of levels at a time (notation in BlockSampler.hpp).
#include "BlockSampler.hpp"

#include <algorithm>
#include <cctype>

#include "Domain.hpp"
#include "GridReal.hpp"
#include "QvConstants.hpp"

// Sizes every buffer once, for a full slab of one group of columns; no pillar is read before
// value() calls load(). Members initialise in declaration order, so _layout has to be declared
// ahead of _columns and _levels, which are computed from it.
BlockSampler::BlockSampler(Domain const& domain, int ix0, int iy0, int nx, int ny, double z0,
                           int nz, double dz, std::string const& order, bool ages,
                           bool grain_sizes, std::size_t slab)
    : _domain(domain), _ix0(ix0), _iy0(iy0), _ny(ny), _nz(nz), _dz(dz),
      _layout(layout_of(order)),
      _columns(static_cast<std::size_t>(group_columns(_layout, nx, ny))),
      _levels(slab_levels(group_columns(_layout, nx, ny), nz, slab))
{
  const std::size_t cells = _columns * static_cast<std::size_t>(_levels);
  _cursors.resize(_columns);
  _facies.resize(cells);
  if (ages) _ages.resize(cells);
  if (grain_sizes) _grain_sizes.resize(cells);
  // z_(m·S) for every slab m, summed level by level as each pile's sampling sums them.
  _slab_bottoms.resize(static_cast<std::size_t>(slab_count(_levels, nz)));
  double z = z0;
  std::size_t m = 0;
  for (int k = 0, in_slab = 0; k < nz; ++k, z += dz) {
    // With nz = 10 and _levels = 4 this stores the z of levels 0, 4 and 8, the three entries
    // slab_count() gives.
    if (in_slab == 0) _slab_bottoms[m++] = z;
    if (++in_slab == _levels) in_slab = 0;
  }
}

// Repeats the constructor's sizing without allocating, so the two must change together; slab is a
// number of cells, not bytes.
std::uint64_t BlockSampler::bytes_for(int nx, int ny, int nz, std::string const& order,
                                      bool ages, bool grain_sizes, std::size_t slab)
{
  const std::int64_t columns = group_columns(layout_of(order), nx, ny);
  const int levels = slab_levels(columns, nz, slab);
  const std::uint64_t cell_bytes = sizeof(unsigned char) + (ages ? sizeof(unsigned) : 0) +
                                   (grain_sizes ? sizeof(double) : 0);
  const std::uint64_t column_bytes =
      sizeof(DepositionSet::RegularCursor) + static_cast<std::uint64_t>(levels) * cell_bytes;
  return static_cast<std::uint64_t>(columns) * column_bytes +
         static_cast<std::uint64_t>(slab_count(levels, nz)) * sizeof(double);
}

// Indices are relative to the box and unchecked. A cell outside the held slab makes load() replace
// that slab although the method is const, so threads must not share one sampler without a lock.
double BlockSampler::value(Variable which, int i, int j, int k) const
{
  const std::int64_t group = group_of(i, j);
  if (group != _group || !(k >= _k_low && k < _k_high))
    load(group, k / _levels);
  // The stride stays _levels even in a short last slab: member 2, _levels = 4, k = 9, _k_low = 8
  // gives 2·4 + 1 = 9.
  const std::size_t at =
      member_of(i, j) * static_cast<std::size_t>(_levels) + static_cast<std::size_t>(k - _k_low);
  switch (which) {
  case FACIES:
    return _facies[at];
  case GRAIN_SIZE:
    return _grain_sizes.empty() ? 0.0 : _grain_sizes[at];
  default:
    return _ages.empty() ? 0.0 : _ages[at];
  }
}

// --- Groups and slabs --------------------------------------------------------------------------

BlockSampler::Layout BlockSampler::layout_of(std::string const& order)
{
  std::string axes[3];
  if (!GridReal::is_order_valid(order, axes[0], axes[1], axes[2]))
    GridReal::is_order_valid(QV_DEFAULT_CELLS_ORDER, axes[0], axes[1], axes[2]);
  auto letter = [&axes](int n) {
    return static_cast<char>(std::toupper(static_cast<unsigned char>(axes[n][1])));
  };
  if (letter(0) == 'Z') return ONE_COLUMN;
  if (letter(2) == 'Z') return ALL_COLUMNS;
  // Z stands in the middle here, so the group is a line of columns along the first axis.
  return letter(0) == 'X' ? LINE_ALONG_X : LINE_ALONG_Y;
}

std::int64_t BlockSampler::group_columns(Layout layout, int nx, int ny)
{
  switch (layout) {
  case ALL_COLUMNS:
    // Widened before multiplying: 50000 × 50000 columns would overflow a 32-bit int.
    return std::int64_t(nx) * ny;
  case LINE_ALONG_X:
    return nx;
  case LINE_ALONG_Y:
    return ny;
  default:
    return 1;
  }
}

int BlockSampler::slab_levels(std::int64_t columns, int nz, std::size_t slab)
{
  // The columns share a budget of slab cells: 1000 cells over 300 columns give 3 levels. Over 2000
  // columns the quotient is 0 and the clamp raises it to 1, so the buffers then exceed the budget.
  const std::int64_t fit =
      static_cast<std::int64_t>(slab) / std::max<std::int64_t>(columns, 1);
  return static_cast<int>(std::clamp<std::int64_t>(fit, 1, std::max(nz, 1)));
}

std::int64_t BlockSampler::slab_count(int levels, int nz)
{
  // Rounds up, so a partial slab counts; nz of zero or less gives 0.
  return (std::int64_t(std::max(nz, 0)) + levels - 1) / levels;
}

std::int64_t BlockSampler::group_of(int i, int j) const
{
  switch (_layout) {
  case ALL_COLUMNS:
    return 0;
  case LINE_ALONG_X:
    return j;
  case LINE_ALONG_Y:
    return i;
  default:
    return std::int64_t(i) * _ny + j;
  }
}

std::size_t BlockSampler::member_of(int i, int j) const
{
  switch (_layout) {
  case ALL_COLUMNS:
    return static_cast<std::size_t>(i) * static_cast<std::size_t>(_ny) +
           static_cast<std::size_t>(j);
  case LINE_ALONG_X:
    return static_cast<std::size_t>(i);
  case LINE_ALONG_Y:
    return static_cast<std::size_t>(j);
  default:
    return 0;
  }
}

// Inverse of group_of() and member_of(); the three must keep the same numbering. With one column
// per group and _ny = 5, group 13 is i = 2, j = 3.
void BlockSampler::column_of(std::int64_t group, std::size_t member, int& i, int& j) const
{
  const auto ny = static_cast<std::size_t>(_ny);
  switch (_layout) {
  case ALL_COLUMNS:
    i = static_cast<int>(member / ny);
    j = static_cast<int>(member % ny);
    break;
  case LINE_ALONG_X:
    i = static_cast<int>(member);
    j = static_cast<int>(group);
    break;
  case LINE_ALONG_Y:
    i = static_cast<int>(group);
    j = static_cast<int>(member);
    break;
  default:
    i = static_cast<int>(group / _ny);
    j = static_cast<int>(group % _ny);
    break;
  }
}

void BlockSampler::load(std::int64_t group, int m) const
{
  // The slab after the one held, in the same group: every cursor stands where that one ended.
  const bool carry_on = group == _group && m == _slab + 1;
  const std::int64_t low = std::int64_t(m) * _levels;
  // The top slab may be short: _nz = 10, _levels = 4, m = 2 gives low = 8 and count = 2.
  const int count = static_cast<int>(std::min<std::int64_t>(_levels, _nz - low));
  for (std::size_t member = 0; member < _columns; ++member) {
    int i = 0, j = 0;
    column_of(group, member, i, j);
    DepositionSet const& pillar = _domain.getObject(_ix0 + i, _iy0 + j);
    // Cursors left by another group or a non-adjacent slab do not fit, so each column starts with
    // a fresh one.
    if (!carry_on) _cursors[member] = pillar.regular_cursor();
    const std::size_t at = member * static_cast<std::size_t>(_levels);
    double z = _slab_bottoms[static_cast<std::size_t>(m)];
    pillar.regular_cells(_cursors[member], z, count, _dz, &_facies[at],
                         _ages.empty() ? nullptr : &_ages[at],
                         _grain_sizes.empty() ? nullptr : &_grain_sizes[at]);
  }
  // value() tests these to find a cell in the held slab, and the next load() to decide whether the
  // cursors carry on.
  _group = group;
  _slab = m;
  _k_low = static_cast<int>(low);
  _k_high = static_cast<int>(low + count);
}
