#include "WellUnitCollection.hpp"

#include <algorithm>
#include <cmath>
#include <sstream>

#include "QvConstants.hpp"
#include "RawIO.hpp"

namespace {

// Bricks reserved ahead when reading a column (about 100 kB).
constexpr std::int32_t reserved_bricks = 1 << 12;

}  // namespace

WellUnitCollection::WellUnitCollection(double z) : VCollection(z) {}

WellUnitCollection& WellUnitCollection::operator=(WellUnitCollection const& other)
{
  if (this == &other) return *this;
  VCollection::operator=(other);
  _bricks = other._bricks;
  return *this;
}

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
  std::ostringstream text;
  const auto refuse = [&]() {
    message = "Well record: " + text.str();
    is.setstate(std::ios::failbit);
    return false;
  };

  std::int32_t k = 0;
  if (!read_raw(is, _zref_geo) || !read_raw(is, _zbot) || !read_raw(is, _ztop) ||
      !read_raw(is, k)) {
    text << "cut short in its column elevations";
    return refuse();
  }
  if (!(std::isfinite(_zref_geo) && std::isfinite(_zbot) && std::isfinite(_ztop))) {
    text << "column elevations not finite";
    return refuse();
  }
  if (!(_ztop >= _zbot)) {
    text << "top " << _ztop << " below bottom " << _zbot;
    return refuse();
  }
  std::int64_t left = 0;
  const std::int64_t bytes = std::int64_t{k} * WellUnit::record_bytes;
  if (k < 0) text << "negative count " << k << " of bricks";
  else if (k > max_record_bricks) text << k << " bricks beyond the limit of " << max_record_bricks;
  else if (!stream_holds(is, bytes, left))
    text << k << " bricks need " << bytes << " bytes, only " << left << " left";
  if (!text.str().empty()) return refuse();

  // Room ahead for at most reserved_bricks; longer columns grow as their bricks arrive, so that a
  // stream that cannot tell its length never sizes the column from the count alone.
  _bricks.reserve(static_cast<std::size_t>(std::min(k, reserved_bricks)));
  for (std::int32_t i = 0; i < k; ++i) {
    WellUnit brick;
    if (!brick.binary_input(is)) {
      text << "cut short in its bricks";
      return refuse();
    }
    if (brick.facies().family() > FACIES_MAX_ID) {
      text << "brick #" << i << " facies id " << int(brick.facies().family()) << " above "
           << FACIES_MAX_ID;
      return refuse();
    }
    if (!(brick.thickness() >= 0 && std::isfinite(brick.thickness()))) {
      text << "brick #" << i << " thickness " << brick.thickness() << " is not a thickness";
      return refuse();
    }
    _bricks.push_back(brick);
  }
  return true;
}
