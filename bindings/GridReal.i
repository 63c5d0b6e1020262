// Real-valued grids GridReal and their subclass Topo (a GridReal with a flat default surface),
// both GridParams for Python: every GridParams entry takes them, reset taken over by
// GridReal_reset.
//
// Declared here rather than taken from GridReal.hpp: Python gets the constructors, the resets,
// the value operations, the file operations, the statistics, the added variables and the
// accessors; not the per-format readers and writers behind read and write.
//
// Ownership: every GridReal and Topo object owns its grid; no entry returns one. A grid borrows
// its added variables: add_variable keeps the Python object given as aux alive until the grid is
// destroyed, since every write and reset of the grid uses it, and a variable released by its
// release entry in the meantime lives on until then (GridParams.i).
//
// The forms that take QV_real &, QV_int & or QV_real [] arguments need pointer objects that the
// module never makes; they are published as declared and refuse numbers and lists.

%{
#include "GridReal.hpp"
#include "Topo.hpp"
%}

// A node count below 1, a lag or an origin that is not finite, a name or an undefined text that
// a file would not give back are the caller's values at fault: ValueError. The geometry is
// checked first in the caller's terms (the check typemaps of GridParams.i, which hold for these
// declarations too); the texts get the kernel's text.
%tarvo_value_error(GridReal::GridReal)
%tarvo_value_error(GridReal::reset)
%tarvo_value_error(GridReal::set_name)
%tarvo_value_error(GridReal::set_undef_string)
%tarvo_value_error(Topo::Topo)

%feature("compactdefaultargs") GridReal::GridReal;
%feature("compactdefaultargs") GridReal::reset;
%feature("compactdefaultargs") Topo::Topo;

// The grid keeps the variable alive once the kernel has listed it.
%typemap(argout, noblock=1) GridReal* aux {
  if (result) tarvo_binding::keep_added_variable(arg1, $1, $input);
}

// One-line docstrings; help() shows them under each signature.
%feature("docstring") GridReal
"A grid of reals, one value per node; 1e30 marks an undefined node. Reads and writes T2Q, GSLIB, CPS-3 and plain-value files.";
%feature("docstring") GridReal::GridReal
"A grid from its geometry (the forms of GridParams) with every node at value (1e30: undefined), or a copy.";
%feature("docstring") GridReal::reset
"Gives the grid another geometry, every node at value (undefined by default).";
%feature("docstring") GridReal::fill
"Sets every node to val.";
%feature("docstring") GridReal::set_at
"Sets node (i, j) (every layer) or (i, j, k) to value; False off the grid.";
%feature("docstring") GridReal::get_at
"Reads node (i, j) or (i, j, k), or the column of (i, j) into a VectorDouble; False off the grid.";
// The signature line of write, whose format default SWIG cannot name (the enumerators are
// published from the constants table, not declared here).
%feature("autodoc", "write(self, filename, tracer, format=GFF_T2Q, order=QV_DEFAULT_CELLS_ORDER) -> bool") GridReal::write;
%feature("docstring") GridReal::write
"Writes the grid as a file of the format given (GFF_T2Q by default; tracer may be None); False with last_error() when it cannot.";
%feature("docstring") GridReal::read
"Reads a grid file, its format found from its content; False when it cannot (see last_error()).";
%feature("docstring") GridReal::get_values
"Every value in storage order, x fastest, then y, then z (a tuple).";
%feature("docstring") GridReal::get_mean
"The mean of the defined values (1e30 when none).";
%feature("docstring") GridReal::get_min
"The smallest defined value.";
%feature("docstring") GridReal::get_max
"The largest defined value.";
%feature("docstring") GridReal::set_name
"Sets the name of the variable written in a T2Q file.";
%feature("docstring") GridReal::get_name
"The name of the variable written in a T2Q file.";
%feature("docstring") GridReal::get_undef_string
"The text written for an undefined node (NA by default).";
%feature("docstring") GridReal::is_order_valid
"True for a valid axis order such as +Y +X +Z.";
%feature("docstring") GridReal::get_format
"The format of a grid file from its content (GFF_T2Q, GFF_GSLIB, GFF_CPS3, GFF_UNDEFINED or GFF_ERROR).";
%feature("docstring") GridReal::last_error
"The reason of the last failure.";
%feature("docstring") GridReal::check
"True when val lies within [-1e30, 1e30]; beyond, False or, when correct, val clamped to that bound.";
%feature("docstring") GridReal::fill_yxz
"Sets every node from size values, y fastest, then x, then z.";
%feature("docstring") GridReal::fill_zyx
"Sets every node from size values, z fastest, then y, then x.";
%feature("docstring") GridReal::get_nb_positive
"The number of defined values above 0.";
%feature("docstring") GridReal::get_nb_negative
"The number of defined values below 0.";
%feature("docstring") GridReal::add_variable
"Adds a grid of the same geometry as a further variable written with this one; False when it does not match.";
%feature("docstring") GridReal::set_undef_string
"Sets the text written for an undefined node.";
%feature("docstring") GridReal::set_undef_value
"Sets the value written as the undefined text.";
%feature("docstring") GridReal::get_undef_value
"The value written as the undefined text (1e30 by default).";
%feature("docstring") GridReal::get_format_label
"The label of a grid file format.";

class GridReal : public GridParams {
public:
  GridReal();
  GridReal(QV_real const& dx, QV_real const& dy, QV_int const& nx, QV_int const& ny,
           QV_real const& ox = 0.0, QV_real const& oy = 0.0,
           QV_real const& value = QV_UNKNOWN_REAL_VALUE);
  GridReal(QV_real const& dx, QV_real const& dy, QV_real const& dz, QV_int const& nx,
           QV_int const& ny, QV_int const& nz, QV_real const& ox = 0.0, QV_real const& oy = 0.0,
           QV_real const& oz = 0.0, QV_real const& value = QV_UNKNOWN_REAL_VALUE);
  GridReal(GridParams const& grid);
  GridReal(GridParams const& grid, QV_real const& value);
  GridReal(GridReal const& grid);
  %extend {
    ~GridReal() {
      tarvo_binding::release_grid($self);
    }
  }

  virtual void reset(GridParams const& grid);
  virtual void reset(QV_real const& dx, QV_real const& dy, QV_int const& nx, QV_int const& ny,
                     QV_real const& ox = 0.0, QV_real const& oy = 0.0,
                     QV_real const& value = QV_UNKNOWN_REAL_VALUE);
  virtual void reset(QV_real const& dx, QV_real const& dy, QV_real const& dz, QV_int const& nx,
                     QV_int const& ny, QV_int const& nz, QV_real const& ox = 0.0,
                     QV_real const& oy = 0.0, QV_real const& oz = 0.0,
                     QV_real const& value = QV_UNKNOWN_REAL_VALUE);
  virtual bool check(QV_real& val, bool correct = true) const;
  virtual void fill(QV_real const& val);
  virtual void fill_yxz(QV_int size, QV_real const values[]);
  virtual void fill_zyx(QV_int size, QV_real const values[]);
  virtual bool set_at(QV_int const& i, QV_int const& j, QV_real const& value);
  virtual bool set_at(QV_int const& i, QV_int const& j, QV_int const& k, QV_real const& value);
  virtual bool get_at(QV_int& count, QV_real values[]) const;
  virtual bool get_at(QV_int const& i, QV_int const& j, QV_real& value) const;
  virtual bool get_at(QV_int const& i, QV_int const& j, RealList& column) const;
  virtual bool get_at(QV_int const& i, QV_int const& j, QV_int const& k, QV_real& value) const;
  virtual bool write(std::string const& filename, iTracer const* tracer,
                     GridFileFormat const& format = GFF_T2Q,
                     std::string const& order = QV_DEFAULT_CELLS_ORDER) const;
  virtual bool read(std::string const& filename);
  RealList get_values() const;
  QV_real get_mean() const;
  QV_real get_min() const;
  QV_real get_min(QV_int& i, QV_int& j) const;
  QV_real get_max() const;
  QV_real get_max(QV_int& i, QV_int& j) const;
  QV_int get_nb_positive() const;
  QV_int get_nb_negative() const;
  bool add_variable(GridReal* aux);
  void set_name(std::string const& name);
  std::string get_name() const;
  void set_undef_string(std::string const& undef);
  std::string get_undef_string() const;
  void set_undef_value(QV_real const& undef);
  QV_real get_undef_value() const;
  static bool is_order_valid(std::string const& order);
  static bool is_order_valid(std::string const& order, std::string& axis1, std::string& axis2,
                             std::string& axis3);
  static bool is_order_valid(std::string const& axis1, std::string const& axis2,
                             std::string const& axis3);
  static GridFileFormat get_format(std::string const& filename);
  static std::string get_format_label(GridFileFormat const& format);
  std::string last_error() const;
};

// One-line docstrings; help() shows them under each signature.
%feature("docstring") Topo
"A 2D grid of elevations (m, geographic): a topography.";
%feature("docstring") Topo::Topo
"A topography from its geometry, every node at value (0 by default).";

class Topo : public GridReal {
public:
  Topo();
  Topo(QV_real const& dx, QV_real const& dy, QV_int const& nx, QV_int const& ny,
       QV_real const& ox = 0.0, QV_real const& oy = 0.0, QV_real const& value = 0.0);
  Topo(GridParams const& grid);
  Topo(GridParams const& grid, QV_real const& value);
  %extend {
    ~Topo() {
      tarvo_binding::release_grid($self);
    }
  }
};
