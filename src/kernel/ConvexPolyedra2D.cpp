// Convex quadrilaterals and the whole-number points inside them.
//
// Notation: p the tested point; for an edge from vertex a to vertex b, s = (b.x − a.x)/(b.y − a.y)
// its inverse slope (signed) and d = (p.x − a.x) − (p.y − a.y)·s the horizontal offset of p from
// the edge (negative: p lies left of it), tol the tolerance within which p lies on the edge; on
// one row y of whole x from xa to xb, t = a.x + ⌈(y − a.y)·s⌉ the edge's crossing threshold (d < 0
// exactly for x < t). Coordinates are in whatever frame the polygon is in, usually grid node
// indices.

#include "ConvexPolyedra2D.hpp"

#include <algorithm>
#include <cmath>
#include <ostream>
#include <utility>

#include "Invariant.hpp"
#include "QvConstants.hpp"

namespace {

// The horizontal offset d(px) of the point (px, py) from the slanted edge from (ax, ay) of
// inverse slope s, and the tolerance tol(px) within which the point lies on the edge: a
// tolerance that grows with the magnitude of the coordinates, the inverse slope entering with
// its sign. is_included and the row runs compute both here, so that they agree to the bit.
struct EdgeOffset {
  QV_real ax;
  QV_real ay;
  QV_real s;
  QV_real py;

  QV_real d(QV_real px) const { return (px - ax) - (py - ay) * s; }
  QV_real tol(QV_real px) const
  {
    return ((std::fabs(ay) + std::fabs(py)) * s + std::fabs(ax) + std::fabs(px)) *
           ConvexPolyedra2D::ON_EDGE_RELATIVE_TOLERANCE;
  }
  bool on_edge(QV_real px) const { return std::fabs(d(px)) < tol(px); }
};

// Bisection over whole x: with pred(yes) true, pred(no) false and yes < no, pred changing once
// between them, the last x where pred holds.
template <class Pred>
QV_real last_holding(Pred const& pred, QV_real yes, QV_real no)
{
  while (no - yes > 1) {
    const QV_real mid = std::floor((yes + no) / 2);
    (pred(mid) ? yes : no) = mid;
  }
  return yes;
}

// Where the tolerance reaches over several whole x of [xa, xb] (a row far from the origin):
// the points on the edge, from the first px with d > −tol (they come last) to the last with
// d < tol (they come first), found by bisection; false when there is none.
bool on_edge_by_bisection(EdgeOffset const& e, QV_real xa, QV_real xb, QV_real& from,
                          QV_real& to)
{
  auto below = [&e](QV_real px) { return e.d(px) < e.tol(px); };
  auto above = [&e](QV_real px) { return e.d(px) > -e.tol(px); };
  if (!(below(xa) && above(xb))) return false;
  to = last_holding(below, xa, xb + 1);
  // The last x where above fails, from xa − 1 (taken to fail) to xb (where it holds).
  from = last_holding([&above](QV_real px) { return !above(px); }, xa - 1, xb) + 1;
  return true;
}

}  // namespace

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
    const EdgeOffset edge{ax, ay, (bx - ax) / (by - ay), py};
    const QV_real d = edge.d(px);
    if (std::fabs(d) < edge.tol(px)) return true;  // on the edge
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
  visit_integer_runs([&points](QV_real y, QV_real first, QV_real last) {
    for (QV_real x = first; x <= last; x += 1) points.emplace_back(x, y);
  });
}

bool ConvexPolyedra2D::prepare_row_scan(RowScan& scan) const
{
  if (!can_there_be_integer_coordinates_inside()) return false;
  // A box beyond the node index range (undefined 1e30 or infinite coordinates) would make the
  // unit-step scan below endless; no node of any grid lies there.
  const QV_real limit = QV_MAX_INT_VALUE;
  if (!(_min_x >= -limit && _max_x <= limit && _min_y >= -limit && _max_y <= limit)) return false;
  scan.x0 = std::floor(_min_x - QV_EPSILON);
  scan.x_end = _max_x + QV_EPSILON;
  scan.y0 = std::floor(_min_y - QV_EPSILON);
  scan.y_end = _max_y + QV_EPSILON;
  // The last whole x below x_end.
  scan.x_last = std::ceil(scan.x_end) - 1;
#if defined(__FMA__) || defined(__FP_FAST_FMA)
  // A fused multiply-add would compute the edge offsets of is_included with one rounding less
  // than the thresholds below assume.
  scan.from_edges = false;
#else
  const QV_real bound = row_span_limit;
  auto within = [bound](QV_real v) { return v >= -bound && v <= bound; };
  bool from_edges = within(_min_x) && within(_max_x) && within(_min_y) && within(_max_y);
  for (int k = 0; k < _offset && from_edges; ++k) {
    const QV_real x = _vertices[k].get_abscissa();
    const QV_real y = _vertices[k].get_ordinate();
    from_edges = within(x) && within(y) && x == std::floor(x) && y == std::floor(y);
  }
  scan.from_edges = from_edges;
#endif
  return true;
}

bool ConvexPolyedra2D::row_run(RowScan const& scan, QV_real y, QV_real& first,
                               QV_real& last) const
{
  return scan.from_edges ? row_run_from_edges(scan, y, first, last)
                         : row_run_by_points(scan, y, first, last);
}

// The reference scan: candidates from x0 up, the run starts at the first admitted one and ends
// before the first one refused after it.
bool ConvexPolyedra2D::row_run_by_points(RowScan const& scan, QV_real y, QV_real& first,
                                         QV_real& last) const
{
  bool row_started = false;
  for (QV_real x = scan.x0; x < scan.x_end; x += 1) {
    if (is_included(Point2D(x, y))) {
      if (!row_started) first = x;
      last = x;
      row_started = true;
    } else if (row_started) {
      break;  // convexity: the inside points of a row are contiguous
    }
  }
  return row_started;
}

// One row py of a polygon with whole-number vertices within ±row_span_limit, candidates px from
// xa = x0 to xb = x_last. For an edge a→b that is_included treats as slanted (ay ≠ by) with py
// in [low, high]: c = (py − ay)·s and d(px) = (px − ax) − c, as it computes them.
//   Crossing: d < 0 exactly when px − ax < c (a rounded difference keeps the sign of the exact
//     one and is 0 only for equal terms), i.e. when px < t = ax + ⌈c⌉, px − ax being whole.
//   On the edge: |d(px)| < tol(px). From one px to the next, d grows by 1 within 2^-9 and tol
//     moves by less than 1e-7, so d − tol and d + tol both grow: the on-edge points form one
//     span, from the first px with d > −tol to the last with d < tol. tol grows with |px|, so its
//     largest value over the row is at xa or xb; below 0.25 only t − 1 and t can be on the edge
//     (|d| exceeds 0.99 elsewhere).
// A horizontal edge (ay = by, whole numbers) on the row holds its span between ax and bx. The
// point is admitted when it lies on an edge or when the number of crossings is odd.

// The spans of one row admitted so far, clipped to [xa, xb]: at most one per edge on the edges,
// and the odd stretches between the crossing thresholds (at most two of them); and the
// crossing thresholds t of the edges met.
struct ConvexPolyedra2D::RowSpans {
  QV_real xa;
  QV_real xb;
  QV_real lo[3 * MAX_VERTICES];
  QV_real hi[3 * MAX_VERTICES];
  int count = 0;
  QV_real cuts[MAX_VERTICES];
  int crossings = 0;

  // Admits [from, to] clipped to [xa, xb], unless nothing of it is left.
  void admit(QV_real from, QV_real to)
  {
    from = std::max(from, xa);
    to = std::min(to, xb);
    if (from > to) return;
    lo[count] = from;
    hi[count] = to;
    ++count;
  }
};

bool ConvexPolyedra2D::row_run_from_edges(RowScan const& scan, QV_real py, QV_real& first,
                                          QV_real& last) const
{
  RowSpans spans;
  spans.xa = scan.x0;
  spans.xb = scan.x_last;
  if (spans.xb < spans.xa) return false;
  for (int k = 0; k < MAX_VERTICES; ++k)
    edge_on_row(_vertices[k], _vertices[(k + 1) % MAX_VERTICES], py, spans);
  admit_odd_crossings(spans);
  return first_run(spans, first, last);
}

void ConvexPolyedra2D::edge_on_row(Point2D const& a, Point2D const& b, QV_real py,
                                   RowSpans& spans)
{
  const QV_real ax = a.get_abscissa();
  const QV_real ay = a.get_ordinate();
  const QV_real bx = b.get_abscissa();
  const QV_real by = b.get_ordinate();
  if (std::fabs(ay - by) <= HORIZONTAL_EDGE_TOLERANCE) {
    if (std::fabs(py - ay) < ON_HORIZONTAL_EDGE_TOLERANCE)
      spans.admit(std::fmin(ax, bx), std::fmax(ax, bx));
    return;
  }
  const QV_real low = std::fmin(ay, by);
  const QV_real high = std::fmax(ay, by);
  if (!(py >= low && py <= high)) return;
  const QV_real s = (bx - ax) / (by - ay);
  const QV_real t = ax + std::ceil((py - ay) * s);
  on_edge_span(ax, ay, s, py, t, spans);
  // The lower end of an edge does not count, as in is_included.
  if (py != low) spans.cuts[spans.crossings++] = t;
}

void ConvexPolyedra2D::on_edge_span(QV_real ax, QV_real ay, QV_real s, QV_real py, QV_real t,
                                    RowSpans& spans)
{
  const EdgeOffset edge{ax, ay, s, py};
  const QV_real xa = spans.xa;
  const QV_real xb = spans.xb;
  if (edge.tol(std::fabs(xa) > std::fabs(xb) ? xa : xb) < 0.25) {
    const bool before = t - 1 >= xa && t - 1 <= xb && edge.on_edge(t - 1);
    const bool at = t >= xa && t <= xb && edge.on_edge(t);
    if (before || at) spans.admit(before ? t - 1 : t, at ? t : t - 1);
    return;
  }
  QV_real from = 0;
  QV_real to = 0;
  if (on_edge_by_bisection(edge, xa, xb, from, to)) spans.admit(from, to);
}

void ConvexPolyedra2D::admit_odd_crossings(RowSpans& spans)
{
  // Odd crossing counts: before the first threshold when there are an odd number of them, then
  // every other stretch between consecutive thresholds.
  QV_real* cuts = spans.cuts;
  const int crossings = spans.crossings;
  for (int i = 1; i < crossings; ++i)  // insertion sort of at most four thresholds
    for (int j = i; j > 0 && cuts[j] < cuts[j - 1]; --j) std::swap(cuts[j], cuts[j - 1]);
  for (int i = 0; i < crossings; ++i) {
    if ((crossings - i) % 2 == 0) continue;
    spans.admit(i == 0 ? spans.xa : cuts[i - 1], cuts[i] - 1);
  }
}

bool ConvexPolyedra2D::first_run(RowSpans const& spans, QV_real& first, QV_real& last)
{
  if (spans.count == 0) return false;
  // From the lowest admitted x through every span that touches or overlaps the run.
  QV_real from = spans.lo[0];
  for (int i = 1; i < spans.count; ++i) from = std::min(from, spans.lo[i]);
  QV_real to = from - 1;
  for (bool grew = true; grew;) {
    grew = false;
    for (int i = 0; i < spans.count; ++i) {
      if (spans.lo[i] <= to + 1 && spans.hi[i] > to) {
        to = spans.hi[i];
        grew = true;
      }
    }
  }
  // Whole numbers, never −0 (the candidates of the point scan never are).
  first = from + 0.0;
  last = to + 0.0;
  return true;
}

std::ostream& operator<<(std::ostream& os, ConvexPolyedra2D const& polygon)
{
  for (int k = 0; k < polygon._offset; ++k) os << polygon._vertices[k] << std::endl;
  return os;
}
