#pragma once
// DepositUnit: the read-out record of one deposition unit of a pillar, as the host receives it
// (DepositsList, bottom unit first). A plain value: owns its four fields, borrows nothing:
//   nature     facies id 0 to 13 (the low 4 bits of the unit's facies byte);
//   thickness  m, ≥ 0 (0 for a hiatus unit);
//   age        iterations: the age at the unit's base, that is of the deposit below it;
//   granulo    normalised grain size of the unit's class, (class + 1) / 16, in [0.0625, 1].
// Nothing is checked and nothing fails.

#include "QvTypes.hpp"

struct DepositUnit {
public:
  // All four 0.
  DepositUnit() = default;
  // The four values in that order.
  DepositUnit(QV_stut nature, QV_real thickness, QV_age age, QV_real granulo);
  DepositUnit(DepositUnit const&) = default;
  DepositUnit& operator=(DepositUnit const&) = default;
  virtual ~DepositUnit();

  QV_stut getNature() const { return _nature; }
  QV_real getThickness() const { return _thickness; }
  QV_age getAge() const { return _age; }
  QV_real getGranulo() const { return _granulo; }

private:
  QV_stut _nature = 0;
  QV_real _thickness = 0;
  QV_age _age = 0;
  QV_real _granulo = 0;
};
