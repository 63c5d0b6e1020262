# What help() shows of the module: the signature of every method of the facade and of the main
# classes (argument names and defaults), heading its page and again on the docstring's first
# line, followed by its one-line docstring; the entries of the extension module _tarvo stay
# without documentation string (test_module checks the whole table).
import inspect
import pydoc
import re

import pytest

import _tarvo
import tarvo

# The classes whose every method carries a signature and a one-line docstring.
DOCUMENTED = [tarvo.Tarvo, tarvo.iDomain, tarvo.DepositUnit, tarvo.GridParams, tarvo.GridReal,
              tarvo.Topo]


def methods(cls):
    """The methods a class defines itself, with their names: the public ones and, for a class
    Python can make (iDomain comes only from Tarvo.getDomain), __init__."""
    constructor = "__init__" if cls is not tarvo.iDomain else None
    return [(name, member) for name, member in vars(cls).items()
            if inspect.isfunction(member) and (not name.startswith("_") or name == constructor)]


def signature_lines(name, doc):
    """The lines of a docstring that give a signature of the method name (one per overload)."""
    return [line for line in doc.splitlines() if re.match(re.escape(name) + r"\(self\b", line)]


def heading(function):
    """The first line of help()'s page on a function, under the title and a blank line."""
    return pydoc.render_doc(function, renderer=pydoc.plaintext).splitlines()[2]


# Regression: help() headed the page of every method whose defaults the entry supplies with
# "(self, *args, **kwargs)", the real signature coming only on the docstring's first line. Such a
# method now carries the signature of that line (its defaults evaluated: the module's constants
# become their values); an overloaded one, with a line per form, keeps the generic heading.


class TestTarvo:
    def test_help_of_launch_shows_every_argument(self):
        text = pydoc.render_doc(tarvo.Tarvo.launch, renderer=pydoc.plaintext)
        assert "launch(self, seed, hmax, isbx, ng, zul=-1.0, niter=-1) -> bool" in text, text
        for argument in ("seed", "hmax", "isbx", "ng", "zul", "niter"):
            assert re.search(r"\b%s\b" % argument, text), argument

    # The text a user sees from the shell, the way the guide tells to look (with its output a
    # pipe, help() prints the page).
    def test_help_from_a_fresh_interpreter(self, python_stdout, tmp_path):
        output = python_stdout("import tarvo; help(tarvo.Tarvo.launch)", cwd=tmp_path)
        assert "launch(self, seed, hmax, isbx, ng, zul=-1.0, niter=-1) -> bool" in output

    # A later launch lays no new channel: help() tells what becomes of the one it keeps, resized
    # to the new depth and width, and lowered into its own bed when they are a quarter or less.
    def test_help_of_launch_tells_what_a_later_launch_does_with_the_channel(self):
        doc = " ".join(inspect.getdoc(tarvo.Tarvo.launch).split())
        for words in ("A later launch keeps the channel of the one before",
                      "set to the new depth and width", "lowered into its own bed",
                      "by its depth less the new one", "a quarter of its own or less"):
            assert words in doc, words

    @pytest.mark.parametrize("method, signature", [
        ("__init__", "__init__(self, nx, ny, mesh, verbose=False) -> Tarvo"),
        ("getDomain", "getDomain(self) -> iDomain"),
        ("getAge", "getAge(self) -> int"),
        ("getSinuosity", "getSinuosity(self) -> double"),
    ])
    def test_signatures(self, method, signature):
        assert signature_lines(method, inspect.getdoc(getattr(tarvo.Tarvo, method))) == [signature]

    def test_the_class_says_what_it_is(self):
        assert inspect.getdoc(tarvo.Tarvo).startswith("A simulation of a meandering channel")

    def test_help_is_headed_by_the_signature(self):
        assert heading(tarvo.Tarvo.launch) == (
            "launch(self, seed, hmax, isbx, ng, zul=-1.0, niter=-1)")
        assert str(inspect.signature(tarvo.Tarvo)) == "(nx, ny, mesh, verbose=False)"
        assert str(inspect.signature(tarvo.Tarvo.getAge)) == "(self)"

    # The signature only describes: the method passes on what it is given, and the entry judges
    # counts and keywords with its own texts, as before.
    def test_the_entry_still_judges_the_arguments(self):
        simulation = tarvo.Tarvo(30, 20, 10.0)
        with pytest.raises(TypeError) as raised:
            simulation.launch(1, 3.0)
        assert str(raised.value) == "Tarvo_launch() missing required argument 'isbx' (pos 4)"
        with pytest.raises(TypeError) as raised:
            simulation.launch(1, 3.0, 100, 40.0, years=5)
        assert str(raised.value) == "'years' is an invalid keyword argument for Tarvo_launch()"


class TestIDomain:
    @pytest.mark.parametrize("method, signature", [
        ("getProportionFull",
         "getProportionFull(self, fac, zmin=QV_UNKNOWN_REAL_VALUE, zmax=QV_UNKNOWN_REAL_VALUE)"
         " -> QV_real"),
        ("getRegularPile",
         "getRegularPile(self, ix, iy, zStep, facies, ages=None, granulo=None, zBot=None,"
         " nbSample=None) -> bool"),
        ("saveT2Q",
         "saveT2Q(self, filename, dz, save_facies, save_grain, save_age,"
         " min_z=QV_UNKNOWN_REAL_VALUE, max_z=QV_UNKNOWN_REAL_VALUE,"
         " order=QV_DEFAULT_CELLS_ORDER) -> bool"),
    ])
    def test_signatures(self, method, signature):
        assert signature_lines(method, inspect.getdoc(getattr(tarvo.iDomain, method))) == [signature]

    @pytest.mark.parametrize("method, signature", [
        ("getMinTopo", "(self, with_water_depth=True)"),
        ("getProportionFull", "(self, fac, zmin=1e+30, zmax=1e+30)"),
        ("getRegularPile",
         "(self, ix, iy, zStep, facies, ages=None, granulo=None, zBot=None, nbSample=None)"),
        ("getTopo", "(self, topo, with_water=True, age_limit=2147483647)"),
        ("saveT2Q", "(self, filename, dz, save_facies, save_grain, save_age, min_z=1e+30,"
                    " max_z=1e+30, order='+Y +X +Z')"),
        ("getRegularFacies", "(self, zStep, zBot, nbSample)"),
    ])
    def test_help_is_headed_by_the_signature(self, method, signature):
        function = getattr(tarvo.iDomain, method)
        assert str(inspect.signature(function)) == signature
        assert heading(function) == method + signature

    def test_the_deposit_list_handle_points_to_the_pile_read_out(self):
        assert "getRegularPile" in inspect.getdoc(tarvo.iDomain.getDeposits)


class TestGridReal:
    def test_an_overloaded_method_lists_every_form(self):
        doc = inspect.getdoc(tarvo.GridReal.get_at)
        assert signature_lines("get_at", doc) == [
            "get_at(self, count, values) -> bool",
            "get_at(self, i, j, value) -> bool",
            "get_at(self, i, j, column) -> bool",
            "get_at(self, i, j, k, value) -> bool",
        ]


    @pytest.mark.parametrize("method, signature", [
        ("read", "(self, filename)"),
        ("check", "(self, val, correct=True)"),
        ("write", "(self, filename, tracer, format=0, order='+Y +X +Z')"),
    ])
    def test_help_is_headed_by_the_signature(self, method, signature):
        assert heading(getattr(tarvo.GridReal, method)) == method + signature

    # write's format default, an enumerator SWIG cannot name, was shown empty ("format=,").
    def test_enumerator_defaults_are_named(self):
        assert signature_lines("write", inspect.getdoc(tarvo.GridReal.write)) == [
            "write(self, filename, tracer, format=GFF_T2Q, order=QV_DEFAULT_CELLS_ORDER) -> bool"]
        assert inspect.getdoc(tarvo.iTracer.trace) == "trace(self, message, trace_level=TL_ALL)"
        assert inspect.signature(tarvo.iTracer.trace).parameters["trace_level"].default == (
            tarvo.TL_ALL)

    @pytest.mark.parametrize("function", [tarvo.GridReal.__init__, tarvo.GridReal.get_at,
                                          tarvo.GridParams.reset, tarvo.Point2D.__init__],
                             ids=lambda f: f.__qualname__)
    def test_overloaded_methods_keep_the_generic_heading(self, function):
        assert heading(function) == function.__name__ + "(self, *args)"


class TestEveryDocumentedMethod:
    # Each method: its signature lines, then exactly one line of text, a sentence.
    @pytest.mark.parametrize("cls", DOCUMENTED, ids=lambda cls: cls.__name__)
    def test_signature_then_one_line(self, cls):
        for name, member in methods(cls):
            doc = inspect.getdoc(member) or ""
            signatures = signature_lines(name, doc)
            text = [line for line in doc.splitlines() if line not in signatures]
            where = "%s.%s: %r" % (cls.__name__, name, doc)
            assert signatures, where
            assert len(text) == 1 and text[0].endswith("."), where

    @pytest.mark.parametrize("cls", DOCUMENTED + [tarvo.Point2D, tarvo.iTracer,
                                                  tarvo.InferenceStats, tarvo.TauCutStats],
                             ids=lambda cls: cls.__name__)
    def test_class_docstring(self, cls):
        doc = inspect.getdoc(cls) or ""
        assert len(doc.splitlines()) == 1 and doc.endswith("."), "%s: %r" % (cls.__name__, doc)

    @pytest.mark.parametrize("function", [tarvo.trim_left, tarvo.trim_right, tarvo.trim_all,
                                          tarvo.sqnorm, tarvo.lgth, tarvo.arc_tan],
                             ids=lambda f: f.__name__)
    def test_functions(self, function):
        doc = inspect.getdoc(function)
        assert doc.startswith(function.__name__ + "("), doc
        assert doc.endswith("."), doc

    def test_a_function_with_a_text_default_is_headed_by_its_signature(self):
        assert heading(tarvo.trim_all) == "trim_all(s, t=' \\t\\r\\n')"

    # Every method of the documented classes but the overloaded ones: help() heads its page with
    # the signature its docstring gives.
    @pytest.mark.parametrize("cls", DOCUMENTED, ids=lambda cls: cls.__name__)
    def test_single_forms_are_headed_by_their_signature(self, cls):
        found = methods(cls)
        assert found, cls.__name__
        for name, member in found:
            lines = signature_lines(name, inspect.getdoc(member) or "")
            # Every method's docstring gives its signature: one line, or one per overload.
            assert lines, "%s.%s" % (cls.__name__, name)
            if len(lines) == 1:
                where = "%s.%s: %s" % (cls.__name__, name, lines[0])
                parameters = inspect.signature(member).parameters.values()
                declared = lines[0][len(name) + 1:lines[0].index(")")].split(", ")
                assert [p.name for p in parameters] == [d.split("=")[0] for d in declared], where
                assert all(p.kind is p.POSITIONAL_OR_KEYWORD for p in parameters), where


class TestExtensionEntries:
    # The docstrings are the proxy module's: the entries behind them have none.
    @pytest.mark.parametrize("entry", ["Tarvo_launch", "new_Tarvo", "iDomain_getRegularPile",
                                       "GridReal_get_at", "trim_all"])
    def test_entry_has_no_docstring(self, entry):
        assert getattr(_tarvo, entry).__doc__ is None
