#pragma once
// EntryPoints: the candidate entry nodes of a new channel course (automatic channel creation,
// regional avulsion), on the upstream side of the extended grid, and their weighted draw without
// repeat. The network owns one, recomputes the candidates whenever the margins or the flow
// direction change, values them on the current pseudo-topography before each new course, and
// draws from them until a steepest path succeeds.
//
// Owns its list of candidates (PairTopoIndex, in the order calculate produced them) and their
// total weight (m; 0 after construction, clear and calculate). Borrows nothing beyond a call:
// the domain and the seed generator are read or drawn from only during the call they are given
// to. Copyable as a value: a copy draws as the original would from the same stream.
//
// Order of calls: calculate (after the margins are set and update_slope ran), then before each
// new course valuate, then select_next until a path is found or it answers false.
//
// Failures (invariant texts, source src/kernel/EntryPoints.cpp):
//   "!empty()"      calculate that lists no candidate (margins not set yet, or negative; the
//                   list is then empty and the total 0), valuate on an empty list (nothing
//                   changed);
//   "tot >= alea"   select_next whose running sum of weights ends below the draw (rounding; the
//                   draw has been taken).
// valuate also fails as the domain's extrapolated read-outs do before its border elevations
// exist (candidates read until then are changed).

#include <vector>

#include "PairTopoIndex.hpp"

class Domain;
class SeedGenerator;

class EntryPoints {
public:
  // No candidate, total 0.
  EntryPoints();

  // Rebuilds the list from the domain's margins mx, my, node counts nx, ny and the cosine c and
  // sine s of its relative flow direction, every candidate with value 0 and not used; total 0.
  // A component below QV_EPSILON (1e-06) in size counts as zero.
  // Main face, the upstream side of the extended grid, by increasing index along it:
  //   |c| < ε: the row j = −my when s >= 0, else j = ny + my − 1; i from −mx to nx + mx − 1;
  //   |s| < ε: the column i = −mx when c > 0, else i = nx + mx − 1; j from −my to ny + my − 1;
  //   |s| >= |c| (mainly along y): the row j = −my when s > 0, else j = ny + my − 1;
  //   otherwise (mainly along x): the column i = −mx when c > 0, else i = nx + mx − 1.
  // Secondary face, when neither component is zero: the other upstream side (mainly along y: the
  // column i = −mx when c > 0, else nx + mx − 1; mainly along x: the row j = −my when s > 0,
  // else ny + my − 1), walked from its low end, k = 0, 1, 2, …: with r = max(|c|, |s|) /
  // min(|c|, |s|) rounded half away from zero, the nodes k = r + 1, 2r + 1, 3r + 1, … are
  // added. When the dominant component is negative the walk ends at the corner shared with the
  // main face, which may so be listed twice. flag has no effect. Throws "!empty()" when the list
  // stays empty. Linear in the side lengths.
  void calculate(Domain const& domain, bool flag);

  // Turns the candidates into weights for a course of channel depth x (m): value = the
  // candidate's pseudo-topography, not detrended, extrapolated over the domain's margins; then
  // with top = the highest value + x·0.01, value = top − value, and the total their sum. Clears
  // every drawn mark. Throws "!empty()" on an empty list.
  void valuate(Domain const& domain, double x);

  // Draws a candidate not drawn before with a probability proportional to its weight: at most n
  // tries (n candidates), each one draw a on [0, total] from seeds and the first candidate whose
  // running weight sum reaches a (the last when none does). A candidate not yet used is marked
  // used, copied into out and true returned; a used one spends the try. False when there is no
  // candidate or every try fell on a used one (out unchanged), so false may come while unused
  // candidates remain. After calculate (total 0) every draw falls on the first candidate.
  bool select_next(SeedGenerator* seeds, PairTopoIndex& out);

  // Empties the list; total 0.
  void clear();

  // The candidates in list order, and their total weight (m).
  std::vector<PairTopoIndex> const& candidates() const { return _candidates; }
  double total() const { return _total; }

private:
  bool empty() const { return _candidates.empty(); }
  // Appends node (i, j), value 0, not used.
  void add(int i, int j);

  std::vector<PairTopoIndex> _candidates;
  double _total;
};
