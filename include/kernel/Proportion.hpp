#pragma once
// Proportion: the abstract per-level proportion table of a list of cores, and the text table
// written from it.
//
// A vertical range [_min, _max] is cut into _nl levels of equal thickness dz = (_max − _min) / _nl;
// level k (0 to _nl − 1) spans [_min + k·dz, _min + (k + 1)·dz], level 0 at the bottom. For every
// attribute (a facies brief code or any other sample text) and level the table holds a real value,
// and per level three side columns:
//   sand         the sum of the values added with the sand flag;
//   removed      the values added under a name that is not an attribute, and the rows of removed
//                attributes;
//   unavailable  what the cores say nothing about (filled by the subclasses).
// What a level is (a thickness class, an elevation slice) and what a value measures are the
// subclasses' (Histogram, VerticalProportionCurve): their compute fills the zeroed table.
//
// Owns its vectors; keeps no reference to the cores it was computed from. The progress function
// (_progress, null: no call) is called by the subclasses' compute with a number of steps done;
// where a subclass honours it, an answer false stops the computation before its normalisation.
//
// Failures: every check below is a broken invariant (Invariant.hpp) that throws
// "<expression> failed at [src/kernel/Proportion.cpp, line: <n>]" (include/kernel/Proportion.hpp
// for sand); the object is left as it was at the check (the initialize overloads have already
// stored their arguments when a later check fails). Nothing is traced. Writing to a file that
// failed to open writes nothing and reports nothing.
//
// Table format (the simulator's histogram file, the histogram file of the inference from wells,
// the proportion-curve file of the clustering of wells): every cell right-aligned in 12
// characters and followed by a blank, cells joined by ", ", each line ended by the last cell's
// blank, a newline and a flush. Columns, each optional one by its flag:
//   X, Y (xy; level lines: x and y when both differ from 1e30), MIN, MAX, the attributes,
//   Remov. (removed), Unavail. (unavailable), Sand, Total (total).
// Bounds and coordinates in fixed notation with 3 decimals, values with 8; the title line cuts
// attribute names to their first 12 characters. The level bounds are accumulated: the upper bound
// of a level is its lower bound plus dz, and becomes the lower bound of the next.

#include <cstddef>
#include <string>
#include <vector>

#include "CoreList.hpp"
#include "Invariant.hpp"
#include "QvConstants.hpp"
#include "QvTypes.hpp"

class OutDataFile;

class Proportion {
public:
  // A progress function: called with a number of steps done; false asks to stop.
  typedef bool (*ProgressFunction)(int);

  // Width of a table cell, and the decimals of bounds and coordinates, and of values.
  static constexpr int cell_width = 12;
  static constexpr int bound_decimals = 3;
  static constexpr int value_decimals = 8;

  virtual ~Proportion() = default;

  // Fills the table set up by initialize (levels, bounds, names, zeroed stores).
  virtual void compute(CoreList const& cl) = 0;

  // --- Set-up: store the arguments, then reset(cl), then compute(cl) -----------------------------
  // nl levels each exactly th thick from min (max is replaced by nl·th + min): the simulator's
  // histogram output. Checks "!cl.empty()", then those of respect_thickness and reset.
  void initialize(StringList const& names, CoreList const& cl, int const& nl, double const& th,
                  double const& min, double const& max);
  // As many levels of thickness th as cover [min, max] (rounded up): checks "!cl.empty()", then
  // those of find_nb_levels, respect_thickness and reset.
  void initialize(StringList const& names, CoreList const& cl, double const& th,
                  double const& min, double const& max);
  // nl levels over [min, max]: the inference from wells and the clustering of wells. Checks those
  // of reset.
  void initialize(StringList const& names, CoreList const& cl, int const& nl, double const& min,
                  double const& max);

  // _max = _nl·th + _min. Checks "th > 0", "_nl != 0".
  void respect_thickness(double th);
  // _nl = (_max − _min) / th rounded up. Checks "th > 0", "_max >= _min" and
  // "(_max - _min) / th <= 2147483647" (a count beyond the int range).
  void find_nb_levels(double th);
  // One row of _nl zeros per name, and _nl zeros in each side column. Checks, in this order,
  // "!cl.empty()", "!_att_names.empty()", "_nl != 0", "_nl > 0" and "_min <= _max": nothing is
  // allocated from a negative count.
  void reset(CoreList const& cl);

  // --- Accumulation and editing ---------------------------------------------------------------
  // Adds value to the level's entry of the attribute name (first equal name), and to the level's
  // sand entry when sand is true; a name that is not an attribute adds to the level's removed entry
  // (sand ignored). Checks "level >= 0 && level < nb_levels()".
  void add_prop(std::string const& name, bool sand, int level, double value);
  // Removes the attribute name, its row added level by level into the removed column: true; an
  // unknown name: false, nothing changed.
  bool remove(std::string const& name);
  // remove(name) for each listed name still an attribute, in list order; true (false at once when
  // one removal answers false, which cannot happen).
  bool remove(StringList const& names);
  // Replaces the listed attributes by one attribute name whose row is the sum of theirs, at the
  // column of the leftmost of them; side columns unchanged: true. None of the listed names an
  // attribute: false, nothing changed.
  bool concatenate(StringList const& names, std::string const& name);
  // Reorders the columns as names lists them. A list of another length: false, nothing changed.
  // Otherwise every attribute must be listed exactly once ("pos.size() == vs.size()"; a name listed
  // twice counts as missing, so that no column is duplicated and none dropped): true.
  bool classify(StringList const& names);
  // Every value and side entry divided by dz × (number of cores in cl); a product of 0 leaves
  // them unchanged.
  void normalize_by_dz(CoreList const& cl);
  // Every value and side entry divided by n; n = 0 leaves them unchanged.
  void normalize_by_nb(int n);

  // Sand entry of level k. Checks "k >= 0 && k < _nl" (include/kernel/Proportion.hpp); a table
  // that was never reset holds no level and fails it too.
  double sand(int const& k) const
  {
    QV_ASSERT_AT(holds_level(k), "k >= 0 && k < _nl", "include/kernel/Proportion.hpp", __LINE__);
    return _psand[idx(k)];
  }

  // --- Read-outs ------------------------------------------------------------------------------
  int nb_levels() const { return _nl; }
  int nb_attribute() const { return static_cast<int>(_att_names.size()); }
  double minimum() const { return _min; }
  double maximum() const { return _max; }
  StringList const& attribute_names() const { return _att_names; }
  // Value of attribute a (column index) at level k, and the side entries of level k; no check
  // beyond the vectors' own (callers keep a and k in range).
  double value(int a, int k) const { return _props[idx(a)][idx(k)]; }
  double removed(int k) const { return _premoved[idx(k)]; }
  double unavailable(int k) const { return _punavailable[idx(k)]; }

  // --- Table output ---------------------------------------------------------------------------
  // Number of columns: removed + unavailable + total + 2·xy + attributes + 3.
  int nb_header(bool removed, bool unavailable, bool total, bool xy) const;
  // Label of column col (0-based) in the order of the table format; col ≤ 0 gives the first label,
  // a column past the end "???".
  std::string header(int const& col, bool removed, bool unavailable, bool total, bool xy) const;
  // One comment line per column: "X", "Y", "Minimum of level", "Maximum of level", the names,
  // "Removed facies", "Unavailable data", "Sand proportion (CL+SP+PB+CS1)", "Total".
  OutDataFile& header(OutDataFile& file, bool removed, bool unavailable, bool total,
                      bool xy) const;
  // The line of column titles.
  OutDataFile& titles(OutDataFile& file, bool removed, bool unavailable, bool total,
                      bool xy) const;
  // One line per level, bottom first (nothing when _nl ≤ 0). Total = the level's attribute
  // values + removed (with removed) + unavailable (with unavailable); sand is not part of it.
  OutDataFile& proportions(OutDataFile& file, bool removed, bool unavailable, bool total,
                           double const& x, double const& y) const;

protected:
  // An empty table: _nl 2147483647, bounds −1e30 and 1e30, no attribute, no progress function.
  Proportion() = default;
  Proportion(Proportion const&) = default;
  Proportion& operator=(Proportion const&) = default;

  // The level stores hold _nl entries each: the subclasses' first check of compute, thrown with
  // the subclass's file and line.
  void check_level_stores(char const* file, int line) const;
  // add_prop for the attribute of column iatt (−1: not an attribute, the value goes to removed),
  // with the same level check: for callers that look a name up once for many levels.
  void add_value(int iatt, bool sand, int level, double value);
  // Index of the first attribute called name, or −1.
  int find(std::string const& name) const;
  // Calls the progress function with n when one is set: its answer; true without one.
  bool progress(int n) const { return _progress == nullptr || _progress(n); }
  // Level thickness (_max − _min) / _nl.
  double level_thickness() const { return (_max - _min) / _nl; }
  static std::size_t idx(int i) { return static_cast<std::size_t>(i); }
  // Whether k is a level of the table as reset built it (every store holds _nl entries).
  bool holds_level(int k) const { return k >= 0 && k < _nl && idx(k) < _psand.size(); }

  int _nl = QV_UNKNOWN_INT_VALUE;
  double _min = QV_MIN_REAL_VALUE;
  double _max = QV_UNKNOWN_REAL_VALUE;
  StringList _att_names;
  std::vector<RealList> _props;
  RealList _psand;
  RealList _premoved;
  RealList _punavailable;
  ProgressFunction _progress = nullptr;

private:
  // Stores the arguments of a set-up.
  void store(StringList const& names, int nl, double min, double max);
  // Every store divided by q.
  void divide(double q);
};
