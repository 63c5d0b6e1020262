# The trace sink that the import installs as the process-wide default trace function: every kernel
# message goes to Python's sys.stdout followed by one space, and nothing inside the sink ever
# raises into the kernel or leaves a Python error behind. The sink is called here through the
# function pointer that cvar holds, exactly as the kernel's tracer calls it.
import contextlib
import ctypes
import io
import sys

import _tarvo


class RaisingWriter:
    def write(self, text):
        raise OSError("disk full")


class TestTraceSink:
    def test_message_then_one_space_that_starts_the_next_line(self, sink, capsys):
        sink(b"    Info      : Grid 5 x 4\n", _tarvo.TL_INFO)
        print("next")
        assert capsys.readouterr().out == "    Info      : Grid 5 x 4\n next\n"

    def test_the_level_is_not_used(self, sink, capsys):
        for level in (_tarvo.TL_NONE, _tarvo.TL_ALL, 42):
            sink(b"m\n", level)
        assert capsys.readouterr().out == "m\n m\n m\n "

    def test_redirected_stdout_receives_the_messages(self, sink):
        buffer = io.StringIO()
        with contextlib.redirect_stdout(buffer):
            sink(b"#  WARNING  # : a\n", _tarvo.TL_WARNING)
            sink(b"b\n", _tarvo.TL_WARNING)
        assert buffer.getvalue() == "#  WARNING  # : a\n b\n "

    def test_nothing_is_flushed(self, sink):
        class Recorder:
            def __init__(self):
                self.calls = []

            def write(self, text):
                self.calls.append(("write", text))

            def flush(self):
                self.calls.append(("flush",))

        recorder = Recorder()
        with contextlib.redirect_stdout(recorder):
            sink(b"x\n", _tarvo.TL_INFO)
        assert recorder.calls == [("write", "x\n"), ("write", " ")]

    def test_called_without_the_interpreter_lock(self, capsys):
        # CFUNCTYPE releases the lock around the call: the sink takes it itself.
        address = int(_tarvo.cvar.iTracer__def_trace_func)
        unlocked = ctypes.CFUNCTYPE(None, ctypes.c_char_p, ctypes.c_int)(address)
        unlocked(b"from C\n", _tarvo.TL_INFO)
        assert capsys.readouterr().out == "from C\n "

    def test_invalid_utf8_is_written_with_replacement_characters(self, sink, capsys):
        sink(b"caf\xe9 \xff\n", _tarvo.TL_INFO)
        assert capsys.readouterr().out == "caf\ufffd \ufffd\n "

    def test_utf8_text_is_decoded(self, sink, capsys):
        sink("débit 3 m³/s\n".encode(), _tarvo.TL_INFO)
        assert capsys.readouterr().out == "débit 3 m³/s\n "

    def test_null_text_writes_nothing(self, sink, capsys):
        sink(None, _tarvo.TL_INFO)
        assert capsys.readouterr().out == ""

    # Each case would raise inside print; the ctypes call raises any error left pending, so a
    # clean return shows that nothing escaped. Output works again right after.
    def test_failures_of_stdout_never_escape(self, sink, capsys, monkeypatch):
        for broken in (None, object(), RaisingWriter()):
            with monkeypatch.context() as patch:
                patch.setattr(sys, "stdout", broken)
                sink(b"lost\n", _tarvo.TL_ERROR)
        sink(b"kept\n", _tarvo.TL_INFO)
        assert capsys.readouterr().out == "kept\n "

    def test_stdout_missing_from_sys(self, sink, capsys, monkeypatch):
        with monkeypatch.context() as patch:
            patch.delattr(sys, "stdout")
            sink(b"lost\n", _tarvo.TL_ERROR)
        sink(b"kept\n", _tarvo.TL_INFO)
        assert capsys.readouterr().out == "kept\n "

    def test_sink_is_installed_by_the_import(self, python_stdout):
        # A fresh process: the first kernel message after "import tarvo" lands in sys.stdout.
        output = python_stdout("""
            import ctypes, io, sys, tarvo
            address = int(tarvo.cvar.iTracer__def_trace_func)
            sink = ctypes.PYFUNCTYPE(None, ctypes.c_char_p, ctypes.c_int)(address)
            buffer = io.StringIO()
            saved, sys.stdout = sys.stdout, buffer
            sink(b"hello\\n", tarvo.TL_INFO)
            sys.stdout = saved
            print(repr(buffer.getvalue()))
            """)
        assert output == "'hello\\n '\n"
