# The deposit record DepositUnit: its overloaded constructor with the dispatch refusals and their
# prototype list, its getters, copies, and the ownership of the records Python makes.
import pytest

import _tarvo
import tarvo
from tarvo import DepositUnit

ENTRIES = [
    "new_DepositUnit", "delete_DepositUnit", "DepositUnit_getNature",
    "DepositUnit_getThickness", "DepositUnit_getAge", "DepositUnit_getGranulo",
    "DepositUnit_swigregister", "DepositUnit_swiginit",
]

OVERLOAD = ("Wrong number or type of arguments for overloaded function 'new_DepositUnit'.\n"
            "  Possible C/C++ prototypes are:\n"
            "    DepositUnit::DepositUnit()\n"
            "    DepositUnit::DepositUnit(QV_stut,QV_real,QV_age,QV_real)\n"
            "    DepositUnit::DepositUnit(DepositUnit const &)\n")


def fields(unit):
    values = (unit.getNature(), unit.getThickness(), unit.getAge(), unit.getGranulo())
    assert [type(v) for v in values] == [int, float, int, float]
    return values


class TestDepositUnit:
    def test_entries_in_method_table_order(self):
        published = [name for name in vars(_tarvo) if "DepositUnit" in name]
        assert published == ENTRIES

    @pytest.mark.parametrize("args, expected", [
        ((), (0, 0.0, 0, 0.0)),
        ((3, 1.5, 10, 0.25), (3, 1.5, 10, 0.25)),
        # the limits of each field; ints are taken for reals, True for an int
        ((255, 0, 4294967295, 1), (255, 0.0, 4294967295, 1.0)),
        ((True, 2.5e-3, False, 0.0625), (1, 0.0025, 0, 0.0625)),
    ], ids=["empty", "values", "limits", "int and bool forms"])
    def test_construction(self, args, expected):
        unit = DepositUnit(*args)
        assert unit.thisown
        assert fields(unit) == expected

    def test_copy(self):
        source = DepositUnit(12, 0.75, 400, 0.5)
        copy = DepositUnit(source)
        assert fields(copy) == (12, 0.75, 400, 0.5)
        del source
        assert fields(copy) == (12, 0.75, 400, 0.5)  # its own record
        assert fields(DepositUnit(copy.this)) == (12, 0.75, 400, 0.5)

    @pytest.mark.parametrize("args", [
        (300, 1.0, 0, 0.0),       # nature above 255
        (-1, 1.0, 0, 0.0),        # nature below 0
        (1, 1.0, -1, 0.0),        # age below 0
        (1, 1.0, 2 ** 32, 0.0),   # age above 4294967295
        (1.0, 1.0, 0, 0.0),       # a float nature
        (1, "1", 0, 0.0),         # a text thickness
        (1, 1.0, 0, None),        # None granulo
        (1, 2),                   # no candidate takes two
        (1, 2, 3),
        (None,),                  # None is no record
        (tarvo.Point2D(),),       # nor is a point
    ])
    def test_no_candidate(self, args):
        with pytest.raises(TypeError) as raised:
            DepositUnit(*args)
        assert str(raised.value) == OVERLOAD

    def test_too_many_arguments(self):
        with pytest.raises(TypeError) as raised:
            DepositUnit(1, 2.0, 3, 4.0, 5)
        assert str(raised.value) == ("new_DepositUnit expected at most 4 arguments, got 5\n"
                                     "Additional information:\n" + OVERLOAD)

    def test_keywords_are_refused(self):
        # an overloaded entry takes positional arguments only
        with pytest.raises(TypeError):
            _tarvo.new_DepositUnit(nature=1, thickness=1.0, age=0, granulo=0.0)

    def test_copy_of_a_released_record(self):
        released = DepositUnit(1, 1.0, 1, 1.0)
        _tarvo.delete_DepositUnit(released)
        with pytest.raises(ValueError) as raised:
            DepositUnit(released)
        assert str(raised.value) == ("invalid null reference in method 'new_DepositUnit', "
                                     "argument 1 of type 'DepositUnit const &'")

    def test_getters_take_self_only(self):
        unit = DepositUnit(2, 1.0, 3, 0.5)
        with pytest.raises(TypeError):
            unit.getAge(1)
        for name in ("getNature", "getThickness", "getAge", "getGranulo"):
            with pytest.raises(TypeError) as raised:
                getattr(_tarvo, "DepositUnit_" + name)(None)
            assert str(raised.value) == ("in method 'DepositUnit_%s', argument 1 of type "
                                         "'DepositUnit const *'" % name)

    def test_no_setters(self):
        unit = DepositUnit(2, 1.0, 3, 0.5)
        assert not [name for name in dir(unit) if name.startswith("set")]

    def test_records_are_released_once(self, python_stdout):
        output = python_stdout("""
            import gc, _tarvo, tarvo
            unit = tarvo.DepositUnit(4, 2.0, 8, 0.125)
            _tarvo.delete_DepositUnit(unit)
            _tarvo.delete_DepositUnit(unit)
            print(unit.thisown)
            units = [tarvo.DepositUnit(i % 14, 0.01 * i, i, 0.0625) for i in range(10000)]
            copies = [tarvo.DepositUnit(u) for u in units]
            del unit, units
            gc.collect()
            print(sum(c.getAge() for c in copies))
            """)
        assert output == "False\n49995000\n"
