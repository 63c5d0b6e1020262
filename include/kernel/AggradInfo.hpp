#pragma once
// AggradInfo: one cell of the aggradation map the channel network builds for an overbank flood:
// where the node is, how far from the channel, the flood deposit that reaches it and the flood
// surface. A plain record: owns its fields, borrows nothing; the network reads and writes the
// fields directly.
//
// Fields (m unless said):
//   i, j     grid indices of the node;
//   z        elevation of the node's surface (pillar top plus water depth);
//   dch      distance to the channel (≥ 0);
//   status   −1 not computed, 0 computed, −2 seed (a node fed directly by the flooding channel);
// and the seven deposit fields, on which the arithmetic operators act:
//   thdec    decay length of the deposit thickness (> 0 where it decays);
//   thpot    thickness after decay with distance, before the topographic reduction;
//   th       thickness of the deposit reaching the node;
//   df       deposit factor (dimensionless) applied to th when depositing;
//   zsurf    elevation of the flood surface;
//   gr       grain size of the deposit (normalised, 0 to 1);
//   grdec    decay length of the grain size (> 0 where it decays).
//
// Failures throw the kernel's invariant text with these expressions (source
// src/kernel/AggradInfo.cpp): "delta < 0", "thdec > 0", "grdec > 0" (decrease), "status == 0",
// "feeder.status != -1", "feeder.dch < dch", "fi.th >= 0" (add). A failed decrease may leave the
// thickness decayed and the grain size not; a failed add leaves this record and the accumulator
// unchanged.

class AggradInfo {
public:
  // A feeder thinner than this (m) propagates nothing.
  static constexpr double min_th = 0.001;

  // i = j = 0, z = dch = 0, every deposit field 0 except grdec = 1, status −1.
  AggradInfo() = default;
  AggradInfo(AggradInfo const&) = default;
  AggradInfo& operator=(AggradInfo const&) = default;

  // Copies the seven deposit fields and status from o; keeps i, j, z, dch.
  void copy_deposit_info(AggradInfo const& o);

  // Field by field on the seven deposit fields: add o's, multiply by o's, divide by o's where
  // o's field is > 0 (the others are left as they are).
  AggradInfo& operator+=(AggradInfo const& o);
  AggradInfo& operator*=(AggradInfo const& o);
  AggradInfo& operator/=(AggradInfo const& o);

  // Decays the deposit over a distance delta (m, < 0: moving away from the channel): the
  // thickness by exp(delta / thdec), the flood surface lowered by the thickness lost, the grain
  // size by exp(delta / grdec).
  void decrease(double const& delta);

  // Propagates feeder (a computed or seed cell closer to the channel) into this record, a cell
  // being computed (status 0) whose z and dch are its node's: the feeder's deposit decayed to
  // this distance and reduced by the topography is added to accum, and its squares to this
  // record. True when the feeder contributed; false, and nothing changed, when the feeder is
  // thinner than min_th, the node stands above the decayed flood surface or the topographic
  // reduction leaves nothing.
  bool add(AggradInfo const& feeder, AggradInfo& accum);

  // True when a is closer to the channel than b (orders the cells of a flood).
  static bool comp(AggradInfo const* a, AggradInfo const* b) { return a->dch < b->dch; }

  int i = 0;
  int j = 0;
  double z = 0;
  double dch = 0;
  double thdec = 0;
  double thpot = 0;
  double th = 0;
  double df = 0;
  int status = -1;
  double zsurf = 0;
  double gr = 0;
  double grdec = 1.0;

private:
  // The seven deposit fields as pointers-to-member, for the field-by-field operations.
  static double AggradInfo::* const deposit_fields[7];
};
