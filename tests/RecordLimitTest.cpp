// The events that lay or cut deposits and the keys their messages name when a limit of the deposit
// record is met: the table itself, and the texts of the keys with hand-set values.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "DistributionGenerator.hpp"
#include "Fixtures.hpp"
#include "Parameters.hpp"
#include "QvConstants.hpp"
#include "RecordLimit.hpp"
#include "TimeProcess.hpp"

TEST(RecordLimit, EveryEventHasANameAndKeys)
{
  // Each event named, each driven by keys or by what it names instead; two events share the name
  // "draping" (the draping layer and the flood's drape), each other name is one event's.
  Parameters p(nullptr);
  std::multiset<std::string> names;
  for (int e = 0; e < RE_COUNT; ++e) {
    const auto event = static_cast<RecordEvent>(e);
    const std::string name = record_event_name(event);
    EXPECT_FALSE(name.empty()) << e;
    names.insert(name);
    EXPECT_FALSE(record_event_keys(&p, event, false, 1).empty()) << name;
    EXPECT_EQ(record_event_keys(&p, event, true, 7).rfind("the age 7 (AGE, LAUNCH_IT)", 0), 0u)
        << name;
  }
  for (std::string const& name : names)
    EXPECT_EQ(names.count(name), name == "draping" ? 2u : 1u) << name;
  // The error type: a standard exception whose text is the message.
  const RecordLimit limit("a text");
  EXPECT_EQ(std::string(limit.what()), "a text");
}

TEST(RecordLimit, KeysWithTheirValuesAndOnlyThoseTheirTypeReads)
{
  // A parameter set with hand-set values: the law's and the clock's keys only those of their
  // type, ints as ints, reals with 6 significant digits; without a set, every key by name.
  Parameters p(nullptr);
  p.setParam(KEY_AG_TYPE, AGG_DR);
  p.setParam(KEY_AG_OB_DIST, DIST_UNIFORM);
  p.setParam(KEY_AG_OB_MIN, 99999);
  p.setParam(KEY_AG_OB_MAX, 123456.789);
  p.setParam(KEY_AG_OB_FREQ, FREQ_POISSON);
  p.setParam(KEY_AG_OB_POISSON, 30);
  p.setParam(KEY_AG_OB_PEL_DRAP_INT, 2.5);
  p.setParam(KEY_DOMAIN_ZREF, -1e30);
  p.setParam(KEY_DOMAIN_DX, 52631);
  p.setParam(KEY_DOMAIN_NX, 20);
  struct Row {
    const char* name;
    std::string text;
    std::string expected;
  };
  const Row rows[] = {
      {"draping layer", record_event_keys(&p, RE_DRAPING, false, 3),
       "AG_TYPE 1, AG_OB_DIST 1, AG_OB_MIN 99999, AG_OB_MAX 123457, AG_OB_FREQ 2, "
       "AG_OB_POISSON 30"},
      {"its time span", record_event_keys(&p, RE_DRAPING, true, 10000002),
       "the age 10000002 (AGE, LAUNCH_IT), AG_OB_FREQ 2, AG_OB_POISSON 30"},
      {"a flood's drape", record_event_keys(&p, RE_DRAPE, false, 3),
       "AG_OB_PEL_DRAP_INT 2.5, AG_OB_FREQ 2, AG_OB_POISSON 30"},
      {"a point bar", record_event_keys(&p, RE_POINT_BAR, false, 3),
       "CHNL_MAX_DEPTH " + real_with_digits(p.getParamDouble(KEY_CHNL_MAX_DEPTH)) +
           ", DOMAIN_ZREF -1e+30"},
      {"a channel's time span", record_event_keys(&p, RE_CHANNEL, true, 5),
       "the age 5 (AGE, LAUNCH_IT)"},
      {"an imported surface", record_event_keys(&p, RE_TOPOGRAPHY, false, 3),
       "the imported surface"},
      {"a host's layer", record_event_keys(&p, RE_UNIFORM, false, 3), "the values given"},
      {"no parameter set", record_event_keys(nullptr, RE_WETLAND, false, 3),
       "AG_OB_PEAT, AG_OB_FREQ, AG_OB_PERIOD, AG_OB_POISSON"},
      {"the channel's length", channel_length_keys(&p),
       "DOMAIN_DX 52631, DOMAIN_DY " + real_with_digits(p.getParamDouble(KEY_DOMAIN_DY)) +
           ", DOMAIN_NX 20, DOMAIN_NY " + std::to_string(p.getParamInt(KEY_DOMAIN_NY)) +
           ", CHNL_WIDTH " + real_with_digits(p.getParamDouble(KEY_CHNL_WIDTH)) +
           ", CHNL_MARGIN " + real_with_digits(p.getParamDouble(KEY_CHNL_MARGIN))},
      // Where the border lines lie, then what moves the channel: the fluvial defaults but
      // DOMAIN_DX and DOMAIN_NX, the perturbation's keys those of no setting.
      {"the channel's drift past the border lines", channel_drift_keys(&p),
       "DOMAIN_DX 52631, DOMAIN_DY 10, DOMAIN_NX 20, DOMAIN_NY 201, CHNL_MARGIN 12, "
       "DOMAIN_GRID_DIR 0, CHNL_FLW_DIR 90, EROD_COEF 4e-08, DOMAIN_SLOPE 0.001, "
       "CHNL_MAX_DEPTH 3, CHNL_WIDTH 30, CHNL_WAVELENGTH 375"},
      {"the channel's drift without a parameter set", channel_drift_keys(nullptr),
       "DOMAIN_DX, DOMAIN_DY, DOMAIN_NX, DOMAIN_NY, CHNL_MARGIN, DOMAIN_GRID_DIR, CHNL_FLW_DIR, "
       "EROD_COEF, DOMAIN_SLOPE, CHNL_MAX_DEPTH, CHNL_WIDTH, FRICTION_COEFF, SCOUR_FACTOR, "
       "CHNL_WAVELENGTH, CONCENTRATION"},
      // The fluvial defaults but DOMAIN_DX.
      {"the channel's course", channel_course_keys(&p),
       "CHNL_WIDTH 30, DOMAIN_DX 52631, DOMAIN_DY 10, DOMAIN_GRID_DIR 0, CHNL_FLW_DIR 90"},
  };
  for (Row const& row : rows) EXPECT_EQ(row.text, row.expected) << row.name;
}

// The keys of the channel's velocity perturbation name only what is used. Regression: they named
// "SCOUR_FACTOR not used, FRICTION_COEFF not used" and left out the slope, which sets the flow's
// velocity (23 m/s on a river of slope 0.029) and so the perturbation's size.
TEST(RecordLimit, KeysOfTheVelocityPerturbationAreThoseUsed)
{
  struct Row {
    const char* name;
    bool turbidite;
    double scour, friction, concentration;  // the settings, not used at 0
    std::string step;                       // channel_step_keys
    std::string flow;                       // channel_flow_keys
  };
  const Row rows[] = {
      // The friction 2π·he/(β′·wl) from the wavelength, β′ from the system's scour factor.
      {"no setting", false, 0, 0, 0,
       "CHNL_WAVELENGTH 375, CHNL_MAX_DEPTH 3, CHNL_WIDTH 30",
       "DOMAIN_SLOPE 0.001, CHNL_MAX_DEPTH 3, CHNL_WIDTH 30, CHNL_WAVELENGTH 375"},
      // β′ from the setting.
      {"a scour factor", false, 0.05, 0, 0,
       "SCOUR_FACTOR 0.05, CHNL_WAVELENGTH 375, CHNL_MAX_DEPTH 3, CHNL_WIDTH 30",
       "DOMAIN_SLOPE 0.001, CHNL_MAX_DEPTH 3, CHNL_WIDTH 30, SCOUR_FACTOR 0.05, "
       "CHNL_WAVELENGTH 375"},
      // The friction set: the wavelength no longer counts; the scour factor still drives the
      // bends' forcing (F² + A − 1), not the step.
      {"a friction and a scour factor", false, 0.05, 5, 0, "FRICTION_COEFF 5, CHNL_MAX_DEPTH 3, "
       "CHNL_WIDTH 30",
       "DOMAIN_SLOPE 0.001, CHNL_MAX_DEPTH 3, CHNL_WIDTH 30, FRICTION_COEFF 5, SCOUR_FACTOR 0.05"},
      // The concentration of a turbidity current sets its reduced gravity, so its velocity.
      {"a turbidite concentration", true, 0, 0, 0.01,
       "CHNL_WAVELENGTH 4000, CHNL_MAX_DEPTH 40, CHNL_WIDTH 800",
       "DOMAIN_SLOPE 0.005, CHNL_MAX_DEPTH 40, CHNL_WIDTH 800, CHNL_WAVELENGTH 4000, "
       "CONCENTRATION 0.01"},
      {"a river's concentration is not used", false, 0, 0, 0.01,
       "CHNL_WAVELENGTH 375, CHNL_MAX_DEPTH 3, CHNL_WIDTH 30",
       "DOMAIN_SLOPE 0.001, CHNL_MAX_DEPTH 3, CHNL_WIDTH 30, CHNL_WAVELENGTH 375"},
  };
  for (Row const& row : rows) {
    Parameters p(nullptr);
    if (row.turbidite) use_system(p, true);
    p.setScourFactor(row.scour);
    p.setFrictionCoeff(row.friction);
    p.setConcentration(row.concentration);
    EXPECT_EQ(channel_step_keys(&p), row.step) << row.name;
    EXPECT_EQ(channel_flow_keys(&p), row.flow) << row.name;
  }
  // Without a parameter set, every name.
  EXPECT_EQ(channel_step_keys(nullptr),
            "FRICTION_COEFF, SCOUR_FACTOR, CHNL_WAVELENGTH, CHNL_MAX_DEPTH, CHNL_WIDTH");
  EXPECT_EQ(channel_flow_keys(nullptr), "DOMAIN_SLOPE, CHNL_MAX_DEPTH, CHNL_WIDTH, "
                                        "FRICTION_COEFF, SCOUR_FACTOR, CHNL_WAVELENGTH, "
                                        "CONCENTRATION");
}

TEST(RecordLimit, EventsFromTheGroundAreThoseMeasuredBetweenElevations)
{
  // The events whose thickness is a difference of elevations (so that a tectonic map or an
  // imported surface may drive it), each listed once: a drape or the draping layer is a rate or
  // a law, a host's layer its own value, an imported surface names its own keys.
  struct Row {
    RecordEvent event;
    bool from_ground;
  };
  const Row rows[] = {
      {RE_DRAPING, false},     {RE_DRAPE, false},        {RE_PELAGIC, false},
      {RE_WETLAND, true},      {RE_UNIFORM, false},      {RE_POINT_BAR, true},
      {RE_OVERBANK, true},     {RE_CHANNEL, true},       {RE_CHANNEL_PLUG, true},
      {RE_CHANNEL_LOWERING, true}, {RE_SPLAY, true},     {RE_TOPOGRAPHY, false},
  };
  static_assert(sizeof(rows) / sizeof(rows[0]) == RE_COUNT, "one row per event");
  for (int e = 0; e < RE_COUNT; ++e) {
    EXPECT_EQ(rows[e].event, e);
    EXPECT_EQ(record_event_from_ground(rows[e].event), rows[e].from_ground)
        << record_event_name(rows[e].event);
  }
}

TEST(RecordLimit, InputsThatShapedTheGroundAreNamedWithTheirReach)
{
  // The host's keys when it gave any, what the input is otherwise; reals with 6 significant
  // digits (123456.789 m reads 123457).
  struct Row {
    const char* name;
    std::string text;
    std::string expected;
  };
  const Row rows[] = {
      {"a named tectonic map", tectonic_map_keys("TECTO_FILE k.t2q", 1e20, 1e23),
       "TECTO_FILE k.t2q (rates up to 1e+20 m per iteration, 1e+23 m of deformation so far)"},
      {"a host's tectonic map", tectonic_map_keys("", 0.5, 500),
       "the tectonic map (rates up to 0.5 m per iteration, 500 m of deformation so far)"},
      {"a named surface", surface_relief_keys("NEW_TOPO t.t2q, NEW_TOPO_MODE 1", 180000),
       "NEW_TOPO t.t2q, NEW_TOPO_MODE 1 (a relief of 180000 m)"},
      {"a host's surface", surface_relief_keys("", 123456.789),
       "the imported surface (a relief of 123457 m)"},
  };
  for (Row const& row : rows) EXPECT_EQ(row.text, row.expected) << row.name;
}
