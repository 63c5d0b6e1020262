// The domain's exports: the block of facies, grain sizes and ages as one grid file, the 2D maps
// on the domain's geometry, the dated points of the piles and the raster step of the channel.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <new>
#include <sstream>
#include <string>
#include <vector>

#include <sys/resource.h>
#include <unistd.h>

#include "BlockSampler.hpp"
#include "CenterlineDisc.hpp"
#include "iChannel.hpp"
#include "Domain.hpp"
#include "EMap.hpp"
#include "Fixtures.hpp"
#include "TraceMessage.hpp"
#include "GridReal.hpp"
#include "PointsSet.hpp"
#include "SystemMemory.hpp"
#include "TectoMap.hpp"
#include "Topo.hpp"

namespace {

using namespace example_facies;

// 2 × ny pillars (dx 10, dy 20) located at (1000, 2000), zref 50, turned by rotation:
//   (0, 0)  PB [0, 1] age 3, OB [1, 2] age 8 (relative); water 0.5 m; upper limit 7 m;
//           tectonic rate 0.002 m per iteration; erodibility 0.5 and 0.25 by slices of 1 m;
//   (1, 0)  CL (class 14) [0, 1] age 2; dry; no upper limit; the default erodibility;
//   row 1   (when ny = 2) empty piles at 0.
// The grid reader takes files of at least 2 nodes on each axis: files read back come from
// blocks of 2 rows.
struct Pair : TestDomain {
  explicit Pair(double rotation = 0, int ny = 1)
      : TestDomain(domain_grid(10, 20, 2, ny, 1000, 2000, 50, rotation))
  {
    DepositionSet& a = getObject(0, 0);
    fill_pile(a, {unit_of(PB, 100, 3), unit_of(OB, 100, 5)}, 8, 0, 50);
    a.water_depth(0.5);
    a.set_zul_rel(7);
    a.tecto_rate(0.002);
    a.erodibility_profile({0.5, 0.25}, 1, 0);
    fill_pile(getObject(1, 0), {unit_of(CL, 100, 2)}, 2, 0, 50);
  }
};

// A channel interface that is not the kernel's channel: every answer 0.
struct ForeignChannel : iChannel {
  QV_real width() const override { return 0; }
  QV_real flow() const override { return 0; }
  QV_real slope() const override { return 0; }
  QV_real mean_elevation() const override { return 0; }
  QV_real max_elevation() const override { return 0; }
  QV_real min_elevation() const override { return 0; }
  QV_real mean_flow_velocity() const override { return 0; }
  QV_real mean_velocity_perturbation() override { return 0; }
  QV_real mean_depth() const override { return 0; }
  QV_real compute_real_sinuosity(bool, iDomain const*) const override { return 0; }
  QV_real compute_real_tortuosity(bool, iDomain const*) const override { return 0; }
  QV_real compute_real_wavelength() const override { return 0; }
  QV_real compute_sand_body_extension() const override { return 0; }
  QV_int number_of_points() const override { return 0; }
  iChannelPoint* get_point(QV_int) const override { return nullptr; }
  void compute_velocity_perturbation() override {}
  void max_depth_limits(QV_real& min, QV_real& max) const override { min = max = 0; }
};

// The values of node (i, j) of a grid, layer 0 only.
double grid_at(GridReal const& grid, int i, int j)
{
  double value = 0;
  EXPECT_TRUE(grid.get_at(i, j, value)) << i << ", " << j;
  return value;
}

}  // namespace

// --- The block as a grid file ------------------------------------------------------------------

TEST(Domain, ExportMatchesAHandWrittenFile)
{
  ScratchDir dir;
  const Pair d;
  // From 50 to 52 by 1 m: 2 cells centred at 50.5 and 51.5, located at node (0, 0) and the
  // lowest centre; Y fastest, then X, then Z. Cell (1, 0, 1) lies above its pile: NA throughout.
  ASSERT_TRUE(d.saveT2Q(dir.path("block.t2q"), 1, true, true, true, 50, 52));
  EXPECT_EQ(read_file(dir.path("block.t2q")),
            "T2Q_DIM 3\n"
            "T2Q_VERSION 1\n"
            "T2Q_LOCATION 1000 2000 50.5\n"
            "T2Q_ROTATION 0\n"
            "T2Q_ORIGIN 0 0 0\n"
            "T2Q_NB_NODES 2 1 2\n"
            "T2Q_LAGS 10 20 1\n"
            "T2Q_ORDER +Y +X +Z\n"
            "T2Q_NB_VARIABLES 3\n"
            "T2Q_VARIABLE_1 Facies\n"
            "T2Q_UNDEFINED_1 NA\n"
            "T2Q_VARIABLE_2 Grain Size\n"
            "T2Q_UNDEFINED_2 NA\n"
            "T2Q_VARIABLE_3 Age\n"
            "T2Q_UNDEFINED_3 NA\n"
            "T2Q_VALUES \n"
            "2 0.75 3\n"
            "1 0.9375 2\n"
            "8 0.25 8\n"
            "NA NA NA\n");
}

TEST(Domain, ExportReadsBackAsTheCellsOfTheBlock)
{
  ScratchDir dir;
  const Pair d(30, 2);
  // The domain's range, 50 to 52, in cells of 0.5 m: 4 cells from 50.25.
  ASSERT_TRUE(
      d.saveT2Q(dir.path("b.t2q"), 0.5, true, true, true, open_bound, open_bound, "+X +Y +Z"));
  FaciesList facies;
  AgeList ages;
  RealList granulo;
  ASSERT_TRUE(d.getRegular(0, 1, 0, 1, 0.5, &facies, &ages, &granulo));
  struct Variable {
    const char* name;
    std::vector<double> cells;  // x outer, y, then the cells bottom up, as getRegular gives them
  };
  const Variable variables[] = {
      {"Facies", std::vector<double>(facies.begin(), facies.end())},
      {"Grain Size", granulo},
      {"Age", std::vector<double>(ages.begin(), ages.end())},
  };
  for (Variable const& v : variables) {
    GridReal back;
    ASSERT_TRUE(back.read_t2q(dir.path("b.t2q"), v.name)) << back.last_error();
    ASSERT_EQ(back.getNz(), 4) << v.name;
    EXPECT_EQ(back.getRotation(), 30) << v.name;
    EXPECT_EQ(back.getLocation().get_elevation(), 50.25) << v.name;
    for (int i = 0; i < 2; ++i) {
      for (int j = 0; j < 2; ++j) {
        for (int k = 0; k < 4; ++k) {
          double value = 0;
          ASSERT_TRUE(back.get_at(i, j, k, value));
          // Undefined cells read back as 1e30 in every variable.
          const auto n = static_cast<std::size_t>(8 * i + 4 * j + k);
          EXPECT_EQ(value, facies[n] != 255 ? v.cells[n] : 1e30)
              << v.name << " " << i << ", " << j << ", " << k;
        }
      }
    }
  }
}

TEST(Domain, ExportChoicesAndBounds)
{
  ScratchDir dir;
  const Pair d;
  // Only one bound: the domain's own range, exactly as with none.
  ASSERT_TRUE(d.saveT2Q(dir.path("none.t2q"), 1, true, false, false));
  ASSERT_TRUE(d.saveT2Q(dir.path("min.t2q"), 1, true, false, false, 51));
  ASSERT_TRUE(d.saveT2Q(dir.path("max.t2q"), 1, true, false, false, open_bound, 51));
  EXPECT_EQ(read_file(dir.path("min.t2q")), read_file(dir.path("none.t2q")));
  EXPECT_EQ(read_file(dir.path("max.t2q")), read_file(dir.path("none.t2q")));

  // Grain size and age only: "Grain Size" is the grid, "Age" its added variable.
  ASSERT_TRUE(d.saveT2Q(dir.path("ga.t2q"), 1, false, true, true));
  const std::string text = read_file(dir.path("ga.t2q"));
  EXPECT_NE(text.find("T2Q_NB_VARIABLES 2\nT2Q_VARIABLE_1 Grain Size\nT2Q_UNDEFINED_1 NA\n"
                      "T2Q_VARIABLE_2 Age\n"),
            std::string::npos);

  // From 0 to 10 by 1 m on a domain at zref 0: 10 layers, the first at 0.5 holding the deposit
  // found there (PB up to 0.6 m, OB above).
  TestDomain flat(domain_grid(10, 10, 2, 2));
  fill_pile(flat.getObject(0, 0),
            {unit_of(PB, 60, 1), unit_of(OB, 235, 2), unit_of(OB, 235, 0), unit_of(OB, 235, 0),
             unit_of(OB, 235, 0)},
            3);
  ASSERT_TRUE(flat.saveT2Q(dir.path("ten.t2q"), 1, true, false, false, 0, 10));
  GridReal ten;
  ASSERT_TRUE(ten.read(dir.path("ten.t2q"))) << ten.last_error();
  EXPECT_EQ(ten.getNz(), 10);
  EXPECT_EQ(ten.getLocation().get_elevation(), 0.5);
  double value = 0;
  ASSERT_TRUE(ten.get_at(0, 0, 0, value));
  EXPECT_EQ(value, FACIES_PB_ID);
  ASSERT_TRUE(ten.get_at(0, 0, 9, value));
  EXPECT_EQ(value, FACIES_OB_ID);
  ASSERT_TRUE(ten.get_at(1, 0, 0, value));
  EXPECT_EQ(value, 1e30);  // the empty pillar
}

TEST(Domain, ExportOfABoxOfTheGrid)
{
  ScratchDir dir;
  // 3 × 2 pillars (dx 10, dy 20) at (1000, 2000), zref 50, turned by 90 degrees; pillar (1, 0)
  // holds CL [0, 1] (relative), the others nothing.
  TestDomain d(domain_grid(10, 20, 3, 2, 1000, 2000, 50, 90));
  fill_pile(d.getObject(1, 0), {unit_of(CL, 100, 2)}, 2, 0, 50);
  // Columns 1 and 2, located at node (1, 0): relative (10, 0) turned by 90 degrees (QV_PI is
  // 3.14159265: cos 90° ≈ 1.79e-09) → (1000, 2010).
  ASSERT_TRUE(d.save_simu(dir.path("box.t2q"), GFF_T2Q, 1, 1, 2, 0, 1, true, false, false, 50,
                          52, "+X +Y +Z", "-"));
  GridReal back;
  ASSERT_TRUE(back.read(dir.path("box.t2q"))) << back.last_error();
  EXPECT_EQ(back.getNx(), 2);
  EXPECT_EQ(back.getNy(), 2);
  EXPECT_NEAR(back.getLocation().get_abscissa(), 1000, 1e-6);
  EXPECT_NEAR(back.getLocation().get_ordinate(), 2010, 1e-6);
  EXPECT_EQ(back.getLocation().get_elevation(), 50.5);
  // X fastest: only node (0, 0, 0) of the box, pillar (1, 0) at 50.5, holds a deposit; "-" is
  // read back as undefined.
  RealList expected(8, 1e30);
  expected[0] = FACIES_CL_ID;
  EXPECT_EQ(back.get_values(), expected);
  EXPECT_NE(read_file(dir.path("box.t2q")).find("T2Q_UNDEFINED_1 -\n"), std::string::npos);
}

TEST(Domain, ExportRefusals)
{
  ScratchDir dir;
  Pair d;
  TraceCapture capture(d.tracing);
  ProgressRecorder progress(d.tracing);
  struct Case {
    const char* name;
    std::string path;
    double dz;
    bool chosen;  // facies and age, or none
    int stop_from;
    std::string message;
    std::vector<int> steps;
    int ix_max = 1;  // the box: nodes 0 to ix_max by 0 to 0
    double zmin = 50, zmax = 52;
  };
  const std::string missing = dir.path("no/such/folder.t2q");
  // The export's text stays "Error in saveSimu!"; its cause follows on a line of its own (the
  // last round had replaced the text by "Error in saveSimu: <cause>").
  const std::string refused = "Error in saveSimu!\n";
  const Case cases[] = {
      {"no variable", dir.path("none.t2q"), 1, false, 0, refused + "no variable to write", {}},
      {"zero cell height", dir.path("zero.t2q"), 0, true, 0,
       refused + "cell height 0 m is not a finite length above 0", {}},
      {"negative cell height", dir.path("negative.t2q"), -1, true, 0,
       refused + "cell height -1 m is not a finite length above 0", {}},
      {"cell height not a number", dir.path("nan.t2q"), std::nan(""), true, 0,
       refused + "cell height nan m is not a finite length above 0", {}},
      // 2 m in cells of 1e-12 m: 2e12 cells a column, no int count; 2 · 1 · 2e12 = 4e12.
      {"tiny cell height", dir.path("tiny.t2q"), 1e-12, true, 0,
       refused + "4e+12 cells (2 x 1 columns of 2e+12 cells of 1e-12 m) exceed the limit of "
                 "2147483647 cells",
       {}},
      // 2 m in cells of 2 / 1.5e9 m: 1.5e9 cells on each of 2 nodes, 3e9 values.
      {"too many values", dir.path("many.t2q"), 2 / 1.5e9, true, 0,
       refused + "3e+09 cells (2 x 1 columns of 1.5e+09 cells of 1.3333333333333333e-09 m) "
                 "exceed the limit of 2147483647 cells",
       {}},
      // Regression: bounds whose difference no count holds stopped on the discretisation's
      // invariant, "Error in saveSimu!" without a cause. (−1e308 − 1e308) / 1 = −inf cells.
      {"bounds reversed beyond a count", dir.path("reversed.t2q"), 1, true, 0,
       refused + "elevation bounds 1e+308 m and -1e+308 m give -inf cells of 1 m: the top lies "
                 "below the bottom",
       {}, 1, 1e308, -1e308},
      // (52 − 1e308) / 1 = −1e308 cells, finite but no int.
      {"a bottom far above the top", dir.path("high.t2q"), 1, true, 0,
       refused + "elevation bounds 1e+308 m and 52 m give -1e+308 cells of 1 m: the top lies "
                 "below the bottom",
       {}, 1, 1e308, 52},
      // Regression: a box reaching off the grid stopped on the pillar access's invariant.
      {"a box off the grid", dir.path("off.t2q"), 1, true, 0,
       refused + "the box of nodes [0, 5] x [0, 0] reaches off the grid of 2 x 1 nodes", {}, 5},
      // The writer's first step answers false: the cells are sampled as the file is written,
      // so the host stops the writer ("+Y +X +Z": Z, 2 cells, is the slowest axis), and the file
      // is left as it was.
      {"stopped by the host", dir.path("stop.t2q"), 1, true, 1,
       refused + "the host stopped the export", {-2, 1}},
      {"a full device", "/dev/full", 1, true, 0,
       "Error while writing simulation file:\nCannot write grid file /dev/full: No space left on "
       "device",
       {-2, 1, 1}},
      {"a folder that is not there", missing, 1, true, 0,
       "Error while writing simulation file:\nCannot write grid file " + missing +
           ": No such file or directory",
       {}},
  };
  for (Case const& c : cases) {
    capture.clear();
    progress.restart(c.stop_from);
    EXPECT_FALSE(d.save_simu(c.path, GFF_T2Q, c.dz, 0, c.ix_max, 0, 0, c.chosen, false,
                             c.chosen, c.zmin, c.zmax, "+Y +X +Z", "NA"))
        << c.name;
    EXPECT_EQ(capture.text(), error_prefix + c.message + "\n") << c.name;
    EXPECT_EQ(progress.calls(), c.steps) << c.name;
    if (c.path != "/dev/full") {
      EXPECT_FALSE(std::filesystem::exists(c.path)) << c.name;
    }
  }
}

// Regression: an elevation range below half a cell (no layer) or a box of no column made a block
// of no node, which no grid reader takes back, written and answered by true. The grid of no node
// is refused (GridParams), and so is the export: no file.
TEST(Domain, ExportOfNoCellIsRefused)
{
  ScratchDir dir;
  Pair d;
  TraceCapture capture(d.tracing);
  struct Case {
    const char* name;
    int ix_min, ix_max;
    double zmin, zmax;    // m, geographic
    std::string warning;  // traced before the error
    std::string error;
  };
  const Case cases[] = {
      // round(0.2 / 1) = 0 cells of 1 m
      {"no layer", 0, 1, 50, 50.2,
       std::string(TRACE_PREFIX_WARNING) +
           "Vertical discretization between [50, 50.2] will return 0 sample\n",
       "Error in saveSimu!\nno cell to write (the elevations from 50 m to 50.2 m hold no cell of 1 "
       "m)"},
      {"no column", 1, 0, 50, 52, "",
       "Error in saveSimu!\nno cell to write (the box holds no column)"},
  };
  for (Case const& c : cases) {
    capture.clear();
    const std::string path = dir.path("empty.t2q");
    EXPECT_FALSE(d.save_simu(path, GFF_T2Q, 1, c.ix_min, c.ix_max, 0, 0, true, false, false,
                             c.zmin, c.zmax, "+Y +X +Z", "NA"))
        << c.name;
    EXPECT_EQ(capture.text(), c.warning + error_prefix + c.error + "\n") << c.name;
    EXPECT_FALSE(std::filesystem::exists(path)) << c.name;
  }
}

namespace {

// The block as the export wrote it when it held the whole block: the lists of getRegular handed
// to three stored grids (Z fastest, then Y, then X) written by GridReal::write. The streamed
// export must write the same bytes.
std::string held_export(Domain const& d, std::string const& path, GridFileFormat format,
                        std::string const& order, int ix_min, int ix_max, int iy_min, int iy_max,
                        double dz, double zmin, int nz)
{
  FaciesList facies;
  AgeList ages;
  RealList granulo;
  double bottom = zmin;
  int count = nz;
  EXPECT_TRUE(d.getRegular(ix_min, ix_max, iy_min, iy_max, dz, &facies, &ages, &granulo, &bottom,
                           &count));
  GridParams geometry;
  geometry.reset(d.getMeshX(), d.getMeshY(), dz, ix_max - ix_min + 1, iy_max - iy_min + 1, nz, 0,
                 0, 0);
  const Point2D corner = d.grid2Geo(ix_min, iy_min);
  geometry.setLocation(corner.get_abscissa(), corner.get_ordinate(), bottom + dz / 2);
  geometry.setRotation(d.getRotation());
  GridReal f(geometry), g(geometry), a(geometry);
  const std::vector<double> f_values(facies.begin(), facies.end());
  const std::vector<double> a_values(ages.begin(), ages.end());
  const auto size = static_cast<QV_int>(facies.size());
  f.fill_zyx(size, f_values.data());
  g.fill_zyx(size, granulo.data());
  a.fill_zyx(size, a_values.data());
  f.set_name("Facies");
  g.set_name("Grain Size");
  a.set_name("Age");
  f.set_undef_value(255);
  g.set_undef_value(0);
  a.set_undef_value(0);
  EXPECT_TRUE(f.add_variable(&g));
  EXPECT_TRUE(f.add_variable(&a));
  EXPECT_TRUE(f.write(path, nullptr, format, order));
  return read_file(path);
}

// The first line where two texts differ, with both lines; empty when the texts are equal.
std::string first_difference(std::string const& a, std::string const& b)
{
  std::istringstream in_a(a), in_b(b);
  std::string line_a, line_b;
  for (int n = 1;; ++n) {
    const bool more_a = static_cast<bool>(std::getline(in_a, line_a));
    const bool more_b = static_cast<bool>(std::getline(in_b, line_b));
    if (!more_a && !more_b) return a == b ? "" : "the same lines, other line ends";
    if (more_a != more_b || line_a != line_b)
      return "line " + std::to_string(n) + ": '" + (more_a ? line_a : "<end>") + "' / '" +
             (more_b ? line_b : "<end>") + "'";
  }
}

}  // namespace

// The block is sampled while it is written, a slab at a time in the file's order: every order
// and every format gives the bytes the export wrote when it held the block.
TEST(Domain, ExportWritesTheBytesOfTheHeldBlockInEveryOrder)
{
  ScratchDir dir;
  // 7 × 5 pillars (dx 10, dy 20) at (1000, 2000), zref 50, turned by 30 degrees, piles of up to
  // 40 units; the box 1 to 5 by 0 to 3 in 60 cells of 0.3 m from 0.4 m below the lowest bottom.
  TestDomain d(domain_grid(10, 20, 7, 5, 1000, 2000, 50, 30));
  fill_varied_piles(d, 40);
  const double zmin = d.minimum_elevation() - 0.4;
  const double dz = 0.3;
  const int nz = 60;
  std::vector<std::string> orders;
  std::string axes = "XYZ";
  do {
    for (int signs = 0; signs < 8; ++signs) {
      std::string order;
      for (int n = 0; n < 3; ++n)
        order += std::string(n > 0 ? " " : "") + ((signs >> n) & 1 ? '-' : '+') +
                 axes[static_cast<std::size_t>(n)];
      orders.push_back(order);
    }
  } while (std::next_permutation(axes.begin(), axes.end()));
  ASSERT_EQ(orders.size(), 48u);
  struct Format {
    GridFileFormat format;
    std::vector<std::string> orders;
  };
  const Format formats[] = {{GFF_T2Q, orders},
                            {GFF_GSLIB, {"+Y +X +Z", "-Z +X +Y"}},
                            {GFF_UNDEFINED, {"+Y +X +Z", "+Z -Y +X"}}};
  for (Format const& f : formats) {
    for (std::string const& order : f.orders) {
      const std::string name = GridReal::get_format_label(f.format) + " " + order;
      ASSERT_TRUE(d.save_simu(dir.path("streamed"), f.format, dz, 1, 5, 0, 3, true, true, true,
                              zmin, zmin + nz * dz, order, "NA"))
          << name;
      EXPECT_EQ(first_difference(read_file(dir.path("streamed")),
                                 held_export(d, dir.path("held"), f.format, order, 1, 5, 0, 3,
                                             dz, zmin, nz)),
                "")
          << name;
    }
  }
  // The whole grid through saveT2Q, the domain's own range.
  ASSERT_TRUE(d.saveT2Q(dir.path("whole.t2q"), 0.25, true, true, true));
  double zlow = 0, zhigh = 0;
  int cells = 0;
  d.discretize_elevation(0.25, zlow, zhigh, cells, VDP_DOMAIN_RANGE);
  EXPECT_EQ(first_difference(read_file(dir.path("whole.t2q")),
                             held_export(d, dir.path("held.t2q"), GFF_T2Q, "+Y +X +Z", 0, 6, 0,
                                         4, 0.25, zlow - 0.125, cells)),
            "");
}

// Regression: the export held the whole block, about 28 bytes a cell before the file's text,
// 4.5 GB for 101 x 81 columns of 20000 cells. It now holds a slab: 12.3 million cells (560 MB
// held) are written in a process of 512 MiB.
TEST(Domain, ExportOfABlockLargerThanTheMemoryLimit)
{
  const std::string outcome = run_bounded([] {
    TestDomain d(domain_grid(10, 10, 101, 81));
    fill_varied_piles(d, 8);
    // 101 · 81 · 1500 = 12271500 cells of 0.01 m from −10 to 5.
    const bool written = d.saveT2Q("/dev/null", 0.01, true, true, true, -10, 5);
    return std::string(written ? "written" : "refused");
  });
  EXPECT_EQ(outcome, "written");
}

// The sampler's buffers are allocated before the file is touched: a process without room for
// them gets the cause with their size.
TEST(Domain, ExportWithoutRoomForItsBuffers)
{
  if (built_with_address_sanitizer) GTEST_SKIP() << "a limited address space and ASan conflict";
  ScratchDir dir;
  const std::string path = dir.path("block.t2q");
  const std::string outcome = run_bounded([&path] {
    TestDomain d(domain_grid(10, 10, 40, 40));
    TraceCapture capture(d.tracing);
    fill_varied_piles(d, 8);
    // No room beyond what the process holds now and 2 MiB: the slab of 2^20 cells of 13 bytes
    // cannot be made.
    std::ifstream statm("/proc/self/statm");
    long pages = 0;
    statm >> pages;
    const rlim_t room = rlim_t(pages) * rlim_t(::getpagesize()) + (rlim_t(2) << 20);
    const rlimit limit{room, room};
    if (::setrlimit(RLIMIT_AS, &limit) != 0) return std::string("no limit");
    const bool written = d.saveT2Q(path, 0.001, true, true, true, -10, 10);
    // The limit, as its message gives it, on the line after.
    return std::string(written ? "written" : "refused") + "\n" + capture.text() +
           SystemMemory::in_mib(static_cast<double>(room));
  });
  // 1600 columns of 20000 cells: S = 1048576 / 1600 = 655 levels, 31 slabs;
  // 1600 · (24 + 655 · 13) + 31 · 8 = 13662648 bytes, 13.0 MiB. Then the limit in force and the
  // memory in use.
  const std::string::size_type end = outcome.rfind('\n');
  ASSERT_NE(end, std::string::npos) << outcome;
  EXPECT_TRUE(ends_with_address_space_clause(
      outcome.substr(0, end), outcome.substr(end + 1),
      "refused\n" + error_prefix +
          "Error in saveSimu!\nnot enough memory for the 13.0 MiB of the export's buffers"))
      << outcome;
  EXPECT_FALSE(std::filesystem::exists(path));
}

namespace {

// Throws std::bad_alloc at the first node line of a write, as the writer's line buffer that
// cannot grow does, part of the file written.
bool throw_at_first_line(int step)
{
  if (step > 0) throw std::bad_alloc();
  return true;
}

}  // namespace

// Regression: an allocation that failed while the block was written (the writer's lines under
// ulimit -v) left the temporary file beside the target ("meander_000500.t2q.XXXXXXXX.tmp") and
// said only "not enough memory (std::bad_alloc)". The temporary file goes, the target keeps what
// it held, and the cause gives the cells, the buffers and the limit in force with the memory in
// use.
TEST(Domain, AnExportThatRunsOutOfMemoryWhileWritingLeavesNoTemporaryFile)
{
  ScratchDir dir;
  const std::string path = dir.path("block.t2q");
  write_text(path, "an earlier block\n");
  TestDomain d(domain_grid(10, 10, 5, 4));
  fill_varied_piles(d, 8);
  TraceCapture capture(d.tracing);
  d.tracing.setProgressFunction(&throw_at_first_line);
  EXPECT_FALSE(d.saveT2Q(path, 0.5, true, false, true, -2, 3));
  d.tracing.setProgressFunction(nullptr);
  EXPECT_EQ(read_file(path), "an earlier block\n");
  EXPECT_EQ(staged_temporaries_in(dir.path("")), Lines());
  // 5 x 4 columns of (3 − (−2)) / 0.5 = 10 cells.
  const std::string buffers = SystemMemory::in_units(
      static_cast<double>(BlockSampler::bytes_for(5, 4, 10, "+Y +X +Z", true, false)));
  std::string lead = error_prefix + "Error in saveSimu!\nnot enough memory (std::bad_alloc) while "
                     "writing 200 cells (5 x 4 columns of 10 cells of 0.5 m), the export's "
                     "buffers holding " + buffers;
  std::string text = capture.text();
  ASSERT_FALSE(text.empty());
  text.pop_back();  // its line end
  EXPECT_TRUE(ends_with_limit_clause(text, lead)) << text;
}

TEST(Domain, CellsOfABlockExportJudgedBeforeAnyIsMade)
{
  // 2 × 1 pillars, the domain's range 50 to 52.
  const Pair d;
  struct Case {
    const char* name;
    double dz, min_z, max_z;
    std::string reason;
  };
  const Case cases[] = {
      {"cells that fit", 0.01, 40, 60, ""},
      {"the domain's range", 0.5, open_bound, open_bound, ""},
      {"a single bound: the domain's range", 0.5, 40, open_bound, ""},
      // 2 · 1 · 2e10 cells.
      {"too many", 1e-9, 40, 60, "4e+10 cells (2 x 1 columns of 2e+10 cells of 1e-09 m) exceed "
                                 "the limit of 2147483647 cells"},
      // 2 m of the domain in cells of 1e-9 m: ⌊2 / 1e-9⌋ = 1999999999 in reals (the quotient
      // falls just short of 2e9), and the remainder, about 1e-9 m, is no half cell.
      {"too many over the domain's range", 1e-9, open_bound, open_bound,
       "3999999998 cells (2 x 1 columns of 1999999999 cells of 1e-09 m) exceed the limit of "
       "2147483647 cells"},
      {"no cell height", 0, 40, 60, "cell height 0 m is not a finite length above 0"},
      {"reversed beyond a count", 1, 1e308, -1e308,
       "elevation bounds 1e+308 m and -1e+308 m give -inf cells of 1 m: the top lies below the "
       "bottom"},
      // Reversed within a count: no cell, which the export itself then says.
      {"reversed", 1, 60, 40, ""},
  };
  for (Case const& c : cases)
    EXPECT_EQ(d.t2q_cells_refusal(c.dz, c.min_z, c.max_z), c.reason) << c.name;
}

// --- 2D maps and points ------------------------------------------------------------------------

TEST(Domain, SurfacesOnTheDomainGeometry)
{
  const Pair d(30);
  Topo now;
  ASSERT_TRUE(d.getTopo(now));
  // The domain's geometry, location and rotation included.
  EXPECT_TRUE(now.isCompatibleWith(d.getGrid(), true));
  struct Case {
    const char* name;
    double value;
    double expected;
  };
  Topo dry, past, base, before, zul;
  EMap emap;
  TectoMap tecto;
  ASSERT_TRUE(d.getTopo(dry, false));
  ASSERT_TRUE(d.getTopo(past, true, 5));     // OB laid after 3: the top of PB, water ignored
  ASSERT_TRUE(d.getTopo(base, false, 0));    // age 0: the base of the pile
  ASSERT_TRUE(d.getTopo(before, true, 2));   // before the oldest unit of (0, 0): its base
  ASSERT_TRUE(d.get_emap(emap));
  ASSERT_TRUE(d.get_zul(zul));
  ASSERT_TRUE(d.get_tecto_map(tecto));
  const Case cases[] = {
      {"top with water (0, 0)", grid_at(now, 0, 0), 52.5},
      {"top with water (1, 0)", grid_at(now, 1, 0), 51},
      {"dry top (0, 0)", grid_at(dry, 0, 0), 52},
      {"top at age 5 (0, 0)", grid_at(past, 0, 0), 51},
      {"top at age 5 (1, 0), younger pile", grid_at(past, 1, 0), 51},
      {"top at age 0", grid_at(base, 0, 0), 50},
      {"top at age 2 (0, 0)", grid_at(before, 0, 0), 50},
      {"top at age 2 (1, 0), its own age", grid_at(before, 1, 0), 51},
      // Top 2 m over slices of 1 m from 0: slice 2, clamped to the last (1).
      {"erodibility (0, 0)", grid_at(emap, 0, 0), 0.25},
      {"erodibility (1, 0)", grid_at(emap, 1, 0), 4e-08},
      {"upper limit (0, 0)", grid_at(zul, 0, 0), 57},
      {"no upper limit (1, 0)", grid_at(zul, 1, 0), 1e30},
      {"tectonic rate (0, 0)", grid_at(tecto, 0, 0), 0.002},
      {"tectonic rate (1, 0)", grid_at(tecto, 1, 0), 0},
      // Topography statistics: (52.5 + 51) / 2, and without water (52 + 51) / 2.
      {"mean topography", d.mean_topo(true), 51.75},
      {"mean dry topography", d.mean_topo(false), 51.5},
      {"lowest topography", d.min_topo(true), 51},
      {"highest topography", d.max_topo(true), 52.5},
  };
  for (Case const& c : cases) EXPECT_DOUBLE_EQ(c.value, c.expected) << c.name;
  EXPECT_TRUE(emap.isCompatibleWith(d.getGrid(), true));
}

TEST(Domain, DatedPointsOfThePiles)
{
  const Pair d;
  PointsSet set;
  set.add(1, 2, 3, {4});  // replaced
  // Pillar (0, 0), from the top: OB (gap 5) based at 1 m aged 3, PB (gap 3) based at 0 aged 0;
  // pillar (1, 0) at x = 10: CL (gap 2) based at 0 aged 0.
  struct Case {
    unsigned age;
    std::vector<std::vector<double>> points;  // x, y, z, Age, Delta
  };
  const Case cases[] = {
      {0, {{0, 0, 1, 3, 5}, {0, 0, 0, 0, 3}, {10, 0, 0, 0, 2}}},
      {2, {{0, 0, 1, 3, 5}, {0, 0, 0, 0, 3}}},
      {4, {{0, 0, 1, 3, 5}}},
      {5, {}},
  };
  for (Case const& c : cases) {
    ASSERT_TRUE(d.get_points_set(set, c.age));
    EXPECT_EQ(set.names(), (std::vector<std::string>{"Age", "Delta"})) << c.age;
    ASSERT_EQ(set.size(), static_cast<QV_int>(c.points.size())) << c.age;
    for (QV_int k = 0; k < set.size(); ++k) {
      double x = 0, y = 0, z = 0;
      std::vector<double> aux;
      ASSERT_TRUE(set.get_at(k, x, y, z, aux));
      EXPECT_EQ((std::vector<double>{x, y, z, aux[0], aux[1]}),
                c.points[static_cast<std::size_t>(k)])
          << c.age << ": point " << k;
    }
  }
}

// --- Channel raster ----------------------------------------------------------------------------

TEST(Domain, ChannelRasterByHand)
{
  // 3 × 2 nodes (dx 10, dy 20), zref 100, slope 0.01 along +x (sx = 0.01, sy = 0).
  TestDomain d(domain_grid(10, 20, 3, 2, 0, 0, 100));
  d.update_slope(0.01, 90);
  // d = e + 100 − i·10·0.01: (0, 0) 105; (1, 0) 104.9 − 0.1 = 104.8; (2, 1) 105.3 − 0.2 = 105.1;
  // (1, 0) listed again with 104.7 − 0.1 = 104.6. dmin 104.6, dmax 105.1.
  const std::vector<IPos> nodes{{0, 0}, {1, 0}, {2, 1}, {1, 0}};
  const std::vector<double> elevations{5, 4.9, 5.3, 4.7};
  struct Case {
    double value;
    double at00, at10, at21;
  };
  // (d − 104.6)·value / 0.5: 0.8, then 0 for the later listing of (1, 0), and 1.
  const Case cases[] = {{1, 0.8, 0, 1}, {2, 1.6, 0, 2}};
  for (Case const& c : cases) {
    CenterlineDisc disc;
    disc.reset(d.getGrid());
    disc.fill(-1);
    ASSERT_TRUE(d.raster_channel(disc, nodes, elevations, c.value));
    EXPECT_NEAR(grid_at(disc, 0, 0), c.at00, 1e-9) << c.value;
    EXPECT_NEAR(grid_at(disc, 1, 0), c.at10, 1e-9) << c.value;
    EXPECT_NEAR(grid_at(disc, 2, 1), c.at21, 1e-9) << c.value;
    EXPECT_EQ(grid_at(disc, 2, 0), -1) << c.value;  // off the channel
    EXPECT_EQ(grid_at(disc, 0, 1), -1) << c.value;
  }
}

TEST(Domain, ChannelRasterOfARealChannel)
{
  // 5 × 3 nodes 10 m apart, zref 100, slope 0.01 along +x. The channel (0, 10, 2), (20, 10, 4),
  // (40, 10, 6), half-width 4, covers row 1 alone (y 6..14 rounds to the row 1); along it the
  // elevation is 2 + x/10 = 2 + i, detrended d = (2 + i) + 100 − i·10·0.01 = 102 + 0.9·i: from
  // 102 to 105.6, so node (i, 1) gets 0.9·i/3.6 = i/4 (node 2, under both segments, twice).
  TestDomain d(domain_grid(10, 10, 5, 3, 0, 0, 100));
  d.update_slope(0.01, 90);
  OpenChannel c(&d.calculator, std::vector<Point3D>{{0, 10, 2}, {20, 10, 4}, {40, 10, 6}});
  c._hw = 4;
  CenterlineDisc disc;
  ASSERT_TRUE(d.get_cl_disc(disc, &c, 1));
  CenterlineDisc through_interface;
  ASSERT_TRUE(d.getCenterlineDisc(through_interface, &c));
  for (int j = 0; j < 3; ++j) {
    for (int i = 0; i < 5; ++i) {
      const double expected = j == 1 ? i / 4.0 : -1;
      EXPECT_NEAR(grid_at(disc, i, j), expected, 1e-12) << i << "," << j;
      EXPECT_NEAR(grid_at(through_interface, i, j), expected, 1e-12) << i << "," << j;
    }
  }
  // A channel that follows the regional slope exactly, 2 + x/100, is flat once detrended: refused,
  // every node −1.
  TraceCapture capture(d.tracing);
  OpenChannel flat(&d.calculator, std::vector<Point3D>{{0, 10, 2}, {20, 10, 2.2}, {40, 10, 2.4}});
  flat._hw = 4;
  CenterlineDisc refused;
  EXPECT_FALSE(d.get_cl_disc(refused, &flat, 1));
  EXPECT_EQ(refused.get_values(), RealList(15, -1.0));
  EXPECT_EQ(capture.text(), error_prefix + "Error calculating discretized channel\n");
}

TEST(Domain, ChannelRasterRefusals)
{
  TestDomain d(domain_grid(10, 20, 3, 2, 0, 0, 100));
  d.update_slope(0.01, 90);
  TraceCapture capture(d.tracing);
  const std::string refused = error_prefix + "Error calculating discretized channel\n";
  CenterlineDisc disc;
  disc.reset(d.getGrid());
  disc.fill(-1);
  // Flat once detrended: 105 and 105.1 − 0.1.
  EXPECT_FALSE(d.raster_channel(disc, {{0, 0}, {1, 0}}, {5, 5.1}, 1));
  EXPECT_FALSE(d.raster_channel(disc, {}, {}, 1));
  EXPECT_EQ(disc.get_values(), RealList(6, -1.0));
  EXPECT_EQ(capture.text(), refused + refused);
  EXPECT_TRUE(ThrowsInvariant([&] { d.raster_channel(disc, {{0, 0}}, {}, 1); },
                              "elevations.size() == nodes.size()", domain_source));

  // No channel: the raster takes the domain's geometry, −1 everywhere.
  capture.clear();
  CenterlineDisc none;
  EXPECT_FALSE(d.get_cl_disc(none, nullptr, 1));
  EXPECT_TRUE(none.isCompatibleWith(d.getGrid(), true));
  EXPECT_EQ(none.get_values(), RealList(6, -1.0));
  CenterlineDisc through_interface;
  EXPECT_FALSE(d.getCenterlineDisc(through_interface, nullptr));
  EXPECT_EQ(through_interface.get_values(), RealList(6, -1.0));
  // Another implementation of the channel interface lists no node either.
  const ForeignChannel foreign;
  CenterlineDisc other;
  EXPECT_FALSE(d.getCenterlineDisc(other, &foreign));
  EXPECT_EQ(other.get_values(), RealList(6, -1.0));
  EXPECT_EQ(capture.text(), refused + refused + refused);
}
