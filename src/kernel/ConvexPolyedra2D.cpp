// Convex quadrilaterals and the whole-number points inside them.
//
// Notation: p the tested point; for an edge from vertex a to vertex b, s = (b.x − a.x)/(b.y − a.y)
// its inverse slope (signed) and d = (p.x − a.x) − (p.y − a.y)·s the horizontal offset of p from
// the edge (negative: p lies left of it). Coordinates are in whatever frame the polygon is in,
// usually grid node indices.

#include "ConvexPolyedra2D.hpp"

#include <cmath>
#include <ostream>

#include "Invariant.hpp"
#include "QvConstants.hpp"

ConvexPolyedra2D::ConvexPolyedra2D() : _offset(0), _min_x(0), _min_y(0), _max_x(0), _max_y(0) {}

ConvexPolyedra2D::ConvexPolyedra2D(std::vector<Point2D> const& points) : ConvexPolyedra2D()
{
  for (Point2D const& p : points) add_vertex(p);
}

void ConvexPolyedra2D::add_vertex(Point2D const& p)
{
  QV_ASSERT_IN(_offset <= 3, "src/kernel/ConvexPolyedra2D.cpp");
  if (_offset == 0) {
    _min_x = _max_x = p.get_abscissa();
    _min_y = _max_y = p.get_ordinate();
  }
  update_bounding_box(p);
  _vertices[_offset] = p;
  ++_offset;
}

void ConvexPolyedra2D::update_bounding_box(Point2D const& p)
{
  if (p.get_abscissa() < _min_x) _min_x = p.get_abscissa();
  if (p.get_ordinate() < _min_y) _min_y = p.get_ordinate();
  if (p.get_abscissa() > _max_x) _max_x = p.get_abscissa();
  if (p.get_ordinate() > _max_y) _max_y = p.get_ordinate();
}

void ConvexPolyedra2D::transform(Point2D const& translate, Point2D const& dilate)
{
  for (int k = 0; k < _offset; ++k) _vertices[k].transform(translate, dilate, true);
  Point2D low(_min_x, _min_y);
  Point2D high(_max_x, _max_y);
  low.transform(translate, dilate);
  high.transform(translate, dilate);
  _min_x = low.get_abscissa();
  _min_y = low.get_ordinate();
  _max_x = high.get_abscissa();
  _max_y = high.get_ordinate();
}

// Crossing count along the ray from p towards +x; points on an edge count as inside.
bool ConvexPolyedra2D::is_included(Point2D const& p) const
{
  if (_offset < 1) return false;
  const QV_real px = p.get_abscissa();
  const QV_real py = p.get_ordinate();
  bool inside = false;
  for (int k = 0; k < _offset; ++k) {
    Point2D const& a = _vertices[k];
    Point2D const& b = _vertices[(k + 1) % _offset];
    const QV_real ax = a.get_abscissa();
    const QV_real ay = a.get_ordinate();
    const QV_real bx = b.get_abscissa();
    const QV_real by = b.get_ordinate();
    const bool horizontal = std::fabs(ay - by) <= HORIZONTAL_EDGE_TOLERANCE;
    // On a horizontal edge: on its line and between its ends.
    if (horizontal && std::fabs(py - ay) < ON_HORIZONTAL_EDGE_TOLERANCE &&
        (px - bx) * (px - ax) <= 0)
      return true;
    const QV_real low = std::fmin(ay, by);
    const QV_real high = std::fmax(ay, by);
    // The ray can only cross a slanted edge whose y range holds p.y (both ends included).
    if (horizontal || !(py >= low && py <= high)) continue;
    const QV_real s = (bx - ax) / (by - ay);
    const QV_real d = (px - ax) - (py - ay) * s;
    // On the edge, within a tolerance that grows with the magnitude of the coordinates; the
    // inverse slope enters with its sign.
    if (std::fabs(d) < ((std::fabs(ay) + std::fabs(py)) * s + std::fabs(ax) + std::fabs(px)) *
                           ON_EDGE_RELATIVE_TOLERANCE)
      return true;
    // The lower end of an edge does not count, so that a vertex shared by two edges counts once.
    if (py != low && d < 0) inside = !inside;
  }
  return inside;
}

// Some whole k with min < k <= max + QV_EPSILON exists when floor(max + QV_EPSILON) >= floor(min) + 1.
bool ConvexPolyedra2D::can_there_be_integer_coordinates_inside() const
{
  QV_ASSERT_IN(_offset == 4, "src/kernel/ConvexPolyedra2D.cpp");
  return std::floor(_max_x + QV_EPSILON) >= std::floor(_min_x) + 1 &&
         std::floor(_max_y + QV_EPSILON) >= std::floor(_min_y) + 1;
}

void ConvexPolyedra2D::find_points_with_integer_coordinates_inside(std::vector<Point2D>& points) const
{
  points.clear();
  if (!can_there_be_integer_coordinates_inside()) return;
  // A box beyond the node index range (undefined 1e30 or infinite coordinates) would make the
  // unit-step scan below endless; no node of any grid lies there.
  const QV_real limit = QV_MAX_INT_VALUE;
  if (!(_min_x >= -limit && _max_x <= limit && _min_y >= -limit && _max_y <= limit)) return;
  const QV_real x0 = std::floor(_min_x - QV_EPSILON);
  const QV_real y0 = std::floor(_min_y - QV_EPSILON);
  for (QV_real y = y0; y < _max_y + QV_EPSILON; y += 1) {
    bool row_started = false;
    for (QV_real x = x0; x < _max_x + QV_EPSILON; x += 1) {
      const Point2D p(x, y);
      if (is_included(p)) {
        points.push_back(p);
        row_started = true;
      } else if (row_started) {
        break;  // convexity: the inside points of a row are contiguous
      }
    }
  }
}

std::ostream& operator<<(std::ostream& os, ConvexPolyedra2D const& polygon)
{
  for (int k = 0; k < polygon._offset; ++k) os << polygon._vertices[k] << std::endl;
  return os;
}
