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

bool Simulator::saveCenterlineDisc(std::string const&, double) const
{
  not_supported("Simulator::saveCenterlineDisc");
  return false;
}

bool Simulator::getCenterline(Centerline&) const
{
  not_supported("Simulator::getCenterline");
  return false;
}

bool Simulator::abandonChannel()
{
  not_supported("Simulator::abandonChannel");
  return false;
}

bool Simulator::replaceTopoFromFile(std::string const&, SurfMode, FillingFacies, bool)
{
  not_supported("Simulator::replaceTopoFromFile");
  return false;
}

bool Simulator::replaceTopo(Topo const&, SurfMode, FillingFacies, bool)
{
  not_supported("Simulator::replaceTopo");
  return false;
}

bool Simulator::replaceTopoFromCst(double, SurfMode, FillingFacies, bool)
{
  not_supported("Simulator::replaceTopoFromCst");
  return false;
}

bool Simulator::replaceFacies(FillingFacies, bool)
{
  not_supported("Simulator::replaceFacies");
  return false;
}

bool Simulator::eraseFacies(double, bool)
{
  not_supported("Simulator::eraseFacies");
  return false;
}

bool Simulator::eraseFaciesFake(double)
{
  not_supported("Simulator::eraseFaciesFake");
  return false;
}

bool Simulator::saveTopo(std::string const&, GridFileFormat, std::string const&, bool,
                         unsigned int) const
{
  not_supported("Simulator::saveTopo");
  return false;
}

bool Simulator::getTopo(Topo&, bool, unsigned int) const
{
  not_supported("Simulator::getTopo");
  return false;
}

bool Simulator::saveExtraTopo(std::string const&, int, bool) const
{
  not_supported("Simulator::saveExtraTopo");
  return false;
}

bool Simulator::loadEMapFromFile(std::string const&, bool)
{
  not_supported("Simulator::loadEMapFromFile");
  return false;
}

bool Simulator::loadEMap(EMap const&, bool)
{
  not_supported("Simulator::loadEMap");
  return false;
}

bool Simulator::loadEMapFromCst(double)
{
  not_supported("Simulator::loadEMapFromCst");
  return false;
}

bool Simulator::saveEMap(std::string const&, GridFileFormat, std::string const&) const
{
  not_supported("Simulator::saveEMap");
  return false;
}

bool Simulator::getEMap(EMap&) const
{
  not_supported("Simulator::getEMap");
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

bool Simulator::loadUpperLimitFromFile(std::string const&, ZulType)
{
  not_supported("Simulator::loadUpperLimitFromFile");
  return false;
}

bool Simulator::loadUpperLimit(Topo const&, ZulType)
{
  not_supported("Simulator::loadUpperLimit");
  return false;
}

bool Simulator::loadUpperLimitFromCst(double, ZulType)
{
  not_supported("Simulator::loadUpperLimitFromCst");
  return false;
}

bool Simulator::getUpperLimit(Topo&)
{
  not_supported("Simulator::getUpperLimit");
  return false;
}

bool Simulator::resetUpperLimit()
{
  not_supported("Simulator::resetUpperLimit");
  return false;
}

bool Simulator::loadTectoMapFromFile(std::string const&)
{
  not_supported("Simulator::loadTectoMapFromFile");
  return false;
}

bool Simulator::loadTectoMap(TectoMap const&)
{
  not_supported("Simulator::loadTectoMap");
  return false;
}

bool Simulator::resetTectoMap()
{
  not_supported("Simulator::resetTectoMap");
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
