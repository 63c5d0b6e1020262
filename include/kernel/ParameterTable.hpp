#pragma once
// The vocabulary of the parameter set (Parameters): every bool, int and real key with its
// fluvial default and range, its range condition and, where the turbidite mode declares it
// again, its turbidite default and range; the sediment-load templates of both modes; the names
// of the grain-size classes. Plain constant data, read by Parameters::reset and the templates'
// users; nothing here changes after program load.
//
// The text key SIM_TYPE (the mode) is not a row: the constructor of the set declares it once and
// reset never touches it.
//
// Values are those of the shared constants (DEF_, DEF_TURBI_, MIN_, MAX_ ...) where one is
// published, used by name. Exceptions, on purpose: the minima of AG_EP_CONST, AG_EP_MIN,
// AG_EP_MAX, AG_EP_NORM_MEAN and AG_EP_LOGNORM_MEAN are -1e30 (the equilibrium profile may sink),
// not their published 0.02 / 0.03.

#include <array>
#include <string>
#include <vector>

#include "QvConstants.hpp"

// Kind of a row. SharePercent: the 16 indexed real keys <key>_0 to <key>_15, one per grain-size
// class, whose defaults are the standard sediment-load template of the mode (percent).
enum class ParameterKind { Bool, Int, Real, SharePercent };

// Default and inclusive range of a key in one mode. Int keys hold whole numbers within
// [-2147483647, 2147483647]; bool keys use only def (0 false, 1 true; min and max unused).
struct ParameterValues {
  double def;
  double min;
  double max;
};

// One declaration of the key table.
struct ParameterRow {
  char const* key;            // the key text (upper-case words joined by "_")
  ParameterKind kind;
  bool grid;                  // one of the eight DOMAIN_ grid keys: declared only by reset(true)
  ParameterValues fluvial;
  char const* cond_key;       // int key on which the range depends; "" when it always applies
  int cond_value;             // value cond_key must hold for the range to apply; 0 without one
  bool turbi;                 // declared again in turbidite mode, with the values below
  ParameterValues turbidite;  // meaningful only when turbi is true
};

// The key table in order of declaration: 71 rows (4 bool, 21 int, 45 real, 1 share row).
std::vector<ParameterRow> const& parameter_table();

// The four sediment-load templates of a mode (index MD_STD_IDX, MD_SANDY_IDX, MD_FINE_IDX,
// MD_MUDDY_IDX), each MD_NB_CLASS_GR percentages, finest class first, summing to 100.
using SedTemplates = std::array<std::vector<double>, MD_NB_TEMPLATES>;
SedTemplates const& sed_templates(bool turbidite);

// The 16 names of the grain-size classes, finest first ("16 - Clay (13-14)" ... " 1 - Cobble
// (-6,-8)"); name i belongs to the indexed share key of index i.
std::vector<std::string> const& granulo_class_names();
