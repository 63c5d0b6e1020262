// The grid export of the deposit block (periodic or final) and the end-of-batch exports:
// topography, horizontal facies slices, histogram and wells extracted from the simulated block.
#include "NewJournalFile.hpp"

#include <iomanip>
#include <sstream>

#include "Core.hpp"
#include "CoreList.hpp"
#include "GridReal.hpp"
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
  // Every export asked is tried, also after one that failed: each failure says why, and any of
  // them fails the batch.
  iTracer const* t = tracer();
  bool failed = false;
  if (_t2q && _t2q_it <= 0 && !exportSimuT2Q(false)) {
    trace_message(t, TL_ERROR, "Cannot save the simulation in " + _t2q_file);
    failed = true;
  }
  if (_topo && !_simulator->saveTopo(_topo_file, GFF_T2Q, "+Y +X +Z", true, QV_UNKNOWN_INT_VALUE)) {
    trace_message(t, TL_ERROR, "Cannot save the topography in " + _topo_file);
    failed = true;
  }
  if (_slice && export_slices() != STE_NO_ERROR) failed = true;
  if (_histo) {
    trace_message(t, TL_INFO, "Saving " + _histo_file + "...");
    // 1e30 and 2147483647 leave the value to be derived from the other one. The reader bounds
    // HISTO_NZ to [1, 1000000] when it is given.
    const double class_size = _histo_dz > 0 ? _histo_dz : QV_UNKNOWN_REAL_VALUE;
    const int levels = _histo_nz > 0 ? static_cast<int>(_histo_nz) : QV_UNKNOWN_INT_VALUE;
    if (!_simulator->saveHistogram(_histo_file, class_size, levels)) {
      trace_message(t, TL_ERROR, "Cannot save histogram in " + _histo_file);
      failed = true;
    }
  }
  if (_exp_well && export_wells() != STE_NO_ERROR) failed = true;
  return failed ? STE_UNKNOWN_ERROR : STE_NO_ERROR;
}

int NewJournalFile::export_slices()
{
  iTracer const* t = tracer();
  iDomain const* domain = _simulator->getDomain();
  const int nx = domain->getNbNodeX();
  const int ny = domain->getNbNodeY();
  // Each slice is tried, also after one that failed.
  int result = STE_NO_ERROR;
  for (std::size_t k = 0; k < _slice_z.size(); ++k) {
    // The slice is sampled at the elevation asked, which its name carries; a pillar that does
    // not reach it reads 255 (undefined facies), and the file holds 255 there.
    const double z = _slice_z[k];
    std::string const& file = _slice_files[k];
    FaciesList facies;
    double bottom = z - SLICE_CELL_HEIGHT / 2;
    int samples = 1;
    if (!domain->getRegular(0, nx - 1, 0, ny - 1, SLICE_CELL_HEIGHT, &facies, nullptr, nullptr,
                            &bottom, &samples)) {
      trace_message(t, TL_ERROR, "Cannot retrieve the slice");
      result = STE_UNKNOWN_ERROR;
      continue;
    }
    if (facies.size() != static_cast<std::size_t>(nx) * static_cast<std::size_t>(ny)) {
      trace_message(t, TL_ERROR, "Wrong slice size");
      result = STE_UNKNOWN_ERROR;
      continue;
    }
    GridReal slice(domain->getGrid());
    std::ostringstream variable;
    variable << "Slice_at_" << std::fixed << std::setprecision(6) << z << "m";
    slice.set_name(variable.str());
    trace_parts(t, TL_INFO, "Saving ", file, " at ", z, "m...");
    // getRegular gives x outer, y inner, one cell per pillar: z fastest, then y, then x.
    const RealList values(facies.begin(), facies.end());
    slice.fill_zyx(static_cast<QV_int>(values.size()), values.data());
    if (!slice.write(file, t, GFF_T2Q, "+Y +X +Z")) {
      trace_message(t, TL_ERROR, "Cannot save the slice in " + file + ":\n" + slice.last_error());
      result = STE_UNKNOWN_ERROR;
    }
  }
  return result;
}

int NewJournalFile::export_wells()
{
  iTracer const* t = tracer();
  // Each well is tried, also after one that failed; the inference needs every well retrieved (a
  // well file that was not written still counts: its pillar was read).
  int result = STE_NO_ERROR;
  bool every_well = true;
  CoreList cores;
  for (std::size_t k = 0; k < _exp_nodes.size(); ++k) {
    const auto [i, j] = _exp_nodes[k];
    std::string const& file = _exp_files[k];
    trace_parts(t, TL_INFO, "Extracting well at indices [", i, ";", j, "]...");
    Core core;
    if (!_simulator->getWell(i, j, core, _exp_ranges[k].first, _exp_ranges[k].second)) {
      trace_message(t, TL_ERROR, "Cannot retrieve the well " + file);
      result = STE_UNKNOWN_ERROR;
      every_well = false;
      continue;
    }
    // Written all the same (the file was promised), but said: bounds that select nothing.
    if (core.samples().empty())
      trace_parts(t, TL_WARNING, "Extracted well ", file, " is empty: no deposit at indices [", i,
                  ";", j, "] between the elevation bounds ", _exp_ranges[k].first, " m and ",
                  _exp_ranges[k].second, " m");
    std::ostringstream title;
    title << "Well automatically extracted by Tarvo at " << i << "," << j;
    if (!core.write(file, title.str())) {
      trace_message(t, TL_ERROR, "Cannot save the well " + file + "\n" + core.last_error);
      result = STE_UNKNOWN_ERROR;
    }
    cores.push_back(core);
  }
  if (!every_well) return result;
  const int reported = report_inference(cores, _histo ? _outw_histo_file : "", "extracted");
  return result != STE_NO_ERROR ? result : reported;
}
