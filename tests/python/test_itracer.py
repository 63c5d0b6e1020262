# The tracer interface iTracer: levels, categories, statistics switches and files, messages and
# progress. The module never makes a tracer: the tests take theirs from the companion module
# tarvo_testing, whose tracers record what they trace (as "<level>text") and their progress steps.
import pytest

import _tarvo
import tarvo
import tarvo_testing


@pytest.fixture
def tracer():
    tarvo_testing.take_traced()
    tarvo_testing.take_progress()
    return tarvo_testing.new_tracer()


# Setter and query pairs of the debug categories and the statistics switches.
SWITCHES = [
    ("setTraceAvuls", "traceAvuls"),
    ("setTraceConstruct", "traceConstruct"),
    ("setTraceAggrad", "traceAggrad"),
    ("setTraceMigrat", "traceMigrat"),
    ("setTraceCond", "traceCond"),
    ("setTraceMgmt", "traceMgmt"),
    ("setGenerateStatsIteration", "generateStatsIt"),
    ("setGenerateStatsAvulsion", "generateStatsAv"),
    ("setGenerateStatsProps", "generateStatsProps"),
    ("setGenerateCenterlineStats", "generateCenterlineStats"),
    ("setGenerateGrainsizeStats", "generateGrainsizeStats"),
]

# The entries of the class in the order of the method table.
ENTRIES = [
    "delete_iTracer", "iTracer_setTracerId", "iTracer_setVerbose", "iTracer_setTraceAvuls",
    "iTracer_setTraceConstruct", "iTracer_setTraceAggrad", "iTracer_setTraceMigrat",
    "iTracer_setTraceCond", "iTracer_setTraceMgmt", "iTracer_setGenerateStatsIteration",
    "iTracer_setGenerateStatsAvulsion", "iTracer_setGenerateStatsProps",
    "iTracer_setGenerateCenterlineStats", "iTracer_setGenerateGrainsizeStats",
    "iTracer_setStatsInterval", "iTracer_getTraceLevel", "iTracer_setTraceLevel",
    "iTracer_setStatsFile", "iTracer_setCenterlineStatsFile", "iTracer_setGrainsizeStatsFile",
    "iTracer_resetStatsFiles", "iTracer_dumpStats", "iTracer_dumpCenterlineStats",
    "iTracer_dumpGrainsizeStats", "iTracer_closeStatsFile", "iTracer_closeCenterlineStatsFile",
    "iTracer_closeGrainsizeStatsFile", "iTracer_traceCallIn", "iTracer_traceCallOut",
    "iTracer_trace", "iTracer_progress", "iTracer_traceLevel", "iTracer_traceAvuls",
    "iTracer_traceConstruct", "iTracer_traceAggrad", "iTracer_traceMigrat", "iTracer_traceCond",
    "iTracer_traceMgmt", "iTracer_traceSteepest", "iTracer_generateStatsIt",
    "iTracer_generateStatsAv", "iTracer_generateStatsProps", "iTracer_generateStats",
    "iTracer_generateCenterlineStats", "iTracer_generateGrainsizeStats", "iTracer_statsInterval",
    "iTracer__def_trace_func_get", "iTracer__def_trace_func_set", "iTracer_swigregister",
]


class TestITracer:
    def test_entries_in_method_table_order(self):
        published = [name for name in vars(_tarvo)
                     if name.startswith("iTracer_") or name == "delete_iTracer"]
        assert published == ENTRIES

    def test_no_constructor(self):
        assert not hasattr(_tarvo, "new_iTracer") and not hasattr(_tarvo, "iTracer_swiginit")
        with pytest.raises(AttributeError):
            tarvo.iTracer()

    def test_tracers_come_as_borrowed_objects_of_the_class(self, tracer):
        assert type(tracer) is tarvo.iTracer and not tracer.thisown

    def test_new_tracer(self, tracer):
        assert tracer.getTraceLevel() == tarvo.TL_INFO and type(tracer.getTraceLevel()) is int
        assert tracer.statsInterval() == 50
        for _, query in SWITCHES:
            assert getattr(tracer, query)() is False, query
        assert tracer.traceSteepest() is False and tracer.generateStats() is False

    @pytest.mark.parametrize("setter, query", SWITCHES)
    def test_switches(self, tracer, setter, query):
        assert getattr(tracer, setter)(val=True) is None
        assert getattr(tracer, query)() is True
        getattr(tracer, setter)(False)
        assert getattr(tracer, query)() is False
        with pytest.raises(TypeError) as raised:
            getattr(tracer, setter)(1)
        assert str(raised.value) == "in method 'iTracer_%s', argument 2 of type 'bool'" % setter

    @pytest.mark.parametrize("avulsions, construction, steepest", [
        (False, True, True), (True, False, True), (False, False, False)])
    def test_steepest_paths_follow_avulsions_or_construction(self, tracer, avulsions,
                                                             construction, steepest):
        tracer.setTraceAvuls(avulsions)
        tracer.setTraceConstruct(construction)
        assert tracer.traceSteepest() is steepest

    @pytest.mark.parametrize("iteration, avulsion, stats", [
        (True, False, True), (False, True, True), (False, False, False)])
    def test_statistics_follow_iteration_or_avulsion_rows(self, tracer, iteration, avulsion,
                                                          stats):
        tracer.setGenerateStatsIteration(iteration)
        tracer.setGenerateStatsAvulsion(avulsion)
        assert tracer.generateStats() is stats

    @pytest.mark.parametrize("verbose, level", [(True, 4), (False, 3)])
    def test_verbose(self, tracer, verbose, level):
        tracer.setTraceLevel(tarvo.TL_NONE)
        assert tracer.setVerbose(verbose=verbose) is None
        assert tracer.getTraceLevel() == level

    @pytest.mark.parametrize("level, admitted", [(42, [0, 6, 42]), (-5, [-5]), (0, [-1, 0]),
                                                 (True, [0, 1])],
                             ids=["above TL_ALL", "negative", "TL_NONE", "bool"])
    def test_levels_are_stored_unchecked(self, tracer, level, admitted):
        tracer.setTraceLevel(tl=level)
        assert tracer.getTraceLevel() == int(level)
        for other in admitted:
            assert tracer.traceLevel(other) is True
        assert tracer.traceLevel(int(level) + 1) is False

    @pytest.mark.parametrize("interval, stored, traced", [
        (1000, 1000, ""),
        (0, 0, ""),
        (1001, 50, "<2>##  ERROR  ## : Stats interval > 1000 -> Use default\n"),
        (4294967295, 50, "<2>##  ERROR  ## : Stats interval > 1000 -> Use default\n"),
    ])
    def test_statistics_interval(self, tracer, interval, stored, traced):
        tracer.setStatsInterval(interval)
        assert tracer.statsInterval() == stored
        assert tarvo_testing.take_traced() == traced

    def test_statistics_interval_error_is_not_traced_below_errors(self, tracer):
        tracer.setTraceLevel(tarvo.TL_FATAL)
        tracer.setStatsInterval(1001)
        assert tracer.statsInterval() == 50 and tarvo_testing.take_traced() == ""

    def test_trace_hands_the_text_on_at_level_6_whatever_the_level(self, tracer):
        tracer.setTraceLevel(tarvo.TL_NONE)
        assert tracer.trace("x") is None
        tracer.trace(message="y", trace_level=tarvo.TL_ERROR)
        tracer.trace("z", 99)
        assert tarvo_testing.take_traced() == "<6>x<2>y<99>z"

    def test_tracer_id(self, tracer):
        tracer.setTracerId(id=3)
        tracer.trace("a\n")
        tracer.setTracerId(tarvo.QV_UNKNOWN_INT_VALUE)
        tracer.trace("b\n")
        assert tarvo_testing.take_traced() == "<6>[3] a\n<6>b\n"

    def test_traced_calls(self, tracer):
        tracer.setTraceLevel(tarvo.TL_NONE)  # traced at TL_ALL without a level test
        tracer.traceCallIn("f")
        tracer.traceCallIn(title="g")
        tracer.traceCallOut("g")
        tracer.traceCallOut("f")
        assert tarvo_testing.take_traced() == "<6> => f\n<6>   => g\n<6>   ## g\n<6> ## f\n"

    @pytest.mark.parametrize("go_on", [True, False])
    def test_progress_is_the_answer_of_the_progress_function(self, go_on):
        tarvo_testing.take_progress()
        tracer = tarvo_testing.new_tracer(go_on)
        assert tracer.progress(step=-3) is go_on
        assert tracer.progress(1) is go_on
        assert tarvo_testing.take_progress() == "-3 1 "

    def test_statistics_files(self, tracer, tmp_path):
        assert tracer.resetStatsFiles() is True  # nothing switched on: nothing to do
        general, centerline, grains = (tmp_path / name for name in ("s.csv", "c.csv", "g.csv"))
        tracer.setGenerateStatsIteration(True)
        tracer.setGenerateCenterlineStats(True)
        tracer.setGenerateGrainsizeStats(True)
        tracer.setStatsFile(stats_file=str(general))
        tracer.setCenterlineStatsFile(cl_stats_file=str(centerline))
        tracer.setGrainsizeStatsFile(gr_stats_file=str(grains))
        assert tracer.resetStatsFiles() is True
        tracer.dumpStats("1;2")
        tracer.dumpCenterlineStats(message="3;4")
        tracer.dumpGrainsizeStats("5;6")
        tracer.closeStatsFile()
        tracer.closeCenterlineStatsFile()
        tracer.closeGrainsizeStatsFile()
        tracer.dumpStats("after closing")  # nothing: the file is closed
        for path, row in ((general, "1;2"), (centerline, "3;4"), (grains, "5;6")):
            lines = path.read_text().splitlines()
            assert len(lines) == 2 and lines[1] == row, path
        assert centerline.read_text().startswith("Iteration;Dist_previous;")
        assert grains.read_text().startswith("Side;Flow_Max_Thickness;")
        assert tarvo_testing.take_traced() == ""

    @pytest.mark.parametrize("switch, message", [
        ("setGenerateStatsAvulsion", "Statistics file not defined!"),
        ("setGenerateCenterlineStats", "Centerline statistics file not defined!"),
        ("setGenerateGrainsizeStats", "Grainsize statistics file not defined!"),
    ])
    def test_statistics_file_without_path(self, tracer, switch, message):
        getattr(tracer, switch)(True)
        assert tracer.resetStatsFiles() is False
        assert tarvo_testing.take_traced() == "<2>" + message

    def test_statistics_file_that_cannot_be_opened(self, tracer, tmp_path):
        path = str(tmp_path / "missing" / "s.csv")
        tracer.setGenerateStatsIteration(True)
        tracer.setStatsFile(path)
        assert tracer.resetStatsFiles() is False
        assert tarvo_testing.take_traced() == ("<2>Error opening CSV file:" + path +
                                               ": No such file or directory")

    @pytest.mark.parametrize("call, error, text", [
        (lambda t: t.setStatsInterval(-1), OverflowError,
         "in method 'iTracer_setStatsInterval', argument 2 of type 'QV_age'"),
        (lambda t: t.setStatsInterval(4294967296), OverflowError,
         "in method 'iTracer_setStatsInterval', argument 2 of type 'QV_age'"),
        (lambda t: t.setStatsInterval(50.0), TypeError,
         "in method 'iTracer_setStatsInterval', argument 2 of type 'QV_age'"),
        (lambda t: t.setVerbose(1), TypeError,
         "in method 'iTracer_setVerbose', argument 2 of type 'bool'"),
        (lambda t: t.setTracerId(2 ** 31), OverflowError,
         "in method 'iTracer_setTracerId', argument 2 of type 'QV_int'"),
        (lambda t: t.setTraceLevel(2 ** 31), OverflowError,
         "in method 'iTracer_setTraceLevel', argument 2 of type 'TraceLevel'"),
        (lambda t: t.traceLevel("4"), TypeError,
         "in method 'iTracer_traceLevel', argument 2 of type 'TraceLevel'"),
        (lambda t: t.trace("x", 6.0), TypeError,
         "in method 'iTracer_trace', argument 3 of type 'TraceLevel'"),
        (lambda t: t.progress(-2 ** 31 - 1), OverflowError,
         "in method 'iTracer_progress', argument 2 of type 'int'"),
        (lambda t: t.setStatsFile(None), ValueError,
         "invalid null reference in method 'iTracer_setStatsFile', argument 2 of type "
         "'std::string const &'"),
        (lambda t: t.dumpStats(b"1;2"), TypeError,
         "in method 'iTracer_dumpStats', argument 2 of type 'std::string const &'"),
        (lambda t: t.traceCallIn(None), ValueError,
         "invalid null reference in method 'iTracer_traceCallIn', argument 2 of type "
         "'std::string const &'"),
    ], ids=["negative interval", "interval too large", "float interval", "verbose 1",
            "id too large", "level too large", "str level", "float level", "step too small",
            "None path", "bytes row", "None title"])
    def test_refused_arguments(self, tracer, call, error, text):
        with pytest.raises(error) as raised:
            call(tracer)
        assert type(raised.value) is error and str(raised.value) == text
        assert tracer.statsInterval() == 50 and tracer.getTraceLevel() == tarvo.TL_INFO

    @pytest.mark.parametrize("entry, kind", [
        ("iTracer_getTraceLevel", "iTracer const *"), ("iTracer_traceSteepest", "iTracer const *"),
        ("iTracer_statsInterval", "iTracer const *"), ("iTracer_setVerbose", "iTracer *"),
        ("iTracer_resetStatsFiles", "iTracer *"), ("iTracer_closeStatsFile", "iTracer *"),
        ("iTracer_dumpStats", "iTracer *"), ("iTracer_traceCallOut", "iTracer *"),
        ("iTracer_trace", "iTracer const *"), ("iTracer_progress", "iTracer const *"),
    ])
    def test_receiver_must_be_a_tracer(self, entry, kind):
        arguments = {"iTracer_setVerbose": (True,), "iTracer_dumpStats": ("x",),
                     "iTracer_traceCallOut": ("x",), "iTracer_trace": ("x",),
                     "iTracer_progress": (1,)}.get(entry, ())
        for receiver in (None, tarvo.Point2D()):
            with pytest.raises(TypeError) as raised:
                getattr(_tarvo, entry)(receiver, *arguments)
            assert str(raised.value) == "in method '%s', argument 1 of type '%s'" % (entry, kind)

    def test_release_destroys_nothing(self, tracer):
        assert _tarvo.delete_iTracer(None) is None
        assert _tarvo.delete_iTracer(tracer) is None
        tracer.setStatsInterval(7)  # the tracer is still there
        assert tracer.statsInterval() == 7
