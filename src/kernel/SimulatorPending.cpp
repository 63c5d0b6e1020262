// Interim bodies of the simulator operations whose topics are still to be built. Each traces
// the error "Simulator::<operation> is not supported yet" and returns the failure value of its
// type (false, STE_UNKNOWN_ERROR, an empty record or core, 0, or -1 where the operation's "not
// ready" answer is -1). Each operation leaves this file for its topic file when it is built.
#include "Simulator.hpp"

// --- Input replacement --------------------------------------------------------------------------

bool Simulator::replaceCenterlineFromFile(std::string const&, bool, bool)
{
  not_supported("Simulator::replaceCenterlineFromFile");
  return false;
}

bool Simulator::replaceCenterline(Centerline const&, bool, bool)
{
  not_supported("Simulator::replaceCenterline");
  return false;
}

bool Simulator::replaceCenterlineFromPoint(Point2D const&, bool)
{
  not_supported("Simulator::replaceCenterlineFromPoint");
  return false;
}

bool Simulator::saveCenterline(std::string const&) const
{
  not_supported("Simulator::saveCenterline");
  return false;
}

bool Simulator::getCenterline(Centerline&) const
{
  not_supported("Simulator::getCenterline");
  return false;
}

bool Simulator::saveEMapBuiltFromCenterline(std::string const&, double, double, double,
                                            GridFileFormat, std::string const&) const
{
  not_supported("Simulator::saveEMapBuiltFromCenterline");
  return false;
}

bool Simulator::getEMapBuiltFromCenterline(EMap&, double, double, double) const
{
  not_supported("Simulator::getEMapBuiltFromCenterline");
  return false;
}

// --- Sequences and the iteration loop -----------------------------------------------------------

void Simulator::setAge(unsigned int)
{
  not_supported("Simulator::setAge");
}

int Simulator::launch(unsigned int)
{
  not_supported("Simulator::launch");
  return STE_UNKNOWN_ERROR;
}

int Simulator::run(unsigned int)
{
  not_supported("Simulator::run");
  return STE_UNKNOWN_ERROR;
}

int Simulator::newSequence()
{
  not_supported("Simulator::newSequence");
  return STE_UNKNOWN_ERROR;
}

int Simulator::endSequence()
{
  not_supported("Simulator::endSequence");
  return STE_UNKNOWN_ERROR;
}

int Simulator::launchBatch(std::string const&)
{
  not_supported("Simulator::launchBatch");
  return STE_UNKNOWN_ERROR;
}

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
