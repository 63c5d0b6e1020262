// Proportion: storage, set-up, editing and text table of a per-level proportion table.
//
// Notation:
//   nl          number of levels (_nl)
//   min, max    bounds of the range (_min, _max), in the unit of the levels (m)
//   dz          level thickness (max − min) / nl
//   th          thickness asked of every level (m, > 0)
#include "Proportion.hpp"

#include <algorithm>
#include <cmath>
#include <iomanip>
#include <ostream>

#include "Invariant.hpp"
#include "OutDataFile.hpp"

namespace {

// Labels of the table's columns, for the title line and for the comment block. Each row is one
// column; a row whose flag is not set is left out. The attribute columns sit between MAX and the
// side columns.
struct Column {
  char const* title;
  char const* comment;
};
constexpr Column X_COLUMN = {"X", "X"};
constexpr Column Y_COLUMN = {"Y", "Y"};
constexpr Column MIN_COLUMN = {"MIN", "Minimum of level"};
constexpr Column MAX_COLUMN = {"MAX", "Maximum of level"};
constexpr Column REMOVED_COLUMN = {"Remov.", "Removed facies"};
constexpr Column UNAVAILABLE_COLUMN = {"Unavail.", "Unavailable data"};
constexpr Column SAND_COLUMN = {"Sand", "Sand proportion (CL+SP+PB+CS1)"};
constexpr Column TOTAL_COLUMN = {"Total", "Total"};

// The labels of every column in order: titles (comments false) or comment texts.
StringList column_labels(StringList const& names, bool removed, bool unavailable, bool total,
                         bool xy, bool comments)
{
  auto label = [comments](Column const& c) { return std::string(comments ? c.comment : c.title); };
  StringList labels;
  if (xy) {
    labels.push_back(label(X_COLUMN));
    labels.push_back(label(Y_COLUMN));
  }
  labels.push_back(label(MIN_COLUMN));
  labels.push_back(label(MAX_COLUMN));
  labels.insert(labels.end(), names.begin(), names.end());
  if (removed) labels.push_back(label(REMOVED_COLUMN));
  if (unavailable) labels.push_back(label(UNAVAILABLE_COLUMN));
  labels.push_back(label(SAND_COLUMN));
  if (total) labels.push_back(label(TOTAL_COLUMN));
  return labels;
}

// One line of the table: cells right-aligned in cell_width characters, each followed by a blank,
// joined by ", "; end() writes the newline and flushes.
class TableLine {
public:
  explicit TableLine(std::ostream& os) : _os(os)
  {
    _os.setf(std::ios::right, std::ios::adjustfield);
  }
  void text(std::string const& t)
  {
    separate();
    _os << std::setw(Proportion::cell_width) << t << ' ';
  }
  void number(double v, int decimals)
  {
    separate();
    _os.setf(std::ios::fixed, std::ios::floatfield);
    _os.precision(decimals);
    _os << std::setw(Proportion::cell_width) << v << ' ';
  }
  void end() { _os << std::endl; }

private:
  void separate()
  {
    if (!_first) _os << ", ";
    _first = false;
  }
  std::ostream& _os;
  bool _first = true;
};

}  // namespace

// ---- Set-up ------------------------------------------------------------------------------------

void Proportion::store(StringList const& names, int nl, double min, double max)
{
  _nl = nl;
  _min = min;
  _max = max;
  _att_names = names;
}

void Proportion::initialize(StringList const& names, CoreList const& cl, int const& nl,
                            double const& th, double const& min, double const& max)
{
  store(names, nl, min, max);
  QV_ASSERT_IN(!cl.empty(), "src/kernel/Proportion.cpp");
  respect_thickness(th);
  reset(cl);
  compute(cl);
}

void Proportion::initialize(StringList const& names, CoreList const& cl, double const& th,
                            double const& min, double const& max)
{
  store(names, 0, min, max);
  QV_ASSERT_IN(!cl.empty(), "src/kernel/Proportion.cpp");
  find_nb_levels(th);
  respect_thickness(th);
  reset(cl);
  compute(cl);
}

void Proportion::initialize(StringList const& names, CoreList const& cl, int const& nl,
                            double const& min, double const& max)
{
  store(names, nl, min, max);
  reset(cl);
  compute(cl);
}

// max = nl·th + min: every level exactly th thick, whatever maximum was given.
void Proportion::respect_thickness(double th)
{
  QV_ASSERT_IN(th > 0, "src/kernel/Proportion.cpp");
  QV_ASSERT_IN(_nl != 0, "src/kernel/Proportion.cpp");
  _max = _nl * th + _min;
}

// nl = ⌈(max − min) / th⌉; a count beyond the int range is refused before it is converted.
void Proportion::find_nb_levels(double th)
{
  QV_ASSERT_IN(th > 0, "src/kernel/Proportion.cpp");
  QV_ASSERT_IN(_max >= _min, "src/kernel/Proportion.cpp");
  QV_ASSERT_IN((_max - _min) / th <= 2147483647, "src/kernel/Proportion.cpp");
  _nl = static_cast<int>(std::ceil((_max - _min) / th));
}

void Proportion::reset(CoreList const& cl)
{
  QV_ASSERT_IN(!cl.empty(), "src/kernel/Proportion.cpp");
  QV_ASSERT_IN(!_att_names.empty(), "src/kernel/Proportion.cpp");
  QV_ASSERT_IN(_nl != 0, "src/kernel/Proportion.cpp");
  QV_ASSERT_IN(_nl > 0, "src/kernel/Proportion.cpp");
  QV_ASSERT_IN(_min <= _max, "src/kernel/Proportion.cpp");
  const RealList zeros(idx(_nl), 0.0);
  _props.assign(_att_names.size(), zeros);
  _psand = zeros;
  _premoved = zeros;
  _punavailable = zeros;
}

void Proportion::check_level_stores(char const* file, int line) const
{
  QV_ASSERT_AT(_nl == static_cast<int>(_punavailable.size()) &&
                   _nl == static_cast<int>(_premoved.size()) &&
                   _nl == static_cast<int>(_psand.size()),
               "_nl == (QV_int)_punavailable.size() && _nl == (QV_int)_premoved.size() && _nl == "
               "(QV_int)_psand.size()",
               file, line);
}

// ---- Accumulation and editing ------------------------------------------------------------------

int Proportion::find(std::string const& name) const
{
  const auto it = std::find(_att_names.begin(), _att_names.end(), name);
  return it == _att_names.end() ? -1 : static_cast<int>(it - _att_names.begin());
}

void Proportion::add_prop(std::string const& name, bool sand, int level, double value)
{
  add_value(find(name), sand, level, value);
}

void Proportion::add_value(int iatt, bool sand, int level, double value)
{
  QV_ASSERT_AT(holds_level(level), "level >= 0 && level < nb_levels()", "src/kernel/Proportion.cpp",
               __LINE__);
  if (iatt < 0) {
    _premoved[idx(level)] += value;
    return;
  }
  QV_ASSERT_IN(iatt >= 0 && iatt < nb_attribute(), "src/kernel/Proportion.cpp");
  _props[idx(iatt)][idx(level)] += value;
  if (sand) _psand[idx(level)] += value;
}

bool Proportion::remove(std::string const& name)
{
  const int f = find(name);
  if (f < 0) return false;
  RealList const& row = _props[idx(f)];
  for (std::size_t k = 0; k < row.size() && k < _premoved.size(); ++k) _premoved[k] += row[k];
  _att_names.erase(_att_names.begin() + f);
  _props.erase(_props.begin() + f);
  return true;
}

bool Proportion::remove(StringList const& names)
{
  for (std::string const& name : names) {
    if (find(name) < 0) continue;
    if (!remove(name)) return false;
  }
  return true;
}

bool Proportion::concatenate(StringList const& names, std::string const& name)
{
  // The merged columns, each once even when listed twice, in list order.
  std::vector<int> columns;
  for (std::string const& n : names) {
    const int c = find(n);
    if (c >= 0 && std::find(columns.begin(), columns.end(), c) == columns.end())
      columns.push_back(c);
  }
  // Nowhere to put the merged attribute: nothing to merge.
  if (columns.empty()) return false;
  RealList sum(_props[idx(columns.front())].size(), 0.0);
  for (int c : columns)
    for (std::size_t k = 0; k < sum.size(); ++k) sum[k] += _props[idx(c)][k];
  const int leftmost = *std::min_element(columns.begin(), columns.end());
  // Erased from the right, so that the indices still to erase stay valid; every erased column
  // lies at or right of leftmost, whose position is then free for the merged one.
  std::sort(columns.begin(), columns.end());
  for (auto c = columns.rbegin(); c != columns.rend(); ++c) {
    _att_names.erase(_att_names.begin() + *c);
    _props.erase(_props.begin() + *c);
  }
  _att_names.insert(_att_names.begin() + leftmost, name);
  _props.insert(_props.begin() + leftmost, sum);
  return true;
}

bool Proportion::classify(StringList const& vs)
{
  if (vs.size() != _att_names.size()) return false;
  // pos[i]: the column of the i-th listed name; a column is taken once, so a name listed twice
  // finds no second column.
  std::vector<std::size_t> pos;
  std::vector<bool> taken(_att_names.size(), false);
  for (std::string const& name : vs) {
    for (std::size_t c = 0; c < _att_names.size(); ++c) {
      if (!taken[c] && _att_names[c] == name) {
        taken[c] = true;
        pos.push_back(c);
        break;
      }
    }
  }
  QV_ASSERT_IN(pos.size() == vs.size(), "src/kernel/Proportion.cpp");
  std::vector<RealList> rows;
  rows.reserve(pos.size());
  for (std::size_t c : pos) rows.push_back(_props[c]);
  _att_names = vs;
  _props = std::move(rows);
  return true;
}

void Proportion::divide(double q)
{
  for (RealList& row : _props)
    for (double& v : row) v /= q;
  for (RealList* side : {&_psand, &_premoved, &_punavailable})
    for (double& v : *side) v /= q;
}

void Proportion::normalize_by_dz(CoreList const& cl)
{
  const double q = level_thickness() * static_cast<double>(cl.size());
  // No thickness or no core: nothing to share, and dividing would only make NaN.
  if (q == 0) return;
  divide(q);
}

void Proportion::normalize_by_nb(int n)
{
  // Nothing was counted: the values stay as they are instead of becoming NaN.
  if (n == 0) return;
  divide(static_cast<double>(n));
}

// ---- Table output ------------------------------------------------------------------------------

int Proportion::nb_header(bool removed, bool unavailable, bool total, bool xy) const
{
  return removed + unavailable + total + 2 * xy + nb_attribute() + 3;
}

std::string Proportion::header(int const& col, bool removed, bool unavailable, bool total,
                               bool xy) const
{
  const StringList labels = column_labels(_att_names, removed, unavailable, total, xy, false);
  if (col <= 0) return labels.front();
  if (idx(col) >= labels.size()) return "???";
  return labels[idx(col)];
}

OutDataFile& Proportion::header(OutDataFile& file, bool removed, bool unavailable, bool total,
                                bool xy) const
{
  for (std::string const& label :
       column_labels(_att_names, removed, unavailable, total, xy, true))
    file.comment(label);
  return file;
}

OutDataFile& Proportion::titles(OutDataFile& file, bool removed, bool unavailable, bool total,
                                bool xy) const
{
  StringList labels = column_labels(_att_names, removed, unavailable, total, xy, false);
  // The attribute columns start after X, Y, MIN and MAX; only their names can be long.
  const std::size_t first = xy ? 4 : 2;
  for (std::size_t a = 0; a < _att_names.size(); ++a)
    labels[first + a] = labels[first + a].substr(0, cell_width);
  TableLine line(file);
  for (std::string const& label : labels) line.text(label);
  line.end();
  return file;
}

OutDataFile& Proportion::proportions(OutDataFile& file, bool removed, bool unavailable,
                                     bool total, double const& x, double const& y) const
{
  if (_nl <= 0) return file;
  const bool xy = x != QV_UNKNOWN_REAL_VALUE && y != QV_UNKNOWN_REAL_VALUE;
  const double dz = level_thickness();
  double lower = _min;
  for (int k = 0; k < _nl && holds_level(k); ++k) {
    const std::size_t K = idx(k);
    // Bounds by repeated addition: the upper bound of a level is the lower bound of the next.
    const double upper = lower + dz;
    TableLine line(file);
    if (xy) {
      line.number(x, bound_decimals);
      line.number(y, bound_decimals);
    }
    line.number(lower, bound_decimals);
    line.number(upper, bound_decimals);
    // total = Σ attributes (+ removed) (+ unavailable), in column order.
    double sum = 0;
    for (RealList const& row : _props) {
      line.number(row[K], value_decimals);
      sum += row[K];
    }
    if (removed) {
      line.number(_premoved[K], value_decimals);
      sum += _premoved[K];
    }
    if (unavailable) {
      line.number(_punavailable[K], value_decimals);
      sum += _punavailable[K];
    }
    line.number(_psand[K], value_decimals);
    if (total) line.number(sum, value_decimals);
    line.end();
    lower = upper;
  }
  return file;
}
