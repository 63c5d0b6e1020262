#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "AggradInfo.hpp"
#include "CoreList.hpp"
#include "DepositionSet.hpp"
#include "Facies.hpp"
#include "Fixtures.hpp"
#include "GridParams.hpp"
#include "GridReal.hpp"
#include "Histogram.hpp"
#include "Invariant.hpp"
#include "MassBalance.hpp"
#include "PointsSet.hpp"
#include "VerticalProportionCurve.hpp"

namespace {

// A points set whose names and columns are out of step, as only a subclass can make it.
struct InvariantBrokenSet : PointsSet {
  InvariantBrokenSet() { _names.push_back("orphan"); }
};

}  // namespace

TEST(Invariant, TextNamesExpressionFileAndLine)
{
  EXPECT_EQ(invariant_text("th > 0.", "src/kernel/Well.cpp", 114),
            "th > 0. failed at [src/kernel/Well.cpp, line: 114]");
}

// The file is named by the caller: __FILE__ held whatever path the compiler was given (an
// absolute one, or a relative one where a compiler cache rewrites the command line), so that the
// text depended on the host.
TEST(Invariant, AssertThrowsTheTextWithTheSourcePathRelativeToTheProject)
{
  const int n = 0;
  const int line = __LINE__ + 2;
  try {
    QV_ASSERT_IN(n > 0, "tests/InvariantTest.cpp");
    FAIL() << "no throw";
  } catch (const std::string& text) {
    EXPECT_EQ(text, "n > 0 failed at [tests/InvariantTest.cpp, line: " + std::to_string(line) +
                        "]");
  }
}

TEST(Invariant, AssertAtUsesTheGivenTextFileAndLine)
{
  try {
    QV_ASSERT_AT(1 < 0, "family < number_of_facies()", "src/kernel/Facies.cpp", 102);
    FAIL() << "no throw";
  } catch (const std::string& text) {
    EXPECT_EQ(text, "family < number_of_facies() failed at [src/kernel/Facies.cpp, line: 102]");
  }
  EXPECT_NO_THROW(QV_ASSERT_AT(true, "x", "y", 1));
}

// Regression: the kernel passed __FILE__ to the helper in these sources (and in the inline
// Proportion::sand of a header), so that their texts held whatever path the compiler was given
// unless the build mapped it to the project's. Each names its file as the project does.
TEST(Invariant, KernelTextsNameTheirFileRelativeToTheProject)
{
  struct Case {
    const char* name;
    std::function<void()> trigger;
    std::string prefix;
  };
  const Case cases[] = {
      {"MassBalance", [] { MassBalance(false).eroded_accounts(-1.0, Facies(FACIES_PB_ID, 0.75)); },
       "thickness >= 0. failed at [src/kernel/MassBalance.cpp, line: "},
      {"DepositionSet", [] { DepositionSet().water_depth(-0.1); },
       "wd >= 0. failed at [src/kernel/DepositionSet.cpp, line: "},
      {"DepositionSetReadouts", [] { DepositionSet().mean_granulo(1, 1); },
       "dist > 0. failed at [src/kernel/DepositionSetReadouts.cpp, line: "},
      {"GridReal",
       [] {
         const double values[3] = {1, 2, 3};
         GridReal(1., 1., 2, 2).fill_yxz(3, values);
       },
       "size == _nx*_ny*_nz failed at [src/kernel/GridReal.cpp, line: "},
      {"PointsSet", [] { InvariantBrokenSet().fix_aux(0); },
       "n_aux == (QV_int)_v.size() failed at [src/kernel/PointsSet.cpp, line: "},
      {"AggradInfo", [] { AggradInfo().decrease(0.0); },
       "delta < 0 failed at [src/kernel/AggradInfo.cpp, line: "},
      {"Histogram", [] { Histogram(true, 1).compute(core_list({Core()})); },
       "_nl == (QV_int)_punavailable.size() && _nl == (QV_int)_premoved.size() && _nl == "
       "(QV_int)_psand.size() failed at [src/kernel/Histogram.cpp, line: "},
      {"VerticalProportionCurve", [] { VerticalProportionCurve().compute(core_list({Core()})); },
       "_nl == (QV_int)_punavailable.size() && _nl == (QV_int)_premoved.size() && _nl == "
       "(QV_int)_psand.size() failed at [src/kernel/VerticalProportionCurve.cpp, line: "},
      {"Proportion.hpp", [] { Histogram(true, 1).sand(0); },
       "k >= 0 && k < _nl failed at [include/kernel/Proportion.hpp, line: "},
      {"GridParams", [] { GridParams(1., 1., -5, 3); },
       "nx >= 1 && ny >= 1 && nz >= 1 (nx = -5, ny = 3, nz = 1) failed at "
       "[src/kernel/GridParams.cpp, line: "},
  };
  for (const Case& c : cases) {
    const std::string text = thrown_text(c.trigger);
    EXPECT_EQ(text.rfind(c.prefix, 0), 0u) << c.name << ": " << text;
  }
}

// The same for every kernel source: none hands __FILE__ to the helper (the former QV_ASSERT did),
// so that no text depends on how the host's compiler names the file.
TEST(Invariant, KernelSourcesNameTheirFileExplicitly)
{
  const std::filesystem::path root =
      std::filesystem::path(TARVO_TEST_DATA_DIR).parent_path().parent_path();
  // The helper's header names the macro in its comment only.
  const std::filesystem::path helper = root / "include" / "kernel" / "Invariant.hpp";
  int scanned = 0;
  for (const char* folder : {"src", "include"}) {
    for (auto const& entry : std::filesystem::recursive_directory_iterator(root / folder)) {
      if (!entry.is_regular_file() || entry.path() == helper) continue;
      const std::string text = read_file(entry.path().string());
      ++scanned;
      EXPECT_EQ(text.find("__FILE__"), std::string::npos) << entry.path();
    }
  }
  EXPECT_GT(scanned, 100);
}

namespace {

// The kernel paths text quotes: "src/kernel/<name>.<ext>" or "include/kernel/<name>.<ext>", the
// name of letters and digits, the extension cpp, tpp or hpp.
std::vector<std::string> quoted_kernel_paths(std::string const& text)
{
  std::vector<std::string> paths;
  for (std::string::size_type at = text.find('"'); at != std::string::npos;
       at = text.find('"', at + 1)) {
    std::string::size_type k = at + 1;
    bool folder = false;
    for (const char* lead : {"src/kernel/", "include/kernel/"}) {
      if (text.compare(k, std::strlen(lead), lead) == 0) {
        k += std::strlen(lead);
        folder = true;
        break;
      }
    }
    if (!folder) continue;
    const std::string::size_type name = k;
    while (k < text.size() && std::isalnum(static_cast<unsigned char>(text[k]))) ++k;
    if (k == name || k + 5 > text.size() || text[k] != '.' || text[k + 4] != '"') continue;
    const std::string ext = text.substr(k + 1, 3);
    if (ext == "cpp" || ext == "tpp" || ext == "hpp")
      paths.push_back(text.substr(at + 1, k + 3 - at));
  }
  return paths;
}

}  // namespace

// Regression: the channel's, the network's and the domain's topic files (ChannelMetrics.cpp and
// the others) named their class's first source in their texts, through a constant of the class's
// header: "tortuosity > 0. failed at [src/kernel/Channel.cpp, line: 147]" for a check at line 147
// of ChannelMetrics.cpp; the clustering of wells named MeanderCalculator.cpp. The line then
// pointed into another file. A source names itself; a header names itself, or a source only
// where its texts' file and lines are fixed (the well's) or the class has that one source.
TEST(Invariant, KernelTextsNameTheFileThatHoldsTheCheck)
{
  const std::filesystem::path root =
      std::filesystem::path(TARVO_TEST_DATA_DIR).parent_path().parent_path();
  const std::filesystem::path helper = root / "include" / "kernel" / "Invariant.hpp";
  const std::map<std::string, std::string> header_names = {
      {"include/kernel/Well.hpp", "src/kernel/Well.cpp"},
      {"include/kernel/ChannelGrid.hpp", "src/kernel/ChannelGrid.cpp"},
  };
  int names = 0;
  for (const char* folder : {"src/kernel", "include/kernel"}) {
    for (auto const& entry : std::filesystem::directory_iterator(root / folder)) {
      if (!entry.is_regular_file() || entry.path() == helper) continue;
      const std::string own = std::string(folder) + "/" + entry.path().filename().string();
      const auto allowed = header_names.find(own);
      const std::string text = read_file(entry.path().string());
      for (std::string const& file : quoted_kernel_paths(text)) {
        ++names;
        EXPECT_TRUE(file == own || (allowed != header_names.end() && file == allowed->second))
            << own << " names " << file;
      }
    }
  }
  EXPECT_GT(names, 30);
}
