// Network: the overbank flood and its aggradation map.
//
// Notation:
//   nx, ny     the domain's node counts; dx, dy its lags (m);
//   mx         the domain's margin width along x (cells);
//   NX, NY     the map's counts: nx + 2·mx columns, ny + n_low + n_high rows;
//   (I, J)     map indices; domain node (I − mx, J − n_low);
//   e          the centerline elevation at a source cell (m, relative);
//   A          a source's bank side: +1 outer bank, −1 inner bank, 0 centerline;
//   F          the channel's flow at a source cell (hmax: maximum flow depth H, se:
//              superelevation, u0: velocity, u1: velocity perturbation);
//   hmax       the channel's maximum depth for its current mean depth (m);
//   ext        the flood's thickness decay length (m); grdec the grain-size decay length (m);
//   d          distance to the channel (m);
//   z_L        the ground of the cell being computed (m): its feeders' elevations are taken
//              relative to it (the lifted frame, where the cell's own ground is 0).
// Over flat ground at z0 a source surface S gives the flood surface z0 + (S − z0)·exp(−d/thdec)
// and the deposit (S − z0)·exp(−d/thdec)·df at distance d, down to 1 mm: each cell takes the
// self-weighted means Σx²/Σx of its closer neighbours' shares (AggradInfo::share_of, the one
// place that arithmetic is written).
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <new>
#include <sstream>
#include <vector>

#include "Channel.hpp"
#include "Facies.hpp"
#include "Flow.hpp"
#include "Invariant.hpp"
#include "MeanderCalculator.hpp"
#include "Network.hpp"
#include "QvConstants.hpp"
#include "QvMath.hpp"
#include "RealText.hpp"
#include "TraceMessage.hpp"
#include "iParameters.hpp"
#include "iTracer.hpp"

namespace {

// Source values of the fluvial system, and the defaults of the turbidite one.
constexpr double source_grain = 0.5625;         // class 8: the channel's bank-full sand
constexpr double default_deposit_grain = 0.1875;  // a deposit grain size that decayed to nothing
constexpr double levee_grain = 0.3125;          // Levee from here up, Overbank below
constexpr double grain_zero = 1e-9;             // a grain size or deposit factor below is 0
constexpr double overspill_percentile = 0.75;   // the grain size carried over the levee
// Turbidite sources: the superelevation weighs the deposit factor by 5 per unit of the height
// above the channel; the velocity perturbation stretches the decay lengths by half its ratio to
// the velocity, within a factor 4 either way.
constexpr double superelevation_weight = 5.0;
constexpr double perturbation_weight = 0.5;
constexpr double min_stretch = 0.25;
constexpr double max_stretch = 4.0;
constexpr double velocity_zero = 1e-6;  // m/s
// The mean aggradation thickness when the law gives none (m).
constexpr double fallback_mean_thickness = 2.0;
// Random decay length: a log-normal factor exp(σ·g − σ²/2) of mean 1, σ = 0.1.
constexpr double extension_sigma = 0.1;
constexpr double extension_shift = 0.005000000000000001;  // 0.1² / 2
// Entries reserved per map column in the source lists: a channel crosses the map a few times.
constexpr std::size_t reserve_per_column = 10;
// What of the flood map a refused growth is for.
constexpr char flood_cells[] = "its cells";
constexpr char flood_distances[] = "the buffers of their distances";
constexpr char flood_sources[] = "the lists of the cells under the channel";

// The table of exp values kept by the flood: 2^14 entries of 16 bytes, within a core's second
// level cache; a flood of the default domain meets a few tens of thousands of arguments, most
// of them again and again, cell after cell at the same distances. Fibonacci hashing spreads the
// bits of the arguments over the slots.
constexpr unsigned flood_exp_bits = 14;
constexpr std::uint64_t flood_exp_hash = 0x9E3779B97F4A7C15ull;

// exp(x) from the table of 2^flood_exp_bits entries at table (Network::ExpEntry): a
// direct-mapped table, the entry of x chosen by a multiplicative hash of its bits. Every entry
// holds an argument and exp of it (at first 0 and exp(0)), so what it returns is always what exp
// returns; a miss computes exp(x) and takes the entry.
template <class Entry>
inline double flood_exp_lookup(Entry* table, double x)
{
  std::uint64_t bits = 0;
  std::memcpy(&bits, &x, sizeof bits);
  Entry& entry = table[static_cast<std::size_t>((bits * flood_exp_hash) >> (64 - flood_exp_bits))];
  if (entry.bits != bits) {
    entry.bits = bits;
    entry.value = std::exp(x);
  }
  return entry.value;
}

// Cells fetched ahead of their turn in the flood's order, by cache lines of 64 bytes.
constexpr std::size_t prefetch_distance = 16;
constexpr std::size_t flood_cache_line = 64;

// Σx² and Σx of one field over a cell's shares, from the cell's own value x0: the field's
// self-weighted mean Σx²/Σx (Network::compute_cell).
struct SelfWeighted {
  explicit SelfWeighted(double x0) : squares(x0), sum(x0) {}
  void add(double x) { AggradInfo::gather(x, sum, squares); }
  double mean() const { return AggradInfo::self_weighted(squares, sum); }
  double squares;
  double sum;
};

// Stores in local the deposit of its fed shares (Network::compute_cell): thdec and th their
// means already worked out, thpot, df, gr (each share's grain size decayed over its step) and
// grdec their self-weighted means, the surface local.z + the mean of the lifted surfaces;
// status 0.
void store_deposit(AggradInfo& local, AggradShare const* shares, int fed, double thdec, double th)
{
  // The other fields' means, the surface's in the lifted frame (its own value there is 0).
  SelfWeighted thpot(local.thpot);
  SelfWeighted df(local.df);
  SelfWeighted zsurf(0.0);
  SelfWeighted grdec(local.grdec);
  for (int k = 0; k < fed; ++k) {
    AggradShare const& f = shares[k];
    thpot.add(f.thpot);
    df.add(f.df);
    zsurf.add(f.zsurf);
    grdec.add(f.grdec);
  }
  local.thdec = thdec;
  local.thpot = thpot.mean();
  local.th = th;
  local.df = df.mean();
  local.zsurf = zsurf.mean() + local.z;
  local.grdec = grdec.mean();
  // Then the grain sizes decayed over each feeder's step, gr' = gr·exp(delta/grdec), the other
  // means already stored: none of them is kept across the calls of exp.
  SelfWeighted gr(local.gr);
  for (int k = 0; k < fed; ++k)
    gr.add(AggradInfo::decayed_grain(shares[k].gr, shares[k].delta, shares[k].grdec));
  local.gr = gr.mean();
  local.status = 0;
}

// The 8 neighbours of a cell, in the order they are offered as feeders.
constexpr int neighbour_steps[8][2] = {{0, -1}, {0, 1},  {-1, 0}, {-1, -1},
                                      {-1, 1}, {1, 0}, {1, -1}, {1, 1}};

}  // namespace

double Network::next_extension(double x, bool random)
{
  if (!random) return x;
  // ext = (x − 1)·exp(0.1·g − 0.005) + 1: the factor has mean 1, so ext keeps its mean.
  const double g = _gauss();
  const double ext = (x - 1) * std::exp(extension_sigma * g - extension_shift) + 1;
  if (_tracer != nullptr && _tracer->traceAggrad())
    trace_parts(_tracer, TL_DEBUG, "New thickness decrease extension is: ", ext);
  return ext;
}

void Network::make_aggrad_map(int& n_low, int& n_high)
{
  const int nx = _domain->getNbNodeX();
  const int ny = _domain->getNbNodeY();
  QV_ASSERT_AT(nx > 0, "nbx > 0", invariant_file, __LINE__);
  QV_ASSERT_AT(ny > 0, "nby > 0", invariant_file, __LINE__);
  // Unset margins (2147483647) would ask for a map of billions of columns.
  QV_ASSERT_AT(_domain->margins_set(), "_domain->margins_set()", invariant_file, __LINE__);
  const double dx = _domain->getMeshX();
  const double dy = _domain->getMeshY();
  const int mx = _domain->margin_x();

  // Rows below and above the domain so that the map holds the channel's whole y extent:
  // n_low = trunc(−ymin/dy) when ymin < 0, n_high = trunc((ymax − ny·dy)/dy) when ymax > ny·dy,
  // else one row.
  double ymin = 0;
  double ymax = 0;
  _ch->calculate_y_bounds(ymin, ymax);
  const double top = ny * dy;
  const double low = ymin >= 0 ? 1 : std::trunc(-ymin / dy);
  const double high = ymax > top ? std::trunc((ymax - top) / dy) : 1;
  // Only a channel thrown far off the grid (a damaged state) needs more rows than an int holds.
  QV_ASSERT_AT(qv_truncate_to_int(low, n_low) && qv_truncate_to_int(high, n_high) &&
                   ny + low + high <= std::numeric_limits<int>::max(),
               "flood map rows within the int range", invariant_file, __LINE__);

  const int NX = nx + 2 * mx;
  const int NY = ny + n_low + n_high;
  shape_flood_map(Grid2DGeom(dx, dy, NX, NY, -mx * dx, -n_low * dy, 1));
  if (_tracer != nullptr && _tracer->traceAggrad())
    trace_parts(_tracer, TL_DEBUG, static_cast<GridParams const&>(*_amap));
}

Network::FloodMap::FloodMap(Grid2DGeom const& geometry)
    : Grid2D<AggradInfo>(geometry.getDx(), geometry.getDy(), 1, 1, geometry.getOx(),
                         geometry.getOy(), 1)
{
  // The grid's own single cell is replaced by room of the map's own making.
  delete[] _first_element;
  _first_element = nullptr;
  reshape(geometry);
}

Network::FloodMap::~FloodMap()
{
  // Cells are plain records: the room is released without destroying them one by one; the
  // grid's destructor then finds no cells.
  ::operator delete(_first_element);
  _first_element = nullptr;
}

void Network::FloodMap::take_room(std::size_t count)
{
  ::operator delete(_first_element);
  _first_element = nullptr;
  _capacity = 0;
  _made = 0;
  _first_element = static_cast<AggradInfo*>(::operator new(count * sizeof(AggradInfo)));
  _capacity = count;
}

void Network::FloodMap::make_cells_up_to(std::size_t count)
{
  for (; _made < count; ++_made) new (_first_element + _made) AggradInfo();
}

void Network::FloodMap::reshape(Grid2DGeom const& geometry)
{
  const std::size_t count =
      static_cast<std::size_t>(geometry.getNx()) * static_cast<std::size_t>(geometry.getNy());
  // Room for half as many cells again as held when it grows: the channel's ends wander a few
  // rows further beyond the domain from flood to flood.
  if (count > _capacity) take_room(std::max(count, _capacity + _capacity / 2));
  Grid2DGeom::operator=(geometry);
  make_cells_up_to(count);
}

void Network::shape_flood_map(Grid2DGeom const& geometry)
{
  _amap = nullptr;
  const std::size_t count =
      static_cast<std::size_t>(geometry.getNx()) * static_cast<std::size_t>(geometry.getNy());
  constexpr double cell_bytes = sizeof(AggradInfo);
  if (_flood_map == nullptr || _flood_map->getNx() != geometry.getNx()) {
    // A new map, the old one still held while it is made.
    admit_flood_room(geometry, cell_bytes * static_cast<double>(count), flood_cells);
    _flood_map = std::make_unique<FloodMap>(geometry);
  } else {
    // The room reshape takes when it must grow, the old room released first.
    const std::size_t held = _flood_map->capacity();
    if (count > held) {
      const std::size_t room = std::max(count, held + held / 2);
      admit_flood_room(geometry, cell_bytes * static_cast<double>(room - held), flood_cells);
    }
    _flood_map->reshape(geometry);
  }
  _amap = _flood_map.get();
}

Channel::RoomCheck Network::source_room()
{
  Grid2DGeom const& geometry = *_amap;
  return [this, &geometry](double bytes) { admit_flood_room(geometry, bytes, flood_sources); };
}

void Network::admit_flood_room(Grid2DGeom const& geometry, double bytes, char const* part)
{
  double need = 0;
  if (_domain == nullptr || _domain->admit_storage(bytes, need)) return;
  std::ostringstream text;
  text << "overbank flood map of " << geometry.getNx() << " x " << geometry.getNy()
       << " cells of " << real_with_digits(geometry.getDx()) << " m x "
       << real_with_digits(geometry.getDy())
       << " m (the domain with its margins and the channel's extent), " << part << ",";
  refuse_storage(text.str(), bytes, need);
}

void Network::prepare_source_lists(std::vector<IPos>& cells, std::vector<double>* elevations,
                                   std::vector<double>* curvatures, std::vector<int>* banks)
{
  const std::size_t room = reserve_per_column * static_cast<std::size_t>(_amap->getNx());
  cells.clear();
  cells.reserve(room);
  if (elevations != nullptr) {
    elevations->clear();
    elevations->reserve(room);
  }
  if (curvatures != nullptr) {
    curvatures->clear();
    curvatures->reserve(room);
  }
  if (banks != nullptr) {
    banks->clear();
    banks->reserve(room);
  }
}

void Network::finish_aggrad_map(std::vector<IPos> const& cells, int n_low, int n_high)
{
  if (cells.empty()) {
    trace_message(_tracer, TL_INFO, "   Channel is too far from the domain: no aggradation");
    _amap = nullptr;
  }
  _domain->compute_border_zmin();
  _domain->compute_border_zmax();
  if (_amap == nullptr) return;
  // Every cell new, with z the true topography with water (pillar top plus water depth, as
  // Domain::get_topo_extrapolated gives it on the grid), extrapolated over the map's margins,
  // row by row (the cells are those of the last flood).
  const int mx = _domain->margin_x();
  const int my = std::max(n_low, n_high);
  const int nx = _domain->getNbNodeX();
  const int ny = _domain->getNbNodeY();
  AggradInfo* cell = _amap->pointer(0, 0);
  for (int J = 0; J < _amap->getNy(); ++J) {
    const int j = J - n_low;
    DepositionSet const* row = j >= 0 && j < ny ? _domain->pointer(0, j) : nullptr;
    for (int I = 0; I < _amap->getNx(); ++I, ++cell) {
      const int i = I - mx;
      *cell = AggradInfo();
      if (row != nullptr && i >= 0 && i < nx)
        cell->z = row[i]._ztop + row[i].water_depth();
      else
        cell->z = _domain->get_topo_extrapolated(true, true, i, j, mx, my, true);
    }
  }
}

void Network::create_aggrad_map_new(std::vector<IPos>& cells, int& n_low,
                                    std::vector<double>* elevations,
                                    std::vector<double>* curvatures, std::vector<int>* banks,
                                    std::vector<Flow>* flows)
{
  if (_domain == nullptr || _ch == nullptr) return;
  _amap = nullptr;  // left over by an interrupted flood
  int n_high = 0;
  make_aggrad_map(n_low, n_high);
  prepare_source_lists(cells, elevations, curvatures, banks);
  if (flows != nullptr) flows->clear();
  _ch->find_grid_points_new(*_amap, cells, banks, flows, elevations, curvatures, source_room());
  finish_aggrad_map(cells, n_low, n_high);
}

void Network::create_aggrad_map(std::vector<IPos>& cells, int& n_low,
                                std::vector<double>* elevations, std::vector<double>* curvatures)
{
  if (_domain == nullptr || _ch == nullptr) return;
  QV_ASSERT_AT(_amap == nullptr, "_amap == NULL", invariant_file, __LINE__);
  int n_high = 0;
  make_aggrad_map(n_low, n_high);
  prepare_source_lists(cells, elevations, curvatures, nullptr);
  _ch->find_grid_points(*_amap, cells, elevations, curvatures, source_room());
  finish_aggrad_map(cells, n_low, n_high);
}

void Network::set_flood_sources(std::vector<IPos> const& cells, int n_low,
                                std::vector<double> const& elevations,
                                std::vector<int> const& banks, std::vector<Flow> const& flows,
                                double ext, double grain_decay_length, double mean_thickness)
{
  QV_ASSERT_AT(_amap != nullptr, "_amap != NULL", invariant_file, __LINE__);
  if (_domain == nullptr || _ch == nullptr) return;
  const bool turbidite = _params->usingTurbi();
  QV_ASSERT_AT(elevations.size() == cells.size(), "elevations.size() == cells.size()",
               invariant_file, __LINE__);
  QV_ASSERT_AT(!turbidite || (banks.size() == cells.size() && flows.size() == cells.size()),
               "banks.size() == cells.size() && flows.size() == cells.size()", invariant_file,
               __LINE__);
  const int mx = _domain->margin_x();
  const double hmax = _calc->hmax_from_hmean(_ch->mean_depth());
  // m: the mean aggradation thickness, 2 m when the law gives none.
  const double m = mean_thickness > 0 ? mean_thickness : fallback_mean_thickness;
  for (std::size_t k = 0; k < cells.size(); ++k) {
    AggradInfo& Q = _amap->getObject(cells[k].i, cells[k].j);
    const double e = elevations[k];
    double gr = source_grain;
    double h = 1;
    double df = 1;
    double lift = 0;
    if (turbidite) {
      const int A = banks[k];
      Flow const& F = flows[k];
      // t: the ground the current spills onto, the highest dry neighbour of the node.
      const double t = _domain->get_topo_neigh_dry(cells[k].i - mx, cells[k].j - n_low);
      // h_above = H − hmax: the height of the current above the channel's banks.
      const double h_above = F.hmax() - hmax;
      QV_ASSERT_AT(h_above > 0, "h_above_ch > 0.", invariant_file, __LINE__);
      // df = (A·se/h_above·5 + 1)·(m/h_above): more on the superelevated outer bank.
      const double B = (A * F.se() / h_above * superelevation_weight + 1.0) * (m / h_above);
      df = B < grain_zero ? 0.0 : B;
      // gr: the 0.75 percentile of the load at the ground's height above the bed, e − hmax.
      const double c = F.flow_percent_grainsize_at(t - (e - hmax), overspill_percentile, A);
      gr = c < grain_zero ? source_grain : c;
      // h = clamp(A·|u1|/u0·0.5 + 1, 0.25, 4): the outer bank's faster flow spreads farther.
      if (std::fabs(F.u0()) > velocity_zero) {
        h = A * std::fabs(F.u1()) / F.u0() * perturbation_weight + 1.0;
        h = std::min(max_stretch, std::max(min_stretch, h));
      }
      lift = h_above;
    }
    Q.zsurf = e + lift;
    Q.gr = gr;
    Q.thdec = ext * h;
    Q.grdec = h * grain_decay_length;
    Q.df = df;
    Q.status = -2;
  }
}

void Network::make_overbank(double decay_thickness, double grain_decay_length,
                            double mean_thickness, bool random_decay)
{
  if (_domain == nullptr || _ch == nullptr) return;
  int n_low = 0;
  create_aggrad_map_new(_flood_cells, n_low, &_flood_elevations, &_flood_curvatures,
                        &_flood_banks, &_flood_flows);
  if (_amap == nullptr) return;
  const double ext = next_extension(decay_thickness, random_decay);
  set_flood_sources(_flood_cells, n_low, _flood_elevations, _flood_banks, _flood_flows, ext,
                    grain_decay_length, mean_thickness);
  compute_aggrad_map(_flood_cells, n_low);
  _amap = nullptr;  // the cells stay for the next flood
  _last_ob = _iteration;
}

double Network::flood_reach(std::vector<IPos> const& cells) const
{
  constexpr double everywhere = std::numeric_limits<double>::infinity();
  // T: the sources' largest thickness decay length; depth: the largest depth of a source's
  // surface above the ground of one of its 8-neighbours in the map.
  double T = 0;
  double depth = -everywhere;
  for (IPos const& c : cells) {
    AggradInfo const& Q = _amap->getObject(c.i, c.j);
    if (Q.status != -2) continue;
    if (!(Q.thdec > 0) || !(Q.grdec > 0) || !std::isfinite(Q.thdec) || !std::isfinite(Q.zsurf))
      return everywhere;
    // A cell's decay length is Σx²/Σx over at most 9 terms, each at most the largest source's:
    // a square that vanishes or overflows would fail "mean.thdec > 0" in a cell beyond the reach.
    const double square = Q.thdec * Q.thdec;
    if (!(square > 0) || !std::isfinite(16 * square)) return everywhere;
    T = std::max(T, Q.thdec);
    for (auto const& step : neighbour_steps) {
      const int i = c.i + step[0];
      const int j = c.j + step[1];
      if (i < 0 || j < 0 || i > _imax || j > _jmax) continue;
      const double z = _amap->getObject(i, j).z;
      if (!std::isfinite(z)) return everywhere;
      depth = std::max(depth, Q.zsurf - z);
    }
  }
  if (!(T > 0)) return everywhere;  // no source feeds anything: nothing to bound
  // Ground that is not finite anywhere on the map could turn a vanishing contribution into a
  // failed check ("fi.th >= 0") beyond the reach: every cell visited then.
  AggradInfo const* cell = _amap->pointer(0, 0);
  const std::size_t count =
      static_cast<std::size_t>(_amap->getNx()) * static_cast<std::size_t>(_amap->getNy());
  for (std::size_t k = 0; k < count; ++k)
    if (!std::isfinite(cell[k].z)) return everywhere;
  // R = T·ln(2·depth/min_th): beyond, Δ·exp(−d/T) < min_th / 2. No source deeper than
  // min_th / 2: not even the first cells can be fed.
  if (!(depth > AggradInfo::min_th / 2)) return 0;
  return T * std::log(2 * depth / AggradInfo::min_th);
}

void Network::compute_aggrad_map(std::vector<IPos> const& cells, int n_low)
{
  QV_ASSERT_AT(_amap != nullptr, "_amap != NULL", invariant_file, __LINE__);
  if (_distance_buffers == nullptr) _distance_buffers = make_distance_buffers();
  Grid2DGeom const& geometry = *_amap;
  danielsson(cells, *_amap, _flood_order, *_distance_buffers,
             [this, &geometry](double bytes) {
               admit_flood_room(geometry, bytes, flood_distances);
             });
  _imax = _amap->getNx() - 1;
  _jmax = _amap->getNy() - 1;
  const double reach = flood_reach(cells);
  const int mx = _domain->margin_x();
  const int nx = _domain->getNbNodeX();
  const int ny = _domain->getNbNodeY();
  // The order jumps around the map (cells at one distance lie all along the channel), so every
  // cell and its neighbours are fetched from memory ahead of their turn.
  const std::size_t count = _flood_order.size();
  const auto total = static_cast<std::ptrdiff_t>(count);
  const std::ptrdiff_t row = _amap->getNx();
  AggradInfo const* first = _amap->pointer(0, 0);
  for (std::size_t k = 0; k < count; ++k) {
    if (_flood_order[k]->dch > reach) {
      // Beyond the reach every cell would end computed with nothing.
      for (std::size_t r = k; r < count; ++r)
        if (_flood_order[r]->status == -1) _flood_order[r]->status = 0;
      break;
    }
    if (k + prefetch_distance < count) {
      const std::ptrdiff_t ahead = _flood_order[k + prefetch_distance] - first;
      for (std::ptrdiff_t r : {-row, std::ptrdiff_t{0}, row}) {
        for (std::ptrdiff_t n = ahead + r - 1; n <= ahead + r + 1; ++n)
          if (n >= 0 && n < total) __builtin_prefetch(&first[n].dch);
      }
      // and the pillar it may deposit into, every line of it: a deposit reads and writes fields
      // from the first to the last.
      const int ia = static_cast<int>(ahead % row) - mx;
      const int ja = static_cast<int>(ahead / row) - n_low;
      if (ia >= 0 && ia < nx && ja >= 0 && ja < ny) {
        char const* pillar = reinterpret_cast<char const*>(_domain->pointer(ia, ja));
        for (std::size_t line = 0; line < sizeof(DepositionSet); line += flood_cache_line)
          __builtin_prefetch(pillar + line);
      }
    }
    AggradInfo* P = _flood_order[k];
    if (!compute_deposit(P)) continue;
    const int id = P->i - mx;
    const int jd = P->j - n_low;
    if (id < 0 || id >= nx || jd < 0 || jd >= ny) continue;  // a margin cell only passes it on
    const double df = P->df;
    QV_ASSERT_AT(!std::isnan(df), "!std::isnan(df)", invariant_file, __LINE__);
    const double g = P->gr < grain_zero ? default_deposit_grain : P->gr;
    const Facies facies(static_cast<unsigned char>(g >= levee_grain ? FACIES_LV_ID : FACIES_OB_ID),
                        g);
    const double th = P->th * df;
    _domain->deposit(RE_OVERBANK, id, jd, th, facies, _iteration, _mb);
  }
}

bool Network::compute_deposit(AggradInfo* local)
{
  QV_ASSERT_AT(local != nullptr, "local != NULL", invariant_file, __LINE__);
  if (local->status == -2 || local->status == 0) return false;
  QV_ASSERT_AT(local->th == 0., "local->th == 0.", invariant_file, __LINE__);
  return compute_cell(*local);
}

Network::ExpEntry* Network::flood_exp_table()
{
  if (_flood_exp.empty()) _flood_exp.assign(std::size_t{1} << flood_exp_bits, {0, std::exp(0.0)});
  return _flood_exp.data();
}

double Network::flood_exp(double x) { return flood_exp_lookup(flood_exp_table(), x); }

bool Network::compute_cell(AggradInfo& local)
{
  // Each field becomes Σx²/Σx over the feeders' shares, a mean weighted by the values
  // themselves, the cell's own initial value counted in both sums. The cell is computed in a
  // frame lifted by its ground z_L (every elevation minus z_L): each share depends only on
  // elevation differences, and the surfaces become flood depths above the cell, never negative,
  // so that their mean is a mean of depths whatever the reference elevation. (Surfaces averaged
  // as elevations would weigh by the frame, and below 0 their sum would not be divided at all.)
  ExpEntry* const table = flood_exp_table();
  auto exp = [table](double x) { return flood_exp_lookup(table, x); };
  const double base = local.z;
  const double dch = local.dch;
  AggradInfo const* cells = _amap->pointer(0, 0);
  const int imax = _imax;
  const int jmax = _jmax;
  const std::ptrdiff_t row = static_cast<std::ptrdiff_t>(imax) + 1;
  // Away from the map's edges every neighbour is on the map.
  const bool inner = local.i > 0 && local.j > 0 && local.i < imax && local.j < jmax;
  AggradShare shares[8];
  int fed = 0;
  for (auto const& step : neighbour_steps) {
    const int i = local.i + step[0];
    const int j = local.j + step[1];
    if (!inner && (i < 0 || j < 0 || i > imax || j > jmax)) continue;
    AggradInfo const& N = cells[i + row * j];
    // Only closer cells feed: they come earlier in the order, so they are computed.
    if (!(N.dch < dch)) continue;
    // The feeder's elevations in the lifted frame, where the cell's ground is 0.
    const AggradInfo::Offer offer =
        AggradInfo::share_of(N, N.z - base, N.zsurf - base, 0.0, dch, exp, shares[fed]);
    if (offer == AggradInfo::Offer::share)
      ++fed;
    else
      AggradInfo::report(offer);
  }
  if (fed == 0) {
    local.status = 0;  // nothing reaches the cell
    return false;
  }
  // The thickness and its decay length first: they decide whether the cell gets a deposit, and
  // only then are the grain sizes decayed.
  SelfWeighted thdec(local.thdec);
  SelfWeighted th(local.th);
  for (int k = 0; k < fed; ++k) {
    thdec.add(shares[k].thdec);
    th.add(shares[k].th);
  }
  QV_ASSERT_AT(th.squares >= 0, "mean.th >= 0", invariant_file, __LINE__);
  const double mean_thdec = thdec.mean();
  const double mean_th = th.mean();
  QV_ASSERT_AT(mean_thdec > 0, "mean.thdec > 0", invariant_file, __LINE__);
  if (!(mean_th >= AggradInfo::min_th)) {
    local.status = 0;  // too thin: computed, passes nothing on
    return false;
  }
  store_deposit(local, shares, fed, mean_thdec, mean_th);
  return true;
}
