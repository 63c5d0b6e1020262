// Cutting a core into vertical pieces, one per grid node whose cell its trajectory crosses.
//
// Notation: Q the point where the trajectory stands (geographic, m), P the bottom point of the
// sample being cut, D = P − Q. The cell of node (i, j) is the mesh_x by mesh_y rectangle centred
// on the node, sides along the grid axes: the crossing is computed in the grid's relative frame,
// where on each axis the boundary ahead lies half a mesh from the node towards D. On an axis with
// a relative component d (|d| > 1e-6), the boundary b is reached at t = (b − q) / d, and the
// crossing is X = Q + t·D (in 3D, the elevation interpolated along the segment).
#include <algorithm>
#include <cmath>
#include <map>
#include <sstream>
#include <string>

#include "Core.hpp"
#include "CoreList.hpp"
#include "QvConstants.hpp"
#include "QvMath.hpp"
#include "iDomain.hpp"

namespace {

// Smallest relative component of D taken as a direction of travel on an axis (m).
constexpr double min_component = QV_EPSILON;
// Step past a crossing (fraction of D) used to find the next node when the crossing itself still
// rounds to the node being left.
constexpr double past_crossing = QV_EPSILON;

struct Node {
  int i = 0;
  int j = 0;
  bool operator==(Node const& o) const { return i == o.i && j == o.j; }
  bool operator!=(Node const& o) const { return !(*this == o); }
};

// The node nearest to the geographic point p; false when its grid coordinates are no whole
// numbers an int holds (an undefined or absurd location), which no grid accepts.
bool nearest_node(iDomain const& domain, Point2D const& p, Node& node)
{
  const Point2D g = domain.getGridPointFromGeo(p);
  return qv_truncate_to_int(g.get_abscissa(), node.i) &&
         qv_truncate_to_int(g.get_ordinate(), node.j);
}

bool valid_node(iDomain const& domain, Point2D const& p, Node& node)
{
  return nearest_node(domain, p, node) && domain.isValid(node.i, node.j);
}

// Where the segment Q → Q + D leaves the cell of node: the parameter t in [0, 1] of the nearer
// boundary crossed (x wins a tie); false when D has no horizontal extent in the grid's frame.
bool leaving_cell(iDomain const& domain, Node const& node, Point3D const& q, Point3D const& d,
                  double& t)
{
  const Point2D centre = domain.getRelPointFromGrid(node.i, node.j);
  const Point2D qr = domain.getRelPointFromGeo(q);
  const Point2D dr =
      domain.getRelPointFromGeo(Point2D(q.get_abscissa() + d.get_abscissa(),
                                        q.get_ordinate() + d.get_ordinate())) - qr;
  const double half[2] = {domain.getMeshX() / 2, domain.getMeshY() / 2};
  const double c[2] = {centre.get_abscissa(), centre.get_ordinate()};
  const double from[2] = {qr.get_abscissa(), qr.get_ordinate()};
  const double dir[2] = {dr.get_abscissa(), dr.get_ordinate()};
  bool found = false;
  for (int axis = 0; axis < 2; ++axis) {
    if (!(std::fabs(dir[axis]) > min_component)) continue;
    const double boundary = c[axis] + (dir[axis] > 0 ? half[axis] : -half[axis]);
    double ta = (boundary - from[axis]) / dir[axis];
    // Q lies in the cell, so 0 ≤ t ≤ 1 up to rounding; clamping keeps every step moving forward.
    if (!(ta >= 0)) ta = 0;
    if (!(ta <= 1)) ta = 1;
    if (!found || ta < t) {
      t = ta;
      found = true;
    }
  }
  return found;
}

}  // namespace

CoreList Core::split(iDomain const& domain) const
{
  CoreList list;
  Node node;
  if (!valid_node(domain, top_location(), node)) {
    last_error = "Head core not inside the grid";
    return CoreList();
  }
  auto new_piece = [&domain](Node const& n, double z) {
    const Point2D at = domain.getGeoPointFromGrid(n.i, n.j);
    return Core(at.get_abscissa(), at.get_ordinate(), z);
  };
  auto add_part = [this](Core& piece, CoreSample const& s, Point3D const& bottom) {
    if (piece.add_like(s, bottom)) return true;
    last_error = piece.last_error;
    return false;
  };

  // Where each node's piece lies in the list, by key: a lookup per piece that does not grow
  // with the list (a trajectory may cross thousands of cells).
  std::map<std::string, std::size_t> index;
  Core piece = new_piece(node, _z);
  Point3D q = top();
  for (std::size_t k = 0; k < _samples.size(); ++k) {
    CoreSample const& s = _samples[k];
    const Point3D p = bottom_point(s);
    Node target;
    if (!valid_node(domain, p, target)) {
      last_error = "Core #" + std::to_string(k + 1) + " goes outside the grid";
      return CoreList();
    }
    // Each pass either ends the sample in the current cell or moves on to another cell. A
    // segment of horizontal length L crosses fewer than 2·L / (smaller mesh) + 2 cell sides; past
    // that bound (rounding at a corner could make a crossing stand still) the part left goes to
    // the bottom point's node.
    const double reach = std::hypot(p.get_abscissa() - q.get_abscissa(),
                                    p.get_ordinate() - q.get_ordinate());
    const double bound = 4 + 2 * reach / std::min(domain.getMeshX(), domain.getMeshY());
    for (double pass = 0;; ++pass) {
      if (target == node) {
        // A part thinner than a centimetre is skipped: the next part spans it.
        if (piece.bottom_elevation() - p.get_elevation() >= min_thickness &&
            !add_part(piece, s, p))
          return CoreList();
        q = p;
        break;
      }
      const Point3D d = p - q;
      if (!(lgth(d) > min_thickness)) {
        last_error = "Wrong sample size";
        return CoreList();
      }
      double t = 0;
      const bool crosses = leaving_cell(domain, node, q, d, t);
      const Point3D x = crosses ? q + t * d : q;
      if (q.get_elevation() - x.get_elevation() >= min_thickness && !add_part(piece, s, x))
        return CoreList();
      if (!piece.samples().empty() && !merge_indexed(piece, list, index)) return CoreList();

      // The next node: that of the crossing, or just past it; the bottom point's node when
      // neither leaves the current one (a segment along a cell boundary, or a numerical
      // standstill that the pass bound catches).
      Node next;
      const bool stuck = !(pass < bound) || !crosses;
      if (stuck || !valid_node(domain, x, next) || next == node) {
        if (stuck || !valid_node(domain, x + past_crossing * d, next) || next == node)
          next = target;
      }
      node = next;
      piece = new_piece(node, x.get_elevation());
      q = x;
    }
  }
  if (!piece.samples().empty() && !merge_indexed(piece, list, index)) return CoreList();
  // Every part was spanned by the next one and the last was thinner still: nothing to honour.
  if (list.empty() && !_samples.empty()) {
    std::ostringstream text;
    text << "no cell holds " << min_thickness << " m or more of the core: its "
         << _samples.size() << " samples (" << _z - bottom_elevation()
         << " m of elevation) cross the cells in thinner parts";
    last_error = text.str();
  }
  return list;
}

bool Core::_merge(Core const& piece, CoreList& list) const
{
  const std::string key = piece.key();
  const auto found = list.find(key);
  if (found == list.end()) {
    list.push_back(piece);
    return true;
  }
  return stack_piece(piece, *found, key);
}

bool Core::merge_indexed(Core const& piece, CoreList& list,
                         std::map<std::string, std::size_t>& index) const
{
  std::string key = piece.key();
  const auto found = index.find(key);
  if (found == index.end()) {
    index.emplace(std::move(key), list.size());
    list.push_back(piece);
    return true;
  }
  return stack_piece(piece, list[found->second], key);
}

bool Core::stack_piece(Core const& piece, Core& held, std::string const& key) const
{
  Core const* upper = nullptr;
  Core const* lower = nullptr;
  double gap = 0;
  if (piece.bottom_elevation() > held.top_elevation() - QV_EPSILON) {
    upper = &piece;
    lower = &held;
    gap = piece.bottom_elevation() - held.top_elevation();
  } else if (piece.top_elevation() >= held.bottom_elevation() + QV_EPSILON) {
    last_error = "Cores overlap at cell " + key;
    return false;
  } else {
    upper = &held;
    lower = &piece;
    gap = held.bottom_elevation() - piece.top_elevation();
  }

  // The held core grows in place when it is the upper one (a trajectory only goes down, so
  // every later piece of a cell lies below the earlier ones): copying it at each return into
  // the cell made a trajectory that zigzags between two cells quadratic in its samples.
  Core stacked;
  Core& target = upper == &held ? held : stacked;
  if (&target == &stacked) stacked = *upper;
  if (gap >= min_thickness) {
    const QV_age age = target._samples.empty() ? 0 : target._samples.back().age();
    const Point3D head = lower->top();
    target.add(FACIES_UDF_ID, head.get_abscissa(), head.get_ordinate(), head.get_elevation(), age,
               0, FACIES_UDF_BRIEF, 0.0, std::string());
  }
  for (CoreSample const& s : lower->_samples) target.add_like(s, bottom_point(s));
  if (&target == &stacked) held = std::move(stacked);
  return true;
}
