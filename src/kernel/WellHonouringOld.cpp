// Honouring, earlier rules: what the honouring operations hand over to when the parameter set's
// usingCondNewAlgo is false. They do not look at the pillar's units and know no wet cases.
//
// Notation (m, relative to the well's reference elevation): zb the well's bottom; al the active
// level; botab, topab the active brick's bottom and top; zdom the top of a deposit; zlim the level
// 0.8 H below the water top (H the channel maximum depth setting); n the nature of the active
// brick.
#include <algorithm>

#include "Invariant.hpp"
#include "Well.hpp"

bool Well::next_ab_old(Facies* nature_out) { return step_up(nature_out, step_words_old); }

bool Well::prev_ab_old(Facies* nature_out) { return step_down(nature_out, step_words_old); }

void Well::erode_down_to_old(double z)
{
  _zdom = z;
  if (!(z < _al)) return;
  _al = z;
  if (_ab != 0 && z < _botab) {
    while (_ab != 0 && _al < _botab) prev_ab_old(nullptr);
  }
  settle_old();
}

void Well::erode_up_to_old(double z)
{
  _zdom = std::max(_zdom, z);
  if (!(_al < z)) return;
  _al = z;
  if (!completely_honored() && _topab < z) {
    while (!completely_honored() && _topab < _al) next_ab_old(nullptr);
  }
  settle_old();
}

void Well::settle_old()
{
  while (!completely_honored() && ab_neutral()) {
    next_ab_old(nullptr);
    _al = _botab;
  }
  if (_al < _botab) _al = _botab;
  if (_al > _topab) _al = _topab;
}

void Well::check_level_old(int line) const
{
  // Holds for any number; fails only for an active level that is not one.
  QV_ASSERT_AT(_al >= _botab || _al <= _topab, "_al >= _botab || _al <= _topab", invariant_file,
               line);
}

bool Well::deposit_old_neutral(double zdom)
{
  while (ab_neutral() && _topab <= zdom) {
    _al = _topab;
    if (next_ab_old(nullptr)) return true;
  }
  if (ab_neutral()) {
    _al = zdom;
    return true;
  }
  return false;
}

bool Well::deposit_old_climb(double zdom, double zlim, Facies& n)
{
  check_level_old(line_old_climb);
  if (_al < zlim) {
    bool reached = false;
    while (_topab <= zlim) {
      _al = _topab;
      if (next_ab_old(&n)) return true;
      if (_al >= zlim) {
        reached = true;
        break;
      }
    }
    if (!reached) _al = zlim;
  }
  // Up through non-channel bricks to the deposit's top; a channel brick stops the climb.
  check_level_old(line_old_through);
  while (_al < zdom) {
    if (nature_of(n.family()) == Nature::erodable) break;
    if (zdom < _topab) {
      _al = zdom;
      break;
    }
    _al = _topab;
    if (next_ab_old(&n)) return true;
  }
  return false;
}

void Well::deposit_old_on_level(Facies const& facies, double zdom, Facies& n)
{
  for (;;) {
    check_level_old(line_old_level);
    const bool differs = different_old(n, facies);
    if (differs && nature_of(n.family()) == Nature::erodable) return;
    if (zdom < _topab) {
      _al = zdom;
      check_level_old(line_old_rest);
      if (differs || _topab - _al > remainder_honoured) return;
      // A rest of at most remainder_honoured of a matching brick counts as honoured.
      trace_cond("   Well ", _name, ": extra exceeding thickness ", _topab - _al,
                 " in honored facies ", _bricks[_ab].facies());
    }
    _al = _topab;
    if (next_ab_old(&n)) return;
    if (zdom < _al + QV_EPSILON) return;
  }
}
