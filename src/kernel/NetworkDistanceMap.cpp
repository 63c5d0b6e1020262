// Network's distance map to the channel: a vector distance transform over the flood's map and
// the order in which the flood computes the cells.
//
// Notation:
//   (i, j)     node indices of the map, 0 ≤ i < nx, 0 ≤ j < ny;
//   (x, y)     offset of a cell from its source, in cells: x = i − i_source, y = j − j_source;
//   q(x, y)    squared length of an offset in cells, x² + y², in 64-bit integers (margins of
//              tens of thousands of cells give squared lengths beyond 32 bits);
//   dx, dy     lags of the map (m, > 0);
//   dch        distance to the channel (m): √(x²·dx² + y²·dy²).
#include "Network.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "Invariant.hpp"
#include "SystemMemory.hpp"

// The two record types of the transform, outside the anonymous namespace: the buffers the network
// keeps hold vectors of them.

// The cells of one class: their distance and how many there are. Once the classes are sorted,
// cells holds the class's group instead (see group_cursors).
struct DistanceClassTally {
  double dch = 0;
  std::size_t cells = 0;
};

// One class on its way through the sort: the bits of its distance as an ordered key, and its
// index. For non-negative doubles, infinity and NaN included, the bits order as the values do
// where the values are ordered, and always totally: the sort compares the keys.
struct DistanceKeyedClass {
  DistanceKeyedClass() = default;
  DistanceKeyedClass(double dch, std::size_t index_) : key(0), index(index_)
  {
    std::memcpy(&key, &dch, sizeof key);
  }
  double dch() const
  {
    double value = 0;
    std::memcpy(&value, &key, sizeof value);
    return value;
  }

  std::uint64_t key;
  std::size_t index;
};

namespace {

// q(x, y) = x² + y², in 64 bits.
inline std::int64_t squared_cells(IPos const& offset)
{
  const std::int64_t x = offset.i;
  const std::int64_t y = offset.j;
  return x * x + y * y;
}

// The offsets of the working grid and the rule that hands them on between neighbours.
class OffsetSweeps {
public:
  OffsetSweeps(IPos* cells, int nx, int ny) : _cells(cells), _nx(nx), _ny(ny), _unset(nx + 1) {}

  // The downward pass: rows from the top (j = ny − 1) to the bottom. Below the top row the
  // left-to-right sweep also hears the neighbour above, (x, y) + (0, −1); the cell i = 0 starts
  // that sweep, so it hears from above only through its right neighbour.
  void downward() const
  {
    for (int j = _ny - 1; j >= 0; --j) {
      IPos* row = row_at(j);
      sweep_right(row, j == _ny - 1 ? nullptr : row + _nx, -1);
      sweep_left(row, nullptr, 0);
    }
  }

  // The upward pass: rows from the bottom (j = 0) to the top. Above the bottom row the
  // right-to-left sweep also hears the neighbour below, (x, y) + (0, 1); the cell i = nx − 1
  // starts that sweep, so it hears from below only through its left neighbour.
  void upward() const
  {
    for (int j = 0; j < _ny; ++j) {
      IPos* row = row_at(j);
      sweep_left(row, j == 0 ? nullptr : row - _nx, 1);
      sweep_right(row, nullptr, 0);
    }
  }

private:
  // The offset a cell holds while it hears its neighbours, with its squared length.
  struct Held {
    IPos offset;
    std::int64_t q;
  };

  IPos* row_at(int j) const
  {
    return _cells + static_cast<std::size_t>(_nx) * static_cast<std::size_t>(j);
  }

  // Cells i = 1 to nx − 1 of row, each from its left neighbour (the step (1, 0)) and then, when
  // there is one, from the cell of the vertical row in its column (the step (0, step_y)).
  void sweep_right(IPos* row, IPos const* vertical, int step_y) const
  {
    for (int i = 1; i < _nx; ++i) {
      Held held{row[i], squared_cells(row[i])};
      hear(held, row[i - 1], 1, 0);
      if (vertical != nullptr) hear(held, vertical[i], 0, step_y);
      row[i] = held.offset;
    }
  }

  // Cells i = nx − 2 down to 0 of row, each from its right neighbour (the step (−1, 0)) and then,
  // when there is one, from the cell of the vertical row in its column.
  void sweep_left(IPos* row, IPos const* vertical, int step_y) const
  {
    for (int i = _nx - 2; i >= 0; --i) {
      Held held{row[i], squared_cells(row[i])};
      hear(held, row[i + 1], -1, 0);
      if (vertical != nullptr) hear(held, vertical[i], 0, step_y);
      row[i] = held.offset;
    }
  }

  // One neighbour offers its offset plus the step from it to the cell. An unset neighbour offers
  // nothing; an unset cell takes any candidate (the marker is no length to beat: a candidate
  // nx + 1 cells long or more must still replace it); a set cell takes a strictly shorter one,
  // so that ties keep the offset it has.
  void hear(Held& held, IPos const& neighbour, int step_x, int step_y) const
  {
    if (neighbour.i == _unset) return;
    const IPos candidate(neighbour.i + step_x, neighbour.j + step_y);
    const std::int64_t q = squared_cells(candidate);
    if (held.offset.i == _unset || q < held.q) held = Held{candidate, q};
  }

  IPos* _cells;
  int _nx;
  int _ny;
  int _unset;  // x of the unset marker (nx + 1, 0): no real offset is that long along x
};

// dch of an offset of |x| = ax and |y| = ay cells: √((ax·ax)·dx·dx + (ay·ay)·dy·dy), the
// squares formed as integers, then the products and the sum in that order. Every cell of one
// offset class gets its distance from here, so they agree bit for bit.
inline double offset_distance(std::int64_t ax, std::int64_t ay, double dx, double dy)
{
  const auto xx = static_cast<double>(ax * ax);
  const auto yy = static_cast<double>(ay * ay);
  return std::sqrt(xx * dx * dx + yy * dy * dy);
}

// Offset classes: the cells whose offsets have the same |x| and |y| lie at the same distance, so
// the cells are put in order by sorting the classes (along a channel far fewer than the cells)
// and then placing the cells class by class. Class |x| + width·|y| for a set offset, width one
// more than the largest |x| on the grid; the last class holds the cells still unset.
class OffsetClasses {
public:
  // The classes of the count offsets from offsets, whose unset marker has x = unset.
  OffsetClasses(IPos const* offsets, std::size_t count, int unset) : _unset(unset)
  {
    std::int64_t max_x = 0;
    std::int64_t max_y = 0;
    for (std::size_t k = 0; k < count; ++k) {
      if (offsets[k].i == unset) continue;
      max_x = std::max<std::int64_t>(max_x, std::abs(static_cast<std::int64_t>(offsets[k].i)));
      max_y = std::max<std::int64_t>(max_y, std::abs(static_cast<std::int64_t>(offsets[k].j)));
    }
    _width = static_cast<std::size_t>(max_x) + 1;
    _unset_class = _width * (static_cast<std::size_t>(max_y) + 1);
  }

  // Number of classes, the unset class included.
  std::size_t size() const { return _unset_class + 1; }
  // The class of an offset.
  std::size_t of(IPos const& offset) const
  {
    if (offset.i == _unset) return _unset_class;
    return static_cast<std::size_t>(std::abs(static_cast<std::int64_t>(offset.i))) +
           _width * static_cast<std::size_t>(std::abs(static_cast<std::int64_t>(offset.j)));
  }
  // dch of the cells of class c; unset cells are put at unset_dch.
  double distance(std::size_t c, double dx, double dy, double unset_dch) const
  {
    if (c == _unset_class) return unset_dch;
    return offset_distance(static_cast<std::int64_t>(c % _width),
                           static_cast<std::int64_t>(c / _width), dx, dy);
  }

private:
  int _unset;
  std::size_t _width;
  std::size_t _unset_class;
};

bool key_before(DistanceKeyedClass const& a, DistanceKeyedClass const& b) { return a.key < b.key; }

// Sorts the n classes by distance: a bucket sort on the distances, n buckets of equal width over
// [0, largest], then each bucket sorted on its own. The classes are distinct lattice offsets, so
// a bucket holds the few whose lengths fall in one thin ring and the whole costs about n steps; a
// crowded bucket of m classes costs m·log m, never more. Classes of equal distance may end in any
// order: they form one group later. tmp is scratch of the same size, end scratch of any size.
void bucket_sort(std::vector<DistanceKeyedClass>& items, std::vector<DistanceKeyedClass>& tmp,
                 std::vector<std::size_t>& end)
{
  const std::size_t n = items.size();
  double largest = 0;
  bool finite = true;
  for (DistanceKeyedClass const& item : items) {
    largest = std::max(largest, item.dch());
    finite = finite && std::isfinite(item.dch());
  }
  // No spread (a single class) or a distance that is not finite (an infinite lag): one
  // comparison sort.
  if (!(largest > 0) || !finite) {
    std::sort(items.begin(), items.end(), key_before);
    return;
  }
  // bucket = ⌊dch·n / largest⌋, n − 1 for the largest: monotone in dch, so the buckets come in
  // the order of their distances.
  const double scale = static_cast<double>(n) / largest;
  // 0 ≤ dch·scale ≤ n for the finite distances of this branch.
  auto bucket = [n, scale](DistanceKeyedClass const& item) {
    return std::min(n - 1, static_cast<std::size_t>(item.dch() * scale));
  };
  // end[b]: first the start of bucket b, then, once the bucket is filled, its end.
  end.assign(n, 0);
  for (DistanceKeyedClass const& item : items) ++end[bucket(item)];
  std::size_t first = 0;
  for (std::size_t& e : end) first += std::exchange(e, first);
  for (DistanceKeyedClass const& item : items) tmp[end[bucket(item)]++] = item;
  first = 0;
  for (std::size_t const e : end) {
    if (e - first > 1) {
      std::sort(tmp.begin() + static_cast<std::ptrdiff_t>(first),
                tmp.begin() + static_cast<std::ptrdiff_t>(e), key_before);
    }
    first = e;
  }
  items.swap(tmp);
}

// Tallies the classes of the count offsets (tally: one zeroed entry per class); the distance of
// a class is computed once, when its first cell comes. Returns the number of classes that hold
// cells.
std::size_t tally_classes(IPos const* offsets, std::size_t count, OffsetClasses const& classes,
                          double dx, double dy, double unset_dch, std::vector<DistanceClassTally>& tally)
{
  std::size_t used = 0;
  for (std::size_t k = 0; k < count; ++k) {
    const std::size_t c = classes.of(offsets[k]);
    if (tally[c].cells++ == 0) {
      tally[c].dch = classes.distance(c, dx, dy, unset_dch);
      ++used;
    }
  }
  return used;
}

// The classes that hold cells (used of them), sorted by distance, into sorted (tmp and end: the
// sort's scratch).
void sorted_classes(std::vector<DistanceClassTally> const& tally, std::size_t used,
                    std::vector<DistanceKeyedClass>& sorted, std::vector<DistanceKeyedClass>& tmp,
                    std::vector<std::size_t>& end)
{
  sorted.clear();
  sorted.reserve(used);
  for (std::size_t c = 0; c < tally.size(); ++c) {
    if (tally[c].cells != 0) sorted.emplace_back(tally[c].dch, c);
  }
  tmp.resize(sorted.size());
  bucket_sort(sorted, tmp, end);
}

// Classes of equal distance form one group, whose cells must come in grid order: they share one
// cursor. Fills cursor with the cursor of each group, at the position in the order where the
// group begins; the cell count of each class in tally becomes the index of its group.
void group_cursors(std::vector<DistanceKeyedClass> const& sorted, std::vector<DistanceClassTally>& tally,
                   std::vector<std::size_t>& cursor)
{
  cursor.clear();
  cursor.reserve(sorted.size());
  std::size_t start = 0;
  for (std::size_t s = 0; s < sorted.size(); ++s) {
    if (s == 0 || sorted[s].key != sorted[s - 1].key) cursor.push_back(start);
    DistanceClassTally& t = tally[sorted[s].index];
    start += t.cells;
    t.cells = cursor.size() - 1;
  }
}

// Writes i, j and dch into every map cell and puts its address at its group's cursor, walking
// the offsets and the map together in grid order (both stored with i fastest): within a group
// the cells stay in grid order.
void write_and_place(IPos const* offsets, Grid2D<AggradInfo>& map, OffsetClasses const& classes,
                     std::vector<DistanceClassTally> const& tally, std::vector<std::size_t>& cursor,
                     std::vector<AggradInfo*>& order)
{
  const int nx = map.getNx();
  const int ny = map.getNy();
  AggradInfo* cell = map.pointer(0, 0);
  for (int j = 0; j < ny; ++j) {
    for (int i = 0; i < nx; ++i, ++offsets, ++cell) {
      DistanceClassTally const& t = tally[classes.of(*offsets)];
      cell->i = i;
      cell->j = j;
      cell->dch = t.dch;
      order[cursor[t.cells]++] = cell;
    }
  }
}

// Makes room in buffer for n elements at least, half as many again as asked when it must grow:
// maps of a few more rows from call to call then find the room taken (room not filled is not
// touched).
template <class T>
void distance_grow_room(std::vector<T>& buffer, std::size_t n)
{
  if (buffer.capacity() < n) buffer.reserve(n + n / 2);
}

// The growth distance_grow_room makes for buffer to hold n elements, added to growth.
template <class T>
void distance_growth(std::vector<T> const& buffer, std::size_t n, SystemMemory::Growth& growth)
{
  if (buffer.capacity() >= n) return;
  constexpr double element = sizeof(T);
  growth.add(element * static_cast<double>(buffer.capacity()),
             element * static_cast<double>(n + n / 2));
}

// The growth of a buffer sized exactly to n elements, added to growth.
template <class T>
void exact_growth(std::vector<T> const& buffer, std::size_t n, SystemMemory::Growth& growth)
{
  constexpr double element = sizeof(T);
  growth.add(element * static_cast<double>(buffer.capacity()), element * static_cast<double>(n));
}

}  // namespace

// The transform's working buffers, kept by their owner from call to call so that a warm call
// allocates nothing: the offsets of the cells, the class tally, the sorted classes with the
// sort's scratch, and the group cursors.
struct Network::DistanceBuffers {
  std::vector<IPos> offsets;
  std::vector<DistanceClassTally> tally;
  std::vector<DistanceKeyedClass> sorted;
  std::vector<DistanceKeyedClass> tmp;
  std::vector<std::size_t> end;
  std::vector<std::size_t> cursor;
};

void Network::DistanceBuffersDeleter::operator()(DistanceBuffers* buffers) const
{
  delete buffers;
}

Network::DistanceBuffersPtr Network::make_distance_buffers()
{
  return DistanceBuffersPtr(new DistanceBuffers());
}

void Network::danielsson(std::vector<IPos> const& pts, Grid2D<AggradInfo>& map,
                         std::vector<AggradInfo*>& order)
{
  DistanceBuffers buffers;
  danielsson(pts, map, order, buffers);
}

void Network::danielsson(std::vector<IPos> const& pts, Grid2D<AggradInfo>& map,
                         std::vector<AggradInfo*>& order, DistanceBuffers& buffers,
                         RoomCheck const& admit)
{
  auto check = [&admit](SystemMemory::Growth const& growth) {
    if (growth.bytes() > 0 && admit) admit(growth.bytes());
  };
  const double dx = map.getDx();
  const double dy = map.getDy();
  const int nx = map.getNx();
  const int ny = map.getNy();
  QV_ASSERT_AT(!pts.empty(), "!pts.empty()", invariant_file, __LINE__);
  QV_ASSERT_AT(dx > 0, "dx > 0", invariant_file, __LINE__);
  QV_ASSERT_AT(dy > 0, "dy > 0", invariant_file, __LINE__);
  QV_ASSERT_AT(nx > 0, "nx > 0", invariant_file, __LINE__);
  QV_ASSERT_AT(ny > 0, "ny > 0", invariant_file, __LINE__);

  // The working grid of offsets, with the map's counts, i fastest.
  const std::size_t count = static_cast<std::size_t>(nx) * static_cast<std::size_t>(ny);
  const IPos unset(nx + 1, 0);
  std::vector<IPos>& work = buffers.offsets;
  SystemMemory::Growth per_cell;
  distance_growth(work, count, per_cell);
  distance_growth(order, count, per_cell);
  check(per_cell);
  distance_grow_room(work, count);
  work.assign(count, unset);
  for (IPos const& pt : pts) {
    QV_ASSERT_AT(pt.i >= 0, "pt->x >= 0", invariant_file, __LINE__);
    QV_ASSERT_AT(pt.i < nx, "pt->x < nx", invariant_file, __LINE__);
    QV_ASSERT_AT(pt.j >= 0, "pt->y >= 0", invariant_file, __LINE__);
    QV_ASSERT_AT(pt.j < ny, "pt->y < ny", invariant_file, __LINE__);
    work[static_cast<std::size_t>(pt.i) + static_cast<std::size_t>(nx) * pt.j] = IPos(0, 0);
  }

  const OffsetSweeps sweeps(work.data(), nx, ny);
  sweeps.downward();
  sweeps.upward();

  // Cells of equal distance come in grid order (row by row from j = 0, i fastest): the order,
  // and every sum made along it, is then the same with any library. The classes are sorted and
  // the cells placed by class, stable, in linear time. Every buffer is sized before the map is
  // written.
  IPos const* offsets = work.data();
  const OffsetClasses classes(offsets, count, unset.i);
  std::vector<DistanceClassTally>& tally = buffers.tally;
  SystemMemory::Growth per_class;
  distance_growth(tally, classes.size(), per_class);
  check(per_class);
  distance_grow_room(tally, classes.size());
  tally.assign(classes.size(), DistanceClassTally());
  const double unset_dch = (static_cast<double>(nx) + 1.0) * dx;
  const std::size_t used = tally_classes(offsets, count, classes, dx, dy, unset_dch, tally);
  // The sort's buffers and the cursors hold at most one entry per class used.
  SystemMemory::Growth per_used;
  exact_growth(buffers.sorted, used, per_used);
  exact_growth(buffers.tmp, used, per_used);
  exact_growth(buffers.end, used, per_used);
  exact_growth(buffers.cursor, used, per_used);
  check(per_used);
  sorted_classes(tally, used, buffers.sorted, buffers.tmp, buffers.end);
  group_cursors(buffers.sorted, tally, buffers.cursor);
  distance_grow_room(order, count);
  order.resize(count);  // reuses its storage when large enough
  write_and_place(offsets, map, classes, tally, buffers.cursor, order);
}
