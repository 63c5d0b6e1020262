// The domain turned into grids and point sets that leave the simulation: the block of facies,
// grain sizes and ages in regular cells as one grid file, 2D maps on the domain's own geometry,
// the channel raster and the dated points of the piles.
//
// Notation: nx', ny' the nodes of the exported box; nz the cells of height dz (m); z0 the centre
// of the lowest cell (m, geographic); nv = nx'·ny'·nz the values of one variable; zref the
// reference elevation (m, geographic); sx, sy the regional slope along the grid's x and y.
#include "Domain.hpp"

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "CenterlineDisc.hpp"
#include "Channel.hpp"
#include "EMap.hpp"
#include "Invariant.hpp"
#include "PointsSet.hpp"
#include "TectoMap.hpp"
#include "Topo.hpp"
#include "TraceMessage.hpp"
#include "iTracer.hpp"

namespace {

// The values of a list as reals, for a grid.
template <class List>
std::vector<double> as_reals(List const& list)
{
  return std::vector<double>(list.begin(), list.end());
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
  if (!save_facies && !save_grain && !save_age) {
    trace_message(_tracer, TL_ERROR, "Error in saveSimu: no variable to write!");
    return false;
  }
  try {
    // Cells: both bounds given, or the domain's own range (a single bound is not enough).
    double zmin = 0, zmax = 0;
    int nz = 0;
    VerticalDiscretizationPolicy policy = VDP_DOMAIN_RANGE;
    if (min_z != QV_UNKNOWN_REAL_VALUE && max_z != QV_UNKNOWN_REAL_VALUE) {
      zmin = min_z;
      zmax = max_z;
      policy = VDP_ZMIN_ZMAX;
    }
    QV_int nv = 0;
    std::string reason;
    if (!box_cells(ix_min, ix_max, iy_min, iy_max, dz, zmin, zmax, nz, policy, nv, &reason)) {
      trace_message(_tracer, TL_ERROR, "Error in saveSimu: " + reason);
      return false;
    }
    // A block of no node is no grid any reader takes back: refused, nothing written.
    if (nz < 1 || ix_max < ix_min || iy_max < iy_min) {
      std::ostringstream why;
      why << "Error in saveSimu: no cell to write (";
      if (nz < 1)
        why << "the elevations from " << zmin << " m to " << zmax << " m hold no cell of " << dz
            << " m)";
      else
        why << "the box holds no column)";
      trace_message(_tracer, TL_ERROR, why.str());
      return false;
    }

    // The cells, read as getRegular reads them; a stop of the host ends the export here, before
    // any file is touched.
    FaciesList vfacies;
    AgeList vage;
    RealList vgrain;
    announce_box(ix_min, ix_max);
    if (!append_cells(ix_min, ix_max, iy_min, iy_max, zmin, nz, dz, vfacies,
                      save_age ? &vage : nullptr, save_grain ? &vgrain : nullptr)) {
      trace_message(_tracer, TL_ERROR, "Error in saveSimu!");
      return false;
    }

    // nx' × ny' × nz nodes at the geographic position of node (ix_min, iy_min) and the centre of
    // the lowest cell, turned as the domain.
    GridParams geometry;
    geometry.reset(_dx, _dy, dz, ix_max - ix_min + 1, iy_max - iy_min + 1, nz, 0, 0, 0);
    const Point2D corner = grid2Geo(ix_min, iy_min);
    geometry.setLocation(corner.get_abscissa(), corner.get_ordinate(), zmin);
    geometry.setRotation(_rotation);
    auto prepare = [&](GridReal& grid, char const* name, double undefined,
                       std::vector<double> const& data) {
      grid.reset(geometry);
      grid.set_name(name);
      grid.set_undef_string(na);
      grid.set_undef_value(undefined);
      if (nv > 0) grid.fill_zyx(nv, data.data());
    };
    GridReal facies_grid, grain_grid, age_grid;
    std::vector<GridReal*> chosen;
    if (save_facies) {
      QV_ASSERT_IN((QV_int)vfacies.size() == nv, "src/kernel/DomainExport.cpp");
      prepare(facies_grid, "Facies", UNAVAILABLE_FACIES, as_reals(vfacies));
      chosen.push_back(&facies_grid);
    }
    if (save_grain) {
      QV_ASSERT_IN((QV_int)vgrain.size() == nv, "src/kernel/DomainExport.cpp");
      prepare(grain_grid, "Grain Size", UNAVAILABLE_GRAIN_SIZE, vgrain);
      chosen.push_back(&grain_grid);
    }
    if (save_age) {
      QV_ASSERT_IN((QV_int)vage.size() == nv, "src/kernel/DomainExport.cpp");
      prepare(age_grid, "Age", UNAVAILABLE_AGE, as_reals(vage));
      chosen.push_back(&age_grid);
    }
    GridReal& main = *chosen.front();
    for (std::size_t k = 1; k < chosen.size(); ++k) main.add_variable(chosen[k]);
    if (!main.write(path, _tracer, format, order)) {
      trace_message(_tracer, TL_ERROR,
                    "Error while writing simulation file:\n" + main.last_error());
      return false;
    }
    return true;
  } catch (...) {
    trace_message(_tracer, TL_ERROR, "Error in saveSimu!");
    return false;
  }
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
  QV_ASSERT_IN(elevations.size() == nodes.size(), "src/kernel/DomainExport.cpp");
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
