#pragma once
// CutOff: one meander cutoff found by the cutoff search grid (ChannelGrid): two points of the
// same channel closer than one channel width, the upstream one first. The channel between them,
// both included, is the loop to cut off. A plain record; owns nothing and borrows its two points
// from their channel, so it is valid only while neither point is deleted.

class ChannelPoint;

struct CutOff {
  CutOff() = default;
  CutOff(ChannelPoint* up, ChannelPoint* down) : upstream(up), downstream(down) {}

  ChannelPoint* upstream = nullptr;    // the point where the loop leaves the channel
  ChannelPoint* downstream = nullptr;  // the point where it joins it again
};
