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
// "feeder.status != -1", "feeder.dch < dch", "delta < 0", "thdec > 0", "grdec > 0", "fi.th >= 0"
// (add, the last six the checks of share_of, reported by report). A failed decrease may leave the
// thickness decayed and the grain size not; a failed add leaves this record and the accumulator
// unchanged.
//
// The contribution of one feeder to a cell (share_of) is written once, here, for both its users:
// add, on whole records, and the network's flood, which offers the few values of each neighbour
// and decays the grain sizes only for a cell that gets a deposit (Network::compute_cell).

#include <cmath>

// One feeder's contribution to a cell (AggradInfo::share_of): the values it adds to the cell's
// sums (thdec, thpot, th, df, zsurf, grdec, as the deposit fields), with its grain size not yet
// decayed and the step it decays over (AggradInfo::decayed_grain gives the value added).
struct AggradShare {
  double thdec;
  double thpot;
  double th;
  double df;
  double zsurf;
  double grdec;
  double delta;  // feeder's dch − cell's dch (m, < 0)
  double gr;     // the feeder's grain size, before its decay over delta
};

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

  // What a feeder offered to a cell gives (share_of): its share, nothing, or the first check it
  // breaks, in the order they are made.
  enum class Offer {
    share,                // the feeder contributes share
    nothing,              // thinner than min_th, under the cell's ground, or taken by the rise
    feeder_not_computed,  // "feeder.status != -1"
    feeder_not_closer,    // "feeder.dch < dch"
    delta_not_negative,   // "delta < 0"
    thdec_not_positive,   // "thdec > 0"
    grdec_not_positive,   // "grdec > 0"
    share_negative,       // "fi.th >= 0"
  };
  // The share of feeder in a cell at distance dch (m) whose ground stands at z, the feeder's own
  // ground and flood surface given as feeder_z and feeder_zsurf in the same frame as z (the frame
  // may be shifted from the feeder's: only differences of elevations enter). exp(x) gives e^x
  // (std::exp, or a table of its exact values). The feeder's other fields are read as they are.
  //   P = the feeder's surface depth above the cell, feeder_zsurf − z, for a source (status −2),
  //       else its thpot; nothing when the source's depth, or the feeder's th, is below min_th;
  //   c = exp(delta/thdec), delta = feeder.dch − dch: thpot = c·P, surface
  //       feeder_zsurf − (P − c·P);
  //   nothing when z stands above that surface;
  //   t = thpot, less (z − feeder_z)·exp(delta/(2·thdec)) where the cell stands above the feeder
  //       and z + t would rise above feeder.th·exp(delta/(2·thdec)) + feeder_z (nothing below 0),
  //       then clipped to the surface.
  // share is written only when the result is Offer::share.
  template <class Exp>
  static Offer share_of(AggradInfo const& feeder, double feeder_z, double feeder_zsurf, double z,
                        double dch, Exp&& exp, AggradShare& share);
  // Throws the invariant text of a broken check of share_of (source src/kernel/AggradInfo.cpp);
  // nothing for Offer::share and Offer::nothing.
  static void report(Offer offer)
  {
    if (offer != Offer::share && offer != Offer::nothing) report_broken(offer);
  }

  // Decay of a thickness T (m) and of its flood surface S (m) by the factor c (0 < c ≤ 1):
  // T' = c·T, and the surface lowered by the thickness lost, S' = S − (T − c·T).
  static void decay(double c, double& T, double& S)
  {
    S -= T - c * T;
    T = c * T;
  }
  // The grain size gr decayed over delta (m, < 0) with the decay length grdec (m, > 0):
  // gr·exp(delta/grdec).
  static double decayed_grain(double gr, double delta, double grdec)
  {
    return gr * std::exp(delta / grdec);
  }
  // One contribution x to a field's sums: x added to sum (Σx), x² to squares (Σx²).
  static void gather(double x, double& sum, double& squares)
  {
    sum += x;
    squares += x * x;
  }
  // The self-weighted mean Σx²/Σx of a field, squares / sum where sum > 0, squares itself
  // otherwise (no contribution, or a sum not a number).
  static double self_weighted(double squares, double sum)
  {
    return sum > 0 ? squares / sum : squares;
  }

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
  // Throws the invariant text of offer, one of the broken checks.
  [[noreturn]] static void report_broken(Offer offer);
};

template <class Exp>
AggradInfo::Offer AggradInfo::share_of(AggradInfo const& feeder, double feeder_z,
                                       double feeder_zsurf, double z, double dch, Exp&& exp,
                                       AggradShare& share)
{
  if (!(feeder.status != -1)) return Offer::feeder_not_computed;
  if (!(feeder.dch < dch)) return Offer::feeder_not_closer;
  // P: the thickness the feeder passes on, before its decay; a source passes the depth of its
  // surface above the cell's ground.
  double P = 0;
  if (feeder.status == -2) {
    P = feeder_zsurf - z;
    if (P < min_th) return Offer::nothing;
  } else {
    if (feeder.th < min_th) return Offer::nothing;
    P = feeder.thpot;
  }
  const double delta = feeder.dch - dch;
  if (!(delta < 0)) return Offer::delta_not_negative;
  if (!(feeder.thdec > 0)) return Offer::thdec_not_positive;
  double thpot = P;
  double zsurf = feeder_zsurf;
  decay(exp(delta / feeder.thdec), thpot, zsurf);
  if (!(feeder.grdec > 0)) return Offer::grdec_not_positive;
  if (z > zsurf) return Offer::nothing;  // the cell's ground stands above the decayed flood
  // Topographic reduction: a cell higher than its feeder receives less, by its height above the
  // feeder decayed over half the thickness decay length,
  //   t = thpot − (z − feeder_z)·exp(delta/(2·thdec)),
  // when its top with the deposit would rise above the feeder's thickness decayed so.
  double t = thpot;
  if (z > feeder_z) {
    const double e = exp(delta / (2 * feeder.thdec));
    if (z + t > feeder.th * e + feeder_z) {
      t -= (z - feeder_z) * e;
      if (t < 0) return Offer::nothing;
    }
  }
  // Never above the flood surface.
  if (z + t > zsurf) t = zsurf - z;
  if (!(t >= 0)) return Offer::share_negative;
  share = AggradShare{feeder.thdec, thpot, t, feeder.df, zsurf, feeder.grdec, delta, feeder.gr};
  return Offer::share;
}
