// The binary record of a well and its child wells (the well's file in a saved simulation).
//
// Layout (host byte order, no padding): n = 1 + number of children (signed 32-bit), then n
// records. A record: L (signed 32-bit) and the L bytes of the name; the domain-frame location
// (x, y), the geographic location (x, y), the active level, botab and zdom (64-bit reals, m); the
// wet flag (one byte); the column of bricks (WellUnitCollection). 89 + L + 13k bytes for k bricks.
#include <cmath>
#include <cstdint>
#include <sstream>
#include <string>

#include "RawIO.hpp"
#include "Well.hpp"

std::ostream& Well::binary_output(std::ostream& os) const
{
  write_raw(os, static_cast<std::int32_t>(1 + _children.size()));
  binary_output_well(os);
  for (std::unique_ptr<Well> const& child : _children) child->binary_output_well(os);
  return os;
}

std::ostream& Well::binary_output_well(std::ostream& os) const
{
  write_raw(os, static_cast<std::int32_t>(_name.size()));
  os.write(_name.data(), static_cast<std::streamsize>(_name.size()));
  write_raw(os, _pos_rel.get_abscissa());
  write_raw(os, _pos_rel.get_ordinate());
  write_raw(os, _pos_geo.get_abscissa());
  write_raw(os, _pos_geo.get_ordinate());
  write_raw(os, _al);
  write_raw(os, _botab);
  write_raw(os, _zdom);
  write_raw(os, static_cast<unsigned char>(_wet ? 1 : 0));
  WellUnitCollection::binary_output(os);
  return os;
}

bool Well::binary_input(std::istream& is, std::string& message)
{
  message.clear();
  _children.clear();
  const char* const prefix = "Well file: ";
  std::int32_t n = 0;
  if (!read_raw(is, n))
    return refuse_record(is, message, prefix, "cut short in its count of wells");

  // Every record holds at least its fixed part and one brick: a count the stream cannot hold is
  // refused before anything is made from it.
  const std::int64_t least = std::int64_t{n} * (record_fixed_bytes + WellUnit::record_bytes);
  std::int64_t left = 0;
  if (n < 1) return refuse_record(is, message, prefix, "count ", n, " of wells below 1");
  if (n > max_record_wells)
    return refuse_record(is, message, prefix, n, " wells beyond the limit of ", max_record_wells);
  if (!stream_holds(is, least, left))
    return refuse_record(is, message, prefix, n, " wells need at least ", least, " bytes, only ",
                         left, " left");

  // Every failure from here on is told: the reason follows the well's name on a continuation line.
  const auto failed = [&](std::string const& reason) {
    trace_error(_tracer, "Binary well file format not correct for well " + _name, reason);
    return refuse_record(is, message, reason);
  };
  std::string reason;
  if (!binary_input_well(is, reason)) return failed(reason);
  for (std::int32_t k = 1; k < n; ++k) {
    if (is.peek() == std::char_traits<char>::eof()) {
      std::ostringstream text;
      text << prefix << "announces " << n - 1 << " child wells, holds only " << k - 1;
      return failed(text.str());
    }
    auto child = std::make_unique<Well>(_params, _tracer, this);
    if (!child->binary_input_well(is, reason)) return failed(reason);
    _children.push_back(std::move(child));
  }
  return true;
}

bool Well::binary_input_well(std::istream& is, std::string& message)
{
  message.clear();
  auto refuse = [&](auto const&... parts) {
    return refuse_record(is, message, "Well record: ", parts...);
  };

  // The name: L bytes, up to the first zero byte.
  std::int32_t length = 0;
  std::int64_t left = 0;
  if (!read_raw(is, length)) return refuse("cut short in its name length");
  if (length < 0) return refuse("negative name length ", length);
  if (length > max_record_name)
    return refuse("name length ", length, " beyond the limit of ", max_record_name);
  if (!stream_holds(is, length, left))
    return refuse("name of ", length, " bytes, only ", left, " left");
  std::string bytes(static_cast<std::size_t>(length), '\0');
  if (!is.read(&bytes[0], length)) return refuse("cut short in its name");
  const std::string name = bytes.substr(0, bytes.find('\0'));
  const std::string problem = file_name_problem(name);
  if (!problem.empty()) return refuse(problem);
  _name = name;

  // The honouring state.
  double rel_x = 0, rel_y = 0, geo_x = 0, geo_y = 0;
  unsigned char wet = 0;
  if (!read_raw(is, rel_x) || !read_raw(is, rel_y) || !read_raw(is, geo_x) ||
      !read_raw(is, geo_y) || !read_raw(is, _al) || !read_raw(is, _botab) ||
      !read_raw(is, _zdom) || !read_raw(is, wet))
    return refuse("cut short in the state of well ", _name);
  if (!(std::isfinite(rel_x) && std::isfinite(rel_y) && std::isfinite(geo_x) &&
        std::isfinite(geo_y) && std::isfinite(_al) && std::isfinite(_botab) &&
        std::isfinite(_zdom)))
    return refuse("state of well ", _name, " not finite");
  if (wet > 1) return refuse("wet flag ", int(wet), " of well ", _name, " is neither 0 nor 1");
  _pos_rel.reset(rel_x, rel_y);
  _pos_geo.reset(geo_x, geo_y);
  _wet = wet == 1;

  // The column, then the active brick found again from its bottom.
  if (!WellUnitCollection::binary_input(is, message)) return false;
  if (_bricks.empty()) return refuse("well ", _name, " has no bricks");
  std::size_t k = 0;
  double bottom = _zbot;
  if (!find_active_brick(k, bottom))
    return refuse("active brick bottom ", _botab, " of well ", _name,
                  " is no brick bottom nor the top ", bottom, " of the last brick");
  _ab = k;
  _topab = completely_honored() ? bottom : bottom + _bricks[_ab].thickness();
  if (completely_honored()) {
    trace_cond("Loading well ", _name, " al : ", _al, " / ab #", _ab, " [", _botab, ",", _topab,
               "]", " :");
    return true;
  }
  trace_cond("Loading well ", _name, " al : ", _al, " / ab #", _ab, " [", _botab, ",", _topab,
             "]", " :", Brief{_bricks[_ab].facies()});
  if (_al < _botab || _al > _topab) {
    std::ostringstream text;
    text << "Well " << _name << ": well::binary_input_well(): active level " << _al
         << " out of active brick [" << _botab << "," << _topab << "]";
    trace_message(_tracer, TL_ERROR, text.str());
    return refuse_record(is, message, text.str());
  }
  return true;
}

bool Well::find_active_brick(std::size_t& k, double& bottom) const
{
  // Walk up from the bottom brick: the first bottom within QV_EPSILON of botab, else the top of
  // the last brick (k = number of bricks, completely honoured).
  k = 0;
  bottom = _zbot;
  while (k < _bricks.size() && std::fabs(_botab - bottom) > QV_EPSILON) {
    bottom += _bricks[k].thickness();
    ++k;
  }
  return k < _bricks.size() || !(std::fabs(_botab - bottom) > QV_EPSILON);
}
