#pragma once
// FaciesColorMap: the colours of the facies catalogue and the colour of a deposit under a colour
// coding (its facies, its grain size, both, its age).
//
// Owns a QuorColormap with one entry per registered facies, key = brief code, in id order (so the
// index of an entry is the facies id), and the maximum age that the age codings scale by (0 from
// construction on; no operation of this class changes it). Borrows the facies register it was
// built from, which must outlive it (the process-wide register lives until the program ends).
//
// Quantities: colours are QuorColor records (r, g, b in [0, 1]); a granulo is a normalised grain
// size in [0, 1] (a facies of grain class c stands for (c + 1) / 16); ages are in iterations.
//
// Nothing fails: an id at or beyond the number of entries is coloured white (facies codings) or
// grey (shaded codings), a granulo outside [0, 1] (or NaN) white.

#include <string>

#include "Facies.hpp"
#include "QuorColor.hpp"
#include "QuorColormap.hpp"
#include "QvConstants.hpp"
#include "QvTypes.hpp"

// How facies_color colours a deposit. Any other value is taken as COLOR_FACIES.
enum ColorsCoding {
  COLOR_FACIES = 0,            // the facies colour
  COLOR_GRAIN = 1,             // the colour of the grain-size class
  COLOR_GRAIN_FACIES = 2,      // the facies colour shaded by the grain size
  COLOR_AGE_GRAIN_FACIES = 3,  // age, grain size and facies
  COLOR_AGE = 4                // the age colour
};

class FaciesColorMap {
public:
  // One colour per grain-size class, index 0 the finest: from green through yellow to red.
  static const QuorColor granulo_colors[MD_NB_CLASS_GR];

  // A granulo g picks the entry int(g × 16 × granulo_index_factor): just below 1, so that g = 1
  // falls in the last class (15) instead of one past it.
  static constexpr double granulo_index_factor = 0.999;
  // Shaded codings multiply a colour by s = (1 − x) × shade_range + shade_floor for a fraction x
  // in [0, 1] (grain size or age): x = 0 keeps the colour, x = 1 halves it.
  static constexpr double shade_range = 0.5;
  static constexpr double shade_floor = 0.5;
  // The age colour: age_base_color times x = age_floor + age_range × age / M (M the maximum age).
  static constexpr QuorColor age_base_color = {0.31, 0.78, 0.73};
  static constexpr double age_floor = 0.3;
  static constexpr double age_range = 0.7;
  // The colour of what has no colour of its own.
  static constexpr QuorColor white = {1.0, 1.0, 1.0};

  // Keeps reg, maximum age 0, then build().
  explicit FaciesColorMap(FaciesRegister const& reg);
  FaciesColorMap(FaciesColorMap const&) = default;
  FaciesColorMap& operator=(FaciesColorMap const&) = default;
  virtual ~FaciesColorMap() = default;

  // Empties the list, then adds (brief code, colour) of the description of each id from 0 to the
  // register's number of descriptions − 1, in this order.
  void build();

  // The colour of a deposit of facies f and age (iterations) under coding:
  //   COLOR_FACIES (and any other value): facies_color(f);
  //   COLOR_GRAIN: granulo_color of f's granulo v, the colour of f's grain class;
  //   COLOR_GRAIN_FACIES: granulo_facies_color(f);
  //   COLOR_AGE_GRAIN_FACIES: age_granulo_facies_color(f, age);
  //   COLOR_AGE: age_color(age).
  QuorColor facies_color(Facies const& f, unsigned int const& age,
                         ColorsCoding const& coding) const;
  // The colour of the entry whose index is f's id; white when the id is at or beyond the number
  // of entries.
  QuorColor facies_color(Facies const& f) const;
  // The same for a plain byte: the whole byte is the index (class bits set give white).
  QuorColor facies_color(unsigned char const& id) const;
  // granulo_colors[int(g × 16 × 0.999)] for g in [0, 1]; white outside (and for NaN).
  static QuorColor granulo_color(double const& g);
  // The facies colour F times the shade s = (1 − v) × 0.5 + 0.5 of f's granulo v (finer deposits
  // lighter: s from 0.96875 for class 0 to 0.5 for class 15); (s, s, s) when the id is beyond the
  // list.
  QuorColor granulo_facies_color(Facies const& f) const;
  // Maximum age M of 0: granulo_facies_color(f). Otherwise, with t = age / M: (v, t, 0) for an
  // overbank or levee, (1, t, 0) for a point bar, else F times the shade s = (1 − t) × 0.5 + 0.5
  // ((s, s, s) beyond the list).
  QuorColor age_granulo_facies_color(Facies const& f, unsigned int const& age) const;
  // Maximum age M of 0: (0.31, 0.78, 0.73). Otherwise (0.31 x, 0.78 x, 0.73 x) with
  // x = 0.3 + 0.7 × age / M.
  QuorColor age_color(unsigned int const& age) const;

  // The labels of the descriptions of ids 0 to the number of descriptions − 1.
  StringList names() const;
  // The label of id i when 0 <= i < the number of labels; otherwise the label of id 0
  // ("Undefined").
  std::string name(int const& i) const;

  // The list of facies colours (keys: brief codes in id order).
  QuorColormap const& colors() const { return _colors; }
  unsigned int max_age() const { return _max_age; }

protected:
  QuorColormap _colors;
  unsigned int _max_age;
  FaciesRegister const* _register;

private:
  // F times the shade of fraction x, or the grey (s, s, s) when f's id is beyond the list.
  QuorColor shaded(Facies const& f, double x) const;
};
