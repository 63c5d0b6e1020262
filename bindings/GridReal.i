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

// A node count below 1 is the caller's value at fault: ValueError with the kernel's text.
%tarvo_value_error(GridReal::GridReal)
%tarvo_value_error(GridReal::reset)
%tarvo_value_error(Topo::Topo)

%feature("compactdefaultargs") GridReal::GridReal;
%feature("compactdefaultargs") GridReal::reset;
%feature("compactdefaultargs") Topo::Topo;

// The grid keeps the variable alive once the kernel has listed it.
%typemap(argout, noblock=1) GridReal* aux {
  if (result) tarvo_binding::keep_added_variable(arg1, $1, $input);
}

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
