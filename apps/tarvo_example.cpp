// Shows what the kernel offers so far: the facies catalogue, the grain-size classes and a keyword
// text file written and read back.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>

#include "Facies.hpp"
#include "Grainsize.hpp"
#include "InDataFile.hpp"
#include "OutDataFile.hpp"

namespace {

void show_catalogue()
{
  std::cout << "Facies catalogue (id - brief - label):\n"
            << Facies::facies_register().details() << "\n\n";
}

void show_grain_sizes()
{
  std::cout << "Grain-size classes (sediment density " << QV_DENSITY_SED << "):\n";
  std::printf("%5s  %13s  %17s\n", "class", "diameter (m)", "settling (m/s)");
  for (int k = 1; k <= MD_NB_CLASS_GR; ++k) {
    const Grainsize g(k, 1.0, QV_DENSITY_SED);
    std::printf("%5d  %13.6g  %17.6g\n", k, g.diameter(), g.settling_velocity());
  }
}

bool keyword_round_trip()
{
  // A fresh private directory rather than a fixed name in the shared temporary folder, which
  // another run could hold or a link could send elsewhere.
  std::string dir = (std::filesystem::temp_directory_path() / "tarvo_example_XXXXXX").string();
  if (::mkdtemp(&dir[0]) == nullptr) {
    std::cout << "\nNo temporary directory for the keyword file\n";
    return false;
  }
  const std::string path = dir + "/keywords.txt";
  {
    OutDataFile out(path);
    out.comment("a channel, as a keyword file");
    out.key_value(KEY_CHNL_WIDTH, 30.0);
    out.key_value(KEY_CHNL_MAX_DEPTH, 3.0);
    out.key_value(KEY_DOMAIN_OX, 1234567.8);  // a geographic coordinate keeps every digit
    if (!out.close()) {
      std::cout << "\nCannot write keyword file " << path << out.cause() << "\n";
      std::filesystem::remove_all(dir);
      return false;
    }
  }
  InDataFile in(path);
  double width = 0, depth = 0, ox = 0;
  const bool ok = in.get_key_value(KEY_CHNL_WIDTH, width) &&
                  in.get_key_value(KEY_CHNL_MAX_DEPTH, depth) && in.get_key_value(KEY_DOMAIN_OX, ox);
  std::cout << "\nKeyword file " << path << " read back: width " << width << " m, depth " << depth
            << " m, origin x " << std::to_string(ox) << " m\n";
  std::filesystem::remove_all(dir);
  return ok && ox == 1234567.8;
}

}  // namespace

int main()
{
  show_catalogue();
  show_grain_sizes();
  return keyword_round_trip() ? 0 : 1;
}
