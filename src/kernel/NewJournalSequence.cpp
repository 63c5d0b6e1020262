/*
 * Turns one batch section of KEY = value lines into the fields of a sequence and decides whether
 * that sequence may run. Lines are read until a header or the end of the input; each key is looked
 * up among the text keys, then the number keys, and any other number is kept as a user parameter.
 * The upper limit is settled once all lines are in, and only then are the fields checked. A bad
 * value costs its own line and a warning, while a line without "=" that is no header, or a failed
 * check, refuses the section. Loading does not clear the fields, so an object used again must be
 * reset first.
 */
#include "NewJournalSequence.hpp"

#include "BatchSection.hpp"
#include "NewJournalFile.hpp"
#include "QvMath.hpp"
#include "RealParse.hpp"
#include "TraceMessage.hpp"
#include "Trim.hpp"
#include "iSimulator.hpp"

namespace {

// Shared by the number table, settle_upper_limit and check_zul, which must all reach the same
// entry of the user parameters.
constexpr char ZUL_TYPE_KEY[] = "ZUL_TYPE";
constexpr char SEQUENCE_LAUNCH_IT_KEY[] = "LAUNCH_IT";
// The one integer field that is unsigned.
constexpr char SEQUENCE_UNSIGNED_KEY[] = "SINUOSITY_INTERVAL";

// The undefined coordinate of a point not given.
bool undefined(double coordinate) { return coordinate == QV_UNKNOWN_REAL_VALUE; }

}  // namespace

// A key whose value is stored as text, whatever it looks like.
struct NewJournalSequence::TextKey {
  const char* key;
  // The whole line is passed for warnings; NEW_CL_POINT is the one entry that uses it.
  void (*apply)(NewJournalSequence& s, std::string const& value, std::string const& line);
};

// A key whose value is a number x; apply answers false when x does not fit the field (the line is
// then a bad value and changes nothing).
struct NewJournalSequence::NumberKey {
  const char* key;
  bool (*apply)(NewJournalSequence& s, double x);
};

const NewJournalSequence::TextKey NewJournalSequence::TEXT_KEYS[] = {
    {"ZUL_FILE",
     [](NewJournalSequence& s, std::string const& v, std::string const&) {
       // ZUL_FILE and ZUL_TOPO share one flag and do not clear each other. With both given,
       // load_upper_limit takes the constant.
       set_flagged(s._zul_file, v, s._zul);
     }},
    {"NEW_TOPO",
     [](NewJournalSequence& s, std::string const& v, std::string const&) {
       // The mode and facies keys raise this same flag, so either of them without NEW_TOPO is
       // refused by check_new_topo.
       set_flagged(s._new_topo_file, v, s._new_topo);
     }},
    {"EMAP_FILE",
     [](NewJournalSequence& s, std::string const& v, std::string const&) {
       set_flagged(s._emap_file, v, s._emap);
     }},
    // Of NEW_CL_FILE and NEW_CL_POINT the later line wins.
    {"NEW_CL_FILE",
     [](NewJournalSequence& s, std::string const& v, std::string const&) {
       set_flagged(s._new_cl_file, v, s._new_cl);
       s._new_cl_point = Point2D(QV_UNKNOWN_REAL_VALUE, QV_UNKNOWN_REAL_VALUE);
     }},
    {"NEW_CL_POINT",
     [](NewJournalSequence& s, std::string const& v, std::string const& line) {
       s.apply_new_cl_point(v, line);
     }},
    {"TECTO_FILE",
     [](NewJournalSequence& s, std::string const& v, std::string const&) {
       set_flagged(s._tecto_file, v, s._tecto);
     }},
    {"SNAP_LOAD_DIR",
     [](NewJournalSequence& s, std::string const& v, std::string const&) {
       set_flagged(s._snap_load_dir, v, s._snap_load);
     }},
    {"SNAP_SAVE_DIR",
     [](NewJournalSequence& s, std::string const& v, std::string const&) {
       set_flagged(s._snap_save_dir, v, s._snap_save);
     }},
};

// Each entry sets its field from x (integers truncated toward zero, bools true unless 0).
const NewJournalSequence::NumberKey NewJournalSequence::NUMBER_KEYS[] = {
    // A negative count, or one no int holds, runs until the upper limit stops the run (the
    // value as written is kept for the message that refuses it without an upper limit).
    {SEQUENCE_LAUNCH_IT_KEY,
     [](NewJournalSequence& s, double x) {
       // 500.9 gives 500; -1 and 3000000000 give the undefined count, a run without a fixed end;
       // 0.5 gives 0, which check refuses. The entry answers true in each case, so dispatch keeps
       // the text of the value for endless_message.
       int n = 0;
       s._launch_it = qv_truncate_to_int(x, n) && n >= 0 ? n : QV_UNKNOWN_INT_VALUE;
       return true;
     }},
    {"LAUNCH_ZUL",
     [](NewJournalSequence& s, double x) {
       // Apart from the warning this acts as ZUL_TOPO: the iteration count is left alone, so a
       // LAUNCH_IT in the same section still counts.
       trace_parts(s.tracer(), TL_WARNING,
                   "LAUNCH_ZUL keyword is deprecated. Please, use LAUNCH_IT = -1 and "
                   "ZUL_FILE/ZUL_TOPO = ",
                   x);
       return set_flagged(s._zul_topo, x, s._zul);
     }},
    {"ZUL_TOPO",
     [](NewJournalSequence& s, double x) { return set_flagged(s._zul_topo, x, s._zul); }},
    {"NEW_TOPO_MODE",
     [](NewJournalSequence& s, double x) {
       return set_int_flagged(s._new_topo_mode, x, s._new_topo);
     }},
    {"NEW_TOPO_FACIES",
     [](NewJournalSequence& s, double x) {
       return set_int_flagged(s._new_topo_facies, x, s._new_topo);
     }},
    {"NEXUS_HMAX",
     [](NewJournalSequence& s, double x) {
       // One NEXUS key is enough to ask for the inference; the parameters not named keep what
       // reset gave them.
       return set_flagged(s._nexus_params.hmax, x, s._nexus);
     }},
    {"NEXUS_ISBX",
     [](NewJournalSequence& s, double x) {
       return set_int_flagged(s._nexus_params.isbx, x, s._nexus);
     }},
    {"NEXUS_SAND",
     [](NewJournalSequence& s, double x) {
       return set_flagged(s._nexus_params.sand, x, s._nexus);
     }},
    {"NEXUS_GRID",
     [](NewJournalSequence& s, double x) {
       // The flag is raised whatever the value: NEXUS_GRID = 0 still asks for the inference, only
       // without adapting the grid.
       return set_flagged(s._nexus_params.adapt_grid, x != 0, s._nexus);
     }},
    {"NEQSUS_HMAX",
     [](NewJournalSequence& s, double x) {
       return set_flagged(s._neqsus_params.hmax, x, s._neqsus);
     }},
    {"NEQSUS_ISBX",
     [](NewJournalSequence& s, double x) {
       return set_int_flagged(s._neqsus_params.isbx, x, s._neqsus);
     }},
    {"NEQSUS_SAND",
     [](NewJournalSequence& s, double x) {
       return set_flagged(s._neqsus_params.sand, x, s._neqsus);
     }},
    {"NEQSUS_GRID",
     [](NewJournalSequence& s, double x) {
       return set_flagged(s._neqsus_params.adapt_grid, x != 0, s._neqsus);
     }},
    {"EMAP_OFFSET",
     [](NewJournalSequence& s, double x) {
       // The offset has a flag of its own and does not ask for a map: without EMAP_FILE, load_emap
       // never looks at it.
       return set_flagged(s._emap_offset, x, s._emap_offset_set);
     }},
    {"ERASE_FACIES",
     [](NewJournalSequence& s, double x) {
       return set_flagged(s._erase_facies_z, x, s._erase_facies);
     }},
    {"ERASE_FACIES_FK",
     [](NewJournalSequence& s, double x) {
       return set_flagged(s._erase_facies_fk_z, x, s._erase_facies_fk);
     }},
    {SEQUENCE_UNSIGNED_KEY,
     [](NewJournalSequence& s, double x) { return qv_truncate_to_uint(x, s._sinuosity_interval); }},
    {"CURVATURE_PTS_NB",
     [](NewJournalSequence& s, double x) { return qv_truncate_to_int(x, s._curvature_pts_nb); }},
    {"SCOUR_FACTOR",
     [](NewJournalSequence& s, double x) { return set_setting(s._scour_factor, x); }},
    {"FRICTION_COEFF",
     [](NewJournalSequence& s, double x) { return set_setting(s._friction_coeff, x); }},
    {"CONCENTRATION",
     [](NewJournalSequence& s, double x) { return set_setting(s._concentration, x); }},
    {"BANK_EROD_COEFF",
     [](NewJournalSequence& s, double x) { return set_setting(s._bank_erod_coeff, x); }},
    {"VARIABLE_SAND_GRAIN",
     [](NewJournalSequence& s, double x) { return set_setting(s._variable_sand_grain, x != 0); }},
    {"COND_MIG_WELLS_FACTOR",
     [](NewJournalSequence& s, double x) {
       return qv_truncate_to_int(x, s._cond_mig_wells_factor);
     }},
    {"COND_AV_WELLS",
     [](NewJournalSequence& s, double x) { return set_setting(s._cond_av_wells, x != 0); }},
    {"COND_WELLS_NEW_ALGO",
     [](NewJournalSequence& s, double x) { return set_setting(s._cond_wells_new_algo, x != 0); }},
    // The upper-limit type lives among the user parameters, where the run applies it.
    {ZUL_TYPE_KEY,
     [](NewJournalSequence& s, double x) {
       // The brackets create the entry when it is absent, and the setter writes straight into it.
       // As the flag is raised too, a ZUL_TYPE with neither ZUL_TOPO nor ZUL_FILE is refused by
       // check_zul.
       return set_flagged(s._user_params[ZUL_TYPE_KEY], x, s._zul);
     }},
};

NewJournalSequence::NewJournalSequence(iSimulator* simulator) : _simulator(simulator) { reset(); }

// These defaults work together with the tests in apply_advanced: -1 or the undefined real means
// "not given" and leaves the simulator's own value in place. A changed default must still fall on
// the intended side of those tests.
void NewJournalSequence::reset()
{
  _index = QV_UNKNOWN_INT_VALUE;
  _force = false;
  _nexus = false;
  _nexus_params.reset();
  _neqsus = false;
  _neqsus_params.reset();
  _user_params.clear();
  _launch_it = QV_UNKNOWN_INT_VALUE;
  _launch_it_text.clear();
  // This interval and the point count below pass the tests of apply_advanced, so they are handed
  // to the simulator even when the section does not name them.
  _sinuosity_interval = 1;
  _curvature_pts_nb = 3;
  _scour_factor = -1;
  _friction_coeff = -1;
  _concentration = -1;
  // Zero is a real setting here, which apply_advanced passes on, unlike for the three factors
  // above.
  _bank_erod_coeff = QV_UNKNOWN_REAL_VALUE;
  _variable_sand_grain = false;
  _cond_mig_wells_factor = -1;
  _cond_av_wells = true;
  _cond_wells_new_algo = true;
  _periodic_export = false;
  _export_interval = -1;
  _zul = false;
  _zul_topo = QV_UNKNOWN_REAL_VALUE;
  _zul_file.clear();
  _emap = false;
  _emap_file.clear();
  _emap_offset = QV_UNKNOWN_REAL_VALUE;
  _emap_offset_set = false;
  _new_cl = false;
  _new_cl_file.clear();
  _new_cl_point = Point2D(QV_UNKNOWN_REAL_VALUE, QV_UNKNOWN_REAL_VALUE);
  _new_topo = false;
  _new_topo_file.clear();
  // Both defaults lie within the ranges of check_new_topo, so NEW_TOPO alone makes a complete
  // request.
  _new_topo_mode = SURF_REPL;
  _new_topo_facies = FILL_UNDEFINED;
  _tecto = false;
  _tecto_file.clear();
  _snap_load = false;
  _snap_load_dir.clear();
  _snap_save = false;
  _snap_save_dir.clear();
  _erase_facies = false;
  _erase_facies_z = 0;
  _erase_facies_fk = false;
  _erase_facies_fk_z = 0;
}

iTracer const* NewJournalSequence::tracer() const
{
  return _simulator == nullptr ? nullptr : _simulator->getTracer();
}

// When a header ends the section, line still holds it on return: the stream is already past it, so
// the caller must go on from line.
bool NewJournalSequence::load(std::istream& in, std::string& line, int index, bool force)
{
  _index = index;
  _force = force;
  iTracer const* t = tracer();
  trace_parts(t, TL_DEBUG, "Loading Sequence # ", index);
  if (!in.good()) return fail_with(t, NewJournalFile::not_good_message(in, line));
  for (;;) {
    const NewJournalFile::LineRead read = NewJournalFile::read_line(in, line, t);
    if (read == NewJournalFile::LineRead::TOO_LONG || read == NewJournalFile::LineRead::FAILED)
      return false;
    // The end of the input closes the section as a header does, so the last section is settled and
    // checked too.
    if (read == NewJournalFile::LineRead::END) break;
    trace_parts(t, TL_DEBUG, "  Reading line: ", line);
    // Split at the last "=": a value never holds one.
    const std::string::size_type separator = line.rfind('=');
    if (separator == std::string::npos) {
      if (NewJournalFile::is_header(line)) break;
      // A key line that lost its "=" would otherwise end the batch in silence.
      trace_parts(t, TL_ERROR, "Bad formated line in sequence #", index, ": ", line);
      return false;
    }
    // "ZUL_FILE = a=b" splits into the key "ZUL_FILE = a" and the value "b"; no table holds that
    // key and the value is no number, so dispatch warns and drops it.
    const std::string key = trim_all(line.substr(0, separator));
    const std::string value = trim_all(line.substr(separator + 1));
    // Past this test both parts hold text, so an empty file name in the checks means that no line
    // gave one.
    if (key.empty() || value.empty()) {
      trace_message(t, TL_WARNING, "Bad formated line ignored: " + line);
      continue;
    }
    dispatch(key, value, line);
  }
  // Has to come before check, which would otherwise judge an erodibility map that a stratigraphic
  // limit is about to discard.
  settle_upper_limit();
  return check();
}

void NewJournalSequence::dispatch(std::string const& key, std::string const& value,
                                  std::string const& line)
{
  // Text keys go first because the number parse below would reject a path or a "x;y" point.
  for (TextKey const& text_key : TEXT_KEYS) {
    if (key == text_key.key) {
      text_key.apply(*this, value, line);
      return;
    }
  }
  double x = 0;
  // An unknown key with a text value ends here with a warning; an unknown key with a number is
  // kept and judged at launch.
  if (!parse_keyword_real(value, x)) {
    trace_message(tracer(), TL_WARNING, "Bad formated value for " + key + ": " + value);
    return;
  }
  for (NumberKey const& number_key : NUMBER_KEYS) {
    if (key != number_key.key) continue;
    // The setters refuse only a number that their integer field cannot hold.
    if (!number_key.apply(*this, x))
      trace_message(tracer(), TL_WARNING,
                    "Bad formated value for " + key + ": " + value + " (not in " +
                        (key == SEQUENCE_UNSIGNED_KEY ? BATCH_UINT_RANGE : BATCH_INT_RANGE) +
                        ")");
    else if (key == SEQUENCE_LAUNCH_IT_KEY)
      _launch_it_text = value;
    // A listed key stops here whether its value was taken or refused, so a refused number does not
    // slip into the user parameters.
    return;
  }
  // The name is not judged yet: apply_user_params offers it to the simulator's parameters and
  // stops the launch if it is refused there. A repeated key keeps its last value.
  _user_params[key] = x;
}

// "12.5; 40" gives the point (12.5, 40). Both parts are parsed into locals before any field
// changes, so a bad second part cannot leave half a point, and an earlier file or point survives.
void NewJournalSequence::apply_new_cl_point(std::string const& value, std::string const& line)
{
  const std::string::size_type separator = value.find(';');
  double x = 0;
  double y = 0;
  // No ";", an empty part, or a part that is no number: the line changes nothing.
  if (separator == std::string::npos ||
      !parse_keyword_real(trim_all(value.substr(0, separator)), x) ||
      !parse_keyword_real(trim_all(value.substr(separator + 1)), y)) {
    trace_message(tracer(), TL_WARNING, "Bad formated line for NEW_CL_POINT ignored: " + line);
    return;
  }
  _new_cl_point = Point2D(x, y);
  _new_cl = true;
  // load_centerline takes the file whenever its name is not empty, so a name left from an earlier
  // line would win over this point.
  _new_cl_file.clear();
}

// Works on the finished section because ZUL_TYPE, EMAP_FILE and the limit itself may come in any
// order.
void NewJournalSequence::settle_upper_limit()
{
  if (!_zul) return;
  const auto type = _user_params.find(ZUL_TYPE_KEY);
  if (type == _user_params.end()) {
    // Stored as a user parameter so that launch hands the type to the simulator with the others. A
    // neutral limit leaves the erodibility map in use.
    _user_params[ZUL_TYPE_KEY] = ZUL_NEUTRAL;
    return;
  }
  // A stratigraphic upper limit builds the erodibility itself.
  if (_emap && type->second == ZUL_STRATI) {
    trace_message(tracer(), TL_WARNING,
                  "EMap file will be ignored because upper limit is stratigraphic");
    // All four fields return to their reset values, so load_emap builds the map from the constant
    // erosion coefficient and keyed_inputs does not list the file.
    _emap = false;
    _emap_file.clear();
    _emap_offset = QV_UNKNOWN_REAL_VALUE;
    _emap_offset_set = false;
  }
}

// The first failure ends the check, so one cause is reported at a time. A sequence with neither
// LAUNCH_IT nor an upper limit passes, since the limit may come from an earlier sequence or a
// snapshot; check_upper_limit judges that during launch.
bool NewJournalSequence::check() const
{
  iTracer const* t = tracer();
  if (_launch_it == 0) return fail_with(t, "Number of iterations cannot be null");
  if (_snap_load) {
    // Only params.txt is tried here; trouble in the rest of the snapshot shows when
    // restore_snapshot loads it.
    const std::string params = _snap_load_dir + "/params.txt";
    if (!NewJournalFile::isReadable(params))
      return fail_with(t, NewJournalFile::explain_unreadable("Cannot read snapshot file " + params,
                                                             params));
  }
  if (_nexus && _neqsus) return fail_with(t, "Cannot apply Nexus and Neqsus");
  return check_new_topo() && check_new_cl() && check_tecto() && check_zul() && check_emap();
}

bool NewJournalSequence::check_new_topo() const
{
  if (!_new_topo) return true;
  iTracer const* t = tracer();
  if (_new_topo_file.empty()) return fail_with(t, "Topography not defined");
  // SURF_EXCD (0) replaces nothing; SURF_REPL to SURF_EROD_UP do.
  if (_new_topo_mode < SURF_REPL || _new_topo_mode > SURF_EROD_UP)
    return fail_with(t, "Topography mode " + std::to_string(_new_topo_mode) + " out of range");
  // load_topo casts the mode and the facies to their enums with no further test, so these bounds
  // must follow the enums.
  if (_new_topo_facies < FILL_UNDEFINED || _new_topo_facies > FILL_PELAGIC)
    return fail_with(t, "Topography facies " + std::to_string(_new_topo_facies) + " out of range");
  if (!NewJournalFile::isReadable(_new_topo_file))
    return fail_with(t, NewJournalFile::explain_unreadable(
                            "Topography file " + _new_topo_file + " is not readable",
                            _new_topo_file));
  return true;
}

bool NewJournalSequence::check_new_cl() const
{
  if (!_new_cl) return true;
  iTracer const* t = tracer();
  // One undefined coordinate is enough to refuse the point, but a file name makes the point
  // irrelevant.
  if (_new_cl_file.empty() && (undefined(_new_cl_point.get_abscissa()) ||
                               undefined(_new_cl_point.get_ordinate())))
    return fail_with(t, "Centerline file or point not defined");
  if (!_new_cl_file.empty() && !NewJournalFile::isReadable(_new_cl_file))
    return fail_with(t, NewJournalFile::explain_unreadable(
                            "Centerline file " + _new_cl_file + " is not readable", _new_cl_file));
  return true;
}

bool NewJournalSequence::check_tecto() const
{
  if (!_tecto) return true;
  iTracer const* t = tracer();
  if (_tecto_file.empty()) return fail_with(t, "Tectonic deformation file not defined");
  if (!NewJournalFile::isReadable(_tecto_file))
    return fail_with(t, NewJournalFile::explain_unreadable(
                            "Tectonic deformation file " + _tecto_file + " is not readable",
                            _tecto_file));
  return true;
}

bool NewJournalSequence::check_zul() const
{
  if (!_zul) return true;
  iTracer const* t = tracer();
  if (_zul_file.empty() && _zul_topo == QV_UNKNOWN_REAL_VALUE)
    return fail_with(t, "Upper limit topography not defined");
  const auto type = _user_params.find(ZUL_TYPE_KEY);
  // The type is compared in a form that also refuses a NaN. A passing 2.5 is cut to 2 when
  // load_upper_limit casts it.
  const double zul_type = type == _user_params.end() ? double(ZUL_NEUTRAL) : type->second;
  // Judged as a real: 2.5 passes.
  if (!(zul_type > ZUL_NONE) || zul_type > ZUL_STRATI)
    return fail_with(t, std::string("Upper limit type value out of range. ") + ZUL_TYPE_KEY +
                       " keyword value.");
  // The file must be readable even when ZUL_TOPO is given too and wins at launch.
  if (!_zul_file.empty() && !NewJournalFile::isReadable(_zul_file))
    return fail_with(t, NewJournalFile::explain_unreadable(
                            "Upper limit topography file " + _zul_file + " is not readable",
                            _zul_file));
  return true;
}

bool NewJournalSequence::check_emap() const
{
  if (!_emap) return true;
  iTracer const* t = tracer();
  if (_emap_file.empty()) return fail_with(t, "Erodibility map file not defined");
  if (!NewJournalFile::isReadable(_emap_file))
    return fail_with(t, NewJournalFile::explain_unreadable(
                            "Erodibility map file " + _emap_file + " is not readable",
                            _emap_file));
  return true;
}

// Meant for a sequence whose count is undefined. LAUNCH_IT = -5 ends the message with "LAUNCH_IT
// value -5 out of range [1, 2147483646]"; the top value is left out because it is the undefined
// count itself.
std::string NewJournalSequence::endless_message() const
{
  const std::string message = "Sequence #" + std::to_string(_index) +
                              " needs LAUNCH_IT or an upper limit (ZUL_TOPO or ZUL_FILE)";
  if (_launch_it_text.empty()) return message;
  // A LAUNCH_IT that is no count (negative, or beyond an int) asks for a run until the upper
  // limit: without one it is a count out of range.
  return message + ": LAUNCH_IT value " + _launch_it_text + " out of range [1, " +
         std::to_string(QV_UNKNOWN_INT_VALUE - 1) + "]";
}

// Call it after reset, which switches the export off. The interval must be above 0, as
// first_export_age divides by it: with 100, a run starting at age 250 first exports at (250 + 99)
// / 100 * 100 = 300.
void NewJournalSequence::set_periodic_export(int interval)
{
  _periodic_export = true;
  _export_interval = interval;
}

// Lists the input files in use, each under its key. The flags are tested as well as the names, and
// ZUL_FILE is listed even when ZUL_TOPO wins over it.
std::vector<std::pair<std::string, std::string>> NewJournalSequence::keyed_inputs() const
{
  std::vector<std::pair<std::string, std::string>> files;
  if (_zul && !_zul_file.empty()) files.emplace_back("ZUL_FILE", _zul_file);
  if (_new_topo && !_new_topo_file.empty()) files.emplace_back("NEW_TOPO", _new_topo_file);
  if (_emap && !_emap_file.empty()) files.emplace_back("EMAP_FILE", _emap_file);
  if (_new_cl && !_new_cl_file.empty()) files.emplace_back("NEW_CL_FILE", _new_cl_file);
  if (_tecto && !_tecto_file.empty()) files.emplace_back("TECTO_FILE", _tecto_file);
  return files;
}

// Built from the two tables, so a new entry appears here by itself. Names that dispatch would keep
// as user parameters are not included.
std::vector<std::string> NewJournalSequence::section_keys()
{
  std::vector<std::string> keys;
  for (TextKey const& entry : TEXT_KEYS) keys.push_back(entry.key);
  for (NumberKey const& entry : NUMBER_KEYS) keys.push_back(entry.key);
  return keys;
}
