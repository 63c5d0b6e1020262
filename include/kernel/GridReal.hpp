#pragma once
// GridReal: one real value per node of a regular 2D or 3D grid, and the grid files that carry it.
//
// The exchange type of every surface and block the system imports or exports: topography and
// upper limits (Topo), erodibility (EMap), tectonic deformation (TectoMap), a rasterised
// centerline (CenterlineDisc), and the facies, grain-size and age block of the deposits.
//
// It is its own geometry (a GridParams: lags, counts, origin, location, rotation) and owns:
//   _values       nx·ny·nz reals, node (i, j, k) at i + nx·(j + ny·k): X fastest, then Y, then Z;
//                 no unit of its own (metres for a surface, a code for a facies block ...);
//   extremes      the smallest and largest defined value set since the last reset, with the node
//                 (i, j) that set each; running extremes: overwriting that node never moves them
//                 back (only the constructors and resets start them afresh);
//   name          "Var", written in file headers;
//   undef_string  "NA", the text the writers put for an undefined node;
//   undef_value   1e30, the value the writers print as undef_string;
//   last error    the message of the last failure (written by const operations too).
// It borrows its added variables: further grids of the same lags, counts and origin that the
// writers put in further columns and that every reset takes along. Their owner keeps them alive
// while they are attached; the grid never deletes them.
//
// "Defined" means different from 1e30 (QV_UNKNOWN_REAL_VALUE): the value operations, the extremes
// and the statistics test that constant; only the writers use the grid's own undef_value.
// Values lie within [-1e30, 1e30]: set_at stores a value beyond a bound as that bound, so a value
// clamped from above becomes undefined.
//
// Failures return false and leave their message in last_error(); the object keeps what it held,
// except where an operation says otherwise. Nothing is traced. The only exceptions are the
// invariant texts of fill_yxz, fill_zyx and get_at(count, array) (wrong size or null array), of a
// node count below 1 or a lag or origin that is not finite given to a constructor or a reset
// (GridParams.hpp; the grid unchanged by a reset), of a name or an undefined text that would not
// read back (set_name, set_undef_string), of a value store that no longer matches the geometry
// (which no operation leaves behind; the check guards the storage index), and a failed allocation
// (std::bad_alloc, or std::length_error beyond what a vector holds) of a constructor or a reset: a
// reset makes room for its values and those of its added variables before it changes anything, so
// that it too leaves the grid and its variables as they were.
//
// Grid files (read() recognises the format from the content, get_format):
//   T2Q      the system's keyword grid file, full geometry, any axis order, one or more variables
//            (GridRealT2Q.cpp);
//   GSLIB    a title, the variable count and names, then values "+X +Y +Z" (GridRealGslib.cpp);
//   plain    values only, "+Y +X +Z" (GridRealGslib.cpp);
//   CPS-3    read only, full geometry, values "-Y +X +Z" (GridRealCps3.cpp).
// GSLIB and plain files carry no geometry: they fill the nodes of the grid as it stands. T2Q and
// CPS-3 files replace the geometry. Every reader bounds the node count it accepts by the data the
// file holds (each value takes at least one character and one separator) before it allocates: a
// T2Q or CPS-3 file too short for the nodes it declares is refused with the count message and
// leaves the grid unchanged.
// Every reader reads through InDataFile's bounded lines and GridValueReader's bounded words: a
// path that is not a regular file, a line or word longer than 65536 characters or a read error
// fails the read, the reader's message followed by ": " and the cause ("Cannot read grid file
// <filename>: not a regular file", "Invalid T2Q file: could not find T2Q_LAGS keyword: line 7
// longer than 65536 characters"); see InDataFile.hpp.
// Reals are written so that they read back exactly (RealText.hpp: 6 significant digits where
// that is exact).

#include <cstddef>
#include <iosfwd>
#include <string>
#include <vector>

#include "GridParams.hpp"
#include "QvConstants.hpp"
#include "QvTypes.hpp"

class InDataFile;
class OutFile;
class iTracer;

class GridReal : public GridParams {
public:
  // Every constructor stores its fill value in each node through set_at(i, j, k, value), k
  // outermost, then i, then j: the extremes take the fill value when it is defined.
  // A count below 1 on any axis is refused (the GridParams invariant, see GridParams.hpp): every
  // grid holds at least one node. As for GridParams, write the reals as reals:
  // (1., 1., 2, 2, 0., 0., 5.), since whole-number literals match the 2D and the 3D forms equally.

  // The default geometry (2D, lags 1, 2 × 2 nodes), every node undefined.
  GridReal();
  // 2D geometry (dz 1e30, nz 1, oz 0, location (0, 0, 0), rotation 0), every node value.
  GridReal(QV_real const& dx, QV_real const& dy, QV_int const& nx, QV_int const& ny,
           QV_real const& ox = 0, QV_real const& oy = 0,
           QV_real const& value = QV_UNKNOWN_REAL_VALUE);
  // 3D geometry, every node value.
  GridReal(QV_real const& dx, QV_real const& dy, QV_real const& dz, QV_int const& nx,
           QV_int const& ny, QV_int const& nz, QV_real const& ox = 0, QV_real const& oy = 0,
           QV_real const& oz = 0, QV_real const& value = QV_UNKNOWN_REAL_VALUE);
  // A copy of the geometry (location and rotation included; a GridReal lends its geometry only),
  // every node undefined.
  explicit GridReal(GridParams const& grid);
  // The same, every node value.
  GridReal(GridParams const& grid, QV_real const& value);
  // Copies the geometry, the values, the extremes with their nodes and the last error; the copy
  // has no added variable and the initial name, undefined text and undefined value.
  GridReal(GridReal const& grid);
  // Not assignable: a copy differs from its source in name and variables (see above).
  GridReal& operator=(GridReal const&) = delete;
  ~GridReal() override;

  // --- Geometry -------------------------------------------------------------------------------

  // Every reset, through whichever type it is called, leaves nx·ny·nz values; one that throws
  // (a count below 1, a failed allocation) leaves the grid and its added variables as they were.

  // The geometry becomes grid's (location and rotation included), extremes afresh, every node
  // undefined; then every added variable is reset from grid.
  void reset(GridParams const& grid) override;
  // New 2D lags, counts and origin (dz 1e30, nz 1, oz 0; location and rotation kept), extremes
  // afresh, every node value; then every added variable takes this geometry and the value.
  virtual void reset(QV_real const& dx, QV_real const& dy, QV_int const& nx, QV_int const& ny,
                     QV_real const& ox, QV_real const& oy, QV_real const& value);
  // The two-dimensional reset of GridParams: the one above with every node undefined.
  void reset(QV_real const& dx, QV_real const& dy, QV_int const& nx, QV_int const& ny,
             QV_real const& ox = 0, QV_real const& oy = 0) override;
  // The same in 3D.
  virtual void reset(QV_real const& dx, QV_real const& dy, QV_real const& dz, QV_int const& nx,
                     QV_int const& ny, QV_int const& nz, QV_real const& ox, QV_real const& oy,
                     QV_real const& oz, QV_real const& value);
  void reset(QV_real const& dx, QV_real const& dy, QV_real const& dz, QV_int const& nx,
             QV_int const& ny, QV_int const& nz, QV_real const& ox = 0, QV_real const& oy = 0,
             QV_real const& oz = 0) override;

  // --- Values ---------------------------------------------------------------------------------

  // True when value lies within [-1e30, 1e30] (1e30 and NaN included). Beyond a bound: false, or,
  // when correct is true, value is set to that bound and the result is true.
  virtual bool check(QV_real& value, bool correct = true) const;

  // Every node set to value through set_at(i, j, k, value) (k outermost, then i, then j). The
  // extremes are not started afresh: they only widen.
  virtual void fill(QV_real const& value);
  // Every node from an array of size reals, Y fastest, then X, then Z. size must equal nx·ny·nz
  // (invariant "size == _nx*_ny*_nz" thrown otherwise) and values must not be null (invariant);
  // nothing is changed before the checks.
  virtual void fill_yxz(QV_int size, QV_real const values[]);
  // The same with Z fastest, then Y, then X.
  virtual void fill_zyx(QV_int size, QV_real const values[]);
  // Copies every node into values (room for nx·ny·nz reals, not null: invariant) in the fill_yxz
  // order, sets count to nx·ny·nz and answers true; false at the first read that fails.
  virtual bool get_at(QV_int& count, QV_real values[]) const;

  // Node (i, j) in every layer: i in [0, nx) and j in [0, ny), else false with
  // "Indexes [i,j] out of range [nx,ny]" and nothing changed. The value passes check(value, true);
  // a defined value strictly below (above) the minimum (maximum) becomes it, with node (i, j).
  // A check that refuses the value (only a subclass's can) gives false with
  // "Value <value> at [i,j] out of range" and nothing changed.
  virtual bool set_at(QV_int const& i, QV_int const& j, QV_real const& value);
  // The one node (i, j, k), k in [0, nz); "Indexes [i,j,k] out of range [nx,ny,nz]" and
  // "Value <value> at [i,j,k] out of range".
  virtual bool set_at(QV_int const& i, QV_int const& j, QV_int const& k, QV_real const& value);
  // value = 1e30 first; node (i, j, 0) when (i, j) is in range, else false with the index message.
  virtual bool get_at(QV_int const& i, QV_int const& j, QV_real& value) const;
  // column emptied; the nz values of (i, j), layer 0 first, when in range, else false.
  virtual bool get_at(QV_int const& i, QV_int const& j, RealList& column) const;
  // value = 1e30 first; node (i, j, k) when in range, else false with the three-index message.
  virtual bool get_at(QV_int const& i, QV_int const& j, QV_int const& k, QV_real& value) const;

  // A copy of the values in storage order (X fastest, then Y, then Z).
  RealList get_values() const { return _values; }

  // --- Statistics (1e30 is undefined) ---------------------------------------------------------

  // Mean of the defined values over every node; 1e30 (undefined) when no node is defined.
  QV_real get_mean() const;
  // The running extremes: 1e30 and -1e30, with nodes 2147483647, before any defined value.
  QV_real get_min() const { return _min_value; }
  QV_real get_min(QV_int& i, QV_int& j) const;
  QV_real get_max() const { return _max_value; }
  QV_real get_max(QV_int& i, QV_int& j) const;
  // Number of stored values (all layers) that are defined and strictly positive (negative).
  QV_int get_nb_positive() const;
  QV_int get_nb_negative() const;

  // --- Added variables ------------------------------------------------------------------------

  // Appends variable (borrowed) when it is not null, has the same lags, counts and origin
  // (isCompatibleWith without location and rotation) and does not lead back to this grid (the
  // grid itself, or a grid whose variables reach it: a reset would follow the loop forever).
  // Otherwise false, nothing changed.
  bool add_variable(GridReal* variable);

  // --- Accessors ------------------------------------------------------------------------------

  // The name goes on a line of its own in a GSLIB file: an empty name, or one holding a control
  // character (a line break, a tab, a NUL byte ...), would not read back and is refused with the
  // invariant "name is not empty and holds no control character (name = "<name>")", the name
  // unchanged (control bytes shown as \xNN).
  void set_name(std::string const& name);
  std::string get_name() const { return _name; }
  // The undefined text stands for a value among the words of a node line: an empty text, or one
  // holding a blank or a control character, would not read back and is refused with the
  // invariant "undef is one word without blanks or control characters (undef = "<undef>")", the
  // text unchanged.
  void set_undef_string(std::string const& undef);
  std::string get_undef_string() const { return _undef_string; }
  void set_undef_value(QV_real const& undef) { _undef_value = undef; }
  QV_real get_undef_value() const { return _undef_value; }
  std::string last_error() const { return _last_error; }

  // --- Files ----------------------------------------------------------------------------------

  // GFF_T2Q: the T2Q file in the axis order given; GFF_GSLIB: a GSLIB file ("+X +Y +Z");
  // GFF_CPS3: false with "Cannot export CPS3 file format yet!" and no file; any other value:
  // plain values ("+Y +X +Z"). Each node line holds the grid's value, then a blank and each added
  // variable's value, each read with get_at(i, j, k, value); a value equal to its grid's
  // undef_value is written as its undef_string.
  // tracer may be null; otherwise it gets progress(-n) (n the node count of the slowest axis),
  // then progress(1) after each step of that axis, and a false answer stops the write (false, no
  // message). The file is written through a temporary file beside filename that is renamed onto
  // it once complete (StagedFiles::write_through), so that every failure leaves filename as it
  // was (and no temporary file), except for a file written in place (a device, a file with other
  // links or another owner, a folder that takes no new file). Failures: "Cannot write grid file
  // <filename>" (file not created or not written completely), followed by ": " and the reason
  // when one is known: the system's ("No space left on device"), "not a regular file" (a FIFO or
  // a socket, never opened so as to block), "path contains a NUL byte" (nothing touched);
  // "Order string is not valid!", "Added variable <name> does not match the grid: <its error>",
  // "Cannot replace file <filename>: <system's reason>" (the rename failed), "Cannot create a
  // temporary file beside <filename>: <system's reason>".
  virtual bool write(std::string const& filename, iTracer const* tracer,
                     GridFileFormat const& format = GFF_T2Q,
                     std::string const& order = QV_DEFAULT_CELLS_ORDER) const;
  // Reads a grid file of the format get_format finds: GFF_T2Q, GFF_GSLIB, GFF_CPS3 go to their
  // readers, GFF_UNDEFINED to the plain-value reader; GFF_ERROR answers false with, for a file
  // that met a fault, "Cannot read grid file <filename>: <fault>", for an empty filename
  // "Cannot read grid file : no file name", and for one that cannot be opened, "Cannot read
  // grid file <filename>: <system's reason>" ("No such file or directory",
  // "Too many levels of symbolic links", "Permission denied" ...), and for a file opened whose
  // content is no grid format, "Cannot read grid file <filename>: the file holds nothing to read"
  // (no line but blanks and "#" comments) or "Cannot read grid file <filename>: not a grid file
  // (no T2Q, CPS-3, GSLIB or plain-values content recognised)". Every failure thus leaves its own
  // reason; a success leaves last_error as it was.
  virtual bool read(std::string const& filename);

  // The format of a file from its content: GFF_ERROR when it cannot be opened; GFF_CPS3 when a
  // line begins with "FSASCI"; else GFF_T2Q when a line begins with "T2Q_DIM"; else GFF_UNDEFINED
  // (plain values) when the first line that is neither empty nor a "#" comment begins with an
  // integer ("12.5" and "-3e2" qualify, "NA" and ".5" do not); else GFF_GSLIB when the next such
  // line is one integer and nothing else; else GFF_ERROR. A file that meets a fault on the way
  // (not a regular file, a line too long, a read error) gives GFF_ERROR.
  static GridFileFormat get_format(std::string const& filename);
  // The same, with that fault (InDataFile::fault) in fault, empty without one.
  static GridFileFormat get_format(std::string const& filename, std::string& fault);
  // "GFF_T2Q", "GFF_GSLIB", "CPS-3", and "GFF_UNDEFINED" for every other value.
  static std::string get_format_label(GridFileFormat const& format);

  // Axis orders: three tokens, fastest axis first, each a sign "+" or "-" and a letter X, Y or Z
  // in either case, the three letters distinct ("+Y +X +Z"). The text form is trimmed of
  // " \t\r\n" at both ends and split at its first blank, the rest at its first blank; each token
  // is trimmed the same way (two blanks in a row make an empty token: invalid).
  static bool is_order_valid(std::string const& order);
  // The same, with the tokens (meaningful only when the result is true).
  static bool is_order_valid(std::string const& order, std::string& axis1, std::string& axis2,
                             std::string& axis3);
  static bool is_order_valid(std::string const& axis1, std::string const& axis2,
                             std::string const& axis3);
  // The axis order of the node lines write(filename, tracer, format, order) writes: order for
  // GFF_T2Q, "+X +Y +Z" for GFF_GSLIB, "+Y +X +Z" for every other format (the plain values;
  // GFF_CPS3 writes none).
  static std::string lines_order(GridFileFormat const& format, std::string const& order);

  // The node lines of the grid and its added variables in the given order, handed to os a chunk
  // of about 1 MiB at a time, so that the lines of a grid of any size take that much memory (see
  // write for the line layout, the progress calls and the failures). A failure or a stop leaves
  // the chunks written before it in os (write discards its temporary file); a stream that fails
  // ends the lines at once, the result true and the stream's state telling the failure, as for
  // any write to a stream.
  bool write_values(std::ostream& os, iTracer const* tracer, std::string const& order) const;

  // The T2Q keyword grid file (GridRealT2Q.cpp). write_t2q: the header, then write_values, to
  // the stream write opened.
  bool write_t2q(std::ostream& file, iTracer const* tracer, std::string const& order) const;
  // Replaces the geometry (through the 2D or 3D reset: added variables follow), location,
  // rotation, undefined text (undef_value becomes 1e30) and values by the file's. The grid keeps
  // its name. variable names the variable to read in a file of several (T2Q_VARIABLE_k); empty
  // reads the first. A header failure, or a file too short for the nodes it declares, leaves the
  // grid unchanged; any other failure among the values (a word that is not a number, too few
  // values) leaves the new geometry with the values read so far and 1e30 elsewhere. Messages
  // begin with "Invalid T2Q file: " (or are "Cannot read grid file <filename>").
  bool read_t2q(std::string const& filename, std::string const& variable = std::string());

  // GSLIB and plain values (GridRealGslib.cpp): the writers put the header (GSLIB) and
  // write_values to the stream write opened; the readers fill the current nodes and must find
  // exactly nx·ny·nz values
  // (reading stops at the end of the file or at a word that is not a number; "NA" is an
  // undefined node); on failure the nodes read so far keep their new values.
  bool write_gslib(std::ostream& file, iTracer const* tracer) const;
  bool write_ascii(std::ostream& file, iTracer const* tracer) const;
  bool read_gslib(std::string const& filename);
  bool read_ascii(std::string const& filename);

  // CPS-3 (GridRealCps3.cpp): replaces the geometry (origin 0, location (xmin, ymin, zmin);
  // rotation kept) and the values. A header failure, or a file too short for the nodes it
  // declares, leaves the grid unchanged; too few values otherwise leave the new geometry with the
  // values read and 1e30 elsewhere. FSXINC is read in the order of its two lags that agrees with
  // the limits (GridRealCps3.cpp). Messages begin with "Invalid CPS3 file: " (or are "Cannot read
  // grid file <filename>").
  bool read_cps3(std::string const& filename);

  // Largest relative disagreement between a CPS-3 file's lags (FSXINC) and the node spacing its
  // limits give (FSLIMI): limits and lags are printed with few decimals, so they differ by
  // rounding, far below 0.1%; a larger disagreement means the file contradicts itself.
  static constexpr QV_real CPS3_LAG_TOLERANCE = 1e-3;

protected:
  // For a subclass that gives its node values itself, through its own get_at(i, j, k, value),
  // to the writers (write and the format writers), the one use of such a grid: the geometry and
  // the initial fields of the constructors above, and no stored value. Any other access to its
  // nodes fails on the storage invariant (node_index); a reset or a fill would size the values.
  struct Unstored {};
  GridReal(GridParams const& grid, Unstored);

  std::vector<QV_real> _values;
  QV_real _min_value;
  QV_real _max_value;
  QV_int _imin;
  QV_int _jmin;
  QV_int _imax;
  QV_int _jmax;
  std::vector<GridReal*> _variables;  // borrowed
  std::string _name;
  std::string _undef_string;
  QV_real _undef_value;
  mutable std::string _last_error;

private:
  // nx·ny·nz, or 0 when a count is 0 or less.
  std::size_t storage_size() const;
  // Storage index of node (i, j, k), which the caller has checked against the counts.
  std::size_t node_index(QV_int i, QV_int j, QV_int k) const;
  // Extremes back to 1e30 / -1e30 with nodes 2147483647.
  void reset_extremes();
  // Room for nx·ny·nz values in this grid and in its added variables (through theirs), made
  // before a reset to those counts changes anything: a failed allocation throws with every grid
  // as it was. Counts below 1 are left to the geometry's own refusal.
  void make_room(QV_int nx, QV_int ny, QV_int nz);
  // After a 2D or 3D reset of the geometry: extremes afresh, every node value, then every added
  // variable takes this geometry (location and rotation included) and the value.
  void start_afresh(QV_real value);
  // Widens the extremes with a defined value set at node (i, j).
  void widen_extremes(QV_real value, QV_int i, QV_int j);
  // Whether this grid is candidate or is reached through candidate's variables.
  bool is_reached_from(GridReal const* candidate) const;
  // The text of one node value of this grid for the node lines.
  void append_value_text(std::string& buffer, QV_real value) const;
  // Whether filename was opened for reading; false with "Cannot read grid file <filename>",
  // followed by the file's fault when it has one (": not a regular file").
  bool check_opened(InDataFile const& file, std::string const& filename) const;
  // The end of a read from file: read, unless the file met a fault (InDataFile::settle; a read
  // that succeeded first fails with "Cannot read grid file <filename>: <fault>").
  bool settle_read(InDataFile const& file, bool read, std::string const& filename) const;
  // The readers' bodies, once the file is open (GridRealT2Q.cpp, GridRealCps3.cpp,
  // GridRealGslib.cpp).
  bool read_t2q_content(InDataFile& file, std::string const& variable);
  bool read_cps3_content(InDataFile& file);
  bool read_gslib_content(InDataFile& file);
  bool read_ascii_content(InDataFile& file);
  // After file was opened for filename: false with "Cannot write grid file <filename>", followed
  // by ": " and the file's failure when it has one (OutFile::cause), when the stream failed.
  bool check_created(OutFile const& file, std::string const& filename) const;
  // After a write: closes file, then as check_created.
  bool check_written(OutFile& file, std::string const& filename) const;
};
