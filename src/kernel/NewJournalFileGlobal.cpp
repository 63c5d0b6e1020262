// The global section of a batch file: its key lines, the checks at its end and the default names
// of the outputs.
#include <climits>
#include <cmath>
#include <sstream>

#include "BatchSection.hpp"
#include "GridReal.hpp"
#include "LineReader.hpp"
#include "NewJournalFile.hpp"
#include "PathRules.hpp"
#include "QvConstants.hpp"
#include "QvMath.hpp"
#include "RealParse.hpp"
#include "RealText.hpp"
#include "TraceMessage.hpp"
#include "Trim.hpp"

namespace {

// The default name of the slice at elevation z (m): z rounded half away from zero, in plain
// decimal without a sign for 0 ("-0.4" gives "0").
std::string slice_elevation_text(double z)
{
  const double rounded = qv_round(z);
  std::ostringstream text;
  text.setf(std::ios::fixed, std::ios::floatfield);
  text.precision(0);
  text << (rounded == 0 ? 0.0 : rounded);
  return text.str();
}

// What a default output name is made from, as the list of the batch's files says it.
constexpr char BATCH_NAMED[] = "the batch file";

}  // namespace

// One key line of the global section as a setter sees it: its trimmed value, the whole line (for
// the warnings) and the batch directory (for the names built from it).
struct NewJournalFile::KeyLine {
  std::string const& value;
  std::string const& line;
  std::string const& directory;
};

// A key whose value is text; apply answers false on an error that ends the load.
struct NewJournalFile::TextKey {
  const char* key;
  bool (*apply)(NewJournalFile& f, KeyLine const& k);
};

// A key whose value is a number x; apply answers false when x does not fit the setting (the line
// is then a bad value and changes nothing).
struct NewJournalFile::NumberKey {
  const char* key;
  bool (*apply)(NewJournalFile& f, double x);
};

const NewJournalFile::TextKey NewJournalFile::TEXT_KEYS[] = {
    {"TITLE", [](NewJournalFile& f, KeyLine const& k) { return set_setting(f._title, k.value); }},
    {"WELL_FILE",
     [](NewJournalFile& f, KeyLine const& k) {
       return f.apply_well_path(k.value, k.directory, false);
     }},
    {"WELL_TRAJ",
     [](NewJournalFile& f, KeyLine const& k) {
       return f.apply_well_path(k.value, k.directory, true);
     }},
    {"WELL_NAME",
     [](NewJournalFile& f, KeyLine const& k) {
       f._well_names.push_back(k.value);
       return true;
     }},
    {"BASEMENT_TOPO",
     [](NewJournalFile& f, KeyLine const& k) { return set_setting(f._basement_topo, k.value); }},
    {"T2Q_FILE",
     [](NewJournalFile& f, KeyLine const& k) { return set_flagged(f._t2q_file, k.value, f._t2q); }},
    {"T2Q_ORDER",
     [](NewJournalFile& f, KeyLine const& k) {
       return set_flagged(f._t2q_order, k.value, f._t2q);
     }},
    {"STATS_FILE",
     [](NewJournalFile& f, KeyLine const& k) {
       return set_flagged(f._stats_file, k.value, f._stats);
     }},
    {"STATS_CL_FILE",
     [](NewJournalFile& f, KeyLine const& k) {
       f._stats_cl = true;
       return set_flagged(f._stats_cl_file, k.value, f._stats);
     }},
    {"SLICE_FILE",
     [](NewJournalFile& f, KeyLine const& k) {
       f._slice_files.push_back(k.value);
       return f._slice = true;
     }},
    {"TOPO_FILE",
     [](NewJournalFile& f, KeyLine const& k) {
       return set_flagged(f._topo_file, k.value, f._topo);
     }},
    {"HISTO_FILE",
     [](NewJournalFile& f, KeyLine const& k) {
       return set_flagged(f._histo_file, k.value, f._histo);
     }},
    {"EXP_WELL",
     [](NewJournalFile& f, KeyLine const& k) {
       f.apply_exp_well(k.value, k.line, k.directory);
       return true;
     }},
};

// Each entry sets its setting from x (integers truncated toward zero, bools true unless 0) and
// the flag that the key asks for; a flag once set stays set.
const NewJournalFile::NumberKey NewJournalFile::NUMBER_KEYS[] = {
    {"VERBOSE",
     [](NewJournalFile& f, double x) {
       return set_setting(f._trace_level, x == 0 ? TL_WARNING : TL_INFO);
     }},
    {"TRACE_LEVEL",
     [](NewJournalFile& f, double x) {
       int level = 0;
       if (!qv_truncate_to_int(x, level)) return false;
       return set_setting(f._trace_level, static_cast<TraceLevel>(level));
     }},
    {"USE_TURBIDITE",
     [](NewJournalFile& f, double x) { return qv_truncate_to_int(x, f._use_turbidite); }},
    {"FORCE_SIMU",
     [](NewJournalFile& f, double x) { return set_setting(f._force_simu, x != 0); }},
    {"BASEMENT_FACIES",
     [](NewJournalFile& f, double x) { return qv_truncate_to_int(x, f._basement_facies); }},
    {"T2Q_IT", [](NewJournalFile& f, double x) { return set_int_flagged(f._t2q_it, x, f._t2q); }},
    {"T2Q_ZBOT", [](NewJournalFile& f, double x) { return set_flagged(f._t2q_zbot, x, f._t2q); }},
    {"T2Q_ZTOP", [](NewJournalFile& f, double x) { return set_flagged(f._t2q_ztop, x, f._t2q); }},
    {"T2Q_DZ", [](NewJournalFile& f, double x) { return set_flagged(f._t2q_dz, x, f._t2q); }},
    {"T2Q_FACIES",
     [](NewJournalFile& f, double x) { return set_flagged(f._t2q_facies, x != 0, f._t2q); }},
    {"T2Q_GRAIN",
     [](NewJournalFile& f, double x) { return set_flagged(f._t2q_grain, x != 0, f._t2q); }},
    {"T2Q_AGE",
     [](NewJournalFile& f, double x) { return set_flagged(f._t2q_age, x != 0, f._t2q); }},
    // The statistics switches ask for statistics only when they switch something on.
    {"STATS_IT",
     [](NewJournalFile& f, double x) {
       if (!qv_truncate_to_int(x, f._stats_it)) return false;
       if (f._stats_it > 0) f._stats = true;
       return true;
     }},
    {"STATS_AV",
     [](NewJournalFile& f, double x) {
       f._stats_av = x != 0;
       if (f._stats_av) f._stats = true;
       return true;
     }},
    {"STATS_PROPS",
     [](NewJournalFile& f, double x) {
       f._stats_props = x != 0;
       if (f._stats_props) f._stats = true;
       return true;
     }},
    {"STATS_CL",
     [](NewJournalFile& f, double x) {
       f._stats_cl = x != 0;
       if (f._stats_cl) f._stats = true;
       return true;
     }},
    {"SLICE_Z",
     [](NewJournalFile& f, double x) {
       f._slice_z.push_back(x);
       return f._slice = true;
     }},
    {"HISTO_DZ",
     [](NewJournalFile& f, double x) { return set_flagged(f._histo_dz, x, f._histo); }},
    {"HISTO_NZ",
     [](NewJournalFile& f, double x) { return set_flagged(f._histo_nz, x, f._histo); }},
};

std::vector<std::string> NewJournalFile::global_keys()
{
  std::vector<std::string> keys;
  for (TextKey const& entry : TEXT_KEYS) keys.push_back(entry.key);
  for (NumberKey const& entry : NUMBER_KEYS) keys.push_back(entry.key);
  return keys;
}

bool NewJournalFile::loadGlobal(std::string const& path, std::istream& in, std::string& line)
{
  iTracer const* t = tracer();
  trace_message(t, TL_DEBUG, "Loading global parameters");
  if (directory(path) == path) return fail_with(t, "Not a valid batch file path: " + path);
  if (!in.good()) return fail_with(t, not_good_message(in, line));
  const std::string folder = directory(path);
  for (;;) {
    const LineRead read = read_line(in, line, t);
    if (read == LineRead::TOO_LONG || read == LineRead::FAILED) return false;
    if (read == LineRead::END) break;
    trace_parts(t, TL_DEBUG, "  Reading line: ", line);
    // Split at the first "=": later ones belong to the value.
    const std::string::size_type separator = line.find('=');
    if (separator == std::string::npos) break;  // the line that ends the section
    const std::string key = trim_all(line.substr(0, separator));
    const std::string value = trim_all(line.substr(separator + 1));
    if (key.empty() || value.empty()) {
      trace_message(t, TL_WARNING, "Bad formated line ignored: " + line);
      continue;
    }
    if (!apply_key(key, KeyLine{value, line, folder})) return false;
  }
  return check_global(path);
}

bool NewJournalFile::apply_key(std::string const& key, KeyLine const& k)
{
  for (TextKey const& text_key : TEXT_KEYS)
    if (key == text_key.key) return text_key.apply(*this, k);
  NumberKey const* number_key = nullptr;
  for (NumberKey const& candidate : NUMBER_KEYS)
    if (key == candidate.key) number_key = &candidate;
  double x = 0;
  if (!parse_keyword_real(k.value, x)) {
    // No number, also under an unknown key.
    trace_message(tracer(), TL_WARNING, "Bad formated value for " + key + " ignored: " + k.value);
    return true;
  }
  if (number_key == nullptr) {
    trace_message(tracer(), TL_WARNING, "Unknown keyword for global section ignored: " + key);
    return true;
  }
  // The setters refuse only a number that their int setting cannot hold: the value is as bad as
  // one that is no number, and the warning says why.
  if (!number_key->apply(*this, x))
    trace_message(tracer(), TL_WARNING,
                  "Bad formated value for " + key + " ignored: " + k.value + " (not in " +
                      BATCH_INT_RANGE + ")");
  return true;
}

bool NewJournalFile::apply_well_path(std::string const& value, std::string const& folder,
                                     bool trajectory)
{
  // A bare name lies in the batch directory; a path is taken as it is when it opens, and
  // otherwise looked for below the batch directory.
  std::string candidate = folder + value;
  const bool path = value.find_first_of("/\\") != std::string::npos;
  if (path && isReadable(value)) candidate = value;
  if (isReadable(candidate)) {
    (trajectory ? _well_trajs : _well_files).push_back(candidate);
    return true;
  }
  const char* what = trajectory ? "Cannot read well trajectory file " : "Cannot read well file ";
  // The cause of the path as written when it names something that is no regular file, else of
  // the name below the batch directory.
  const bool refused = path && !PathRules::input_refusal(value).empty();
  return fail_with(tracer(), explain_unreadable(what + value, refused ? value : candidate));
}

void NewJournalFile::apply_exp_well(std::string const& value, std::string const& line,
                                    std::string const& folder)
{
  // i ; j ; zmin ; zmax: the first three ";" end the first three fields, the fourth is the rest.
  std::string fields[4];
  std::string::size_type start = 0;
  for (int k = 0; k < 3; ++k) {
    const std::string::size_type separator = value.find(';', start);
    if (separator == std::string::npos) {
      trace_message(tracer(), TL_WARNING, "Bad formated line for EXP_WELL ignored: " + line);
      return;
    }
    fields[k] = trim_all(value.substr(start, separator - start));
    start = separator + 1;
  }
  fields[3] = trim_all(value.substr(start));
  for (std::string const& field : fields) {
    if (field.empty()) {
      trace_message(tracer(), TL_WARNING, "Bad formated line for EXP_WELL ignored: " + line);
      return;
    }
  }
  double x[4] = {0, 0, 0, 0};
  int i = 0;
  int j = 0;
  bool read = true;
  for (int k = 0; k < 4; ++k) read = read && parse_keyword_real(fields[k], x[k]);
  if (!read) {
    trace_message(tracer(), TL_WARNING, "Bad formated values for EXP_WELL ignored: " + line);
    return;
  }
  if (!qv_truncate_to_int(x[0], i) || !qv_truncate_to_int(x[1], j)) {
    trace_message(tracer(), TL_WARNING, "Bad formated values for EXP_WELL ignored: " + line +
                                            " (indices not in " + BATCH_INT_RANGE + ")");
    return;
  }
  // The lowest values stand for "not given" and give no node or bound.
  if (i == QV_MIN_INT_VALUE || j == QV_MIN_INT_VALUE || x[2] == QV_MIN_REAL_VALUE ||
      x[3] == QV_MIN_REAL_VALUE) {
    trace_message(tracer(), TL_WARNING, "Bad formated values for EXP_WELL ignored: " + line);
    return;
  }
  // Kept as given, but said: reversed bounds extract the whole pile when the range misses it,
  // and nothing otherwise.
  if (x[2] != QV_UNKNOWN_REAL_VALUE && x[3] != QV_UNKNOWN_REAL_VALUE && x[2] > x[3])
    trace_parts(tracer(), TL_WARNING, "Reversed elevation bounds for EXP_WELL: zmin ", x[2],
                " m is above zmax ", x[3],
                " m, so the well extracted is either the whole pile or empty: ", line);
  _exp_well = true;
  _exp_nodes.emplace_back(i, j);
  _exp_ranges.emplace_back(x[2], x[3]);
  _exp_files.push_back(folder + "w_" + std::to_string(i) + "_" + std::to_string(j) + ".tvk");
}

// ---- checks at the end of the section -------------------------------------------------------

std::string NewJournalFile::unwritable_message(std::string const& label)
{
  return label + " is not writable";
}

bool NewJournalFile::writable(std::string const& file, std::string const& label, bool appended,
                              std::string const& source)
{
  const std::string reason = unwritable_reason(file);
  if (!reason.empty()) return fail_with(tracer(), unwritable_message(label) + ": " + reason);
  _outputs.push_back({file, label, appended, source});
  return true;
}

bool NewJournalFile::check_global(std::string const& path)
{
  const std::string batch = directory(path) + filename(path, false);
  iTracer const* t = tracer();
  if (!(_t2q || _stats || _topo || _slice || _exp_well || _histo))
    return fail_with(t, "Nothing to export (please use STATS_IT, STATS_AV, SLICE_Z, HISTO_DZ, "
                   "HISTO_NZ, T2Q_DZ or EXP_WELL)");
  if (_use_turbidite < 0 || _use_turbidite > 2)
    return fail_with(t, "Wrong turbidite option (use 0 or 1 as 2 is now deprecated)");
  if (!check_wells_and_basement() || !check_t2q(batch)) return false;
  if (_topo && !writable(_topo_file, "TOPO_FILE " + _topo_file))
    return false;
  if (!check_stats(batch) || !check_slices(batch) || !check_histo(batch)) return false;
  if (_exp_well) {
    for (std::size_t k = 0; k < _exp_files.size(); ++k) {
      std::string const& file = _exp_files[k];
      const std::string node =
          std::to_string(_exp_nodes[k].first) + ";" + std::to_string(_exp_nodes[k].second);
      if (!writable(file, "Extracted well file " + file, false, "EXP_WELL " + node)) return false;
    }
  }
  return true;
}

bool NewJournalFile::check_wells_and_basement()
{
  iTracer const* t = tracer();
  if (!_well_names.empty() && _well_names.size() != _well_files.size())
    return fail_with(t, "Please, provide the same number of well names than well files");
  if (_well_names.empty())
    for (std::string const& file : _well_files) _well_names.push_back(filename(file, false));
  if (!_well_trajs.empty() && _well_trajs.size() != _well_files.size())
    return fail_with(t, "Please, provide the same number of well trajectories than well files");
  for (std::string const& file : _well_files)
    if (!isReadable(file))
      return fail_with(t, explain_unreadable("Well file " + file + " is not readable", file));
  for (std::string const& file : _well_trajs)
    if (!isReadable(file))
      return fail_with(
          t, explain_unreadable("Well trajectory file " + file + " is not readable", file));
  if (!_basement_topo.empty()) {
    if (!isReadable(_basement_topo))
      return fail_with(t, explain_unreadable("Basement topography file " + _basement_topo +
                                                 " is not readable",
                                             _basement_topo));
    if (_basement_facies < FILL_UNDEFINED || _basement_facies > FILL_PELAGIC)
      return fail_with(t, "Basement facies " + std::to_string(_basement_facies) + " out of range");
  }
  return true;
}

bool NewJournalFile::check_t2q(std::string const& batch)
{
  iTracer const* t = tracer();
  const bool t2q_default = _t2q_it < 1 && _t2q_file.empty();
  if (t2q_default) _t2q_file = batch + ".t2q";
  if (!_t2q) return true;
  if (!(_t2q_dz > 0)) return fail_with(t, "Wrong T2Q_DZ value (must be > 0.)");
  if (!_t2q_facies && !_t2q_grain && !_t2q_age)
    return fail_with(t, "T2Q_FACIES or T2Q_GRAIN or T2Q_AGE keyword is missing");
  if (_t2q_it < 1) {
    if (!writable(_t2q_file, "T2Q_FILE " + _t2q_file, false, t2q_default ? BATCH_NAMED : ""))
      return false;
  } else {
    // Periodic exports are named from a prefix and the age; the prefix itself is no file.
    if (!_t2q_file.empty())
      trace_message(t, TL_WARNING, "T2Q_FILE keyword is ignored while using T2Q_IT.");
    _t2q_file = batch;
    // The longest block name, of the widest age, must fit the system with its temporary name.
    const std::string longest =
        _t2q_file + "_" + std::string(std::to_string(UINT_MAX).size(), '9') + ".t2q";
    const std::string reason = PathRules::text_refusal(longest, true);
    if (!reason.empty())
      return fail_with(t, "T2Q_IT " + std::to_string(_t2q_it) + ": the blocks " + _t2q_file +
                              "_<age>.t2q are not writable: " + reason);
  }
  if (!GridReal::is_order_valid(_t2q_order))
    return fail_with(t, "T2Q_ORDER value " + _t2q_order + " is not valid");
  return true;
}

bool NewJournalFile::check_stats(std::string const& batch)
{
  iTracer const* t = tracer();
  if (_stats && _stats_it < 1 && !_stats_av)
    return fail_with(t, "STATS_IT or STATS_AV keyword is missing");
  if (_stats && _stats_it >= 1 && _stats_av)
    return fail_with(t, "Only one out of STATS_IT or STATS_AV keyword must be used");
  const bool stats_default = _stats_file.empty();
  if (stats_default) _stats_file = batch + ".csv";
  if (_stats && !writable(_stats_file, "STATS_FILE " + _stats_file, true,
                          stats_default ? BATCH_NAMED : ""))
    return false;
  const bool centerline_default = _stats_cl_file.empty();
  if (centerline_default) _stats_cl_file = batch + "_centerline.csv";
  if (_stats_cl && !writable(_stats_cl_file, "STATS_CL_FILE " + _stats_cl_file, true,
                             centerline_default ? BATCH_NAMED : ""))
    return false;
  return true;
}

bool NewJournalFile::check_slices(std::string const& batch)
{
  if (!_slice) return true;
  if (!_slice_files.empty() && _slice_files.size() != _slice_z.size())
    return fail_with(tracer(),
                "Please, provide the same number of slices file name than required slices");
  const bool named = !_slice_files.empty();
  if (!named)
    for (double z : _slice_z)
      _slice_files.push_back(batch + ".slice_z=" + slice_elevation_text(z) + ".t2q");
  for (std::size_t k = 0; k < _slice_files.size(); ++k) {
    std::string const& file = _slice_files[k];
    const std::string source =
        named ? std::string()
              : std::string(BATCH_NAMED) + " and SLICE_Z " + real_to_text(_slice_z[k]);
    if (!writable(file, "SLICE_FILE " + file, false, source)) return false;
  }
  return true;
}

bool NewJournalFile::check_histo(std::string const& batch)
{
  const bool histo_default = _histo_file.empty();
  if (histo_default) _histo_file = batch + "_histo.csv";
  _inw_histo_file = batch + "_inw_histo.csv";
  _outw_histo_file = batch + "_outw_histo.csv";
  if (!_histo) return true;
  // The histogram needs a class size of at least 1e-6 m or a whole number of levels from 1 to
  // MAX_HISTO_LEVELS (the integer part counts: 0.5 would give no level at all).
  const bool dz_given = _histo_dz > 0;
  const bool nz_given = _histo_nz > 0;
  const std::string wrong = "Wrong HISTO_DZ or HISTO_NZ value (must be > 0.)";
  if (!dz_given && !nz_given) return fail_with(tracer(), wrong);
  if (dz_given && _histo_dz < QV_EPSILON)
    return fail_with(tracer(), wrong + ": HISTO_DZ " + real_to_text(_histo_dz) + " below " +
                                   real_to_text(QV_EPSILON));
  if (nz_given && (std::trunc(_histo_nz) < 1 || std::trunc(_histo_nz) > MAX_HISTO_LEVELS))
    return fail_with(tracer(), wrong + ": HISTO_NZ " + real_to_text(_histo_nz) +
                                   " out of range [1, " +
                                   std::to_string(static_cast<int>(MAX_HISTO_LEVELS)) + "]");
  if (!writable(_histo_file, "HISTO_FILE " + _histo_file, false,
                histo_default ? BATCH_NAMED : ""))
    return false;
  if (!_well_files.empty() && !writable(_inw_histo_file,
                                        "Input wells histogram file " + _inw_histo_file, false,
                                        BATCH_NAMED))
    return false;
  if (_exp_well && !writable(_outw_histo_file,
                             "Extracted wells histogram file " + _outw_histo_file, false,
                             BATCH_NAMED))
    return false;
  return true;
}
