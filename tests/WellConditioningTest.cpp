// Conditioning of the channel by a well: migration factors, the link with the nearest channel
// point, the pseudo-topography correction with its flags, the decisions of a well and the
// building blocks, by the current and the earlier rules.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "ChannelPoint.hpp"
#include "Fixtures.hpp"
#include "Parameters.hpp"
#include "Point3D.hpp"
#include "Well.hpp"

namespace {

const char* const level_text = "_al >= _botab || _al <= _topab";

using namespace example_facies;

// The settings of every well here (well_settings): H = 4 m, W = channel_W = 30 m, levee width 6
// (L = 180 m), flow along x, D = 450 m, closure off.
constexpr double H = 4;
constexpr double channel_W = 30;

// Brick sets (bottom first, from 0):
// a fine active brick below a channel brick;
const Bricks fine_bricks = {{OB, 4}, {PB, 6}};
// a levee active brick;
const Bricks levee_bricks = {{LV, 4}, {PB, 6}};
// a channel package reaching the well's base, under a fine brick from 10 m: nothing below the
// active level to protect (avoidance 0), the gap up ends at 10 m;
const Bricks channel_bricks = {{PB, 10}, {OB, 2}};
// a channel brick on a fine brick (top 2 m) that a channel reaching below 2 m would cut;
const Bricks cut_bricks = {{OB, 2}, {PB, 8}, {OB, 2}};
// a mud plug package as channel_bricks;
const Bricks mud_plug_bricks = {{MP, 10}, {OB, 2}};
// two bricks, OB then PB, 4 m in all, for a completely honoured well (active level set above 4).
const Bricks short_bricks = {{OB, 2}, {PB, 2}};

// A dry well "W" at the origin of the domain frame on the bricks from bottom (its pillar top at 0
// until told), its active level moved to al
// (set_al: a level above the top completes the well) and, when zdom is given (at or above al),
// its pillar top recorded there by an erosion from the top under the earlier rules, which moves
// nothing while the top stays at or above the active level.
struct WellConditioningRig {
  explicit WellConditioningRig(Bricks const& bricks, double al = 0, bool new_rules = true,
                               bool turbidite = false, double bottom = 0)
  {
    if (turbidite) params.setUsingTurbi();
    params.setCondNewAlgo(new_rules);
    well.channel_settings(well_settings(H));
    fill_well(well, "W", bricks, bottom);
    well.set_al(al, nullptr);
  }
  WellConditioningRig& pillar_top(double zdom)
  {
    const double al = well.al();
    well.erode_down_to_old(zdom);
    EXPECT_EQ(well.al(), al) << "the pillar top must not lie below the active level";
    return *this;
  }

  Parameters params{nullptr};
  Well well{&params, nullptr, nullptr};
};

// A channel point on the flow axis through the well, downstream, whose nearer bank lies d from
// the well (dc = d + W / 2), at elevation z.
Point3D bank_at(double d, double z) { return Point3D(d + channel_W / 2, 0, z); }

// The well's own position with its pillar top (p's z does not count).
Point3D own(Well const& w) { return Point3D(w._pos_rel, 0); }

struct Avl {
  double value;
  bool loc;
  bool reg;
  bool aggrade;
};

// correct_avl at p with every flag first set to the opposite of its start value.
Avl avl_at(Well const& w, Point3D const& p)
{
  Avl a{0, true, true, false};
  a.value = w.correct_avl(p, &a.loc, &a.reg, &a.aggrade);
  return a;
}

// A migration-factor case: a well on the bricks with its active level, wet or dry, fluvial or
// turbidite, a point at d from the bank at z.
struct MigCase {
  const char* name;
  Bricks bricks;
  double al;
  bool wet;
  bool turbidite;
  double d;
  double z;
  double factor;
  double tolerance;  // 0: exact
};

void check_mig(MigCase const& c, bool new_rules)
{
  WellConditioningRig r(c.bricks, c.al, new_rules, c.turbidite);
  r.well.wet(c.wet);
  const double f = r.well.correct_mig(bank_at(c.d, c.z));
  if (c.tolerance == 0)
    EXPECT_EQ(f, c.factor) << c.name;
  else
    EXPECT_NEAR(f, c.factor, c.tolerance) << c.name;
}

constexpr double conditioning_tol = 1e-12;

// Whether cp holds factor and status and, when linked, cp and w hold each other; otherwise
// neither holds the other.
::testing::AssertionResult linked_as(Well const& w, ChannelPoint const& cp, double factor,
                                     int status, bool linked)
{
  const bool point_holds_well = cp.well() == &w;
  const bool well_holds_point = w.channel_point() == &cp;
  if (cp.well_factor() == factor && cp.status() == status && point_holds_well == linked &&
      well_holds_point == linked)
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure()
         << "factor " << cp.well_factor() << " (expected " << factor << "), status " << cp.status()
         << " (expected " << status << "), point holds the well " << point_holds_well
         << ", well holds the point " << well_holds_point << " (expected " << linked << ")";
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Migration factor

TEST(Well, MigrationFactorCurrentRules)
{
  const MigCase cases[] = {
      // Fine brick, dry: 0 up to 2W = 60 m from the bank, (d − 60) / 120 up to 6W = 180 m.
      {"fine inside the channel", fine_bricks, 0, false, false, -5, 5, 0, 0},
      {"fine d=50", fine_bricks, 0, false, false, 50, 5, 0, 0},
      {"fine d=120: (120-60)/120", fine_bricks, 0, false, false, 120, 5, 0.5, 0},
      {"fine d=180", fine_bricks, 0, false, false, 180, 5, 1, 0},
      {"fine d=300", fine_bricks, 0, false, false, 300, 5, 1, 0},
      {"fine beyond D", fine_bricks, 0, false, false, 451, 5, 1, 0},
      {"fine, point below the well's bottom", fine_bricks, 0, false, false, 0, -0.5, 1, 0},
      // Levee brick, dry: (d − 45) / 30 from 1.5W to 2.5W; 1 + (d − 135) / 45 from 0.75L = 135
      // to L = 180, 2 up to D (strictly below), 1 from D.
      {"levee d=40", levee_bricks, 0, false, false, 40, 5, 0, 0},
      {"levee d=60: (60-45)/30", levee_bricks, 0, false, false, 60, 5, 0.5, 0},
      {"levee d=75", levee_bricks, 0, false, false, 75, 5, 1, 0},
      {"levee d=130", levee_bricks, 0, false, false, 130, 5, 1, 0},
      {"levee d=157.5: 1+(157.5-135)/45", levee_bricks, 0, false, false, 157.5, 5, 1.5, 0},
      {"levee d=180", levee_bricks, 0, false, false, 180, 5, 2, 0},
      {"levee d=449", levee_bricks, 0, false, false, 449, 5, 2, 0},
      {"levee d=D", levee_bricks, 0, false, false, 450, 5, 1, 0},
      {"levee beyond D", levee_bricks, 0, false, false, 451, 5, 1, 0},
      // Wet well, not completely honoured: 1 on a channel brick, 2 on any other, within D.
      {"wet PB", channel_bricks, 0, true, false, 0, 5, 1, 0},
      {"wet OB at the bank", fine_bricks, 0, true, false, 0, 5, 2, 0},
      {"wet OB d=400", fine_bricks, 0, true, false, 400, 5, 2, 0},
      {"wet OB beyond D", fine_bricks, 0, true, false, 451, 5, 1, 0},
      // Channel brick, dry, avoidance 0, z = 7: the gap up is 2H (the fine brick at 10 m lies
      // above z + H/2 = 9), so q = (7 − al) / 4 decides: 1 + (q − 0.735) / 0.245.
      {"channel q=0.7", channel_bricks, 4.2, false, false, 0, 7, 1, 0},
      {"channel q=0.8575", channel_bricks, 7 - 0.8575 * H, false, false, 0, 7, 1.5,
       conditioning_tol},
      {"channel q=0.98", channel_bricks, 7 - 0.98 * H, false, false, 0, 7, 2, conditioning_tol},
      {"channel q=0.99", channel_bricks, 7 - 0.99 * H, false, false, 0, 7, 2, 0},
      // A gap g = 10 − z below 0.2 m: 3 − (1 + (g − 0.1) / 0.1), whatever q.
      {"gap 0.15, q=0.5", channel_bricks, 9.85 - 0.5 * H, false, false, 0, 9.85, 1.5,
       conditioning_tol},
      {"gap 0.15, q=0.95", channel_bricks, 9.85 - 0.95 * H, false, false, 0, 9.85, 1.5,
       conditioning_tol},
      {"gap 0.05", channel_bricks, 7.95, false, false, 0, 9.95, 2, 0},
      {"gap 0.25, q=0.5: q decides", channel_bricks, 7.75, false, false, 0, 9.75, 1, 0},
      // Inside the channel (d < 0) a channel brick always stops it.
      {"channel inside the channel", channel_bricks, 7 - 0.8575 * H, false, false, -5, 7, 0, 0},
      // Turbidite: the gap limit is 0.2 × 14 = 2.8 m; the ramp keeps its fluvial bounds.
      {"turbidite gap 1", channel_bricks, 9 - 0.98 * H, false, true, 0, 9, 1, 0},
      {"fluvial gap 1 (q=0.98)", channel_bricks, 9 - 0.98 * H, false, false, 0, 9, 2,
       conditioning_tol},
      {"turbidite gap 0.15", channel_bricks, 7.85, false, true, 0, 9.85, 1.5, conditioning_tol},
      {"turbidite gap 2H", channel_bricks, 7 - 0.99 * H, false, true, 0, 7, 2, 0},
      // A channel reaching 0.98H = 3.92 m below z = 5.5 cuts the OB brick topped at 2 m:
      // c = (5.5 − 2) / 4 = 0.875, A = 15·√0.125 = 5.303 m; stopped while A > √2·d.
      {"cut at the bank", cut_bricks, 3, false, false, 0, 5.5, 0, 0},
      {"cut d=3 (√2·3 = 4.24)", cut_bricks, 3, false, false, 3, 5.5, 0, 0},
      {"cut d=4 (√2·4 = 5.66), q=0.625", cut_bricks, 3, false, false, 4, 5.5, 1, 0},
      // Completely honoured (level set above the top 4 m): A from the last brick down: z = 5
      // cuts the OB top 2 m with c = 0.75, A = 7.5 m.
      {"honoured, cut at the bank", short_bricks, 5, false, false, 0, 5, 0, 0},
      {"honoured, d=10 (√2·10 > 7.5)", short_bricks, 5, false, false, 10, 5, 1, 0},
      {"honoured, z=7: c = 1.25, A = 0", short_bricks, 5, false, false, 0, 7, 1, 0},
      {"honoured, channel bottom above the top", short_bricks, 5, false, false, 0, 9, 1, 0},
  };
  for (MigCase const& c : cases) check_mig(c, true);
}

TEST(Well, MigrationFactorEarlierRules)
{
  const MigCase cases[] = {
      {"fine d=120", fine_bricks, 0, false, false, 120, 5, 0.5, 0},
      {"levee d=157.5", levee_bricks, 0, false, false, 157.5, 5, 1.5, 0},
      {"fine beyond D", fine_bricks, 0, false, false, 451, 5, 1, 0},
      {"below the well's bottom", fine_bricks, 0, false, false, 0, -0.5, 1, 0},
      // No wet rule: a wet fine brick is repelled as a dry one.
      {"wet OB at the bank", fine_bricks, 0, true, false, 0, 5, 0, 0},
      // Channel brick, z = 7, gap up 2H: 1 + (q − 0.6) / 0.2 between 0.6 and 0.8.
      {"channel q=0.5", channel_bricks, 5, false, false, 0, 7, 1, 0},
      {"channel q=0.7", channel_bricks, 4.2, false, false, 0, 7, 1.5, conditioning_tol},
      {"channel q=0.9", channel_bricks, 3.4, false, false, 0, 7, 2, 0},
      {"gap 0.15", channel_bricks, 7.85, false, false, 0, 9.85, 1.5, conditioning_tol},
      // The gap limit is 0.2 m in both systems: a turbidite gap of 1 m goes on to q = 0.98.
      {"turbidite gap 1, q=0.98", channel_bricks, 9 - 0.98 * H, false, true, 0, 9, 2, 0},
      // A mud plug brick within W / 2 of the point halves the migration (dc = 10 m); the
      // current rules stop it (d = -5 m).
      {"mud plug within W/2", mud_plug_bricks, 3.57, false, false, -5, 7, 0.5, 0},
      // At dc = W / 2 the rule gives way to q = (7 − 3.57) / 4 = 0.8575 > 0.8.
      {"mud plug at W/2", mud_plug_bricks, 3.57, false, false, 0, 7, 2, 0},
      // Avoidance with the near bottom 0.8H = 3.2 m below z = 5: c = (5 − 2) / 4 = 0.75,
      // A = 7.5 m, compared with dc itself (not √2·d).
      {"cut, dc=7", cut_bricks, 3, false, false, -8, 5, 0, 0},
      {"cut, dc=8, q=0.5", cut_bricks, 3, false, false, -7, 5, 1, 0},
  };
  for (MigCase const& c : cases) check_mig(c, false);

  // The same points by the current rules: stopped inside the channel.
  WellConditioningRig mud(mud_plug_bricks, 3.57);
  EXPECT_EQ(mud.well.correct_mig(bank_at(-5, 7)), 0);
  WellConditioningRig cut(cut_bricks, 3);
  EXPECT_EQ(cut.well.correct_mig(bank_at(-7, 5)), 0);
}

TEST(Well, MigrationConditioningSwitchedOff)
{
  for (bool new_rules : {true, false}) {
    WellConditioningRig r(fine_bricks, 0, new_rules);
    EXPECT_EQ(r.well.correct_mig(bank_at(0, 5)), 0) << new_rules;
    // A factor of 2147483647 means wells do not condition the migration: neutral everywhere.
    r.params.setCondMigWells(2147483647);
    ASSERT_FALSE(r.params.usingCondMigWells());
    EXPECT_EQ(r.well.correct_mig(bank_at(0, 5)), 1) << new_rules;
    EXPECT_EQ(r.well.correct_mig(bank_at(120, 5)), 1) << new_rules;
  }
}

// ---------------------------------------------------------------------------------------------
// Link with the nearest channel point

TEST(Well, ChannelPointStoresFactorAndStatus)
{
  WellConditioningRig levee(levee_bricks);
  ChannelPoint attracted(bank_at(180, 5));
  levee.well.channel_point(&attracted);
  EXPECT_TRUE(linked_as(levee.well, attracted, 2, 1, true));

  WellConditioningRig fine(fine_bricks);
  ChannelPoint repelled(bank_at(120, 5));
  fine.well.channel_point(&repelled);
  EXPECT_TRUE(linked_as(fine.well, repelled, 0.5, 2, true));

  // Null: the well forgets its point; the point is not told and keeps its values.
  fine.well.channel_point(nullptr);
  EXPECT_EQ(fine.well.channel_point(), nullptr);
  EXPECT_EQ(repelled.well(), &fine.well);
  EXPECT_EQ(repelled.well_factor(), 0.5);
}

TEST(Well, ChannelPointWithANeutralFactor)
{
  // Factor 1, status 0: linked by the current rules; by the earlier rules the point links no
  // well and the well keeps no point. With migration conditioning off every factor is 1.
  struct Case {
    const char* name;
    bool new_rules;
    bool conditioning_off;
    double d;  // from the bank (m)
    bool linked;
  };
  const Case cases[] = {
      {"current rules", true, false, 300, true},
      {"earlier rules", false, false, 300, false},
      {"migration conditioning off, current rules", true, true, 0, true},
  };
  for (Case const& c : cases) {
    WellConditioningRig r(fine_bricks, 0, c.new_rules);
    if (c.conditioning_off) r.params.setCondMigWells(2147483647);
    ChannelPoint cp(bank_at(c.d, 5));
    r.well.channel_point(&cp);
    EXPECT_TRUE(linked_as(r.well, cp, 1, 0, c.linked)) << c.name;
  }

  // channel_point_old takes the earlier path whatever the parameter says.
  WellConditioningRig forced(fine_bricks);
  ChannelPoint neutral(bank_at(300, 5));
  forced.well.channel_point_old(&neutral);
  EXPECT_EQ(neutral.well(), nullptr);
  EXPECT_EQ(forced.well.channel_point(), nullptr);
  ChannelPoint repelled(bank_at(0, 5));
  forced.well.channel_point_old(&repelled);  // factor 0: linked
  EXPECT_EQ(repelled.status(), 2);
  EXPECT_EQ(repelled.well(), &forced.well);
  EXPECT_EQ(forced.well.channel_point(), &repelled);
}

TEST(Well, ChannelPointAlreadyHoldingAnotherWell)
{
  for (bool new_rules : {true, false}) {
    WellConditioningRig a(levee_bricks, 0, new_rules);
    WellConditioningRig b(fine_bricks, 0, new_rules);
    ChannelPoint cp(bank_at(180, 5));
    a.well.channel_point(&cp);  // levee at 180 m: 2
    ASSERT_EQ(cp.well(), &a.well);
    ASSERT_EQ(a.well.channel_point(), &cp);

    b.well.channel_point(&cp);  // fine at 180 m: neutral
    EXPECT_EQ(cp.status(), 0) << new_rules;
    EXPECT_EQ(cp.well_factor(), 1) << new_rules;
    EXPECT_EQ(a.well.channel_point(), nullptr) << new_rules;  // a forgets the point either way
    if (new_rules) {
      // The point now holds b.
      EXPECT_EQ(cp.well(), &b.well);
      EXPECT_EQ(b.well.channel_point(), &cp);
    } else {
      // Unlinked: neither a nor b keeps it.
      EXPECT_EQ(cp.well(), nullptr);
      EXPECT_EQ(b.well.channel_point(), nullptr);
    }
  }

  // A point held by a, taken by b with a non-neutral factor: b holds it, a's side is cleared.
  WellConditioningRig a(levee_bricks);
  WellConditioningRig b(fine_bricks);
  ChannelPoint cp(bank_at(120, 5));
  a.well.channel_point(&cp);  // levee at 120 m: 1 (status 0), linked
  ASSERT_EQ(cp.well(), &a.well);
  b.well.channel_point(&cp);  // fine at 120 m: 0.5
  EXPECT_EQ(cp.well(), &b.well);
  EXPECT_EQ(cp.status(), 2);
  EXPECT_EQ(cp.well_factor(), 0.5);
  EXPECT_EQ(a.well.channel_point(), nullptr);
  EXPECT_EQ(b.well.channel_point(), &cp);
}

// ---------------------------------------------------------------------------------------------
// Pseudo-topography correction

TEST(Well, CorrectionAtTheWell)
{
  struct Case {
    const char* name;
    Bricks bricks;
    double al;
    double zdom;
    bool wet;
    bool turbidite;
    Avl expected;
    double tolerance;
  };
  const Case cases[] = {
      // Fine: −gauss(0) = −1; levee: 0.1 − 1.1 = −1.
      {"fine", fine_bricks, 0, 1, false, false, {-1, false, false, true}, 0},
      {"fine, wet: no aggradation", fine_bricks, 0, 1, true, false, {-1, false, false, false}, 0},
      {"levee", levee_bricks, 0, 1, false, false, {-1, false, false, true}, conditioning_tol},
      // Channel brick, zdom 7, gap up 2H, q = (7 − al) / 4.
      {"channel q=0.9: trough depth 1", channel_bricks, 3.4, 7, false, false,
       {1, false, false, true}, 0},
      {"channel q=0.8: 0.5·0.8", channel_bricks, 3.8, 7, false, false,
       {0.4, false, false, true}, conditioning_tol},
      {"channel q=0.7", channel_bricks, 4.2, 7, false, false, {0, false, false, true}, 0},
      {"channel q=0.96: flags, no channel point", channel_bricks, 7 - 0.96 * H, 7, false, false,
       {1, true, false, false}, 0},
      {"channel q=0.95: no flag", channel_bricks, 7 - 0.95 * H, 7, false, false,
       {1, false, false, true}, 0},
      {"channel, wet: aggradation stays", channel_bricks, 5, 7, true, false,
       {0, false, false, true}, 0},
      // The channel would cut the OB brick topped at 2 m (A = 5.3 m > dc = 0).
      {"cut", cut_bricks, 3, 5.5, false, false, {-2, false, false, true}, 0},
      // Completely honoured: −2 while a channel at zdom cuts the OB brick, else 0.
      {"honoured, cut", short_bricks, 5, 5, false, false, {-2, false, false, true}, 0},
      {"honoured, not cut", short_bricks, 5, 7, false, false, {0, false, false, true}, 0},
      {"honoured, above", short_bricks, 5, 9, false, false, {0, false, false, true}, 0},
      // Gap 20 − zdom, q = 0.625 or 0.5: turbidite gaps below 0.7 m raise the flags, below 1.4 m
      // give the trough; the fluvial limits are 0.05 and 0.1 m.
      {"turbidite gap 0.5", {{PB, 20}, {OB, 2}}, 17, 19.5, false, true,
       {1, true, false, false}, 0},
      {"fluvial gap 0.5", {{PB, 20}, {OB, 2}}, 17, 19.5, false, false,
       {0, false, false, true}, 0},
      {"turbidite gap 1", {{PB, 20}, {OB, 2}}, 17, 19, false, true, {1, false, false, true}, 0},
      {"fluvial gap 0.08", {{PB, 20}, {OB, 2}}, 17, 19.92, false, false,
       {1, false, false, true}, 0},
      {"fluvial gap 0.04", {{PB, 20}, {OB, 2}}, 17, 19.96, false, false,
       {1, true, false, false}, 0},
  };
  for (Case const& c : cases) {
    WellConditioningRig r(c.bricks, c.al, true, c.turbidite);
    r.pillar_top(c.zdom);
    r.well.wet(c.wet);
    for (double z : {0.0, 1000.0}) {  // p's own z does not count
      const Avl a = avl_at(r.well, Point3D(0, 0, z));
      EXPECT_NEAR(a.value, c.expected.value, c.tolerance) << c.name;
      EXPECT_EQ(a.loc, c.expected.loc) << c.name;
      EXPECT_EQ(a.reg, c.expected.reg) << c.name;
      EXPECT_EQ(a.aggrade, c.expected.aggrade) << c.name;
    }
  }
}

TEST(Well, CorrectionAwayFromTheWell)
{
  // Fine, p = (0, 10): across 10, da = √(4·100) = 20: −exp(−(1.73·20 / 330)²).
  WellConditioningRig fine(fine_bricks);
  fine.pillar_top(1);
  EXPECT_NEAR(fine.well.correct_avl(Point3D(0, 10, 0), nullptr, nullptr, nullptr),
              -std::exp(-std::pow(1.73 * 20 / 330, 2)), conditioning_tol);

  // Levee, p = (40, 0): da = 40: 0.1·exp(−(1.73·40 / 360)²) − 1.1·exp(−(1.73·40 / 120)²).
  WellConditioningRig levee(levee_bricks);
  levee.pillar_top(1);
  EXPECT_NEAR(levee.well.correct_avl(Point3D(40, 0, 0), nullptr, nullptr, nullptr),
              0.1 * std::exp(-std::pow(1.73 * 40 / 360, 2)) -
                  1.1 * std::exp(-std::pow(1.73 * 40 / 120, 2)),
              conditioning_tol);

  // Sinuous trough (q = 0.9): axis across − 30 + 30·cos(2π·along / 600), range |along| + 120.
  WellConditioningRig sinuous(channel_bricks, 3.4);
  sinuous.pillar_top(7);
  Well const& s = sinuous.well;
  // (0, 30): axis 30, range 120.
  EXPECT_NEAR(s.correct_avl(Point3D(0, 30, 0), nullptr, nullptr, nullptr),
              std::exp(-std::pow(1.73 * 30 / 120, 2)), conditioning_tol);
  // Half a wavelength downstream the trough lies 2W to the left: (300, 60) on its axis.
  EXPECT_NEAR(s.correct_avl(Point3D(300, 60, 0), nullptr, nullptr, nullptr), 1, 1e-9);
  // (300, 0): axis −60, range 420.
  EXPECT_NEAR(s.correct_avl(Point3D(300, 0, 0), nullptr, nullptr, nullptr),
              std::exp(-std::pow(1.73 * 60 / 420, 2)), 1e-9);

  // Straight trough (q = 0.8): 0.5·0.8·exp(−(1.73·|across| / (|along| + 120))²), symmetric.
  WellConditioningRig straight(channel_bricks, 3.8);
  straight.pillar_top(7);
  const double expected = 0.4 * std::exp(-std::pow(1.73 * 30 / 120, 2));
  EXPECT_NEAR(straight.well.correct_avl(Point3D(0, 30, 0), nullptr, nullptr, nullptr), expected,
              conditioning_tol);
  EXPECT_NEAR(straight.well.correct_avl(Point3D(0, -30, 0), nullptr, nullptr, nullptr), expected,
              conditioning_tol);
}

TEST(Well, CorrectionBelowTheWell)
{
  // The pillar top (0) lies below the well's bottom (2 m): 0, whatever the fine brick would say.
  for (bool new_rules : {true, false}) {
    WellConditioningRig below(fine_bricks, 2, new_rules, false, 2);
    below.well.wet(true);
    const Avl a = avl_at(below.well, own(below.well));
    EXPECT_EQ(a.value, 0) << new_rules;
    EXPECT_FALSE(a.loc) << new_rules;
    EXPECT_FALSE(a.reg) << new_rules;
    EXPECT_TRUE(a.aggrade) << new_rules;
  }
}

TEST(Well, AvulsionFlagsByChannelPointDistance)
{
  // q = 0.96: the flags are raised; local when the channel point lies within D (450 m).
  struct Case {
    const char* name;
    double distance;
    bool loc;
    bool reg;
  };
  const Case cases[] = {
      {"near", 100, true, false},
      {"just within D", 449.5, true, false},
      {"at D", 450, false, true},
      {"far", 500, false, true},
  };
  for (Case const& c : cases) {
    WellConditioningRig r(channel_bricks, 7 - 0.96 * H);
    r.pillar_top(7);
    ChannelPoint cp(Point3D(0, c.distance, 3));
    r.well.channel_point(&cp);
    const Avl a = avl_at(r.well, own(r.well));
    EXPECT_EQ(a.value, 1) << c.name;
    EXPECT_EQ(a.loc, c.loc) << c.name;
    EXPECT_EQ(a.reg, c.reg) << c.name;
    EXPECT_FALSE(a.aggrade) << c.name;
  }
}

TEST(Well, CorrectionEarlierRules)
{
  struct Case {
    const char* name;
    Bricks bricks;
    double al;
    double zdom;
    bool wet;
    double value;
    bool loc;
  };
  const Case cases[] = {
      {"fine", fine_bricks, 0, 1, false, -1, false},
      {"fine, wet: aggradation stays", fine_bricks, 0, 1, true, -1, false},
      // q = (7 − al) / 4: above 1 a local avulsion; the sinuous trough above 0.8, the straight
      // one 0.5·q above 0.7.
      {"q=1.025", channel_bricks, 2.9, 7, false, 1, true},
      {"q=0.9", channel_bricks, 3.4, 7, false, 1, false},
      {"q=0.75", channel_bricks, 4, 7, false, 0.375, false},
      {"q=0.6", channel_bricks, 4.6, 7, false, 0, false},
      // Gap 10 − 10.5 = −0.5 m: a local avulsion and the sinuous trough.
      {"negative gap", channel_bricks, 9, 10.5, false, 1, true},
      // Avoidance (near bottom 0.8H): A = 7.5 m > dc = 0.
      {"cut", cut_bricks, 3, 5, false, -2, false},
  };
  for (Case const& c : cases) {
    WellConditioningRig r(c.bricks, c.al, false);
    r.pillar_top(c.zdom);
    r.well.wet(c.wet);
    const Avl a = avl_at(r.well, own(r.well));
    EXPECT_NEAR(a.value, c.value, conditioning_tol) << c.name;
    EXPECT_EQ(a.loc, c.loc) << c.name;
    EXPECT_FALSE(a.reg) << c.name;
    EXPECT_TRUE(a.aggrade) << c.name;

    bool loc = true;
    bool reg = true;
    EXPECT_NEAR(r.well.correct_avl_old(own(r.well), &loc, &reg), c.value, conditioning_tol)
        << c.name;
    EXPECT_EQ(loc, c.loc) << c.name;
    EXPECT_FALSE(reg) << c.name;
  }
}

TEST(Well, AvulsionConditioningSwitchedOff)
{
  for (bool new_rules : {true, false}) {
    // q = 1.03: a local avulsion by both rules.
    WellConditioningRig r(channel_bricks, 7 - 1.03 * H, new_rules);
    r.pillar_top(7);
    ASSERT_TRUE(avl_at(r.well, own(r.well)).loc) << new_rules;
    r.params.setCondAvWells(false);
    const Avl a = avl_at(r.well, own(r.well));
    EXPECT_EQ(a.value, 0) << new_rules;
    EXPECT_FALSE(a.loc) << new_rules;
    EXPECT_FALSE(a.reg) << new_rules;
    EXPECT_TRUE(a.aggrade) << new_rules;
    EXPECT_FALSE(r.well.want_loc_avulsion()) << new_rules;
    EXPECT_FALSE(r.well.want_reg_avulsion()) << new_rules;
    EXPECT_FALSE(r.well.block_aggradation()) << new_rules;
  }
}

// ---------------------------------------------------------------------------------------------
// Decisions of a well

TEST(Well, DecisionsOfAWellAlone)
{
  // q = 0.96, no channel point: a local avulsion, no aggradation.
  WellConditioningRig r(channel_bricks, 7 - 0.96 * H);
  r.pillar_top(7);
  EXPECT_TRUE(r.well.want_loc_avulsion());
  EXPECT_FALSE(r.well.want_reg_avulsion());
  EXPECT_TRUE(r.well.block_aggradation());
  EXPECT_TRUE(r.well.loc_avulsion());
  EXPECT_FALSE(r.well.reg_avulsion());
  EXPECT_FALSE(r.well.aggrade_ok());

  // With a channel point farther than D the same well asks for a regional avulsion.
  ChannelPoint far(Point3D(600, 0, 3));
  r.well.channel_point(&far);
  EXPECT_FALSE(r.well.want_loc_avulsion());
  EXPECT_TRUE(r.well.want_reg_avulsion());
  EXPECT_TRUE(r.well.reg_avulsion());

  // q = 0.5: nothing asked.
  WellConditioningRig quiet(channel_bricks, 5);
  quiet.pillar_top(7);
  EXPECT_FALSE(quiet.well.want_loc_avulsion());
  EXPECT_FALSE(quiet.well.want_reg_avulsion());
  EXPECT_FALSE(quiet.well.block_aggradation());
  EXPECT_TRUE(quiet.well.aggrade_ok());
}

TEST(Well, DecisionsAskTheChildWells)
{
  // A quiet parent (q = 0.5) and a child at q = 0.96 whose channel point lies 600 m away.
  WellConditioningRig r(channel_bricks, 5);
  r.pillar_top(7);
  Well* child = r.well.add_child(std::make_unique<Well>(&r.params, nullptr, &r.well));
  fill_well(*child, "W", channel_bricks);
  child->set_al(7 - 0.96 * H, nullptr);
  child->erode_down_to_old(7);
  ChannelPoint far(Point3D(600, 0, 3));
  child->channel_point(&far);

  EXPECT_FALSE(r.well.reg_avulsion());
  EXPECT_TRUE(r.well.aggrade_ok());
  EXPECT_TRUE(r.well.want_reg_avulsion());
  EXPECT_FALSE(r.well.want_loc_avulsion());
  EXPECT_TRUE(r.well.block_aggradation());

  // The earlier rules never block aggradation.
  r.params.setCondNewAlgo(false);
  EXPECT_FALSE(r.well.block_aggradation());
  EXPECT_FALSE(r.well.block_aggradation_old());
}

// ---------------------------------------------------------------------------------------------
// Building blocks

TEST(Well, DistanceAlongAndAcrossTheFlow)
{
  Parameters params(nullptr);
  Well well(&params, nullptr, nullptr);
  Well::ChannelSettings s = well_settings(H);
  s.flow_cos = 0.6;
  s.flow_sin = 0.8;
  well.channel_settings(s);
  well._pos_rel = Point2D(100, 200);
  struct Case {
    const char* name;
    Point2D p;
    double along, across, dc, da;
  };
  // along = 0.6·dx + 0.8·dy, across = 0.6·dy − 0.8·dx.
  const Case cases[] = {
      {"downstream (3, 4)", Point2D(103, 204), 5, 0, 5, 5},
      {"left (-4, 3)", Point2D(96, 203), 0, 5, 5, 10},
      {"upstream (-3, -4)", Point2D(97, 196), -5, 0, 5, 5},
      {"right (4, -3)", Point2D(104, 197), 0, -5, 5, 10},
      {"at the well", Point2D(100, 200), 0, 0, 0, 0},
  };
  for (Case const& c : cases) {
    double along, across, abs_along, abs_across, dc, da;
    well.distance(c.p, along, across, abs_along, abs_across, dc, da);
    EXPECT_NEAR(along, c.along, conditioning_tol) << c.name;
    EXPECT_NEAR(across, c.across, conditioning_tol) << c.name;
    EXPECT_NEAR(abs_along, std::fabs(c.along), conditioning_tol) << c.name;
    EXPECT_NEAR(abs_across, std::fabs(c.across), conditioning_tol) << c.name;
    EXPECT_NEAR(dc, c.dc, conditioning_tol) << c.name;
    EXPECT_NEAR(da, c.da, conditioning_tol) << c.name;
  }
}

TEST(Well, RepulsionAndAttractionRamps)
{
  struct Case {
    double x, lim1, lim2, repulsion;
  };
  const Case cases[] = {
      {0, 1, 3, 0}, {1, 1, 3, 0}, {2, 1, 3, 0.5}, {3, 1, 3, 1}, {4, 1, 3, 1},
      {3, 2, 2, 1}, {1, 2, 2, 0},
      // Equal limits at x: a step, not 0 / 0 (regression: the ramp divided by zero there).
      {2, 2, 2, 1},
  };
  for (Case const& c : cases) {
    EXPECT_EQ(Well::repulsion_factor(c.x, c.lim1, c.lim2), c.repulsion)
        << c.x << " in [" << c.lim1 << ", " << c.lim2 << "]";
    EXPECT_EQ(Well::attraction_factor(c.x, c.lim1, c.lim2), 1 + c.repulsion);
  }
  EXPECT_TRUE(
      ThrowsInvariant([] { Well::repulsion_factor(1.5, 2, 1); }, "lim1<=lim2", well_source));
  EXPECT_TRUE(
      ThrowsInvariant([] { Well::attraction_factor(1.5, 2, 1); }, "lim1<=lim2", well_source));
}

TEST(Well, GaussianCovariance)
{
  for (double r : {1.0, 30.0, 330.0}) {
    EXPECT_EQ(Well::gauss_cov(0, r), 1) << r;
    EXPECT_NEAR(Well::gauss_cov(r / 1.73, r), std::exp(-1.0), conditioning_tol) << r;
  }
  // 1.73·10 / 20 = 0.865: exp(−0.748225).
  EXPECT_NEAR(Well::gauss_cov(10, 20), std::exp(-0.748225), conditioning_tol);
  EXPECT_EQ(Well::gauss_cov(-10, 20), Well::gauss_cov(10, 20));
}

TEST(Well, ChannelBottomAndHeightAboveTheActiveLevel)
{
  WellConditioningRig r(channel_bricks, 3);
  double bottom = 0;
  double near_bottom = 0;
  // H = 4: 10 − 4 and 10 − 0.98·4 = 6.08.
  EXPECT_NEAR(r.well.channel_bottom(10, bottom, near_bottom), 6.08, conditioning_tol);
  EXPECT_EQ(bottom, 6);
  EXPECT_NEAR(near_bottom, 6.08, conditioning_tol);
  EXPECT_NEAR(r.well.channel_bottom_old(10, bottom, near_bottom), 6.8, conditioning_tol);
  // (7 − 3) / 4 = 1; (2 − 3) / 4 = −0.25.
  EXPECT_EQ(r.well.above_active_level(7), 1);
  EXPECT_EQ(r.well.above_active_level(2), -0.25);
}

TEST(Well, Avoidance)
{
  struct Case {
    const char* name;
    Bricks bricks;
    double al;
    double z_low;
    double z;
    double expected;
  };
  // The cut well: OB 0-2, PB 2-10 (active at 3), OB 10-12; W / 2 = 15 m, H = 4 m.
  const Case cases[] = {
      {"level not above z_low", cut_bricks, 3, 3.5, 5.5, 0},
      {"walk stops on a channel brick above z_low", cut_bricks, 3, 2.5, 5.5, 0},
      // Walk to OB (top 2): c = (5.5 − 2) / 4 = 0.875, 15·√0.125.
      {"c=0.875", cut_bricks, 3, 1.58, 5.5, 15 * std::sqrt(0.125)},
      // c = (3 − 2) / 4 = 0.25: 15·√0.75.
      {"c=0.25", cut_bricks, 3, 1.58, 3, 15 * std::sqrt(0.75)},
      // Top above z: c raised to 0, W / 2.
      {"top above z", cut_bricks, 3, 1.58, 1.5, 15},
      // c = (6 − 2) / 4 = 1: 0.
      {"c=1", cut_bricks, 3, -3, 6, 0},
      // Only channel bricks down to the first: 0.
      {"channel down to the base", channel_bricks, 3, -1, 3, 0},
      // Completely honoured: from the last brick (PB 2-4, bottom 2) down to OB (top 2):
      // c = (5 − 2) / 4 = 0.75, 15·0.5.
      {"completely honoured", short_bricks, 5, 1.08, 5, 7.5},
  };
  for (Case const& c : cases) {
    WellConditioningRig r(c.bricks, c.al);
    EXPECT_NEAR(r.well.avoidance(c.z_low, c.z), c.expected, conditioning_tol) << c.name;
  }
}

TEST(Well, GapUp)
{
  struct Case {
    const char* name;
    Bricks bricks;
    double al;
    double z_bottom;
    double z;
    double expected;
  };
  // channel_bricks: PB 0-10 (active), OB 10-12; H = 4 m, so 2H = 8 m and the reach z + 2.
  const Case cases[] = {
      {"gap 0.15", channel_bricks, 7, 5.85, 9.85, 10 - 9.85},
      {"negative gap", channel_bricks, 7, 6.5, 10.5, -0.5},
      {"base beyond reach", channel_bricks, 5, 3, 7, 8},
      {"level not above the channel bottom", channel_bricks, 7, 7.5, 9.85, 8},
      {"no brick above", {{PB, 10}}, 7, 5, 9, 8},
      {"active brick not channel", fine_bricks, 1, 0.5, 3, 0 - 3},
      {"completely honoured", short_bricks, 5, 0, 3, 8},
  };
  for (Case const& c : cases) {
    WellConditioningRig r(c.bricks, c.al);
    EXPECT_NEAR(r.well.gap_up(c.z_bottom, c.z), c.expected, conditioning_tol) << c.name;
  }
}

// ---------------------------------------------------------------------------------------------
// Degenerate wells and invariants

TEST(Well, WellWithoutBricksConditionsNothing)
{
  Parameters params(nullptr);
  Well well(&params, nullptr, nullptr);
  well.channel_settings(well_settings(H));
  for (bool new_rules : {true, false}) {
    params.setCondNewAlgo(new_rules);
    for (bool wet : {false, true}) {
      well.wet(wet);
      EXPECT_EQ(well.correct_mig(Point3D(0, 0, 0)), 1);
      EXPECT_EQ(well.correct_mig(Point3D(15, 0, 2)), 1);
      const Avl a = avl_at(well, Point3D(0, 0, 0));
      EXPECT_EQ(a.value, 0);
      EXPECT_FALSE(a.loc);
      EXPECT_FALSE(a.reg);
      EXPECT_TRUE(a.aggrade);
    }
    EXPECT_EQ(well.avoidance(-10, 0), 0);
    EXPECT_FALSE(well.want_loc_avulsion());
    EXPECT_FALSE(well.block_aggradation());
  }
}

// A well of undefined bricks only (an LAS log read without user facies classes) imposes no facies
// but still steers the channel, as the user's guide and the warning at its loading say (they used
// to say that it conditions nothing): its undefined brick is a non-channel brick that the
// avoidance protects. One brick UDF 0-3.5 m, active at 0, pillar top 2.5 m, H = 4 m, W = 30 m:
// A = avoidance(2.5 − 3.92, 2.5) = 15·√(1 − 0) = 15 m (the brick's top 3.5 lies above z).
TEST(Well, UndefinedBricksImposeNoFaciesButStillSteer)
{
  struct Case {
    const char* name;
    bool new_rules;
    bool av_wells;   // COND_AV_WELLS
    bool mig_wells;  // COND_MIG_WELLS_FACTOR given
    bool wet;
    double mig_d;       // correct_mig at a bank mig_d from the well, z = 2.5
    double mig_factor;
    double avl_across;  // correct_avl at (0, avl_across)
    Avl avl;
    bool wants_local;   // want_loc_avulsion
  };
  const Case cases[] = {
      // Avulsion courses: −2 within A = 15 m of the well (dc = 0 and 10), 0 beyond (dc = 20).
      {"dry, at the well", true, true, true, false, 5, 0, 0, {-2, false, false, true}, false},
      {"dry, 10 m across", true, true, true, false, 5, 0, 10, {-2, false, false, true}, false},
      {"dry, 20 m across", true, true, true, false, 5, 0, 20, {0, false, false, true}, false},
      // Migration: stopped while A > √2·d (√2·5 = 7.1, √2·20 = 28.3 > 15: neutral).
      {"dry, bank 20 m away", true, true, true, false, 20, 1, 0, {-2, false, false, true}, false},
      // Wet (the channel over it, not completely honoured): floods blocked, migration doubled.
      {"wet", true, true, true, true, 5, 2, 0, {-2, false, false, false}, false},
      {"wet, bank 400 m away", true, true, true, true, 400, 2, 0, {-2, false, false, false}, false},
      // Switched off: neutral.
      {"COND_AV_WELLS 0", true, false, true, true, 20, 2, 0, {0, false, false, true}, false},
      {"no COND_MIG_WELLS_FACTOR", true, true, false, true, 5, 1, 0, {-2, false, false, false},
       false},
      // The earlier rules: the gap up from the brick's base is 0 − 2.5 < 0, a local avulsion;
      // the migration compares A with dc = 5 + 15 = 20, not with √2·d: neutral.
      {"earlier rules", false, true, true, false, 5, 1, 0, {-2, true, false, true}, true},
  };
  for (Case const& c : cases) {
    WellConditioningRig r({{UDF, 3.5}}, 0, c.new_rules);
    r.pillar_top(2.5);
    r.params.setCondAvWells(c.av_wells);
    if (!c.mig_wells) r.params.setCondMigWells(2147483647);
    r.well.wet(c.wet);
    EXPECT_NEAR(r.well.avoidance(2.5 - 0.98 * H, 2.5), 15, conditioning_tol) << c.name;
    EXPECT_EQ(r.well.correct_mig(bank_at(c.mig_d, 2.5)), c.mig_factor) << c.name;
    const Avl a = avl_at(r.well, Point3D(0, c.avl_across, 0));
    EXPECT_EQ(a.value, c.avl.value) << c.name;
    EXPECT_EQ(a.loc, c.avl.loc) << c.name;
    EXPECT_EQ(a.reg, c.avl.reg) << c.name;
    EXPECT_EQ(a.aggrade, c.avl.aggrade) << c.name;
    EXPECT_EQ(r.well.want_loc_avulsion(), c.wants_local) << c.name;
    EXPECT_FALSE(r.well.want_reg_avulsion()) << c.name;
    EXPECT_EQ(r.well.block_aggradation(), c.new_rules && !c.avl.aggrade) << c.name;
  }
}

TEST(Well, ConditioningRefusesAnActiveLevelThatIsNoNumber)
{
  WellConditioningRig r(channel_bricks, 3);
  r.well.set_al(std::numeric_limits<double>::quiet_NaN(), nullptr);
  ASSERT_TRUE(std::isnan(r.well.al()));
  EXPECT_TRUE(ThrowsInvariant([&] { r.well.correct_mig(bank_at(0, 5)); }, level_text, well_source));
  EXPECT_TRUE(
      ThrowsInvariant([&] { r.well.correct_avl(own(r.well), nullptr, nullptr, nullptr); },
                      level_text, well_source));
  // The earlier rules do not check it.
  r.params.setCondNewAlgo(false);
  EXPECT_NO_THROW(r.well.correct_mig(bank_at(0, 5)));
}
