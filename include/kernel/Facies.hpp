#pragma once
// The facies catalogue: the one-byte facies value stored in every deposit, the description of a
// facies, the process-wide register of descriptions and the thirteen sedimentary facies.
//
// Facies: one byte, owns nothing. Bits 0 to 3 (mask QV_FAMILY_MASK) hold the facies id, also
// called the family (0 to 15; 0 to 13 are registered); bits 4 to 7 (shift QV_GRANULO_OFFSET) hold
// the grain-size class c (0 finest to 15 coarsest). Class c stands for the normalised grain size,
// the granulo, (c + 1) / 16, from 0.0625 to 1. Equality and order compare the ids only.
//
// FaciesDescription: one catalogue entry (brief code, label, colour, id, default class); owns its
// two texts, copied by value. The five-field constructor registers a copy of itself in the
// process-wide register.
//
// FaciesRegister: owns copies of the registered descriptions, at most 16, no brief code and no id
// twice; always starts with the undefined facies "UDF", id 0. The process-wide register
// (Facies::facies_register()) is created on first use; after program load it holds the fourteen
// facies, ids 0 to 13, and is only read from then on.
//
// The thirteen static descriptions ChannelLag::_fd ... Pelagic::_fd are built, and so registered,
// by the static initialisation of the facies source, in id order.
//
// FaciesTraits: what the rules of cores, wells, statistics and user classes know of each id (sand,
// channelized, nature, setting, statistics category), one const table of rows by id in the facies
// source, read through Facies::traits. A caller never restates these groups as id ranges.

#include <cstddef>
#include <iosfwd>
#include <map>
#include <string>

#include "QuorColor.hpp"
#include "QvConstants.hpp"

class FaciesDescription;
class FaciesRegister;

// How a well brick of a facies counts when the simulation honours the well: nothing to impose
// (neutral, the undefined facies), a channel deposit that a channel may rework (erodable), a
// deposit that a channel must not cut (non_erodable), or no nature (the unregistered ids 14, 15).
enum class FaciesNature { neutral, erodable, non_erodable, none };

// The depositional setting that the well rules of migration, avulsion and earlier honouring treat
// alike: the channel's own deposits, the levee and crevasse deposits along its banks, the fine
// deposits of the plain or the basin, or none (the undefined facies, ids 14 and 15).
enum class FaciesSetting { none, channel, levee, fine };

// The category in which a facies counts in a well's conditioning statistics (a column of
// WellStat), or none.
enum class FaciesStatCategory { none, sand, mud_plug, levee, overbank, wetland };

// The traits of one facies id: one row of the catalogue's traits table. The columns agree where
// their meanings meet: channelized ids are the erodable ones and the channel setting; sand ids are
// the sand category; non-erodable ids are the levee and fine settings.
struct FaciesTraits {
  unsigned char id;
  bool sand;                   // channel lag, point bar, sand plug, crevasse splay I
  bool channelized;            // laid down by a channel itself
  FaciesNature nature;         // for honouring a well
  FaciesSetting setting;       // for the well rules; the fine ones are a user list's clays
  FaciesStatCategory stat;     // for the conditioning statistics
};

class Facies {
public:
  // The undefined facies: id 0, class 0.
  Facies() = default;

  // Id family_id with the class of granulo (normalised grain size, [0, 1]; see granulo_to_class).
  // A granulo equal to QV_UNKNOWN_REAL_VALUE takes the default class of the id's description.
  // Throws "family < number_of_facies() failed at [src/kernel/Facies.cpp, line: 102]" when
  // family_id is not below number_of_facies() (the whole byte is compared, so class bits count).
  Facies(unsigned char family_id, double granulo);

  Facies(const Facies&) = default;
  Facies& operator=(const Facies&) = default;

  // Compare the ids only; the classes play no part.
  bool operator==(const Facies& other) const { return family() == other.family(); }
  bool operator!=(const Facies& other) const { return family() != other.family(); }
  bool operator<(const Facies& other) const { return family() < other.family(); }

  // The id, 0 to 15.
  unsigned char family() const { return family(_full_id); }
  // The id part of any facies byte.
  static unsigned char family(unsigned char full_id)
  {
    return static_cast<unsigned char>(full_id & QV_FAMILY_MASK);
  }

  // The grain-size class, 0 to 15.
  unsigned char granulo_class() const
  {
    return static_cast<unsigned char>(_full_id >> QV_GRANULO_OFFSET);
  }
  // The granulo of the class: (class + 1) × 0.0625, in [0.0625, 1].
  double granulo_value() const { return class_to_granulo(granulo_class()); }

  // Sets the class to c (only its low 4 bits fit: c = 16 gives class 0); keeps the id.
  void granulo(unsigned char c)
  {
    _full_id = static_cast<unsigned char>(family() | (c << QV_GRANULO_OFFSET));
  }
  // Sets the class to granulo_to_class(g); keeps the id.
  void granulo(double g) { granulo(granulo_to_class(g)); }

  // Class of a granulo g: round(16 g) − 1, rounding half away from zero; 0 when round(16 g) is 0.
  // Outside [0, 1] the class is clamped to 0 to 15 (g ≥ 1.03125 gives 15, g ≤ 0.03125 gives 0);
  // NaN gives 0.
  static unsigned char granulo_to_class(double g);
  // Granulo of a class c (0 to 15): (c + 1) × 0.0625.
  static double class_to_granulo(unsigned char c) { return (c + 1) * class_width; }
  // Granulo of the default class of the description of id (low 4 bits; an unregistered id gives
  // the undefined description's class 0, so 0.0625).
  static double default_granulo(unsigned char id);

  // What the rules of cores, wells and user classes know of a facies id: its row of the traits
  // table (FaciesTraits below). An argument above 15 is no id: it gets the row of 15, an
  // unregistered id that belongs to no group.
  static FaciesTraits const& traits(unsigned char id);
  // The whole table, row = id, 0 to 15 (its self-test reads it whole).
  static FaciesTraits const* traits_table();
  static constexpr std::size_t traits_rows = QV_FAMILY_MASK + 1;

  // The two groups cores and user classes select by (traits(id).sand, .channelized).
  static bool is_sand(unsigned char id) { return traits(id).sand; }
  static bool is_channelized(unsigned char id) { return traits(id).channelized; }

  // The whole byte (binary output) and its unchecked setter (binary input).
  unsigned char facies_full_id() const { return _full_id; }
  void facies_full_id(unsigned char full_id) { _full_id = full_id; }

  // A copy of the description of this id, or of id (low 4 bits); the undefined description for an
  // unregistered id.
  FaciesDescription description() const;
  static FaciesDescription description(unsigned char id);

  // The process-wide register, created on first use (thread-safe creation).
  static FaciesRegister& facies_register();
  // The number of registered descriptions: 14 once the program is loaded.
  static QV_int number_of_facies();

  // Empty when the granulo of the class lies within the grain-size limits of the id
  // (MD_<B>_GRANULO_MIN to MD_<B>_GRANULO_MAX, inclusive; [-2147483647, 2147483647] for an id
  // above 13); otherwise "Grain size class = <granulo> out of [<min>,<max>] for facies <brief>"
  // and a newline, reals with 6 significant digits.
  std::string check_granulo() const;

private:
  // Width of a grain-size class on the normalised scale: 1 / 16 (0.0625).
  static constexpr double class_width = 1.0 / MD_NB_CLASS_GR;

  unsigned char _full_id = 0;
};

// Stored once per deposition unit in every pillar: it must stay one byte.
static_assert(sizeof(Facies) == 1, "Facies must be one byte");

// Writes the brief code of the id and one blank, for example "PB "; "UDF " for ids 14 and 15.
std::ostream& operator<<(std::ostream& os, const Facies& facies);

class FaciesDescription {
public:
  // The undefined facies: "UDF", "Undefined", colour (0.6, 0.6, 0.9), id 0, class 0. Does not
  // register.
  FaciesDescription();
  // Fills the five fields (brief code and label as given; a null text is taken as empty), then
  // registers a copy in the process-wide register; a refused registration is ignored.
  FaciesDescription(const char* brief, const char* label, const QuorColor& color,
                    const unsigned char& id, const unsigned char& grain);

  FaciesDescription(const FaciesDescription&) = default;
  FaciesDescription& operator=(const FaciesDescription&) = default;
  ~FaciesDescription() = default;

  const std::string& brief() const { return _brief; }  // key in files and lists ("CL", "PB" ...)
  const std::string& label() const { return _label; }  // for people ("Channel Lag" ...)
  const QuorColor& color() const { return _color; }     // display colour
  unsigned char id() const { return _id; }              // facies id, 0 to 15
  unsigned char grain() const { return _grain; }        // default grain-size class, 0 to 15

private:
  std::string _brief;
  std::string _label;
  QuorColor _color;
  unsigned char _id;
  unsigned char _grain;
};

class FaciesRegister {
public:
  // Largest number of descriptions: every id of the 4 id bits once.
  static constexpr std::size_t max_descriptions = QV_FAMILY_MASK + 1;

  // Holds the undefined description only.
  FaciesRegister();

  // Stores a copy of the description and returns true; false, and nothing changes, when
  // max_descriptions are registered already, when its brief code or its id is registered, or when
  // its id or default class does not fit in 4 bits (above 15).
  bool add(const FaciesDescription& description);

  // True and id set when the brief code is registered (exact, case-sensitive); else false, id
  // unchanged.
  bool is_registered(const std::string& brief, unsigned char& id) const;
  // True and brief set when the id (low 4 bits of the argument) is registered; else false, brief
  // unchanged.
  bool is_registered(const unsigned char& id, std::string& brief) const;

  // A copy of the description of the brief code, or of the id (low 4 bits); the undefined
  // description when none.
  FaciesDescription at(const std::string& brief) const;
  FaciesDescription at(const unsigned char& id) const;

  // Number of registered descriptions, 1 to max_descriptions.
  std::size_t size() const { return _by_id.size(); }

  // One line per description in byte order of the brief codes: the id right-aligned in 2
  // characters, " - ", the brief code right-aligned in 3 (longer codes whole), " - ", the label.
  // Lines are separated by a newline; none after the last.
  std::string details() const;

private:
  std::map<std::string, FaciesDescription> _by_brief;
  std::map<unsigned char, FaciesDescription> _by_id;
};

// The thirteen sedimentary facies. Each holds only its static description, registered at program
// load; other parts of the kernel read the ids from them.
class ChannelLag      { public: static const FaciesDescription _fd; };  // "CL", id 1
class PointBar        { public: static const FaciesDescription _fd; };  // "PB", id 2
class SandPlug        { public: static const FaciesDescription _fd; };  // "SP", id 3
class CrevasseI       { public: static const FaciesDescription _fd; };  // "CSI", id 4
class CrevasseChannel { public: static const FaciesDescription _fd; };  // "CCh", id 5
class CrevasseII      { public: static const FaciesDescription _fd; };  // "CSII", id 6
class Levee           { public: static const FaciesDescription _fd; };  // "LV", id 7
class Overbank        { public: static const FaciesDescription _fd; };  // "OB", id 8
class MudPlug         { public: static const FaciesDescription _fd; };  // "MP", id 9
class ChannelFill     { public: static const FaciesDescription _fd; };  // "CF", id 10
class Wetland         { public: static const FaciesDescription _fd; };  // "WL", id 11
class Draping         { public: static const FaciesDescription _fd; };  // "DR", id 12
class Pelagic         { public: static const FaciesDescription _fd; };  // "PL", id 13
