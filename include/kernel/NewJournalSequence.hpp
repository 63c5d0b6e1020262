#pragma once
// NewJournalSequence: one "[NEW_SEQ]" section of a batch file: how many iterations a simulation
// sequence runs and what changes before it runs (parameter values, the Nexus or the Neqsus
// inference from target numbers, a new topography, centerline, erodibility map, upper limit or
// tectonic map, a snapshot to restore first, one to save afterwards, a facies erase).
//
// Ownership: borrows the simulator (for its tracer while reading, for everything while running);
// owns everything else by value, so copies are member-wise (the batch keeps its sequences by
// value). Reading and checking do no simulation work: files are only tested for reading
// (NewJournalFile::isReadable), never read.
//
// Section syntax (the batch file's line syntax, NewJournalFile::read_line): each significant line
// holds a key, "=" and a value, split at the LAST "=" and both trimmed of blanks, tabs, carriage
// returns and line feeds; keys compare whole, case included; a later line replaces what an earlier
// one with the same key stored. A header line ("[" ... "]") or the end of the file ends the
// section; any other line without "=" is an error.
//   - Text keys, stored unchanged whatever the value looks like: ZUL_FILE, NEW_TOPO, EMAP_FILE,
//     NEW_CL_FILE, NEW_CL_POINT ("x ; y"), TECTO_FILE, SNAP_LOAD_DIR, SNAP_SAVE_DIR.
//   - Every other key needs a number: the number that starts the value, the rest ignored
//     ("30 iterations" is 30), but for a decimal comma (parse_keyword_real: "12,5", "nan", "inf"
//     and anything beyond the double range are no number). An integer field takes the number
//     truncated toward zero, a bool field true unless it is 0. The numeric keys of the table set
//     their field; any other key goes into the user parameters (key to number), judged only when
//     the sequence runs.
//
// Messages go through the simulator's tracer: Debug "Loading Sequence # <index>", Debug
// "  Reading line: <line>" for each significant line; Warnings "Bad formated line ignored:
// <line>" (empty key or value), "Bad formated value for <key>: <value>" (no number), "Bad
// formated value for <key>: <value> (not in [-2147483648, 2147483647])" (an integer that does not
// fit its int field; "[0, 4294967295]" for the unsigned SINUOSITY_INTERVAL), "Bad formated line for
// NEW_CL_POINT ignored: <line>", "LAUNCH_ZUL keyword is deprecated. Please, use LAUNCH_IT = -1
// and ZUL_FILE/ZUL_TOPO = <z>", "EMap file will be ignored because upper limit is stratigraphic";
// Errors: see load and check.

#include <istream>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "NexusParams.hpp"
#include "Point2D.hpp"
#include "QvConstants.hpp"

class iSimulator;
class iTracer;
class NewJournalFile;

class NewJournalSequence {
public:
  // Keeps the simulator and gives every field its default (reset).
  explicit NewJournalSequence(iSimulator* simulator);
  NewJournalSequence(NewJournalSequence const&) = default;
  NewJournalSequence& operator=(NewJournalSequence const&) = default;
  ~NewJournalSequence() = default;

  // Reads one section from in, which stands just behind its "[NEW_SEQ]" line; index is the
  // number of sequences the batch kept so far (0-based), force the batch's FORCE_SIMU setting.
  // On return line holds the trimmed line that ended the section (a header), or is empty when
  // the file ended. At the end of the section, with an upper limit: a stratigraphic ZUL_TYPE (3)
  // drops the erodibility map (warning above), and a missing ZUL_TYPE becomes 1 (neutral). Then
  // check() decides. False, with its Error, when:
  //   - in is not good at the start: "Error reading batch file (not good)", followed by ": the
  //     file ends right after [NEW_SEQ], without a line feed" when the "[NEW_SEQ]" line in line
  //     ended the file without line feed (NewJournalFile::not_good_message);
  //   - a line is longer than 65536 bytes, or a read error (NewJournalFile::read_line's errors);
  //   - a line without "=" is not a header: "Bad formated line in sequence #<index>: <line>";
  //   - check() fails.
  // Called once per object; a failed object is partly filled and only dropped.
  bool load(std::istream& in, std::string& line, int index, bool force);

  // The checks, in this order; the first failure is traced as an Error and gives false:
  //   1. LAUNCH_IT is 0: "Number of iterations cannot be null";
  //   2. SNAP_LOAD_DIR given and <dir>/params.txt not readable: "Cannot read snapshot file
  //      <dir>/params.txt";
  //   3. Nexus and Neqsus both asked: "Cannot apply Nexus and Neqsus";
  //   4. new topography: "Topography not defined" (no NEW_TOPO), "Topography mode <m> out of
  //      range" (outside 1 to 4), "Topography facies <f> out of range" (outside 0 to 13),
  //      "Topography file <file> is not readable";
  //   5. new centerline: "Centerline file or point not defined" (no file and a coordinate of the
  //      point 1e30), "Centerline file <file> is not readable";
  //   6. tectonic map: "Tectonic deformation file not defined", "Tectonic deformation file <file>
  //      is not readable";
  //   7. upper limit: "Upper limit topography not defined" (no ZUL_FILE and ZUL_TOPO 1e30),
  //      "Upper limit type value out of range. ZUL_TYPE keyword value." (ZUL_TYPE not above 0 or
  //      above 3, as a real: 2.5 passes), "Upper limit topography file <file> is not readable";
  //   8. erodibility map: "Erodibility map file not defined", "Erodibility map file <file> is not
  //      readable".
  // The inference targets, the advanced settings, the erase values, the user parameters and
  // SNAP_SAVE_DIR are taken as they are (the batch file checks SNAP_SAVE_DIR once every sequence
  // is read, NewJournalFile::load). Each "not readable" text (and "Cannot read snapshot
  // file") is followed by ": not a regular file" when the path names a directory, a FIFO or a
  // device, ": path contains a NUL byte", or ": File name too long: <n> bytes (at most 4095)" (a
  // name: "a name of <n> bytes (at most 255)") (NewJournalFile::explain_unreadable, the path
  // rules of PathRules).
  bool check() const;

  // Runs the sequence on the simulator for file, the batch that holds it (its first-run
  // initialisation and periodic grid exports are called back). In this order: the announcement
  // (Info "Preparing sequence #<index>..."), the snapshot restore, the Nexus or Neqsus inference,
  // the user parameters (key order), the advanced settings (the four reals only when above 0;
  // a CONCENTRATION not above 0 is noted for the flow's refusal to name,
  // MeanderCalculator::note_unused_concentration), the first-run initialisation when the
  // simulator is not ready, the erodibility map (a constant one of EROD_COEF without EMAP_FILE),
  // the tectonic map, the topography, the centerline, the upper limit, the consistency check,
  // then newSequence, the iterations and endSequence with its summary, the facies erases and the
  // snapshot save. Every action goes through the simulator's operations, parameters, tracer and
  // domain; nothing done before a failure is undone. A restored snapshot of the other system than
  // the batch's (its SIM_TYPE against USE_TURBIDITE) is said by the Warning "Snapshot <dir> holds
  // a <turbidite|fluvial> simulation while this batch simulates a <fluvial|turbidite> system
  // (USE_TURBIDITE = <n>): its parameters are read with the <batch's system> defaults and checked
  // against the <batch's system> ranges", the cause of the out-of-range values reported then.
  //
  // Iterations: with a periodic export the run is cut at every multiple of the export interval
  // (counted from age 0 of the whole batch; a start on a multiple exports at once, after run(0)),
  // whether or not LAUNCH_IT is given, and file->exportSimuT2Q(true) writes each; without one a
  // sequence runs LAUNCH_IT iterations, or until the upper limit stops it. Ages are 64-bit and a
  // run call never asks more than 2147483647 iterations.
  //
  // Result (StatusError): 3 without a simulator (nothing traced); 2 when a preparation step fails
  // (snapshot, inference, a user parameter refused, an input that cannot be read or loaded, or a
  // sequence without a count of iterations while no upper limit is in force: endless_message());
  // the code of the initialisation; the code of checkConsistency (other than 0 and 5, without the
  // force flag); the code of newSequence, run or endSequence when neither 0 nor 7 (a failed run
  // is not ended); 1 when the sequence was ended but a facies erase, the snapshot directory or
  // the snapshot save failed; otherwise the code of endSequence (0 or 7). A periodic export that
  // fails (Error "Cannot save the simulation in T2Q file") stops the run of the sequence at its
  // age; the sequence is still ended, summarised, erased and saved as asked, and the failure is
  // told to file (NewJournalFile::output_failed), which ends the batch with 1 once all is
  // written.
  // The only fields written are the adapt_grid flags of the inference targets, cleared on every
  // sequence but the first.
  //
  // A user parameter that no real, int or bool key takes stops the run with Error "Unknown
  // parameter :<key>", Info "Available parameters are :" and the listing; an int key given a
  // number no int holds stops it with Error "Parameter <key> value <number> out of range [<min>,
  // <max>]" (the key's own range; the number as real_to_text writes it). Entries before it stay
  // applied.
  int launch(NewJournalFile* file);

  // Asks for a grid export every interval iterations (> 0) while the sequence runs; set by the
  // batch file after a successful load when its T2Q export has a T2Q_IT above 0.
  void set_periodic_export(int interval);

  // The files the sequence reads by a key of its own, as (key, file as written): ZUL_FILE,
  // NEW_TOPO, EMAP_FILE, NEW_CL_FILE, TECTO_FILE, those in use; the snapshot it restores is not
  // among them (its folder: snap_load_dir).
  std::vector<std::pair<std::string, std::string>> keyed_inputs() const;

  // Every key a sequence section knows by itself, in the order of its tables (the keys whose
  // value is text, then those whose value is a number); any other key names a parameter.
  static std::vector<std::string> section_keys();

  // --- Fields (defaults in brackets) -----------------------------------------------------------
  int index() const { return _index; }                       // [2147483647] 0-based position
  bool force() const { return _force; }                      // [false] the batch's FORCE_SIMU
  bool nexus() const { return _nexus; }                      // [false] any NEXUS_* line
  NexusParams const& nexus_params() const { return _nexus_params; }
  bool neqsus() const { return _neqsus; }                    // [false] any NEQSUS_* line
  NexusParams const& neqsus_params() const { return _neqsus_params; }
  // Parameter values applied in key order (plain byte order) when the sequence runs [empty].
  std::map<std::string, double> const& user_params() const { return _user_params; }
  iSimulator* simulator() const { return _simulator; }
  // Iterations [2147483647: until an upper limit stops the run]. A negative number or one beyond
  // the int range gives 2147483647.
  int launch_it() const { return _launch_it; }
  // The value of the last LAUNCH_IT line that held a number, as written; empty without one.
  std::string const& launch_it_text() const { return _launch_it_text; }
  // The Error that refuses this sequence when nothing would end its run (no count of iterations
  // and no upper limit in force): without a LAUNCH_IT line "Sequence #<index> needs LAUNCH_IT or
  // an upper limit (ZUL_TOPO or ZUL_FILE)"; with one whose number is no count (negative, or
  // beyond an int, which asks for a run until the upper limit) "Sequence #<index>: LAUNCH_IT
  // value <value as written> out of range [1, 2147483646] (a run until an upper limit needs
  // ZUL_TOPO or ZUL_FILE)".
  std::string endless_message() const;
  unsigned int sinuosity_interval() const { return _sinuosity_interval; }  // [1]
  int curvature_pts_nb() const { return _curvature_pts_nb; }                // [3]
  double scour_factor() const { return _scour_factor; }                     // [-1]
  double friction_coeff() const { return _friction_coeff; }                 // [-1]
  double concentration() const { return _concentration; }                  // [-1]
  double bank_erod_coeff() const { return _bank_erod_coeff; }              // [1e30]
  bool variable_sand_grain() const { return _variable_sand_grain; }         // [false]
  int cond_mig_wells_factor() const { return _cond_mig_wells_factor; }      // [-1]
  bool cond_av_wells() const { return _cond_av_wells; }                     // [true]
  bool cond_wells_new_algo() const { return _cond_wells_new_algo; }         // [true]
  bool periodic_export() const { return _periodic_export; }                 // [false]
  int export_interval() const { return _export_interval; }                  // [-1]
  bool zul() const { return _zul; }            // [false] ZUL_FILE, ZUL_TOPO, LAUNCH_ZUL, ZUL_TYPE
  double zul_topo() const { return _zul_topo; }                             // [1e30] m
  std::string const& zul_file() const { return _zul_file; }
  bool emap() const { return _emap; }                                       // [false]
  std::string const& emap_file() const { return _emap_file; }
  double emap_offset() const { return _emap_offset; }                       // [1e30]
  bool emap_offset_set() const { return _emap_offset_set; }                 // [false]
  bool new_cl() const { return _new_cl; }      // [false] NEW_CL_FILE or NEW_CL_POINT
  std::string const& new_cl_file() const { return _new_cl_file; }
  Point2D const& new_cl_point() const { return _new_cl_point; }             // [(1e30, 1e30)] m
  bool new_topo() const { return _new_topo; }  // [false] NEW_TOPO, NEW_TOPO_MODE, _FACIES
  std::string const& new_topo_file() const { return _new_topo_file; }
  int new_topo_mode() const { return _new_topo_mode; }        // [1: SURF_REPL] a SurfMode
  int new_topo_facies() const { return _new_topo_facies; }    // [0: FILL_UNDEFINED]
  bool tecto() const { return _tecto; }                                     // [false]
  std::string const& tecto_file() const { return _tecto_file; }
  bool snap_load() const { return _snap_load; }                             // [false]
  std::string const& snap_load_dir() const { return _snap_load_dir; }
  bool snap_save() const { return _snap_save; }                             // [false]
  std::string const& snap_save_dir() const { return _snap_save_dir; }
  bool erase_facies() const { return _erase_facies; }                       // [false]
  double erase_facies_z() const { return _erase_facies_z; }                 // [0] m
  bool erase_facies_fk() const { return _erase_facies_fk; }                 // [false]
  double erase_facies_fk_z() const { return _erase_facies_fk_z; }           // [0] m

private:
  struct TextKey;
  struct NumberKey;
  // The keys whose value is text, and those that need a number and set a field (any other key
  // with a number goes into the user parameters).
  static const TextKey TEXT_KEYS[];
  static const NumberKey NUMBER_KEYS[];

  // Every field back to its default, the simulator kept; only the constructor calls it.
  void reset();
  iTracer const* tracer() const;
  // Applies one key line; warnings for what it ignores.
  void dispatch(std::string const& key, std::string const& value, std::string const& line);
  void apply_new_cl_point(std::string const& value, std::string const& line);
  // The end-of-section rules of the upper limit.
  void settle_upper_limit();
  bool check_new_topo() const;
  bool check_new_cl() const;
  bool check_tecto() const;
  bool check_zul() const;
  bool check_emap() const;

  // The steps of launch (NewJournalSequenceRun.cpp); each int one answers STE_NO_ERROR to go on,
  // or the result launch returns.
  void announce() const;
  int restore_snapshot(NewJournalFile const& file) const;
  int infer(bool neqsus);
  int apply_user_params() const;
  void apply_advanced() const;
  int load_emap() const;
  int load_tecto() const;
  int load_topo() const;
  int load_centerline() const;
  int load_upper_limit() const;
  int check_upper_limit() const;
  void trace_forecasts() const;
  int check_consistency() const;
  // newSequence, the iterations and endSequence: the code that ended them; export_failed tells
  // that a periodic export failed and stopped the iterations.
  int run_sequence(NewJournalFile* file, bool& export_failed) const;
  int run_iterations(NewJournalFile* file, bool& export_failed) const;
  // Info "End of sequence #<index>", then the summary as continuation lines: net-to-gross (%),
  // oldest age, mean topography (m), aggradation rate (m/10000 it), mean sand-body extension
  // index ("NA" before a sample), neck cutoffs and avulsions since the simulation started, and
  // the channel's sinuosity ("Undefined" without a channel). A value that cannot be computed
  // reads "Undefined". Nothing below TL_INFO.
  void trace_summary() const;
  int erase_and_save(int result) const;
  // Error text, then the simulator's last message as a continuation line when it has one.
  void trace_action_failure(std::string const& text) const;

  int _index;
  bool _force;
  bool _nexus;
  NexusParams _nexus_params;
  bool _neqsus;
  NexusParams _neqsus_params;
  std::map<std::string, double> _user_params;
  iSimulator* _simulator;
  int _launch_it;
  std::string _launch_it_text;
  unsigned int _sinuosity_interval;
  int _curvature_pts_nb;
  double _scour_factor;
  double _friction_coeff;
  double _concentration;
  double _bank_erod_coeff;
  bool _variable_sand_grain;
  int _cond_mig_wells_factor;
  bool _cond_av_wells;
  bool _cond_wells_new_algo;
  bool _periodic_export;
  int _export_interval;
  bool _zul;
  double _zul_topo;
  std::string _zul_file;
  bool _emap;
  std::string _emap_file;
  double _emap_offset;
  bool _emap_offset_set;
  bool _new_cl;
  std::string _new_cl_file;
  Point2D _new_cl_point;
  bool _new_topo;
  std::string _new_topo_file;
  int _new_topo_mode;
  int _new_topo_facies;
  bool _tecto;
  std::string _tecto_file;
  bool _snap_load;
  std::string _snap_load_dir;
  bool _snap_save;
  std::string _snap_save_dir;
  bool _erase_facies;
  double _erase_facies_z;
  bool _erase_facies_fk;
  double _erase_facies_fk_z;
};
