// Notation: angles of grid and flow in degrees in the parameter set, radians in the relative
// frame; QV_PI is the project's 3.14159265 (not full precision, by design).
#include "MeanderCalculator.hpp"

#include "Invariant.hpp"
#include "QvConstants.hpp"
#include "QvMath.hpp"

std::string MeanderCalculator::_msg;

MeanderCalculator::MeanderCalculator(const iParameters* params, const iTracer* tracer)
  : _params(params), _tracer(tracer)
{
  QV_ASSERT(params != NULL);
}

MeanderCalculator::~MeanderCalculator()
{
  _params = nullptr;
  _tracer = nullptr;
}

double MeanderCalculator::default_erod_coef() const
{
  return _params->getParamDefDouble(KEY_EROD_COEF);
}

double MeanderCalculator::max_erod_coef() const
{
  return _params->getParamMaxDouble(KEY_EROD_COEF);
}

// rel = (90 − flow − grid) · π / 180
double MeanderCalculator::relative_flow_direction(double grid_dir, double flow_dir) const
{
  return (90.0 - flow_dir - grid_dir) * QV_PI / 180.0;
}

// abs = round(rel · (−180) / π + 90 − grid)
double MeanderCalculator::absolute_flow_direction(double grid_dir, double rel) const
{
  return qv_round(rel * (-180.0) / QV_PI + 90.0 - grid_dir);
}
