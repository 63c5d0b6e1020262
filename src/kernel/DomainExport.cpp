// The domain turned into grids and point sets that leave the simulation: the block of facies,
// grain sizes and ages in regular cells as one grid file, 2D maps on the domain's own geometry,
// the channel raster and the dated points of the piles.
//
// Notation: nx', ny' the nodes of the exported box; nz the cells of height dz (m); z0 the centre
// of the lowest cell (m, geographic); zref the reference elevation (m, geographic); sx, sy the
// regional slope along the grid's x and y.
#include "Domain.hpp"

#include <algorithm>
#include <exception>
#include <iterator>
#include <memory>
#include <new>
#include <sstream>
#include <string>
#include <vector>

#include "BlockSampler.hpp"
#include "CenterlineDisc.hpp"
#include "Channel.hpp"
#include "EMap.hpp"
#include "Invariant.hpp"
#include "MemoryShortage.hpp"
#include "PointsSet.hpp"
#include "RealText.hpp"
#include "SampledGrid.hpp"
#include "SystemMemory.hpp"
#include "TectoMap.hpp"
#include "Topo.hpp"
#include "TraceMessage.hpp"
#include "iTracer.hpp"

namespace {

// The export's failures: the first line is the one hosts and scripts know, the cause follows on
// a line of its own.
const std::string SAVE_SIMU_ERROR = "Error in saveSimu!\n";
const std::string WRITE_ERROR = "Error while writing simulation file:\n";

// The variables of the block, in the order in which they are written (that of the choices
// facies, grain size, age): the grid's name in the file and the value written as undefined (a
// cell outside its pile reads these, so that it is undefined in every variable).
struct ExportVariable {
  BlockSampler::Variable which;
  char const* name;
  double undefined;
};
const ExportVariable EXPORT_VARIABLES[] = {
    {BlockSampler::FACIES, "Facies", UNAVAILABLE_FACIES},
    {BlockSampler::GRAIN_SIZE, "Grain Size", UNAVAILABLE_GRAIN_SIZE},
    {BlockSampler::AGE, "Age", UNAVAILABLE_AGE},
};

// The cells of an export: between both bounds when both are given, otherwise over the domain's
// own range (a single bound is not enough); zmin and zmax take the bounds.
VerticalDiscretizationPolicy export_policy(double min_z, double max_z, double& zmin, double& zmax)
{
  zmin = zmax = 0;
  if (min_z == QV_UNKNOWN_REAL_VALUE || max_z == QV_UNKNOWN_REAL_VALUE) return VDP_DOMAIN_RANGE;
  zmin = min_z;
  zmax = max_z;
  return VDP_ZMIN_ZMAX;
}

}  // namespace

// --- 2D maps -----------------------------------------------------------------------------------

template <class Value>
void Domain::map_pillars(GridReal& grid, Value value) const
{
  grid.reset(getGrid());
  for (int i = 0; i < _nx; ++i)
    for (int j = 0; j < _ny; ++j) grid.set_at(i, j, value(getObject(i, j)));
}

bool Domain::getTopo(Topo& topo, bool with_water, QV_age age_limit) const
{
  if (age_limit == static_cast<QV_age>(QV_UNKNOWN_INT_VALUE)) {
    map_pillars(topo, [with_water](DepositionSet const& pillar) {
      return pillar.getZTopGeo() + (with_water ? pillar.water_depth() : 0.0);
    });
  } else {
    // The surface as it stood at that age; the water of today does not belong to it.
    map_pillars(topo, [age_limit](DepositionSet const& pillar) {
      double z = 0;
      Facies facies;
      pillar.age_info(age_limit, z, facies);
      return z;
    });
  }
  return true;
}

bool Domain::get_emap(EMap& emap) const
{
  map_pillars(emap, [](DepositionSet const& pillar) { return pillar.erodibility(); });
  return true;
}

bool Domain::get_zul(Topo& topo) const
{
  map_pillars(topo, [](DepositionSet const& pillar) {
    return pillar.getZulRel() == QV_UNKNOWN_REAL_VALUE ? QV_UNKNOWN_REAL_VALUE
                                                       : pillar.getZulGeo();
  });
  return true;
}

bool Domain::get_tecto_map(TectoMap& map) const
{
  map_pillars(map, [](DepositionSet const& pillar) { return pillar.tecto_rate(); });
  return true;
}

bool Domain::get_points_set(PointsSet& set, unsigned age) const
{
  set.clear();
  set.set_name(0, "Age");
  set.set_name(1, "Delta");
  for (int i = 0; i < _nx; ++i)
    for (int j = 0; j < _ny; ++j)
      if (!getObject(i, j).append_points(set, age)) return false;
  return true;
}

// --- The block as a grid file ------------------------------------------------------------------

bool Domain::saveT2Q(std::string const& filename, QV_real dz, bool save_facies, bool save_grain,
                     bool save_age, QV_real min_z, QV_real max_z, std::string const& order) const
{
  return save_simu(filename, GFF_T2Q, dz, 0, _nx - 1, 0, _ny - 1, save_facies, save_grain,
                   save_age, min_z, max_z, order, "NA");
}

bool Domain::save_simu(std::string const& path, GridFileFormat const& format, double dz,
                       int ix_min, int ix_max, int iy_min, int iy_max, bool save_facies,
                       bool save_grain, bool save_age, double min_z, double max_z,
                       std::string const& order, std::string const& na) const
{
  std::string message;
  ExportBox box{ix_min, ix_max, iy_min, iy_max, dz, 0, 0};
  const ExportChoice chosen{save_facies, save_grain, save_age};
  // Whether the box's cells are known: a failure after it names them.
  bool sized = false;
  try {
    if (!save_facies && !save_grain && !save_age) {
      message = SAVE_SIMU_ERROR + "no variable to write";
    } else if (export_cells(box, min_z, max_z, message)) {
      sized = true;
      if (write_export(path, format, order, na, box, chosen, message)) return true;
    }
  } catch (...) {
    message = SAVE_SIMU_ERROR + (sized ? export_failure_cause(format, order, box, chosen)
                                       : failure_cause());
  }
  trace_message(_tracer, TL_ERROR, message);
  return false;
}

std::string Domain::t2q_cells_refusal(QV_real dz, QV_real min_z, QV_real max_z) const
{
  double zmin = 0, zmax = 0;
  const VerticalDiscretizationPolicy policy = export_policy(min_z, max_z, zmin, zmax);
  return cells_refusal(0, _nx - 1, 0, _ny - 1, dz, zmin, zmax, 0, policy);
}

bool Domain::export_cells(ExportBox& box, double min_z, double max_z, std::string& message) const
{
  double zmin = 0, zmax = 0;
  const VerticalDiscretizationPolicy policy = export_policy(min_z, max_z, zmin, zmax);
  QV_int cells = 0;
  std::string reason;
  if (!box_cells(box.ix_min, box.ix_max, box.iy_min, box.iy_max, box.dz, zmin, zmax, box.nz,
                 policy, cells, &reason)) {
    message = SAVE_SIMU_ERROR + reason;
    return false;
  }
  // A block of no node is no grid any reader takes back: refused, nothing written.
  std::ostringstream why;
  if (box.nz < 1)
    why << "no cell to write (the elevations from " << zmin << " m to " << zmax
        << " m hold no cell of " << box.dz << " m)";
  else if (box.ix_max < box.ix_min || box.iy_max < box.iy_min)
    why << "no cell to write (the box holds no column)";
  else if (!isValid(box.ix_min, box.iy_min) || !isValid(box.ix_max, box.iy_max))
    why << "the box of nodes [" << box.ix_min << ", " << box.ix_max << "] x [" << box.iy_min
        << ", " << box.iy_max << "] reaches off the grid of " << _nx << " x " << _ny << " nodes";
  if (!why.str().empty()) {
    message = SAVE_SIMU_ERROR + why.str();
    return false;
  }
  box.z0 = zmin;
  return true;
}

double Domain::export_buffer_bytes(GridFileFormat const& format, std::string const& order,
                                  ExportBox const& box, ExportChoice const& chosen)
{
  return static_cast<double>(BlockSampler::bytes_for(
      box.ix_max - box.ix_min + 1, box.iy_max - box.iy_min + 1, box.nz,
      GridReal::lines_order(format, order), chosen.age, chosen.grain));
}

std::string Domain::export_failure_cause(GridFileFormat const& format, std::string const& order,
                                         ExportBox const& box, ExportChoice const& chosen)
{
  const std::optional<std::string> what = MemoryShortage::current_failure();
  if (!what) return failure_cause();
  // The sizes the export works with: its cells, and the buffers it holds while it writes them
  // (the writer's lines and the file's own buffer come on top of them).
  const std::string limit = MemoryShortage::limit_clause();
  const long long nx = box.ix_max - box.ix_min + 1;
  const long long ny = box.iy_max - box.iy_min + 1;
  std::ostringstream text;
  text << "not enough memory (" << *what << ") while writing " << nx * ny * box.nz << " cells ("
       << nx << " x " << ny << " columns of " << box.nz << " cells of " << real_to_text(box.dz)
       << " m), the export's buffers holding "
       << SystemMemory::in_units(export_buffer_bytes(format, order, box, chosen));
  if (!limit.empty()) text << ", " << limit;
  return text.str();
}

GridParams Domain::export_geometry(ExportBox const& box) const
{
  // nx' × ny' × nz nodes at the geographic position of node (ix_min, iy_min) and the centre of
  // the lowest cell, turned as the domain.
  GridParams geometry;
  geometry.reset(_dx, _dy, box.dz, box.ix_max - box.ix_min + 1, box.iy_max - box.iy_min + 1,
                 box.nz, 0, 0, 0);
  const Point2D corner = grid2Geo(box.ix_min, box.iy_min);
  geometry.setLocation(corner.get_abscissa(), corner.get_ordinate(), box.z0);
  geometry.setRotation(_rotation);
  return geometry;
}

bool Domain::write_export(std::string const& path, GridFileFormat const& format,
                          std::string const& order, std::string const& na, ExportBox const& box,
                          ExportChoice const& chosen, std::string& message) const
{
  // The cells are sampled while the file is written, in the order of its node lines.
  const std::string lines = GridReal::lines_order(format, order);
  const int nx = box.ix_max - box.ix_min + 1;
  const int ny = box.iy_max - box.iy_min + 1;
  std::unique_ptr<BlockSampler> sampler;
  try {
    sampler = std::make_unique<BlockSampler>(*this, box.ix_min, box.iy_min, nx, ny, box.z0,
                                             box.nz, box.dz, lines, chosen.age, chosen.grain);
  } catch (std::bad_alloc const&) {
    const std::string limit = MemoryShortage::limit_clause();
    message = SAVE_SIMU_ERROR + "not enough memory for the " +
              SystemMemory::in_units(export_buffer_bytes(format, order, box, chosen)) +
              " of the export's buffers" + (limit.empty() ? "" : ", " + limit);
    return false;
  }
  // The grids, the first chosen the main one and the others its added variables.
  const GridParams geometry = export_geometry(box);
  const bool wanted[] = {chosen.facies, chosen.grain, chosen.age};
  std::vector<std::unique_ptr<SampledGrid>> grids;
  for (std::size_t n = 0; n < std::size(EXPORT_VARIABLES); ++n) {
    if (!wanted[n]) continue;
    ExportVariable const& variable = EXPORT_VARIABLES[n];
    grids.push_back(std::make_unique<SampledGrid>(geometry, *sampler, variable.which));
    SampledGrid& grid = *grids.back();
    grid.set_name(variable.name);
    grid.set_undef_string(na);
    grid.set_undef_value(variable.undefined);
    if (grids.size() > 1) grids.front()->add_variable(&grid);
  }
  SampledGrid& main = *grids.front();
  main.clear_last_error();
  if (main.write(path, _tracer, format, order)) return true;
  // Every failure of the writer has its message, but for a stop of the host's progress function.
  message = main.last_error().empty() ? SAVE_SIMU_ERROR + "the host stopped the export"
                                      : WRITE_ERROR + main.last_error();
  return false;
}

// --- Channel raster ----------------------------------------------------------------------------

bool Domain::getCenterlineDisc(CenterlineDisc& disc, iChannel const* channel) const
{
  // Only the kernel's own channel can list the nodes it covers; another implementation of the
  // interface is refused like a missing channel.
  return get_cl_disc(disc, dynamic_cast<Channel const*>(channel), 1.0);
}

bool Domain::get_cl_disc(CenterlineDisc& disc, Channel const* channel, double value) const
{
  disc.reset(getGrid());
  disc.fill(-1);
  // The nodes under the channel and the centerline elevation at each, from the channel's walk
  // over this domain's grid; a missing channel lists none.
  std::vector<IPos> nodes;
  std::vector<double> elevations;
  if (channel != nullptr) channel->find_grid_points(*this, nodes, &elevations, nullptr);
  return raster_channel(disc, nodes, elevations, value);
}

// d = e + zref − i·dx·sx − j·dy·sy: the centerline elevation with the regional slope taken off,
// so that the raster shows the channel's own relief; scaled to (d − dmin)·value / (dmax − dmin).
bool Domain::raster_channel(CenterlineDisc& disc, std::vector<IPos> const& nodes,
                            std::vector<double> const& elevations, double value) const
{
  QV_ASSERT_IN(elevations.size() == nodes.size(), invariant_file);
  const double zref = getZrefGeo();
  auto detrended = [&](std::size_t k) {
    return elevations[k] + zref - nodes[k].i * _dx * _slope_x - nodes[k].j * _dy * _slope_y;
  };
  double dmin = QV_MAX_REAL_VALUE;
  double dmax = QV_MIN_REAL_VALUE;
  for (std::size_t k = 0; k < nodes.size(); ++k) {
    const double d = detrended(k);
    dmin = std::min(dmin, d);
    dmax = std::max(dmax, d);
  }
  // A flat detrended channel (or none) has no relief to scale.
  if (nodes.empty() || !(dmax > dmin + QV_EPSILON)) {
    trace_message(_tracer, TL_ERROR, "Error calculating discretized channel");
    return false;
  }
  for (std::size_t k = 0; k < nodes.size(); ++k)
    disc.set_at(nodes[k].i, nodes[k].j, (detrended(k) - dmin) * value / (dmax - dmin));
  return true;
}
