// The simulator's ownership: the factory, construction and destruction, the deep copy of a
// running simulation, and the accessors of its parts.
#include "Simulator.hpp"

#include <map>
#include <new>
#include <stdexcept>

#include "Channel.hpp"
#include "ChannelPoint.hpp"
#include "DistributionGenerator.hpp"
#include "Domain.hpp"
#include "MassBalance.hpp"
#include "MeanderCalculator.hpp"
#include "MemoryShortage.hpp"
#include "Network.hpp"
#include "Parameters.hpp"
#include "RecordLimit.hpp"
#include "SeedGenerator.hpp"
#include "SystemMemory.hpp"
#include "TimeProcess.hpp"
#include "TraceMessage.hpp"
#include "Tracer.hpp"
#include "UniformDistributionGenerator.hpp"
#include "Well.hpp"

// --- Factory -------------------------------------------------------------------------------------

iSimulator* iSimulator::createSimulator() { return new Simulator(); }

void iSimulator::deleteSimulator(iSimulator* simulator) { delete simulator; }

iSimulator* iSimulator::duplicateSimulator(iSimulator const* source)
{
  return Simulator::duplicate(source);
}

iSimulator* Simulator::duplicate(iSimulator const* source)
{
  auto const* model = dynamic_cast<Simulator const*>(source);
  if (model == nullptr) return nullptr;
  // The copy takes over the simulation objects: a source without them has nothing to copy.
  if (!model->ready(true)) return nullptr;
  auto copy = std::make_unique<Simulator>();
  copy->resetFrom(model);
  return copy.release();
}

// --- Construction and destruction ----------------------------------------------------------------

Simulator::Simulator()
    : _upper_limit_ratio(QV_UNKNOWN_INT_VALUE),
      _tecto_map_loaded(false),
      _current_ep(0.0),
      _next_rav(0),
      _next_lav(0),
      _processes_dirty(true),
      _overbank_decay_length(0.0)
{
  allocate();
  // Room for the message of an allocation that fails (see run_guarded).
  MemoryShortage::reserve();
}

Simulator::~Simulator()
{
  if (_tracer != nullptr) clear();  // not after destroy
  release();
}

void Simulator::allocate()
{
  _tracer = std::make_unique<Tracer>();
  _params = std::make_unique<Parameters>(_tracer.get());
  _seeds = std::make_unique<SeedGenerator>(_tracer.get());
  _calc = std::make_unique<MeanderCalculator>(_params.get(), _tracer.get());
  _uniform = std::make_unique<UniformDistributionGenerator>(_seeds.get(), 0.0, 1.0);
}

void Simulator::release()
{
  _params.reset();
  _tracer.reset();
  _seeds.reset();
  _calc.reset();
  _uniform.reset();
}

void Simulator::destroy()
{
  if (_tracer == nullptr) return;  // destroyed already
  static_cast<iSimulator*>(this)->clear();
  release();
}

// --- Deep copy -----------------------------------------------------------------------------------

void Simulator::resetFrom(Simulator const* source)
{
  Simulator const& s = *source;
  _tracer->resetSettingsFrom(*s._tracer);
  _params->resetFrom(*s._params);
  _seeds->resetFrom(*s._seeds);
  // The concentration a batch sequence gave and did not apply, which the flow's refusal names.
  _calc->note_unused_concentration(s._calc->unused_concentration());
  _current_ep = s._current_ep;

  _mb = std::make_unique<MassBalance>(*s._mb);
  // The source domain's own geometry: the DOMAIN_ keys may have changed since its init.
  _domain = make_domain(geometry_of(*s._domain));
  // The budget of the copy's units from what the process holds before they are copied.
  _domain->memory_budget(SystemMemory::budget());
  _domain->resetFrom(*s._domain);
  // Not initialised from the parameters: the margins, the slope and flow direction the copied
  // domain holds, and the network's scale bases, margin factor and entry points, are those the
  // source applied, which a parameter changed since (a new CHNL_WIDTH, DOMAIN_SLOPE or
  // CHNL_FLW_DIR, the keys a regional avulsion scaled) does not move until the next sequence
  // start, in the source as in the copy.
  _network = make_network(false);
  _network->resetFrom(*s._network);

  _upper_limit_ratio = s._upper_limit_ratio;
  _tecto_map_loaded = s._tecto_map_loaded;
  _zul_keys = s._zul_keys;

  // Clocks and generators with their schedules, pending normal values and switches, so that the
  // copy's events and draws are those of its source.
  auto clock = [this](std::unique_ptr<TimeProcess> const& c) { return clone_clock(c); };
  auto law = [this](std::unique_ptr<DistributionGenerator> const& g) {
    return std::unique_ptr<DistributionGenerator>(g != nullptr ? g->clone(_seeds.get()) : nullptr);
  };
  _agg_process = clock(s._agg_process);
  _lav_process = clock(s._lav_process);
  _rav_process = clock(s._rav_process);
  _agg_thickness = law(s._agg_thickness);
  _channel_scale = law(s._channel_scale);
  _stats_process = clock(s._stats_process);
  _last_message = s._last_message;
  _isbx_history = s._isbx_history;
  _ep_process = clock(s._ep_process);
  _ep_thickness = law(s._ep_thickness);

  _user_classes = s._user_classes;
  _next_rav = s._next_rav;
  _next_lav = s._next_lav;
  _processes_dirty = s._processes_dirty;
  _overbank_decay_length = s._overbank_decay_length;

  copy_wells(s);
}

namespace {

// The points of copy paired with those of model, rank by rank (a copied channel has the same
// number of points in the same order).
void pair_points(Channel const* model, Channel const* copy,
                 std::map<ChannelPoint const*, ChannelPoint*>& points)
{
  if (model == nullptr || copy == nullptr) return;
  ChannelPoint* c = copy->first_point();
  for (ChannelPoint const* m = model->first_point(); m != nullptr && c != nullptr;
       m = m->next(), c = c->next())
    points[m] = c;
}

// copy's list of wells rebuilt from model's, each well replaced by its copy and in the same order
// (a well is listed with its children after it, as Channel::add_well lists them).
void relist_wells(Channel const* model, Channel* copy, std::map<Well const*, Well*> const& wells)
{
  if (model == nullptr || copy == nullptr) return;
  copy->clear_wells();
  for (Well* w : model->wells()) {
    if (w->parent() != nullptr) continue;  // listed with its parent
    auto found = wells.find(w);
    if (found != wells.end()) copy->add_well(found->second);
  }
}

}  // namespace

void Simulator::copy_wells(Simulator const& source)
{
  // Every piece of the source's wells (wells and child wells) and its copy.
  std::map<Well const*, Well*> pieces;
  for (auto const& [name, well] : source._wells) {
    if (well == nullptr) continue;
    auto copy = std::make_unique<Well>(_params.get(), _tracer.get(), nullptr);
    copy->resetFrom(*well);
    pieces[well.get()] = copy.get();
    for (std::size_t k = 0; k < well->children().size() && k < copy->children().size(); ++k)
      pieces[well->children()[k].get()] = copy->children()[k].get();
    _domain->add_well(copy.get());
    _wells[name] = std::move(copy);
  }

  // The copied channels name the source's wells: they take the copies instead.
  Network const& model = *source._network;
  relist_wells(model.channel(), _network->channel(), pieces);
  relist_wells(model.fill_channel(), _network->fill_channel(), pieces);

  // The links between wells and channel points, both sides as the source holds them.
  std::map<ChannelPoint const*, ChannelPoint*> points;
  pair_points(model.channel(), _network->channel(), points);
  pair_points(model.fill_channel(), _network->fill_channel(), points);
  for (auto const& [point, copy] : points) {
    if (point->well() == nullptr) continue;
    auto well = pieces.find(point->well());
    if (well == pieces.end()) continue;
    copy->status(point->status());
    copy->well_factor(point->well_factor());
    copy->well(well->second);
  }
  for (auto const& [piece, copy] : pieces) {
    auto point = points.find(piece->channel_point());
    copy->link_channel_point(point != points.end() ? point->second : nullptr);
  }
}

// --- Accessors -----------------------------------------------------------------------------------

int Simulator::getUpperLimitRatio() const { return _upper_limit_ratio; }

iDomain* Simulator::getDomain() const { return _domain.get(); }

iParameters* Simulator::getParameters() const { return _params.get(); }

MeanderCalculator* Simulator::getMeanderCalculator() const { return _calc.get(); }

iTracer* Simulator::getTracer() const { return _tracer.get(); }

iChannel* Simulator::getChannel() const
{
  return _network != nullptr ? _network->channel() : nullptr;
}

double Simulator::getCurrentEP() const { return _current_ep; }

int Simulator::getCurrentSeed() const { return _seeds->current_seed(); }

unsigned int Simulator::getAge() const { return ready(false) ? _network->iteration() : 0; }

std::string const& Simulator::getLastMessage() const { return _last_message; }

void Simulator::printVersion() const
{
  if (!_tracer->traceLevel(TL_DEBUG)) return;
  _tracer->trace("Tarvo (" + _params->getVersionStr() + ") / " + _params->getVersionDate() + "\n",
                 TL_ALL);
}

void Simulator::fail(std::string const& text)
{
  _last_message = text;
  trace_message(_tracer.get(), TL_ERROR, _last_message);
}

std::string Simulator::memory_text(Subject const& subject, char const* what) const
{
  // The figures first, the reserve given back before anything else is made.
  const std::string limit = MemoryShortage::limit_clause();
  std::string text = "Not enough memory";
  if (!subject.empty()) text += " " + subject.text();
  text += std::string(" (") + what + ")";
  if (!_doing.empty()) text += " " + _doing;
  if (ready(false)) text += " at iteration " + std::to_string(getAge());
  if (!limit.empty()) text += ", " + limit;
  return text;
}

void Simulator::memory_failure(char const* operation, Subject const& subject,
                               char const* what)
{
  MemoryShortage::release();
  fail(std::string("Simulator::") + operation + " : " + memory_text(subject, what));
}

void Simulator::report_failure(char const* operation, std::string const& other_message,
                               bool standard_is_text, Subject const& subject) noexcept
{
  try {
    try {
      throw;
    } catch (std::string const& text) {
      fail(std::string("Simulator::") + operation + " : " + text);
    } catch (RecordLimit const& limit) {
      fail(std::string("Simulator::") + operation + " : " + limit.what());
    } catch (std::bad_alloc const& e) {
      memory_failure(operation, subject, e.what());
    } catch (std::length_error const& e) {
      memory_failure(operation, subject, e.what());
    } catch (std::exception const& e) {
      if (standard_is_text)
        fail(std::string("Simulator::") + operation + " : " + e.what());
      else
        _last_message = other_message;
    } catch (...) {
      _last_message = other_message;
    }
    return;
  } catch (std::bad_alloc const& e) {
    // The report itself met a failed allocation: reported as one, the reserve given up first.
    try {
      memory_failure(operation, subject, e.what());
      return;
    } catch (...) {
    }
  } catch (...) {
  }
  // Nothing more can be made: the shortest text, in the room the last message already holds
  // when it is long enough, else no text at all.
  try {
    _last_message.assign("Simulator::").append(operation).append(" : Not enough memory");
  } catch (...) {
    _last_message.clear();
  }
}

std::unique_ptr<TimeProcess> Simulator::clone_clock(std::unique_ptr<TimeProcess> const& c) const
{
  return std::unique_ptr<TimeProcess>(c != nullptr ? c->clone(_seeds.get()) : nullptr);
}
