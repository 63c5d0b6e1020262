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
