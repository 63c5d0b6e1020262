// The conditioning well: construction, copy, settings, child wells, the entry points of honouring
// (whose invariant messages name this file and fixed lines) and of conditioning (whose invariant
// messages name this file at the line of the check) and the debug text. The nature rules are in
// WellNature.cpp, the current honouring cases in WellHonouring.cpp, the earlier rules in
// WellHonouringOld.cpp, the binary record in WellRecord.cpp, the conditioning rules in
// WellConditioning.cpp and the statistics in WellStatistics.cpp.
//
// Notation: elevations in m relative to the well's reference elevation, up positive: the well's
// bottom zb and top zt, the active level al, the active brick's bottom botab and top topab; zdep
// and zdom the bottom and top of the latest deposit (zdom is the pillar's new top); wd the water
// depth over the pillar (m, ≥ 0); H the channel maximum depth setting (m).
#include "Well.hpp"

#include <algorithm>
#include <cmath>
#include <sstream>

#include "ChannelPoint.hpp"
#include "ControlBytes.hpp"
#include "DepositionSet.hpp"
#include "Invariant.hpp"
#include "QvConstants.hpp"
#include "iParameters.hpp"
#include "iTracer.hpp"

Well::Well(iParameters const* params, iTracer const* tracer, Well* parent)
    : WellUnitCollection(0), _al(0), _ab(0), _botab(0), _topab(0), _zdom(0), _name("Unknown"),
      _grid_node(0, 0), _children(), _parent(parent), _channel_point(nullptr), _neutral(),
      _thin_sand(), _wet(false), _params(params), _tracer(tracer), _settings()
{
  QV_ASSERT_IN(params != nullptr, invariant_file);
  _thin_sand = Facies(FACIES_CSI_ID, thin_sand_granulo);
  // No setting is ever read unset: a child starts with its parent's, a well with what the
  // parameter set gives until the well configuration writes the domain's flow direction.
  _settings = parent != nullptr ? parent->_settings : settings_from(*params, 1, 0);
}

Well::~Well()
{
  // The point would otherwise keep reading this well; the children unlink their own points.
  if (_channel_point != nullptr) _channel_point->drop_well(this);
}

Well::ChannelSettings Well::settings_from(iParameters const& params, double flow_cos,
                                          double flow_sin)
{
  ChannelSettings s;
  s.max_depth = params.getParamDouble(KEY_CHNL_MAX_DEPTH);
  s.width = params.getParamDouble(KEY_CHNL_WIDTH);
  s.levee_width = params.getParamDouble(KEY_AG_LV_WIDTH);
  s.flow_cos = flow_cos;
  s.flow_sin = flow_sin;
  s.closure = params.getParamBool(KEY_COND_WELL_CLOSURE_ON)
                  ? params.getParamDouble(KEY_COND_WELL_CLOSURE)
                  : -1.0;
  s.influence = params.getCondMigWellsFactor() * s.width;
  return s;
}

bool Well::init(Point2D const& geo, Point2D const& rel)
{
  if (_bricks.empty()) {
    trace_message(_tracer, TL_ERROR, "Well " + _name + " has no bricks to honour");
    return false;
  }
  _pos_geo = geo;
  _pos_rel = rel;
  _ab = 0;
  _botab = _zbot;
  _topab = _zbot + _bricks[0].thickness();
  _al = _zbot;
  trace_cond("Init well ", _name, " al : ", _al, " / ab #", _ab, " [", _botab, ",", _topab, "]",
             " :", Brief{_bricks[0].facies()});
  return true;
}

void Well::resetFrom(Well const& other)
{
  if (this == &other) return;
  WellUnitCollection::operator=(other);
  _al = other._al;
  _ab = other._ab;  // the same index in this well's own bricks
  _botab = other._botab;
  _topab = other._topab;
  _zdom = other._zdom;
  _name = other._name;
  _grid_node = other._grid_node;
  _neutral = other._neutral;
  _thin_sand = other._thin_sand;
  _wet = other._wet;
  // The channel's settings as other took them (at its sequence start, or from the keys a
  // regional avulsion scaled), not as the parameters read now.
  _settings = other._settings;
  _parent = nullptr;
  if (_channel_point != nullptr) _channel_point->drop_well(this);
  _channel_point = nullptr;
  // The pieces of a deviated well go with it, or the copy would lose their conditioning.
  _children.clear();
  for (std::unique_ptr<Well> const& model : other._children) {
    auto child = std::make_unique<Well>(_params, _tracer, this);
    child->resetFrom(*model);
    child->_parent = this;
    _children.push_back(std::move(child));
  }
}

std::string Well::file_name_problem(std::string const& name)
{
  if (name.empty()) return "the well name is empty";
  const std::string quoted = "well name \"" + shown_control_bytes(name) + "\" ";
  if (name.find_first_of("/\\") != std::string::npos)
    return quoted + "contains a path separator";
  if (name.find("..") != std::string::npos) return quoted + "contains \"..\"";
  if (has_control_byte(name)) return quoted + "contains a control character";
  // A simulation directory holds the simulation block as simu.dat beside the wells' files.
  if (name == "simu") return quoted + "would name the simulation block simu.dat";
  return "";
}

void Well::channel_settings(ChannelSettings const& settings)
{
  _settings = settings;
  for (std::unique_ptr<Well> const& child : _children) child->_settings = settings;
}

void Well::channel_update(double max_depth, double width, double levee_width, double influence)
{
  _settings.max_depth = max_depth;
  _settings.width = width;
  _settings.levee_width = levee_width;
  _settings.influence = influence;
}

Well* Well::add_child(std::unique_ptr<Well> child)
{
  QV_ASSERT_IN(_parent == nullptr, invariant_file);
  QV_ASSERT_IN(child != nullptr && child->_parent == this, invariant_file);
  _children.push_back(std::move(child));
  return _children.back().get();
}

// ---------------------------------------------------------------------------------------------
// Honouring: entry points

void Well::deposit(Facies const& facies, double th, double zdep, double wd,
                   DepositionSet const& pillar)
{
  if (!_params->usingCondNewAlgo()) {
    deposit_old(facies, th, zdep, wd);
    return;
  }
  QV_ASSERT_AT(th > 0., "th > 0.", invariant_file, line_th);
  QV_ASSERT_AT((wd > 0. && _wet) || !_wet, wet_text, invariant_file,
               line_wet_deposit);
  const double zdom = zdep + th;
  _zdom = zdom;
  if (wd > 0 && _wet && honour_wet("Dep.", zdom, zdep, "zdep", wd)) return;
  if (deposit_outside(zdep, zdom)) return;
  Facies n = ab_nature();
  if (deposit_honour(facies, zdep, zdom, n, pillar)) return;
  deposit_fine_on_channel(facies, zdep, zdom);
}

void Well::erode_down_to(double z, double wd, DepositionSet const& pillar)
{
  if (!_params->usingCondNewAlgo()) {
    erode_down_to_old(z);
    return;
  }
  QV_ASSERT_AT((wd > 0. && _wet) || !_wet, wet_text, invariant_file,
               line_wet_erode_down);
  _zdom = z;
  if (wd > 0 && _wet && honour_wet("ErD.", z, z, "z", wd)) return;
  if (_zbot > z) {
    trace_cond("Well ", _name, ": ErD. Case B1 zdom=", _zdom, " < zb=", _zbot);
    return;
  }
  if (pillar._units.empty()) return;
  if (z > _al) {
    const double pob = fine_proportion(pillar, z);
    if (pob > fine_proportion_limit) {
      trace_cond("Well ", _name, ": ErD. Case G0 pob=", pob);
      return;
    }
  }
  set_al(z, nullptr);
  trace_cond("Well ", _name, ": ErD. Case None al=z=", z);
}

void Well::erode_up_to(double z, double wd)
{
  if (!_params->usingCondNewAlgo()) {
    erode_up_to_old(z);
    return;
  }
  QV_ASSERT_AT((wd > 0. && _wet) || !_wet, wet_text, invariant_file,
               line_wet_erode_up);
  _zdom = std::max(_zdom, z);
  if (_zdom < _al) {
    trace_cond("Well ", _name, ": ErU. Case C zdom=", _zdom, " < al=", _al);
    return;
  }
  // The bricks below the pillar's new base count as honoured.
  if (_al < z) climb_to(z, nullptr);
}

void Well::deposit_old(Facies const& facies, double th, double zdep, double wd)
{
  if (!(th > 0)) {
    trace_message(_tracer, TL_WARNING,
                  "Entering into Well::deposit with a negative or null deposit depth");
    return;
  }
  if (completely_honored()) return;  // zdom is not followed any more
  const double zdom = zdep + th;
  _zdom = zdom;
  if (zdom < _zbot) return;
  if (deposit_old_neutral(zdom)) return;
  // The part of the deposit above the active level.
  double zbase = std::max(_zbot, zdep);
  if (zbase < _al) {
    zbase = _al;
    if (zdom < _al) return;
  }
  // Deposits lying deeper than 0.8 H below the water top count as honoured whatever they are.
  const double zlim = zdom + wd - near_bottom_fraction_old * _settings.max_depth;
  Facies n = ab_nature();
  if (deposit_old_climb(zdom, zlim, n)) return;
  if (std::fabs(zbase - _al) < QV_EPSILON) deposit_old_on_level(facies, zdom, n);
}

// ---------------------------------------------------------------------------------------------
// Conditioning: entry points and the repulsion ramp, whose invariant messages name this file at
// the line of the check. The rules themselves are in WellConditioning.cpp.

double Well::correct_mig(Point3D const& p) const
{
  if (!_params->usingCondMigWells()) return 1;
  if (!_params->usingCondNewAlgo()) return correct_mig_old(p);
  // Holds for any number; fails only for an active level that is not one.
  QV_ASSERT_AT(_al >= _botab || _al <= _topab, "_al >= _botab || _al <= _topab", invariant_file,
               __LINE__);
  return mig_factor(p);
}

double Well::correct_avl(Point3D const& p, bool* loc, bool* reg, bool* aggrade) const
{
  if (aggrade != nullptr) *aggrade = true;
  if (loc != nullptr) *loc = false;
  if (reg != nullptr) *reg = false;
  if (!_params->usingCondAvWells()) return 0;
  if (!_params->usingCondNewAlgo()) return correct_avl_old(p, loc, reg);
  QV_ASSERT_AT(_al >= _botab || _al <= _topab, "_al >= _botab || _al <= _topab", invariant_file,
               __LINE__);
  return avl_correction(p, loc, reg, aggrade);
}

// 0 below lim1, 1 above lim2, linear between: r(x) = (x − lim1) / (lim2 − lim1).
double Well::repulsion_factor(double x, double lim1, double lim2)
{
  QV_ASSERT_AT(lim1 <= lim2, "lim1<=lim2", invariant_file, __LINE__);
  if (x > lim2) return 1;
  if (x < lim1) return 0;
  // lim1 = lim2 = x: a step, whose upper (neutral) value it takes rather than 0 / 0.
  if (!(lim2 > lim1)) return 1;
  return (x - lim1) / (lim2 - lim1);
}

double Well::attraction_factor(double x, double lim1, double lim2)
{
  return 1 + repulsion_factor(x, lim1, lim2);
}

// ---------------------------------------------------------------------------------------------
// Messages and text

bool Well::tracing_cond() const
{
  return _tracer != nullptr && _tracer->traceCond() && _tracer->traceLevel(TL_DEBUG);
}

void Well::trace_error(iTracer const* tracer, std::string const& message,
                       std::string const& reason)
{
  trace_message(tracer, TL_ERROR, message);
  // The reason goes with its message: only when errors are admitted.
  if (tracer != nullptr && tracer->traceLevel(TL_ERROR)) trace_continuation(tracer, reason);
}

std::ostream& operator<<(std::ostream& os, Well::Brief const& b)
{
  return os << b.facies.description().brief();
}

namespace {

// "<k>:" padded with blanks on the right to width characters.
std::string brick_label(std::size_t k, std::size_t width)
{
  std::string label = std::to_string(k) + ":";
  if (label.size() < width) label.append(width - label.size(), ' ');
  return label;
}

}  // namespace

std::string Well::debug(int level) const
{
  std::ostringstream text;
  text << "   Well " << _name << " infos:\n";
  text << "      Well bottom:           " << _zbot << "\n";
  text << "      Well top:              " << _ztop << "\n";
  text << "      Well wet:              " << (_wet ? 1 : 0) << "\n";
  text << "      Domain elevation:      " << _zdom << "\n";
  if (completely_honored()) {
    text << "      Well honored\n";
    return text.str();
  }
  text << "      Active level:          " << _al << "\n";
  text << "      Active brick bottom:   " << _botab << "\n";
  if (level <= 0) {
    WellUnit const& b = _bricks[_ab];
    const double bottom = brick_bottom(_ab);
    text << "      Active brick #" << brick_label(_ab, 9) << bottom << " <=> "
         << bottom + b.thickness() << "\n";
    text << "      Active brick thickness:" << b.thickness() << "\n";
    text << "      Active brick facies:   " << b.facies() << "\n";
    return text.str();
  }
  double bottom = _zbot;
  for (std::size_t k = 0; k < _bricks.size(); ++k) {
    WellUnit const& b = _bricks[k];
    text << (k == _ab ? "      <<<" : "         ") << "Brick #" << brick_label(k, 13) << bottom
         << " <=> " << bottom + b.thickness() << " | th:" << b.thickness()
         << " | facies:" << b.facies() << "\n";
    bottom += b.thickness();
  }
  return text.str();
}
