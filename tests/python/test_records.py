# The statistics records InferenceStats and TauCutStats: plain objects created all zero and edited
# field by field, with the conversions and error texts of the binding conventions.
import pytest

import _tarvo
import tarvo


class RecordChecks:
    """Checks shared by both records; a subclass names the class and its fields in order."""

    cls = None
    fields = []

    @property
    def name(self):
        return self.cls.__name__

    def test_fields_in_declaration_order(self):
        published = [key for key, value in vars(self.cls).items() if isinstance(value, property)
                     and key != "thisown"]
        assert published == self.fields

    def test_new_record_is_all_zero(self):
        record = self.cls()
        assert type(record.age) is int and record.age == 0
        for field in self.fields[1:]:
            value = getattr(record, field)
            assert type(value) is float and value == 0.0, field

    def test_fields_read_back_what_was_written(self):
        record = self.cls()
        for number, field in enumerate(self.fields[1:], start=1):
            setattr(record, field, number + 0.25)
        record.age = 4294967295
        assert record.age == 4294967295
        for number, field in enumerate(self.fields[1:], start=1):
            assert getattr(record, field) == number + 0.25, field
        assert self.cls().age == 0  # records are independent

    def test_int_written_to_a_real_reads_back_as_float(self):
        record = self.cls()
        setattr(record, self.fields[1], 3)
        value = getattr(record, self.fields[1])
        assert type(value) is float and value == 3.0

    @pytest.mark.parametrize("value, error", [(-1, OverflowError), (4294967296, OverflowError),
                                              (2.5, TypeError), ("1", TypeError),
                                              (None, TypeError)])
    def test_age_refusals_keep_the_field(self, value, error):
        record = self.cls()
        record.age = 7
        with pytest.raises(error) as raised:
            record.age = value
        assert type(raised.value) is error
        assert str(raised.value) == "in method '%s_age_set', argument 2 of type 'QV_age'" % self.name
        assert record.age == 7

    @pytest.mark.parametrize("value", ["1.5", 10 ** 400, None, b"1"])
    def test_real_refusals_keep_the_field(self, value):
        record = self.cls()
        field = self.fields[-1]
        setattr(record, field, 1.5)
        with pytest.raises(TypeError) as raised:
            setattr(record, field, value)
        assert str(raised.value) == ("in method '%s_%s_set', argument 2 of type 'QV_real'"
                                     % (self.name, field))
        assert getattr(record, field) == 1.5

    @pytest.mark.parametrize("count", [0, 1, 3])
    def test_writer_takes_exactly_two_arguments(self, count):
        entry = getattr(_tarvo, "%s_age_set" % self.name)
        arguments = [self.cls(), 1, 2][:count]
        with pytest.raises(TypeError) as raised:
            entry(*arguments)
        assert str(raised.value) == "%s_age_set expected 2 arguments, got %d" % (self.name, count)

    def test_constructor_entry_takes_no_arguments(self):
        with pytest.raises(TypeError):
            getattr(_tarvo, "new_%s" % self.name)(1)
        with pytest.raises(TypeError):
            self.cls(0)

    def test_python_object_owns_its_record(self):
        assert self.cls().thisown


class TestInferenceStats(RecordChecks):
    cls = tarvo.InferenceStats
    fields = ["age", "pb_prop", "sand_prop", "agg_rate", "mig_rate", "mean_vp", "infer_kob",
              "infer_kmig", "infer_kvp", "sinuo", "tortuo", "sinuo_allen", "sbext", "wl"]

    def test_worked_example(self):
        stats = tarvo.InferenceStats()
        stats.pb_prop = 3
        assert stats.pb_prop == 3.0
        with pytest.raises(OverflowError, match="^in method 'InferenceStats_age_set', "
                                                "argument 2 of type 'QV_age'$"):
            stats.age = -1


class TestTauCutStats(RecordChecks):
    cls = tarvo.TauCutStats
    fields = ["age", "tau_cut", "sinuo", "sinuo_allen", "tortuo", "wavelength", "mean_sbext"]

    def test_worked_example(self):
        stats = tarvo.TauCutStats()
        with pytest.raises(TypeError, match="^in method 'TauCutStats_tau_cut_set', "
                                            "argument 2 of type 'QV_real'$"):
            stats.tau_cut = "x"
        stats.tau_cut = 2.5e-9
        assert stats.tau_cut == 2.5e-9
