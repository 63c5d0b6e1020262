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
#include "StagedFiles.hpp"
#include "TextCell.hpp"

namespace {

// Decimals of the reals of the file, keywords and rows alike.
constexpr int tvk_decimals = 4;

// Column numbers written (fields of a row counted from 1).
constexpr int attribute_column = 1;
// Both sets of numbers must follow the order in which write_tvk appends the fields. With depth a
// row reads attribute, depth, height, age, facies (1 to 5); the three coordinates of the deviated
// layout take 2 to 4 and push height, age and facies to 5, 6 and 7.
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
  return right_aligned_cell(real_to_fixed_text(value, tvk_decimals), width);
}

}  // namespace

// The lambda does the writing on the temporary name it is handed, and its result decides the
// outcome. Its messages quote file, the name the caller knows, not the temporary one.
bool Core::write(std::string const& file, std::string const& title) const
{
  // Written under a temporary name next to file and renamed onto it once complete.
  std::string reason;
  const bool written = StagedFiles::write_through(
      file,
      [&](std::string const& temporary) {
        OutDataFile out(temporary);
        if (!out) return fail("Cannot write well file " + file + out.cause());
        write_tvk(out, title);
        // Closing is part of the success test: a close that fails makes the lambda return false,
        // so the write counts as failed.
        return out.close() || fail("Cannot write well file " + file + out.cause());
      },
      reason);
  // An empty reason is not passed on, so that the message already recorded by the lambda is not
  // replaced by an empty one.
  if (!written && !reason.empty()) fail(reason);
  return written;
}

// Returns nothing: write learns of a failed output from the result of close(). The keywords come
// before the section because they tell read_tvk_layout how to interpret the rows.
void Core::write_tvk(OutDataFile& out, std::string const& title) const
{
  out.separator();
  out.comment(title);
  out.comment("Coordinates, depth and thickness are expressed in meters");
  out.separator();
  out.comment("");
  out.comment("Well Location");
  out.key_value("X_WELL", _x, tvk_decimals);
  out.key_value("Y_WELL", _y, tvk_decimals);
  out.comment("");
  out.comment("Bottom elevation");
  out.key_value("Z_BOTTOM", bottom_elevation(), tvk_decimals);
  out.comment("Top elevation");
  out.key_value("Z_TOP", _z, tvk_decimals);
  out.comment("");
  out.comment("Deposits listed from top to bottom");
  out.comment("Warning:");
  if (_vertical) out.comment("  Depth = bottom sample distance from top of the pillar (Z_TOP)");
  else out.comment("  [X|Y|Z]_bottom = sample bottom geographical location");

  out.key_value("ATTRIBUTE_COLUMN", attribute_column);
  // The reader has no flag for the layout: finding XS_BOT is what makes it treat the file as
  // deviated, so that key must stay out of a vertical file.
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
  // Three kinds of file result: standard facies give 1 for both keys, text codes give
  // DISCRETE_ATTRIBUTE 1 and STANDARD_FACIES 0, real values give 0 for both. The first field of
  // each row is chosen by the same two flags.
  const bool discrete = _standard || has_discrete_attribute();
  out.comment("");
  out.comment(_standard ? "Standard well format:" : "Non standard well format:");
  out.key_value("DISCRETE_ATTRIBUTE", discrete ? 1 : 0);
  out.key_value("STANDARD_FACIES", _standard ? 1 : 0);
  out.comment("");
  out.section("Ascii");

  // Heights of 1.5 and 2 give depths of 1.5 and 3.5: a row carries the depth of its sample's
  // bottom, not of its top.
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
}

// Leaves its message in error instead of recording it, so the caller decides what to do with it.
// Without positions, the coordinate, depth and age entries of layout are left untouched.
bool Core::read_tvk_layout(InDataFile& in, bool positions, TvkLayout& layout,
                           std::string& error)
{
  std::string const& file = in.name();
  auto fail_on = [&](std::string const& key) {
    error = "Error when parsing " + key + " keyword in file " + file;
    return false;
  };
  // FACIES_COLUMN wins over ATTRIBUTE_COLUMN and by itself means standard facies; the two flag
  // keywords are then not looked at.
  const bool facies_column = in.get_key_value("FACIES_COLUMN", layout.attribute_column);
  if (!facies_column && !in.get_key_value("ATTRIBUTE_COLUMN", layout.attribute_column))
    return fail_on("ATTRIBUTE_COLUMN");
  if (positions) {
    // Once XS_BOT is found the other two coordinates are mandatory and DEPTH_COLUMN is not
    // consulted; without it the depth is mandatory.
    layout.deviated = in.get_key_value("XS_BOT", layout.x_column);
    if (layout.deviated) {
      if (!in.get_key_value("YS_BOT", layout.y_column)) return fail_on("YS_BOT");
      if (!in.get_key_value("ZS_BOT", layout.z_column)) return fail_on("ZS_BOT");
    } else if (!in.get_key_value("DEPTH_COLUMN", layout.depth_column)) {
      return fail_on("DEPTH_COLUMN");
    }
    // The age is optional: its absence is no error, and the samples then keep the starting age of
    // 0.
    layout.has_age = in.get_key_value("AGE_COLUMN", layout.age_column);
  }
  layout.standard = true;
  layout.discrete = true;
  if (!facies_column) {
    int discrete_key = 0;
    int standard_key = 0;
    if (!in.get_key_value("DISCRETE_ATTRIBUTE", discrete_key) ||
        !in.get_key_value("STANDARD_FACIES", standard_key))
      return fail_on("DISCRETE_ATTRIBUTE or STANDARD_FACIES");
    // Only the value 1 means yes. If STANDARD_FACIES is 1, read_tvk_row takes the standard branch
    // whatever DISCRETE_ATTRIBUTE says.
    layout.discrete = discrete_key == 1;
    layout.standard = standard_key == 1;
  }
  return true;
}

bool Core::read_tvk(std::string const& file)
{
  InDataFile in(file);
  if (in.fail()) return fail(in.explain("Cannot read well file " + file));
  const bool read = read_tvk_content(in);
  return in.settle(read, last_error, "Cannot read well file " + file);
}

// The order matters: keywords first, then the jump to the section, then the rows, which need both
// the layout and the head. The core is cleared before anything is parsed, so a refused file does
// not leave the former samples in place.
bool Core::read_tvk_content(InDataFile& in)
{
  std::string const& file = in.name();
  clear();

  // Head and bottom.
  double head[4] = {};
  char const* const head_keys[4] = {"X_WELL", "Y_WELL", "Z_BOTTOM", "Z_TOP"};
  for (int k = 0; k < 4; ++k)
    if (!in.get_key_value(head_keys[k], head[k]))
      return fail(std::string("Error when parsing ") + head_keys[k] + " in file " + file);
  const double z_bottom = head[2];
  if (z_bottom > head[3]) return fail("Error: Z_TOP < Z_BOTTOM in file " + file);

  TvkLayout layout;
  std::string error;
  if (!read_tvk_layout(in, true, layout, error)) return fail(error);
  _standard = layout.standard;
  if (!in.seek_section("Ascii"))
    return fail("Error when parsing input file. Ascii section was not found in file " + file);

  _x = head[0];
  _y = head[1];
  _z = head[3];
  // The first sample hangs from the head: its top is this point, and its row gives only its
  // bottom. Each accepted row then moves the point down.
  Point3D previous = top();
  QV_age age = 0;
  while (in.next_line())
    if (!read_tvk_row(in, layout, previous, age)) return false;

  if (_samples.empty()) return fail("Error: no deposits read");
  const double last = bottom_elevation();
  // Written as a negated comparison so that a NaN on either side is refused too.
  if (!(std::fabs(last - z_bottom) <= QV_EPSILON)) {
    std::ostringstream message;
    message << "The bottom of the well has not been reached!" << "Well Bottom = " << z_bottom
            << " Last Sample Bottom = " << last << " in file " << file;
    return fail(message.str());
  }
  return true;
}

// Turns one row into the sample between previous and the row's bottom point. True means that
// reading may go on, including after a row that was skipped.
bool Core::read_tvk_row(InDataFile const& in, TvkLayout const& layout, Point3D& previous,
                        QV_age& age)
{
  const std::string& row = in.get_line();
  auto row_fail = [&](char const* message) { return fail(message + in.name() + "\n" + row); };

  // The attribute.
  unsigned char facies = FACIES_UDF_ID;
  std::string attribute = QV_UNKNOWN_STRING_VALUE;
  double value = QV_UNKNOWN_REAL_VALUE;
  std::string code;
  const int column = layout.attribute_column;
  if (layout.standard) {
    int id = 0;
    if (!in.get_value(column, id)) return row_fail("Error: facies is not an integer in file ");
    // The range is tested on the int, before narrowing: cast straight to an unsigned char, 300
    // would become 44 and could pass for another facies.
    if (id < FACIES_MIN_ID || id > FACIES_MAX_ID)
      return row_fail("Error: facies id out of range in file ");
    facies = static_cast<unsigned char>(id);
    // The short name is derived from the id; the one written at the end of a standard row is not
    // read back.
    attribute = Facies::description(facies).brief();
  } else if (layout.discrete) {
    if (!in.get_value(column, code)) return row_fail("Error: attribute is empty in file ");
  } else if (!in.get_value(column, value)) {
    return row_fail("Error: value is not a number in file ");
  }
  if (layout.has_age) {
    QV_age read_age = 0;
    // age belongs to the caller and outlives the row, so an age given on a row that is skipped
    // below still serves the rows after it.
    if (in.get_value(layout.age_column, read_age)) age = read_age;  // else the previous row's
  }

  // The bottom point: given, or under the head at its depth below Z_TOP.
  Point3D bottom_pt(_x, _y, 0);
  if (layout.deviated) {
    double x = 0;
    double y = 0;
    double z = 0;
    if (!in.get_value(layout.x_column, x) || !in.get_value(layout.y_column, y) ||
        !in.get_value(layout.z_column, z))
      return row_fail("Error: bottom point is not a number in file ");
    bottom_pt.reset(x, y, z);
  } else {
    double depth = 0;
    if (!in.get_value(layout.depth_column, depth))
      return row_fail("Error: depth is not a number in file ");
    // With Z_TOP at 100 and a depth of 2.5 the bottom lies at 97.5. X and Y stay those of the
    // head.
    bottom_pt.set_elevation(_z - depth);
  }
  // An equal elevation passes, which lets a deviated well run level; a NaN elevation fails the
  // negated test.
  if (!(bottom_pt.get_elevation() <= previous.get_elevation()))
    return row_fail("Error: increasing elevation forbidden in well ");
  const double d = previous.distance(bottom_pt);
  if (!(d >= thickness_tolerance)) {
    // Too short to be a sample: skipped, the next row spans it.
    std::ostringstream message;
    message << "Length=" << d << " less than 1cm is ignored in file " << in.name() << "\n" << row;
    // Recorded directly and not through fail, because this is a notice and the row still returns
    // true. previous stays where it was, so the skipped length goes to the next accepted sample.
    last_error = message.str();
    return true;
  }
  if (!add(facies, bottom_pt.get_abscissa(), bottom_pt.get_ordinate(), bottom_pt.get_elevation(),
           age, Facies::description(facies).grain(), attribute, value, code))
    return false;
  // Moved only after add has accepted the sample, so that the next one starts exactly where this
  // one ends.
  previous = bottom_pt;
  return true;
}
