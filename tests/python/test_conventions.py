# Rules that every entry follows, checked on the entries of the records and text functions:
# receivers, ownership of native objects, numeric conversions and calling forms.
import numpy
import pytest

import _tarvo
import tarvo


class TestReceiver:
    # Stock SWIG passed a None receiver on as a null pointer, which the reader dereferenced.
    @pytest.mark.parametrize("entry, text", [
        ("InferenceStats_age_get", "in method 'InferenceStats_age_get', argument 1 of type "
                                   "'InferenceStats *'"),
        ("TauCutStats_mean_sbext_get", "in method 'TauCutStats_mean_sbext_get', argument 1 of "
                                       "type 'TauCutStats *'"),
    ])
    def test_reader_refuses_none(self, entry, text):
        with pytest.raises(TypeError) as raised:
            getattr(_tarvo, entry)(None)
        assert str(raised.value) == text

    def test_writer_given_none_stores_nothing(self):
        assert _tarvo.InferenceStats_age_set(None, 3) is None
        assert _tarvo.TauCutStats_tau_cut_set(None, 1.5) is None
        # the value is still converted first
        with pytest.raises(OverflowError):
            _tarvo.InferenceStats_age_set(None, -1)

    def test_release_given_none_does_nothing(self):
        assert _tarvo.delete_InferenceStats(None) is None
        assert _tarvo.delete_TauCutStats(None) is None

    def test_receiver_of_another_class_is_refused(self):
        with pytest.raises(TypeError) as raised:
            _tarvo.InferenceStats_age_get(tarvo.TauCutStats())
        assert str(raised.value) == ("in method 'InferenceStats_age_get', argument 1 of type "
                                     "'InferenceStats *'")
        with pytest.raises(TypeError):
            _tarvo.InferenceStats_age_get(3)

    def test_pointer_object_stands_for_its_instance(self):
        record = tarvo.InferenceStats()
        record.age = 12
        assert _tarvo.InferenceStats_age_get(record.this) == 12


class TestOwnership:
    # Each case runs in its own process: a double destruction aborts the interpreter.
    def test_release_destroys_once_and_takes_the_ownership(self, python_stdout):
        # Stock SWIG destroyed the record on every call: the second call and the final release
        # of the object freed it again.
        output = python_stdout("""
            import _tarvo, tarvo
            record = tarvo.InferenceStats()
            _tarvo.delete_InferenceStats(record)
            print(record.thisown)
            _tarvo.delete_InferenceStats(record)
            del record
            print("done")
            """)
        assert output == "False\ndone\n"

    def test_release_of_an_object_that_does_not_own_destroys_nothing(self, python_stdout):
        output = python_stdout("""
            import _tarvo, tarvo
            record = tarvo.TauCutStats()
            record.tau_cut = 4.5
            record.thisown = False
            _tarvo.delete_TauCutStats(record)
            print(record.tau_cut)
            record.thisown = True
            del record
            print("done")
            """)
        assert output == "4.5\ndone\n"

    def test_owned_record_is_released_with_its_object(self, python_stdout):
        output = python_stdout("""
            import gc, tarvo
            for _ in range(1000):
                records = [tarvo.InferenceStats() for _ in range(100)]
            del records
            gc.collect()
            print("done")
            """)
        assert output == "done\n"


class TestNumbers:
    def test_int_parameter_rules_on_an_unsigned_field(self):
        record = tarvo.InferenceStats()
        record.age = True
        assert record.age == 1
        with pytest.raises(TypeError):
            record.age = numpy.int64(3)  # floats and numpy integers are never taken for integers
        with pytest.raises(TypeError):
            record.age = 3.0

    def test_real_parameter_rules(self):
        record = tarvo.TauCutStats()
        record.sinuo = numpy.float64(1.25)  # a float subclass
        assert record.sinuo == 1.25 and type(record.sinuo) is float
        record.sinuo = 2 ** 53 + 1  # nearest double
        assert record.sinuo == float(2 ** 53)
        record.sinuo = float("nan")
        assert record.sinuo != record.sinuo
        with pytest.raises(TypeError):
            record.sinuo = numpy.array([1.0])


class TestCallingForms:
    def test_registration_entries_exist(self):
        for name in ("InferenceStats", "TauCutStats"):
            for suffix in ("swigregister", "swiginit"):
                assert callable(getattr(_tarvo, "%s_%s" % (name, suffix)))

    def test_entries_have_no_documentation(self):
        entries = [value for key, value in vars(_tarvo).items()
                   if callable(value) and not key.startswith("__")]
        assert entries
        assert all(entry.__doc__ is None for entry in entries)

    def test_keyword_names_are_the_declared_parameter_names(self):
        assert _tarvo.trim_right(t="x", s="axx") == "a"
        with pytest.raises(TypeError):
            _tarvo.trim_right(text="axx")
