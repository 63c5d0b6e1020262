// tarvo-batch: runs one batch file from the shell.
//
//   tarvo-batch <batch file>
//
// Makes a simulator, runs the batch through it (load and check the whole file, then its sequences
// and exports), gives the simulator back and exits with the batch's status: 0 when everything
// ran, otherwise the status of what failed (1 to 8): a failure inside the batch, a lack of memory
// included, is traced on standard output by the simulator. Any other argument count prints the
// usage line on standard error and exits 64 (a usage error). An exception that escapes (the
// simulator's own creation failing: launchBatch lets nothing through) prints its text on
// standard error, "Not enough memory to run the batch file <file> (<what>)" for a failed
// allocation, followed by what was being done and the limit in force (" while creating the
// simulator, under the address-space limit (RLIMIT_AS) of 4.0 MiB with 3.9 MiB in use"), and
// exits 1.
// Standard output is line-buffered so that progress shows while a long run goes on.
// Every signal that ends a program by default and comes from outside it (SIGHUP, SIGINT,
// SIGQUIT, SIGPIPE, SIGALRM, SIGTERM, SIGUSR1, SIGUSR2, SIGIO, SIGVTALRM, SIGPROF, SIGXCPU,
// SIGSTKFLT, SIGPWR and the real-time signals) first removes the temporary files of the outputs
// being written (their targets keep what they held), then ends the program as the signal's
// default action does; a signal the caller had ignored stays ignored. SIGXFSZ is ignored: a
// write past the file size limit (ulimit -f) fails with "File too large" and is reported as a
// failed output, like a full disk (StagedFiles::clean_up_on_signals, stop_signals).
#include <cstdio>
#include <exception>
#include <iostream>
#include <memory>
#include <new>
#include <string>

#include "MemoryShortage.hpp"
#include "StagedFiles.hpp"
#include "iSimulator.hpp"

namespace {

// The conventional exit status of a command used with wrong arguments.
constexpr int EXIT_USAGE = 64;

struct SimulatorDeleter {
  void operator()(iSimulator* simulator) const { iSimulator::deleteSimulator(simulator); }
};

}  // namespace

int main(int argc, char* argv[])
{
  std::setvbuf(stdout, nullptr, _IOLBF, BUFSIZ);
  StagedFiles::clean_up_on_signals();
  if (argc != 2) {
    std::cerr << "Usage: tarvo-batch <batch file>\n";
    return EXIT_USAGE;
  }
  // Whether the simulator was made: launchBatch lets nothing through but a failure of its own
  // report.
  bool created = false;
  try {
    const std::unique_ptr<iSimulator, SimulatorDeleter> simulator(iSimulator::createSimulator());
    created = true;
    return simulator->launchBatch(argv[1]);
  } catch (std::bad_alloc const& e) {
    const std::string limit = MemoryShortage::limit_clause();
    std::cerr << "Not enough memory to run the batch file " << argv[1] << " (" << e.what() << ")"
              << (created ? " while reporting a failure of the batch"
                          : " while creating the simulator")
              << (limit.empty() ? "" : ", ") << limit << "\n";
  } catch (std::exception const& e) {
    std::cerr << e.what() << "\n";
  } catch (std::string const& text) {
    std::cerr << text << "\n";
  } catch (...) {
    std::cerr << "Unknown exception\n";
  }
  return 1;
}
