#include "NexusParams.hpp"

#include <sstream>

namespace {

// value in the stream's default format, or "Undefined" when it is exactly the undefined value
// (a NaN never is: it is written as the stream writes it).
template <class T>
void write_nexus_value(std::ostream& os, T value, T undefined)
{
  if (value == undefined) {
    os << "Undefined";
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
  write_nexus_value(os, hmax, QV_UNKNOWN_REAL_VALUE);
  os << ", SandBodyIndex = ";
  write_nexus_value(os, isbx, QV_UNKNOWN_INT_VALUE);
  os << ", NetToGross = ";
  write_nexus_value(os, sand, QV_UNKNOWN_REAL_VALUE);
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
