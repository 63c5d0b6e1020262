#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <set>
#include <sstream>
#include <string>

#include "Facies.hpp"
#include "Fixtures.hpp"

namespace {

// The facies catalogue as it must be after program load, row = id.
struct CatalogueRow {
  int id;
  const char* brief;
  const char* label;
  int grain;
  QuorColor color;
  double min;  // grain-size limits of check_granulo
  double max;
  const FaciesDescription* fd;  // the static description, none for the undefined facies
};
const CatalogueRow catalogue[] = {
  {0, "UDF", "Undefined", 0, {0.6, 0.6, 0.9}, 0, 1, nullptr},
  {1, "CL", "Channel Lag", 14, {1.0, 0.5, 0.0}, 0.75, 1, &ChannelLag::_fd},
  {2, "PB", "Point Bar / LAPs", 11, {1.0, 1.0, 0.0}, 0.5, 0.8125, &PointBar::_fd},
  {3, "SP", "Sand Plug", 10, {0.75, 0.75, 0.55}, 0.5, 0.75, &SandPlug::_fd},
  {4, "CSI", "Crevasse Splay I", 10, {0.8, 0.5, 0.2}, 0.5, 0.75, &CrevasseI::_fd},
  {5, "CCh", "Splay II Channels", 9, {0.8, 1.0, 0.2}, 0.4375, 0.6875, &CrevasseChannel::_fd},
  {6, "CSII", "Crevasse Splay II", 8, {0.8, 0.8, 0.2}, 0.3125, 0.5625, &CrevasseII::_fd},
  {7, "LV", "Levee", 7, {0.4, 0.8, 0.2}, 0.3125, 0.5625, &Levee::_fd},
  {8, "OB", "Overbank", 3, {0.0, 1.0, 0.0}, 0, 0.3125, &Overbank::_fd},
  {9, "MP", "Mud Plug", 2, {0.0, 0.8, 0.5}, 0.0625, 0.125, &MudPlug::_fd},
  {10, "CF", "Channel Fill", 2, {0.5, 0.5, 0.5}, 0.0625, 0.125, &ChannelFill::_fd},
  {11, "WL", "Wetland", 1, {0.85, 0.45, 0.85}, 0, 0.0625, &Wetland::_fd},
  {12, "DR", "Draping", 1, {0.6, 0.8, 0.9}, 0, 0.0625, &Draping::_fd},
  {13, "PL", "Pelagic", 1, {1.0, 0.8, 1.0}, 0, 0.0625, &Pelagic::_fd}};

const char* const loaded_details =
  " 5 - CCh - Splay II Channels\n"
  "10 -  CF - Channel Fill\n"
  " 1 -  CL - Channel Lag\n"
  " 4 - CSI - Crevasse Splay I\n"
  " 6 - CSII - Crevasse Splay II\n"
  "12 -  DR - Draping\n"
  " 7 -  LV - Levee\n"
  " 9 -  MP - Mud Plug\n"
  " 8 -  OB - Overbank\n"
  " 2 -  PB - Point Bar / LAPs\n"
  "13 -  PL - Pelagic\n"
  " 3 -  SP - Sand Plug\n"
  " 0 - UDF - Undefined\n"
  "11 -  WL - Wetland";

const char* const family_failure =
  "family < number_of_facies() failed at [src/kernel/Facies.cpp, line: 102]";

void expect_undefined(const FaciesDescription& d, const std::string& where)
{
  EXPECT_EQ(d.brief(), "UDF") << where;
  EXPECT_EQ(d.label(), "Undefined") << where;
  EXPECT_EQ(d.id(), 0) << where;
  EXPECT_EQ(d.grain(), 0) << where;
  EXPECT_TRUE(SameColor(d.color(), QuorColor{0.6, 0.6, 0.9})) << where;
}

}  // namespace

TEST(Facies, IsOneByteWithIdLowAndClassHigh)
{
  EXPECT_EQ(sizeof(Facies), 1u);
  struct Case { const char* name; int family; double granulo; int id, cls, byte; double value; };
  const Case cases[] = {
    // class = round(16 g) − 1; byte = class × 16 + id
    {"MP at 0.125: round(2) - 1 = 1", 9, 0.125, 9, 1, 0x19, 0.125},
    {"CL default: class 14 of CL", 1, 1e30, 1, 14, 0xE1, 0.9375},
    {"PL default: class 1", 13, 1e30, 13, 1, 0x1D, 0.125},
    {"UDF default: class 0", 0, 1e30, 0, 0, 0x00, 0.0625},
    {"PB at 1: class 15", 2, 1.0, 2, 15, 0xF2, 1.0},
    {"OB at 0: round(0) gives class 0", 8, 0.0, 8, 0, 0x08, 0.0625},
  };
  for (const auto& c : cases) {
    const Facies f(static_cast<unsigned char>(c.family), c.granulo);
    EXPECT_EQ(f.family(), c.id) << c.name;
    EXPECT_EQ(f.granulo_class(), c.cls) << c.name;
    EXPECT_EQ(f.facies_full_id(), c.byte) << c.name;
    EXPECT_EQ(f.granulo_value(), c.value) << c.name;
  }
  const Facies undefined;
  EXPECT_EQ(undefined.facies_full_id(), 0);
  EXPECT_EQ(Facies::family(0xD7), 7);
}

TEST(Facies, GranuloToClassRoundsHalfAwayFromZero)
{
  struct Case { double g; int cls; const char* why; };
  const Case cases[] = {
    {0.0, 0, "16g = 0, round 0 gives 0"},
    {0.03, 0, "16g = 0.48, round 0"},
    {0.04, 0, "16g = 0.64, round 1, minus 1"},
    {0.0625, 0, "16g = 1"},
    {0.09375, 1, "16g = 1.5 rounds up to 2"},
    {0.1, 1, "16g = 1.6, round 2"},
    {0.15625, 2, "16g = 2.5 rounds away from zero to 3"},
    {0.5, 7, "16g = 8"},
    {0.96875, 15, "16g = 15.5 rounds to 16"},
    {1.0, 15, "16g = 16"},
    // Outside [0, 1] the class is kept within the 4 class bits.
    {1.03125, 15, "16g = 16.5 would give class 16: clamped"},
    {1e30, 15, "huge granulo clamped"},
    {-0.03125, 0, "16g = -0.5 rounds to -1: clamped"},
    {-5.0, 0, "negative granulo clamped"},
    {std::numeric_limits<double>::quiet_NaN(), 0, "NaN gives class 0"},
  };
  for (const auto& c : cases) EXPECT_EQ(Facies::granulo_to_class(c.g), c.cls) << c.why;
}

TEST(Facies, ClassToGranuloAndBackIsTheSameClass)
{
  for (int c = 0; c < 16; ++c) {
    const auto cls = static_cast<unsigned char>(c);
    EXPECT_EQ(Facies::class_to_granulo(cls), (c + 1) * 0.0625) << "class " << c;
    EXPECT_EQ(Facies::granulo_to_class(Facies::class_to_granulo(cls)), c) << "class " << c;
  }
  EXPECT_EQ(Facies::class_to_granulo(15), 1.0);
}

TEST(Facies, DefaultGranuloOfEachId)
{
  struct Case { int id; double granulo; };
  const Case cases[] = {
    {0, 0.0625},   // UDF class 0: (0 + 1) / 16
    {1, 0.9375},   // CL class 14: 15 / 16
    {5, 0.625},    // CCh class 9: 10 / 16
    {13, 0.125},   // PL class 1: 2 / 16
    {14, 0.0625},  // unregistered: undefined description, class 0
    {15, 0.0625},
    {0x21, 0.9375},  // only the low 4 bits name the id: 0x21 is CL
  };
  for (const auto& c : cases)
    EXPECT_EQ(Facies::default_granulo(static_cast<unsigned char>(c.id)), c.granulo) << "id " << c.id;
}

TEST(Facies, SandAndChannelizedGroups)
{
  // Every id, registered or not: only these are in each group.
  const std::set<int> sand = {FACIES_CL_ID, FACIES_PB_ID, FACIES_SP_ID, FACIES_CSI_ID};
  const std::set<int> channelized = {FACIES_CL_ID, FACIES_PB_ID, FACIES_SP_ID, FACIES_MP_ID,
                                     FACIES_CF_ID};
  for (int id = 0; id < 16; ++id) {
    const auto c = static_cast<unsigned char>(id);
    EXPECT_EQ(Facies::is_sand(c), sand.count(id) == 1) << id;
    EXPECT_EQ(Facies::is_channelized(c), channelized.count(id) == 1) << id;
  }
}

TEST(Facies, TraitsTableDescribesEachIdOnce)
{
  // One row per id of the 4 id bits, in id order, so that a lookup by id finds its own row.
  std::set<int> ids;
  for (std::size_t k = 0; k < Facies::traits_rows; ++k) {
    const FaciesTraits& row = Facies::traits_table()[k];
    EXPECT_EQ(row.id, k) << "row " << k;
    EXPECT_TRUE(ids.insert(row.id).second) << "id " << int(row.id) << " described twice";
    EXPECT_EQ(&Facies::traits(static_cast<unsigned char>(k)), &row) << "row " << k;
  }
  EXPECT_EQ(ids.size(), 16u);
  // A byte above 15 is no id: the row of the unregistered id 15, in no group.
  EXPECT_EQ(&Facies::traits(0x21), &Facies::traits(15));
}

TEST(Facies, TraitsColumnsAgree)
{
  for (std::size_t k = 0; k < Facies::traits_rows; ++k) {
    const FaciesTraits& t = Facies::traits_table()[k];
    const bool erodable = t.nature == FaciesNature::erodable;
    // What a channel lays down is what it may rework, in the channel setting.
    EXPECT_EQ(t.channelized, erodable) << "id " << k;
    EXPECT_EQ(t.setting == FaciesSetting::channel, erodable) << "id " << k;
    // The sand ids make the sand category of the statistics.
    EXPECT_EQ(t.sand, t.stat == FaciesStatCategory::sand) << "id " << k;
    // What a channel must not cut lies along its banks or on the plain.
    EXPECT_EQ(t.nature == FaciesNature::non_erodable,
              t.setting == FaciesSetting::levee || t.setting == FaciesSetting::fine)
        << "id " << k;
    // Only the undefined facies is neutral; only unregistered ids have no nature.
    EXPECT_EQ(t.nature == FaciesNature::neutral, k == FACIES_UDF_ID) << "id " << k;
    EXPECT_EQ(t.nature == FaciesNature::none, k > FACIES_MAX_ID) << "id " << k;
  }
}

TEST(Facies, SettingsAndStatisticsCategories)
{
  // Every id, registered or not: the members of each setting and category, the rest in none.
  using S = FaciesSetting;
  using C = FaciesStatCategory;
  const struct {
    const char* name;
    S setting;
    std::set<int> ids;
  } settings[] = {
      {"channel", S::channel,
       {FACIES_CL_ID, FACIES_PB_ID, FACIES_SP_ID, FACIES_MP_ID, FACIES_CF_ID}},
      {"levee", S::levee, {FACIES_CSI_ID, FACIES_CCH_ID, FACIES_CSII_ID, FACIES_LV_ID}},
      {"fine", S::fine, {FACIES_OB_ID, FACIES_WL_ID, FACIES_DR_ID, FACIES_PL_ID}},
      {"none", S::none, {FACIES_UDF_ID, 14, 15}},
  };
  const struct {
    const char* name;
    C category;
    std::set<int> ids;
  } categories[] = {
      {"sand", C::sand, {FACIES_CL_ID, FACIES_PB_ID, FACIES_SP_ID, FACIES_CSI_ID}},
      {"mud plug", C::mud_plug, {FACIES_MP_ID, FACIES_CF_ID}},
      {"levee", C::levee, {FACIES_CCH_ID, FACIES_CSII_ID, FACIES_LV_ID}},
      {"overbank", C::overbank, {FACIES_OB_ID}},
      {"wetland", C::wetland, {FACIES_WL_ID, FACIES_PL_ID}},
      {"none", C::none, {FACIES_UDF_ID, FACIES_DR_ID, 14, 15}},
  };
  for (int id = 0; id < 16; ++id) {
    const FaciesTraits& t = Facies::traits(static_cast<unsigned char>(id));
    for (const auto& s : settings)
      EXPECT_EQ(t.setting == s.setting, s.ids.count(id) == 1) << s.name << ", id " << id;
    for (const auto& c : categories)
      EXPECT_EQ(t.stat == c.category, c.ids.count(id) == 1) << c.name << ", id " << id;
  }
}

TEST(Facies, SettersChangeOnlyTheirBits)
{
  Facies f(6, 0.5);  // CSII, class 7
  f.granulo(static_cast<unsigned char>(12));
  EXPECT_EQ(f.family(), 6);
  EXPECT_EQ(f.granulo_class(), 12);
  f.granulo(0.1);  // class 1
  EXPECT_EQ(f.facies_full_id(), 0x16);
  f.granulo(static_cast<unsigned char>(16));  // only 4 class bits: 16 is class 0
  EXPECT_EQ(f.facies_full_id(), 0x06);
}

TEST(Facies, EqualityAndOrderCompareIdsOnly)
{
  const Facies fine(2, 0.0625);   // PB class 0
  const Facies coarse(2, 1.0);    // PB class 15
  const Facies lag(1, 1.0);       // CL class 15
  EXPECT_TRUE(fine == coarse);
  EXPECT_FALSE(fine != coarse);
  EXPECT_FALSE(fine < coarse);
  EXPECT_FALSE(coarse < fine);
  EXPECT_TRUE(lag != coarse);
  EXPECT_TRUE(lag < fine);  // id 1 before id 2, whatever the classes
  EXPECT_FALSE(fine < lag);
}

TEST(Facies, ConstructorRefusesUnregisteredFamilies)
{
  struct Case { int family; const char* why; };
  const Case cases[] = {
    {14, "first unregistered id"},
    {15, "last id of the 4 bits"},
    {0x11, "class bits set: the whole byte is compared"},
    {255, "full byte"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(thrown_text([&] { Facies(static_cast<unsigned char>(c.family), 0.5); }), family_failure)
      << c.why;
  EXPECT_EQ(thrown_text([] { Facies(13, 0.5); }), "") << "the last registered id is accepted";
}

TEST(Facies, UnregisteredIdThroughFullByteReadsAsUndefined)
{
  Facies f;
  f.facies_full_id(0xFE);
  EXPECT_EQ(f.family(), 14);
  EXPECT_EQ(f.granulo_class(), 15);
  expect_undefined(f.description(), "id 14");
  std::ostringstream os;
  os << f;
  EXPECT_EQ(os.str(), "UDF ");
}

TEST(Facies, StreamWritesTheBriefCodeAndABlank)
{
  std::ostringstream os;
  os << Facies(2, 0.5) << Facies(5, 1e30) << Facies() << Facies(6, 0.0);
  EXPECT_EQ(os.str(), "PB CCh UDF CSII ");
}

TEST(Facies, CatalogueAfterLoad)
{
  ASSERT_EQ(Facies::number_of_facies(), 14);
  const FaciesRegister& reg = Facies::facies_register();
  for (const auto& row : catalogue) {
    const std::string where = std::string("facies ") + row.brief;
    const auto id = static_cast<unsigned char>(row.id);
    for (const FaciesDescription& d : {reg.at(id), reg.at(std::string(row.brief)),
                                       Facies::description(id)}) {
      EXPECT_EQ(d.id(), row.id) << where;
      EXPECT_EQ(d.brief(), row.brief) << where;
      EXPECT_EQ(d.label(), row.label) << where;
      EXPECT_EQ(d.grain(), row.grain) << where;
      EXPECT_TRUE(SameColor(d.color(), row.color)) << where;
    }
    if (row.fd != nullptr) {
      EXPECT_EQ(row.fd->id(), row.id) << where;
      EXPECT_EQ(row.fd->brief(), row.brief) << where;
    }
    // The limits of check_granulo: the class just inside each limit passes, the one just
    // outside fails.
    for (int c = 0; c < 16; ++c) {
      Facies f(id, 0.5);
      f.granulo(static_cast<unsigned char>(c));
      const double g = f.granulo_value();
      const bool inside = g >= row.min && g <= row.max;
      EXPECT_EQ(f.check_granulo().empty(), inside) << where << " class " << c;
    }
  }
}

TEST(Facies, CatalogueTableIsConsistent)
{
  // Each id and each brief code described once, ids 0 to 13, default classes within the 4 class
  // bits; the published constants name the same facies as the register.
  const FaciesRegister& reg = Facies::facies_register();
  std::set<std::string> briefs;
  for (int id = 0; id < Facies::number_of_facies(); ++id) {
    const FaciesDescription d = reg.at(static_cast<unsigned char>(id));
    EXPECT_EQ(d.id(), id) << "id " << id << " described";
    EXPECT_TRUE(briefs.insert(d.brief()).second) << "brief " << d.brief() << " described twice";
    EXPECT_LE(d.grain(), 15) << d.brief();
    unsigned char back = 255;
    EXPECT_TRUE(reg.is_registered(d.brief(), back)) << d.brief();
    EXPECT_EQ(back, id) << d.brief();
  }
  EXPECT_EQ(briefs.size(), 14u);
  EXPECT_EQ(Facies::number_of_facies(), FACIES_MAX_ID + 1);
  EXPECT_EQ(ChannelLag::_fd.id(), FACIES_CL_ID);
  EXPECT_EQ(CrevasseChannel::_fd.brief(), FACIES_CCH_BRIEF);
  EXPECT_EQ(Pelagic::_fd.grain(), FACIES_PL_GRAIN);

  // Defaults within bounds: the representative grain size of every facies lies within its
  // limits; the default class does too, except for the five fine facies, whose default class is
  // one class above their upper limit (a property of the published table, kept as it is).
  const double representative[] = {MD_UDF_GRANULO, MD_CL_GRANULO, MD_PB_GRANULO, MD_SP_GRANULO,
                                    MD_CSI_GRANULO, MD_CCH_GRANULO, MD_CSII_GRANULO, MD_LV_GRANULO,
                                    MD_OB_GRANULO, MD_MP_GRANULO, MD_CF_GRANULO, MD_WL_GRANULO,
                                    MD_DR_GRANULO, MD_PL_GRANULO};
  const std::set<std::string> default_above_limit = {"MP", "CF", "WL", "DR", "PL"};
  for (const auto& row : catalogue) {
    EXPECT_LE(row.min, row.max) << row.brief;
    EXPECT_GE(representative[row.id], row.min) << row.brief;
    EXPECT_LE(representative[row.id], row.max) << row.brief;
    const Facies by_default(static_cast<unsigned char>(row.id), 1e30);
    EXPECT_EQ(by_default.check_granulo().empty(), default_above_limit.count(row.brief) == 0)
      << row.brief;
  }
}

TEST(Facies, DetailsOfTheLoadedRegister)
{
  const std::string text = Facies::facies_register().details();
  EXPECT_EQ(text, loaded_details);
  EXPECT_EQ(text.substr(0, text.find('\n')), " 5 - CCh - Splay II Channels");
  EXPECT_NE(text.back(), '\n');
}

TEST(Facies, CheckGranuloTexts)
{
  struct Case { const char* name; int id; int cls; const char* text; };
  const Case cases[] = {
    {"CL class 9: 0.625 below 0.75", 1, 9,
     "Grain size class = 0.625 out of [0.75,1] for facies CL\n"},
    {"CL class 12: 0.8125 inside", 1, 12, ""},
    {"CL class 11: 0.75, the lower limit itself", 1, 11, ""},
    {"PB class 13: 0.875 above 0.8125", 2, 13,
     "Grain size class = 0.875 out of [0.5,0.8125] for facies PB\n"},
    {"MP default class 2: 0.1875 above 0.125", 9, 2,
     "Grain size class = 0.1875 out of [0.0625,0.125] for facies MP\n"},
    {"UDF class 15: 1, the upper limit itself", 0, 15, ""},
  };
  for (const auto& c : cases) {
    Facies f(static_cast<unsigned char>(c.id), 0.5);
    f.granulo(static_cast<unsigned char>(c.cls));
    EXPECT_EQ(f.check_granulo(), c.text) << c.name;
  }
  // Ids without limits accept every class.
  Facies unregistered;
  unregistered.facies_full_id(0x0F);
  EXPECT_EQ(unregistered.check_granulo(), "");
}

TEST(Facies, LookupsOfUnknownKeysGiveTheUndefinedFacies)
{
  const FaciesRegister& reg = Facies::facies_register();
  expect_undefined(reg.at(std::string("cl")), "brief cl");
  expect_undefined(reg.at(static_cast<unsigned char>(14)), "id 14");
  expect_undefined(Facies::description(15), "id 15");
  unsigned char id = 42;
  EXPECT_FALSE(reg.is_registered(std::string("cch"), id));
  EXPECT_EQ(id, 42) << "id unchanged on failure";
  EXPECT_TRUE(reg.is_registered(std::string("CCh"), id));
  EXPECT_EQ(id, 5);
  std::string brief = "unchanged";
  EXPECT_FALSE(reg.is_registered(static_cast<unsigned char>(14), brief));
  EXPECT_EQ(brief, "unchanged");
  EXPECT_TRUE(reg.is_registered(static_cast<unsigned char>(0x35), brief)) << "low 4 bits: id 5";
  EXPECT_EQ(brief, "CCh");
  EXPECT_EQ(reg.at(static_cast<unsigned char>(0xF9)).brief(), "MP") << "low 4 bits: id 9";
}

TEST(Facies, RefusedRegistrationLeavesTheProcessRegisterUnchanged)
{
  // Each description below duplicates a registered brief code or id, so its own registration in
  // the process-wide register is refused and ignored.
  const FaciesDescription same_brief("CL", "Other Lag", QuorColor{0, 0, 0}, 14, 3);
  const FaciesDescription same_id("XX", "Other", QuorColor{0, 0, 0}, 3, 3);
  EXPECT_EQ(Facies::number_of_facies(), 14);
  EXPECT_EQ(Facies::description(1).label(), "Channel Lag");
  EXPECT_EQ(Facies::description(3).brief(), "SP");
  expect_undefined(Facies::description(14), "id 14 stays free");
  EXPECT_EQ(same_brief.label(), "Other Lag") << "the description itself keeps its fields";
}

TEST(FaciesRegister, AddRulesOnAFreshRegister)
{
  // Every description made here repeats a brief code or an id of the process-wide register, so
  // that its constructor's own registration there is refused (checked at the end).
  const QuorColor grey{0.5, 0.5, 0.5};
  FaciesRegister reg;
  ASSERT_EQ(reg.size(), 1u);
  EXPECT_EQ(reg.details(), " 0 - UDF - Undefined");

  EXPECT_TRUE(reg.add(ChannelLag::_fd));
  EXPECT_FALSE(reg.add(ChannelLag::_fd)) << "same brief and id";
  EXPECT_FALSE(reg.add(FaciesDescription("ZZ", "Z", grey, 1, 0))) << "same id 1";
  EXPECT_FALSE(reg.add(FaciesDescription("CL", "Z", grey, 7, 0))) << "same brief CL";
  EXPECT_TRUE(reg.add(FaciesDescription("cl", "lower case", grey, 2, 0)))
    << "brief codes are case-sensitive";
  EXPECT_FALSE(reg.add(FaciesDescription("PB", "P", grey, 16, 0))) << "id above the 4 bits";
  EXPECT_FALSE(reg.add(FaciesDescription("PB", "P", grey, 3, 16))) << "class above the 4 bits";
  for (int id = 3; id <= 13; ++id) {
    const std::string brief = "F" + std::to_string(id);
    EXPECT_TRUE(reg.add(FaciesDescription(brief.c_str(), "F", grey, static_cast<unsigned char>(id), 0)))
      << brief;
  }
  ASSERT_EQ(reg.size(), 14u);
  EXPECT_TRUE(reg.add(FaciesDescription("PB", "fifteenth", grey, 14, 0))) << "15th: new brief, new id";
  EXPECT_TRUE(reg.add(FaciesDescription("SP", "sixteenth", grey, 15, 0))) << "16th";
  ASSERT_EQ(reg.size(), 16u);
  EXPECT_FALSE(reg.add(FaciesDescription("LV", "seventeenth", grey, 5, 0))) << "full";
  EXPECT_EQ(reg.size(), 16u);

  unsigned char id = 0;
  EXPECT_TRUE(reg.is_registered(std::string("cl"), id));
  EXPECT_EQ(id, 2);
  EXPECT_EQ(reg.at(static_cast<unsigned char>(14)).label(), "fifteenth");
  EXPECT_EQ(reg.at(std::string("SP")).id(), 15);
  const std::string text = reg.details();
  EXPECT_EQ(text.substr(0, text.find('\n')), " 1 -  CL - Channel Lag") << "byte order: upper case first";
  EXPECT_EQ(text.substr(text.rfind('\n') + 1), " 2 -  cl - lower case");

  EXPECT_EQ(Facies::number_of_facies(), 14) << "the process-wide register is untouched";
  EXPECT_EQ(Facies::facies_register().details(), loaded_details);
}

TEST(FaciesRegister, NullTextsAreTakenAsEmpty)
{
  // Guards against building a text from a null pointer; the registration is refused (id 4 taken).
  const FaciesDescription d(nullptr, nullptr, QuorColor{}, 4, 0);
  EXPECT_EQ(d.brief(), "");
  EXPECT_EQ(d.label(), "");
  EXPECT_EQ(Facies::number_of_facies(), 14);
}
