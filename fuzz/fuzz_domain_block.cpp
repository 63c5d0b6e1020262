// Fuzz target: the simulation block (Domain::binary_input) read into a domain of 3 × 2 pillars,
// the size of the seed blocks; an accepted block is then read out (deposit lists, a bounded
// number of regular cells, volumes, cores, dated points, the surface at an age) and written back.
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "CoreList.hpp"
#include "Domain.hpp"
#include "MassBalance.hpp"
#include "MeanderCalculator.hpp"
#include "Parameters.hpp"
#include "PointsSet.hpp"
#include "SeedGenerator.hpp"
#include "Topo.hpp"
#include "Tracer.hpp"
#include "WellStat.hpp"

namespace {

// The services a domain borrows, made once; the tracer silent.
struct Services {
  Services() { tracer.setTraceLevel(TL_NONE); }
  Parameters params{nullptr};
  Tracer tracer;
  MeanderCalculator calc{&params, &tracer};
  SeedGenerator seeds;
  MassBalance balance{false};
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size)
{
  static Services services;
  Domain domain(&services.calc, &services.seeds, &services.balance, 10, 20, 3, 2,
                Point2D(1000, 2000), 30, 100, 0u, Facies());
  std::istringstream is(std::string(reinterpret_cast<char const*>(data), size),
                        std::ios::binary);
  if (!domain.binary_input(is)) return 0;

  (void)domain.getDeposits(1, 1);
  double bottom = QV_UNKNOWN_REAL_VALUE;
  int count = 16;
  FaciesList facies;
  AgeList ages;
  RealList granulo;
  (void)domain.getRegular(0, 2, 0, 1, 0.25, &facies, &ages, &granulo, &bottom, &count);
  (void)domain.volume1D(QV_UNKNOWN_REAL_VALUE, QV_UNKNOWN_REAL_VALUE);
  (void)domain.getProportion(FACIES_PB_ID, 0, 2, 0, 1, 99.0, 101.0);
  CoreList cores;
  (void)domain.vcollections(cores, 1, 1, 3, 2, QV_UNKNOWN_REAL_VALUE, QV_UNKNOWN_REAL_VALUE);
  PointsSet points;
  (void)domain.get_points_set(points, 0);
  Topo topo;
  (void)domain.getTopo(topo, true, 3);
  WellStat global;
  std::vector<WellStat> per_well;
  (void)domain.compute_cond_statistics(global, per_well);
  std::ostringstream os(std::ios::binary);
  domain.binary_output(os);
  return 0;
}
