# The shared constants as the module publishes them, checked against the one table
# include/interface/QvConstants.def: every row, by name, Python type, value and order, and where
# cvar sits among them.
import ast
import pathlib
import re

import pytest

import _tarvo
import tarvo

TABLE = pathlib.Path(__file__).resolve().parents[2] / "include" / "interface" / "QvConstants.def"
ROW = re.compile(r'^QVC\(\s*(\w+)\s*,\s*(\w+)\s*,\s*(".*"|[^)]*?)\s*\)\s*(//.*)?$')
PYTHON_TYPE = {"INT": int, "FLOAT": float, "BOOL": bool, "STR": str, "ENUM": int,
               "ENUM_LATE": int}


def python_value(kind, text):
    if kind == "STR":
        return ast.literal_eval(text)  # the C escapes used in the table (\t, \r, \n) read the same
    if kind == "BOOL":
        return {"true": True, "false": False}[text]
    return PYTHON_TYPE[kind](float(text) if kind == "FLOAT" else int(text))


def table_rows():
    rows = []
    for line in TABLE.read_text().splitlines():
        if line.startswith("QVC("):
            match = ROW.match(line)
            assert match, line
            kind, name, text = match.group(1, 2, 3)
            rows.append((kind, name, python_value(kind, text)))
    return rows


ROWS = table_rows()


class TestConstants:
    def test_the_table_has_564_rows(self):
        assert len(ROWS) == 564

    @pytest.mark.parametrize("kind, name, value", ROWS, ids=[row[1] for row in ROWS])
    def test_each_row_is_published_with_its_type_and_value(self, kind, name, value):
        published = getattr(_tarvo, name)
        assert type(published) is PYTHON_TYPE[kind]
        assert published == value
        assert getattr(tarvo, name) == published

    def test_publication_order_with_cvar_before_the_late_rows(self):
        names = {row[1] for row in ROWS} | {"cvar"}
        published = [key for key in vars(_tarvo) if key in names]
        early = [row[1] for row in ROWS if row[0] != "ENUM_LATE"]
        late = [row[1] for row in ROWS if row[0] == "ENUM_LATE"]
        assert published == early + ["cvar"] + late
        assert early[0] == "QV_FAMILY_MASK" and early[-1] == "MAX_NEXUS_NG"
        assert late == ["GFF_ERROR", "GFF_T2Q", "GFF_GSLIB", "GFF_CPS3", "GFF_UNDEFINED"]

    def test_spot_values(self):
        assert _tarvo.QV_FAMILY_MASK == 15
        assert _tarvo.GFF_ERROR == -1
        assert _tarvo.SPACES == " \t\r\n"
        assert _tarvo.QV_PI == 3.14159265
        assert _tarvo.STEEP_UNKNOWN == -2
        assert _tarvo.DEF_AG_RAND_LAMBDA is True
