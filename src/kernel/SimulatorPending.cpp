// Interim bodies of the simulator operations whose topics are still to be built. Each traces
// the error "Simulator::<operation> is not supported yet" and returns the failure value of its
// type (false, STE_UNKNOWN_ERROR, an empty record or core, 0, or -1 where the operation's "not
// ready" answer is -1). Each operation leaves this file for its topic file when it is built.
#include "Simulator.hpp"

// --- Persistence --------------------------------------------------------------------------------

bool Simulator::loadWell(std::string const&)
{
  not_supported("Simulator::loadWell");
  return false;
}

bool Simulator::saveWell(std::string const&, std::string const&) const
{
  not_supported("Simulator::saveWell");
  return false;
}

bool Simulator::loadDomain(std::string const&)
{
  not_supported("Simulator::loadDomain");
  return false;
}

bool Simulator::saveDomain(std::string const&) const
{
  not_supported("Simulator::saveDomain");
  return false;
}

bool Simulator::loadWells(std::string const&)
{
  not_supported("Simulator::loadWells");
  return false;
}

bool Simulator::saveWells(std::string const&) const
{
  not_supported("Simulator::saveWells");
  return false;
}

bool Simulator::loadParams(std::string const&)
{
  not_supported("Simulator::loadParams");
  return false;
}

bool Simulator::saveParams(std::string const&) const
{
  not_supported("Simulator::saveParams");
  return false;
}

bool Simulator::loadDynamicParams(std::string const&)
{
  not_supported("Simulator::loadDynamicParams");
  return false;
}

bool Simulator::saveDynamicParams(std::string const&) const
{
  not_supported("Simulator::saveDynamicParams");
  return false;
}

bool Simulator::load(std::string const&)
{
  not_supported("Simulator::load");
  return false;
}

bool Simulator::save(std::string const&) const
{
  not_supported("Simulator::save");
  return false;
}
