// The simulation block: every pillar's binary record in grid order (i fastest, then j), nothing
// else.
//
// Reading is all or nothing. A block of another grid, a damaged file or a stop of the host must
// not leave a domain half made of the block: the records are first read and checked, one after
// the other, into a single scratch pillar (its storage reused from record to record), and the
// stream must end with the last record. Only a block that passes is read a second time, from its
// start, into the pillars themselves; the check costs one more pass over the bytes, no memory
// beyond one pillar.
#include "Domain.hpp"

#include <cstdint>
#include <istream>
#include <ostream>

#include "RawIO.hpp"
#include "TraceMessage.hpp"
#include "Well.hpp"

std::ostream& Domain::binary_output(std::ostream& os) const
{
  for (int j = 0; j < _ny && os; ++j) {
    for (int i = 0; i < _nx && os; ++i) getObject(i, j).binary_output(os);
    if (!go_on()) {
      // A stop leaves a block short of records: the stream says so to whoever checks it.
      os.setstate(std::ios::failbit);
      break;
    }
  }
  return os;
}

bool Domain::binary_input(std::istream& is)
{
  auto refuse = [this](auto const&... parts) {
    trace_parts(_tracer, TL_ERROR, "Simulation block: ", parts...);
    return false;
  };

  const std::istream::pos_type start = is.tellg();
  if (start == std::istream::pos_type(-1))
    return refuse("the stream cannot go back to the start of the block");

  // Pass 1: every record into the scratch pillar; one progress step per row.
  DepositionSet scratch;
  std::string message;
  for (int j = 0; j < _ny; ++j) {
    for (int i = 0; i < _nx; ++i)
      if (!scratch.binary_input(is, message))
        return refuse("pillar (", i, ", ", j, "): ", message);
    if (!go_on()) return false;
  }
  std::int64_t left = 0;
  stream_holds(is, 0, left);
  if (left < 0) return refuse("the stream cannot go back to the start of the block");
  if (left > 0) {
    const std::int64_t records = static_cast<std::int64_t>(_nx) * _ny;
    return refuse(left, " bytes left after the last of the ", records,
                  " pillar records (a block of another grid)");
  }

  // Pass 2: the same records into the pillars.
  is.clear();
  is.seekg(start);
  for (int j = 0; j < _ny; ++j)
    for (int i = 0; i < _nx; ++i)
      if (!getObject(i, j).binary_input(is, message))
        return refuse("pillar (", i, ", ", j, "): ", message);

  compute_border_zmin();
  compute_border_zmax();
  // The records set the water depths behind the wells' backs: each attached well takes its
  // pillar's wet flag again, as attaching it gave it.
  for (int j = 0; j < _ny; ++j) {
    for (int i = 0; i < _nx; ++i) {
      DepositionSet& pillar = getObject(i, j);
      if (pillar.well() != nullptr) pillar.water_depth(pillar.water_depth());
    }
  }
  return true;
}
