#pragma once
// SampledGrid: a grid of the exported block whose node values come from a BlockSampler, one
// variable of the cells (facies, grain size or age), and are not stored: a grid of any size
// takes no memory of its own.
//
// Borrows the sampler, which must outlive it. Its one use is to be written (GridReal::write and
// the format writers, which read each node through get_at(i, j, k, value)), as the main grid or
// as an added variable of another SampledGrid; any other access to its nodes fails on the
// storage invariant (GridReal's unstored form), and it must not be reset, filled or read.

#include "BlockSampler.hpp"
#include "GridReal.hpp"

class SampledGrid : public GridReal {
public:
  // The geometry of the block (nx × ny × nz nodes of the sampler's box) and the variable served;
  // name, undefined text and undefined value are GridReal's initial ones until set.
  SampledGrid(GridParams const& geometry, BlockSampler const& sampler,
              BlockSampler::Variable which);

  // value = 1e30 first; the sampler's value of node (i, j, k) when it lies on the grid, else
  // false with "Indexes [i,j,k] out of range [nx,ny,nz]".
  bool get_at(QV_int const& i, QV_int const& j, QV_int const& k, QV_real& value) const override;
  using GridReal::get_at;

  // Empties the last error: a write that then fails without a message was stopped by the
  // host's progress function (GridReal::write).
  void clear_last_error() { _last_error.clear(); }

private:
  BlockSampler const& _sampler;
  const BlockSampler::Variable _which;
};
