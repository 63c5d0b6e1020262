#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "Fixtures.hpp"
#include "QvConstants.hpp"
#include "TraceMessage.hpp"
#include "Tracer.hpp"

namespace {

// Everything a recording trace function received, in order.
std::vector<std::pair<std::string, TraceLevel>> g_received;
std::vector<std::string> g_other;
std::vector<int> g_steps;

void record(char const* text, TraceLevel level) { g_received.emplace_back(text, level); }
void record_other(char const* text, TraceLevel) { g_other.emplace_back(text); }
bool stop_at_three(int step)
{
  g_steps.push_back(step);
  return step != 3;
}

}  // namespace

// A tracer whose own trace function records; the record starts empty.
class TracerTest : public ::testing::Test {
protected:
  void SetUp() override
  {
    g_received.clear();
    g_other.clear();
    g_steps.clear();
    tracer.setTraceFunction(record);
  }
  std::vector<std::string> texts() const
  {
    std::vector<std::string> result;
    for (const auto& r : g_received) result.push_back(r.first);
    return result;
  }
  Tracer tracer;
};

namespace {

// Restores the process-wide default trace function when a test replaced it.
class DefaultTraceFunction {
public:
  DefaultTraceFunction() : _saved(iTracer::_def_trace_func) {}
  ~DefaultTraceFunction() { iTracer::_def_trace_func = _saved; }

private:
  TraceFunc _saved;
};

const std::string kGeneralHeader =
    "Time;Abstract_Time;Obsv_Min_topo;Obsv_Nb_cutoff;Obsv_Nb_chutecutoff;Obsv_Nb_av;"
    "Obsv_Sinuo_Allen;Obsv_Tortuo;Obsv_sb_ext;Obsv_sb_ext_on_wl;Obsv_sb_ext_on_obsv_wl;Obsv_isbx;"
    "Obsv_Min_max_depth;Obsv_Max_max_depth;Obsv_PB_prop;Pred_PB_prop;Obsv_Sand_prop;"
    "Pred_Sand_prop;Obsv_Aggrad_rate;Pred_Aggrad_rate;Obsv_Sinuo;Pred_Sinuo;Obsv_Kob;Pred_Kob;"
    "Obsv_Kmig;Pred_Kmig;Obsv_Kvp;Pred_Kvp;Obsv_Max_depth;Pred_Max_depth;Obsv_Wavelength;"
    "Pred_Wavelength;Obsv_Velocity;Pred_Velocity;Obsv_Mean_vp;Pred_Mean_vp;Obsv_Mig_rate;"
    "Pred_Mig_rate1;Pred_Mig_rate2";
const std::string kProps =
    "Obsv_CL_prop;Obsv_SP_prop;Obsv_CSI_prop;Obsv_CCH_prop;Obsv_CSII_prop;Obsv_LV_prop;"
    "Obsv_OB_prop;Obsv_MP_prop;Obsv_CF_prop;Obsv_WL_prop;Obsv_DR_prop;Obsv_PL_prop;";
const std::string kCenterlineHeader =
    "Iteration;Dist_previous;Curv_abscissa;Cart_abscissa;Cart_ordinate;Elevation;Curvature;"
    "Vel_perturb;Velocity;Mean_depth;True_elevation";
const std::string kGrainsizeHeader =
    "Side;Flow_Max_Thickness;Flow_Eff_Thickness;Flow_Velocity;Elevation;Grainsize";

std::vector<std::string> split(std::string const& text, char sep)
{
  std::vector<std::string> parts(1);
  for (char c : text) {
    if (c == sep) parts.emplace_back();
    else parts.back() += c;
  }
  return parts;
}

// The three statistics files switched on, at stats.csv, cl.csv and gr.csv in dir.
void use_three_files(Tracer& tracer, ScratchDir const& dir)
{
  tracer.setGenerateStatsIteration(true);
  tracer.setGenerateCenterlineStats(true);
  tracer.setGenerateGrainsizeStats(true);
  tracer.setStatsFile(dir.path("stats.csv"));
  tracer.setCenterlineStatsFile(dir.path("cl.csv"));
  tracer.setGrainsizeStatsFile(dir.path("gr.csv"));
}

}  // namespace

TEST_F(TracerTest, NewTracerDefaults)
{
  const Tracer fresh;
  EXPECT_EQ(fresh.getTraceLevel(), TL_INFO);
  EXPECT_EQ(fresh.statsInterval(), 50u);
  EXPECT_EQ(fresh.getProgressFunction(), nullptr);
  EXPECT_FALSE(fresh.traceAvuls() || fresh.traceConstruct() || fresh.traceAggrad() ||
               fresh.traceMigrat() || fresh.traceCond() || fresh.traceMgmt() ||
               fresh.traceSteepest());
  EXPECT_FALSE(fresh.generateStatsIt() || fresh.generateStatsAv() || fresh.generateStatsProps() ||
               fresh.generateStats() || fresh.generateCenterlineStats() ||
               fresh.generateGrainsizeStats());
}

TEST_F(TracerTest, LevelFiltering)
{
  tracer.setVerbose(false);
  EXPECT_EQ(tracer.getTraceLevel(), TL_WARNING);
  tracer.setVerbose(true);
  EXPECT_EQ(tracer.getTraceLevel(), TL_INFO);

  struct Case {
    TraceLevel level;
    TraceLevel asked;
    bool admitted;
  };
  const Case cases[] = {
      {TL_INFO, TL_FATAL, true},    {TL_INFO, TL_INFO, true},    {TL_INFO, TL_DEBUG, false},
      {TL_NONE, TL_FATAL, false},   {TL_NONE, TL_NONE, true},    {TL_ALL, TL_ALL, true},
      {TL_WARNING, TL_ERROR, true}, {TL_WARNING, TL_INFO, false},
  };
  for (const Case& c : cases) {
    tracer.setTraceLevel(c.level);
    EXPECT_EQ(tracer.traceLevel(c.asked), c.admitted)
        << "level " << c.level << " asked " << c.asked;
  }

  // Any level is stored unchanged, as a host may pass one.
  tracer.setTraceLevel(static_cast<TraceLevel>(42));
  EXPECT_EQ(static_cast<int>(tracer.getTraceLevel()), 42);
  EXPECT_TRUE(tracer.traceLevel(TL_ALL));
}

TEST_F(TracerTest, CategorySwitches)
{
  using Setter = void (Tracer::*)(bool);
  using Query = bool (Tracer::*)() const;
  struct Case {
    const char* name;
    Setter set;
    Query query;
  };
  const Case cases[] = {
      {"avulsions", &Tracer::setTraceAvuls, &Tracer::traceAvuls},
      {"construction", &Tracer::setTraceConstruct, &Tracer::traceConstruct},
      {"aggradation", &Tracer::setTraceAggrad, &Tracer::traceAggrad},
      {"migration", &Tracer::setTraceMigrat, &Tracer::traceMigrat},
      {"conditioning", &Tracer::setTraceCond, &Tracer::traceCond},
      {"management", &Tracer::setTraceMgmt, &Tracer::traceMgmt},
      {"stats iteration", &Tracer::setGenerateStatsIteration, &Tracer::generateStatsIt},
      {"stats avulsion", &Tracer::setGenerateStatsAvulsion, &Tracer::generateStatsAv},
      {"stats props", &Tracer::setGenerateStatsProps, &Tracer::generateStatsProps},
      {"centerline stats", &Tracer::setGenerateCenterlineStats, &Tracer::generateCenterlineStats},
      {"grainsize stats", &Tracer::setGenerateGrainsizeStats, &Tracer::generateGrainsizeStats},
  };
  for (const Case& c : cases) {
    Tracer t;
    (t.*c.set)(true);
    EXPECT_TRUE((t.*c.query)()) << c.name;
    // Each switch is its own bit: the others stay off.
    int on = 0;
    for (const Case& other : cases) on += (t.*other.query)() ? 1 : 0;
    EXPECT_EQ(on, 1) << c.name;
    (t.*c.set)(false);
    EXPECT_FALSE((t.*c.query)()) << c.name;
  }

  tracer.setTraceConstruct(true);
  EXPECT_TRUE(tracer.traceSteepest());
  tracer.setTraceConstruct(false);
  tracer.setTraceAvuls(true);
  EXPECT_TRUE(tracer.traceSteepest());
  tracer.setTraceAvuls(false);
  EXPECT_FALSE(tracer.traceSteepest());

  tracer.setGenerateStatsAvulsion(true);
  EXPECT_TRUE(tracer.generateStats());
  tracer.setGenerateStatsAvulsion(false);
  tracer.setGenerateStatsIteration(true);
  EXPECT_TRUE(tracer.generateStats());
}

TEST_F(TracerTest, TraceDeliversWhateverTheLevelWithTheIdPrefix)
{
  tracer.setTraceLevel(TL_NONE);
  tracer.trace("plain\n", TL_DEBUG);  // trace itself filters nothing
  tracer.setTracerId(7);
  tracer.trace("with id");
  tracer.setTracerId(0);
  tracer.trace("zero", TL_ERROR);
  tracer.setTracerId(-3);
  tracer.trace("negative", TL_ERROR);
  tracer.setTracerId(QV_UNKNOWN_INT_VALUE);
  tracer.trace("none again", TL_INFO);
  ASSERT_EQ(g_received.size(), 5u);
  EXPECT_EQ(g_received[0], std::make_pair(std::string("plain\n"), TL_DEBUG));
  EXPECT_EQ(g_received[1], std::make_pair(std::string("[7] with id"), TL_ALL));
  EXPECT_EQ(g_received[2].first, "[0] zero");
  EXPECT_EQ(g_received[3].first, "[-3] negative");
  EXPECT_EQ(g_received[4].first, "none again");
}

TEST_F(TracerTest, OwnFunctionElseTheDefaultFunction)
{
  DefaultTraceFunction restore;
  iTracer::_def_trace_func = record_other;
  tracer.trace("own");
  tracer.setTraceFunction(nullptr);
  tracer.trace("default");
  EXPECT_EQ(texts(), std::vector<std::string>{"own"});
  EXPECT_EQ(g_other, std::vector<std::string>{"default"});
}

TEST_F(TracerTest, NullDefaultFunctionDropsMessages)
{
  DefaultTraceFunction restore;
  iTracer::_def_trace_func = nullptr;
  tracer.setTraceFunction(nullptr);
  tracer.setTracerId(3);
  tracer.trace("dropped", TL_ERROR);  // must not crash
  tracer.traceCallIn("f");
  tracer.setStatsInterval(5000);
  EXPECT_EQ(tracer.statsInterval(), 50u);
  EXPECT_TRUE(g_received.empty());
}

TEST_F(TracerTest, DefaultFunctionWritesToStandardOutputUnchanged)
{
  EXPECT_EQ(iTracer::_def_trace_func, &default_trace_function);
  ::testing::internal::CaptureStdout();
  default_trace_function("no newline", TL_ERROR);
  default_trace_function(nullptr, TL_ERROR);
  default_trace_function(" then more\n", TL_NONE);
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "no newline then more\n");
}

TEST_F(TracerTest, TracedCallsAtTraceLevelAll)
{
  tracer.setTraceLevel(TL_NONE);  // traced calls go out whatever the level
  tracer.traceCallIn("a");
  tracer.traceCallIn("b");
  tracer.traceCallOut("b");
  tracer.traceCallOut("a");
  tracer.traceCallOut("extra");  // one out too many: depth -1, no indentation
  tracer.traceCallIn("c");       // depth back to 0
  const std::vector<std::string> expected = {" => a\n", "   => b\n", "   ## b\n", " ## a\n",
                                             " ## extra\n", " => c\n"};
  EXPECT_EQ(texts(), expected);
  for (const auto& r : g_received) EXPECT_EQ(r.second, TL_ALL) << r.first;
}

TEST_F(TracerTest, StatsIntervalAbove1000IsRefused)
{
  tracer.setTraceLevel(TL_ERROR);
  tracer.setStatsInterval(1000);
  EXPECT_EQ(tracer.statsInterval(), 1000u);
  tracer.setStatsInterval(0);
  EXPECT_EQ(tracer.statsInterval(), 0u);
  EXPECT_TRUE(g_received.empty());
  tracer.setStatsInterval(1001);
  EXPECT_EQ(tracer.statsInterval(), 50u);
  ASSERT_EQ(g_received.size(), 1u);
  EXPECT_EQ(g_received[0].first, "##  ERROR  ## : Stats interval > 1000 -> Use default\n");
  EXPECT_EQ(g_received[0].second, TL_ERROR);

  // Below the error level the interval is still refused, silently.
  g_received.clear();
  tracer.setStatsInterval(200);
  tracer.setTraceLevel(TL_FATAL);
  tracer.setStatsInterval(4294967295u);
  EXPECT_EQ(tracer.statsInterval(), 50u);
  EXPECT_TRUE(g_received.empty());
}

TEST_F(TracerTest, ProgressAsksTheFunction)
{
  EXPECT_TRUE(tracer.progress(3));  // no function: go on
  tracer.setProgressFunction(stop_at_three);
  EXPECT_EQ(tracer.getProgressFunction(), &stop_at_three);
  EXPECT_TRUE(tracer.progress(-4));
  EXPECT_FALSE(tracer.progress(3));
  EXPECT_EQ(g_steps, (std::vector<int>{-4, 3}));
}

TEST_F(TracerTest, GeneralHeaderColumns)
{
  EXPECT_EQ(Tracer::stats_header(false), kGeneralHeader);
  EXPECT_EQ(split(kGeneralHeader, ';').size(), 39u);
  const std::vector<std::string> with_props = split(Tracer::stats_header(true), ';');
  ASSERT_EQ(with_props.size(), 51u);
  EXPECT_EQ(with_props[13], "Obsv_Max_max_depth");
  EXPECT_EQ(with_props[14], "Obsv_CL_prop");  // the 15th column
  EXPECT_EQ(with_props[25], "Obsv_PL_prop");
  EXPECT_EQ(with_props[26], "Obsv_PB_prop");
  const std::string before = "Obsv_Max_max_depth;";
  std::string expected = kGeneralHeader;
  expected.insert(expected.find(before) + before.size(), kProps);
  EXPECT_EQ(Tracer::stats_header(true), expected);
}

TEST_F(TracerTest, ResetWritesTheThreeFilesWithTheirHeaders)
{
  ScratchDir dir;
  use_three_files(tracer, dir);
  ASSERT_TRUE(tracer.resetStatsFiles());
  EXPECT_EQ(read_file(dir.path("stats.csv")), kGeneralHeader + "\n");
  EXPECT_EQ(read_file(dir.path("cl.csv")), kCenterlineHeader + "\n");
  EXPECT_EQ(read_file(dir.path("gr.csv")), kGrainsizeHeader + "\n");

  tracer.dumpStats("1;2");
  tracer.dumpCenterlineStats("3;4");
  tracer.dumpGrainsizeStats("5;6");
  // Rows are flushed at once: the files are complete while still open.
  EXPECT_EQ(read_file(dir.path("stats.csv")), kGeneralHeader + "\n1;2\n");
  EXPECT_EQ(read_file(dir.path("cl.csv")), kCenterlineHeader + "\n3;4\n");
  EXPECT_EQ(read_file(dir.path("gr.csv")), kGrainsizeHeader + "\n5;6\n");

  // A switch turned off stops its rows.
  tracer.setGenerateGrainsizeStats(false);
  tracer.dumpGrainsizeStats("7;8");
  EXPECT_EQ(read_file(dir.path("gr.csv")), kGrainsizeHeader + "\n5;6\n");

  // Closed files take no more rows; a reset truncates them again (props header now).
  tracer.closeStatsFile();
  tracer.closeCenterlineStatsFile();
  tracer.dumpStats("late");
  EXPECT_EQ(read_file(dir.path("stats.csv")), kGeneralHeader + "\n1;2\n");
  tracer.setGenerateStatsProps(true);
  ASSERT_TRUE(tracer.resetStatsFiles());
  EXPECT_EQ(read_file(dir.path("stats.csv")), Tracer::stats_header(true) + "\n");
  EXPECT_EQ(read_file(dir.path("cl.csv")), kCenterlineHeader + "\n");
  EXPECT_EQ(read_file(dir.path("gr.csv")), kGrainsizeHeader + "\n5;6\n");  // switched off
  EXPECT_TRUE(g_received.empty());
}

TEST_F(TracerTest, ResetWithNoSwitchTouchesNothing)
{
  ScratchDir dir;
  tracer.setStatsFile(dir.path("stats.csv"));
  EXPECT_TRUE(tracer.resetStatsFiles());
  EXPECT_FALSE(std::ifstream(dir.path("stats.csv")).good());
  tracer.dumpStats("row");  // nothing, no crash
  tracer.closeStatsFile();
  EXPECT_TRUE(g_received.empty());
}

TEST_F(TracerTest, ResetStopsAtAnUndefinedPath)
{
  ScratchDir dir;
  tracer.setTraceLevel(TL_NONE);  // these messages go out whatever the level
  tracer.setGenerateStatsAvulsion(true);
  tracer.setGenerateCenterlineStats(true);
  tracer.setCenterlineStatsFile(dir.path("cl.csv"));
  EXPECT_FALSE(tracer.resetStatsFiles());
  ASSERT_EQ(g_received.size(), 1u);
  EXPECT_EQ(g_received[0], std::make_pair(std::string("Statistics file not defined!"), TL_ERROR));
  EXPECT_FALSE(std::ifstream(dir.path("cl.csv")).good());  // not touched

  struct Case {
    const char* name;
    void (Tracer::*enable)(bool);
    const char* message;
  };
  const Case cases[] = {
      {"centerline", &Tracer::setGenerateCenterlineStats,
       "Centerline statistics file not defined!"},
      {"grainsize", &Tracer::setGenerateGrainsizeStats, "Grainsize statistics file not defined!"},
  };
  for (const Case& c : cases) {
    Tracer t;
    t.setTraceFunction(record);
    (t.*c.enable)(true);
    g_received.clear();
    EXPECT_FALSE(t.resetStatsFiles()) << c.name;
    EXPECT_EQ(texts(), std::vector<std::string>{c.message}) << c.name;
  }
}

TEST_F(TracerTest, ResetReportsAFileThatCannotBeOpened)
{
  ScratchDir dir;
  const std::string bad = dir.path("missing_dir/gr.csv");
  tracer.setGenerateGrainsizeStats(true);
  tracer.setGrainsizeStatsFile(bad);
  EXPECT_FALSE(tracer.resetStatsFiles());
  EXPECT_EQ(texts(),
            std::vector<std::string>{"Error opening CSV file:" + bad + ": No such file or directory"});
  EXPECT_EQ(g_received[0].second, TL_ERROR);
  tracer.dumpGrainsizeStats("row");  // the stream is not good: nothing, no crash
  EXPECT_TRUE(tracer.generateGrainsizeStats());  // the switch stays on
}

TEST_F(TracerTest, ResetFromCopiesSettingsAndRecreatesFiles)
{
  ScratchDir dir;
  Tracer source;
  source.setTracerId(4);
  source.setTraceLevel(TL_DEBUG);
  source.setTraceFunction(record);
  source.setProgressFunction(stop_at_three);
  source.setStatsInterval(20);
  source.setTraceMigrat(true);
  source.setGenerateCenterlineStats(true);
  source.setCenterlineStatsFile(dir.path("cl.csv"));
  source.traceCallIn("outer");
  ASSERT_TRUE(source.resetStatsFiles());
  source.dumpCenterlineStats("row of the source");

  Tracer copy;
  copy.resetFrom(source);
  EXPECT_EQ(copy.getTraceLevel(), TL_DEBUG);
  EXPECT_EQ(copy.statsInterval(), 20u);
  EXPECT_EQ(copy.getProgressFunction(), &stop_at_three);
  EXPECT_TRUE(copy.traceMigrat());
  EXPECT_FALSE(copy.traceAvuls());
  EXPECT_TRUE(copy.generateCenterlineStats());
  EXPECT_EQ(read_file(dir.path("cl.csv")), kCenterlineHeader + "\n");  // truncated by the copy
  g_received.clear();
  copy.traceCallOut("outer");  // depth copied (1), id copied
  EXPECT_EQ(texts(), std::vector<std::string>{"[4]  ## outer\n"});
}

TEST_F(TracerTest, SettingsOnlyCopyLeavesTheSourceFilesAlone)
{
  // A duplicated simulation takes its source's settings while the source goes on writing the
  // same files: the copy must neither truncate them nor write into them.
  ScratchDir dir;
  Tracer source;
  source.setTracerId(4);
  source.setTraceLevel(TL_DEBUG);
  source.setTraceFunction(record);
  source.setStatsInterval(20);
  source.setGenerateStatsIteration(true);
  source.setGenerateCenterlineStats(true);
  source.setStatsFile(dir.path("stats.csv"));
  source.setCenterlineStatsFile(dir.path("cl.csv"));
  source.traceCallIn("outer");
  ASSERT_TRUE(source.resetStatsFiles());
  source.dumpStats("row 1");
  source.dumpCenterlineStats("cl row 1");

  Tracer copy;
  copy.resetSettingsFrom(source);
  EXPECT_EQ(copy.getTraceLevel(), TL_DEBUG);
  EXPECT_EQ(copy.statsInterval(), 20u);
  EXPECT_TRUE(copy.generateStatsIt());
  EXPECT_TRUE(copy.generateCenterlineStats());
  copy.dumpStats("row of the copy");  // its files are closed: nothing written
  copy.dumpCenterlineStats("cl row of the copy");
  source.dumpStats("row 2");
  EXPECT_EQ(read_file(dir.path("stats.csv")), kGeneralHeader + "\nrow 1\nrow 2\n");
  EXPECT_EQ(read_file(dir.path("cl.csv")), kCenterlineHeader + "\ncl row 1\n");
  g_received.clear();
  copy.traceCallOut("outer");  // depth and id copied
  EXPECT_EQ(texts(), std::vector<std::string>{"[4]  ## outer\n"});

  // Its own next reset opens the files again (truncating them, as any reset does).
  source.closeStatsFile();
  EXPECT_TRUE(copy.resetStatsFiles());
  copy.dumpStats("row of the copy");
  EXPECT_EQ(read_file(dir.path("stats.csv")), kGeneralHeader + "\nrow of the copy\n");
}

TEST_F(TracerTest, SettingsOnlyCopyClosesTheFilesItHadOpen)
{
  ScratchDir dir;
  Tracer source;
  source.setGenerateStatsIteration(true);
  source.setStatsFile(dir.path("other.csv"));
  tracer.setGenerateStatsIteration(true);
  tracer.setStatsFile(dir.path("own.csv"));
  ASSERT_TRUE(tracer.resetStatsFiles());
  tracer.resetSettingsFrom(source);
  tracer.dumpStats("after the copy");
  EXPECT_EQ(read_file(dir.path("own.csv")), kGeneralHeader + "\n");
  EXPECT_FALSE(std::filesystem::exists(dir.path("other.csv")));
}

TEST_F(TracerTest, ReopenAppendsToClosedFilesUnderTheirOneHeader)
{
  // The state of each file when a later sequence starts, and what it holds after the reopening
  // and one row: a closed file with rows keeps them (no second header); an empty or missing file
  // gets the header; an open file is left as it is.
  ScratchDir dir;
  use_three_files(tracer, dir);
  ASSERT_TRUE(tracer.resetStatsFiles());
  tracer.dumpStats("1;2");
  tracer.dumpGrainsizeStats("5;6");
  tracer.closeGeneratedStatsFiles();
  tracer.dumpStats("closed");            // not written
  write_text(dir.path("cl.csv"), "");    // emptied by hand while closed
  tracer.setGrainsizeStatsFile(dir.path("gr2.csv"));  // a new, missing file
  ASSERT_TRUE(tracer.reopenStatsFiles());
  tracer.dumpStats("3;4");
  tracer.dumpCenterlineStats("7;8");
  tracer.dumpGrainsizeStats("9;10");
  EXPECT_EQ(read_file(dir.path("stats.csv")), kGeneralHeader + "\n1;2\n3;4\n");
  EXPECT_EQ(read_file(dir.path("cl.csv")), kCenterlineHeader + "\n7;8\n");
  EXPECT_EQ(read_file(dir.path("gr.csv")), kGrainsizeHeader + "\n5;6\n");
  EXPECT_EQ(read_file(dir.path("gr2.csv")), kGrainsizeHeader + "\n9;10\n");
  // Open files: nothing reopened, nothing written.
  ASSERT_TRUE(tracer.reopenStatsFiles());
  tracer.dumpStats("5;6");
  EXPECT_EQ(read_file(dir.path("stats.csv")), kGeneralHeader + "\n1;2\n3;4\n5;6\n");
  EXPECT_TRUE(g_received.empty());
}

TEST_F(TracerTest, ReopenTouchesOnlyEnabledFilesAndReportsEachFailure)
{
  ScratchDir dir;
  tracer.setStatsFile(dir.path("stats.csv"));  // switched off: never created
  EXPECT_TRUE(tracer.reopenStatsFiles());
  EXPECT_FALSE(std::filesystem::exists(dir.path("stats.csv")));

  // The messages of resetStatsFiles; a failing file does not keep the next from opening.
  const std::string bad = dir.path("missing_dir/cl.csv");
  tracer.setGenerateStatsAvulsion(true);
  tracer.setStatsFile("");
  tracer.setGenerateCenterlineStats(true);
  tracer.setCenterlineStatsFile(bad);
  tracer.setGenerateGrainsizeStats(true);
  tracer.setGrainsizeStatsFile(dir.path("gr.csv"));
  EXPECT_FALSE(tracer.reopenStatsFiles());
  EXPECT_EQ(texts(), (std::vector<std::string>{"Statistics file not defined!",
                                               "Error opening CSV file:" + bad +
                                                   ": No such file or directory"}));
  EXPECT_EQ(read_file(dir.path("gr.csv")), kGrainsizeHeader + "\n");
}

// A statistics file that is a FIFO or a socket is refused at once: opening a FIFO for writing
// blocks until a reader comes (regression: a FIFO stopped the run before its first iteration).
// The tracer runs in a child bounded in time, so that a hang fails the test.
TEST_F(TracerTest, StatisticsFileThatIsAFifoOrASocketIsRefused)
{
  ScratchDir dir;
  const std::string fifo = dir.path("stats.fifo");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const std::string socket_path = dir.path("stats.sock");
  const BoundSocket sock(socket_path);
  ASSERT_TRUE(sock.bound());
  for (std::string const& path : {fifo, socket_path}) {
    const std::string outcome = run_bounded([&path] {
      Tracer t;
      std::string received;
      static std::string* sink = nullptr;
      sink = &received;
      t.setTraceFunction([](char const* text, TraceLevel) { *sink += text; });
      t.setGenerateStatsIteration(true);
      t.setStatsFile(path);
      const bool reset = t.resetStatsFiles();
      t.dumpStats("1;2");
      const bool reopened = t.reopenStatsFiles();
      return std::string(reset || reopened ? "opened|" : "refused|") + received;
    });
    EXPECT_EQ(outcome, "refused|Error opening CSV file:" + path + ": not a regular file" +
                           "Error opening CSV file:" + path + ": not a regular file")
        << path;
  }
  // A path holding a NUL byte would open the shorter path before it: refused, nothing made.
  const std::string nul_path = dir.path("stats") + std::string(1, '\0') + "x.csv";
  tracer.setGenerateStatsIteration(true);
  tracer.setStatsFile(nul_path);
  EXPECT_FALSE(tracer.resetStatsFiles());
  EXPECT_FALSE(std::filesystem::exists(dir.path("stats")));
  ASSERT_EQ(texts().size(), 1u);
  EXPECT_EQ(texts()[0], "Error opening CSV file:" + dir.path("stats") + "<NUL>x.csv: path "
                        "contains a NUL byte");
}

// Regression: the statistics file was judged by its path, then opened by a stream that blocks; a
// FIFO put in place between the two hung the run for good. Another process swaps a FIFO and a
// regular file at the path as fast as it can while the tracer starts the file (truncated) and
// reopens it (appended to) again and again: each opening writes the file or refuses the FIFO
// with the cause, and none waits. Bounded in time.
TEST_F(TracerTest, AFifoPutInPlaceAfterTheCheckIsRefusedNotWaitedOn)
{
  ScratchDir dir;
  const std::string path = dir.path("stats.csv");
  write_text(path, "x");
  const std::string outcome = run_bounded([&path] {
    const FifoSwapper swapper(path);
    if (!swapper.started()) return std::string("no swapper");
    Tracer t;
    static std::string* sink = nullptr;
    std::string received;
    sink = &received;
    t.setTraceFunction([](char const* text, TraceLevel) { *sink = text; });
    t.setGenerateStatsIteration(true);
    t.setStatsFile(path);
    const std::string refusal = "Error opening CSV file:" + path + ": not a regular file";
    std::string odd;
    // Enough openings to meet both kinds many times, few enough for a slow build's time bound.
    constexpr int rounds = 5000;
    for (int k = 0; k < rounds && odd.empty(); ++k) {
      received.clear();
      const bool reset = t.resetStatsFiles();
      if (!reset && received != refusal) odd = "reset: " + received;
      t.closeStatsFile();
      received.clear();
      const bool reopened = t.reopenStatsFiles();
      if (!reopened && received != refusal) odd = "reopening: " + received;
      t.closeStatsFile();
    }
    return odd.empty() ? std::string("no wait") : "odd outcome: " + odd;
  });
  EXPECT_EQ(outcome, "no wait");
}

// A header or row that cannot be written is an error naming the file and the system's reason,
// traced once and kept for the simulator (regression: /dev/full took every row in silence). A
// device such as /dev/null is written as it is.
TEST_F(TracerTest, StatisticsWriteThatFailsIsReported)
{
  const std::string full = "/dev/full";
  if (::access(full.c_str(), W_OK) != 0) GTEST_SKIP() << "no /dev/full here";
  tracer.setTraceLevel(TL_ERROR);
  tracer.setGenerateStatsIteration(true);
  tracer.setGenerateCenterlineStats(true);
  tracer.setStatsFile("/dev/null");
  tracer.setCenterlineStatsFile(full);
  EXPECT_FALSE(tracer.resetStatsFiles());
  const std::string fault = "Cannot write statistics file /dev/full: No space left on device";
  EXPECT_EQ(tracer.stats_fault(), fault);
  EXPECT_EQ(texts(), std::vector<std::string>{error(fault)});
  // No more rows to the failed file, and no second message; the other file takes its rows.
  tracer.dumpCenterlineStats("1;2");
  tracer.dumpStats("3;4");
  tracer.closeGeneratedStatsFiles();
  EXPECT_EQ(texts().size(), 1u);
  EXPECT_EQ(tracer.stats_fault(), fault);
  // Reopened for a later sequence, the file opens (/dev/full is no empty file: no header is
  // written); the rows lost stay lost, and the fault stays until the next reset.
  EXPECT_TRUE(tracer.reopenStatsFiles());
  EXPECT_EQ(tracer.stats_fault(), fault);
  // A reset clears it; a row that fails later is reported alike.
  tracer.setGenerateStatsIteration(false);
  tracer.setStatsFile("");
  tracer.setCenterlineStatsFile("/dev/null");
  EXPECT_TRUE(tracer.resetStatsFiles());
  EXPECT_EQ(tracer.stats_fault(), "");
  tracer.closeGeneratedStatsFiles();
  g_received.clear();
  tracer.setCenterlineStatsFile(full);
  EXPECT_TRUE(tracer.reopenStatsFiles());
  tracer.dumpCenterlineStats("5;6");
  EXPECT_EQ(tracer.stats_fault(), fault);
  EXPECT_EQ(texts(), std::vector<std::string>{error(fault)});
}

// Regression: a NUL byte in a message (a batch line holding one) cut the text handed to the trace
// function there, line end included, so that two messages ran together.
TEST_F(TracerTest, NulBytesOfAMessageAreShownNotCut)
{
  tracer.trace(std::string("a\0b\0\n", 5), TL_WARNING);
  tracer.setTracerId(3);
  tracer.trace(std::string("\0", 1));
  EXPECT_EQ(texts(), (std::vector<std::string>{"a<NUL>b<NUL>\n", "[3] <NUL>"}));
  EXPECT_EQ(g_received[0].second, TL_WARNING);
}
