#pragma once
// PairTopoIndex: one candidate entry node of a new channel course (see EntryPoints). A plain
// value with nothing to own, in this field order:
//   value   0 after EntryPoints::calculate; its weight after EntryPoints::valuate (m, at least
//           x·0.01 for the valuation's x): how much lower than the highest candidate its
//           pseudo-topography lies, plus that floor;
//   used    set once the candidate has been drawn, cleared by calculate and valuate;
//   i, j    the node in the extended grid (may lie in the margins: −mx to nx + mx − 1 and
//           −my to ny + my − 1).

struct PairTopoIndex {
  double value = 0;
  bool used = false;
  int i = 0;
  int j = 0;
};
