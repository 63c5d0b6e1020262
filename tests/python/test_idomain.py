# The domain's query interface iDomain as Python sees it: the read-outs of a fresh, flat and empty
# domain worked out by hand, argument conversions and their texts, results filled in place, the
# refusals of the domain (traced, never raised), huge requests ending at once, the T2Q export and
# its round trip through GridReal, the deposit-list handles, and the read-outs after a run.
import math
import os
import re
import subprocess
import sys
import textwrap

import pytest

from conftest import LIMIT_ADDRESS_SPACE, skip_under_address_sanitizer

import _tarvo
import tarvo
from tarvo import GridParams, GridReal, Point2D, Tarvo, Topo, VectorDouble, VectorUChar, VectorUInt

U = 1e30           # an open bound, an undefined real
NO_COUNT = 2147483647
NX, NY, MESH = 24, 20, 10.0
ERROR = "##  ERROR  ## : "
WARNING = "#  WARNING  # : "

# The entries of iDomain in the order of the method table.
METHODS = [
    "getSlope", "getSlopeAlongX", "getSlopeAlongY", "getZrefGeo", "getRotGridGeo",
    "getRotFlowGeo", "getOriginGeo", "getErodMax", "getOldestAge", "getZMaxGeo", "getZMinGeo",
    "getZMaxRel", "getZMinRel", "getMeshX", "getMeshY", "getNbNodeX", "getNbNodeY", "getGrid",
    "getMinTopo", "getMaxTopo", "getMeanTopo", "getProportionFull", "getProportion",
    "getGeoPointFromGrid", "getGeoPointFromRel", "getRelPointFromGeo", "getRelPointFromGrid",
    "getGridPointFromRel", "getGridPointFromGeo", "isValid", "getDeposits", "getIrregular",
    "getRegularPile", "getRegular", "getRegularFacies", "getRegularGrain", "getRegularAge",
    "getTopo", "saveT2Q",
]
ENTRIES = ["delete_iDomain"] + ["iDomain_" + m for m in METHODS] + ["iDomain_swigregister"]


def traced(level_prefix, text):
    return level_prefix + text + "\n "


def step_refused(step):
    return "cell height " + step + " m is not a finite length above 0"


# The reason of a read-out over the domain's own range before any launch.
NOT_LAUNCHED = ("no simulation launched yet: every pile is empty, no range of elevations to "
                "sample: the lowest bottom (0 m) is not below the highest top (0 m); give both "
                "bounds")


def xy(point):
    return (point.get_abscissa(), point.get_ordinate())


@pytest.fixture
def simulation(capsys):
    made = Tarvo(NX, NY, MESH)
    capsys.readouterr()
    return made


@pytest.fixture
def domain(simulation):
    return simulation.getDomain()


class TestIDomain:
    def test_entries_in_method_table_order(self):
        published = [name for name in vars(_tarvo)
                     if name.startswith("iDomain_") or name == "delete_iDomain"]
        assert published == ENTRIES

    def test_python_cannot_make_one(self):
        with pytest.raises(AttributeError) as raised:
            tarvo.iDomain()
        assert str(raised.value) == "No constructor defined"
        assert not hasattr(_tarvo, "new_iDomain") and not hasattr(_tarvo, "iDomain_swiginit")

    # --- the fresh domain --------------------------------------------------------------------

    def test_scalar_read_outs_of_a_fresh_domain(self, domain):
        # Defaults of a fluvial simulation: slope 0.001 along the grid's x axis (relative flow
        # direction 0), so 0.001·cos 0 along x and 0.001·sin 0 along y; the absolute flow
        # direction 90 − 0 − 0 = 90 degrees; grid at (0, 0, 0) unrotated; no deposit anywhere,
        # so every top and bottom is the reference elevation 0.
        expected = [
            ("getSlope", 0.001, float), ("getSlopeAlongX", 0.001, float),
            ("getSlopeAlongY", 0.0, float), ("getZrefGeo", 0.0, float),
            ("getRotGridGeo", 0.0, float), ("getRotFlowGeo", 90.0, float),
            ("getErodMax", tarvo.DEF_EROD_COEF, float), ("getOldestAge", 0, int),
            ("getZMaxGeo", 0.0, float), ("getZMinGeo", 0.0, float), ("getZMaxRel", 0.0, float),
            ("getZMinRel", 0.0, float), ("getMeshX", MESH, float), ("getMeshY", MESH, float),
            ("getNbNodeX", NX, int), ("getNbNodeY", NY, int),
        ]
        for name, value, kind in expected:
            got = getattr(domain, name)()
            assert type(got) is kind, name
            assert got == pytest.approx(value, abs=1e-15), name

    def test_surfaces_of_a_fresh_domain(self, domain):
        for name in ("getMinTopo", "getMaxTopo", "getMeanTopo"):
            method = getattr(domain, name)
            assert method() == method(True) == method(with_water_depth=True) == 0.0, name
            assert method(False) == 0.0, name
        with pytest.raises(TypeError) as raised:
            domain.getMinTopo(with_water_depth=1)
        assert str(raised.value) == "in method 'iDomain_getMinTopo', argument 2 of type 'bool'"

    def test_geometry_copies(self, domain):
        origin = domain.getOriginGeo()
        assert isinstance(origin, Point2D) and origin.thisown and xy(origin) == (0.0, 0.0)
        grid = domain.getGrid()
        assert type(grid) is GridParams and grid.thisown
        assert (grid.getDx(), grid.getDy(), grid.getNx(), grid.getNy(), grid.getNz(),
                grid.getZLoc(), grid.getRotation()) == (MESH, MESH, NX, NY, 1, 0.0, 0.0)
        # copies: changing them leaves the domain alone
        grid.setRotation(30.0)
        origin.reset(5.0, 5.0)
        assert domain.getRotGridGeo() == 0.0 and xy(domain.getOriginGeo()) == (0.0, 0.0)

    @pytest.mark.parametrize("method, argument, expected", [
        # node (ix, iy) lies at (ix·10, iy·10) m in both frames (no offset, no rotation); any
        # index is taken and extrapolates the grid
        ("getGeoPointFromGrid", (3, 2), (30.0, 20.0)),
        ("getGeoPointFromGrid", (-1, 25), (-10.0, 250.0)),
        ("getRelPointFromGrid", (23, 19), (230.0, 190.0)),
        ("getGeoPointFromRel", (Point2D(12.5, -3.0),), (12.5, -3.0)),
        ("getRelPointFromGeo", (Point2D(-7.25, 1e3),), (-7.25, 1e3)),
        # grid coordinates x / 10, y / 10 rounded half away from zero, no range check:
        # 2.49 → 2, 3.51 → 4; −1.5 → −2, 2.5 → 3; 4.5 → 5, −0.5 → −1
        ("getGridPointFromRel", (Point2D(24.9, 35.1),), (2.0, 4.0)),
        ("getGridPointFromRel", (Point2D(-15.0, 25.0),), (-2.0, 3.0)),
        ("getGridPointFromGeo", (Point2D(45.0, -5.0),), (5.0, -1.0)),
        ("getGridPointFromGeo", (Point2D(1000.0, 0.0),), (100.0, 0.0)),
    ])
    def test_frame_conversions(self, domain, method, argument, expected):
        result = getattr(domain, method)(*argument)
        assert isinstance(result, Point2D) and result.thisown
        assert xy(result) == pytest.approx(expected, abs=1e-9)

    def test_conversions_leave_their_argument_alone(self, domain):
        point = Point2D(24.9, 35.1)
        domain.getGridPointFromRel(relPoint=point)
        domain.getRelPointFromGeo(geoPoint=point)
        assert xy(point) == (24.9, 35.1)

    @pytest.mark.parametrize("ix, iy, valid", [
        (0, 0, True), (NX - 1, NY - 1, True), (NX, 0, False), (0, NY, False), (-1, 5, False),
        (5, -1, False), (2 ** 31 - 1, 0, False),
    ])
    def test_is_valid(self, domain, ix, iy, valid):
        assert domain.isValid(ix, iy) is valid
        assert domain.isValid(iy=iy, ix=ix) is valid

    def test_proportions_of_an_empty_domain(self, domain, capsys):
        for fac in range(14):
            assert domain.getProportionFull(fac) == 0.0
            assert domain.getProportionFull(fac, U, U) == 0.0
        assert domain.getProportion(1, 0, NX - 1, 0, NY - 1) == 0.0
        assert domain.getProportion(fac=1, ix_min=0, ix_max=1, iy_min=0, iy_max=1, zmin=-5.0,
                                    zmax=5.0) == 0.0
        assert domain.getProportion(1, 3, 2, 0, 1) == 0.0  # an empty box
        assert capsys.readouterr().out == ""

    def test_proportion_of_a_box_off_the_grid(self, domain, capsys):
        assert domain.getProportion(1, 0, NX, 0, 1) == 0.0
        assert domain.getProportion(1, -1, 3, 0, 1) == 0.0
        assert capsys.readouterr().out == traced(ERROR, "Wrong indices!") * 2

    # --- regular cells -----------------------------------------------------------------------

    def test_regular_cells_with_bottom_and_count_given(self, domain, capsys):
        # 4 cells of 1 m from −2 m: centres −1.5, −0.5, 0.5, 1.5; the piles are empty (bottom
        # and top at 0), so every cell lies below the bottom or not below the top: facies 255,
        # age 0, grain size 0, for each of the 24 × 20 nodes.
        facies = domain.getRegularFacies(1.0, -2.0, 4)
        ages = domain.getRegularAge(zStep=1.0, zBot=-2.0, nbSample=4)
        grains = domain.getRegularGrain(1.0, -2.0, 4)
        assert type(facies) is tuple and type(ages) is tuple and type(grains) is tuple
        assert facies == (255,) * (NX * NY * 4)
        assert ages == (0,) * (NX * NY * 4)
        assert grains == (0.0,) * (NX * NY * 4)
        assert type(grains[0]) is float and type(ages[0]) is int
        assert capsys.readouterr().out == ""

    @pytest.mark.parametrize("args, message", [
        ((1.0, U, 0), traced(WARNING, "Vertical discretization between [0, 0] will return 0 sample")),
        ((1.0, -2.0, -3), traced(WARNING,
                                 "Vertical discretization between [-2, 0] will return 0 sample")),
        # the refusals keep their text, their reason follows on a line of its own
        ((0.0, U, NO_COUNT), traced(ERROR, "Error in getRegular!\n" + step_refused("0"))),
        ((-1.0, -2.0, 4), traced(ERROR, "Error in getRegular!\n" + step_refused("-1"))),
        ((math.nan, U, NO_COUNT), traced(ERROR, "Error in getRegular!\n" + step_refused("nan"))),
        # the domain's own range of a flat, empty domain is empty: no launch yet
        ((1.0, U, NO_COUNT), traced(ERROR, "Error in getRegular!\n" + NOT_LAUNCHED)),
        # huge requests are refused before any sampling: 480 piles of 2147483646 cells, or one
        # cell of 1e-12 m (1e-9 m) over the metre from −1 m to the top (1e12 (1e9) cells per pile)
        ((1.0, 0.0, NO_COUNT - 1), traced(ERROR, "Error in getRegular!\n1.03079215008e+12 cells "
                                                 "(24 x 20 columns of 2147483646 cells of 1 m) "
                                                 "exceed the limit of 2147483647 cells")),
        ((1e-12, -1.0, NO_COUNT), traced(ERROR, "Error in getRegular!\n4.8e+14 cells (24 x 20 "
                                                "columns of 1e+12 cells of 1e-12 m) exceed the "
                                                "limit of 2147483647 cells")),
        ((1e-9, -1.0, NO_COUNT), traced(ERROR, "Error in getRegular!\n4.8e+11 cells (24 x 20 "
                                               "columns of 1e+09 cells of 1e-09 m) exceed the "
                                               "limit of 2147483647 cells")),
    ], ids=["count 0", "negative count", "step 0", "negative step", "step not a number",
            "empty range", "huge count", "tiny step", "step of 1e-9"])
    def test_regular_cells_refused(self, domain, capsys, args, message):
        for read_out in (domain.getRegularFacies, domain.getRegularGrain, domain.getRegularAge):
            assert read_out(*args) == ()
            assert capsys.readouterr().out == message

    def test_regular_read_outs_take_all_three_arguments(self, domain):
        with pytest.raises(TypeError):
            domain.getRegularFacies(1.0)
        with pytest.raises(TypeError) as raised:
            domain.getRegularAge(1.0, -2.0, 4.0)
        assert str(raised.value) == "in method 'iDomain_getRegularAge', argument 4 of type 'QV_int'"

    def test_pile_refusals_leave_the_lists_untouched(self, domain, capsys):
        facies, ages, grains = VectorUChar([7, 8]), VectorUInt([9]), VectorDouble([0.5])
        assert domain.getRegularPile(-1, 0, 1.0, facies, ages, grains) is False
        assert domain.getRegularPile(0, 0, 1.0, facies, ages, grains) is False  # empty range
        assert domain.getRegularPile(0, 0, 1e-9, facies, ages, grains) is False  # empty range
        assert domain.getRegularPile(0, 0, 0.0, facies) is False
        assert domain.getRegularPile(0, 0, math.nan, facies) is False
        assert (list(facies), list(ages), list(grains)) == ([7, 8], [9], [0.5])
        error = "Error in getRegularPile!\n"
        assert capsys.readouterr().out == (traced(ERROR, "Wrong indices!")
                                           + traced(ERROR, error + NOT_LAUNCHED) * 2
                                           + traced(ERROR, error + step_refused("0"))
                                           + traced(ERROR, error + step_refused("nan")))

    def test_box_refusals_append_nothing_on_a_flat_domain(self, domain, capsys):
        facies = VectorUChar([7])
        assert domain.getRegular(0, 1, 0, 1, 1.0, facies) is False
        assert domain.getRegular(ix_min=0, ix_max=NX, iy_min=0, iy_max=1, zStep=1.0,
                                 facies=facies) is False
        assert list(facies) == [7]
        assert capsys.readouterr().out == traced(ERROR, "Error in getRegular!\n" + NOT_LAUNCHED) * 2

    @pytest.mark.parametrize("call, text", [
        (lambda d: d.getRegularPile(0, 0, 1.0, None),
         "invalid null reference in method 'iDomain_getRegularPile', argument 5 of type "
         "'FaciesList *'"),
        (lambda d: d.getRegularPile(0, 0, 1.0, facies=None, ages=VectorUInt()),
         "invalid null reference in method 'iDomain_getRegularPile', argument 5 of type "
         "'FaciesList *'"),
        (lambda d: d.getRegular(0, 1, 0, 1, 1.0, None),
         "invalid null reference in method 'iDomain_getRegular', argument 7 of type "
         "'FaciesList *'"),
        (lambda d: d.getIrregular(0, 0, None),
         "invalid null reference in method 'iDomain_getIrregular', argument 4 of type "
         "'DepositsList *'"),
    ], ids=["pile", "pile with ages", "box", "irregular"])
    def test_missing_result_list_is_refused_before_the_domain(self, domain, capsys, call, text):
        with pytest.raises(ValueError) as raised:
            call(domain)
        assert str(raised.value) == text
        assert capsys.readouterr().out == ""

    def test_optional_lists_may_be_none(self, domain, capsys):
        facies = VectorUChar()
        assert domain.getRegularPile(-1, 0, 1.0, facies, None, None, None, None) is False
        assert capsys.readouterr().out == traced(ERROR, "Wrong indices!")

    @pytest.mark.parametrize("call, kind, text", [
        (lambda d: d.getRegularPile(0, 0, 1.0, VectorDouble()), TypeError,
         "in method 'iDomain_getRegularPile', argument 5 of type 'FaciesList *'"),
        (lambda d: d.getRegularPile(0, 0, 1.0, [1, 2]), TypeError,
         "in method 'iDomain_getRegularPile', argument 5 of type 'FaciesList *'"),
        (lambda d: d.getRegularPile(0, 0, 1.0, VectorUChar(), VectorDouble()), TypeError,
         "in method 'iDomain_getRegularPile', argument 6 of type 'AgeList *'"),
        (lambda d: d.getRegularPile(0, 0, 1.0, VectorUChar(), granulo=VectorUInt()), TypeError,
         "in method 'iDomain_getRegularPile', argument 7 of type 'RealList *'"),
        (lambda d: d.getRegularPile(0, 0, 1.0, VectorUChar(), zBot=1.0), TypeError,
         "in method 'iDomain_getRegularPile', argument 8 of type 'QV_real *'"),
        (lambda d: d.getRegular(0, 1, 0, 1, 1.0, VectorUChar(), nbSample=3), TypeError,
         "in method 'iDomain_getRegular', argument 11 of type 'QV_int *'"),
        # arguments are converted from left to right: the first wrong one is reported
        (lambda d: d.getRegularPile(0.5, 0, 1.0, None), TypeError,
         "in method 'iDomain_getRegularPile', argument 2 of type 'QV_int'"),
        (lambda d: d.getRegularPile(0, 0, 1.0, None, ages=3), ValueError,
         "invalid null reference in method 'iDomain_getRegularPile', argument 5 of type "
         "'FaciesList *'"),
        (lambda d: d.getIrregular(0, 0, []), TypeError,
         "in method 'iDomain_getIrregular', argument 4 of type 'DepositsList *'"),
        (lambda d: d.getProportion(300, 0, 0, 0, 0), OverflowError,
         "in method 'iDomain_getProportion', argument 2 of type 'QV_stut'"),
        (lambda d: d.getProportionFull(-1), OverflowError,
         "in method 'iDomain_getProportionFull', argument 2 of type 'QV_stut'"),
        (lambda d: d.getProportion(1, 0, 0, 0, 2 ** 31), OverflowError,
         "in method 'iDomain_getProportion', argument 6 of type 'QV_int'"),
        (lambda d: d.getProportionFull(1, zmax="top"), TypeError,
         "in method 'iDomain_getProportionFull', argument 4 of type 'QV_real'"),
        (lambda d: d.getGeoPointFromGrid(1.5, 0), TypeError,
         "in method 'iDomain_getGeoPointFromGrid', argument 2 of type 'QV_int'"),
        (lambda d: d.isValid(0, None), TypeError,
         "in method 'iDomain_isValid', argument 3 of type 'QV_int'"),
        (lambda d: d.getGeoPointFromRel(None), ValueError,
         "invalid null reference in method 'iDomain_getGeoPointFromRel', argument 2 of type "
         "'Point2D const &'"),
        (lambda d: d.getGridPointFromGeo((1.0, 2.0)), TypeError,
         "in method 'iDomain_getGridPointFromGeo', argument 2 of type 'Point2D const &'"),
        (lambda d: d.getTopo(None), ValueError,
         "invalid null reference in method 'iDomain_getTopo', argument 2 of type 'Topo &'"),
        (lambda d: d.getTopo(GridReal()), TypeError,
         "in method 'iDomain_getTopo', argument 2 of type 'Topo &'"),
        (lambda d: d.getTopo(Topo(), with_water=0), TypeError,
         "in method 'iDomain_getTopo', argument 3 of type 'bool'"),
        (lambda d: d.getTopo(Topo(), age_limit=-1), OverflowError,
         "in method 'iDomain_getTopo', argument 4 of type 'QV_age'"),
        (lambda d: d.saveT2Q(None, 1.0, True, True, True), ValueError,
         "invalid null reference in method 'iDomain_saveT2Q', argument 2 of type "
         "'std::string const &'"),
        (lambda d: d.saveT2Q(b"x.t2q", 1.0, True, True, True), TypeError,
         "in method 'iDomain_saveT2Q', argument 2 of type 'std::string const &'"),
        (lambda d: d.saveT2Q("x.t2q", 1.0, 1, True, True), TypeError,
         "in method 'iDomain_saveT2Q', argument 4 of type 'bool'"),
        (lambda d: d.saveT2Q("x.t2q", 1.0, True, True, True, order=None), ValueError,
         "invalid null reference in method 'iDomain_saveT2Q', argument 9 of type "
         "'std::string const &'"),
    ])
    def test_argument_errors(self, domain, capsys, call, kind, text):
        with pytest.raises(kind) as raised:
            call(domain)
        assert str(raised.value) == text
        assert capsys.readouterr().out == ""  # the domain was not reached

    @pytest.mark.parametrize("method", METHODS)
    def test_receiver_must_be_a_domain(self, simulation, method, tmp_path):
        # the other arguments are all acceptable: the receiver alone is refused
        others = {
            "getProportionFull": (1,), "getProportion": (1, 0, 0, 0, 0),
            "getGeoPointFromGrid": (0, 0), "getRelPointFromGrid": (0, 0), "isValid": (0, 0),
            "getGeoPointFromRel": (Point2D(),), "getRelPointFromGeo": (Point2D(),),
            "getGridPointFromRel": (Point2D(),), "getGridPointFromGeo": (Point2D(),),
            "getDeposits": (0, 0),
            "getIrregular": (0, 0, simulation.getDomain().getDeposits(0, 0)),
            "getRegularPile": (0, 0, 1.0, VectorUChar()),
            "getRegular": (0, 0, 0, 0, 1.0, VectorUChar()),
            "getRegularFacies": (1.0, U, NO_COUNT), "getRegularGrain": (1.0, U, NO_COUNT),
            "getRegularAge": (1.0, U, NO_COUNT), "getTopo": (Topo(),),
            "saveT2Q": (str(tmp_path / "x.t2q"), 1.0, True, True, True),
        }.get(method, ())
        entry = getattr(_tarvo, "iDomain_" + method)
        for receiver in (None, simulation, Point2D()):
            with pytest.raises(TypeError) as raised:
                entry(receiver, *others)
            assert str(raised.value) == ("in method 'iDomain_%s', argument 1 of type "
                                         "'iDomain const *'" % method)

    def test_self_only_entries_take_nothing_else(self, domain):
        with pytest.raises(TypeError):
            domain.getSlope(1)
        with pytest.raises(TypeError):
            _tarvo.iDomain_getNbNodeX(domain, 1)

    # --- topography --------------------------------------------------------------------------

    def test_topography_takes_the_domain_grid(self, domain):
        topo = Topo(1.0, 1.0, 2, 2, 0.0, 0.0, 7.0)
        assert domain.getTopo(topo) is True
        assert (topo.getDx(), topo.getDy(), topo.getNx(), topo.getNy()) == (MESH, MESH, NX, NY)
        assert topo.get_values() == (0.0,) * (NX * NY)
        for kwargs in (dict(with_water=False), dict(age_limit=0), dict(age_limit=5)):
            again = Topo()
            assert domain.getTopo(again, **kwargs) is True
            assert again.get_values() == (0.0,) * (NX * NY)

    # --- deposit lists -----------------------------------------------------------------------

    def test_deposit_list_handles(self, domain, capsys):
        handle = domain.getDeposits(0, 0)
        assert type(handle).__name__ == "SwigPyObject"
        assert handle.own()  # owned by Python
        assert not hasattr(handle, "__len__")  # no element access
        assert domain.getIrregular(NX - 1, NY - 1, handle) is True
        assert domain.getIrregular(ix=0, iy=0, list=handle) is True
        assert capsys.readouterr().out == ""

    def test_deposit_list_off_the_grid(self, domain, capsys):
        handle = domain.getDeposits(-1, 0)  # empty, after the error of getIrregular
        assert capsys.readouterr().out == traced(ERROR, "Wrong indices!")
        assert domain.getIrregular(0, NY, handle) is False
        assert capsys.readouterr().out == traced(ERROR, "Wrong indices!")
        assert domain.getIrregular(3, 4, handle) is True  # filled on a valid node

    def test_deposit_list_handles_are_freed_without_a_leak_line(self, python_run):
        # Stock SWIG printed "swig/python detected a memory leak of type ..., no destructor
        # found." on C's stdout for each released handle: captured here at the descriptors.
        done = python_run("""
            import gc, tarvo
            made = tarvo.Tarvo(20, 20, 10.0)
            domain = made.getDomain()
            for _ in range(100000):
                handle = domain.getDeposits(1, 1)
            kept = [domain.getDeposits(0, 0) for _ in range(1000)]
            del handle, kept
            gc.collect()
            print("done")
            """)
        assert done.returncode == 0, done.stderr
        assert done.stdout == "done\n"
        assert "leak" not in done.stderr

    # --- export ------------------------------------------------------------------------------

    def test_t2q_export_of_a_fresh_domain(self, domain, tmp_path, capsys):
        # From −1 m to 1 m in cells of 0.5 m: n = (1 − (−1)) / 0.5 = 4 cells, the first centred
        # at −1 + 0.5 / 2 = −0.75 m, which is the location's elevation. Every cell lies outside
        # the empty piles: facies 255, grain size 0 and age 0 are each variable's undefined
        # value, written "NA".
        path = tmp_path / "block.t2q"
        assert domain.saveT2Q(str(path), 0.5, True, True, True, -1.0, 1.0) is True
        assert capsys.readouterr().out == ""
        text = path.read_text()
        header = textwrap.dedent("""\
            T2Q_DIM 3
            T2Q_VERSION 1
            T2Q_LOCATION 0 0 -0.75
            T2Q_ROTATION 0
            T2Q_ORIGIN 0 0 0
            T2Q_NB_NODES 24 20 4
            T2Q_LAGS 10 10 0.5
            T2Q_ORDER +Y +X +Z
            T2Q_NB_VARIABLES 3
            T2Q_VARIABLE_1 Facies
            T2Q_UNDEFINED_1 NA
            T2Q_VARIABLE_2 Grain Size
            T2Q_UNDEFINED_2 NA
            T2Q_VARIABLE_3 Age
            T2Q_UNDEFINED_3 NA
            T2Q_VALUES 
            """)
        assert text.startswith(header)
        assert text[len(header):].split("\n") == ["NA NA NA"] * (NX * NY * 4) + [""]

        grid = GridReal()
        assert grid.read(str(path)) is True
        assert (grid.getDx(), grid.getDy(), grid.getDz(), grid.getNx(), grid.getNy(),
                grid.getNz(), grid.getZLoc(), grid.getRotation()) == (
                    MESH, MESH, 0.5, NX, NY, 4, -0.75, 0.0)
        assert grid.get_values() == (U,) * (NX * NY * 4)

    @pytest.mark.parametrize("variables, order, names", [
        ((True, False, False), "+Y +X +Z", ["Facies"]),
        ((False, False, True), "+X +Y +Z", ["Age"]),
        ((False, True, True), "+Y +X +Z", ["Grain Size", "Age"]),
    ])
    def test_t2q_export_variables_and_order(self, domain, tmp_path, variables, order, names):
        path = tmp_path / "part.t2q"
        assert domain.saveT2Q(str(path), 1.0, *variables, min_z=-1.0, max_z=1.0, order=order)
        lines = path.read_text().split("\n")
        assert "T2Q_ORDER " + order in lines
        assert "T2Q_NB_VARIABLES %d" % len(names) in lines
        assert [line.split(" ", 1)[1] for line in lines
                if line.startswith("T2Q_VARIABLE_")] == names
        assert "T2Q_NB_NODES 24 20 2" in lines  # (1 − (−1)) / 1 = 2 cells

    @pytest.mark.parametrize("args, message", [
        # nothing chosen: nothing to write
        ((1.0, False, False, False, -1.0, 1.0),
         traced(ERROR, "Error in saveSimu!\nno variable to write")),
        # the domain's own range of a flat, empty domain is empty
        ((0.5, True, False, False),
         traced(ERROR, "Error in saveSimu!\nno range of elevations to sample: the lowest bottom "
                "(0 m) is not below the highest top (0 m); give both bounds")),
        ((0.0, True, False, False, -1.0, 1.0),
         traced(ERROR, "Error in saveSimu!\ncell height 0 m is not a finite length above 0")),
        ((-1.0, True, False, False, -1.0, 1.0),
         traced(ERROR, "Error in saveSimu!\ncell height -1 m is not a finite length above 0")),
        ((math.nan, True, False, False, -1.0, 1.0),
         traced(ERROR, "Error in saveSimu!\ncell height nan m is not a finite length above 0")),
        ((math.inf, True, False, False, -1.0, 1.0),
         traced(ERROR, "Error in saveSimu!\ncell height inf m is not a finite length above 0")),
        ((1.0, True, False, False, -math.inf, 1.0),
         traced(ERROR, "Error in saveSimu!\nelevation bounds -inf m and 1 m are not finite")),
        # (1 − (−1)) / 1e-12 = 2e12 cells per pile, 24 · 20 · 2e12 = 9.6e14 in all: refused
        # before anything is sampled or allocated
        ((1e-12, True, True, True, -1.0, 1.0),
         traced(ERROR, "Error in saveSimu!\n9.6e+14 cells (24 x 20 columns of 2e+12 cells of "
                "1e-12 m) exceed the limit of 2147483647 cells")),
        # (1e29 − (−1e29)) / 1 = 2e29 cells per pile, 24 · 20 · 2e29 = 9.6e31 in all
        ((1.0, True, False, False, -1e29, 1e29),
         traced(ERROR, "Error in saveSimu!\n9.6e+31 cells (24 x 20 columns of 2e+29 cells of "
                "1 m) exceed the limit of 2147483647 cells")),
        # (−1e308 − 1e308) / 1 = −inf cells: used to stop on an invariant, "Error in saveSimu!"
        # without a cause
        ((1.0, True, False, False, 1e308, -1e308),
         traced(ERROR, "Error in saveSimu!\nelevation bounds 1e+308 m and -1e+308 m give -inf "
                "cells of 1 m: the top lies below the bottom")),
    ], ids=["no variable", "empty range", "step 0", "step -1", "step nan", "step inf",
            "infinite bound", "tiny step", "huge range", "reversed beyond a count"])
    def test_t2q_export_refused_writes_nothing(self, domain, tmp_path, capsys, args, message):
        path = tmp_path / "never.t2q"
        assert domain.saveT2Q(str(path), *args) is False
        assert capsys.readouterr().out == message
        assert not path.exists()

    def test_t2q_export_into_a_missing_folder(self, domain, tmp_path, capsys):
        path = str(tmp_path / "missing" / "block.t2q")
        assert domain.saveT2Q(path, 0.5, True, False, False, -1.0, 1.0) is False
        assert capsys.readouterr().out == traced(
            ERROR, "Error while writing simulation file:\nCannot write grid file " + path +
            ": No such file or directory")

    # Regression: an empty file name gave "Cannot replace file : No such file or directory"
    # (and a temporary file was made, then removed, in the current folder).
    def test_t2q_export_without_a_file_name(self, domain, tmp_path, capsys, monkeypatch):
        monkeypatch.chdir(tmp_path)
        assert domain.saveT2Q("", 0.5, True, False, False, -1.0, 1.0) is False
        assert capsys.readouterr().out == traced(
            ERROR, "Error while writing simulation file:\nCannot write grid file : no file name")
        assert list(tmp_path.iterdir()) == []

    # Regression: "dir/victim\0.t2q" reached the system as "dir/victim", which was removed and
    # rewritten, and the export answered True. Now refused, the user's file kept.
    def test_t2q_export_refuses_a_path_with_a_nul_byte(self, domain, tmp_path, capsys):
        victim = tmp_path / "victim"
        victim.write_text("the user's file\n")
        assert domain.saveT2Q(str(tmp_path) + "/victim\x00.t2q", 0.5, True, False, False,
                              -1.0, 1.0) is False
        # (The trace function gets the text up to the NUL byte.)
        assert capsys.readouterr().out.startswith(
            ERROR + "Error while writing simulation file:\nCannot write grid file ")
        assert victim.read_text() == "the user's file\n"
        assert sorted(p.name for p in tmp_path.iterdir()) == ["victim"]

    # A FIFO as the export's target is refused unopened (it blocked without a reader); a
    # fresh interpreter, bounded in time, runs it.
    def test_t2q_export_refuses_a_fifo(self, tmp_path, python_stdout):
        os.mkfifo(tmp_path / "block.t2q")
        out = python_stdout("""
            from tarvo import Tarvo
            domain = Tarvo(24, 20, 10.0).getDomain()
            print(domain.saveT2Q("block.t2q", 0.5, True, False, False, -1.0, 1.0))
            """, cwd=str(tmp_path))
        assert out == traced(ERROR, "Error while writing simulation file:\nCannot write grid file "
                             "block.t2q: not a regular file") + "False\n"


class TestIDomainAfterARun:
    """The read-outs of a domain that holds deposits."""

    # 200 years of a 3 m deep river over 800 m by 600 m leave point bars, lags, plugs, levees
    # and overbank deposits.
    NX, NY = 80, 60

    @pytest.fixture(scope="class")
    def run(self):
        made = Tarvo(self.NX, self.NY, MESH)
        assert made.launch(99, 3.0, 100, 40.0, niter=200) is True
        return made

    @staticmethod
    def cell_count(domain, dz):
        # the domain's own range: n = floor(H / dz), one more when the rest is above dz / 2
        height = domain.getZMaxGeo() - domain.getZMinGeo()
        n = math.floor(height / dz)
        return n + 1 if height - n * dz > dz / 2 + 1e-6 else n

    def test_the_block_has_deposits(self, run):
        domain = run.getDomain()
        assert run.getAge() == 200
        assert 0 < domain.getOldestAge() <= 200
        assert domain.getZMaxGeo() > domain.getZMinGeo()
        shares = [domain.getProportionFull(fac, -U, U) for fac in range(14)]
        assert sum(shares) == pytest.approx(1.0)
        assert shares[tarvo.FACIES_PB_ID] > 0.0

    def test_regular_facies_column_by_column(self, run):
        domain, dz = run.getDomain(), 0.25
        n = self.cell_count(domain, dz)
        facies = domain.getRegularFacies(dz, U, NO_COUNT)
        assert len(facies) == self.NX * self.NY * n
        # node (ix, iy) holds the cells [(ix·ny + iy)·n, (ix·ny + iy + 1)·n)
        for ix, iy in [(0, 0), (5, 7), (self.NX - 1, self.NY - 1)]:
            pile = VectorUChar([1, 2, 3])
            assert domain.getRegularPile(ix, iy, dz, pile) is True
            start = (ix * self.NY + iy) * n
            assert tuple(pile) == facies[start:start + n]

    def test_box_appends_run_after_run(self, run, capsys):
        domain, dz = run.getDomain(), 0.25
        n = self.cell_count(domain, dz)
        facies, ages, grains = VectorUChar([7]), VectorUInt(), VectorDouble()
        assert domain.getRegular(2, 3, 4, 4, dz, facies, ages, grains) is True
        first = list(facies)
        assert len(first) == 1 + 2 * n and len(ages) == len(grains) == 2 * n
        assert domain.getRegular(2, 3, 4, 4, dz, facies) is True
        assert list(facies) == first + first[1:]
        # a box reaching off the grid keeps the columns sampled before the first one outside
        outside = VectorUChar()
        assert domain.getRegular(self.NX - 2, self.NX, 0, 0, dz, outside) is False
        assert len(outside) == 2 * n
        assert capsys.readouterr().out == traced(
            ERROR, "Error in getRegular!\nthe box of nodes [78, 80] x [0, 0] reaches off the grid "
            "of 80 x 60 nodes")

    def test_tiny_steps_are_refused_with_the_count_and_the_limit(self, run, capsys):
        # 1e-9 m over the domain's own range: more cells per pile than an int counts, whatever
        # lists are asked; nothing appended, the lists untouched.
        domain = run.getDomain()
        height = domain.getZMaxGeo() - domain.getZMinGeo()
        facies, ages, grains = VectorUChar([7]), VectorUInt(), VectorDouble()
        assert domain.getRegular(0, 1, 0, 1, 1e-9, facies, ages, grains) is False
        assert domain.getRegularPile(0, 0, 1e-9, facies, ages, grains) is False
        assert domain.getRegularFacies(1e-9, U, NO_COUNT) == ()
        assert (list(facies), len(ages), len(grains)) == ([7], 0, 0)
        assert height / 1e-9 > 2147483647
        lines = capsys.readouterr().out.split("\n ")
        assert [line.split("\n")[0] for line in lines[:3]] == [
            ERROR + "Error in getRegular!", ERROR + "Error in getRegularPile!",
            ERROR + "Error in getRegular!"]
        for line, columns in zip(lines, ("2 x 2", "1 x 1", "80 x 60")):
            reason = line.split("\n")[1]
            assert reason.endswith(" cells of 1e-09 m) exceed the limit of 2147483647 cells")
            assert "cells (" + columns + " columns of " in reason

    def test_t2q_export_round_trip(self, run, tmp_path):
        domain, dz = run.getDomain(), 0.25
        n = self.cell_count(domain, dz)
        facies = domain.getRegularFacies(dz, U, NO_COUNT)
        path = tmp_path / "block.t2q"
        assert domain.saveT2Q(str(path), dz, True, False, False) is True
        grid = GridReal()
        assert grid.read(str(path)) is True
        assert (grid.getNx(), grid.getNy(), grid.getNz(), grid.getDz()) == (
            self.NX, self.NY, n, dz)
        values = VectorDouble()
        for ix, iy in [(0, 0), (5, 7), (self.NX - 1, self.NY - 1)]:
            assert grid.get_at(ix, iy, values)
            start = (ix * self.NY + iy) * n
            expected = [U if f == 255 else float(f) for f in facies[start:start + n]]
            assert list(values) == expected


class TestIDomainMemory:
    """The regular read-outs within the memory the run may still take."""

    def test_lists_beyond_the_budget_are_refused(self, python_stdout):
        # A pile 2.68 m high after 150 years on 30 x 20 nodes: cells of 1e-6 m make 1.608e9
        # cells, 1 byte each in the facies list (1533.5 MiB), 13 with ages and grain sizes
        # (19935.6 MiB);
        # within the 2^31 cells an int counts, beyond the memory the interpreter may still take
        # (its address space limited to what it holds plus 256 MiB). Refused with the count, the
        # size and the budget, nothing allocated (regression: 1.6e9 elements were allocated,
        # 1.9 GB).
        skip_under_address_sanitizer()
        out = python_stdout(LIMIT_ADDRESS_SPACE + textwrap.dedent("""
            from tarvo import Tarvo, VectorDouble, VectorUChar, VectorUInt
            t = Tarvo(30, 20, 10.0)
            assert t.launch(99, 3.0, 100, 40.0, niter=150)
            d = t.getDomain()
            print("RANGE", round(d.getZMaxGeo() - d.getZMinGeo(), 6))
            facies = VectorUChar()
            print("ONE", d.getRegular(0, 29, 0, 19, 1e-6, facies), len(facies))
            ages, grains = VectorUInt(), VectorDouble()
            print("THREE", d.getRegular(0, 29, 0, 19, 1e-6, facies, ages, grains), len(facies))
            print("WHOLE", len(d.getRegularFacies(1e-6, 1e30, 2147483647)))
            """))
        assert "RANGE 2.68\n" in out
        assert "ONE False 0\n" in out and "THREE False 0\n" in out and "WHOLE 0\n" in out
        pattern = (re.escape(ERROR + "Error in getRegular!\n1608000000 cells (30 x 20 columns of "
                             "2680000 cells of 1e-06 m) would take ") + r"(\d+\.\d) MiB in the "
                   r"lists, more than the (\d+\.\d) MiB the memory budget leaves \(the "
                   r"address-space limit \(RLIMIT_AS\) of \d+\.\d MiB less \d+\.\d MiB in use "
                   r"at initialisation and 1\.0 MiB kept for what the budget does not count, "
                   r"less the piles' units\)")
        found = re.findall(pattern, out)
        assert [size for size, _ in found] == ["1533.5", "19935.6", "1533.5"]
        assert all(float(room) < 256 for _, room in found)
        assert "failed at [" not in out

    # Regression: the tuples of the whole-grid read-outs were made past the memory left, the
    # lists having been judged at 1 B a facies and 4 B an age: the interpreter ended in a
    # segmentation fault (the tuple could not be made) or on an uncaught std::bad_alloc (the
    # list was copied first). The tuple, 8 B a slot and 32 B an object Python does not share, is
    # now measured against the memory left once the lists exist, and refused as the lists are:
    # "Error in getRegular!" with the count, the size and the budget, an empty tuple. Cells from
    # -1000 m lie below every pile: facies 255 and age 0 (ints Python shares), grain size 0.0.
    def test_tuples_beyond_the_budget_are_refused(self, python_stdout):
        skip_under_address_sanitizer()
        out = python_stdout(LIMIT_ADDRESS_SPACE + textwrap.dedent("""
            from tarvo import Tarvo
            t = Tarvo(30, 20, 10.0)
            assert t.launch(99, 3.0, 100, 40.0, niter=30)
            d = t.getDomain()
            print("FACIES", len(d.getRegularFacies(1e-6, -1000.0, 100000)))
            print("GRAIN", len(d.getRegularGrain(1e-6, -1000.0, 15000)))
            print("AGE", len(d.getRegularAge(1e-6, -1000.0, 50000)))
            print("SMALL", d.getRegularAge(1.0, -1000.0, 2)[:4])
            """))
        assert all(" %s 0\n" % name in out for name in ("FACIES", "GRAIN", "AGE")), out
        assert out.endswith("SMALL (0, 0, 0, 0)\n"), out  # the interpreter goes on
        pattern = (re.escape(ERROR + "Error in getRegular!\n") + r"(\d+) cells \(30 x 20 columns "
                   r"of (\d+) cells of 1e-06 m\) would take (\d+\.\d) MiB in the tuple returned "
                   r"to Python, more than the (\d+\.\d) MiB the memory budget leaves \(the "
                   r"address-space limit \(RLIMIT_AS\) of \d+\.\d MiB less \d+\.\d MiB in use "
                   r"and 1\.0 MiB kept for what the budget does not count\)")
        found = re.findall(pattern, out)
        # 30·20 = 600 columns; a tuple of n values takes 24 B and 8 B a slot, plus 32 B a float:
        #   facies 600·100000 = 6e7 cells:  24 + 8·6e7 = 480000024 B = 457.8 MiB
        #   grain  600·15000  = 9e6 cells:  24 + 40·9e6 = 360000024 B = 343.3 MiB
        #   age    600·50000  = 3e7 cells:  24 + 8·3e7 = 240000024 B = 228.9 MiB
        assert [(cells, nz, size) for cells, nz, size, _ in found] == [
            ("60000000", "100000", "457.8"), ("9000000", "15000", "343.3"),
            ("30000000", "50000", "228.9")], out
        assert all(float(room) < float(size) for _, _, size, room in found)
        assert "failed at [" not in out
