#pragma once
// VerticalProportionCurve: a proportion table (Proportion) whose levels are elevation slices of
// [_min, _max] (m, geographic), each dz = (_max − _min) / _nl thick, level 0 at the bottom.
//
// The value of an attribute in a level is the thickness of that attribute's samples inside the
// slice, summed over all cores and divided by dz × (number of cores): the proportion of the
// attribute in the slice over all wells. Samples are read from the bottom up; each adds under its
// attribute text (a text that is not an attribute goes to the removed column), with the sand flag
// of its facies (ids 1 to 4). A sample counts with weight w = height / (top − bottom), 1 for a
// vertical sample; a sample with top − bottom ≤ 0 has weight 0. Unavailable: the part of a slice
// below a core's lowest sample (weighted by that sample's w), above its top (weighted by the
// uppermost sample's w), and whole slices out of the core's reach (dz each). A core without
// samples, a core wholly above _max and a core lying wholly at or below _min are unavailable in
// every slice. For cores covering the whole range with weights of 1, the attributes, removed and
// unavailable of a level add up to 1.
//
// Owns nothing beyond Proportion; borrows nothing. Progress (Proportion::_progress, when set):
// called with 1 after each core with samples in reach; false stops before the normalisation,
// leaving the partial, unnormalised values.
//
// Failures: compute first checks that the level stores hold _nl entries ("_nl ==
// (QV_int)_punavailable.size() && _nl == (QV_int)_premoved.size() && _nl ==
// (QV_int)_psand.size()" failed at [src/kernel/VerticalProportionCurve.cpp, ...]); the Proportion
// operations it calls keep their own checks.
//
// Cost: O(samples + levels) per core.

#include "Proportion.hpp"

class VerticalProportionCurve : public Proportion {
public:
  VerticalProportionCurve() = default;
  VerticalProportionCurve(VerticalProportionCurve const&) = default;
  VerticalProportionCurve& operator=(VerticalProportionCurve const&) = default;
  ~VerticalProportionCurve() override = default;

  void compute(CoreList const& cl) override;

private:
  // Adds one core's samples; false when the progress function asks to stop.
  bool add_core(Core const& core, double dz);
  // dz to the unavailable entry of every level from k on.
  void unavailable_from(int k, double dz);
};
