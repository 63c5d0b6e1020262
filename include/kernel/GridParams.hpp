#pragma once
// GridParams: the geometry of a regular grid and the conversions between its three frames.
//
// A plain value (copied field by field); owns its fields, borrows nothing. Subclasses (grids of
// values) replace their geometry through the three virtual resets.
//
// Fields:
//   dx, dy (m)      lags (node spacing) along the grid's x and y axes;
//   dz (m)          vertical lag; 1e30 (the undefined real) marks a two-dimensional geometry;
//   nx, ny, nz      node counts (defaults 2, 2, 1);
//   ox, oy, oz (m)  origin: the relative position of node (0, 0, 0);
//   location        geographic position (x, y, elevation, m) of the relative frame's origin;
//   rotation (deg)  counter-clockwise turn of the grid axes from the geographic axes, with its
//                   cosine and sine cached whenever it is set.
// Checked: a count below 1 on any axis is refused by the constructors and the resets below with
// the invariant "nx >= 1 && ny >= 1 && nz >= 1 (nx = <nx>, ny = <ny>, nz = <nz>)"; a lag or an
// origin that is NaN or infinite with "dx, dy, dz, ox, oy, oz finite (dx = <dx>, ...)"; a location
// with "x, y, z finite (x = <x>, y = <y>, z = <z>)" and a rotation with "rotation finite
// (rotation = <rot>)" (src/kernel/GridParams.cpp); the geometry unchanged. Zero or negative lags
// are taken: zero lags give infinite or NaN grid coordinates, without an error.
//
// Frames (θ' = rotation·QV_PI/180, c = cos θ', s = sin θ', L the location):
//   geographic: the world frame of input files, wells and exports;
//   relative:   geographic minus L, turned clockwise by θ': x = c·(X − Lx) + s·(Y − Ly),
//               y = −s·(X − Lx) + c·(Y − Ly); relative elevation = geographic z − Lz;
//   grid:       node indices as reals: gx = (x − ox)·(1/dx), gy = (y − oy)·(1/dy), optionally
//               rounded to the nearest node with halves away from zero. Node (i, j) sits at
//               (ox + i·dx, oy + j·dy) in the relative frame and owns the dx by dy cell centred
//               on it.
// QV_PI is the eight-digit 3.14159265, so a rotation of 90 degrees is not exactly a quarter turn
// (cos 90 is about 1.79e-09).
//
// Conversions, getters and on-grid tests never fail and never check ranges: their results may lie
// outside the grid; the on-grid tests are the callers' guard before indexing cells. Conversions
// change their argument in place and return it.

#include <cstdint>
#include <iosfwd>

#include "ConvexPolyedra2D.hpp"
#include "Point2D.hpp"
#include "Point3D.hpp"
#include "QvTypes.hpp"

class GridParams {
public:
  // dx = dy = 1, dz = 1e30, nx = ny = 2, nz = 1, origin 0, location (0, 0, 0), rotation 0.
  GridParams();
  // Two-dimensional: dz 1e30, nz 1, oz 0; location (0, 0, 0), rotation 0. Counts checked.
  // (Six whole-number literals match this form and the 3D one equally: write the lags as reals.)
  GridParams(QV_real const& dx, QV_real const& dy, QV_int const& nx, QV_int const& ny,
             QV_real const& ox = 0, QV_real const& oy = 0);
  // Three-dimensional; location (0, 0, 0), rotation 0. Counts checked.
  GridParams(QV_real const& dx, QV_real const& dy, QV_real const& dz, QV_int const& nx,
             QV_int const& ny, QV_int const& nz, QV_real const& ox = 0, QV_real const& oy = 0,
             QV_real const& oz = 0);
  GridParams(GridParams const& grid) = default;
  GridParams& operator=(GridParams const& grid) = default;
  virtual ~GridParams() = default;

  // The three resets are virtual so that a subclass holding one value per node (GridReal,
  // Grid2D) resizes its values whichever of its types the reset is called through.

  // Copies every field of grid (location and rotation included) and recomputes the cached
  // cosine and sine from the copied rotation.
  virtual void reset(GridParams const& grid);
  // Sets these six, dz 1e30, nz 1, oz 0; location and rotation are left as they were. Counts
  // checked first.
  virtual void reset(QV_real const& dx, QV_real const& dy, QV_int const& nx, QV_int const& ny,
                     QV_real const& ox = 0, QV_real const& oy = 0);
  // Sets these nine; location and rotation are left as they were. Counts checked first.
  virtual void reset(QV_real const& dx, QV_real const& dy, QV_real const& dz, QV_int const& nx,
                     QV_int const& ny, QV_int const& nz, QV_real const& ox = 0,
                     QV_real const& oy = 0, QV_real const& oz = 0);

  void setLocation(QV_real const& x, QV_real const& y, QV_real const& z = 0);
  void setLocation(Point3D const& location);
  // Sets the location's x and y; keeps its elevation.
  void setLocation(Point2D const& location);
  // Stores rot (degrees, any finite value) and caches cos and sin of rot·QV_PI/180.
  void setRotation(QV_real const& rot);

  QV_real getDx() const { return _dx; }
  QV_real getDy() const { return _dy; }
  QV_real getDz() const { return _dz; }
  QV_int getNx() const { return _nx; }
  QV_int getNy() const { return _ny; }
  QV_int getNz() const { return _nz; }
  QV_real getOx() const { return _ox; }
  QV_real getOy() const { return _oy; }
  QV_real getOz() const { return _oz; }
  // (ox, oy), a new point.
  Point2D getOrigin() const { return Point2D(_ox, _oy); }
  // The location itself, valid as long as the grid.
  Point3D const& getLocation() const { return _location; }
  QV_real getZLoc() const { return _location.get_elevation(); }
  QV_real getRotation() const { return _rotation; }
  // nx·ny·nz in 64 bits (no overflow for counts of 100000 per axis).
  std::int64_t getNbNodes() const;
  // Distance from the first to the last node along x, (nx − 1)·dx (m); not nx·dx.
  QV_real getLength() const;
  // (ny − 1)·dy (m).
  QV_real getWidth() const;
  // (nz − 1)·dz for a three-dimensional geometry, 1e30 otherwise.
  QV_real getHeight() const;
  // nz >= 2 and dz < 1e30.
  bool is3D() const;

  // True when dx, dy, dz, nx, ny, nz, ox, oy and oz are exactly equal; with check_geo the
  // location (x, y, z) and the rotation must be exactly equal too. No tolerance.
  bool isCompatibleWith(GridParams const& grid, bool check_geo = false) const;

  // Corners of the area covered by the cells, relative frame: p1 = (ox − dx/2, oy − dy/2),
  // p2 = p1 + (0, ny·dy), p3 = p2 + (nx·dx, 0), p4 = p1 + (nx·dx, 0).
  void getApexRel(Point2D& p1, Point2D& p2, Point2D& p3, Point2D& p4) const;

  // Geographic to relative; a Point3D also gets the location's elevation subtracted.
  Point2D& geo2Rel(Point2D& point) const;
  Point3D& geo2Rel(Point3D& point) const;
  // Relative to geographic; a Point3D also gets the location's elevation added.
  Point2D& rel2Geo(Point2D& point) const;
  Point3D& rel2Geo(Point3D& point) const;
  // Relative to grid (Point2D::transform with translation (−ox, −oy) and dilation
  // (1/dx, 1/dy)), rounded to the nearest node when round is true.
  Point2D& rel2Grid(Point2D& point, bool round = true) const;
  // geo2Rel, then rel2Grid.
  Point2D& geo2Grid(Point2D& point, bool round = true) const;
  // Grid to relative, never rounded: x·dx + ox, y·dy + oy.
  Point2D& grid2Rel(Point2D& point) const;
  // The relative position of node (ix, iy).
  Point2D grid2Rel(QV_int const& ix, QV_int const& iy) const;
  // The geographic position of node (ix, iy).
  Point2D grid2Geo(QV_int const& ix, QV_int const& iy) const;
  // Every vertex to the grid frame and rounded to the nearest node; the bounding box to the grid
  // frame without rounding.
  ConvexPolyedra2D& rel2Grid(ConvexPolyedra2D& polygon) const;
  // Every vertex scaled by the lags, shifted by the origin and rounded (halves away from zero);
  // the bounding box scaled and shifted without rounding. Computed as (v + o/d)·d, one rounding.
  ConvexPolyedra2D& grid2Rel(ConvexPolyedra2D& polygon) const;

  // For a grid-frame point: 0 <= x <= nx − 1 and 0 <= y <= ny − 1 (bounds included; NaN false).
  bool is_on_grid(Point2D const& point) const;
  // For a grid-frame point: −0.5 <= x <= nx − 0.5 and −0.5 <= y <= ny − 0.5, the area of some
  // cell (bounds included; NaN false). The bound nx − 0.5 rounds to the index nx: a caller that
  // rounds such a point must check the rounded indices again.
  bool is_on_grid_nearest(Point2D const& point) const;

protected:
  QV_real _dx;
  QV_real _dy;
  QV_real _dz;
  QV_int _nx;
  QV_int _ny;
  QV_int _nz;
  QV_real _ox;
  QV_real _oy;
  QV_real _oz;
  Point3D _location;
  QV_real _rotation;  // degrees
  QV_real _cos;       // cos(rotation·QV_PI/180)
  QV_real _sin;       // sin(rotation·QV_PI/180)

private:
  void cache_rotation();
  // Refuses a location that is NaN or infinite (the invariant above).
  static void check_location(QV_real x, QV_real y, QV_real z);
};

// One line, no line end, numbers in the stream's current format:
// "2D Grid characteristics:(dx,dy)=(1,1) (nx,ny)=(2,2) (ox,oy)=(0,0) (location)=(0 0 0)
// (rotation)=(0)" (one line), or "3D Grid characteristics:" with dz, nz and oz for a
// three-dimensional geometry. The location is written as Point3D text.
std::ostream& operator<<(std::ostream& os, GridParams const& grid);
