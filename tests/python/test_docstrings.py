# What help() shows of the module: the signature of every method of the facade and of the main
# classes (argument names and defaults), followed by its one-line docstring; the entries of the
# extension module _tarvo stay without documentation string (test_module checks the whole table).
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


class TestExtensionEntries:
    # The docstrings are the proxy module's: the entries behind them have none.
    @pytest.mark.parametrize("entry", ["Tarvo_launch", "new_Tarvo", "iDomain_getRegularPile",
                                       "GridReal_get_at", "trim_all"])
    def test_entry_has_no_docstring(self, entry):
        assert getattr(_tarvo, entry).__doc__ is None
