/*
 * Checks the sediment accounts kept per grain class: the supply, what deposits take and what
 * erosion gives back. Most tests set a supply, book thicknesses for a facies and compare the
 * input, deposited, eroded and available figures class by class. Supplies enter as volumes and are
 * divided by the mesh area, so the accounts are thicknesses, while the printed table turns them
 * back into volumes. Deposits also return a list of grain size and thickness pieces, which is
 * compared as text. Copying, the refusal of bad thicknesses and the table layout are covered too.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <iomanip>
#include <sstream>
#include <string>

#include "Fixtures.hpp"
#include "MassBalance.hpp"

namespace {

const char* const mass_balance_source = "src/kernel/MassBalance.cpp";

// Volumes (m³) by class, all zero but the given ones.
struct Volumes {
  // The initializer zeroes the whole array, so a test sets just the classes it supplies and the
  // rest enter the accounts as 0.
  double v[MD_NB_CLASS_GR] = {};
};

// The supply of the worked example: 0.5 m in class 15 and 0.3 m in class 12 (with a mesh area of
// 1 m²).
MassBalance supplied(bool turbidite)
{
  MassBalance mb(turbidite);
  Volumes supply;
  supply.v[15] = 0.5;
  supply.v[12] = 0.3;
  mb.setInitialVolume(supply.v);
  return mb;
}

std::string parts_text(DepositParts const& parts)
{
  std::ostringstream text;
  // Default stream formatting keeps six significant digits, which hides rounding: 0.6 − 0.5 is
  // 0.09999999999999998 but prints as 0.1. The order of the pieces stays visible in the text.
  for (auto const& part : parts) text << "(" << part.first << ", " << part.second << ")";
  return text.str();
}

// available = input + eroded − deposited in every class.
void expect_closed(MassBalance const& mb, std::string const& where)
{
  // The closure is checked within a tolerance because repeated additions and subtractions of
  // thicknesses round.
  for (int c = 0; c < MD_NB_CLASS_GR; ++c)
    EXPECT_NEAR(mb.available(c), mb.input(c) + mb.eroded(c) - mb.deposited(c), 1e-12)
        << where << ", class " << c;
}

}  // namespace

TEST(MassBalance, NewAndInitialVolumes)
{
  MassBalance mb(false);
  EXPECT_FALSE(mb.turbidite());
  EXPECT_EQ(mb.mesh_area(), 1.0);
  for (int c = 0; c < MD_NB_CLASS_GR; ++c) EXPECT_EQ(mb.available(c), 0.0) << c;

  // 50 m³ over a mesh of 100 m²: 50 / 100 = 0.5 m in input and available.
  mb.setMeshArea(100);
  Volumes v;
  v.v[3] = 50;
  DepositParts parts;
  // Books 0.2 m in class 7 before the supply is set, so that the later check on class 7 can tell
  // clearing from never having been booked.
  mb.deposited_accounts(0.2, Facies(FACIES_LV_ID, 0.5), parts);
  mb.setInitialVolume(v.v);
  EXPECT_EQ(mb.input(3), 0.5);
  EXPECT_EQ(mb.available(3), 0.5);
  EXPECT_EQ(mb.deposited(7), 0.0) << "setInitialVolume clears the deposits";

  mb.deposited_accounts(0.1, Facies(FACIES_OB_ID, 0.25), parts);  // class 3
  mb.eroded_accounts(0.05, Facies(FACIES_OB_ID, 0.25));
  EXPECT_DOUBLE_EQ(mb.available(3), 0.45);  // 0.5 − 0.1 + 0.05
  // Goes back to the supply without needing it again: available returns to the input of 0.5, and
  // both the deposits and the erosions return to 0.
  mb.resetVolume();
  EXPECT_EQ(mb.available(3), 0.5);
  EXPECT_EQ(mb.deposited(3), 0.0);
  EXPECT_EQ(mb.eroded(3), 0.0);
}

TEST(MassBalance, DepositedPieces)
{
  struct Case {
    const char* name;
    bool turbidite;
    unsigned char id;
    // Class c corresponds to (c + 1) / 16 here: 0.75 is class 11, 0.5 class 7, 0.125 class 1. The
    // piece that overdraws class 0 is reported with grain size 0, not with 1 / 16.
    double granulo;  // of the deposited facies
    double th;
    const char* parts;
    int booked_class[3];  // up to three classes booked, -1 for none
    double booked[3];
  };
  const unsigned char PB = FACIES_PB_ID;
  // The three turbidite channel facies draw on the supply whatever their own grain size: the lag
  // has 0.9375 but its piece is 1, from class 15. Other booked rows keep their own class even when
  // the supply holds none of it, so their class goes negative. Wetland and pelagic still return a
  // piece, with a grain size of their own, but leave the accounts alone.
  const Case cases[] = {
      // Coarsest first: 0.5 from class 15, 0.3 from class 12, the missing 0.2 overdraws class 0.
      {"turbidite point bar", true, PB, 0.75, 1.0, "(1, 0.5)(0.8125, 0.3)(0, 0.2)",
       {15, 12, 0}, {0.5, 0.3, 0.2}},
      {"turbidite channel lag", true, FACIES_CL_ID, 0.9375, 0.4, "(1, 0.4)",
       {15, -1, -1}, {0.4, 0, 0}},
      {"turbidite channel fill", true, FACIES_CF_ID, 0.1875, 0.6,
       "(1, 0.5)(0.8125, 0.1)", {15, 12, -1}, {0.5, 0.1, 0}},
      {"turbidite, nothing to lay", true, PB, 0.75, 0.0, "", {-1, -1, -1}, {0, 0, 0}},
      {"point bar outside turbidite mode", false, PB, 0.75, 1.0, "(0.75, 1)", {11, -1, -1},
       {1.0, 0, 0}},
      {"turbidite levee", true, FACIES_LV_ID, 0.5, 1.0, "(0.5, 1)", {7, -1, -1}, {1.0, 0, 0}},
      {"draping is booked", false, FACIES_DR_ID, 0.125, 0.3, "(0.125, 0.3)", {1, -1, -1},
       {0.3, 0, 0}},
      {"wetland is not booked", true, FACIES_WL_ID, 0.125, 0.3, "(0.0625, 0.3)",
       {-1, -1, -1}, {0, 0, 0}},
      {"pelagic is not booked", false, FACIES_PL_ID, 0.125, 0.3, "(0, 0.3)", {-1, -1, -1},
       {0, 0, 0}},
  };
  for (const Case& c : cases) {
    // Each row starts from a fresh supply, so no deposit carries over to the next one.
    MassBalance mb = supplied(c.turbidite);
    const MassBalance before = mb;
    DepositParts parts;
    mb.deposited_accounts(c.th, Facies(c.id, c.granulo), parts);
    EXPECT_EQ(parts_text(parts), c.parts) << c.name;
    for (int cl = 0; cl < MD_NB_CLASS_GR; ++cl) {
      double expected = 0;
      // Classes not listed keep an expected 0, which also catches a booking in the wrong class;
      // the filler −1 matches no class.
      for (int k = 0; k < 3; ++k)
        if (c.booked_class[k] == cl) expected = c.booked[k];
      EXPECT_NEAR(mb.deposited(cl), expected, 1e-12) << c.name << ", class " << cl;
      EXPECT_NEAR(mb.available(cl), before.available(cl) - expected, 1e-12)
          << c.name << ", class " << cl;
    }
    expect_closed(mb, c.name);
  }
  // The worked example leaves class 0 overdrawn: 0 − 0.2.
  MassBalance mb = supplied(true);
  DepositParts parts;
  mb.deposited_accounts(1.0, Facies(PB, 0.75), parts);
  EXPECT_DOUBLE_EQ(mb.available(0), -0.2);
}

TEST(MassBalance, ErodedAccounts)
{
  MassBalance mb(false);
  // No supply is set, so whatever becomes available in class 11 comes from the erosion alone.
  mb.eroded_accounts(0.25, Facies(FACIES_PB_ID, 0.75));  // class 11
  EXPECT_EQ(mb.eroded(11), 0.25);
  EXPECT_EQ(mb.available(11), 0.25) << "eroded sediment becomes available again";
  mb.eroded_accounts(0.0, Facies(FACIES_PB_ID, 0.75));
  EXPECT_EQ(mb.eroded(11), 0.25);

  // Wetland and pelagic are left out on erosion as they are on deposition. Comparing every class
  // with this snapshot would also reveal a booking under class 0, which 0.0625 corresponds to.
  const MassBalance before = mb;
  mb.eroded_accounts(0.5, Facies(FACIES_WL_ID, 0.0625));
  mb.eroded_accounts(0.5, Facies(FACIES_PL_ID, 0.0625));
  for (int c = 0; c < MD_NB_CLASS_GR; ++c) {
    EXPECT_EQ(mb.eroded(c), before.eroded(c)) << c;
    EXPECT_EQ(mb.available(c), before.available(c)) << c;
  }
  expect_closed(mb, "after erosions");
}

TEST(MassBalance, ErodedThicknessMustNotBeNegative)
{
  MassBalance mb(false);
  const Facies lv(FACIES_LV_ID, 0.5);
  EXPECT_TRUE(ThrowsInvariant([&] { mb.eroded_accounts(-0.01, lv); }, "thickness >= 0.",
                              mass_balance_source));
  // A NaN compares false with everything, so the condition "thickness >= 0." refuses it as well; a
  // test written as "thickness < 0" would let it through.
  EXPECT_TRUE(ThrowsInvariant([&] { mb.eroded_accounts(std::nan(""), lv); }, "thickness >= 0.",
                              mass_balance_source));
  // Class 7 is the one grain size 0.5 would be booked in. Its zeros show that the refused calls
  // left no partial booking.
  EXPECT_EQ(mb.eroded(7), 0.0);
  EXPECT_EQ(mb.available(7), 0.0);
}

TEST(MassBalance, CopyAndSelfAssignment)
{
  MassBalance mb = supplied(true);
  // Changing the mesh area after the supply does not rescale what is stored: the input of class 15
  // is still 0.5 below, not 0.5 / 4.
  mb.setMeshArea(4);
  MassBalance copy(mb);
  MassBalance assigned(false);
  assigned = mb;
  MassBalance& self = mb;
  mb = self;
  // Pointers let the loop look at the three objects themselves; a list of values would add another
  // copy to each check.
  for (const MassBalance* m : {&copy, &assigned, &mb}) {
    EXPECT_TRUE(m->turbidite());
    EXPECT_EQ(m->mesh_area(), 4);
    EXPECT_EQ(m->input(15), 0.5);
    EXPECT_EQ(m->available(12), 0.3);
  }
}

TEST(MassBalance, PrintsTheTable)
{
  // Mesh 100 m²; supply 50 m³ in class 15 and 30 m³ in class 12 (0.5 and 0.3 m); a turbidite
  // point bar of 1 m draws 0.5, 0.3 and overdraws 0.2 of class 0; 0.123456 m of class 11 eroded.
  // Volumes: class 0 deposited 20, available −20; class 11 eroded 12.3456 (printed 12.3);
  // class 12 input 30, deposited 30; class 15 input 50, deposited 50. Totals: input 80, eroded
  // 12.3456, deposited 100, eroded − deposited −87.6544 (−87.7), available −7.6544 (−7.65).
  MassBalance mb(true);
  // The mesh area has to come before the supply, which is divided by it on entry: 50 / 100 = 0.5
  // m.
  mb.setMeshArea(100);
  Volumes supply;
  supply.v[15] = 50;
  supply.v[12] = 30;
  mb.setInitialVolume(supply.v);
  DepositParts parts;
  // Deposited before the erosion, so the point bar finds class 11 empty and the whole missing 0.2
  // m falls on class 0.
  mb.deposited_accounts(1.0, Facies(FACIES_PB_ID, 0.75), parts);
  mb.eroded_accounts(0.123456, Facies(FACIES_PB_ID, 0.75));

  const std::string zeros = " |          0 |          0 |          0 |          0 |          0\n";
  // Row labels run against the class index, label = 16 − class: class 0 is printed first as 16,
  // class 11 as 5, class 15 last as 1. Figures carry three significant digits, hence −87.6544 as
  // −87.7.
  const std::string expected =
      "\n"
      "  Gr. Class | Input Vol. |     Eroded |  Deposited | Eroded-Dep.|  Avail. Vol.\n"
      "         16 |          0 |          0 |         20 |        -20 |        -20\n"
      "         15" + zeros +
      "         14" + zeros +
      "         13" + zeros +
      "         12" + zeros +
      "         11" + zeros +
      "         10" + zeros +
      "          9" + zeros +
      "          8" + zeros +
      "          7" + zeros +
      "          6" + zeros +
      "          5 |          0 |       12.3 |          0 |       12.3 |       12.3\n"
      "          4 |         30 |          0 |         30 |        -30 |          0\n"
      "          3" + zeros +
      "          2" + zeros +
      "          1 |         50 |          0 |         50 |        -50 |          0\n"
      "        All |         80 |       12.3 |        100 |      -87.7 |      -7.65\n";
  std::ostringstream out;
  out << std::fixed << std::setprecision(9);  // the caller's settings do not leak in or out
  out << mb;
  EXPECT_EQ(out.str(), expected);
  EXPECT_EQ(out.precision(), 9);
  int lines = 0;
  for (char ch : out.str()) lines += ch == '\n';
  EXPECT_EQ(lines, 19);  // the leading newline, the header, 16 classes, "All"
}
