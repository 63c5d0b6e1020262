// The batch run: the settings that hold for the whole batch, the sequences one after the other,
// the first-run initialisation of the simulator (conditioning wells, basement) and the snapshot
// directories.
#include "NewJournalFile.hpp"

#include <cerrno>
#include <iostream>
#include <sstream>
#include <system_error>

#include <sys/stat.h>
#include <sys/types.h>

#include "Core.hpp"
#include "CoreList.hpp"
#include "Domain.hpp"
#include "MeanderCalculator.hpp"
#include "NexusParams.hpp"
#include "Simulator.hpp"
#include "Topo.hpp"
#include "TraceMessage.hpp"
#include "iDomain.hpp"
#include "iParameters.hpp"
#include "iSimulator.hpp"
#include "iTracer.hpp"

namespace {

// Permission bits of a snapshot directory (before the process's umask).
constexpr mode_t SNAPSHOT_DIRECTORY_MODE = 0775;

// Levels of the proportion histogram of the inference from wells.
constexpr int INFERENCE_HISTOGRAM_LEVELS = 1000;

// Why the block export of the batch would refuse its cells, judged with the bounds as the first
// export would take them now (-1: the mean topography with water, the reference elevation);
// empty when it would make them (or the domain is not the kernel's own).
std::string t2q_cells_refusal(iDomain const& domain, double dz, double zbot, double ztop)
{
  auto const* kernel_domain = dynamic_cast<Domain const*>(&domain);
  if (kernel_domain == nullptr) return std::string();
  std::ostringstream bounds;
  bounds << "T2Q_DZ = " << dz << " m between T2Q_ZBOT = " << zbot;
  if (zbot == -1) {
    zbot = domain.getZrefGeo();
    bounds << " (" << zbot << " m, the reference elevation)";
  } else {
    bounds << " m";
  }
  bounds << " and T2Q_ZTOP = " << ztop;
  if (ztop == -1) {
    ztop = domain.getMeanTopo(true);
    bounds << " (" << ztop << " m, the mean topography now)";
  } else {
    bounds << " m";
  }
  const std::string reason = kernel_domain->t2q_cells_refusal(dz, zbot, ztop);
  if (reason.empty()) return reason;
  return "The T2Q export cannot be written: " + bounds.str() + ": " + reason;
}

}  // namespace

int NewJournalFile::launch()
{
  if (_simulator == nullptr) return STE_NOT_READY;
  // The snapshot saves of the run leave the batch's other files alone; after it, the simulator's
  // saves are the host's again.
  keep_from_saves(true);
  struct Release {
    NewJournalFile const& file;
    ~Release() { file.keep_from_saves(false); }
  } release{*this};
  // Statistics files that cannot be started (their header lost) are a failed output before the
  // first iteration: the tracer has said which and why.
  if (!apply_run_settings()) return STE_UNKNOWN_ERROR;
  iTracer const* t = tracer();
  for (NewJournalSequence& sequence : _sequences) {
    doing("in sequence #" + std::to_string(sequence.index()));
    const int code = sequence.launch(this);
    if (code == STE_NO_ERROR || code == STE_ZUL_REACHED) continue;
    trace_message(t, TL_ERROR, "Problem with simulator action: launch");
    std::string const& last = _simulator->getLastMessage();
    if (!last.empty()) trace_continuation(t, last);
    return code;
  }
  doing(std::string());
  trace_message(t, TL_INFO, "End of the simulation...");
  // An output lost on the way (each said why as it failed) fails the batch once all is written.
  if (run_exports() != STE_NO_ERROR || _output_failed) return STE_UNKNOWN_ERROR;
  trace_message(t, TL_INFO, "End of batch!");
  return STE_NO_ERROR;
}

bool NewJournalFile::apply_run_settings()
{
  // Either call puts every parameter back to that system's defaults: each batch starts afresh.
  iParameters* parameters = _simulator->getParameters();
  if (turbidite())
    parameters->setUsingTurbi();
  else
    parameters->setUsingFluvi();
  iTracer* t = _simulator->getTracer();
  t->setTraceLevel(_trace_level);
  if (!_stats) return true;
  t->setStatsFile(_stats_file);
  t->setCenterlineStatsFile(_stats_cl_file);
  if (_stats_it > 0) {
    t->setGenerateStatsIteration(true);
    t->setStatsInterval(static_cast<QV_age>(_stats_it));
  }
  t->setGenerateStatsAvulsion(_stats_av);
  t->setGenerateStatsProps(_stats_props);
  t->setGenerateCenterlineStats(_stats_cl);
  // The files get this run's rows only, under one header: a first sequence that restores a
  // snapshot appends to them, and would otherwise write under an earlier run's rows. The reset
  // truncates them and writes their header; each sequence start reopens them for appending. A
  // file that fails is reported by the tracer.
  const bool started = t->resetStatsFiles();
  t->closeStatsFile();
  t->closeCenterlineStatsFile();
  return started;
}

// ---- first-run initialisation ---------------------------------------------------------------

int NewJournalFile::initialize()
{
  if (_simulator == nullptr) return STE_NOT_READY;
  if (_simulator->ready(false)) return STE_NO_ERROR;
  const int code = _simulator->init(!_force_simu);
  if (code != STE_NO_ERROR) return code;
  iDomain const* domain = _simulator->getDomain();
  const int nx = domain->getNbNodeX();
  const int ny = domain->getNbNodeY();
  iTracer const* t = tracer();
  if (_exp_well) {
    for (auto const& [i, j] : _exp_nodes) {
      if (i < 1 || i > nx || j < 1 || j > ny) {
        trace_parts(t, TL_ERROR, "Extract well indices [", i, ";", j, "] out of range [", nx,
                    ";", ny, "]");
        return STE_INIT_ERROR;
      }
    }
  }
  CoreList cores;
  const int wells = add_wells(cores);
  if (wells != STE_NO_ERROR) return wells;
  // A histogram that cannot be written is a failed output, not a reason to stop: the run and
  // its other outputs go on, and the batch ends with the failure (launch).
  if (!_well_files.empty() &&
      report_inference(cores, _histo ? _inw_histo_file : "", "input") != STE_NO_ERROR)
    _output_failed = true;
  const int laid = lay_basement();
  if (laid != STE_NO_ERROR || !_t2q) return laid;
  // The block export's cells are known now, not only at its end.
  const std::string refusal =
      t2q_cells_refusal(*_simulator->getDomain(), _t2q_dz, _t2q_zbot, _t2q_ztop);
  if (refusal.empty()) return STE_NO_ERROR;
  trace_message(t, TL_ERROR, refusal);
  return STE_INIT_ERROR;
}

int NewJournalFile::add_wells(CoreList& cores)
{
  iTracer const* t = tracer();
  for (std::string const& name : _well_names)
    trace_message(t, TL_INFO, "Adding conditioning well " + name);
  for (std::size_t k = 0; k < _well_files.size(); ++k) {
    Core core;
    // The reader checked that the lists have one entry per well file.
    std::string const& name = _well_names[k];
    const std::string trajectory = k < _well_trajs.size() ? _well_trajs[k] : std::string();
    // The simulator traces its own reason for a refusal; the core's text is then empty.
    core.last_error.clear();
    if (!core.read(_well_files[k], trajectory) || !_simulator->addWell(name, core)) {
      trace_message(t, TL_ERROR, "Error loading well: " + name + "\n" + core.last_error);
      return STE_INIT_ERROR;
    }
    cores.push_back(core);
  }
  return STE_NO_ERROR;
}

int NewJournalFile::report_inference(CoreList const& cores, std::string const& histogram_file,
                                     std::string const& which) const
{
  iTracer const* t = tracer();
  NexusParams nexus;
  bool ok = false;
  // The inference traces why its histogram file was not written.
  std::string file_fault;
  const NexusParams found = MeanderCalculator::nexus_from_wells(
      cores, t, nexus, &ok, histogram_file, INFERENCE_HISTOGRAM_LEVELS, &file_fault);
  if (!ok)
    trace_message(t, TL_ERROR,
                  "Cannot calculate Nexus from " + which + " wells: " + MeanderCalculator::_msg);
  trace_message(t, TL_INFO, "Nexus automatic inference from " + which + " wells gives " +
                                found.description());
  // A histogram asked and not written is a failed output, as any export of the batch.
  return file_fault.empty() ? STE_NO_ERROR : STE_UNKNOWN_ERROR;
}

int NewJournalFile::lay_basement()
{
  if (_basement_topo.empty()) return STE_NO_ERROR;
  iTracer const* t = tracer();
  std::string fault;
  const GridFileFormat format = GridReal::get_format(_basement_topo, fault);
  if (format == GFF_ERROR) {
    const std::string message = "Cannot access to basement topography file: " + _basement_topo;
    trace_message(t, TL_ERROR, fault.empty() ? message : message + ": " + fault);
    return STE_INIT_ERROR;
  }
  if (format != GFF_T2Q) {
    trace_message(t, TL_ERROR, "Basement topography file must be T2Q format: " + _basement_topo);
    return STE_INIT_ERROR;
  }
  Topo basement;
  if (!basement.read(_basement_topo)) {
    trace_message(t, TL_ERROR, "Cannot read basement topography from input file: " +
                                   _basement_topo + ":\n" + basement.last_error());
    return STE_INIT_ERROR;
  }
  // BASEMENT_FACIES passed the reader's range check (a facies id).
  if (!keyed_input(_simulator, "BASEMENT_TOPO " + _basement_topo, [&] {
        return _simulator->replaceTopo(basement, SURF_REPL,
                                       static_cast<FillingFacies>(_basement_facies), false);
      })) {
    trace_message(t, TL_ERROR, "Cannot load basement topography from input file: " +
                                   _basement_topo);
    return STE_INIT_ERROR;
  }
  return STE_NO_ERROR;
}

bool NewJournalFile::keyed_input(iSimulator* simulator, std::string const& keys,
                                 std::function<bool()> const& load)
{
  auto* kernel = dynamic_cast<Simulator*>(simulator);
  return kernel != nullptr ? kernel->keyed_input(keys, load) : load();
}

// ---- snapshot directories -------------------------------------------------------------------

namespace {

// Something at path, or the directory made there; otherwise false with the system's error.
bool snapshot_directory_made(std::string const& path, int& error)
{
  // The system calls take the path as it is: nothing of it is ever interpreted by a shell.
  struct stat status;
  if (::stat(path.c_str(), &status) == 0) return true;
  if (::mkdir(path.c_str(), SNAPSHOT_DIRECTORY_MODE) == 0) return true;
  error = errno;
  return false;
}

}  // namespace

bool NewJournalFile::createDirectory(std::string const& path)
{
  int error = 0;
  if (snapshot_directory_made(path, error)) return true;
  std::cout << "Cannot create directory " << path << "\n";
  return false;
}

bool NewJournalFile::createDirectory(std::string const& path, iTracer const* tracer)
{
  int error = 0;
  if (snapshot_directory_made(path, error)) return true;
  trace_message(tracer, TL_ERROR,
                "Cannot create directory " + path + ": " + std::system_category().message(error));
  return false;
}
