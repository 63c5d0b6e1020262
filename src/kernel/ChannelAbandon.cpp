// Abandonment of a reach: its sections dried, or filled with a sand plug where the abandoned reach
// leaves (or joins) the living channel fading into a mud plug away from it; then the points
// removed.
//
// Notation (m): F, T the first and last point of the reach (F upstream); s the running sum of the
// segment lengths ds of the points visited, the abscissa of the current point within the reach;
// L = s(T) − s(F) its length; W the channel width, hw the half-width; r the sand fraction of a
// section (1 all sand plug, 0 all mud plug); up, dn the lengths of the upstream and downstream
// plug zones.
#include "Channel.hpp"

#include <algorithm>
#include <cmath>

#include "MeanderCalculator.hpp"
#include "iParameters.hpp"

namespace {

// Visits every segment (P's predecessor, P) of the reach F…T, from F's successor up to T itself
// (or to the last point when T never comes), with s the abscissa of P within the reach:
// visit(A, B, s). Nothing for a null F, F = T or F without successor.
template <class Visit>
void walk_reach(ChannelPoint const* F, ChannelPoint const* T, Visit visit)
{
  if (F == nullptr || F == T) return;
  double s = 0;
  for (ChannelPoint const* p = F->next(); p != nullptr; p = p->next()) {
    s += p->ds();
    visit(p->prev(), p, s);
    if (p == T) return;
  }
}

// The sand fraction of the next section from its abscissa s and the fraction r of the section
// before (0 before the first), by one of the plug laws.
class SandLaw {
public:
  // Channel plug law: the zone of the plug at F (plug −1) or at T (+1), none otherwise.
  static SandLaw channel(double L, double W, std::int32_t plug)
  {
    SandLaw law(Kind::channel, L, W);
    law._plug = plug;
    law._up = std::min(L, Channel::plug_upstream_widths * W);
    law._dn = std::min(L, Channel::plug_downstream_widths * W);
    return law;
  }
  // Oxbow plug law: a plug at each end, the upstream one the longer; only loops of 18·W or more
  // keep a middle stretch.
  static SandLaw oxbow(double L, double W)
  {
    SandLaw law(Kind::oxbow, L, W);
    const double up_max = Channel::plug_upstream_widths * W;
    const double dn_max = Channel::plug_downstream_widths * W;
    if (L <= up_max) {
      law._up = law._dn = L / 2;
    } else if (L < up_max + dn_max) {
      law._up = L - dn_max;
      law._dn = dn_max;
    } else {
      law._up = up_max;
      law._dn = dn_max;
    }
    return law;
  }
  // Old laws: exp(−k·s) from F, or exp(−k·d) with d the distance to the nearer end.
  static SandLaw decay_from_start(double L, double k)
  {
    SandLaw law(Kind::decay_start, L, 0);
    law._k = k;
    return law;
  }
  static SandLaw decay_from_ends(double L, double k)
  {
    SandLaw law(Kind::decay_ends, L, 0);
    law._k = k;
    return law;
  }

  double next(double s, double r) const
  {
    switch (_kind) {
      case Kind::channel:
        // plug −1: exp(−3·s/(12·W)) over up; plug +1: exp(−3·(L − s)/(6·W)) over the last dn.
        if (_plug == AddPlug::upstream && s <= _up)
          return from_start(s, Channel::plug_upstream_widths * _w);
        if (_plug == AddPlug::downstream && s > _length - _dn) return toward_end(s);
        return r;
      case Kind::oxbow:
        // exp(−3·s/up) over up, exp(−3·(L − s)/(6·W)) over the last dn.
        if (s < _up) return from_start(s, _up);
        if (s > _length - _dn) return toward_end(s);
        return r;
      case Kind::decay_start:
        return std::exp(-s * _k);
      case Kind::decay_ends:
        return std::exp(-(s < _length / 2 ? s : _length - s) * _k);
    }
    return r;
  }

private:
  enum class Kind { channel, oxbow, decay_start, decay_ends };
  SandLaw(Kind kind, double L, double W) : _kind(kind), _length(L), _w(W) {}

  // The plug decays to e^(−3) over its zone: from F over span, or from T over 6·W.
  static double from_start(double s, double span)
  {
    return std::exp(-Channel::plug_decay * s / span);
  }
  double toward_end(double s) const
  {
    return std::exp(-Channel::plug_decay * (_length - s) / (Channel::plug_downstream_widths * _w));
  }

  Kind _kind;
  double _length;
  double _w;
  std::int32_t _plug = AddPlug::none;
  double _up = 0;
  double _dn = 0;
  double _k = 0;
};

// The filling walk: each section filled with the law's sand fraction.
void fill_reach(Channel const& c, Domain* dom, MassBalance* mb, ChannelPoint const* F,
                ChannelPoint const* T, unsigned iter, SandLaw const& law)
{
  double r = 0;
  walk_reach(F, T, [&](ChannelPoint const* a, ChannelPoint const* b, double s) {
    r = law.next(s, r);
    c.fill_section(dom, mb, a, b, r, iter);
  });
}

// L = s(T) − s(F); 0 without both ends.
double reach_length(ChannelPoint const* F, ChannelPoint const* T)
{
  if (F == nullptr || T == nullptr) return 0;
  return T->getS() - F->getS();
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Filling and drying laws

void Channel::fill_channel_new(Domain* dom, MassBalance* mb, ChannelPoint const* F,
                               ChannelPoint const* T, unsigned iter, AddPlug const& plug) const
{
  const SandLaw law = SandLaw::channel(reach_length(F, T), width(), plug.where);
  fill_reach(*this, dom, mb, F, T, iter, law);
}

void Channel::fill_oxbow_new(Domain* dom, MassBalance* mb, ChannelPoint const* F,
                             ChannelPoint const* T, unsigned iter) const
{
  fill_reach(*this, dom, mb, F, T, iter, SandLaw::oxbow(reach_length(F, T), width()));
}

void Channel::fill_channel(Domain* dom, MassBalance* mb, ChannelPoint const* F,
                           ChannelPoint const* T, unsigned iter, double k) const
{
  fill_reach(*this, dom, mb, F, T, iter, SandLaw::decay_from_start(reach_length(F, T), k));
}

void Channel::fill_oxbow(Domain* dom, MassBalance* mb, ChannelPoint const* F,
                         ChannelPoint const* T, unsigned iter, double k) const
{
  fill_reach(*this, dom, mb, F, T, iter, SandLaw::decay_from_ends(reach_length(F, T), k));
}

void Channel::dry_channel(Domain* dom, ChannelPoint const* F, ChannelPoint const* T) const
{
  walk_reach(F, T, [&](ChannelPoint const* a, ChannelPoint const* b, double) {
    dry_section(dom, a, b);
  });
}

// ---------------------------------------------------------------------------------------------
// Abandonment

void Channel::abandon(Domain* dom, MassBalance* mb, unsigned iter, AddPlug const& plug, double x)
{
  if (x < 0)
    dry_channel(dom, _first, _last);
  else if (!_mc->params()->usingOldFilling())
    fill_channel_new(dom, mb, _first, _last, iter, plug);
  else
    fill_channel(dom, mb, _first, _last, iter, x / _hw);  // r = exp(−s·x/hw)
  delete_path();
}

void Channel::abandon_between(ChannelPoint* a, ChannelPoint* b, Domain* dom, MassBalance* mb,
                              unsigned iter, double x)
{
  // Nothing is laid for a run that could not be removed afterwards.
  require_run(a, b);
  if (x < 0)
    dry_channel(dom, a, b);
  else if (!_mc->params()->usingOldFilling())
    fill_oxbow_new(dom, mb, a, b, iter);
  else
    fill_oxbow(dom, mb, a, b, iter, x / _hw);  // r = exp(−d·x/hw)
  delete_between(a, b);
}

void Channel::abandon_from(ChannelPoint* cp, Domain* dom, MassBalance* mb, unsigned iter,
                           double x)
{
  require_run(cp, _last);
  if (x < 0)
    dry_channel(dom, cp, _last);
  else if (!_mc->params()->usingOldFilling())
    fill_channel_new(dom, mb, cp, _last, iter, AddPlug(AddPlug::upstream));  // plug at cp
  else
    fill_channel(dom, mb, cp, _last, iter, x / _hw);
  delete_between(cp, _last);
}
