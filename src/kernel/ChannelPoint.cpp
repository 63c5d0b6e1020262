#include "ChannelPoint.hpp"

#include "Well.hpp"

ChannelPoint::ChannelPoint(Point3D const& p)
    : Point3D(p), _well_factor(0), _well(nullptr), _status(0)
{
}

void ChannelPoint::well(Well* w)
{
  // The well held forgets this point; the same well linked again keeps it (clearing it would
  // leave the point linked to a well that no longer knows the point).
  if (_well != nullptr && _well != w) _well->channel_point(nullptr);
  _well = w;
}
