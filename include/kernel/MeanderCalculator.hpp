#pragma once
// MeanderCalculator: the empirical laws of the fluvial and turbidite systems in one place.
//
// Borrows the simulation's parameter set and tracer (never frees them). Every relation is a const
// function of its arguments, of the current system (asked of the parameter set at every call:
// nothing is cached, so switching SIM_TYPE between two calls switches every mode-dependent answer)
// and of a few key defaults and advanced settings read at the moment of the call.
//
// Failures: no relation throws. A bad argument is reported through the tracer (composed only when
// the tracer admits the level) and a fallback value is returned.
//
// _msg is the process-wide last message of the checking and inference operations; each writer
// empties it when it starts.

#include <string>

#include "iParameters.hpp"
#include "iTracer.hpp"

class MeanderCalculator {
public:
  // Keeps both pointers. A null parameter set is an invariant failure ("params != NULL"); a null
  // tracer is accepted (messages are dropped).
  MeanderCalculator(const iParameters* params, const iTracer* tracer);
  virtual ~MeanderCalculator();

  MeanderCalculator(MeanderCalculator const&) = delete;
  MeanderCalculator& operator=(MeanderCalculator const&) = delete;

  // The borrowed parameter set and tracer.
  const iParameters* params() const { return _params; }
  const iTracer* tracer() const { return _tracer; }

  // Defaults read from the parameter set.
  // Key default of EROD_COEF (m/s per m/s of excess velocity, > 0).
  double default_erod_coef() const;
  // Maximum of EROD_COEF: the largest erodibility the parameter set admits.
  double max_erod_coef() const;

  // Frame geometry. Angles of grid and flow in degrees.
  // (90 − flow_dir − grid_dir) × QV_PI / 180, subtracted in that order (radians, relative frame).
  double relative_flow_direction(double grid_dir, double flow_dir) const;
  // The inverse: round(rel × (−180) / QV_PI + 90 − grid_dir), a whole number of degrees.
  double absolute_flow_direction(double grid_dir, double rel) const;

  // Last message of the checking and inference operations (empty at start).
  static std::string _msg;

private:
  const iParameters* _params;
  const iTracer* _tracer;
};
