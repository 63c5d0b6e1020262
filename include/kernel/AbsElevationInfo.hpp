#pragma once
// AbsElevationInfo: a channel point with its elevation and its distance to a target elevation,
// the record the network sorts to find the points nearest to the equilibrium profile.
//
// A plain value; the point is only referred to (the channel owns it). Records order by the
// distance alone (operator<), so that a sorted list starts with the point nearest to the target.

class ChannelPoint;

struct AbsElevationInfo {
  AbsElevationInfo(double elevation, double target_distance, ChannelPoint* point)
      : z(elevation), distance(target_distance), cp(point)
  {
  }

  double z;         // the point's elevation (m, relative)
  double distance;  // |z − target| (m)
  ChannelPoint* cp;

  bool operator<(AbsElevationInfo const& other) const { return distance < other.distance; }
};
