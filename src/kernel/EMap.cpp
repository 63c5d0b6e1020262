// Erodibility map conversion.
//
// Notation: v a defined node value, o the offset, c the coefficient asked for, m the mean of
// (v − o) over the defined values. Conversion: v' = (v − o)·c/m, whose mean over the defined
// values is (mean(v − o))·c/m = c.

#include "EMap.hpp"

#include <cstdint>

EMap::EMap() : GridReal() {}

EMap::EMap(QV_real const& dx, QV_real const& dy, QV_int const& nx, QV_int const& ny,
           QV_real const& ox, QV_real const& oy, QV_real const& value)
    : GridReal(dx, dy, nx, ny, ox, oy, value)
{
}

EMap::EMap(QV_real const& dx, QV_real const& dy, QV_real const& dz, QV_int const& nx,
           QV_int const& ny, QV_int const& nz, QV_real const& ox, QV_real const& oy,
           QV_real const& oz, QV_real const& value)
    : GridReal(dx, dy, dz, nx, ny, nz, ox, oy, oz, value)
{
}

EMap::EMap(GridParams const& grid) : GridReal(grid) {}

EMap::EMap(GridParams const& grid, QV_real const& value) : GridReal(grid, value) {}

EMap::~EMap() = default;

bool EMap::readConv(std::string const& filename, QV_real const& coef, QV_real const& offset)
{
  if (!read(filename)) return false;
  return convert(coef, offset);
}

QV_real EMap::meanConv(QV_real const& offset) const
{
  QV_real sum = 0;
  std::int64_t count = 0;
  QV_real value = 0;
  for (QV_int k = 0; k < _nz; ++k)
    for (QV_int i = 0; i < _nx; ++i)
      for (QV_int j = 0; j < _ny; ++j) {
        if (!get_at(i, j, k, value)) {
          _last_error = "File EMap shifted mean cannot be calculated and has been set to 1.";
          return 1;
        }
        if (value == QV_UNKNOWN_REAL_VALUE) continue;
        sum += value - offset;
        ++count;
      }
  // No defined value counts as a mean of 0; a mean below the tolerance cannot scale the map.
  const QV_real mean = count > 0 ? sum / static_cast<QV_real>(count) : 0;
  if (!(mean >= QV_EPSILON)) {
    _last_error = "File EMap shifted mean is null and has been set to 1.";
    return 1;
  }
  return mean;
}

bool EMap::convert(QV_real const& coef, QV_real const& offset)
{
  const QV_real mean = meanConv(offset);
  QV_real value = 0;
  for (QV_int k = 0; k < _nz; ++k)
    for (QV_int i = 0; i < _nx; ++i)
      for (QV_int j = 0; j < _ny; ++j) {
        if (!get_at(i, j, k, value)) return false;
        if (value == QV_UNKNOWN_REAL_VALUE) continue;
        if (!set_at(i, j, k, (value - offset) * coef / mean)) return false;
      }
  return true;
}

QV_real EMap::convertValue(QV_real const& coef, QV_real const& offset, QV_real const& value) const
{
  return convertValue(coef, offset, meanConv(offset), value);
}

QV_real EMap::convertValue(QV_real const& coef, QV_real const& offset, QV_real const& mean,
                           QV_real const& value) const
{
  return coef * (value - offset) / mean;
}
