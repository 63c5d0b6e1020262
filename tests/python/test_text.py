# The text functions trim_left, trim_right and trim_all: strip the bytes of a set (default blank,
# tab, carriage return, line feed) from the ends of a text, with the conversions of the binding
# conventions.
import pytest

import _tarvo
import tarvo

FUNCTIONS = ["trim_left", "trim_right", "trim_all"]


class TestTrim:
    def test_default_set(self):
        assert tarvo.trim_all("  a b \n") == "a b"
        assert tarvo.trim_left(" \t a b \r\n") == "a b \r\n"
        assert tarvo.trim_right(" \t a b \r\n") == " \t a b"

    def test_given_set(self):
        assert tarvo.trim_right("xxabcxx", "x") == "xxabc"
        assert tarvo.trim_left("xxabcxx", "x") == "abcxx"
        assert tarvo.trim_all("xxabcxx", "x") == "abc"
        assert tarvo.trim_all(s="xyabcyx", t="yx") == "abc"

    @pytest.mark.parametrize("name", FUNCTIONS)
    def test_edge_cases(self, name):
        trim = getattr(tarvo, name)
        assert trim(" \t\r\n \n") == ""
        assert trim("") == ""
        assert trim(" a ", "") == " a "
        assert trim("xxx", "x") == ""

    def test_each_byte_of_the_set_is_stripped_on_its_own(self):
        # "é" is C3 A9 in UTF-8 and "©" is C2 A9: stripping A9 and C2 from "aé" leaves 61 C3,
        # whose lone C3 comes back as a surrogate escape.
        assert tarvo.trim_right("a\u00e9", "\u00a9") == "a\udcc3"
        assert tarvo.trim_right("a\u00e9", "\u00e9") == "a"
        assert tarvo.trim_left("\u00e9a", "\u00e9") == "a"

    def test_str_subclass_is_accepted(self):
        class Text(str):
            pass
        assert tarvo.trim_all(Text(" a "), Text(" ")) == "a"

    @pytest.mark.parametrize("name", FUNCTIONS)
    @pytest.mark.parametrize("position", [1, 2])
    def test_refused_arguments(self, name, position):
        entry = getattr(_tarvo, name)
        text = "in method '%s', argument %d of type 'std::string const &'" % (name, position)
        for value in (b"abc", 3, ["a"]):
            arguments = [value, " "] if position == 1 else ["abc", value]
            with pytest.raises(TypeError) as raised:
                entry(*arguments)
            assert str(raised.value) == text
        arguments = [None, " "] if position == 1 else ["abc", None]
        with pytest.raises(ValueError) as raised:
            entry(*arguments)
        assert str(raised.value) == "invalid null reference " + text

    @pytest.mark.parametrize("name", FUNCTIONS)
    def test_argument_counts_and_keywords(self, name):
        entry = getattr(_tarvo, name)
        for arguments, keywords in [((), {}), (("a", "b", "c"), {}), (("a",), {"u": "b"}),
                                    (("a",), {"s": "b"})]:
            with pytest.raises(TypeError):
                entry(*arguments, **keywords)
