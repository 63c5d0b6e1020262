#pragma once
// iChannel: the query interface of the channel, as the simulation driver and a host read it.
// Channel is its implementation.
//
// The operations are declared in the order of the interface's slots. Lengths in metres,
// elevations in metres relative to the domain's reference elevation, velocities in m/s.
// A channel without points answers 1e30 for its means. The getters of the channel's own scalars
// never fail; the metrics, the velocity perturbation and the point access say in Channel.hpp how
// they fail.

#include "QvTypes.hpp"

class iChannelPoint;
class iDomain;

class iChannel {
public:
  virtual ~iChannel() = default;

  // The channel width (m), twice its half-width.
  virtual QV_real width() const = 0;
  // The water discharge (m³/s).
  virtual QV_real flow() const = 0;
  // The channel slope (m/m).
  virtual QV_real slope() const = 0;
  // The mean, highest and lowest elevation of the points (m); the last two are the range kept
  // since the channel was built (it only grows).
  virtual QV_real mean_elevation() const = 0;
  virtual QV_real max_elevation() const = 0;
  virtual QV_real min_elevation() const = 0;
  // The current mean velocity (m/s).
  virtual QV_real mean_flow_velocity() const = 0;
  // The mean absolute velocity perturbation (m/s): the cached one, or, when stale, the one a
  // perturbation pass would give now, measured without changing the channel.
  virtual QV_real mean_velocity_perturbation() = 0;
  // The current mean depth (m).
  virtual QV_real mean_depth() const = 0;
  // Sinuosity and tortuosity, measured end to end or, with use_domain, against the domain's
  // length along the flow (dom is then the simulation domain).
  virtual QV_real compute_real_sinuosity(bool use_domain, iDomain const* dom) const = 0;
  virtual QV_real compute_real_tortuosity(bool use_domain, iDomain const* dom) const = 0;
  // The meander wavelength and the sand-body extension (m).
  virtual QV_real compute_real_wavelength() const = 0;
  virtual QV_real compute_sand_body_extension() const = 0;
  // The number of points.
  virtual QV_int number_of_points() const = 0;
  // The point at index idx from the first point; a negative index counts from the last (−1).
  virtual iChannelPoint* get_point(QV_int idx) const = 0;
  // Resamples the centerline, computes the curvatures and the velocity perturbation of every
  // point.
  virtual void compute_velocity_perturbation() = 0;
  // The least and greatest maximum depth of the points (m).
  virtual void max_depth_limits(QV_real& min, QV_real& max) const = 0;
};
