// Real-valued grid: construction, node values, extremes, statistics, added variables and the
// dispatch of the grid files to their formats (GridRealT2Q.cpp, GridRealGslib.cpp,
// GridRealCps3.cpp).

#include "GridReal.hpp"

#include <cstdint>
#include <istream>
#include <ostream>
#include <sstream>
#include <stdexcept>

#include "ControlBytes.hpp"
#include "InDataFile.hpp"
#include "InFile.hpp"
#include "Invariant.hpp"
#include "OutDataFile.hpp"
#include "PathRules.hpp"
#include "StagedFiles.hpp"

namespace {

// Why filename cannot be opened for reading (the system's text of the error), empty when it can.
// Opened as every reader opens: get_format has refused a FIFO already, yet one put there since
// must not hang the reader.
std::string open_failure(std::string const& filename) { return InFile(filename).failure(); }

// "Indexes [i,j] out of range [nx,ny]".
std::string index_message(QV_int i, QV_int j, QV_int nx, QV_int ny)
{
  // The second pair holds counts, not last indexes: on a 4 by 3 grid, i = 4 gives "Indexes [4,0]
  // out of range [4,3]", the valid i being 0 to 3.
  std::ostringstream text;
  text << "Indexes [" << i << "," << j << "] out of range [" << nx << "," << ny << "]";
  return text.str();
}

// "Indexes [i,j,k] out of range [nx,ny,nz]".
std::string index_message(QV_int i, QV_int j, QV_int k, QV_int nx, QV_int ny, QV_int nz)
{
  std::ostringstream text;
  text << "Indexes [" << i << "," << j << "," << k << "] out of range [" << nx << "," << ny << ","
       << nz << "]";
  return text.str();
}

// Whether filename has a line that is neither blank nor a "#" comment.
bool holds_words(std::string const& filename)
{
  InDataFile file(filename);
  return !file.fail() && file.next_line();
}

}  // namespace

// --- Construction ------------------------------------------------------------------------------

GridReal::GridReal() : GridReal(GridParams(), QV_UNKNOWN_REAL_VALUE) {}

GridReal::GridReal(QV_real const& dx, QV_real const& dy, QV_int const& nx, QV_int const& ny,
                   QV_real const& ox, QV_real const& oy, QV_real const& value)
    : GridReal(GridParams(dx, dy, nx, ny, ox, oy), value)
{
}

GridReal::GridReal(QV_real const& dx, QV_real const& dy, QV_real const& dz, QV_int const& nx,
                   QV_int const& ny, QV_int const& nz, QV_real const& ox, QV_real const& oy,
                   QV_real const& oz, QV_real const& value)
    : GridReal(GridParams(dx, dy, dz, nx, ny, nz, ox, oy, oz), value)
{
}

GridReal::GridReal(GridParams const& grid) : GridReal(grid, QV_UNKNOWN_REAL_VALUE) {}

// The extremes start inverted (minimum at the top bound, maximum at the bottom one), so the first
// defined value written replaces both. The fill in the body goes through set_at, which clamps the
// value and moves the extremes.
GridReal::GridReal(GridParams const& grid, QV_real const& value)
    : GridParams(grid), _min_value(QV_MAX_REAL_VALUE), _max_value(QV_MIN_REAL_VALUE),
      _imin(QV_UNKNOWN_INT_VALUE), _jmin(QV_UNKNOWN_INT_VALUE), _imax(QV_UNKNOWN_INT_VALUE),
      _jmax(QV_UNKNOWN_INT_VALUE), _name("Var"), _undef_string(QV_DEFAULT_NA_VALUE),
      _undef_value(QV_UNKNOWN_REAL_VALUE)
{
  // A GridReal given as its geometry lends only the GridParams part (slicing is intended).
  fill(value);
}

// Sets the geometry but leaves _values empty. Until a fill or a reset sizes the storage, reading
// or writing a node fails the assertion in node_index, although its indexes pass the range checks.
GridReal::GridReal(GridParams const& grid, Unstored)
    : GridParams(grid), _min_value(QV_MAX_REAL_VALUE), _max_value(QV_MIN_REAL_VALUE),
      _imin(QV_UNKNOWN_INT_VALUE), _jmin(QV_UNKNOWN_INT_VALUE), _imax(QV_UNKNOWN_INT_VALUE),
      _jmax(QV_UNKNOWN_INT_VALUE), _name("Var"), _undef_string(QV_DEFAULT_NA_VALUE),
      _undef_value(QV_UNKNOWN_REAL_VALUE)
{
}

// Copies geometry, values, extremes and last error, but the name and both undefined markers return
// to their defaults. The added variables are not carried over either.
GridReal::GridReal(GridReal const& grid)
    : GridParams(grid), _values(grid._values), _min_value(grid._min_value),
      _max_value(grid._max_value), _imin(grid._imin), _jmin(grid._jmin), _imax(grid._imax),
      _jmax(grid._jmax), _name("Var"), _undef_string(QV_DEFAULT_NA_VALUE),
      _undef_value(QV_UNKNOWN_REAL_VALUE), _last_error(grid._last_error)
{
}

// _variables holds plain pointers, so the added variables are not deleted here; they stay the
// property of whoever created them.
GridReal::~GridReal() = default;

// --- Geometry ----------------------------------------------------------------------------------

void GridReal::reset(GridParams const& grid)
{
  // Room is made before the geometry changes: if the allocation throws, the counts and values
  // still agree with each other and with those of the added variables.
  make_room(grid.getNx(), grid.getNy(), grid.getNz());
  GridParams::reset(grid);
  // Must come before fill, because set_at only widens the extremes and would otherwise keep those
  // of the previous values.
  reset_extremes();
  fill(QV_UNKNOWN_REAL_VALUE);
  for (GridReal* variable : _variables) variable->reset(grid);
}

void GridReal::reset(QV_real const& dx, QV_real const& dy, QV_int const& nx, QV_int const& ny,
                     QV_real const& ox, QV_real const& oy, QV_real const& value)
{
  make_room(nx, ny, 1);
  GridParams::reset(dx, dy, nx, ny, ox, oy);
  start_afresh(value);
}

void GridReal::reset(QV_real const& dx, QV_real const& dy, QV_real const& dz, QV_int const& nx,
                     QV_int const& ny, QV_int const& nz, QV_real const& ox, QV_real const& oy,
                     QV_real const& oz, QV_real const& value)
{
  make_room(nx, ny, nz);
  GridParams::reset(dx, dy, dz, nx, ny, nz, ox, oy, oz);
  start_afresh(value);
}

void GridReal::reset(QV_real const& dx, QV_real const& dy, QV_int const& nx, QV_int const& ny,
                     QV_real const& ox, QV_real const& oy)
{
  reset(dx, dy, nx, ny, ox, oy, QV_UNKNOWN_REAL_VALUE);
}

void GridReal::reset(QV_real const& dx, QV_real const& dy, QV_real const& dz, QV_int const& nx,
                     QV_int const& ny, QV_int const& nz, QV_real const& ox, QV_real const& oy,
                     QV_real const& oz)
{
  reset(dx, dy, dz, nx, ny, nz, ox, oy, oz, QV_UNKNOWN_REAL_VALUE);
}

// A count of zero or less gives 0 here, so that a negative count is never turned into a huge
// unsigned size.
std::size_t GridReal::storage_size() const
{
  if (_nx <= 0 || _ny <= 0 || _nz <= 0) return 0;
  return static_cast<std::size_t>(getNbNodes());
}

// Storage runs along i first, then j, then k: with nx = 4 and ny = 3, node (1,2,1) is at 1 + 4 *
// (2 + 3 * 1) = 21. Callers must check each index first, as the assertion only sees the total:
// (4,0,0) would give 4, which is node (0,1,0).
std::size_t GridReal::node_index(QV_int i, QV_int j, QV_int k) const
{
  const std::size_t index =
      static_cast<std::size_t>(i) +
      static_cast<std::size_t>(_nx) *
          (static_cast<std::size_t>(j) + static_cast<std::size_t>(_ny) * static_cast<std::size_t>(k));
  // The counts were changed without resizing the values (a GridParams reset through the base).
  QV_ASSERT_IN(index < _values.size(), "src/kernel/GridReal.cpp");
  return index;
}

// Reserves storage for this grid and, recursively, for its added variables without touching any
// value or count. The resets call it first so that a refused size is reported while nothing has
// changed yet.
void GridReal::make_room(QV_int nx, QV_int ny, QV_int nz)
{
  if (!(nx >= 1 && ny >= 1 && nz >= 1)) return;
  const auto x = static_cast<std::size_t>(nx);
  const auto y = static_cast<std::size_t>(ny);
  const auto z = static_cast<std::size_t>(nz);
  // The count itself may exceed what a vector (or a 64-bit count) holds: refused as the vector
  // refuses a size beyond its limit.
  const std::size_t most = _values.max_size();
  // Dividing avoids forming a product that could wrap. With a limit of 100, 20 x 10 is refused
  // since 20 > 100 / 10; 10 x 5 x 3 passes the first test but fails the second, 50 > 100 / 3 = 33.
  if (x > most / y || x * y > most / z)
    throw std::length_error("GridReal: more than " + std::to_string(most) + " nodes");
  // reserve either succeeds or leaves the vector as it was; the resets that follow then fill
  // within the room made, and allocate nothing.
  _values.reserve(x * y * z);
  for (GridReal* variable : _variables) variable->make_room(nx, ny, nz);
}

void GridReal::reset_extremes()
{
  _min_value = QV_MAX_REAL_VALUE;
  _max_value = QV_MIN_REAL_VALUE;
  _imin = _jmin = _imax = _jmax = QV_UNKNOWN_INT_VALUE;
}

// Second half of the resets that take a value: the geometry must already be the new one, because
// fill sizes the storage from it and the added variables copy it.
void GridReal::start_afresh(QV_real value)
{
  reset_extremes();
  fill(value);
  for (GridReal* variable : _variables) {
    // This resizes the variable and clears its extremes but leaves its nodes unknown, hence the
    // separate fill with the value.
    variable->reset(static_cast<GridParams const&>(*this));
    variable->fill(value);
  }
}

// The extremes cover what was written since the last reset_extremes and never narrow: after
// writing 5, then 2, then 8 over the 2, the minimum is still 2. Strict comparisons keep the first
// node on a tie, and NaN, failing both, is ignored.
void GridReal::widen_extremes(QV_real value, QV_int i, QV_int j)
{
  if (value == QV_UNKNOWN_REAL_VALUE) return;
  if (value < _min_value) {
    _min_value = value;
    _imin = i;
    _jmin = j;
  }
  // Not an else branch: the first defined value after a reset has to become both minimum and
  // maximum.
  if (value > _max_value) {
    _max_value = value;
    _imax = i;
    _jmax = j;
  }
}

// --- Values ------------------------------------------------------------------------------------

bool GridReal::check(QV_real& value, bool correct) const
{
  // NaN compares false with both bounds: it is accepted unchanged.
  if (value < QV_MIN_REAL_VALUE) {
    if (!correct) return false;
    // With correct set, the value is clamped in the caller's variable and accepted, which is why
    // set_at hands over a copy.
    value = QV_MIN_REAL_VALUE;
  } else if (value > QV_MAX_REAL_VALUE) {
    if (!correct) return false;
    value = QV_MAX_REAL_VALUE;
  }
  return true;
}

void GridReal::fill(QV_real const& value)
{
  // Sizes the storage to the current counts before any set_at, whose index must fall within it.
  // The extremes are not cleared here; a caller that wants them to start over calls reset_extremes
  // first.
  _values.assign(storage_size(), QV_UNKNOWN_REAL_VALUE);
  for (QV_int k = 0; k < _nz; ++k)
    for (QV_int i = 0; i < _nx; ++i)
      for (QV_int j = 0; j < _ny; ++j) set_at(i, j, k, value);
}

void GridReal::fill_yxz(QV_int size, QV_real const values[])
{
  QV_ASSERT_AT(static_cast<std::int64_t>(size) == getNbNodes(), "size == _nx*_ny*_nz",
               "src/kernel/GridReal.cpp", __LINE__);
  QV_ASSERT_IN(values != nullptr || size == 0, "src/kernel/GridReal.cpp");
  std::int64_t n = 0;
  // The array runs along y first, then x, then z, unlike the storage: with nx = 2 and ny = 3,
  // values[4] goes to node (1,1), whose place in _values is 1 + 2 * 1 = 3.
  for (QV_int k = 0; k < _nz; ++k)
    for (QV_int i = 0; i < _nx; ++i)
      for (QV_int j = 0; j < _ny; ++j) set_at(i, j, k, values[n++]);
}

void GridReal::fill_zyx(QV_int size, QV_real const values[])
{
  QV_ASSERT_AT(static_cast<std::int64_t>(size) == getNbNodes(), "size == _nx*_ny*_nz",
               "src/kernel/GridReal.cpp", __LINE__);
  QV_ASSERT_IN(values != nullptr || size == 0, "src/kernel/GridReal.cpp");
  std::int64_t n = 0;
  // Here z varies fastest, then y, then x: with ny = 3 and nz = 2, values[5] goes to i = 0, j = 2,
  // k = 1.
  for (QV_int i = 0; i < _nx; ++i)
    for (QV_int j = 0; j < _ny; ++j)
      for (QV_int k = 0; k < _nz; ++k) set_at(i, j, k, values[n++]);
}

// Writes the values in the order fill_yxz takes them, so the array can be given back to it. The
// caller provides room for storage_size() values; count is set only on success.
bool GridReal::get_at(QV_int& count, QV_real values[]) const
{
  QV_ASSERT_IN(values != nullptr || storage_size() == 0, "src/kernel/GridReal.cpp");
  std::int64_t n = 0;
  for (QV_int k = 0; k < _nz; ++k)
    for (QV_int i = 0; i < _nx; ++i)
      for (QV_int j = 0; j < _ny; ++j)
        if (!get_at(i, j, k, values[n++])) return false;
  count = static_cast<QV_int>(storage_size());
  return true;
}

bool GridReal::set_at(QV_int const& i, QV_int const& j, QV_real const& value)
{
  if (i < 0 || i >= _nx || j < 0 || j >= _ny) {
    _last_error = index_message(i, j, _nx, _ny);
    return false;
  }
  QV_real checked = value;
  if (!check(checked, true)) {
    std::ostringstream text;
    text << "Value " << value << " at [" << i << "," << j << "] out of range";
    _last_error = text.str();
    return false;
  }
  // Without a layer index the value goes to the whole column, every k at (i,j).
  for (QV_int k = 0; k < _nz; ++k) _values[node_index(i, j, k)] = checked;
  // Once per column is enough, since the extremes record i and j but no layer. The clamped value
  // is used, so that they match what is stored.
  widen_extremes(checked, i, j);
  return true;
}

bool GridReal::set_at(QV_int const& i, QV_int const& j, QV_int const& k, QV_real const& value)
{
  if (i < 0 || i >= _nx || j < 0 || j >= _ny || k < 0 || k >= _nz) {
    _last_error = index_message(i, j, k, _nx, _ny, _nz);
    return false;
  }
  QV_real checked = value;
  if (!check(checked, true)) {
    std::ostringstream text;
    text << "Value " << value << " at [" << i << "," << j << "," << k << "] out of range";
    _last_error = text.str();
    return false;
  }
  _values[node_index(i, j, k)] = checked;
  widen_extremes(checked, i, j);
  return true;
}

bool GridReal::get_at(QV_int const& i, QV_int const& j, QV_real& value) const
{
  // Set before the range check, so that a caller who ignores a false result holds the unknown
  // value and not a stale one.
  value = QV_UNKNOWN_REAL_VALUE;
  // _nz is tested too because this overload reads layer 0, which must exist.
  if (i < 0 || i >= _nx || j < 0 || j >= _ny || _nz < 1) {
    _last_error = index_message(i, j, _nx, _ny);
    return false;
  }
  value = _values[node_index(i, j, 0)];
  return true;
}

bool GridReal::get_at(QV_int const& i, QV_int const& j, RealList& column) const
{
  // Emptied first: a refused index leaves an empty list, while on success entry k is the value of
  // layer k.
  column.clear();
  if (i < 0 || i >= _nx || j < 0 || j >= _ny) {
    _last_error = index_message(i, j, _nx, _ny);
    return false;
  }
  for (QV_int k = 0; k < _nz; ++k) column.push_back(_values[node_index(i, j, k)]);
  return true;
}

bool GridReal::get_at(QV_int const& i, QV_int const& j, QV_int const& k, QV_real& value) const
{
  value = QV_UNKNOWN_REAL_VALUE;
  if (i < 0 || i >= _nx || j < 0 || j >= _ny || k < 0 || k >= _nz) {
    _last_error = index_message(i, j, k, _nx, _ny, _nz);
    return false;
  }
  value = _values[node_index(i, j, k)];
  return true;
}

// --- Statistics --------------------------------------------------------------------------------

QV_real GridReal::get_mean() const
{
  QV_real sum = 0;
  std::int64_t count = 0;
  QV_real value = 0;
  for (QV_int k = 0; k < _nz; ++k)
    for (QV_int i = 0; i < _nx; ++i)
      for (QV_int j = 0; j < _ny; ++j)
        if (get_at(i, j, k, value) && value != QV_UNKNOWN_REAL_VALUE) {
          // Unknown nodes enter neither the sum nor the count: 2, unknown, 4 gives 6 / 2 = 3. A
          // NaN node does count as defined and makes the mean NaN.
          sum += value;
          ++count;
        }
  // No defined node: the mean is undefined (never 0/0).
  if (count == 0) return QV_UNKNOWN_REAL_VALUE;
  return sum / static_cast<QV_real>(count);
}

// Returns the tracked extreme without scanning the nodes. While no defined value has been written,
// it is QV_MAX_REAL_VALUE with unknown indexes, so callers should check i and j before using it.
QV_real GridReal::get_min(QV_int& i, QV_int& j) const
{
  i = _imin;
  j = _jmin;
  return _min_value;
}

// The counterpart of get_min: with no defined value written, the result is QV_MIN_REAL_VALUE and
// the indexes are unknown.
QV_real GridReal::get_max(QV_int& i, QV_int& j) const
{
  i = _imax;
  j = _jmax;
  return _max_value;
}

QV_int GridReal::get_nb_positive() const
{
  // The unknown value is itself a positive number, so without the explicit test every undefined
  // node would be counted.
  QV_int count = 0;
  for (QV_real value : _values)
    if (value != QV_UNKNOWN_REAL_VALUE && value > 0) ++count;
  return count;
}

QV_int GridReal::get_nb_negative() const
{
  // Zero and NaN are counted neither here nor in get_nb_positive, so the two results need not add
  // up to the number of defined nodes.
  QV_int count = 0;
  for (QV_real value : _values)
    if (value != QV_UNKNOWN_REAL_VALUE && value < 0) ++count;
  return count;
}

// --- Added variables ---------------------------------------------------------------------------

bool GridReal::is_reached_from(GridReal const* candidate) const
{
  // Depth-first search from candidate through its added variables for this grid. It ends because
  // add_variable refuses any link that would close a loop.
  if (candidate == this) return true;
  for (GridReal const* variable : candidate->_variables)
    if (is_reached_from(variable)) return true;
  return false;
}

bool GridReal::add_variable(GridReal* variable)
{
  if (variable == nullptr || !isCompatibleWith(*variable, false)) return false;
  // Refuses the grid itself and any variable that already leads back to it: once A holds B, B
  // cannot take A. A loop would make reset and make_room recurse without end.
  if (is_reached_from(variable)) return false;
  // Only the pointer is kept, so the variable must stay alive as long as this grid uses it. Adding
  // the same variable twice is not refused and writes its column twice.
  _variables.push_back(variable);
  return true;
}

// --- Accessors ---------------------------------------------------------------------------------

void GridReal::set_name(std::string const& name)
{
  // The name takes the rest of a T2Q_VARIABLE_k line, so a line feed would split the header.
  // Blanks are allowed, as the reader compares everything after the keyword.
  if (name.empty() || has_control_byte(name))
    invariant_failure(("name is not empty and holds no control character (name = \"" +
                       shown_control_bytes(name) + "\")")
                          .c_str(),
                      "src/kernel/GridReal.cpp", __LINE__);
  _name = name;
}

void GridReal::set_undef_string(std::string const& undef)
{
  // A blank is refused here, unlike in a name: this text stands among blank-separated values on
  // the node lines and is read back as a single word, so "no data" would count as two columns.
  if (undef.empty() || has_control_byte(undef) || undef.find(' ') != std::string::npos)
    invariant_failure(("undef is one word without blanks or control characters (undef = \"" +
                       shown_control_bytes(undef) + "\")")
                          .c_str(),
                      "src/kernel/GridReal.cpp", __LINE__);
  _undef_string = undef;
}

// --- Files -------------------------------------------------------------------------------------

bool GridReal::write(std::string const& filename, iTracer const* tracer,
                     GridFileFormat const& format, std::string const& order) const
{
  // Refused before any temporary file is created.
  if (format == GFF_CPS3) {
    _last_error = "Cannot export CPS3 file format yet!";
    return false;
  }
  // Written under a temporary name next to filename and renamed onto it once complete: a write
  // that fails or is stopped leaves filename as it was.
  std::string reason;
  const bool written = StagedFiles::write_through(
      filename,
      [&](std::string const& temporary) {
        // The stream works on the temporary file, while the messages name filename, the one the
        // caller knows.
        OutDataFile file(temporary);
        if (!check_created(file, filename)) return false;
        bool body = false;
        // Only T2Q takes the caller's order; the other writers are not given it. Any format other
        // than T2Q and GSLIB is written as plain values.
        if (format == GFF_T2Q)
          body = write_t2q(file, tracer, order);
        else if (format == GFF_GSLIB)
          body = write_gslib(file, tracer);
        else
          body = write_ascii(file, tracer);
        // A failed body skips the closing check, so its own message is not replaced. The check is
        // still needed after a body that returned true, since write_values also returns true when
        // the stream fails midway.
        return body && check_written(file, filename);
      },
      reason);
  if (!written && !reason.empty()) _last_error = reason;
  return written;
}

bool GridReal::read(std::string const& filename)
{
  std::string fault;
  // The format is found from the file, not given by the caller. GFF_UNDEFINED still has a reader,
  // the plain-values one; the default branch takes what is left and only builds the message.
  switch (get_format(filename, fault)) {
  case GFF_T2Q:
    return read_t2q(filename);
  case GFF_GSLIB:
    return read_gslib(filename);
  case GFF_CPS3:
    return read_cps3(filename);
  case GFF_UNDEFINED:
    return read_ascii(filename);
  default: {
    // A refused file and one that cannot be opened say why, and so does one whose content is no
    // grid: a failed read never leaves the reason of an earlier one. An empty name is no missing
    // file: the system's "No such file or directory" would send the user looking for one.
    std::string cause = fault;
    if (filename.empty())
      cause = PathRules::NO_NAME;
    else if (cause.empty())
      cause = open_failure(filename);
    // Reached only when the file was not refused and can be opened, so the fault lies in its
    // content: either no line with words, or lines that match no known format.
    if (cause.empty())
      cause = holds_words(filename) ? "not a grid file (no T2Q, CPS-3, GSLIB or plain-values "
                                      "content recognised)"
                                    : "the file holds nothing to read";
    _last_error = "Cannot read grid file " + filename + ": " + cause;
    return false;
  }
  }
}

std::string GridReal::get_format_label(GridFileFormat const& format)
{
  switch (format) {
  case GFF_T2Q:
    return "GFF_T2Q";
  case GFF_GSLIB:
    return "GFF_GSLIB";
  case GFF_CPS3:
    return "CPS-3";
  default:
    return "GFF_UNDEFINED";
  }
}

bool GridReal::check_opened(InDataFile const& file, std::string const& filename) const
{
  if (!file.fail()) return true;
  _last_error = file.explain("Cannot read grid file " + filename);
  return false;
}

bool GridReal::settle_read(InDataFile const& file, bool read, std::string const& filename) const
{
  // The content reader has already run as an argument of this call, so on a failure _last_error
  // holds its message when it is passed on.
  return file.settle(read, _last_error, "Cannot read grid file " + filename);
}

bool GridReal::check_created(OutFile const& file, std::string const& filename) const
{
  // Serves both just after opening and, through check_written, after closing; in each case the
  // state of the stream decides.
  if (file.good()) return true;
  _last_error = "Cannot write grid file " + filename + file.cause();
  return false;
}

bool GridReal::check_written(OutFile& file, std::string const& filename) const
{
  // Closed here: a file system may report a failed write only then.
  file.close();
  // Tested after the close, so that data refused at the last flush turns the write into a failure
  // and the temporary file does not replace filename.
  return check_created(file, filename);
}
