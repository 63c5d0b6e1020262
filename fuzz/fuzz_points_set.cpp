// Fuzz target: points-set files (PointsSet::read) and centerline files (Centerline::read), then
// every point with its auxiliary values.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "Centerline.hpp"
#include "PointsSet.hpp"
#include "ScratchFile.hpp"

namespace {

void visit(PointsSet const& set)
{
  double x = 0;
  double y = 0;
  double z = 0;
  std::vector<double> aux;  // emptied by each get_at
  for (QV_int i = 0; i < set.size(); ++i) {
    (void)set.get_at(i, x, y, z, aux);
    (void)set.get_at(i);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size)
{
  const std::string path = ScratchFile::write("points.txt", data, size);
  PointsSet set;
  if (set.read(path)) visit(set);
  Centerline centerline;
  if (centerline.read(path)) visit(centerline);
  return 0;
}
