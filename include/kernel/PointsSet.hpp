#pragma once
// PointsSet: a list of points, each with an abscissa, an ordinate, an optional elevation and any
// number of named auxiliary reals (one column per variable), and the text file that saves it.
//
// Owns all its data: abscissas, ordinates and elevations (metres, in whatever frame the user
// gives; the set converts nothing), the auxiliary columns with their names, and the last error
// (the reason of the last failed read or write; never cleared by the other operations).
// The deposits export and the channel's centerline files are its users.
//
// Elevations: a set has them once a point brought one. The undefined real 1e30 passed as an
// elevation means "none"; the set keeps one elevation per point whenever it has elevations, so a
// point without one holds 1e30 there (added before the first elevation came, or after). A set
// without elevations answers 1e30 as the elevation of the Point3D form of get_at.
// Auxiliary values: column k (from 0) is named "V<k+1>" until set_name names it; 1e30 stands for a
// missing value. Every column holds one value per point: a column created after some points holds
// 1e30 for them, and a point added with fewer values than there are columns holds 1e30 in the
// others.
//
// File (written by write, read by read): keyword lines "N_DIMENSIONS=3D" (or "2D" for a set
// without elevations), "N_POINTS=<n>", "N_VARIABLES=<m>", "VAR<k>_NAME=<name>", then the section
// "~Ascii" and one row per point: x y [z] and the auxiliary values, each number followed by one
// blank. Reals are written so that they read back exactly (RealText.hpp). A "2D" row holds a
// placeholder (the undefined real) in its third field, which the reader skips.
//
// read and write never throw: they answer false with the last error set (messages below). The one
// thrown failure is fix_aux's invariant "n_aux == (QV_int)_v.size()".

#include <cstddef>
#include <string>
#include <vector>

#include "Point3D.hpp"
#include "QvTypes.hpp"

class InDataFile;

class PointsSet {
public:
  // Empty: no point, no elevation, no column, no error.
  PointsSet();
  // Copies every field, the last error included.
  PointsSet(PointsSet const& set);
  virtual ~PointsSet();

  // The number of points.
  QV_int size() const;
  // Removes every point, elevation, column and name; the set has no elevations. The last error
  // stays.
  void clear();

  // Makes sure that the columns 0 to index exist: new columns hold 1e30 for every point already
  // in the set and are named "V<k+1>". Nothing for index < 0 or an existing column.
  void fix_aux(QV_int index);
  // fix_aux(index), then names the column (index >= 0).
  void set_name(QV_int index, std::string const& name);

  // Appends the point (x, y), with elevation z unless z is 1e30, and aux[k] to column k for each
  // k (columns created when missing, holding 1e30 for the earlier points); columns beyond aux
  // get 1e30 for this point.
  void add(double const& x, double const& y, double const& z, std::vector<double> const& aux);

  // x, y set to 0, then those of point i when 0 <= i < size(): true; otherwise false.
  bool get_at(QV_int const& i, double& x, double& y) const;
  // For a set with elevations: x, y, z set to 0, then those of point i when it exists: true.
  // For a set without elevations: false at once, nothing written.
  bool get_at(QV_int const& i, double& x, double& y, double& z) const;
  // x, y (and z for a set with elevations) set to 0, aux emptied; false when i is out of range.
  // Otherwise the coordinates of point i and its auxiliary values column after column; false as
  // soon as a column has no value for the point (aux keeps the values gathered so far).
  bool get_at(QV_int const& i, double& x, double& y, double& z, std::vector<double>& aux) const;
  // Point i, with elevation 1e30 in a set without elevations; (1e30, 1e30, 1e30) when i is out of
  // range.
  Point3D get_at(QV_int const& i) const;

  // The names of the auxiliary columns, in column order.
  std::vector<std::string> const& names() const { return _names; }
  // Whether the set holds elevations.
  bool has_elevations() const { return _is_3d; }

  // Writes the file at path; the comment line after the first separator is title followed by
  // " saved by Tarvo". False with "Cannot open PointsSet file <path>" (not created), "Cannot write
  // point #<i> to file <path>" (a column misses the point's value, which only a subclass that
  // changes the columns itself can cause; the rows before stay in the file) or "Cannot write
  // PointsSet file <path>" (the file could not be written completely); the first and the last
  // followed by ": " and the reason when one is known (OutFile::failure: the system's reason,
  // "not a regular file", "path contains a NUL byte").
  bool write(std::string const& path, std::string const& title) const;
  // Replaces the content by the file's. False with the last error set: "Unable to read points set
  // from file <path>", "Error while parsing N_DIMENSIONS", "Invalid value for N_DIMENSIONS: should
  // be 2D or 3D", "Error while parsing N_POINTS", "Invalid value for N_POINTS: should be > 0 ",
  // "Error while parsing VAR<k>_NAME", "Error when loading the points set: can't find 'Ascii'
  // section", "Wrong line format for point#<p>:" with a line end and the row (a field missing or
  // not a real), "Input points set file has not enough samples". What was read before a failure
  // stays in the set. Rows after the announced count, and fields after the last auxiliary value,
  // are ignored. The file is read through InDataFile (InDataFile.hpp): a path that is not a
  // regular file, a line longer than 65536 characters or a read error fails the read, the
  // message followed by ": " and the cause ("Unable to read points set from file <path>: not a
  // regular file"); a read that got its rows before meeting one fails with "Unable to read
  // points set from file <path>: <fault>".
  bool read(std::string const& path);

  // The reason of the last failed read or write.
  std::string last_error() const { return _last_error; }

protected:
  std::vector<double> _x;
  std::vector<double> _y;
  std::vector<double> _z;               // one per point when _is_3d, empty otherwise
  std::vector<std::vector<double>> _v;  // auxiliary columns
  std::vector<std::string> _names;      // one per column
  bool _is_3d;
  mutable std::string _last_error;

private:
  // Appends the columns missing up to index, each holding 1e30 for the first n_points points and
  // named "V<k+1>" (invariant: as many names as columns).
  void make_columns(QV_int index, std::size_t n_points);
  // read's body once the file is open.
  bool read_content(InDataFile& file);
  // Reads the keyword lines of the file (first occurrence of each key wins) and checks the
  // header; creates and names the columns. False with the last error set.
  bool read_header(InDataFile& file, bool& is_3d, QV_int& n_points, QV_int& n_variables);
  // Reads the rows of the Ascii section. False with the last error set.
  bool read_rows(InDataFile& file, bool is_3d, QV_int n_points, QV_int n_variables);
};
