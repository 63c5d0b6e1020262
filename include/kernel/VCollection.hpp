#pragma once
// VCollection: the common base of every vertical column (the deposit pile of a grid node, the
// column of bricks of a conditioning well).
//
// Owns its two locations and four elevations, borrows nothing. Elevations inside a column are
// relative to its reference elevation: the geographic value of a relative elevation z is
// z + _zref_geo. No value is checked and nothing fails.
//
// The fields are public: derived columns and their users read them directly.
//   _pos_rel   location in the domain frame (m; node (i, j) lies at (i·dx, j·dy));
//   _pos_geo   geographic location (m);
//   _zref_geo  reference elevation (m, geographic);
//   _zbot      bottom of the column (m, relative to the reference);
//   _ztop      top of the column (m, relative to the reference);
//   _zul_rel   upper limit (m, relative to the reference); 1e30 (QV_UNKNOWN_REAL_VALUE) means none.
//
// The three setters are virtual so that the domain can set a column's reference and upper limit
// through this base; a deposit pillar overrides them to pass the same value on to its well.

#include "Point2D.hpp"

class VCollection {
public:
  // Both locations (0, 0), reference 0, bottom = top = z (m, relative), no upper limit.
  explicit VCollection(double z);
  VCollection(VCollection const& other) = default;
  // Copies the six fields (assigning a column to itself changes nothing).
  VCollection& operator=(VCollection const& other) = default;
  virtual ~VCollection() = default;

  // Upper limit given relative to the reference elevation (m).
  virtual void set_zul_rel(double z);
  // Upper limit given as a geographic elevation (m): stored as z − _zref_geo.
  virtual void set_zul_geo(double z);
  // New reference elevation (m, geographic). Bottom, top and upper limit keep their relative
  // values, so their geographic values move with the reference.
  virtual void set_zref_geo(double z);

  Point2D _pos_rel;
  Point2D _pos_geo;
  double _zref_geo;
  double _zbot;
  double _ztop;
  double _zul_rel;
};
