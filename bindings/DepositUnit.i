// The read-out record of one deposit, DepositUnit: a plain value that Python makes itself and
// reads through its four getters (no setters). Its constructor is overloaded (none, the four
// fields, or a record to copy), so it takes positional arguments only.

%{
#include "DepositUnit.hpp"
%}

// One-line docstrings; help() shows them under each signature.
%feature("docstring") DepositUnit
"One deposit of a pile: facies id, thickness (m), age (iterations) and grain size (0 to 1).";
%feature("docstring") DepositUnit::DepositUnit
"An empty deposit, one of the four fields (nature, thickness, age, granulo), or a copy.";
%feature("docstring") DepositUnit::getNature
"The facies id (0 to 13).";
%feature("docstring") DepositUnit::getThickness
"The thickness (m).";
%feature("docstring") DepositUnit::getAge
"The age (iterations).";
%feature("docstring") DepositUnit::getGranulo
"The grain size (0 to 1).";

class DepositUnit {
public:
  DepositUnit();
  DepositUnit(QV_stut nature, QV_real thickness, QV_age age, QV_real granulo);
  DepositUnit(DepositUnit const& unit);
  virtual ~DepositUnit();

  QV_stut getNature() const;
  QV_real getThickness() const;
  QV_age getAge() const;
  QV_real getGranulo() const;
};
