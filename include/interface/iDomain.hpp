#pragma once
// iDomain: the query interface of the simulation domain, the grid of deposit pillars.
//
// This form holds the queries that cutting a deviated core over the grid (Core::split) and loading
// a well onto it (Well::load) need; the domain's other queries join it with the domain itself.
// Node indices (i, j) are 0-based; locations are in metres, geographic (the world frame of well
// files) or relative (the grid location subtracted and the grid rotation undone). No operation
// fails or changes the domain.

#include "Point2D.hpp"

class iDomain {
public:
  virtual ~iDomain() = default;

  // The relative location of node (i, j); any indices are accepted and extrapolate the grid.
  virtual Point2D getRelPointFromGrid(int const& i, int const& j) const = 0;
  // The geographic location of node (i, j); any indices are accepted and extrapolate the grid.
  virtual Point2D getGeoPointFromGrid(int const& i, int const& j) const = 0;
  // The relative location of the geographic point p, without rounding.
  virtual Point2D getRelPointFromGeo(Point2D const& p) const = 0;
  // The grid coordinates of the node nearest to the geographic point p: relative frame, origin
  // subtracted, divided by the meshes, each coordinate rounded half away from zero. The result
  // may lie outside the grid; no check.
  virtual Point2D getGridPointFromGeo(Point2D const& p) const = 0;
  // True when 0 <= i <= nx − 1 and 0 <= j <= ny − 1.
  virtual bool isValid(int const& i, int const& j) const = 0;
  // The node spacings along the grid's x and y axes (m, > 0); a node's cell extends half a mesh
  // on each side of it.
  virtual double getMeshX() const = 0;
  virtual double getMeshY() const = 0;
  // The domain's reference elevation (m, geographic): the elevation of the grid location. Pillar
  // and well elevations are stored relative to it.
  virtual double getZrefGeo() const = 0;
};
