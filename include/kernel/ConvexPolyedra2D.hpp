#pragma once
// ConvexPolyedra2D: a convex polygon of at most four vertices with its axis-aligned bounding box,
// used to find the grid nodes under a stretch of channel or a splay lobe.
//
// A plain value type: owns its four vertex slots (all (0, 0) at construction; only the first
// `_offset` are meaningful) and its bounding box; borrows nothing. Coordinates are metres in the
// relative frame or node indices in the grid frame, as the caller works.
//
// The vertices are taken in the order given and are expected to follow the boundary (either
// way round) of a convex polygon; nothing verifies either.
//
// Failures (invariant texts, source src/kernel/ConvexPolyedra2D.cpp):
//   - a fifth add_vertex throws "_offset <= 3" (the polygon is unchanged);
//   - can_there_be_integer_coordinates_inside and find_points_with_integer_coordinates_inside on
//     a polygon without exactly four vertices throw "_offset == 4" (the point search has already
//     emptied its vector).

#include <iosfwd>
#include <vector>

#include "Point2D.hpp"

class ConvexPolyedra2D {
public:
  // No vertex; bounding box (0, 0, 0, 0).
  ConvexPolyedra2D();
  // The empty polygon, then add_vertex for each point in order.
  explicit ConvexPolyedra2D(std::vector<Point2D> const& points);
  ConvexPolyedra2D(ConvexPolyedra2D const& other) = default;
  ConvexPolyedra2D& operator=(ConvexPolyedra2D const& other) = default;
  virtual ~ConvexPolyedra2D() = default;

  // Appends a vertex and grows the bounding box to include it (the first vertex sets it).
  void add_vertex(Point2D const& p);
  // Grows the bounding box to include p; no vertex added.
  void update_bounding_box(Point2D const& p);

  QV_real minimum_abscissa() const { return _min_x; }
  QV_real minimum_ordinate() const { return _min_y; }
  QV_real maximum_abscissa() const { return _max_x; }
  QV_real maximum_ordinate() const { return _max_y; }

  // Moves the polygon to another frame: every vertex becomes (v + translate)·dilate component by
  // component, rounded to whole numbers with halves away from zero; the box corners become
  // (corner + translate)·dilate without rounding and without swapping (a negative dilation leaves
  // a box whose minimum exceeds its maximum). The box is then the transformed box of the
  // vertices as they were, not the box of the rounded vertices.
  void transform(Point2D const& translate, Point2D const& dilate);

  // Whether p lies inside the polygon or on its boundary (within the edge tolerances below);
  // false for a polygon without vertices.
  bool is_included(Point2D const& p) const;

  // Whether the bounding box can hold a whole-number point: some whole k with
  // min < k <= max + QV_EPSILON along x, and likewise along y. Requires four vertices.
  bool can_there_be_integer_coordinates_inside() const;

  // Empties points, then appends every whole-number point inside the polygon (is_included), row
  // by row from the lowest y, each row from the lowest x. Requires four vertices. A bounding box
  // reaching beyond ±QV_MAX_INT_VALUE (undefined or infinite coordinates) yields no point: such a
  // scan would never end, and no node index lies out there.
  //
  // The candidates are the whole x and y with floor(min − 1e-6) ≤ x, y < max + 1e-6 (the box's
  // own, not the vertices'); in each row the points kept are the first run of consecutive
  // candidates that is_included admits (for a convex polygon, all of that row's).
  void find_points_with_integer_coordinates_inside(std::vector<Point2D>& points) const;

  // The same points, one run per row: visit(y, first, last) for every row that holds points, from
  // the lowest y, the row's points being (first, y), (first + 1, y), ..., (last, y), whole numbers
  // (never −0). Requires four vertices ("_offset == 4", thrown before any visit).
  //
  // A polygon as rel2Grid leaves one, its vertices whole numbers within ±row_span_limit and its
  // box too, has each row's run worked out from its four edges (a few operations per edge and
  // row, whatever the row's length): the inclusion test's answer along a row is the union of the
  // spans where a point lies on an edge (within the test's tolerances) and the spans where the
  // crossing count is odd, each edge's crossing holding for every x below a threshold. Any other
  // polygon, and every polygon where the compiler may fuse a multiply and an add, is scanned
  // point by point with is_included. Both give exactly the same points.
  template <class Visit>
  void visit_integer_runs(Visit&& visit) const;

  // Largest magnitude of a vertex or box coordinate for which runs are worked out from the edges:
  // below it every edge offset is exact to 2^-10 and the tolerance of is_included changes by less
  // than 1e-7 from one whole x to the next, so that each on-edge set is one span.
  static constexpr QV_real row_span_limit = 1048576.0;  // 2^20

  // Tolerances of the inclusion test (grid-frame units):
  // an edge whose ends differ in y by no more than this is horizontal;
  static constexpr QV_real HORIZONTAL_EDGE_TOLERANCE = 5e-08;
  // a point this close in y to a horizontal edge lies on its line;
  static constexpr QV_real ON_HORIZONTAL_EDGE_TOLERANCE = 5e-07;
  // relative factor of the tolerance on the horizontal offset from a slanted edge, so that the
  // rounded vertices of a rasterised polygon still hold the nodes on its boundary.
  static constexpr QV_real ON_EDGE_RELATIVE_TOLERANCE = 5e-08;

private:
  static constexpr int MAX_VERTICES = 4;

  // The candidate rows and columns of the point search (x_end, y_end excluded: the box's maximum
  // + 1e-6), whether the runs are worked out from the edges, and the last candidate column.
  struct RowScan {
    QV_real x0;
    QV_real x_end;
    QV_real y0;
    QV_real y_end;
    bool from_edges;
    QV_real x_last;
  };
  // Fills scan; false when the search yields no point at all (no whole-number point possible in
  // the box, or a box beyond ±QV_MAX_INT_VALUE). "_offset == 4".
  bool prepare_row_scan(RowScan& scan) const;
  // The run of row y: first and last x; false for a row without point.
  bool row_run(RowScan const& scan, QV_real y, QV_real& first, QV_real& last) const;
  // The run of row y from its edges, and point by point.
  bool row_run_from_edges(RowScan const& scan, QV_real y, QV_real& first, QV_real& last) const;
  bool row_run_by_points(RowScan const& scan, QV_real y, QV_real& first, QV_real& last) const;
  // The steps of row_run_from_edges, on the row's spans and crossing thresholds so far (defined
  // and called in ConvexPolyedra2D.cpp alone, inline: a row runs them once per edge, and the
  // channel's deposits ask for rows by the million in a run):
  struct RowSpans;
  // what edge a→b holds on row py: a horizontal edge on the row its span; a slanted edge whose
  // y range holds py its on-edge span and, unless py is its lower end, its crossing threshold;
  static inline void edge_on_row(Point2D const& a, Point2D const& b, QV_real py,
                                 RowSpans& spans);
  // the on-edge span of a slanted edge from (ax, ay) of inverse slope s, t its threshold (near
  // t when the tolerance is below a quarter, else by bisection);
  static inline void on_edge_span(QV_real ax, QV_real ay, QV_real s, QV_real py, QV_real t,
                                  RowSpans& spans);
  // the stretches where the crossing count is odd, from the sorted thresholds;
  static inline void admit_odd_crossings(RowSpans& spans);
  // the first run: from the lowest admitted x through every span touching it; false when no
  // span was admitted.
  static inline bool first_run(RowSpans const& spans, QV_real& first, QV_real& last);

  int _offset;  // number of vertices set (0 to 4), also the index of the next one
  QV_real _min_x;
  QV_real _min_y;
  QV_real _max_x;
  QV_real _max_y;
  Point2D _vertices[MAX_VERTICES];

  friend std::ostream& operator<<(std::ostream& os, ConvexPolyedra2D const& polygon);
};

template <class Visit>
void ConvexPolyedra2D::visit_integer_runs(Visit&& visit) const
{
  RowScan scan{};
  if (!prepare_row_scan(scan)) return;
  for (QV_real y = scan.y0; y < scan.y_end; y += 1) {
    QV_real first = 0;
    QV_real last = 0;
    if (row_run(scan, y, first, last)) visit(y, first, last);
  }
}

// For each of the set vertices: its text (x, a blank, y), a line end and a flush. Nothing for an
// empty polygon.
std::ostream& operator<<(std::ostream& os, ConvexPolyedra2D const& polygon);
