#pragma once
// iDomain: the query interface of the simulation domain, the grid of deposit pillars, as a host
// (the Python module, the batch journal) and the kernel's own users (cutting a deviated core over
// the grid, loading a well onto it) see it. Domain is its implementation.
//
// The operations are declared in the order of the interface's slots; a host reaches them in this
// order, and the Python methods take their keyword names and defaults from these declarations.
// Node indices (ix, iy) are 0-based; locations are in metres, geographic (the world frame of
// input and well files) or relative (the grid location subtracted and the grid rotation undone);
// elevations in metres, "Geo" ones geographic, "Rel" ones relative to the reference elevation.
// No operation fails or changes the domain.

#include "GridParams.hpp"
#include "Point2D.hpp"
#include "QvTypes.hpp"

class iDomain {
public:
  virtual ~iDomain() = default;

  // The regional slope (m/m) and its components along the grid's x and y axes.
  virtual QV_real getSlope() const = 0;
  virtual QV_real getSlopeAlongX() const = 0;
  virtual QV_real getSlopeAlongY() const = 0;
  // The domain's reference elevation (m, geographic): the elevation of the grid location. Pillar
  // and well elevations are stored relative to it.
  virtual QV_real getZrefGeo() const = 0;
  // The grid rotation (degrees, counter-clockwise from the geographic axes).
  virtual QV_real getRotGridGeo() const = 0;
  // The absolute flow direction (whole degrees).
  virtual QV_real getRotFlowGeo() const = 0;
  // x and y of the grid location (m, geographic).
  virtual Point2D getOriginGeo() const = 0;
  // The largest erodibility coefficient of the domain.
  virtual QV_real getErodMax() const = 0;
  // The largest pillar age (iterations).
  virtual QV_age getOldestAge() const = 0;
  // The highest pillar top and the lowest pillar bottom (m, geographic).
  virtual QV_real getZMaxGeo() const = 0;
  virtual QV_real getZMinGeo() const = 0;
  // The same relative to the reference elevation.
  virtual QV_real getZMaxRel() const = 0;
  virtual QV_real getZMinRel() const = 0;
  // The node spacings along the grid's x and y axes (m, > 0); a node's cell extends half a mesh
  // on each side of it.
  virtual QV_real getMeshX() const = 0;
  virtual QV_real getMeshY() const = 0;
  // The node counts along x and y.
  virtual QV_int getNbNodeX() const = 0;
  virtual QV_int getNbNodeY() const = 0;
  // A copy of the grid geometry.
  virtual GridParams getGrid() const = 0;
  // The lowest, highest and mean pillar top (m, geographic), with the water depth above it when
  // with_water_depth is true.
  virtual QV_real getMinTopo(bool with_water_depth = true) const = 0;
  virtual QV_real getMaxTopo(bool with_water_depth = true) const = 0;
  virtual QV_real getMeanTopo(bool with_water_depth = true) const = 0;
  // The geographic location of node (ix, iy); any indices are accepted and extrapolate the grid.
  virtual Point2D getGeoPointFromGrid(QV_int const& ix, QV_int const& iy) const = 0;
  // The geographic location of the relative point relPoint.
  virtual Point2D getGeoPointFromRel(Point2D const& relPoint) const = 0;
  // The relative location of the geographic point geoPoint, without rounding.
  virtual Point2D getRelPointFromGeo(Point2D const& geoPoint) const = 0;
  // The relative location of node (ix, iy); any indices are accepted and extrapolate the grid.
  virtual Point2D getRelPointFromGrid(QV_int const& ix, QV_int const& iy) const = 0;
  // The grid coordinates of the node nearest to a relative or a geographic point: relative
  // frame, origin subtracted, divided by the meshes, each coordinate rounded half away from
  // zero. The result may lie outside the grid; no check.
  virtual Point2D getGridPointFromRel(Point2D const& relPoint) const = 0;
  virtual Point2D getGridPointFromGeo(Point2D const& geoPoint) const = 0;
  // True when 0 <= ix <= nx − 1 and 0 <= iy <= ny − 1.
  virtual bool isValid(QV_int const& ix, QV_int const& iy) const = 0;
};
