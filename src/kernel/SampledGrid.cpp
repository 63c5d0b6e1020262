// A grid whose node values a BlockSampler gives.
#include "SampledGrid.hpp"

SampledGrid::SampledGrid(GridParams const& geometry, BlockSampler const& sampler,
                         BlockSampler::Variable which)
    : GridReal(geometry, Unstored()), _sampler(sampler), _which(which)
{
}

bool SampledGrid::get_at(QV_int const& i, QV_int const& j, QV_int const& k, QV_real& value) const
{
  // Off the grid, GridReal's own answer: its index message, before any stored value is touched.
  if (i < 0 || i >= _nx || j < 0 || j >= _ny || k < 0 || k >= _nz)
    return GridReal::get_at(i, j, k, value);
  value = _sampler.value(_which, i, j, k);
  return true;
}
