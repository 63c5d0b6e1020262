// The simulator's persistence: the dynamic parameters file, the wells' files and their list, the
// parameter file and the simulation block on their own, and the simulation directory (save and
// load, and a resumed run that continues as the uninterrupted one).
#include <gtest/gtest.h>

#include <sched.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "Centerline.hpp"
#include "DistributionGenerator.hpp"
#include "EMap.hpp"
#include "Fixtures.hpp"
#include "Network.hpp"
#include "Parameters.hpp"
#include "QvConstants.hpp"
#include "SeedGenerator.hpp"
#include "Simulator.hpp"
#include "SnapshotContainer.hpp"
#include "StagedFiles.hpp"
#include "TauCutStats.hpp"
#include "TectoMap.hpp"
#include "Topo.hpp"
#include "TimeProcess.hpp"
#include "TraceMessage.hpp"
#include "Tracer.hpp"
#include "Well.hpp"

namespace {

const std::string old_project =
    "Old project detected (version is less than v4.200). Simulation may not be reproducible! "
    "Don't use backward feature!";

// A small simulation made ready by init(true), tracing from warnings on: the small domain of the
// fixtures; the
// equilibrium-profile rise drawn from a normal law and the overbank thickness from a lognormal
// one, so that three generators hold a pending value to save.
std::unique_ptr<OpenSimulator> small_simulation()
{
  auto s = std::make_unique<OpenSimulator>();
  s->getTracer()->setTraceLevel(TL_WARNING);  // the action lines are not read here
  iParameters& p = *s->getParameters();
  use_small_domain(p);
  p.setParam(KEY_AG_EP_DIST, DIST_NORMAL);
  p.setParam(KEY_AG_EP_NORM_MEAN, 0.01);
  p.setParam(KEY_AG_EP_NORM_STDEV, 0.005);
  p.setParam(KEY_AG_OB_DIST, DIST_LOGNORMAL);
  EXPECT_EQ(s->init(true), STE_NO_ERROR) << s->getLastMessage();
  return s;
}

// Puts awkward values into every part of the dynamic state of s at the age 1234: values that 6
// significant digits would not keep, clocks that have fired, normal generators with a value
// pending, clocks to be rebuilt.
void stir(OpenSimulator& s)
{
  Network& n = *s._network;
  n.iteration(1234);
  for (QV_age age = 1000; age <= 1234; ++age) {
    s._ep_process->occurs(age);
    s._agg_process->occurs(age);
    s._lav_process->occurs(age);
    s._rav_process->occurs(age);
    s._stats_process->occurs(age);
  }
  (*s._ep_thickness)();
  (*s._agg_thickness)();
  n.overbank_normal()();
  s._current_ep = 0.1 + 1.0 / 3.0;
  s._next_lav = 1500;
  s._next_rav = 2000;
  s._processes_dirty = true;
  n.last_ob(1200);
  n.nb_cutoff(7);
  n.nb_chute_cutoff(2);
  n.nb_avulsion(3);
  n.nb_cutoff_avuls(4);
  n.nb_cutoff_sum(5);
  TauCutStats tau;
  tau.age = 1100;
  tau.tau_cut = 1.0 / 3.0;
  tau.sinuo = 1.2345678901;
  tau.sinuo_allen = 1.1 / 3.0;
  tau.tortuo = 1.05;
  tau.wavelength = 987.654321012;
  tau.mean_sbext = 123.456789012;
  n.tau_cut(tau);
  n.last_av(1000);
}

// The keys of a keyword file, line by line.
std::vector<std::string> keys_of(std::string const& text)
{
  std::vector<std::string> keys;
  std::istringstream lines(text);
  std::string line;
  while (std::getline(lines, line)) keys.push_back(line.substr(0, line.find('=')));
  return keys;
}

// text without the lines whose key is one of keys.
std::string without_keys(std::string const& text, std::vector<std::string> const& keys)
{
  std::string kept;
  std::istringstream lines(text);
  std::string line;
  while (std::getline(lines, line))
    if (std::find(keys.begin(), keys.end(), line.substr(0, line.find('='))) == keys.end())
      kept += line + "\n";
  return kept;
}

// The dynamic parameters file s writes now: a fingerprint of its whole dynamic state.
std::string dynamic_text(OpenSimulator const& s, ScratchDir const& dir, std::string const& name)
{
  EXPECT_TRUE(s.saveDynamicParams(dir.path(name)));
  return read_file(dir.path(name));
}

// The files of a folder by name with their bytes.
std::map<std::string, std::string> folder_files(std::string const& folder)
{
  std::map<std::string, std::string> files;
  for (auto const& entry : std::filesystem::directory_iterator(folder))
    if (entry.is_regular_file())
      files[entry.path().filename().string()] = read_file(entry.path().string());
  return files;
}

std::vector<std::string> names_of(std::map<std::string, std::string> const& files)
{
  std::vector<std::string> names;
  for (auto const& entry : files) names.push_back(entry.first);
  return names;
}

// The lines of a keyword text that hold key.
std::vector<std::string> key_lines(std::string const& text, std::string const& key)
{
  std::vector<std::string> found;
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);)
    if (line.substr(0, line.find('=')) == key) found.push_back(line);
  return found;
}

}  // namespace

// --- Dynamic parameters ----------------------------------------------------------------------------

TEST(SimulatorPersistence, DynamicParametersHoldTheirKeysInOrderThenTheResumeLines)
{
  ScratchDir dir;
  auto s = small_simulation();
  stir(*s);
  const std::string text = dynamic_text(*s, dir, "dyparams.txt");

  std::vector<std::string> expected = {"SEED", "SHSEED"};
  for (int k = 1; k <= 32; ++k) expected.push_back("SEED" + std::to_string(k));
  for (char const* key : {"AGE", "EP"}) expected.push_back(key);
  for (char const* clock : {"EP", "AGG", "LAV", "RAV", "STATS"}) {
    expected.push_back(std::string(clock) + "_INIT");
    expected.push_back(std::string(clock) + "_NEXT");
  }
  for (char const* key :
       {"NEXT_LAV", "NEXT_RAV", "LAST_OB", "NB_CUTOFF", "NB_CHUTECUTOFF", "NB_AVULSION",
        "NB_CUTOFF_AVULS", "NB_CUTOFF_SUM", "TAU_CUT_AGE", "TAU_CUT_VALUE", "TAU_CUT_SINUO",
        "TAU_CUT_SINUO_A", "TAU_CUT_TORTUO", "TAU_CUT_WAVELENGTH", "TAU_CUT_MEAN_SBEXT",
        "LAST_AV"})
    expected.push_back(key);
  ASSERT_EQ(expected.size(), 62u);
  // Then the lines of an exact resume: the clocks' rebuild flag and the pending values of the
  // normal generators (the channel scale is constant: no line).
  for (char const* key :
       {"CLOCKS_DIRTY", "GEN_EP_NORM_PENDING", "GEN_AGG_NORM_PENDING", "GEN_OB_NORM_PENDING"})
    expected.push_back(key);
  EXPECT_EQ(keys_of(text), expected);

  // A few values as written: integers in decimal, reals as exact text.
  for (char const* line : {"AGE=1234\n", "NEXT_LAV=1500\n", "LAST_OB=1200\n", "NB_CUTOFF=7\n",
                           "TAU_CUT_AGE=1100\n", "TAU_CUT_TORTUO=1.05\n", "LAST_AV=1000\n",
                           "CLOCKS_DIRTY=1\n", "EP=0.43333333333333335\n"})
    EXPECT_NE(text.find(line), std::string::npos) << line;
}

TEST(SimulatorPersistence, DynamicParametersReadBackEveryValueExactly)
{
  ScratchDir dir;
  auto a = small_simulation();
  stir(*a);
  const std::string text = dynamic_text(*a, dir, "a.txt");

  auto b = small_simulation();
  ASSERT_TRUE(b->loadDynamicParams(dir.path("a.txt")));
  EXPECT_EQ(b->getAge(), 1234u);
  EXPECT_EQ(b->_current_ep, a->_current_ep);
  EXPECT_EQ(b->_next_lav, 1500u);
  EXPECT_EQ(b->_next_rav, 2000u);
  EXPECT_TRUE(b->_processes_dirty);
  EXPECT_EQ(b->getCurrentSeed(), a->getCurrentSeed());
  Network const& na = *a->_network;
  Network const& nb = *b->_network;
  EXPECT_EQ(nb.last_ob(), 1200u);
  EXPECT_EQ(nb.nb_cutoff(), 7);
  EXPECT_EQ(nb.nb_chute_cutoff(), 2);
  EXPECT_EQ(nb.nb_avulsion(), 3);
  EXPECT_EQ(nb.nb_cutoff_avuls(), 4);
  EXPECT_EQ(nb.nb_cutoff_sum(), 5);
  EXPECT_EQ(nb.last_av(), 1000u);
  EXPECT_EQ(nb.tau_cut().age, 1100u);
  EXPECT_EQ(nb.tau_cut().tau_cut, na.tau_cut().tau_cut);
  EXPECT_EQ(nb.tau_cut().sinuo, na.tau_cut().sinuo);
  EXPECT_EQ(nb.tau_cut().sinuo_allen, na.tau_cut().sinuo_allen);
  EXPECT_EQ(nb.tau_cut().tortuo, na.tau_cut().tortuo);
  EXPECT_EQ(nb.tau_cut().wavelength, na.tau_cut().wavelength);
  EXPECT_EQ(nb.tau_cut().mean_sbext, na.tau_cut().mean_sbext);
  // The next sequence continues the restored stream and profile level.
  EXPECT_EQ(b->getParameters()->getParamInt(KEY_SIM_SEED), a->getCurrentSeed());
  EXPECT_EQ(b->getParameters()->getParamDouble(KEY_AG_EP_INIT_ELEV), a->_current_ep);
  EXPECT_EQ(b->getLastMessage(), "");
  // The whole state written again is the same file.
  EXPECT_EQ(dynamic_text(*b, dir, "b.txt"), text);

  // And both go on alike: the pending values first, then the same stream; the clocks fire at
  // the same ages.
  for (int k = 0; k < 3; ++k) {
    EXPECT_EQ((*b->_ep_thickness)(), (*a->_ep_thickness)()) << k;
    EXPECT_EQ((*b->_agg_thickness)(), (*a->_agg_thickness)()) << k;
    EXPECT_EQ(b->_network->overbank_normal()(), a->_network->overbank_normal()()) << k;
  }
  for (QV_age age = 1235; age < 3000; ++age) {
    ASSERT_EQ(b->_lav_process->occurs(age), a->_lav_process->occurs(age)) << age;
    ASSERT_EQ(b->_stats_process->occurs(age), a->_stats_process->occurs(age)) << age;
  }
}

TEST(SimulatorPersistence, DynamicParametersReadPermutedAndRepeatedKeys)
{
  ScratchDir dir;
  auto a = small_simulation();
  stir(*a);
  const std::string text = dynamic_text(*a, dir, "a.txt");
  // The lines reversed, then each line once more with another value: the first line of a key
  // wins wherever it stands.
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  std::reverse(lines.begin(), lines.end());
  std::string permuted;
  for (std::string const& line : lines) permuted += line + "\n";
  for (std::string const& line : lines) permuted += line.substr(0, line.find('=')) + "=7\n";
  write_text(dir, "permuted.txt", permuted);

  auto b = small_simulation();
  ASSERT_TRUE(b->loadDynamicParams(dir.path("permuted.txt")));
  EXPECT_EQ(dynamic_text(*b, dir, "b.txt"), text);
}

TEST(SimulatorPersistence, AFileThatDoesNotReadChangesNothing)
{
  // Regression: a missing AGE left the age at 2147483647, a missing counter zeroed the counters
  // read before it. Every case now leaves age, seed, clocks and counters as they were.
  ScratchDir dir;
  auto a = small_simulation();
  stir(*a);
  const std::string text = dynamic_text(*a, dir, "a.txt");
  struct Case {
    char const* name;
    std::string file;
  };
  const Case cases[] = {
      {"no AGE", without_keys(text, {"AGE"})},
      {"AGE not a number", with_line(text, "AGE=", "AGE=abc")},
      {"no EP", without_keys(text, {"EP"})},
      {"no EP_NEXT", without_keys(text, {"EP_NEXT"})},
      {"no STATS_INIT", without_keys(text, {"STATS_INIT"})},
      {"no NEXT_RAV", without_keys(text, {"NEXT_RAV"})},
      {"no LAST_OB", without_keys(text, {"LAST_OB"})},
      {"no NB_AVULSION", without_keys(text, {"NB_AVULSION"})},
      {"no NB_CUTOFF_SUM", without_keys(text, {"NB_CUTOFF_SUM"})},
      {"no TAU_CUT_MEAN_SBEXT", without_keys(text, {"TAU_CUT_MEAN_SBEXT"})},
      {"no LAST_AV", without_keys(text, {"LAST_AV"})},
      {"old file without EP", without_keys(text, {"SEED", "EP"})},
  };
  for (Case const& c : cases) {
    auto b = small_simulation();
    TraceCapture capture(*b->getTracer());  // the old file's warning
    b->_network->iteration(77);
    b->_network->nb_cutoff(9);
    b->_last_message = "before";
    const std::string before = dynamic_text(*b, dir, "before.txt");
    write_text(dir, "case.txt", c.file);
    EXPECT_FALSE(b->loadDynamicParams(dir.path("case.txt"))) << c.name;
    EXPECT_EQ(dynamic_text(*b, dir, "after.txt"), before) << c.name;
    EXPECT_EQ(b->getLastMessage(), "before") << c.name;
  }
}

TEST(SimulatorPersistence, AFileWithoutTheCutoffStatisticsKeepsThoseHeld)
{
  ScratchDir dir;
  auto a = small_simulation();
  stir(*a);
  const std::string text = dynamic_text(*a, dir, "a.txt");
  write_text(dir, "older.txt",
             without_keys(text, {"NB_CUTOFF_AVULS", "NB_CUTOFF_SUM", "TAU_CUT_AGE",
                                 "TAU_CUT_VALUE", "TAU_CUT_SINUO", "TAU_CUT_SINUO_A",
                                 "TAU_CUT_TORTUO", "TAU_CUT_WAVELENGTH", "TAU_CUT_MEAN_SBEXT",
                                 "LAST_AV"}));
  auto b = small_simulation();
  Network& n = *b->_network;
  n.nb_cutoff_avuls(41);
  n.nb_cutoff_sum(42);
  TauCutStats tau;
  tau.age = 43;
  n.tau_cut(tau);
  n.last_av(44);
  ASSERT_TRUE(b->loadDynamicParams(dir.path("older.txt")));
  EXPECT_EQ(n.nb_cutoff(), 7);  // read
  EXPECT_EQ(n.nb_cutoff_avuls(), 41);
  EXPECT_EQ(n.nb_cutoff_sum(), 42);
  EXPECT_EQ(n.tau_cut().age, 43u);
  EXPECT_EQ(n.last_av(), 44u);
}

TEST(SimulatorPersistence, AFileWithoutTheResumeLinesLoadsAsBefore)
{
  ScratchDir dir;
  auto a = small_simulation();
  stir(*a);
  const std::string text = dynamic_text(*a, dir, "a.txt");
  write_text(dir, "older.txt",
             without_keys(text, {"CLOCKS_DIRTY", "GEN_EP_NORM_PENDING", "GEN_AGG_NORM_PENDING",
                                 "GEN_OB_NORM_PENDING"}));
  auto b = small_simulation();
  // A value pending in b's profile generator: the one its clone gives first, without a draw.
  (*b->_ep_thickness)();
  std::unique_ptr<DistributionGenerator> twin(b->_ep_thickness->clone(b->_seeds.get()));
  const double pending = (*twin)();
  ASSERT_TRUE(b->loadDynamicParams(dir.path("older.txt")));
  EXPECT_FALSE(b->_processes_dirty);
  EXPECT_EQ((*b->_ep_thickness)(), pending);
  EXPECT_EQ(b->getAge(), 1234u);
}

TEST(SimulatorPersistence, AnOldFileLoadsWithTheWarningAndFreshClocks)
{
  ScratchDir dir;
  auto a = small_simulation();
  stir(*a);
  std::vector<std::string> seed_keys = {"SEED", "SHSEED"};
  for (int k = 1; k <= 32; ++k) seed_keys.push_back("SEED" + std::to_string(k));
  write_text(dir, "old.txt", without_keys(dynamic_text(*a, dir, "a.txt"), seed_keys));

  auto b = small_simulation();
  TraceCapture capture(*b->getTracer());
  ASSERT_TRUE(b->loadDynamicParams(dir.path("old.txt")));
  EXPECT_EQ(capture.text(), traced_line(TL_WARNING, old_project));
  EXPECT_EQ(b->getLastMessage(), old_project);
  EXPECT_EQ(b->getAge(), 1234u);
  EXPECT_EQ(b->_current_ep, a->_current_ep);
  // The clocks start afresh at the restored age; the counters are not read.
  const std::string again = dynamic_text(*b, dir, "b.txt");
  for (char const* line : {"EP_INIT=1\n", "EP_NEXT=1234\n", "LAV_INIT=1\n", "LAV_NEXT=1234\n",
                           "NEXT_LAV=0\n", "NEXT_RAV=0\n", "NB_CUTOFF=0\n"})
    EXPECT_NE(again.find(line), std::string::npos) << line;
}

TEST(SimulatorPersistence, AHandWrittenDynamicParametersFileLoads)
{
  // Written by hand: the seed 12345 with a table of twos, an age of 600, periodic clocks.
  ScratchDir dir;
  std::string text = "SEED=12345\nSHSEED=2\n";
  for (int k = 1; k <= 32; ++k) text += "SEED" + std::to_string(k) + "=2\n";
  text +=
      "AGE=600\nEP=12.5\nEP_INIT=0\nEP_NEXT=700\nAGG_INIT=0\nAGG_NEXT=610\nLAV_INIT=1\n"
      "LAV_NEXT=600\nRAV_INIT=0\nRAV_NEXT=900\nSTATS_INIT=0\nSTATS_NEXT=601\nNEXT_LAV=650\n"
      "NEXT_RAV=800\nLAST_OB=590\nNB_CUTOFF=3\nNB_CHUTECUTOFF=1\nNB_AVULSION=2\n"
      "NB_CUTOFF_AVULS=1\nNB_CUTOFF_SUM=2\nTAU_CUT_AGE=300\nTAU_CUT_VALUE=0.25\n"
      "TAU_CUT_SINUO=1.5\nTAU_CUT_SINUO_A=1.25\nTAU_CUT_TORTUO=1.125\n"
      "TAU_CUT_WAVELENGTH=640\nTAU_CUT_MEAN_SBEXT=80\nLAST_AV=400\nCLOCKS_DIRTY=0\n"
      "GEN_EP_NORM_PENDING=-0.5\nGEN_AGG_NORM_PENDING=\n";
  write_text(dir, "hand.txt", text);
  auto s = small_simulation();
  ASSERT_TRUE(s->loadDynamicParams(dir.path("hand.txt")));
  EXPECT_EQ(s->getAge(), 600u);
  EXPECT_EQ(s->getCurrentSeed(), 12345);
  EXPECT_EQ(s->_current_ep, 12.5);
  EXPECT_EQ(s->_next_lav, 650u);
  EXPECT_EQ(s->_next_rav, 800u);
  EXPECT_EQ(s->_network->tau_cut().sinuo_allen, 1.25);
  EXPECT_EQ(s->_network->last_av(), 400u);
  // The profile's generator gives its pending value first (normal, not clamped).
  EXPECT_EQ((*s->_ep_thickness)(), -0.5);
  // The statistics clock (periodic) fires at its saved age; the profile clock not before 700.
  EXPECT_TRUE(s->_stats_process->occurs(601));
  EXPECT_FALSE(s->_ep_process->occurs(699));
  EXPECT_TRUE(s->_ep_process->occurs(700) || s->_ep_process->mean_interval() == 0);
}

TEST(SimulatorPersistence, ARefusedDynamicParametersSaveLeavesTheOldFileWhole)
{
  // Regression: a save that was not ready emptied the file of an earlier save.
  ScratchDir dir;
  write_text(dir, "dyparams.txt", "AGE=5\n");
  SimulatorPtr s = create_simulator();
  TraceCapture capture(*s->getTracer());
  EXPECT_FALSE(s->saveDynamicParams(dir.path("dyparams.txt")));
  EXPECT_EQ(capture.text(),
            not_ready_warning + traced_line(TL_ERROR, "Cannot save dynamic parameters into file " +
                                                          dir.path("dyparams.txt")));
  EXPECT_EQ(read_file(dir.path("dyparams.txt")), "AGE=5\n");

  // A file that cannot be written: the error names it, nothing is left behind.
  auto ready = small_simulation();
  TraceCapture second(*ready->getTracer());
  const std::string missing = dir.path("no/such/dyparams.txt");
  EXPECT_FALSE(ready->saveDynamicParams(missing));
  EXPECT_NE(second.text().find("Cannot save dynamic parameters into file " + missing),
            std::string::npos);
  EXPECT_FALSE(ready->loadDynamicParams(dir.path("nothing.txt")));
}

// --- Wells -------------------------------------------------------------------------------------

namespace {

// A well of s named name whose hole runs from (11, 11) at the top of its pillar through the cells
// of nodes (1, 1), (2, 1) and (3, 1) of the small domain: the well and two child wells.
bool keep_deviated_well(OpenSimulator& s, std::string const& name)
{
  Core core(11, 11, 0);
  if (!core.add(FACIES_PB_ID, 19.0, 11.0, -4.0, 7, 0, "PB", QV_UNKNOWN_REAL_VALUE, "") ||
      !core.add(FACIES_OB_ID, 29.0, 11.0, -9.0, 8, 0, "OB", QV_UNKNOWN_REAL_VALUE, ""))
    return false;
  std::unique_ptr<Well> well =
      Well::load(s._params.get(), s._tracer.get(), name, core, s._domain.get());
  if (well == nullptr || !s._domain->add_well(well.get())) return false;
  s._wells[name] = std::move(well);
  return true;
}

std::vector<std::string> well_names(OpenSimulator const& s)
{
  std::vector<std::string> names;
  for (auto const& entry : s._wells) names.push_back(entry.first);
  return names;
}

}  // namespace

TEST(SimulatorPersistence, WellsAreListedInByteOrderAndReadBack)
{
  ScratchDir dir;
  auto a = small_simulation();
  ASSERT_TRUE(keep_well(*a, "b", 55, 55));
  ASSERT_TRUE(keep_well(*a, "B", 105, 55));
  ASSERT_TRUE(keep_well(*a, "a1", 155, 55));
  ASSERT_TRUE(a->saveWells(dir.path("")));
  // Upper case before lower case: byte order.
  EXPECT_EQ(read_file(dir.path("wells.txt")), "NB_WELLS=3\nWELL_1=B\nWELL_2=a1\nWELL_3=b\n");
  EXPECT_EQ(names_of(folder_files(dir.path(""))),
            (std::vector<std::string>{"B.dat", "a1.dat", "b.dat", "wells.txt"}));
  // The names a batch lists at load for a restore of the folder.
  EXPECT_EQ(Simulator::listed_wells(dir.path("")), (std::vector<std::string>{"B", "a1", "b"}));

  auto b = small_simulation();
  ASSERT_TRUE(b->loadWells(dir.path("")));
  ASSERT_EQ(well_names(*b), well_names(*a));
  for (auto const& [name, well] : a->_wells) {
    EXPECT_EQ(binary_record(*b->_wells.at(name)), binary_record(*well)) << name;
    // Attached to the pillar under it, as an added well.
    EXPECT_EQ(b->_wells.at(name)->grid_node(), well->grid_node()) << name;
  }
}

TEST(SimulatorPersistence, AWellWithTwoChildrenIsOneFileOfThreeRecords)
{
  ScratchDir dir;
  auto a = small_simulation();
  ASSERT_TRUE(keep_deviated_well(*a, "A"));
  ASSERT_EQ(a->_wells.at("A")->children_count(), 2u);
  ASSERT_TRUE(a->saveWells(dir.path("")));
  const std::string bytes = read_file(dir.path("A.dat"));
  std::int32_t count = 0;
  ASSERT_GE(bytes.size(), sizeof count);
  std::memcpy(&count, bytes.data(), sizeof count);
  EXPECT_EQ(count, 3);

  auto b = small_simulation();
  ASSERT_TRUE(b->loadWells(dir.path("")));
  EXPECT_EQ(well_names(*b), std::vector<std::string>{"A"});
  Well const& w = *b->_wells.at("A");
  ASSERT_EQ(w.children_count(), 2u);
  EXPECT_EQ(w.children()[0]->name(), "A_1");
  EXPECT_EQ(w.children()[1]->name(), "A_2");
  EXPECT_EQ(binary_record(w), bytes);
}

TEST(SimulatorPersistence, AWellNameWithABlankReadsBackWhole)
{
  // Regression: the list's value was read as a plain text value, cut at its first blank, so the
  // well "My well" was looked for in My.dat and the resume failed.
  ScratchDir dir;
  auto a = small_simulation();
  ASSERT_TRUE(keep_well(*a, "My well", 55, 55));
  ASSERT_TRUE(a->saveWells(dir.path("")));
  EXPECT_EQ(read_file(dir.path("wells.txt")), "NB_WELLS=1\nWELL_1=My well\n");
  auto b = small_simulation();
  ASSERT_TRUE(b->loadWells(dir.path("")));
  EXPECT_EQ(well_names(*b), std::vector<std::string>{"My well"});
}

TEST(SimulatorPersistence, TheNameInsideTheRecordNamesTheWell)
{
  ScratchDir dir;
  auto a = small_simulation();
  ASSERT_TRUE(keep_well(*a, "A", 55, 55));
  ASSERT_TRUE(a->saveWells(dir.path("")));
  std::filesystem::rename(dir.path("A.dat"), dir.path("B.dat"));
  write_text(dir, "wells.txt", "NB_WELLS=1\nWELL_1=B\n");
  auto b = small_simulation();
  ASSERT_TRUE(b->loadWells(dir.path("")));
  EXPECT_EQ(well_names(*b), std::vector<std::string>{"A"});
}

TEST(SimulatorPersistence, WellListsThatDoNotRead)
{
  ScratchDir dir;
  auto a = small_simulation();
  ASSERT_TRUE(keep_well(*a, "A", 55, 55));
  ASSERT_TRUE(a->saveWells(dir.path("")));
  const std::string folder = dir.path("");
  struct Case {
    char const* name;
    std::string list;
    bool loaded_a;        // A is in the simulator afterwards
    std::string message;  // the last error traced ("": none)
  };
  const Case cases[] = {
      {"A listed twice", "NB_WELLS=2\nWELL_1=A\nWELL_2=A\n", true,
       traced_line(TL_ERROR, "Well A already added")},
      {"an entry missing", "NB_WELLS=2\nWELL_1=A\n", true, ""},
      // Refused before any well is read.
      {"no count", "WELL_1=A\n", false,
       traced_line(TL_ERROR, "Cannot load wells: " + folder + "/wells.txt holds no valid NB_WELLS")},
      {"a negative count", "NB_WELLS=-1\nWELL_1=A\n", false,
       traced_line(TL_ERROR,
                   "Cannot load wells: " + folder + "/wells.txt holds no valid NB_WELLS")},
      {"a path out of the folder", "NB_WELLS=1\nWELL_1=../A\n", false,
       traced_line(TL_ERROR, "Cannot load well: well name \"../A\" contains a path separator")},
      {"the simulation block", "NB_WELLS=1\nWELL_1=simu\n", false,
       traced_line(TL_ERROR,
                   "Cannot load well: well name \"simu\" would name the simulation block simu.dat")},
  };
  for (Case const& c : cases) {
    write_text(dir, "wells.txt", c.list);
    auto b = small_simulation();
    TraceCapture capture(*b->getTracer());
    EXPECT_FALSE(b->loadWells(folder)) << c.name;
    EXPECT_EQ(b->_wells.count("A"), c.loaded_a ? 1u : 0u) << c.name;
    std::string last_error;
    for (std::size_t k = 0; k < capture.lines().size(); ++k)
      if (capture.levels()[k] == TL_ERROR) last_error = capture.lines()[k];
    EXPECT_EQ(last_error, c.message) << c.name;
  }
}

TEST(SimulatorPersistence, NoWellsIsACountOfNought)
{
  ScratchDir dir;
  auto a = small_simulation();
  ASSERT_TRUE(a->saveWells(dir.path("")));
  EXPECT_EQ(names_of(folder_files(dir.path(""))), std::vector<std::string>{"wells.txt"});
  EXPECT_EQ(read_file(dir.path("wells.txt")), "NB_WELLS=0\n");
  auto b = small_simulation();
  EXPECT_TRUE(b->loadWells(dir.path("")));
  EXPECT_TRUE(b->_wells.empty());
}

TEST(SimulatorPersistence, ARefusedWellSaveLeavesTheOldFileWhole)
{
  // Regression: a well file named for an unknown well was emptied.
  ScratchDir dir;
  write_text(dir, "W.dat", "old");
  auto s = small_simulation();
  ASSERT_TRUE(keep_well(*s, "A", 55, 55));
  TraceCapture capture(*s->getTracer());
  EXPECT_FALSE(s->saveWell("W", dir.path("W.dat")));
  EXPECT_EQ(capture.text(), traced_line(TL_ERROR, "Unknown well W"));
  EXPECT_EQ(read_file(dir.path("W.dat")), "old");
  // A known well replaces it whole.
  ASSERT_TRUE(s->saveWell("A", dir.path("W.dat")));
  EXPECT_EQ(read_file(dir.path("W.dat")), binary_record(*s->_wells.at("A")));
  EXPECT_FALSE(std::filesystem::exists(dir.path("W.dat.tmp")));
}

TEST(SimulatorPersistence, WellFilesThatDoNotLoad)
{
  ScratchDir dir;
  write_text(dir, "bad.dat", "not a well");
  auto s = small_simulation();
  ASSERT_TRUE(keep_well(*s, "A", 55, 55));
  ASSERT_TRUE(s->saveWell("A", dir.path("A.dat")));
  TraceCapture capture(*s->getTracer());
  struct Case {
    char const* name;
    std::string file;
    std::string first_error;
  };
  const Case cases[] = {
      {"missing", dir.path("none.dat"),
       traced_line(TL_ERROR, "Cannot open well from binary file " + dir.path("none.dat"))},
      {"already there", dir.path("A.dat"), traced_line(TL_ERROR, "Well A already added")},
  };
  for (Case const& c : cases) {
    capture.clear();
    EXPECT_FALSE(s->loadWell(c.file)) << c.name;
    ASSERT_FALSE(capture.lines().empty()) << c.name;
    EXPECT_EQ(capture.lines().back(), c.first_error) << c.name;
  }
  capture.clear();
  EXPECT_FALSE(s->loadWell(dir.path("bad.dat")));
  EXPECT_EQ(capture.lines().back(),
            traced_line(TL_ERROR, "Binary well file " + dir.path("bad.dat") + " format not correct"));
  EXPECT_EQ(well_names(*s), std::vector<std::string>{"A"});
}

// --- The simulation directory ----------------------------------------------------------------------

namespace {

bool stop_progress(int) { return false; }

// A simulation at age 1234 with state in every file of a directory: the dynamic state of stir,
// two layers of draping and overbank, a three-layer erodibility map, a well, a tectonic map,
// and upper limits
// above the deposits on every other pillar with the reference elevation at 1000.3 m; SIM_SEED
// and AG_EP_INIT_ELEV hold the generator's state and the profile level as a sequence end
// leaves them.
std::unique_ptr<OpenSimulator> saved_simulation()
{
  auto s = std::make_unique<OpenSimulator>();
  s->getTracer()->setTraceLevel(TL_WARNING);
  iParameters& p = *s->getParameters();
  use_small_domain(p);
  p.setParam(KEY_DOMAIN_ZREF, 1000.3);
  p.setParam(KEY_AG_EP_DIST, DIST_NORMAL);
  p.setParam(KEY_AG_OB_DIST, DIST_LOGNORMAL);
  EXPECT_EQ(s->init(true), STE_NO_ERROR) << s->getLastMessage();
  Domain& d = *s->_domain;
  d.deposit_uniform_thickness(0.37, Facies(FACIES_OB_ID, 0.25), 10);
  d.deposit_uniform_thickness(0.2, Facies(FACIES_DR_ID, 0.0), 20);
  // Layers 2 m apart from 1000.3 − 1 m: a coefficient per layer and node.
  const double e = d.getErodMax();
  EMap map(10, 10, 2, d.getNbNodeX(), d.getNbNodeY(), 3, 0, 0, 0, 0.0);
  map.setLocation(0, 0, 1000.3);
  for (int k = 0; k < 3; ++k)
    for (int j = 0; j < d.getNbNodeY(); ++j)
      for (int i = 0; i < d.getNbNodeX(); ++i)
        map.set_at(i, j, k, e * (0.25 + 0.25 * k) * (1 + 0.01 * ((i + j) % 7)));
  EXPECT_TRUE(d.load_emap(map));
  EXPECT_TRUE(keep_well(*s, "W1", 55, 55));
  // Rates of a few millimetres per iteration, rising toward +x.
  TectoMap tecto(d.getGrid(), 0.0);
  for (int j = 0; j < d.getNbNodeY(); ++j)
    for (int i = 0; i < d.getNbNodeX(); ++i) tecto.set_at(i, j, 1e-3 * (1 + i) / 3.0);
  EXPECT_TRUE(s->loadTectoMap(tecto));
  for (int j = 0; j < d.getNbNodeY(); ++j)
    for (int i = (j % 2); i < d.getNbNodeX(); i += 2)
      d.getObject(i, j).set_zul_rel(5.0 + 0.1 * i + j / 3.0);
  stir(*s);
  p.setParam(KEY_SIM_SEED, s->getCurrentSeed());
  p.setParam(KEY_AG_EP_INIT_ELEV, s->_current_ep);
  return s;
}

std::vector<std::string> temporaries_in(std::string const& folder)
{
  std::vector<std::string> names;
  for (auto const& entry : std::filesystem::directory_iterator(folder))
    if (entry.path().extension() == ".tmp") names.push_back(entry.path().filename().string());
  return names;
}

}  // namespace

TEST(SimulatorPersistence, ALoadedDirectorySavesAgainByteForByte)
{
  // Two folders: the files of the second save are compared with those of the first.
  ScratchDir dir;
  for (char const* d : {"d1", "d2"}) std::filesystem::create_directories(dir.path(d));
  const std::string d1 = dir.path("d1");
  const std::string d2 = dir.path("d2");
  auto a = saved_simulation();
  ASSERT_TRUE(a->save(d1));
  const auto saved = folder_files(d1);
  EXPECT_EQ(names_of(saved),
            (std::vector<std::string>{"W1.dat", "dyparams.txt", "emap.txt", "params.txt",
                                      "simu.dat", "tecto.txt", "wells.txt", "zul.txt"}));

  // Loaded by a simulator in another state: its own well and age go.
  auto b = small_simulation();
  ASSERT_TRUE(keep_well(*b, "other", 55, 105));
  ASSERT_TRUE(b->load(d1)) << b->getLastMessage();
  EXPECT_EQ(b->getAge(), 1234u);
  EXPECT_EQ(well_names(*b), std::vector<std::string>{"W1"});
  EXPECT_TRUE(b->_tecto_map_loaded);
  ASSERT_TRUE(b->save(d2));
  EXPECT_EQ(folder_files(d2), saved);

  // What the files alone would not show: the profiles kept whole (emap.txt holds only their
  // top values) with the extremes taken from them, every relative limit exactly, the well's too.
  Domain const& da = *a->_domain;
  Domain const& db = *b->_domain;
  EXPECT_EQ(db.getErodMax(), da.getErodMax());
  EXPECT_EQ(db.erod_mean(), da.erod_mean());
  for (int j = 0; j < da.getNbNodeY(); ++j) {
    for (int i = 0; i < da.getNbNodeX(); ++i) {
      ASSERT_EQ(db.getObject(i, j).erodibility_profile(), da.getObject(i, j).erodibility_profile());
      ASSERT_EQ(db.getObject(i, j).getZulRel(), da.getObject(i, j).getZulRel()) << i << "," << j;
    }
  }
  EXPECT_EQ(b->_wells.at("W1")->_zul_rel, a->_wells.at("W1")->_zul_rel);
  EXPECT_NE(b->_wells.at("W1")->_zul_rel, QV_UNKNOWN_REAL_VALUE);
  EXPECT_EQ(temporaries_in(d2), std::vector<std::string>{});
}

// Regression: a save into a folder of the user's removed the optional files it did not write (a
// draping run without a tectonic map or an upper limit took the user's zul.txt, tecto.txt and
// centerline.txt). A save removes nothing, and a load takes only the files of the save, also
// where another save of the folder left its own (here a folder named like an optional file
// too).
TEST(SimulatorPersistence, ASaveRemovesNothingAndALoadTakesOnlyItsFiles)
{
  ScratchDir dir;
  struct Case {
    const char* name;
    std::function<void(std::string const&)> before;  // what the folder holds before the save
  };
  const Case cases[] = {
      {"the user's own files",
       [&](std::string const& folder) {
         for (char const* name : {"centerline.txt", "tecto.txt", "zul.txt", "notes.txt"})
           write_text(folder + "/" + name, std::string("the user's ") + name + "\n");
       }},
      {"an earlier save with maps, limits and a well",
       [&](std::string const& folder) { ASSERT_TRUE(saved_simulation()->save(folder)); }},
      {"a folder named like the centerline",
       [&](std::string const& folder) {
         std::filesystem::create_directory(folder + "/centerline.txt");
         write_text(folder + "/centerline.txt/inside", "kept");
       }},
  };
  for (Case const& c : cases) {
    const std::string folder = dir.path(c.name);
    std::filesystem::create_directories(folder);
    c.before(folder);
    std::map<std::string, std::string> kept = folder_files(folder);
    for (char const* set : {"params.txt", "simu.dat", "emap.txt", "wells.txt", "dyparams.txt"})
      kept.erase(set);

    auto s = small_simulation();
    TraceCapture capture(*s->getTracer());
    ASSERT_TRUE(s->save(folder)) << c.name << "\n" << capture.text();
    EXPECT_EQ(capture.text(), "") << c.name;
    // Every other file stays as it was.
    std::map<std::string, std::string> after = folder_files(folder);
    for (auto const& [name, bytes] : kept)
      EXPECT_TRUE(after[name] == bytes) << c.name << ": " << name;
    if (std::filesystem::is_directory(folder + "/centerline.txt")) {
      EXPECT_EQ(read_file(folder + "/centerline.txt/inside"), "kept") << c.name;
    }
    EXPECT_EQ(key_lines(after["dyparams.txt"], "OPTIONAL_FILES"),
              std::vector<std::string>{"OPTIONAL_FILES="})
        << c.name;
    EXPECT_EQ(after["wells.txt"], "NB_WELLS=0\n") << c.name;
    EXPECT_EQ(temporaries_in(folder), std::vector<std::string>{}) << c.name;

    // Loaded into a simulator that had a tectonic map, a well and limits: none of the files the
    // save did not write comes back.
    auto b = saved_simulation();
    ASSERT_TRUE(b->load(folder)) << c.name << ": " << b->getLastMessage();
    EXPECT_EQ(b->getChannel(), nullptr) << c.name;
    EXPECT_FALSE(b->_tecto_map_loaded) << c.name;
    EXPECT_FALSE(b->_domain->has_zul()) << c.name;
    EXPECT_EQ(well_names(*b), std::vector<std::string>{}) << c.name;
    EXPECT_EQ(b->getAge(), 0u) << c.name;
  }
}

// A set written before the list existed (its dyparams.txt without OPTIONAL_FILES, here written
// by hand) loads as it always did: every optional file there is read.
TEST(SimulatorPersistence, ASetWithoutTheListLoadsEveryOptionalFileThere)
{
  ScratchDir dir;
  const std::string folder = dir.path("");
  ASSERT_TRUE(saved_simulation()->save(folder));
  // The seed 12345 with a table of twos, an age of 600 (after the block's deposits at 10 and 20).
  std::string text = "SEED=12345\nSHSEED=2\n";
  for (int k = 1; k <= 32; ++k) text += "SEED" + std::to_string(k) + "=2\n";
  text +=
      "AGE=600\nEP=12.5\nEP_INIT=0\nEP_NEXT=700\nAGG_INIT=0\nAGG_NEXT=610\nLAV_INIT=1\n"
      "LAV_NEXT=600\nRAV_INIT=0\nRAV_NEXT=900\nSTATS_INIT=0\nSTATS_NEXT=601\nNEXT_LAV=650\n"
      "NEXT_RAV=800\nLAST_OB=590\nNB_CUTOFF=3\nNB_CHUTECUTOFF=1\nNB_AVULSION=2\n";
  write_text(folder + "/dyparams.txt", text);

  auto b = small_simulation();
  ASSERT_TRUE(b->load(folder)) << b->getLastMessage();
  EXPECT_EQ(b->getAge(), 600u);
  EXPECT_EQ(b->getCurrentSeed(), 12345);
  EXPECT_TRUE(b->_tecto_map_loaded);
  EXPECT_TRUE(b->_domain->has_zul());
  EXPECT_EQ(well_names(*b), std::vector<std::string>{"W1"});
  // Its next save into that folder writes every optional file there again: no list.
  ASSERT_TRUE(b->save(folder));
  EXPECT_EQ(key_lines(read_file(folder + "/dyparams.txt"), "OPTIONAL_FILES"),
            std::vector<std::string>{});
}

namespace {

// The wells the save below holds.
constexpr int MANY_WELLS = 420;

// A progress function that ends the program by SIGTERM while the block is written, once every
// other file of the snapshot is staged (exit 3 when they are not all there).
std::string g_signal_folder;
bool terminate_during_the_save(int)
{
  // The parameters, the wells, their list and the block's own.
  if (temporaries_in(g_signal_folder).size() != std::size_t(MANY_WELLS) + 3) ::_exit(3);
  ::raise(SIGTERM);
  return true;
}

}  // namespace

// Regression: SIGTERM during the save of a snapshot of 400 wells left 147 temporary files (the
// registry of a signal handler held 256). The signal comes while the block is written, 423 files
// staged; the handler of a program that writes (StagedFiles::clean_up_on_signals) removes them
// all. In a child process, bounded in time; deterministic.
TEST(SimulatorPersistence, ASignalDuringTheSaveOfManyWellsLeavesNoTemporaryFile)
{
  ScratchDir dir;
  g_signal_folder = dir.path("");
  write_text(dir, "notes.txt", "the user's file");
  const std::string outcome = run_bounded([&] {
    StagedFiles::clean_up_on_signals();
    auto s = small_simulation();
    // One well a pillar: rows of 30 nodes 10 m apart.
    for (int k = 0; k < MANY_WELLS; ++k)
      if (!keep_well(*s, "W" + std::to_string(k), 10 * (k % 30), 10 * (k / 30)))
        return "well " + std::to_string(k) + " not added";
    s->getTracer()->setProgressFunction(&terminate_during_the_save);
    return std::string(s->save(g_signal_folder) ? "saved" : "not saved");
  });
  EXPECT_EQ(outcome, "<killed by signal " + std::to_string(SIGTERM) + ">");
  EXPECT_EQ(entry_names(g_signal_folder), Lines{"notes.txt"});
}

TEST(SimulatorPersistence, AFailedSaveLeavesThePreviousSnapshotAsItWas)
{
  ScratchDir dir;
  auto a = saved_simulation();
  ASSERT_TRUE(a->save(dir.path("")));
  const auto before = folder_files(dir.path(""));

  // The run goes on, then the host stops the writing of the block.
  a->_network->iteration(1500);
  a->_domain->deposit_uniform_thickness(0.5, Facies(FACIES_DR_ID, 0.0), 1500);
  a->getTracer()->setProgressFunction(&stop_progress);
  TraceCapture capture(*a->getTracer());
  EXPECT_FALSE(a->save(dir.path("")));
  EXPECT_NE(capture.text().find(traced_line(
                TL_ERROR, "Cannot save simulation block into file " + dir.path("") + "/simu.dat")),
            std::string::npos)
      << capture.text();
  EXPECT_EQ(folder_files(dir.path("")), before);
  EXPECT_EQ(temporaries_in(dir.path("")), std::vector<std::string>{});

  auto b = small_simulation();
  EXPECT_TRUE(b->load(dir.path(""))) << b->getLastMessage();
  EXPECT_EQ(b->getAge(), 1234u);
}

TEST(SimulatorPersistence, ADirectoryWithoutDynamicParametersIsRefused)
{
  // What a save stopped while moving its files leaves: no dyparams.txt, the other files of two
  // saves mixed. The load refuses before anything changes.
  ScratchDir dir;
  auto a = saved_simulation();
  ASSERT_TRUE(a->save(dir.path("")));
  std::filesystem::remove(dir.path("dyparams.txt"));
  auto b = small_simulation();
  ASSERT_TRUE(keep_well(*b, "other", 55, 105));
  b->_network->iteration(42);
  TraceCapture capture(*b->getTracer());
  const std::string message = "Cannot load simulation from folder " + dir.path("") + ": " +
                              dir.path("") + "/dyparams.txt is missing";
  EXPECT_FALSE(b->load(dir.path("")));
  EXPECT_EQ(b->getLastMessage(), message);
  EXPECT_EQ(capture.text(), traced_line(TL_ERROR, message));
  EXPECT_EQ(b->getAge(), 42u);
  EXPECT_EQ(well_names(*b), std::vector<std::string>{"other"});
}

namespace {

// A directory's file rewritten by edit.
void edit_file(std::string const& path, std::function<std::string(std::string)> const& edit)
{
  write_text(path, edit(read_file(path)));
}

// The keyword line "<key>=..." of a file set to "<key>=<value>" (removed when value is null).
std::function<std::string(std::string)> set_key(std::string const& key, char const* value)
{
  return [key, value](std::string const& text) {
    return with_line(text, key + "=", value == nullptr ? "" : key + "=" + value);
  };
}

// A text file with line added at its end.
std::function<std::string(std::string)> add_line(std::string const& line)
{
  return [line](std::string const& text) { return text + line + "\n"; };
}

// The 64-bit real at byte offset at of a binary file set to value.
std::function<std::string(std::string)> set_real(std::size_t at, double value)
{
  return [at, value](std::string bytes) {
    std::memcpy(&bytes[at], &value, sizeof(value));
    return bytes;
  };
}

// What load must leave alone, as files: the parameters, the block and the dynamic state.
std::string simulator_state(OpenSimulator const& s, ScratchDir const& dir)
{
  EXPECT_TRUE(s.saveParams(dir.path("state_params.txt")));
  EXPECT_TRUE(s.saveDomain(dir.path("state_block.dat")));
  EXPECT_TRUE(s.saveDynamicParams(dir.path("state_dynamic.txt")));
  return read_file(dir.path("state_params.txt")) + read_file(dir.path("state_block.dat")) +
         read_file(dir.path("state_dynamic.txt"));
}

}  // namespace

// Snapshots edited as an attacker or a slip would edit them, each refused before anything
// changes, with the file, the key and the value named. The directory is that of
// saved_simulation: AGE 1234, deposits of ages 10 and 20 on 30 × 20 pillars, LAST_OB 1200,
// TAU_CUT_AGE 1100, LAST_AV 1000, the well W1. Guards the loads that hung, took gigabytes or said
// only that they failed.
TEST(SimulatorPersistence, InconsistentSnapshotsAreRefusedBeforeAnythingChanges)
{
  ScratchDir dir;
  std::filesystem::create_directories(dir.path("base"));
  ASSERT_TRUE(saved_simulation()->save(dir.path("base")));
  struct Case {
    const char* name;
    const char* file;
    std::function<std::string(std::string)> edit;
    std::string problem;
    bool huge;  // would build or lay gigabytes: also run under a memory limit
    // A second file edited with the first, when the case needs two.
    const char* also_file = nullptr;
    std::function<std::string(std::string)> also_edit = nullptr;
  };
  const std::string span = " iterations after the newest deposit (age 20) in simu.dat, beyond "
                           "the 10000000 one deposit may span";
  const std::string tecto = dir.path("case") + "/tecto.txt";
  const std::string zul = dir.path("case") + "/zul.txt";
  const Case cases[] = {
      {"far future age", "dyparams.txt", set_key("AGE", "2147483000"),
       "dyparams.txt: AGE=2147483000 lies 2147482980" + span, true},
      {"age 1e8 as written", "dyparams.txt", set_key("AGE", "1e8"),
       "dyparams.txt: AGE=1e8 not a whole number", false},
      {"age 1e8 in digits", "dyparams.txt", set_key("AGE", "100000000"),
       "dyparams.txt: AGE=100000000 lies 99999980" + span, true},
      // 20 + 1e7 is the last age the next deposit may still reach.
      {"age one beyond the span", "dyparams.txt", set_key("AGE", "10000021"),
       "dyparams.txt: AGE=10000021 lies 10000001" + span, false},
      {"negative age", "dyparams.txt", set_key("AGE", "-5"), "dyparams.txt: AGE=-5 below 0",
       false},
      {"age beyond 32 bits", "dyparams.txt", set_key("AGE", "99999999999"),
       "dyparams.txt: AGE=99999999999 above 4294967295", false},
      {"no age", "dyparams.txt", set_key("AGE", nullptr), "dyparams.txt: AGE missing", false},
      {"age before the newest deposit", "dyparams.txt", set_key("AGE", "15"),
       "dyparams.txt: AGE=15 below the newest deposit age 20 in simu.dat", false},
      {"last flood after the age", "dyparams.txt", set_key("LAST_OB", "1300"),
       "dyparams.txt: LAST_OB=1300 above AGE=1234", false},
      {"last cutoff record after the age", "dyparams.txt", set_key("TAU_CUT_AGE", "1235"),
       "dyparams.txt: TAU_CUT_AGE=1235 above AGE=1234", false},
      {"last avulsion after the age", "dyparams.txt", set_key("LAST_AV", "5000"),
       "dyparams.txt: LAST_AV=5000 above AGE=1234", false},
      {"negative clock age", "dyparams.txt", set_key("AGG_NEXT", "-3"),
       "dyparams.txt: AGG_NEXT=-3 below 0", false},
      {"negative counter", "dyparams.txt", set_key("NB_CUTOFF", "-1"),
       "dyparams.txt: NB_CUTOFF=-1 below 0", false},
      {"counter beyond an int", "dyparams.txt", set_key("NB_CUTOFF_SUM", "2147483648"),
       "dyparams.txt: NB_CUTOFF_SUM=2147483648 above 2147483647", false},
      {"level not a number", "dyparams.txt", set_key("EP", "high"),
       "dyparams.txt: EP=high not a number", false},
      // Cut inside the line of NB_CUTOFF: the keys from there on are gone.
      {"truncated dynamic parameters", "dyparams.txt",
       [](std::string const& text) { return text.substr(0, text.find("NB_CUTOFF=") + 6); },
       "dyparams.txt: NB_CUTOFF missing", false},
      {"a million wells", "wells.txt", set_key("NB_WELLS", "1000000"),
       "wells.txt: NB_WELLS=1000000 above the 1 wells the list holds", true},
      {"negative well count", "wells.txt", set_key("NB_WELLS", "-1"),
       "wells.txt: NB_WELLS=-1 below 0", false},
      {"a listed well missing", "wells.txt", set_key("WELL_1", nullptr),
       "wells.txt: NB_WELLS=1 above the 0 wells the list holds", false},
      {"a well without its file", "wells.txt", set_key("WELL_1", "W9"),
       "wells.txt: WELL_1=W9 without its file W9.dat", false},
      {"no DOMAIN_NX", "params.txt", set_key("DOMAIN_NX", nullptr),
       "params.txt: DOMAIN_NX missing", false},
      {"a grid of 5000 x 5000 nodes", "params.txt",
       [](std::string const& text) {
         return set_key("DOMAIN_NY", "5000")(set_key("DOMAIN_NX", "5000")(text));
       },
       "simu.dat holds 600 pillar records, params.txt's DOMAIN_NX=5000 x DOMAIN_NY=5000 asks "
       "25000000",
       true},
      {"a grid of fewer nodes", "params.txt", set_key("DOMAIN_NY", "19"),
       "simu.dat holds more than 570 pillar records, params.txt's DOMAIN_NX=30 x DOMAIN_NY=19 "
       "asks 570",
       false},
      {"a grid that cannot be built", "params.txt", set_key("DOMAIN_DX", "0"),
       "params.txt: DOMAIN_NX=30 x DOMAIN_NY=20 with lags DOMAIN_DX=0 x DOMAIN_DY=10 makes no "
       "grid (1 to 25000000 nodes, lags above 0)",
       false},
      {"a well count that is no number", "wells.txt", set_key("NB_WELLS", "-x"),
       "wells.txt: NB_WELLS=-x not a whole number", false},
      {"a well listed twice", "wells.txt",
       [](std::string const& text) {
         return set_key("NB_WELLS", "2")(text) + "WELL_2=W1\n";
       },
       "wells.txt: WELL_2=W1 listed twice", false},
      {"a well name leading out of the folder", "wells.txt", set_key("WELL_1", "../W1"),
       "wells.txt: WELL_1=../W1: " + Well::file_name_problem("../W1"), false},
      {"an unknown parameter", "params.txt",
       [](std::string const& text) { return text + "NO_SUCH_KEY=3\n"; },
       "params.txt does not read as a parameter file", false},
      // The visited byte of pillar (0, 0), after its m profile values: 49 + 8m.
      {"a damaged pillar record", "simu.dat",
       [](std::string bytes) {
         std::int32_t m = 0;
         std::memcpy(&m, &bytes[37], sizeof(m));
         bytes[49 + 8 * static_cast<std::size_t>(m)] = 7;
         return bytes;
       },
       "simu.dat: pillar (0, 0): Pillar record: visited flag 7 is neither 0 nor 1", false},
      // Values no run writes (regression: each passed the check, then stopped the run on an
      // invariant or drove a real far beyond what an int holds). Pillar (0, 0) holds m = 3
      // profile values: its pseudo-topography lies at 41 + 8m = 65, its reference, bottom and top
      // at 74, 82 and 90, its water depth at 5, its age at 1, its first profile value at 41.
      {"a bottom of -3.9e202 m", "simu.dat", set_real(82, -3.9e202),
       "simu.dat: bottom elevation -3.9e+202 m of pillar (0, 0) beyond ±1e+50 m", false},
      {"a top of 3.4e277 m", "simu.dat", set_real(90, 3.4e277),
       "simu.dat: top elevation 3.4e+277 m of pillar (0, 0) beyond ±1e+50 m", false},
      {"a reference elevation of -1e51 m", "simu.dat", set_real(74, -1e51),
       "simu.dat: reference elevation -1e+51 m of pillar (0, 0) beyond ±1e+50 m", false},
      {"a pseudo-topography of 1e300 m", "simu.dat", set_real(65, 1e300),
       "simu.dat: pseudo-topography 1e+300 m of pillar (0, 0) beyond ±1e+50 m", false},
      {"a water depth of 1e60 m", "simu.dat", set_real(5, 1e60),
       "simu.dat: water depth 1e+60 m of pillar (0, 0) beyond ±1e+50 m", false},
      {"an erodibility of 1.29e279", "simu.dat", set_real(41, 1.29e279),
       "simu.dat: erodibility 1.29e+279 of slice 0 of pillar (0, 0) outside [0, 2e-07]", false},
      {"a negative erodibility", "simu.dat", set_real(49, -1.1e8),
       "simu.dat: erodibility -1.1e+08 of slice 1 of pillar (0, 0) outside [0, 2e-07]", false},
      // Deposits at ages 10 and 20 from age 0: deltas 10 + 10.
      {"an age below its units' deltas", "simu.dat",
       [](std::string bytes) {
         const std::uint32_t age = 15;
         std::memcpy(&bytes[1], &age, sizeof(age));
         return bytes;
       },
       "simu.dat: age deltas of pillar (0, 0) summing to 20 above its age 15", false},
      {"a pending overbank draw of 1e308", "dyparams.txt", set_key("GEN_OB_NORM_PENDING", "1e308"),
       "dyparams.txt: GEN_OB_NORM_PENDING=1e308 beyond ±6.5556", false},
      {"a pending overbank draw just beyond the radius", "dyparams.txt",
       set_key("GEN_OB_NORM_PENDING", "-6.5557"),
       "dyparams.txt: GEN_OB_NORM_PENDING=-6.5557 beyond ±6.5556", false},
      {"a pending profile draw of 1e31", "dyparams.txt", set_key("GEN_EP_NORM_PENDING", "1e31"),
       "dyparams.txt: GEN_EP_NORM_PENDING=1e31 beyond ±7.5556e+30", false},
      {"a profile level of 1e300 m", "dyparams.txt", set_key("EP", "1e300"),
       "dyparams.txt: EP=1e300 beyond ±1e+50 m", false},
      {"a seed of 0", "dyparams.txt", set_key("SEED5", "0"), "dyparams.txt: SEED5=0 below 1",
       false},
      {"a last output of the modulus", "dyparams.txt", set_key("SHSEED", "2147483647"),
       "dyparams.txt: SHSEED=2147483647 above 2147483646", false},
      {"a clock started twice", "dyparams.txt", set_key("AGG_INIT", "2"),
       "dyparams.txt: AGG_INIT=2 above 1", false},
      {"a rebuild flag of 7", "dyparams.txt", set_key("CLOCKS_DIRTY", "7"),
       "dyparams.txt: CLOCKS_DIRTY=7 above 1", false},
      {"a rebuild flag that is no number", "dyparams.txt", set_key("CLOCKS_DIRTY", "yes"),
       "dyparams.txt: CLOCKS_DIRTY=yes not a whole number", false},
      // The list of the set's optional files names only those, and only files that are there.
      {"an optional file of another kind", "dyparams.txt",
       add_line("OPTIONAL_FILES=tecto.txt,params.txt"),
       "dyparams.txt: OPTIONAL_FILES=tecto.txt,params.txt lists \"params.txt\", not one of "
       "centerline.txt, tecto.txt, zul.txt",
       false},
      {"an empty name among the optional files", "dyparams.txt",
       add_line("OPTIONAL_FILES=tecto.txt,,zul.txt"),
       "dyparams.txt: OPTIONAL_FILES=tecto.txt,,zul.txt lists \"\", not one of centerline.txt, "
       "tecto.txt, zul.txt",
       false},
      // The optional files read as the load reads them (regression: each passed the check, then
      // stopped the load half-way, the simulator rebuilt, with "tecto.txt does not load").
      // The header and the first 10 of its 30 × 20 values.
      {"a tectonic map cut short", "tecto.txt",
       [](std::string const& text) {
         std::string::size_type end = text.find("T2Q_VALUES");
         for (int k = 0; k <= 10; ++k) end = text.find('\n', end) + 1;
         return text.substr(0, end);
       },
       "Cannot read tectonic deformation map from file " + tecto +
           ": Invalid T2Q file: Wrong number of values! We read 10 values (600 expected).",
       false},
      // A map of another format: ATectonicMapOfAnotherFormatGivesTheFormatError.
      {"an upper limit of another grid", "zul.txt",
       [](std::string const& text) {
         return with_line(text, "T2Q_NB_NODES", "T2Q_NB_NODES 20 30");
       },
       "Cannot load upper limit from file " + zul + ": 20 x 30 nodes, params.txt's DOMAIN_NX=30 x "
       "DOMAIN_NY=20",
       false},
      // W1.dat: the count (4 bytes), the name's length (4) and its 2 bytes, then the relative x at
      // 10 (y at 18: 60 m, the well's node (6, 6)), and the wet flag after seven reals, at 66.
      {"a well 1e60 m away", "W1.dat", set_real(10, 1e60),
       "wells.txt: WELL_1=W1: W1.dat: location (1e+60, 60) m of well W1 beyond ±1e+50 m", false},
      {"a damaged well record", "W1.dat",
       [](std::string bytes) { return bytes.replace(66, 1, 1, '\x07'); },
       "wells.txt: WELL_1=W1: W1.dat: Well record: wet flag 7 of well W1 is neither 0 nor 1",
       false},
      // The limits a sequence start applies, applied at load (regression: each loaded, then the
      // load or the run stopped on an invariant's "... failed at [...]" text). The next deposit
      // comes at AGE + 1: from AGE 10000020 it would bridge 10000001 iterations since the
      // newest top (age 20).
      {"an age 1e7 after the newest deposit", "dyparams.txt", set_key("AGE", "10000020"),
       "dyparams.txt: AGE=10000020 lies 10000000" + span, false},
      // Pillar (0, 0) laid again at 10000025 (its units' deltas sum to 20 below it): AGE follows
      // it, and every other top, at age 20, lies 10000005 iterations back.
      {"a pillar whose top is too old for the newest", "simu.dat",
       [](std::string bytes) {
         const std::uint32_t age = 10000025;
         std::memcpy(&bytes[1], &age, sizeof(age));
         return bytes;
       },
       "dyparams.txt: AGE=10000025 lies 10000005 iterations after the top of pillar (1, 0) (age "
       "20) in simu.dat, beyond the 10000000 one deposit may span",
       false, "dyparams.txt", set_key("AGE", "10000025")},
      // 19·1e30 m along y (no margin: 60 m of it are no cell), 6.3e29 widths of 30 m.
      {"lags of 1e30 m", "params.txt", set_key("DOMAIN_DY", "1e+30"),
       "params.txt: DOMAIN_DY 1e+30 m on DOMAIN_NY 20 nodes: the domain and its margins span "
       "1.9e+31 m, 6.33333e+29 channel widths (CHNL_WIDTH 30 m), more than the 2147483647 cells "
       "of one width the cutoff search grid holds along a side; reduce DOMAIN_DY or DOMAIN_NY, or "
       "widen CHNL_WIDTH",
       false},
      // Along the flow (CHNL_FLW_DIR 90, along x): (29 + 0)·1e9 m with margins of trunc(60 / 1e9)
      // = 0 cells along x and 6 along y.
      {"a domain longer than a channel", "params.txt", set_key("DOMAIN_DX", "1e+09"),
       "params.txt: DOMAIN_DX 1e+09 m and DOMAIN_DY 10 m on 30 x 20 nodes, with margins of 0 x 6 "
       "cells: the domain measures 2.9e+10 m along the flow (CHNL_FLW_DIR 90), and a channel "
       "across it would be longer than the 1e+06 m a channel of CHNL_WIDTH 30 m may be; reduce "
       "DOMAIN_DX, DOMAIN_DY or the node counts",
       false},
      {"a reference elevation of 1e+30 m", "params.txt", set_key("DOMAIN_ZREF", "1e+30"),
       "simu.dat: reference elevation 1000.3 m of pillar (0, 0) differs from params.txt's "
       "DOMAIN_ZREF=1e+30",
       false},
      {"a reference elevation of -1e+30 m", "params.txt", set_key("DOMAIN_ZREF", "-1e+30"),
       "simu.dat: reference elevation 1000.3 m of pillar (0, 0) differs from params.txt's "
       "DOMAIN_ZREF=-1e+30",
       false},
      // A seed block that does not read is refused, never taken for the older layout (which has
      // no seed key at all): regression, such files lost the random state, clocks and counters.
      {"a seed beyond 32 bits", "dyparams.txt", set_key("SEED1", "3000000000"),
       "dyparams.txt: SEED1=3000000000 above 2147483646", false},
      {"a seed that is no number", "dyparams.txt", set_key("SEED1", "nan"),
       "dyparams.txt: SEED1=nan not a whole number", false},
      {"a state of 2^32 - 1", "dyparams.txt", set_key("SEED", "4294967295"),
       "dyparams.txt: SEED=4294967295 above 2147483646", false},
      {"a seed block cut short", "dyparams.txt", set_key("SEED32", nullptr),
       "dyparams.txt: SEED32 missing", false},
      // 101 wells listed, each line there: one more than a simulation takes.
      {"101 wells", "wells.txt",
       [](std::string const& text) {
         std::string more = set_key("NB_WELLS", "101")(text);
         for (int k = 2; k <= 101; ++k) more += "WELL_" + std::to_string(k) + "=W1\n";
         return more;
       },
       "wells.txt: NB_WELLS=101: Cannot add more than 100 wells!", false},
  };

  // The simulator that refuses them all: its own well, a layer and age.
  auto b = small_simulation();
  ASSERT_TRUE(keep_well(*b, "other", 55, 105));
  b->_domain->deposit_uniform_thickness(0.3, Facies(FACIES_OB_ID, 0.25), 30);
  b->_network->iteration(42);
  const std::string before = simulator_state(*b, dir);

  for (Case const& c : cases) {
    const std::string folder = dir.path("case");
    std::filesystem::remove_all(folder);
    std::filesystem::copy(dir.path("base"), folder);
    edit_file(folder + "/" + c.file, c.edit);
    if (c.also_file != nullptr) edit_file(folder + "/" + c.also_file, c.also_edit);
    const std::string message = "Cannot load simulation from folder " + folder + ": " + c.problem;

    TraceCapture capture(*b->getTracer());
    EXPECT_FALSE(b->load(folder)) << c.name;
    EXPECT_EQ(b->getLastMessage(), message) << c.name;
    EXPECT_EQ(capture.text(), traced_line(TL_ERROR, message)) << c.name;
    EXPECT_EQ(b->getAge(), 42u) << c.name;
    EXPECT_EQ(well_names(*b), std::vector<std::string>{"other"}) << c.name;
    EXPECT_TRUE(simulator_state(*b, dir) == before) << c.name << ": the simulator changed";

    if (c.huge && address_space_limit_possible) {
      // The same refusal within 256 MB more than the test holds.
      const int code = in_child_within(256u << 20, [&] {
        return !b->load(folder) && b->getLastMessage() == message ? 0 : 1;
      });
      EXPECT_EQ(code, 0) << c.name << ": refused within the memory limit";
    }
  }
  // Unchanged, it runs on.
  EXPECT_EQ(b->launch(5), STE_NO_ERROR) << b->getLastMessage();
  EXPECT_EQ(b->getAge(), 47u);
}

// A snapshot's tecto.txt of another format than T2Q is refused by the check before anything
// changes, and the error that loadTectoMapFromFile gives such a file, "Tectonic file must be of
// T2Q format", comes first, as it did when the load reached the file (regression: the check's
// refusal alone, that line lost). Rows: the file's content, as plain values or as a GSLIB grid of
// the domain's nodes.
TEST(SimulatorPersistence, ATectonicMapOfAnotherFormatGivesTheFormatError)
{
  ScratchDir dir;
  std::filesystem::create_directories(dir.path("base"));
  ASSERT_TRUE(saved_simulation()->save(dir.path("base")));
  const std::string gslib = dir.path("gslib.txt");
  ASSERT_TRUE(TectoMap(10, 10, 30, 20, 0, 0, 1e-3).write(gslib, nullptr, GFF_GSLIB, "+Y +X +Z"));
  struct Case {
    const char* name;
    std::string content;
  };
  const Case cases[] = {
      {"plain values", "0.001\n0.002\n"},
      {"a GSLIB grid", read_file(gslib)},
  };
  const std::string folder = dir.path("case");
  const std::string tecto = folder + "/tecto.txt";
  const std::string format = "Tectonic file must be of T2Q format";
  const std::string message = "Cannot load simulation from folder " + folder +
                              ": Cannot read tectonic deformation map from file " + tecto +
                              ": not a T2Q grid";
  auto b = small_simulation();
  b->_network->iteration(42);
  const std::string before = simulator_state(*b, dir);
  for (Case const& c : cases) {
    std::filesystem::remove_all(folder);
    std::filesystem::copy(dir.path("base"), folder);
    write_text(tecto, c.content);
    TraceCapture capture(*b->getTracer());
    EXPECT_FALSE(b->load(folder)) << c.name;
    EXPECT_EQ(b->getLastMessage(), message) << c.name;
    EXPECT_EQ(capture.lines(), (std::vector<std::string>{traced_line(TL_ERROR, format),
                                                         traced_line(TL_ERROR, message)}))
        << c.name;
    EXPECT_EQ(b->getAge(), 42u) << c.name;
    EXPECT_TRUE(simulator_state(*b, dir) == before) << c.name << ": the simulator changed";
    // The line the operation itself gives the same file.
    auto reader = small_simulation();
    TraceCapture direct(*reader->getTracer());
    EXPECT_FALSE(reader->loadTectoMapFromFile(tecto)) << c.name;
    EXPECT_EQ(direct.lines(), std::vector<std::string>{traced_line(TL_ERROR, format)}) << c.name;
  }
}

TEST(SimulatorPersistence, ASnapshotAtTheLimitsOfItsChecksLoads)
{
  // AGE 1e7 − 1 after the newest deposit (age 20), the last one from which the next deposit, at
  // AGE + 1, bridges no more than the 1e7 iterations a sequence start admits (it was 1e7 after,
  // one more than a sequence start takes), the last-event ages at AGE, the counters
  // at 0; the seeds, flags, level and pending draws at the limits of what a run writes; pillar
  // (0, 0) with its bottom at -1e50 m and its erodibilities at 0 and 2e-07 (offsets as in
  // InconsistentSnapshotsAreRefusedBeforeAnythingChanges): every check passes, and the loaded
  // simulation holds the edited values.
  ScratchDir dir;
  ASSERT_TRUE(saved_simulation()->save(dir.path("")));
  edit_file(dir.path("dyparams.txt"), [](std::string text) {
    for (auto const& [key, value] : std::vector<std::pair<std::string, char const*>>{
             {"AGE", "10000019"},
             {"LAST_OB", "10000019"},
             {"TAU_CUT_AGE", "10000019"},
             {"LAST_AV", "10000019"},
             {"NB_CUTOFF", "0"},
             {"SEED", "2147483646"},
             {"SEED7", "1"},
             {"AGG_INIT", "1"},
             {"CLOCKS_DIRTY", "0"},
             {"EP", "-1e50"},
             {"GEN_OB_NORM_PENDING", "-6.5556"},
             {"GEN_EP_NORM_PENDING", "7.5556e30"}})
      text = set_key(key, value)(text);
    return text;
  });
  edit_file(dir.path("simu.dat"), [](std::string bytes) {
    return set_real(49, 2e-7)(set_real(41, 0)(set_real(82, -1e50)(bytes)));
  });
  auto b = small_simulation();
  ASSERT_TRUE(b->load(dir.path(""))) << b->getLastMessage();
  EXPECT_EQ(b->getAge(), 10000019u);
  EXPECT_EQ(b->_network->last_ob(), 10000019u);
  EXPECT_EQ(b->_network->nb_cutoff(), 0);
  EXPECT_EQ(b->getCurrentSeed(), 2147483646);
  EXPECT_EQ(b->_current_ep, -1e50);
  EXPECT_FALSE(b->_processes_dirty);
  EXPECT_EQ(b->_network->overbank_normal()(), -6.5556);
  DepositionSet const& pillar = b->_domain->getObject(0, 0);
  EXPECT_EQ(pillar.getZBotRel(), -1e50);
  EXPECT_EQ(pillar.erodibility_profile()[0], 0.0);
  EXPECT_EQ(pillar.erodibility_profile()[1], 2e-7);
}

// The bounds only refuse: a fluvial run with wetland and pelagic drapes (AG_OB_PEAT 20,
// AG_OB_PEL_DRAP_INT 5) from seed 1717, 120 iterations, saved, loaded by another simulator, run
// 120 more and saved again, gives the files it gave before the snapshot checks and the deposit
// bounds existed (FNV-1a 64 digests of that code's files).
TEST(SimulatorPersistence, ANormalSaveLoadAndRunIsUnchanged)
{
  auto digest = [](std::string const& bytes) {
    std::uint64_t h = 14695981039346656037ull;
    for (unsigned char c : bytes) {
      h ^= c;
      h *= 1099511628211ull;
    }
    return h;
  };
  ScratchDir dir;
  for (char const* d : {"d1", "d2"}) std::filesystem::create_directories(dir.path(d));
  SimulatorPtr a = create_simulator();
  a->getTracer()->setTraceLevel(TL_NONE);
  iParameters& p = *a->getParameters();
  use_small_domain(p);
  p.setParam(KEY_SIM_SEED, 1717);
  p.setParam(KEY_AG_OB_PEAT, 20);
  p.setParam(KEY_AG_OB_PEL_DRAP_INT, 5);
  ASSERT_EQ(a->init(true), STE_NO_ERROR) << a->getLastMessage();
  ASSERT_EQ(a->launch(120), STE_NO_ERROR) << a->getLastMessage();
  ASSERT_TRUE(a->save(dir.path("d1")));
  SimulatorPtr b = create_simulator();
  b->getTracer()->setTraceLevel(TL_NONE);
  ASSERT_TRUE(b->load(dir.path("d1"))) << b->getLastMessage();
  ASSERT_EQ(b->launch(120), STE_NO_ERROR) << b->getLastMessage();
  ASSERT_TRUE(b->save(dir.path("d2")));
  EXPECT_EQ(b->getAge(), 240u);
  EXPECT_EQ(digest(read_file(dir.path("d2/simu.dat"))), 0xb4afaa72d8e1b15cull);
  EXPECT_EQ(digest(read_file(dir.path("d2/dyparams.txt"))), 0x9d84c9db8f3fb667ull);
  EXPECT_EQ(digest(read_file(dir.path("d2/centerline.txt"))), 0x82bb93f8b56c8dd2ull);
}

TEST(SimulatorPersistence, SavesThatCannotStart)
{
  // Not ready: the readiness warning, nothing written.
  ScratchDir dir;
  SimulatorPtr fresh = create_simulator();
  {
    TraceCapture capture(*fresh->getTracer());
    EXPECT_FALSE(fresh->save(dir.path("")));
    EXPECT_EQ(capture.text(), not_ready_warning);
  }
  EXPECT_TRUE(folder_files(dir.path("")).empty());

  // A folder that does not exist: refused at params.txt, which the error names with the cause.
  auto s = small_simulation();
  TraceCapture capture(*s->getTracer());
  const std::string missing = dir.path("missing");
  EXPECT_FALSE(s->save(missing));
  EXPECT_EQ(capture.text(), traced_line(TL_ERROR, "Cannot save parameters into file " + missing +
                                                      "/params.txt: No such file or directory"));
  EXPECT_FALSE(std::filesystem::exists(missing));
}

namespace {

// Runs body in a forked child whose file-system root is folder (chroot; without the right to, in
// a user namespace of its own where the child may), so that whatever body makes at "/" lands in
// folder and never in the machine's root. The child's exit status, body's answer (0 to 255);
// 77 when the root could not be moved (the caller skips); -1 when the child did not exit by
// itself.
int in_child_rooted_at(std::string const& folder, std::function<int()> const& body)
{
  const pid_t child = ::fork();
  if (child == 0) {
    if (::chroot(folder.c_str()) != 0) {
      const std::string uid = "0 " + std::to_string(::getuid()) + " 1";
      const std::string gid = "0 " + std::to_string(::getgid()) + " 1";
      if (::unshare(CLONE_NEWUSER) != 0) ::_exit(77);
      auto put = [](char const* file, std::string const& text) {
        std::ofstream out(file);
        out << text;
        return static_cast<bool>(out.flush());
      };
      if (!put("/proc/self/setgroups", "deny") || !put("/proc/self/uid_map", uid) ||
          !put("/proc/self/gid_map", gid) || ::chroot(folder.c_str()) != 0)
        ::_exit(77);
    }
    if (::chdir("/") != 0) ::_exit(77);
    ::_exit(body());
  }
  int status = 0;
  if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

}  // namespace

// Regression: save(""), saveWells("") and load("") made their paths as "" + "/" + name: the file
// system's root. With the rights to write there, save("") wrote params.txt, simu.dat,
// dyparams.txt, emap.txt, centerline.txt and wells.txt into the root and returned true. An empty
// folder name names no folder: each operation (loadWells("") too) refuses it and makes nothing.
// They run in a child whose root is a scratch folder, so that a regression writes there, not
// into the machine's root; the child's own write at "/" shows that the folder is its root.
TEST(SimulatorPersistence, AnEmptyFolderNameIsRefused)
{
  ScratchDir dir;
  const std::string root = dir.path("root");
  std::filesystem::create_directories(root);
  auto s = small_simulation();
  ASSERT_EQ(s->launch(5), STE_NO_ERROR) << s->getLastMessage();
  ASSERT_TRUE(keep_well(*s, "W1", 100, 100));
  const std::string earlier = s->getLastMessage();
  const int status = in_child_rooted_at(root, [&] {
    struct Case {
      char const* name;
      std::function<bool()> call;
      std::string error;
    };
    const std::vector<Case> cases = {
        {"save", [&] { return s->save(""); },
         "Cannot save simulation into folder : no folder name"},
        {"saveWells", [&] { return s->saveWells(""); },
         "Cannot save wells into folder : no folder name"},
        {"loadWells", [&] { return s->loadWells(""); }, "Cannot load wells: no folder name"},
        {"load", [&] { return s->load(""); },
         "Cannot load simulation from folder : no folder name"},
    };
    int code = 10;
    for (Case const& c : cases) {
      TraceCapture capture(*s->getTracer());
      if (c.call()) return code;
      if (capture.text() != traced_line(TL_ERROR, c.error)) return code + 1;
      code += 2;
    }
    // The load's refusal is its last message; the others' leave it.
    if (s->getLastMessage() != "Cannot load simulation from folder : no folder name") return 20;
    return s->saveParams("/probe.txt") ? 0 : 21;
  });
  if (status == 77) GTEST_SKIP() << "the child's root cannot be moved here";
  EXPECT_EQ(status, 0);
  // Nothing but the child's own probe.
  EXPECT_EQ(names_of(folder_files(root)), std::vector<std::string>{"probe.txt"});
  EXPECT_EQ(s->getLastMessage(), earlier);
}

// Regression: a full disk gave "Cannot save ... into file <f>" with no cause. Each writer of a
// snapshot's files, and each single-file save, names the system's reason (/dev/full takes the
// opening and no byte; a device is written in place). A snapshot file that is a link to a device
// is refused before a temporary file is made beside the device.
TEST(SimulatorPersistence, AFullDeviceIsNamedAsTheCause)
{
  const std::string full = "/dev/full";
  if (!std::filesystem::is_character_file(full)) GTEST_SKIP() << "no /dev/full";
  auto s = saved_simulation();
  Well const& well = *s->_wells.at("W1");
  const std::string no_space = ": No space left on device";
  struct Row {
    const char* name;
    std::function<bool(std::string&)> write;
  };
  const Row writers[] = {
      {"params", [&](std::string& cause) { return s->write_params(full, cause); }},
      {"block", [&](std::string& cause) { return s->write_domain(full, cause); }},
      {"dynamic", [&](std::string& cause) { return s->write_dynamic_params(full, cause); }},
      {"well", [&](std::string& cause) { return s->write_well(well, full, cause); }},
      {"well list", [&](std::string& cause) { return s->write_well_list(full, cause); }},
  };
  for (Row const& row : writers) {
    std::string cause;
    EXPECT_FALSE(row.write(cause)) << row.name;
    EXPECT_EQ(cause, no_space) << row.name;
  }
  // The upper limit is a grid: its error on a line of its own.
  std::string cause;
  EXPECT_FALSE(s->write_zul(full, cause));
  EXPECT_EQ(cause, "\nCannot write grid file " + full + no_space);
  struct Save {
    const char* name;
    std::function<bool()> save;
    std::string error;
  };
  const Save saves[] = {
      {"saveParams", [&] { return s->saveParams(full); }, "Cannot save parameters into file "},
      {"saveDomain", [&] { return s->saveDomain(full); },
       "Cannot save simulation block into file "},
      {"saveDynamicParams", [&] { return s->saveDynamicParams(full); },
       "Cannot save dynamic parameters into file "},
      {"saveWell", [&] { return s->saveWell("W1", full); }, "Cannot save well W1 into file "},
  };
  for (Save const& save : saves) {
    TraceCapture capture(*s->getTracer());
    EXPECT_FALSE(save.save()) << save.name;
    EXPECT_EQ(capture.lines().back(), traced_line(TL_ERROR, save.error + full + no_space))
        << save.name;
  }
  EXPECT_TRUE(std::filesystem::is_character_file(full));

  ScratchDir dir;
  std::filesystem::create_symlink(full, dir.path("simu.dat"));
  TraceCapture capture(*s->getTracer());
  EXPECT_FALSE(s->save(dir.path("")));
  EXPECT_EQ(capture.lines().back(),
            traced_line(TL_ERROR, "Cannot save simulation block into file " + dir.path("") +
                                      "/simu.dat: not a regular file"));
  EXPECT_TRUE(std::filesystem::is_symlink(dir.path("simu.dat")));
  EXPECT_EQ(staged_temporaries_in(dir.path("")), Lines());
  EXPECT_EQ(staged_temporaries_in("/dev"), Lines());
}

TEST(SimulatorPersistence, TheTectonicFlagComesFromTheDirectory)
{
  // Regression: a simulator that had loaded a tectonic map kept the flag through the load of a
  // directory without one, and its next save wrote a tecto.txt of zero rates.
  ScratchDir dir;
  auto a = small_simulation();
  ASSERT_TRUE(a->save(dir.path("")));
  auto b = small_simulation();
  b->_tecto_map_loaded = true;
  ASSERT_TRUE(b->load(dir.path("")));
  EXPECT_FALSE(b->_tecto_map_loaded);
}

TEST(SimulatorPersistence, ALoadKeepsTheStatisticsGatheredSoFar)
{
  // Regression: the load's init recreated the statistics files, losing the rows written before
  // the save by the run being resumed.
  ScratchDir dir;
  auto a = small_simulation();
  ASSERT_TRUE(a->save(dir.path("")));
  const std::string stats = dir.path("stats.csv");
  write_text(stats, "header\nrow 1\n");
  auto b = small_simulation();
  b->getTracer()->setStatsFile(stats);
  b->getTracer()->setGenerateStatsIteration(true);
  ASSERT_TRUE(b->load(dir.path(""))) << b->getLastMessage();
  b->_tracer->dumpStats("row 2");
  b->_tracer->closeStatsFile();
  EXPECT_EQ(read_file(stats), "header\nrow 1\nrow 2\n");
}

TEST(SimulatorPersistence, TheParameterFileAndTheBlockOnTheirOwn)
{
  ScratchDir dir;
  auto a = saved_simulation();
  // Not ready: refused before the old files are touched.
  write_text(dir, "params.txt", "old");
  SimulatorPtr fresh = create_simulator();
  {
    TraceCapture capture(*fresh->getTracer());
    EXPECT_FALSE(fresh->saveParams(dir.path("params.txt")));
    EXPECT_EQ(capture.text(), not_ready_warning + traced_line(TL_ERROR, "Cannot save parameters into file " +
                                                                            dir.path("params.txt")));
    capture.clear();
    EXPECT_FALSE(fresh->loadDomain(dir.path("simu.dat")));
    EXPECT_EQ(capture.text(), not_ready_warning + traced_line(TL_ERROR, "Cannot load simulation block from file " +
                                                                            dir.path("simu.dat")));
  }
  EXPECT_EQ(read_file(dir.path("params.txt")), "old");
  // loadParams needs no init.
  ASSERT_TRUE(a->saveParams(dir.path("params.txt")));
  EXPECT_TRUE(fresh->loadParams(dir.path("params.txt")));
  EXPECT_EQ(fresh->getParameters()->getParamDouble(KEY_DOMAIN_ZREF), 1000.3);

  // The block goes back into a domain of the same grid; a stopped write is an error and leaves
  // the old block whole.
  ASSERT_TRUE(a->saveDomain(dir.path("simu.dat")));
  const std::string block = read_file(dir.path("simu.dat"));
  auto b = small_simulation();
  ASSERT_TRUE(b->loadDomain(dir.path("simu.dat")));
  EXPECT_EQ(pillar_records(*b->_domain), pillar_records(*a->_domain));
  a->getTracer()->setProgressFunction(&stop_progress);
  a->_domain->deposit_uniform_thickness(0.5, Facies(FACIES_DR_ID, 0.0), 1500);
  TraceCapture capture(*a->getTracer());
  EXPECT_FALSE(a->saveDomain(dir.path("simu.dat")));
  EXPECT_EQ(capture.text(), traced_line(TL_ERROR, "Cannot save simulation block into file " +
                                                      dir.path("simu.dat")));
  EXPECT_EQ(read_file(dir.path("simu.dat")), block);
}

namespace {

// A draping simulation of the small domain through the interface, as a host sets one up: normal
// draping thicknesses on Poisson events, a rising profile drawn from a normal law on Poisson
// events, Poisson avulsion clocks, a three-layer erodibility map, a tectonic map, a neutral upper
// limit far above the deposits and a well.
SimulatorPtr draping_simulation()
{
  SimulatorPtr s = create_simulator();
  s->getTracer()->setTraceLevel(TL_WARNING);
  iParameters& p = *s->getParameters();
  use_small_domain(p);
  p.setParam(KEY_AG_TYPE, AGG_DR);
  p.setParam(KEY_AG_OB_FREQ, FREQ_POISSON);
  p.setParam(KEY_AG_OB_POISSON, 7);
  p.setParam(KEY_AG_OB_DIST, DIST_NORMAL);
  p.setParam(KEY_AG_OB_NORM_MEAN, 0.05);
  p.setParam(KEY_AG_OB_NORM_STDEV, 0.02);
  p.setParam(KEY_AG_EP_FREQ, FREQ_POISSON);
  p.setParam(KEY_AG_EP_POISSON, 50);
  p.setParam(KEY_AG_EP_DIST, DIST_NORMAL);
  p.setParam(KEY_AG_EP_NORM_MEAN, 0.1);
  p.setParam(KEY_AG_EP_NORM_STDEV, 0.05);
  p.setParam(KEY_AV_LOC_FREQ, FREQ_POISSON);
  p.setParam(KEY_AV_LOC_POISSON, 100);
  p.setParam(KEY_SIM_SEED, 4242);
  EXPECT_EQ(s->init(true), STE_NO_ERROR) << s->getLastMessage();
  Domain const& d = *dynamic_cast<Domain*>(s->getDomain());
  const double e = d.getErodMax();
  EMap map(10, 10, 1, d.getNbNodeX(), d.getNbNodeY(), 3, 0, 0, 0, 0.0);
  for (int k = 0; k < 3; ++k)
    for (int j = 0; j < d.getNbNodeY(); ++j)
      for (int i = 0; i < d.getNbNodeX(); ++i)
        map.set_at(i, j, k, e * (0.5 + 0.25 * k) * (1 + 0.01 * ((i * j) % 5)));
  EXPECT_TRUE(s->loadEMap(map, false));
  TectoMap tecto(d.getGrid(), 0.0);
  for (int j = 0; j < d.getNbNodeY(); ++j)
    for (int i = 0; i < d.getNbNodeX(); ++i) tecto.set_at(i, j, -1e-4 * (1 + j) / 3.0);
  EXPECT_TRUE(s->loadTectoMap(tecto));
  EXPECT_TRUE(s->loadUpperLimitFromCst(1000.0, ZUL_NEUTRAL));
  EXPECT_TRUE(s->addWell("W1", stacked_core(0, {{FACIES_DR_ID, 1.0}, {FACIES_OB_ID, 2.0}}, 55, 55)))
      << s->getLastMessage();
  return s;
}

std::vector<double> topography_of(iSimulator const& s)
{
  Topo topo;
  EXPECT_TRUE(s.getTopo(topo, false, QV_UNKNOWN_INT_VALUE));
  std::vector<double> z;
  for (int j = 0; j < topo.getNy(); ++j)
    for (int i = 0; i < topo.getNx(); ++i) {
      double v = 0;
      topo.get_at(i, j, v);
      z.push_back(v);
    }
  return z;
}

}  // namespace

TEST(SimulatorPersistence, AResumedRunContinuesAsTheUninterruptedOne)
{
  ScratchDir dir;
  for (char const* d : {"d1", "d2", "d3"}) std::filesystem::create_directories(dir.path(d));
  const std::string d1 = dir.path("d1");
  const std::string d2 = dir.path("d2");
  const std::string d3 = dir.path("d3");
  SimulatorPtr a = draping_simulation();
  ASSERT_EQ(a->launch(600), STE_NO_ERROR) << a->getLastMessage();
  ASSERT_TRUE(a->save(d1));
  ASSERT_EQ(a->launch(600), STE_NO_ERROR) << a->getLastMessage();
  ASSERT_TRUE(a->save(d2));

  SimulatorPtr b = create_simulator();
  b->getTracer()->setTraceLevel(TL_WARNING);
  ASSERT_TRUE(b->load(d1)) << b->getLastMessage();
  ASSERT_EQ(b->launch(600), STE_NO_ERROR) << b->getLastMessage();
  ASSERT_TRUE(b->save(d3));

  const auto files = folder_files(d2);
  EXPECT_EQ(names_of(files),
            (std::vector<std::string>{"W1.dat", "dyparams.txt", "emap.txt", "params.txt",
                                      "simu.dat", "tecto.txt", "wells.txt", "zul.txt"}));
  const auto resumed = folder_files(d3);
  for (auto const& [name, bytes] : files) {
    auto found = resumed.find(name);
    ASSERT_NE(found, resumed.end()) << name;
    EXPECT_TRUE(found->second == bytes) << name << " differs";
  }
  EXPECT_EQ(names_of(resumed), names_of(files));
  EXPECT_EQ(topography_of(*b), topography_of(*a));
}

// --- A directory with a channel ----------------------------------------------------------------

namespace {

// A fluvial run of the small domain with the default keys (then those keys sets, when given):
// the run start creates the channel, which then migrates and floods for the given iterations.
SimulatorPtr fluvial_run(unsigned int iterations,
                         std::function<void(iParameters&)> const& keys = nullptr)
{
  SimulatorPtr s = create_simulator();
  s->getTracer()->setTraceLevel(TL_NONE);
  use_small_domain(*s->getParameters());
  s->getParameters()->setParam(KEY_SIM_SEED, 1717);
  if (keys) keys(*s->getParameters());
  EXPECT_EQ(s->init(true), STE_NO_ERROR) << s->getLastMessage();
  EXPECT_EQ(s->launch(iterations), STE_NO_ERROR) << s->getLastMessage();
  return s;
}

// The nodes of a centerline, (x, y, z) each.
std::vector<std::vector<double>> centerline_nodes(Centerline const& centerline)
{
  std::vector<std::vector<double>> nodes;
  for (QV_int k = 0; k < centerline.size(); ++k) {
    const Point3D p = centerline.get_at(k);
    nodes.push_back({p.get_abscissa(), p.get_ordinate(), p.get_elevation()});
  }
  return nodes;
}

}  // namespace

TEST(SimulatorPersistence, ADirectoryWithAChannelLoadsItsCenterline)
{
  // The channel is saved as its centerline and rebuilt on load by the centerline import, with its
  // elevations kept: fresh geometry and flow along the same nodes. A resumed run with a channel
  // therefore continues from an equivalent state, not a bit-identical one (a run without a
  // channel resumes bit for bit: AResumedRunContinuesAsTheUninterruptedOne).
  // Whatever the margins: where CHNL_MARGIN × CHNL_WIDTH (2 × 30 m, or 1 × 30 m) is below a lag,
  // a margin is 0 cells, the border lines run along the grid's edge and the channel's ends lie on
  // its edge nodes. Regression: the load refused such an end as "Centerline beginning is inside
  // the domain!", and the save never came back. The flow (CHNL_FLW_DIR) runs towards the margins
  // of no cell: east along x, north along y, north-east for both. A CHNL_WIDTH changed later (30
  // to 45 m: 45 m would make a margin of one cell) leaves the margins as they were, of no cell,
  // while the saved parameters say one: the channel comes back all the same, in the margins the
  // restored simulation takes from its parameters, its ends completed out to them (the saved
  // nodes' plan positions in a row between).
  struct Margins {
    const char* name;
    double dx, dy, factor, flow;
    double later_width;  // 0: none
  };
  const Margins rows[] = {
      {"margins of 6 cells", 10, 10, 2, 90, 0},
      {"no cell along x, 3 along y", 40, 10, 1, 90, 0},
      {"3 cells along x, no cell along y", 10, 40, 1, 0, 0},
      {"no cell either way", 40, 40, 1, 45, 0},
      {"one cell either way", 40, 40, 1.5, 90, 0},
      {"no cell along x, the width then changed", 40, 10, 1, 90, 45},
  };
  for (Margins const& m : rows) {
    SCOPED_TRACE(m.name);
    ScratchDir dir;
    SimulatorPtr a = fluvial_run(20, [&m](iParameters& p) {
      p.setParam(KEY_DOMAIN_DX, m.dx);
      p.setParam(KEY_DOMAIN_DY, m.dy);
      p.setParam(KEY_CHNL_MARGIN, m.factor);
      p.setParam(KEY_CHNL_FLW_DIR, m.flow);
    });
    if (m.later_width > 0) {
      a->getParameters()->setParam(KEY_CHNL_WIDTH, m.later_width);
      ASSERT_EQ(a->launch(1), STE_NO_ERROR) << a->getLastMessage();
    }
    ASSERT_NE(a->getChannel(), nullptr);
    Centerline saved;
    ASSERT_TRUE(a->getCenterline(saved));
    ASSERT_GT(saved.size(), 2);
    ASSERT_TRUE(a->save(dir.path(""))) << a->getLastMessage();
    EXPECT_EQ(names_of(folder_files(dir.path(""))),
              (std::vector<std::string>{"centerline.txt", "dyparams.txt", "emap.txt",
                                        "params.txt", "simu.dat", "wells.txt"}));
    // The file holds the channel's nodes exactly (reals written to read back the same double).
    Centerline written;
    ASSERT_TRUE(written.read(dir.path("centerline.txt"))) << written.last_error();
    EXPECT_EQ(centerline_nodes(written), centerline_nodes(saved));

    SimulatorPtr b = create_simulator();
    b->getTracer()->setTraceLevel(TL_NONE);
    ASSERT_TRUE(b->load(dir.path(""))) << b->getLastMessage();
    ASSERT_NE(b->getChannel(), nullptr);
    EXPECT_EQ(b->getAge(), a->getAge());
    Centerline loaded;
    ASSERT_TRUE(b->getCenterline(loaded));
    const auto saved_nodes = centerline_nodes(saved);
    const auto loaded_nodes = centerline_nodes(loaded);
    if (m.later_width > 0) {
      // The plan positions: the completed ends set the elevations near them anew.
      auto plan = [](std::vector<std::vector<double>> nodes) {
        for (auto& node : nodes) node.resize(2);
        return nodes;
      };
      const auto saved_plan = plan(saved_nodes);
      const auto loaded_plan = plan(loaded_nodes);
      EXPECT_GT(loaded_plan.size(), saved_plan.size());
      EXPECT_NE(std::search(loaded_plan.begin(), loaded_plan.end(), saved_plan.begin(),
                            saved_plan.end()),
                loaded_plan.end());
    } else {
      EXPECT_EQ(loaded_nodes, saved_nodes);
    }
    // Saved again at once, the state is the saved one but for the block, where the import's
    // follow-up laid its point bars along the rebuilt channel (and for the channel completed to
    // other margins).
    const std::string again = dir.path("again");
    std::filesystem::create_directories(again);
    ASSERT_TRUE(b->save(again)) << b->getLastMessage();
    auto first = folder_files(dir.path(""));
    auto second = folder_files(again);
    ASSERT_EQ(names_of(second), names_of(first));
    for (auto const& [name, bytes] : first) {
      if (name == "simu.dat" || (m.later_width > 0 && name == "centerline.txt")) continue;
      EXPECT_TRUE(second[name] == bytes) << name << " differs";
    }

    // The resumed run goes on, and a second resume of the same directory goes on alike: the
    // rebuild draws nothing that the next run depends on, bit for bit.
    SimulatorPtr c = create_simulator();
    c->getTracer()->setTraceLevel(TL_NONE);
    ASSERT_TRUE(c->load(dir.path(""))) << c->getLastMessage();
    for (iSimulator* resumed : {b.get(), c.get()}) {
      EXPECT_EQ(resumed->launch(10), STE_NO_ERROR) << resumed->getLastMessage();
      EXPECT_EQ(resumed->getAge(), a->getAge() + 10);
      EXPECT_NE(resumed->getChannel(), nullptr);
    }
    Centerline on_b, on_c;
    ASSERT_TRUE(b->getCenterline(on_b));
    ASSERT_TRUE(c->getCenterline(on_c));
    EXPECT_EQ(centerline_nodes(on_c), centerline_nodes(on_b));
    EXPECT_EQ(topography_of(*c), topography_of(*b));
    EXPECT_EQ(c->getCurrentSeed(), b->getCurrentSeed());
  }
}

// A snapshot's channel comes back wherever it lies, though a host's centerline lying there is
// refused: a channel may migrate out through a side margin, and its save must come back. The
// small domain's snapshot with its channel moved 300 m north, beyond the side margin's outer edge
// (y = 190 + 60 = 250 m), wholly beside the grid.
TEST(SimulatorPersistence, ASnapshotsChannelBesideTheGridLoads)
{
  ScratchDir dir;
  ASSERT_TRUE(fluvial_run(5)->save(dir.path(""))) << dir.path("");
  const std::string file = dir.path("centerline.txt");
  Centerline moved;
  {
    Centerline saved;
    ASSERT_TRUE(saved.read(file)) << saved.last_error();
    for (QV_int k = 0; k < saved.size(); ++k) {
      const Point3D p = saved.get_at(k);
      moved.add(p.get_abscissa(), p.get_ordinate() + 300, p.get_elevation(), {});
    }
  }
  ASSERT_TRUE(moved.write(file));
  SimulatorPtr host = fluvial_run(5);
  EXPECT_FALSE(host->replaceCenterlineFromFile(file, true, false));
  EXPECT_NE(host->getLastMessage().find("m left of the flow, beyond the outer edge of the side "
                                        "margin, beside the grid"),
            std::string::npos)
      << host->getLastMessage();
  SimulatorPtr b = create_simulator();
  b->getTracer()->setTraceLevel(TL_NONE);
  ASSERT_TRUE(b->load(dir.path(""))) << b->getLastMessage();
  ASSERT_NE(b->getChannel(), nullptr);
  Centerline loaded;
  ASSERT_TRUE(b->getCenterline(loaded));
  EXPECT_EQ(centerline_nodes(loaded), centerline_nodes(moved));
  // The run goes on from there.
  EXPECT_EQ(b->launch(5), STE_NO_ERROR) << b->getLastMessage();
  EXPECT_NE(b->getChannel(), nullptr);
}

TEST(SimulatorPersistence, ADirectorySavedWithoutAChannelAfterOneWithLoadsWithoutIt)
{
  // The channel given up after a save with it: the next save into the same folder leaves the
  // centerline of the first where it is, and a load builds no channel from it.
  ScratchDir dir;
  SimulatorPtr a = fluvial_run(5);
  ASSERT_TRUE(a->save(dir.path(""))) << a->getLastMessage();
  ASSERT_TRUE(std::filesystem::exists(dir.path("centerline.txt")));
  const std::string centerline = read_file(dir.path("centerline.txt"));
  ASSERT_TRUE(a->abandonChannel());
  ASSERT_EQ(a->getChannel(), nullptr);
  ASSERT_TRUE(a->save(dir.path(""))) << a->getLastMessage();
  EXPECT_EQ(read_file(dir.path("centerline.txt")), centerline);

  SimulatorPtr b = fluvial_run(5);  // a simulator with a channel of its own
  ASSERT_TRUE(b->load(dir.path(""))) << b->getLastMessage();
  EXPECT_EQ(b->getChannel(), nullptr);
  EXPECT_EQ(b->getAge(), a->getAge());
}

namespace {

// The data rows of a centerline file (after its "~Ascii" line) changed by edit, which takes and
// returns the rows; the header's count follows when set_count.
std::function<std::string(std::string)> edit_rows(
    std::function<void(std::vector<std::string>&)> const& edit, bool set_count = false)
{
  return [edit, set_count](std::string const& text) {
    const std::string mark = "~Ascii\n";
    const std::string::size_type at = text.find(mark) + mark.size();
    std::vector<std::string> rows;
    std::istringstream in(text.substr(at));
    for (std::string row; std::getline(in, row);) rows.push_back(row);
    edit(rows);
    std::string head = text.substr(0, at);
    if (set_count) head = with_line(head, "N_POINTS=", "N_POINTS=" + std::to_string(rows.size()));
    for (std::string const& row : rows) head += row + "\n";
    return head;
  };
}

}  // namespace

// A snapshot's centerline that the load would not take is refused by the check, with its cause,
// before anything changes (regression: cut to 30 lines or holding a point that is no number, it
// passed the check, the load rebuilt the simulator and then stopped on "Cannot load centerline
// from <dir>/centerline.txt", the last message "centerline.txt does not load"). Each refusal
// under the error that replaceCenterlineFromFile gives it, traced on its own line first:
// "Cannot load centerline from " for a file that does not read as a points set, "Cannot replace
// centerline from " for a points set the network refuses (regression: a centerline of two points
// was "Cannot load centerline from <file>: Not enough points in the Centerline!"). The folder is a fluvial run's of 5 iterations
// on the small domain (30 x 20 nodes 10 m apart from (0, 0)): its centerline runs across the
// grid from one margin to the other.
TEST(SimulatorPersistence, ACenterlineTheLoadWouldRefuseIsRefusedBeforeAnythingChanges)
{
  ScratchDir dir;
  std::filesystem::create_directories(dir.path("base"));
  ASSERT_TRUE(fluvial_run(5)->save(dir.path("base")));
  const std::string folder = dir.path("case");
  const std::string unread = "Cannot load centerline from ";
  const std::string refused = "Cannot replace centerline from ";
  struct Case {
    const char* name;
    std::function<std::string(std::string)> edit;
    std::string error;  // the operation's error, before the file name
    std::string cause;
  };
  const Case cases[] = {
      {"cut to 30 lines",
       [](std::string const& text) {
         std::string kept;
         std::istringstream in(text);
         std::string line;
         for (int k = 0; k < 30 && std::getline(in, line); ++k) kept += line + "\n";
         return kept;
       },
       unread, "Input points set file has not enough samples"},
      {"a point that is no number",
       edit_rows([](std::vector<std::string>& rows) { rows[3] = "nan nan 0"; }), unread,
       "Wrong line format for point#3: nan nan 0"},
      {"two points", edit_rows([](std::vector<std::string>& rows) { rows.resize(2); }, true),
       refused, "Not enough points in the Centerline!"},
      {"a point beyond any node",
       edit_rows([](std::vector<std::string>& rows) { rows[3] = "1e300 0 0"; }), refused,
       "Centerline point 3 is out of range!"},
      {"a point of infinite elevation",
       edit_rows([](std::vector<std::string>& rows) { rows[2] = "-300 100 1e999"; }), unread,
       "Wrong line format for point#2: -300 100 1e999"},
      {"a start inside the domain",
       edit_rows([](std::vector<std::string>& rows) { rows[0] = "100 100 0"; }), refused,
       "Centerline beginning is inside the domain!"},
      {"an end inside the domain",
       edit_rows([](std::vector<std::string>& rows) { rows.back() = "100 100 0"; }), refused,
       "Centerline ending is inside the domain!"},
  };

  auto b = small_simulation();
  ASSERT_TRUE(keep_well(*b, "other", 55, 105));
  b->_network->iteration(42);
  const std::string before = simulator_state(*b, dir);
  for (Case const& c : cases) {
    std::filesystem::remove_all(folder);
    std::filesystem::copy(dir.path("base"), folder);
    edit_file(folder + "/centerline.txt", c.edit);
    const std::string error = c.error + folder + "/centerline.txt: " + c.cause;
    const std::string message = "Cannot load simulation from folder " + folder + ": " + error;
    TraceCapture capture(*b->getTracer());
    EXPECT_FALSE(b->load(folder)) << c.name;
    EXPECT_EQ(b->getLastMessage(), message) << c.name;
    // The operation's own error on its line, as a load that reached the file traced it, then the
    // load's refusal.
    EXPECT_EQ(capture.text(), traced_line(TL_ERROR, error) + traced_line(TL_ERROR, message))
        << c.name;
    EXPECT_EQ(b->getAge(), 42u) << c.name;
    EXPECT_EQ(well_names(*b), std::vector<std::string>{"other"}) << c.name;
    EXPECT_TRUE(simulator_state(*b, dir) == before) << c.name << ": the simulator changed";
  }
}

// A file dyparams.txt lists among the set's optional files and that is gone is missing as a file
// the save did not write is, with a warning that names it (regression: the whole snapshot was
// refused, "centerline.txt is missing (listed by dyparams.txt's OPTIONAL_FILES)", while the same
// set without the line loaded without a channel). The same folder without the line loads to the
// same state, without the warning.
TEST(SimulatorPersistence, AListedOptionalFileThatIsGoneLoadsAsAMissingOne)
{
  ScratchDir dir;
  for (char const* d : {"channel", "maps"}) std::filesystem::create_directories(dir.path(d));
  ASSERT_TRUE(fluvial_run(5)->save(dir.path("channel")));
  ASSERT_TRUE(saved_simulation()->save(dir.path("maps")));
  struct Case {
    const char* name;
    const char* base;
    const char* gone;
    const char* listed;  // the OPTIONAL_FILES line
    const char* without;
    bool channel, tecto, zul;  // what the load holds
  };
  const Case cases[] = {
      {"the centerline", "channel", "centerline.txt", "OPTIONAL_FILES=centerline.txt",
       "a channel", false, false, false},
      {"the tectonic map", "maps", "tecto.txt", "OPTIONAL_FILES=tecto.txt,zul.txt",
       "a tectonic map", false, false, true},
      {"the upper limit", "maps", "zul.txt", "OPTIONAL_FILES=tecto.txt,zul.txt",
       "an upper limit", false, true, false},
  };
  for (Case const& c : cases) {
    std::string states[2];
    for (bool listed : {true, false}) {
      const std::string folder = dir.path(listed ? "listed" : "unlisted");
      std::filesystem::remove_all(folder);
      std::filesystem::copy(dir.path(c.base), folder);
      std::filesystem::remove(folder + "/" + c.gone);
      if (listed) edit_file(folder + "/dyparams.txt", add_line(c.listed));
      auto b = small_simulation();
      TraceCapture capture(*b->getTracer());
      ASSERT_TRUE(b->load(folder)) << c.name << ": " << b->getLastMessage();
      const std::string warning =
          listed ? traced_line(TL_WARNING, "Snapshot " + folder + ": " + c.gone +
                                               " is missing (listed by dyparams.txt's "
                                               "OPTIONAL_FILES): loaded without " +
                                               c.without)
                 : "";
      EXPECT_EQ(capture.text(), warning) << c.name;
      EXPECT_EQ(b->getChannel() != nullptr, c.channel) << c.name;
      EXPECT_EQ(b->_tecto_map_loaded, c.tecto) << c.name;
      EXPECT_EQ(b->_domain->has_zul(), c.zul) << c.name;
      states[listed ? 0 : 1] = simulator_state(*b, dir);
    }
    EXPECT_TRUE(states[0] == states[1]) << c.name << ": the two loads differ";
  }
}

// The optional files a save wrote, listed in dyparams.txt when the folder holds another file
// under an optional file's name; a save into a folder of its own writes the bytes it always
// wrote. Read back: a load takes what the list names
// (ASaveRemovesNothingAndALoadTakesOnlyItsFiles).
TEST(SimulatorPersistence, TheKeyFileListsTheOptionalFilesOfTheSaveWhereOthersLie)
{
  ScratchDir dir;
  struct Case {
    const char* name;
    std::vector<const char*> there;  // optional names the folder holds before the save
    std::function<bool(std::string const&)> save;
    std::vector<std::string> lines;  // the OPTIONAL_FILES line, when there is one
  };
  const auto none = [](std::string const& f) { return small_simulation()->save(f); };
  const auto maps = [](std::string const& f) { return saved_simulation()->save(f); };
  const auto channel = [](std::string const& f) { return fluvial_run(5)->save(f); };
  const Case cases[] = {
      {"nothing, a folder of its own", {}, none, {}},
      {"maps, a folder of its own", {}, maps, {}},
      {"a channel, a folder of its own", {}, channel, {}},
      {"nothing, the user's upper limit there", {"zul.txt"}, none, {"OPTIONAL_FILES="}},
      {"maps, a centerline there", {"centerline.txt"}, maps,
       {"OPTIONAL_FILES=tecto.txt,zul.txt"}},
      {"a channel, a tectonic map there", {"tecto.txt"}, channel,
       {"OPTIONAL_FILES=centerline.txt"}},
      // Each optional file written again: nothing else lies under their names.
      {"maps over maps", {"tecto.txt", "zul.txt"}, maps, {}},
  };
  for (Case const& c : cases) {
    const std::string folder = dir.path(c.name);
    std::filesystem::create_directories(folder);
    for (const char* name : c.there) write_text(folder + "/" + name, "earlier\n");
    ASSERT_TRUE(c.save(folder)) << c.name;
    const std::string text = read_file(folder + "/dyparams.txt");
    EXPECT_EQ(key_lines(text, "OPTIONAL_FILES"), c.lines) << c.name;
    // The last line: the state's own lines come first, as saveDynamicParams writes them.
    if (!c.lines.empty()) {
      EXPECT_EQ(text.substr(text.rfind('\n', text.size() - 2) + 1), c.lines[0] + "\n") << c.name;
    }
  }
}

// --- Snapshot text files that cannot be read through ----------------------------------------------

TEST(SimulatorPersistence, TextFilesThatCannotBeReadThroughAreRefusedByName)
{
  // Lines are capped at 65536 characters; what is not a regular file is refused before it is
  // opened (a FIFO would block). The parameter file, the dynamic parameters and the wells list
  // say which file and why; the dynamic state stays as it was. Each case runs in a child bounded
  // in time and memory; its answer is the result, the last error traced and whether the dynamic
  // state is unchanged.
  ScratchDir dir;
  auto a = small_simulation();
  stir(*a);
  ASSERT_TRUE(keep_well(*a, "A", 55, 55));
  ASSERT_TRUE(a->saveWells(dir.path("")));
  const std::string folder = dir.path("");
  const std::string dynamic = dynamic_text(*a, dir, "a.txt");
  const std::string params = dir.path("params.txt");
  ASSERT_TRUE(a->saveParams(params));
  const std::string params_text = read_file(params);
  const std::string over = comment_line(65537);
  const auto lines = [](std::string const& text) {
    return std::count(text.begin(), text.end(), '\n');
  };
  auto cause = [](long line) {
    return ": line " + std::to_string(line) + " longer than 65536 characters";
  };
  enum class File { PARAMS, DYNAMIC, WELLS };
  struct Case {
    std::string name;
    File file;
    std::string path;     // the file read (wells: the list), written with text when not empty
    std::string text;
    std::string message;  // the last error traced; empty: read
  };
  const std::string dynamic_file = dir.path("d.txt");
  const std::string list = folder + "/wells.txt";
  std::vector<Case> cases = {
      {"parameters with a comment at the cap", File::PARAMS, params,
       params_text + comment_line(65536), ""},
      {"parameters with a comment over the cap", File::PARAMS, params, params_text + over,
       "Cannot read parameter file " + params + cause(lines(params_text) + 1)},
      {"dynamic parameters with a comment at the cap", File::DYNAMIC, dynamic_file,
       comment_line(65536) + dynamic, ""},
      // Line 1 holds AGE; every later key is searched past the long line.
      {"dynamic parameters with a comment over the cap", File::DYNAMIC, dynamic_file,
       dynamic.substr(0, dynamic.find('\n') + 1) + over + dynamic.substr(dynamic.find('\n') + 1),
       "Cannot read dynamic parameters file " + dynamic_file + cause(2)},
      {"dynamic parameters of one megabyte line", File::DYNAMIC, dynamic_file,
       std::string(1 << 20, 'A'), "Cannot read dynamic parameters file " + dynamic_file +
                                      cause(1)},
      {"wells list with a comment at the cap", File::WELLS, list,
       "NB_WELLS=1\n" + comment_line(65536) + "WELL_1=A\n", ""},
      {"wells list with a comment over the cap", File::WELLS, list,
       "NB_WELLS=1\n" + over + "WELL_1=A\n", "Cannot load wells: " + list + cause(2)},
      {"wells list with a comment over the cap before the count", File::WELLS, list,
       over + "NB_WELLS=1\nWELL_1=A\n",
       "Cannot load wells: " + list + " holds no valid NB_WELLS" + cause(1)},
  };
  const HostilePaths hostile = hostile_paths(dir);
  for (auto const& [name, path] : hostile_rows(hostile)) {
    cases.push_back({name + " as parameters", File::PARAMS, path, "",
                     "Cannot read parameter file " + path + ": not a regular file"});
    cases.push_back({name + " as dynamic parameters", File::DYNAMIC, path, "",
                     "Cannot read dynamic parameters file " + path + ": not a regular file"});
  }
  for (Case const& c : cases) {
    if (c.file == File::WELLS) std::filesystem::remove(list);
    if (!c.text.empty()) write_text(c.path, c.text);
    const std::string outcome = run_bounded([&] {
      auto b = small_simulation();
      TraceCapture capture(*b->getTracer());
      const std::string before = dynamic_text(*b, dir, "before.txt");
      bool read = false;
      switch (c.file) {
      case File::PARAMS:
        read = b->loadParams(c.path);
        break;
      case File::DYNAMIC:
        read = b->loadDynamicParams(c.path);
        break;
      case File::WELLS:
        read = b->loadWells(folder);
        break;
      }
      std::string last_error;
      for (std::size_t k = 0; k < capture.lines().size(); ++k)
        if (capture.levels()[k] == TL_ERROR) last_error = capture.lines()[k];
      const bool unchanged = dynamic_text(*b, dir, "after.txt") == before;
      return std::string(read ? "read" : "refused") + "|" + last_error + "|" +
             (read || unchanged ? "" : "changed");
    });
    EXPECT_EQ(outcome, c.message.empty()
                           ? "read||"
                           : "refused|" + traced_line(TL_ERROR, c.message) + "|")
        << c.name;
  }
  // A FIFO as the wells list is refused by name too.
  std::filesystem::remove(list);
  ASSERT_EQ(::mkfifo(list.c_str(), 0600), 0);
  EXPECT_EQ(run_bounded([&] {
              auto b = small_simulation();
              TraceCapture capture(*b->getTracer());
              const bool read = b->loadWells(folder);
              return std::string(read ? "read" : "refused") + "|" + capture.text();
            }),
            "refused|" + traced_line(TL_ERROR, "Cannot load wells: " + list +
                                                   ": not a regular file"));
}

TEST(SimulatorPersistence, ADirectoryWhoseDynamicParametersAreAFifoIsRefusedWithoutBlocking)
{
  // Regression: the presence test of dyparams.txt opened it, and opening a FIFO for reading
  // blocks until a writer comes: the load never returned.
  ScratchDir dir;
  auto a = saved_simulation();
  ASSERT_TRUE(a->save(dir.path("")));
  const std::string dynamic = dir.path("") + "/dyparams.txt";
  std::filesystem::remove(dynamic);
  ASSERT_EQ(::mkfifo(dynamic.c_str(), 0600), 0);
  EXPECT_EQ(run_bounded([&] {
              auto b = small_simulation();
              const bool loaded = b->load(dir.path(""));
              return std::string(loaded ? "loaded" : "refused") + "|" + b->getLastMessage();
            }),
            // (the snapshot's consistency check, before anything changes, meets it first)
            "refused|Cannot load simulation from folder " + dir.path("") +
                ": dyparams.txt cannot be read: not a regular file");
}

TEST(SimulatorPersistence, BinaryFilesThatAreNoRegularFileAreRefusedWithoutBlocking)
{
  // A FIFO given as the simulation block or a well's binary file blocked the opening for ever;
  // what is not a regular file is now refused by name, never opened. Each case runs in a child
  // bounded in time and memory.
  ScratchDir dir;
  for (auto const& [name, path] : hostile_rows(hostile_paths(dir))) {
    const std::string outcome = run_bounded([path = path] {
      auto b = small_simulation();
      TraceCapture capture(*b->getTracer());
      const bool block = b->loadDomain(path);
      const bool well = b->loadWell(path);
      return std::string(block || well ? "read" : "refused") + "|" + capture.text();
    });
    EXPECT_EQ(outcome,
              "refused|" +
                  traced_line(TL_ERROR,
                              "Cannot load simulation block from file " + path +
                                  ": not a regular file") +
                  traced_line(TL_ERROR,
                              "Cannot open well from binary file " + path + ": not a regular file"))
        << name;
  }
}

// --- Files that are no regular file inside a snapshot ----------------------------------------------

TEST(SimulatorPersistence, ASnapshotFileThatIsNoRegularFileIsRefusedWithoutBlocking)
{
  // Regression: the snapshot check opened simu.dat and each well's file without the regular-file
  // test of the readers, so that a FIFO in their place blocked the load for ever; a FIFO
  // wells.txt was reported as missing. Each file of the directory replaced in turn by a FIFO, a
  // directory and a link to /dev/zero is refused by name before anything changes. Each case runs
  // in a child bounded in time and memory; its answer is the result, the last message and
  // whether the simulator kept its age and its own well.
  ScratchDir dir;
  std::filesystem::create_directories(dir.path("base"));
  ASSERT_TRUE(saved_simulation()->save(dir.path("base")));
  struct Case {
    char const* file;
    std::string problem;  // after "Cannot load simulation from folder <folder>: "
  };
  const Case cases[] = {
      {"simu.dat", "simu.dat cannot be read: not a regular file"},
      {"W1.dat", "wells.txt: WELL_1=W1: W1.dat cannot be read: not a regular file"},
      {"wells.txt", "wells.txt cannot be read: not a regular file"},
      {"params.txt", "params.txt does not read as a parameter file: not a regular file"},
      {"dyparams.txt", "dyparams.txt cannot be read: not a regular file"},
  };
  enum class Kind { FIFO, FOLDER, DEVICE };
  const std::pair<char const*, Kind> kinds[] = {
      {"FIFO", Kind::FIFO}, {"directory", Kind::FOLDER}, {"link to /dev/zero", Kind::DEVICE}};
  for (Case const& c : cases) {
    for (auto const& [kind_name, kind] : kinds) {
      const std::string name = std::string(c.file) + " as a " + kind_name;
      const std::string folder = dir.path("case");
      std::filesystem::remove_all(folder);
      std::filesystem::copy(dir.path("base"), folder);
      const std::string path = folder + "/" + c.file;
      std::filesystem::remove(path);
      if (kind == Kind::FIFO) {
        ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0) << name;
      } else if (kind == Kind::FOLDER) {
        std::filesystem::create_directory(path);
      } else {
        if (!std::filesystem::exists("/dev/zero")) continue;
        std::filesystem::create_symlink("/dev/zero", path);
      }
      const std::string outcome = run_bounded([&] {
        auto b = small_simulation();
        b->_network->iteration(42);
        if (!keep_well(*b, "other", 55, 105)) return std::string("no well");
        const bool loaded = b->load(folder);
        const bool kept = b->getAge() == 42u && well_names(*b) == std::vector<std::string>{"other"};
        return std::string(loaded ? "loaded" : "refused") + "|" + b->getLastMessage() + "|" +
               (kept ? "kept" : "changed");
      });
      EXPECT_EQ(outcome, "refused|Cannot load simulation from folder " + folder + ": " +
                             c.problem + "|kept")
          << name;
    }
  }
}

// --- Inputs that once broke the system --------------------------------------------------------------

TEST(SimulatorPersistence, TheSnapshotOfHugeErodibilitiesIsRefused)
{
  // Regression: a simulation directory of 20 × 20 nodes at age 30 (an input of the snapshot fuzz
  // target, in its container form) whose simu.dat holds erodibilities such as 1.29e279 and
  // 1.33e151 passed the check; a few iterations later the course search converted -8.56e156 to
  // an int. The load now refuses it, naming simu.dat, the pillar and the value, before anything
  // changes.
  const std::filesystem::path input =
      std::filesystem::path(TARVO_REGRESS_DATA_DIR) / "fuzz_snapshot-float-to-int.bin";
  if (!std::filesystem::exists(input)) GTEST_SKIP() << input << " is absent";
  ScratchDir dir;
  for (auto const& [name, bytes] : snapshot_container::split(read_file(input.string())))
    write_text(dir.path(name), bytes);
  const std::string folder = dir.path("");
  // Records 0 to 12 hold sound values; pillar (13, 0) holds the first beyond them.
  const std::string message = "Cannot load simulation from folder " + folder +
                              ": simu.dat: erodibility 1.28972e+279 of slice 0 of pillar (13, "
                              "0) outside [0, 2e-07]";
  EXPECT_EQ(run_bounded([&] {
              auto b = small_simulation();
              b->_network->iteration(42);
              const bool loaded = b->load(folder);
              return std::string(loaded ? "loaded" : "refused") + "|" + b->getLastMessage() +
                     "|" + std::to_string(b->getAge());
            }),
            "refused|" + message + "|42");
}

// The wells a snapshot's list names (listed_wells), which a batch lists at load as the files its
// restore reads and its saves write: read from wells.txt alone, in one walk, bounded by the
// count, the lines there and the wells a simulation takes. Hand-written lists; the round trip is
// in WellsAreListedInByteOrderAndReadBack.
TEST(SimulatorPersistence, TheWellsAListNamesAreReadFromTheListAlone)
{
  std::string hundred_and_fifty = "NB_WELLS=150\n";
  std::vector<std::string> first_hundred;
  for (int i = 1; i <= 150; ++i) {
    hundred_and_fifty += "WELL_" + std::to_string(i) + "=w" + std::to_string(i) + "\n";
    if (i <= 100) first_hundred.push_back("w" + std::to_string(i));
  }
  struct Case {
    const char* name;
    const char* list;  // null: no wells.txt
    std::vector<std::string> wells;
  };
  const std::vector<Case> cases = {
      {"two wells", "NB_WELLS=2\nWELL_1=w1\nWELL_2=w2\n", {"w1", "w2"}},
      {"the count first", "NB_WELLS=1\nWELL_1=w1\nWELL_2=w2\n", {"w1"}},
      {"a count beyond the lines", "NB_WELLS=1599156820\nWELL_1=w1\n", {"w1"}},
      {"an entry missing", "NB_WELLS=3\nWELL_1=w1\nWELL_3=w3\n", {"w1"}},
      {"a name with a blank", "NB_WELLS=1\nWELL_1=My well\n", {"My well"}},
      {"a name out of the folder", "NB_WELLS=2\nWELL_1=../x\nWELL_2=w2\n", {"w2"}},
      {"more than a simulation takes", hundred_and_fifty.c_str(), first_hundred},
      {"no count", "WELL_1=w1\n", {}},
      {"a negative count", "NB_WELLS=-1\nWELL_1=w1\n", {}},
      {"a count that is no whole number", "NB_WELLS=1e3\nWELL_1=w1\n", {}},
      {"no list", nullptr, {}},
  };
  for (Case const& c : cases) {
    ScratchDir dir;
    if (c.list != nullptr) write_text(dir, "wells.txt", c.list);
    EXPECT_EQ(Simulator::listed_wells(dir.path("")), c.wells) << c.name;
  }
  // A FIFO in the list's place is refused unopened: no wait for a writer (bounded).
  ScratchDir dir;
  ASSERT_EQ(::mkfifo(dir.path("wells.txt").c_str(), 0600), 0);
  EXPECT_EQ(run_bounded([&dir] {
              return std::to_string(Simulator::listed_wells(dir.path("")).size()) + " wells";
            }),
            "0 wells");
}

// The aggradation type a restore sets (restored_aggradation_type), which a batch reads at load
// to know whether the restored simulation may make a channel: params.txt read as loadParams
// reads it, the keys it does not hold at the defaults of the batch's system (AG_TYPE overbank,
// 2, in both), any int taken as it is; false, the type untouched (-5 here), when the file does
// not read, and why, in the words of the restore's own check; whether the file states the type
// (an AG_TYPE line). The first row is the file a draping simulation's save writes; the others
// hold the grid a save writes (DOMAIN_NX and DOMAIN_NY, 20 x 20 nodes of the default lags) unless
// the row is about it. A file that reads and that the restore refuses all the same gives its type
// and the refusal (regression: an empty params.txt read as one of the default type, overbank,
// with no word of the restore's "params.txt: DOMAIN_NX missing"): a key line missing, a grid of
// 0 nodes, margins of trunc(1e9 x 30 / 10) = 3e9 cells, (20 + 6e9)^2 = 3.6e19 nodes, beyond
// 2147483647; lags of 1e30 m, the domain 19 x 1e30 = 1.9e31 m along the flow (CHNL_FLW_DIR 90
// on DOMAIN_GRID_DIR 0: the flow along X), margins trunc(12 x 30 / 1e30) = 0 and trunc(12 x 30 /
// 10) = 36 cells, beyond the 1e6 m a channel may be; also under a draping type, which the
// channel's limit does not concern.
TEST(SimulatorPersistence, TheAggradationTypeARestoreSetsIsReadFromItsParameters)
{
  Parameters draping(nullptr);
  ASSERT_TRUE(draping.setParamInt(KEY_AG_TYPE, AGG_DR));
  struct Case {
    const char* name;
    const char* params;  // null: the draping set as a save writes it; "": no params.txt
    bool turbidite;
    bool read;
    int type;
    std::string problem = std::string();  // why the restore refuses it
    bool stated = true;                   // an AG_TYPE line (or a file that does not read)
  };
  const std::string unread = "params.txt does not read as a parameter file";
  const std::string grid_of_10 = "DOMAIN_DX=10\nDOMAIN_DY=10\nCHNL_WIDTH=30\nCHNL_MARGIN=12\n";
  const std::string margins = "DOMAIN_NX=20\nDOMAIN_NY=20\n" + grid_of_10 + "CHNL_MARGIN=1e9\n";
  const std::string long_lags =
      "DOMAIN_NX=20\nDOMAIN_NY=20\n" + grid_of_10 + "DOMAIN_DX=1e30\nCHNL_FLW_DIR=90\n";
  const std::string long_lags_draping = long_lags + "AG_TYPE=1\n";
  const std::string across =
      "params.txt: DOMAIN_DX 1e+30 m and DOMAIN_DY 10 m on 20 x 20 nodes, with margins of 0 x 36 "
      "cells: the domain measures 1.9e+31 m along the flow (CHNL_FLW_DIR 90), and a channel "
      "across it would be longer than the 1e+06 m a channel of CHNL_WIDTH 30 m may be; reduce "
      "DOMAIN_DX, DOMAIN_DY or the node counts";
  const Case cases[] = {
      {"a draping save", nullptr, false, true, AGG_DR},
      {"incision", "DOMAIN_NX=20\nDOMAIN_NY=20\nAG_TYPE=4\n", false, true, AGG_ER},
      {"no AG_TYPE: the fluvial default", "DOMAIN_NX=20\nDOMAIN_NY=20\n", false, true, AGG_OB,
       "", false},
      {"no AG_TYPE: the turbidite default", "DOMAIN_NX=20\nDOMAIN_NY=20\n", true, true, AGG_OB,
       "", false},
      {"a type beyond the five", "DOMAIN_NX=20\nDOMAIN_NY=20\nAG_TYPE=7\n", false, true, 7},
      // 1.9 truncates to 1, as every int key of a parameter file does.
      {"a real", "DOMAIN_NX=20\nDOMAIN_NY=20\nAG_TYPE=1.9\n", false, true, AGG_DR},
      {"the last line wins", "DOMAIN_NX=20\nDOMAIN_NY=20\nAG_TYPE=1\nAG_TYPE=2\n", false, true,
       AGG_OB},
      {"no number", "AG_TYPE=one\n", false, false, -5, unread},
      {"an unknown key", "AG_TYPE=1\nNO_SUCH_KEY=1\n", false, false, -5, unread},
      {"beyond an int", "AG_TYPE=1e10\n", false, false, -5, unread},
      {"no params.txt", "", false, false, -5, "params.txt is missing"},
      {"no grid line", "SIM_SEED=1\n", false, true, AGG_OB, "params.txt: DOMAIN_NX missing",
       false},
      {"no DOMAIN_NY", "DOMAIN_NX=20\nAG_TYPE=2\n", false, true, AGG_OB,
       "params.txt: DOMAIN_NY missing"},
      {"a draping file without a grid", "AG_TYPE=1\n", false, true, AGG_DR,
       "params.txt: DOMAIN_NX missing"},
      {"a grid of 0 nodes", "DOMAIN_NX=0\nDOMAIN_NY=20\nDOMAIN_DX=10\nDOMAIN_DY=10\n", false,
       true, AGG_OB,
       "params.txt: DOMAIN_NX=0 x DOMAIN_NY=20 with lags DOMAIN_DX=10 x DOMAIN_DY=10 makes no "
       "grid (1 to 25000000 nodes, lags above 0)",
       false},
      {"margins beyond a grid's index", margins.c_str(), false, true, AGG_OB,
       "params.txt: CHNL_MARGIN 1e+09 with CHNL_WIDTH 30 m on lags DOMAIN_DX 10 m and DOMAIN_DY "
       "10 m: margins of 3e+09 x 3e+09 cells around 20 x 20 nodes make a grid of 3.6e+19 nodes, "
       "more than the 2147483647 a grid can index; reduce CHNL_MARGIN or CHNL_WIDTH, or enlarge "
       "DOMAIN_DX and DOMAIN_DY",
       false},
      {"a channel longer than a channel may be", long_lags.c_str(), false, true, AGG_OB, across,
       false},
      {"lags of 1e30 m under draping", long_lags_draping.c_str(), false, true, AGG_DR},
  };
  for (Case const& c : cases) {
    ScratchDir dir;
    if (c.params == nullptr) ASSERT_TRUE(draping.write(dir.path("params.txt"))) << c.name;
    else if (*c.params != 0) write_text(dir, "params.txt", c.params);
    int type = -5;
    EXPECT_EQ(Simulator::restored_aggradation_type(dir.path(""), c.turbidite, type), c.read)
        << c.name;
    EXPECT_EQ(type, c.type) << c.name;
    std::string problem = "an earlier text";
    bool stated = !c.stated;
    type = -5;
    EXPECT_EQ(Simulator::restored_aggradation_type(dir.path(""), c.turbidite, type, &problem,
                                                   &stated),
              c.read)
        << c.name;
    EXPECT_EQ(problem, c.problem) << c.name;
    EXPECT_EQ(stated, c.stated) << c.name;
  }
  // The empty params.txt of the fault: it reads, gives the default and no grid.
  ScratchDir empty;
  write_text(empty, "params.txt", "");
  int overbank = -5;
  std::string refusal;
  bool stated = true;
  EXPECT_TRUE(
      Simulator::restored_aggradation_type(empty.path(""), false, overbank, &refusal, &stated));
  EXPECT_EQ(overbank, AGG_OB);
  EXPECT_EQ(refusal, "params.txt: DOMAIN_NX missing");
  EXPECT_FALSE(stated);
  // A line too long: the reader's fault follows.
  ScratchDir long_line;
  write_text(long_line, "params.txt", "SIM_SEED=1\n" + std::string(70000, 'x') + "\n");
  int kept = -5;
  std::string fault;
  EXPECT_FALSE(Simulator::restored_aggradation_type(long_line.path(""), false, kept, &fault));
  EXPECT_EQ(fault, unread + ": line 2 longer than 65536 characters");
  // A FIFO in the file's place is refused unopened: no wait for a writer (bounded).
  ScratchDir dir;
  ASSERT_EQ(::mkfifo(dir.path("params.txt").c_str(), 0600), 0);
  EXPECT_EQ(run_bounded([&dir] {
              int type = -5;
              std::string problem;
              const bool read =
                  Simulator::restored_aggradation_type(dir.path(""), false, type, &problem);
              return std::string(read ? "read " : "refused ") + std::to_string(type) + ": " +
                     problem;
            }),
            "refused -5: " + unread + ": not a regular file");
}

// Regression: a batch's snapshot save replaced a file the batch reads or writes, which the batch
// could not know at load the save writes (centerline.txt: a channel at the save): a later
// sequence then read the snapshot's centerline as the user's, exit 0. A save told to keep files
// (keep_from_saves) replaces none of them, whether the folder names one by a link, a hard link or
// the file itself: it fails with its own error of that file and the reason, the folder as it
// was. Each row: the file of the folder, made a link (or a hard link) to the kept file, and the
// start of the save's error before "<folder>/<file>: <reason>".
TEST(SimulatorPersistence, ASaveReplacesNoFileItKeeps)
{
  ScratchDir dir;
  const std::string reason = "it is K, a file the batch reads";
  struct Case {
    const char* file;
    bool hard;
    std::string error;
  };
  const Case cases[] = {
      {"params.txt", false, "Cannot save parameters into file "},
      {"W1.dat", true, "Cannot save well W1 into file "},
      {"wells.txt", false, "Cannot save wells into folder "},
      {"simu.dat", true, "Cannot save simulation block into file "},
      {"emap.txt", false, "Cannot save erodibility map into file "},
      {"tecto.txt", true, "Cannot save tectonic map into file "},
      {"zul.txt", false, "Cannot save upper limit into file "},
      {"dyparams.txt", true, "Cannot save dynamic parameters into file "},
  };
  // The folder of a row with its file made a link to the kept file (written first).
  const auto folder_keeping = [&dir](std::string const& file, bool hard) {
    const std::string folder = dir.path(file + ".folder");
    const std::string kept = dir.path(file + ".kept");
    std::filesystem::create_directories(folder);
    write_text(kept, "the user's file\n");
    if (hard)
      std::filesystem::create_hard_link(kept, folder + "/" + file);
    else
      std::filesystem::create_symlink(kept, folder + "/" + file);
    return folder;
  };
  for (Case const& c : cases) {
    const std::string folder = folder_keeping(c.file, c.hard);
    const std::string kept = dir.path(std::string(c.file) + ".kept");
    auto s = saved_simulation();
    s->keep_from_saves({{kept, reason}});
    TraceCapture capture(*s->getTracer());
    EXPECT_FALSE(s->save(folder)) << c.file;
    const std::string target = folder + "/" + c.file;
    const std::string head =
        c.error + (std::string(c.file) == "wells.txt" ? folder + ": " + target : target);
    ASSERT_FALSE(capture.lines().empty()) << c.file;
    EXPECT_EQ(capture.lines().front(), traced_line(TL_ERROR, head + ": " + reason)) << c.file;
    EXPECT_EQ(read_file(kept), "the user's file\n") << c.file;
    EXPECT_EQ(entry_names(folder), std::vector<std::string>{c.file}) << c.file;
  }
  // The centerline, written only with a channel.
  SimulatorPtr a = fluvial_run(5);
  ASSERT_NE(a->getChannel(), nullptr);
  auto& kernel = dynamic_cast<Simulator&>(*a);
  const std::string folder = folder_keeping("centerline.txt", false);
  const std::string kept = dir.path("centerline.txt.kept");
  kernel.keep_from_saves({{kept, reason}});
  TraceCapture capture(*a->getTracer());
  a->getTracer()->setTraceLevel(TL_ERROR);
  EXPECT_FALSE(a->save(folder));
  EXPECT_EQ(capture.text(), traced_line(TL_ERROR, "Cannot save centerline into file " + folder +
                                                      "/centerline.txt: " + reason));
  EXPECT_EQ(read_file(kept), "the user's file\n");
  EXPECT_EQ(entry_names(folder), std::vector<std::string>{"centerline.txt"});
  // Kept no longer (the end of the batch's run): the save goes through the link.
  kernel.keep_from_saves({});
  EXPECT_TRUE(a->save(folder));
  Centerline written;
  EXPECT_TRUE(written.read(kept)) << written.last_error();
}
