#include "DepositUnit.hpp"

DepositUnit::DepositUnit(QV_stut nature, QV_real thickness, QV_age age, QV_real granulo)
    : _nature(nature), _thickness(thickness), _age(age), _granulo(granulo)
{
}

// Defined here so that the class's virtual table has one home.
DepositUnit::~DepositUnit() = default;
