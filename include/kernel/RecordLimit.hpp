#pragma once
// RecordLimit: the one error of a limit of the deposit record met during a run, and the events
// that lay or cut deposits, with the keys that drive each.
//
// The record holds what any sensible run builds, within bounds that keep one step of it computable:
// one deposit or erosion moves at most DepositionSet::max_step (1e5 m), one deposit bridges at most
// DepositionSet::max_span (1e7 iterations) since the top it lands on, a channel is at most
// Channel::max_length (1e6 m) long and holds at most Channel::max_points points, its flow has a
// velocity above 0 and finite (Channel::init_flow, MeanderCalculator::flow_refusal), its velocity
// perturbation stays a finite number, its meander cutoffs leave it the three points its resampling
// and curvature need (Network::check_intersections), and the pillars' units and the channel's
// cutoff search grid stay within the memory budget of the run (Domain::memory_budget). Reaching one
// is no broken invariant: it is a limit the user's keys or inputs drove the run into. The domain's
// deposit and erosion operations, the channel's flow set-up, resampling and velocity perturbation,
// and the network's cutoffs and cutoff grid throw a RecordLimit whose text says, in the user's
// terms, what was being laid, where, the value, the limit and what drives it: the event's keys, or
// the input that shaped the ground or the surface being laid (a tectonic map, an imported
// topography, an upper limit, named by the keys the host gave it); the simulator's operations turn
// it into their error status and last message ("Simulator::<operation> : <text>"), as they turn
// any failure, and a limit met during a run ends it with an error. The invariant helper stays for
// real invariants.
//
// Owns its text only. The key texts read the parameter set they are given for one call.

#include <stdexcept>
#include <string>

class iParameters;

class RecordLimit : public std::runtime_error {
public:
  explicit RecordLimit(std::string const& text) : std::runtime_error(text) {}
};

// The events that lay or cut deposits through the domain. Their names open the messages
// ("<name> deposit at node (i, j) ..."); two events may share a name and differ in their keys.
enum RecordEvent {
  RE_DRAPING,           // "draping": the draping layer of AG_TYPE 1
  RE_DRAPE,             // "draping": the fluvial drape of a flood or an incision event
  RE_PELAGIC,           // "pelagic": the turbidite drape of the same
  RE_WETLAND,           // "wetland"
  RE_UNIFORM,           // "uniform": a layer laid by a host on every pillar
  RE_POINT_BAR,         // "point bar": the nodes the channel has left
  RE_OVERBANK,          // "overbank": the flood's aggradation map
  RE_CHANNEL,           // "channel": the channel's sections, lags and fills
  RE_CHANNEL_PLUG,      // "channel plug": an abandoned section's fill
  RE_CHANNEL_LOWERING,  // "channel lowering": the bed lowered to a new channel size
  RE_SPLAY,             // "splay": a crevasse splay
  RE_TOPOGRAPHY,        // "topography": an imported surface
  RE_COUNT
};

// The event's name, as the messages write it.
char const* record_event_name(RecordEvent event);

// The keys that drive the event's deposits and erosions, with their current values in params:
// "AG_TYPE 1, AG_OB_DIST 0, AG_OB_CONST 99999" (an int key as an int, a real one with 6
// significant digits; a law's and a clock's keys only those their type reads); with span, the
// keys of the time its deposits bridge, led by the age they are laid at: "the age 10000002
// (AGE, LAUNCH_IT), AG_OB_FREQ 1, AG_OB_PERIOD 10000002". An event driven by no key (an imported
// surface) names what drives it instead. params may be null: the key names without values.
std::string record_event_keys(iParameters const* params, RecordEvent event, bool span,
                              unsigned age);

// Whether the thickness the event lays or cuts is measured between elevations of the ground (a
// water surface, a channel's bed, a flood's surface over the plain, a level among the tops), so
// that what moved or shaped the ground (a tectonic map, an imported surface) may drive it rather
// than the event's keys: wetland, point bar, overbank, channel, channel plug, channel lowering
// and splay; not the drapes and the draping layer (a rate or a law), a host's uniform layer, nor
// an imported surface, which names its own keys.
bool record_event_from_ground(RecordEvent event);

// What shaped the ground, as a limit met by an event from the ground names it (Domain::
// thickness_keys), reals with 6 significant digits; keys are those the host named the input by
// ("TECTO_FILE k.t2q", "NEW_TOPO t.t2q, NEW_TOPO_MODE 1"), empty for none:
//   a tectonic map  "<keys> (rates up to <r> m per iteration, <d> m of deformation so far)", keys
//                   "the tectonic map" when empty; r the largest rate (m per iteration, absolute),
//                   d the deformation applied so far at that rate (m);
//   a surface       "<keys> (a relief of <h> m)", keys "the imported surface" when empty; h its
//                   highest less its lowest elevation over the domain (m).
std::string tectonic_map_keys(std::string const& keys, double rate, double moved);
std::string surface_relief_keys(std::string const& keys, double relief);

// The channel's resampling and its cutoff search grid: the keys of the domain the channel crosses
// and of its width,
// "DOMAIN_DX 50000, DOMAIN_DY 10, DOMAIN_NX 20, DOMAIN_NY 20, CHNL_WIDTH 30, CHNL_MARGIN 2".
std::string channel_length_keys(iParameters const* params);

// The velocity perturbation of the channel's flow (Channel::velocity_perturbations), reals with 6
// significant digits. The settings SCOUR_FACTOR, FRICTION_COEFF and CONCENTRATION, which are no
// parameters, are named only when above 0 (below, the system's own value is used). Without a
// parameter set, every name.
//   channel_step_keys  what sets the factor 1 − 2·cf/he·ds of its step from point to point: the
//                      friction cf, "FRICTION_COEFF 5" when set, otherwise the scour factor and
//                      the wavelength it comes from, "SCOUR_FACTOR 0.01, CHNL_WAVELENGTH 375";
//                      then the depth and the width (the spacing), "CHNL_MAX_DEPTH 3, CHNL_WIDTH
//                      30";
//   channel_flow_keys  what sets its size: the velocity u = √(s·he·g′/cf) and the bends' forcing
//                      (F² + A − 1)·u²·b·cf/he, F = u²/(g′·he), "DOMAIN_SLOPE 0.0294303,
//                      CHNL_MAX_DEPTH 1.0952, CHNL_WIDTH 328.331, CHNL_WAVELENGTH 5712.9" with the
//                      friction's keys as above, SCOUR_FACTOR whenever set and, in the turbidite
//                      system, CONCENTRATION.
std::string channel_step_keys(iParameters const* params);
std::string channel_flow_keys(iParameters const* params);

// The channel's course on the grid, which its meander cutoffs measure against its width: "CHNL_WIDTH
// 800, DOMAIN_DX 1, DOMAIN_DY 200, DOMAIN_GRID_DIR 0, CHNL_FLW_DIR 90".
std::string channel_course_keys(iParameters const* params);

// The border lines across the flow and what moves the channel past them: the domain's extent,
// the margins and the flow's direction, then the migration's erodibility and the keys of the
// velocity perturbation it multiplies (channel_flow_keys): "DOMAIN_DX 1, DOMAIN_DY 76.6333,
// DOMAIN_NX 26, DOMAIN_NY 25, CHNL_MARGIN 1, DOMAIN_GRID_DIR 0, CHNL_FLW_DIR 90, EROD_COEF
// 1.688e-07, DOMAIN_SLOPE 0.0336612, CHNL_MAX_DEPTH 1.61035, CHNL_WIDTH 30, CHNL_WAVELENGTH
// 8796.72". Without a parameter set, every name.
std::string channel_drift_keys(iParameters const* params);

// The grid a centerline's geographic points are placed on and the border lines across the flow
// at the ends of its margins: "DOMAIN_OX 0, DOMAIN_OY 0, DOMAIN_DX 10, DOMAIN_DY 10, DOMAIN_NX 40,
// DOMAIN_NY 30, DOMAIN_GRID_DIR 0, CHNL_MARGIN 2, CHNL_WIDTH 30, CHNL_FLW_DIR 90". Without a
// parameter set, every name.
std::string centerline_frame_keys(iParameters const* params);
