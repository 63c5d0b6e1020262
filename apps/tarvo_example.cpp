// Shows what the kernel offers so far: the facies catalogue and the grain-size classes.
#include <cstdio>
#include <iostream>

#include "Facies.hpp"
#include "Grainsize.hpp"

int main()
{
  std::cout << "Facies catalogue (id - brief - label):\n"
            << Facies::facies_register().details() << "\n\n";

  std::cout << "Grain-size classes (sediment density " << QV_DENSITY_SED << "):\n";
  std::printf("%5s  %13s  %17s\n", "class", "diameter (m)", "settling (m/s)");
  for (int k = 1; k <= MD_NB_CLASS_GR; ++k) {
    const Grainsize g(k, 1.0, QV_DENSITY_SED);
    std::printf("%5d  %13.6g  %17.6g\n", k, g.diameter(), g.settling_velocity());
  }
  return 0;
}
