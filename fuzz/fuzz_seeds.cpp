// Writes the seeds of the binary-record fuzz targets, which no text fixture can provide:
//   fuzz_seeds <directory>
// writes <directory>/pillar_record/*.bin: pillar records as binary_output writes them (an empty
// pillar, a pile of several facies with a hiatus, a pillar with an erodibility profile).
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>

#include "DepositionSet.hpp"
#include "Facies.hpp"
#include "MassBalance.hpp"

namespace {

bool save(std::filesystem::path const& file, DepositionSet const& pillar)
{
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  pillar.binary_output(out);
  out.close();
  return static_cast<bool>(out);
}

Facies facies(unsigned char id, unsigned char grain_class)
{
  Facies f;
  f.facies_full_id(static_cast<unsigned char>(id | (grain_class << QV_GRANULO_OFFSET)));
  return f;
}

}  // namespace

int main(int argc, char** argv)
{
  if (argc != 2) {
    std::cerr << "usage: fuzz_seeds <directory>\n";
    return EXIT_FAILURE;
  }
  const std::filesystem::path pillars = std::filesystem::path(argv[1]) / "pillar_record";
  std::filesystem::create_directories(pillars);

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

  if (!save(pillars / "empty.bin", empty) || !save(pillars / "pile.bin", pile) ||
      !save(pillars / "profiled.bin", profiled)) {
    std::cerr << "fuzz_seeds: cannot write the seeds into " << pillars << "\n";
    return EXIT_FAILURE;
  }
  return EXIT_SUCCESS;
}
