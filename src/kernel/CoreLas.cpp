// LAS well logs and their trajectories, and the recognition of a well file's format.
//
// Notation: a log row at depth d (on the log's depth axis, positive downwards, in the file's own
// depth unit) gives a sample centred on d: the head lies at −STRT + STEP/2 and sample k ends at
// −(STRT + k·STEP) − STEP/2. A trajectory station holds the measured depth m (on the same axis)
// of the geographic point P = (X, Y, Z); between two stations the hole runs straight, so the point
// at depth D is P0 + t·(P1 − P0) with t = (D − m0) / (m1 − m0).
#include "Core.hpp"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <iterator>
#include <sstream>

#include "InDataFile.hpp"
#include "QvConstants.hpp"

namespace {

// Names of the LAS sections: a section line matches a name when it begins with it.
char const* const well_sections[] = {"Well", "WELL", "W"};
char const* const data_sections[] = {"Ascii", "ASCII", "A"};
char const* const version_sections[] = {"Version", "VERSION", "V"};
char const* const curve_sections[] = {"Curve", "CURVE", "C"};

template <std::size_t N>
bool seek_any(InDataFile& in, char const* const (&names)[N])
{
  for (char const* name : names)
    if (in.seek_section(name)) return true;
  return false;
}

// Tolerance of the regular depths and of the trajectory's measured depths (m).
constexpr double depth_tolerance = QV_EPSILON;

// The trajectory columns, in the order of Core::place_on_trajectory's column table: their names
// and the message of a station whose value in that column is not a number.
enum TrajectoryColumn { COL_MD = 0, COL_X = 1, COL_Y = 2, COL_Z = 3 };
char const* const trajectory_names[4] = {"MD", "X", "Y", "Z"};
char const* const wrong_value[4] = {"Error: Wrong MD value in trajectory file ",
                                    "Error: Wrong X value in trajectory file ",
                                    "Error: Wrong Y value in trajectory file ",
                                    "Error: Wrong Z value in trajectory file "};

}  // namespace

WellFileFormat Core::get_format(std::string const& file)
{
  std::string fault;
  return get_format(file, fault);
}

WellFileFormat Core::get_format(std::string const& file, std::string& fault)
{
  InDataFile in(file);
  const WellFileFormat format = recognise_well_format(in);
  fault = in.fault();
  return fault.empty() ? format : WFF_UNDEFINED;
}

WellFileFormat Core::recognise_well_format(InDataFile& in)
{
  if (in.fail()) return WFF_UNDEFINED;
  // One pass over the file notes the sections and the keyword that tell the formats apart.
  bool data = false;
  bool version = false;
  bool well = false;
  bool curve = false;
  bool x_well = false;
  auto is_any = [&in](std::string const& line, auto const& names) {
    return std::any_of(std::begin(names), std::end(names),
                       [&](char const* name) { return in.is_section(line, name); });
  };
  for (std::string line; in.next_line(line);) {
    data = data || is_any(line, data_sections);
    version = version || is_any(line, version_sections);
    well = well || is_any(line, well_sections);
    curve = curve || is_any(line, curve_sections);
    x_well = x_well || in.is_keyword(line, "X_WELL");
  }
  if (!data) return WFF_UNDEFINED;
  if (version && well && curve) return WFF_LAS;
  return x_well ? WFF_TVK : WFF_UNDEFINED;
}

std::string Core::get_format_label(WellFileFormat format)
{
  switch (format) {
  case WFF_TVK:
    return "TVK";
  case WFF_LAS:
    return "LAS";
  default:
    return "UNDEFINED";
  }
}

bool Core::get_name(std::string const& file, std::string const& second, std::string& name)
{
  name = QV_UNKNOWN_STRING_VALUE;
  switch (get_format(file)) {
  case WFF_TVK:
    name = second;
    return true;
  case WFF_LAS: {
    InDataFile in(second);
    in.key_separator = '.';
    std::string well;
    if (!in.get_key_value("WELL", well) || well.empty()) return false;
    name = well;
    return true;
  }
  default:
    return false;
  }
}

bool Core::read(std::string const& file, std::string const& trajectory)
{
  std::string fault;
  switch (get_format(file, fault)) {
  case WFF_LAS:
    return read_las(file, trajectory);
  case WFF_TVK:
    return read_tvk(file);
  default:
    // Say why, rather than leave the reason of an earlier failure in place: a file that cannot
    // be read through (refused, a line too long, a read error) is no unknown format.
    if (!fault.empty()) return fail("Cannot read well file " + file + ": " + fault);
    last_error = InDataFile(file).fail() ? "Cannot read well file " + file
                                         : "Error: unknown well file format in file " + file;
    return false;
  }
}

bool Core::read_las(std::string const& file, std::string const& trajectory)
{
  // An LAS log holds depths only: without its trajectory nothing says where the well is, so an
  // empty trajectory name fails as a missing file does.
  return read_las_facies(file) && project_las(trajectory);
}

bool Core::read_las_facies(std::string const& file)
{
  InDataFile in(file);
  if (in.fail()) return fail(in.explain("Cannot read well file " + file));
  const bool read = read_las_content(in);
  return in.settle(read, last_error, "Cannot read well file " + file);
}

bool Core::read_las_content(InDataFile& in)
{
  std::string const& file = in.name();
  clear();
  if (!seek_any(in, well_sections))
    return fail("Error when parsing input file. Well section was not found in file " + file);

  // Mnemonic "." unit value ":" description: the mnemonic is the keyword; the unit text before
  // the number is filtered out.
  in.key_separator = '.';
  double strt = 0;
  double stop = 0;
  double step = 0;
  std::string null_text;
  if (!in.get_key_value("STRT", strt, true)) return fail("Error when parsing STRT in file " + file);
  if (!in.get_key_value("STOP", stop, true)) return fail("Error when parsing STOP in file " + file);
  if (!(stop >= strt)) return fail("Error: STRT > STOP in file " + file);
  if (!in.get_key_value("STEP", step, true)) return fail("Error when parsing STEP in file " + file);
  if (!(step >= min_thickness)) {
    std::ostringstream message;
    message << "Error: STEP must be greater than " << min_thickness << "m in file " << file;
    return fail(message.str());
  }
  if (!in.get_key_value("NULL", null_text)) return fail("Error when parsing NULL in file " + file);
  if (!seek_any(in, data_sections))
    return fail("Error when parsing input file. Ascii section was not found in file " + file);

  _z = -strt + step / 2;
  _vertical = true;
  _standard = false;
  double top = _z;
  double last_depth = -QV_UNKNOWN_REAL_VALUE;
  for (long k = 0; in.next_line(); ++k) {
    const std::string& row = in.get_line();
    auto row_fail = [&](char const* message) { return fail(message + file + "\n" + row); };
    std::string code;
    if (!in.get_value(2, code) || code == QV_UNKNOWN_STRING_VALUE)
      return row_fail("Error: attribute is not a valid string in file ");
    // The NULL text marks a missing value: compared as text, as written in the file.
    const std::string attribute = code == null_text ? std::string(FACIES_UDF_LABEL) : code;
    double depth = 0;
    if (!in.get_value(1, depth)) return row_fail("Error: depth is not a number in file ");
    if (!(depth >= last_depth)) return row_fail("Error: increasing elevation forbidden in well ");
    if (!(std::fabs(depth - (strt + static_cast<double>(k) * step)) <= depth_tolerance))
      return row_fail("Error: well is not regular in well ");
    if (!add(FACIES_UDF_ID, top - step, 0, 0, attribute, QV_UNKNOWN_REAL_VALUE, code)) return false;
    top = bottom_elevation();
    last_depth = depth;
  }
  if (_samples.empty()) return fail("Error: no deposits read");
  return true;
}

bool Core::project_las(std::string const& trajectory)
{
  // An LAS log read from a batch or a well file without its WELL_TRAJ line comes here unnamed.
  if (trajectory.empty()) return fail("Cannot read trajectory file : no file name");
  InDataFile in(trajectory);
  if (in.fail()) return fail(in.explain("Cannot read trajectory file " + trajectory));
  const bool read = project_las_content(in);
  return in.settle(read, last_error, "Cannot read trajectory file " + trajectory);
}

bool Core::project_las_content(InDataFile& in)
{
  std::string const& trajectory = in.name();
  if (!in.next_line())
    return fail("Cannot read column headers in trajectory file " + trajectory);
  // Column names, compared in upper case; the first column of each name is used.
  std::istringstream header(in.get_line());
  std::vector<std::string> names;
  for (std::string name; header >> name;) {
    std::transform(name.begin(), name.end(), name.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    names.push_back(name);
  }
  if (names.size() < 4) return fail("Not enough columns in trajectory file " + trajectory);
  int columns[4] = {0, 0, 0, 0};
  for (int c = 0; c < 4; ++c) {
    const auto at = std::find(names.begin(), names.end(), trajectory_names[c]);
    if (at == names.end())
      return fail("Missing required columns (MD, X, Y Z) in trajectory file " + trajectory);
    columns[c] = static_cast<int>(at - names.begin()) + 1;
  }
  if (_samples.empty()) return true;
  return place_on_trajectory(in, columns, trajectory);
}

bool Core::place_on_trajectory(InDataFile& in, int const columns[4], std::string const& name)
{
  std::string station;  // text of the last station read
  auto station_fail = [&](char const* message) { return fail(message + name + "\n" + station); };

  const double d_head = -_z;  // depth of the log's top
  bool started = false;       // a first station was read
  bool head_placed = false;
  double m0 = 0;
  double m1 = 0;
  Point3D p0(0, 0, 0);
  Point3D p1(0, 0, 0);
  double z_prev = 0;

  for (CoreSample& s : _samples) {
    const double depth = -s.zbot();  // the sample's bottom depth
    while (!started || m1 < depth) {
      if (!in.next_line()) return station_fail("Error: Not enough trajectory data in file ");
      station = in.get_line();
      double v[4] = {0, 0, 0, 0};
      for (int c = 0; c < 4; ++c)
        if (!in.get_value(columns[c], v[c])) return station_fail(wrong_value[c]);
      const Point3D p(v[COL_X], v[COL_Y], v[COL_Z]);
      const double m = v[COL_MD];
      if (!started) {
        // The first station lies at or above the log's top; it starts the first segment.
        if (m > d_head) return fail("Error: Wrong first MD in trajectory file " + name);
        m0 = m1 = m;
        p0 = p1 = p;
        started = true;
      } else {
        if (!(m >= m1)) return station_fail("Error: Non increasing MD in trajectory file ");
        if (m - m1 <= depth_tolerance)
          return station_fail("Error: Consecutive MD too close in trajectory file ");
        m0 = m1;
        p0 = p1;
        m1 = m;
        p1 = p;
      }
      if (!head_placed && m1 > d_head) {
        // The head on the segment that passes the log's top.
        const double t = (d_head - m0) / (m1 - m0);
        const Point3D h = p0 + t * (p1 - p0);
        _x = h.get_abscissa();
        _y = h.get_ordinate();
        _z = h.get_elevation();
        z_prev = _z;
        head_placed = true;
      }
    }
    // m1 ≥ depth > d_head ≥ m0 at the first station, so the segment is never empty here.
    const double t = m1 > m0 ? (depth - m0) / (m1 - m0) : 1.0;
    const Point3D p = p0 + t * (p1 - p0);
    const double height = z_prev - p.get_elevation();
    // Each bottom must stay strictly below the point above it, as every core requires.
    if (!(height > 0))
      return station_fail("Error: elevation does not decrease along the trajectory in file ");
    if (std::fabs(height - s.height()) > depth_tolerance) _vertical = false;
    s.location(p);
    s.zbot(p.get_elevation());
    s.height(height);
    z_prev = p.get_elevation();
  }
  return true;
}
