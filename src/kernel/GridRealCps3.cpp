// GridReal: the CPS-3 ASCII grid reader.
//
// Lines used (found wherever they stand, each recognised by its first characters; words are
// blank-separated and counted from 1, the keyword being word 1):
//   FSASCI    word 5 the version number, word 6 the null value (-1 when absent);
//   FSATTR    must be present;
//   FSLIMI    xmin xmax ymin ymax, then vmin vmax (2D) or zmin zmax vmin vmax (3D);
//   FSNROW    node counts: nx ny for version 1, ny nx otherwise; nz in 3D;
//   FSXINC    lags dx dy or dy dx (below); dz in 3D;
//   ->MSMODL  the values follow, in the order "-Y +X +Z": layer by layer, column i by column,
//             each column from its last row down to row 0.
//
// Lags. The limits give the node spacing: Lx = (xmax − xmin)/(nx − 1), Ly = (ymax − ymin)/(ny − 1).
// Exporters do not agree on the order of the two FSXINC words, so the reader takes the order that
// agrees with Lx and Ly: the one with the smaller relative disagreement
//   e = max(|dx − Lx| / Lx, |dy − Ly| / Ly),
// the version's order (dx dy for version 1, dy dx otherwise) on a tie. A file where neither order
// agrees within CPS3_LAG_TOLERANCE is refused.
//
// Null values are compared as numbers: 1e+10 declared matches 10000000000.0000 in the data.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <sstream>

#include "GridReal.hpp"
#include "GridValueReader.hpp"
#include "InDataFile.hpp"
#include "NodeWalk.hpp"
#include "RealParse.hpp"

namespace {

const std::string CPS3_INVALID = "Invalid CPS3 file: ";
// The version number whose files give counts and lags in the order x, y.
constexpr int XY_ORDER_VERSION = 1;
// Null value of a file whose FSASCI line has no sixth word.
constexpr double DEFAULT_NULL_VALUE = -1;

struct Cps3Header {
  int version = 0;
  double null_value = DEFAULT_NULL_VALUE;
  double xmin = 0, xmax = 0, ymin = 0, ymax = 0, zmin = 0, zmax = 0, vmin = 0, vmax = 0;
  bool three = false;
  int nx = 0, ny = 0, nz = 1;
  double dx = 0, dy = 0, dz = QV_UNKNOWN_REAL_VALUE;
};

bool cps3_fail(std::string& error, std::string const& message)
{
  error = CPS3_INVALID + message;
  return false;
}

// Whether every reading succeeded; each was made (the words are all read for the messages).
bool all_read(std::initializer_list<bool> results)
{
  return std::all_of(results.begin(), results.end(), [](bool ok) { return ok; });
}

bool read_fsasci(InDataFile& file, Cps3Header& h, std::string& error)
{
  if (!file.seek_keyword("FSASCI")) return cps3_fail(error, "could not find FSASCI keyword");
  if (!file.get_value(5, h.version))
    return cps3_fail(error, "could not determine version (number after COMPUTED)");
  std::string word;
  if (file.get_value(6, word) && !parse_real(word, h.null_value))
    return cps3_fail(error, "could not read the null value (word 6 of FSASCI)");
  return true;
}

bool read_fsattr(InDataFile& file, std::string& error)
{
  if (!file.seek_keyword("FSATTR")) return cps3_fail(error, "could not find FSATTR keyword");
  return true;
}

bool read_fslimi(InDataFile& file, Cps3Header& h, std::string& error)
{
  // A missing line leaves the current line empty: every word then reads as 0, as the message
  // shows.
  const bool found = file.seek_keyword("FSLIMI");
  const bool read = all_read({file.get_value(2, h.xmin), file.get_value(3, h.xmax),
                              file.get_value(4, h.ymin), file.get_value(5, h.ymax)});
  if (!(found && read && h.xmin < h.xmax && h.ymin < h.ymax)) {
    std::ostringstream text;
    text << "could not find X & Y consistent limits:\n  XMIN = " << h.xmin << "\n  XMAX = "
         << h.xmax << "\n  YMIN = " << h.ymin << "\n  YMAX = " << h.ymax;
    return cps3_fail(error, text.str());
  }
  double w6 = 0, w7 = 0, w8 = 0, w9 = 0;
  const bool read67 = all_read({file.get_value(6, w6), file.get_value(7, w7)});
  h.three = file.get_value(8, w8) && file.get_value(9, w9);
  if (h.three) {
    h.zmin = w6;
    h.zmax = w7;
    if (!(read67 && h.zmin < h.zmax)) {
      std::ostringstream text;
      text << "could not find Z consistent limits:\n  ZMIN = " << h.zmin << "\n  ZMAX = " << h.zmax;
      return cps3_fail(error, text.str());
    }
    h.vmin = w8;
    h.vmax = w9;
  } else {
    if (!read67) return cps3_fail(error, "FSLIMI holds no value limits (6 or 8 numbers expected)");
    h.vmin = w6;
    h.vmax = w7;
  }
  if (!(h.vmin <= h.vmax)) {
    std::ostringstream text;
    text << "could not find Value consistent limits:\n  VMIN = " << h.vmin << "\n  VMAX = "
         << h.vmax;
    return cps3_fail(error, text.str());
  }
  return true;
}

bool read_fsnrow(InDataFile& file, Cps3Header& h, std::string& error)
{
  int first = 0, second = 0;
  const bool found = file.seek_keyword("FSNROW");
  const bool read = all_read({found, file.get_value(2, first), file.get_value(3, second),
                              !h.three || file.get_value(4, h.nz)});
  h.nx = h.version == XY_ORDER_VERSION ? first : second;
  h.ny = h.version == XY_ORDER_VERSION ? second : first;
  if (read && GridValueReader::axis_count_ok(h.nx) && GridValueReader::axis_count_ok(h.ny) &&
      (!h.three || GridValueReader::axis_count_ok(h.nz)))
    return true;
  std::ostringstream text;
  text << "The grid size is not correct:\n  NX = " << h.nx << "\n  NY = " << h.ny;
  if (h.three) text << "\n  NZ = " << h.nz;
  return cps3_fail(error, text.str());
}

// Relative disagreement of a lag with the spacing the limits give (spacing > 0).
double disagreement(double lag, double spacing) { return std::fabs(lag - spacing) / spacing; }

// Takes the order of the two FSXINC words (first, second) that agrees with the limits.
bool choose_lags(double first, double second, Cps3Header& h, std::string& error)
{
  const double lx = (h.xmax - h.xmin) / (h.nx - 1);
  const double ly = (h.ymax - h.ymin) / (h.ny - 1);
  const double x_then_y = std::max(disagreement(first, lx), disagreement(second, ly));
  const double y_then_x = std::max(disagreement(second, lx), disagreement(first, ly));
  if (!(std::min(x_then_y, y_then_x) <= GridReal::CPS3_LAG_TOLERANCE)) {
    std::ostringstream text;
    text << "Bad grid lags: FSXINC agrees with FSLIMI in neither order:\n  FSXINC = " << first
         << " " << second << "\n  LAGX from FSLIMI = " << lx << "\n  LAGY from FSLIMI = " << ly;
    return cps3_fail(error, text.str());
  }
  bool xy = h.version == XY_ORDER_VERSION;
  if (x_then_y != y_then_x) xy = x_then_y < y_then_x;
  h.dx = xy ? first : second;
  h.dy = xy ? second : first;
  return true;
}

bool read_fsxinc(InDataFile& file, Cps3Header& h, std::string& error)
{
  double first = 0, second = 0;
  const bool found = file.seek_keyword("FSXINC");
  const bool read = all_read({found, file.get_value(2, first), file.get_value(3, second),
                              !h.three || file.get_value(4, h.dz)});
  if (!(read && first > 0 && second > 0 && h.dz > 0)) {
    const bool xy = h.version == XY_ORDER_VERSION;
    std::ostringstream text;
    text << "Bad grid lags:\n  LAGX = " << (xy ? first : second)
         << "\n  LAGY = " << (xy ? second : first);
    if (h.three) text << "\n LAGZ = " << h.dz;
    return cps3_fail(error, text.str());
  }
  return choose_lags(first, second, h, error);
}

bool find_cps3_values(InDataFile& file, std::string& error)
{
  if (!file.seek_keyword("->MSMODL")) return cps3_fail(error, "keyword 'MSMODL' not found!");
  return true;
}

// Every header step in order; the first failure gives the message. The file is left after the
// "->MSMODL" line.
bool read_cps3_header(InDataFile& file, Cps3Header& h, std::string& error)
{
  return read_fsasci(file, h, error) && read_fsattr(file, error) && read_fslimi(file, h, error) &&
         read_fsnrow(file, h, error) && read_fsxinc(file, h, error) &&
         find_cps3_values(file, error);
}

std::string cps3_count_message(std::int64_t count, std::int64_t expected)
{
  return CPS3_INVALID + "wrong number of values!\n" + GridValueReader::count_text(count, expected);
}

}  // namespace

bool GridReal::read_cps3(std::string const& filename)
{
  InDataFile file(filename);
  if (!check_opened(file, filename)) return false;
  file.key_separator = 0;
  return settle_read(file, read_cps3_content(file), filename);
}

bool GridReal::read_cps3_content(InDataFile& file)
{
  Cps3Header h;
  if (!read_cps3_header(file, h, _last_error)) return false;
  GridValueReader reader(file.reader());
  reader.set_null_value(h.null_value);
  const std::int64_t expected = static_cast<std::int64_t>(h.nx) * h.ny * h.nz;
  // A declared size the file cannot hold is refused before the grid is sized for it.
  if (expected > reader.capacity()) {
    _last_error = cps3_count_message(reader.count(expected), expected);
    return false;
  }
  reset(h.dx, h.dy, h.dz, h.nx, h.ny, h.nz, 0, 0, 0, QV_UNKNOWN_REAL_VALUE);
  setLocation(h.xmin, h.ymin, h.zmin);
  const std::int64_t count = reader.read(*this, NodeWalk("-Y", "+X", "+Z", _nx, _ny, _nz));
  if (count == expected) return true;
  _last_error = cps3_count_message(count, expected);
  return false;
}
