// The text functions trim_left, trim_right and trim_all, with their default set SPACES.
%{
#include "Trim.hpp"
%}

%include "Trim.hpp"
