// Notation: elevations z (m, geographic, up positive), locations (x, y) geographic (m). A sample
// k spans from its top point T_k (bottom point of sample k − 1, or the head) to its bottom point
// P_k; its height is T_k.z − P_k.z, its length the distance along the hole (3D distance T_k P_k
// for a straight hole).
#include "Core.hpp"

#include <algorithm>
#include <cstddef>
#include <iomanip>
#include <sstream>

#include "ColumnCursor.hpp"
#include "Facies.hpp"
#include "QvConstants.hpp"
#include "RealText.hpp"

namespace {

// Whether facies id belongs to the set that mode selects.
bool selected(unsigned char id, ComputedFacies mode)
{
  switch (mode) {
  case COMP_SAND:
    return Facies::is_sand(id);
  case COMP_CHANNELIZED:
    return Facies::is_channelized(id);
  case COMP_ALL:
    return true;
  }
  return true;
}

bool is_sand(CoreSample const& s) { return selected(s.facies(), COMP_SAND); }

// A core's samples seen from the bottom one up (the cursor's view): sample k from the bottom is
// sample n − 1 − k from the top, and its top is the bottom of the sample above it, or the head.
class CoreSamples {
public:
  explicit CoreSamples(Core const& core) : _core(&core) {}
  std::size_t size() const { return _core->samples().size(); }
  CoreSample const& layer(std::size_t k) const { return _core->samples()[size() - 1 - k]; }
  double top(std::size_t k, double /*bottom*/) const
  {
    const std::size_t i = size() - 1 - k;
    return i == 0 ? _core->top_elevation() : _core->samples()[i - 1].zbot();
  }

private:
  Core const* _core;
};
using CoreCursor = ColumnCursor<CoreSamples>;

}  // namespace

Core::Core() : Core(0, 0, 0) {}

Core::Core(double x, double y, double z)
    : last_error(), _samples(), _x(x), _y(y), _z(z), _vertical(true), _standard(true)
{
}

void Core::clear()
{
  _samples.clear();
  _vertical = true;
  _standard = true;
}

void Core::set_sample_labels(std::size_t k, unsigned char facies, std::string const& attribute,
                             double value, std::string const& code)
{
  if (k >= _samples.size()) return;
  CoreSample& s = _samples[k];
  s.facies(facies > FACIES_MAX_ID ? static_cast<unsigned char>(FACIES_UDF_ID) : facies);
  s.attribute(attribute);
  s.value(value);
  s.code(code);
}

void Core::set_top_location(Point2D const& p)
{
  _x = p.get_abscissa();
  _y = p.get_ordinate();
}

Point3D Core::bottom_point(CoreSample const& s) { return Point3D(s.location(), s.zbot()); }

Point3D Core::bottom() const { return _samples.empty() ? top() : bottom_point(_samples.back()); }

Point2D Core::bottom_location() const
{
  return _samples.empty() ? top_location() : _samples.back().location();
}

double Core::bottom_elevation() const { return _samples.empty() ? _z : _samples.back().zbot(); }

Point3D Core::top_point(std::size_t k) const
{
  return k == 0 ? top() : bottom_point(_samples[k - 1]);
}

double Core::height() const
{
  double sum = 0;
  for (CoreSample const& s : _samples) sum += s.height();
  return sum;
}

std::string Core::key() const { return real_to_text(_x) + " " + real_to_text(_y); }

std::string Core::debug_info() const
{
  std::ostringstream os;
  os << "  Core at X,Y,Z = [" << _x << "," << _y << "," << _z << "] :\n";
  for (std::size_t k = 0; k < _samples.size(); ++k) {
    CoreSample const& s = _samples[k];
    if (k > 0) os << "\n";
    os << "    Sample #" << k + 1 << " " << s.attribute() << "(" << int(s.facies()) << ") : ["
       << s.zbot() << " => " << s.zbot() + s.height() << "] - bottom = " << s.location().debug()
       << " - height = " << s.height() << " - length = " << s.length();
  }
  return os.str();
}

// ---------------------------------------------------------------------------------------------
// Building

bool Core::fail(std::string const& message) const
{
  last_error = message;
  return false;
}

bool Core::refuse(std::string const& what, std::string const& reason)
{
  return fail("Invalid " + what + " for sample #" + std::to_string(_samples.size()) + " (" +
              reason + ")");
}

bool Core::check_facies(unsigned char facies)
{
  if (facies <= FACIES_MAX_ID) return true;
  std::ostringstream id;
  id << std::setw(2) << int(facies);
  return refuse("facies", "unknown facies identifier: " + id.str());
}

bool Core::check_below(double zbot)
{
  if (zbot < bottom_elevation()) return true;  // NaN refused too
  return refuse("elevations", "bottom elevation is greater than previous one");
}

void Core::add_filler(double length, double x, double y, double ztop)
{
  const double g = bottom_elevation() - ztop;
  _samples.emplace_back(FACIES_UDF_ID, length, g, ztop, x, y, 0, 0, FACIES_UDF_BRIEF, 0.0,
                        std::string());
}

bool Core::add(unsigned char facies, double zbot, QV_age age, unsigned char granulo,
               std::string const& attribute, double value, std::string const& code)
{
  if (age >= static_cast<QV_age>(QV_UNKNOWN_INT_VALUE)) age = 0;
  if (!check_facies(facies) || !check_below(zbot)) return false;
  const double t = bottom_elevation() - zbot;
  if (!(t >= thickness_tolerance))
    return refuse("thickness", "sample thickness < 1 cm");
  const Point2D at = bottom_location();
  const double h = std::max(t, min_thickness);
  _samples.emplace_back(facies, h, h, zbot, at.get_abscissa(), at.get_ordinate(), age, granulo,
                        attribute, value, code);
  return true;
}

bool Core::check_top(double zbot, double ztop)
{
  if (!(ztop > zbot)) return refuse("elevations", "top elevation is equal or smaller than bottom");
  if (!(bottom_elevation() - ztop > -QV_EPSILON))
    return refuse("top elevation", "top elevation upper than previous bottom");
  return true;
}

bool Core::add(unsigned char facies, double zbot, double ztop)
{
  if (!check_top(zbot, ztop)) return false;
  const double g = bottom_elevation() - ztop;
  if (g >= min_thickness) {
    const Point2D at = bottom_location();
    add_filler(g, at.get_abscissa(), at.get_ordinate(), ztop);
  }
  const FaciesDescription d = Facies::description(facies);
  return add(facies, zbot, 0, d.grain(), d.brief(), 0.0, std::string());
}

bool Core::add(unsigned char facies, double xbot, double ybot, double zbot, QV_age age,
               unsigned char granulo, std::string const& attribute, double value,
               std::string const& code)
{
  if (!check_facies(facies) || !check_below(zbot)) return false;
  const Point3D from = bottom();
  const Point3D to(xbot, ybot, zbot);
  const double d = from.distance(to);
  if (!(d >= thickness_tolerance)) return refuse("length", "sample length < 1 cm");
  _samples.emplace_back(facies, std::max(d, min_thickness), from.get_elevation() - zbot, zbot,
                        xbot, ybot, age, granulo, attribute, value, code);
  if (from.distance2D(to) > 0) _vertical = false;
  return true;
}

bool Core::add(unsigned char facies, double xbot, double ybot, double zbot, double xtop,
               double ytop, double ztop)
{
  if (!check_top(zbot, ztop)) return false;
  if (bottom_elevation() - ztop >= min_thickness) {
    const double length = bottom().distance(Point3D(xtop, ytop, ztop));
    add_filler(std::max(length, min_thickness), xtop, ytop, ztop);
  }
  const FaciesDescription d = Facies::description(facies);
  return add(facies, xbot, ybot, zbot, 0, d.grain(), d.brief(), 0.0, std::string());
}

bool Core::add_like(CoreSample const& s, Point3D const& bottom)
{
  return add(s.facies(), bottom.get_abscissa(), bottom.get_ordinate(), bottom.get_elevation(),
             s.age(), s.granulo(), s.attribute(), s.value(), s.code());
}

// ---------------------------------------------------------------------------------------------
// Transformations

void Core::concatenate(ComputedFacies mode)
{
  std::vector<CoreSample> merged;
  merged.reserve(_samples.size());
  for (CoreSample s : _samples) {
    if (!merged.empty()) {
      CoreSample const& upper = merged.back();
      bool merge = upper.facies() == s.facies() && upper.attribute() == s.attribute();
      if (!merge && mode != COMP_ALL && s.facies() != FACIES_UDF_ID)
        merge = selected(upper.facies(), mode) == selected(s.facies(), mode);
      if (merge) {
        // The lower sample keeps its fields and spans the upper one too.
        s.length(s.length() + upper.length());
        s.height(s.height() + upper.height());
        merged.back() = s;
        continue;
      }
    }
    merged.push_back(s);
  }
  _samples.swap(merged);
}

void Core::empty_at(double z)
{
  clear();
  _z = z;
}

void Core::cut(double zbottom, double ztop)
{
  const bool has_bottom = zbottom != QV_UNKNOWN_REAL_VALUE;
  const bool has_top = ztop != QV_UNKNOWN_REAL_VALUE;
  if (!has_bottom && !has_top) return;
  // A range that misses the core leaves it whole.
  if ((has_bottom && zbottom > _z) || (has_top && ztop < bottom_elevation())) return;
  if (has_bottom && has_top && ztop - zbottom < min_thickness) {
    empty_at(ztop);
    return;
  }
  if (has_top && ztop < _z) cut_above(ztop);
  if (has_bottom && zbottom > bottom_elevation()) cut_below(zbottom);
}

std::size_t Core::first_reaching(double z) const
{
  std::size_t s = 0;
  while (s < _samples.size() && _samples[s].zbot() > z) ++s;
  return s;
}

void Core::cut_above(double B)
{
  // S: the first sample reaching down to B (one exists: B is not below the core's bottom).
  const std::size_t s = first_reaching(B);
  if (s == _samples.size()) return;
  const Point3D T = top_point(s);
  const Point3D S = bottom_point(_samples[s]);

  std::size_t k = s;  // the first sample kept
  if (B - S.get_elevation() < min_thickness) {
    if (s + 1 == _samples.size()) {
      const Point2D at = _samples[s].location();
      empty_at(B);
      set_top_location(at);
      return;
    }
    k = s + 1;  // less than a centimetre of S is left: the next sample reaches the head
  }
  // The new head is the point of the hole at elevation B, on sample S between T and its bottom:
  // H = S + t·(T − S), t = (B − S.z) / (T.z − S.z).
  const double span = T.get_elevation() - S.get_elevation();
  const double t = span > 0 ? (B - S.get_elevation()) / span : 0.0;
  Point3D H = S + t * (T - S);
  H.set_elevation(B);
  CoreSample& K = _samples[k];
  const Point3D P = bottom_point(K);
  K.length(std::max(H.distance(P), min_thickness));
  K.height(B - P.get_elevation());
  _samples.erase(_samples.begin(), _samples.begin() + static_cast<std::ptrdiff_t>(k));
  _x = H.get_abscissa();
  _y = H.get_ordinate();
  _z = B;
}

void Core::cut_below(double A)
{
  // S: the first sample reaching down to A (one exists: A is above the core's bottom).
  const std::size_t s = first_reaching(A);
  if (s == _samples.size()) return;
  const Point3D T = top_point(s);
  const Point3D P = bottom_point(_samples[s]);
  // N: the point of the hole at elevation A, N = T + t·(P − T), t = (T.z − A) / (T.z − P.z).
  const double span = T.get_elevation() - P.get_elevation();
  const double t = span > 0 ? (T.get_elevation() - A) / span : 0.0;
  Point3D N = T + t * (P - T);
  N.set_elevation(A);

  if (T.get_elevation() - A < min_thickness) {
    // Less than a centimetre of S would be kept: S goes and the sample above reaches the limit.
    if (s == 0) {
      clear();
      return;
    }
    CoreSample& U = _samples[s - 1];
    U.length(U.length() + T.distance(N));
    U.height(U.height() + (T.get_elevation() - A));
    U.zbot(A);
    U.location(N);
    _samples.erase(_samples.begin() + static_cast<std::ptrdiff_t>(s), _samples.end());
    return;
  }
  CoreSample& S = _samples[s];
  S.location(N);
  S.zbot(A);
  S.length(T.distance(N));
  S.height(T.get_elevation() - A);
  _samples.erase(_samples.begin() + static_cast<std::ptrdiff_t>(s) + 1, _samples.end());
}

void Core::closure(double maxgap)
{
  std::vector<CoreSample> out;
  out.reserve(_samples.size());
  std::size_t upper = 0;
  bool have_upper = false;  // a sand sample U is in out at index upper
  for (CoreSample lower : _samples) {
    if (!is_sand(lower)) {
      out.push_back(lower);
      continue;
    }
    if (have_upper && out.size() > upper + 1) {
      // The gap: out[upper + 1 ..] between the sand samples U and L.
      double glen = 0;
      double ghgt = 0;
      for (std::size_t g = upper + 1; g < out.size(); ++g) {
        glen += out[g].length();
        ghgt += out[g].height();
      }
      if (glen > 0 && glen < maxgap) {
        CoreSample& U = out[upper];
        // Shares by the two sand samples' own lengths and heights:
        //   rl = U.length / (U.length + L.length), rh = U.height / (U.height + L.height).
        const double rl = U.length() / (U.length() + lower.length());
        const double rh = U.height() / (U.height() + lower.height());
        const Point3D from = bottom_point(U);
        const Point3D to = bottom_point(out.back());  // the gap's bottom point
        U.length(U.length() + glen * rl);
        U.height(U.height() + ghgt * rh);
        lower.length(lower.length() + glen * (1 - rl));
        lower.height(lower.height() + ghgt * (1 - rh));
        // U's bottom moves towards the gap's bottom by rh of the way.
        const Point3D moved = from + rh * (to - from);
        U.location(moved);
        U.zbot(moved.get_elevation());
        out.erase(out.begin() + static_cast<std::ptrdiff_t>(upper) + 1, out.end());
      }
    }
    out.push_back(lower);
    upper = out.size() - 1;
    have_upper = true;
  }
  _samples.swap(out);
}

void Core::clean_attributes(ComputedFacies mode)
{
  for (CoreSample& s : _samples) {
    if (mode != COMP_ALL && s.facies() != FACIES_UDF_ID)
      s.facies(static_cast<unsigned char>(selected(s.facies(), mode) ? FACIES_PB_ID
                                                                      : FACIES_OB_ID));
    s.attribute(Facies::description(s.facies()).brief());
  }
}

// ---------------------------------------------------------------------------------------------
// Measures

void Core::min_and_max_height(double& min, double& max, ComputedFacies mode) const
{
  min = QV_UNKNOWN_REAL_VALUE;
  max = -QV_UNKNOWN_REAL_VALUE;
  std::size_t i = 0;
  while (i < _samples.size()) {
    const unsigned char id = _samples[i].facies();
    double run = 0;
    for (; i < _samples.size() && _samples[i].facies() == id; ++i) run += _samples[i].height();
    if (selected(id, mode)) {
      min = std::min(min, run);
      max = std::max(max, run);
    }
  }
  if (max == -QV_UNKNOWN_REAL_VALUE) max = 0;
}

double Core::min_height(ComputedFacies mode) const
{
  double min = 0;
  double max = 0;
  min_and_max_height(min, max, mode);
  return min;
}

double Core::max_height(ComputedFacies mode) const
{
  double min = 0;
  double max = 0;
  min_and_max_height(min, max, mode);
  return max;
}

double Core::match_non_sand_height(double zb, double zt) const
{
  if (_z <= zb) return 0;
  double sum = 0;
  double top = _z;
  for (CoreSample const& s : _samples) {
    const double bottom = s.zbot();
    const bool defined_non_sand = s.facies() != FACIES_UDF_ID && !Facies::is_sand(s.facies());
    if (defined_non_sand && bottom < zt) sum += std::min(zt, top) - std::max(zb, bottom);
    if (bottom <= zb) break;
    top = bottom;
  }
  return sum;
}

double Core::facies_match(Core const& other, double zb, double zt) const
{
  if (zb == QV_UNKNOWN_REAL_VALUE) zb = other.bottom_elevation();
  if (zt == QV_UNKNOWN_REAL_VALUE) zt = other.top_elevation();
  if (zb > zt) {
    last_error = "Wrong arguments: zb > zt";
    return -1;
  }
  if (_samples.empty() || other._samples.empty()) return 0;
  for (Core const* c : {this, &other})
    if (c->bottom_elevation() >= zt || c->top_elevation() <= zb) return 0;

  // Both cores from their bottom sample upwards. Align: each core moves up to the sample holding
  // the higher of the two bottoms.
  CoreCursor c1(CoreSamples(*this), bottom_elevation());
  CoreCursor c2(CoreSamples(other), other.bottom_elevation());
  const double base = std::max(bottom_elevation(), other.bottom_elevation());
  for (CoreCursor* c : {&c1, &c2})
    while (c->top() <= base)
      if (!c->next()) return -1;

  double total = 0;
  double matched = 0;
  for (;;) {
    const unsigned char f1 = c1.current().facies();
    const unsigned char f2 = c2.current().facies();
    const double t1 = c1.top();
    const double t2 = c2.top();
    const double lo = std::max({c1.bottom(), c2.bottom(), zb});
    const double hi = std::min({t1, t2, zt});
    if (hi - lo > QV_EPSILON && f1 != FACIES_UDF_ID && f2 != FACIES_UDF_ID) {
      total += hi - lo;
      if (f1 == f2) matched += hi - lo;
    }
    if (std::min(t1, t2) >= zt) break;
    // The sample that ends lower gives way to the next; both when they end together.
    const bool up1 = t1 <= t2;
    const bool up2 = t2 <= t1;
    if ((up1 && !c1.has_next()) || (up2 && !c2.has_next())) break;  // a core is exhausted
    if (up1) c1.next();
    if (up2) c2.next();
  }
  if (total < QV_EPSILON) {
    last_error = "Wrong intersection length size";
    return -1;
  }
  return matched / total;
}

bool Core::has_discrete_attribute() const
{
  return std::all_of(_samples.begin(), _samples.end(),
                     [](CoreSample const& s) { return s.value() == QV_UNKNOWN_REAL_VALUE; });
}
