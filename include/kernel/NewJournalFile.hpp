#pragma once
// NewJournalFile: a batch file in memory: the path it came from, every setting of its "[GLOBAL]"
// section with the output names derived from the path, and its sequences (NewJournalSequence),
// which together script a whole simulation on one simulator.
//
// Ownership: a plain object, never copied, that lives for one iSimulator::launchBatch call; it
// owns its sequences and lists by value and borrows the simulator, whose tracer receives every
// message (a null simulator receives none) and which the batch run drives.
//
// Calling order: constructor, load once, launch once when load returned true, destructor.
//
// File syntax. A text file of lines, each read up to its line feed (the last line may end
// without one) and trimmed of blanks, tabs, carriage returns and line feeds (so CR LF ends a
// line too); a UTF-8 byte-order mark (EF BB BF) at the very start of the file is skipped; empty
// lines and lines whose first character is "#" are skipped (a "#" further on belongs to the
// line, values included). The first other line must be "[GLOBAL]" (headers compare whole, case
// included), followed by key lines (key "=" value, split at the FIRST "=") and then by one or
// more "[NEW_SEQ]" sections (see NewJournalSequence). A line without "=" ends a section. A file of empty and comment lines only
// loads with no sequence. Lines are read through LineReader (LineReader.hpp): a line longer than
// 65536 bytes (a binary file given by mistake) makes the load fail with Error "Line too long in
// batch file (more than 65536 characters)", a read error of the system with Error "Error reading
// batch file (not good): read error".
//
// Paths are used as written (nothing is expanded, no command or shell is ever run); relative ones
// refer to the current directory, except the default output names and the well and trajectory
// files, which refer to the batch file's directory.
//
// Outputs. Every output file the global section asks for is tested for writing while the file is
// read (unwritable_reason), and nothing is created then. Once the whole file has passed, each
// output that does not exist yet is created, empty (as opening it for appending creates it), so
// that after a successful load the output files exist; those that existed keep their content
// (create_outputs). A load that fails leaves nothing it created. Each output is then written
// once its content is ready, through a temporary file beside it that is renamed onto it
// (StagedFiles::write_through): an output a failed batch did not reach keeps what it held (empty
// when the load made it), and none is half-written, except where write_through writes in place
// (a device, a file with other links or another owner, a folder that takes no new file). The
// statistics files are among these outputs; the run starts them (Tracer), and appends to them,
// which the load locks for the run. No file the batch writes may be another file it writes or
// one it reads (files()).

#include <functional>
#include <istream>
#include <string>
#include <utility>
#include <vector>

#include "BatchFileList.hpp"
#include "LineReader.hpp"
#include "NewJournalSequence.hpp"
#include "QvTypes.hpp"

class CoreList;
class iDomain;
class iSimulator;
class iTracer;

class NewJournalFile {
public:
  // Longest line a batch file may hold (bytes before its line feed): the cap of every text
  // reader.
  static constexpr std::size_t MAX_LINE_BYTES = LineReader::MAX_LINE_BYTES;
  // Largest number of histogram levels (HISTO_NZ) the end-of-batch histogram accepts.
  static constexpr double MAX_HISTO_LEVELS = 1000000;

  // Keeps the simulator and sets every setting to its default.
  explicit NewJournalFile(iSimulator* simulator);
  NewJournalFile(NewJournalFile const&) = delete;
  NewJournalFile& operator=(NewJournalFile const&) = delete;
  // Releases the locks load took (see load).
  ~NewJournalFile();

  // Reads and checks the whole batch file at path; true when every part passed. Info "Loading
  // batch file: <path>" first; Debug "Reading line: <line>" for the first significant line.
  // Errors, each ending the load with false, in the order they are met:
  //   - "Not a valid batch file path: <path>": an empty path or one ending with "/" or "\";
  //   - "Error opening batch file: <path>": a file that does not open for reading, or
  //     "Error opening batch file: <path>: not a regular file" for a directory, a FIFO (never
  //     opened) or a device;
  //   - the line errors of read_line ("Line too long in batch file ...", "Error reading batch
  //     file (not good): read error");
  //   - "Missing [GLOBAL] section": the first significant line is not "[GLOBAL]"; followed by
  //     the cause when its bytes tell it: ": the file is UTF-32 text, not UTF-8 or ASCII (save
  //     it as UTF-8)" (a UTF-32 byte-order mark, or three NUL bytes in a row), ": the file is
  //     UTF-16 text, not UTF-8 or ASCII (save it as UTF-8)" (a UTF-16 mark, or a NUL byte),
  //     ": the file's lines end with CR alone (old Mac line ends); save it with LF or CRLF line
  //     ends" (a carriage return inside the line). The last also when the file reads as comment
  //     lines only but one of them holds a carriage return inside it (a file of CR-only line
  //     ends that starts with a comment, which would otherwise load with nothing to do);
  //   - the global section's own errors (loadGlobal);
  //   - "Missing [NEW_SEQ] section": the global section is not followed by "[NEW_SEQ]" (also
  //     after a misspelt key line without "=", or at the end of the file);
  //   - a sequence's own errors (NewJournalSequence::load), then its endless_message ("Sequence
  //     #<index> needs LAUNCH_IT or an upper limit (ZUL_TOPO or ZUL_FILE)", or "Sequence #<index>:
  //     LAUNCH_IT value <value> out of range [1, 2147483646] (a run until an upper limit needs
  //     ZUL_TOPO or ZUL_FILE)" for a LAUNCH_IT that is negative or beyond an int) for a sequence
  //     without a count of iterations when neither it nor an earlier one sets an upper limit or
  //     restores a snapshot (it would never end);
  //   - the snapshot folders (check_snapshot_saves): "Sequence #<index>: SNAP_SAVE_DIR <dir> is
  //     not writable: <reason>" for a folder the save could not make or write into, checked as
  //     createDirectory makes it (the last component only, so its parent must exist unless an
  //     earlier sequence saves a snapshot into that parent): "path contains a NUL byte", "<dir>
  //     is not a folder", "folder <dir> is not writable", "folder <parent> does not exist",
  //     "<parent> is not a folder", "folder <parent> is not writable" (<parent> the path before
  //     its last "/", "." without one), or the system's reason for a path it cannot follow; and,
  //     when a sequence saves a snapshot, "WELL_NAME <name> is too long for a snapshot: <n> bytes
  //     with \".dat\" (at most 255)" for a well whose snapshot file name would exceed the file
  //     system's limit of 255 bytes;
  //   - "Sequence #<index>: SNAP_SAVE_DIR <dir> is not writable: <dir>/<name>: File name too
  //     long: <n> bytes with the temporary name (at most 4095)" for a snapshot file whose path
  //     (with the temporary name beside it) the system cannot take (PathRules);
  //   - "Output file <file> is named twice in the batch": a file the batch writes that is another
  //     file it writes or one it reads (files(); the rule and the causes in BatchFileList.hpp; a
  //     character device such as /dev/null takes any number of outputs): the text alone for two
  //     outputs named by their keys with the same path; otherwise followed by ": <A> is <B>"
  //     naming both entries (a key with its value and sequence, "the batch file itself", a
  //     default name with what it is made from), "<A> is a link to <B>", "<A> is the same file as
  //     <B> (through a link)", "<A> is the same file as <B> (hard link)" or "<A> is the same file
  //     as <B> (a folder mounted twice)", e.g. "Output file alias.t2q is named twice in the
  //     batch: SLICE_FILE alias.t2q is a link to TOPO_FILE t.t2q", "Output file snap/params.txt
  //     is named twice in the batch: the params.txt of SNAP_SAVE_DIR snap (sequence #0) is
  //     TOPO_FILE snap/params.txt", "Output file a_000010.t2q is named twice in the batch:
  //     TOPO_FILE a_000010.t2q is the block at age 10 of T2Q_IT 10", "Output file c3.batch is
  //     named twice in the batch: TOPO_FILE c3.batch is the batch file itself", "Output file
  //     w_11_16.tvk is named twice in the batch: Extracted well file w_11_16.tvk (named after
  //     EXP_WELL 11;16) is WELL_FILE w_11_16.tvk"; a snapshot's centerline.txt listed only
  //     because the aggradation type of a restore from elsewhere is unknown adds why: "Output
  //     file B4/centerline.txt is named twice in the batch: the centerline.txt of SNAP_SAVE_DIR
  //     B4 (sequence #0) is TOPO_FILE B4/centerline.txt; a channel may exist at that save, the
  //     AG_TYPE restored from SNAP_LOAD_DIR D (sequence #0) being unknown: params.txt does not
  //     read as a parameter file" (the restore's own words, Simulator::restored_aggradation_type),
  //     also for a file that reads and that the restore refuses, unless it gives draping
  //     ("...being unknown: params.txt: DOMAIN_NX missing" for an empty one, the grid, margins or
  //     channel refused likewise), and one listed because the file gives no AG_TYPE, the default
  //     then making the channel ("... being the default 2: params.txt gives no AG_TYPE");
  //   - a file the batch writes that exists and that another run holds (held_by_another_run: the
  //     statistics files of a run, locked as below), whatever the key: "<label> is not writable:
  //     it is in use by another run" for an output of the global section ("TOPO_FILE s.csv is not
  //     writable: it is in use by another run"), "<entry's label> is not writable: <path>: it is
  //     in use by another run" for a snapshot's file or a periodic block there already ("the
  //     params.txt of SNAP_SAVE_DIR snap (sequence #0) is not writable: snap/params.txt: it is in
  //     use by another run");
  //   - an output that can no longer be created or opened for appending once all of the above
  //     passed (changed since its test): its check's message, ": " and the reason; the outputs
  //     this load created are removed again. The same for a statistics file (STATS_FILE,
  //     STATS_CL_FILE: the files the run appends rows to) that another run takes meanwhile:
  //     "STATS_FILE <file> is not writable: it is in use by another run". A load that passes holds
  //     each of them, when it is a regular file, by an advisory lock (flock, of its own open
  //     description) until the object is destroyed, the end of launchBatch: a second run naming
  //     one, in another process or through another object of this one, is refused at its load.
  // After a sequence section, the end of the file or a header line ends the reading with
  // success; a header other than "[NEW_SEQ]" adds Warning "Reading stops at <line>: the rest of
  // the batch file is ignored". Each sequence gets the periodic grid export when the T2Q export
  // has a T2Q_IT above 0. Called once per object; a failed object is only destroyed.
  bool load(std::string const& path);

  // Every file the loaded batch will write and every file it reads (NewJournalFileFiles.cpp), in
  // this order: read, the batch file, the WELL_FILE, WELL_TRAJ and BASEMENT_TOPO files, then each
  // sequence's inputs (ZUL_FILE, NEW_TOPO, EMAP_FILE, NEW_CL_FILE, TECTO_FILE) and the files of the
  // snapshot it restores (SnapshotFiles, and the wells' files: those an earlier sequence's save
  // leaves, or those the folder's wells.txt lists, Simulator::listed_wells); written, the outputs
  // of the global section in the order of their checks, the inference's debug files
  // (MeanderCalculator::debug_files, when TRACE_LEVEL admits debug and wells are read or
  // extracted), each snapshot folder saved with its files (the wells' being those the simulation
  // holds then: WELL_NAME from the sequence that initialises it, or a restored snapshot's; the
  // optional ones only when the keys say the save writes them: tecto.txt once a TECTO_FILE is
  // loaded and zul.txt once an upper limit is (ZUL_TOPO or ZUL_FILE, whatever ZUL_TYPE), in the
  // saving sequence or an earlier one since the simulation started or was restored;
  // centerline.txt whenever a channel may exist at the save: the run of a sequence whose AG_TYPE
  // is not draping (1) makes one where there is none, a NEW_CL_FILE or NEW_CL_POINT makes one, a
  // NEW_TOPO gives it up, draping keeps it, and so does a batch that continues the host's
  // simulation with its channel; a restore brings the state of its save in the batch, or of a
  // folder saved elsewhere what it holds at load (Simulator::restored_optional_files: a
  // centerline.txt, a channel; its AG_TYPE as the restore reads it from its params.txt,
  // Simulator::restored_aggradation_type, the key's default when the file does not give it, and
  // unknown, so a channel possible, when the file does not read or when the restore refuses it
  // and it gives no draping); what the load cannot know the save refuses itself, keep_from_saves),
  // and with T2Q_IT above 0 the periodic blocks "<prefix>_<age>.t2q" of the ages the sequences
  // can reach (from 0, or a restored snapshot's age when an earlier sequence saved it, any age
  // otherwise; a sequence of n iterations reaches its start plus n at most, one without
  // LAUNCH_IT any age). Labels name the key ("TOPO_FILE t.t2q", "EMAP_FILE e.t2q (sequence #0)",
  // "the params.txt of SNAP_SAVE_DIR snap (sequence #1)", "the batch file itself"); an output of
  // a default name says what it is made from and is derived ("STATS_FILE a.csv (named after the
  // batch file)", "SLICE_FILE a.slice_z=12.t2q (named after the batch file and SLICE_Z 12.4)",
  // "Extracted well file w_10_20.tvk (named after EXP_WELL 10;20)"). Snapshot files share by
  // name, so that one folder saved by several sequences, or saved and loaded, is allowed.
  BatchFileList files() const;

  // Reads the global section from in, positioned after the "[GLOBAL]" line, checks it and fills
  // the default output names; path is the batch path. On return line holds the line that ended
  // the section (empty at the end of the file). Debug "Loading global parameters", then
  // "  Reading line: <line>" for each significant line. A number key's value is the number that
  // starts it, the rest ignored, but for a decimal comma (parse_keyword_real: "12,5" is no
  // number). Warnings (the line has no effect): "Bad formated line ignored: <line>" (empty key or
  // value), "Bad formated value for <key> ignored: <value>" (no number), "Bad formated value for
  // <key> ignored: <value> (not in [-2147483648, 2147483647])" (an integer setting whose number
  // does not fit an int), "Unknown keyword for global section ignored: <key>", "Bad formated
  // line for EXP_WELL ignored: <line>", "Bad formated values for EXP_WELL ignored: <line>" (a
  // field that is no number, or a lowest value), "Bad formated values for EXP_WELL ignored:
  // <line> (indices not in [-2147483648, 2147483647])", "Reversed elevation bounds for EXP_WELL:
  // zmin <zmin> m is above zmax <zmax> m, so the well extracted is either the whole pile or
  // empty: <line>" (the line kept as given), and during the checks "T2Q_FILE
  // keyword is ignored while using T2Q_IT.". Errors, each giving false at once: "Not a valid
  // batch file path: <path>", "Error reading batch file (not good)" (in not good at the start;
  // not_good_message gives its cause),
  // the line errors of read_line, "Cannot read well file <v>", "Cannot read well trajectory file
  // <v>" (both followed by ": not a regular file" for such a path), then the first failing check
  // of the 24 at the end of the section (5, 6 and 7 followed by ": not a regular file" for such
  // a path):
  //    1 "Nothing to export (please use STATS_IT, STATS_AV, SLICE_Z, HISTO_DZ, HISTO_NZ, T2Q_DZ or
  //      EXP_WELL)"           2 "Wrong turbidite option (use 0 or 1 as 2 is now deprecated)"
  //    3 "Please, provide the same number of well names than well files"
  //    4 "Please, provide the same number of well trajectories than well files"
  //    5 "Well file <f> is not readable"       6 "Well trajectory file <f> is not readable"
  //    7 "Basement topography file <f> is not readable"   8 "Basement facies <n> out of range"
  //    9 "Wrong T2Q_DZ value (must be > 0.)"
  //   10 "T2Q_FACIES or T2Q_GRAIN or T2Q_AGE keyword is missing"
  //   11 "T2Q_FILE <f> is not writable"; with T2Q_IT above 0 in its place "T2Q_IT <n>: the
  //      blocks <prefix>_<age>.t2q are not writable: File name too long: <n> bytes with the
  //      temporary name (at most 4095)" when the name of a block of a 10-digit age would be too
  //      long for the system                12 "T2Q_ORDER value <order> is not valid"
  //   13 "TOPO_FILE <f> is not writable"       14 "STATS_IT or STATS_AV keyword is missing"
  //   15 "Only one out of STATS_IT or STATS_AV keyword must be used"
  //   16 "STATS_FILE <f> is not writable"      17 "STATS_CL_FILE <f> is not writable"
  //   18 "Please, provide the same number of slices file name than required slices"
  //   19 "SLICE_FILE <f> is not writable"
  //   20 "Wrong HISTO_DZ or HISTO_NZ value (must be > 0.)": neither above 0; followed by
  //      ": HISTO_DZ <dz> below 1e-06" for a HISTO_DZ above 0 but below 1e-6, or by ": HISTO_NZ
  //      <nz> out of range [1, 1000000]" for a HISTO_NZ above 0 whose integer part is 0 or above
  //      1000000 (numbers as real_to_text writes them)
  //   21 "HISTO_FILE <f> is not writable"      22 "Input wells histogram file <f> is not writable"
  //   23 "Extracted wells histogram file <f> is not writable"
  //   24 "Extracted well file <f> is not writable"
  // Each "is not writable" message ends with ": " and the reason (unwritable_reason), e.g.
  // "T2Q_FILE nodir/x.t2q is not writable: folder nodir does not exist", "TOPO_FILE <f> is not
  // writable: File name too long: 4099 bytes with the temporary name (at most 4095)". Each input
  // that is not readable is followed by the path rules' reason when they refuse it
  // (PathRules::input_refusal): "Basement topography file <f> is not readable: path contains a
  // NUL byte", "...: File name too long: 4100 bytes (at most 4095)", "...: not a regular file".
  bool loadGlobal(std::string const& path, std::istream& in, std::string& line);

  // Runs the loaded batch (NewJournalFileLaunch.cpp). For the whole run the simulator (the
  // kernel's own) is told the files its snapshot saves keep (keep_from_saves, emptied at the
  // end): a save that would replace a file the batch reads or another file it writes, which the
  // load could not know (files(): a link made since, a tectonic map or an upper limit of the
  // host's simulation), fails with its own error of that file and the reason ("Cannot save upper
  // limit into file data/zul.txt: it is TOPO_FILE data/zul.txt, a file the batch writes"), then
  // "Cannot save the snapshot", as any failed save. The run: the parameters
  // switched to the fluvial or turbidite system (every key back to that system's defaults), the
  // trace level set, and with statistics asked the tracer's statistics settings applied and its
  // files started afresh, each truncated with its header line (this run's rows only under one
  // header, also when the first sequence restores a snapshot; a batch that fails in its first
  // sequence leaves the header only), STE_UNKNOWN_ERROR when they cannot be started; then each
  // sequence in file order (NewJournalSequence::launch), then Info "End of the simulation...",
  // the end-of-batch exports in this order (NewJournalFileExports.cpp) and Info "End of batch!".
  // Result: STE_NOT_READY (3) without a simulator; the code of the first sequence that ends with
  // neither 0 nor 7 (Error "Problem with simulator action: launch", then the simulator's last
  // message as a continuation line when it has one; nothing after it runs); STE_UNKNOWN_ERROR (1)
  // when an end-of-batch export fails, the input wells' histogram was not written (initialize)
  // or a periodic block was not (the sequence's run stopped at its age, the sequence ended and
  // the batch gone on), without "End of batch!": every export is tried all the same, also after one that failed
  // (each slice and each extracted well too), each failure traced; an exception met by an export
  // (an allocation that fails) fails it the same way, its error followed on the next line by
  // its cause (guarded_export); STE_NO_ERROR otherwise. While a sequence runs, the simulator is
  // told "in sequence #<k>", and "in the export of ..." during an export (Simulator::doing). Files
  // written before a failure stay; each output is written whole or not at all (under a temporary
  // name, renamed into place once complete), so that the outputs a failure did not reach keep
  // their earlier content and none is left empty or half-written.
  //   - deposit block, with the T2Q export and T2Q_IT 0 or less: exportSimuT2Q(false); Error
  //     "Cannot save the simulation in <T2Q_FILE>";
  //   - topography: saveTopo(TOPO_FILE, T2Q, "+Y +X +Z", with water, present); Error "Cannot save
  //     the topography in <TOPO_FILE>";
  //   - slices: each SLICE_Z elevation z (m, geographic) sampled over the whole grid by one cell
  //     0.1 m high centred on z (facies id; "NA", the file's declared undefined text, where a
  //     pillar does not reach z), written as a T2Q grid whose variable is
  //     "Slice_at_<z, fixed, 6 decimals>m" after Info "Saving <file> at <z>m..."; Errors "Cannot
  //     retrieve the slice", "Wrong slice size", "Cannot save the slice in <file>:\n<grid
  //     error>";
  //   - histogram: Info "Saving <HISTO_FILE>...", saveHistogram with HISTO_DZ (1e30 when not
  //     above 0) and HISTO_NZ truncated (2147483647 when not above 0); Error "Cannot save
  //     histogram in <HISTO_FILE>";
  //   - extracted wells: Info "Extracting well at indices [<i>;<j>]...", the pillar of the
  //     1-based node cut to its range, written as a TVK file titled "Well automatically extracted
  //     by Tarvo at <i>,<j>" (a well with no deposit between its bounds is written too, after
  //     the Warning "Extracted well <file> is empty: no deposit at indices [<i>;<j>] between the
  //     elevation bounds <zmin> m and <zmax> m"); Errors "Cannot retrieve the well <file>",
  //     "Cannot save the well <file>\n<core error>" (the next well tried all the same); then,
  //     when every well was retrieved (its file written or not), the inference from these wells
  //     is only reported (Error "Cannot calculate Nexus from extracted wells: <message>" leaves the
  //     result 0, Info "Nexus automatic inference from extracted wells gives <description>"),
  //     but its histogram file (with HISTO_DZ or HISTO_NZ) not written is a failed export, 1,
  //     after the inference's Error "Cannot save histogram into file <file>: <reason>".
  int launch();
  // Brings the simulator from created to ready, once: nothing and 0 when it is ready already; 3
  // without a simulator. init(strict unless FORCE_SIMU) (its code when not 0); the extraction
  // nodes checked against the grid (Error "Extract well indices [<i>;<j>] out of range
  // [<nx>;<ny>]", 2); Info "Adding conditioning well <name>" for every well, then each well file
  // read and added (Error "Error loading well: <name>\n<core error>", 2; the wells before it
  // stay); the inference from the accepted wells reported, not applied (Error "Cannot calculate
  // Nexus from input wells: <message>" does not fail; Info "Nexus automatic inference from input
  // wells gives <description>"; its histogram file not written is a failed output, after the
  // inference's Error "Cannot save histogram into file <file>: <reason>": initialize goes on and
  // answers 0, the run and its outputs go on, and launch ends with 1); the basement laid
  // with SURF_REPL and BASEMENT_FACIES (Errors "Cannot access to basement topography file:
  // <path>" (followed by ": <fault>" for a file that met one, GridReal::get_format), "Basement
  // topography file must be T2Q format: <path>", "Cannot read basement topography from input
  // file: <path>:\n<grid error>", "Cannot load basement topography from input file: <path>", 2).
  int initialize();
  // Writes the deposit block as one T2Q grid: T2Q_FILE, with with_age followed by "_", the age
  // in at least 6 digits (zero-padded) and ".t2q". A T2Q_ZTOP (T2Q_ZBOT) of -1 exactly becomes
  // the mean top with water depth (the reference elevation) at the first call and stays, so that
  // periodic grids share their bounds. Info "Saving <file> between {<zbot>m, <ztop>m} by
  // <dz>m...". False without a simulator, before it is ready (nothing written) or when the
  // domain cannot write the file (its own error).
  bool exportSimuT2Q(bool with_age);
  // Records an output of the run that a sequence could not write (a periodic block): the run
  // goes on, and launch ends with STE_UNKNOWN_ERROR, without "End of batch!", once every
  // end-of-batch export was tried.
  void output_failed() { _output_failed = true; }
  // Makes sure something exists at path: true when it exists (directory or not) or mkdir (mode
  // 0775, the last component only) created it; otherwise "Cannot create directory <path>" on
  // standard output and false. The path never reaches a shell.
  static bool createDirectory(std::string const& path);
  // The same, the failure traced through tracer as an Error with the system's reason instead:
  // "Cannot create directory <path>: <reason>" ("No such file or directory" for a parent gone).
  // The sequence run uses this one, so that the line carries its level like every other.
  static bool createDirectory(std::string const& path, iTracer const* tracer);

  // --- Paths and file tests --------------------------------------------------------------------
  // "/" and "\" both separate directories. A leading separator is the root: "/a.batch" has the
  // directory "/" and the name "a.batch".

  // The file name part of path, after its last separator (the whole path without one); with
  // keep_ext false, without its last "." and what follows when that dot is not the name's first
  // character ("a.b.batch" gives "a.b", ".batch" stays ".batch").
  static std::string filename(std::string const& path, bool keep_ext);
  // path up to and including its last separator; empty without one.
  static std::string directory(std::string const& path);
  // True when path is a regular file (links followed) that opens for reading (InFile: the path
  // rules, a non-blocking opening); nothing is changed or read, and a FIFO is never waited on.
  static bool isReadable(std::string const& path);
  // message, followed by ": " and PathRules::input_refusal(path) when the path rules refuse path
  // ("<message>: not a regular file", "<message>: path contains a NUL byte", "<message>: File name
  // too long: ..."): the message of a file isReadable refused.
  static std::string explain_unreadable(std::string const& message, std::string const& path);
  // True when an output could be written at path (unwritable_reason is empty); nothing is
  // created or changed (the load creates the outputs once every check passed).
  static bool isWritable(std::string const& path);
  // Why no output can be written at path, empty when one can: PathRules::output_refusal, which
  // accepts what opening the file for appending accepts (an existing file that opens for
  // appending, also in a folder that takes no new file; a missing one in a folder that takes
  // new files) and refuses a FIFO or a socket unopened ("not a regular file"), a path with a
  // NUL byte ("path contains a NUL byte") and one whose temporary file the system could not take
  // ("File name too long: ..."). Nothing is created or changed.
  static std::string unwritable_reason(std::string const& path);
  // Runs load, an input operation of simulator, with keys naming the input it loads by the batch's
  // keys ("NEW_TOPO t.t2q, NEW_TOPO_MODE 1", "ZUL_TOPO -200000", "TECTO_FILE k.t2q"): a limit of
  // the deposit record the input drives names them (Simulator::keyed_input). On a simulator that
  // is no kernel Simulator, load alone. load's result.
  static bool keyed_input(iSimulator* simulator, std::string const& keys,
                          std::function<bool()> const& load);

  // Outcome of read_line.
  enum class LineRead { LINE, END, TOO_LONG, FAILED };
  // The shared line syntax: reads lines from in until one is neither empty nor a comment, and
  // gives it trimmed in line (LINE). At the end of the stream line is emptied (END). A line longer
  // than MAX_LINE_BYTES: Error "Line too long in batch file (more than 65536 characters)" through
  // tracer, line emptied, in failed (TOO_LONG). A read error of the system (/proc/self/mem):
  // Error "Error reading batch file (not good): read error", line emptied, in bad (FAILED). A
  // last line without line feed is read like the others, with the end of the file reached (in
  // at its end, eofbit set): a key line there counts, the next read gives END, and a section
  // header there finds in not good when its section starts, so that the load fails.
  static LineRead read_line(std::istream& in, std::string& line, iTracer const* tracer);
  // The Error of a section whose stream is not good at its start: "Error reading batch file (not
  // good)", followed by ": the file ends right after <header>, without a line feed" when in
  // stands at the end of the file without a failed read and header (the line that opened the
  // section) is a header.
  static std::string not_good_message(std::istream const& in, std::string const& header);
  // True for a section header: a line of at least two characters from "[" to "]".
  static bool is_header(std::string const& line);
  // Every key the global section knows, in the order of its tables (the keys whose value is
  // text, then those whose value is a number): the vocabulary the key reference documents.
  static std::vector<std::string> global_keys();

  // --- Settings after load (defaults in brackets) ----------------------------------------------
  std::string const& batch_path() const { return _batch_path; }
  std::string const& title() const { return _title; }            // [the batch name]
  TraceLevel trace_level() const { return _trace_level; }        // [TL_INFO]
  int use_turbidite() const { return _use_turbidite; }           // [0] 0 fluvial, 1 or 2 turbidite
  bool turbidite() const { return _use_turbidite == 1 || _use_turbidite == 2; }
  bool force_simu() const { return _force_simu; }                // [false]
  std::vector<NewJournalSequence> const& sequences() const { return _sequences; }
  std::vector<std::string> const& well_files() const { return _well_files; }  // resolved paths
  std::vector<std::string> const& well_names() const { return _well_names; }
  std::vector<std::string> const& well_trajs() const { return _well_trajs; }  // resolved paths
  std::string const& basement_topo() const { return _basement_topo; }
  int basement_facies() const { return _basement_facies; }       // [0]
  bool stats() const { return _stats; }                          // [false] statistics asked
  std::string const& stats_file() const { return _stats_file; }
  int stats_it() const { return _stats_it; }                     // [-1] iterations
  bool stats_av() const { return _stats_av; }                    // [false]
  bool stats_props() const { return _stats_props; }              // [false]
  bool stats_cl() const { return _stats_cl; }                    // [false]
  std::string const& stats_cl_file() const { return _stats_cl_file; }
  bool slice() const { return _slice; }                          // [false] slices asked
  std::vector<std::string> const& slice_files() const { return _slice_files; }
  RealList const& slice_z() const { return _slice_z; }           // m
  bool histo() const { return _histo; }                          // [false] histogram asked
  std::string const& histo_file() const { return _histo_file; }
  double histo_dz() const { return _histo_dz; }                  // [-1] m
  double histo_nz() const { return _histo_nz; }                  // [-1] levels
  std::string const& inw_histo_file() const { return _inw_histo_file; }
  std::string const& outw_histo_file() const { return _outw_histo_file; }
  bool t2q() const { return _t2q; }                              // [false] T2Q export asked
  // The export file, or with T2Q_IT above 0 the prefix of the periodic exports.
  std::string const& t2q_file() const { return _t2q_file; }
  bool t2q_facies() const { return _t2q_facies; }                // [false]
  bool t2q_grain() const { return _t2q_grain; }                  // [false]
  bool t2q_age() const { return _t2q_age; }                      // [false]
  double t2q_dz() const { return _t2q_dz; }                      // [-1] m
  int t2q_it() const { return _t2q_it; }                         // [0] iterations
  double t2q_zbot() const { return _t2q_zbot; }                  // [-1] m
  double t2q_ztop() const { return _t2q_ztop; }                  // [-1] m
  std::string const& t2q_order() const { return _t2q_order; }    // ["+Y +X +Z"]
  bool exp_well() const { return _exp_well; }                    // [false] extraction asked
  // 1-based grid nodes (i, j), elevation ranges (zmin, zmax; m) and files of the extracted wells.
  std::vector<std::pair<int, int>> const& exp_nodes() const { return _exp_nodes; }
  std::vector<std::pair<double, double>> const& exp_ranges() const { return _exp_ranges; }
  std::vector<std::string> const& exp_files() const { return _exp_files; }
  bool topo() const { return _topo; }                            // [false] topography export
  std::string const& topo_file() const { return _topo_file; }
  iSimulator* simulator() const { return _simulator; }

private:
  struct KeyLine;
  struct TextKey;
  struct NumberKey;
  // The keys of the global section whose value is text, and those whose value is a number.
  static const TextKey TEXT_KEYS[];
  static const NumberKey NUMBER_KEYS[];

  // Every setting and list back to its default, except the batch path, TITLE, BASEMENT_TOPO,
  // BASEMENT_FACIES, the topography export flag and TOPO_FILE; only the constructor calls it.
  void reset();
  iTracer const* tracer() const;

  // The steps of load after the global section.
  bool load_sequences(std::istream& in, std::string& line);
  bool check_snapshot_saves() const;
  // files().overlap(), then every file the batch writes that exists probed (held_by_another_run):
  // one another run holds is refused.
  bool check_collisions() const;
  bool create_outputs();
  // Whether another open description holds an exclusive advisory lock (flock) on the regular
  // file at file: another run's statistics file (lock_appended). Probed by a non-blocking opening
  // (a FIFO never waited on, a device never opened) and a shared lock let go at once; false for
  // anything else, or a file that does not open (left to the run, which says why).
  static bool held_by_another_run(std::string const& file);
  // With keep, tells the simulator (the kernel's own) the files its snapshot saves must not
  // replace (Simulator::keep_from_saves): every file of files() of no share, the reason "it is
  // <label>, a file the batch reads" or "..., a file the batch writes"; without, none.
  void keep_from_saves(bool keep) const;
  // Takes the lock of an output the run appends to (a regular file; kept in _locks): empty, or
  // "it is in use by another run" when another open description holds it.
  std::string lock_appended(std::string const& file);
  void release_locks();

  // The steps of launch and initialize (NewJournalFileLaunch.cpp) and the end-of-batch exports
  // (NewJournalFileExports.cpp); each int one answers STE_NO_ERROR to go on. apply_run_settings
  // answers false when the statistics files cannot be started (the tracer traced why).
  bool apply_run_settings();
  int add_wells(CoreList& cores);
  int lay_basement();
  // The inference from wells, only reported: which ("input" or "extracted") names them.
  // STE_UNKNOWN_ERROR when histogram_file (not empty) could not be written (the inference traced
  // why), otherwise STE_NO_ERROR, whatever the inference found.
  int report_inference(CoreList const& cores, std::string const& histogram_file,
                       std::string const& which) const;
  int run_exports();
  int export_slices();
  int export_wells();
  // One slice of export_slices: true when written, otherwise false after its error.
  bool export_slice(double z, std::string const& file, int nx, int ny) const;
  // Runs one export (or one slice, one extracted well, the inference from them): body answers
  // whether it was written, after tracing its own error when not. An exception it lets through
  // fails it the same way (false), traced as the Error error followed on its own line by
  // export_cause(making). While it runs, the simulator is told "in the export of <what>" (doing),
  // for a failure that reaches launchBatch; the memory reserve is taken again before it
  // (MemoryShortage).
  bool guarded_export(std::string const& what, std::string const& error,
                      std::string const& making, std::function<bool()> const& body) const;
  // The cause of the exception being handled by an export making making ("the topography of
  // 150 x 120 nodes"): "not enough memory (<what>) for <making>, under <limit> of <L> with <H>
  // in use" for a failed allocation (std::bad_alloc, std::length_error), otherwise
  // Domain::failure_cause().
  static std::string export_cause(std::string const& making);
  // Tells a kernel simulator what the batch is doing (Simulator::doing); nothing for another.
  void doing(std::string const& text) const;
  // "<nx> x <ny>" of the domain, and " holding <n> deposit units" (the piles' units; empty for a
  // domain that is not the kernel's), for the messages of the exports.
  static std::string nodes_text(iDomain const* domain);
  static std::string units_text(iDomain const* domain);

  // Applies one key line of the global section; false on an error that ends the load.
  bool apply_key(std::string const& key, KeyLine const& k);
  // WELL_FILE and WELL_TRAJ: the value resolved against the batch directory folder.
  bool apply_well_path(std::string const& value, std::string const& folder, bool trajectory);
  void apply_exp_well(std::string const& value, std::string const& line,
                      std::string const& folder);

  // The 24 checks of the section's end, in groups, with the default names.
  bool check_global(std::string const& path);
  bool check_wells_and_basement();
  bool check_t2q(std::string const& batch);
  bool check_stats(std::string const& batch);
  bool check_slices(std::string const& batch);
  bool check_histo(std::string const& batch);
  // True when file is writable (recorded among the outputs, appended: the run appends rows to it
  // and locks it); otherwise traces unwritable_message(label), ": " and the reason
  // (unwritable_reason), false. label names the output: "TOPO_FILE t.t2q"; source, for a name
  // the batch made rather than a key gave, what it is made from ("the batch file", "EXP_WELL
  // 10;20").
  bool writable(std::string const& file, std::string const& label, bool appended = false,
                std::string const& source = "");
  // "<label> is not writable": the message of an output refused.
  static std::string unwritable_message(std::string const& label);

  std::string _batch_path;
  std::string _title;
  TraceLevel _trace_level;
  int _use_turbidite;
  bool _force_simu;
  std::vector<NewJournalSequence> _sequences;
  std::vector<std::string> _well_files;
  std::vector<std::string> _well_names;
  std::vector<std::string> _well_trajs;
  std::string _basement_topo;
  int _basement_facies;
  bool _stats;
  std::string _stats_file;
  int _stats_it;
  bool _stats_av;
  bool _stats_props;
  bool _stats_cl;
  std::string _stats_cl_file;
  bool _slice;
  std::vector<std::string> _slice_files;
  RealList _slice_z;
  bool _histo;
  std::string _histo_file;
  double _histo_dz;
  double _histo_nz;
  std::string _inw_histo_file;
  std::string _outw_histo_file;
  bool _t2q;
  std::string _t2q_file;
  bool _t2q_facies;
  bool _t2q_grain;
  bool _t2q_age;
  double _t2q_dz;
  int _t2q_it;
  double _t2q_zbot;
  double _t2q_ztop;
  std::string _t2q_order;
  bool _exp_well;
  std::vector<std::pair<int, int>> _exp_nodes;
  std::vector<std::pair<double, double>> _exp_ranges;
  std::vector<std::string> _exp_files;
  bool _topo;
  std::string _topo_file;
  iSimulator* _simulator;
  // An output of the run that was not written while the run went on (the input wells'
  // histogram, a periodic block): launch then ends with STE_UNKNOWN_ERROR once every export was
  // tried.
  bool _output_failed = false;
  // An output that passed its writability test, with the label that names it (in messages and
  // in the list of the batch's files), whether the run appends to it, and for a default name
  // what it is made from (empty for a name a key gave).
  struct TestedOutput {
    std::string file;
    std::string label;
    bool appended;
    std::string source;
  };
  // The outputs that passed their writability test, in the order of the checks (created, empty,
  // when missing, at the end of a load that passed).
  std::vector<TestedOutput> _outputs;
  // The descriptions holding the locks of the appended outputs, from a load that passed to the
  // object's end.
  std::vector<int> _locks;
};
