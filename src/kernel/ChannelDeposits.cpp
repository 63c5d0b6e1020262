// The channel's record in the pillars: the grid nodes under each centerline segment (with the
// values the domain and the network read there), and the section updates that build point
// bars, channel lag and channel fill against the section's bed, fill an abandoned section with a
// sand plug under a mud plug (or channel fill on a turbidite fan), or dry it.
//
// Notation (m, relative frame; elevations relative to the reference elevation):
//   A, B      a segment's points, B the successor of A; hw the half-width; N a unit normal;
//   P         a node's position; t its fraction along A→B (norm_proj_new, clamped to [0, 1]);
//   zb, d     the section's bed under the node and its depth (cross_section_elevation);
//   zw        zb + d, the bank-full level above the node;
//   top       the pillar's top; wd its water depth;
//   H         a point's flow maximum depth; zbed = z(t) − H(t) the flow's bed, hflow = zw − zbed
//             the flow's depth at the node;
//   r         the sand fraction of an abandoned section's fill.
#include "Channel.hpp"

#include <algorithm>
#include <cmath>
#include <optional>

#include "ConvexPolyedra2D.hpp"
#include "DepositionSet.hpp"
#include "Domain.hpp"
#include "Invariant.hpp"
#include "MeanderCalculator.hpp"
#include "QvMath.hpp"
#include "SystemMemory.hpp"
#include "iParameters.hpp"

namespace {

// The deposits the channel lays: facies id and grain value (normalised, class round(16·g) − 1).
struct ChannelDeposit {
  int id;
  double grain;
};
constexpr ChannelDeposit point_bar{FACIES_PB_ID, 0.6875};    // class 10
constexpr ChannelDeposit channel_lag{FACIES_CL_ID, 0.875};   // class 13
constexpr ChannelDeposit channel_fill{FACIES_CF_ID, 0.125};  // class 1
constexpr ChannelDeposit sand_plug{FACIES_SP_ID, 0.5625};    // class 8
constexpr ChannelDeposit mud_plug{FACIES_MP_ID, 0.125};      // class 1

Facies facies_of(ChannelDeposit const& d)
{
  return Facies(static_cast<unsigned char>(d.id), d.grain);
}

// Thickness argument of the point-bar and lag passes (their branches do not read it).
constexpr double bar_thickness = 0.1;
// A node whose section depth exceeds this share of the flow depth lies in the thalweg and gets a
// lag under its point bar, this share of the flow depth thick.
constexpr double thalweg_share = 0.99;
constexpr double lag_share = 0.01;
// Percentile of the suspended load whose grain size a point-bar layer takes.
constexpr double bar_percentile = 0.75;

// The channel-fill branch shared by both section updates, on the unvisited node n: the top rises
// by thickness, up to the bank-full level zw at most; the water left above it is the water depth.
void lay_channel_fill(Domain& dom, IPos const& n, DepositionSet const& pillar,
                      Facies const& facies, double zw, double thickness, unsigned iter,
                      MassBalance* mb)
{
  if (pillar.visited()) return;
  const double zt = pillar.getZTopRel() + thickness;
  if (zt <= zw)
    dom.deposit_up_to(RE_CHANNEL, n.i, n.j, zt, facies, channel_fill.grain, iter, mb, zw - zt);
  else  // nothing above zw
    dom.deposit_up_to(RE_CHANNEL, n.i, n.j, zw, facies, channel_fill.grain, iter, mb, 0.0);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Nodes under the channel

template <class Run>
void Channel::visit_segment_runs(ChannelPoint const* A, ChannelPoint const* B,
                                 Grid2DGeom const& geom, Run&& run) const
{
  // The section's footprint: A + hw·N_A, B + hw·N_B, B − hw·N_B, A − hw·N_A, in grid units.
  const Point2D a(*A);
  const Point2D b(*B);
  const Point2D na = A->normal() * _hw;
  const Point2D nb = B->normal() * _hw;
  ConvexPolyedra2D quad;
  quad.add_vertex(a + na);
  quad.add_vertex(b + nb);
  quad.add_vertex(b - nb);
  quad.add_vertex(a - na);
  geom.rel2Grid(quad);
  const double nx = geom.getNx();
  const double ny = geom.getNy();
  // Wholly beyond half a cell outside the grid: no node can lie under it.
  if (quad.maximum_abscissa() < -0.5 || quad.maximum_ordinate() < -0.5 ||
      quad.minimum_abscissa() > nx + 0.5 || quad.minimum_ordinate() > ny + 0.5)
    return;
  // Row by row, the run of nodes between the quadrilateral's edges, clipped to the grid.
  quad.visit_integer_runs([&run, nx, ny](double y, double first, double last) {
    if (!(y >= 0 && y < ny)) return;
    const double from = std::max(first, 0.0);
    const double to = std::min(last, nx - 1);
    // y and every x walked lie in [0, n − 1] (a NaN bound walks nothing): ints.
    if (from <= to) run(static_cast<int>(y), from, to);
  });
}

void Channel::find_grid_points(ChannelPoint const* A, ChannelPoint const* B,
                               Grid2DGeom const& geom, std::vector<IPos>& cells) const
{
  visit_segment_runs(A, B, geom, [&cells](int j, double from, double to) {
    for (double x = from; x <= to; x += 1) cells.emplace_back(static_cast<int>(x), j);
  });
}

std::size_t Channel::count_grid_points(Grid2DGeom const& geom) const
{
  std::size_t count = 0;
  auto add = [&count](int, double from, double to) {
    // The nodes from, from + 1, ... up to to, as find_grid_points walks them.
    for (double x = from; x <= to; x += 1) ++count;
  };
  for (ChannelPoint const* a = _first; a != nullptr && a->next() != nullptr; a = a->next())
    visit_segment_runs(a, a->next(), geom, add);
  return count;
}

std::vector<IPos> const& Channel::segment_nodes(ChannelPoint const* A, ChannelPoint const* B,
                                                Grid2DGeom const& geom) const
{
  _scratch_cells.clear();
  find_grid_points(A, B, geom, _scratch_cells);
  return _scratch_cells;
}

void Channel::find_grid_points(Grid2DGeom const& geom, std::vector<IPos>& cells,
                               std::vector<double>* elevations, std::vector<double>* curvatures,
                               RoomCheck const& admit) const
{
  find_grid_points_new(geom, cells, nullptr, nullptr, elevations, curvatures, admit);
}

namespace {

// Room for list to hold more entries than it does, an eighth more (0 when it has the room), its
// growth added to growth.
template <class T>
std::size_t list_growth(std::vector<T> const* list, std::size_t more, SystemMemory::Growth& growth)
{
  if (list == nullptr || list->size() + more <= list->capacity()) return 0;
  const std::size_t room = list->size() + more + more / 8;
  constexpr double entry = sizeof(T);
  growth.add(entry * static_cast<double>(list->capacity()), entry * static_cast<double>(room));
  return room;
}

// Makes room in the node lists for more entries each, admit told the bytes first.
void grow_node_lists(std::size_t more, std::vector<IPos>& cells, std::vector<int>* sides,
                     std::vector<Flow>* flows, std::vector<double>* elevations,
                     std::vector<double>* curvatures, Channel::RoomCheck const& admit)
{
  SystemMemory::Growth growth;
  const std::size_t rooms[5] = {
      list_growth(&cells, more, growth), list_growth(sides, more, growth),
      list_growth(flows, more, growth), list_growth(elevations, more, growth),
      list_growth(curvatures, more, growth)};
  if (!(growth.bytes() > 0)) return;
  admit(growth.bytes());
  if (rooms[0] != 0) cells.reserve(rooms[0]);
  if (rooms[1] != 0) sides->reserve(rooms[1]);
  if (rooms[2] != 0) flows->reserve(rooms[2]);
  if (rooms[3] != 0) elevations->reserve(rooms[3]);
  if (rooms[4] != 0) curvatures->reserve(rooms[4]);
}

}  // namespace

void Channel::find_grid_points_new(Grid2DGeom const& geom, std::vector<IPos>& cells,
                                   std::vector<int>* sides, std::vector<Flow>* flows,
                                   std::vector<double>* elevations,
                                   std::vector<double>* curvatures, RoomCheck const& admit) const
{
  const bool banks = sides != nullptr && flows != nullptr;
  // The plain footprint (the wet cells of every step) reads nothing at the node: no position,
  // no projection.
  const bool values = banks || elevations != nullptr || curvatures != nullptr;
  ChannelPoint const* a = _first;
  if (a == nullptr) return;
  // Counted first, the lists grow once, to what they will hold, and the growth is told first.
  if (admit) {
    grow_node_lists(count_grid_points(geom), cells, banks ? sides : nullptr,
                    banks ? flows : nullptr, elevations, curvatures, admit);
  }
  for (ChannelPoint const* b = a->next(); b != nullptr; a = b, b = b->next()) {
    if (!values) {
      find_grid_points(a, b, geom, cells);  // straight into cells, no scratch copy
      continue;
    }
    std::vector<IPos> const& nodes = segment_nodes(a, b, geom);
    cells.insert(cells.end(), nodes.begin(), nodes.end());
    append_node_values(geom, a, b, range_of(nodes), sides, flows, elevations, curvatures);
  }
}

void Channel::append_node_values(Grid2DGeom const& geom, ChannelPoint const* a,
                                 ChannelPoint const* b, NodeRange nodes, std::vector<int>* sides,
                                 std::vector<Flow>* flows, std::vector<double>* elevations,
                                 std::vector<double>* curvatures) const
{
  const bool banks = sides != nullptr && flows != nullptr;
  for (IPos const& n : nodes) {
    const Point2D p = geom.grid2Rel(n.i, n.j);
    const double t = fraction(p, a, b);
    if (elevations != nullptr) elevations->push_back(
          qv_lerp(a->get_elevation(), b->get_elevation(), t));
    if (curvatures != nullptr) curvatures->push_back(qv_lerp(a->getC(), b->getC(), t));
    if (banks) {
      sides->push_back(point_at_outer_side(p, a, b));
      flows->push_back(get_flow_at_point(p, a, b));
    }
  }
}

void Channel::find_footprint(Grid2DGeom const& geom, Footprint& fp) const
{
  fp.cells.clear();
  fp.starts.clear();
  fp.starts.push_back(0);
  ChannelPoint const* a = _first;
  if (a == nullptr) return;
  for (ChannelPoint const* b = a->next(); b != nullptr; a = b, b = b->next()) {
    find_grid_points(a, b, geom, fp.cells);
    fp.starts.push_back(fp.cells.size());
  }
}

void Channel::footprint_values(Grid2DGeom const& geom, Footprint const& fp,
                               std::vector<int>* sides, std::vector<Flow>* flows,
                               std::vector<double>* elevations,
                               std::vector<double>* curvatures) const
{
  std::size_t k = 0;
  ChannelPoint const* a = _first;
  if (a == nullptr) return;
  for (ChannelPoint const* b = a->next(); b != nullptr; a = b, b = b->next(), ++k)
    append_node_values(geom, a, b, footprint_segment(fp, k), sides, flows, elevations,
                       curvatures);
}

Channel::NodeRange Channel::range_of(std::vector<IPos> const& nodes)
{
  return NodeRange{nodes.data(), nodes.data() + nodes.size()};
}

Channel::NodeRange Channel::footprint_segment(Footprint const& fp, std::size_t k) const
{
  // One start per segment and the end: a footprint of this channel as it is.
  QV_ASSERT_AT(fp.starts.size() == static_cast<std::size_t>(_nb_points > 0 ? _nb_points : 1) &&
                   fp.starts.back() == fp.cells.size(),
               "fp.starts.size() == segments + 1", invariant_file, __LINE__);
  IPos const* cells = fp.cells.data();
  return NodeRange{cells + fp.starts[k], cells + fp.starts[k + 1]};
}

// ---------------------------------------------------------------------------------------------
// Section updates

Channel::NodeSection Channel::section_at(Domain* dom, IPos const& n, ChannelPoint const* A,
                                         ChannelPoint const* B) const
{
  double depth = 0;
  const double zb = cross_section_elevation(dom, n.i, n.j, A, B, depth);
  DepositionSet& pillar = dom->getObject(n.i, n.j);
  return NodeSection{pillar, depth, zb, zb + depth, pillar.getZTopRel()};
}

void Channel::update_section(Domain* dom, MassBalance* mb, ChannelPoint const* A,
                             ChannelPoint const* B, unsigned iter, Facies const& facies,
                             bool erode, double thickness) const
{
  lay_section(dom, mb, A, B, range_of(segment_nodes(A, B, *dom)), iter, facies, erode,
              thickness);
}

void Channel::lay_section(Domain* dom, MassBalance* mb, ChannelPoint const* A,
                          ChannelPoint const* B, NodeRange nodes, unsigned iter,
                          Facies const& facies, bool erode, double thickness) const
{
  const bool fill = facies.family() == FACIES_CF_ID;
  for (IPos const& n : nodes) {
    NodeSection const s = section_at(dom, n, A, B);
    if (fill) {
      lay_channel_fill(*dom, n, s.pillar, facies, s.zw, thickness, iter, mb);
    } else if (s.top <= s.zb) {
      // The bed lies at or above the top: the section deposits, once per pass.
      if (!s.pillar.visited())
        dom->deposit_up_to(RE_CHANNEL, n.i, n.j, s.zb, facies, iter, mb, s.depth);
    } else if (erode) {
      // The section cuts into the pillar, from every segment that covers it.
      dom->erode_down_to(RE_CHANNEL, n.i, n.j, s.zb, mb, s.depth);
    }
    s.pillar.visited(true);
  }
}

void Channel::update_section_new(Domain* dom, MassBalance* mb, ChannelPoint const* A,
                                 ChannelPoint const* B, unsigned iter, Facies const& facies,
                                 bool erode, double thickness) const
{
  lay_section_with_profile(dom, mb, A, B, range_of(segment_nodes(A, B, *dom)), iter, facies,
                           erode, thickness);
}

void Channel::lay_section_with_profile(Domain* dom, MassBalance* mb, ChannelPoint const* A,
                                       ChannelPoint const* B, NodeRange nodes, unsigned iter,
                                       Facies const& facies, bool erode, double thickness) const
{
  const unsigned char id = facies.family();
  const bool bar = id == FACIES_PB_ID;
  const bool lag = id == FACIES_CL_ID;
  for (IPos const& n : nodes) {
    const NodeSection sec = section_at(dom, n, A, B);
    DepositionSet& pillar = sec.pillar;
    const double depth = sec.depth;
    const double zb = sec.zb;
    const double zw = sec.zw;
    const double top = sec.top;
    if (id == FACIES_CF_ID) {
      lay_channel_fill(*dom, n, pillar, facies, zw, thickness, iter, mb);
      pillar.visited(true);
      continue;
    }
    // The deposit rises from base to target; its layers (grain, top above zbed) in order.
    double base = top;
    double target = zb;
    double zbed = 0;
    _scratch_grains.clear();
    _scratch_heights.clear();
    if (bar || lag) {
      const Point2D p = dom->grid2Rel(n.i, n.j);
      const double t = fraction(p, A, B);
      zbed = qv_lerp(A->get_elevation(), B->get_elevation(), t) -
             qv_lerp(A->getFlowHmax(), B->getFlowHmax(), t);
      const double hflow = zw - zbed;
      // On the centerline hflow and d agree up to the rounding of two interpolations: a flow
      // shallower than the section by more than the tolerance is a broken channel.
      QV_ASSERT_AT(hflow >= depth - QV_EPSILON, "hflow >= wd", invariant_file, __LINE__);
      if (depth > thalweg_share * hflow) {
        // Thalweg: a lag of hflow/100 first.
        _scratch_grains.push_back(channel_lag.grain);
        base = top + lag_share * hflow;
        _scratch_heights.push_back(std::min(base, zb) - zbed);
      }
      // A point bar rises no higher than the dry ground around it; the bed itself stays where
      // the section puts it (the cap limits only the deposit).
      if (bar) target = std::min(zb, dom->get_topo_neigh_dry(n.i, n.j));
      // The profile only where it is laid: on a node not served yet, over a layer of some
      // thickness (at target = base its one layer would lay nothing).
      if (target > base && !pillar.visited())
        get_grainsize_profile_at_point(p, A, B, base - zbed, target - zbed, bar_percentile,
                                       _scratch_grains, _scratch_heights);
    }
    if (base <= target) {
      if (!pillar.visited()) {
        if (_scratch_grains.empty()) {
          dom->deposit_up_to(RE_CHANNEL, n.i, n.j, target, facies,
                             lag ? channel_lag.grain : point_bar.grain, iter, mb, zw - target);
        } else {
          // The pillar changes once its first layer passed the checks; the water goes with it.
          for (std::size_t k = 0; k < _scratch_grains.size(); ++k)
            dom->deposit_up_to(RE_CHANNEL, n.i, n.j, zbed + _scratch_heights[k], facies,
                               _scratch_grains[k], iter, mb,
                               k == 0 ? std::optional<double>(zw - target) : std::nullopt);
        }
      }
    } else if (erode) {
      // Down to the bed (nothing when the bed lies above the top); the water fills up to zw.
      dom->erode_down_to(RE_CHANNEL, n.i, n.j, zb, mb, zw - std::min(top, zb));
    }
    pillar.visited(true);
  }
}

// ---------------------------------------------------------------------------------------------
// Whole-channel passes

void Channel::section_pass(Domain* dom, MassBalance* mb, unsigned iter, Facies const& facies,
                           bool erode, double thickness, bool with_profile,
                           Footprint const* fp) const
{
  ChannelPoint const* a = _first;
  if (a == nullptr) return;
  std::size_t k = 0;
  for (ChannelPoint const* b = a->next(); b != nullptr; a = b, b = b->next(), ++k) {
    // The segment's nodes: from the footprint given, or searched now.
    const NodeRange nodes =
        fp != nullptr ? footprint_segment(*fp, k) : range_of(segment_nodes(a, b, *dom));
    if (with_profile)
      lay_section_with_profile(dom, mb, a, b, nodes, iter, facies, erode, thickness);
    else
      lay_section(dom, mb, a, b, nodes, iter, facies, erode, thickness);
  }
}

void Channel::make_point_bar(Domain* dom, MassBalance* mb, unsigned iter, bool erode) const
{
  section_pass(dom, mb, iter, facies_of(point_bar), erode, bar_thickness,
               _mc->params()->usingVariablePBGrainsize(), nullptr);
}

void Channel::make_point_bar(Domain* dom, MassBalance* mb, unsigned iter, bool erode,
                             Footprint const& fp) const
{
  section_pass(dom, mb, iter, facies_of(point_bar), erode, bar_thickness,
               _mc->params()->usingVariablePBGrainsize(), &fp);
}

void Channel::make_channel_lag(Domain* dom, MassBalance* mb, unsigned iter) const
{
  section_pass(dom, mb, iter, facies_of(channel_lag), true, bar_thickness,
               _mc->params()->usingVariablePBGrainsize(), nullptr);
}

void Channel::make_channel_fill(Domain* dom, MassBalance* mb, unsigned iter,
                                double thickness) const
{
  // A node under two segments is filled once: the flags under the channel are cleared first and
  // the fill branch honours them.
  ChannelPoint const* a = _first;
  if (a == nullptr) return;
  for (ChannelPoint const* b = a->next(); b != nullptr; a = b, b = b->next())
    for (IPos const& n : segment_nodes(a, b, *dom)) dom->getObject(n.i, n.j).visited(false);
  section_pass(dom, mb, iter, facies_of(channel_fill), false, thickness, false, nullptr);
}

// ---------------------------------------------------------------------------------------------
// Abandoned sections

void Channel::fill_section(Domain* dom, MassBalance* mb, ChannelPoint const* A,
                           ChannelPoint const* B, double sand, unsigned iter) const
{
  // r in [0, 1]; not a number fills with mud.
  const double r = sand > 0 ? std::min(sand, 1.0) : 0.0;
  const bool turbidite = _mc->params()->usingTurbi();
  const Facies sand_facies = facies_of(sand_plug);
  const Facies mud_facies = facies_of(turbidite ? channel_fill : mud_plug);
  for (IPos const& n : segment_nodes(A, B, *dom)) {
    const NodeSection sec = section_at(dom, n, A, B);
    DepositionSet& pillar = sec.pillar;
    const double depth = sec.depth;
    double z = sec.zb;
    dom->water_depth(n.i, n.j, 0);
    // A top laid in this very iteration is kept: the fill lays nothing below it.
    if (z < sec.top && pillar.age() != iter)
      dom->erode_down_to(RE_CHANNEL_PLUG, n.i, n.j, z, mb);
    // The lower fraction r of the section as sand plug, the rest up to zw as mud.
    if (r > 0) {
      z += r * depth;
      dom->deposit_up_to(RE_CHANNEL_PLUG, n.i, n.j, z, sand_facies, iter, mb);
    }
    if (r < 1) {
      z += (1 - r) * depth;
      if (turbidite)
        dom->deposit_up_to(RE_CHANNEL_PLUG, n.i, n.j, z, mud_facies, channel_fill.grain, iter, mb);
      else
        dom->deposit_up_to(RE_CHANNEL_PLUG, n.i, n.j, z, mud_facies, iter, mb);
    }
  }
}

void Channel::dry_section(Domain* dom, ChannelPoint const* A, ChannelPoint const* B) const
{
  for (IPos const& n : segment_nodes(A, B, *dom)) dom->water_depth(n.i, n.j, 0);
}
