#pragma once
// iDomain: the query interface of the simulation domain, the grid of deposit pillars, as a host
// (the Python module, the batch journal) and the kernel's own users (cutting a deviated core over
// the grid, loading a well onto it) see it. Domain is its implementation.
//
// The operations are declared in the order of the interface's slots; a host reaches them in this
// order, and the Python methods take their keyword names and defaults from these declarations.
// Node indices (ix, iy) are 0-based; locations are in metres, geographic (the world frame of
// input and well files) or relative (the grid location subtracted and the grid rotation undone);
// elevations in metres, "Geo" ones geographic, "Rel" ones relative to the reference elevation.
// No operation changes the domain; the list and grid operations write only into what the caller
// passes in. Refusals are traced as errors through the domain's tracer and answered by false,
// 0 or an empty list, as each operation says; nothing is thrown to the caller.
//
// Regular vertical cells (the getRegular* read-outs and the export): nz cells of height dz whose
// centres are z0 + k·dz (geographic). The bottom z0 − dz/2 and the count come from the caller or
// from the domain: with neither, the domain's lowest bottom to highest top cut into whole cells
// (a remainder above half a cell adds one, and the range is centred on the cells); with the
// bottom only, (highest top − bottom) / dz rounded half away from zero cells; with the count only,
// from the lowest bottom; a count of 0 or less gives no cell (warning "Vertical discretization
// between [<zmin>, <zmax>] will return 0 sample"). A cell centre below a pile or above its top
// (1e-6 m tolerance) reads facies 255, age 0, grain size 0; inside, the facies id, the age at the
// top of the unit holding it and the unit's grain size. 1e30 marks a bound that is not given,
// 2147483647 a count that is not given.

#include <string>

#include "DepositUnit.hpp"
#include "GridParams.hpp"
#include "Point2D.hpp"
#include "QvConstants.hpp"
#include "QvTypes.hpp"

class CenterlineDisc;
class Topo;
class iChannel;

class iDomain {
public:
  virtual ~iDomain() = default;

  // The regional slope (m/m) and its components along the grid's x and y axes.
  virtual QV_real getSlope() const = 0;
  virtual QV_real getSlopeAlongX() const = 0;
  virtual QV_real getSlopeAlongY() const = 0;
  // The domain's reference elevation (m, geographic): the elevation of the grid location. Pillar
  // and well elevations are stored relative to it.
  virtual QV_real getZrefGeo() const = 0;
  // The grid rotation (degrees, counter-clockwise from the geographic axes).
  virtual QV_real getRotGridGeo() const = 0;
  // The absolute flow direction (whole degrees).
  virtual QV_real getRotFlowGeo() const = 0;
  // x and y of the grid location (m, geographic).
  virtual Point2D getOriginGeo() const = 0;
  // The largest erodibility coefficient of the domain.
  virtual QV_real getErodMax() const = 0;
  // The largest pillar age (iterations).
  virtual QV_age getOldestAge() const = 0;
  // The highest pillar top and the lowest pillar bottom (m, geographic).
  virtual QV_real getZMaxGeo() const = 0;
  virtual QV_real getZMinGeo() const = 0;
  // The same relative to the reference elevation.
  virtual QV_real getZMaxRel() const = 0;
  virtual QV_real getZMinRel() const = 0;
  // The node spacings along the grid's x and y axes (m, > 0); a node's cell extends half a mesh
  // on each side of it.
  virtual QV_real getMeshX() const = 0;
  virtual QV_real getMeshY() const = 0;
  // The node counts along x and y.
  virtual QV_int getNbNodeX() const = 0;
  virtual QV_int getNbNodeY() const = 0;
  // A copy of the grid geometry.
  virtual GridParams getGrid() const = 0;
  // The lowest, highest and mean pillar top (m, geographic), with the water depth above it when
  // with_water_depth is true.
  virtual QV_real getMinTopo(bool with_water_depth = true) const = 0;
  virtual QV_real getMaxTopo(bool with_water_depth = true) const = 0;
  virtual QV_real getMeanTopo(bool with_water_depth = true) const = 0;
  // The share (0 to 1) of the facies id fac among the deposits between the geographic elevations
  // zmin and zmax (either order) over the whole grid: the mean thickness of the units of that id
  // (grain class ignored) over the mean thickness of all units, both cut to the bounds; 0 when
  // the total is not above 1e-6 m. An open zmin (1e30) stands for the reference elevation, an
  // open zmax for no upper bound. An id above 13: error "Error in volume1D!" and 0.
  virtual QV_real getProportionFull(QV_stut fac, QV_real zmin = QV_UNKNOWN_REAL_VALUE,
                                    QV_real zmax = QV_UNKNOWN_REAL_VALUE) const = 0;
  // The same over the nodes ix_min to ix_max by iy_min to iy_max (inclusive, 0-based), an open
  // zmin meaning no lower bound. A corner off the grid: error "Wrong indices!" and 0; an empty
  // box gives 0; an id above 13: error "Error in volume1D!" and 0.
  virtual QV_real getProportion(QV_stut fac, QV_int ix_min, QV_int ix_max, QV_int iy_min,
                                QV_int iy_max, QV_real zmin = QV_UNKNOWN_REAL_VALUE,
                                QV_real zmax = QV_UNKNOWN_REAL_VALUE) const = 0;
  // The geographic location of node (ix, iy); any indices are accepted and extrapolate the grid.
  virtual Point2D getGeoPointFromGrid(QV_int const& ix, QV_int const& iy) const = 0;
  // The geographic location of the relative point relPoint.
  virtual Point2D getGeoPointFromRel(Point2D const& relPoint) const = 0;
  // The relative location of the geographic point geoPoint, without rounding.
  virtual Point2D getRelPointFromGeo(Point2D const& geoPoint) const = 0;
  // The relative location of node (ix, iy); any indices are accepted and extrapolate the grid.
  virtual Point2D getRelPointFromGrid(QV_int const& ix, QV_int const& iy) const = 0;
  // The grid coordinates of the node nearest to a relative or a geographic point: relative
  // frame, origin subtracted, divided by the meshes, each coordinate rounded half away from
  // zero. The result may lie outside the grid; no check.
  virtual Point2D getGridPointFromRel(Point2D const& relPoint) const = 0;
  virtual Point2D getGridPointFromGeo(Point2D const& geoPoint) const = 0;
  // True when 0 <= ix <= nx − 1 and 0 <= iy <= ny − 1.
  virtual bool isValid(QV_int const& ix, QV_int const& iy) const = 0;
  // The deposit units of pillar (ix, iy), bottom first (facies id, thickness in m, age at the
  // unit's base, grain size): getIrregular into a new list, empty when that fails.
  virtual DepositsList getDeposits(QV_int ix, QV_int iy) const = 0;
  // Replaces the content of *list by the deposit units of pillar (ix, iy); true. A null list:
  // error "Error in getIrregular!", false; a node off the grid: error "Wrong indices!", false,
  // the list untouched.
  virtual bool getIrregular(QV_int ix, QV_int iy, DepositsList* list) const = 0;
  // Samples pillar (ix, iy) in regular cells of height zStep (m, > 0) from the bottom *zBot (m,
  // geographic) for *nbSample cells (each pointer null, or pointing to 1e30 or 2147483647: not
  // given; never written through). facies (required), ages and granulo (null: not wanted) are
  // emptied, then get one value per cell, bottom cell first. True. Errors, false, the lists
  // untouched: a null facies list, "Error in getRegularPile!"; cells that cannot be made, the
  // same text followed on its own line by the reason (a zStep that is not a finite length above
  // 0, bounds that are not finite, no range of elevations, "no simulation launched yet: every
  // pile is empty, ..." when every pile is empty, more than 2147483647 cells, lists beyond the
  // memory the run may still take); a node off the grid, "Wrong indices!".
  virtual bool getRegularPile(QV_int ix, QV_int iy, QV_real zStep, FaciesList* facies,
                              AgeList* ages = nullptr, RealList* granulo = nullptr,
                              QV_real* zBot = nullptr, QV_int* nbSample = nullptr) const = 0;
  // The same sampling for every node of the box, appended to the lists (not emptied): x index
  // outer, y index inner, each pillar's cells bottom first. Progress: ix_min − ix_max first (the
  // answer not used), then 1 after each x column, a false answer stopping with false. True also
  // for an empty box. Errors "Error in getRegular!", false: a null facies list; followed on its
  // own line by the reason, the reasons of getRegularPile (nothing appended), and a node of the
  // box off the grid, "the box of nodes [<ix_min>, <ix_max>] x [<iy_min>, <iy_max>] reaches off
  // the grid of <nx> x <ny> nodes" (the columns before it stay appended).
  virtual bool getRegular(QV_int ix_min, QV_int ix_max, QV_int iy_min, QV_int iy_max,
                          QV_real zStep, FaciesList* facies, AgeList* ages = nullptr,
                          RealList* granulo = nullptr, QV_real* zBot = nullptr,
                          QV_int* nbSample = nullptr) const = 0;
  // getRegular over the whole grid with this bottom and count (1e30, 2147483647: not given),
  // giving its facies, grain sizes or ages; an empty list when getRegular fails.
  virtual FaciesList getRegularFacies(QV_real zStep, QV_real zBot, QV_int nbSample) const = 0;
  virtual RealList getRegularGrain(QV_real zStep, QV_real zBot, QV_int nbSample) const = 0;
  virtual AgeList getRegularAge(QV_real zStep, QV_real zBot, QV_int nbSample) const = 0;
  // topo takes the grid's geometry; node (i, j) the geographic top of pillar (i, j), plus its
  // water depth when with_water, or, for an age_limit other than 2147483647, the elevation of the
  // pillar's surface at that age (with_water not used). True.
  virtual bool getTopo(Topo& topo, bool with_water = true,
                       QV_age age_limit = QV_UNKNOWN_INT_VALUE) const = 0;
  // Writes the deposits of the whole grid in regular cells of height dz as one T2Q grid file
  // (variables "Facies", "Grain Size", "Age" among those chosen, undefined text "NA"), between
  // min_z and max_z (geographic; both must be given, else the domain's own range), in the axis
  // order given. False, with an error, when no variable is chosen ("Error in saveSimu: no
  // variable to write!"); before anything is sampled, when the cells cannot be made: "Error in
  // saveSimu: cell height <dz> m is not a finite length above 0", "Error in saveSimu: elevation
  // bounds <min_z> m and <max_z> m are not finite", "Error in saveSimu: no range of elevations to
  // sample: the lowest bottom (<b> m) is not below the highest top (<t> m); give both bounds",
  // "Error in saveSimu: <n> cells (<nx> x <ny> columns of <nz> cells of <dz> m) exceed the limit
  // of 2147483647 cells"; when the sampling is stopped by the host ("Error in saveSimu!"); or
  // when the file cannot be written ("Error while writing simulation file:" and the grid's
  // reason). The file is written under a temporary name and renamed into place once complete:
  // after a failure filename is as it was.
  virtual bool saveT2Q(std::string const& filename, QV_real dz, bool save_facies,
                       bool save_grain, bool save_age, QV_real min_z = QV_UNKNOWN_REAL_VALUE,
                       QV_real max_z = QV_UNKNOWN_REAL_VALUE,
                       std::string const& order = QV_DEFAULT_CELLS_ORDER) const = 0;
  // Rasterises the channel on the grid: disc takes the grid's geometry, every node −1, the nodes
  // under the channel its elevation less the regional slope scaled to [0, 1]. A null channel, a
  // channel of another implementation, no node under it or a detrended span of at most 1e-6 m:
  // error "Error calculating discretized channel", false.
  virtual bool getCenterlineDisc(CenterlineDisc& disc, iChannel const* channel) const = 0;
};
