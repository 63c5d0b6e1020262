#include "WellUnitCollection.hpp"

#include <algorithm>
#include <cmath>

#include "ColumnRecord.hpp"
#include "QvConstants.hpp"
#include "RawIO.hpp"

namespace {

// The column record: its words, the brick bound measured for every count, and bricks reserved
// ahead (about 100 kB), so that a stream that cannot tell its length never sizes the column from
// the count alone.
const ColumnRecordRules column_rules = {
    "Well record: ", "column elevations", "bricks", true,
    WellUnitCollection::max_record_bricks, 0, 1 << 12};

}  // namespace

WellUnitCollection::WellUnitCollection(double z) : VCollection(z) {}

double WellUnitCollection::brick_bottom(std::size_t k) const
{
  double z = _zbot;
  const std::size_t n = std::min(k, _bricks.size());
  for (std::size_t i = 0; i < n; ++i) z += _bricks[i].thickness();
  return z;
}

std::ostream& WellUnitCollection::binary_output(std::ostream& os) const
{
  write_raw(os, _zref_geo);
  write_raw(os, _zbot);
  write_raw(os, _ztop);
  write_raw(os, static_cast<std::int32_t>(_bricks.size()));
  for (WellUnit const& brick : _bricks) brick.binary_output(os);
  return os;
}

bool WellUnitCollection::binary_input(std::istream& is, std::string& message)
{
  message.clear();
  const auto sound = [&](WellUnit const& brick, std::int32_t i) {
    if (brick.facies().family() > FACIES_MAX_ID)
      return refuse_record(is, message, column_rules.prefix, "brick #", i, " facies id ",
                           int(brick.facies().family()), " above ", FACIES_MAX_ID);
    if (!(brick.thickness() >= 0 && std::isfinite(brick.thickness())))
      return refuse_record(is, message, column_rules.prefix, "brick #", i, " thickness ",
                           brick.thickness(), " is not a thickness");
    return true;
  };
  return read_column_record(is, message, column_rules, *this, _bricks, sound);
}
