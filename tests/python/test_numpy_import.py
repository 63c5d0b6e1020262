# The import checks numpy's native array interface. Each case runs in a fresh interpreter in which
# numpy's module "numpy.core._multiarray_umath" is replaced by a fake whose "_ARRAY_API" capsule
# holds a table built with ctypes (slot 0: ABI version, 210: byte order, 211: feature version).
# A failed check prints its reason on sys.stderr, then the import fails with one ImportError.
import pytest

IMPORT_ERROR = "numpy.core.multiarray failed to import"

# Sets up the fake numpy; FAKE_API is a Python expression giving the "_ARRAY_API" attribute (or
# MISSING to leave it out), evaluated with table() and capsule() at hand.
SCRIPT = """
import ctypes, sys, types

VERSION = ctypes.CFUNCTYPE(ctypes.c_uint)
ORDER = ctypes.CFUNCTYPE(ctypes.c_int)
keep = []

def table(abi=0x1000009, feature=0x10, order=1):
    functions = [VERSION(lambda: abi), ORDER(lambda: order), VERSION(lambda: feature)]
    slots = (ctypes.c_void_p * 212)()
    for slot, function in zip((0, 210, 211), functions):
        slots[slot] = ctypes.cast(function, ctypes.c_void_p).value
    keep.extend(functions + [slots])
    return ctypes.addressof(slots)

def capsule(address, name=None):
    new = ctypes.pythonapi.PyCapsule_New
    new.restype = ctypes.py_object
    new.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_void_p]
    return new(address, name, None)

MISSING = object()
for name in ("numpy", "numpy.core", "numpy.core._multiarray_umath"):
    sys.modules[name] = types.ModuleType(name)
api = FAKE_API
if api is not MISSING:
    sys.modules["numpy.core._multiarray_umath"]._ARRAY_API = api
SETUP
try:
    import _tarvo
except ImportError as error:
    print("ImportError:", error, "|", "_tarvo" in sys.modules)
else:
    print("imported", _tarvo.QV_FAMILY_MASK, _tarvo.GFF_UNDEFINED)
"""


def run_case(python_run, fake_api, setup=""):
    return python_run(SCRIPT.replace("FAKE_API", fake_api).replace("SETUP", setup))


class TestNumpyImport:
    @pytest.mark.parametrize("fake_api, printed", [
        ("MISSING", "AttributeError: _ARRAY_API not found"),
        ("42", "RuntimeError: _ARRAY_API is not PyCapsule object"),
        # a capsule under another name gives no pointer to an unnamed request
        ("capsule(table(), b'other')", "RuntimeError: _ARRAY_API is NULL pointer"),
        ("capsule(table(abi=0x2000000))",
         "RuntimeError: module compiled against ABI version 0x1000009 but this version of numpy "
         "is 0x2000000"),
        ("capsule(table(abi=0x1000008))",
         "RuntimeError: module compiled against ABI version 0x1000009 but this version of numpy "
         "is 0x1000008"),
        ("capsule(table(feature=0xd))",
         "RuntimeError: module compiled against API version 0xe but this version of numpy is 0xd"),
        ("capsule(table(order=0))", "RuntimeError: FATAL: module compiled as unknown endian"),
        ("capsule(table(order=2))",
         "RuntimeError: FATAL: module compiled as little endian, but detected different "
         "endianness at runtime"),
    ], ids=["no attribute", "not a capsule", "null pointer", "ABI 2", "older ABI",
            "feature too old", "unknown byte order", "big endian"])
    def test_mismatch_prints_the_reason_and_fails_the_import(self, python_run, fake_api, printed):
        done = run_case(python_run, fake_api)
        assert done.returncode == 0, done.stderr
        assert done.stdout == "ImportError: %s | False\n" % IMPORT_ERROR
        assert done.stderr.splitlines()[-1] == printed, done.stderr

    def test_numpy_that_cannot_be_imported(self, python_run):
        done = run_case(python_run, "MISSING", setup='sys.modules["numpy"] = None')
        assert done.stdout == "ImportError: %s | False\n" % IMPORT_ERROR
        assert done.stderr.splitlines()[-1] == (
            "ModuleNotFoundError: import of numpy halted; None in sys.modules"), done.stderr

    @pytest.mark.parametrize("feature", [0xe, 0x10, 0x11])
    def test_compatible_table_imports(self, python_run, feature):
        done = run_case(python_run, "capsule(table(feature=%#x))" % feature)
        assert done.returncode == 0, done.stderr
        assert done.stdout == "imported 15 3\n"
        assert done.stderr == ""

    def test_import_succeeds_once_numpy_is_fixed(self, python_stdout):
        # The failed attempt leaves nothing behind that stops a new one.
        output = python_stdout("""
            import sys, types
            fake = types.ModuleType("numpy.core._multiarray_umath")
            sys.modules.update({"numpy": types.ModuleType("numpy"),
                                "numpy.core": types.ModuleType("numpy.core"),
                                "numpy.core._multiarray_umath": fake})
            try:
                import _tarvo
            except ImportError as error:
                print("first:", error)
            for name in ("numpy", "numpy.core", "numpy.core._multiarray_umath"):
                del sys.modules[name]
            import _tarvo, tarvo
            print("second:", _tarvo.QV_FAMILY_MASK, str(_tarvo.cvar), tarvo.trim_all(" ok "))
            """)
        assert output == ("first: %s\nsecond: 15 (iTracer__def_trace_func) ok\n"
                          % IMPORT_ERROR)

    def test_real_numpy_passes(self, python_stdout):
        output = python_stdout("import numpy, _tarvo; print(_tarvo.QV_FAMILY_MASK)")
        assert output == "15\n"
