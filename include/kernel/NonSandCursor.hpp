#pragma once
// NonSandCursor: Core::match_non_sand_height of one core for a window moving down the core, in
// amortised constant time per window instead of a walk from the head at every call.
//
// The inference from wells asks, for every sample of every core and for every lag, how much
// defined non-sand material (facies ids 5 to 13) lies inside the window of that sample shifted
// down by the lag; the windows of one pass go down the core. The cursor remembers the first
// sample that can still overlap a window, so that one pass over a core of m samples costs O(m).
//
// Borrows the core, which must outlive the cursor and not change while it is used. Answers are
// bit-identical to Core::match_non_sand_height(zb, zt) for any sequence of windows: the same terms
// added in the same order. The cost is amortised constant while the window tops zt do not rise;
// a window whose top lies above the previous one starts again from the head. Nothing fails.

#include <cstddef>
#include <limits>

class Core;

class NonSandCursor {
public:
  explicit NonSandCursor(Core const& core)
      : _core(&core), _first(0), _last_top(std::numeric_limits<double>::infinity())
  {
  }

  // Thickness (m) of the defined non-sand samples inside [zb, zt] (elevations, m, geographic);
  // 0 when the head is at or below zb.
  double match(double zb, double zt);

private:
  Core const* _core;
  // The first sample whose bottom lies below the last window top; those above it lie wholly
  // above every window still to come.
  std::size_t _first;
  // The top of the last window.
  double _last_top;
};
