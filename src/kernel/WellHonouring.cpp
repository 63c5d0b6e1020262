// Honouring, current rules: stepping the active brick, moving the active level, and the cases of
// a deposit (A1 to H3) and of an erosion from the top (A1 to None) that Well::deposit and
// Well::erode_down_to run through.
//
// Notation (m, relative to the well's reference elevation): zb, zt the well's bottom and top; al
// the active level; botab, topab the active brick's bottom and top; zdep, zdom the bottom and top
// of a deposit; z the pillar's new top after an erosion; wd the water depth and twat = zdom + wd
// (or z + wd) the water top; H the channel maximum depth setting. A unit of the pillar is t = its
// code × 0.01 m thick.
#include <algorithm>
#include <string>

#include "DepositionSet.hpp"
#include "Invariant.hpp"
#include "Well.hpp"
#include "iParameters.hpp"

// ---------------------------------------------------------------------------------------------
// Stepping and moving

bool Well::next_ab(Facies* nature_out)
{
  if (!_params->usingCondNewAlgo()) return next_ab_old(nature_out);
  _al = _topab;
  return step_up(nature_out, step_words);
}

bool Well::prev_ab(Facies* nature_out)
{
  if (!_params->usingCondNewAlgo()) return prev_ab_old(nature_out);
  _al = _botab;
  return step_down(nature_out, step_words);
}

bool Well::step_up(Facies* nature_out, StepWords const& words)
{
  if (completely_honored()) return true;
  _botab += _bricks[_ab].thickness();
  ++_ab;
  if (completely_honored()) {
    // topab keeps its value: botab = topab = the top of the last brick.
    if (_parent == nullptr) trace_message(_tracer, TL_INFO, "Well " + _name + words.honored);
    return true;
  }
  _topab = _botab + _bricks[_ab].thickness();
  if (nature_out != nullptr) *nature_out = nature(_ab);
  trace_cond("Well ", _name, words.new_ab, _ab, " [", _botab, ",", _topab, "]", " al = ", _al,
             words.brief_up, Brief{_bricks[_ab].facies()});
  return false;
}

bool Well::step_down(Facies* nature_out, StepWords const& words)
{
  if (_ab == 0) return true;
  const bool was_honored = completely_honored();
  const double old_botab = _botab;
  --_ab;
  _botab -= _bricks[_ab].thickness();
  if (was_honored)  // topab is already the top of the last brick, active again
    trace_message(_tracer, TL_INFO, "Well " + _name + words.reactivated);
  else
    _topab = old_botab;
  if (nature_out != nullptr) *nature_out = nature(_ab);
  trace_cond("Well ", _name, words.new_ab, _ab, " [", _botab, ",", _topab, "]", " al = ", _al,
             words.brief_down, Brief{_bricks[_ab].facies()});
  return false;
}

bool Well::climb_to(double z, Facies* nature_out)
{
  for (;;) {
    if (!(z > _topab)) {
      _al = z;
      return false;
    }
    if (next_ab(nature_out)) return true;  // al is the top of the last brick
  }
}

bool Well::descend_to(double z, Facies* nature_out)
{
  for (;;) {
    if (!(z < _botab)) {
      _al = z;
      return false;
    }
    if (prev_ab(nature_out)) return true;  // al is the well's bottom
  }
}

bool Well::set_al(double z, Facies* nature_out)
{
  return z > _al ? climb_to(z, nature_out) : descend_to(z, nature_out);
}

// ---------------------------------------------------------------------------------------------
// Pillar and well shares

// Share of fine (Non-Erodable) deposits in the pillar between al and z_top, walking the units
// down from the top with a cursor c = z_top: each unit of thickness t adds p = min(t, c − al) and
// c becomes max(al, c − t). Undefined units (id 0) do not count in the length L = z_top − al;
// the share is F / L, 0 for L = 0.
double Well::fine_proportion(DepositionSet const& pillar, double z_top) const
{
  std::vector<DepositionUnit> const& units = pillar._units;
  double c = z_top;
  double length = z_top - _al;
  double fine = 0;
  for (std::size_t k = units.size(); k > 0 && c > _al; --k) {
    DepositionUnit const& u = units[k - 1];
    const double t = u.thickness();
    const double p = std::min(t, c - _al);
    c = std::max(_al, c - t);
    const unsigned char id = u.facies().family();
    if (id == FACIES_UDF_ID)
      length -= p;
    else if (nature_of(id) == Nature::non_erodable)
      fine += p;
  }
  return length == 0 ? 0 : fine / length;
}

// Share of fine bricks in the well from al up to zdom. D starts with the rest of the active brick,
// topab − al; walking the bricks up from the active one with a cursor c = botab, each brick of
// thickness t adds t to D (unless its nature is neutral) and, when its nature is Non-Erodable, to
// F, with zob = min(c, zdom) after it; the walk goes on while c < zdom. The active brick, a
// channel brick, counts in D both with its rest and whole. The share is F / D, or F for D ≤ 0.
double Well::fine_share(double zdep, double zdom, double& zob) const
{
  double d = _topab - _al;
  double fine = 0;
  zob = zdep;
  if (!completely_honored() && zdom > _botab) {
    double c = _botab;
    for (std::size_t k = _ab; k < _bricks.size(); ++k) {
      const double t = _bricks[k].thickness();
      const unsigned char id = nature(k).family();
      if (id != FACIES_UDF_ID) d += t;
      c += t;
      if (nature_of(id) == Nature::non_erodable) {
        fine += t;
        zob = std::min(c, zdom);
      }
      if (!(c < zdom)) break;
    }
  }
  return d > 0 ? fine / d : fine;
}

// ---------------------------------------------------------------------------------------------
// Wet cases, of a deposit and of an erosion from the top

// The water top twat = top + wd. top is the pillar's new top (zdom of a deposit, z of an
// erosion) and low the bottom of what was laid (zdep; z for an erosion, which lays nothing).
bool Well::honour_wet(char const* step, double top, double low, char const* low_name, double wd)
{
  const double twat = top + wd;
  if (_zbot > twat) {
    trace_cond("Well ", _name, ": ", step, " Case A1 twat=", twat, " < zb=", _zbot);
    return true;
  }
  if (_zbot < twat && twat < _ztop) {
    // The water top lies inside the well: what is under water up to it counts as honoured.
    if (top < _al && _al < twat) {
      climb_to(twat, nullptr);
      trace_cond("Well ", _name, ": ", step, " Case A2a al=twat=", _al);
    } else {
      trace_cond("Well ", _name, ": ", step, " Case A2b al=", _al, " < zdom=", top);
    }
    return true;
  }
  if (twat > _ztop && top < _ztop) {
    set_al(_ztop, nullptr);
    trace_cond("Well ", _name, ": ", step, " Case A3 al=zt=", _al);
    return true;
  }
  if (low > _ztop) {
    trace_cond("Well ", _name, ": ", step, " Case A4 ", low_name, "=", low, " > zt=", _ztop);
    return true;
  }
  return false;
}

// ---------------------------------------------------------------------------------------------
// Deposit cases

bool Well::deposit_outside(double zdep, double zdom)
{
  if (_zbot > zdom) {
    trace_cond("Well ", _name, ": Dep. Case B1 zdom=", zdom, " < zb=", _zbot);
    return true;
  }
  if (zdep > _ztop) {
    trace_cond("Well ", _name, ": Dep. Case B2 zdep=", zdep, " > zt=", _ztop);
    return true;
  }
  if (zdom < _al) {
    trace_cond("Well ", _name, ": Dep. Case C zdom=", zdom, " < al=", _al);
    return true;
  }
  return false;
}

bool Well::deposit_honour(Facies const& facies, double& zdep, double zdom, Facies& n,
                          DepositionSet const& pillar)
{
  // Case D: everything more than 0.98 H below the deposit's top lies under a channel that
  // reached it, and counts as honoured.
  const double zmin = zdom - near_bottom_fraction * _settings.max_depth;
  if (_al < zmin) {
    const bool honored = climb_to(zmin, &n);
    trace_cond("Well ", _name, ": Dep. Case D al=zmin=", _al);
    if (honored) return true;
  }
  const double g3_rest = _params->usingTurbi() ? remainder_honoured * QV_TURBI_SCALE_FACTOR
                                               : remainder_honoured;
  for (;;) {
    if (_al > zdep) {
      zdep = _al;
      trace_cond("Well ", _name, ": Dep. Case E zdep=al=", _al);
    }
    switch (nature_of(n.family())) {
      case Nature::neutral:
      case Nature::non_erodable:
        if (zdom > _topab) {
          const bool honored = next_ab(&n);
          trace_cond("Well ", _name, ": Dep. Case F1 al=", _al);
          if (honored) return true;
          continue;
        }
        _al = zdom;
        trace_cond("Well ", _name, ": Dep. Case F2 al=zdom=", _al);
        return true;
      case Nature::erodable: {
        if (nature_of(facies.family()) != Nature::erodable) return false;
        if (zdep != _al) {
          // The deposit does not start on the active level: it honours the channel brick only
          // when the pillar in between is not too fine.
          QV_ASSERT_AT(!pillar._units.empty() && pillar._units.back().facies() == facies,
                       "tmpb->nature() == facies", invariant_file, line_top_unit);
          const double pob = fine_proportion(pillar, zdom);
          if (pob > fine_proportion_limit) {
            trace_cond("Well ", _name, ": Dep. Case G0 pob=", pob);
            return true;
          }
        }
        if (zdom > _topab) {
          const bool honored = next_ab(&n);
          trace_cond("Well ", _name, ": Dep. Case G1 al=", _al);
          if (honored) return true;
          continue;
        }
        _al = zdom;
        trace_cond("Well ", _name, ": Dep. Case G2 al=zdom=", _al);
        if (_topab - _al < g3_rest) {
          next_ab(&n);
          trace_cond("Well ", _name, ": Dep. Case G3 al=", _al);
        }
        return true;
      }
      case Nature::none:
        no_nature("Active brick", n, line_active_nature);
    }
  }
}

void Well::deposit_fine_on_channel(Facies const& facies, double zdep, double zdom)
{
  const Nature deposited = nature_of(facies.family());
  if (deposited == Nature::neutral) {
    trace_cond("Well ", _name, ": Dep. Case H1 or H2 for neutral deposit al=", _al);
    return;
  }
  if (deposited != Nature::non_erodable)
    no_nature("Deposited brick", facies, line_deposited_nature);
  if (_topab > zdom) {
    trace_cond("Well ", _name, ": Dep. Case H1 al=", _al);
    return;
  }
  double zob = zdep;
  const double share = fine_share(zdep, zdom, zob);
  if (share < fine_share_limit) {
    trace_cond("Well ", _name, ": Dep. Case H2 al=", _al, " as zob=", zob, " and pob=", share);
    return;
  }
  // Mostly fine bricks up to the deposit's top: the channel brick is given up for them.
  set_al(zob, nullptr);
  trace_cond("Well ", _name, ": Dep. Case H3 al=zob=", _al, " as pob=", share);
}

void Well::no_nature(char const* what, Facies const& facies, int line) const
{
  trace_message(_tracer, TL_FATAL,
                std::string(what) + " is not Erodable, Non-Erodable or Neutral!! (" +
                    std::to_string(int(facies.family())) + ")");
  invariant_failure("false", invariant_file, line);
}
