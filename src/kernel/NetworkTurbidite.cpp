// Network: the turbidite channel fill. The channel stays in place and fills with Channel Fill up
// to its maximum depth while a copy of it, the fill channel, migrates on without depositing; at
// the end of the fill the channel takes the course the copy reached.
//
// Notation:
//   hmax   the channel's maximum depth, channel_max_depth() (m);
//   F      _filled_thickness, the fill laid since the fill channel was made (m);
//   dz     the most one step fills (m); d the step laid, min(dz, hmax − F);
//   n      years the fill channel migrates per step; dt = n·31557600 s.
#include "Channel.hpp"
#include "Network.hpp"
#include "QvConstants.hpp"

void Network::make_channel_fill(unsigned n, double dz)
{
  if (_domain == nullptr || _ch == nullptr) return;
  _not_filling = false;
  if (_fill_channel == nullptr) {
    _fill_channel = new Channel(_calc, *_ch, true);
    _filled_thickness = 0;
  }

  // d = min(dz, hmax − F) while the channel is not full; each node rises once, by at most d.
  const double hmax = channel_max_depth();
  if (hmax > _filled_thickness && dz > 0) {
    const double d = _filled_thickness + dz > hmax ? hmax - _filled_thickness : dz;
    _ch->make_channel_fill(_domain, _mb, _iteration, d);
    _filled_thickness += d;
  }

  // The copy moves on, full or not. The time step is a real product: n·31557600 in 32 bits
  // wraps from n = 137.
  if (_fill_channel->sinuo_occurs(_iteration, _domain))
    _fill_channel->update_flow_sinuosity(_domain);
  const double dt = static_cast<double>(n) * static_cast<double>(QV_YEAR_SECONDS);
  _fill_channel->migrate(*_domain, dt);
  check_intersections(_fill_channel, true);
  _fill_channel->compute_velocity_perturbation();
}

void Network::end_channel_fill()
{
  if (_domain == nullptr || _ch == nullptr) return;
  _not_filling = true;
  if (_fill_channel == nullptr) return;
  _ch->set_new_path(_fill_channel->first_point());
  delete _fill_channel;
  _fill_channel = nullptr;
  channel_points_created();
}
