// The TVK keyword well file of a core: keyword lines for the head, the bottom, the columns and the
// kind of attribute, then one row per sample under the section "Ascii", top sample first.
// Depths (vertical layout) are measured downwards from Z_TOP (m); elevations and locations are
// geographic (m).
#include "Core.hpp"

#include <cmath>
#include <sstream>

#include "Facies.hpp"
#include "InDataFile.hpp"
#include "OutDataFile.hpp"
#include "QvConstants.hpp"
#include "RealText.hpp"
#include "TextCell.hpp"

namespace {

// Decimals of the reals of the file, keywords and rows alike.
constexpr int decimals = 4;

// Column numbers written (fields of a row counted from 1).
constexpr int attribute_column = 1;
constexpr int vertical_depth_column = 2;
constexpr int vertical_height_column = 3;
constexpr int vertical_age_column = 4;
constexpr int vertical_facies_column = 5;
constexpr int deviated_x_column = 2;
constexpr int deviated_y_column = 3;
constexpr int deviated_z_column = 4;
constexpr int deviated_height_column = 5;
constexpr int deviated_age_column = 6;
constexpr int deviated_facies_column = 7;

// Widths of the row fields (a wider text takes the room it needs).
constexpr std::size_t facies_width = 3;
constexpr std::size_t attribute_width = 12;
constexpr std::size_t real_width = 7;
constexpr std::size_t age_width = 8;
constexpr std::size_t brief_width = 4;

// A real in fixed notation, right-aligned in its field.
std::string real_field(double value, std::size_t width)
{
  return right_aligned_cell(real_to_fixed_text(value, decimals), width);
}

}  // namespace

bool Core::write(std::string const& file, std::string const& title) const
{
  OutDataFile out(file);
  if (!out) return fail("Cannot write well file " + file);
  out.separator();
  out.comment(title);
  out.comment("Coordinates, depth and thickness are expressed in meters");
  out.separator();
  out.comment("");
  out.comment("Well Location");
  out.key_value("X_WELL", _x, decimals);
  out.key_value("Y_WELL", _y, decimals);
  out.comment("");
  out.comment("Bottom elevation");
  out.key_value("Z_BOTTOM", bottom_elevation(), decimals);
  out.comment("Top elevation");
  out.key_value("Z_TOP", _z, decimals);
  out.comment("");
  out.comment("Deposits listed from top to bottom");
  out.comment("Warning:");
  if (_vertical) out.comment("  Depth = bottom sample distance from top of the pillar (Z_TOP)");
  else out.comment("  [X|Y|Z]_bottom = sample bottom geographical location");

  out.key_value("ATTRIBUTE_COLUMN", attribute_column);
  if (_vertical) {
    out.key_value("DEPTH_COLUMN", vertical_depth_column);
    out.key_value("HEIGHT_COLUMN", vertical_height_column);
  } else {
    out.key_value("XS_BOT", deviated_x_column);
    out.key_value("YS_BOT", deviated_y_column);
    out.key_value("ZS_BOT", deviated_z_column);
    out.key_value("HEIGHT_COLUMN", deviated_height_column);
  }
  if (_standard) {
    out.key_value("AGE_COLUMN", _vertical ? vertical_age_column : deviated_age_column);
    out.key_value("FACIES_ID", _vertical ? vertical_facies_column : deviated_facies_column);
  }
  const bool discrete = _standard || has_discrete_attribute();
  out.comment("");
  out.comment(_standard ? "Standard well format:" : "Non standard well format:");
  out.key_value("DISCRETE_ATTRIBUTE", discrete ? 1 : 0);
  out.key_value("STANDARD_FACIES", _standard ? 1 : 0);
  out.comment("");
  out.section("Ascii");

  double depth = 0;  // sum of the heights down to the current sample's bottom
  for (CoreSample const& s : _samples) {
    depth += s.height();
    std::string row;
    if (_standard) row += right_aligned_cell(std::to_string(int(s.facies())), facies_width);
    else if (discrete)
      // An empty code would leave an empty field and shift the columns of the row.
      row += right_aligned_cell(
          s.code().empty() ? std::string(QV_UNKNOWN_STRING_VALUE) : s.code(), attribute_width);
    else row += real_field(s.value(), attribute_width);
    if (_vertical) {
      row += real_field(depth, real_width);
    } else {
      row += real_field(s.location().get_abscissa(), real_width);
      row += real_field(s.location().get_ordinate(), real_width);
      row += real_field(_z - depth, real_width);
    }
    row += real_field(s.height(), real_width);
    if (_standard) {
      row += right_aligned_cell(std::to_string(s.age()), age_width);
      row += right_aligned_cell(Facies::description(s.facies()).brief(), brief_width);
    }
    out << row << '\n';
  }
  out.flush();
  return true;
}

bool Core::read_tvk(std::string const& file)
{
  InDataFile in(file);
  if (in.fail()) return fail("Cannot read well file " + file);
  clear();

  // Head and bottom.
  double head[4] = {};
  char const* const head_keys[4] = {"X_WELL", "Y_WELL", "Z_BOTTOM", "Z_TOP"};
  for (int k = 0; k < 4; ++k)
    if (!in.get_key_value(head_keys[k], head[k]))
      return fail(std::string("Error when parsing ") + head_keys[k] + " in file " + file);
  const double x_well = head[0];
  const double y_well = head[1];
  const double z_bottom = head[2];
  const double z_top = head[3];
  if (z_bottom > z_top) return fail("Error: Z_TOP < Z_BOTTOM in file " + file);

  // Columns and kind of attribute.
  int attr_col = 0;
  bool standard = true;
  bool discrete = true;
  const bool facies_column = in.get_key_value("FACIES_COLUMN", attr_col);
  if (!facies_column && !in.get_key_value("ATTRIBUTE_COLUMN", attr_col))
    return fail("Error when parsing ATTRIBUTE_COLUMN keyword in file " + file);
  int x_col = 0;
  int y_col = 0;
  int z_col = 0;
  int depth_col = 0;
  const bool deviated = in.get_key_value("XS_BOT", x_col);
  if (deviated) {
    if (!in.get_key_value("YS_BOT", y_col))
      return fail("Error when parsing YS_BOT keyword in file " + file);
    if (!in.get_key_value("ZS_BOT", z_col))
      return fail("Error when parsing ZS_BOT keyword in file " + file);
  } else if (!in.get_key_value("DEPTH_COLUMN", depth_col)) {
    return fail("Error when parsing DEPTH_COLUMN keyword in file " + file);
  }
  int age_col = 0;
  const bool has_age = in.get_key_value("AGE_COLUMN", age_col);
  if (!facies_column) {
    int discrete_key = 0;
    int standard_key = 0;
    if (!in.get_key_value("DISCRETE_ATTRIBUTE", discrete_key) ||
        !in.get_key_value("STANDARD_FACIES", standard_key))
      return fail("Error when parsing DISCRETE_ATTRIBUTE or STANDARD_FACIES keyword in file " +
                  file);
    discrete = discrete_key == 1;
    standard = standard_key == 1;
  }
  _standard = standard;
  if (!in.seek_section("Ascii"))
    return fail("Error when parsing input file. Ascii section was not found in file " + file);

  _x = x_well;
  _y = y_well;
  _z = z_top;
  Point3D previous = top();
  QV_age age = 0;
  while (in.next_line()) {
    const std::string& row = in.get_line();
    auto row_fail = [&](char const* message) { return fail(message + file + "\n" + row); };

    unsigned char facies = FACIES_UDF_ID;
    std::string attribute = QV_UNKNOWN_STRING_VALUE;
    double value = QV_UNKNOWN_REAL_VALUE;
    std::string code;
    if (standard) {
      int id = 0;
      if (!in.get_value(attr_col, id)) return row_fail("Error: facies is not an integer in file ");
      if (id < FACIES_MIN_ID || id > FACIES_MAX_ID)
        return row_fail("Error: facies id out of range in file ");
      facies = static_cast<unsigned char>(id);
      attribute = Facies::description(facies).brief();
    } else if (discrete) {
      if (!in.get_value(attr_col, code)) return row_fail("Error: attribute is empty in file ");
    } else if (!in.get_value(attr_col, value)) {
      return row_fail("Error: value is not a number in file ");
    }
    if (has_age) {
      QV_age read_age = 0;
      if (in.get_value(age_col, read_age)) age = read_age;  // otherwise the previous row's age
    }

    Point3D bottom_pt(x_well, y_well, 0);
    if (deviated) {
      double x = 0;
      double y = 0;
      double z = 0;
      if (!in.get_value(x_col, x) || !in.get_value(y_col, y) || !in.get_value(z_col, z))
        return row_fail("Error: bottom point is not a number in file ");
      bottom_pt.reset(x, y, z);
    } else {
      double depth = 0;
      if (!in.get_value(depth_col, depth))
        return row_fail("Error: depth is not a number in file ");
      bottom_pt.set_elevation(z_top - depth);
    }
    if (!(bottom_pt.get_elevation() <= previous.get_elevation()))
      return row_fail("Error: increasing elevation forbidden in well ");
    const double d = previous.distance(bottom_pt);
    if (!(d >= thickness_tolerance)) {
      // Too short to be a sample: skipped, the next row spans it.
      std::ostringstream message;
      message << "Length=" << d << " less than 1cm is ignored in file " << file << "\n" << row;
      last_error = message.str();
      continue;
    }
    if (!add(facies, bottom_pt.get_abscissa(), bottom_pt.get_ordinate(),
             bottom_pt.get_elevation(), age, Facies::description(facies).grain(), attribute,
             value, code))
      return false;
    previous = bottom_pt;
  }

  if (_samples.empty()) return fail("Error: no deposits read");
  const double last = bottom_elevation();
  if (!(std::fabs(last - z_bottom) <= QV_EPSILON)) {
    std::ostringstream message;
    message << "The bottom of the well has not been reached!" << "Well Bottom = " << z_bottom
            << " Last Sample Bottom = " << last << " in file " << file;
    return fail(message.str());
  }
  return true;
}
