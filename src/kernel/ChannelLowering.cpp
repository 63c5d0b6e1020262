// Vertical moves of the channel outside its migration: the lowering into its own bed when the
// channel is rescaled to a much smaller section, and the tectonic uplift or subsidence of its
// points with the pillars under them.
//
// Notation (m): h a mean depth, hmean0 the channel's reference one; hw the half-width; dh the
// lowering, the maximum depth that corresponds to the mean depth lost; zb, d a section's bed and
// depth under a node (cross_section_elevation).
#include "Channel.hpp"

#include "DepositionSet.hpp"
#include "Domain.hpp"
#include "Invariant.hpp"
#include "MeanderCalculator.hpp"

void Channel::move_channel_down(Domain* dom, MassBalance* mb, double hmax, double width,
                                double factor)
{
  require_three_points();
  QV_ASSERT_AT(_hmean0 < QV_MAX_REAL_VALUE && _hmean0 > QV_MIN_REAL_VALUE,
               "_hmean0 < QV_MAX_REAL_VALUE && _hmean0 > QV_MIN_REAL_VALUE",
               invariant_file, __LINE__);
  // Only a section at most 1/factor of the old one, in depth and in width, is cut into the bed.
  const double h = _mc->hmean_from_hmax(hmax);
  if (h > _hmean0 / factor) return;
  const double w = width / 2;
  if (w > _hw / factor) return;
  // dh = hmax_from_hmean(hmean0 − h).
  const double dh = _mc->hmax_from_hmean(_hmean0 - h);
  for (ChannelPoint const* b = _first->next(); b != nullptr; b = b->next())
    move_section_down(dom, mb, b->prev(), b, dh);
  for (ChannelPoint* p = _first; p != nullptr; p = p->next())
    p->set_elevation(p->get_elevation() - dh);
  _hmean0 = h;
  _hw = w;
  polynomial_4_cross_section_calculate_coefficients();
}

void Channel::move_section_down(Domain* dom, MassBalance* mb, ChannelPoint const* A,
                                ChannelPoint const* B, double dh) const
{
  for (IPos const& n : segment_nodes(A, B, *dom)) {
    const NodeSection sec = section_at(dom, n, A, B);
    // The water left above the old bed once the level has dropped by dh; the old section is
    // emptied.
    dom->erode_down_to(RE_CHANNEL_LOWERING, n.i, n.j, sec.zb, mb,
                       sec.depth > dh ? sec.depth - dh : 0);
  }
}

void Channel::apply_tecto(Domain* dom, unsigned n)
{
  QV_ASSERT_AT(dom != nullptr, "dom != NULL", invariant_file, __LINE__);
  for (ChannelPoint* p = _first; p != nullptr; p = p->next()) {
    // The nearest node; a point off the grid has no pillar to follow.
    const Point2D g = dom->getGridPointFromRel(*p);
    if (!dom->is_on_grid(g)) continue;  // then g holds node indices: ints
    const double rate = dom->getObject(static_cast<int>(g.get_abscissa()),
                                       static_cast<int>(g.get_ordinate()))
                            .tecto_rate();
    p->set_elevation(p->get_elevation() + n * rate);
  }
}
