// The conditioning wells of a simulation: taken in from a well file or a core (at age 0 only, at
// most 100), deleted, given their channel settings, asked by the iteration loop whether they want
// an avulsion or let the plain aggrade, and the simulated cores read back at a node or a
// location. The user facies classes apply to the well files read later.
#include "Simulator.hpp"

#include "QvMath.hpp"

#include "Channel.hpp"
#include "Core.hpp"
#include "Domain.hpp"
#include "Network.hpp"
#include "Parameters.hpp"
#include "TimeProcess.hpp"
#include "TraceMessage.hpp"
#include "Tracer.hpp"
#include "UniformDistributionGenerator.hpp"
#include "Well.hpp"

namespace {

// The count of wells from which adding one more warns of the cost (Simulator::max_wells: the most
// a simulation may hold).
constexpr std::size_t many_wells = 50;

constexpr char OTHER_EXCEPTION[] = "Exception thrown: look at message window for more details";

// Whether clock exists and fires at all (a clock that never fires has mean interval 0).
bool clock_fires(std::unique_ptr<TimeProcess> const& clock)
{
  return clock != nullptr && clock->mean_interval() != 0;
}

}  // namespace

// --- Taking wells in -----------------------------------------------------------------------------

bool Simulator::canAddWell(std::string name) const
{
  iTracer const* tracer = _tracer.get();
  if (getAge() != 0 || _domain == nullptr) {
    trace_message(tracer, TL_ERROR, "Only add well before first iteration");
    return false;
  }
  if (_wells.size() >= max_wells) {
    trace_parts(tracer, TL_ERROR, "Cannot add more than ", max_wells, " wells!");
    return false;
  }
  if (_wells.size() >= many_wells)
    trace_parts(tracer, TL_WARNING, "Using more than ", many_wells,
                " wells could really slow down the simulation!");
  if (_wells.count(name) != 0) {
    trace_message(tracer, TL_ERROR, "Well " + name + " already added");
    return false;
  }
  return true;
}

void Simulator::configure_well(Well& well) const
{
  well.channel_settings(Well::settings_from(*_params, _domain->cos_flow(), _domain->sin_flow()));
}

bool Simulator::take_well(std::string const& name, std::unique_ptr<Well> well,
                          std::string const& what)
{
  bool attached = false;
  try {
    attached = _domain->add_well(well.get());
  } catch (...) {
    // Pieces attached before the interruption must not keep the well that is about to go.
    _domain->erase_well(well.get());
    throw;
  }
  if (!attached) {
    trace_message(_tracer.get(), TL_ERROR, "Cannot add well " + what);
    return false;
  }
  // Settings at once: a well added after a sequence start is read before the next one.
  configure_well(*well);
  _wells[name] = std::move(well);
  return true;
}

bool Simulator::addWellFromFile(std::string const& name, std::string const& file)
{
  if (!ready(true)) return false;
  bool added = false;
  run_guarded("addWellFromFile", OTHER_EXCEPTION, [&] {
    _network->printout("Add well " + name);
    if (!canAddWell(name)) return;
    std::unique_ptr<Well> well =
        Well::load(_params.get(), _tracer.get(), name, file, _user_classes, _domain.get());
    if (well == nullptr) {
      trace_message(_tracer.get(), TL_ERROR,
                    "Unable to load well " + name + " from file " + file);
      return;
    }
    added = take_well(name, std::move(well), file);
  }, false, Subject("to read ", file));
  return added;
}

bool Simulator::addWell(std::string const& name, Core const& core)
{
  if (!ready(true)) return false;
  bool added = false;
  run_guarded("addWell", OTHER_EXCEPTION, [&] {
    _network->printout("Add well " + name);
    if (!canAddWell(name)) return;
    std::unique_ptr<Well> well =
        Well::load(_params.get(), _tracer.get(), name, core, _domain.get());
    if (well == nullptr) {
      trace_message(_tracer.get(), TL_ERROR, "Unable to load well " + name);
      return;
    }
    added = take_well(name, std::move(well), name);
  });
  return added;
}

bool Simulator::deleteWell(std::string const& name)
{
  if (!ready(true)) return false;
  bool deleted = false;
  run_guarded("deleteWell", OTHER_EXCEPTION, [&] {
    if (getAge() != 0) {
      trace_message(_tracer.get(), TL_ERROR, "Only delete well before first iteration");
      return;
    }
    _network->printout("Delete well");
    auto found = _wells.find(name);
    if (found == _wells.end()) {
      trace_message(_tracer.get(), TL_ERROR, "Unknown well " + name);
      return;
    }
    Well* well = found->second.get();
    _domain->erase_well(well);
    // Every channel that lists the well (the fill copy of a turbidite channel too) forgets it and
    // its children, so that no list keeps a deleted well.
    for (Channel* ch : {_network->channel(), _network->fill_channel()}) {
      if (ch == nullptr) continue;
      ch->erase_well(well);
      for (std::unique_ptr<Well> const& child : well->children()) ch->erase_well(child.get());
    }
    std::unique_ptr<Well> owned = std::move(found->second);
    _wells.erase(found);
    owned.reset();
    deleted = true;
  });
  return deleted;
}

// --- Simulated cores -----------------------------------------------------------------------------

bool Simulator::getWell(int i, int j, Core& core, double zmin, double zmax) const
{
  if (!ready(true)) return false;
  if (_domain->to_core(i, j, core, zmin, zmax)) return true;
  trace_message(_tracer.get(), TL_ERROR, "Cannot retrieve the core");
  return false;
}

// The nearest node of (x, y) (geographic, m), 1-based: i = int(gx + 1), j = int(gy + 1) of the
// rounded grid coordinates. A location off the grid gives indices the domain refuses.
Core Simulator::getWellAt(double x, double y, double zmin, double zmax) const
{
  Core core;
  if (!ready(true)) return core;
  const Point2D node = _domain->getGridPointFromGeo(Point2D(x, y));
  int i = 0;
  int j = 0;
  // A location so far off that its node is no int gives an index the domain refuses.
  if (!qv_truncate_to_int(node.get_abscissa() + 1, i)) i = 0;
  if (!qv_truncate_to_int(node.get_ordinate() + 1, j)) j = 0;
  if (!getWell(i, j, core, zmin, zmax)) core.clear();
  return core;
}

// --- Channel settings and the loop's questions ---------------------------------------------------

void Simulator::setWellConfig()
{
  if (_domain == nullptr) return;
  for (auto const& entry : _wells) configure_well(*entry.second);
}

bool Simulator::wantRegionalAvulsion() const
{
  if (getAge() < _next_rav) return false;
  bool wanted = false;
  for (auto const& entry : _wells) wanted = entry.second->want_reg_avulsion() || wanted;
  return wanted && clock_fires(_rav_process);
}

bool Simulator::wantLocalAvulsion() const
{
  if (getAge() < _next_lav) return false;
  bool wanted = false;
  for (auto const& entry : _wells) wanted = entry.second->want_loc_avulsion() || wanted;
  if (clock_fires(_lav_process)) return wanted;
  // Without a firing local clock the wells still force local avulsions during overbank floods.
  return wanted && _params->getParamBool(KEY_AV_LV_OB);
}

// A blocking well lets the plain aggrade anyway with a probability of COND_WELL_RELAX percent:
// u ≤ relax / 100, one draw for the first blocking well only.
bool Simulator::canAggrade() const
{
  const double relax = _params->getParamDouble(KEY_COND_WELL_RELAX);
  for (auto const& entry : _wells) {
    if (!entry.second->block_aggradation()) continue;
    return (*_uniform)() <= relax / 100.0;
  }
  return true;
}

// --- User classes --------------------------------------------------------------------------------

bool Simulator::setUserClassList(UserClassList const& list)
{
  _user_classes = list;
  if (_user_classes.check_consistency()) return true;
  _last_message = _user_classes._last_error;
  _user_classes.clear();
  return false;
}
