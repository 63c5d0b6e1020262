// The facade Tarvo (see Tarvo.hpp): fixes the order of the simulator calls of a Python launch,
// the values passed, and the messages traced when a step fails.
#include "Tarvo.hpp"

#include <cmath>
#include <string>

#include "Interruption.hpp"
#include "MeanderCalculator.hpp"
#include "NexusParams.hpp"
#include "QvConstants.hpp"
#include "TraceMessage.hpp"
#include "iParameters.hpp"
#include "iSimulator.hpp"
#include "iTracer.hpp"

namespace {

// Iterations of a launch bounded by the upper limit alone.
constexpr unsigned int launch_iterations_without_count = 100000;

// Marks a launch in progress for as long as it lives.
class Running {
public:
  explicit Running(bool& flag) : _flag(flag) { _flag = true; }
  ~Running() { _flag = false; }
  Running(Running const&) = delete;
  Running& operator=(Running const&) = delete;

private:
  bool& _flag;
};

}  // namespace

Tarvo::Tarvo(int nx, int ny, double mesh, bool verbose)
  : _simulator(iSimulator::createSimulator())
{
  iParameters* params = _simulator->getParameters();
  params->setParam(KEY_DOMAIN_NX, nx);
  params->setParam(KEY_DOMAIN_NY, ny);
  params->setParam(KEY_DOMAIN_DX, mesh);
  params->setParam(KEY_DOMAIN_DY, mesh);

  iTracer* tracer = _simulator->getTracer();
  if (verbose) {
    // printVersion writes only at TL_DEBUG; setVerbose below brings the level back to TL_INFO.
    tracer->setTraceLevel(TL_DEBUG);
    _simulator->printVersion();
  }
  tracer->setVerbose(verbose);

  // A simulation that cannot be initialised still makes the object: its launches then fail,
  // each with this reason.
  if (_simulator->init(true) != STE_NO_ERROR) {
    _init_failure = _simulator->getLastMessage();
    trace_failure("Error while initializing Tarvo:", _init_failure);
  }
}

Tarvo::~Tarvo() { iSimulator::deleteSimulator(_simulator); }

bool Tarvo::launch(int seed, double hmax, int isbx, double ng, double zul, int niter)
{
  iTracer* tracer = _simulator->getTracer();
  // A launch from the trace output of a launch of the same simulation (a Python write that
  // launches again) would run inside the iteration that traced, and change its parameters.
  if (_running) {
    trace_message(tracer, TL_ERROR,
                  "Tarvo is already running: a launch of the same simulation cannot start inside "
                  "its own run.");
    return false;
  }
  // Python's signal handlers run while the simulation runs; one that raises (Ctrl-C) stops it.
  // The exception is pending again once the watch ends, after the lines traced here.
  Interruption watch(tracer);
  Running running(_running);
  // A zul that is no number is neither "none" (negative) nor an elevation: taken as neither, it
  // ran 100000 iterations without a limit.
  if (std::isnan(zul)) {
    trace_failure("Error while loading upper limit:",
                  "zul nan is not a number: give an elevation (m, geographic), or a negative "
                  "value for none");
    return false;
  }
  if (zul < 0 && niter < 1) {
    trace_message(tracer, TL_ERROR, "You must set zul or niter value.");
    return false;
  }

  NexusParams nexus;
  nexus.hmax = hmax;
  nexus.isbx = isbx;
  nexus.sand = ng;
  nexus.adapt_grid = false;  // the grid stays the one the constructor set
  trace_message(tracer, TL_INFO, "Launching Tarvo with: " + nexus.description());

  iParameters* params = _simulator->getParameters();
  params->setParam(KEY_SIM_SEED, seed);
  if (!MeanderCalculator::apply_nexus(params, tracer, nexus, false)) {
    trace_failure("Error while applying NEXUS:", MeanderCalculator::_msg);
    return false;
  }
  // The nodes take the erodibility the inference derived (EROD_COEF, from the wavelength), as a
  // batch sequence without an erodibility map lays it: migration reads the nodes' erodibility,
  // and the inference's forecasts (the flood period among them) assume it. A simulation that
  // could not be initialised has no nodes, and fails below with its own reason.
  if (_init_failure.empty() &&
      !_simulator->loadEMapFromCst(params->getParamDouble(KEY_EROD_COEF))) {
    trace_failure("Error while loading erodibility map:", refusal());
    return false;
  }
  if (zul >= 0 && !_simulator->loadUpperLimitFromCst(zul, ZUL_NEUTRAL)) {
    trace_failure("Error while loading upper limit:", refusal());
    return false;
  }
  unsigned int const iterations =
      niter >= 1 ? static_cast<unsigned int>(niter) : launch_iterations_without_count;
  const int status = _simulator->launch(iterations);
  if (status == STE_NO_ERROR) return true;
  if (status == STE_STOPPED && watch.stopped())
    trace_failure("Error while running Tarvo:",
                  "the run was stopped at age " + std::to_string(_simulator->getAge()) + " by " +
                      watch.cause());
  else
    trace_failure("Error while running Tarvo:", refusal());
  return false;
}

iDomain* Tarvo::getDomain() const { return _simulator->getDomain(); }

int Tarvo::getAge() const { return static_cast<int>(_simulator->getAge()); }

double Tarvo::getAggradationRate() const { return _simulator->getAggradationRate(); }

double Tarvo::getMigrationRate() const { return _simulator->getMigrationRate(); }

double Tarvo::getMeanVelocityPerturbation() const
{
  return _simulator->getMeanVelocityPerturbation();
}

double Tarvo::getSinuosity() const { return _simulator->getSinuosity(); }

double Tarvo::getTortuosity() const { return _simulator->getTortuosity(); }

double Tarvo::getWavelength() const { return _simulator->getWavelength(); }

double Tarvo::getSandBodyExtension() const { return _simulator->getSandBodyExtension(); }

int Tarvo::getNbCutoff() const { return _simulator->getNbCutoff(); }

void Tarvo::trace_failure(char const* title, std::string const& reason) const
{
  iTracer const* tracer = _simulator->getTracer();
  trace_message(tracer, TL_ERROR, title);
  trace_continuation(tracer, reason);
}

std::string Tarvo::refusal() const
{
  return _init_failure.empty() ? _simulator->getLastMessage() : _init_failure;
}
