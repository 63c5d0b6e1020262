// The text functions trim_left, trim_right and trim_all, with their default set SPACES.
%{
#include "Trim.hpp"
%}

// One-line docstrings; help() shows them under each signature.
%feature("docstring") trim_left
"s without its leading characters that occur in t (blanks, tabs, carriage returns and line feeds by default).";
%feature("docstring") trim_right
"s without its trailing characters that occur in t (blanks, tabs, carriage returns and line feeds by default).";
%feature("docstring") trim_all
"s without the characters of t at both ends (blanks, tabs, carriage returns and line feeds by default).";

%include "Trim.hpp"
