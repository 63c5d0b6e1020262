// The events that lay or cut deposits and the keys that drive them, for the messages of a limit
// of the deposit record met during a run.
#include "RecordLimit.hpp"

#include <sstream>
#include <vector>

#include "EventKeys.hpp"
#include "QvConstants.hpp"
#include "RealText.hpp"
#include "iParameters.hpp"

namespace {

// Groups of keys an event's message names, in the order written.
enum KeyGroup {
  KG_AG_TYPE,      // AG_TYPE
  KG_OB_LAW,       // AG_OB_DIST and the keys of its law: the thickness of an aggradation event
  KG_OB_CLOCK,     // AG_OB_FREQ and the key of its clock: when aggradation events come
  KG_EP_LAW,       // AG_EP_DIST and its law: the rise of the equilibrium profile per event
  KG_PEL_DRAP,     // AG_OB_PEL_DRAP_INT
  KG_PEAT,         // AG_OB_PEAT
  KG_DEC_THICK,    // AG_EXP_DEC_THICK
  KG_MAX_DEPTH,    // CHNL_MAX_DEPTH
  KG_ZREF,         // DOMAIN_ZREF
  KG_NONE
};

// One row per event, in RecordEvent order: its name, the groups that drive the thickness it
// lays or cuts, the clock that spaces its deposits in time (KG_NONE: none of its own), and
// whether that thickness is measured between elevations of the ground (record_event_from_ground).
struct EventRow {
  RecordEvent event;
  char const* name;
  std::vector<KeyGroup> thickness;
  KeyGroup clock;
  bool from_ground;
};

const EventRow EVENT_ROWS[] = {
    {RE_DRAPING, "draping", {KG_AG_TYPE, KG_OB_LAW, KG_OB_CLOCK}, KG_OB_CLOCK, false},
    {RE_DRAPE, "draping", {KG_PEL_DRAP, KG_OB_CLOCK}, KG_OB_CLOCK, false},
    {RE_PELAGIC, "pelagic", {KG_PEL_DRAP, KG_OB_CLOCK}, KG_OB_CLOCK, false},
    {RE_WETLAND, "wetland", {KG_PEAT, KG_OB_CLOCK}, KG_OB_CLOCK, true},
    {RE_UNIFORM, "uniform", {}, KG_NONE, false},
    {RE_POINT_BAR, "point bar", {KG_MAX_DEPTH, KG_ZREF}, KG_NONE, true},
    {RE_OVERBANK, "overbank", {KG_OB_LAW, KG_DEC_THICK, KG_OB_CLOCK}, KG_OB_CLOCK, true},
    {RE_CHANNEL, "channel", {KG_AG_TYPE, KG_OB_LAW, KG_EP_LAW, KG_MAX_DEPTH, KG_ZREF}, KG_NONE,
     true},
    {RE_CHANNEL_PLUG, "channel plug", {KG_MAX_DEPTH, KG_ZREF}, KG_NONE, true},
    {RE_CHANNEL_LOWERING, "channel lowering", {KG_MAX_DEPTH, KG_ZREF}, KG_NONE, true},
    {RE_SPLAY, "splay", {KG_OB_LAW, KG_MAX_DEPTH, KG_ZREF}, KG_NONE, true},
    {RE_TOPOGRAPHY, "topography", {}, KG_NONE, false},
};
static_assert(sizeof(EVENT_ROWS) / sizeof(EVENT_ROWS[0]) == RE_COUNT, "one row per event");

// What drives an event no key drives, in place of the keys; what shaped the ground when the host
// named it by no key.
constexpr char NO_KEYS[] = "the values given";
constexpr char SURFACE_KEYS[] = "the imported surface";
constexpr char TECTONIC_MAP[] = "the tectonic map";

EventRow const& row_of(RecordEvent event)
{
  return EVENT_ROWS[event >= 0 && event < RE_COUNT ? event : RE_UNIFORM];
}

// Writes the key's name and, with params, its current value (an int key as an int, a real key
// with 6 significant digits).
class KeyWriter {
public:
  KeyWriter(iParameters const* params, std::ostringstream& text) : _params(params), _text(text) {}

  void int_key(char const* key)
  {
    open(key);
    if (_params != nullptr) _text << " " << _params->getParamInt(key);
  }
  void real_key(char const* key)
  {
    open(key);
    if (_params != nullptr) _text << " " << real_with_digits(_params->getParamDouble(key));
  }
  // The distribution's type key, then the keys its type reads (all of them without params).
  void law(LawKeys const& keys)
  {
    int_key(keys.dist);
    const int type = _params != nullptr ? _params->getParamInt(keys.dist) : -1;
    if (type == DIST_CONSTANT || type < 0) real_key(keys.constant);
    if (type == DIST_UNIFORM || type < 0) {
      real_key(keys.min);
      real_key(keys.max);
    }
    if (type == DIST_NORMAL || type < 0) {
      real_key(keys.norm_mean);
      real_key(keys.norm_stdev);
    }
    if (type == DIST_LOGNORMAL || type < 0) {
      real_key(keys.lognorm_mean);
      real_key(keys.lognorm_stdev);
    }
  }
  // The clock's type key, then the key its type reads (both without params).
  void clock(ClockKeys const& keys)
  {
    int_key(keys.freq);
    const int type = _params != nullptr ? _params->getParamInt(keys.freq) : -1;
    if (type == FREQ_PERIODIC || type < 0) int_key(keys.period);
    if (type == FREQ_POISSON || type < 0) int_key(keys.poisson);
  }
  void group(KeyGroup g)
  {
    switch (g) {
    case KG_AG_TYPE: int_key(KEY_AG_TYPE); break;
    case KG_OB_LAW: law(OB_LAW_KEYS); break;
    case KG_OB_CLOCK: clock(OB_CLOCK_KEYS); break;
    case KG_EP_LAW: law(EP_LAW_KEYS); break;
    case KG_PEL_DRAP: real_key(KEY_AG_OB_PEL_DRAP_INT); break;
    case KG_PEAT: real_key(KEY_AG_OB_PEAT); break;
    case KG_DEC_THICK: real_key(KEY_AG_EXP_DEC_THICK); break;
    case KG_MAX_DEPTH: real_key(KEY_CHNL_MAX_DEPTH); break;
    case KG_ZREF: real_key(KEY_DOMAIN_ZREF); break;
    case KG_NONE: break;
    }
  }
  bool empty() const { return _first; }

private:
  void open(char const* key)
  {
    if (!_first) _text << ", ";
    _first = false;
    _text << key;
  }

  iParameters const* _params;
  std::ostringstream& _text;
  bool _first = true;
};

}  // namespace

char const* record_event_name(RecordEvent event) { return row_of(event).name; }

std::string record_event_keys(iParameters const* params, RecordEvent event, bool span,
                              unsigned age)
{
  EventRow const& row = row_of(event);
  std::ostringstream text;
  KeyWriter keys(params, text);
  if (span) {
    // The time a deposit bridges: from the top it lands on to the age it is laid at, which the
    // run's start age and its length set, and the event's clock when it has one.
    text << "the age " << age << " (AGE, LAUNCH_IT)";
    if (row.clock != KG_NONE) {
      text << ", ";
      keys.group(row.clock);
    }
    return text.str();
  }
  for (KeyGroup g : row.thickness) keys.group(g);
  if (keys.empty()) return event == RE_TOPOGRAPHY ? SURFACE_KEYS : NO_KEYS;
  return text.str();
}

bool record_event_from_ground(RecordEvent event) { return row_of(event).from_ground; }

std::string tectonic_map_keys(std::string const& keys, double rate, double moved)
{
  return (keys.empty() ? std::string(TECTONIC_MAP) : keys) + " (rates up to " +
         real_with_digits(rate) + " m per iteration, " + real_with_digits(moved) +
         " m of deformation so far)";
}

std::string surface_relief_keys(std::string const& keys, double relief)
{
  return (keys.empty() ? std::string(SURFACE_KEYS) : keys) + " (a relief of " +
         real_with_digits(relief) + " m)";
}

std::string channel_length_keys(iParameters const* params)
{
  std::ostringstream text;
  KeyWriter keys(params, text);
  keys.real_key(KEY_DOMAIN_DX);
  keys.real_key(KEY_DOMAIN_DY);
  keys.int_key(KEY_DOMAIN_NX);
  keys.int_key(KEY_DOMAIN_NY);
  keys.real_key(KEY_CHNL_WIDTH);
  keys.real_key(KEY_CHNL_MARGIN);
  return text.str();
}

namespace {

// The settings of the flow (no parameters) count only above 0: below, the system's own value is
// used, which no key sets, and they are not named.
void flow_setting(std::ostringstream& text, bool& first, char const* name, double value)
{
  if (!(value > 0)) return;
  text << (first ? "" : ", ") << name << " " << real_with_digits(value);
  first = false;
}

// The friction cf: FRICTION_COEFF when set, otherwise 2π·he/(β′·wl), with β′ from SCOUR_FACTOR
// when set; keys named after those already written (first: none yet).
void friction_keys(iParameters const* params, std::ostringstream& text, bool& first)
{
  if (params->getFrictionCoeff() > 0) {
    flow_setting(text, first, "FRICTION_COEFF", params->getFrictionCoeff());
    return;
  }
  flow_setting(text, first, "SCOUR_FACTOR", params->getScourFactor());
  text << (first ? "" : ", ") << KEY_CHNL_WAVELENGTH << " "
       << real_with_digits(params->getParamDouble(KEY_CHNL_WAVELENGTH));
  first = false;
}

}  // namespace

std::string channel_step_keys(iParameters const* params)
{
  if (params == nullptr)
    return "FRICTION_COEFF, SCOUR_FACTOR, CHNL_WAVELENGTH, CHNL_MAX_DEPTH, CHNL_WIDTH";
  std::ostringstream text;
  bool first = true;
  friction_keys(params, text, first);
  text << ", ";
  KeyWriter keys(params, text);
  keys.real_key(KEY_CHNL_MAX_DEPTH);
  keys.real_key(KEY_CHNL_WIDTH);
  return text.str();
}

std::string channel_flow_keys(iParameters const* params)
{
  if (params == nullptr)
    return "DOMAIN_SLOPE, CHNL_MAX_DEPTH, CHNL_WIDTH, FRICTION_COEFF, SCOUR_FACTOR, "
           "CHNL_WAVELENGTH, CONCENTRATION";
  std::ostringstream text;
  KeyWriter keys(params, text);
  keys.real_key(KEY_DOMAIN_SLOPE);
  keys.real_key(KEY_CHNL_MAX_DEPTH);
  keys.real_key(KEY_CHNL_WIDTH);
  bool first = false;
  friction_keys(params, text, first);
  // The scour factor A also enters the forcing, (F² + A − 1), whatever makes the friction.
  if (params->getFrictionCoeff() > 0)
    flow_setting(text, first, "SCOUR_FACTOR", params->getScourFactor());
  // The reduced gravity c·R·g of a turbidity current.
  if (params->usingTurbi())
    flow_setting(text, first, "CONCENTRATION", params->getConcentration());
  return text.str();
}

std::string channel_course_keys(iParameters const* params)
{
  std::ostringstream text;
  KeyWriter keys(params, text);
  keys.real_key(KEY_CHNL_WIDTH);
  keys.real_key(KEY_DOMAIN_DX);
  keys.real_key(KEY_DOMAIN_DY);
  keys.real_key(KEY_DOMAIN_GRID_DIR);
  keys.real_key(KEY_CHNL_FLW_DIR);
  return text.str();
}

std::string centerline_frame_keys(iParameters const* params)
{
  std::ostringstream text;
  KeyWriter keys(params, text);
  // The grid in the geographic frame: its origin, lags, node counts and rotation.
  keys.real_key(KEY_DOMAIN_OX);
  keys.real_key(KEY_DOMAIN_OY);
  keys.real_key(KEY_DOMAIN_DX);
  keys.real_key(KEY_DOMAIN_DY);
  keys.int_key(KEY_DOMAIN_NX);
  keys.int_key(KEY_DOMAIN_NY);
  keys.real_key(KEY_DOMAIN_GRID_DIR);
  // The margins beyond it (in widths of the channel) and the flow they lie along.
  keys.real_key(KEY_CHNL_MARGIN);
  keys.real_key(KEY_CHNL_WIDTH);
  keys.real_key(KEY_CHNL_FLW_DIR);
  return text.str();
}

std::string channel_drift_keys(iParameters const* params)
{
  std::ostringstream text;
  KeyWriter keys(params, text);
  // The border lines: the domain's extent along the flow and the margins (in widths; the width
  // comes with the flow's keys).
  keys.real_key(KEY_DOMAIN_DX);
  keys.real_key(KEY_DOMAIN_DY);
  keys.int_key(KEY_DOMAIN_NX);
  keys.int_key(KEY_DOMAIN_NY);
  keys.real_key(KEY_CHNL_MARGIN);
  keys.real_key(KEY_DOMAIN_GRID_DIR);
  keys.real_key(KEY_CHNL_FLW_DIR);
  // The move: the erodibility times the velocity perturbation.
  keys.real_key(KEY_EROD_COEF);
  text << ", " << channel_flow_keys(params);
  return text.str();
}
