// Honouring of a well, current and earlier rules, mostly through a real pillar (DepositionSet)
// that reports its deposits and erosions to the well.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "DepositionSet.hpp"
#include "Fixtures.hpp"
#include "MassBalance.hpp"
#include "Parameters.hpp"
#include "Tracer.hpp"
#include "Well.hpp"

namespace {

using namespace example_facies;

// A well named W on the bricks given (bottom first, from bottom), with channel maximum depth H,
// closure off, standing on a pillar at elevation 0; the tracer admits the conditioning debug
// messages. attach false leaves the pillar without the well (to build a pile first).
struct WellHonouringRig {
  explicit WellHonouringRig(Bricks const& bricks, double max_depth = 4, double bottom = 0,
                            bool new_rules = true, bool attach = true)
  {
    tracer.setTraceLevel(TL_DEBUG);
    tracer.setTraceCond(true);
    params.setCondNewAlgo(new_rules);
    well.channel_settings(well_settings(max_depth));
    fill_well(well, "W", bricks, bottom);
    if (attach) pillar.well(&well);
    capture.clear();
  }
  void attach()
  {
    pillar.well(&well);
    capture.clear();
  }
  // A deposit of th (m) of f on the pillar, one iteration after the previous one.
  void deposit(double th, Facies const& f) { pillar.deposit_thickness(th, f, ++age, &mb); }
  Lines const& lines() const { return capture.lines(); }

  Parameters params{nullptr};
  Tracer tracer;
  TraceCapture capture{tracer};
  MassBalance mb{false};
  DepositionSet pillar;
  Well well{&params, &tracer, nullptr};
  unsigned age = 0;
};

}  // namespace

// ---------------------------------------------------------------------------------------------
// Current rules

TEST(Well, FineDepositsThenAChannelBrick)
{
  // Dry well, closure off, OB 2 m and PB 2 m from 0, H = 4 m.
  WellHonouringRig r({{OB, 2}, {PB, 2}});
  r.deposit(1.0, OB);
  EXPECT_EQ(r.lines(), Lines{debug("Well W: Dep. Case F2 al=zdom=1")});
  EXPECT_EQ(r.well.al(), 1);
  EXPECT_EQ(r.well.active_brick(), 0u);
  EXPECT_EQ(r.well.zdom(), 1);

  r.capture.clear();
  r.deposit(2.0, OB);  // from 1 to 3: the OB brick is honoured, OB cannot honour PB
  const Lines expected = {
      debug("Well W: New ab #1 [2,4] al = 2 : PB"),
      debug("Well W: Dep. Case F1 al=2"),
      debug("Well W: Dep. Case E zdep=al=2"),
      debug("Well W: Dep. Case H1 al=2"),
  };
  EXPECT_EQ(r.lines(), expected);
  EXPECT_EQ(r.well.al(), 2);
  EXPECT_EQ(r.well.active_brick(), 1u);
  EXPECT_EQ(r.well.zdom(), 3);
}

TEST(Well, ChannelDepositsOnAChannelBrick)
{
  struct Case {
    const char* name;
    double th;  // PB deposited on the pillar's 2 m of OB
    bool turbidite;
    Lines lines;
    double al;
    bool honored;
  };
  const Case cases[] = {
      {"G2: 1 m left", 1.0, false,
       {debug("Well W: New ab #1 [2,4] al = 2 : PB"), debug("Well W: Dep. Case F1 al=2"),
        debug("Well W: Dep. Case G2 al=zdom=3")},
       3, false},
      // 0.05 m left, less than 0.1 m: the brick counts as honoured, and so the well.
      {"G2 then G3", 1.95, false,
       {debug("Well W: New ab #1 [2,4] al = 2 : PB"), debug("Well W: Dep. Case F1 al=2"),
        debug("Well W: Dep. Case G2 al=zdom=3.95"), info("Well W: Completely honored!"),
        debug("Well W: Dep. Case G3 al=4")},
       4, true},
      // Turbidite: 1 m left is less than 0.1 × 14 = 1.4 m.
      {"turbidite G3", 1.0, true,
       {debug("Well W: New ab #1 [2,4] al = 2 : PB"), debug("Well W: Dep. Case F1 al=2"),
        debug("Well W: Dep. Case G2 al=zdom=3"), info("Well W: Completely honored!"),
        debug("Well W: Dep. Case G3 al=4")},
       4, true},
  };
  for (Case const& c : cases) {
    WellHonouringRig r({{OB, 2}, {PB, 2}});
    if (c.turbidite) r.params.setUsingTurbi();
    r.params.setCondNewAlgo(true);
    r.deposit(2.0, OB);
    ASSERT_EQ(r.lines(), Lines{debug("Well W: Dep. Case F2 al=zdom=2")}) << c.name;
    r.capture.clear();
    r.deposit(c.th, PB);
    EXPECT_EQ(r.lines(), c.lines) << c.name;
    EXPECT_DOUBLE_EQ(r.well.al(), c.al) << c.name;
    EXPECT_EQ(r.well.completely_honored(), c.honored) << c.name;
  }
}

TEST(Well, ChannelDepositThroughAWholeChannelBrick)
{
  // CL 1 m, PB 2 m: a PB deposit of 2 m honours CL (G1) and half of PB (G2).
  WellHonouringRig r({{CL, 1}, {PB, 2}});
  r.deposit(2.0, PB);
  const Lines expected = {
      debug("Well W: New ab #1 [1,3] al = 1 : PB"),
      debug("Well W: Dep. Case G1 al=1"),
      debug("Well W: Dep. Case E zdep=al=1"),
      debug("Well W: Dep. Case G2 al=zdom=2"),
  };
  EXPECT_EQ(r.lines(), expected);
  EXPECT_EQ(r.well.al(), 2);
}

TEST(Well, ChannelDepositOnTooMuchFineMaterial)
{
  // OB 2 m, PB 2 m; the pillar holds OB up to 2.5 m, then PB from 2.5 to 3.5 m: above the active
  // level (2 m) 0.5 m of 1.5 m is fine, 1/3 > 0.2: case G0, the level stays.
  WellHonouringRig r({{OB, 2}, {PB, 2}});
  r.deposit(2.5, OB);
  ASSERT_EQ(r.well.al(), 2);
  ASSERT_EQ(r.well.active_brick(), 1u);
  r.capture.clear();
  r.deposit(1.0, PB);
  EXPECT_EQ(r.lines(), Lines{debug("Well W: Dep. Case G0 pob=0.333333")});
  EXPECT_EQ(r.well.al(), 2);
  EXPECT_EQ(r.well.zdom(), 3.5);
}

TEST(Well, DeepDepositRaisesTheLevelFirst)
{
  // H = 2 m: an OB deposit whose top is 5 m honours everything up to 5 − 0.98 × 2 = 3.04 m
  // (case D). OB cannot honour PB; the well up to 5 m holds D = (4 − 3.04) + 2 + 2 = 4.96 m, of
  // which F = 2 m fine: 2 / 4.96 = 0.403226 < 0.5 (H2), and zob = min(6, 5) = 5.
  WellHonouringRig r({{OB, 2}, {PB, 2}, {OB, 2}}, 2);
  r.deposit(5.0, OB);
  const Lines expected = {
      debug("Well W: New ab #1 [2,4] al = 2 : PB"),
      debug("Well W: Dep. Case D al=zmin=3.04"),
      debug("Well W: Dep. Case E zdep=al=3.04"),
      debug("Well W: Dep. Case H2 al=3.04 as zob=5 and pob=0.403226"),
  };
  EXPECT_EQ(r.lines(), expected);
  EXPECT_DOUBLE_EQ(r.well.al(), 3.04);
  EXPECT_EQ(r.well.active_brick(), 1u);
}

TEST(Well, MostlyFineWellGivesUpTheChannelBrick)
{
  // OB 1, PB 1, OB 3 m, H = 4 m. After OB up to 1 m, OB from 1 to 4 m: PB active at 1 m; the
  // well up to 4 m: D = (2 − 1) + 1 + 3 = 5, F = 3: 0.6 ≥ 0.5, case H3 moves to zob = 4.
  WellHonouringRig r({{OB, 1}, {PB, 1}, {OB, 3}});
  r.deposit(1.0, OB);
  ASSERT_EQ(r.lines(), Lines{debug("Well W: Dep. Case F2 al=zdom=1")});
  r.capture.clear();
  r.deposit(3.0, OB);
  const Lines expected = {
      debug("Well W: New ab #1 [1,2] al = 1 : PB"),
      debug("Well W: Dep. Case F1 al=1"),
      debug("Well W: New ab #2 [2,5] al = 2 : OB"),
      debug("Well W: Dep. Case H3 al=zob=4 as pob=0.6"),
  };
  EXPECT_EQ(r.lines(), expected);
  EXPECT_EQ(r.well.al(), 4);
  EXPECT_EQ(r.well.active_brick(), 2u);
}

TEST(Well, DepositsOutsideTheWell)
{
  WellHonouringRig r({{OB, 1}, {PB, 1}}, 4, 10.0);  // from 10 to 12 m
  r.deposit(1.0, OB);
  EXPECT_EQ(r.lines(), Lines{debug("Well W: Dep. Case B1 zdom=1 < zb=10")});
  EXPECT_EQ(r.well.al(), 10);

  WellHonouringRig s({{OB, 1}});
  s.well.set_al(0.5, nullptr);
  s.deposit(0.25, OB);  // from 0 to 0.25, below the active level
  EXPECT_EQ(s.lines(), Lines{debug("Well W: Dep. Case C zdom=0.25 < al=0.5")});
  EXPECT_EQ(s.well.al(), 0.5);

  s.capture.clear();
  s.well.deposit(UDF, 0.5, 0.25, 0, s.pillar);  // undefined facies on a fine brick: E, F2
  EXPECT_EQ(s.lines(), (Lines{debug("Well W: Dep. Case E zdep=al=0.5"),
                              debug("Well W: Dep. Case F2 al=zdom=0.75")}));
}

TEST(Well, NeutralDepositOnAChannelBrick)
{
  WellHonouringRig r({{PB, 2}, {OB, 1}});
  r.well.deposit(UDF, 0.5, 0, 0, r.pillar);
  EXPECT_EQ(r.lines(), Lines{debug("Well W: Dep. Case H1 or H2 for neutral deposit al=0")});
  EXPECT_EQ(r.well.al(), 0);
}

TEST(Well, DepositsOnAWetWell)
{
  // OB 2 m, PB 2 m from 0, H = 4 m, active level 1 m in the OB brick; the water top
  // twat = zdep + th + wd.
  struct Case {
    const char* name;
    double zdep, th, wd;
    Lines lines;
    double al;
  };
  const Case cases[] = {
      {"A1", -3, 1, 1, {debug("Well W: Dep. Case A1 twat=-1 < zb=0")}, 1},
      {"A2a", 0, 0.5, 2,
       {debug("Well W: New ab #1 [2,4] al = 2 : PB"), debug("Well W: Dep. Case A2a al=twat=2.5")},
       2.5},
      {"A2b", 1, 1, 1, {debug("Well W: Dep. Case A2b al=1 < zdom=2")}, 1},
      {"A3", 1, 1, 5,
       {debug("Well W: New ab #1 [2,4] al = 2 : PB"), debug("Well W: Dep. Case A3 al=zt=4")}, 4},
      {"A4", 5, 1, 1, {debug("Well W: Dep. Case A4 zdep=5 > zt=4")}, 1},
      // The water top at the well's top matches no wet case: the dry rules follow.
      {"none", 2, 1, 1,
       {debug("Well W: New ab #1 [2,4] al = 2 : PB"), debug("Well W: Dep. Case F1 al=2"),
        debug("Well W: Dep. Case H1 al=2")},
       2},
  };
  for (Case const& c : cases) {
    WellHonouringRig r({{OB, 2}, {PB, 2}});
    r.well.set_al(1, nullptr);
    r.well.wet(true);
    r.capture.clear();
    r.well.deposit(OB, c.th, c.zdep, c.wd, r.pillar);
    EXPECT_EQ(r.lines(), c.lines) << c.name;
    EXPECT_EQ(r.well.al(), c.al) << c.name;
    EXPECT_EQ(r.well.zdom(), c.zdep + c.th) << c.name;
  }
}

TEST(Well, ErosionsOfAWetWell)
{
  struct Case {
    const char* name;
    double z, wd;
    Lines lines;
    double al;
  };
  const Case cases[] = {
      {"A1", -3, 1, {debug("Well W: ErD. Case A1 twat=-2 < zb=0")}, 1},
      {"A2a", 0.5, 2,
       {debug("Well W: New ab #1 [2,4] al = 2 : PB"),
        debug("Well W: ErD. Case A2a al=twat=2.5")},
       2.5},
      {"A2b", 2, 1, {debug("Well W: ErD. Case A2b al=1 < zdom=2")}, 1},
      {"A3", 2, 5,
       {debug("Well W: New ab #1 [2,4] al = 2 : PB"), debug("Well W: ErD. Case A3 al=zt=4")},
       4},
      {"A4", 5, 1, {debug("Well W: ErD. Case A4 z=5 > zt=4")}, 1},
  };
  for (Case const& c : cases) {
    WellHonouringRig r({{OB, 2}, {PB, 2}});
    r.well.set_al(1, nullptr);
    r.well.wet(true);
    r.capture.clear();
    r.well.erode_down_to(c.z, c.wd, r.pillar);
    EXPECT_EQ(r.lines(), c.lines) << c.name;
    EXPECT_EQ(r.well.al(), c.al) << c.name;
    EXPECT_EQ(r.well.zdom(), c.z) << c.name;
  }
}

TEST(Well, ErosionFromTheTopReactivatesBricks)
{
  WellHonouringRig r({{OB, 1}, {OB, 1}, {OB, 2}});
  r.deposit(3.0, OB);
  ASSERT_EQ(r.well.al(), 3);
  ASSERT_EQ(r.well.active_brick(), 2u);
  r.capture.clear();
  r.pillar.erode_thickness(2.5, &r.mb);  // down to 0.5 m, inside the first brick
  const Lines expected = {
      debug("Well W: New ab #1 [1,2] al = 2 : OB"),
      debug("Well W: New ab #0 [0,1] al = 1 : OB"),
      debug("Well W: ErD. Case None al=z=0.5"),
  };
  EXPECT_EQ(r.lines(), expected);
  EXPECT_EQ(r.well.al(), 0.5);
  EXPECT_EQ(r.well.active_brick(), 0u);
  EXPECT_EQ(r.well.zdom(), 0.5);

  r.capture.clear();
  r.pillar.erode_thickness(1.0, &r.mb);  // below the well's bottom: nothing but zdom changes
  EXPECT_EQ(r.lines(), Lines{debug("Well W: ErD. Case B1 zdom=-0.5 < zb=0")});
  EXPECT_EQ(r.well.al(), 0.5);
  EXPECT_EQ(r.well.zdom(), -0.5);
}

TEST(Well, ErosionReactivatesACompletelyHonouredWell)
{
  WellHonouringRig r({{OB, 2}, {PB, 2}});
  r.deposit(2.0, OB);
  r.deposit(1.95, PB);  // G2, then G3: the well is completely honoured at 4 m
  ASSERT_TRUE(r.well.completely_honored());
  r.capture.clear();
  r.pillar.erode_thickness(0.45, &r.mb);  // down to 3.5 m, inside the PB brick again
  const Lines expected = {
      info("Well W: Reactivated!"),
      debug("Well W: New ab #1 [2,4] al = 4 : PB"),
      debug("Well W: ErD. Case None al=z=3.5"),
  };
  EXPECT_EQ(r.lines(), expected);
  EXPECT_FALSE(r.well.completely_honored());
  EXPECT_EQ(r.well.active_brick(), 1u);
  EXPECT_DOUBLE_EQ(r.well.al(), 3.5);
  EXPECT_EQ(r.well.botab(), 2);
  EXPECT_EQ(r.well.topab(), 4);
}

TEST(Well, ErosionFromTheTopAboveTheActiveLevel)
{
  // A pile laid before the well was attached, eroded down to 2.5 m: the level rises to 2.5 m
  // when at most 0.2 of the pile between 0 and 2.5 m is fine.
  struct Case {
    const char* name;
    double pb, ob;  // the pile: PB then OB (m)
    Lines lines;
    double al;
  };
  const Case cases[] = {
      // 0.5 m of OB in 2.5 m: exactly 0.2, not more.
      {"fine share 0.2", 2.0, 1.0, {debug("Well W: ErD. Case None al=z=2.5")}, 2.5},
      {"fine share 0.6", 1.0, 2.0, {debug("Well W: ErD. Case G0 pob=0.6")}, 0},
  };
  for (Case const& c : cases) {
    WellHonouringRig r({{PB, 4}}, 4, 0, true, false);
    r.deposit(c.pb, PB);
    r.deposit(c.ob, OB);
    r.attach();
    r.pillar.erode_thickness(0.5, &r.mb);
    EXPECT_EQ(r.lines(), c.lines) << c.name;
    EXPECT_EQ(r.well.al(), c.al) << c.name;
  }
  // A pillar without units ends the erosion at once.
  WellHonouringRig r({{PB, 4}});
  r.well.erode_down_to(2.5, 0, r.pillar);
  EXPECT_TRUE(r.lines().empty());
  EXPECT_EQ(r.well.al(), 0);
  EXPECT_EQ(r.well.zdom(), 2.5);
}

TEST(Well, ErosionFromTheBase)
{
  // The bricks below the pillar's new base count as honoured.
  WellHonouringRig r({{OB, 1}, {PB, 1}, {OB, 1}}, 4, 0, true, false);
  r.deposit(3.0, OB);
  r.attach();
  r.pillar.erode_thickness_from_bottom(1.5);
  EXPECT_EQ(r.lines(), Lines{debug("Well W: New ab #1 [1,2] al = 1 : PB")});
  EXPECT_EQ(r.well.al(), 1.5);
  EXPECT_EQ(r.well.active_brick(), 1u);
  EXPECT_EQ(r.well.zdom(), 1.5);

  // Up to a level below the active level: nothing changes.
  WellHonouringRig s({{OB, 3}});
  s.deposit(2.5, OB);
  s.capture.clear();
  s.pillar.erode_thickness_from_bottom(1.0);
  EXPECT_TRUE(s.lines().empty());
  EXPECT_EQ(s.well.al(), 2.5);
  EXPECT_EQ(s.well.zdom(), 2.5);

  // The pillar's top below the active level (the water raised the level): case C.
  WellHonouringRig t({{OB, 4}});
  t.well.set_al(1, nullptr);
  t.well.wet(true);
  t.well.deposit(OB, 0.5, 0, 2.0, t.pillar);  // A2a: the level climbs to the water top 2.5
  t.well.wet(false);
  t.capture.clear();
  t.well.erode_up_to(0.2, 0);
  EXPECT_EQ(t.lines(), Lines{debug("Well W: ErU. Case C zdom=0.5 < al=2.5")});
  EXPECT_EQ(t.well.al(), 2.5);
}

TEST(Well, WhatThePillarPassesToItsWell)
{
  // The thickness includes the carried residual, the bottom is the new top minus it, and the
  // water depth is the pillar's.
  WellHonouringRig r({{OB, 0.5}});
  r.deposit(1.0, OB);
  ASSERT_TRUE(r.well.completely_honored());
  r.capture.clear();
  r.deposit(0.004, OB);  // only the pillar's residual grows: the well hears nothing
  EXPECT_TRUE(r.lines().empty());
  EXPECT_EQ(r.well.zdom(), 1);
  r.deposit(0.016, OB);  // 0.02 m with the residual, laid from 1 m (not 1.004 m)
  EXPECT_EQ(r.lines(), Lines{debug("Well W: Dep. Case B2 zdep=1 > zt=0.5")});
  EXPECT_DOUBLE_EQ(r.well.zdom(), 1.02);

  r.capture.clear();
  r.pillar.water_depth(2.0);
  EXPECT_TRUE(r.well.wet());
  r.deposit(0.5, PB);  // wet: the wet cases run first
  EXPECT_EQ(r.lines(), Lines{debug("Well W: Dep. Case A4 zdep=1.02 > zt=0.5")});

  WellHonouringRig s({{OB, 1}}, 4, 10.0);
  s.pillar.water_depth(2.0);
  s.deposit(1.0, OB);  // the water top 1 + 2 m
  s.pillar.erode_thickness(0.25, &s.mb);
  const Lines expected = {
      debug("Well W: Dep. Case A1 twat=3 < zb=10"),
      debug("Well W: ErD. Case A1 twat=2.75 < zb=10"),
  };
  EXPECT_EQ(s.lines(), expected);
}

TEST(Well, ChildWellsCompleteSilently)
{
  WellHonouringRig r({{OB, 1}});
  Well* child = r.well.add_child(std::make_unique<Well>(&r.params, &r.tracer, &r.well));
  fill_well(*child, "W_1", {{OB, 1}});
  DepositionSet pillar;
  pillar.well(child);
  r.capture.clear();
  pillar.deposit_thickness(2.0, OB, 1, &r.mb);
  EXPECT_EQ(r.lines(), Lines{debug("Well W_1: Dep. Case F1 al=1")});
  EXPECT_TRUE(child->completely_honored());
}

TEST(Well, HonouringInvariants)
{
  const std::string wet = "(wd > 0. && _wet) || !_wet failed at [src/kernel/Well.cpp, line: ";
  WellHonouringRig r({{PB, 2}, {OB, 1}});
  const DepositionSet& p = r.pillar;
  EXPECT_EQ(thrown_text([&] { r.well.deposit(PB, 0, 0, 0, p); }),
            "th > 0. failed at [src/kernel/Well.cpp, line: 114]");
  EXPECT_EQ(thrown_text([&] { r.well.deposit(PB, std::nan(""), 0, 0, p); }),
            "th > 0. failed at [src/kernel/Well.cpp, line: 114]");
  r.well.wet(true);
  EXPECT_EQ(thrown_text([&] { r.well.deposit(PB, 1, 0, 0, p); }), wet + "115]");
  EXPECT_EQ(thrown_text([&] { r.well.erode_down_to(1, 0, p); }), wet + "374]");
  EXPECT_EQ(thrown_text([&] { r.well.erode_up_to(1, 0); }), wet + "495]");
  r.well.wet(false);
  EXPECT_EQ(r.well.al(), 0);

  // A channel deposit off the active level on a pillar whose top unit is not that deposit.
  EXPECT_EQ(thrown_text([&] { r.well.deposit(PB, 1, 0.5, 0, p); }),
            "tmpb->nature() == facies failed at [src/kernel/Well.cpp, line: 233]");
  DepositionSet fine;
  fine._units.emplace_back(OB, 100, 0);
  EXPECT_EQ(thrown_text([&] { r.well.deposit(PB, 1, 0.5, 0, fine); }),
            "tmpb->nature() == facies failed at [src/kernel/Well.cpp, line: 233]");
}

// Regression: the fatal messages wrote the facies id as one character, a raw control byte; they
// write the number.
TEST(Well, FaciesOfNoNatureAreFatal)
{
  WellHonouringRig r({{facies_of(14, 0), 1}});
  r.tracer.setTraceLevel(TL_WARNING);
  EXPECT_EQ(thrown_text([&] { r.well.deposit(OB, 0.5, 0, 0, r.pillar); }),
            "false failed at [src/kernel/Well.cpp, line: 342]");
  EXPECT_EQ(r.capture.text(),
            "### FATAL ### : Active brick is not Erodable, Non-Erodable or Neutral!! (14)\n");

  WellHonouringRig s({{PB, 2}});
  s.tracer.setTraceLevel(TL_WARNING);
  EXPECT_EQ(thrown_text([&] { s.well.deposit(facies_of(15, 2), 0.5, 0, 0, s.pillar); }),
            "false failed at [src/kernel/Well.cpp, line: 336]");
  EXPECT_EQ(s.capture.text(),
            "### FATAL ### : Deposited brick is not Erodable, Non-Erodable or Neutral!! (15)\n");
}

// ---------------------------------------------------------------------------------------------
// Earlier rules (usingCondNewAlgo false)

TEST(Well, EarlierRulesDepositOfNothingWarns)
{
  WellHonouringRig r({{PB, 2}, {OB, 2}}, 4, 0, false);
  r.well.deposit(PB, 0, 0, 0, r.pillar);
  EXPECT_EQ(r.capture.text(),
            "#  WARNING  # : Entering into Well::deposit with a negative or null deposit depth\n");
  EXPECT_EQ(r.well.al(), 0);
  EXPECT_EQ(r.well.zdom(), 0);

  // A completely honoured well follows nothing, not even zdom.
  r.well.set_al(9, nullptr);
  ASSERT_TRUE(r.well.completely_honored());
  r.well.deposit(PB, 1, 5, 0, r.pillar);
  EXPECT_EQ(r.well.zdom(), 0);
}

TEST(Well, EarlierRulesDepositOnAChannelBrick)
{
  // PB 2 m active at 0, H = 4 m, dry: zlim = top − 3.2 m is below the level.
  struct Case {
    const char* name;
    Facies facies;
    double th;
    Lines lines;
    double al;
    std::size_t brick;
  };
  const Case cases[] = {
      {"PB to 1 m: 1 m left", PB, 1.0, {}, 1, 0},
      {"PB to 1.95 m: 0.05 m left counts", PB, 1.95,
       {debug("   Well W: extra exceeding thickness 0.05 in honored facies PB "),
        debug("Well W : new ab #1 [2,4] al = 2 :OB")},
       2, 1},
      {"OB on PB: different", OB, 1.0, {}, 0, 0},
      {"MP on PB: both channel facies", MP, 1.0, {}, 1, 0},
  };
  for (Case const& c : cases) {
    WellHonouringRig r({{PB, 2}, {OB, 2}}, 4, 0, false);
    r.deposit(c.th, c.facies);
    EXPECT_EQ(r.lines(), c.lines) << c.name;
    EXPECT_EQ(r.well.al(), c.al) << c.name;
    EXPECT_EQ(r.well.active_brick(), c.brick) << c.name;
  }
}

TEST(Well, EarlierRulesSkipNeutralBricksAndClimbUnderWater)
{
  // UDF 1 m, OB 1 m: a deposit within the neutral brick moves the level to its top.
  WellHonouringRig r({{UDF, 1}, {OB, 1}}, 4, 0, false);
  r.well.deposit(OB, 0.5, 0, 0, r.pillar);
  EXPECT_EQ(r.well.al(), 0.5);
  EXPECT_TRUE(r.lines().empty());
  r.well.deposit(OB, 1.0, 0.5, 0, r.pillar);
  EXPECT_EQ(r.lines(), Lines{debug("Well W : new ab #1 [1,2] al = 1 :OB")});
  EXPECT_EQ(r.well.al(), 1.5);
  EXPECT_EQ(r.well.active_brick(), 1u);

  // OB 1, PB 1, OB 2 m under 5 m of water: zlim = 0.5 + 5 − 0.8 × 4 = 2.3 m.
  WellHonouringRig s({{OB, 1}, {PB, 1}, {OB, 2}}, 4, 0, false);
  s.well.deposit(OB, 0.5, 0, 5, s.pillar);
  const Lines expected = {
      debug("Well W : new ab #1 [1,2] al = 1 :PB"),
      debug("Well W : new ab #2 [2,4] al = 2 :OB"),
  };
  EXPECT_EQ(s.lines(), expected);
  EXPECT_DOUBLE_EQ(s.well.al(), 2.3);
  EXPECT_EQ(s.well.active_brick(), 2u);
}

TEST(Well, EarlierRulesDifferentFacies)
{
  Parameters params(nullptr);
  const Well well(&params, nullptr, nullptr);
  struct Case {
    Facies brick, deposited;
    bool different;
  };
  const Case cases[] = {
      {LV, CSI, false}, {LV, OB, true},  {UDF, OB, false}, {UDF, PB, false},
      {PB, MP, false},  {PB, PB, false}, {PB, OB, true},   {OB, LV, true},
      {CCH, LV, false}, {OB, OB, false}, {MP, CL, false},  {CSI, PB, true},
  };
  for (Case const& c : cases)
    EXPECT_EQ(well.different_old(c.brick, c.deposited), c.different)
        << c.brick.description().brief() << " / " << c.deposited.description().brief();

  double bottom = 0;
  double near = 0;
  Well w(&params, nullptr, nullptr);
  w.channel_settings(well_settings(4));
  EXPECT_DOUBLE_EQ(w.channel_bottom_old(10, bottom, near), 6.8);  // 10 − 0.8 × 4
  EXPECT_EQ(bottom, 6);
  EXPECT_DOUBLE_EQ(near, 6.8);
}

TEST(Well, EarlierRulesErosions)
{
  // OB 1, UDF 1, OB 1, OB 1 m, active level 2.5 m in the third brick.
  WellHonouringRig r({{OB, 1}, {UDF, 1}, {OB, 1}, {OB, 1}}, 4, 0, false);
  r.well.set_al(2.5, nullptr);
  r.capture.clear();
  // From the top to 1.5 m: the neutral brick is reactivated, then skipped upwards.
  r.well.erode_down_to(1.5, 0, r.pillar);
  const Lines expected = {
      debug("Well W : new ab #1 [1,2] al = 1.5 : UDF"),
      debug("Well W : new ab #2 [2,3] al = 1.5 :OB"),
  };
  EXPECT_EQ(r.lines(), expected);
  EXPECT_EQ(r.well.al(), 2);
  EXPECT_EQ(r.well.active_brick(), 2u);
  EXPECT_EQ(r.well.zdom(), 1.5);

  // Below the bottom: the first brick, the level clamped to it.
  r.well.erode_down_to(-1, 0, r.pillar);
  EXPECT_EQ(r.well.al(), 0);
  EXPECT_EQ(r.well.active_brick(), 0u);

  // From the base: up to 1.5 m the level follows into the neutral brick, which is skipped.
  r.capture.clear();
  r.well.erode_up_to(1.5, 0);
  EXPECT_EQ(r.well.al(), 2);
  EXPECT_EQ(r.well.active_brick(), 2u);
  EXPECT_EQ(r.well.zdom(), 1.5);
  r.capture.clear();
  r.well.erode_up_to(9, 0);
  EXPECT_EQ(r.lines(), (Lines{debug("Well W : new ab #3 [3,4] al = 9 :OB"),
                              info("Well W completely honored")}));
  EXPECT_EQ(r.well.al(), 4);
  EXPECT_TRUE(r.well.completely_honored());
  r.capture.clear();
  r.well.erode_down_to(3.5, 0, r.pillar);
  EXPECT_EQ(r.lines(),
            (Lines{info("Well W reactivated"), debug("Well W : new ab #3 [3,4] al = 3.5 : OB")}));
  EXPECT_EQ(r.well.al(), 3.5);
}

TEST(Well, EarlierRulesLevelThatIsNotANumber)
{
  WellHonouringRig r({{PB, 2}, {OB, 2}}, 4, 0, false);
  r.well.set_al(std::nan(""), nullptr);
  EXPECT_EQ(thrown_text([&] { r.well.deposit(PB, 1, 0, 0, r.pillar); }),
            "_al >= _botab || _al <= _topab failed at [src/kernel/Well.cpp, line: 2219]");

  // A level that stops being a number while the deposit honours the bricks it matches: bricks of
  // infinite thickness (−inf then +inf) put the top of the third brick at −inf + inf = NaN, and
  // the level, raised to it, fails the check at the head of the next pass. (The checks of lines
  // 2274 and 2321 follow a climb that only takes numbers and cannot fail.)
  const double inf = HUGE_VAL;
  WellHonouringRig s({{PB, 1}, {PB, -inf}, {PB, inf}, {PB, 1}}, 4, 0, false);
  EXPECT_EQ(thrown_text([&] { s.well.deposit(PB, 3, 0, 0, s.pillar); }),
            "_al >= _botab || _al <= _topab failed at [src/kernel/Well.cpp, line: 2315]");
}
