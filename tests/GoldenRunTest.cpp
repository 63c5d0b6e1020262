// Golden runs: fixed batch files run through the tarvo-batch program, every file they write
// hashed (SHA-256) and compared with the committed list tests/data/golden/digests.txt. They guard
// speed work: a faster kernel must write the same bytes.
//
// Each run is a folder tests/data/golden/<run>/ holding <run>.batch and the inputs it reads. The
// test copies the folder into a scratch folder, runs "tarvo-batch <run>.batch" there, and hashes
// every file the run added (its inputs excluded), sorted by relative path. digests.txt holds one
// line per file, "<sha256>  <run>/<file>" (the layout of sha256sum), sorted by path.
//
// Regenerating the list after a deliberate change of the outputs: run the test program itself
// (one process, the runs one after the other) with TARVO_GOLDEN_UPDATE=1:
//   TARVO_GOLDEN_UPDATE=1 build/tests/tarvo_golden_tests
// Each run then rewrites its own lines of the list in the source tree instead of comparing them;
// say in the commit which output changed and why.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include "Fixtures.hpp"

namespace {

// ---- SHA-256 (FIPS 180-4) -------------------------------------------------------------------

// Round constants: the first 32 bits of the fractional parts of the cube roots of the first 64
// primes.
constexpr std::array<std::uint32_t, 64> golden_sha_k = {
    0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4,
    0xab1c5ed5, 0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe,
    0x9bdc06a7, 0xc19bf174, 0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f,
    0x4a7484aa, 0x5cb0a9dc, 0x76f988da, 0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7,
    0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967, 0x27b70a85, 0x2e1b2138, 0x4d2c6dfc,
    0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85, 0xa2bfe8a1, 0xa81a664b,
    0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070, 0x19a4c116,
    0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
    0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7,
    0xc67178f2};

inline std::uint32_t golden_rotr(std::uint32_t x, int n) { return (x >> n) | (x << (32 - n)); }

// The hash of a byte string, as 64 lower-case hexadecimal digits.
class GoldenSha256 {
public:
  void update(unsigned char const* data, std::size_t size)
  {
    for (std::size_t k = 0; k < size; ++k) {
      _block[_used++] = data[k];
      if (_used == 64) {
        compress();
        _used = 0;
      }
    }
    _length += size;
  }

  std::string hex_digest()
  {
    // Padding: a 1 bit, zeros up to 56 bytes modulo 64, the message length in bits (big-endian).
    const std::uint64_t bits = _length * 8;
    const unsigned char one = 0x80;
    const unsigned char zero = 0;
    update(&one, 1);
    while (_used != 56) update(&zero, 1);
    unsigned char length[8];
    for (int k = 0; k < 8; ++k) length[k] = static_cast<unsigned char>(bits >> (56 - 8 * k));
    update(length, 8);
    static char const digits[] = "0123456789abcdef";
    std::string text;
    for (std::uint32_t word : _h) {
      for (int shift = 28; shift >= 0; shift -= 4) text += digits[(word >> shift) & 0xf];
    }
    return text;
  }

private:
  void compress()
  {
    std::uint32_t w[64];
    for (int t = 0; t < 16; ++t) {
      w[t] = static_cast<std::uint32_t>(_block[4 * t]) << 24 |
             static_cast<std::uint32_t>(_block[4 * t + 1]) << 16 |
             static_cast<std::uint32_t>(_block[4 * t + 2]) << 8 |
             static_cast<std::uint32_t>(_block[4 * t + 3]);
    }
    for (int t = 16; t < 64; ++t) {
      const std::uint32_t s0 =
          golden_rotr(w[t - 15], 7) ^ golden_rotr(w[t - 15], 18) ^ (w[t - 15] >> 3);
      const std::uint32_t s1 =
          golden_rotr(w[t - 2], 17) ^ golden_rotr(w[t - 2], 19) ^ (w[t - 2] >> 10);
      w[t] = w[t - 16] + s0 + w[t - 7] + s1;
    }
    std::uint32_t a = _h[0], b = _h[1], c = _h[2], d = _h[3];
    std::uint32_t e = _h[4], f = _h[5], g = _h[6], h = _h[7];
    for (int t = 0; t < 64; ++t) {
      const std::uint32_t S1 = golden_rotr(e, 6) ^ golden_rotr(e, 11) ^ golden_rotr(e, 25);
      const std::uint32_t ch = (e & f) ^ (~e & g);
      const std::uint32_t t1 = h + S1 + ch + golden_sha_k[static_cast<std::size_t>(t)] + w[t];
      const std::uint32_t S0 = golden_rotr(a, 2) ^ golden_rotr(a, 13) ^ golden_rotr(a, 22);
      const std::uint32_t maj = (a & b) ^ (a & c) ^ (b & c);
      const std::uint32_t t2 = S0 + maj;
      h = g;
      g = f;
      f = e;
      e = d + t1;
      d = c;
      c = b;
      b = a;
      a = t1 + t2;
    }
    _h[0] += a;
    _h[1] += b;
    _h[2] += c;
    _h[3] += d;
    _h[4] += e;
    _h[5] += f;
    _h[6] += g;
    _h[7] += h;
  }

  // Initial hash: the first 32 bits of the fractional parts of the square roots of the first 8
  // primes.
  std::array<std::uint32_t, 8> _h = {0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a,
                                     0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19};
  unsigned char _block[64] = {};
  std::size_t _used = 0;
  std::uint64_t _length = 0;
};

std::string golden_sha256_of_text(std::string const& text)
{
  GoldenSha256 sha;
  sha.update(reinterpret_cast<unsigned char const*>(text.data()), text.size());
  return sha.hex_digest();
}

std::string golden_sha256_of_file(std::filesystem::path const& path)
{
  std::ifstream in(path, std::ios::binary);
  GoldenSha256 sha;
  std::vector<char> buffer(1 << 16);
  while (in) {
    in.read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
    sha.update(reinterpret_cast<unsigned char const*>(buffer.data()),
               static_cast<std::size_t>(in.gcount()));
  }
  return sha.hex_digest();
}

// ---- runs -----------------------------------------------------------------------------------

// Digests by relative path "<run>/<file>".
using GoldenDigests = std::map<std::string, std::string>;

std::filesystem::path golden_dir() { return std::filesystem::path(TARVO_TEST_DATA_DIR) / "golden"; }

std::filesystem::path golden_list_path() { return golden_dir() / "digests.txt"; }

// The regular files below folder, as paths relative to it with "/" separators.
std::set<std::string> golden_files_below(std::filesystem::path const& folder)
{
  std::set<std::string> files;
  for (auto const& entry : std::filesystem::recursive_directory_iterator(folder)) {
    if (entry.is_regular_file())
      files.insert(std::filesystem::relative(entry.path(), folder).generic_string());
  }
  return files;
}

// The committed list: every line "<sha256>  <path>".
GoldenDigests golden_read_list()
{
  GoldenDigests digests;
  std::ifstream in(golden_list_path());
  std::string line;
  while (std::getline(in, line)) {
    if (line.size() > 66 && line.compare(64, 2, "  ") == 0)
      digests[line.substr(66)] = line.substr(0, 64);
  }
  return digests;
}

// Replaces the lines of run in the committed list by digests (paths "<run>/...").
void golden_update_list(std::string const& run, GoldenDigests const& digests)
{
  GoldenDigests all = golden_read_list();
  for (auto it = all.begin(); it != all.end();) {
    it = it->first.compare(0, run.size() + 1, run + "/") == 0 ? all.erase(it) : std::next(it);
  }
  all.insert(digests.begin(), digests.end());
  std::ofstream out(golden_list_path(), std::ios::binary);
  for (auto const& [path, digest] : all) out << digest << "  " << path << "\n";
  out.close();
  EXPECT_FALSE(out.fail()) << "cannot write " << golden_list_path();
}

// Runs tarvo-batch on batch in folder (its current directory), standard output and error sent
// to the files out and err; the exit status, -1 when it did not exit normally.
int golden_run_batch(std::filesystem::path const& folder, std::string const& batch,
                     std::filesystem::path const& out, std::filesystem::path const& err)
{
  std::string program = TARVO_BATCH_PATH;
  std::string argument = batch;
  char* argv[] = {program.data(), argument.data(), nullptr};
  const pid_t child = ::fork();
  if (child == 0) {
    const int out_fd = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int err_fd = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (out_fd < 0 || err_fd < 0 || ::dup2(out_fd, 1) < 0 || ::dup2(err_fd, 2) < 0 ||
        ::chdir(folder.c_str()) != 0)
      ::_exit(127);
    ::execv(argv[0], argv);
    ::_exit(127);
  }
  int status = 0;
  if (child < 0 || ::waitpid(child, &status, 0) != child) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// What one golden run printed and wrote.
struct GoldenOutcome {
  int status = -1;
  std::string trace;       // its standard output
  std::string statistics;  // its statistics.csv, when it writes one
  GoldenDigests digests;   // every file it wrote, by "<run>/<file>"
};

// Whether TARVO_GOLDEN_UPDATE asks for the list to be rewritten (set and not "0").
bool golden_update_mode()
{
  char const* update = std::getenv("TARVO_GOLDEN_UPDATE");
  return update != nullptr && std::string(update) != "0";
}

// Runs the golden run named run in a scratch folder and digests what it wrote; in update mode
// rewrites its lines of the list, otherwise compares them:
// each file whose digest differs, each file missing and each file extra is a failure of its own.
GoldenOutcome golden_check(ScratchDir const& scratch, std::string const& run)
{
  const std::filesystem::path source = golden_dir() / run;
  const std::filesystem::path folder(scratch.path(run));
  std::filesystem::copy(source, folder, std::filesystem::copy_options::recursive);
  const std::set<std::string> inputs = golden_files_below(folder);

  GoldenOutcome outcome;
  outcome.status =
      golden_run_batch(folder, run + ".batch", scratch.path("run.out"), scratch.path("run.err"));
  outcome.trace = read_file(scratch.path("run.out"));
  EXPECT_EQ(read_file(scratch.path("run.err")), "") << run;
  outcome.statistics = read_file((folder / "statistics.csv").string());
  for (std::string const& file : golden_files_below(folder)) {
    if (inputs.count(file) != 0) continue;
    outcome.digests[run + "/" + file] = golden_sha256_of_file(folder / file);
  }

  if (golden_update_mode()) {
    golden_update_list(run, outcome.digests);
    return outcome;
  }
  GoldenDigests expected;
  for (auto const& [path, digest] : golden_read_list())
    if (path.compare(0, run.size() + 1, run + "/") == 0) expected[path] = digest;
  EXPECT_FALSE(expected.empty()) << "no digest of run " << run << " in " << golden_list_path();
  for (auto const& [path, digest] : expected) {
    auto const found = outcome.digests.find(path);
    if (found == outcome.digests.end())
      ADD_FAILURE() << "missing file " << path << " (the run did not write it)";
    else
      EXPECT_EQ(found->second, digest) << "digest of " << path << " differs";
  }
  for (auto const& [path, digest] : outcome.digests) {
    if (expected.count(path) == 0)
      ADD_FAILURE() << "extra file " << path << " (sha256 " << digest << ") not in the list";
  }
  return outcome;
}

// Number of lines of text that contain words.
int golden_count_lines(std::string const& text, std::string const& words)
{
  int count = 0;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) count += line.find(words) != std::string::npos ? 1 : 0;
  return count;
}

}  // namespace

TEST(GoldenRun, Sha256StandardVectors)
{
  // FIPS 180-4 examples, and a message of two blocks (56 bytes: the padding needs a second one).
  struct Row {
    const char* name;
    std::string message;
    const char* digest;
  };
  const Row rows[] = {
      {"empty", "", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
      {"abc", "abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
      {"two blocks", "abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
       "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
  };
  for (Row const& row : rows)
    EXPECT_EQ(golden_sha256_of_text(row.message), row.digest) << row.name;
}

TEST(GoldenRun, ListIsSortedAndWellFormed)
{
  if (golden_update_mode()) GTEST_SKIP() << "the list is being rewritten";
  std::ifstream in(golden_list_path());
  ASSERT_TRUE(in) << golden_list_path();
  std::string line;
  std::string previous;
  int lines = 0;
  while (std::getline(in, line)) {
    ++lines;
    ASSERT_GT(line.size(), 66u) << "line " << lines;
    EXPECT_EQ(line.find_first_not_of("0123456789abcdef"), 64u) << "line " << lines;
    EXPECT_EQ(line.compare(64, 2, "  "), 0) << "line " << lines;
    const std::string path = line.substr(66);
    EXPECT_LT(previous, path) << "line " << lines << " is out of order";
    previous = path;
  }
  EXPECT_GT(lines, 0);
}

// The example batch as it stood when the golden runs were made: 300 years on 101 x 81 nodes.
TEST(GoldenRun, Meander)
{
  ScratchDir scratch;
  const GoldenOutcome outcome = golden_check(scratch, "meander");
  EXPECT_EQ(outcome.status, 0) << outcome.trace;
}

// 2000 years on the default plain: the run must keep covering floods, avulsions and cutoffs.
TEST(GoldenRun, Fluvial)
{
  ScratchDir scratch;
  const GoldenOutcome outcome = golden_check(scratch, "fluvial");
  EXPECT_EQ(outcome.status, 0) << outcome.trace;
  EXPECT_GT(golden_count_lines(outcome.trace, "Overbank Flow"), 10);
  EXPECT_GT(golden_count_lines(outcome.trace, "Regional Avulsion Success"), 0);
  EXPECT_GT(golden_count_lines(outcome.trace, "Local Avulsion Success"), 0);
  EXPECT_GT(golden_count_lines(outcome.trace, "Chute cutoff"), 0);
  EXPECT_GT(golden_count_lines(outcome.trace, "Well well: Completely honored!"), 0);
  // Obsv_Nb_cutoff counts the neck cutoffs since the last avulsion.
  EXPECT_GT(largest_statistic(outcome.statistics, "Obsv_Nb_cutoff"), 0);
}

// 1000 years on the default plain with overbank deposits that thin over about 10 m: each flood's
// window of work is a narrow band along the channel, far smaller than the map, so that a window
// changed by a cell changes the topography (the decay lengths of the other runs make their
// windows wider than their maps).
TEST(GoldenRun, FloodReach)
{
  ScratchDir scratch;
  const GoldenOutcome outcome = golden_check(scratch, "floodreach");
  EXPECT_EQ(outcome.status, 0) << outcome.trace;
  EXPECT_GT(golden_count_lines(outcome.trace, "Overbank Flow"), 10);
}

// 300 years of a turbidite channel.
TEST(GoldenRun, Turbidite)
{
  ScratchDir scratch;
  const GoldenOutcome outcome = golden_check(scratch, "turbidite");
  EXPECT_EQ(outcome.status, 0) << outcome.trace;
  EXPECT_GT(golden_count_lines(outcome.trace, "Overbank Flow"), 5);
  EXPECT_GT(golden_count_lines(outcome.trace, "Regional Avulsion Success"), 0);
}
