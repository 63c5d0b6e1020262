// Network: ownership, lifecycle, margins, flow frame and scaled parameters, messages.
//
// Notation:
//   m        CHNL_MARGIN, the margin width in channel widths;
//   w        CHNL_WIDTH, the channel width (m);
//   dx, dy   the domain's lags (m);
//   mx, my   the domain's margin widths (cells).
#include "Network.hpp"

#include <cmath>
#include <limits>
#include <string>

#include "Channel.hpp"
#include "ChannelGrid.hpp"
#include "ChannelPoint.hpp"
#include "Invariant.hpp"
#include "MeanderCalculator.hpp"
#include "QvConstants.hpp"
#include "SeedGenerator.hpp"
#include "TraceMessage.hpp"
#include "iParameters.hpp"
#include "iTracer.hpp"

const std::array<char const*, 13> Network::scaled_keys = {
    KEY_CHNL_WIDTH,         KEY_CHNL_MAX_DEPTH,   KEY_CHNL_WAVELENGTH,  KEY_EROD_COEF,
    KEY_AG_OB_CONST,        KEY_AG_OB_MIN,        KEY_AG_OB_MAX,        KEY_AG_OB_NORM_MEAN,
    KEY_AG_OB_NORM_STDEV,   KEY_AG_OB_LOGNORM_MEAN, KEY_AG_OB_LOGNORM_STDEV, KEY_AG_LV_WIDTH,
    KEY_AG_EXP_DEC_THICK};

namespace {

// The equilibrium-profile level of a network no sequence has set yet (m).
constexpr double unset_ep = 100000.0;

}  // namespace

Network::Network(MeanderCalculator const* calc, iParameters* params, Domain* dom,
                 SeedGenerator* seeds, MassBalance* mb, UniformDistributionGenerator* uniform)
    : _margin_factor(QV_UNKNOWN_REAL_VALUE),
      _iteration(0),
      _last_ob(0),
      _last_av(0),
      _ep(unset_ep),
      _domain(dom),
      _cutoff_grid(nullptr),
      _ch(nullptr),
      _wet_graded(false),
      _not_filling(true),
      _nb_cutoff(0),
      _nb_chute_cutoff(0),
      _nb_avulsion(0),
      _nb_cutoff_avuls(0),
      _nb_cutoff_sum(0),
      _scale_base{},
      _u01_1(seeds, 0, 1),
      _u10_15(seeds, 10, 15),
      _u1_13(seeds, 1, 1.3),
      _u3_4(seeds, 3, 4),
      _u05_15(seeds, 0.5, 1.5),
      _u01_2(seeds, 0, 1),
      _u01_3(seeds, 0, 1),
      _u01_4(seeds, 0, 1),
      _gauss(seeds, 0, 1),
      _uniform(uniform),
      _amap(nullptr),
      _imax(QV_UNKNOWN_INT_VALUE),
      _jmax(QV_UNKNOWN_INT_VALUE),
      _fill_channel(nullptr),
      _filled_thickness(0),
      _params(params),
      _tracer(calc != nullptr ? calc->tracer() : nullptr),
      _calc(calc),
      _seeds(seeds),
      _mb(mb)
{
  QV_ASSERT_AT(dom != nullptr, "dom != NULL", invariant_file, __LINE__);
  clear();
  _domain = dom;
  _iteration = 0;
  _last_ob = 0;
  _last_av = 0;
  _uniform = uniform;
}

Network::~Network() { clear(); }

void Network::make_generators()
{
  _u01_1 = UniformDistributionGenerator(_seeds, 0, 1);
  _u10_15 = UniformDistributionGenerator(_seeds, 10, 15);
  _u1_13 = UniformDistributionGenerator(_seeds, 1, 1.3);
  _u3_4 = UniformDistributionGenerator(_seeds, 3, 4);
  _u05_15 = UniformDistributionGenerator(_seeds, 0.5, 1.5);
  _u01_2 = UniformDistributionGenerator(_seeds, 0, 1);
  _u01_3 = UniformDistributionGenerator(_seeds, 0, 1);
  _u01_4 = UniformDistributionGenerator(_seeds, 0, 1);
  _gauss = GaussianDistributionGenerator(_seeds, 0, 1);
}

void Network::clear()
{
  _margin_factor = QV_UNKNOWN_REAL_VALUE;
  _last_ob = 0;
  _last_av = 0;
  _ep = unset_ep;
  _domain = nullptr;
  drop_cutoff_grid();
  delete _ch;
  _ch = nullptr;
  clear_wet_cells();
  _footprint_key.clear();
  _not_filling = true;
  reset_statistics();
  make_generators();
  _uniform = nullptr;
  _amap = nullptr;
  _flood_map.reset();
  _imax = QV_UNKNOWN_INT_VALUE;
  _jmax = QV_UNKNOWN_INT_VALUE;
  _entry_points.clear();
  delete _fill_channel;
  _fill_channel = nullptr;
  _filled_thickness = 0;
}

void Network::resetFrom(Network const& other)
{
  _margin_factor = other._margin_factor;
  _iteration = other._iteration;
  _last_ob = other._last_ob;
  _last_av = other._last_av;
  _ep = other._ep;
  _not_filling = other._not_filling;
  _nb_cutoff = other._nb_cutoff;
  _nb_chute_cutoff = other._nb_chute_cutoff;
  _nb_avulsion = other._nb_avulsion;
  _nb_cutoff_avuls = other._nb_cutoff_avuls;
  _nb_cutoff_sum = other._nb_cutoff_sum;
  _tau_cut = other._tau_cut;
  _scale_base = other._scale_base;
  _imax = other._imax;
  _jmax = other._jmax;
  _entry_points = other._entry_points;
  _filled_thickness = other._filled_thickness;
  // The copy draws its next normal value where the source would.
  _gauss.take_pending(other._gauss);

  _amap = nullptr;
  // An empty cutoff grid of the source's geometry: the copy finds the cutoffs its source finds
  // from the next migration on, not only after its points are next re-created.
  drop_cutoff_grid();
  if (other._cutoff_grid != nullptr) {
    ChannelGrid const& g = *other._cutoff_grid;
    _cutoff_grid = new ChannelGrid(g.getDx(), g.getDy(), g.getNx(), g.getNy(),
                                   g.getOrigin().get_abscissa(), g.getOrigin().get_ordinate());
  }

  // The channels with the extent they have covered, as the source's next cutoff grid and
  // elevation read-outs see them.
  delete _ch;
  _ch = nullptr;
  if (other._ch != nullptr) {
    _ch = new Channel(_calc, *other._ch, true);
    _ch->take_extent(*other._ch);
  }
  delete _fill_channel;
  _fill_channel = nullptr;
  if (other._fill_channel != nullptr) {
    _fill_channel = new Channel(_calc, *other._fill_channel, true);
    _fill_channel->take_extent(*other._fill_channel);
  }
  // The wet cells as the source recorded them at its last refresh, with their levels, sides and
  // flows only when it took them, so that the copy lays its next point bars and clears the
  // flags of the cells the source would (update_domain). Taken, not found again: the record need
  // not match the channel (after an abandonment it holds the cells of the channel given up, on
  // which the follow-up of the next channel's creation lays point bars), and the source goes on
  // with it. The flows are this network's own records, on its calculator: the source's
  // calculator goes with the source.
  _wet_cells = other._wet_cells;
  _wet_levels = other._wet_levels;
  _wet_sides = other._wet_sides;
  _wet_flows.clear();
  _wet_flows.reserve(other._wet_flows.size());
  for (Flow const& flow : other._wet_flows) _wet_flows.emplace_back(_calc, flow);
  _wet_graded = other._wet_graded;
  _footprint_key = other._footprint_key;
}

void Network::init_network()
{
  update_margins();
  update_slope_and_flow_direction();
  update_scaled_params();
}

void Network::update_margins()
{
  if (_domain == nullptr) return;
  const double m = _params->getParamDouble(KEY_CHNL_MARGIN);
  const double w = _params->getParamDouble(KEY_CHNL_WIDTH);
  if (m == _margin_factor) return;  // a new width alone does not move the margins
  const double mx = margin_cells(m, w, _domain->getMeshX());
  const double my = margin_cells(m, w, _domain->getMeshY());
  // Refused before anything is sized by them, the margins unchanged (margins_fit).
  QV_ASSERT_AT(margins_fit(_domain->getNbNodeX(), _domain->getNbNodeY(), mx, my),
               "mx >= 0 && my >= 0 && extended_nodes <= std::numeric_limits<int>::max()",
               invariant_file, __LINE__);
  _margin_factor = m;
  // Whole, at least 0 and (margins_fit) at most an int: exact conversions.
  _domain->margin_x(static_cast<int>(mx));
  _domain->margin_y(static_cast<int>(my));
  // The corners and border lines of the margins are rebuilt only by update_slope: without this
  // a sequence that changes CHNL_MARGIN alone would keep trimming the channel at the old lines.
  _domain->update_slope(_params->getParamDouble(KEY_DOMAIN_SLOPE),
                        _params->getParamDouble(KEY_CHNL_FLW_DIR));
  _entry_points.calculate(*_domain, _ch != nullptr);
  create_intersection_grid();
}

double Network::margin_cells(double factor, double width, double dx)
{
  // m = trunc(factor·width / dx): whole cells, truncated toward zero.
  return std::trunc(factor * width / dx);
}

bool Network::margins_fit(int nx, int ny, double mx, double my)
{
  // The route grid of every new course spans the domain and its margins, (nx + 2·mx) × (ny + 2·my)
  // int-indexed nodes, and the entry points run along them: margins that are not a number,
  // negative, or wider than such a grid can hold (keys far out of range) do not fit.
  const double extended_nodes = (nx + 2 * mx) * (ny + 2 * my);
  return mx >= 0 && my >= 0 && extended_nodes <= std::numeric_limits<int>::max();
}

void Network::update_slope_and_flow_direction()
{
  if (_domain == nullptr) return;
  const double s = _params->getParamDouble(KEY_DOMAIN_SLOPE);
  const double d = _params->getParamDouble(KEY_CHNL_FLW_DIR);
  const bool direction_changed = d != _domain->getRotFlowGeo();
  if (direction_changed || s != _domain->getSlope()) _domain->update_slope(s, d);
  if (direction_changed) {
    _entry_points.calculate(*_domain, _ch != nullptr);
    create_intersection_grid();
  }
}

void Network::update_scaled_params()
{
  for (std::size_t k = 0; k < scaled_keys.size(); ++k)
    _scale_base[k] = _params->getParamDouble(scaled_keys[k]);
}

void Network::change_channel_scale(double scale)
{
  if (_ch == nullptr) return;
  for (std::size_t k = 0; k < scaled_keys.size(); ++k)
    _params->setParam(scaled_keys[k], _scale_base[k] * scale);
  trace_parts(_tracer, TL_DEBUG, "   New Channel Width: ", _scale_base[0] * scale, "m (",
              scale * 100, "%)");
  _ch->update_well_config();
}

void Network::restore_channel_scale()
{
  for (std::size_t k = 0; k < scaled_keys.size(); ++k)
    _params->setParam(scaled_keys[k], _scale_base[k]);
}

void Network::reset_statistics()
{
  _nb_cutoff = 0;
  _nb_chute_cutoff = 0;
  _nb_avulsion = 0;
  _nb_cutoff_avuls = 0;
  _nb_cutoff_sum = 0;
  _tau_cut = TauCutStats();
}

double Network::channel_max_depth() const
{
  if (_ch == nullptr) return _params->getParamDouble(KEY_CHNL_MAX_DEPTH);
  return _calc->hmax_from_hmean(_ch->hmean0());
}

double Network::channel_width() const
{
  if (_ch == nullptr) return _params->getParamDouble(KEY_CHNL_WIDTH);
  return _ch->width();
}

void Network::printout(std::string const& text) const
{
  trace_parts(_tracer, TL_INFO, "Iteration ", _iteration, " : ", text);
}

void Network::clear_channel(AddPlug const& plug)
{
  if (_ch == nullptr) return;
  _ch->abandon(_domain, _mb, _iteration, abandon_plug(plug), abandon_factor());
  delete _ch;
  _ch = nullptr;
}

void Network::collect_wet_cells() { collect_wet_cells(_params->usingVariablePBGrainsize()); }

void Network::collect_wet_cells(bool graded)
{
  if (_ch == nullptr) return;
  if (graded) {
    // Levels, sides and flows follow the elevations and the hydraulics too: always refreshed.
    _footprint_key.clear();
    clear_wet_cells();
    _ch->find_grid_points_new(*_domain, _wet_cells, &_wet_sides, &_wet_flows, &_wet_levels,
                              nullptr);
    _wet_graded = true;
    return;
  }
  // The nodes under a segment depend only on its two points' plan positions and unit normals
  // and on the half-width (the section's quadrilateral A ± hw·N_A, B ± hw·N_B on the domain's
  // fixed grid): when these are exactly those of the last refresh, the same nodes would come
  // out. This saves the migration step's refresh when nothing moved the channel since the end of
  // the last follow-up.
  if (footprint_unchanged()) return;
  clear_wet_cells();
  _ch->find_grid_points(*_domain, _wet_cells, nullptr, nullptr);
  record_footprint();
}

void Network::install_footprint()
{
  // What collect_wet_cells would find: the footprint was found with the channel as it is.
  clear_wet_cells();
  if (_params->usingVariablePBGrainsize()) {
    _footprint_key.clear();
    _ch->footprint_values(*_domain, _footprint, &_wet_sides, &_wet_flows, &_wet_levels, nullptr);
    _wet_cells.swap(_footprint.cells);
    _wet_graded = true;
    return;
  }
  _wet_cells.swap(_footprint.cells);
  record_footprint();
}

void Network::clear_wet_cells()
{
  _wet_cells.clear();
  _wet_levels.clear();
  _wet_sides.clear();
  _wet_flows.clear();
  _wet_graded = false;
}

bool Network::footprint_unchanged() const
{
  const std::size_t n = static_cast<std::size_t>(_ch->number_of_points());
  if (_footprint_key.size() != 4 * n + 1 || !(_footprint_key[0] == _ch->half_width()))
    return false;
  std::size_t k = 1;
  for (ChannelPoint const* p = _ch->first_point(); p != nullptr; p = p->next(), k += 4) {
    if (!(_footprint_key[k] == p->getX() && _footprint_key[k + 1] == p->getY() &&
          _footprint_key[k + 2] == p->normal().get_abscissa() &&
          _footprint_key[k + 3] == p->normal().get_ordinate()))
      return false;
  }
  return true;
}

void Network::record_footprint()
{
  _footprint_key.clear();
  _footprint_key.push_back(_ch->half_width());
  for (ChannelPoint const* p = _ch->first_point(); p != nullptr; p = p->next()) {
    _footprint_key.push_back(p->getX());
    _footprint_key.push_back(p->getY());
    _footprint_key.push_back(p->normal().get_abscissa());
    _footprint_key.push_back(p->normal().get_ordinate());
  }
}

double Network::abandon_factor() const
{
  return _params->usingDryChannel() ? abandon_dried : abandon_filled;
}

AddPlug Network::abandon_plug(AddPlug const& plug) const
{
  return _params->usingDryChannel() ? AddPlug() : plug;
}
