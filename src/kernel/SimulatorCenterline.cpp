// Input replacement of the channel: the centerline given by a file, in memory or through one
// point, read back or saved, rasterised, the erodibility map built along it, and the channel
// given up. The shape these operations share is in SimulatorInputs.cpp.
//
// Centerlines handed in and out are geographic (x, y, z in m); the network converts them to and
// from the domain's relative frame.
#include "Simulator.hpp"

#include "AddPlug.hpp"
#include "CenterlineDisc.hpp"
#include "Channel.hpp"
#include "Domain.hpp"
#include "Network.hpp"
#include "TraceMessage.hpp"
#include "Tracer.hpp"

bool Simulator::abandonChannel()
{
  return replace_input("abandonChannel", [&] {
    // Without a channel there is nothing to give up, and nothing to say.
    if (_network->channel() == nullptr) return false;
    _network->clear_channel(AddPlug());
    return true;
  });
}

bool Simulator::saveCenterlineDisc(std::string const& file, double scale) const
{
  return inspect_input([&] {
    CenterlineDisc disc;
    Channel const* channel = _network->channel();
    // Nothing to write is a failure: the caller learns that no file was made.
    if (channel == nullptr || !_domain->get_cl_disc(disc, channel, scale)) {
      trace_message(_tracer.get(), TL_WARNING, "Cannot retrieve discrete centerline");
      return false;
    }
    return write_grid(disc, "CenterlineDisc", file, GFF_T2Q, "+Y +X +Z",
                      "Cannot write discrete centerline into file ");
  });
}
