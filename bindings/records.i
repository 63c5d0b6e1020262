// The two statistics records, plain objects that Python creates empty and edits field by field.
%{
#include "InferenceStats.hpp"
#include "TauCutStats.hpp"
%}

%include "InferenceStats.hpp"
%include "TauCutStats.hpp"
