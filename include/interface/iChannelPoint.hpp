#pragma once
// iChannelPoint: the query interface of one point of the channel centerline, as the simulation
// driver and its statistics read it. ChannelPoint is its implementation.
//
// The operations are declared in the order of the interface's slots. Positions are in metres in
// the domain's relative frame, elevations in metres relative to the domain's reference elevation.
// Every getter is const, reads one stored value (or one relation of the point's flow record) and
// never fails or changes the point.

#include "QvTypes.hpp"

class iChannelPoint {
public:
  virtual ~iChannelPoint() = default;

  // Position and elevation (m).
  virtual QV_real getX() const = 0;
  virtual QV_real getY() const = 0;
  virtual QV_real getZ() const = 0;
  // Signed curvature (1/m: negative on a bend turning left going downstream, positive on one
  // turning right), curvilinear abscissa from the first point (m), local slope (m/m) and mean
  // depth of the channel at the point (m).
  virtual QV_real getC() const = 0;
  virtual QV_real getS() const = 0;
  virtual QV_real getI() const = 0;
  virtual QV_real getHmean() const = 0;
  // Of the point's flow record: maximum flow depth, mean depth and effective flow height (m),
  // mean velocity and velocity perturbation at the bank (m/s, signed).
  virtual QV_real getFlowHmax() const = 0;
  virtual QV_real getFlowHmean() const = 0;
  virtual QV_real getFlowHeff() const = 0;
  virtual QV_real getFlowU0() const = 0;
  virtual QV_real getFlowU1() const = 0;
};
