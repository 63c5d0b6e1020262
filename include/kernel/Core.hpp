#pragma once
// Core: a well described as a column of facies intervals (CoreSample), listed from the top down
// under a head point. Wells enter the system in this form from well files (TVK keyword well files,
// LAS logs projected on a trajectory), a deposit pillar is read out in it, and extracted wells are
// written from it.
//
// Owns its samples, its head and its last error; borrows nothing. Elevations are geographic
// (m), locations geographic (x, y, m). A sample stores its bottom only: its top is the bottom point
// of the sample above it, or the head for the first sample. The current bottom of a core is the
// bottom point of its last sample, or the head when it has none.
//
// Invariants kept by every add: each sample's bottom lies strictly below the bottom above it (or
// below the head), its length is at least 0.01 m and its height is the elevation difference to
// the point above it.
//
// Flags: vertical while every sample lies under the head location (cleared by a sample whose
// bottom moves aside, and by projecting a log on a deviated trajectory); standard when the
// sample facies are the system's facies ids (false for an LAS log or a non-standard keyword well
// file).
//
// Failures are never thrown: an operation answers false (or −1, or an empty list) and leaves its
// reason in last_error, which also the read-only operations write (write, split, _merge). In the
// add messages n is the number of samples already in the core. A refused add leaves the core as it
// was, except for the undefined filler that the two-bound forms may have added first.
//
// Well files (CoreTvk.cpp, CoreLas.cpp) and the cutting of a core over a grid (CoreSplit.cpp) are
// described with their operations below.

#include <cstddef>
#include <map>
#include <string>
#include <vector>

#include "CoreSample.hpp"
#include "Point2D.hpp"
#include "Point3D.hpp"

class CoreList;
class InDataFile;
class OutDataFile;
class iDomain;

// The facies that statistics and merges look at: sand (ids 1 to 4: channel lag, point bar, sand
// plug, crevasse splay I), channelized (ids 1, 2, 3, 9, 10: channel lag, point bar, sand plug, mud
// plug, channel fill), or all ids.
enum ComputedFacies { COMP_SAND = 0, COMP_CHANNELIZED = 1, COMP_ALL = 2 };

// Format of a well file, recognised from its content: the TVK keyword well file, an LAS log, or
// not a readable well file.
enum WellFileFormat { WFF_TVK = 0, WFF_LAS = 1, WFF_UNDEFINED = 3 };

// The columns of the rows of a TVK keyword well file (fields counted from 1), as its keywords
// give them (Core::read_tvk_layout).
struct TvkLayout {
  int attribute_column = 0;  // ATTRIBUTE_COLUMN, or the older FACIES_COLUMN
  // The kind of attribute: facies ids (standard), texts (discrete) or values (neither); a
  // FACIES_COLUMN file is standard and discrete.
  bool standard = true;      // STANDARD_FACIES = 1
  bool discrete = true;      // DISCRETE_ATTRIBUTE = 1
  // Where a sample ends: a deviated file gives its bottom point, a vertical one its depth below
  // Z_TOP.
  bool deviated = false;     // XS_BOT given
  int x_column = 0;          // XS_BOT, YS_BOT, ZS_BOT
  int y_column = 0;
  int z_column = 0;
  int depth_column = 0;      // DEPTH_COLUMN
  bool has_age = false;      // AGE_COLUMN given
  int age_column = 0;
};

class Core {
public:
  // Thinnest sample the adds accept (m), with the tolerance of their tests (a hundredth of a
  // micrometre below): thinner parts are refused, skipped or spanned by the next sample.
  static constexpr double min_thickness = CoreSample::min_length;
  static constexpr double thickness_tolerance = 0.009999;

  // Empty core with head (0, 0, 0), or (x, y, z) (m, geographic); both flags true, no error.
  Core();
  Core(double x, double y, double z);
  Core(Core const&) = default;
  Core& operator=(Core const&) = default;
  virtual ~Core() = default;

  // Removes every sample and sets both flags true; head and last error stay.
  void clear();

  // Head (top) point, location and elevation (m, geographic).
  Point3D top() const { return Point3D(_x, _y, _z); }
  Point2D top_location() const { return Point2D(_x, _y); }
  double top_elevation() const { return _z; }
  void set_top_location(Point2D const& p);
  void set_top_elevation(double z) { _z = z; }
  // The current bottom: bottom point of the last sample, or the head.
  Point3D bottom() const;
  Point2D bottom_location() const;
  double bottom_elevation() const;
  // Sum of the samples' heights (m; 0 without samples).
  double height() const;

  std::vector<CoreSample> const& samples() const { return _samples; }
  // Relabels sample k (0 = top): its facies (an id above 13 becomes 0, as in a new sample),
  // attribute, value and code; its geometry, age and grain class stay. An index past the last
  // sample changes nothing.
  void set_sample_labels(std::size_t k, unsigned char facies, std::string const& attribute,
                         double value, std::string const& code);
  bool is_vertical() const { return _vertical; }
  bool is_standard() const { return _standard; }

  // The head location as text: x, a blank, y, each written exactly (6 significant digits where
  // that reads back to the same real, otherwise the shortest exact text), so that heads 1 m apart
  // at x = 1.2e6 have different keys.
  std::string key() const;

  // "  Core at X,Y,Z = [x,y,z] :" then one line per sample k from 1:
  // "    Sample #k <attribute>(<id>) : [<bottom> => <top>] - bottom = <x> <y> - height = <h>
  // - length = <l>" (one line), numbers in the default 6-digit notation; no newline at the end.
  std::string debug_info() const;

  // --- Building; each true on success, false with last_error otherwise -----------------------
  // A vertical sample from the current bottom down to zbot, at the current bottom location;
  // length = height = max(current bottom − zbot, 0.01). An age ≥ 2147483647 is stored as 0.
  // Refused: facies id above 13 ("Invalid facies for sample #n (unknown facies identifier: id)",
  // id right-aligned in 2 characters); zbot not strictly below the current bottom ("Invalid
  // elevations for sample #n (bottom elevation is greater than previous one)"); less than
  // 0.009999 m below it ("Invalid thickness for sample #n (sample thickness < 1 cm)").
  bool add(unsigned char facies, double zbot, QV_age age, unsigned char granulo,
           std::string const& attribute, double value, std::string const& code);
  // A vertical sample between two elevations (age 0, default class and brief code of the facies,
  // value 0, no code). Refused: ztop not above zbot ("Invalid elevations for sample #n (top
  // elevation is equal or smaller than bottom)"), ztop above the current bottom by 1e-6 m or more
  // ("Invalid top elevation for sample #n (top elevation upper than previous bottom)"). A gap of
  // 0.01 m or more below the current bottom is first filled with an undefined sample (brief code
  // "UDF", value 0), which stays when the sample itself is then refused; a smaller gap is spanned.
  bool add(unsigned char facies, double zbot, double ztop);
  // A sample whose bottom point is (xbot, ybot, zbot), the hole running straight from the current
  // bottom point: length = max(3D distance, 0.01), height = current bottom − zbot; the age is
  // stored as given. Clears the vertical flag when the bottom moves aside. Refused: facies and
  // elevation as above; a 3D distance below 0.009999 m (or not a number): "Invalid length for
  // sample #n (sample length < 1 cm)".
  bool add(unsigned char facies, double xbot, double ybot, double zbot, QV_age age,
           unsigned char granulo, std::string const& attribute, double value,
           std::string const& code);
  // A sample between two points, as the two-elevation form: a gap of 0.01 m or more is first
  // filled with an undefined sample ending at the top point (which does not touch the vertical
  // flag); then the deviated add above.
  bool add(unsigned char facies, double xbot, double ybot, double zbot, double xtop, double ytop,
           double ztop);

  // --- Transformations and measures -------------------------------------------------------------
  // Merges each sample into the one below it when both have the same facies id and attribute
  // text, or (COMP_SAND, COMP_CHANNELIZED) when the lower one is defined and both are selected or
  // both are not (an undefined upper sample counts as not selected). The lower sample keeps its
  // fields and adds the upper one's length and height.
  void concatenate(ComputedFacies mode);
  // Keeps the part of the core between zbottom and ztop (m); 1e30 means no limit on that side.
  // A range that misses the core leaves it whole; a range thinner than 0.01 m empties it (head
  // elevation ztop). The head moves down to ztop, on the hole; a sample that would keep less
  // than 0.01 m under the new head is dropped and the one below reaches the head. At the lower
  // limit the sample crossing it ends there; if it would keep less than 0.01 m it is dropped and
  // the one above reaches the limit (the core empties when that sample is the first). Flags are
  // not recomputed except when the core empties.
  void cut(double zbottom, double ztop);
  // Each run of non-sand samples (ids outside 1 to 4) between two sand samples whose summed length
  // is above 0 and below maxgap (m) is shared between them in proportion of their lengths and
  // heights; the upper sand sample's bottom point moves towards the gap's bottom by its share of
  // the height. Runs above the first or below the last sand sample stay.
  void closure(double maxgap);
  // COMP_SAND, COMP_CHANNELIZED: a selected facies becomes point bar, any other defined facies
  // overbank, the undefined stays; COMP_ALL keeps the facies. Then every attribute becomes the
  // brief code of the facies. Grain classes stay.
  void clean_attributes(ComputedFacies mode);
  // Thinnest and thickest run (maximal sequence of samples with one facies id; thickness = summed
  // heights, m) among the selected ones. Without any: min 1e30 and max 0.
  void min_and_max_height(double& min, double& max, ComputedFacies mode) const;
  double min_height(ComputedFacies mode) const;
  double max_height(ComputedFacies mode) const;
  // Thickness (m) of the defined samples that are not sand (facies id 5 or more) inside
  // [zb, zt]; 0 when the head is at or below zb.
  double match_non_sand_height(double zb, double zt) const;
  // Fraction (0 to 1) of the thickness common to both cores inside [zb, zt] (1e30: the other
  // core's bottom, head) where both facies are defined, that has equal facies ids. 0 when a core
  // has no sample or lies wholly outside the range. −1 with "Wrong arguments: zb > zt", with
  // "Wrong intersection length size" when the common defined thickness is below 1e-6 m, or
  // without a message when the two cores do not overlap.
  double facies_match(Core const& other, double zb, double zt) const;
  // True when no sample carries a value (every value is 1e30), or there is no sample.
  bool has_discrete_attribute() const;

  // --- Cutting a deviated core over a grid (CoreSplit.cpp) -----------------------------------
  // One vertical piece per grid node whose cell (one mesh by one mesh centred on the node, sides
  // along the grid axes) the trajectory passes through, in the order the nodes are first met:
  // each piece's head is its node's location at the elevation where the trajectory enters the
  // cell, and its samples are the parts of the core's samples inside the cell (parts thinner than
  // 0.01 m are spanned by the next part). A trajectory that comes back into a cell is stacked on
  // the piece of that node (_merge). Empty list on failure, with last_error: "Head core not
  // inside the grid", "Core #k goes outside the grid" (k from 1), "Wrong sample size" (a sample
  // of 0.01 m or less leaving a cell), "Cores overlap at cell <key>", a refused add's message, or
  // "no cell holds 0.01 m or more of the core: its <n> samples (<h> m of elevation) cross the
  // cells in thinner parts" (every part spanned, the last one too). A core without samples gives
  // an empty list and no message. Time and memory linear in the samples and the pieces.
  CoreList split(iDomain const& domain) const;
  // Puts piece into list: appended when no core of the list has its key; otherwise stacked with
  // that core (the upper one receives an undefined filler down to the lower one's head when they
  // are 0.01 m or more apart, then the lower one's samples; a sample the deviated add refuses is
  // left out). False, list unchanged, with "Cores overlap at cell <key>" when the two overlap.
  bool _merge(Core const& piece, CoreList& list) const;

  // --- Well files (CoreTvk.cpp, CoreLas.cpp) ---------------------------------------------------
  // Writes the core as a TVK keyword well file titled title: vertical layout when the core is
  // vertical, deviated otherwise; standard, non-standard discrete or continuous attribute. Reals
  // in fixed notation with 4 decimals where that reads back exactly, otherwise the shortest exact
  // text. A non-standard discrete sample without a code is written "??" so that its row keeps its
  // columns. The file is written through a temporary file beside it, renamed onto it once
  // complete (StagedFiles::write_through): a failure leaves file as it was, except for a file
  // written in place there. False with "Cannot write well file <file>" when the file cannot be
  // created or written, followed by ": " and the reason (the system's, "not a regular file" for a
  // FIFO or a socket, "path contains a NUL byte"); "Cannot replace file <file>: <system's
  // reason>" when the rename fails; "Cannot create a temporary file beside <file>: <reason>".
  bool write(std::string const& file, std::string const& title) const;
  // Reads a well file of either format, recognised by get_format: TVK files with read_tvk (no
  // trajectory), LAS files with read_las (which needs the trajectory). Any
  // other file: false with "Cannot read well file <file>" (cannot be opened) or "Error: unknown
  // well file format in file <file>"; a file that met a fault while its format was sought: "Cannot
  // read well file <file>: <fault>" (see below).
  //
  // Every reader below reads through InDataFile (InDataFile.hpp): a path that is not a regular
  // file, a line longer than 65536 characters or a read error fails the read, its message
  // followed by ": " and the cause ("Cannot read well file <file>: not a regular file", "Error
  // when parsing Z_TOP in file <file>: line 3 longer than 65536 characters"); a read that got
  // what it wanted before the fault fails with "Cannot read well file <file>: <fault>" ("Cannot
  // read trajectory file <t>: <fault>" for the trajectory).
  bool read(std::string const& file, std::string const& trajectory);
  // Replaces the content by the TVK file's well. Messages: "Cannot read well file <file>";
  // "Error when parsing <KEY> in file <file>" (X_WELL, Y_WELL, Z_BOTTOM, Z_TOP); "Error: Z_TOP <
  // Z_BOTTOM in file <file>"; "Error when parsing <KEY> keyword in file <file>" (ATTRIBUTE_COLUMN,
  // YS_BOT, ZS_BOT, DEPTH_COLUMN, "DISCRETE_ATTRIBUTE or STANDARD_FACIES"); "Error when parsing
  // input file. Ascii section was not found in file <file>"; row errors followed by the file
  // name, a newline and the row: "Error: facies is not an integer in file ", "Error: facies id out
  // of range in file ", "Error: attribute is empty in file ", "Error: value is not a number in
  // file ", "Error: depth is not a number in file ", "Error: bottom point is not a number in
  // file ", "Error: increasing elevation forbidden in well ", or a refused add's message; "Error:
  // no deposits read"; "The bottom of the well has not been reached!Well Bottom = <z> Last Sample
  // Bottom = <z> in file <file>". A row less than 0.009999 m from the previous point is skipped
  // ("Length=<d> less than 1cm is ignored in file <file>", a newline and the row, in last_error;
  // reading goes on). A failure after the header leaves the samples read so far.
  bool read_tvk(std::string const& file);
  // The column layout of the TVK file open in `in`, from its keywords (searched anywhere in the
  // file): the attribute column and kind and, with positions, the columns of the sample bottoms
  // and of the age. False, with error and the layout filled up to the failure, in this order:
  // "Error when parsing ATTRIBUTE_COLUMN keyword in file <file>"; with positions, "Error when
  // parsing <KEY> keyword in file <file>" for YS_BOT, ZS_BOT (deviated) or DEPTH_COLUMN
  // (vertical); "Error when parsing DISCRETE_ATTRIBUTE or STANDARD_FACIES keyword in file <file>"
  // (not asked of a FACIES_COLUMN file). <file> is in.name(). Keyword well files and the user
  // classes derived from them read their header through it.
  static bool read_tvk_layout(InDataFile& in, bool positions, TvkLayout& layout,
                              std::string& error);
  // read_las_facies(file), then project_las(trajectory) when it succeeded. An empty trajectory
  // name fails as project_las does ("Cannot read trajectory file : no file name"): the log holds
  // depths only and the trajectory alone places it.
  bool read_las(std::string const& file, std::string const& trajectory);
  // Replaces the content by the vertical core of an LAS log: head elevation −STRT + STEP/2, one
  // sample per data row, STEP thick, centred on the row's depth (elevation = −depth, in the file's
  // depth unit), facies 0, age 0, class 0, value 1e30, code = field 2 of the row and attribute the
  // same text, or "Undefined" when it equals the NULL text. Vertical, not standard. Messages:
  // "Cannot read well file <file>"; "Error when parsing input file. Well section was not found in
  // file <file>"; "Error when parsing STRT (STOP, STEP, NULL) in file <file>"; "Error: STRT >
  // STOP in file <file>" (decreasing depths); "Error: STEP must be greater than 0.01m in file
  // <file>" (zero or negative steps); "Error when parsing input file. Ascii section was not found
  // in file <file>"; row errors followed by the file name, a newline and the row: "Error:
  // attribute is not a valid string in file ", "Error: depth is not a number in file ", "Error:
  // increasing elevation forbidden in well ", "Error: well is not regular in well " (a depth other
  // than STRT + k·STEP within 1e-6); a refused add's message; "Error: no deposits read".
  bool read_las_facies(std::string const& file);
  // Places every sample along the trajectory file (a header line naming the columns MD, X, Y, Z
  // in any order and any case, then one station per line, measured depth on the log's depth
  // axis): the head and each sample bottom are interpolated linearly between the stations around
  // their depth; heights become elevation differences (a change beyond 1e-6 m clears the
  // vertical flag), lengths stay. True at once for a core without samples. Messages: "Cannot read
  // trajectory file <t>" (with ": no file name" for an empty <t>); "Cannot read column headers in trajectory file <t>"; "Not enough columns
  // in trajectory file <t>"; "Missing required columns (MD, X, Y Z) in trajectory file <t>";
  // "Error: Wrong first MD in trajectory file <t>" (first station below the log's top); station
  // errors followed by the file name, a newline and the station: "Error: Not enough trajectory
  // data in file ", "Error: Wrong MD (X, Y, Z) value in trajectory file ", "Error: Non increasing
  // MD in trajectory file ", "Error: Consecutive MD too close in trajectory file ", "Error:
  // elevation does not decrease along the trajectory in file " (a sample bottom not below the
  // point above it). A failure leaves the samples placed so far.
  bool project_las(std::string const& trajectory);

  // The format of a file from its content: WFF_UNDEFINED when it cannot be opened or has no data
  // section (~Ascii, ~ASCII, ~A); WFF_LAS when it also has version, well and curve sections;
  // WFF_TVK when it has an X_WELL keyword; WFF_UNDEFINED otherwise, and for a file that meets a
  // fault on the way (InDataFile.hpp).
  static WellFileFormat get_format(std::string const& file);
  // The same, with that fault in fault, empty without one.
  static WellFileFormat get_format(std::string const& file, std::string& fault);
  // "TVK", "LAS", or "UNDEFINED" for any other value.
  static std::string get_format_label(WellFileFormat format);
  // name = "??"; then a TVK file gives name = second and true; an LAS file gives the text of the
  // WELL keyword of the file named second ("." separator) and true when it is not empty; false
  // otherwise.
  static bool get_name(std::string const& file, std::string const& second, std::string& name);

  // The reason of the last failure (also written by the read-only operations).
  mutable std::string last_error;

private:
  // _merge with the list's cores found through index (key to position), which it keeps up to
  // date: split's lookup, whose cost does not grow with the list.
  bool merge_indexed(Core const& piece, CoreList& list,
                     std::map<std::string, std::size_t>& index) const;
  // The stacking of _merge, piece on or under held (the list's core of key), in place.
  bool stack_piece(Core const& piece, Core& held, std::string const& key) const;
  // The TVK text of write into out (flushed; the stream state tells a failed write).
  void write_tvk(OutDataFile& out, std::string const& title) const;
  // Stores message as the last error; false.
  bool fail(std::string const& message) const;
  // Message texts shared by the add forms ("... for sample #n ...").
  bool refuse(std::string const& what, std::string const& reason);
  // False with the facies message when id is above 13.
  bool check_facies(unsigned char facies);
  // False with the elevation message when zbot is not strictly below the current bottom.
  bool check_below(double zbot);
  // The two-bound forms: false with the elevation message when ztop is not above zbot, with the
  // top message when ztop lies 1e-6 m or more above the current bottom.
  bool check_top(double zbot, double ztop);
  // The deviated add of a sample with the facies, age, grain class, attribute, value and code of
  // s, whose bottom point is bottom: a part of s, or s itself moved to another core.
  bool add_like(CoreSample const& s, Point3D const& bottom);
  // Appends an undefined filler from the current bottom down to (x, y, ztop) with the given length.
  void add_filler(double length, double x, double y, double ztop);
  // Top point of sample k: the bottom point of sample k − 1, or the head.
  Point3D top_point(std::size_t k) const;
  static Point3D bottom_point(CoreSample const& s);
  // Index of the first sample whose bottom lies at or below z (m); the number of samples when none.
  std::size_t first_reaching(double z) const;
  // The two halves of cut.
  void cut_above(double ztop);
  void cut_below(double zbottom);
  // Removes every sample, flags true, head elevation z.
  void empty_at(double z);
  // One row of a TVK file's Ascii section (the current line of in) read by layout: its sample
  // is added below previous, which then moves to the sample's bottom point, with the row's age or
  // else the previous row's (age). A row less than 0.009999 m from previous is skipped, with its
  // message in last_error: true. False with last_error on a row error or a refused add.
  bool read_tvk_row(InDataFile const& in, TvkLayout const& layout, Point3D& previous,
                    QV_age& age);
  // The readers' bodies once the file is open (CoreLas.cpp, CoreTvk.cpp); get_format's scan.
  bool read_las_content(InDataFile& in);
  bool project_las_content(InDataFile& in);
  bool read_tvk_content(InDataFile& in);
  static WellFileFormat recognise_well_format(InDataFile& in);
  // Placing the log's samples once the trajectory's columns are known (CoreLas.cpp).
  bool place_on_trajectory(InDataFile& in, int const columns[4], std::string const& name);

  std::vector<CoreSample> _samples;
  double _x;
  double _y;
  double _z;
  bool _vertical;
  bool _standard;
};
