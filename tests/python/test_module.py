# The module as a whole: the two modules import, the extension exports its initialiser alone and
# leaves libpython to the host, and cvar holds the default trace function.
import re
import subprocess
import types

import pytest

import _tarvo
import tarvo

TRACE_FUNC_TYPE = "void (*)(char const *,enum TraceLevel)"
SET_ERROR = "in variable 'iTracer::_def_trace_func' of type 'TraceFunc'"


class TestImport:
    def test_extension_and_proxy_modules_are_one(self):
        assert tarvo._tarvo is _tarvo
        assert tarvo.cvar is _tarvo.cvar
        assert _tarvo.__name__ == "_tarvo"

    def test_import_from_another_folder(self, python_stdout, tmp_path):
        output = python_stdout("import tarvo; print(tarvo.QV_FAMILY_MASK)", cwd=tmp_path)
        assert output == "15\n"

    def test_only_the_initialiser_is_exported(self):
        listing = subprocess.run(["nm", "-D", "--defined-only", _tarvo.__file__],
                                 capture_output=True, text=True, check=True).stdout
        names = [line.split()[-1] for line in listing.splitlines() if line.strip()]
        assert names == ["PyInit__tarvo"]

    def test_libpython_is_left_to_the_host(self):
        dynamic = subprocess.run(["readelf", "-d", _tarvo.__file__],
                                 capture_output=True, text=True, check=True).stdout
        needed = re.findall(r"\(NEEDED\)\s+Shared library: \[(.*)\]", dynamic)
        assert needed, dynamic
        assert not [n for n in needed if "python" in n]

    def test_method_table(self):
        # 420 entries, 158 of them for the sequence classes and their iterator; none documented.
        entries = [value for value in vars(_tarvo).values()
                   if isinstance(value, types.BuiltinFunctionType)]
        assert len(entries) == 420
        sequences = [entry for entry in entries
                     if re.match(r"(new_|delete_)?(Vector(Int|UChar|UInt|Double)|SwigPyIterator)",
                                 entry.__name__)]
        assert len(sequences) == 158
        assert all(entry.__doc__ is None for entry in entries)

    def test_a_second_import_reuses_the_module(self):
        import importlib
        assert importlib.import_module("_tarvo") is _tarvo


class TestCvar:
    def test_text_forms(self):
        assert str(_tarvo.cvar) == "(iTracer__def_trace_func)"
        assert repr(_tarvo.cvar) == "<Swig global variables>"

    @pytest.mark.parametrize("name", ["missing", "iTracer_def_trace_func", "_def_trace_func"])
    def test_unknown_name_read_or_written(self, name):
        message = "Unknown C global variable '%s'" % name
        with pytest.raises(AttributeError) as read:
            getattr(_tarvo.cvar, name)
        assert str(read.value) == message
        with pytest.raises(AttributeError) as written:
            setattr(_tarvo.cvar, name, 1)
        assert str(written.value) == message

    def test_reading_gives_the_function_as_a_pointer_object(self):
        func = _tarvo.cvar.iTracer__def_trace_func
        assert re.fullmatch(r"<Swig Object of type '%s' at 0x[0-9a-f]+>" % re.escape(TRACE_FUNC_TYPE),
                            repr(func)), repr(func)
        assert int(func) != 0

    def test_get_entry_ignores_its_arguments(self):
        address = int(_tarvo.cvar.iTracer__def_trace_func)
        assert int(_tarvo.iTracer__def_trace_func_get()) == address
        assert int(_tarvo.iTracer__def_trace_func_get(1, "two")) == address

    def test_saved_value_written_back_changes_nothing(self):
        saved = _tarvo.cvar.iTracer__def_trace_func
        _tarvo.cvar.iTracer__def_trace_func = saved
        assert _tarvo.iTracer__def_trace_func_set(saved) is None
        assert int(_tarvo.cvar.iTracer__def_trace_func) == int(saved)

    # None must not store a null function (stock SWIG would); no Python callable can be installed.
    @pytest.mark.parametrize("value", [None, lambda text, level: None, print, 0, "write_f",
                                       tarvo.InferenceStats()],
                             ids=["None", "python function", "builtin function", "int", "str",
                                  "other object"])
    def test_refused_values_keep_the_sink(self, value, sink, capsys):
        address = int(_tarvo.cvar.iTracer__def_trace_func)
        with pytest.raises(TypeError) as through_variable:
            _tarvo.cvar.iTracer__def_trace_func = value
        assert str(through_variable.value) == SET_ERROR
        with pytest.raises(TypeError) as through_entry:
            _tarvo.iTracer__def_trace_func_set(value)
        assert str(through_entry.value) == SET_ERROR
        assert int(_tarvo.cvar.iTracer__def_trace_func) == address
        # output keeps going to sys.stdout
        sink(b"    Info      : still here\n", _tarvo.TL_INFO)
        assert capsys.readouterr().out == "    Info      : still here\n "

    def test_set_entry_takes_exactly_one_argument(self):
        with pytest.raises(TypeError):
            _tarvo.iTracer__def_trace_func_set()
        with pytest.raises(TypeError):
            _tarvo.iTracer__def_trace_func_set(_tarvo.cvar.iTracer__def_trace_func, 2)
