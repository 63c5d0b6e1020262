// The two statistics records, plain objects that Python creates empty and edits field by field.
%{
#include "InferenceStats.hpp"
#include "TauCutStats.hpp"
%}

// One-line docstrings; help() shows them under each signature.
%feature("docstring") InferenceStats
"A record of the statistics the inference compares with its forecasts (age, proportions, rates, coefficients, channel measures), edited field by field.";
%feature("docstring") TauCutStats
"A record of the channel's measures at a cutoff (age, abstract time, sinuosity, tortuosity, wavelength, sand-body extension), edited field by field.";

%include "InferenceStats.hpp"
%include "TauCutStats.hpp"
