// The simulation block: every pillar's binary record in grid order (i fastest, then j), nothing
// else.
//
// Reading is all or nothing. A block of another grid, a damaged file or a stop of the host must
// not leave a domain half made of the block: the records are first read and checked, one after
// the other, into a single scratch pillar (its storage reused from record to record), and the
// stream must end with the last record. Only a block that passes is read a second time, from its
// start, into the pillars themselves; the check costs one more pass over the bytes, no memory
// beyond one pillar. Both passes are one walk (walk_block), given the scratch pillar or the
// pillars: a directory load checks simu.dat with it before it rebuilds anything, then fills the
// new domain with it (binary_input_checked), two passes in all.
#include "Domain.hpp"

#include <cstdint>
#include <istream>
#include <ostream>
#include <sstream>
#include <utility>
#include <vector>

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

Domain::BlockWalk Domain::walk_block(std::istream& is, int nx, int ny,
                                     std::function<DepositionSet&(int, int)> const& into,
                                     BlockRecordCheck const& check,
                                     std::function<bool()> const& go_on)
{
  BlockWalk walk;
  std::string message;
  for (int j = 0; j < ny; ++j) {
    for (int i = 0; i < nx; ++i) {
      // At the end of the stream before a record: a block of fewer records (the reader then
      // says "cut short in its header").
      walk.ended = is.peek() == std::char_traits<char>::eof();
      DepositionSet& pillar = into(i, j);
      if (!pillar.binary_input(is, message)) {
        std::ostringstream text;
        text << "pillar (" << i << ", " << j << "): " << message;
        walk.problem = text.str();
        return walk;
      }
      if (check) walk.problem = check(pillar, i, j);
      if (!walk.problem.empty()) return walk;
      ++walk.records;
      if (pillar.age() > walk.newest) walk.newest = pillar.age();
    }
    if (go_on && !go_on()) {
      walk.stopped = true;
      return walk;
    }
  }
  stream_holds(is, 0, walk.bytes_left);
  if (walk.bytes_left < 0) {
    walk.problem = "the stream cannot go back to the start of the block";
  } else if (walk.bytes_left > 0) {
    std::ostringstream text;
    text << walk.bytes_left << " bytes left after the last of the " << walk.records
         << " pillar records (a block of another grid)";
    walk.problem = text.str();
  }
  return walk;
}

std::string Domain::record_beyond_any_run(DepositionSet const& pillar, int i, int j)
{
  std::ostringstream text;
  auto of_pillar = [&]() -> std::ostringstream& {
    text << " of pillar (" << i << ", " << j << ")";
    return text;
  };
  const std::pair<char const*, double> coordinates[] = {
      {"reference elevation ", pillar._zref_geo},
      {"bottom elevation ", pillar._zbot},
      {"top elevation ", pillar._ztop},
      {"pseudo-topography ", pillar.pseudo_topo()},
      {"water depth ", pillar.water_depth()}};
  for (auto const& [what, value] : coordinates) {
    if (!(value >= -max_coordinate && value <= max_coordinate)) {
      text << what << value << " m";
      of_pillar() << " beyond ±" << max_coordinate << " m";
      return text.str();
    }
  }
  std::vector<double> const& profile = pillar.erodibility_profile();
  for (std::size_t k = 0; k < profile.size(); ++k) {
    if (!(profile[k] >= 0 && profile[k] <= MAX_EROD_COEF)) {
      text << "erodibility " << profile[k] << " of slice " << k;
      of_pillar() << " outside [0, " << MAX_EROD_COEF << "]";
      return text.str();
    }
  }
  // The deltas sum to the age less the base age; below 2^32 (at most max_record_units units of
  // 255 iterations each), so that the unsigned difference is exact and exceeds the age exactly
  // when the deltas do.
  const unsigned age = pillar.age();
  const unsigned deltas = age - pillar.base_age();
  if (deltas > age) {
    text << "age deltas";
    of_pillar() << " summing to " << deltas << " above its age " << age;
    return text.str();
  }
  return "";
}

bool Domain::binary_input(std::istream& is)
{
  auto refuse = [this](std::string const& problem) {
    trace_parts(_tracer, TL_ERROR, "Simulation block: ", problem);
    return false;
  };

  const std::istream::pos_type start = is.tellg();
  if (start == std::istream::pos_type(-1))
    return refuse("the stream cannot go back to the start of the block");

  // Pass 1: every record into the scratch pillar; one progress step per row.
  DepositionSet scratch;
  const BlockWalk checked = walk_block(
      is, _nx, _ny, [&scratch](int, int) -> DepositionSet& { return scratch; }, nullptr,
      [this] { return go_on(); });
  if (checked.stopped) return false;
  if (!checked.problem.empty()) return refuse(checked.problem);

  // Pass 2: the same records into the pillars.
  is.clear();
  is.seekg(start);
  const BlockWalk filled = walk_block(
      is, _nx, _ny, [this](int i, int j) -> DepositionSet& { return getObject(i, j); }, nullptr,
      nullptr);
  count_units();
  if (!filled.problem.empty()) return refuse(filled.problem);
  settle_read_block();
  return true;
}

bool Domain::binary_input_checked(std::istream& is, BlockRecordCheck const& check)
{
  const BlockWalk filled = walk_block(
      is, _nx, _ny, [this](int i, int j) -> DepositionSet& { return getObject(i, j); }, check,
      [this] { return go_on(); });
  count_units();
  if (filled.stopped) return false;
  if (!filled.problem.empty()) {
    trace_parts(_tracer, TL_ERROR, "Simulation block: ", filled.problem);
    return false;
  }
  settle_read_block();
  return true;
}

void Domain::settle_read_block()
{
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
}
