# The facade Tarvo: construction and its trace level, launch refusals with their traced lines,
# argument conversions, the read-outs of a fresh simulation, runs that continue from launch to
# launch, determinism, read-outs between launches that leave the deposits as without them, what
# Python's copies give, and the lifetime of the domain it lends.
import copy
import math
import os
import pickle
import re
import textwrap

import pytest

from conftest import LIMIT_ADDRESS_SPACE, skip_under_address_sanitizer

import _tarvo
import tarvo
from tarvo import Tarvo

ERROR = "##  ERROR  ## : "
REASON = "              : "
INFO = "    Info      : "
SINK_END = " "  # the trace sink ends every message with a blank instead of a line end

# The entries of Tarvo in the order of the method table.
ENTRIES = [
    "new_Tarvo", "delete_Tarvo", "Tarvo_launch", "Tarvo_getDomain", "Tarvo_getAge",
    "Tarvo_getAggradationRate", "Tarvo_getMigrationRate", "Tarvo_getMeanVelocityPerturbation",
    "Tarvo_getSinuosity", "Tarvo_getTortuosity", "Tarvo_getWavelength",
    "Tarvo_getSandBodyExtension", "Tarvo_getNbCutoff", "Tarvo_swigregister", "Tarvo_swiginit",
]

# A launch the inference accepts: 3 m deep channel, index 100, 40 % net-to-gross.
GOOD = dict(hmax=3.0, isbx=100, ng=40.0)

# The read-outs before any run: no deposit, no channel, so the rates and counts are 0 and the
# channel statistics -1.
FRESH = [0, 0, 0.0, 0.0, 0.0, -1.0, -1.0, -1.0, -1.0]


def read_outs(simulation):
    """age, cutoffs, aggradation and migration rates, mean velocity perturbation, sinuosity,
    tortuosity, wavelength, sand-body extension"""
    return [simulation.getAge(), simulation.getNbCutoff(), simulation.getAggradationRate(),
            simulation.getMigrationRate(), simulation.getMeanVelocityPerturbation(),
            simulation.getSinuosity(), simulation.getTortuosity(), simulation.getWavelength(),
            simulation.getSandBodyExtension()]


def migration_erodibility(simulation):
    """The erodibility the migration-rate read-out takes: the rate (m/year) over the mean velocity
    perturbation (m/s) and the seconds of a year."""
    return (simulation.getMigrationRate() / simulation.getMeanVelocityPerturbation()
            / 31557600)


def traced(message):
    return message + "\n" + SINK_END


def error(title, reason=None):
    text = traced(ERROR + title)
    return text if reason is None else text + traced(REASON + reason)


@pytest.fixture
def small(capsys):
    """A quiet 30 x 20 simulation of 10 m cells; its construction output is dropped."""
    made = Tarvo(30, 20, 10.0)
    capsys.readouterr()
    return made


class TestTarvo:
    def test_entries_in_method_table_order(self):
        published = [name for name in vars(_tarvo)
                     if name.startswith("Tarvo_") or name in ("new_Tarvo", "delete_Tarvo")]
        assert published == ENTRIES

    # --- construction ----------------------------------------------------------------------------

    def test_quiet_construction_prints_nothing(self, capsys):
        made = Tarvo(30, 20, 10.0)
        assert capsys.readouterr().out == ""
        assert made.getDomain().getNbNodeX() == 30

    def test_verbose_construction_prints_the_version_line(self, capsys):
        Tarvo(30, 20, 10.0, verbose=True)
        out = capsys.readouterr().out
        assert re.fullmatch(r"Tarvo \([^)]+\) / [^\n]+\n ", out), out

    @pytest.mark.parametrize("args, kwargs", [
        ((30, 20, 10.0), {}),
        ((30, 20, 10), {}),  # an int mesh is taken as a real
        ((), dict(nx=30, ny=20, mesh=10.0, verbose=False)),
        ((30, 20), dict(mesh=10.0)),
    ], ids=["positional", "int mesh", "keywords", "mixed"])
    def test_construction_forms(self, args, kwargs, capsys):
        domain = Tarvo(*args, **kwargs).getDomain()
        assert (domain.getNbNodeX(), domain.getNbNodeY(), domain.getMeshX(),
                domain.getMeshY()) == (30, 20, 10.0, 10.0)

    @pytest.mark.parametrize("args, kind, text", [
        ((100.0, 80, 10), TypeError, "in method 'new_Tarvo', argument 1 of type 'int'"),
        ((100, "80", 10), TypeError, "in method 'new_Tarvo', argument 2 of type 'int'"),
        ((100, 80, None), TypeError, "in method 'new_Tarvo', argument 3 of type 'double'"),
        ((100, 80, 10, 1), TypeError, "in method 'new_Tarvo', argument 4 of type 'bool'"),
        ((2 ** 31, 80, 10), OverflowError, "in method 'new_Tarvo', argument 1 of type 'int'"),
        ((100, 80, 10 ** 400), TypeError, "in method 'new_Tarvo', argument 3 of type 'double'"),
    ], ids=["float nx", "str ny", "None mesh", "int verbose", "huge nx", "huge mesh"])
    def test_construction_argument_errors(self, args, kind, text, capsys):
        with pytest.raises(kind) as raised:
            Tarvo(*args)
        assert str(raised.value) == text
        assert capsys.readouterr().out == ""  # refused before any simulator is made

    def test_keyword_errors_are_the_hosts(self):
        with pytest.raises(TypeError):
            Tarvo(30, 20)
        with pytest.raises(TypeError):
            Tarvo(30, 20, 10.0, size=3)
        with pytest.raises(TypeError):
            Tarvo(30, 20, 10.0, nx=30)

    # A failed initialisation traces the check and the facade's error with its reason, and makes
    # the object all the same: no domain, the read-outs of a simulator before init, and every
    # launch refused with the reason the initialisation gave.
    @pytest.mark.parametrize("args, reason", [
        # 5 x 5 nodes are below the 20 x 20 the parameter check allows
        ((5, 5, 10.0), "Following parameters are out of range:\n"
                       "  - DOMAIN_NX = 5 out of [20, 5000]\n"
                       "  - DOMAIN_NY = 5 out of [20, 5000]"),
        # the ranges: DOMAIN_NX and DOMAIN_NY [20, 5000], DOMAIN_DX and DOMAIN_DY [1, 1e30]
        ((0, 0, 0.0), "Following parameters are out of range:\n"
                      "  - DOMAIN_NX = 0 out of [20, 5000]\n"
                      "  - DOMAIN_NY = 0 out of [20, 5000]\n"
                      "  - DOMAIN_DX = 0 out of [1, 1e+30]\n"
                      "  - DOMAIN_DY = 0 out of [1, 1e+30]"),
        ((-5, 3, -1.0), "Following parameters are out of range:\n"
                        "  - DOMAIN_NX = -5 out of [20, 5000]\n"
                        "  - DOMAIN_NY = 3 out of [20, 5000]\n"
                        "  - DOMAIN_DX = -1 out of [1, 1e+30]\n"
                        "  - DOMAIN_DY = -1 out of [1, 1e+30]"),
    ], ids=["below the ranges", "all zero", "negative"])
    def test_failed_initialisation_still_makes_the_object(self, args, reason, capsys):
        made = Tarvo(*args)
        assert capsys.readouterr().out == (traced(ERROR + reason)
                                           + error("Error while initializing Tarvo:", reason))
        assert made.getDomain() is None
        assert read_outs(made) == FRESH
        # the rates need a ready simulator, and say so
        not_ready = traced("#  WARNING  # : Simulator not ready (call init method first)")
        assert capsys.readouterr().out == not_ready * 3
        # the upper limit cannot be loaded, nor a run made, in a simulator that is not ready: each
        # refusal gives the initialisation's reason
        assert made.launch(1, zul=0.0, **GOOD) is False
        assert capsys.readouterr().out == (not_ready
                                           + error("Error while loading upper limit:", reason))
        assert made.launch(1, niter=5, **GOOD) is False
        out = capsys.readouterr().out
        assert out.endswith(error("Error while running Tarvo:", reason)), out
        assert made.getAge() == 0
        assert Tarvo(30, 20, 10.0).getDomain().getNbNodeX() == 30

    def test_grid_beyond_the_memory_is_refused_before_it_is_built(self, capsys):
        # The largest grid the ranges allow, at the default margins of trunc(12 x 30 / 10) = 36
        # cells: 256 bytes a node and 9 a node of the grid with its margins (64-bit pointers),
        # 256 x 5000^2 + 9 x 5072^2 = 6400000000 + 231526656 = 6631526656 bytes, 6324.3 MiB. It is
        # never built here: a machine that would hold it skips.
        estimate = 256 * 5000 * 5000 + 9 * 5072 * 5072
        memory = os.sysconf("SC_PHYS_PAGES") * os.sysconf("SC_PAGE_SIZE")
        if estimate <= memory:
            pytest.skip("this machine holds %d bytes" % memory)
        reason = ("Simulator::init : Cannot build a domain of 5000 x 5000 nodes: about 6324.3 MiB "
                  "needed, more than the %.1f MiB of physical memory" % (memory / 1048576))
        made = Tarvo(5000, 5000, 10.0)
        assert capsys.readouterr().out == (traced(ERROR + reason)
                                           + error("Error while initializing Tarvo:", reason))
        assert made.getDomain() is None

    def test_allocation_failure_is_reported_and_the_interpreter_lives(self, python_stdout):
        # A fresh interpreter whose address space cannot hold the 4000000 pillars (about 1 GB)
        # of a 2000 x 2000 grid: the allocation fails inside the kernel, the initialisation fails
        # with that reason, and once the limit is lifted a simulation is made as usual.
        skip_under_address_sanitizer()
        out = python_stdout(LIMIT_ADDRESS_SPACE + textwrap.dedent("""
            from tarvo import Tarvo
            print(Tarvo(2000, 2000, 10.0).getDomain())
            resource.setrlimit(resource.RLIMIT_AS, (soft, hard))
            print(Tarvo(30, 20, 10.0).getDomain().getNbNodeX())
        """))
        # The reason then gives the limit in force and the memory in use, which the interpreter
        # sets (in use when it started, and 256 MiB).
        reason = ("Simulator::init : Not enough memory to build a domain of 2000 x 2000 nodes "
                  "(std::bad_alloc), under the address-space limit (RLIMIT_AS) of "
                  "<limit> MiB with <in use> MiB in use")
        figures = r"\d+\.\d"
        expected = (traced(ERROR + reason) + error("Error while initializing Tarvo:", reason)
                    + "None\n30\n")
        assert re.fullmatch(re.escape(expected).replace(re.escape("<limit>"), figures)
                            .replace(re.escape("<in use>"), figures), out), out

    # --- launch refusals -------------------------------------------------------------------------

    def test_launch_without_limit_or_count_is_refused(self, small, capsys):
        assert small.launch(1, 3.0, 100, 40.0) is False
        assert small.launch(1, 3.0, 100, 40.0, zul=-0.5, niter=0) is False
        assert capsys.readouterr().out == error("You must set zul or niter value.") * 2
        assert small.getAge() == 0

    @pytest.mark.parametrize("hmax, isbx, ng, lines", [
        (3.0, 100, 150.0, ["- Net to gross (150%) must be >=1% and <= 99%"]),
        (3.0, 10, 40.0, ["- Sandbodies extension index (10) must be >= 20 and <= 160"]),
        (50.0, 100, 40.0, ["- Channel maximum depth (50m) must be <= 15m"]),
        (0.5, 161, 0.5, ["- Channel maximum depth (0.5m) must be >= 1m",
                         "- Sandbodies extension index (161) must be >= 20 and <= 160",
                         "- Net to gross (0.5%) must be >=1% and <= 99%"]),
    ], ids=["net-to-gross", "index", "depth above", "all three"])
    def test_refused_inference_traces_its_reason(self, small, capsys, hmax, isbx, ng, lines):
        assert small.launch(7, hmax, isbx, ng, niter=10) is False
        reason = "\n".join(["Following parameters are out of range:"] + lines)
        assert capsys.readouterr().out == error("Error while applying NEXUS:", reason)
        assert small.getAge() == 0

    # Regression: launch(..., zul=1e300) traced "Error while loading upper limit:" with an empty
    # reason line (or the reason of an earlier refusal).
    @pytest.mark.parametrize("zul, shown", [(1e300, "1e+300"), (1e30, "1e+30"),
                                            (math.inf, "inf")])
    def test_upper_limit_that_is_no_elevation_says_why(self, small, capsys, zul, shown):
        assert small.launch(1, zul=zul, **GOOD) is False
        reason = ("Cannot load constant upper limit: elevation " + shown +
                  " m is not below 1e+30 m, the undefined value")
        assert capsys.readouterr().out == (traced(ERROR + reason)
                                           + error("Error while loading upper limit:", reason))
        assert small.getAge() == 0

    # Regression: a zul that is no number was taken as neither "none" (negative) nor an
    # elevation: the launch ran 100000 iterations without a limit and answered True. Now refused
    # before anything changes, with or without niter; -inf counts as negative, "none". Run in a
    # fresh interpreter, bounded in time, should the refusal go.
    def test_upper_limit_that_is_not_a_number_is_refused(self, python_stdout):
        out = python_stdout("""
            import math
            from tarvo import Tarvo
            made = Tarvo(20, 20, 10.0)
            print(made.launch(1, 3.0, 100, 40.0, zul=math.nan), made.getAge())
            print(made.launch(1, 3.0, 100, 40.0, zul=-math.nan, niter=5), made.getAge())
            print(made.launch(1, 3.0, 100, 40.0, zul=-math.inf), made.getAge())
            print(made.launch(1, 3.0, 100, 40.0, zul=-math.inf, niter=5), made.getAge())
            """)
        refusal = error("Error while loading upper limit:",
                        "zul nan is not a number: give an elevation (m, geographic), or a negative "
                        "value for none")
        assert out.startswith(refusal + "False 0\n" + refusal + "False 0\n"
                              + error("You must set zul or niter value.") + "False 0\n"), out
        assert out.endswith(" True 5\n"), out  # after the inference's warnings

    def test_verbose_launch_announces_its_inputs(self, capsys):
        made = Tarvo(30, 20, 10.0, verbose=True)
        capsys.readouterr()
        assert made.launch(1, 3.0, 100, 150.0, niter=5) is False
        out = capsys.readouterr().out
        assert out.startswith(traced(
            INFO + "Launching Tarvo with: MaxDepth = 3, SandBodyIndex = 100, NetToGross = 150"))
        assert error("Error while applying NEXUS:") in out

    def test_quiet_launch_does_not_announce(self, small, capsys):
        small.launch(1, 3.0, 100, 150.0, niter=5)
        assert "Launching Tarvo with" not in capsys.readouterr().out

    # --- launch arguments ------------------------------------------------------------------------

    @pytest.mark.parametrize("args, kwargs, kind, text", [
        ((2 ** 31, 3.0, 100, 40.0), {}, OverflowError,
         "in method 'Tarvo_launch', argument 2 of type 'int'"),
        ((1.0, 3.0, 100, 40.0), {}, TypeError, "in method 'Tarvo_launch', argument 2 of type 'int'"),
        ((1, "3", 100, 40.0), {}, TypeError,
         "in method 'Tarvo_launch', argument 3 of type 'double'"),
        ((1, 3.0, 100.0, 40.0), {}, TypeError,
         "in method 'Tarvo_launch', argument 4 of type 'int'"),
        ((1, 3.0, 100, None), {}, TypeError,
         "in method 'Tarvo_launch', argument 5 of type 'double'"),
        ((1, 3.0, 100, 40.0), dict(zul="0"), TypeError,
         "in method 'Tarvo_launch', argument 6 of type 'double'"),
        ((1, 3.0, 100, 40.0), dict(niter=-2 ** 31 - 1), OverflowError,
         "in method 'Tarvo_launch', argument 7 of type 'int'"),
    ], ids=["huge seed", "float seed", "str hmax", "float isbx", "None ng", "str zul",
            "huge niter"])
    def test_launch_argument_errors(self, small, capsys, args, kwargs, kind, text):
        with pytest.raises(kind) as raised:
            small.launch(*args, **kwargs)
        assert str(raised.value) == text
        assert capsys.readouterr().out == ""  # nothing reached the simulator

    def test_receiver_must_be_a_tarvo(self, small):
        for entry, text in [
            (_tarvo.Tarvo_getAge, "in method 'Tarvo_getAge', argument 1 of type 'Tarvo const *'"),
            (_tarvo.Tarvo_getDomain,
             "in method 'Tarvo_getDomain', argument 1 of type 'Tarvo const *'"),
        ]:
            for receiver in (None, small.getDomain(), 3):
                with pytest.raises(TypeError) as raised:
                    entry(receiver)
                assert str(raised.value) == text
        with pytest.raises(TypeError) as raised:
            _tarvo.Tarvo_launch(None, 1, 3.0, 100, 40.0, niter=1)
        assert str(raised.value) == "in method 'Tarvo_launch', argument 1 of type 'Tarvo *'"

    # --- read-outs before any launch -------------------------------------------------------------

    def test_read_outs_of_a_fresh_simulation(self, small, capsys):
        values = read_outs(small)
        assert values == FRESH
        assert [type(v) for v in values] == [int] * 2 + [float] * 7
        assert capsys.readouterr().out == ""


class TestTarvoRuns:
    """Runs of the simulation itself: a launch, then the read-outs."""

    def test_launch_with_niter_advances_the_age_each_time(self, small, capsys):
        assert small.launch(11, niter=20, **GOOD) is True
        assert small.getAge() == 20
        assert small.launch(12, niter=20, **GOOD) is True
        assert small.getAge() == 40
        assert small.getDomain().getOldestAge() <= 40  # the age of the last deposit
        out = capsys.readouterr().out
        assert ERROR not in out, out

    def test_copy_module_gives_a_second_handle_on_the_same_simulation(self, small, capsys):
        # As the guide says: launching the copy ages the original; deepcopy and pickle are refused.
        alias = copy.copy(small)
        assert alias is not small and alias.this == small.this
        assert alias.launch(11, niter=20, **GOOD) is True
        assert small.getAge() == 20
        for deep in (copy.deepcopy, pickle.dumps):
            with pytest.raises(TypeError, match=r"^cannot pickle 'SwigPyObject' object$"):
                deep(small)
        out = capsys.readouterr().out
        assert ERROR not in out, out

    def test_same_arguments_and_seed_give_the_same_simulation(self, capsys):
        def run():
            made = Tarvo(30, 20, 10.0)
            assert made.launch(2024, niter=30, **GOOD) is True
            return (made.getDomain().getRegularFacies(0.25, 1e30, 2147483647),
                    made.getSinuosity(), made.getAge())

        first, second = run(), run()
        capsys.readouterr()
        assert first == second
        assert first[0], "the run left no deposit to compare"

    def test_upper_limit_alone_runs_until_it_is_reached(self, small, capsys):
        # A limit 0.1 m above the flat ground: the run ends when the deposits reach it, which
        # counts as success, well before 100000 iterations.
        assert small.launch(5, zul=0.1, **GOOD) is True
        age = small.getAge()
        assert 0 < age < 100000
        # the limit stays loaded: a later launch by count alone stops at once, successfully
        assert small.launch(6, niter=10, **GOOD) is True
        assert small.getAge() == age

    def test_read_outs_after_a_run(self, small, capsys):
        assert small.launch(3, niter=50, **GOOD) is True
        capsys.readouterr()
        assert small.getSinuosity() >= 1.0
        assert small.getWavelength() > 0.0
        assert small.getAggradationRate() >= 0.0
        assert small.getNbCutoff() >= 0
        assert capsys.readouterr().out == ""  # no read-out complains

    # Regression: a launch ran on the erodibility that init had laid from the default EROD_COEF,
    # 4e-08, whatever the inference derived from its depth, while the migration-rate read-out and
    # the inference's flood period took the derived one: the channel moved 1.41 times the rate
    # reported for a depth of 1.5 m, 0.71 times it for 6 m. EROD_COEF = 4e-08 x sqrt(wavelength /
    # 375 m), kept to 0.01e-08, the wavelength round(12.5 x width), the width round(15 x 2/3 x
    # depth): 1.5 m: width 15, wavelength 188 (187.5 rounded half away from zero), 4e-08 x
    # sqrt(188 / 375) = 2.832e-08; 3 m: 30, 375, 4e-08; 6 m: 60, 750, 4e-08 x sqrt(2) = 5.657e-08.
    @pytest.mark.parametrize("depth, erodibility", [
        (1.5, 2.83e-08), (3.0, 4e-08), (6.0, 5.66e-08),
    ], ids=["1.5 m", "3 m", "6 m"])
    def test_launch_runs_on_the_erodibility_of_its_inference(self, capsys, depth, erodibility):
        made = Tarvo(150, 130, 10.0)
        assert made.launch(1234, depth, 100, 40.0, niter=5) is True
        assert made.getDomain().getErodMax() == pytest.approx(erodibility, rel=1e-12)
        assert migration_erodibility(made) == pytest.approx(erodibility, rel=1e-9)
        out = capsys.readouterr().out
        assert ERROR not in out, out

    def test_relaunch_runs_on_its_own_inference(self, capsys):
        made = Tarvo(150, 130, 10.0)
        for depth, erodibility in ((6.0, 5.66e-08), (1.5, 2.83e-08), (3.0, 4e-08)):
            assert made.launch(1234, depth, 100, 40.0, niter=5) is True
            assert made.getDomain().getErodMax() == pytest.approx(erodibility, rel=1e-12), depth
            assert migration_erodibility(made) == pytest.approx(erodibility, rel=1e-9), depth
        assert made.getAge() == 15
        out = capsys.readouterr().out
        assert ERROR not in out, out

    # Regression: the mean velocity perturbation (and the migration rate made from it) was
    # measured by running the perturbation pass on the channel itself, so that a launch after the
    # read-out migrated another channel: Tarvo(80, 70, 10.0) launched twice gave another mean
    # topography when getMigrationRate() was called between the launches.
    @pytest.mark.parametrize("between", [
        lambda made: made.getMigrationRate(),
        lambda made: made.getMeanVelocityPerturbation(),
        read_outs,
    ], ids=["getMigrationRate", "getMeanVelocityPerturbation", "every read-out"])
    def test_read_outs_between_launches_leave_the_deposits_as_without_them(self, capsys,
                                                                          between):
        def run(read_out):
            made = Tarvo(80, 70, 10.0)
            assert made.launch(1234, niter=60, **GOOD) is True
            if read_out is not None:
                read_out(made)
            assert made.launch(1234, niter=60, **GOOD) is True
            domain = made.getDomain()
            return (domain.getMeanTopo(), domain.getRegularFacies(0.25, 1e30, 2147483647),
                    read_outs(made))

        without = run(None)
        assert run(between) == without
        capsys.readouterr()


class TestTarvoInterrupt:
    """Python's signal handlers run while a launch runs: Ctrl-C stops it."""

    @staticmethod
    def run_bounded(code):
        """code in a fresh interpreter, its address space limited (but under AddressSanitizer)
        and its time bounded: a launch that ignores the signal would run for ever. The bound is
        the clock's, so it leaves room for a loaded machine: under AddressSanitizer on two cores
        shared with two busy loops and other tests, the interpreter that launches 5000
        iterations took 31 s of it, half the 60 s this bound was; 300 s still stop a launch of
        2**31 - 1 iterations."""
        import subprocess
        import sys
        limit = "" if "libasan" in os.environ.get("LD_PRELOAD", "") else LIMIT_ADDRESS_SPACE
        done = subprocess.run([sys.executable, "-c", limit + textwrap.dedent(code)],
                              env=dict(os.environ), capture_output=True, text=True, timeout=300)
        assert done.returncode == 0, done.stderr
        return done.stdout

    # Regression: SIGINT was ignored until the launch ended (2**31 - 1 iterations: never).
    # The timers count the interpreter's own processor time (ITIMER_VIRTUAL, SIGVTALRM), not the
    # clock's: on a loaded machine a clock's timer could fire before the launch has started.
    def test_ctrl_c_stops_a_launch_and_the_simulation_goes_on(self):
        # SIGVTALRM's handler raises SIGINT, whose default handler raises KeyboardInterrupt: both
        # run only because the launch lets the handlers run while it runs.
        out = self.run_bounded("""
            import signal
            from tarvo import Tarvo
            made = Tarvo(20, 20, 10.0)
            signal.signal(signal.SIGVTALRM,
                          lambda signum, frame: signal.raise_signal(signal.SIGINT))
            signal.setitimer(signal.ITIMER_VIRTUAL, 0.3)
            try:
                made.launch(1, 3.0, 100, 40.0, niter=2**31 - 1)
                print("not interrupted")
            except KeyboardInterrupt:
                print("KeyboardInterrupt")
            age = made.getAge()
            print("stopped at", age)
            print("next launch", made.launch(2, 3.0, 100, 40.0, niter=5), made.getAge() - age)
            """)
        match = re.search(r"##  ERROR  ## : Error while running Tarvo:\n \s+: the run was "
                          r"stopped at age (\d+) by KeyboardInterrupt\n KeyboardInterrupt\n"
                          r"stopped at (\d+)\n", out)
        assert match, out
        assert match.group(1) == match.group(2) and 0 < int(match.group(1)) < 2**31 - 1
        assert out.endswith("next launch True 5\n"), out

    def test_interrupt_raised_inside_the_trace_output_stops_the_launch(self):
        # A signal handler may run inside a Python write of the trace output (a verbose launch
        # writes at every action): its KeyboardInterrupt is not dropped with the message.
        out = self.run_bounded("""
            import sys
            from tarvo import Tarvo
            made = Tarvo(20, 20, 10.0, verbose=True)
            real, writes = sys.stdout, [0]
            class Interrupting:
                def write(self, text):
                    writes[0] += 1
                    if writes[0] == 40:
                        raise KeyboardInterrupt
                def flush(self):
                    pass
            sys.stdout = Interrupting()
            try:
                made.launch(1, 3.0, 100, 40.0, niter=100000)
                outcome = "not interrupted"
            except KeyboardInterrupt:
                outcome = "KeyboardInterrupt"
            sys.stdout = real
            print(outcome, made.getAge() < 100000)
            """)
        assert out.endswith("KeyboardInterrupt True\n"), out

    # Regression: an exception raised by a replaced sys.stdout.write (ValueError, MemoryError) was
    # dropped with its message: the launch went on to its end and answered True. It now stops the
    # launch as Ctrl-C does and is raised to the caller; the simulation goes on afterwards.
    @pytest.mark.parametrize("kind", ["ValueError", "MemoryError"])
    def test_exception_of_the_output_stops_the_launch(self, kind):
        out = self.run_bounded("""
            import sys
            from tarvo import Tarvo
            made = Tarvo(20, 20, 10.0, verbose=True)
            real, writes = sys.stdout, [0]
            class Failing:
                def write(self, text):
                    writes[0] += 1
                    if writes[0] == 40:
                        raise %(kind)s("the output failed")
                    real.write(text)
                def flush(self):
                    pass
            sys.stdout = Failing()
            try:
                made.launch(1, 3.0, 100, 40.0, niter=100000)
                outcome = "not stopped"
            except %(kind)s as e:
                outcome = "%(kind)s: " + str(e)
            sys.stdout = real
            age = made.getAge()
            print(outcome, 0 < age < 100000, made.launch(2, 3.0, 100, 40.0, niter=5),
                  made.getAge() - age)
            """ % dict(kind=kind))
        assert re.search(r"##  ERROR  ## : Error while running Tarvo:\n \s+: the run was "
                         r"stopped at age \d+ by %s\n" % kind, out), out
        assert out.endswith("%s: the output failed True True 5\n" % kind), out

    # An exception of the output raised while a refusal is traced is not lost either, though
    # there is no run to stop; a sys.stdout of None writes nothing and fails nothing (as print).
    def test_exception_of_the_output_on_a_refusal_and_no_output(self):
        out = self.run_bounded("""
            import sys
            from tarvo import Tarvo
            made = Tarvo(20, 20, 10.0)
            real = sys.stdout
            class Failing:
                def write(self, text):
                    raise ValueError("closed")
            sys.stdout = Failing()
            try:
                outcome = made.launch(1, 3.0, 100, 150.0, niter=5)
            except ValueError as e:
                outcome = "ValueError: " + str(e)
            sys.stdout = None
            quiet = Tarvo(20, 20, 10.0, verbose=True).launch(1, 3.0, 100, 40.0, niter=5)
            sys.stdout = real
            print(outcome, made.getAge(), quiet)
            """)
        assert out == "ValueError: closed 0 True\n", out

    # The timer fires after 0.05 s of the interpreter's processor time, inside the launch: 5000
    # iterations take some 0.4 s of it in the plain build, more under AddressSanitizer.
    def test_handler_that_does_not_raise_lets_the_launch_go_on(self):
        out = self.run_bounded("""
            import signal
            from tarvo import Tarvo
            made = Tarvo(20, 20, 10.0)
            seen = []
            signal.signal(signal.SIGVTALRM, lambda signum, frame: seen.append(made.getAge()))
            signal.setitimer(signal.ITIMER_VIRTUAL, 0.05)
            print(made.launch(1, 3.0, 100, 40.0, niter=5000), made.getAge())
            print(len(seen), 0 < seen[0] < 5000)
            """)
        assert out.endswith("True 5000\n1 True\n"), out


class TestTarvoReentry:
    # Regression: a sys.stdout.write that launched again ran the inner launch inside the outer
    # one (the outer launch(10) ended at age 193). Refused for the same simulation; another
    # simulation may run there; the running one cannot be released.
    def test_launch_from_inside_a_launch(self, python_stdout):
        out = python_stdout("""
            import sys, _tarvo
            from tarvo import Tarvo
            made = Tarvo(20, 20, 10.0, verbose=True)
            other = Tarvo(20, 20, 10.0)
            real, results = sys.stdout, []
            class Relaunching:
                busy = False
                def write(self, text):
                    real.write(text)
                    if Relaunching.busy or results:
                        return
                    Relaunching.busy = True
                    results.append(made.launch(2, 3.0, 100, 40.0, niter=3))
                    results.append(other.launch(2, 3.0, 100, 40.0, niter=3))
                    try:
                        _tarvo.delete_Tarvo(made)
                    except RuntimeError as e:
                        results.append(str(e))
                    Relaunching.busy = False
                def flush(self):
                    pass
            sys.stdout = Relaunching()
            done = made.launch(1, 3.0, 100, 40.0, niter=10)
            sys.stdout = real
            print(done, made.getAge(), other.getAge(), results)
            print(made.launch(3, 3.0, 100, 40.0, niter=2), made.getAge())
            """)
        assert (ERROR + "Tarvo is already running: a launch of the same simulation cannot start "
                "inside its own run.\n") in out
        assert ("True 10 3 [False, True, 'Cannot release a Tarvo while it runs (from inside its "
                "own launch)']\n") in out, out
        assert out.endswith("True 12\n"), out  # the simulation goes on afterwards


class TestTarvoLifetime:
    # Each case runs in its own process: a use of freed memory may end the interpreter.
    def test_domain_keeps_its_tarvo_alive(self, python_stdout):
        output = python_stdout("""
            import gc, tarvo
            made = tarvo.Tarvo(30, 20, 10.0)
            domain = made.getDomain()
            del made
            gc.collect()
            print(domain.getNbNodeX(), domain.getMeshY())
            """)
        assert output == "30 10.0\n"

    def test_explicit_release_clears_the_lent_domains(self, python_stdout):
        # Released explicitly, the Tarvo ends with its simulator: every domain object it lent,
        # held as an instance or as its bare pointer object, is refused from then on.
        output = python_stdout("""
            import _tarvo, tarvo
            made = tarvo.Tarvo(30, 20, 10.0)
            domain, other = made.getDomain(), made.getDomain()
            bare = made.getDomain().this
            _tarvo.delete_Tarvo(made)
            for call in (lambda: domain.getNbNodeX(), lambda: other.getSlope(),
                         lambda: _tarvo.iDomain_getMeshX(bare), lambda: made.getAge()):
                try:
                    call()
                except TypeError as e:
                    print(e)
            del domain, other, bare, made
            print("done")
            """)
        assert output == ("in method 'iDomain_getNbNodeX', argument 1 of type 'iDomain const *'\n"
                          "in method 'iDomain_getSlope', argument 1 of type 'iDomain const *'\n"
                          "in method 'iDomain_getMeshX', argument 1 of type 'iDomain const *'\n"
                          "in method 'Tarvo_getAge', argument 1 of type 'Tarvo const *'\n"
                          "done\n")

    def test_bare_domain_pointer_ends_with_its_tarvo(self, python_stdout):
        # A bare pointer object cannot keep the Tarvo alive: it is cleared when the Tarvo goes.
        output = python_stdout("""
            import gc, _tarvo, tarvo
            made = tarvo.Tarvo(30, 20, 10.0)
            bare = made.getDomain().this
            del made
            gc.collect()
            try:
                _tarvo.iDomain_getNbNodeX(bare)
            except TypeError as e:
                print(e)
            """)
        assert output == "in method 'iDomain_getNbNodeX', argument 1 of type 'iDomain const *'\n"

    def test_domain_set_owning_destroys_nothing(self, python_stdout):
        # thisown let Python destroy the simulator's domain, which the simulator destroyed again.
        output = python_stdout("""
            import gc, _tarvo, tarvo
            made = tarvo.Tarvo(30, 20, 10.0)
            domain = made.getDomain()
            domain.thisown = True
            del domain
            gc.collect()
            print(made.getDomain().getNbNodeY())
            domain = made.getDomain()
            domain.thisown = True
            _tarvo.delete_iDomain(domain)
            _tarvo.delete_iDomain(made.getDomain())
            print(made.getDomain().getMeshX())
            del made
            gc.collect()
            print("done")
            """)
        assert output == "20\n10.0\ndone\n"

    def test_many_simulations_come_and_go(self, python_stdout):
        output = python_stdout("""
            import gc, tarvo
            for _ in range(20):
                made = tarvo.Tarvo(20, 20, 5.0)
                domains = [made.getDomain() for _ in range(50)]
                del made
            del domains
            gc.collect()
            print("done")
            """)
        assert output == "done\n"
