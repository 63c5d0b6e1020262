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


def python_output(code, cwd=None):
    """What code prints on stdout when run_python runs it; the run must exit with status 0 (the
    failure shows its stderr)."""
    done = run_python(code, cwd)
    assert done.returncode == 0, done.stderr
    return done.stdout


# Code that limits a fresh interpreter's address space to what it holds plus 256 MiB (soft and
# hard limits kept as soft, hard), for allocations that must fail without costing the machine;
# the tests that use it skip under AddressSanitizer, whose shadow memory no such limit allows.
LIMIT_ADDRESS_SPACE = """
import resource
with open("/proc/self/statm") as statm:
    in_use = int(statm.read().split()[0]) * resource.getpagesize()
soft, hard = resource.getrlimit(resource.RLIMIT_AS)
resource.setrlimit(resource.RLIMIT_AS, (in_use + (256 << 20), hard))
"""


def skip_under_address_sanitizer():
    if "libasan" in os.environ.get("LD_PRELOAD", ""):
        pytest.skip("a limited address space and ASan conflict")


@pytest.fixture
def python_run():
    return run_python


@pytest.fixture
def python_stdout():
    return python_output


@pytest.fixture
def sink():
    """The default trace function as the kernel calls it, taken from cvar: f(text bytes, level).
    ctypes keeps the interpreter lock during the call and raises any Python error the call would
    leave pending."""
    import _tarvo
    address = int(_tarvo.cvar.iTracer__def_trace_func)
    return ctypes.PYFUNCTYPE(None, ctypes.c_char_p, ctypes.c_int)(address)
