#include "WellUnitCollection.hpp"

#include <algorithm>
#include <cmath>

#include "QvConstants.hpp"
#include "RawIO.hpp"

namespace {

// Bricks reserved ahead when reading a column (about 100 kB).
constexpr std::int32_t reserved_bricks = 1 << 12;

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

bool WellUnitCollection::binary_input(std::istream& is)
{
  std::string ignored;
  return binary_input(is, ignored);
}

bool WellUnitCollection::binary_input(std::istream& is, std::string& message)
{
  message.clear();
  _bricks.clear();
  const char* const prefix = "Well record: ";
  auto refuse = [&](auto const&... parts) { return refuse_record(is, message, prefix, parts...); };

  std::int32_t k = 0;
  if (!read_raw(is, _zref_geo) || !read_raw(is, _zbot) || !read_raw(is, _ztop) ||
      !read_raw(is, k))
    return refuse("cut short in its column elevations");
  if (!(std::isfinite(_zref_geo) && std::isfinite(_zbot) && std::isfinite(_ztop)))
    return refuse("column elevations not finite");
  if (!(_ztop >= _zbot)) return refuse("top ", _ztop, " below bottom ", _zbot);
  if (!record_count_ok(is, message, prefix, k, max_record_bricks, WellUnit::record_bytes, "bricks"))
    return false;

  // Room ahead for at most reserved_bricks; longer columns grow as their bricks arrive, so that a
  // stream that cannot tell its length never sizes the column from the count alone.
  _bricks.reserve(static_cast<std::size_t>(std::min(k, reserved_bricks)));
  for (std::int32_t i = 0; i < k; ++i) {
    WellUnit brick;
    if (!brick.binary_input(is)) return refuse("cut short in its bricks");
    if (brick.facies().family() > FACIES_MAX_ID)
      return refuse("brick #", i, " facies id ", int(brick.facies().family()), " above ",
                    FACIES_MAX_ID);
    if (!(brick.thickness() >= 0 && std::isfinite(brick.thickness())))
      return refuse("brick #", i, " thickness ", brick.thickness(), " is not a thickness");
    _bricks.push_back(brick);
  }
  return true;
}
