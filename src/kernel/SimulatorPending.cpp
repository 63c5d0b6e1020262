// Interim bodies of the simulator operations whose topics are still to be built. Each traces
// the error "Simulator::<operation> is not supported yet" and returns the failure value of its
// type (false, STE_UNKNOWN_ERROR, an empty record or core, 0, or -1 where the operation's "not
// ready" answer is -1). Each operation leaves this file for its topic file when it is built.
#include "Simulator.hpp"

#include "Core.hpp"

// --- Statistics and read-outs -------------------------------------------------------------------

double Simulator::getForecastSand() const
{
  not_supported("Simulator::getForecastSand");
  return 0;
}

double Simulator::getForecastAggradationRate() const
{
  not_supported("Simulator::getForecastAggradationRate");
  return 0;
}

double Simulator::getForecastMigrationRate() const
{
  not_supported("Simulator::getForecastMigrationRate");
  return 0;
}

double Simulator::getForecastMeanVelocityPerturbation() const
{
  not_supported("Simulator::getForecastMeanVelocityPerturbation");
  return 0;
}

double Simulator::getPBProportion() const
{
  not_supported("Simulator::getPBProportion");
  return 0;
}

double Simulator::getSandProportion() const
{
  not_supported("Simulator::getSandProportion");
  return 0;
}

double Simulator::getAggradationRate() const
{
  not_supported("Simulator::getAggradationRate");
  return 0;
}

double Simulator::getMigrationRate() const
{
  not_supported("Simulator::getMigrationRate");
  return 0;
}

double Simulator::getMeanVelocityPerturbation() const
{
  not_supported("Simulator::getMeanVelocityPerturbation");
  return 0;
}

double Simulator::getSinuosity() const
{
  not_supported("Simulator::getSinuosity");
  return -1;
}

double Simulator::getTortuosity() const
{
  not_supported("Simulator::getTortuosity");
  return -1;
}

double Simulator::getWavelength() const
{
  not_supported("Simulator::getWavelength");
  return -1;
}

double Simulator::getSandBodyExtension() const
{
  not_supported("Simulator::getSandBodyExtension");
  return -1;
}

int Simulator::getIsbx() const
{
  not_supported("Simulator::getIsbx");
  return -1;
}

int Simulator::getMeanIsbx() const
{
  not_supported("Simulator::getMeanIsbx");
  return -1;
}

int Simulator::getNbCutoff() const
{
  not_supported("Simulator::getNbCutoff");
  return 0;
}

int Simulator::getMeanNbCutoff() const
{
  not_supported("Simulator::getMeanNbCutoff");
  return 0;
}

InferenceStats Simulator::getInferenceStats() const
{
  not_supported("Simulator::getInferenceStats");
  return InferenceStats();
}

TauCutStats Simulator::getTauCutStats() const
{
  not_supported("Simulator::getTauCutStats");
  return TauCutStats();
}

bool Simulator::getVCollections(CoreList&, int, int, int, int, double, double) const
{
  not_supported("Simulator::getVCollections");
  return false;
}

bool Simulator::saveHistogram(std::string const&, double, int) const
{
  not_supported("Simulator::saveHistogram");
  return false;
}

bool Simulator::savePointsSet(std::string const&, unsigned int) const
{
  not_supported("Simulator::savePointsSet");
  return false;
}

// --- Wells --------------------------------------------------------------------------------------

bool Simulator::addWellFromFile(std::string const&, std::string const&)
{
  not_supported("Simulator::addWellFromFile");
  return false;
}

bool Simulator::addWell(std::string const&, Core const&)
{
  not_supported("Simulator::addWell");
  return false;
}

bool Simulator::deleteWell(std::string const&)
{
  not_supported("Simulator::deleteWell");
  return false;
}

bool Simulator::getWell(int, int, Core&, double, double) const
{
  not_supported("Simulator::getWell");
  return false;
}

Core Simulator::getWellAt(double, double, double, double) const
{
  not_supported("Simulator::getWellAt");
  return Core();
}

bool Simulator::setUserClassList(UserClassList const&)
{
  not_supported("Simulator::setUserClassList");
  return false;
}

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
