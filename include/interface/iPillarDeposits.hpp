#pragma once
// iPillarDeposits: the read-only query interface of the deposit pillar of one grid node, as a host
// sees it. Elevations in m: "Rel" ones relative to the pillar's reference elevation, "Geo" ones
// geographic (relative + reference). No operation fails or changes the pillar.

#include "DepositUnit.hpp"
#include "Point2D.hpp"
#include "QvTypes.hpp"

class iPillarDeposits {
public:
  virtual ~iPillarDeposits() = default;

  // Bottom, top and upper limit, relative (the upper limit is 1e30 when there is none).
  virtual double getZBotRel() const = 0;
  virtual double getZTopRel() const = 0;
  virtual double getZulRel() const = 0;
  // The same, geographic; no special case for the 1e30 of a missing upper limit.
  virtual double getZBotGeo() const = 0;
  virtual double getZTopGeo() const = 0;
  virtual double getZulGeo() const = 0;
  // Top − bottom (m, ≥ 0).
  virtual double getThickness() const = 0;
  // Location of the pillar: geographic, and in the domain frame (node (i, j) at (i·dx, j·dy)).
  virtual Point2D const& getPosGeo() const = 0;
  virtual Point2D const& getPosRel() const = 0;
  // One record per deposition unit, bottom first: facies id, thickness (m), age at the unit's
  // base (iterations), grain size of its class.
  virtual DepositsList getDeposits() const = 0;
};
