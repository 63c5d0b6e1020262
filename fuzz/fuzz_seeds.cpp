// Writes the seeds of the binary-record fuzz targets, which no text fixture can provide:
//   fuzz_seeds <directory>
// writes <directory>/pillar_record/*.bin: pillar records as binary_output writes them (an empty
// pillar, a pile of several facies with a hiatus, a pillar with an erodibility profile),
// <directory>/well_record/*.bin: well files (a well of two bricks, the same with a child well),
// and <directory>/domain_block/*.bin: simulation blocks of 3 × 2 pillars (a fresh domain, one
// with piles, water, a hiatus and a profile), <directory>/dynamic_params/*.txt: dynamic
// parameters files (one a simulation of 3 × 2 nodes writes, the same without its seed block, as
// an older version wrote them), <directory>/wells/*.txt: lists of the wells W1 and W2 that the
// wells target provides, and <directory>/snapshot/*.bin: whole simulation directories in the
// container of the snapshot target (a fluvial run of 20 × 20 nodes with its channel and pelagic
// drapes, a draping run of the same grid with a well).
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Core.hpp"
#include "DepositionSet.hpp"
#include "Domain.hpp"
#include "Facies.hpp"
#include "MassBalance.hpp"
#include "MeanderCalculator.hpp"
#include "Parameters.hpp"
#include "Point2D.hpp"
#include "SeedGenerator.hpp"
#include "Simulator.hpp"
#include "SnapshotContainer.hpp"
#include "Tracer.hpp"
#include "Well.hpp"

namespace {

template <class Record>
bool save(std::filesystem::path const& file, Record const& record)
{
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  record.binary_output(out);
  out.close();
  return static_cast<bool>(out);
}

// The facies id with grain class grain_class (0 to 15).
Facies facies(unsigned char id, unsigned char grain_class)
{
  return Facies(id, Facies::class_to_granulo(grain_class));
}

// A well named name whose column runs from bottom up through bricks of the given facies and
// thicknesses (m), its first brick active.
void build_well(Well& well, std::string const& name, double bottom, Facies const& lower,
                double lower_th, Facies const& upper, double upper_th)
{
  well.name(name);
  well._bricks.emplace_back(lower, lower_th, 5u);
  well._bricks.emplace_back(upper, upper_th, 9u);
  well._zbot = bottom;
  well._ztop = bottom + lower_th + upper_th;
  well.init(Point2D(1000.5, 2000.25), Point2D(50, 75));
}

bool write_text(std::filesystem::path const& file, std::string const& text)
{
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out << text;
  out.close();
  return static_cast<bool>(out);
}

// The file a ready simulation of 3 × 2 nodes writes (its profile rise drawn from a normal law,
// so that a pending value has its line), and the same without its 34 seed lines.
bool write_dynamic_params(std::filesystem::path const& folder)
{
  std::filesystem::create_directories(folder);
  Simulator simulator;
  simulator.getTracer()->setTraceLevel(TL_NONE);
  iParameters& params = *simulator.getParameters();
  params.setParam("DOMAIN_NX", 3);
  params.setParam("DOMAIN_NY", 2);
  params.setParam("AG_EP_DIST", DIST_NORMAL);
  if (simulator.init(false) != STE_NO_ERROR) return false;
  const std::filesystem::path current = folder / "current.txt";
  if (!simulator.saveDynamicParams(current.string())) return false;
  std::ifstream in(current);
  std::string old, line;
  while (std::getline(in, line))
    if (line.rfind("SEED", 0) != 0 && line.rfind("SHSEED", 0) != 0) old += line + "\n";
  return write_text(folder / "old.txt", old);
}

// The smallest grid a run accepts, 20 × 20 nodes 10 m apart, silent, from seed 1717.
void snapshot_grid(iParameters& params)
{
  params.setParam("DOMAIN_NX", 20);
  params.setParam("DOMAIN_NY", 20);
  params.setParam("DOMAIN_DX", 10);
  params.setParam("DOMAIN_DY", 10);
  params.setParam("SIM_SEED", 1717);
}

// The directory simulator saves, in the snapshot target's container.
bool write_snapshot(Simulator const& simulator, std::filesystem::path const& folder,
                    std::string const& name)
{
  const std::filesystem::path saved = folder / (name + ".dir");
  std::filesystem::create_directories(saved);
  if (!simulator.save(saved.string())) return false;
  std::vector<std::pair<std::string, std::string>> parts;
  for (auto const& entry : std::filesystem::directory_iterator(saved)) {
    std::ifstream in(entry.path(), std::ios::binary);
    parts.emplace_back(entry.path().filename().string(),
                       std::string(std::istreambuf_iterator<char>(in), {}));
  }
  std::filesystem::remove_all(saved);
  // The target must find the very files again (a simu.dat holding a line "@@ " would not split).
  const std::string input = snapshot_container::join(parts);
  if (snapshot_container::split(input) != parts) return false;
  return write_text(folder / (name + ".bin"), input);
}

// A fluvial run of 30 iterations with pelagic drapes (its channel saved as centerline.txt), and a
// draping run of 10 iterations with the well W1 (W1.dat, wells.txt).
bool write_snapshots(std::filesystem::path const& folder)
{
  std::filesystem::create_directories(folder);
  Simulator fluvial;
  fluvial.getTracer()->setTraceLevel(TL_NONE);
  snapshot_grid(*fluvial.getParameters());
  fluvial.getParameters()->setParam("AG_OB_PEL_DRAP_INT", 5);
  if (fluvial.init(true) != STE_NO_ERROR || fluvial.launch(30) != STE_NO_ERROR ||
      !write_snapshot(fluvial, folder, "fluvial"))
    return false;
  Simulator draping;
  draping.getTracer()->setTraceLevel(TL_NONE);
  snapshot_grid(*draping.getParameters());
  draping.getParameters()->setParam("AG_TYPE", AGG_DR);
  if (draping.init(true) != STE_NO_ERROR) return false;
  Core core(55, 55, 0);
  if (!core.add(FACIES_OB_ID, 55, 55, -1.0, 8, 0, "OB", 1e30, "") ||
      !core.add(FACIES_PB_ID, 55, 55, -3.0, 2, 0, "PB", 1e30, "") ||
      !draping.addWell("W1", core) || draping.launch(10) != STE_NO_ERROR)
    return false;
  return write_snapshot(draping, folder, "draping");
}

bool write_well_lists(std::filesystem::path const& folder)
{
  std::filesystem::create_directories(folder);
  return write_text(folder / "none.txt", "NB_WELLS=0\n") &&
         write_text(folder / "one.txt", "NB_WELLS=1\nWELL_1=W1\n") &&
         write_text(folder / "two.txt", "NB_WELLS=2\nWELL_1=W1\nWELL_2=W2\n");
}

}  // namespace

int main(int argc, char** argv)
{
  if (argc != 2) {
    std::cerr << "usage: fuzz_seeds <directory>\n";
    return EXIT_FAILURE;
  }
  const std::filesystem::path pillars = std::filesystem::path(argv[1]) / "pillar_record";
  const std::filesystem::path wells = std::filesystem::path(argv[1]) / "well_record";
  const std::filesystem::path blocks = std::filesystem::path(argv[1]) / "domain_block";
  std::filesystem::create_directories(pillars);
  std::filesystem::create_directories(wells);
  std::filesystem::create_directories(blocks);

  MassBalance mb(false);
  DepositionSet empty;

  DepositionSet pile;
  pile.deposit_thickness(1.0, facies(FACIES_PB_ID, 11), 4, &mb);
  pile.deposit_thickness(0.37, facies(FACIES_OB_ID, 3), 10, &mb);
  pile.stack_hiatus(255, facies(FACIES_CL_ID, 14));
  pile.deposit_thickness(2.5, facies(FACIES_CL_ID, 14), 600, &mb);
  pile.water_depth(2.5);

  DepositionSet profiled;
  profiled.erodibility_profile({0.5, 0.25, 0.125}, 2.0, -4.0);
  profiled.deposit_thickness(3.2, facies(FACIES_SP_ID, 7), 1, &mb);
  profiled.pseudo_topo(17.5);
  profiled.visited(true);

  const Parameters params(nullptr);
  Well single(&params, nullptr, nullptr);
  build_well(single, "W1", 0.0, facies(FACIES_PB_ID, 11), 2.0, facies(FACIES_OB_ID, 3), 2.0);
  single.wet(true);
  Well parent(&params, nullptr, nullptr);
  build_well(parent, "W2", 0.0, facies(FACIES_PB_ID, 11), 2.0, facies(FACIES_OB_ID, 3), 2.0);
  Well* child = parent.add_child(std::make_unique<Well>(&params, nullptr, &parent));
  build_well(*child, "W2_1", -2.0, facies(FACIES_CL_ID, 14), 0.5, facies(FACIES_OB_ID, 3), 1.0);

  // Blocks of the 3 × 2 domain the block target reads into.
  Tracer tracer;
  MeanderCalculator calc(&params, &tracer);
  SeedGenerator seeds;
  auto make_domain = [&] {
    return std::make_unique<Domain>(&calc, &seeds, &mb, 10, 20, 3, 2, Point2D(1000, 2000), 30,
                                    100, 0u, Facies());
  };
  const auto fresh = make_domain();
  const auto built = make_domain();
  for (int j = 0; j < 2; ++j)
    for (int i = 0; i < 3; ++i)
      built->getObject(i, j).deposit_thickness(0.25 * (1 + i + 3 * j), facies(FACIES_PB_ID, 11),
                                               2, &mb);
  built->getObject(1, 0).deposit_thickness(0.4, facies(FACIES_OB_ID, 3), 7, &mb);
  built->getObject(1, 0).water_depth(1.5);
  built->getObject(2, 1).stack_hiatus(255, facies(FACIES_CL_ID, 14));
  built->getObject(2, 1).deposit_thickness(1.2, facies(FACIES_CL_ID, 14), 400, &mb);
  built->getObject(0, 1).erodibility_profile({0.5, 0.25, 0.125}, 0.5, -1.0);

  if (!save(blocks / "fresh.bin", *fresh) || !save(blocks / "piles.bin", *built) ||
      !save(pillars / "empty.bin", empty) || !save(pillars / "pile.bin", pile) ||
      !save(pillars / "profiled.bin", profiled) || !save(wells / "single.bin", single) ||
      !save(wells / "with_child.bin", parent)) {
    std::cerr << "fuzz_seeds: cannot write the seeds into " << argv[1] << "\n";
    return EXIT_FAILURE;
  }
  if (!write_dynamic_params(std::filesystem::path(argv[1]) / "dynamic_params") ||
      !write_well_lists(std::filesystem::path(argv[1]) / "wells") ||
      !write_snapshots(std::filesystem::path(argv[1]) / "snapshot")) {
    std::cerr << "fuzz_seeds: cannot write the simulator seeds into " << argv[1] << "\n";
    return EXIT_FAILURE;
  }
  return EXIT_SUCCESS;
}
