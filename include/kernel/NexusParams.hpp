#pragma once
// NexusParams: the three numbers from which a whole parameter set is inferred, with the options
// of that inference and of the inference of the three numbers from wells.
//
// A plain record copied by value: no base class, no virtual operation, nothing owned or borrowed.
// Every field may hold anything; the inference checks the three numbers before it uses them
// (MeanderCalculator::apply_nexus). Undefined values are the system's: 1e30 for a real,
// 2147483647 for the index.
//
// Fields, in this order:
//   hmax         channel maximum depth (m); 1e30 undefined
//   isbx         sand-body extension index (a whole number); 2147483647 undefined
//   sand         net-to-gross (percent, 0 to 100); 1e30 undefined
//   adapt_grid   the inference puts the grid size back to its defaults and derives the mesh from
//                the channel width; true
//   closure      inference from wells: non-sand gaps thinner than this between sand intervals
//                are absorbed (m); 1e30 none
//   zbot, ztop   inference from wells: lower and upper elevation of the interval studied (m);
//                1e30 open
//   channelized  inference from wells: analyse channelized facies (true) or sand facies (false);
//                false

#include <string>

#include "QvConstants.hpp"

struct NexusParams {
  // Every field at its initial value (see above).
  NexusParams() = default;
  // Every field back to its initial value.
  void reset();

  // "MaxDepth = <hmax>, SandBodyIndex = <isbx>, NetToGross = <sand>" followed by
  // description_limits(); each number in the default stream format (6 significant digits), or
  // "Undefined" when it equals its undefined value exactly or, for a real, could not be computed
  // (a NaN or an infinity: a report never shows "nan" or "inf").
  std::string description() const;
  // Empty when zbot and ztop are both 1e30; otherwise " between {<zbot>m, <ztop>m}", an open side
  // written "-Inf" (zbot) or "+Inf" (ztop) without the unit.
  std::string description_limits() const;

  double hmax = QV_UNKNOWN_REAL_VALUE;
  int isbx = QV_UNKNOWN_INT_VALUE;
  double sand = QV_UNKNOWN_REAL_VALUE;
  bool adapt_grid = true;
  double closure = QV_UNKNOWN_REAL_VALUE;
  double zbot = QV_UNKNOWN_REAL_VALUE;
  double ztop = QV_UNKNOWN_REAL_VALUE;
  bool channelized = false;
};
