/*
 * Packs a facies id and a grain-size class into one small value and ties each id to its traits,
 * limits, colour and description. Fixed tables indexed by id hold the first three; the
 * descriptions sit in a single register, created on first use, which the static descriptions enter
 * as their constructors run. A Facies can take a family only after its description is registered,
 * because the constructor checks the id against the register's count. Lookups by an unknown id or
 * name fall back to the undefined facies instead of failing.
 */
#include "Facies.hpp"

#include <cmath>
#include <iomanip>
#include <ostream>
#include <sstream>

#include "Invariant.hpp"
#include "QvMath.hpp"

namespace {

// Grain-size limits of each facies id (normalised grain sizes, inclusive), row = id.
struct GranuloLimits {
  double min;
  double max;
};
constexpr GranuloLimits granulo_limits[] = {
  {MD_UDF_GRANULO_MIN, MD_UDF_GRANULO_MAX},   {MD_CL_GRANULO_MIN, MD_CL_GRANULO_MAX},
  {MD_PB_GRANULO_MIN, MD_PB_GRANULO_MAX},     {MD_SP_GRANULO_MIN, MD_SP_GRANULO_MAX},
  {MD_CSI_GRANULO_MIN, MD_CSI_GRANULO_MAX},   {MD_CCH_GRANULO_MIN, MD_CCH_GRANULO_MAX},
  {MD_CSII_GRANULO_MIN, MD_CSII_GRANULO_MAX}, {MD_LV_GRANULO_MIN, MD_LV_GRANULO_MAX},
  {MD_OB_GRANULO_MIN, MD_OB_GRANULO_MAX},     {MD_MP_GRANULO_MIN, MD_MP_GRANULO_MAX},
  {MD_CF_GRANULO_MIN, MD_CF_GRANULO_MAX},     {MD_WL_GRANULO_MIN, MD_WL_GRANULO_MAX},
  {MD_DR_GRANULO_MIN, MD_DR_GRANULO_MAX},     {MD_PL_GRANULO_MIN, MD_PL_GRANULO_MAX}};
constexpr std::size_t nb_limits = sizeof(granulo_limits) / sizeof(granulo_limits[0]);
static_assert(nb_limits == FACIES_MAX_ID + 1, "one row of grain-size limits per facies id");

// An id without a row (14, 15) accepts every grain size.
constexpr GranuloLimits unbounded_limits = {QV_MIN_INT_VALUE, QV_MAX_INT_VALUE};

// Display colours (r, g, b in [0, 1]) of the catalogue, row = id.
constexpr QuorColor facies_colors[] = {
  {0.6, 0.6, 0.9},   // UDF
  {1.0, 0.5, 0.0},   // CL
  {1.0, 1.0, 0.0},   // PB
  {0.75, 0.75, 0.55}, // SP
  {0.8, 0.5, 0.2},   // CSI
  {0.8, 1.0, 0.2},   // CCh
  {0.8, 0.8, 0.2},   // CSII
  {0.4, 0.8, 0.2},   // LV
  {0.0, 1.0, 0.0},   // OB
  {0.0, 0.8, 0.5},   // MP
  {0.5, 0.5, 0.5},   // CF
  {0.85, 0.45, 0.85}, // WL
  {0.6, 0.8, 0.9},   // DR
  {1.0, 0.8, 1.0}};  // PL
static_assert(sizeof(facies_colors) / sizeof(facies_colors[0]) == FACIES_MAX_ID + 1,
              "one colour per facies id");

// The ids fit in the 4 id bits by construction of the table; narrowed once here.
constexpr unsigned char id_byte(int id) { return static_cast<unsigned char>(id); }

// The traits of every id, row = id: sand, channelized, nature, setting, statistics category.
using N = FaciesNature;
using S = FaciesSetting;
using C = FaciesStatCategory;
// traits() finds a row by its position and does not search the stored ids, so the rows must stay
// in id order. The assertion below checks only how many there are. Rows 14 and 15 let each value
// of the 4 id bits index the table.
constexpr FaciesTraits traits_by_id[] = {
  {id_byte(FACIES_UDF_ID), false, false, N::neutral, S::none, C::none},
  {id_byte(FACIES_CL_ID), true, true, N::erodable, S::channel, C::sand},
  {id_byte(FACIES_PB_ID), true, true, N::erodable, S::channel, C::sand},
  {id_byte(FACIES_SP_ID), true, true, N::erodable, S::channel, C::sand},
  {id_byte(FACIES_CSI_ID), true, false, N::non_erodable, S::levee, C::sand},
  {id_byte(FACIES_CCH_ID), false, false, N::non_erodable, S::levee, C::levee},
  {id_byte(FACIES_CSII_ID), false, false, N::non_erodable, S::levee, C::levee},
  {id_byte(FACIES_LV_ID), false, false, N::non_erodable, S::levee, C::levee},
  {id_byte(FACIES_OB_ID), false, false, N::non_erodable, S::fine, C::overbank},
  {id_byte(FACIES_MP_ID), false, true, N::erodable, S::channel, C::mud_plug},
  {id_byte(FACIES_CF_ID), false, true, N::erodable, S::channel, C::mud_plug},
  {id_byte(FACIES_WL_ID), false, false, N::non_erodable, S::fine, C::wetland},
  {id_byte(FACIES_DR_ID), false, false, N::non_erodable, S::fine, C::none},
  {id_byte(FACIES_PL_ID), false, false, N::non_erodable, S::fine, C::wetland},
  {14, false, false, N::none, S::none, C::none},   // unregistered
  {15, false, false, N::none, S::none, C::none}};  // unregistered
static_assert(sizeof(traits_by_id) / sizeof(traits_by_id[0]) == Facies::traits_rows,
              "one row of traits per id of the 4 id bits");

}  // namespace

// ---------------------------------------------------------------------------------------------
// Facies

Facies::Facies(unsigned char family_id, double granulo)
{
  // Comparing with a count tells registered ids from others only while the ids run from 0 without
  // a gap: with 14 descriptions, 0 to 13 pass.
  QV_ASSERT_AT(family_id < number_of_facies(), "family < number_of_facies()",
               "src/kernel/Facies.cpp", 102);
  // This assignment overwrites the whole packed value, so it must come before the class is
  // written.
  _full_id = family_id;
  if (granulo == QV_UNKNOWN_REAL_VALUE) granulo = default_granulo(family_id);
  this->granulo(granulo_to_class(granulo));
}

// Example: 0.5 gives r = 8, class 7; 0.09375 gives 1.5, rounded to 2, class 1; 0.02 gives r = 0,
// which shares class 0 with r = 1.
unsigned char Facies::granulo_to_class(double g)
{
  // r = round(16 g), half away from zero; class r − 1, kept within the 4 class bits.
  const double r = qv_round(g * MD_NB_CLASS_GR);
  // Written as a negation because any comparison with NaN is false: a plain r < 1 would let NaN
  // through to the cast.
  if (!(r >= 1.0)) return 0;  // r = 0, negative granulo, NaN
  // Capped before the cast, since converting a double outside the range of unsigned char is
  // undefined. A size of 20 gives r = 320 and ends in class 15.
  if (r > MD_NB_CLASS_GR) return static_cast<unsigned char>(MD_NB_CLASS_GR - 1);
  return static_cast<unsigned char>(r - 1.0);
}

FaciesTraits const& Facies::traits(unsigned char id)
{
  // An id past the table reads the last row, which has no nature, setting or category: 200 reads
  // row 15.
  return traits_by_id[id < traits_rows ? id : traits_rows - 1];
}

FaciesTraits const* Facies::traits_table() { return traits_by_id; }

// An unregistered id yields the default grain of the undefined facies, through the fallback of
// at().
double Facies::default_granulo(unsigned char id)
{
  return class_to_granulo(description(id).grain());
}

FaciesDescription Facies::description() const
{
  return description(family());
}

FaciesDescription Facies::description(unsigned char id)
{
  return facies_register().at(id);
}

FaciesRegister& Facies::facies_register()
{
  // A function-local static is built at the first call, so static objects may register themselves
  // during program load whatever the order in which source files are initialised.
  static FaciesRegister the_register;
  return the_register;
}

QV_int Facies::number_of_facies()
{
  return static_cast<QV_int>(facies_register().size());
}

// Returns an empty string when the grain size is within the limits, otherwise a message that
// already ends with a newline.
std::string Facies::check_granulo() const
{
  const unsigned char id = family();
  const GranuloLimits& limits = id < nb_limits ? granulo_limits[id] : unbounded_limits;
  // The value tested is that of the stored class, not the size first given: 0.51 was rounded to
  // class 7 and is tested as 0.5.
  const double x = granulo_value();
  if (!(x < limits.min) && !(x > limits.max)) return std::string();
  // A message, not file data: the stream's default 6 significant digits.
  std::ostringstream os;
  os << "Grain size class = " << x << " out of [" << limits.min << "," << limits.max << "]"
     << " for facies " << description().brief() << "\n";
  return os.str();
}

std::ostream& operator<<(std::ostream& os, const Facies& facies)
{
  return os << facies.description().brief() << " ";
}

// ---------------------------------------------------------------------------------------------
// FaciesDescription

FaciesDescription::FaciesDescription()
  : _brief(FACIES_UDF_BRIEF), _label(FACIES_UDF_LABEL), _color(facies_colors[FACIES_UDF_ID]),
    _id(id_byte(FACIES_UDF_ID)), _grain(id_byte(FACIES_UDF_GRAIN))
{
}

// Null texts become empty strings, since building a std::string from a null pointer is undefined.
FaciesDescription::FaciesDescription(const char* brief, const char* label, const QuorColor& color,
                                     const unsigned char& id, const unsigned char& grain)
  : _brief(brief ? brief : ""), _label(label ? label : ""), _color(color), _id(id), _grain(grain)
{
  // Done in the body, when the members are set, because the register stores copies. The result is
  // not kept: if the id is already taken, lookups by id go on returning the earlier description.
  Facies::facies_register().add(*this);
}

// ---------------------------------------------------------------------------------------------
// FaciesRegister

FaciesRegister::FaciesRegister()
{
  // The default constructor must not register itself: this runs while the register is still being
  // built, and calling facies_register() again from here would re-enter the initialisation of its
  // static.
  add(FaciesDescription());
}

// Every refusal comes before the first insertion, so the two maps hold the same descriptions. A
// duplicate brief name or id is refused and the earlier entry stays.
bool FaciesRegister::add(const FaciesDescription& description)
{
  if (_by_id.size() >= max_descriptions) return false;
  // Id and grain class each have 4 bits in a Facies, so one bound serves both.
  if (description.id() > QV_FAMILY_MASK || description.grain() > QV_FAMILY_MASK) return false;
  if (_by_brief.count(description.brief()) != 0) return false;
  if (_by_id.count(description.id()) != 0) return false;
  _by_brief.emplace(description.brief(), description);
  _by_id.emplace(description.id(), description);
  return true;
}

// On a miss the output argument keeps its previous value; the overload below does the same.
bool FaciesRegister::is_registered(const std::string& brief, unsigned char& id) const
{
  const auto found = _by_brief.find(brief);
  if (found == _by_brief.end()) return false;
  id = found->second.id();
  return true;
}

bool FaciesRegister::is_registered(const unsigned char& id, std::string& brief) const
{
  // Reduced through Facies::family, as in at(), so that both lookups by id search with the same
  // key.
  const auto found = _by_id.find(Facies::family(id));
  if (found == _by_id.end()) return false;
  brief = found->second.brief();
  return true;
}

// A miss and a hit on the undefined facies look the same to the caller; is_registered tells them
// apart.
FaciesDescription FaciesRegister::at(const std::string& brief) const
{
  const auto found = _by_brief.find(brief);
  return found == _by_brief.end() ? FaciesDescription() : found->second;
}

FaciesDescription FaciesRegister::at(const unsigned char& id) const
{
  const auto found = _by_id.find(Facies::family(id));
  return found == _by_id.end() ? FaciesDescription() : found->second;
}

std::string FaciesRegister::details() const
{
  std::ostringstream os;
  const char* separator = "";
  for (const auto& entry : _by_brief) {
    const FaciesDescription& d = entry.second;
    // The cast makes the stream print the id as a number; an unsigned char would come out as a
    // character.
    os << separator << std::setw(2) << static_cast<int>(d.id()) << " - " << std::setw(3)
       << d.brief() << " - " << d.label();
    // Set after the first entry, so the text has newlines between entries but none at the end.
    separator = "\n";
  }
  return os.str();
}

// ---------------------------------------------------------------------------------------------
// The thirteen static descriptions, built (and registered) in id order at program load. The first
// one creates the register, which registers the undefined facies itself.

#define QV_FACIES_DESCRIPTION(Class, B)                                                    \
  const FaciesDescription Class::_fd(FACIES_##B##_BRIEF, FACIES_##B##_LABEL,               \
                                     facies_colors[FACIES_##B##_ID], id_byte(FACIES_##B##_ID), \
                                     id_byte(FACIES_##B##_GRAIN));

// Objects in one source file are initialised in the order they are defined, and the colour table
// is constexpr, so it is ready before them. A new facies needs its row in the limits, colours and
// traits tables as well as a line here.
QV_FACIES_DESCRIPTION(ChannelLag, CL)
QV_FACIES_DESCRIPTION(PointBar, PB)
QV_FACIES_DESCRIPTION(SandPlug, SP)
QV_FACIES_DESCRIPTION(CrevasseI, CSI)
QV_FACIES_DESCRIPTION(CrevasseChannel, CCH)
QV_FACIES_DESCRIPTION(CrevasseII, CSII)
QV_FACIES_DESCRIPTION(Levee, LV)
QV_FACIES_DESCRIPTION(Overbank, OB)
QV_FACIES_DESCRIPTION(MudPlug, MP)
QV_FACIES_DESCRIPTION(ChannelFill, CF)
QV_FACIES_DESCRIPTION(Wetland, WL)
QV_FACIES_DESCRIPTION(Draping, DR)
QV_FACIES_DESCRIPTION(Pelagic, PL)

#undef QV_FACIES_DESCRIPTION
