// Notation:
//   F   the facies colour of a deposit (its entry in the list)
//   v   the granulo of its facies: (class + 1) / 16, in (0, 1]
//   M   the maximum age (iterations); t = age / M
//   s   a shade factor, 0.5 to 1, that multiplies each component of F
#include "FaciesColorMap.hpp"

const QuorColor FaciesColorMap::granulo_colors[MD_NB_CLASS_GR] = {
  {0.33, 0.67, 0.17},  // 0, finest
  {0.47, 0.71, 0.2},   // 1
  {0.59, 0.75, 0.22},  // 2
  {0.69, 0.8, 0.26},   // 3
  {0.78, 0.84, 0.3},   // 4
  {0.85, 0.86, 0.33},  // 5
  {0.91, 0.89, 0.34},  // 6
  {0.93, 0.88, 0.29},  // 7
  {0.94, 0.88, 0.24},  // 8
  {0.97, 0.87, 0.12},  // 9
  {1.0, 0.84, 0.05},   // 10
  {0.97, 0.69, 0.05},  // 11
  {0.94, 0.54, 0.04},  // 12
  {0.93, 0.44, 0.05},  // 13
  {0.91, 0.32, 0.08},  // 14
  {0.9, 0.22, 0.09}};  // 15, coarsest

namespace {

QuorColor scaled(QuorColor const& c, double s) { return QuorColor{s * c.r, s * c.g, s * c.b}; }

}  // namespace

FaciesColorMap::FaciesColorMap(FaciesRegister const& reg)
    : _colors(), _max_age(0), _register(&reg)
{
  build();
}

void FaciesColorMap::build()
{
  _colors = QuorColormap();
  const std::size_t n = _register->size();
  for (std::size_t id = 0; id < n; ++id) {
    const FaciesDescription d = _register->at(static_cast<unsigned char>(id));
    _colors.add(d.brief(), d.color());
  }
}

QuorColor FaciesColorMap::facies_color(Facies const& f, unsigned int const& age,
                                       ColorsCoding const& coding) const
{
  switch (coding) {
  case COLOR_GRAIN:
    return granulo_color(f.granulo_value());
  case COLOR_GRAIN_FACIES:
    return granulo_facies_color(f);
  case COLOR_AGE_GRAIN_FACIES:
    return age_granulo_facies_color(f, age);
  case COLOR_AGE:
    return age_color(age);
  default:
    return facies_color(f);
  }
}

QuorColor FaciesColorMap::facies_color(Facies const& f) const { return facies_color(f.family()); }

QuorColor FaciesColorMap::facies_color(unsigned char const& id) const
{
  return id < _colors.size() ? _colors.color(id) : white;
}

QuorColor FaciesColorMap::granulo_color(double const& g)
{
  if (!(g >= 0 && g <= 1)) return white;
  // g ≤ 1 gives at most int(15.984), the last class.
  return granulo_colors[static_cast<int>(g * MD_NB_CLASS_GR * granulo_index_factor)];
}

QuorColor FaciesColorMap::shaded(Facies const& f, double x) const
{
  // s = (1 − x) × 0.5 + 0.5: x = 0 keeps the colour, x = 1 halves it.
  const double s = (1 - x) * shade_range + shade_floor;
  if (f.family() < _colors.size()) return scaled(_colors.color(f.family()), s);
  return QuorColor{s, s, s};
}

QuorColor FaciesColorMap::granulo_facies_color(Facies const& f) const
{
  return shaded(f, f.granulo_value());
}

QuorColor FaciesColorMap::age_granulo_facies_color(Facies const& f, unsigned int const& age) const
{
  if (_max_age == 0) return granulo_facies_color(f);
  const double t = static_cast<double>(age) / _max_age;
  const unsigned char id = f.family();
  // Overbank and levee: red from the grain size, green from the age; point bar: full red.
  if (id == Overbank::_fd.id() || id == Levee::_fd.id()) return QuorColor{f.granulo_value(), t, 0};
  if (id == PointBar::_fd.id()) return QuorColor{1, t, 0};
  return shaded(f, t);
}

QuorColor FaciesColorMap::age_color(unsigned int const& age) const
{
  if (_max_age == 0) return age_base_color;
  // x = 0.3 + 0.7 × age / M: the deposits of the first iterations darkest, the latest lightest.
  return scaled(age_base_color, age_floor + age_range * age / _max_age);
}

StringList FaciesColorMap::names() const
{
  StringList labels;
  const std::size_t n = _register->size();
  labels.reserve(n);
  for (std::size_t id = 0; id < n; ++id)
    labels.push_back(_register->at(static_cast<unsigned char>(id)).label());
  return labels;
}

std::string FaciesColorMap::name(int const& i) const
{
  const bool known = i >= 0 && static_cast<std::size_t>(i) < _register->size();
  return _register->at(static_cast<unsigned char>(known ? i : 0)).label();
}
