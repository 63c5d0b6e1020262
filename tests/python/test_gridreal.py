# Grids of real values GridReal and Topo: constructors and resets with their overloads, copies,
# node values and extremes, the forms Python cannot reach, axis orders and file formats, files
# written and read back, added variables and their lifetime, and resets through the GridParams
# entry.
import copy
import math
import os
import pickle
import re
import sys
import textwrap

import pytest

from conftest import LIMIT_ADDRESS_SPACE, skip_under_address_sanitizer

import _tarvo
import tarvo
import tarvo_testing
from tarvo import GridParams, GridReal, Point2D, Topo, VectorDouble

U = 1e30  # the undefined value

PROTOTYPES = {
    "new_GridReal": [
        "GridReal::GridReal()",
        "GridReal::GridReal(QV_real const &,QV_real const &,QV_int const &,QV_int const &,"
        "QV_real const &,QV_real const &,QV_real const &)",
        "GridReal::GridReal(QV_real const &,QV_real const &,QV_real const &,QV_int const &,"
        "QV_int const &,QV_int const &,QV_real const &,QV_real const &,QV_real const &,"
        "QV_real const &)",
        "GridReal::GridReal(GridParams const &)",
        "GridReal::GridReal(GridParams const &,QV_real const &)",
        "GridReal::GridReal(GridReal const &)"],
    "GridReal_reset": [
        "GridReal::reset(GridParams const &)",
        "GridReal::reset(QV_real const &,QV_real const &,QV_int const &,QV_int const &,"
        "QV_real const &,QV_real const &,QV_real const &)",
        "GridReal::reset(QV_real const &,QV_real const &,QV_real const &,QV_int const &,"
        "QV_int const &,QV_int const &,QV_real const &,QV_real const &,QV_real const &,"
        "QV_real const &)"],
    "GridReal_set_at": [
        "GridReal::set_at(QV_int const &,QV_int const &,QV_real const &)",
        "GridReal::set_at(QV_int const &,QV_int const &,QV_int const &,QV_real const &)"],
    "GridReal_get_at": [
        "GridReal::get_at(QV_int &,QV_real []) const",
        "GridReal::get_at(QV_int const &,QV_int const &,QV_real &) const",
        "GridReal::get_at(QV_int const &,QV_int const &,RealList &) const",
        "GridReal::get_at(QV_int const &,QV_int const &,QV_int const &,QV_real &) const"],
    "GridReal_get_min": ["GridReal::get_min() const", "GridReal::get_min(QV_int &,QV_int &) const"],
    "GridReal_get_max": ["GridReal::get_max() const", "GridReal::get_max(QV_int &,QV_int &) const"],
    "GridReal_is_order_valid": [
        "GridReal::is_order_valid(std::string const &)",
        "GridReal::is_order_valid(std::string const &,std::string &,std::string &,std::string &)",
        "GridReal::is_order_valid(std::string const &,std::string const &,std::string const &)"],
    "new_Topo": [
        "Topo::Topo()",
        "Topo::Topo(QV_real const &,QV_real const &,QV_int const &,QV_int const &,"
        "QV_real const &,QV_real const &,QV_real const &)",
        "Topo::Topo(GridParams const &)",
        "Topo::Topo(GridParams const &,QV_real const &)"],
}

# The entries of GridReal in the order of the method table.
ENTRIES = [
    "new_GridReal", "delete_GridReal", "GridReal_reset", "GridReal_check", "GridReal_fill",
    "GridReal_fill_yxz", "GridReal_fill_zyx", "GridReal_set_at", "GridReal_get_at",
    "GridReal_write", "GridReal_read", "GridReal_get_values", "GridReal_get_mean",
    "GridReal_get_min", "GridReal_get_max", "GridReal_get_nb_positive",
    "GridReal_get_nb_negative", "GridReal_add_variable", "GridReal_set_name",
    "GridReal_get_name", "GridReal_set_undef_string", "GridReal_get_undef_string",
    "GridReal_set_undef_value", "GridReal_get_undef_value", "GridReal_is_order_valid",
    "GridReal_get_format", "GridReal_get_format_label", "GridReal_last_error",
    "GridReal_swigregister", "GridReal_swiginit",
]


def overload_message(entry):
    return ("Wrong number or type of arguments for overloaded function '%s'.\n"
            "  Possible C/C++ prototypes are:\n" % entry
            + "".join("    %s\n" % prototype for prototype in PROTOTYPES[entry]))


def geometry(grid):
    return (grid.getDx(), grid.getDy(), grid.getDz(), grid.getNx(), grid.getNy(), grid.getNz(),
            grid.getOx(), grid.getOy(), grid.getOz())


def column(grid, i, j):
    values = VectorDouble()
    assert grid.get_at(i, j, values)
    return tuple(values)


def sample_grid():
    """A 3 x 2 grid placed and turned, with a negative, an undefined and a fractional node."""
    grid = GridReal(10.0, 20.0, 3, 2, 1.0, 2.0, 0.5)
    grid.set_at(1, 1, -2.0)
    grid.set_at(0, 1, U)
    grid.set_at(2, 0, 0.1)
    grid.setLocation(100, 200, 5)
    grid.setRotation(30)
    grid.set_name("depth")
    return grid


class TestGridReal:
    def test_entries_in_method_table_order(self):
        published = [name for name in vars(_tarvo)
                     if name.startswith("GridReal_") or name in ("new_GridReal", "delete_GridReal")]
        assert published == ENTRIES

    def test_topo_has_no_entries_of_its_own(self):
        assert sorted(name for name in vars(_tarvo)
                      if name.startswith("Topo_") or name.endswith("_Topo")) == [
            "Topo_swiginit", "Topo_swigregister", "delete_Topo", "new_Topo"]
        assert issubclass(Topo, GridReal) and issubclass(GridReal, GridParams)

    # --- construction ----------------------------------------------------------------------------

    @pytest.mark.parametrize("make, shape, values", [
        (lambda: GridReal(), (1.0, 1.0, U, 2, 2, 1, 0.0, 0.0, 0.0), (U,) * 4),
        (lambda: GridReal(10.0, 10.0, 3, 2), (10.0, 10.0, U, 3, 2, 1, 0.0, 0.0, 0.0), (U,) * 6),
        (lambda: Topo(10.0, 10.0, 3, 2), (10.0, 10.0, U, 3, 2, 1, 0.0, 0.0, 0.0), (0.0,) * 6),
        # six or seven arguments: the 2D form wins when the third and fourth are ints
        (lambda: GridReal(1.0, 1.0, 1, 10, 10, 5), (1.0, 1.0, U, 1, 10, 1, 10.0, 5.0, 0.0),
         (U,) * 10),
        (lambda: GridReal(1.0, 1.0, 1.0, 10, 10, 5), (1.0, 1.0, 1.0, 10, 10, 5, 0.0, 0.0, 0.0),
         (U,) * 500),
        (lambda: GridReal(2, 2, 2, 1, 0, 0, 7), (2.0, 2.0, U, 2, 1, 1, 0.0, 0.0, 0.0), (7.0, 7.0)),
        (lambda: GridReal(1.0, 1.0, 2.0, 1, 1, 2, 0, 0, 1, -3), (1.0, 1.0, 2.0, 1, 1, 2, 0.0, 0.0,
                                                                1.0), (-3.0, -3.0)),
        (lambda: GridReal(GridParams(5.0, 5.0, 2, 1)), (5.0, 5.0, U, 2, 1, 1, 0.0, 0.0, 0.0),
         (U, U)),
        (lambda: GridReal(GridParams(5.0, 5.0, 2, 1), 4), (5.0, 5.0, U, 2, 1, 1, 0.0, 0.0, 0.0),
         (4.0, 4.0)),
        (lambda: Topo(), (1.0, 1.0, U, 2, 2, 1, 0.0, 0.0, 0.0), (U,) * 4),
        (lambda: Topo(GridParams(5.0, 5.0, 2, 1), -1), (5.0, 5.0, U, 2, 1, 1, 0.0, 0.0, 0.0),
         (-1.0, -1.0)),
        (lambda: Topo(3.0, 3.0, 2, 1, 0, 0, 8), (3.0, 3.0, U, 2, 1, 1, 0.0, 0.0, 0.0), (8.0, 8.0)),
        (lambda: GridReal(1.0, 1.0, 1, 1), (1.0, 1.0, U, 1, 1, 1, 0.0, 0.0, 0.0), (U,)),
    ], ids=["default", "2D", "topo 2D", "2D of six", "3D of six", "2D of seven ints", "3D of ten",
            "geometry", "geometry and value", "topo default", "topo geometry and value",
            "topo 2D value", "one node"])
    def test_constructor_forms(self, make, shape, values):
        grid = make()
        assert geometry(grid) == shape
        assert grid.get_values() == values and type(grid.get_values()) is tuple
        assert grid.thisown

    # Regression: GridReal(1.0, 1.0, -5, 3, 0, 0, 0) was made with getNbNodes() -15 and no value,
    # GridReal(1.0, 1.0, 0, 3) without nodes; a reset with NaN lags or origin was taken and wrote
    # a file that did not read back. Later they raised ValueError with the kernel's invariant
    # text ("nx >= 1 && ny >= 1 && nz >= 1 (...) failed at [src/kernel/GridParams.cpp, ...]"), as
    # GridReal(1, 1, -10, -10) did. Every constructor and reset, Topo's and GridParams' too,
    # refuses each bad argument in the caller's terms, its name, its value and what it must be,
    # every bad one of the call in argument order; a grid refused a reset keeps its values.
    COUNT = "the number of nodes along %s must be at least 1"
    SPACING = "the node spacing along %s must be a finite number (m)"

    @pytest.mark.parametrize("call, message", [
        (lambda g: GridReal(1, 1, -10, -10),
         "nx = -10: " + COUNT % "x" + "; ny = -10: " + COUNT % "y"),
        (lambda g: GridReal(1.0, 1.0, -5, 3, 0, 0, 0), "nx = -5: " + COUNT % "x"),
        (lambda g: GridReal(1.0, 1.0, 0, 3), "nx = 0: " + COUNT % "x"),
        (lambda g: GridReal(1.0, -math.inf, 3, 2), "dy = -inf: " + SPACING % "y"),
        (lambda g: GridReal(math.nan, 1.0, 3, 2, 0.0, math.inf),
         "dx = nan: " + SPACING % "x" + "; oy = inf: the y of node (0, 0) in the grid's own "
         "frame must be a finite number (m)"),
        (lambda g: GridReal(1.0, 1.0, 1.0, 2, 2, 0, 0, 0, 0, 4.0), "nz = 0: " + COUNT % "z"),
        (lambda g: GridReal(1.0, 1.0, math.nan, 2, 2, 2), "dz = nan: " + SPACING % "z"),
        (lambda g: GridReal(1.0, 1.0, 1.0, 2, 2, 2, math.inf, 0.0, -math.inf),
         "ox = inf: the x of node (0, 0) in the grid's own frame must be a finite number (m); "
         "oz = -inf: the z of the first layer in the grid's own frame must be a finite number "
         "(m)"),
        (lambda g: Topo(1.0, 1.0, 0, 2), "nx = 0: " + COUNT % "x"),
        (lambda g: Topo(1.0, 1.0, 3, -2, 0, 0, 5.0), "ny = -2: " + COUNT % "y"),
        (lambda g: Topo(1.0, 1.0, 3, 2, math.nan),
         "ox = nan: the x of node (0, 0) in the grid's own frame must be a finite number (m)"),
        (lambda g: GridParams(1.0, 1.0, -2 ** 31, 1), "nx = -2147483648: " + COUNT % "x"),
        (lambda g: g.reset(1.0, 1.0, -1, 2), "nx = -1: " + COUNT % "x"),
        (lambda g: g.reset(math.nan, 1.0, 3, 2), "dx = nan: " + SPACING % "x"),
        (lambda g: g.reset(1.0, 1.0, 1.0, 2, 2, -2, 0, 0, 0, 9.0), "nz = -2: " + COUNT % "z"),
        (lambda g: g.reset(1.0, 1.0, 1.0, 3, 2, 1, 0.0, 0.0, math.inf),
         "oz = inf: the z of the first layer in the grid's own frame must be a finite number "
         "(m)"),
        (lambda g: GridParams.reset(g, 1.0, 1.0, 0, 1), "nx = 0: " + COUNT % "x"),
    ], ids=["the issue's call", "negative nx", "zero nx", "infinite dy", "NaN dx and infinite oy",
            "zero nz", "NaN dz", "infinite ox and oz", "topo zero nx", "topo negative ny",
            "topo NaN ox", "lowest int, GridParams", "2D reset", "2D reset, NaN dx", "3D reset",
            "3D reset, infinite oz", "reset through GridParams"])
    def test_bad_arguments_are_refused_in_the_callers_terms(self, call, message):
        grid = GridReal(10.0, 10.0, 3, 2, 0, 0, 1.0)
        variable = GridReal(10.0, 10.0, 3, 2, 0, 0, 2.0)
        assert grid.add_variable(variable)
        with pytest.raises(ValueError) as raised:
            call(grid)
        assert str(raised.value) == message
        assert "failed at [" not in str(raised.value)
        assert grid.getNbNodes() == 6 and grid.getDx() == 10.0
        assert grid.get_values() == (1.0,) * 6
        assert variable.get_values() == (2.0,) * 6

    # Regression: set_undef_string("a\nb") (or a blank) and set_name("a\nb") were taken, and the
    # files written with them did not read back.
    @pytest.mark.parametrize("setter, text, expression", [
        ("set_undef_string", "a\nb",
         'undef is one word without blanks or control characters (undef = "a\\x0Ab")'),
        ("set_undef_string", "a b",
         'undef is one word without blanks or control characters (undef = "a b")'),
        ("set_undef_string", "",
         'undef is one word without blanks or control characters (undef = "")'),
        ("set_undef_string", "x\ty",
         'undef is one word without blanks or control characters (undef = "x\\x09y")'),
        ("set_name", "a\nb",
         'name is not empty and holds no control character (name = "a\\x0Ab")'),
        ("set_name", "", 'name is not empty and holds no control character (name = "")'),
    ], ids=["undefined text, line break", "undefined text, blank", "undefined text, empty",
            "undefined text, tab", "name, line break", "name, empty"])
    def test_texts_that_would_not_read_back_are_refused(self, setter, text, expression):
        grid = GridReal(1.0, 1.0, 3, 2)
        with pytest.raises(ValueError) as raised:
            getattr(grid, setter)(text)
        assert re.fullmatch(r"(.*) failed at \[src/kernel/GridReal\.cpp, line: \d+\]",
                            str(raised.value)).group(1) == expression
        assert grid.get_undef_string() == "NA" and grid.get_name() == "Var"

    def test_default_grid_statistics(self):
        grid = GridReal()
        assert grid.get_min() == U and grid.get_max() == -U
        # The kernel answers the undefined value, not 0/0, for the mean of no defined node.
        assert grid.get_mean() == U
        assert grid.get_nb_positive() == 0 and grid.get_nb_negative() == 0
        assert grid.get_name() == "Var" and grid.get_undef_string() == "NA"
        assert grid.get_undef_value() == U
        assert grid.last_error() == ""

    def test_topo_extremes_take_its_flat_value(self):
        topo = Topo(10.0, 10.0, 3, 2)
        assert topo.get_min() == 0.0 and topo.get_max() == 0.0 and topo.get_mean() == 0.0

    def test_copies(self):
        topo = Topo(1.0, 1.0, 2, 2, 0, 0, 3.0)
        topo.set_at(1, 1, 9.0)
        topo.set_name("top")
        topo.set_at(7, 7, 0.0)  # a failure: its message is copied too
        copy = GridReal(topo)  # a GridReal copy of the values
        assert type(copy) is GridReal and copy.get_values() == (3.0, 3.0, 3.0, 9.0)
        assert (copy.get_min(), copy.get_max()) == (3.0, 9.0)
        assert copy.get_name() == "Var" and copy.last_error() == topo.last_error() != ""
        values = GridReal(1.0, 1.0, 2, 2, 0, 0, 5.0)
        values.setRotation(10)
        geometry_only = Topo(values)  # no copying form: the geometry only
        assert geometry_only.get_values() == (U,) * 4 and geometry_only.getRotation() == 10.0

    def test_python_copies_share_the_grid_and_the_copy_form_does_not(self):
        # As the guide says: copy.copy is a second handle on the same grid, deepcopy and pickle
        # are refused, GridReal(g) is a grid of its own.
        grid = GridReal(1.0, 1.0, 2, 2, 0, 0, 3.0)
        alias = copy.copy(grid)
        assert alias is not grid and alias.this == grid.this
        alias.set_at(0, 0, 5.0)
        assert grid.get_values() == (5.0, 3.0, 3.0, 3.0)
        own = GridReal(grid)
        own.set_at(1, 1, 9.0)
        assert own.get_values() == (5.0, 3.0, 3.0, 9.0)
        assert grid.get_values() == (5.0, 3.0, 3.0, 3.0)
        for deep in (copy.deepcopy, pickle.dumps):
            with pytest.raises(TypeError, match=r"^cannot pickle 'SwigPyObject' object$"):
                deep(grid)

    @pytest.mark.parametrize("entry, args", [
        ("new_GridReal", (None,)), ("new_GridReal", ("grid",)), ("new_GridReal", (Point2D(),)),
        ("new_GridReal", (1.0, 1.0, 2.5, 2)), ("new_GridReal", (GridParams(), None)),
        ("new_Topo", (None,)), ("new_Topo", (1.0, 1.0, 1.0, 2, 2, 2)),  # Topo has no 3D form
        ("new_Topo", (GridParams(), "1")),
    ])
    def test_constructors_without_matching_form(self, entry, args):
        with pytest.raises(TypeError) as raised:
            getattr(_tarvo, entry)(*args)
        assert str(raised.value) == overload_message(entry)

    @pytest.mark.parametrize("cls, most", [(GridReal, 10), (Topo, 7)])
    def test_constructors_with_too_many_arguments(self, cls, most):
        entry = "new_" + cls.__name__
        with pytest.raises(TypeError) as raised:
            cls(*range(most + 1))
        assert str(raised.value) == ("%s expected at most %d arguments, got %d\n"
                                     "Additional information:\n%s"
                                     % (entry, most, most + 1, overload_message(entry)))

    @pytest.mark.parametrize("args", [(1.0, 1.0, 2 ** 31, 2),
                                      (1.0, 1.0, 2, 2, 0.0, 0.0, 10 ** 400)],
                             ids=["count beyond 32 bits", "value beyond a double"])
    def test_values_out_of_range_fail_the_dispatch(self, args):
        with pytest.raises(TypeError) as raised:
            GridReal(*args)
        assert str(raised.value) == overload_message("new_GridReal")

    # --- resets ----------------------------------------------------------------------------------

    def test_resets(self):
        grid = GridReal(1.0, 1.0, 2, 2, 0, 0, 1.0)
        grid.setLocation(10, 20, 30)
        grid.setRotation(45)
        assert grid.reset(2.0, 2.0, 3, 1) is None
        assert geometry(grid) == (2.0, 2.0, U, 3, 1, 1, 0.0, 0.0, 0.0)
        assert grid.get_values() == (U,) * 3 and grid.getRotation() == 45.0  # location kept
        assert (grid.get_min(), grid.get_max()) == (U, -U)
        grid.reset(1.0, 1.0, 2.0, 1, 2, 2, 0, 0, 0, 6.0)
        assert grid.get_values() == (6.0,) * 4 and (grid.get_min(), grid.get_max()) == (6.0, 6.0)
        grid.reset(GridParams(3.0, 3.0, 2, 2))  # takes location and rotation too
        assert grid.get_values() == (U,) * 4 and grid.getRotation() == 0.0
        grid.reset(Topo(1.0, 1.0, 1, 1, 0, 0, 5.0))  # geometry only
        assert grid.get_values() == (U,)

    @pytest.mark.parametrize("args", [(), (None,), (1.0, 1.0, "2", 2), (1.0, 1.0, 2, 2, None)],
                             ids=["none", "None", "str count", "None origin"])
    def test_reset_without_matching_form(self, args):
        grid = GridReal(1.0, 1.0, 2, 2, 0, 0, 1.0)
        with pytest.raises(TypeError) as raised:
            grid.reset(*args)
        assert str(raised.value) == overload_message("GridReal_reset")
        assert grid.get_values() == (1.0,) * 4

    @pytest.mark.parametrize("cls", [GridReal, Topo])
    def test_reset_through_the_gridparams_entry_resizes_the_values(self, cls):
        # Before the geometry resets were virtual, the 2D and 3D forms changed the counts of a
        # grid of values without resizing them.
        grid = cls(1.0, 1.0, 2, 2, 0, 0, 1.0)
        variable = GridReal(1.0, 1.0, 2, 2, 0, 0, 2.0)
        assert grid.add_variable(variable)
        GridParams.reset(grid, 1.0, 1.0, 4, 3)
        assert grid.get_values() == (U,) * 12 and variable.get_values() == (U,) * 12
        assert grid.set_at(3, 2, 7.0) and grid.get_max() == 7.0
        _tarvo.GridParams_reset(grid, 1.0, 1.0, 1.0, 2, 2, 3)
        assert grid.get_values() == (U,) * 12 and grid.getNz() == 3
        assert column(grid, 1, 1) == (U, U, U)
        GridParams.reset(grid, GridParams(2.0, 2.0, 1, 1))
        assert grid.get_values() == (U,)

    # --- values and extremes ---------------------------------------------------------------------

    def test_set_at_in_three_dimensions(self):
        block = GridReal(1.0, 1.0, 1.0, 2, 2, 3)
        assert block.set_at(0, 0, 5.0) is True  # every layer
        assert column(block, 0, 0) == (5.0, 5.0, 5.0)
        assert block.set_at(0, 0, 1, 7.0) is True  # layer 1 alone
        assert column(block, 0, 0) == (5.0, 7.0, 5.0)
        assert column(block, 1, 1) == (U, U, U)
        # storage order: X fastest, then Y, then Z
        assert block.get_values()[4 * 1] == 7.0 and block.get_values()[8] == 5.0

    @pytest.mark.parametrize("call, text", [
        (lambda g: g.set_at(5, 0, 1.0), "Indexes [5,0] out of range [3,2]"),
        (lambda g: g.set_at(0, -1, 1.0), "Indexes [0,-1] out of range [3,2]"),
        (lambda g: g.set_at(0, 0, 1, 1.0), "Indexes [0,0,1] out of range [3,2,1]"),
        (lambda g: g.get_at(3, 1, VectorDouble([1.0])), "Indexes [3,1] out of range [3,2]"),
    ], ids=["i too large", "negative j", "k too large", "column"])
    def test_out_of_range(self, call, text):
        grid = GridReal(1.0, 1.0, 3, 2, 0, 0, 1.0)
        assert call(grid) is False
        assert grid.last_error() == text
        assert grid.set_at(0, 0, 2.0) is True
        assert grid.last_error() == text  # a success leaves the last failure's text
        assert grid.get_values() == (2.0,) + (1.0,) * 5

    def test_column_of_a_failed_read_is_left_empty(self):
        values = VectorDouble([1.0, 2.0])
        assert GridReal().get_at(2, 0, values) is False
        assert len(values) == 0

    def test_values_beyond_the_bounds_are_clamped(self):
        grid = GridReal(1.0, 1.0, 2, 1, 0, 0, 0.5)
        grid.set_at(0, 0, 1e31)  # becomes 1e30, undefined: the extremes stay
        assert grid.get_values() == (U, 0.5)
        assert (grid.get_min(), grid.get_max()) == (0.5, 0.5)
        grid.set_at(1, 0, -1e31)
        assert grid.get_values() == (U, -U) and grid.get_min() == -U
        grid.fill(math.inf)
        assert grid.get_values() == (U, U)

    def test_extremes_only_widen_until_a_reset(self):
        grid = GridReal(1.0, 1.0, 2, 2)
        grid.set_at(0, 0, -1.0)
        assert grid.fill(2.0) is None
        assert (grid.get_min(), grid.get_max()) == (-1.0, 2.0)
        grid.reset(1.0, 1.0, 2, 2)
        assert (grid.get_min(), grid.get_max()) == (U, -U)
        grid.reset(1.0, 1.0, 2, 2, 0, 0, 3.5)
        assert (grid.get_min(), grid.get_max()) == (3.5, 3.5)

    def test_statistics_count_every_layer(self):
        block = GridReal(1.0, 1.0, 1.0, 2, 3, 4)
        block.fill(val=1.0)
        assert block.get_nb_positive() == 24 and block.get_nb_negative() == 0
        block.set_at(0, 0, -4.0)      # 4 layers
        block.set_at(1, 0, 0, U)      # undefined: left out
        # mean of 19 ones and 4 times -4: (19 - 16) / 23
        assert block.get_mean() == pytest.approx(3 / 23)
        assert (block.get_nb_positive(), block.get_nb_negative()) == (19, 4)

    # --- forms Python cannot reach ---------------------------------------------------------------

    @pytest.mark.parametrize("call, entry", [
        (lambda g: g.get_at(0, 0, 1.0), "GridReal_get_at"),
        (lambda g: g.get_at(0, 0, [1.0]), "GridReal_get_at"),
        (lambda g: g.get_at(0, 0, None), "GridReal_get_at"),
        (lambda g: g.get_at(1, [0.0] * 6), "GridReal_get_at"),
        (lambda g: g.get_at(0, 0, 0, 1.0), "GridReal_get_at"),
        (lambda g: g.get_min(0, 0), "GridReal_get_min"),
        (lambda g: g.get_max(0, 0), "GridReal_get_max"),
        (lambda g: g.set_at(0, 0), "GridReal_set_at"),
        (lambda g: g.set_at(0, 0.0, 1.0), "GridReal_set_at"),
        (lambda g: g.set_at(0, 0, None), "GridReal_set_at"),
    ], ids=["real", "list", "None", "count and list", "3D real", "min", "max", "set no value",
            "set float index", "set None"])
    def test_overloads_without_matching_form(self, call, entry):
        with pytest.raises(TypeError) as raised:
            call(GridReal(1.0, 1.0, 3, 2))
        assert str(raised.value) == overload_message(entry)

    @pytest.mark.parametrize("call, error, text", [
        (lambda g: g.check(1.0), TypeError,
         "in method 'GridReal_check', argument 2 of type 'QV_real &'"),
        (lambda g: g.check(None), ValueError,
         "invalid null reference in method 'GridReal_check', argument 2 of type 'QV_real &'"),
        (lambda g: g.fill_yxz(6, [1.0] * 6), TypeError,
         "in method 'GridReal_fill_yxz', argument 3 of type 'QV_real const []'"),
        (lambda g: g.fill_zyx(6, VectorDouble(6)), TypeError,
         "in method 'GridReal_fill_zyx', argument 3 of type 'QV_real const []'"),
        (lambda g: g.fill_yxz(6.0, None), TypeError,
         "in method 'GridReal_fill_yxz', argument 2 of type 'QV_int'"),
        # None is a null array: the kernel refuses it before reading, by its invariant
        (lambda g: g.fill_yxz(6, None), RuntimeError,
         "values != nullptr || size == 0 failed at [src/kernel/GridReal.cpp, line: 188]"),
        (lambda g: g.fill_zyx(size=5, values=None), RuntimeError,
         "size == _nx*_ny*_nz failed at [src/kernel/GridReal.cpp, line: 196]"),
        (lambda g: g.fill("1"), TypeError,
         "in method 'GridReal_fill', argument 2 of type 'QV_real'"),
        (lambda g: g.add_variable(GridParams()), TypeError,
         "in method 'GridReal_add_variable', argument 2 of type 'GridReal *'"),
        (lambda g: g.set_name(None), ValueError,
         "invalid null reference in method 'GridReal_set_name', argument 2 of type "
         "'std::string const &'"),
        (lambda g: g.set_undef_value("0"), TypeError,
         "in method 'GridReal_set_undef_value', argument 2 of type 'QV_real'"),
        (lambda g: g.read(b"grid.t2q"), TypeError,
         "in method 'GridReal_read', argument 2 of type 'std::string const &'"),
    ], ids=["check number", "check None", "fill list", "fill vector", "float size", "null array",
            "wrong size", "str fill", "geometry as variable", "None name", "str undefined value",
            "bytes file name"])
    def test_refused_arguments(self, call, error, text):
        grid = GridReal(1.0, 1.0, 3, 2, 0, 0, 1.0)
        with pytest.raises(error) as raised:
            call(grid)
        assert type(raised.value) is error
        if error is RuntimeError:  # the line number is the kernel's own
            assert str(raised.value).split(" failed at ")[0] == text.split(" failed at ")[0]
            assert "src/kernel/GridReal.cpp" in str(raised.value)
        else:
            assert str(raised.value) == text
        assert grid.get_values() == (1.0,) * 6

    @pytest.mark.parametrize("entry, kind", [
        ("GridReal_fill", "GridReal *"), ("GridReal_get_values", "GridReal const *"),
        ("GridReal_last_error", "GridReal const *")])
    def test_receiver_must_be_a_grid_of_values(self, entry, kind):
        arguments = (1.0,) if entry == "GridReal_fill" else ()
        for receiver in (None, GridParams(), Point2D()):
            with pytest.raises(TypeError) as raised:
                getattr(_tarvo, entry)(receiver, *arguments)
            assert str(raised.value) == "in method '%s', argument 1 of type '%s'" % (entry, kind)
        assert getattr(_tarvo, entry)(Topo(), *arguments) is not NotImplemented  # a subclass

    # --- axis orders and formats -----------------------------------------------------------------

    @pytest.mark.parametrize("args, valid", [
        (("+x -y +z",), True),
        ((" \t+Y +X +Z\r\n",), True),
        (("+X", "+Y", "+Z"), True),
        (("-z", "+x", "-Y"), True),
        (("+X +X +Z",), False),
        (("+X +Y",), False),
        (("+X  +Y +Z",), False),
        (("X Y Z",), False),
        (("+X", "+Y", "Z"), False),
        (("+X", "+Y", "+W"), False),
        (("",), False),
    ], ids=["lower case", "blanks around", "tokens", "tokens signed", "same axis", "two axes",
            "two blanks", "no signs", "token without sign", "unknown axis", "empty"])
    def test_order_validity(self, args, valid):
        assert GridReal.is_order_valid(*args) is valid
        assert _tarvo.GridReal_is_order_valid(*args) is valid

    @pytest.mark.parametrize("args", [(), (1,), ("+X", "+Y"), ("+X", 1, "+Z"),
                                      ("+X +Y +Z", "a", "b", "c"), ("+X",) * 5],
                             ids=["none", "number", "two", "number token", "tokens back", "five"])
    def test_order_validity_without_matching_form(self, args):
        with pytest.raises(TypeError) as raised:
            GridReal.is_order_valid(*args)
        text = str(raised.value)
        if len(args) > 4:
            assert text == ("GridReal_is_order_valid expected at most 4 arguments, got 5\n"
                            "Additional information:\n"
                            + overload_message("GridReal_is_order_valid"))
        else:
            assert text == overload_message("GridReal_is_order_valid")

    # None passes the dispatch as a text, then fails as a null reference.
    @pytest.mark.parametrize("args, position", [((None,), 1), (("+X", None, "+Z"), 2)])
    def test_order_given_as_none(self, args, position):
        with pytest.raises(ValueError) as raised:
            GridReal.is_order_valid(*args)
        assert str(raised.value) == ("invalid null reference in method 'GridReal_is_order_valid', "
                                     "argument %d of type 'std::string const &'" % position)

    @pytest.mark.parametrize("value, label", [
        (0, "GFF_T2Q"), (1, "GFF_GSLIB"), (2, "CPS-3"), (3, "GFF_UNDEFINED"), (-1, "GFF_UNDEFINED"),
        (7, "GFF_UNDEFINED"), (2 ** 31 - 1, "GFF_UNDEFINED"), (True, "GFF_GSLIB")])
    def test_format_labels(self, value, label):
        assert GridReal.get_format_label(value) == label
        assert GridReal.get_format_label(format=value) == label

    def test_format_label_refusals(self):
        with pytest.raises(OverflowError):
            GridReal.get_format_label(2 ** 31)
        with pytest.raises(TypeError):
            GridReal.get_format_label(1.0)

    @pytest.mark.parametrize("text, expected", [
        ("T2Q_DIM 2\n", tarvo.GFF_T2Q),
        ("FSASCI 0 1 COMPUTED 0 1e30\n", tarvo.GFF_CPS3),
        ("# comment\n\n12.5\n3\n", tarvo.GFF_UNDEFINED),
        ("title\n1\nname\n1.5\n", tarvo.GFF_GSLIB),
        ("title\nname\n", tarvo.GFF_ERROR),
    ], ids=["T2Q", "CPS-3", "plain", "GSLIB", "unknown"])
    def test_format_of_a_file(self, tmp_path, text, expected):
        path = tmp_path / "grid.txt"
        path.write_text(text)
        assert GridReal.get_format(str(path)) == expected
        assert GridReal.get_format(filename=str(path)) == expected

    def test_format_of_a_missing_file(self, tmp_path):
        assert GridReal.get_format(str(tmp_path / "missing")) == -1

    # --- files -----------------------------------------------------------------------------------

    @pytest.mark.parametrize("use_tracer", [False, True], ids=["no tracer", "tracer"])
    def test_t2q_round_trip(self, tmp_path, use_tracer):
        grid = sample_grid()
        tracer = tarvo_testing.new_tracer() if use_tracer else None
        path = str(tmp_path / "grid.t2q")
        assert grid.write(path, tracer) is True
        back = GridReal()
        assert back.read(filename=path) is True
        assert geometry(back) == geometry(grid) and back.isCompatibleWith(grid, True)
        assert back.get_values() == grid.get_values()
        assert back.get_name() == "Var"  # the grid keeps its own name

    @pytest.mark.parametrize("order", ["+X +Y +Z", "-x +y +z", "+Y -X +Z"])
    def test_t2q_round_trip_in_other_orders(self, tmp_path, order):
        grid = GridReal(1.0, 1.0, 1.0, 3, 2, 2)
        for index in range(12):
            grid.set_at(index % 3, index // 3 % 2, index // 6, float(index))
        path = str(tmp_path / "block.t2q")
        assert grid.write(path, None, tarvo.GFF_T2Q, order)
        assert ("T2Q_ORDER %s" % order) in open(path).read()
        back = GridReal()
        assert back.read(path) and back.get_values() == grid.get_values() and back.getNz() == 2

    @pytest.mark.parametrize("file_format, name", [(tarvo.GFF_GSLIB, "grid.gslib"),
                                                   (tarvo.GFF_UNDEFINED, "grid.txt"),
                                                   (tarvo.GFF_ERROR, "grid.dat"),
                                                   (42, "other.dat")])
    def test_gslib_and_plain_round_trips(self, tmp_path, file_format, name):
        grid = sample_grid()
        path = str(tmp_path / name)
        assert grid.write(path, None, format=file_format) is True
        expected = tarvo.GFF_GSLIB if file_format == tarvo.GFF_GSLIB else tarvo.GFF_UNDEFINED
        assert GridReal.get_format(path) == expected
        back = GridReal(GridParams(grid))  # these files carry no geometry
        assert back.read(path) is True
        assert back.get_values() == grid.get_values()

    def test_written_files(self, tmp_path):
        grid = GridReal(10.0, 20.0, 2, 2, 1.0, 2.0, 0.5)
        grid.set_at(1, 0, -2.0)
        grid.set_at(0, 1, U)
        grid.setLocation(100, 200, 5)
        grid.setRotation(30)
        grid.set_name("depth")
        grid.set_undef_string("-999")
        paths = [str(tmp_path / name) for name in ("g.t2q", "g.gslib", "g.txt")]
        for path, file_format in zip(paths, (tarvo.GFF_T2Q, tarvo.GFF_GSLIB, tarvo.GFF_UNDEFINED)):
            assert grid.write(path, None, file_format)
        t2q, gslib, plain = (open(path).read() for path in paths)
        assert t2q.startswith("T2Q_DIM 2\nT2Q_VERSION 1\nT2Q_LOCATION 100 200 5\n"
                              "T2Q_ROTATION 30\nT2Q_ORIGIN 1 2\nT2Q_NB_NODES 2 2\nT2Q_LAGS 10 20\n"
                              "T2Q_ORDER +Y +X +Z\nT2Q_NB_VARIABLES 1\nT2Q_VARIABLE_1 depth\n"
                              "T2Q_UNDEFINED_1 -999\nT2Q_VALUES")
        # "+Y +X +Z": (0,0) (0,1) (1,0) (1,1)
        assert t2q.split("T2Q_VALUES")[1].split() == ["0.5", "-999", "-2", "0.5"]
        assert gslib.splitlines() == ["GSLIB file generated by Tarvo: NXxNYxNZ=2x2x1", "1", "depth",
                                      "0.5", "-2", "-999", "0.5"]  # "+X +Y +Z"
        assert plain.split() == ["0.5", "-999", "-2", "0.5"]

    def test_undefined_value_only_decides_what_the_writers_print(self, tmp_path):
        grid = GridReal(1.0, 1.0, 3, 1, 0, 0, 0.0)
        grid.set_at(1, 0, U)
        grid.set_at(2, 0, 4.0)
        grid.set_undef_value(undef=0.0)
        assert grid.get_undef_value() == 0.0
        path = str(tmp_path / "g.txt")
        assert grid.write(path, None, tarvo.GFF_UNDEFINED)
        assert open(path).read().split() == ["NA", "1e+30", "4"]
        assert grid.get_mean() == 2.0  # (0 + 4) / 2: only 1e30 is left out

    def test_read_a_hand_written_t2q_file(self, tmp_path):
        path = tmp_path / "hand.t2q"
        path.write_text("T2Q_DIM 2\nT2Q_VERSION 1\nT2Q_LOCATION 5 6 7\nT2Q_ROTATION 90\n"
                        "T2Q_ORIGIN 1 2\nT2Q_NB_NODES 2 3\nT2Q_LAGS 10 20\nT2Q_ORDER +X +Y +Z\n"
                        "T2Q_NB_VARIABLES 1\nT2Q_VARIABLE_1 top\nT2Q_UNDEFINED_1 none\n"
                        "T2Q_VALUES\n1\n2\n3\nnone\n5\n6\n")
        topo = Topo()
        assert topo.read(str(path)) is True
        assert geometry(topo) == (10.0, 20.0, U, 2, 3, 1, 1.0, 2.0, 0.0)
        assert topo.get_values() == (1.0, 2.0, 3.0, U, 5.0, 6.0)
        assert topo.getRotation() == 90.0 and topo.getZLoc() == 7.0
        assert topo.get_undef_string() == "none" and topo.get_name() == "Var"

    def test_read_failures(self, tmp_path):
        grid = GridReal(1.0, 1.0, 3, 2, 0, 0, 1.0)
        grid.set_at(9, 9, 0.0)
        before = grid.last_error()
        # Regression: a file that is no grid left the earlier reason (or none): each read now
        # leaves its own.
        words = tmp_path / "words.txt"
        words.write_text("some words\nmore words\n")
        assert grid.read(str(words)) is False
        assert grid.last_error() != before
        assert grid.last_error() == ("Cannot read grid file " + str(words) + ": not a grid file "
                                     "(no T2Q, CPS-3, GSLIB or plain-values content recognised)")
        junk = tmp_path / "junk.bin"
        junk.write_bytes(b"\x00\x01junk\xff\n garbage words here\n")
        assert grid.read(str(junk)) is False
        assert grid.last_error().startswith("Cannot read grid file " + str(junk) + ": ")
        empty = tmp_path / "empty.txt"
        empty.write_text("# nothing but a comment\n\n")
        assert grid.read(str(empty)) is False
        assert grid.last_error() == ("Cannot read grid file " + str(empty) +
                                     ": the file holds nothing to read")
        short = tmp_path / "short.txt"
        short.write_text("1\n2\n3\n")
        assert grid.read(str(short)) is False
        assert grid.last_error() == ("Error while reading data from the input data ASCII file"
                                     "(no CPS3, GSLIB or T2Q format detected).\n"
                                     "We read 3 values (6 expected).")

    # Regression: a file that cannot be opened gave False with an empty last_error().
    @pytest.mark.parametrize("name, reason", [
        ("missing.t2q", "No such file or directory"),
        ("loop_a", "Too many levels of symbolic links"),
    ], ids=["missing", "symbolic link loop"])
    def test_read_of_a_file_that_cannot_be_opened_says_why(self, tmp_path, name, reason):
        os.symlink("loop_b", str(tmp_path / "loop_a"))
        os.symlink("loop_a", str(tmp_path / "loop_b"))
        path = str(tmp_path / name)
        grid = Topo(1.0, 1.0, 3, 2, 0, 0, 1.0)
        assert grid.read(path) is False
        assert grid.last_error() == "Cannot read grid file " + path + ": " + reason
        assert grid.get_values() == (1.0,) * 6

    # Regression: an empty file name gave "Cannot read grid file : No such file or directory", as
    # if a file were missing; the grid stays as it was.
    def test_read_without_a_file_name(self):
        grid = Topo(1.0, 1.0, 3, 2, 0, 0, 1.0)
        assert grid.read("") is False
        assert grid.last_error() == "Cannot read grid file : no file name"
        assert grid.get_values() == (1.0,) * 6

    # Regression: a path holding a NUL byte reached the system cut at that byte, so that
    # read("real.t2q\0junk") read real.t2q and answered True; now refused, the grid unchanged.
    def test_read_refuses_a_path_with_a_nul_byte(self, tmp_path):
        real = str(tmp_path / "real.t2q")
        assert Topo(1.0, 1.0, 3, 2, 0, 0, 7.0).write(real, None)
        path = real + "\x00junk"
        assert GridReal.get_format(path) == tarvo.GFF_ERROR
        grid = Topo(1.0, 1.0, 3, 2, 0, 0, 1.0)
        assert grid.read(path) is False
        assert grid.last_error() == "Cannot read grid file " + path + ": path contains a NUL byte"
        assert grid.get_values() == (1.0,) * 6
        assert grid.read(real) is True

    # A failed write leaves no file (the header used to stay after a bad order).
    @pytest.mark.parametrize("file_format, order, text", [
        (tarvo.GFF_CPS3, "+Y +X +Z", "Cannot export CPS3 file format yet!"),
        (tarvo.GFF_T2Q, "+X +Y", "Order string is not valid!"),
    ])
    def test_write_failures(self, tmp_path, file_format, order, text):
        path = tmp_path / "grid.out"
        grid = GridReal(1.0, 1.0, 3, 2, 0, 0, 1.0)
        assert grid.write(str(path), None, file_format, order) is False
        assert grid.last_error() == text
        assert sorted(tmp_path.iterdir()) == []

    # Regression: an empty file name gave "Cannot replace file : No such file or directory".
    def test_write_without_a_file_name(self, tmp_path):
        grid = GridReal()
        assert grid.write("", None) is False
        assert grid.last_error() == "Cannot write grid file : no file name"

    def test_write_to_a_missing_folder(self, tmp_path):
        path = str(tmp_path / "missing" / "grid.t2q")
        grid = GridReal()
        assert grid.write(path, None) is False
        assert grid.last_error() == "Cannot write grid file " + path + ": No such file or directory"

    # Regression: a path holding a NUL byte reached the system cut at that byte, so that
    # "dir/v\0y" removed and rewrote dir/v and answered True; now refused, dir/v kept.
    @pytest.mark.parametrize("make", [GridReal, Topo], ids=["GridReal", "Topo"])
    def test_write_refuses_a_path_with_a_nul_byte(self, tmp_path, make):
        victim = tmp_path / "v"
        victim.write_text("the user's file\n")
        path = str(tmp_path) + "/v\x00y"
        grid = make(1.0, 1.0, 2, 2)
        assert grid.write(path, None) is False
        assert grid.last_error() == "Cannot write grid file " + path + ": path contains a NUL byte"
        assert victim.read_text() == "the user's file\n"
        assert sorted(p.name for p in tmp_path.iterdir()) == ["v"]

    # Regression: a FIFO as the target blocked the write for ever (no reader) or fed another
    # program; it is refused unopened. Run in a fresh interpreter, bounded in time.
    def test_write_refuses_a_fifo(self, tmp_path, python_stdout):
        os.mkfifo(tmp_path / "pipe.t2q")
        out = python_stdout("""
            from tarvo import GridReal, Topo
            for grid in (GridReal(1.0, 1.0, 2, 2), Topo(1.0, 1.0, 2, 2)):
                print(grid.write("pipe.t2q", None), grid.last_error())
            """, cwd=str(tmp_path))
        assert out == "False Cannot write grid file pipe.t2q: not a regular file\n" * 2

    def test_write_needs_its_tracer_argument(self, tmp_path):
        with pytest.raises(TypeError) as raised:
            GridReal().write(str(tmp_path / "g.t2q"))
        assert str(raised.value) == "GridReal_write() missing required argument 'tracer' (pos 3)"
        with pytest.raises(TypeError) as raised:
            GridReal().write(str(tmp_path / "g.t2q"), GridParams())
        assert str(raised.value) == ("in method 'GridReal_write', argument 3 of type "
                                     "'iTracer const *'")
        with pytest.raises(OverflowError) as raised:
            GridReal().write(str(tmp_path / "g.t2q"), None, 2 ** 31)
        assert str(raised.value) == ("in method 'GridReal_write', argument 4 of type "
                                     "'GridFileFormat const &'")

    def test_write_reports_progress_to_its_tracer(self, tmp_path):
        tarvo_testing.take_progress()
        block = GridReal(1.0, 1.0, 1.0, 2, 2, 3, 0, 0, 0, 1.0)
        assert block.write(str(tmp_path / "b.t2q"), tarvo_testing.new_tracer())
        assert tarvo_testing.take_progress() == "-3 1 1 1 "  # the slowest axis, Z, has 3 nodes
        stopped = tmp_path / "stopped.t2q"
        stopped.write_text("an earlier grid\n")
        assert block.write(str(stopped), tarvo_testing.new_tracer(False)) is False
        assert stopped.read_text() == "an earlier grid\n"  # left as it was, no temporary file
        assert sorted(path.name for path in tmp_path.iterdir()) == ["b.t2q", "stopped.t2q"]

    # --- added variables -------------------------------------------------------------------------

    def test_added_variables_are_written_and_reset(self, tmp_path):
        grid = GridReal(1.0, 1.0, 2, 1, 0, 0, 1.0)
        assert grid.add_variable(aux=Topo(1.0, 1.0, 2, 1, 0, 0, 5.0)) is True  # kept alive
        assert grid.add_variable(GridReal(1.0, 1.0, 2, 1, 0, 0, U)) is True
        path = str(tmp_path / "g.t2q")
        assert grid.write(path, None)
        text = open(path).read()
        assert "T2Q_NB_VARIABLES 3\n" in text and "T2Q_VARIABLE_2 Var\n" in text
        assert text.split("T2Q_VALUES")[1].splitlines()[1:] == ["1 5 NA", "1 5 NA"]
        assert grid.write(str(tmp_path / "g.txt"), None, tarvo.GFF_UNDEFINED)
        grid.reset(1.0, 1.0, 3, 1, 0, 0, 2.0)  # the variables follow
        assert grid.write(path, None)
        assert open(path).read().split("T2Q_VALUES")[1].split() == ["2", "2", "2"] * 3

    @pytest.mark.parametrize("make", [lambda g: None, lambda g: GridReal(1.0, 1.0, 3, 1),
                                      lambda g: GridReal(1.0, 1.0, 2, 1, 0.5, 0), lambda g: g],
                             ids=["None", "other counts", "other origin", "itself"])
    def test_refused_variables(self, make):
        grid = GridReal(1.0, 1.0, 2, 1)
        assert grid.add_variable(make(grid)) is False

    def test_variable_that_leads_back_is_refused(self):
        first = GridReal(1.0, 1.0, 2, 1)
        second = GridReal(1.0, 1.0, 2, 1)
        assert first.add_variable(second)
        assert second.add_variable(first) is False

    def test_released_grid_lets_its_variables_go(self):
        variable = GridReal(1.0, 1.0, 2, 1)
        grids = [GridReal(1.0, 1.0, 2, 1) for _ in range(3)]
        before = sys.getrefcount(variable)
        for grid in grids:
            assert grid.add_variable(variable)
        assert sys.getrefcount(variable) == before + 3
        assert not grids[0].add_variable(None)  # a refusal keeps nothing
        assert sys.getrefcount(variable) == before + 3
        del grid, grids
        assert sys.getrefcount(variable) == before

    def test_variable_released_while_listed_lives_until_its_grids_go(self, tmp_path):
        variable = Topo(1.0, 1.0, 2, 1, 0, 0, 5.0)
        first = GridReal(1.0, 1.0, 2, 1, 0, 0, 1.0)
        second = GridReal(1.0, 1.0, 2, 1, 0, 0, 2.0)
        assert first.add_variable(variable) and second.add_variable(variable)
        _tarvo.delete_Topo(variable)  # destroys nothing while a grid lists it
        with pytest.raises(TypeError):
            variable.get_values()     # but the released object is refused
        del first
        path = str(tmp_path / "g.txt")
        assert second.write(path, None, tarvo.GFF_UNDEFINED)
        assert open(path).read().split() == ["2", "5", "2", "5"]
        second.reset(1.0, 1.0, 1, 1, 0, 0, 3.0)  # a reset still reaches it
        assert second.write(path, None, tarvo.GFF_UNDEFINED)
        assert open(path).read().split() == ["3", "3"]
        del second                    # the variable is destroyed with the last grid

    # --- ownership and lifetime ------------------------------------------------------------------

    def test_release_entries(self):
        for cls in (GridReal, Topo):
            grid = cls()
            release = getattr(_tarvo, "delete_" + cls.__name__)
            assert release(None) is None
            release(grid)
            assert not grid.thisown
            with pytest.raises(TypeError):
                grid.get_values()
        grid = Topo()
        _tarvo.delete_GridParams(grid)  # through the base class: still destroyed once
        with pytest.raises(TypeError):
            grid.getDx()

    def test_location_handle_of_a_released_grid_of_values(self):
        for cls in (GridReal, Topo):
            grid = cls()
            handle = grid.getLocation()
            del grid
            with pytest.raises(ValueError):
                GridParams().setLocation(handle)

    def test_grids_are_released_with_their_objects(self, python_stdout):
        output = python_stdout("""
            import tarvo
            for _ in range(200):
                grids = [tarvo.Topo(1.0, 1.0, 100, 100, 0, 0, 1.0) for _ in range(10)]
                for grid in grids[1:]:
                    grids[0].add_variable(grid)
            del grids
            print("done")
            """)
        assert output == "done\n"

    def test_reset_beyond_the_address_space_leaves_the_grid_as_it_was(self, python_stdout):
        # Regression: the geometry changed before the allocation failed, getNbNodes() gave 1e10
        # over 100 values and every later call stopped on an invariant. Now MemoryError, and the
        # grid, with its added variable, is the one it was.
        skip_under_address_sanitizer()
        output = python_stdout(LIMIT_ADDRESS_SPACE + textwrap.dedent("""
            import tarvo
            g = tarvo.GridReal(1., 1., 10, 10)
            g.fill(2.0)
            aux = tarvo.GridReal(1., 1., 10, 10, 0., 0., 3.0)
            assert g.add_variable(aux)
            try:
                g.reset(1., 1., 100000, 100000)
            except MemoryError as refused:
                print("MemoryError:", refused)
            print(g.getNbNodes(), g.getNx(), len(g.get_values()), g.get_mean())
            print(aux.getNbNodes(), aux.get_mean())
            print(g.set_at(9, 9, 5.0), g.get_max())
            g.reset(1., 1., 3, 2)
            print(g.getNbNodes(), aux.getNbNodes())
            """))
        assert output == ("MemoryError: Not enough memory in GridReal_reset (std::bad_alloc)\n"
                          "100 10 100 2.0\n"
                          "100 3.0\n"
                          "True 5.0\n"
                          "6 6\n")

    # Regression: the tuple of get_values was made past the memory left and filled unchecked:
    # it came back with holes where a float could not be made, along with a pending MemoryError
    # (SystemError "returned a result with an exception set"; a tuple that could not be made at
    # all was used, a segmentation fault). Now measured first: MemoryError with the count, the
    # size and the budget. 3000·2000 = 6e6 floats: 24 B + (8 B a slot + 32 B a float)·6e6 =
    # 240000024 B = 228.9 MiB, beyond the 256 MiB left less the grid and its copy (45.8 MiB each).
    def test_values_beyond_the_address_space_raise_memory_error(self, python_stdout):
        skip_under_address_sanitizer()
        output = python_stdout(LIMIT_ADDRESS_SPACE + textwrap.dedent("""
            import tarvo
            try:
                tarvo.GridReal(1.0, 1.0, 3000, 2000).get_values()
            except MemoryError as refused:
                print("MemoryError:", refused)
            print(tarvo.GridReal(1.0, 1.0, 3, 2, 0.0, 0.0, 0.5).get_values())
            """))
        assert re.fullmatch(
            re.escape("MemoryError: Not enough memory in GridReal_get_values (6000000 values would "
                      "take 228.9 MiB in the tuple returned to Python, more than the ")
            + r"\d+\.\d" + re.escape(" MiB the memory budget leaves (the address-space limit "
                                    "(RLIMIT_AS) of ")
            + r"\d+\.\d MiB less \d+\.\d MiB in use and 1\.0 MiB kept for what the budget does "
            r"not count\)\)\n"
            + re.escape("(0.5, 0.5, 0.5, 0.5, 0.5, 0.5)\n"), output), output

    # Regression: a text argument whose copy for the kernel could not be allocated ended the
    # interpreter on an uncaught std::bad_alloc (the copies are made before the kernel is
    # called). A 90 MiB name, its UTF-8 copy and the kernel's string take 270 MiB, beyond the
    # 256 MiB left.
    def test_text_argument_beyond_the_address_space_raises_memory_error(self, python_stdout):
        skip_under_address_sanitizer()
        output = python_stdout(LIMIT_ADDRESS_SPACE + textwrap.dedent("""
            import tarvo
            grid = tarvo.GridReal()
            for name in ("x" * (90 << 20), ""):
                try:
                    print(grid.read(name), grid.last_error())
                except MemoryError as refused:
                    print("MemoryError:", refused)
            """))
        assert output == ("MemoryError: Not enough memory in GridReal_read (std::bad_alloc)\n"
                          "False Cannot read grid file : no file name\n")

    def test_grid_beyond_the_address_space_raises_memory_error(self, python_stdout):
        # A fresh interpreter whose address space cannot hold 20000 x 20000 reals (3.2 GB): the
        # allocation fails inside the constructor, MemoryError names the entry, the interpreter
        # goes on.
        skip_under_address_sanitizer()
        output = python_stdout(LIMIT_ADDRESS_SPACE + textwrap.dedent("""
            import tarvo
            try:
                tarvo.GridReal(1.0, 1.0, 20000, 20000)
            except MemoryError as refused:
                print("MemoryError:", refused)
            print(tarvo.GridReal(1.0, 1.0, 3, 2).getNbNodes())
            """))
        assert output == ("MemoryError: Not enough memory in new_GridReal (std::bad_alloc)\n"
                          "6\n")
