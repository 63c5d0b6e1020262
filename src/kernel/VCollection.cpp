#include "VCollection.hpp"

#include "QvConstants.hpp"

VCollection::VCollection(double z)
    : _pos_rel(0, 0), _pos_geo(0, 0), _zref_geo(0), _zbot(z), _ztop(z),
      _zul_rel(QV_UNKNOWN_REAL_VALUE)
{
}

VCollection& VCollection::operator=(VCollection const& other)
{
  if (this == &other) return *this;
  _pos_rel = other._pos_rel;
  _pos_geo = other._pos_geo;
  _zref_geo = other._zref_geo;
  _zbot = other._zbot;
  _ztop = other._ztop;
  _zul_rel = other._zul_rel;
  return *this;
}

void VCollection::set_zul_rel(double z) { _zul_rel = z; }

void VCollection::set_zul_geo(double z) { _zul_rel = z - _zref_geo; }

void VCollection::set_zref_geo(double z) { _zref_geo = z; }
