#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "AggradInfo.hpp"
#include "Fixtures.hpp"

namespace {

const char* const aggrad_info_source = "src/kernel/AggradInfo.cpp";

// A cell being computed: status 0, its node's z and dch, deposit fields zeroed so that it can
// collect sums of squares (and its twin the sums).
AggradInfo receiver(double z, double dch)
{
  AggradInfo r;
  r.i = 4;
  r.j = 7;
  r.z = z;
  r.dch = dch;
  r.status = 0;
  r.grdec = 0;
  return r;
}

// Seed at the channel: node at 10 m, flood surface at 12 m, decay lengths 100 m (thickness) and
// 50 m (grain size).
AggradInfo seed()
{
  AggradInfo s;
  s.status = -2;
  s.z = 10;
  s.dch = 0;
  s.zsurf = 12;
  s.th = 1.5;
  s.thpot = 1.5;
  s.thdec = 100;
  s.df = 1;
  s.gr = 0.5;
  s.grdec = 50;
  return s;
}

// A computed cell 50 m from the channel: node at 9 m, surface at 10.2 m, thickness decay 200 m.
AggradInfo computed(double thpot)
{
  AggradInfo f;
  f.status = 0;
  f.z = 9;
  f.dch = 50;
  f.zsurf = 10.2;
  f.th = thpot;
  f.thpot = thpot;
  f.thdec = 200;
  f.df = 0.8;
  f.gr = 0.4;
  f.grdec = 100;
  return f;
}

// Equal values, or both not a number.
bool eq(double x, double y) { return x == y || (std::isnan(x) && std::isnan(y)); }

bool same(AggradInfo const& a, AggradInfo const& b)
{
  return a.i == b.i && a.j == b.j && eq(a.z, b.z) && eq(a.dch, b.dch) && eq(a.thdec, b.thdec) &&
         eq(a.thpot, b.thpot) && eq(a.th, b.th) && eq(a.df, b.df) && a.status == b.status &&
         eq(a.zsurf, b.zsurf) && eq(a.gr, b.gr) && eq(a.grdec, b.grdec);
}

}  // namespace

TEST(AggradInfo, Defaults)
{
  const AggradInfo a;
  EXPECT_EQ(a.i, 0);
  EXPECT_EQ(a.j, 0);
  EXPECT_EQ(a.status, -1);
  EXPECT_EQ(a.grdec, 1.0);
  EXPECT_EQ(a.th, 0);
  EXPECT_EQ(a.thdec, 0);
  EXPECT_EQ(a.zsurf, 0);
  EXPECT_EQ(AggradInfo::min_th, 0.001);
}

TEST(AggradInfo, CopyDepositInfoKeepsTheNode)
{
  AggradInfo cell = receiver(3, 40);
  cell.copy_deposit_info(seed());
  EXPECT_EQ(cell.i, 4);
  EXPECT_EQ(cell.j, 7);
  EXPECT_EQ(cell.z, 3);
  EXPECT_EQ(cell.dch, 40);
  EXPECT_EQ(cell.status, -2);
  EXPECT_EQ(cell.thdec, 100);
  EXPECT_EQ(cell.thpot, 1.5);
  EXPECT_EQ(cell.th, 1.5);
  EXPECT_EQ(cell.df, 1);
  EXPECT_EQ(cell.zsurf, 12);
  EXPECT_EQ(cell.gr, 0.5);
  EXPECT_EQ(cell.grdec, 50);
}

TEST(AggradInfo, FieldArithmetic)
{
  AggradInfo a = seed();   // thdec 100, thpot 1.5, th 1.5, df 1, zsurf 12, gr 0.5, grdec 50
  AggradInfo b = computed(2.0);  // thdec 200, thpot 2, th 2, df 0.8, zsurf 10.2, gr 0.4, grdec 100
  a += b;
  EXPECT_EQ(a.thdec, 300);
  EXPECT_EQ(a.th, 3.5);
  EXPECT_DOUBLE_EQ(a.zsurf, 22.2);
  EXPECT_EQ(a.grdec, 150);
  EXPECT_EQ(a.z, 10) << "node fields untouched";
  EXPECT_EQ(a.status, -2);
  a *= b;
  EXPECT_EQ(a.thdec, 60000);
  EXPECT_EQ(a.th, 7);
  EXPECT_DOUBLE_EQ(a.df, 1.44);  // 1.8 × 0.8

  // Division only where the divisor is > 0: df 0 and gr -1 leave theirs unchanged.
  AggradInfo c = seed();
  AggradInfo d = computed(0.5);
  d.df = 0;
  d.gr = -1;
  c /= d;
  EXPECT_EQ(c.thdec, 0.5);  // 100 / 200
  EXPECT_EQ(c.th, 3);       // 1.5 / 0.5
  EXPECT_EQ(c.df, 1);
  EXPECT_EQ(c.gr, 0.5);
  EXPECT_EQ(c.grdec, 0.5);  // 50 / 100
}

TEST(AggradInfo, Decrease)
{
  // thdec 100, delta −100: c = e^−1; thpot 1.5 → 1.5 e^−1 = 0.551819, th the same; the surface
  // drops by 1.5 (1 − e^−1) = 0.948181 to 11.051819; gr 0.5 with grdec 50 → 0.5 e^−2 = 0.067668.
  AggradInfo a = seed();
  a.decrease(-100);
  EXPECT_DOUBLE_EQ(a.thpot, 1.5 * std::exp(-1.0));
  EXPECT_DOUBLE_EQ(a.th, a.thpot);
  EXPECT_DOUBLE_EQ(a.zsurf, 12 - (1.5 - 1.5 * std::exp(-1.0)));
  EXPECT_DOUBLE_EQ(a.gr, 0.5 * std::exp(-2.0));
  EXPECT_NEAR(a.zsurf, 11.051819, 1e-6);

  struct Case { const char* name; double delta; double thdec; double grdec; const char* text; };
  const Case cases[] = {
      {"zero distance", 0.0, 100, 50, "delta < 0"},
      {"positive distance", 10.0, 100, 50, "delta < 0"},
      {"no thickness decay", -10.0, 0, 50, "thdec > 0"},
      {"no grain-size decay", -10.0, 100, 0, "grdec > 0"},
  };
  for (const Case& c : cases) {
    AggradInfo b = seed();
    b.thdec = c.thdec;
    b.grdec = c.grdec;
    EXPECT_TRUE(ThrowsInvariant([&] { b.decrease(c.delta); }, c.text, aggrad_info_source))
        << c.name;
  }
}

TEST(AggradInfo, AddFromASeed)
{
  // Receiver 100 m from the channel at z = 10.5. The seed feeds 12 − 10.5 = 1.5 m, decayed over
  // 100 m: 1.5 e^−1 = 0.551819, surface 11.051819. The node stands 0.5 m above the seed's node:
  // with e = e^−0.5 = 0.606531, 10.5 + 0.551819 > 1.5 e + 10 = 10.909796, so the thickness loses
  // 0.5 e = 0.303265: 0.248554; 10.748554 stays below the surface.
  AggradInfo r = receiver(10.5, 100);
  AggradInfo accum = receiver(10.5, 100);
  ASSERT_TRUE(r.add(seed(), accum));
  const double decayed = 1.5 * std::exp(-1.0);
  const double th = decayed - 0.5 * std::exp(-0.5);
  EXPECT_NEAR(th, 0.248554, 1e-6);
  EXPECT_DOUBLE_EQ(accum.th, th);
  EXPECT_DOUBLE_EQ(accum.thpot, decayed);
  EXPECT_DOUBLE_EQ(accum.zsurf, 12 - (1.5 - decayed));
  EXPECT_DOUBLE_EQ(accum.gr, 0.5 * std::exp(-2.0));
  EXPECT_EQ(accum.thdec, 100);
  EXPECT_EQ(accum.grdec, 50);
  EXPECT_EQ(accum.df, 1);
  EXPECT_DOUBLE_EQ(r.th, th * th);
  EXPECT_DOUBLE_EQ(r.thpot, decayed * decayed);
  EXPECT_EQ(r.thdec, 100 * 100);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.z, 10.5) << "the node fields are not summed";
  EXPECT_EQ(r.dch, 100);

  // One feeder: sums of squares over sums give back its own values.
  r /= accum;
  EXPECT_DOUBLE_EQ(r.th, th);
  EXPECT_DOUBLE_EQ(r.gr, 0.5 * std::exp(-2.0));
}

TEST(AggradInfo, AddCappedByTheFloodSurface)
{
  // Feeder 50 m out at 9 m, thpot 1.2, surface 10.2, thdec 200; receiver 150 m out at 9.7 m.
  // Over 100 m: c = e^−0.5 = 0.606531, thickness 0.727837, surface 10.2 − 1.2 (1 − c) =
  // 9.727837. Topography: e = e^−0.25 = 0.778801, 9.7 + 0.727837 > 1.2 e + 9 = 9.934561, so
  // 0.727837 − 0.7 e = 0.182676; 9.7 + 0.182676 lies above the surface: capped at
  // 9.727837 − 9.7 = 0.027837.
  AggradInfo r = receiver(9.7, 150);
  AggradInfo accum = receiver(9.7, 150);
  ASSERT_TRUE(r.add(computed(1.2), accum));
  const double surface = 10.2 - 1.2 * (1 - std::exp(-0.5));
  EXPECT_NEAR(accum.th, surface - 9.7, 1e-12);
  EXPECT_NEAR(accum.th, 0.027837, 1e-6);
  EXPECT_NEAR(accum.zsurf, 9.727837, 1e-6);
}

TEST(AggradInfo, TwoFeedersCombine)
{
  // Two feeders give ti and their self-weighted mean (t1² + t2²) / (t1 + t2).
  AggradInfo r = receiver(9.7, 150);
  AggradInfo accum = receiver(9.7, 150);
  AggradInfo first = computed(1.2);
  AggradInfo second = seed();
  second.z = 9.5;
  second.zsurf = 10.5;
  second.dch = 60;
  ASSERT_TRUE(r.add(first, accum));
  const double t1 = accum.th;
  AggradInfo r2 = receiver(9.7, 150);
  AggradInfo accum2 = receiver(9.7, 150);
  ASSERT_TRUE(r2.add(second, accum2));
  const double t2 = accum2.th;
  ASSERT_TRUE(r.add(second, accum));
  r /= accum;
  EXPECT_DOUBLE_EQ(r.th, (t1 * t1 + t2 * t2) / (t1 + t2));
  AggradInfo cell = receiver(9.7, 150);
  cell.copy_deposit_info(r);
  EXPECT_DOUBLE_EQ(cell.th, r.th);
  EXPECT_EQ(cell.status, 0);
  EXPECT_EQ(cell.dch, 150);
}

TEST(AggradInfo, FeedersThatContributeNothing)
{
  struct Case { const char* name; AggradInfo feeder; AggradInfo receiver; };
  AggradInfo low_seed = seed();
  low_seed.zsurf = 10.5005;  // 0.0005 m above the receiver: below min_th
  AggradInfo thin = computed(1.2);
  thin.th = 0.0005;
  // Negative topographic remainder: thpot 0.5 decays to 0.303265, less than 0.7 e^−0.25.
  const Case cases[] = {
      {"seed surface less than 1 mm above the node", low_seed, receiver(10.5, 100)},
      {"feeder thinner than 1 mm", thin, receiver(9.7, 150)},
      {"node above the decayed flood surface", computed(1.2), receiver(9.9, 150)},
      {"topography takes it all", computed(0.5), receiver(9.7, 150)},
  };
  for (const Case& c : cases) {
    AggradInfo r = c.receiver;
    AggradInfo accum = c.receiver;
    EXPECT_FALSE(r.add(c.feeder, accum)) << c.name;
    EXPECT_TRUE(same(r, c.receiver)) << c.name;
    EXPECT_TRUE(same(accum, c.receiver)) << c.name;
  }
}

TEST(AggradInfo, AddFailures)
{
  AggradInfo negative = computed(1.2);
  negative.thpot = -1;  // inconsistent feeder: decays to a negative thickness
  negative.zsurf = 20;
  negative.z = 0;
  struct Case { const char* name; AggradInfo feeder; AggradInfo receiver; const char* text; };
  const Case cases[] = {
      {"receiver not being computed", seed(), AggradInfo(), "status == 0"},
      {"default feeder", AggradInfo(), receiver(10, 100), "feeder.status != -1"},
      {"feeder farther from the channel", seed(), receiver(10, 0), "feeder.dch < dch"},
      {"distance not a number", seed(), receiver(10, std::nan("")), "feeder.dch < dch"},
      {"negative thickness", negative, receiver(0, 100), "fi.th >= 0"},
  };
  for (const Case& c : cases) {
    AggradInfo r = c.receiver;
    AggradInfo accum = c.receiver;
    EXPECT_TRUE(ThrowsInvariant([&] { r.add(c.feeder, accum); }, c.text, aggrad_info_source))
        << c.name;
    EXPECT_TRUE(same(r, c.receiver)) << c.name;
    EXPECT_TRUE(same(accum, c.receiver)) << c.name;
  }
}

TEST(AggradInfo, OrderByDistance)
{
  const AggradInfo near = receiver(0, 10);
  const AggradInfo far = receiver(0, 20);
  EXPECT_TRUE(AggradInfo::comp(&near, &far));
  EXPECT_FALSE(AggradInfo::comp(&far, &near));
  EXPECT_FALSE(AggradInfo::comp(&near, &near));
}
