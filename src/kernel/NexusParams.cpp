#include "NexusParams.hpp"

#include <sstream>

#include "RealText.hpp"

namespace {

// The undefined value itself, or a real that could not be computed (a NaN, an infinity), reads
// "Undefined"; any other real the stream's default format (6 significant digits).
void write_nexus_real(std::ostream& os, double value)
{
  if (value == QV_UNKNOWN_REAL_VALUE) {
    os << REPORT_UNDEFINED_TEXT;
  } else {
    os << report_real(value);
  }
}

void write_nexus_index(std::ostream& os, int value)
{
  if (value == QV_UNKNOWN_INT_VALUE) {
    os << REPORT_UNDEFINED_TEXT;
  } else {
    os << value;
  }
}

}  // namespace

void NexusParams::reset() { *this = NexusParams(); }

std::string NexusParams::description() const
{
  std::ostringstream os;
  os << "MaxDepth = ";
  write_nexus_real(os, hmax);
  os << ", SandBodyIndex = ";
  write_nexus_index(os, isbx);
  os << ", NetToGross = ";
  write_nexus_real(os, sand);
  return os.str() + description_limits();
}

std::string NexusParams::description_limits() const
{
  if (zbot == QV_UNKNOWN_REAL_VALUE && ztop == QV_UNKNOWN_REAL_VALUE) return "";
  std::ostringstream os;
  os << " between {";
  if (zbot == QV_UNKNOWN_REAL_VALUE) {
    os << "-Inf, ";
  } else {
    os << zbot << "m, ";
  }
  if (ztop == QV_UNKNOWN_REAL_VALUE) {
    os << "+Inf}";
  } else {
    os << ztop << "m}";
  }
  return os.str();
}
