// The read-out record of one deposit, DepositUnit: a plain value that Python makes itself and
// reads through its four getters (no setters). Its constructor is overloaded (none, the four
// fields, or a record to copy), so it takes positional arguments only.

%{
#include "DepositUnit.hpp"
%}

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
