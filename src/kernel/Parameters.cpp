#include "Parameters.hpp"

#include <type_traits>

#include "InDataFile.hpp"
#include "Invariant.hpp"
#include "OutDataFile.hpp"
#include "QvMath.hpp"
#include "RealParse.hpp"
#include "RealText.hpp"
#include "TraceMessage.hpp"
#include "Trim.hpp"

namespace {

// Sediment-load shares are kept in percent; getSedVolumes hands out fractions.
constexpr double PERCENT = 100.0;

constexpr char NOT_USED_TEXT[] = "Not used";

// The record of key in map, or null.
template <typename Map>
const typename Map::mapped_type* find_record(const Map& map, const std::string& key)
{
  const auto it = map.find(key);
  return it == map.end() ? nullptr : &it->second;
}

// A field of the record of key, or the sentinel when the map has no such key.
template <typename Map, typename Field, typename T>
T field_or(const Map& map, const std::string& key, Field field, T sentinel)
{
  const auto* record = find_record(map, key);
  return record == nullptr ? sentinel : record->*field;
}

// Stores value as the current value of key; false when the map has no such key.
template <typename Map, typename T>
bool set_value(Map& map, const std::string& key, const T& value)
{
  const auto it = map.find(key);
  if (it == map.end()) return false;
  it->second.val = value;
  return true;
}

// key + "_" + index in decimal (a negative index keeps its "-").
std::string indexed_key(const std::string& key, int index)
{
  return key + "_" + std::to_string(index);
}

// The text of a field of a key record in the listing and the range check: texts as they are,
// bools as 1 or 0, ints in decimal, reals in the stream's default format (6 significant digits):
// both are messages, which nothing reads back.
std::string field_text(const std::string& value) { return value; }
std::string field_text(bool value) { return value ? "1" : "0"; }
std::string field_text(int value) { return std::to_string(value); }
std::string field_text(double value) { return real_with_digits(value); }

// Int and real keys have a range (and a range condition); text and bool keys have none.
template <typename Record>
constexpr bool has_range = std::is_same_v<Record, tint> || std::is_same_v<Record, tdouble>;

// "[<min>, <max>]" of an int or real key.
template <typename Record>
std::string range_text(const Record& record)
{
  return "[" + field_text(record.min) + ", " + field_text(record.max) + "]";
}

// Appends one listing line per key of map, in map order: "<prefix><key> = <value> (<default>)",
// then " [<min>, <max>]" for a key with a range.
template <typename Map>
void list_keys(const Map& map, const std::string& prefix, std::string& text)
{
  for (const auto& entry : map) {
    const auto& r = entry.second;
    text += prefix + entry.first + " = " + field_text(r.val) + " (" + field_text(r.def) + ")";
    if constexpr (has_range<std::decay_t<decltype(r)>>) text += " " + range_text(r);
    text += "\n";
  }
}

std::string yes_no(bool value) { return value ? "Yes" : "No"; }

// The text of a real setting that is used, otherwise "Not used".
std::string used_or_not(bool used, double value)
{
  return used ? real_with_digits(value) : std::string(NOT_USED_TEXT);
}

// value when valid; otherwise message is traced as an error and fallback is the result. The
// rule of every advanced setter.
template <typename T>
T valid_or_fallback(const iTracer* tracer, bool valid, T value, T fallback, const char* message)
{
  if (valid) return value;
  trace_message(tracer, TL_ERROR, message);
  return fallback;
}

// The scour factor, friction coefficient and concentration take -1 (not used) or a value >= 0
// (a NaN is neither).
bool not_used_or_non_negative(double value)
{
  return value == Parameters::SETTING_NOT_USED || value >= 0.0;
}

// The range of a key applies when it has no condition or its condition key holds the value.
template <typename Record>
bool range_applies(const iParameters& parameters, const Record& record)
{
  return record.cond_key.empty() ||
         parameters.getParamInt(record.cond_key) == record.cond_value;
}

// A value just beyond a bound can read as the bound itself at 6 digits ("500 out of [5, 500]"):
// then its exact text follows, " (exactly 500.0000001)", so that the line says why it is out.
template <typename Record>
std::string hidden_digits(const Record& record)
{
  if constexpr (std::is_same_v<Record, tdouble>) {
    const std::string shown = field_text(record.val);
    if (shown == field_text(record.min) || shown == field_text(record.max))
      return " (exactly " + real_to_text(record.val) + ")";
  }
  return std::string();
}

// Appends the report line of each key of map (int or real keys) whose range applies and does not
// hold its value, in map order; true when there was any.
template <typename Map>
bool report_out_of_range(const iParameters& parameters, const Map& map, std::string& report)
{
  bool any = false;
  for (const auto& entry : map) {
    const auto& r = entry.second;
    // written as a positive test so that a NaN value counts as out of range
    if (!range_applies(parameters, r) || (r.val >= r.min && r.val <= r.max)) continue;
    report += "\n  - " + entry.first + " = " + field_text(r.val) + " out of " + range_text(r);
    report += hidden_digits(r);
    any = true;
  }
  return any;
}

}  // namespace

// ---- construction and copy ---------------------------------------------------------------------

Parameters::Parameters(const iTracer* tracer)
    : _version_str(VERSION_TEXT),
      _version_date(VERSION_DATE),
      _granulo_names(granulo_class_names()),
      _tracer(tracer)
{
  if (!parse_real(_version_str, _version))
    trace_message(_tracer, TL_ERROR, "Wrong version: " + _version_str);
  resetString(KEY_SIM_TYPE, DEF_SIM_TYPE);
  reset(true);
}

void Parameters::resetFrom(const Parameters& other)
{
  if (&other == this) return;
  const iTracer* const tracer = _tracer;
  *this = other;  // every field, so that none is forgotten
  _tracer = tracer;
}

// ---- declaring ---------------------------------------------------------------------------------

void Parameters::resetString(const std::string& key, const std::string& value)
{
  tstring& record = _strings[key];
  record.def = value;
  record.val = value;
}

void Parameters::resetBool(const std::string& key, bool value)
{
  tbool& record = _bools[key];
  record.def = value;
  record.val = value;
}

void Parameters::resetInt(const std::string& key, int def, int min, int max,
                          const std::string& cond_key, int cond_value)
{
  tint& record = _ints[key];
  record.def = def;
  record.val = def;
  record.min = min;
  record.max = max;
  record.cond_key = cond_key;
  record.cond_value = cond_value;
}

void Parameters::resetDouble(const std::string& key, double def, double min, double max,
                             const std::string& cond_key, int cond_value)
{
  tdouble& record = _doubles[key];
  record.def = def;
  record.val = def;
  record.min = min;
  record.max = max;
  record.cond_key = cond_key;
  record.cond_value = cond_value;
}

void Parameters::resetDouble(const std::string& key, int index, double def, double min,
                             double max, const std::string& cond_key, int cond_value)
{
  resetDouble(indexed_key(key, index), def, min, max, cond_key, cond_value);
}

void Parameters::declare(const ParameterRow& row, bool turbidite)
{
  const ParameterValues& values = turbidite ? row.turbidite : row.fluvial;
  switch (row.kind) {
    case ParameterKind::Bool:
      resetBool(row.key, values.def != 0.0);
      break;
    case ParameterKind::Int:
      // the table holds whole numbers within the int range (checked by its test)
      resetInt(row.key, static_cast<int>(values.def), static_cast<int>(values.min),
               static_cast<int>(values.max), row.cond_key, row.cond_value);
      break;
    case ParameterKind::Real:
      resetDouble(row.key, values.def, values.min, values.max, row.cond_key, row.cond_value);
      break;
    case ParameterKind::SharePercent: {
      const std::vector<double>& shares = sed_templates(turbidite)[MD_STD_IDX];
      for (std::size_t i = 0; i < shares.size(); ++i)
        resetDouble(row.key, static_cast<int>(i), shares[i], values.min, values.max,
                    row.cond_key, row.cond_value);
      break;
    }
  }
}

void Parameters::reset(bool all)
{
  const bool turbidite = usingTurbi();
  for (const ParameterRow& row : parameter_table()) {
    if (row.grid && !all) continue;
    declare(row, turbidite && row.turbi);
  }
  _sinuo_interval = DEFAULT_SINUO_INTERVAL;
  _curvature_points = DEFAULT_CURVATURE_POINTS;
  _cond_mig_wells_factor = QV_DEFAULT_MIG_WELL_FACTOR;
  _cond_av_wells = true;
  _cond_new_algo = true;
  _dry_channel = false;
  _variable_pb_grainsize = false;
  _old_filling = false;
  _bank_erod_coeff = QV_UNKNOWN_REAL_VALUE;
  _scour_factor = SETTING_NOT_USED;
  _friction_coeff = SETTING_NOT_USED;
  _concentration = SETTING_NOT_USED;
}

void Parameters::loadSedTemplate(int index, double mean)
{
  // a negative index, taken as unsigned, lies beyond the templates too
  if (static_cast<unsigned int>(index) >= static_cast<unsigned int>(MD_NB_TEMPLATES)) return;
  const std::vector<double>& volumes = sed_templates(usingTurbi())[index];
  QV_ASSERT_IN(volumes.size() == MD_NB_CLASS_GR, "src/kernel/Parameters.cpp");
  for (int j = 0; j < MD_NB_CLASS_GR; ++j) setParamDoubleIdx(KEY_SED_LOAD_VOL, j, volumes[j]);
  setParamDouble(KEY_SED_LOAD_MEAN, mean);
}

void Parameters::setUsingFluvi()
{
  setParamString(KEY_SIM_TYPE, MD_MENU_FLUVIAL);
  reset(true);
}

void Parameters::setUsingTurbi()
{
  setParamString(KEY_SIM_TYPE, MD_MENU_TURBIDITE);
  reset(true);
}

// ---- setters and getters -----------------------------------------------------------------------

bool Parameters::setParamString(const std::string& key, const std::string& value)
{
  return set_value(_strings, key, value);
}

bool Parameters::setParam(const std::string& key, double value)
{
  if (setParamDouble(key, value)) return true;
  int truncated = 0;
  if (qv_truncate_to_int(value, truncated) && setParamInt(key, truncated)) return true;
  return setParamBool(key, value != 0.0);
}

bool Parameters::setParamBool(const std::string& key, bool value)
{
  return set_value(_bools, key, value);
}

bool Parameters::setParamInt(const std::string& key, int value)
{
  return set_value(_ints, key, value);
}

bool Parameters::setParamDouble(const std::string& key, double value)
{
  return set_value(_doubles, key, value);
}

bool Parameters::setParamDoubleIdx(const std::string& key, int index, double value)
{
  return setParamDouble(indexed_key(key, index), value);
}

std::string Parameters::getParamString(const std::string& key) const
{
  return field_or(_strings, key, &tstring::val, std::string(QV_UNKNOWN_STRING_VALUE));
}

bool Parameters::getParamBool(const std::string& key) const
{
  return field_or(_bools, key, &tbool::val, false);
}

int Parameters::getParamInt(const std::string& key) const
{
  return field_or(_ints, key, &tint::val, QV_UNKNOWN_INT_VALUE);
}

double Parameters::getParamDouble(const std::string& key) const
{
  return field_or(_doubles, key, &tdouble::val, QV_UNKNOWN_REAL_VALUE);
}

double Parameters::getParamDoubleIdx(const std::string& key, int index) const
{
  return getParamDouble(indexed_key(key, index));
}

std::string Parameters::getParamDefString(const std::string& key) const
{
  return field_or(_strings, key, &tstring::def, std::string(QV_UNKNOWN_STRING_VALUE));
}

bool Parameters::getParamDefBool(const std::string& key) const
{
  return field_or(_bools, key, &tbool::def, false);
}

int Parameters::getParamDefInt(const std::string& key) const
{
  return field_or(_ints, key, &tint::def, QV_UNKNOWN_INT_VALUE);
}

double Parameters::getParamDefDouble(const std::string& key) const
{
  return field_or(_doubles, key, &tdouble::def, QV_UNKNOWN_REAL_VALUE);
}

double Parameters::getParamDefDoubleIdx(const std::string& key, int index) const
{
  return getParamDefDouble(indexed_key(key, index));
}

int Parameters::getParamMinInt(const std::string& key) const
{
  return field_or(_ints, key, &tint::min, QV_UNKNOWN_INT_VALUE);
}

double Parameters::getParamMinDouble(const std::string& key) const
{
  return field_or(_doubles, key, &tdouble::min, QV_UNKNOWN_REAL_VALUE);
}

double Parameters::getParamMinDoubleIdx(const std::string& key, int index) const
{
  return getParamMinDouble(indexed_key(key, index));
}

int Parameters::getParamMaxInt(const std::string& key) const
{
  return field_or(_ints, key, &tint::max, QV_UNKNOWN_INT_VALUE);
}

double Parameters::getParamMaxDouble(const std::string& key) const
{
  return field_or(_doubles, key, &tdouble::max, QV_UNKNOWN_REAL_VALUE);
}

double Parameters::getParamMaxDoubleIdx(const std::string& key, int index) const
{
  return getParamMaxDouble(indexed_key(key, index));
}

std::vector<double> Parameters::getSedVolumes() const
{
  std::vector<double> volumes;
  volumes.reserve(MD_NB_CLASS_GR);
  for (int i = 0; i < MD_NB_CLASS_GR; ++i)
    volumes.push_back(getParamDoubleIdx(KEY_SED_LOAD_VOL, i) / PERCENT);
  return volumes;
}

bool Parameters::usingFluvi() const { return getParamString(KEY_SIM_TYPE) == MD_MENU_FLUVIAL; }

bool Parameters::usingTurbi() const { return getParamString(KEY_SIM_TYPE) == MD_MENU_TURBIDITE; }

double Parameters::getVersion() const { return _version; }

const std::string& Parameters::getVersionStr() const { return _version_str; }

const std::string& Parameters::getVersionDate() const { return _version_date; }

const std::string& Parameters::getFullVersion() const { return _full_version; }

const std::vector<std::string>& Parameters::getGranuloNames() const { return _granulo_names; }

// ---- advanced settings -------------------------------------------------------------------------

void Parameters::setSinuoInterval(unsigned int interval)
{
  _sinuo_interval = valid_or_fallback(_tracer, interval <= MAX_SINUO_INTERVAL, interval, 0u,
                                      "Sinuo interval > 1000 -> Deactivated");
}

void Parameters::setCurvaturePointsNumber(int points)
{
  _curvature_points = valid_or_fallback(
      _tracer, points >= MIN_CURVATURE_POINTS && points <= MAX_CURVATURE_POINTS, points,
      DEFAULT_CURVATURE_POINTS, "Point number for curvature < 1 or > 20 -> Use default: 3");
}

void Parameters::setCondMigWells(int factor)
{
  _cond_mig_wells_factor =
      valid_or_fallback(_tracer, factor > 0, factor, QV_UNKNOWN_INT_VALUE,
                        "Mig factor for conditioning is negative -> Deactivated");
}

void Parameters::setCondAvWells(bool active) { _cond_av_wells = active; }

void Parameters::setCondNewAlgo(bool active) { _cond_new_algo = active; }

void Parameters::setDryChannel(bool active) { _dry_channel = active; }

void Parameters::setVariablePBGrainsize(bool active) { _variable_pb_grainsize = active; }

void Parameters::setOldFilling(bool active) { _old_filling = active; }

void Parameters::setBankErodCoeff(double coeff)
{
  _bank_erod_coeff = valid_or_fallback(
      _tracer, coeff == QV_UNKNOWN_REAL_VALUE || (coeff >= 0.0 && coeff <= 1.0), coeff,
      QV_UNKNOWN_REAL_VALUE, "Bank erodibility coefficient is < 0 or > 1 -> Deactivated");
}

void Parameters::setScourFactor(double factor)
{
  _scour_factor = valid_or_fallback(_tracer, not_used_or_non_negative(factor), factor,
                                    SETTING_NOT_USED, "Scour factor is negative -> Deactivated");
}

void Parameters::setFrictionCoeff(double coeff)
{
  _friction_coeff =
      valid_or_fallback(_tracer, not_used_or_non_negative(coeff), coeff, SETTING_NOT_USED,
                        "Friction coefficient is negative -> Deactivated");
}

void Parameters::setConcentration(double concentration)
{
  _concentration =
      valid_or_fallback(_tracer, not_used_or_non_negative(concentration), concentration,
                        SETTING_NOT_USED, "Concentration is negative -> Deactivated");
}

unsigned int Parameters::sinuoInterval() const { return _sinuo_interval; }

int Parameters::curvaturePointsNumber() const { return _curvature_points; }

int Parameters::getCondMigWellsFactor() const { return _cond_mig_wells_factor; }

bool Parameters::usingCondMigWells() const
{
  return _cond_mig_wells_factor >= 1 && _cond_mig_wells_factor <= QV_MAX_INT_VALUE - 1;
}

bool Parameters::usingCondAvWells() const { return _cond_av_wells; }

bool Parameters::usingCondNewAlgo() const { return _cond_new_algo; }

bool Parameters::usingDryChannel() const { return _dry_channel; }

bool Parameters::usingVariablePBGrainsize() const { return _variable_pb_grainsize; }

bool Parameters::usingOldFilling() const { return _old_filling; }

bool Parameters::usingBankErodCoeff() const
{
  return _bank_erod_coeff > 0.0 && _bank_erod_coeff != QV_UNKNOWN_REAL_VALUE;
}

double Parameters::getBankErodCoeff() const { return _bank_erod_coeff; }

double Parameters::getScourFactor() const { return _scour_factor; }

double Parameters::getFrictionCoeff() const { return _friction_coeff; }

double Parameters::getConcentration() const { return _concentration; }

// ---- parameter file ----------------------------------------------------------------------------

bool Parameters::write(const std::string& path) const
{
  std::string cause;
  return write(path, cause);
}

bool Parameters::write(const std::string& path, std::string& cause) const
{
  OutDataFile file(path);
  if (file.is_open()) {
    for (const auto& entry : _strings) file.key_value(entry.first, entry.second.val);
    for (const auto& entry : _bools) file.key_value(entry.first, entry.second.val ? 1 : 0);
    for (const auto& entry : _ints) file.key_value(entry.first, entry.second.val);
    for (const auto& entry : _doubles) file.key_value(entry.first, entry.second.val);
    // every line is flushed: a failed write (a full disk) shows in the stream state
    file.close();
  }
  cause = file.cause();
  return !file.fail();
}

bool Parameters::read(const std::string& path)
{
  InDataFile file(path);
  _read_fault = file.fault();
  if (!file.is_open()) return false;
  // A path that opens but cannot be read leaves the set untouched too.
  file.peek();
  if (file.bad()) {
    _read_fault = "read error at line 1";
    return false;
  }
  reset(true);
  std::string line;
  while (file.next_line(line))
    if (!apply_line(line)) return false;
  // A line too long or a read error ends the lines early: the rest of the file is not applied.
  _read_fault = file.fault();
  return !file.bad() && _read_fault.empty();
}

bool Parameters::apply_line(const std::string& line)
{
  const std::string::size_type separator = line.rfind('=');
  if (separator == std::string::npos) return true;  // not a key line: ignored
  const std::string key = trim_all(line.substr(0, separator));
  const std::string text = trim_all(line.substr(separator + 1));
  if (setParamString(key, text)) return true;  // a text key takes the whole text
  double value = 0.0;
  if (!parse_keyword_real(text, value)) return false;
  return setParam(key, value);
}

// ---- listing and range check -------------------------------------------------------------------

std::string Parameters::printParams(const std::string& prefix) const
{
  std::string text;
  list_keys(_strings, prefix, text);
  list_keys(_bools, prefix, text);
  list_keys(_ints, prefix, text);
  list_keys(_doubles, prefix, text);
  return text + print_advanced(prefix);
}

std::string Parameters::print_advanced(const std::string& prefix) const
{
  std::string text;
  const auto line = [&](const std::string& label, const std::string& value) {
    std::string padded = label;
    if (padded.size() < LISTING_LABEL_WIDTH) padded.resize(LISTING_LABEL_WIDTH, ' ');
    text += prefix + padded + "= " + value + "\n";
  };
  line("Real Sinuosity Computation Interval", std::to_string(sinuoInterval()));
  line("Number of Points for Curvatures Calculation", std::to_string(curvaturePointsNumber()));
  line("Maximum Well Influence Distance Factor",
       usingCondMigWells() ? std::to_string(getCondMigWellsFactor()) : NOT_USED_TEXT);
  line("Avulsions Conditioned by Wells", yes_no(usingCondAvWells()));
  line("Conditioning New Algorithm", yes_no(usingCondNewAlgo()));
  // a dry channel is one whose abandoned reaches are not filled
  line("Fill Abandoned Channels", yes_no(!usingDryChannel()));
  line("Bank Erodibility Coefficient", used_or_not(usingBankErodCoeff(), getBankErodCoeff()));
  line("Using Old Filling Algorithm", yes_no(usingOldFilling()));
  line("Scour Factor", used_or_not(getScourFactor() > 0.0, getScourFactor()));
  line("Friction Coefficient", used_or_not(getFrictionCoeff() > 0.0, getFrictionCoeff()));
  line("Turbidites Concentration", used_or_not(getConcentration() > 0.0, getConcentration()));
  return text;
}

bool Parameters::check(std::string& msg)
{
  msg.clear();
  std::string report = "Following parameters are out of range:";
  // int keys first, then real keys
  const bool ints_out = report_out_of_range(*this, _ints, report);
  const bool doubles_out = report_out_of_range(*this, _doubles, report);
  if (!ints_out && !doubles_out) return false;
  msg = report;
  return true;
}
