// Input replacement of the channel: the centerline given by a file, in memory or through one
// point, read back or saved, rasterised, the erodibility map built along it, and the channel
// given up. The shape these operations share is in SimulatorInputs.cpp.
//
// Centerlines handed in and out are geographic (x, y, z in m); the network converts them to and
// from the domain's relative frame.
#include "Simulator.hpp"


#include "AddPlug.hpp"
#include "Centerline.hpp"
#include "CenterlineDisc.hpp"
#include "Channel.hpp"
#include "Domain.hpp"
#include "EMap.hpp"
#include "Network.hpp"
#include "RecordLimit.hpp"
#include "TraceMessage.hpp"
#include "Tracer.hpp"

namespace {

// A channel's centerline asked for without a channel: the warning, and false.
bool no_centerline(iTracer const* tracer)
{
  trace_message(tracer, TL_WARNING, "Cannot retrieve centerline");
  return false;
}

}  // namespace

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

bool Simulator::replaceCenterlineFromFile(std::string const& file, bool keep_elevations,
                                          bool increment_age)
{
  return replace_centerline_from_file(file, keep_elevations, increment_age, false);
}

bool Simulator::replace_centerline_from_file(std::string const& file, bool keep_elevations,
                                             bool increment_age, bool restoring)
{
  return replace_input("replaceCenterlineFromFile", [&] {
    action("Load centerline from file");
    Centerline centerline;
    if (!centerline.read(file))
      return refuse("Cannot load centerline from " + file + "\n" + centerline.last_error());
    // A course the new channel cannot take (a limit its set-up meets) is named as a refusal of
    // the file, with its cause, kept as the last message.
    bool loaded = false;
    try {
      loaded = _network->load_centerline(centerline, keep_elevations, restoring);
    } catch (RecordLimit const& limit) {
      fail("Cannot replace centerline from " + file + ":\n" + limit.what());
      return false;
    }
    if (!loaded) return refuse("Cannot replace centerline from " + file);
    count_replacement(increment_age);
    return true;
  }, exception_message, nullptr, Subject("to read ", file));
}

bool Simulator::replaceCenterline(Centerline const& centerline, bool keep_elevations,
                                  bool increment_age)
{
  return replace_input("replaceCenterline", [&] {
    action("Load centerline");
    if (!_network->load_centerline(centerline, keep_elevations))
      return refuse("Cannot replace centerline");
    count_replacement(increment_age);
    return true;
  });
}

bool Simulator::replaceCenterlineFromPoint(Point2D const& point, bool increment_age)
{
  return replace_input("replaceCenterlineFromPoint", [&] {
    action(message_text("Load centerline from point {", point, "}"));
    if (!_network->load_centerline(point)) return refuse("Cannot replace centerline");
    count_replacement(increment_age);
    return true;
  });
}

bool Simulator::saveCenterline(std::string const& file) const
{
  return inspect_input([&] {
    action("Save centerline");
    Centerline centerline;
    if (!_network->get_centerline(centerline)) return no_centerline(_tracer.get());
    return centerline.write(file) ||
           refuse("Cannot write centerline into file " + file + centerline.last_error());
  });
}

bool Simulator::getCenterline(Centerline& centerline) const
{
  return inspect_input([&] { return _network->get_centerline(centerline) || no_centerline(_tracer.get()); });
}

bool Simulator::saveEMapBuiltFromCenterline(std::string const& file, double erod, double fx,
                                            double fy, GridFileFormat format,
                                            std::string const& order) const
{
  return inspect_input([&] {
    action("Save erodibility map built from centerline");
    EMap map;
    if (!_network->get_emap_from_centerline(map, erod, fx, fy))
      return refuse("Cannot retrieve erodibility map from centerline");
    return write_grid(map, "Erodibility", file, format, order,
                      "Cannot save erodibility map into file ");
  });
}

bool Simulator::getEMapBuiltFromCenterline(EMap& map, double erod, double fx, double fy) const
{
  return inspect_input([&] {
    return _network->get_emap_from_centerline(map, erod, fx, fy) ||
           refuse("Cannot retrieve erodibility map from centerline");
  });
}
