// The grid export of the deposit block (periodic or final) and the end-of-batch exports:
// topography, horizontal facies slices, histogram and wells extracted from the simulated block.
#include "NewJournalFile.hpp"

#include <iomanip>
#include <new>
#include <sstream>

#include "Core.hpp"
#include "CoreList.hpp"
#include "Domain.hpp"
#include "GridReal.hpp"
#include "MemoryShortage.hpp"
#include "Simulator.hpp"
#include "TraceMessage.hpp"
#include "iDomain.hpp"
#include "iSimulator.hpp"
#include "iTracer.hpp"

namespace {

// A slice samples one cell of this height (m) centred on its elevation at every node.
constexpr double SLICE_CELL_HEIGHT = 0.1;
// Digits of the age in the name of a periodic export (zero-padded; more when the age needs them).
constexpr int EXPORT_AGE_DIGITS = 6;

}  // namespace

bool NewJournalFile::exportSimuT2Q(bool with_age)
{
  if (_simulator == nullptr || !_simulator->ready(false)) return false;
  std::ostringstream name;
  name << _t2q_file;
  if (with_age)
    name << "_" << std::setw(EXPORT_AGE_DIGITS) << std::setfill('0') << _simulator->getAge()
         << ".t2q";
  iDomain const* domain = _simulator->getDomain();
  // -1 (exactly) asks for the domain's range as it stands at the first export; keeping it makes
  // the periodic grids of one batch comparable cell for cell.
  if (_t2q_ztop == -1) _t2q_ztop = domain->getMeanTopo(true);
  if (_t2q_zbot == -1) _t2q_zbot = domain->getZrefGeo();
  trace_parts(tracer(), TL_INFO, "Saving ", name.str(), " between {", _t2q_zbot, "m, ", _t2q_ztop,
              "m} by ", _t2q_dz, "m...");
  return domain->saveT2Q(name.str(), _t2q_dz, _t2q_facies, _t2q_grain, _t2q_age, _t2q_zbot,
                         _t2q_ztop, _t2q_order);
}

int NewJournalFile::run_exports()
{
  // Every export asked is tried, also after one that failed, whatever way it failed (an answer
  // false, or an exception such as an allocation that fails): each failure says why, and any of
  // them fails the batch.
  iTracer const* t = tracer();
  iDomain const* domain = _simulator->getDomain();
  const std::string nodes = nodes_text(domain);
  bool failed = false;
  if (_t2q && _t2q_it <= 0) {
    const std::string error = "Cannot save the simulation in " + _t2q_file;
    failed |= !guarded_export("the deposit block (T2Q_FILE " + _t2q_file + ")", error,
                              "the deposit block of " + nodes + " columns", [&] {
                                if (exportSimuT2Q(false)) return true;
                                trace_message(t, TL_ERROR, error);
                                return false;
                              });
  }
  if (_topo) {
    const std::string error = "Cannot save the topography in " + _topo_file;
    failed |= !guarded_export("the topography (TOPO_FILE " + _topo_file + ")", error,
                              "the topography of " + nodes + " nodes", [&] {
                                if (_simulator->saveTopo(_topo_file, GFF_T2Q, "+Y +X +Z", true,
                                                         QV_UNKNOWN_INT_VALUE))
                                  return true;
                                trace_message(t, TL_ERROR, error);
                                return false;
                              });
  }
  if (_slice && export_slices() != STE_NO_ERROR) failed = true;
  if (_histo) {
    const std::string error = "Cannot save histogram in " + _histo_file;
    failed |= !guarded_export(
        "the histogram (HISTO_FILE " + _histo_file + ")", error,
        "the histogram of the sand bodies of " + nodes + " pillars" + units_text(domain), [&] {
          trace_message(t, TL_INFO, "Saving " + _histo_file + "...");
          // 1e30 and 2147483647 leave the value to be derived from the other one. The reader
          // bounds HISTO_NZ to [1, 1000000] when it is given.
          const double class_size = _histo_dz > 0 ? _histo_dz : QV_UNKNOWN_REAL_VALUE;
          const int levels = _histo_nz > 0 ? static_cast<int>(_histo_nz) : QV_UNKNOWN_INT_VALUE;
          if (_simulator->saveHistogram(_histo_file, class_size, levels)) return true;
          trace_message(t, TL_ERROR, error);
          return false;
        });
  }
  if (_exp_well && export_wells() != STE_NO_ERROR) failed = true;
  doing(std::string());
  return failed ? STE_UNKNOWN_ERROR : STE_NO_ERROR;
}

bool NewJournalFile::guarded_export(std::string const& what, std::string const& error,
                                    std::string const& making,
                                    std::function<bool()> const& body) const
{
  // The reserve a failure's message needs, taken again after an earlier failure gave it up.
  MemoryShortage::reserve();
  try {
    doing("in the export of " + what);
    return body();
  } catch (...) {
    // Given up before anything is made: the text of the failure needs room.
    MemoryShortage::release();
    const std::string cause = export_cause(making);
    trace_message(tracer(), TL_ERROR, error + "\n" + cause);
    return false;
  }
}

std::string NewJournalFile::export_cause(std::string const& making)
{
  const std::optional<std::string> what = MemoryShortage::current_failure();
  if (!what) return Domain::failure_cause();
  const std::string limit = MemoryShortage::limit_clause();
  return "not enough memory (" + *what + ") for " + making + (limit.empty() ? "" : ", " + limit);
}

void NewJournalFile::doing(std::string const& text) const
{
  if (auto* kernel = dynamic_cast<Simulator*>(_simulator)) kernel->doing(text);
}

std::string NewJournalFile::nodes_text(iDomain const* domain)
{
  if (domain == nullptr) return "the domain's";
  return std::to_string(domain->getNbNodeX()) + " x " + std::to_string(domain->getNbNodeY());
}

std::string NewJournalFile::units_text(iDomain const* domain)
{
  auto const* kernel = dynamic_cast<Domain const*>(domain);
  if (kernel == nullptr) return std::string();
  return " holding " + std::to_string(kernel->units_held()) + " deposit units";
}

int NewJournalFile::export_slices()
{
  iDomain const* domain = _simulator->getDomain();
  const int nx = domain->getNbNodeX();
  const int ny = domain->getNbNodeY();
  // Each slice is tried, also after one that failed (an exception included).
  int result = STE_NO_ERROR;
  for (std::size_t k = 0; k < _slice_z.size(); ++k) {
    // The slice is sampled at the elevation asked, which its name carries; a pillar that does
    // not reach it reads 255 (undefined facies), and the file holds 255 there.
    const double z = _slice_z[k];
    std::string const& file = _slice_files[k];
    std::ostringstream at;
    at << "the slice at " << z << " m";
    if (!guarded_export(at.str() + " (SLICE_FILE " + file + ")",
                        "Cannot save the slice in " + file + ":",
                        at.str() + " of " + std::to_string(nx) + " x " + std::to_string(ny) +
                            " nodes",
                        [&] { return export_slice(z, file, nx, ny); }))
      result = STE_UNKNOWN_ERROR;
  }
  return result;
}

bool NewJournalFile::export_slice(double z, std::string const& file, int nx, int ny) const
{
  iTracer const* t = tracer();
  iDomain const* domain = _simulator->getDomain();
  FaciesList facies;
  double bottom = z - SLICE_CELL_HEIGHT / 2;
  int samples = 1;
  if (!domain->getRegular(0, nx - 1, 0, ny - 1, SLICE_CELL_HEIGHT, &facies, nullptr, nullptr,
                          &bottom, &samples)) {
    trace_message(t, TL_ERROR, "Cannot retrieve the slice");
    return false;
  }
  if (facies.size() != static_cast<std::size_t>(nx) * static_cast<std::size_t>(ny)) {
    trace_message(t, TL_ERROR, "Wrong slice size");
    return false;
  }
  GridReal slice(domain->getGrid());
  std::ostringstream variable;
  variable << "Slice_at_" << std::fixed << std::setprecision(6) << z << "m";
  slice.set_name(variable.str());
  trace_parts(t, TL_INFO, "Saving ", file, " at ", z, "m...");
  // getRegular gives x outer, y inner, one cell per pillar: z fastest, then y, then x.
  const RealList values(facies.begin(), facies.end());
  slice.fill_zyx(static_cast<QV_int>(values.size()), values.data());
  if (slice.write(file, t, GFF_T2Q, "+Y +X +Z")) return true;
  trace_message(t, TL_ERROR, "Cannot save the slice in " + file + ":\n" + slice.last_error());
  return false;
}

int NewJournalFile::export_wells()
{
  iTracer const* t = tracer();
  // Each well is tried, also after one that failed (an exception included); the inference needs
  // every well retrieved (a well file that was not written still counts: its pillar was read).
  int result = STE_NO_ERROR;
  bool every_well = true;
  CoreList cores;
  for (std::size_t k = 0; k < _exp_nodes.size(); ++k) {
    // Named copies, not structured bindings, which a lambda of C++17 cannot capture.
    const int i = _exp_nodes[k].first;
    const int j = _exp_nodes[k].second;
    std::string const& file = _exp_files[k];
    const std::string well = "the well at indices [" + std::to_string(i) + ";" +
                             std::to_string(j) + "]";
    Core core;
    bool retrieved = false;
    // The error of the step under way when an exception ends it.
    std::string error = "Cannot retrieve the well " + file;
    const bool written = guarded_export(well + " (" + file + ")", error, well, [&] {
      trace_parts(t, TL_INFO, "Extracting well at indices [", i, ";", j, "]...");
      if (!_simulator->getWell(i, j, core, _exp_ranges[k].first, _exp_ranges[k].second)) {
        trace_message(t, TL_ERROR, error);
        return false;
      }
      retrieved = true;
      error = "Cannot save the well " + file;
      // Written all the same (the file was promised), but said: bounds that select nothing.
      if (core.samples().empty())
        trace_parts(t, TL_WARNING, "Extracted well ", file, " is empty: no deposit at indices [",
                    i, ";", j, "] between the elevation bounds ", _exp_ranges[k].first,
                    " m and ", _exp_ranges[k].second, " m");
      std::ostringstream title;
      title << "Well automatically extracted by Tarvo at " << i << "," << j;
      if (core.write(file, title.str())) return true;
      trace_message(t, TL_ERROR, error + "\n" + core.last_error);
      return false;
    });
    if (!written) result = STE_UNKNOWN_ERROR;
    if (!retrieved) {
      every_well = false;
      continue;
    }
    cores.push_back(core);
  }
  if (!every_well) return result;
  // An inference that fails is only reported; its histogram file asked and not written fails the
  // export, an exception included.
  std::string const& histogram = _histo ? _outw_histo_file : std::string();
  int reported = STE_NO_ERROR;
  const bool inferred = guarded_export(
      "the inference from the extracted wells" +
          (histogram.empty() ? std::string() : " (its histogram " + histogram + ")"),
      "Cannot calculate Nexus from extracted wells:",
      "the inference from " + std::to_string(cores.size()) + " extracted wells", [&] {
        reported = report_inference(cores, histogram, "extracted");
        return true;
      });
  if (!inferred && !histogram.empty()) reported = STE_UNKNOWN_ERROR;
  return result != STE_NO_ERROR ? result : reported;
}
