// Initialisation and clearing of the simulation objects, and the event clocks and distribution
// generators that the iteration loop asks.
//
// A clock or a generator is rebuilt only when the parameters it comes from changed, so that its
// schedule and its pending normal value carry on across sequences (and across a save and load);
// _processes_dirty forces the five clocks anew after an input replacement.
#include "Simulator.hpp"

#include <cmath>
#include <cstdint>
#include <iomanip>
#include <limits>
#include <sstream>

#include "DistributionGenerator.hpp"
#include "Domain.hpp"
#include "EventKeys.hpp"
#include "Facies.hpp"
#include "MassBalance.hpp"
#include "Network.hpp"
#include "Parameters.hpp"
#include "SystemMemory.hpp"
#include "TimeProcess.hpp"
#include "TraceMessage.hpp"
#include "Tracer.hpp"
#include "Well.hpp"

namespace {

constexpr char INIT_MEMORY_MESSAGE[] = "Memory problem during simulator creation";
constexpr char CLEAR_MEMORY_MESSAGE[] = "Memory problem encountered during simulator deletion";

// Keeps clock when it is what record builds, otherwise replaces it by a new one starting at age;
// true when a new clock was made.
bool refresh(std::unique_ptr<TimeProcess>& clock, TimeProcessParamType const& record,
             SeedGenerator* seeds, QV_age age)
{
  if (clock != nullptr && *clock != record) clock.reset();
  if (clock != nullptr) return false;
  clock.reset(TimeProcess::createInstance(seeds, record, age));
  return true;
}

// Keeps law when it is what record builds, otherwise replaces it by a new one.
void refresh(std::unique_ptr<DistributionGenerator>& law, DistGenParamType const& record,
             SeedGenerator* seeds)
{
  if (law != nullptr && *law != record) law.reset();
  if (law == nullptr) law.reset(DistributionGenerator::createInstance(seeds, record));
}

}  // namespace

QV_age Simulator::half_interval_after(QV_age age, QV_age interval)
{
  const std::uint64_t sum = std::uint64_t(age) + interval / 2;
  constexpr QV_age largest = std::numeric_limits<QV_age>::max();
  return sum > largest ? largest : QV_age(sum);
}

// --- Domain geometry -----------------------------------------------------------------------------

Simulator::DomainGeometry Simulator::geometry_from_params() const
{
  return geometry_from(*_params);
}

Simulator::DomainGeometry Simulator::geometry_from(Parameters const& params)
{
  return DomainGeometry{params.getParamDouble(KEY_DOMAIN_DX),
                        params.getParamDouble(KEY_DOMAIN_DY),
                        params.getParamInt(KEY_DOMAIN_NX),
                        params.getParamInt(KEY_DOMAIN_NY),
                        params.getParamDouble(KEY_DOMAIN_OX),
                        params.getParamDouble(KEY_DOMAIN_OY),
                        params.getParamDouble(KEY_DOMAIN_GRID_DIR),
                        params.getParamDouble(KEY_DOMAIN_ZREF)};
}

Simulator::DomainGeometry Simulator::geometry_of(Domain const& domain)
{
  const Point2D location = domain.getOriginGeo();
  return DomainGeometry{domain.getMeshX(),        domain.getMeshY(),
                        domain.getNbNodeX(),      domain.getNbNodeY(),
                        location.get_abscissa(),  location.get_ordinate(),
                        domain.getRotGridGeo(),   domain.getZrefGeo()};
}

bool Simulator::buildable(DomainGeometry const& g)
{
  // The node count in 64 bits: keys far beyond their range cannot overflow it. The bound is the
  // consistency check's own error bound, the largest grid a run may build.
  const std::int64_t nodes = std::int64_t(g.nx) * std::int64_t(g.ny);
  return g.nx >= 1 && g.ny >= 1 && nodes <= QV_MAX_NB_NODES && g.dx > 0 && std::isfinite(g.dx) &&
         g.dy > 0 && std::isfinite(g.dy);
}

// --- Memory estimate -----------------------------------------------------------------------------

std::uint64_t Simulator::memory_estimate(DomainGeometry const& g, double mx, double my)
{
  // E = Bp·nx·ny + Br·(nx + 2·mx)·(ny + 2·my) bytes, Bp = pillar_bytes_per_node and
  // Br = route_bytes_per_node; margins that do not fit count for none.
  if (!Network::margins_fit(g.nx, g.ny, mx, my)) mx = my = 0;
  const auto nodes = static_cast<std::uint64_t>(g.nx) * static_cast<std::uint64_t>(g.ny);
  // Margins that fit (or none): each side is a whole number of nodes an int holds.
  const auto extended = static_cast<std::uint64_t>(g.nx + 2 * mx) *
                        static_cast<std::uint64_t>(g.ny + 2 * my);
  return pillar_bytes_per_node * nodes + route_bytes_per_node * extended;
}

std::string Simulator::memory_refusal(DomainGeometry const& g, std::uint64_t memory,
                                      std::string const& what) const
{
  const double factor = _params->getParamDouble(KEY_CHNL_MARGIN);
  const double width = _params->getParamDouble(KEY_CHNL_WIDTH);
  const std::uint64_t estimate = memory_estimate(g, Network::margin_cells(factor, width, g.dx),
                                                 Network::margin_cells(factor, width, g.dy));
  if (memory == 0 || estimate <= memory) return std::string();
  constexpr double mib = 1024.0 * 1024.0;
  std::ostringstream text;
  text << "Simulator::init : Cannot build a domain of " << g.nx << " x " << g.ny
       << " nodes: about " << std::fixed << std::setprecision(1) << double(estimate) / mib
       << " MiB needed, more than the " << double(memory) / mib << " MiB of " << what;
  return text.str();
}

std::uint64_t Simulator::physical_memory() { return SystemMemory::physical(); }

std::unique_ptr<Domain> Simulator::make_domain(DomainGeometry const& g) const
{
  return std::make_unique<Domain>(_calc.get(), _seeds.get(), _mb.get(), g.dx, g.dy, g.nx, g.ny,
                                  Point2D(g.ox, g.oy), g.rotation, g.zref, 0u, Facies());
}

std::unique_ptr<Network> Simulator::make_network(bool initialised)
{
  auto network = std::make_unique<Network>(_calc.get(), _params.get(), _domain.get(),
                                           _seeds.get(), _mb.get(), _uniform.get());
  if (initialised) network->init_network();
  return network;
}

// --- init and clear ------------------------------------------------------------------------------

int Simulator::init(bool strict)
{
  if (_params->check(_last_message)) {
    trace_message(_tracer.get(), TL_ERROR, _last_message);
    if (strict) return STE_INIT_ERROR;
  }

  // Keys init(false) lets through must not size a grid that cannot be built or allocated: refused
  // before anything is cleared or built.
  const DomainGeometry g = geometry_from_params();
  if (!buildable(g)) {
    std::ostringstream text;
    text << "Simulator::init : Cannot build a domain of " << g.nx << " x " << g.ny
         << " nodes with lags " << g.dx << " x " << g.dy;
    fail(text.str());
    return STE_INIT_ERROR;
  }
  // Nor margins the network's grids cannot index (keys within their ranges can ask for them).
  const double factor = _params->getParamDouble(KEY_CHNL_MARGIN);
  const double width = _params->getParamDouble(KEY_CHNL_WIDTH);
  const std::string margins =
      margins_refusal(g, factor, width, Network::margin_cells(factor, width, g.dx),
                      Network::margin_cells(factor, width, g.dy));
  if (!margins.empty()) {
    fail("Simulator::init : " + margins);
    return STE_INIT_ERROR;
  }
  // Nor a grid larger than the machine, or the process's control group, could hold: refused at
  // once rather than after minutes of paging, or by the system's end of the process.
  const SystemMemory::Bound memory = SystemMemory::bound();
  const std::string refusal = memory_refusal(g, memory.bytes, memory.what);
  if (!refusal.empty()) {
    fail(refusal);
    return STE_INIT_ERROR;
  }

  bool cleared = true;
  std::ostringstream subject;
  subject << "to build a domain of " << g.nx << " x " << g.ny << " nodes";
  const bool built = run_guarded(
      "init", INIT_MEMORY_MESSAGE,
      [&] {
        if (_domain != nullptr || _network != nullptr) cleared = clear();
        if (cleared) build(g);
      },
      false, subject.str());
  if (!cleared) {
    _last_message = INIT_MEMORY_MESSAGE;
    return STE_INIT_ERROR;
  }
  if (built) return STE_NO_ERROR;
  // A simulation built in part is taken down again, the mass balance included.
  if (_mb != nullptr || _domain != nullptr || _network != nullptr) {
    const std::string reason = _last_message;
    clear();
    _last_message = reason;
  }
  return STE_INIT_ERROR;
}

void Simulator::build(DomainGeometry const& g)
{
  _current_ep = _params->getParamDefDouble(KEY_AG_EP_INIT_ELEV);
  _mb = std::make_unique<MassBalance>(_params->usingTurbi());
  _domain = make_domain(g);
  _network = make_network();
  // The pillars' units grow within what the process may still take once the simulation is
  // built: the run stops with a message before a deposit passes it.
  _domain->memory_budget(SystemMemory::budget());
  _mb->setMeshArea(g.dx * g.dy);
  const double no_volume[MD_NB_CLASS_GR] = {};
  _mb->setInitialVolume(no_volume);
  resetTimeProcessors();
  resetDistGenerators();
  if (_resuming) _tracer->reopenStatsFiles();
  else _tracer->resetStatsFiles();
}

bool Simulator::clear()
{
  return run_guarded("clear", CLEAR_MEMORY_MESSAGE, [this] {
    // The network and the domain borrow the mass balance; the channel's points and the pillars
    // borrow the wells.
    _network.reset();
    _domain.reset();
    _mb.reset();
    _wells.clear();
    _user_classes.clear();
    _current_ep = _params->getParamDefDouble(KEY_AG_EP_INIT_ELEV);
    _upper_limit_ratio = QV_UNKNOWN_INT_VALUE;
    clearTimeProcessors();
    clearDistGenerators();
    _isbx_history.clear();
    // The next run waits for a sequence start, which prepares the new simulation's sequence.
    _overbank_decay_length = 0.0;
    _tracer->closeGeneratedStatsFiles();
  });
}

// --- Event clocks and generators -----------------------------------------------------------------

void Simulator::resetTimeProcessors()
{
  if (_processes_dirty) {
    _processes_dirty = false;
    _ep_process.reset();
    _agg_process.reset();
    _lav_process.reset();
    _rav_process.reset();
    _stats_process.reset();
  }
  _next_rav = 0;
  _next_lav = 0;

  TimeProcessParamType agg = clock_record(*_params, OB_CLOCK_KEYS);
  if (_params->getParamInt(KEY_AG_TYPE) == AGG_NONE) {
    agg.period = 0;
    agg.poisson_mean = 0;
  }
  TimeProcessParamType stats;
  stats.type = FREQ_PERIODIC;
  stats.period = static_cast<int>(_tracer->statsInterval());

  const QV_age age = getAge();
  SeedGenerator* seeds = _seeds.get();
  refresh(_ep_process, clock_record(*_params, EP_CLOCK_KEYS), seeds, age);
  refresh(_agg_process, agg, seeds, age);
  const bool new_lav = refresh(_lav_process, clock_record(*_params, LAV_CLOCK_KEYS), seeds, age);
  const bool new_rav = refresh(_rav_process, clock_record(*_params, RAV_CLOCK_KEYS), seeds, age);
  refresh(_stats_process, stats, seeds, age);
  if (new_lav) _next_lav = half_interval_after(getAge(), _lav_process->mean_interval());
  if (new_rav) _next_rav = half_interval_after(getAge(), _rav_process->mean_interval());
}

void Simulator::resetDistGenerators()
{
  SeedGenerator* seeds = _seeds.get();
  refresh(_ep_thickness, law_record(*_params, EP_LAW_KEYS), seeds);
  refresh(_agg_thickness, law_record(*_params, OB_LAW_KEYS), seeds);
  refresh(_channel_scale, law_record(*_params, SCALE_LAW_KEYS), seeds);
  _agg_thickness->_non_negative = true;
  _channel_scale->_non_negative = true;
}

void Simulator::clearTimeProcessors()
{
  _ep_process.reset();
  _next_rav = 0;
  _next_lav = 0;
  _agg_process.reset();
  _lav_process.reset();
  _rav_process.reset();
  _stats_process.reset();
}

void Simulator::clearDistGenerators()
{
  _ep_thickness.reset();
  _agg_thickness.reset();
  _channel_scale.reset();
}
