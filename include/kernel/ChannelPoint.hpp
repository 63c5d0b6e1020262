#pragma once
// ChannelPoint: a node of the channel centerline, as far as the conditioning wells reach it.
//
// Owns its position and its well-link fields; borrows the linked well (never deletes it). The
// well and the point link to each other: the point keeps its well (written only through
// well(Well*)), the well keeps its nearest point (Well::channel_point).
//   position      (x, y, z) in m, relative frame, z relative to the domain's reference elevation;
//   well factor   the migration factor the linked well gives the point: > 1 attracts, < 1 repels,
//                 1 neutral; the channel multiplies the point's migration by it when the status
//                 is 1 or 2; 0 at construction;
//   status        0 no well effect, 1 the factor is above 1, 2 the factor is below 1; 0 at
//                 construction;
//   well          the linked well, null at construction.
// The channel (which owns its points) resets the factor to 1 and the status to 0 before the wells
// link themselves again. Nothing here checks or fails.

#include "Point3D.hpp"

class Well;

class ChannelPoint : public Point3D {
public:
  // A point at p with no well, factor 0 and status 0.
  explicit ChannelPoint(Point3D const& p);
  // The link is one pointer each way: a copy would leave a well pointing at the original.
  ChannelPoint(ChannelPoint const&) = delete;
  ChannelPoint& operator=(ChannelPoint const&) = delete;
  // Neither unlinks the neighbours nor tells the linked well: the owning channel unlinks first.
  ~ChannelPoint() override = default;

  // Links w (null allowed). When the point holds another well, that well first forgets its
  // channel point (its channel_point(nullptr)); relinking the well already held changes nothing
  // on the well's side.
  void well(Well* w);
  Well* well() const { return _well; }

  double well_factor() const { return _well_factor; }
  void well_factor(double factor) { _well_factor = factor; }
  int status() const { return _status; }
  void status(int s) { _status = s; }

private:
  double _well_factor;
  Well* _well;
  int _status;
};
