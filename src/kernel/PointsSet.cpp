// Points set and its file.

#include "PointsSet.hpp"

#include <map>
#include <string_view>

#include "InDataFile.hpp"
#include "Invariant.hpp"
#include "OutDataFile.hpp"
#include "QvConstants.hpp"
#include "RealParse.hpp"
#include "RealText.hpp"
#include "Trim.hpp"

namespace {

// Dimension texts of the file.
const char* const DIM_2D = "2D";
const char* const DIM_3D = "3D";

// The blank-separated fields of a row, as views into it.
void split_fields(std::string const& row, std::vector<std::string_view>& fields)
{
  fields.clear();
  // The fields point into the characters of row, so they hold only until row changes; read_rows
  // splits again after each line it reads.
  const std::string_view text(row);
  std::string_view::size_type start = text.find_first_not_of(SPACES);
  while (start != std::string_view::npos) {
    std::string_view::size_type end = text.find_first_of(SPACES, start);
    // The last field may run to the end of the row with no blank after it.
    if (end == std::string_view::npos) end = text.size();
    fields.push_back(text.substr(start, end - start));
    start = text.find_first_not_of(SPACES, end);
  }
}

// Field n (from 1) of a row as a real; false when it is missing or not a real.
bool field_real(std::vector<std::string_view> const& fields, std::size_t n, double& value)
{
  // The range test comes first, so fields[n - 1] is not evaluated for n = 0 or for a field past
  // the end.
  return n >= 1 && n <= fields.size() && parse_real(fields[n - 1], value);
}

// "VAR<k>_NAME".
std::string name_key(QV_int k) { return "VAR" + std::to_string(k) + "_NAME"; }

// The first value of every "VAR<k>_NAME=..." line of the file, read in one pass (a lookup per
// name would read the file once per variable).
std::map<std::string, std::string> variable_name_lines(InDataFile& file)
{
  std::map<std::string, std::string> values;
  file.rewind();
  std::string line;
  while (file.next_line(line)) {
    const std::string::size_type sep = line.find(file.key_separator);
    if (sep == std::string::npos) continue;
    const std::string key = trim_all(line.substr(0, sep));
    // emplace leaves an existing key alone, which is what makes the first of two lines with the
    // same key win.
    if (key.compare(0, 3, "VAR") == 0) values.emplace(key, trim_all(line.substr(sep + 1)));
  }
  file.rewind();
  return values;
}

// A name value as the keyword files read texts: cut before its first character that may not
// stand in a text value; false when nothing is left.
bool name_value(std::string const& value, std::string& name)
{
  // When every character is allowed, the search gives npos and substr keeps the whole value.
  name = value.substr(0, value.find_first_not_of(BaseDataFile::_valid_for_string));
  return !name.empty();
}

}  // namespace

PointsSet::PointsSet() : _is_3d(false) {}

PointsSet::PointsSet(PointsSet const& set) = default;

PointsSet::~PointsSet() = default;

QV_int PointsSet::size() const { return static_cast<QV_int>(_x.size()); }

void PointsSet::clear()
{
  _x.clear();
  _y.clear();
  _z.clear();
  _v.clear();
  _names.clear();
  _is_3d = false;
}

// Grows the auxiliary columns until index exists, filling each new one with n_points missing
// values. With one column present, index 2 adds V2 and V3; an index already present, or a negative
// one, adds nothing. Names and columns grow together, so their counts stay equal.
void PointsSet::make_columns(QV_int index, std::size_t n_points)
{
  const QV_int n_aux = static_cast<QV_int>(_names.size());
  QV_ASSERT_AT(n_aux == static_cast<QV_int>(_v.size()), "n_aux == (QV_int)_v.size()",
               "src/kernel/PointsSet.cpp", __LINE__);
  for (QV_int k = n_aux; k <= index; ++k) {
    _v.emplace_back(n_points, QV_UNKNOWN_REAL_VALUE);
    _names.push_back("V" + std::to_string(k + 1));
  }
}

void PointsSet::fix_aux(QV_int index) { make_columns(index, _x.size()); }

void PointsSet::set_name(QV_int index, std::string const& name)
{
  fix_aux(index);
  // A negative index created no column above and must not reach the array.
  if (index >= 0) _names[index] = name;
}

// Appends one point and keeps the parallel arrays in step: every column, and _z once the set has
// elevations, ends with as many values as _x. A z equal to the missing value counts as no
// elevation.
void PointsSet::add(double const& x, double const& y, double const& z,
                    std::vector<double> const& aux)
{
  // Taken before the push: the count of points that need filling in when elevations or a column
  // first appear.
  const std::size_t earlier = _x.size();
  _x.push_back(x);
  _y.push_back(y);
  // Keep one elevation per point once the set has elevations: the points without one hold 1e30.
  if (z != QV_UNKNOWN_REAL_VALUE) {
    // The first elevation arrives after points that had none. If it comes with the third point,
    // two missing values go in first, so that it lands at index 2.
    if (!_is_3d) _z.assign(earlier, QV_UNKNOWN_REAL_VALUE);
    _is_3d = true;
    _z.push_back(z);
  } else if (_is_3d) {
    _z.push_back(QV_UNKNOWN_REAL_VALUE);
  }
  // Sized by the earlier points only, because the loop below appends this point's value to new and
  // old columns alike.
  if (!aux.empty()) make_columns(static_cast<QV_int>(aux.size()) - 1, earlier);
  // Columns beyond the values given get the missing value, so that the values of later points
  // stay on their points.
  for (std::size_t k = 0; k < _v.size(); ++k)
    _v[k].push_back(k < aux.size() ? aux[k] : QV_UNKNOWN_REAL_VALUE);
}

bool PointsSet::get_at(QV_int const& i, double& x, double& y) const
{
  // Both outputs are set to zero even when the index is refused.
  x = y = 0;
  if (i < 0 || i >= size()) return false;
  x = _x[i];
  y = _y[i];
  return true;
}

bool PointsSet::get_at(QV_int const& i, double& x, double& y, double& z) const
{
  // A set without elevations is refused before any output is touched.
  if (!_is_3d) return false;
  z = 0;
  if (!get_at(i, x, y)) return false;
  z = _z[i];
  return true;
}

bool PointsSet::get_at(QV_int const& i, double& x, double& y, double& z,
                       std::vector<double>& aux) const
{
  // In a set without elevations z is left as the caller had it; write then puts the missing value
  // there itself.
  if (_is_3d) z = 0;
  aux.clear();
  if (!get_at(i, x, y)) return false;
  if (_is_3d) z = _z[i];
  for (std::vector<double> const& column : _v) {
    if (static_cast<std::size_t>(i) >= column.size()) return false;
    aux.push_back(column[i]);
  }
  return true;
}

// Reports a bad index through a point made of missing values, as there is no flag to return. A
// valid point of a set without elevations has only its z missing.
Point3D PointsSet::get_at(QV_int const& i) const
{
  if (i < 0 || i >= size())
    return Point3D(QV_UNKNOWN_REAL_VALUE, QV_UNKNOWN_REAL_VALUE, QV_UNKNOWN_REAL_VALUE);
  return Point3D(_x[i], _y[i], _is_3d ? _z[i] : QV_UNKNOWN_REAL_VALUE);
}

// --- File --------------------------------------------------------------------------------------

bool PointsSet::write(std::string const& path, std::string const& title) const
{
  OutDataFile file(path);
  if (!file.good()) {
    _last_error = "Cannot open PointsSet file " + path + file.cause();
    return false;
  }
  file.separator();
  file.comment(title + " saved by Tarvo");
  file.comment("");
  file.comment("Dimension of points set (2D or 3D)");
  file.key_value("N_DIMENSIONS", std::string(_is_3d ? DIM_3D : DIM_2D));
  file.comment("Number of points");
  file.key_value("N_POINTS", size());
  file.comment("Auxiliary variables");
  file.key_value("N_VARIABLES", static_cast<int>(_v.size()));
  for (std::size_t k = 0; k < _names.size(); ++k)
    file.key_value(name_key(static_cast<QV_int>(k) + 1), _names[k]);
  file.separator();
  file.section("Ascii");

  double x = 0, y = 0, z = 0;
  std::vector<double> aux;
  for (QV_int i = 0; i < size(); ++i) {
    if (!get_at(i, x, y, z, aux)) {
      _last_error = "Cannot write point #" + std::to_string(i) + " to file " + path;
      return false;
    }
    // A set without elevations holds the undefined real in the field a "2D" reader skips.
    if (!_is_3d) z = QV_UNKNOWN_REAL_VALUE;
    // Three coordinate fields are written even for a 2D set, so the auxiliary values start at
    // field 4, where read_rows looks for them.
    file << real_to_text(x) << ' ' << real_to_text(y) << ' ' << real_to_text(z) << ' ';
    for (double value : aux) file << real_to_text(value) << ' ';
    file << '\n';
  }
  // Closing is checked too, since buffered output may fail only when it is flushed.
  if (!file.close()) {
    _last_error = "Cannot write PointsSet file " + path + file.cause();
    return false;
  }
  return true;
}

bool PointsSet::read(std::string const& path)
{
  // The old content goes before the file is opened, so a failed read does not bring it back; names
  // and points taken before the failure stay in the set.
  clear();
  InDataFile file(path);
  if (file.fail()) {
    _last_error = file.explain("Unable to read points set from file " + path);
    return false;
  }
  return file.settle(read_content(file), _last_error,
                     "Unable to read points set from file " + path);
}

bool PointsSet::read_content(InDataFile& file)
{
  bool is_3d = true;
  QV_int n_points = 0;
  QV_int n_variables = 0;
  // The header comes first: it creates the named columns and gives the counts that read_rows
  // needs.
  if (!read_header(file, is_3d, n_points, n_variables)) return false;
  if (!file.seek_section("Ascii")) {
    _last_error = "Error when loading the points set: can't find 'Ascii' section";
    return false;
  }
  return read_rows(file, is_3d, n_points, n_variables);
}

bool PointsSet::read_header(InDataFile& file, bool& is_3d, QV_int& n_points,
                            QV_int& n_variables)
{
  std::string dimension;
  if (!file.get_key_value("N_DIMENSIONS", dimension)) {
    _last_error = "Error while parsing N_DIMENSIONS";
    return false;
  }
  if (dimension.find(DIM_2D) == std::string::npos && dimension.find(DIM_3D) == std::string::npos) {
    _last_error = "Invalid value for N_DIMENSIONS: should be 2D or 3D";
    return false;
  }
  // The text is searched, not compared whole, and 2D wins if both appear.
  is_3d = dimension.find(DIM_2D) == std::string::npos;
  if (!file.get_key_value("N_POINTS", n_points)) {
    _last_error = "Error while parsing N_POINTS";
    return false;
  }
  if (!(n_points >= 1)) {
    _last_error = "Invalid value for N_POINTS: should be > 0 ";
    return false;
  }
  if (!file.get_key_value("N_VARIABLES", n_variables)) n_variables = 0;  // absent: none
  const std::map<std::string, std::string> lines = variable_name_lines(file);
  std::string name;
  for (QV_int k = 1; k <= n_variables; ++k) {
    const auto found = lines.find(name_key(k));
    if (found == lines.end() || !name_value(found->second, name)) {
      _last_error = "Error while parsing " + name_key(k);
      return false;
    }
    // File names count from 1 and columns from 0. No point exists yet, so the columns start empty
    // and add fills them.
    set_name(k - 1, name);
  }
  // read_rows converts this count to an unsigned type, where a negative value would become a huge
  // one.
  if (n_variables < 0) n_variables = 0;
  return true;
}

bool PointsSet::read_rows(InDataFile& file, bool is_3d, QV_int n_points, QV_int n_variables)
{
  std::string row;
  std::vector<std::string_view> fields;
  std::vector<double> values;
  const std::size_t first_aux = 4;  // field of the first auxiliary value, in 2D files too
  const std::size_t n_aux = static_cast<std::size_t>(n_variables);
  // With two variables a row needs 3 + 2 = 5 fields, in 2D files too; with none, 3 fields in 3D
  // and 2 in 2D.
  const std::size_t needed = n_aux > 0 ? first_aux - 1 + n_aux : (is_3d ? 3 : 2);
  // The count is tested before reading, so rows after the last expected point are not read.
  for (QV_int p = 0; p < n_points && file.next_line(row); ++p) {
    split_fields(row, fields);
    // In a 2D file z keeps the missing value whatever the third field holds, so add creates no
    // elevations.
    double x = 0, y = 0, z = QV_UNKNOWN_REAL_VALUE;
    // A row too short is refused before anything is sized from the variable count.
    bool ok = fields.size() >= needed && field_real(fields, 1, x) && field_real(fields, 2, y) &&
              (!is_3d || field_real(fields, 3, z));
    values.assign(ok ? n_aux : 0, 0);
    for (std::size_t k = 0; ok && k < n_aux; ++k)
      ok = field_real(fields, first_aux + k, values[k]);
    if (!ok) {
      _last_error = "Wrong line format for point#" + std::to_string(p) + ":\n" + row;
      return false;
    }
    add(x, y, z, values);
  }
  // The loop also ends when the file runs out of lines, which shows here as a short count.
  if (size() != n_points) {
    _last_error = "Input points set file has not enough samples";
    return false;
  }
  return true;
}
