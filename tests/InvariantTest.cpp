#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstddef>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "AggradInfo.hpp"
#include "Channel.hpp"
#include "CoreList.hpp"
#include "DepositionSet.hpp"
#include "Facies.hpp"
#include "Fixtures.hpp"
#include "Grid2D.hpp"
#include "GridParams.hpp"
#include "GridReal.hpp"
#include "Histogram.hpp"
#include "Invariant.hpp"
#include "MassBalance.hpp"
#include "Network.hpp"
#include "Point3D.hpp"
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
      {"DepositionSet.hpp", [] { DepositionSet().water_depth(-0.1); },
       "wd >= 0. failed at [include/kernel/DepositionSet.hpp, line: "},
      {"DepositionSetReadouts", [] { DepositionSet().mean_granulo(1, 1); },
       "dist > 0. failed at [src/kernel/DepositionSet.cpp, line: "},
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

// The project's root folder (the test data live in tests/data).
std::filesystem::path project_root()
{
  return std::filesystem::path(TARVO_TEST_DATA_DIR).parent_path().parent_path();
}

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

// The classes whose invariant texts name one source for every check of the class, whichever of
// its files holds it, and that source: the channel, the network, the domain, the well and the
// meander calculator were split into topic files <Class><Topic>.cpp whose texts still name the
// class's own source. A check in a header names the header where one is given (the pile's water
// depth, Proportion::sand). forwarded names a parameter through which a helper of the class
// passes its caller's file (the callers are checked in their own rows).
struct NamedSource {
  const char* owner;
  const char* source;
  const char* header;     // nullptr: the header's checks name source too
  const char* forwarded;  // nullptr: none
};
const NamedSource named_sources[] = {
    {"Channel", "src/kernel/Channel.cpp", nullptr, nullptr},
    {"Network", "src/kernel/Network.cpp", nullptr, nullptr},
    {"Domain", "src/kernel/Domain.cpp", nullptr, nullptr},
    {"Well", "src/kernel/Well.cpp", nullptr, nullptr},
    {"MeanderCalculator", "src/kernel/MeanderCalculator.cpp", nullptr, nullptr},
    {"DepositionSet", "src/kernel/DepositionSet.cpp", "include/kernel/DepositionSet.hpp",
     nullptr},
    {"GridReal", "src/kernel/GridReal.cpp", nullptr, nullptr},
    {"Proportion", "src/kernel/Proportion.cpp", "include/kernel/Proportion.hpp", "file"},
    {"Histogram", "src/kernel/Histogram.cpp", nullptr, nullptr},
    {"VerticalProportionCurve", "src/kernel/VerticalProportionCurve.cpp", nullptr, nullptr},
    {"Parameters", "src/kernel/Parameters.cpp", nullptr, nullptr},
    {"EntryPoints", "src/kernel/EntryPoints.cpp", nullptr, nullptr},
    {"Facies", "src/kernel/Facies.cpp", nullptr, nullptr},
    {"QuorColormap", "src/kernel/QuorColormap.cpp", nullptr, nullptr},
    {"Line2D", "src/kernel/Line2D.cpp", nullptr, nullptr},
    {"ConvexPolyedra2D", "src/kernel/ConvexPolyedra2D.cpp", nullptr, nullptr},
    {"Grid2DGeom", "src/kernel/Grid2DGeom.cpp", nullptr, nullptr},
    {"Grid2D", "src/kernel/Grid2D.tpp", nullptr, nullptr},
    {"Grid2DIterator", "src/kernel/Grid2DIterator.tpp", nullptr, nullptr},
    {"PointsSet", "src/kernel/PointsSet.cpp", nullptr, nullptr},
    {"UniformDistributionGenerator", "src/kernel/UniformDistributionGenerator.cpp", nullptr,
     nullptr},
};

NamedSource const* named_source_of(std::string const& owner)
{
  for (NamedSource const& row : named_sources)
    if (owner == row.owner) return &row;
  return nullptr;
}

// A kernel file: its path from the project root and its stem.
struct KernelFile {
  std::string path;
  std::string stem;
  bool header;
};

// Every file of src/kernel, include/kernel and include/interface but the invariant helper's
// header, which names the macros in its comment.
std::vector<KernelFile> kernel_files()
{
  std::vector<KernelFile> files;
  for (const char* folder : {"src/kernel", "include/kernel", "include/interface"}) {
    for (auto const& entry : std::filesystem::directory_iterator(project_root() / folder)) {
      if (!entry.is_regular_file()) continue;
      const std::string path = std::string(folder) + "/" + entry.path().filename().string();
      if (path == "include/kernel/Invariant.hpp") continue;
      files.push_back({path, entry.path().stem().string(), entry.path().extension() == ".hpp"});
    }
  }
  return files;
}

// The class a kernel file belongs to: for a header its stem; for a source the longest class
// (header stem) that the stem is, or starts with before a topic that opens with a capital
// ("WellStatistics" is the well's, "WellStat" and "ChannelGrid" their own classes'); "" for none.
std::string owner_of(KernelFile const& file, std::vector<KernelFile> const& files)
{
  if (file.header) return file.stem;
  std::string owner;
  for (KernelFile const& other : files) {
    std::string const& name = other.stem;
    if (!other.header || name.size() <= owner.size() || file.stem.compare(0, name.size(), name))
      continue;
    if (file.stem.size() == name.size() ||
        std::isupper(static_cast<unsigned char>(file.stem[name.size()])))
      owner = name;
  }
  return owner;
}

// text with its comments blanked (line breaks kept, so that line numbers hold); string and
// character literals are kept as they are.
std::string without_comments(std::string text)
{
  for (std::size_t k = 0; k < text.size(); ++k) {
    const char c = text[k];
    if (c == '"' || c == '\'') {
      for (++k; k < text.size() && text[k] != c; ++k)
        if (text[k] == '\\') ++k;
    } else if (c == '/' && k + 1 < text.size() && text[k + 1] == '/') {
      for (; k < text.size() && text[k] != '\n'; ++k) text[k] = ' ';
    } else if (c == '/' && k + 1 < text.size() && text[k + 1] == '*') {
      for (; k + 1 < text.size() && !(text[k] == '*' && text[k + 1] == '/'); ++k)
        if (text[k] != '\n') text[k] = ' ';
      text[k] = ' ';
      if (k + 1 < text.size()) text[k + 1] = ' ';
    }
  }
  return text;
}

// The line (from 1) of position at in text.
int line_at(std::string const& text, std::size_t at)
{
  return 1 + static_cast<int>(
                 std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(at), '\n'));
}

bool identifier_char(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

std::string trimmed(std::string const& s)
{
  const auto first = s.find_first_not_of(" \t\n");
  if (first == std::string::npos) return "";
  return s.substr(first, s.find_last_not_of(" \t\n") - first + 1);
}

// The top-level arguments of the call whose '(' is at open in code, trimmed; empty when the
// parentheses do not close.
std::vector<std::string> call_arguments(std::string const& code, std::size_t open)
{
  std::vector<std::string> args;
  int depth = 0;
  std::size_t from = open + 1;
  for (std::size_t k = open; k < code.size(); ++k) {
    const char c = code[k];
    if (c == '"' || c == '\'') {
      for (++k; k < code.size() && code[k] != c; ++k)
        if (code[k] == '\\') ++k;
    } else if (c == '(' || c == '[' || c == '{') {
      ++depth;
    } else if (c == ')' || c == ']' || c == '}') {
      if (--depth == 0) {
        args.push_back(trimmed(code.substr(from, k - from)));
        return args;
      }
    } else if (c == ',' && depth == 1) {
      args.push_back(trimmed(code.substr(from, k - from)));
      from = k + 1;
    }
  }
  return {};
}

// One place where a kernel file hands a file name to the invariant helper: the argument as
// written and its line.
struct FileArgument {
  std::string text;
  int line;
};

// The file arguments of every check in code (comments blanked): QV_ASSERT_IN's second,
// QV_ASSERT_AT's third, invariant_failure's second, and Proportion::check_level_stores's first.
// Declarations and definitions ("void name(...)") are not checks.
std::vector<FileArgument> check_file_arguments(std::string const& code)
{
  const std::pair<const char*, std::size_t> calls[] = {
      {"QV_ASSERT_IN", 1}, {"QV_ASSERT_AT", 2}, {"invariant_failure", 1},
      {"check_level_stores", 0}};
  std::vector<FileArgument> found;
  for (auto const& call : calls) {
    const std::string name = call.first;
    for (std::size_t at = code.find(name); at != std::string::npos;
         at = code.find(name, at + 1)) {
      if (at > 0 && identifier_char(code[at - 1])) continue;
      std::size_t open = at + name.size();
      while (open < code.size() && code[open] == ' ') ++open;
      if (open >= code.size() || code[open] != '(') continue;
      // Back over a qualification ("Proportion::") to the word before the name.
      std::size_t before = at;
      while (before >= 2 && code.compare(before - 2, 2, "::") == 0) {
        before -= 2;
        while (before > 0 && identifier_char(code[before - 1])) --before;
      }
      while (before > 0 && std::isspace(static_cast<unsigned char>(code[before - 1]))) --before;
      if (before >= 4 && code.compare(before - 4, 4, "void") == 0) continue;
      const std::vector<std::string> args = call_arguments(code, open);
      const int line = line_at(code, at);
      found.push_back({args.size() > call.second ? args[call.second] : "<no argument>", line});
    }
  }
  return found;
}

// The string an identifier is defined as in text ("name[] = \"...\"" or "name = \"...\""), ""
// when text does not define it.
std::string defined_string(std::string const& text, std::string const& name)
{
  for (std::size_t at = text.find(name); at != std::string::npos; at = text.find(name, at + 1)) {
    if ((at > 0 && identifier_char(text[at - 1])) ||
        (at + name.size() < text.size() && identifier_char(text[at + name.size()])))
      continue;
    std::size_t k = at + name.size();
    if (text.compare(k, 2, "[]") == 0) k += 2;
    while (k < text.size() && text[k] == ' ') ++k;
    if (k >= text.size() || text[k] != '=') continue;
    ++k;
    while (k < text.size() && text[k] == ' ') ++k;
    if (k >= text.size() || text[k] != '"') continue;
    const std::size_t end = text.find('"', k + 1);
    if (end != std::string::npos) return text.substr(k + 1, end - k - 1);
  }
  return "";
}

// The file a check's argument names: a string literal as written; a constant ("invariant_file",
// "MeanderCalculator::invariant_file", a file's own constant) as defined in the file that uses it
// or in the header of its class (the qualifying one, else the owner's); "" when unresolved.
std::string resolved_file(std::string const& arg, std::string const& code, std::string const& owner)
{
  if (arg.size() >= 2 && arg.front() == '"' && arg.back() == '"')
    return arg.substr(1, arg.size() - 2);
  std::string cls = owner;
  std::string name = arg;
  const auto scope = arg.rfind("::");
  if (scope != std::string::npos) {
    cls = arg.substr(0, scope);
    name = arg.substr(scope + 2);
  }
  const std::string own = defined_string(code, name);
  if (!own.empty()) return own;
  const std::filesystem::path header = project_root() / "include" / "kernel" / (cls + ".hpp");
  if (!std::filesystem::exists(header)) return "";
  return defined_string(read_file(header.string()), name);
}

// The line of the one occurrence of needle in the code of the kernel file at path (comments
// blanked), 0 when it occurs never or more than once.
int only_line_of(std::string const& path, std::string const& needle)
{
  const std::string code = without_comments(read_file((project_root() / path).string()));
  const std::size_t at = code.find(needle);
  if (at == std::string::npos || code.find(needle, at + 1) != std::string::npos) return 0;
  return line_at(code, at);
}

}  // namespace

// Regression: the channel's, the network's and the domain's topic files named their own file
// ("_first->next() != _last failed at [src/kernel/ChannelGeometry.cpp, line: 116]", "dt > 0 &&
// pel_drap_int > 0" under src/kernel/DomainDeposition.cpp), where those classes' texts name the
// class's source whichever file holds the check. Every quoted kernel path is now, in a file of a
// class of the table, that class's source (or its header where the table gives one); elsewhere
// the file's own path, or a header's one source (ChannelGrid's, whose constant lives in its
// header).
TEST(Invariant, KernelTextsNameTheSourceOfTheirClassOrTheFileThatHoldsTheCheck)
{
  const std::map<std::string, std::string> header_names = {
      {"include/kernel/ChannelGrid.hpp", "src/kernel/ChannelGrid.cpp"},
  };
  const std::vector<KernelFile> files = kernel_files();
  int names = 0;
  for (KernelFile const& file : files) {
    NamedSource const* named = named_source_of(owner_of(file, files));
    const auto allowed = header_names.find(file.path);
    const std::string text = read_file((project_root() / file.path).string());
    for (std::string const& quoted : quoted_kernel_paths(text)) {
      ++names;
      const bool ok =
          named != nullptr
              ? quoted == named->source || (named->header != nullptr && quoted == named->header)
              : quoted == file.path ||
                    (allowed != header_names.end() && quoted == allowed->second);
      EXPECT_TRUE(ok) << file.path << " names " << quoted;
    }
  }
  EXPECT_GT(names, 30);
}

// Every check of a class of the table, in any of its files (its source, its topic files
// <Class><Topic>.cpp, its header), hands the invariant helper a file that is the class's source
// (or the header's given file, for a check in the header): a string literal, the class's
// invariant_file constant or a constant of the file. Each row must meet at least one check, so
// that a renamed class or helper cannot leave its row silently empty.
TEST(Invariant, EveryCheckOfAClassNamesTheSourceOfTheClass)
{
  const std::vector<KernelFile> files = kernel_files();
  std::set<std::string> owners;
  for (NamedSource const& row : named_sources) {
    EXPECT_TRUE(owners.insert(row.owner).second) << row.owner << " twice";
    EXPECT_TRUE(std::filesystem::is_regular_file(project_root() / row.source)) << row.source;
    if (row.header != nullptr) {
      EXPECT_TRUE(std::filesystem::is_regular_file(project_root() / row.header)) << row.header;
    }
    int checks = 0;
    for (KernelFile const& file : files) {
      if (owner_of(file, files) != row.owner) continue;
      const std::string code = without_comments(read_file((project_root() / file.path).string()));
      const std::string expected =
          file.header && row.header != nullptr ? row.header : row.source;
      for (FileArgument const& arg : check_file_arguments(code)) {
        if (row.forwarded != nullptr && arg.text == row.forwarded) continue;
        ++checks;
        EXPECT_EQ(resolved_file(arg.text, code, row.owner), expected)
            << file.path << ":" << arg.line << " hands " << arg.text;
      }
    }
    EXPECT_GT(checks, 0) << row.owner;
  }
}

// Checks met for real in a topic file throw the whole text with the class's source and the line
// of the check in the topic file; the water depth's check, in the pile's header, names the
// header.
TEST(Invariant, ChecksOfTopicFilesThrowTheirClassSourceAndTheirLine)
{
  struct Case {
    const char* name;
    std::function<void()> trigger;
    const char* expression;
    const char* holder;  // the file that holds the check
    const char* named;   // the file the text names
  };
  const Case cases[] = {
      {"a channel of two points",
       [] {
         DomainServices sv;
         Channel two(&sv.calculator, {Point3D(0, 0, 0), Point3D(10, 0, 0)});
         two.init_geom(3, 20, 100, 0.001);
       },
       "_first->next() != _last", "src/kernel/ChannelGeometry.cpp", "src/kernel/Channel.cpp"},
      {"a distance map without sources",
       [] {
         Grid2D<AggradInfo> map(1, 1, 3, 3, 0, 0, 1);
         std::vector<AggradInfo*> order;
         Network::danielsson({}, map, order);
       },
       "!pts.empty()", "src/kernel/NetworkDistanceMap.cpp", "src/kernel/Network.cpp"},
      {"a drape over no time",
       [] {
         TestDomain d(domain_grid(10, 10, 2, 2));
         d.deposit_pel_drap(0, 2, 1);
       },
       "dt > 0 && pel_drap_int > 0", "src/kernel/DomainDeposition.cpp", "src/kernel/Domain.cpp"},
      {"a pile's mean grain size over no height", [] { DepositionSet().mean_granulo(1, 1); },
       "dist > 0.", "src/kernel/DepositionSetReadouts.cpp", "src/kernel/DepositionSet.cpp"},
      {"a negative water depth", [] { DepositionSet().water_depth(-0.1); }, "wd >= 0.",
       "include/kernel/DepositionSet.hpp", "include/kernel/DepositionSet.hpp"},
  };
  for (Case const& c : cases) {
    const int line = only_line_of(c.holder, std::string("\"") + c.expression + "\"");
    ASSERT_GT(line, 0) << c.name << ": the check is not found once in " << c.holder;
    EXPECT_EQ(thrown_text(c.trigger), std::string(c.expression) + " failed at [" + c.named +
                                          ", line: " + std::to_string(line) + "]")
        << c.name;
  }
}
