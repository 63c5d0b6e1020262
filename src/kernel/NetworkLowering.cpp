// Network: lowering the channel to new dimensions, and tectonics.
//
// Notation:
//   hmax, w    the new maximum depth and width of the channel (m);
//   n          iterations of tectonic deformation; a pillar moves by n·rate (m).
#include "Channel.hpp"
#include "Network.hpp"
#include "TraceMessage.hpp"

void Network::move_channel_down(double hmax, double width, double wavelength, double slope,
                                double factor)
{
  trace_message(_tracer, TL_INFO, "move_channel_down");
  if (_domain == nullptr || _ch == nullptr) return;
  _ch->move_channel_down(_domain, _mb, hmax, width, factor);
  init_geometry(hmax, width, wavelength, slope);
  compute_pseudo_topo();
  channel_points_moved();
}

void Network::apply_tecto(unsigned n)
{
  if (_domain != nullptr) _domain->apply_tecto(n);
  compute_pseudo_topo();
  if (_ch == nullptr) return;
  _ch->apply_tecto(_domain, n);
  channel_points_moved();
}
