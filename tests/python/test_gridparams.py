# The grid geometry GridParams: constructors and resets with their overloads, location and
# rotation, the frame conversions of points (hand-computed at rotations 0, 30 and 90 degrees),
# the on-grid tests, and the location handle that outlives its grid.
import math

import pytest

import _tarvo
import tarvo
from tarvo import GridParams, Point2D

# cos and sin of 30 and 90 degrees with the eight-digit pi 3.14159265: with d = pi/6 - 0.523598775
# = 5.982989e-10, to first order (the next term is below 1e-18):
COS30 = 0.86602540408359  # cos(pi/6) + d·sin(pi/6) = 0.86602540378444 + 2.9914943e-10
SIN30 = 0.49999999948186  # sin(pi/6) - d·cos(pi/6) = 0.5 - 5.1814201e-10
COS90 = 1.7948967e-09     # sin(pi/2 - 90·3.14159265/180) = 1.7948966e-09 + 1.4e-16 (rounding)

PROTOTYPES = {
    "new_GridParams": [
        "GridParams::GridParams()",
        "GridParams::GridParams(QV_real const &,QV_real const &,QV_int const &,QV_int const &,"
        "QV_real const &,QV_real const &)",
        "GridParams::GridParams(QV_real const &,QV_real const &,QV_real const &,QV_int const &,"
        "QV_int const &,QV_int const &,QV_real const &,QV_real const &,QV_real const &)",
        "GridParams::GridParams(GridParams const &)"],
    "GridParams_reset": [
        "GridParams::reset(GridParams const &)",
        "GridParams::reset(QV_real const &,QV_real const &,QV_int const &,QV_int const &,"
        "QV_real const &,QV_real const &)",
        "GridParams::reset(QV_real const &,QV_real const &,QV_real const &,QV_int const &,"
        "QV_int const &,QV_int const &,QV_real const &,QV_real const &,QV_real const &)"],
    "GridParams_setLocation": [
        "GridParams::setLocation(QV_real const &,QV_real const &,QV_real const &)",
        "GridParams::setLocation(Point3D const &)",
        "GridParams::setLocation(Point2D const &)"],
    "GridParams_rel2Geo": ["GridParams::rel2Geo(Point2D &) const",
                           "GridParams::rel2Geo(Point3D &) const"],
    "GridParams_geo2Rel": ["GridParams::geo2Rel(Point2D &) const",
                           "GridParams::geo2Rel(Point3D &) const"],
    "GridParams_rel2Grid": ["GridParams::rel2Grid(Point2D &,bool) const",
                            "GridParams::rel2Grid(ConvexPolyedra2D &) const"],
    "GridParams_grid2Rel": ["GridParams::grid2Rel(Point2D &) const",
                            "GridParams::grid2Rel(QV_int const &,QV_int const &) const",
                            "GridParams::grid2Rel(ConvexPolyedra2D &) const"],
}


def overload_message(entry):
    return ("Wrong number or type of arguments for overloaded function '%s'.\n"
            "  Possible C/C++ prototypes are:\n" % entry
            + "".join("    %s\n" % prototype for prototype in PROTOTYPES[entry]))


def xy(point):
    return (point.get_abscissa(), point.get_ordinate())


def geometry(grid):
    return (grid.getDx(), grid.getDy(), grid.getDz(), grid.getNx(), grid.getNy(), grid.getNz(),
            grid.getOx(), grid.getOy(), grid.getOz())


def location(grid):
    """The location (x, y, z): with the rotation set aside, rel2Geo of (0, 0) is (x, y)."""
    turned = GridParams(grid)
    turned.setRotation(0)
    return xy(turned.rel2Geo(Point2D(0, 0))) + (grid.getZLoc(),)


class TestGridParams:
    @pytest.mark.parametrize("args, expected, is3d", [
        ((), (1.0, 1.0, 1e30, 2, 2, 1, 0.0, 0.0, 0.0), False),
        ((10, 20, 5, 4), (10.0, 20.0, 1e30, 5, 4, 1, 0.0, 0.0, 0.0), False),
        # six ints fit the 2D form first: the last two are the origin
        ((1, 1, 1, 10, 10, 1), (1.0, 1.0, 1e30, 1, 10, 1, 10.0, 1.0, 0.0), False),
        ((1.0, 1.0, 1.0, 10, 10, 1), (1.0, 1.0, 1.0, 10, 10, 1, 0.0, 0.0, 0.0), False),
        ((1.0, 1.0, 2.0, 3, 3, 3), (1.0, 1.0, 2.0, 3, 3, 3, 0.0, 0.0, 0.0), True),
        ((1.0, 2.0, 3.0, 4, 5, 6, 7, 8, 9), (1.0, 2.0, 3.0, 4, 5, 6, 7.0, 8.0, 9.0), True),
        ((True, 2.5, 3, True, -1.5), (1.0, 2.5, 1e30, 3, 1, 1, -1.5, 0.0, 0.0), False),
        # the lags are not checked (the counts are: test_node_counts_below_one_are_refused)
        ((0.0, -1.0, 3, 1), (0.0, -1.0, 1e30, 3, 1, 1, 0.0, 0.0, 0.0), False),
    ], ids=["default", "2D", "six ints", "3D with nz 1", "3D", "3D all", "bools",
            "unchecked lags"])
    def test_constructor_forms(self, args, expected, is3d):
        grid = GridParams(*args)
        assert geometry(grid) == expected
        assert grid.is3D() is is3d
        assert location(grid) == (0.0, 0.0, 0.0) and grid.getRotation() == 0.0
        assert grid.thisown

    # Regression: counts below 1 were taken as they came (GridParams(0.0, -1.0, -3, 0) had -3 x 0
    # nodes); then refused with the kernel's invariant text. Now a ValueError in the caller's
    # terms, each bad count named with its value, the geometry of a reset kept.
    @pytest.mark.parametrize("call, counts", [
        (lambda g: GridParams(1.0, 1.0, -5, 3), [("nx", -5, "x")]),
        (lambda g: GridParams(0.0, -1.0, -3, 0), [("nx", -3, "x"), ("ny", 0, "y")]),
        (lambda g: GridParams(True, 2.5, 3, False), [("ny", 0, "y")]),
        (lambda g: GridParams(1.0, 1.0, 1.0, 2, 2, 0), [("nz", 0, "z")]),
        (lambda g: g.reset(1.0, 1.0, 0, 2), [("nx", 0, "x")]),
        (lambda g: g.reset(1.0, 1.0, 1.0, 2, -2, 3), [("ny", -2, "y")]),
        (lambda g: GridParams(1.0, 1.0, -2 ** 31, 1), [("nx", -2147483648, "x")]),
    ], ids=["negative nx", "negative nx, zero ny", "bool ny", "zero nz", "2D reset", "3D reset",
            "lowest int"])
    def test_node_counts_below_one_are_refused(self, call, counts):
        grid = GridParams(4.0, 4.0, 3, 3)
        with pytest.raises(ValueError) as raised:
            call(grid)
        assert str(raised.value) == "; ".join(
            "%s = %d: the number of nodes along %s must be at least 1" % count
            for count in counts)
        assert geometry(grid) == (4.0, 4.0, 1e30, 3, 3, 1, 0.0, 0.0, 0.0)

    # Regression: NaN or infinite lags and origins were taken, and a grid file written from them
    # did not read back; the location and rotation likewise. Then refused with the kernel's
    # invariant text; now a ValueError in the caller's terms, as for the node counts; the geometry
    # kept.
    @pytest.mark.parametrize("call, message", [
        (lambda g: GridParams(math.nan, 1.0, 3, 3),
         "dx = nan: the node spacing along x must be a finite number (m)"),
        (lambda g: g.reset(1.0, 1.0, 3, 3, math.inf, 0.0),
         "ox = inf: the x of node (0, 0) in the grid's own frame must be a finite number (m)"),
        (lambda g: g.reset(1.0, 1.0, -math.inf, 3, 3, 2),
         "dz = -inf: the node spacing along z must be a finite number (m)"),
        (lambda g: g.setLocation(0.0, math.nan),
         "y = nan: the geographic y of the grid's location must be a finite number (m)"),
        (lambda g: g.setLocation(0.0, 0.0, -math.inf),
         "z = -inf: the elevation of the grid's location must be a finite number (m)"),
        (lambda g: g.setLocation(Point2D(math.inf, 0.0)),
         "location's x = inf: the geographic x of the grid's location must be a finite number "
         "(m)"),
        (lambda g: g.setRotation(math.nan),
         "rot = nan: the counter-clockwise rotation of the grid's axes must be a finite number "
         "(degrees)"),
    ], ids=["NaN lag", "infinite origin", "infinite dz", "NaN location", "infinite elevation",
            "infinite 2D location", "NaN rotation"])
    def test_geometry_that_is_no_number_is_refused(self, call, message):
        grid = GridParams(4.0, 4.0, 3, 3)
        with pytest.raises(ValueError) as raised:
            call(grid)
        assert str(raised.value) == message
        assert geometry(grid) == (4.0, 4.0, 1e30, 3, 3, 1, 0.0, 0.0, 0.0)
        assert location(grid) == (0.0, 0.0, 0.0) and grid.getRotation() == 0.0

    @pytest.mark.parametrize("args, length, width, height, nodes", [
        ((), 1.0, 1.0, 1e30, 4),
        ((10, 20, 5, 4), 40.0, 60.0, 1e30, 20),
        ((1.0, 1.0, 2.0, 3, 3, 3), 2.0, 2.0, 4.0, 27),
        ((1.0, 1.0, 2.0, 3, 3, 1), 2.0, 2.0, 1e30, 9),
        ((1.0, 1.0, 1.0, 100000, 100000, 100000), 99999.0, 99999.0, 99999.0, 10 ** 15),
    ], ids=["default", "2D", "3D", "one layer", "1e15 nodes"])
    def test_sizes(self, args, length, width, height, nodes):
        grid = GridParams(*args)
        assert (grid.getLength(), grid.getWidth(), grid.getHeight()) == (length, width, height)
        assert grid.getNbNodes() == nodes and type(grid.getNbNodes()) is int

    @pytest.mark.parametrize("args", [(10.0, 10.0, 5.5, 3), (None,), ("grid",), (Point2D(),),
                                      (1.0, 1.0, 2, 2, "0")],
                             ids=["float count", "None", "str", "point", "str origin"])
    def test_constructor_without_matching_form(self, args):
        with pytest.raises(TypeError) as raised:
            GridParams(*args)
        assert str(raised.value) == overload_message("new_GridParams")

    def test_constructor_with_too_many_arguments(self):
        with pytest.raises(TypeError) as raised:
            GridParams(*range(10))
        assert str(raised.value) == ("new_GridParams expected at most 9 arguments, got 10\n"
                                     "Additional information:\n"
                                     + overload_message("new_GridParams"))

    def test_copies_and_resets(self):
        placed = GridParams(2.0, 3.0, 4, 5, 1.0, 1.0)
        placed.setLocation(100, 200, 10)
        placed.setRotation(30)
        copy = GridParams(placed)
        assert geometry(copy) == geometry(placed) and location(copy) == (100.0, 200.0, 10.0)
        assert copy.getRotation() == 30.0 and copy.isCompatibleWith(placed, True)
        # the 2D and 3D resets keep location and rotation
        assert copy.reset(1.0, 1.0, 2, 2) is None
        assert geometry(copy) == (1.0, 1.0, 1e30, 2, 2, 1, 0.0, 0.0, 0.0)
        assert location(copy) == (100.0, 200.0, 10.0) and copy.getRotation() == 30.0
        copy.reset(1.0, 1.0, 2.0, 3, 3, 3, 0.5)
        assert geometry(copy) == (1.0, 1.0, 2.0, 3, 3, 3, 0.5, 0.0, 0.0)
        assert copy.getRotation() == 30.0
        # the copy form takes everything of the other grid
        copy.reset(GridParams())
        assert geometry(copy) == geometry(GridParams())
        assert location(copy) == (0.0, 0.0, 0.0) and copy.getRotation() == 0.0
        # a grid of values lends its geometry
        copy.reset(tarvo.GridReal(placed))
        assert copy.isCompatibleWith(placed, True)

    @pytest.mark.parametrize("args", [(), ("a",), (None,), (1.0, 1.0, 2.5, 2)],
                             ids=["none", "str", "None", "float count"])
    def test_reset_without_matching_form(self, args):
        grid = GridParams(4.0, 4.0, 3, 3)
        with pytest.raises(TypeError) as raised:
            grid.reset(*args)
        assert str(raised.value) == overload_message("GridParams_reset")
        assert geometry(grid) == (4.0, 4.0, 1e30, 3, 3, 1, 0.0, 0.0, 0.0)
        with pytest.raises(TypeError) as raised:
            grid.reset(*range(10))
        assert str(raised.value) == ("GridParams_reset expected at most 10 arguments, got 11\n"
                                     "Additional information:\n"
                                     + overload_message("GridParams_reset"))

    def test_location(self):
        grid = GridParams()
        assert grid.setLocation(1, 2) is None
        assert location(grid) == (1.0, 2.0, 0.0)
        grid.setLocation(Point2D(5, 6))
        assert location(grid) == (5.0, 6.0, 0.0)
        grid.setLocation(1, 2, 3)
        assert grid.getZLoc() == 3.0
        grid.setLocation(Point2D(5, 6))  # keeps z
        assert location(grid) == (5.0, 6.0, 3.0)
        other = GridParams()
        other.setLocation(grid.getLocation())  # a Point3D handle
        assert location(other) == (5.0, 6.0, 3.0)

    def test_location_handle_follows_the_grid(self):
        grid = GridParams()
        handle = grid.getLocation()
        assert repr(handle).startswith("<Swig Object of type 'Point3D *' at ")
        assert not isinstance(handle, Point2D)
        grid.setLocation(1, 2, 3)
        other = GridParams()
        other.setLocation(handle)
        assert location(other) == (1.0, 2.0, 3.0)
        # converting the handle moves the grid's own location: z gets the location's z added
        shifted = GridParams()
        shifted.setLocation(10, 20, 30)
        returned = shifted.rel2Geo(handle)
        assert location(grid) == (11.0, 22.0, 33.0)
        assert int(returned) == int(handle)
        shifted.geo2Rel(handle)
        assert location(grid) == (1.0, 2.0, 3.0)

    def test_location_handle_of_a_released_grid_is_refused(self):
        grid = GridParams()
        handle = grid.getLocation()
        del grid
        with pytest.raises(ValueError) as raised:
            GridParams().setLocation(handle)
        assert str(raised.value) == ("invalid null reference in method 'GridParams_setLocation', "
                                     "argument 2 of type 'Point3D const &'")
        with pytest.raises(ValueError):
            GridParams().rel2Geo(handle)
        assert int(handle) == 0

    def test_location_handle_goes_nowhere_else(self):
        handle = GridParams().getLocation()
        for call in (lambda: GridParams(handle), lambda: tarvo.sqnorm(handle),
                     lambda: GridParams().isCompatibleWith(handle)):
            with pytest.raises(TypeError):
                call()

    @pytest.mark.parametrize("entry, args", [
        ("GridParams_setLocation", ()), ("GridParams_setLocation", ("a",)),
        ("GridParams_setLocation", (None,)), ("GridParams_setLocation", (1.0,)),
        ("GridParams_rel2Geo", (None,)), ("GridParams_rel2Geo", ((1.0, 2.0),)),
        ("GridParams_geo2Rel", (GridParams(),)),
        ("GridParams_rel2Grid", (3,)), ("GridParams_rel2Grid", (Point2D(), 1)),
        ("GridParams_grid2Rel", (None,)), ("GridParams_grid2Rel", (1.5, 2)),
        ("GridParams_grid2Rel", (2 ** 31, 0)),
    ])
    def test_overloads_without_matching_form(self, entry, args):
        with pytest.raises(TypeError) as raised:
            getattr(_tarvo, entry)(GridParams(), *args)
        assert str(raised.value) == overload_message(entry)

    def test_overloads_take_no_keywords(self):
        with pytest.raises(TypeError):
            _tarvo.GridParams_rel2Grid(GridParams(), point=Point2D())
        with pytest.raises(TypeError):
            GridParams().setLocation(x=1.0, y=2.0)

    def test_rotation(self):
        grid = GridParams()
        assert grid.setRotation(rot=30) is None
        assert grid.getRotation() == 30.0
        grid.setRotation(-400.5)  # any value, stored as given
        assert grid.getRotation() == -400.5

    # --- frame conversions (hand-computed) -------------------------------------------------------

    @pytest.mark.parametrize("rotation, relative, geographic", [
        (0, (3, 4), (103.0, 204.0)),
        (30, (2, 0), (100 + 2 * COS30, 200 + 2 * SIN30)),           # (101.732050808, 200.999999999)
        (30, (4, 2), (100 + 4 * COS30 - 2 * SIN30, 200 + 4 * SIN30 + 2 * COS30)),
        (90, (1, 0), (100 + COS90, 201.0)),                          # (100.0000000018, 201)
        # (96.0000000054, 203.0000000072)
        (90, (3, 4), (100 + 3 * COS90 - 4, 200 + 3 + 4 * COS90)),
    ], ids=["0", "30 on x", "30", "90 on x", "90"])
    def test_relative_and_geographic(self, rotation, relative, geographic):
        grid = GridParams(10.0, 10.0, 5, 5)
        grid.setLocation(100, 200)
        grid.setRotation(rotation)
        point = Point2D(*relative)
        returned = grid.rel2Geo(point)
        assert xy(point) == pytest.approx(geographic, abs=1e-12)
        assert not returned.thisown and xy(returned) == xy(point)
        grid.geo2Rel(point)
        assert xy(point) == pytest.approx(relative, abs=1e-12)

    def test_rotation_90_is_not_exactly_a_quarter_turn(self):
        grid = GridParams()
        grid.setRotation(90)
        point = grid.rel2Geo(Point2D(1, 0))
        assert point.get_abscissa() == pytest.approx(COS90, rel=1e-7)
        assert point.get_abscissa() != 0 and point.get_ordinate() == 1.0

    @pytest.mark.parametrize("rotation, geographic, rounded, grid_point", [
        (0, (130, 215), True, (3.0, 2.0)),            # (30/10, 15/10): 1.5 rounds up
        (0, (130, 215), False, (3.0, 1.5)),
        (0, (70, 185), True, (-3.0, -2.0)),           # -1.5 rounds away from zero
        # relative (40, 20) turned by 30 degrees: grid (4, 2)
        (30, (100 + 40 * COS30 - 20 * SIN30, 200 + 40 * SIN30 + 20 * COS30), False, (4.0, 2.0)),
        # relative (20, 30) turned by 90 degrees: (100 - 30 + 20c, 200 + 20 + 30c)
        (90, (70 + 20 * COS90, 220 + 30 * COS90), False, (2.0, 3.0)),
        (90, (70, 220), True, (2.0, 3.0)),
    ], ids=["0 rounded", "0", "0 negative", "30", "90", "90 rounded"])
    def test_geographic_to_grid(self, rotation, geographic, rounded, grid_point):
        grid = GridParams(10.0, 10.0, 5, 5)
        grid.setLocation(100, 200)
        grid.setRotation(rotation)
        point = Point2D(*geographic)
        returned = grid.geo2Grid(point, rounded)
        assert xy(point) == pytest.approx(grid_point, abs=1e-9)
        assert xy(returned) == xy(point) and not returned.thisown and point.thisown
        assert grid.geo2Grid(point=Point2D(*geographic)) is not None  # round defaults to True

    def test_relative_and_grid(self):
        grid = GridParams(10.0, 10.0, 5, 4, 5.0, 5.0)
        point = Point2D(30, 14.999)
        grid.rel2Grid(point)                   # (25/10, 9.999/10) = (2.5, 0.9999) rounded
        assert xy(point) == (3.0, 1.0)
        assert xy(grid.rel2Grid(Point2D(30, 14.999), False)) == pytest.approx((2.5, 0.9999))
        assert xy(grid.grid2Rel(point)) == (35.0, 15.0)  # 5 + 3·10, 5 + 1·10
        node = grid.grid2Rel(2, 3)
        assert xy(node) == (25.0, 35.0) and node.thisown
        grid.setLocation(100, 200)
        assert xy(grid.grid2Geo(2, 3)) == (125.0, 235.0)
        assert xy(grid.grid2Geo(iy=3, ix=2)) == (125.0, 235.0)
        grid.setRotation(90)                   # relative (25, 35) turned: (100 - 35, 200 + 25)
        assert xy(grid.grid2Geo(2, 3)) == pytest.approx((65.0, 225.0), abs=1e-6)

    def test_zero_lag_gives_infinities(self):
        grid = GridParams(0.0, 10.0, 5, 5)
        point = grid.rel2Grid(Point2D(1, 0), False)
        assert point.get_abscissa() == math.inf and point.get_ordinate() == 0.0
        assert math.isnan(grid.rel2Grid(Point2D(0, 0), False).get_abscissa())

    @pytest.mark.parametrize("point, on_grid, nearest", [
        ((4, 3), True, True), ((-0.0, 0), True, True), ((4.01, 0), False, True),
        ((4.5, 3.5), False, True), ((-0.5, -0.5), False, True), ((4.51, 0), False, False),
        ((0, -0.51), False, False), ((math.nan, 1), False, False),
    ])
    def test_on_grid(self, point, on_grid, nearest):
        grid = GridParams(10.0, 10.0, 5, 4)
        assert grid.is_on_grid(Point2D(*point)) is on_grid
        assert grid.is_on_grid_nearest(point=Point2D(*point)) is nearest

    def test_apexes(self):
        grid = GridParams(10.0, 20.0, 5, 4)
        p1, p2, p3, p4 = Point2D(9, 9), Point2D(), Point2D(), Point2D()
        assert grid.getApexRel(p1, p2, p3, p4) is None
        assert [xy(p) for p in (p1, p2, p3, p4)] == [(-5.0, -10.0), (-5.0, 70.0), (45.0, 70.0),
                                                     (45.0, -10.0)]

    def test_compatibility(self):
        grid = GridParams(1.0, 2.0, 3, 4)
        moved = GridParams(grid)
        moved.setLocation(1, 0)
        assert grid.isCompatibleWith(moved) and not grid.isCompatibleWith(moved, True)
        assert not grid.isCompatibleWith(grid=GridParams(1.0 + 1e-12, 2.0, 3, 4))
        turned = GridParams(grid)
        turned.setRotation(1e-9)
        assert grid.isCompatibleWith(turned) and not grid.isCompatibleWith(turned, check_geo=True)
        assert grid.isCompatibleWith(tarvo.GridReal(1.0, 2.0, 3, 4, 0.0, 0.0, 5.0))
        assert grid.isCompatibleWith(tarvo.Topo(grid), True)

    def test_origin_is_a_new_point(self):
        grid = GridParams(1.0, 1.0, 2, 2, 3.0, 4.0)
        origin = grid.getOrigin()
        assert xy(origin) == (3.0, 4.0) and origin.thisown
        origin.set_abscissa(0)
        assert grid.getOx() == 3.0

    def test_constructor_takes_the_geometry_of_a_grid_of_values(self):
        values = tarvo.Topo(2.0, 3.0, 4, 5, 1.0, 1.0, 7.0)
        values.setRotation(15)
        grid = GridParams(values)
        assert type(grid) is GridParams and grid.isCompatibleWith(values, True)

    @pytest.mark.parametrize("call, error, text", [
        (lambda g: g.geo2Grid(Point2D(), 1), TypeError,
         "in method 'GridParams_geo2Grid', argument 3 of type 'bool'"),
        (lambda g: g.geo2Grid(None), ValueError,
         "invalid null reference in method 'GridParams_geo2Grid', argument 2 of type 'Point2D &'"),
        (lambda g: g.grid2Geo(1.5, 2), TypeError,
         "in method 'GridParams_grid2Geo', argument 2 of type 'QV_int'"),
        (lambda g: g.grid2Geo(2 ** 31, 2), OverflowError,
         "in method 'GridParams_grid2Geo', argument 2 of type 'QV_int'"),
        (lambda g: g.grid2Geo(0, -2 ** 31 - 1), OverflowError,
         "in method 'GridParams_grid2Geo', argument 3 of type 'QV_int'"),
        (lambda g: g.setRotation("30"), TypeError,
         "in method 'GridParams_setRotation', argument 2 of type 'QV_real'"),
        (lambda g: g.getApexRel(None, Point2D(), Point2D(), Point2D()), ValueError,
         "invalid null reference in method 'GridParams_getApexRel', argument 2 of type "
         "'Point2D &'"),
        (lambda g: g.getApexRel(Point2D(), Point2D(), Point2D(), 4), TypeError,
         "in method 'GridParams_getApexRel', argument 5 of type 'Point2D &'"),
        (lambda g: g.isCompatibleWith(None), ValueError,
         "invalid null reference in method 'GridParams_isCompatibleWith', argument 2 of type "
         "'GridParams const &'"),
        (lambda g: g.isCompatibleWith(g, 0), TypeError,
         "in method 'GridParams_isCompatibleWith', argument 3 of type 'bool'"),
        (lambda g: g.is_on_grid(Point2D(), Point2D()), TypeError, None),
    ], ids=["round 1", "None point", "float index", "index too large", "index too small",
            "str rotation", "None apex", "number apex", "None grid", "check_geo 0",
            "surplus argument"])
    def test_refused_arguments(self, call, error, text):
        grid = GridParams()
        with pytest.raises(error) as raised:
            call(grid)
        assert type(raised.value) is error
        if text is not None:
            assert str(raised.value) == text

    @pytest.mark.parametrize("receiver", [None, Point2D(), 1.0])
    def test_receiver_must_be_a_grid(self, receiver):
        with pytest.raises(TypeError) as raised:
            _tarvo.GridParams_getDx(receiver)
        assert str(raised.value) == ("in method 'GridParams_getDx', argument 1 of type "
                                     "'GridParams const *'")
        with pytest.raises(TypeError) as raised:
            _tarvo.GridParams_setRotation(receiver, 1.0)
        assert str(raised.value) == ("in method 'GridParams_setRotation', argument 1 of type "
                                     "'GridParams *'")

    def test_release_entry(self):
        assert _tarvo.delete_GridParams(None) is None
        grid = GridParams()
        _tarvo.delete_GridParams(grid)
        assert not grid.thisown
        with pytest.raises(TypeError):
            grid.getDx()
