#pragma once
// Helpers shared by several test files: fixture paths, scratch directories, whole-file reads,
// invariant failures.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "Facies.hpp"

// Path of a hand-written fixture under tests/data.
inline std::string test_data(std::string const& name)
{
  return std::string(TARVO_TEST_DATA_DIR) + "/" + name;
}

// A fresh, empty directory for the files one test writes; removed with its content afterwards.
class ScratchDir {
public:
  ScratchDir()
  {
    const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
    _dir = std::filesystem::path(::testing::TempDir()) /
           (std::string("tarvo_") + info->test_suite_name() + "_" + info->name());
    std::filesystem::remove_all(_dir);
    std::filesystem::create_directories(_dir);
  }
  ~ScratchDir()
  {
    std::error_code ignored;
    std::filesystem::remove_all(_dir, ignored);
  }
  ScratchDir(ScratchDir const&) = delete;
  ScratchDir& operator=(ScratchDir const&) = delete;

  // Path of a file inside the directory.
  std::string path(std::string const& name) const { return (_dir / name).string(); }

private:
  std::filesystem::path _dir;
};

// The whole content of a file; empty when it cannot be read.
inline std::string read_file(std::string const& path)
{
  std::ifstream in(path, std::ios::binary);
  std::ostringstream content;
  content << in.rdbuf();
  return content.str();
}

// Whether f throws the kernel's invariant text for `expression` in `file`:
// "<expression> failed at [<file>, line: <n>]".
template <class F>
::testing::AssertionResult ThrowsInvariant(F&& f, const std::string& expression,
                                           const std::string& file)
{
  const std::string prefix = expression + " failed at [" + file + ", line: ";
  try {
    f();
  } catch (const std::string& text) {
    if (text.rfind(prefix, 0) == 0 && text.size() > prefix.size() + 1 && text.back() == ']')
      return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "threw \"" << text << "\", expected \"" << prefix
                                         << "<n>]\"";
  }
  return ::testing::AssertionFailure() << "no throw, expected \"" << prefix << "<n>]\"";
}

// A facies from its id and grain class (0 to 15), set as the full byte without the facies
// register: usable in the static initialisers of a test file, which may run before the catalogue
// has registered itself.
inline Facies facies_of(unsigned char id, unsigned char grain_class)
{
  Facies f;
  f.facies_full_id(static_cast<unsigned char>(id | (grain_class << QV_GRANULO_OFFSET)));
  return f;
}
