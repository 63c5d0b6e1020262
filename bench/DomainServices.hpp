#pragma once
// The services a benchmark's domain borrows, owned together and built before it: the parameter
// set at its defaults (fluvial), a tracer, the meander calculator on both, a seed generator at
// its start state and a fluvial mass balance. A rig derives from it and builds its Domain on
// &calc, &seeds and &balance.

#include "MassBalance.hpp"
#include "MeanderCalculator.hpp"
#include "Parameters.hpp"
#include "SeedGenerator.hpp"
#include "Tracer.hpp"

struct DomainServices {
  Parameters params{nullptr};
  Tracer tracer;
  MeanderCalculator calc{&params, &tracer};
  SeedGenerator seeds;
  MassBalance balance{false};
};
