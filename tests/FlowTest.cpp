// The flow record: state updates in both systems, copies and interpolation, refusals, heights,
// velocity profiles and layer means, shear velocities, Rouse profiles, grain sizes at a height and
// the discretised grain-size profile.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "Fixtures.hpp"
#include "Flow.hpp"
#include "Grainsize.hpp"
#include "MeanderCalculator.hpp"
#include "Parameters.hpp"
#include "Tracer.hpp"

namespace {

const char* const flow_source = "src/kernel/Flow.cpp";
constexpr double flow_tol = 1e-12;

// Sixteen shares, 0 except those given (position, share).
std::vector<double> shares(std::vector<std::pair<int, double>> const& given)
{
  std::vector<double> v(Flow::class_count, 0.0);
  for (auto const& s : given) v[static_cast<std::size_t>(s.first)] = s.second;
  return v;
}

// A calculator of the given system with the concentration set to 0.01, and records on it.
struct FlowRig {
  explicit FlowRig(bool turbidite = false)
  {
    use_system(params, turbidite);
    params.setConcentration(0.01);
  }
  // A record initialised with width 30 m, mean depth 2 m (H = 3 m fluvial, 9 m turbidite),
  // u0 = 1 m/s, u1 = u1 (u(+1) = 1 + |u1|), cf = 0.01 and the shares given.
  Flow record(std::vector<double> const& vols, double u1 = 0.2, double u0 = 1.0) const
  {
    Flow f(&calc);
    f.init_flow(30, 2, u0, u1, 0.01, vols);
    return f;
  }

  Parameters params{nullptr};
  Tracer tracing;
  MeanderCalculator calc{&params, &tracing};
};

// The numbers of a record, in member order, for "nothing changed" checks.
std::vector<double> numbers(Flow const& f)
{
  return {f.width(), f.hmean(), f.hmax(), f.se_gen(), f.se(), f.u0(), f.u1(), f.cmean(),
          f.cf(), f.cf_skin(), f.p1(), f.p2(), f.p3(), f.p4(), f.discharge(),
          static_cast<double>(f.grain_count())};
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// State

TEST(Flow, NewRecordIsAllZero)
{
  FlowRig r;
  const Flow f(&r.calc);
  EXPECT_EQ(numbers(f), std::vector<double>(16, 0.0));
  EXPECT_EQ(f.calculator(), &r.calc);
  // No class: no concentration, no grain size.
  EXPECT_EQ(f.flow_mean_grainsize_at(0.5, 0), 0);
  EXPECT_EQ(f.flow_percent_grainsize_at(0.5, 0.5, 0), 0);
  EXPECT_EQ(f.flow_mean_grainsize_from_to(0, 1, 0), 0);
}

TEST(Flow, InitFlowInBothSystems)
{
  struct Case {
    const char* name;
    bool turbidite;
    double hmax;       // H = hflow_max(1.5·hmean)
    double discharge;  // he·u0·w
    double se;         // after update_flow with curvature 0.001
  };
  // se_gen = w/(32.373·c) = 100/0.32373 = 308.89939146820; with κ = 0.001 and u0 = 2 the
  // turbidite superelevation is 0.001·308.89939146820·4 = 1.23559756587.
  const double se_gen = 100 / (32.373 * 0.01);
  const Case cases[] = {
      {"fluvial", false, 3, 400, 0},                      // H = 1.5·2; he = 2: 2·2·100
      {"turbidite", true, 9, 600, 0.001 * se_gen * 4},    // H = 3·1.5·2; he = 3: 3·2·100
  };
  const std::vector<double> vols = shares({{3, 0.25}, {9, 0.75}});
  for (Case const& c : cases) {
    FlowRig r(c.turbidite);
    Flow f(&r.calc);
    ASSERT_TRUE(f.init_flow(100, 2, 2, 0.3, 0.01, vols));
    EXPECT_EQ(f.width(), 100) << c.name;
    EXPECT_EQ(f.hmean(), 2) << c.name;
    EXPECT_NEAR(f.hmax(), c.hmax, flow_tol) << c.name;
    EXPECT_EQ(f.cmean(), 0.01) << c.name;
    EXPECT_NEAR(f.se_gen(), 308.8993914682, 1e-9) << c.name;
    EXPECT_EQ(f.se(), 0) << c.name;  // init_flow refreshes with curvature 0
    EXPECT_EQ(f.u0(), 2) << c.name;
    EXPECT_EQ(f.u1(), 0.3) << c.name;
    EXPECT_EQ(f.cf(), 0.01) << c.name;
    EXPECT_EQ(f.cf_skin(), 0.01) << c.name;
    EXPECT_NEAR(f.discharge(), c.discharge, 1e-9) << c.name;
    double p1 = 0, p2 = 0, p3 = 0, p4 = 0;
    r.calc.compute_pde_parameters(100, 2, 2, 0.01, 0.01, p1, p2, p3, p4);
    EXPECT_EQ(f.p1(), 2) << c.name;  // p1 = u0
    EXPECT_EQ(f.p2(), p2) << c.name;
    EXPECT_EQ(f.p3(), -(100 / 2.0) * 2 * 2) << c.name;  // −(w/2)·u·u
    EXPECT_EQ(f.p4(), p4) << c.name;
    // Sixteen classes, finest first: position i holds class i + 1 of the scale (position 0 the
    // clay of class 1, position 15 the cobbles of class 16) with share vols[i] and density 2.65.
    ASSERT_EQ(f.grain_count(), 16u) << c.name;
    for (std::size_t i = 0; i < 16; ++i) {
      EXPECT_EQ(f.grain(i).grain_class(), static_cast<int>(i) + 1) << c.name;
      EXPECT_EQ(f.grain(i).load(), vols[i]) << c.name;
      EXPECT_EQ(f.grain(i).density(), 2.65) << c.name;
    }

    ASSERT_TRUE(f.update_flow(100, 2, 2, 0.001));
    EXPECT_NEAR(f.se(), c.se, 1e-12) << c.name;
    ASSERT_TRUE(f.superelevation(-0.001));  // |κ|: the sign of the bend does not matter
    EXPECT_NEAR(f.se(), c.se, 1e-12) << c.name;
    // Re-initialising keeps sixteen classes, now with the new shares.
    ASSERT_TRUE(f.init_sed_load(shares({{5, 1}})));
    ASSERT_EQ(f.grain_count(), 16u) << c.name;
    EXPECT_EQ(f.grain(5).load(), 1) << c.name;
    EXPECT_EQ(f.grain(9).load(), 0) << c.name;
  }
}

TEST(Flow, SmallUpdates)
{
  FlowRig r;
  Flow f = r.record(shares({{8, 1}}));
  f.u1(-0.4);
  EXPECT_EQ(f.u1(), -0.4);
  // A new friction reaches the skin friction and the coefficients only when asked.
  Flow g(&r.calc);
  g.init_flow(30, 2, 1, 0, 0.02, shares({}));
  ASSERT_TRUE(g.cmp_skin_friction());
  EXPECT_EQ(g.cf_skin(), 0.02);
  double p1 = 0, p2 = 0, p3 = 0, p4 = 0;
  r.calc.compute_pde_parameters(30, 2, 1, 0.02, 0.01, p1, p2, p3, p4);
  ASSERT_TRUE(g.cmp_pde_parameters());
  EXPECT_EQ(g.p2(), p2);
  EXPECT_EQ(g.p4(), p4);
  // se_gen = 30/(0.01·32.373) = 30/0.32373 = 92.66981744046
  ASSERT_TRUE(g.cmp_superelevation_generator());
  EXPECT_NEAR(g.se_gen(), 92.66981744046, 1e-9);
  // The effective height is the calculator's: he = hmean fluvial.
  EXPECT_EQ(g.get_effective_height(), 2);
}

TEST(Flow, RefreshTakenFromARecordOfTheSameArguments)
{
  for (bool turbidite : {false, true}) {
    FlowRig r(turbidite);
    const std::string system = turbidite ? "turbidite" : "fluvial";
    Flow model = r.record(shares({{8, 1}}));
    model.update_flow(30, 2.5, 1.2, 0.003);
    // A record of another width (its own superelevation generator, 20/(0.01·32.373)), u1 and
    // curvature: the result of its own update_flow, every member.
    Flow f(&r.calc);
    f.init_flow(20, 2, 1, 0.4, 0.01, shares({{3, 1}}));
    Flow alone(f);
    alone.update_flow(30, 2.5, 1.2, -0.002);
    ASSERT_TRUE(f.update_flow_as(model, -0.002, turbidite)) << system;
    EXPECT_EQ(numbers(f), numbers(alone)) << system;
    if (turbidite) {
      // |κ|·se_gen·u0² = 0.002·61.77987829·1.44.
      EXPECT_NEAR(f.se(), 0.002 * 61.779878293 * 1.44, 1e-9);
    }
    // Another friction or concentration: refused, nothing changed.
    Flow other(&r.calc);
    other.init_flow(30, 2, 1, 0, 0.02, shares({}));
    const std::vector<double> before = numbers(other);
    EXPECT_FALSE(other.update_flow_as(model, 0, turbidite)) << system;
    EXPECT_EQ(numbers(other), before) << system;
  }
}

// ---------------------------------------------------------------------------------------------
// Copies, assignment and interpolation

TEST(Flow, CopiesKeepTheClasses)
{
  FlowRig r;
  FlowRig other;
  const Flow a = r.record(shares({{4, 0.5}, {10, 0.5}}));
  const Flow copy(a);
  EXPECT_EQ(numbers(copy), numbers(a));
  EXPECT_EQ(copy.calculator(), &r.calc);
  EXPECT_EQ(copy.grain(10).load(), 0.5);
  const Flow moved(&other.calc, a);  // another calculator
  EXPECT_EQ(numbers(moved), numbers(a));
  EXPECT_EQ(moved.calculator(), &other.calc);
  EXPECT_EQ(moved.grain(4).load(), 0.5);
}

// The classes lie in a table that copies and records of the same shares share: a reload with
// other shares gives the record a table of its own and leaves its copies' classes as they were.
TEST(Flow, RecordsOfTheSameSharesShareTheirClasses)
{
  FlowRig r;
  const std::vector<double> sand = shares({{4, 0.5}, {10, 0.5}});
  const std::vector<double> clay = shares({{0, 1}});
  Flow a = r.record(sand);
  const Flow copy(a);
  EXPECT_EQ(&copy.grain(0), &a.grain(0)) << "a copy shares the classes";

  // The same shares again, bit for bit: the table is kept.
  Grainsize const* held = &a.grain(0);
  ASSERT_TRUE(a.init_sed_load(sand));
  EXPECT_EQ(&a.grain(0), held) << "the same shares keep the table";

  // Other shares: a's classes change, the copy's do not.
  ASSERT_TRUE(a.init_sed_load(clay));
  EXPECT_EQ(a.grain(0).load(), 1);
  EXPECT_EQ(a.grain(10).load(), 0);
  EXPECT_EQ(copy.grain(0).load(), 0) << "the copy keeps its classes";
  EXPECT_EQ(copy.grain(4).load(), 0.5);
  EXPECT_EQ(copy.grain(10).load(), 0.5);

  // A record given a like-minded neighbour takes its table only when the shares are the same
  // (bit for bit: -0 is not 0), and otherwise builds the classes of its own shares.
  std::vector<double> negative_zero = sand;
  negative_zero[0] = -0.0;
  struct Case {
    const char* name;
    std::vector<double> vols;
    bool shared;
  };
  const Case cases[] = {{"the same shares", sand, true},
                        {"other shares", clay, false},
                        {"a share of -0 instead of 0", negative_zero, false}};
  for (Case const& c : cases) {
    Flow f(&r.calc);
    ASSERT_TRUE(f.init_flow(30, 2, 1, 0, 0.01, c.vols, &copy)) << c.name;
    ASSERT_EQ(f.grain_count(), 16u) << c.name;
    EXPECT_EQ(&f.grain(0) == &copy.grain(0), c.shared) << c.name;
    for (std::size_t i = 0; i < 16; ++i) {
      EXPECT_EQ(f.grain(i).grain_class(), static_cast<int>(i) + 1) << c.name << " class " << i;
      EXPECT_EQ(f.grain(i).load(), c.vols[i]) << c.name << " class " << i;
      EXPECT_EQ(f.grain(i).density(), 2.65) << c.name << " class " << i;
    }
  }
  // A neighbour without classes lends none.
  const Flow bare(&r.calc);
  Flow g(&r.calc);
  ASSERT_TRUE(g.init_sed_load(sand, &bare));
  EXPECT_EQ(g.grain(10).load(), 0.5);
}

TEST(Flow, AssignmentCopiesTheNumbersNotTheClasses)
{
  FlowRig r;
  const Flow a = r.record(shares({{4, 1}}), 0.3);
  Flow b(&r.calc);  // no class
  Flow& result = (b = a);
  EXPECT_EQ(&result, &b);
  std::vector<double> expected = numbers(a);
  expected.back() = 0;  // the class count stays b's
  EXPECT_EQ(numbers(b), expected);

  // A record of another calculator is refused before anything changes.
  FlowRig other;
  Flow c(&other.calc);
  const std::vector<double> before = numbers(c);
  EXPECT_TRUE(ThrowsInvariant([&] { c = a; }, "_mc == flow._mc", flow_source));
  EXPECT_EQ(numbers(c), before);
}

TEST(Flow, InterpolationAveragesTheFlowQuantities)
{
  FlowRig r;
  // a: hmean 2, H 3, u0 1, u1 0.2, discharge 2·1·30 = 60; b: hmean 4, H 6, u0 3, u1 −0.4,
  // discharge 4·3·50 = 600 (width 50, friction 0.03).
  const Flow a = r.record(shares({{4, 1}}), 0.2, 1.0);
  Flow b(&r.calc);
  b.init_flow(50, 4, 3, -0.4, 0.03, shares({{9, 1}}));
  const Flow m = a * 0.5 + b * 0.5;
  EXPECT_NEAR(m.hmean(), 3, flow_tol);     // (2 + 4)/2
  EXPECT_NEAR(m.hmax(), 4.5, flow_tol);    // (3 + 6)/2
  EXPECT_NEAR(m.u0(), 2, flow_tol);        // (1 + 3)/2
  EXPECT_NEAR(m.u1(), -0.1, flow_tol);     // (0.2 − 0.4)/2
  EXPECT_NEAR(m.cmean(), 0.01, flow_tol);  // both 0.01
  EXPECT_NEAR(m.discharge(), 330, 1e-9);   // (60 + 600)/2
  EXPECT_EQ(m.se(), 0);
  // Everything else is the first record's.
  EXPECT_EQ(m.width(), 30);
  EXPECT_EQ(m.cf(), 0.01);
  EXPECT_EQ(m.p1(), a.p1());
  EXPECT_EQ(m.se_gen(), a.se_gen());
  EXPECT_EQ(m.grain(4).load(), 1);
  EXPECT_EQ(m.grain(9).load(), 0);

  const Flow half = a / 2;
  EXPECT_EQ(half.u0(), 0.5);
  EXPECT_EQ(half.discharge(), 30);
  EXPECT_EQ(numbers(a / 0), numbers(a));  // nothing to divide by: unchanged
}

TEST(Flow, RefusalsChangeNothing)
{
  FlowRig r;
  const std::vector<double> fifteen(15, 1.0 / 15);
  struct Case {
    const char* name;
    std::function<void(Flow&)> call;
    const char* expression;
  };
  const Case cases[] = {
      {"init_sed_load with 15 shares", [&](Flow& f) { f.init_sed_load(fifteen); },
       "vols.size() >= 16"},
      {"init_flow with 15 shares",
       [&](Flow& f) { f.init_flow(50, 4, 3, 0.1, 0.03, fifteen); }, "vols.size() >= 16"},
  };
  for (Case const& c : cases) {
    Flow f = r.record(shares({{6, 1}}));
    const std::vector<double> before = numbers(f);
    EXPECT_TRUE(ThrowsInvariant([&] { c.call(f); }, c.expression, flow_source)) << c.name;
    EXPECT_EQ(numbers(f), before) << c.name;
    EXPECT_EQ(f.grain(6).load(), 1) << c.name;
  }
  // No concentration yet: no superelevation generator.
  Flow fresh(&r.calc);
  EXPECT_TRUE(ThrowsInvariant([&] { fresh.cmp_superelevation_generator(); }, "_cmean > 0",
                              flow_source));
  EXPECT_EQ(fresh.se_gen(), 0);
  // A record without calculator answers no relation.
  Flow lone(nullptr);
  EXPECT_TRUE(ThrowsInvariant([&] { lone.get_effective_height(); }, "_mc != NULL", flow_source));
  EXPECT_TRUE(ThrowsInvariant([&] { lone.velocity_at(0, 0); }, "_mc != NULL", flow_source));
}

// ---------------------------------------------------------------------------------------------
// Heights

TEST(Flow, FlowHeightAndOverspill)
{
  FlowRig r(true);
  Flow f = r.record(shares({}));
  f.update_flow(30, 2, 1, 0.002);  // se = 0.002·(30/0.32373)·1 = 0.18533963...
  const double se = f.se();
  ASSERT_NEAR(se, 0.002 * 30 / (32.373 * 0.01), 1e-12);
  // H = 9.
  EXPECT_NEAR(f.get_flow_height(1), 9 + se, flow_tol);
  EXPECT_NEAR(f.get_flow_height(5), 9 + se, flow_tol);
  EXPECT_NEAR(f.get_flow_height(-1), 9 - se, flow_tol);
  EXPECT_NEAR(f.get_flow_height(0), 9 - se, flow_tol);
  EXPECT_NEAR(f.get_flow_height(1) - f.get_flow_height(-1), 2 * se, flow_tol);

  struct Case {
    const char* name;
    double z, w;
    int side;
    unsigned n;
    double expected;
  };
  // side 1: (1 − 0.99^n)·(w + se − z).
  const Case cases[] = {
      {"one iteration", 2, 3, 1, 1, 0.01 * (1 + se)},
      {"two iterations", 2, 3, 1, 2, (1 - 0.99 * 0.99) * (1 + se)},  // 0.0199·(1 + se)
      {"no iteration", 2, 3, 1, 0, 0},
      {"inner bank", 2, 3, -1, 5, 0},
      {"centerline", 2, 3, 0, 5, 0},
      {"bank above the flow", 5, 3, 1, 5, 0},  // negative: none
      {"below 1e-6", 3 + se - 5e-5, 3, 1, 1, 0},  // 0.01·5e-5 = 5e-7
  };
  for (Case const& c : cases)
    EXPECT_NEAR(f.overspill_thickness(c.z, c.w, c.side, c.n), c.expected, flow_tol) << c.name;
}

// ---------------------------------------------------------------------------------------------
// Velocity

TEST(Flow, VelocityProfiles)
{
  FlowRig r;
  const Flow f = r.record(shares({}));  // H = 3
  const double k = Flow::profile_k;
  struct Case {
    const char* name;
    double z;
    double fluvial;
    double turbidite;
  };
  // A = M·a − 2^0.8 = 0.94654370454·1.45916024752 − 1.74110112659 = −0.35994218038, with
  // a = (0.5 + K)/K = 1.45916024752 and M = Γ(1.3)·0.98231112009/Γ(1.8) = 0.94654370454.
  const double a = (0.5 + k) / k;
  const double big_a = -0.3599421803796268;
  const Case cases[] = {
      {"bed", 0, 1, -Flow::turb_top / big_a},  // (0 − 2^0.8·1)/A = 4.83716891629
      // e = 0.5: (0.5 − 0.125 + K)/K = 1.34437018564; cos(π/2) = 0 up to QV_PI:
      // (1·a − 2^0.8·1.34437018564)/A = 2.44907167707.
      {"middle", 1.5, (0.375 + k) / k, 2.449071677071789},
      {"top", 3, a, 0},
      {"above", 3.001, 0, 0},
      {"below", -0.001, 0, 0},
      {"not a number", std::nan(""), 0, 0},
  };
  for (Case const& c : cases) {
    EXPECT_NEAR(f.fluv_vel_profile(c.z), c.fluvial, 1e-12) << c.name;
    EXPECT_NEAR(f.turb_vel_profile(c.z), c.turbidite, 1e-9) << c.name;
  }
  EXPECT_NEAR(big_a, std::tgamma(1.3) * Flow::turb_m_factor / std::tgamma(1.8) * a -
                         Flow::turb_top, 1e-15);
  EXPECT_EQ(Flow::turb_top, std::pow(2.0, 0.8));
  EXPECT_NEAR(Flow::layer_k, 1 / (6 * k), 1e-17);
}

TEST(Flow, VelocityAtTheBanks)
{
  // u0 = 1, u1 = −0.3: u(+1) = 1.3 (the perturbation's size), u(−1) = 0.7, else 1.
  struct Case {
    const char* name;
    int side;
    double u;
  };
  const Case cases[] = {{"outer", 1, 1.3}, {"inner", -1, 0.7}, {"centerline", 0, 1},
                        {"other", 2, 1}};
  for (bool turbidite : {false, true}) {
    FlowRig r(turbidite);
    const Flow f = r.record(shares({}), -0.3);
    const double z = f.hmax() / 4;
    const double profile = turbidite ? f.turb_vel_profile(z) : f.fluv_vel_profile(z);
    for (Case const& c : cases) {
      EXPECT_NEAR(f.velocity_at(z, c.side), c.u * profile, 1e-12) << c.name << turbidite;
      // u* = |u|·√0.005
      EXPECT_NEAR(f.cmp_bed_shear_velocity(c.side), c.u * 0.07071067811865475, 1e-15)
          << c.name;
    }
  }
  EXPECT_EQ(Flow::shear_factor, std::sqrt(QV_FRICTION_COEFF_SKIN));
}

TEST(Flow, LayerMeanVelocity)
{
  FlowRig r;
  const Flow f = r.record(shares({}), -0.3);  // H = 3, u0 = 1
  // The whole column gives u itself: 3·(0 + 1) − (0 + 0 + 1) − 2 = 0.
  EXPECT_NEAR(f.mean_velocity_from_to(0, 3, 1), 1.3, flow_tol);
  EXPECT_NEAR(f.mean_velocity_from_to(0, 3, -1), 0.7, flow_tol);
  EXPECT_NEAR(f.mean_velocity_from_to(0, 3, 0), 1, flow_tol);
  // Lower half, e1 = 0, e2 = 0.5: 1 + (1.5 − 0.25 − 2)/(6K) = 1 − 0.75·0.15305341584 =
  // 0.88520993812.
  EXPECT_NEAR(f.mean_velocity_from_to(0, 1.5, 0), 1 - 0.75 * Flow::layer_k, flow_tol);
  // z1 above z2: the top is max(z1, z2) = z1, so e1 = e2 = 0.5:
  // 1 + (3·1 − 3·0.25 − 2)/(6K) = 1 + 0.25/(6K).
  EXPECT_NEAR(f.mean_velocity_from_to(1.5, 0, 0), 1 + 0.25 * Flow::layer_k, flow_tol);
  // One height: u0 (not the bank velocity) times the profile.
  EXPECT_NEAR(f.mean_velocity_from_to(1.5, 1.5, 1), f.fluv_vel_profile(1.5), flow_tol);

  FlowRig t(true);
  const Flow g = t.record(shares({}), -0.3);  // H = 9
  EXPECT_NEAR(g.mean_velocity_from_to(4.5, 4.5, 1), g.turb_vel_profile(4.5), flow_tol);
  // z1 above z2: the one sample at z1.
  EXPECT_NEAR(g.mean_velocity_from_to(4.5, 1, 1), g.velocity_at(4.5, 1), flow_tol);
  // A layer above the column averages zeros.
  EXPECT_EQ(g.mean_velocity_from_to(9.5, 20, 1), 0);
  // A layer reaching far above the column: its 101 samples 0, 0.09, ..., 9 plus 100·101 − 100
  // samples of 0 above, so the mean is the column's times 101/10101; the samples above are
  // counted, not walked.
  const double column = g.mean_velocity_from_to(0, 9, 1);
  EXPECT_GT(column, 0);
  EXPECT_NEAR(g.mean_velocity_from_to(0, 909, 1), column * 101 / 10101, 1e-9);
  // Far below and far above, with one sample per 0.09 m over 1e12 m: still the column's samples.
  EXPECT_NEAR(g.mean_velocity_from_to(-4.5e11, 4.5e11, 1), 0, 1e-9);
}

TEST(Flow, ShearVelocityIsTheProfileGradient)
{
  FlowRig r;
  const Flow f = r.record(shares({}), -0.3);  // H = 3, u(+1) = 1.3
  const double m = Flow::power_law_m;
  EXPECT_EQ(m, 0.25 / std::sqrt(2.0));
  // U(z) = u·(1 + m)·(z/H)^m; its gradient at z = 1.5:
  // (1 + m)·m·1.3/3·0.5^(m − 1) = 1.17677669530·0.17677669530·0.43333333333·1.76935471555
  // = 0.15949830619.
  const double at_half = (1 + m) * m * 1.3 / 3 * std::pow(0.5, m - 1);
  EXPECT_NEAR(f.shear_velocity_at(1.5, 1), at_half, 1e-15);
  EXPECT_NEAR(at_half, 0.15949830619, 1e-11);
  // The gradient of the power law, by central difference.
  auto power_law = [&](double z) { return 1.3 * (1 + m) * std::pow(z / 3, m); };
  for (double z : {0.05, 0.5, 1.5, 2.9}) {
    const double h = 1e-6;
    EXPECT_NEAR(f.shear_velocity_at(z, 1), (power_law(z + h) - power_law(z - h)) / (2 * h), 1e-6)
        << z;
    EXPECT_GT(f.shear_velocity_at(z, 1), 0) << z;
  }
  // The inner bank with u(−1) = 0.7, and a negative bank velocity counts by its size.
  EXPECT_NEAR(f.shear_velocity_at(1.5, -1), at_half * 0.7 / 1.3, 1e-15);
  const Flow backwards = r.record(shares({}), 0, -1.3);
  EXPECT_NEAR(backwards.shear_velocity_at(1.5, 0), at_half, 1e-15);
  // Below 1 cm it is read at 1 cm, above the column it is 0.
  EXPECT_EQ(f.shear_velocity_at(0, 1), f.shear_velocity_at(0.01, 1));
  EXPECT_TRUE(std::isfinite(f.shear_velocity_at(0, 1)));
  EXPECT_EQ(f.shear_velocity_at(3.01, 1), 0);
  // A column of no depth has no gradient.
  const Flow flat(&r.calc);
  EXPECT_EQ(flat.shear_velocity_at(0, 1), 0);
}

// ---------------------------------------------------------------------------------------------
// Concentration

TEST(Flow, RouseProfile)
{
  FlowRig r;
  const Flow f = r.record(shares({{8, 1}}), 0.2);  // H = 3, a = 0.03, u(+1) = 1.2
  Grainsize const& g = f.grain(8);
  const double ustar = f.cmp_bed_shear_velocity(1);  // 1.2·0.07071067812 = 0.08485281374
  const double c0 = f.cmp_c0(g, 1);
  const double exponent = g.settling_velocity() / (0.4 * ustar);
  struct Case {
    const char* name;
    double z;
    double relative;  // R(z)
  };
  const Case cases[] = {
      {"at the reference height", 0.03, 1},
      {"below it", 0.001, 1},
      // ((3 − 1.5)/1.5·0.03/2.97)^x = (1/99)^x
      {"middle", 1.5, std::pow(1.0 / 99, exponent)},
      // ((3 − 2.7)/2.7·0.03/2.97)^x = (1/891)^x
      {"0.9 H", 2.7, std::pow(1.0 / 891, exponent)},
      // The surface and above it are read at 0.99 H: (0.03/2.97·0.03/2.97)^x = (1/9801)^x.
      {"surface", 3, std::pow(1.0 / 9801, exponent)},
      {"above", 4, std::pow(1.0 / 9801, exponent)},
  };
  ASSERT_GT(std::pow(1.0 / 9801, exponent), 1e-9);  // no cut-off in this table
  for (Case const& c : cases) {
    EXPECT_NEAR(f.rouse_profile_at(g, c.z, c0, ustar), c0 * c.relative, 1e-12 * c0) << c.name;
    EXPECT_NEAR(f.rouse_profile_from_to(g, c.z, c.z, 1), c0 * c.relative, 1e-12 * c0) << c.name;
  }
  // No shear, no suspension.
  EXPECT_EQ(f.rouse_profile_at(g, 1.5, c0, 0), 0);
  EXPECT_EQ(f.rouse_profile_at(g, 1.5, c0, -0.1), 0);
  // A coarse class high in a slow flow: R below 1e-9 counts as 0. Class 15 (16 mm) at 0.9 H with
  // u(0) = 0.3: R = (1/891)^(ws/(0.4·0.0212)) with ws about 0.5 m/s.
  const Flow slow = r.record(shares({{15, 1}}), 0, 0.3);
  EXPECT_EQ(slow.rouse_profile_at(slow.grain(15), 2.7, 1, slow.cmp_bed_shear_velocity(0)), 0);
}

TEST(Flow, ReferenceConcentrationHoldsTheClassShare)
{
  for (bool turbidite : {false, true}) {
    FlowRig r(turbidite);
    const Flow f = r.record(shares({{6, 0.4}, {9, 0.6}}), 0.2);
    for (std::size_t i : {6u, 9u}) {
      Grainsize const& g = f.grain(i);
      // c0 = c·share/mean(R) over z = 0.01, 0.01 + H/100, ... ≤ H: the layer mean of c0·R over
      // the same samples gives back the class's share of the concentration, c·share.
      const double share = 0.01 * g.load();
      EXPECT_NEAR(f.rouse_profile_from_to(g, 0.01, f.hmax(), 1), share, 1e-15) << i;
      EXPECT_GT(f.cmp_c0(g, 1), share) << i;  // R ≤ 1: c0 above the mean
    }
  }
  FlowRig r;
  // No shear (u = 0): c0 is the class's share of the concentration; no suspension at any height.
  const Flow still = r.record(shares({{6, 0.4}}), 0, 0);
  EXPECT_EQ(still.cmp_c0(still.grain(6), 1), 0.01 * 0.4);
  EXPECT_EQ(still.rouse_profile_from_to(still.grain(6), 0, 1, 1), 0);
  // A column shallower than 1 cm (H = 0.0075 m): likewise.
  Flow shallow(&r.calc);
  shallow.init_flow(30, 0.005, 1, 0, 0.01, shares({{6, 0.4}}));
  EXPECT_EQ(shallow.cmp_c0(shallow.grain(6), 1), 0.01 * 0.4);
  // The concentration queries answer the mean concentration.
  EXPECT_EQ(still.flow_concentration_at(0.5, 1), 0.01);
  EXPECT_EQ(still.flow_mean_concentration_from_to(0, 2, -1), 0.01);
}

// ---------------------------------------------------------------------------------------------
// Grain sizes

TEST(Flow, GrainSizesOfASingleClass)
{
  // The load in one class at position k (class k + 1): the mean grain size is that class's
  // diameter's, the percentile counts the k empty classes before it and the class itself:
  // (k + 1)·0.0625 both, so that mean and percentile of a single class agree.
  FlowRig r;
  struct Case {
    int position;
    double mean;  // cmp_grainsize_norm of the class diameter
  };
  const Case cases[] = {
      {4, 5 * 0.0625},    // class 5: φ 7, 7.8 µm: log2 = −7, trunc(5) = 5
      {8, 9 * 0.0625},    // class 9: φ 3, 125 µm
      {11, 12 * 0.0625},  // class 12: φ 0, 1 mm
  };
  for (Case const& c : cases) {
    const Flow f = r.record(shares({{c.position, 1}}), 0.2);
    for (double z : {0.0, 0.5, 1.5}) {
      EXPECT_EQ(f.flow_mean_grainsize_at(z, 1), c.mean) << c.position << " at " << z;
      for (double p : {0.1, 0.75, 1.0})
        EXPECT_EQ(f.flow_percent_grainsize_at(z, p, 1), (c.position + 1) * 0.0625)
            << c.position << " at " << z << " p " << p;
      EXPECT_EQ(f.flow_percent_grainsize_at(z, 0, 1), 0) << c.position;  // no fraction
    }
    EXPECT_EQ(f.flow_mean_grainsize_from_to(0.2, 2, 1), c.mean) << c.position;
    EXPECT_EQ(f.flow_mean_grainsize_from_to(0.5, 0.5, 1), c.mean) << c.position;
  }
}

TEST(Flow, GrainSizesWithoutLoadOrShear)
{
  FlowRig r;
  const Flow empty = r.record(shares({}));  // every share 0
  const Flow still = r.record(shares({{8, 1}}), 0, 0);  // no velocity, no shear
  for (Flow const* f : {&empty, &still}) {
    EXPECT_EQ(f->flow_mean_grainsize_at(1, 1), 0);
    EXPECT_EQ(f->flow_percent_grainsize_at(1, 0.5, 1), 0);
    EXPECT_EQ(f->flow_mean_grainsize_from_to(0, 2, 1), 0);
  }
}

TEST(Flow, PercentileCountsTheClassesToTheFraction)
{
  FlowRig r;
  // Fine class 5 (φ 7) and medium sand class 10 (φ 2), half the load each. At z = 1 m:
  // c = c0·R(z) per class, read with rouse_profile_from_to(g, z, z).
  const Flow f = r.record(shares({{5, 0.5}, {10, 0.5}}), 0.2);
  const double z = 1;
  const double fine = f.rouse_profile_from_to(f.grain(5), z, z, 1);
  const double sand = f.rouse_profile_from_to(f.grain(10), z, z, 1);
  ASSERT_GT(fine, 0);
  ASSERT_GT(sand, 0);
  const double fraction = fine / (fine + sand);  // the fine class's part of the load at z
  EXPECT_EQ(f.flow_percent_grainsize_at(z, fraction * 0.99, 1), 6 * 0.0625);   // 6 classes
  EXPECT_EQ(f.flow_percent_grainsize_at(z, fraction * 1.01, 1), 11 * 0.0625);  // 11 classes
  // The mean grain size: the class of the concentration-weighted mean diameter.
  const double d = (fine * f.grain(5).diameter() + sand * f.grain(10).diameter()) / (fine + sand);
  EXPECT_EQ(f.flow_mean_grainsize_at(z, 1), Grainsize::cmp_grainsize_norm(d));
  // Below 1 cm the height is read at 1 cm.
  EXPECT_EQ(f.flow_percent_grainsize_at(-1, 0.5, 1), f.flow_percent_grainsize_at(0.01, 0.5, 1));
  EXPECT_EQ(f.flow_mean_grainsize_at(0.001, 1), f.flow_mean_grainsize_at(0.01, 1));
}

TEST(Flow, GrainSizeWalkEndsAtAClassThatDoesNotReach)
{
  FlowRig r;
  // Position 5 (class 6, 15.6 µm) before position 11 (class 12, 1 mm). At 0.9 H (2.7 m) in a
  // slow flow (u = 0.5) the 1 mm class is not suspended (R < 1e-9): the walk ends there, so only
  // the fine class is counted. At the reference height both are.
  const Flow f = r.record(shares({{5, 0.9}, {11, 0.1}}), 0, 0.5);
  ASSERT_GT(f.rouse_profile_from_to(f.grain(5), 2.7, 2.7, 1), 0);
  ASSERT_EQ(f.rouse_profile_from_to(f.grain(11), 2.7, 2.7, 1), 0);
  EXPECT_EQ(f.flow_mean_grainsize_at(2.7, 1), 6 * 0.0625);
  EXPECT_EQ(f.flow_percent_grainsize_at(2.7, 1, 1), 6 * 0.0625);
  EXPECT_GT(f.flow_mean_grainsize_at(0.03, 1), 6 * 0.0625);
  EXPECT_EQ(f.flow_percent_grainsize_at(0.03, 1, 1), 12 * 0.0625);
}

TEST(Flow, DiscretizedProfileOfAThinLayer)
{
  FlowRig r;
  r.tracing.setTraceLevel(TL_DEBUG);
  const Flow f = r.record(shares({{5, 0.5}, {10, 0.5}}), 0.2);
  std::vector<double> grains{0.5};  // earlier content stays
  std::vector<double> heights{0.1};
  TraceCapture capture(r.tracing);
  ASSERT_TRUE(f.discretized_grainsize_profile(1, 1 + 5e-7, grains, heights, 0.75, 1, &r.tracing));
  EXPECT_EQ(grains, (std::vector<double>{0.5, f.flow_percent_grainsize_at(1 + 5e-7, 0.75, 1)}));
  EXPECT_EQ(heights, (std::vector<double>{0.1, 1 + 5e-7}));
  EXPECT_TRUE(capture.lines().empty());

  // Upside down: the same one pair at ztop, after the debug message.
  grains.clear();
  heights.clear();
  ASSERT_TRUE(f.discretized_grainsize_profile(2, 1, grains, heights, 0.75, 1, &r.tracing));
  EXPECT_EQ(heights, std::vector<double>{1});
  ASSERT_EQ(capture.lines().size(), 1u);
  EXPECT_EQ(capture.lines()[0], "    Debug     : ztop < zbot in discretized_grainsize_profile\n");
  EXPECT_EQ(capture.levels()[0], TL_DEBUG);
  // Without a tracer nothing is traced; bounds that are not numbers give one pair too.
  grains.clear();
  heights.clear();
  capture.clear();
  ASSERT_TRUE(f.discretized_grainsize_profile(2, 1, grains, heights, 0.75, 1, nullptr));
  ASSERT_TRUE(f.discretized_grainsize_profile(std::nan(""), 1, grains, heights, 0.75, 1, nullptr));
  EXPECT_EQ(heights, (std::vector<double>{1, 1}));
  EXPECT_TRUE(capture.lines().empty());
}

TEST(Flow, DiscretizedProfileFollowsThePercentileClass)
{
  FlowRig r;
  // Fine class 5 and sand class 10: near the bed the sand carries the 75 % percentile (class
  // count 11), higher up the fine class does (6).
  const Flow f = r.record(shares({{5, 0.5}, {10, 0.5}}), 0.2);
  const double zbot = 0.05;
  const double ztop = f.get_flow_height(1);  // 3 m
  const double g_bot = f.flow_percent_grainsize_at(zbot, 0.75, 1);
  const double g_top = f.flow_percent_grainsize_at(ztop, 0.75, 1);
  ASSERT_EQ(g_bot, 11 * 0.0625);
  ASSERT_EQ(g_top, 6 * 0.0625);
  std::vector<double> grains;
  std::vector<double> heights;
  ASSERT_TRUE(f.discretized_grainsize_profile(zbot, ztop, grains, heights, 0.75, 1, nullptr));
  // Steps of max(0.1, 2.95/10) = 0.295 m from 0.05: the first height where the class changes,
  // found again one query at a time.
  const double step = (ztop - zbot) / 10;
  double expected_height = -1;
  for (double z = zbot; z < ztop; z = std::min(ztop, z + step)) {
    if (f.flow_percent_grainsize_at(z, 0.75, 1) != g_bot) {
      expected_height = z;
      break;
    }
  }
  ASSERT_GT(expected_height, zbot);
  EXPECT_EQ(grains, (std::vector<double>{g_top, g_top}));
  EXPECT_EQ(heights, (std::vector<double>{expected_height, ztop}));

  // One class over the whole layer: one pair at the top.
  const Flow sand = r.record(shares({{10, 1}}), 0.2);
  grains.clear();
  heights.clear();
  ASSERT_TRUE(sand.discretized_grainsize_profile(zbot, ztop, grains, heights, 0.75, 1, nullptr));
  EXPECT_EQ(grains, std::vector<double>{11 * 0.0625});
  EXPECT_EQ(heights, std::vector<double>{ztop});
}

TEST(Flow, DiscretizedProfileAgreesWithSingleQueries)
{
  // The profile computes each class's reference concentration once per call; a single query
  // computes it afresh. Every pair must still hold, bit for bit, the percentile class a single
  // query gives at its height: standard shares, both systems, both banks and the centerline,
  // layers low, high and across the whole column.
  for (bool turbidite : {false, true}) {
    FlowRig r(turbidite);
    const Flow f = r.record(r.params.getSedVolumes(), 0.2);
    const double h = f.get_flow_height(1);
    const double layers[][2] = {{0.0, h}, {0.05, 0.5 * h}, {0.3 * h, 0.97 * h}};
    for (int side : {1, -1, 0}) {
      for (auto const& layer : layers) {
        std::vector<double> grains;
        std::vector<double> heights;
        ASSERT_TRUE(f.discretized_grainsize_profile(layer[0], layer[1], grains, heights, 0.75,
                                                    side, nullptr));
        ASSERT_EQ(grains.size(), heights.size());
        for (std::size_t m = 0; m < grains.size(); ++m)
          EXPECT_EQ(grains[m], f.flow_percent_grainsize_at(heights[m], 0.75, side))
              << (turbidite ? "turbidite" : "fluvial") << ", side " << side << ", layer from "
              << layer[0] << ", pair " << m;
      }
    }
  }
}

TEST(Flow, Description)
{
  FlowRig r;
  const Flow f = r.record(shares({}), -0.25, 1.23456);
  // Widths of 6, 3 significant digits.
  EXPECT_EQ(f.get_string_descr(), "u0=   1.23 hmean=      2 u1=  -0.25 ");
  EXPECT_EQ(Flow(&r.calc).get_string_descr(), "u0=      0 hmean=      0 u1=      0 ");
}
