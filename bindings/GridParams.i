// The grid geometry GridParams: lags, node counts, origin, location and rotation, and the
// conversions of points between the geographic, relative and grid frames.
//
// Declared here rather than taken from GridParams.hpp: Python gets every operation but
// assignment and the stream output. Point3D and ConvexPolyedra2D have no Python class: they
// cross as plain pointer objects (declared opaque below, so that no conversion to Point2D exists).
//
// Ownership: constructors and the results by value (getOrigin, grid2Geo, grid2Rel of two
// indices) are owned. The point conversions return a borrowed result on their argument's point,
// which keeps the argument alive; getLocation a borrowed handle on the grid's own location
// (conventions.i rule 5), a plain pointer object that cannot keep the grid alive: it is cleared
// when the grid is released, whichever release entry destroys it.

%{
#include <cmath>
#include <cstdint>
#include <cstring>
#include <new>
#include <set>
#include <string>
#include <vector>

#include "ConvexPolyedra2D.hpp"
#include "GridParams.hpp"
#include "GridReal.hpp"
#include "Point3D.hpp"

namespace tarvo_binding {

// A grid borrows its added variables and uses them at every write and reset: each variable
// listed by a grid (GridReal_add_variable) is kept alive, as the Python object it was given as,
// until that grid is destroyed. A variable whose own release entry is called while a grid still
// lists it is destroyed once the last grid that lists it is.
struct AddedVariable {
  GridReal* grid;
  PyObject* object;
};

struct AddedVariables {
  std::map<GridReal*, std::vector<AddedVariable>> by_holder;  // what each grid lists
  std::map<GridReal*, int> holders;                           // how many grids list each one
  std::set<GridReal*> released;                               // released while listed
};

AddedVariables& added_variables()
{
  static auto* variables = new AddedVariables();
  return *variables;
}

void keep_added_variable(GridReal* holder, GridReal* variable, PyObject* object)
{
  Py_INCREF(object);
  added_variables().by_holder[holder].push_back({variable, object});
  ++added_variables().holders[variable];
}

// Destroys grid, then ends what it lends (its location handle: conventions.i rule 5) and what it
// holds (its added variables).
void destroy_grid(GridParams* grid)
{
  forget_borrowed(const_cast<Point3D*>(&grid->getLocation()));
  auto& variables = added_variables();
  std::vector<AddedVariable> listed;
  if (auto* values = dynamic_cast<GridReal*>(grid)) {
    auto found = variables.by_holder.find(values);
    if (found != variables.by_holder.end()) {
      listed.swap(found->second);
      variables.by_holder.erase(found);
    }
  }
  delete grid;
  for (AddedVariable const& variable : listed) {
    // Counted down before the object goes: its own release may come with it.
    if (--variables.holders[variable.grid] == 0) {
      variables.holders.erase(variable.grid);
      if (variables.released.erase(variable.grid) != 0) destroy_grid(variable.grid);
    }
    Py_DECREF(variable.object);
  }
}

// The release entries of GridParams, GridReal and Topo, whichever of them destroys the grid.
void release_grid(GridParams* grid)
{
  if (!grid) return;
  auto* values = dynamic_cast<GridReal*>(grid);
  if (values && added_variables().holders.count(values) != 0) {
    added_variables().released.insert(values);
    return;
  }
  destroy_grid(grid);
}

// The geometry arguments of the grid constructors, resets and placements (GridParams, GridReal,
// Topo), checked before the kernel sees them, so that a refusal names the argument as Python
// shows it, its value and what it must be: "nx = -10: the number of nodes along x must be at
// least 1". The kernel refuses the same values with its invariant's text (GridParams::reset,
// setLocation, setRotation), which a Python caller then never meets.
struct GridArgumentText {
  char const* name;  // as help() shows it
  char const* what;
  char const* unit;  // " (m)", or empty for a count
};

const GridArgumentText GRID_ARGUMENTS[] = {
    {"dx", "the node spacing along x", " (m)"},
    {"dy", "the node spacing along y", " (m)"},
    {"dz", "the node spacing along z", " (m)"},
    {"nx", "the number of nodes along x", ""},
    {"ny", "the number of nodes along y", ""},
    {"nz", "the number of nodes along z", ""},
    {"ox", "the x of node (0, 0) in the grid's own frame", " (m)"},
    {"oy", "the y of node (0, 0) in the grid's own frame", " (m)"},
    {"oz", "the z of the first layer in the grid's own frame", " (m)"},
    {"x", "the geographic x of the grid's location", " (m)"},
    {"y", "the geographic y of the grid's location", " (m)"},
    {"z", "the elevation of the grid's location", " (m)"},
    {"rot", "the counter-clockwise rotation of the grid's axes", " (degrees)"},
};

GridArgumentText const& grid_argument(char const* name)
{
  for (GridArgumentText const& argument : GRID_ARGUMENTS)
    if (std::strcmp(argument.name, name) == 0) return argument;
  return GRID_ARGUMENTS[0];  // not reached: every caller names a row of the table
}

// The refusals of one call's arguments, in the order they are checked; accepted() raises them.
class GridArguments {
public:
  // A node count, at least 1.
  GridArguments& count(char const* name, QV_int value)
  {
    if (value >= 1) return *this;
    GridArgumentText const& a = grid_argument(name);
    return refuse(name, std::to_string(value), std::string(a.what) + " must be at least 1");
  }
  // A length or an angle, a finite number; shown names the value in the message when it is not
  // the argument itself ("location's x" for the x of a point).
  GridArguments& finite(char const* name, QV_real value, char const* shown = nullptr)
  {
    if (std::isfinite(value)) return *this;
    GridArgumentText const& a = grid_argument(name);
    return refuse(shown != nullptr ? shown : name,
                  std::isnan(value) ? "nan" : (value > 0 ? "inf" : "-inf"),
                  std::string(a.what) + " must be a finite number" + a.unit);
  }
  // True when every argument was accepted; otherwise false with the ValueError set, each refusal
  // "<name> = <value>: <what it must be>", joined by "; " (MemoryError when the text could not
  // be made).
  bool accepted() const
  {
    if (_no_memory) {
      PyErr_NoMemory();
      return false;
    }
    if (_text.empty()) return true;
    PyErr_SetString(PyExc_ValueError, _text.c_str());
    return false;
  }

private:
  GridArguments& refuse(char const* name, std::string const& value, std::string const& rule)
  {
    try {
      _text += (_text.empty() ? "" : "; ") + std::string(name) + " = " + value + ": " + rule;
    } catch (std::bad_alloc const&) {
      _no_memory = true;
    }
    return *this;
  }

  std::string _text;
  bool _no_memory = false;
};

}  // namespace tarvo_binding
%}

%include <stdint.i>

// The checks of the geometry arguments (tarvo_binding::GridArguments above), for every
// declaration that takes them under these names: the constructors and resets of GridParams,
// GridReal and Topo, in 2D and 3D, and the placements. They run once the arguments are
// converted, before the kernel is called; a refusal changes nothing. The 2D forms give no dz.
%typemap(check, noblock=1) (QV_real const& dx, QV_real const& dy, QV_int const& nx,
                            QV_int const& ny, QV_real const& ox, QV_real const& oy) {
  if (!tarvo_binding::GridArguments().finite("dx", *$1).finite("dy", *$2).count("nx", *$3)
           .count("ny", *$4).finite("ox", *$5).finite("oy", *$6).accepted()) SWIG_fail;
}
%typemap(check, noblock=1) (QV_real const& dx, QV_real const& dy, QV_real const& dz,
                            QV_int const& nx, QV_int const& ny, QV_int const& nz,
                            QV_real const& ox, QV_real const& oy, QV_real const& oz) {
  if (!tarvo_binding::GridArguments().finite("dx", *$1).finite("dy", *$2).finite("dz", *$3)
           .count("nx", *$4).count("ny", *$5).count("nz", *$6).finite("ox", *$7)
           .finite("oy", *$8).finite("oz", *$9).accepted()) SWIG_fail;
}
%typemap(check, noblock=1) (QV_real const& x, QV_real const& y, QV_real const& z) {
  if (!tarvo_binding::GridArguments().finite("x", *$1).finite("y", *$2).finite("z", *$3)
           .accepted()) SWIG_fail;
}
%typemap(check, noblock=1) Point2D const& location {
  if (!tarvo_binding::GridArguments().finite("x", $1->get_abscissa(), "location's x")
           .finite("y", $1->get_ordinate(), "location's y").accepted()) SWIG_fail;
}
%typemap(check, noblock=1) QV_real const& rot {
  if (!tarvo_binding::GridArguments().finite("rot", *$1).accepted()) SWIG_fail;
}

class Point3D;
class ConvexPolyedra2D;

%tarvo_borrowed_reference(Point3D)
%tarvo_lender(Point2D& point)

// A node count below 1, a lag, an origin, a location or a rotation that is not finite are the
// caller's values at fault: the checks above refuse them with ValueError in the caller's terms;
// should the kernel refuse a value all the same, ValueError with its text.
%tarvo_value_error(GridParams::GridParams)
%tarvo_value_error(GridParams::reset)
%tarvo_value_error(GridParams::setLocation)
%tarvo_value_error(GridParams::setRotation)

%feature("compactdefaultargs") GridParams::GridParams;
%feature("compactdefaultargs") GridParams::reset;
%feature("compactdefaultargs") GridParams::setLocation;
%feature("compactdefaultargs") GridParams::rel2Grid;

// One-line docstrings; help() shows them under each signature.
%feature("docstring") GridParams
"The geometry of a regular grid, 2D or 3D, possibly rotated: node spacings, node counts, origin, location and rotation.";
%feature("docstring") GridParams::GridParams
"A grid from its spacings (dx, dy[, dz]), node counts (nx, ny[, nz]) and origin, or a copy of another grid.";
%feature("docstring") GridParams::reset
"Gives the grid another geometry (the forms of the constructor).";
%feature("docstring") GridParams::getDx
"The node spacing along x (m).";
%feature("docstring") GridParams::getDy
"The node spacing along y (m).";
%feature("docstring") GridParams::getDz
"The node spacing along z (m; 1e30 for a 2D grid).";
%feature("docstring") GridParams::getNx
"The number of nodes along x.";
%feature("docstring") GridParams::getNy
"The number of nodes along y.";
%feature("docstring") GridParams::getNz
"The number of nodes along z (1 for a 2D grid).";
%feature("docstring") GridParams::getOx
"The x of node (0, 0) in the grid's own frame (m).";
%feature("docstring") GridParams::getOy
"The y of node (0, 0) in the grid's own frame (m).";
%feature("docstring") GridParams::getOz
"The z of the first layer in the grid's own frame (m).";
%feature("docstring") GridParams::getOrigin
"The origin (ox, oy) as a Point2D.";
%feature("docstring") GridParams::getNbNodes
"The number of nodes, nx x ny x nz.";
%feature("docstring") GridParams::setLocation
"Places the grid's frame at a geographic location (x, y and elevation).";
%feature("docstring") GridParams::getLocation
"The geographic location of the grid's frame.";
%feature("docstring") GridParams::getZLoc
"The elevation of the grid's location (m).";
%feature("docstring") GridParams::setRotation
"Sets the counter-clockwise rotation of the grid's axes (degrees).";
%feature("docstring") GridParams::getRotation
"The counter-clockwise rotation of the grid's axes (degrees).";
%feature("docstring") GridParams::is3D
"True for a 3D grid.";
%feature("docstring") GridParams::geo2Grid
"Turns a geographic point into grid coordinates in place (rounded to the nearest node when round).";
%feature("docstring") GridParams::grid2Geo
"The geographic location of node (ix, iy).";
%feature("docstring") GridParams::is_on_grid
"True when grid coordinates lie within the grid.";
%feature("docstring") GridParams::getApexRel
"Fills p1 to p4 with the corners of the area the cells cover, in the grid's own frame.";
%feature("docstring") GridParams::getLength
"The distance from the first to the last node along x, (nx - 1) x dx (m).";
%feature("docstring") GridParams::getWidth
"The distance from the first to the last node along y, (ny - 1) x dy (m).";
%feature("docstring") GridParams::getHeight
"The distance from the first to the last layer, (nz - 1) x dz (m; 1e30 for a 2D grid).";
%feature("docstring") GridParams::isCompatibleWith
"True when the spacings, counts and origins are equal (and the location and rotation when check_geo).";
%feature("docstring") GridParams::rel2Geo
"Turns a point of the grid's own frame into a geographic point, in place.";
%feature("docstring") GridParams::geo2Rel
"Turns a geographic point into a point of the grid's own frame, in place.";
%feature("docstring") GridParams::rel2Grid
"Turns a point of the grid's own frame into grid coordinates, in place (rounded to the nearest node when round).";
%feature("docstring") GridParams::grid2Rel
"Turns grid coordinates into a point of the grid's own frame (in place), or gives the position of node (ix, iy).";
%feature("docstring") GridParams::is_on_grid_nearest
"True when grid coordinates lie in the cell of some node.";

class GridParams {
public:
  GridParams();
  GridParams(QV_real const& dx, QV_real const& dy, QV_int const& nx, QV_int const& ny,
             QV_real const& ox = 0.0, QV_real const& oy = 0.0);
  GridParams(QV_real const& dx, QV_real const& dy, QV_real const& dz, QV_int const& nx,
             QV_int const& ny, QV_int const& nz, QV_real const& ox = 0.0, QV_real const& oy = 0.0,
             QV_real const& oz = 0.0);
  GridParams(GridParams const& grid);
  %extend {
    ~GridParams() {
      tarvo_binding::release_grid($self);
    }
  }

  virtual void reset(GridParams const& grid);
  virtual void reset(QV_real const& dx, QV_real const& dy, QV_int const& nx, QV_int const& ny,
                     QV_real const& ox = 0.0, QV_real const& oy = 0.0);
  virtual void reset(QV_real const& dx, QV_real const& dy, QV_real const& dz, QV_int const& nx,
                     QV_int const& ny, QV_int const& nz, QV_real const& ox = 0.0,
                     QV_real const& oy = 0.0, QV_real const& oz = 0.0);

  QV_real getDx() const;
  QV_real getDy() const;
  QV_real getDz() const;
  QV_int getNx() const;
  QV_int getNy() const;
  QV_int getNz() const;
  QV_real getOx() const;
  QV_real getOy() const;
  QV_real getOz() const;
  Point2D getOrigin() const;
  std::int64_t getNbNodes() const;
  void getApexRel(Point2D& p1, Point2D& p2, Point2D& p3, Point2D& p4) const;
  void setLocation(QV_real const& x, QV_real const& y, QV_real const& z = 0.0);
  void setLocation(Point3D const& location);
  void setLocation(Point2D const& location);
  Point3D const& getLocation() const;
  QV_real getZLoc() const;
  void setRotation(QV_real const& rot);
  QV_real getRotation() const;
  QV_real getLength() const;
  QV_real getWidth() const;
  QV_real getHeight() const;
  bool is3D() const;
  bool isCompatibleWith(GridParams const& grid, bool check_geo = false) const;

  Point2D& geo2Grid(Point2D& point, bool round = true) const;
  Point2D grid2Geo(QV_int const& ix, QV_int const& iy) const;
  Point2D& rel2Geo(Point2D& point) const;
  Point3D& rel2Geo(Point3D& point) const;
  Point2D& geo2Rel(Point2D& point) const;
  Point3D& geo2Rel(Point3D& point) const;
  Point2D& rel2Grid(Point2D& point, bool round = true) const;
  ConvexPolyedra2D& rel2Grid(ConvexPolyedra2D& polygon) const;
  Point2D& grid2Rel(Point2D& point) const;
  Point2D grid2Rel(QV_int const& ix, QV_int const& iy) const;
  ConvexPolyedra2D& grid2Rel(ConvexPolyedra2D& polygon) const;
  bool is_on_grid(Point2D const& point) const;
  bool is_on_grid_nearest(Point2D const& point) const;
};
