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

// The formulas the flood's arithmetic is made of, by hand:
//   decay with c = 0.25: T = 2 → 0.5, S = 5 → 5 − (2 − 0.5) = 3.5;
//   decayed_grain(0.5, −100, 50) = 0.5·e^−2;
//   gather 3 then 4 from 1: Σ = 8, Σ² = 1 + 9 + 16 = 26; self_weighted 26/8 = 3.25;
//   self_weighted with a sum not above 0 (0, −1, NaN) keeps the squares.
TEST(AggradInfo, HelperFormulas)
{
  double T = 2;
  double S = 5;
  AggradInfo::decay(0.25, T, S);
  EXPECT_EQ(T, 0.5);
  EXPECT_EQ(S, 3.5);
  EXPECT_EQ(AggradInfo::decayed_grain(0.5, -100, 50), 0.5 * std::exp(-2.0));
  double sum = 1;
  double squares = 1;
  AggradInfo::gather(3, sum, squares);
  AggradInfo::gather(4, sum, squares);
  EXPECT_EQ(sum, 8);
  EXPECT_EQ(squares, 26);
  EXPECT_EQ(AggradInfo::self_weighted(squares, sum), 3.25);
  for (double s : {0.0, -1.0, std::nan("")})
    EXPECT_EQ(AggradInfo::self_weighted(26, s), 26) << "sum " << s;
}

// One share by hand, the fixture of AddFromASeed: the seed (ground 10, surface 12, thdec 100,
// grdec 50, gr 0.5) offered to a cell 100 m out on ground 10.5. P = 12 − 10.5 = 1.5; c = e^−1;
// thpot = 1.5 e^−1, surface 12 − (1.5 − 1.5 e^−1); the cell stands 0.5 above the seed, so
// th = thpot − 0.5 e^−0.5; the grain size is passed undecayed with its step −100. The same seed
// in the frame lifted by the cell's ground (ground −0.5, surface 1.5, the cell at 0) gives the
// same thickness, and the surface 10.5 lower. Every exp goes through the function given: two
// calls here (the decay and the rise), one for a cell no higher than its feeder.
TEST(AggradInfo, ShareOfAFeederByHand)
{
  AggradInfo const s = seed();
  int calls = 0;
  auto exp = [&calls](double x) {
    ++calls;
    return std::exp(x);
  };
  AggradShare share{};
  ASSERT_EQ(AggradInfo::share_of(s, s.z, s.zsurf, 10.5, 100, exp, share),
            AggradInfo::Offer::share);
  const double thpot = 1.5 * std::exp(-1.0);
  EXPECT_EQ(calls, 2);
  EXPECT_EQ(share.thdec, 100);
  EXPECT_EQ(share.thpot, thpot);
  EXPECT_EQ(share.th, thpot - (10.5 - 10) * std::exp(-0.5));
  EXPECT_EQ(share.df, 1);
  EXPECT_EQ(share.zsurf, 12 - (1.5 - thpot));
  EXPECT_EQ(share.grdec, 50);
  EXPECT_EQ(share.delta, -100);
  EXPECT_EQ(share.gr, 0.5);

  AggradShare lifted{};
  ASSERT_EQ(AggradInfo::share_of(s, -0.5, 1.5, 0.0, 100, exp, lifted), AggradInfo::Offer::share);
  EXPECT_EQ(lifted.thpot, share.thpot);
  EXPECT_EQ(lifted.th, share.th);
  EXPECT_NEAR(lifted.zsurf + 10.5, share.zsurf, 1e-12);

  // No rise: the cell at the seed's ground takes the decayed thickness, one exp only.
  calls = 0;
  ASSERT_EQ(AggradInfo::share_of(s, s.z, s.zsurf, 10, 100, exp, share), AggradInfo::Offer::share);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(share.th, 2 * std::exp(-1.0));
}

// Every outcome of an offer, and what report does with it: nothing for a share or nothing, the
// check's own text (source src/kernel/AggradInfo.cpp) for a broken one. The share is written
// only for a share.
TEST(AggradInfo, OffersAndTheirReports)
{
  auto exp = [](double x) { return std::exp(x); };
  AggradInfo low_seed = seed();
  low_seed.zsurf = 10.5005;  // 0.5 mm above the cell
  AggradInfo thin = computed(1.2);
  thin.th = 0.0005;
  AggradInfo no_thdec = computed(1.2);
  no_thdec.thdec = 0;
  AggradInfo no_grdec = computed(1.2);
  no_grdec.grdec = -1;
  AggradInfo negative = computed(1.2);
  negative.thpot = -1;
  negative.zsurf = 20;
  negative.z = 0;
  struct Case {
    const char* name;
    AggradInfo feeder;
    double z;
    double dch;
    AggradInfo::Offer offer;
    const char* text;  // what report throws, or nullptr
  };
  const Case cases[] = {
      {"a seed", seed(), 10.5, 100, AggradInfo::Offer::share, nullptr},
      {"a seed's surface below 1 mm above the cell", low_seed, 10.5, 100,
       AggradInfo::Offer::nothing, nullptr},
      {"a feeder thinner than 1 mm", thin, 9.7, 150, AggradInfo::Offer::nothing, nullptr},
      {"the cell above the decayed surface", computed(1.2), 9.9, 150, AggradInfo::Offer::nothing,
       nullptr},
      {"the rise takes it all", computed(0.5), 9.7, 150, AggradInfo::Offer::nothing, nullptr},
      {"a feeder not computed", AggradInfo(), 10, 100, AggradInfo::Offer::feeder_not_computed,
       "feeder.status != -1"},
      {"a feeder not closer", seed(), 10, 0, AggradInfo::Offer::feeder_not_closer,
       "feeder.dch < dch"},
      {"a distance not a number", seed(), 10, std::nan(""), AggradInfo::Offer::feeder_not_closer,
       "feeder.dch < dch"},
      {"no thickness decay", no_thdec, 9.7, 150, AggradInfo::Offer::thdec_not_positive,
       "thdec > 0"},
      {"no grain-size decay", no_grdec, 9.7, 150, AggradInfo::Offer::grdec_not_positive,
       "grdec > 0"},
      {"a negative share", negative, 0, 100, AggradInfo::Offer::share_negative, "fi.th >= 0"},
  };
  for (Case const& c : cases) {
    AggradShare share{};
    share.th = -7;
    const AggradInfo::Offer offer =
        AggradInfo::share_of(c.feeder, c.feeder.z, c.feeder.zsurf, c.z, c.dch, exp, share);
    EXPECT_EQ(offer, c.offer) << c.name;
    EXPECT_EQ(share.th == -7, offer != AggradInfo::Offer::share) << c.name;
    if (c.text == nullptr)
      EXPECT_EQ(thrown_text([&] { AggradInfo::report(offer); }), "") << c.name;
    else
      EXPECT_TRUE(ThrowsInvariant([&] { AggradInfo::report(offer); }, c.text, aggrad_info_source))
          << c.name;
  }
  // A feeder closer than the cell always makes a step below 0 (a difference of two doubles
  // keeps the sign of the exact one): that check only guards the contract, its text is the row's.
  EXPECT_TRUE(ThrowsInvariant([] { AggradInfo::report(AggradInfo::Offer::delta_not_negative); },
                              "delta < 0", aggrad_info_source));
}

TEST(AggradInfo, OrderByDistance)
{
  const AggradInfo near = receiver(0, 10);
  const AggradInfo far = receiver(0, 20);
  EXPECT_TRUE(AggradInfo::comp(&near, &far));
  EXPECT_FALSE(AggradInfo::comp(&far, &near));
  EXPECT_FALSE(AggradInfo::comp(&near, &near));
}
