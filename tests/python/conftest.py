# Helpers shared by the pytest suites of the Python module. The module under test is the one on
# PYTHONPATH (ctest puts the build tree's module there).
import ctypes
import os
import subprocess
import sys
import textwrap

import pytest


def run_python(code, cwd=None):
    """Runs code in a fresh interpreter (same interpreter and environment as the tests); returns
    the completed process with its text stdout and stderr."""
    return subprocess.run([sys.executable, "-c", textwrap.dedent(code)], cwd=cwd,
                          env=dict(os.environ), capture_output=True, text=True, timeout=120)


@pytest.fixture
def python_run():
    return run_python


@pytest.fixture
def sink():
    """The default trace function as the kernel calls it, taken from cvar: f(text bytes, level).
    ctypes keeps the interpreter lock during the call and raises any Python error the call would
    leave pending."""
    import _tarvo
    address = int(_tarvo.cvar.iTracer__def_trace_func)
    return ctypes.PYFUNCTYPE(None, ctypes.c_char_p, ctypes.c_int)(address)
