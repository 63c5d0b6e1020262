// GridReal: axis orders, node lines and the T2Q keyword grid file.
//
// T2Q layout (one item per line, each ended by a line feed; header lines are a keyword, one blank
// and values separated by single blanks):
//   T2Q_DIM 2|3, T2Q_VERSION 1, T2Q_LOCATION x y z, T2Q_ROTATION degrees, T2Q_ORIGIN ox oy [oz],
//   T2Q_NB_NODES nx ny [nz], T2Q_LAGS dx dy [dz], T2Q_ORDER <order>, T2Q_NB_VARIABLES n, then
//   T2Q_VARIABLE_k <name> and T2Q_UNDEFINED_k <text> for k = 1 .. n, then "T2Q_VALUES " and one
//   line per node in the file's order, holding the n variables' values.
// The reader finds each keyword wherever it stands ("#" comment and empty lines are skipped); a
// keyword line is one that begins with the keyword, except for the numbered T2Q_VARIABLE_k and
// T2Q_UNDEFINED_k, whose first word must be the keyword itself (T2Q_VARIABLE_1 is not
// T2Q_VARIABLE_10).

#include <cctype>
#include <cstdint>
#include <sstream>

#include "GridReal.hpp"
#include "GridValueReader.hpp"
#include "InDataFile.hpp"
#include "NodeWalk.hpp"
#include "RealParse.hpp"
#include "RealText.hpp"
#include "Trim.hpp"
#include "iTracer.hpp"

namespace {

constexpr int T2Q_VERSION = 1;
// A refused word is quoted in the message up to this many characters, so that a damaged file
// cannot make the message as long as the file.
constexpr std::string::size_type MAX_QUOTED_WORD = 40;

const std::string T2Q_INVALID = "Invalid T2Q file: ";

// The node lines are handed to the stream in chunks of about this many bytes: the memory of a
// write does not grow with the grid, and each chunk is large enough for the stream to pass it on
// in one system call.
constexpr std::string::size_type LINES_CHUNK_BYTES = 1 << 20;

// What the header gives, in the units of the file (metres, degrees).
struct T2QHeader {
  int dim = 0;
  double x = 0, y = 0, z = 0;
  double rotation = 0;
  double ox = 0, oy = 0, oz = 0;
  int nx = 0, ny = 0, nz = 1;
  double dx = 0, dy = 0, dz = QV_UNKNOWN_REAL_VALUE;
  std::string t1, t2, t3;
  int nvar = 0;
  int pick = 0;  // 0-based index of the variable read
  std::string undef;
};

bool t2q_fail(std::string& error, std::string const& message)
{
  error = T2Q_INVALID + message;
  return false;
}

bool not_found(std::string& error, std::string const& key)
{
  return t2q_fail(error, "could not find " + key + " keyword");
}

// From the start of the file, the first line whose first word is key; that line becomes the
// current one. Otherwise the file is rewound and the result false.
bool seek_word(InDataFile& file, std::string const& key)
{
  file.rewind();
  std::string word;
  while (file.next_line())
    if (file.get_value(1, word) && word == key) return true;
  file.rewind();
  return false;
}

// The current line without its first word, trimmed.
std::string after_first_word(std::string const& line)
{
  const std::string::size_type end = line.find_first_of(SPACES);
  return end == std::string::npos ? std::string() : trim_all(line.substr(end));
}

bool read_dim(InDataFile& file, T2QHeader& h, std::string& error)
{
  if (!file.seek_keyword("T2Q_DIM")) return not_found(error, "T2Q_DIM");
  if (!file.get_value(2, h.dim)) return t2q_fail(error, "Wrong value for T2Q_DIM");
  if (h.dim != 2 && h.dim != 3) return t2q_fail(error, "Wrong value for T2Q_DIM (must be 2 or 3)");
  return true;
}

bool read_version(InDataFile& file, std::string& error)
{
  int version = 0;
  if (!file.seek_keyword("T2Q_VERSION")) return not_found(error, "T2Q_VERSION");
  if (!file.get_value(2, version)) return t2q_fail(error, "Wrong value for T2Q_VERSION");
  if (version != T2Q_VERSION) return t2q_fail(error, "Wrong value for T2Q_VERSION (must be 1)");
  return true;
}

bool read_location(InDataFile& file, T2QHeader& h, std::string& error)
{
  if (!file.seek_keyword("T2Q_LOCATION")) return not_found(error, "T2Q_LOCATION");
  bool ok = file.get_value(2, h.x) && file.get_value(3, h.y);
  // The elevation is written for 2D grids too; a 2D line without it keeps elevation 0.
  std::string word;
  if (h.dim == 3 || file.get_value(4, word)) ok = ok && file.get_value(4, h.z);
  if (!ok) return t2q_fail(error, "Wrong values for T2Q_LOCATION");
  return true;
}

bool read_rotation(InDataFile& file, T2QHeader& h, std::string& error)
{
  if (!file.seek_keyword("T2Q_ROTATION")) return not_found(error, "T2Q_ROTATION");
  if (!file.get_value(2, h.rotation)) return t2q_fail(error, "Wrong value for T2Q_ROTATION");
  return true;
}

bool read_origin(InDataFile& file, T2QHeader& h, std::string& error)
{
  if (!file.seek_keyword("T2Q_ORIGIN")) return not_found(error, "T2Q_ORIGIN");
  bool ok = file.get_value(2, h.ox) && file.get_value(3, h.oy);
  if (h.dim == 3) ok = ok && file.get_value(4, h.oz);
  if (!ok) return t2q_fail(error, "Wrong values for T2Q_ORIGIN");
  return true;
}

bool read_nodes(InDataFile& file, T2QHeader& h, std::string& error)
{
  if (!file.seek_keyword("T2Q_NB_NODES")) return not_found(error, "T2Q_NB_NODES");
  // Every count is read before the checks, so that the message shows all of them.
  const bool read_x = file.get_value(2, h.nx);
  const bool read_y = file.get_value(3, h.ny);
  const bool read_z = h.dim != 3 || file.get_value(4, h.nz);
  if (read_x && read_y && read_z && GridValueReader::axis_count_ok(h.nx) &&
      GridValueReader::axis_count_ok(h.ny) && (h.dim != 3 || GridValueReader::axis_count_ok(h.nz)))
    return true;
  std::ostringstream text;
  text << "Wrong value for T2Q_NB_NODES:\n  NX = " << h.nx << "\n  NY = " << h.ny;
  if (h.dim == 3) text << "\n  NZ = " << h.nz;
  return t2q_fail(error, text.str());
}

bool read_lags(InDataFile& file, T2QHeader& h, std::string& error)
{
  if (!file.seek_keyword("T2Q_LAGS")) return not_found(error, "T2Q_LAGS");
  const bool read_x = file.get_value(2, h.dx);
  const bool read_y = file.get_value(3, h.dy);
  const bool read_z = h.dim != 3 || file.get_value(4, h.dz);
  // A 2D grid keeps dz = 1e30, which passes the test.
  if (read_x && read_y && read_z && h.dx > 0 && h.dy > 0 && h.dz > 0) return true;
  std::ostringstream text;
  text << "Wrong value for T2Q_LAGS:\n  LAGX = " << h.dx << "\n  LAGY = " << h.dy;
  if (h.dim == 3) text << "\n LAGZ = " << h.dz;
  return t2q_fail(error, text.str());
}

bool read_order(InDataFile& file, T2QHeader& h, std::string& error)
{
  if (!file.seek_keyword("T2Q_ORDER")) return not_found(error, "T2Q_ORDER");
  if (!file.get_value(2, h.t1) || !file.get_value(3, h.t2) || !file.get_value(4, h.t3))
    return t2q_fail(error,
                    "Wrong values for T2Q_ORDER (All three axis must be defined even for 2D "
                    "grids)");
  if (GridReal::is_order_valid(h.t1, h.t2, h.t3)) return true;
  return t2q_fail(error, "Wrong value for T2Q_ORDER:\n  #1 = " + h.t1 + "\n  #2 = " + h.t2 +
                             "\n  #3 = " + h.t3);
}

bool read_variable_count(InDataFile& file, T2QHeader& h, std::string& error)
{
  if (!file.seek_keyword("T2Q_NB_VARIABLES")) return not_found(error, "T2Q_NB_VARIABLES");
  if (!file.get_value(2, h.nvar) || h.nvar < 1)
    return t2q_fail(error, "Wrong value for T2Q_NB_VARIABLES (must be 1 or more)");
  return true;
}

// The 0-based index of the variable named name among T2Q_VARIABLE_1 .. T2Q_VARIABLE_nvar (the
// first such line in the file that carries the name), in one pass over the file.
bool find_named_variable(InDataFile& file, std::string const& name, T2QHeader& h,
                         std::string& error)
{
  static const std::string prefix = "T2Q_VARIABLE_";
  const std::string wanted = trim_all(name);
  file.rewind();
  std::string word;
  while (file.next_line()) {
    if (!file.get_value(1, word) || word.compare(0, prefix.size(), prefix) != 0) continue;
    const std::string number = word.substr(prefix.size());
    if (number.empty() || number.size() > 10 ||
        number.find_first_not_of("0123456789") != std::string::npos)
      continue;
    const long long k = std::stoll(number);
    if (k < 1 || k > h.nvar || after_first_word(file.get_line()) != wanted) continue;
    h.pick = static_cast<int>(k - 1);
    return true;
  }
  return t2q_fail(error, "could not find variable " + wanted);
}

bool read_variable(InDataFile& file, std::string const& name, T2QHeader& h, std::string& error)
{
  if (name.empty()) {
    h.pick = 0;
    if (!seek_word(file, "T2Q_VARIABLE_1")) return not_found(error, "T2Q_VARIABLE_1");
  } else if (!find_named_variable(file, name, h, error)) {
    return false;
  }
  const std::string key = "T2Q_UNDEFINED_" + std::to_string(h.pick + 1);
  if (!seek_word(file, key)) return not_found(error, key);
  if (!file.get_value(2, h.undef)) return t2q_fail(error, "Wrong value for " + key);
  return true;
}

bool find_t2q_values(InDataFile& file, std::string& error)
{
  if (!file.seek_keyword("T2Q_VALUES")) return not_found(error, "T2Q_VALUES");
  return true;
}

// Every header step in the order of the file format; the first failure gives the message. The
// file is left after the "T2Q_VALUES" line.
bool read_t2q_header(InDataFile& file, std::string const& variable, T2QHeader& h,
                     std::string& error)
{
  return read_dim(file, h, error) && read_version(file, error) &&
         read_location(file, h, error) && read_rotation(file, h, error) &&
         read_origin(file, h, error) && read_nodes(file, h, error) && read_lags(file, h, error) &&
         read_order(file, h, error) && read_variable_count(file, h, error) &&
         read_variable(file, variable, h, error) && find_t2q_values(file, error);
}

std::string t2q_count_message(std::int64_t count, std::int64_t expected)
{
  return T2Q_INVALID + "Wrong number of values!\n" + GridValueReader::count_text(count, expected);
}

std::string quoted(std::string const& word)
{
  if (word.size() <= MAX_QUOTED_WORD) return "'" + word + "'";
  return "'" + word.substr(0, MAX_QUOTED_WORD) + "...'";
}

}  // namespace

// --- Axis orders -------------------------------------------------------------------------------

bool GridReal::is_order_valid(std::string const& order)
{
  std::string axis1, axis2, axis3;
  return is_order_valid(order, axis1, axis2, axis3);
}

bool GridReal::is_order_valid(std::string const& order, std::string& axis1, std::string& axis2,
                              std::string& axis3)
{
  const std::string text = trim_all(order, SPACES);
  const std::string::size_type first = text.find(' ');
  if (first == std::string::npos) return false;
  axis1 = trim_all(text.substr(0, first), SPACES);
  const std::string rest = text.substr(first + 1);
  const std::string::size_type second = rest.find(' ');
  if (second == std::string::npos) return false;
  axis2 = trim_all(rest.substr(0, second), SPACES);
  axis3 = trim_all(rest.substr(second + 1), SPACES);
  return is_order_valid(axis1, axis2, axis3);
}

bool GridReal::is_order_valid(std::string const& axis1, std::string const& axis2,
                              std::string const& axis3)
{
  std::string const* tokens[3] = {&axis1, &axis2, &axis3};
  char letters[3];
  for (int n = 0; n < 3; ++n) {
    std::string const& token = *tokens[n];
    if (token.size() != 2 || (token[0] != '+' && token[0] != '-')) return false;
    letters[n] = static_cast<char>(std::toupper(static_cast<unsigned char>(token[1])));
    if (letters[n] != 'X' && letters[n] != 'Y' && letters[n] != 'Z') return false;
  }
  return letters[0] != letters[1] && letters[0] != letters[2] && letters[1] != letters[2];
}

std::string GridReal::lines_order(GridFileFormat const& format, std::string const& order)
{
  if (format == GFF_T2Q) return order;
  if (format == GFF_GSLIB) return QV_DEFAULT_GSLIB_CELLS_ORDER;
  return QV_DEFAULT_CELLS_ORDER;
}

// --- Node lines --------------------------------------------------------------------------------

void GridReal::append_value_text(std::string& buffer, QV_real value) const
{
  if (value == _undef_value) buffer += _undef_string;
  else buffer += real_to_text(value);
}

bool GridReal::write_values(std::ostream& os, iTracer const* tracer,
                            std::string const& order) const
{
  std::string t1, t2, t3;
  if (!is_order_valid(order, t1, t2, t3)) {
    _last_error = "Order string is not valid!";
    return false;
  }
  NodeWalk walk(t1, t2, t3, _nx, _ny, _nz);
  if (tracer != nullptr) tracer->progress(-walk.slowest_count());
  // What a stop or a failure leaves of the lines goes with write's temporary file.
  std::string buffer;
  QV_real value = 0;
  while (!walk.done()) {
    get_at(walk.i(), walk.j(), walk.k(), value);
    append_value_text(buffer, value);
    for (GridReal const* variable : _variables) {
      if (!variable->get_at(walk.i(), walk.j(), walk.k(), value)) {
        _last_error = "Added variable " + variable->_name +
                      " does not match the grid: " + variable->last_error();
        return false;
      }
      buffer += ' ';
      variable->append_value_text(buffer, value);
    }
    buffer += '\n';
    if (buffer.size() >= LINES_CHUNK_BYTES) {
      os.write(buffer.data(), static_cast<std::streamsize>(buffer.size()));
      buffer.clear();
      // A stream that failed takes no more: the caller finds the failure in its state.
      if (!os) return true;
    }
    if (walk.advance() && tracer != nullptr && !tracer->progress(1)) return false;
  }
  os.write(buffer.data(), static_cast<std::streamsize>(buffer.size()));
  return true;
}

// --- T2Q file ----------------------------------------------------------------------------------

bool GridReal::write_t2q(std::ostream& file, iTracer const* tracer, std::string const& order) const
{
  const bool three = is3D();
  file << "T2Q_DIM " << (three ? 3 : 2) << '\n';
  file << "T2Q_VERSION " << T2Q_VERSION << '\n';
  file << "T2Q_LOCATION " << real_to_text(_location.get_abscissa()) << ' '
       << real_to_text(_location.get_ordinate()) << ' ' << real_to_text(_location.get_elevation())
       << '\n';
  file << "T2Q_ROTATION " << real_to_text(_rotation) << '\n';
  file << "T2Q_ORIGIN " << real_to_text(_ox) << ' ' << real_to_text(_oy);
  if (three) file << ' ' << real_to_text(_oz);
  file << "\nT2Q_NB_NODES " << _nx << ' ' << _ny;
  if (three) file << ' ' << _nz;
  file << "\nT2Q_LAGS " << real_to_text(_dx) << ' ' << real_to_text(_dy);
  if (three) file << ' ' << real_to_text(_dz);
  file << "\nT2Q_ORDER " << order << '\n';
  file << "T2Q_NB_VARIABLES " << 1 + _variables.size() << '\n';
  file << "T2Q_VARIABLE_1 " << _name << "\nT2Q_UNDEFINED_1 " << _undef_string << '\n';
  for (std::size_t n = 0; n < _variables.size(); ++n) {
    file << "T2Q_VARIABLE_" << n + 2 << ' ' << _variables[n]->_name << '\n';
    file << "T2Q_UNDEFINED_" << n + 2 << ' ' << _variables[n]->_undef_string << '\n';
  }
  file << "T2Q_VALUES \n";
  return write_values(file, tracer, order);
}

bool GridReal::read_t2q(std::string const& filename, std::string const& variable)
{
  InDataFile file(filename);
  if (!check_opened(file, filename)) return false;
  file.key_separator = 0;
  return settle_read(file, read_t2q_content(file, variable), filename);
}

bool GridReal::read_t2q_content(InDataFile& file, std::string const& variable)
{
  T2QHeader h;
  if (!read_t2q_header(file, variable, h, _last_error)) return false;
  GridValueReader reader(file.reader());
  reader.set_columns(h.nvar, h.pick);
  reader.set_undefined_text(h.undef);
  reader.set_strict(true);
  const std::int64_t expected = static_cast<std::int64_t>(h.nx) * h.ny * h.nz;
  // A declared size the file cannot hold is refused before the grid is sized for it.
  if (expected > reader.capacity()) {
    _last_error = t2q_count_message(reader.count(expected), expected);
    return false;
  }
  if (h.dim == 3) reset(h.dx, h.dy, h.dz, h.nx, h.ny, h.nz, h.ox, h.oy, h.oz);
  else reset(h.dx, h.dy, h.nx, h.ny, h.ox, h.oy);
  setLocation(h.x, h.y, h.z);
  setRotation(h.rotation);
  _undef_string = h.undef;
  _undef_value = QV_UNKNOWN_REAL_VALUE;

  const std::int64_t count = reader.read(*this, NodeWalk(h.t1, h.t2, h.t3, _nx, _ny, _nz));
  if (reader.bad_word()) {
    std::ostringstream text;
    text << T2Q_INVALID << "value " << quoted(reader.word()) << " at node [" << reader.bad_i()
         << "," << reader.bad_j() << "," << reader.bad_k() << "] is not a number";
    _last_error = text.str();
    return false;
  }
  if (count != expected) {
    _last_error = t2q_count_message(count, expected);
    return false;
  }
  return true;
}
