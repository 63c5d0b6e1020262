/*
 * Sets up a vertical collection with no thickness and converts elevations to its reference.
 */
#include "VCollection.hpp"

#include "QvConstants.hpp"

VCollection::VCollection(double z)
    : _pos_rel(0, 0), _pos_geo(0, 0), _zref_geo(0), _zbot(z), _ztop(z),
      _zul_rel(QV_UNKNOWN_REAL_VALUE)
{
}

void VCollection::set_zul_rel(double z) { _zul_rel = z; }

// Set the reference first: changing it later leaves _zul_rel unchanged.
void VCollection::set_zul_geo(double z) { _zul_rel = z - _zref_geo; }

void VCollection::set_zref_geo(double z) { _zref_geo = z; }
