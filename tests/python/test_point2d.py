# The plane point Point2D and the point functions sqnorm, lgth and arc_tan: construction and its
# overloads, in-place transformations with their borrowed results, in-place arithmetic with its
# ownership move, exact comparisons, and borrowed objects that outlive their owner.
import math

import numpy
import pytest

import _tarvo
import tarvo
from tarvo import Point2D

NEW_POINT2D = ("Wrong number or type of arguments for overloaded function 'new_Point2D'.\n"
               "  Possible C/C++ prototypes are:\n"
               "    Point2D::Point2D(QV_real const &,QV_real const &)\n"
               "    Point2D::Point2D(Point2D const &)\n")
ROTATE = ("Wrong number or type of arguments for overloaded function 'Point2D_rotate'.\n"
          "  Possible C/C++ prototypes are:\n"
          "    Point2D::rotate(Point2D const &,QV_real const &)\n"
          "    Point2D::rotate(Point2D const &,QV_real const &,QV_real const &)\n")
ROTATE_INV = ("Wrong number or type of arguments for overloaded function 'Point2D_rotate_inv'.\n"
              "  Possible C/C++ prototypes are:\n"
              "    Point2D::rotate_inv(Point2D const &,QV_real const &)\n"
              "    Point2D::rotate_inv(Point2D const &,QV_real const &,QV_real const &)\n")


def xy(point):
    return (point.get_abscissa(), point.get_ordinate())


class TestPoint2D:
    @pytest.mark.parametrize("args, expected", [
        ((), (0.0, 0.0)),
        ((3,), (3.0, 0.0)),
        ((True,), (1.0, 0.0)),
        ((1, 2.5), (1.0, 2.5)),
        ((numpy.float64(-0.5), 2 ** 53 + 1), (-0.5, 2.0 ** 53)),  # float subclass; nearest double
        ((math.inf, math.nan), (math.inf, math.nan)),               # stored unchanged
    ], ids=["none", "one int", "bool", "int and float", "numpy float and big int", "inf and nan"])
    def test_constructor_coordinates(self, args, expected):
        point = Point2D(*args)
        assert numpy.array_equal(xy(point), expected, equal_nan=True)
        assert all(type(value) is float for value in xy(point))
        assert point.thisown

    def test_copy_constructor_makes_an_independent_point(self):
        first = Point2D(1, 2)
        copy = Point2D(first)
        copy.set_abscissa(9)
        assert xy(first) == (1.0, 2.0) and xy(copy) == (9.0, 2.0)
        assert copy.thisown

    @pytest.mark.parametrize("args", [(None,), ("3",), (numpy.int64(3),), (Point2D(), 1.0),
                                      (1.0, None)],
                             ids=["None", "str", "numpy int", "point and number",
                                  "number and None"])
    def test_constructor_without_matching_form(self, args):
        with pytest.raises(TypeError) as raised:
            Point2D(*args)
        assert str(raised.value) == NEW_POINT2D

    def test_constructor_with_too_many_arguments(self):
        with pytest.raises(TypeError) as raised:
            Point2D(1, 2, 3)
        assert str(raised.value) == ("new_Point2D expected at most 2 arguments, got 3\n"
                                     "Additional information:\n" + NEW_POINT2D)

    def test_constructor_takes_no_keywords(self):
        with pytest.raises(TypeError):
            _tarvo.new_Point2D(x=1.0)

    # --- distance and products (hand-computed) ---------------------------------------------------

    @pytest.mark.parametrize("method, a, b, expected", [
        ("distance", (0, 0), (3, 4), 5.0),          # sqrt(9 + 16)
        ("distance", (1, 1), (-2, -3), 5.0),        # sqrt(3² + 4²)
        ("scalar", (1, 0), (0, 1), 0.0),
        ("scalar", (2, 3), (4, -5), -7.0),          # 8 - 15
        ("vectorial", (1, 0), (0, 1), 1.0),         # counter-clockwise
        ("vectorial", (0, 1), (1, 0), -1.0),
        ("vectorial", (2, 3), (4, -5), -22.0),      # 2·(-5) - 3·4
    ])
    def test_distance_and_products(self, method, a, b, expected):
        assert getattr(Point2D(*a), method)(Point2D(*b)) == expected
        # the other point under its keyword name
        assert getattr(Point2D(*a), method)(arg2=Point2D(*b)) == expected

    @pytest.mark.parametrize("method", ["distance", "scalar", "vectorial"])
    def test_products_refuse_what_is_not_a_point(self, method):
        entry = "Point2D_" + method
        with pytest.raises(TypeError) as raised:
            getattr(Point2D(), method)((1, 2))
        assert str(raised.value) == "in method '%s', argument 2 of type 'Point2D const &'" % entry
        with pytest.raises(ValueError) as raised:
            getattr(Point2D(), method)(None)
        assert str(raised.value) == ("invalid null reference in method '%s', argument 2 of type "
                                     "'Point2D const &'" % entry)

    # --- point functions (hand-computed) ---------------------------------------------------------

    @pytest.mark.parametrize("function, point, expected", [
        (tarvo.sqnorm, (3, 4), 25.0),
        (tarvo.sqnorm, (-1.5, 2), 6.25),            # 2.25 + 4
        (tarvo.lgth, (3, 4), 5.0),
        (tarvo.lgth, (-5, 12), 13.0),
        (tarvo.arc_tan, (0, 1), math.pi / 2),
        (tarvo.arc_tan, (-1, 0), math.pi),
        (tarvo.arc_tan, (-1, -0.0), -math.pi),      # the sign of a zero ordinate counts
        (tarvo.arc_tan, (1, 1), math.pi / 4),
        (tarvo.arc_tan, (0, 0), 0.0),
    ])
    def test_point_functions(self, function, point, expected):
        assert function(Point2D(*point)) == pytest.approx(expected, rel=1e-15)
        assert function(arg1=Point2D(*point)) == pytest.approx(expected, rel=1e-15)

    @pytest.mark.parametrize("name", ["sqnorm", "lgth", "arc_tan"])
    def test_point_functions_refuse_what_is_not_a_point(self, name):
        with pytest.raises(TypeError) as raised:
            getattr(tarvo, name)(3.0)
        assert str(raised.value) == "in method '%s', argument 1 of type 'Point2D const &'" % name
        with pytest.raises(ValueError) as raised:
            getattr(tarvo, name)(None)
        assert str(raised.value) == ("invalid null reference in method '%s', argument 1 of type "
                                     "'Point2D const &'" % name)

    # --- in-place transformations ----------------------------------------------------------------

    @pytest.mark.parametrize("start, call, expected", [
        ((1, 2), lambda p: p.transform(Point2D(1, 1), Point2D(2, 3)), (4.0, 9.0)),
        # 0.5 and -2.5 round away from zero
        ((0.25, -1.25), lambda p: p.transform(Point2D(0, 0), Point2D(2, 2), True), (1.0, -3.0)),
        ((0.25, -1.25), lambda p: p.transform(dilate=Point2D(2, 2), translate=Point2D(0, 0),
                                              do_round=False), (0.5, -2.5)),
        ((3, 4), lambda p: p.reset(), (0.0, 0.0)),
        ((3, 4), lambda p: p.reset(y=5), (0.0, 5.0)),
        ((3, 4), lambda p: p.reset(1.5, -2), (1.5, -2.0)),
        ((1, 0), lambda p: p.rotate_half_pi(), (-0.0, 1.0)),
        ((1, 2), lambda p: p.rotate_pi(), (-1.0, -2.0)),
    ], ids=["transform", "transform rounded", "transform keywords", "reset none", "reset y",
            "reset both", "quarter turn", "half turn"])
    def test_in_place_transformations_return_a_borrowed_object(self, start, call, expected):
        point = Point2D(*start)
        returned = call(point)
        assert xy(point) == expected and xy(returned) == expected
        assert not returned.thisown and point.thisown
        returned.set_ordinate(42)  # the same kernel point
        assert point.get_ordinate() == 42.0

    def test_quarter_turn_gives_a_negative_zero(self):
        point = Point2D(1, 0)
        point.rotate_half_pi()
        assert point.get_abscissa() == 0 and math.copysign(1, point.get_abscissa()) == -1

    def test_rotations_about_a_centre(self):
        centre = Point2D(1, 1)
        point = Point2D(2, 1)
        point.rotate(centre, math.pi / 2)          # (1, 0) about the centre turns to (0, 1)
        assert xy(point) == pytest.approx((1.0, 2.0), abs=1e-15)
        point.rotate_inv(centre, math.pi / 2)
        assert xy(point) == pytest.approx((2.0, 1.0), abs=1e-15)
        assert xy(Point2D(2, 1).rotate(centre, 0, 1)) == (1.0, 2.0)
        assert xy(Point2D(1, 2).rotate_inv(centre, 0, 1)) == (2.0, 1.0)
        # cosine and sine used as given: (1, 0) scaled by 2
        assert xy(Point2D(2, 1).rotate(centre, 2, 0)) == (3.0, 1.0)

    @pytest.mark.parametrize("args", [(Point2D(),), (None, 1.0), (Point2D(), "1"),
                                      (Point2D(), 1.0, None), (1.0, 1.0),
                                      (Point2D(), 1.0, 2.0, 3.0)],
                             ids=["centre only", "None centre", "str angle", "None sine",
                                  "number centre", "four arguments"])
    def test_rotations_without_matching_form(self, args):
        for method, message in (("rotate", ROTATE), ("rotate_inv", ROTATE_INV)):
            with pytest.raises(TypeError) as raised:
                getattr(Point2D(2, 1), method)(*args)
            text = str(raised.value)
            if len(args) > 3:
                assert text == ("Point2D_%s expected at most 4 arguments, got 5\n"
                                "Additional information:\n%s" % (method, message))
            else:
                assert text == message

    def test_rotations_take_no_keywords(self):
        with pytest.raises(TypeError):
            Point2D(2, 1).rotate(centre=Point2D(), angle=1.0)
        with pytest.raises(TypeError):
            _tarvo.Point2D_rotate(Point2D(2, 1), Point2D(), angle=1.0)

    @pytest.mark.parametrize("call, error, text", [
        (lambda p: p.transform(Point2D(), Point2D(), 1), TypeError,
         "in method 'Point2D_transform', argument 4 of type 'bool'"),
        (lambda p: p.transform(Point2D(), None), ValueError,
         "invalid null reference in method 'Point2D_transform', argument 3 of type "
         "'Point2D const &'"),
        (lambda p: p.reset("1"), TypeError,
         "in method 'Point2D_reset', argument 2 of type 'QV_real'"),
        (lambda p: p.reset(y=10 ** 400), TypeError,
         "in method 'Point2D_reset', argument 3 of type 'QV_real'"),
        (lambda p: p.set_abscissa(None), TypeError,
         "in method 'Point2D_set_abscissa', argument 2 of type 'QV_real'"),
    ], ids=["bool as 1", "None dilation", "str x", "huge int y", "None x"])
    def test_refused_arguments_leave_the_point(self, call, error, text):
        point = Point2D(1, 2)
        with pytest.raises(error) as raised:
            call(point)
        assert type(raised.value) is error and str(raised.value) == text
        assert xy(point) == (1.0, 2.0)

    def test_accessors_change_one_coordinate(self):
        point = Point2D(1, 2)
        assert point.set_abscissa(x=2) is None
        assert xy(point) == (2.0, 2.0)
        assert point.set_ordinate(7) is None
        assert xy(point) == (2.0, 7.0)

    @pytest.mark.parametrize("point, text", [
        ((1.5, 2), "1.5 2"), ((1234567, 0.1), "1.23457e+06 0.1"), ((-0.0, 1e30), "-0 1e+30"),
        ((math.inf, math.nan), "inf nan")])
    def test_debug_text(self, point, text):
        assert Point2D(*point).debug() == text

    # --- in-place arithmetic and its ownership ---------------------------------------------------

    def test_in_place_arithmetic(self):
        point = Point2D(1, 2)
        former = point
        point += Point2D(1, 1)
        assert xy(point) == (2.0, 3.0)
        assert point.thisown and not former.thisown  # the ownership moved to the new object
        assert xy(former) == (2.0, 3.0)               # which is on the same point
        point -= Point2D(0.5, 4)
        assert xy(point) == (1.5, -1.0)
        point *= 2
        assert xy(point) == (3.0, -2.0)
        point /= 4
        assert xy(point) == (0.75, -0.5)
        assert point.thisown

    def test_division_by_zero_gives_infinities_without_error(self):
        point = Point2D(1, 0)
        point /= 0
        assert point.get_abscissa() == math.inf and math.isnan(point.get_ordinate())

    @pytest.mark.parametrize("operator, argument, error, text", [
        ("__iadd__", 3, TypeError,
         "in method 'Point2D___iadd__', argument 2 of type 'Point2D const &'"),
        ("__isub__", None, ValueError,
         "invalid null reference in method 'Point2D___isub__', argument 2 of type "
         "'Point2D const &'"),
        ("__imul__", "2", TypeError, "in method 'Point2D___imul__', argument 2 of type 'QV_real'"),
        ("__itruediv__", Point2D(), TypeError,
         "in method 'Point2D___itruediv__', argument 2 of type 'QV_real'"),
    ])
    def test_refused_in_place_argument_keeps_point_and_ownership(self, operator, argument, error,
                                                                 text):
        # Stock SWIG disowned self before converting the argument: the point was never freed.
        point = Point2D(1, 2)
        with pytest.raises(error) as raised:
            getattr(point, operator)(argument)
        assert type(raised.value) is error and str(raised.value) == text
        assert point.thisown and xy(point) == (1.0, 2.0)

    def test_in_place_arithmetic_through_a_borrowed_object_stays_borrowed(self):
        # Stock SWIG gave the result the ownership: the point was then freed twice.
        owner = Point2D(1, 1)
        borrowed = owner.reset(1, 1)
        borrowed += Point2D(1, 1)
        assert not borrowed.thisown and owner.thisown
        assert xy(owner) == (2.0, 2.0)

    def test_in_place_entry_given_none_or_a_foreign_receiver(self):
        with pytest.raises(TypeError) as raised:
            _tarvo.Point2D___iadd__(None, Point2D())
        assert str(raised.value) == "in method 'Point2D___iadd__', argument 1 of type 'Point2D *'"
        with pytest.raises(TypeError):
            _tarvo.Point2D___imul__(tarvo.GridParams(), 2.0)

    # --- comparisons -----------------------------------------------------------------------------

    @pytest.mark.parametrize("a, b, equal", [
        (Point2D(1, 2), Point2D(1, 2), True),
        (Point2D(1, 2), Point2D(1, 2.0000001), False),
        (Point2D(0.0, 0), Point2D(-0.0, 0), True),
        (Point2D(math.nan, 0), Point2D(math.nan, 0), False),
        (Point2D(1, 2), 3, False),
        (Point2D(1, 2), None, False),
        (Point2D(1, 2), (1, 2), False),
    ], ids=["equal", "differ by 1e-7", "signed zeros", "nan", "number", "None", "tuple"])
    def test_comparisons_are_exact_and_never_raise(self, a, b, equal):
        assert (a == b) is equal
        assert (a != b) is (not equal)

    def test_a_point_with_nan_is_not_equal_to_itself(self):
        point = Point2D(math.nan, 1)
        assert _tarvo.Point2D___eq__(point, point) is False
        assert _tarvo.Point2D___ne__(point, point) is True

    @pytest.mark.parametrize("args", [(), (Point2D(),), (3, Point2D()), (Point2D(), None),
                                      (Point2D(), Point2D(), Point2D())])
    def test_comparison_entries_answer_not_implemented(self, args):
        assert _tarvo.Point2D___eq__(*args) is NotImplemented
        assert _tarvo.Point2D___ne__(*args) is NotImplemented

    # --- receivers and releases ------------------------------------------------------------------

    @pytest.mark.parametrize("entry, args, text", [
        ("Point2D_get_abscissa", (), "in method 'Point2D_get_abscissa', argument 1 of type "
                                     "'Point2D const *'"),
        ("Point2D_rotate_pi", (), "in method 'Point2D_rotate_pi', argument 1 of type 'Point2D *'"),
        ("Point2D_distance", (Point2D(),), "in method 'Point2D_distance', argument 1 of type "
                                           "'Point2D const *'"),
        ("Point2D_set_ordinate", (1.0,), "in method 'Point2D_set_ordinate', argument 1 of type "
                                         "'Point2D *'"),
    ])
    def test_none_receiver_is_refused(self, entry, args, text):
        with pytest.raises(TypeError) as raised:
            getattr(_tarvo, entry)(None, *args)
        assert str(raised.value) == text

    def test_release_entry(self):
        assert _tarvo.delete_Point2D(None) is None
        point = Point2D(1, 2)
        _tarvo.delete_Point2D(point)
        assert not point.thisown
        _tarvo.delete_Point2D(point)  # destroys nothing the second time
        with pytest.raises(TypeError):  # and the released object is refused
            point.get_abscissa()


class TestBorrowedPoint2D:
    """A borrowed object keeps the object it was lent by alive, and is refused (never reaches
    freed memory) once its point has been destroyed all the same."""

    RECEIVER = "in method 'Point2D_get_abscissa', argument 1 of type 'Point2D const *'"

    @pytest.mark.parametrize("make, expected", [
        (lambda: Point2D(1, 2).rotate_pi(), (-1.0, -2.0)),
        (lambda: Point2D(1, 2).reset(3, 4).rotate_half_pi(), (-4.0, 3.0)),
        (lambda: tarvo.GridParams(2.0, 2.0, 3, 3).geo2Grid(Point2D(4, 2)), (2.0, 1.0)),
    ], ids=["half turn of a temporary", "chained", "conversion of a temporary"])
    def test_borrowed_object_keeps_its_owner(self, make, expected):
        borrowed = make()
        assert xy(borrowed) == expected and not borrowed.thisown

    def test_borrowed_object_outlives_the_name_of_its_owner(self):
        owner = Point2D(1, 2)
        borrowed = owner.rotate_pi()
        del owner
        assert xy(borrowed) == (-1.0, -2.0)

    def test_former_owner_after_an_in_place_operator_keeps_the_new_owner(self):
        point = Point2D(1, 2)
        former = point
        point *= 3
        del point
        assert xy(former) == (3.0, 6.0) and not former.thisown

    @pytest.mark.parametrize("make", [
        lambda owner: owner.rotate_pi(),
        lambda owner: owner.reset(5, 6).rotate_half_pi(),
        lambda owner: tarvo.GridParams().geo2Grid(owner),
    ], ids=["method", "chained", "conversion"])
    def test_borrowed_object_of_a_released_point_is_refused(self, make):
        owner = Point2D(1, 2)
        borrowed = make(owner)
        _tarvo.delete_Point2D(owner)  # destroys the point though borrowed objects remain
        with pytest.raises(TypeError) as raised:
            borrowed.get_abscissa()
        assert str(raised.value) == self.RECEIVER
        with pytest.raises(TypeError):
            owner.get_abscissa()
        with pytest.raises(ValueError) as raised:
            tarvo.sqnorm(borrowed)
        assert str(raised.value) == ("invalid null reference in method 'sqnorm', argument 1 of "
                                     "type 'Point2D const &'")
        with pytest.raises(ValueError):
            Point2D(borrowed)
        with pytest.raises(ValueError):
            tarvo.GridParams().rel2Geo(borrowed)
        assert borrowed == borrowed  # identity, as for any object that does not convert
        assert _tarvo.delete_Point2D(borrowed) is None
        with pytest.raises(TypeError):
            borrowed += Point2D()

    def test_released_new_owner_after_an_in_place_operator(self):
        point = Point2D(1, 2)
        former = point
        point += Point2D(1, 1)
        _tarvo.delete_Point2D(point)
        with pytest.raises(TypeError) as raised:
            former.get_abscissa()
        assert str(raised.value) == self.RECEIVER

    def test_repeated_borrowing_keeps_working(self):
        point = Point2D(0, 0)
        for _ in range(10000):
            point.transform(Point2D(1, 0), Point2D(1, 1))
            point += Point2D(0, 1)
        assert xy(point) == (10000.0, 10000.0)
