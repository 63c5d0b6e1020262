// A channel centerline point: construction between neighbours, elevation smoothing, the bank
// erodibility and distances used by migration, the well link and the descriptions.
//
// Notation: (x, y, z) the point (m, relative frame; z relative to the reference elevation);
// I its slope, hm its mean depth (m), κ its curvature (1/m); h a maximum flow depth (m); q a
// position in grid coordinates (node units).
#include "ChannelPoint.hpp"

#include <climits>
#include <cmath>
#include <iomanip>
#include <ostream>
#include <sstream>

#include "DepositionSet.hpp"
#include "Domain.hpp"
#include "Grid2DGeom.hpp"
#include "Invariant.hpp"
#include "MeanderCalculator.hpp"
#include "QvMath.hpp"
#include "Well.hpp"
#include "iParameters.hpp"

namespace {

constexpr char channel_point_file[] = "src/kernel/ChannelPoint.cpp";

// A grid coordinate truncated toward zero to an int index, saturating at the int range (a far
// position stays far instead of wrapping); 0 for a coordinate that is not a number.
int truncated_index(double q)
{
  int index = 0;
  if (qv_truncate_to_int(q, index)) return index;
  if (!(q == q)) return 0;
  return q > 0 ? INT_MAX : INT_MIN;
}

// Lengths from which the description shows NaN instead of a number (m).
constexpr double descr_max_ds = 99999;
constexpr double descr_max_s = 99999999999999;

}  // namespace

// ---------------------------------------------------------------------------------------------
// Construction

ChannelPoint::ChannelPoint(MeanderCalculator const* mc, std::vector<double> const& vols,
                           double width, Point2D const& p, ChannelPoint* prev, ChannelPoint* next)
    : ChannelPoint(mc, vols, width, Point3D(p), prev, next)
{
}

ChannelPoint::ChannelPoint(MeanderCalculator const* mc, std::vector<double> const& vols,
                           double width, Point3D const& p, ChannelPoint* prev, ChannelPoint* next)
    : LinkedElement1D<Point3D>(p), _curv(0), _ds(0), _s(0), _normal(0, 1), _well_factor(0),
      _status(0), _hmean(0), _flow(mc), _slope(0), _aggrad_inc(0), _well(nullptr), _mc(mc)
{
  // Initialised before it is linked: a refused Flow leaves the neighbours untouched.
  init_from_points(width, vols, prev, next);
  link(prev, next);
}

ChannelPoint::ChannelPoint(MeanderCalculator const* mc, ChannelPoint const& other,
                           ChannelPoint* prev, ChannelPoint* next)
    : LinkedElement1D<Point3D>(static_cast<Point3D const&>(other)), _curv(other._curv),
      _ds(other._ds), _s(other._s), _normal(other._normal), _well_factor(other._well_factor),
      _status(0), _hmean(other._hmean), _flow(mc, other._flow), _slope(other._slope),
      _aggrad_inc(other._aggrad_inc), _well(nullptr), _mc(mc)
{
  // The copy belongs to another list and never to the original's well.
  link(prev, next);
}

ChannelPoint::ChannelPoint(Point3D const& p)
    : LinkedElement1D<Point3D>(p), _curv(0), _ds(0), _s(0), _normal(0, 1), _well_factor(0),
      _status(0), _hmean(0), _flow(nullptr), _slope(0), _aggrad_inc(0), _well(nullptr),
      _mc(nullptr)
{
}

ChannelPoint::~ChannelPoint()
{
  // The well would otherwise keep reading this point (its distance to the channel).
  if (_well != nullptr) _well->drop_channel_point(this);
}

void ChannelPoint::link(ChannelPoint* prev, ChannelPoint* next)
{
  if (prev != nullptr) prev->set_next(this);
  if (next != nullptr) next->set_prev(this);
  set_prev(prev);
  set_next(next);
}

void ChannelPoint::init_from_points(double width, std::vector<double> const& vols,
                                    ChannelPoint const* prev, ChannelPoint const* next)
{
  // The mean of the neighbours that exist: I = ΣI/n, hm = Σhm/n, u0 = Σu0/n, u1 = Σu1/n; the
  // friction of the last neighbour seen.
  double slope = 0;
  double hmean = 0;
  double u0 = 0;
  double u1 = 0;
  double cf = 0;
  Flow const* like = nullptr;
  int n = 0;
  for (ChannelPoint const* p : {prev, next}) {
    if (p == nullptr) continue;
    slope += p->_slope;
    hmean += p->_hmean;
    u0 += p->_flow.u0();
    u1 += p->_flow.u1();
    cf = p->_flow.cf();
    like = &p->_flow;
    ++n;
  }
  if (n > 0 && hmean > 0) {
    slope /= n;
    hmean /= n;
    // Refused shares throw here, before this point changes. The classes are the last
    // neighbour's when it has the same shares.
    _flow.init_flow(width, hmean, u0 / n, u1 / n, cf, vols, like);
    _slope = slope;
    _hmean = hmean;
  } else {
    // A first point, or neighbours whose depth is not set yet: the channel initialises later.
    _slope = 0;
    _hmean = 0;
  }
  _curv = 0;
  _ds = 0;
  _s = 0;
  _normal = Vector2D(0, 1);
}

// ---------------------------------------------------------------------------------------------
// Elevation

void ChannelPoint::smooth_elevations(ChannelPoint* end)
{
  if (this == end || next() == nullptr) return;
  // A rolling window over the elevations before smoothing: before = z(k−1), here = zk; the run
  // ends at end or at the last point of the list.
  double before = _z;
  ChannelPoint* n = next();
  _z = (2 * before + n->_z) / 3;  // first point of the run: (2·z0 + z1)/3
  for (;;) {
    const double here = n->_z;
    ChannelPoint* after = n == end ? nullptr : n->next();
    if (after == nullptr) {
      n->_z = (before + 2 * here) / 3;  // last point of the run: (z(m−1) + 2·zm)/3
      return;
    }
    n->_z = (before + here + after->_z) / 3;
    before = here;
    n = after;
  }
}

double ChannelPoint::elevation_custom(Domain const& dom, bool regional, bool depth) const
{
  double z = _z;
  // The regional plane of the domain, z = slope_x·x + slope_y·y, as its detrending uses it.
  if (regional) z -= dom.getSlopeAlongX() * _x + dom.getSlopeAlongY() * _y;
  if (depth) z -= calc().hmax_from_hmean(_hmean);
  return z;
}

void ChannelPoint::increase_elevation_by(double dz)
{
  _z += dz;
  _aggrad_inc = dz;
}

void ChannelPoint::decrease_elevation_by(double dz)
{
  _z -= dz;
  _aggrad_inc = 0;
}

// ---------------------------------------------------------------------------------------------
// Migration

double ChannelPoint::find_erodibility(Domain const& dom, Point2D bank, Vector2D dir,
                                      double h) const
{
  Grid2DGeom const& geom = dom;
  Point2D q(bank);
  geom.rel2Grid(q, true);
  if (!geom.is_on_grid_on_the_way(q, dir))
    return dom.get_erodibility_extrapolated(truncated_index(q.get_abscissa()),
                                            truncated_index(q.get_ordinate()));
  // On the way: the node ahead along every axis the bank does not move back on (in the grid).
  const int i = truncated_index(q.get_abscissa()) + (dir.get_abscissa() >= 0 ? 1 : 0);
  const int j = truncated_index(q.get_ordinate()) + (dir.get_ordinate() >= 0 ? 1 : 0);
  DepositionSet const& pillar = dom.getObject(i, j);
  const double top = pillar.getZTopRel();
  // A bank standing t above the point resists in proportion: f = h/(t + h), 1 for no bank.
  const double t = top - _z;
  const double f = t <= 0 ? 1 : h / (t + h);
  // Coarse banks erode more, fine ones less: g = 2·c·m + 1 − c, m the mean normalised grain size
  // of the bank over the flow depth (g = 1 at m = 0.5).
  double g = 1;
  iParameters const* params = calc().params();
  if (params->usingBankErodCoeff() && top > _z - h) {
    const double c = params->getBankErodCoeff();
    const double m = pillar.mean_granulo(_z - h, top);
    if (m != QV_UNKNOWN_REAL_VALUE) g = 2 * c * m + 1 - c;
  }
  return f * g * pillar.erodibility();
}

double ChannelPoint::get_distance_von_mises(Point2D const& p, double a, double b) const
{
  const double dx = _x - p.get_abscissa();
  const double dy = _y - p.get_ordinate();
  const double r = std::sqrt(dx * dx + dy * dy);
  // A point on p is at no distance, whatever the direction (the exponent has no limit there).
  if (r == 0) return 0;
  // r·exp((a, b)·d/r): von Mises-like weighting by the angle between d and the flow.
  return r * std::exp((a * dx + b * dy) / r);
}

bool ChannelPoint::get_grid_indices(Grid2DGeom const& g, int& i, int& j) const
{
  Point2D q(_x, _y);
  g.rel2Grid(q, true);
  i = truncated_index(q.get_abscissa());
  j = truncated_index(q.get_ordinate());
  if (i < 0) i = 0;
  if (j < 0) j = 0;
  if (i >= g.getNx()) i = g.getNx() - 1;
  if (j >= g.getNy()) j = g.getNy() - 1;
  return g.is_on_grid(q);
}

// ---------------------------------------------------------------------------------------------
// Well link

void ChannelPoint::release_well()
{
  // Only a well that still names this point forgets it: one that moved on keeps its new point.
  if (_well != nullptr && _well->channel_point() == this) _well->channel_point(nullptr);
}

void ChannelPoint::well(Well* w)
{
  // Relinking the well already held leaves its side as it is (it would forget a point it
  // names).
  if (_well != w) release_well();
  _well = w;
}

void ChannelPoint::reset_status()
{
  release_well();
  _well = nullptr;
  _status = 0;
  _well_factor = 1.0;
}

void ChannelPoint::drop_well(Well const* w)
{
  if (_well != w || w == nullptr) return;
  _well = nullptr;
  _status = 0;
  _well_factor = 1.0;
}

// ---------------------------------------------------------------------------------------------
// Descriptions

std::string ChannelPoint::get_string_descr() const
{
  std::ostringstream os;
  os << std::fixed << std::setprecision(3);
  os << "Pt= (" << std::setw(7) << _x << " " << std::setw(6) << _y << " " << std::setw(6) << _z
     << ") ";
  // Lengths beyond the channel's reach (or not numbers) are shown as NaN.
  if (_ds < descr_max_ds)
    os << "ds= " << std::setw(6) << _ds << " ";
  else
    os << "ds=    NaN ";
  if (_s < descr_max_s)
    os << "s= " << std::setw(11) << _s << " ";
  else
    os << "s=         NaN ";
  os << "C= " << std::setw(6) << _curv << " ";
  if (std::abs(_curv) > QV_EPSILON)
    os << "R= " << std::setw(9) << 1 / _curv << " ";
  else
    os << "R=       NaN ";
  os << "N= (" << std::setw(7) << _normal.get_abscissa() << " " << std::setw(6)
     << _normal.get_ordinate() << ") ";
  os << "I= " << std::setw(8) << _slope << " ";
  os << _flow.get_string_descr() << " ";
  return os.str();
}

std::string ChannelPoint::debug() const
{
  std::ostringstream os;
  os << "X=" << _x << ", Y=" << _y;
  return os.str();
}

MeanderCalculator const& ChannelPoint::calc() const
{
  QV_ASSERT_AT(_mc != nullptr, "_mc != NULL", channel_point_file, __LINE__);
  return *_mc;
}

std::ostream& operator<<(std::ostream& os, ChannelPoint const& cp)
{
  return os << static_cast<Point3D const&>(cp);
}
