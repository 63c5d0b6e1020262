#pragma once
// A benchmark domain with the services it borrows, owned together (DomainServices); nx × ny
// pillars 10 m apart at the origin, reference elevation 0, age 0, under the memory budget the
// system gives (as the simulator sets it when it builds a domain, so that deposits pass the
// budget's checks as they do in a run). And piles of a chosen number of
// units, varied from pillar to pillar, for the read-out and block benchmarks; and the counters of
// a benchmark that walks every pillar.

#include <benchmark/benchmark.h>

#include <cstdint>

#include "Domain.hpp"
#include "DomainServices.hpp"
#include "Facies.hpp"
#include "Point2D.hpp"
#include "SystemMemory.hpp"

struct DomainRig : DomainServices {
  DomainRig(int nx, int ny)
      : domain(&calc, &seeds, &balance, 10, 10, nx, ny, Point2D(0, 0), 0, 0, 0u, Facies())
  {
    domain.memory_budget(SystemMemory::budget());
  }

  // Every pillar gets `units` units of 1 to 50 cm cycling through PB, OB, CL and LV, one
  // iteration apart, on a bottom from 0 down to −0.99 m.
  void fill_piles(int units)
  {
    const Facies cycle[] = {Facies(FACIES_PB_ID, 0.75), Facies(FACIES_OB_ID, 0.25),
                            Facies(FACIES_CL_ID, 0.9), Facies(FACIES_LV_ID, 0.3)};
    for (int j = 0; j < domain.getNbNodeY(); ++j) {
      for (int i = 0; i < domain.getNbNodeX(); ++i) {
        DepositionSet& pillar = domain.getObject(i, j);
        pillar._units.clear();
        unsigned codes = 0;
        for (int k = 0; k < units; ++k) {
          const auto code = static_cast<unsigned char>(1 + (i * 7 + j * 13 + k * 29) % 50);
          pillar._units.emplace_back(cycle[k % 4], code, static_cast<unsigned char>(1));
          codes += code;
        }
        pillar._zbot = -0.01 * ((i * 3 + j * 5) % 100);
        pillar._ztop = pillar._zbot + codes * DepositionUnit::_thratio;
        pillar.age(static_cast<unsigned>(units));
        pillar.last_facies(cycle[(units + 3) % 4]);
      }
    }
  }

  Domain domain;
};

// The counters of a whole-grid benchmark: the pillars per call as items and as its complexity,
// the time per pillar (seconds, shown with an SI prefix: n for nanoseconds) and the allocations
// per call made in the timed loop.
inline void report_per_pillar(benchmark::State& state, std::int64_t pillars,
                              std::uint64_t allocations)
{
  state.SetItemsProcessed(state.iterations() * pillars);
  state.SetComplexityN(pillars);
  state.counters["time_per_pillar"] =
      benchmark::Counter(static_cast<double>(state.iterations() * pillars),
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  state.counters["allocs_per_call"] =
      static_cast<double>(allocations) / static_cast<double>(state.iterations());
}
