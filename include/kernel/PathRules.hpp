#pragma once
// PathRules: the one place where a path is judged before a file is read or written, for inputs
// and outputs alike, and the one way a file is opened for reading.
//
// Owns nothing; every operation is static, changes nothing on disk and never opens a FIFO in a way
// that blocks. The rules, in the order they are applied:
//   1. The text of the path. A NUL byte would hand the system a shorter path, another file:
//      "path contains a NUL byte". A path longer than the system takes (PATH_BYTES, 4095 bytes,
//      counted as written, a relative path included) or holding a name longer than NAME_BYTES
//      (255 bytes between two "/"): "File name too long: <n> bytes (at most 4095)", "File name
//      too long: a name of <n> bytes (at most 255)". An output's temporary file (StagedFiles:
//      the target's name, cut to fit 255 bytes, followed by TEMPORARY_TAIL_BYTES, ".", eight
//      letters or digits and ".tmp") lies beside the output: its path must fit too, "File name
//      too long: <n> bytes with the temporary name (at most 4095)".
//   2. The kind of file, links followed. An input must be a regular file: a FIFO (opening it
//      blocks), a device (/dev/zero never ends), a folder or a socket is "not a regular file". An
//      output written in place may be a device (/dev/null) but not a FIFO or a socket ("not a
//      regular file"); a batch output is judged as opening it for appending would judge it
//      (output_refusal).
// A missing file is no refusal of these rules: its opening fails with the system's reason.
//
// Readers open through open_input: the rules above, then the file opened without blocking
// (O_NONBLOCK), its kind checked again on the open descriptor (fstat), and only then the
// descriptor put back to blocking reads. A FIFO put in place between the check and the opening
// is thus refused, never waited on.
//
// Nothing throws; refusals are texts (empty when the path passes).

#include <climits>
#include <cstddef>
#include <string>

#include <sys/types.h>

class PathRules {
public:
  // Longest path the system takes (bytes, the terminating NUL excluded).
  static constexpr std::size_t PATH_BYTES = PATH_MAX - 1;
  // Longest name between two "/" (bytes).
  static constexpr std::size_t NAME_BYTES = NAME_MAX;
  // Bytes StagedFiles adds to an output's name for its temporary file: ".", 8 letters or
  // digits, ".tmp".
  static constexpr std::size_t TEMPORARY_TAIL_BYTES = 13;
  // Symbolic links followed at most on one path (the system's own limit).
  static constexpr int MAX_LINKS = 40;

  static constexpr char NO_NAME[] = "no file name";
  static constexpr char NUL_BYTE[] = "path contains a NUL byte";
  static constexpr char NOT_REGULAR[] = "not a regular file";

  // Rule 1 for path: the NUL byte, then each name, then the whole length. With temporary, the
  // whole length is that of the temporary file beside path (see above). Empty when it passes.
  static std::string text_refusal(std::string const& path, bool temporary = false);

  // Why path cannot be read as a file: rule 1, then a path that exists (links followed) and is
  // no regular file. Empty for a regular file and for a path the system tells nothing of
  // (missing, a folder on the way that cannot be searched): its opening then fails on its own.
  static std::string input_refusal(std::string const& path);

  // Why a stream cannot be opened on path for writing in place (OutFile, the statistics files):
  // an empty path ("no file name"), rule 1, then a FIFO or a socket, links followed. A device
  // passes; a missing path passes.
  static std::string stream_refusal(std::string const& path);

  // Why path may not be an output of a batch, or empty when it may: what opening the file for
  // appending accepts, without creating or changing anything and without ever opening a FIFO.
  // Reasons, in this order: "no file name" (empty path), "path contains a NUL byte", "it is a
  // folder", "it names no file" (a path ending with "/"), "not a regular file" (a FIFO or a
  // socket, links followed), "the file cannot be opened for writing" (an existing file or device
  // that does not open for appending), and for a missing file, which its folder must take:
  // "folder <folder> does not exist", "<folder> is not a folder", "folder <folder> is not
  // writable" (<folder> the folder part of the path as written, "." for a bare name; of the file a
  // link names for a link to a missing file), or the system's reason for a path it cannot follow
  // ("Too many levels of symbolic links", "File name too long"); last, rule 1 for the file a
  // link at path names, its temporary file counted ("File name too long: <n> bytes with the
  // temporary name (at most 4095)").
  static std::string output_refusal(std::string const& path);

  // The folder part of path as written, "." for a bare name ("/" for a file at the root).
  static std::string folder_of(std::string const& path);
  // Whether this process may make a file in folder (write and search permissions).
  static bool folder_takes_files(std::string const& folder);
  // Whether a file of mode is a FIFO or a socket: opening one blocks or fails, and writing to it
  // feeds another program rather than a file.
  static bool is_stream(mode_t mode);

  // Opens path for reading (see above): the descriptor (close-on-exec, blocking reads), or -1
  // with refusal set to the rules' reason (rule 1, "not a regular file") or, when the rules
  // passed, error set to the system's errno of the failed opening (ENOENT for a missing file).
  static int open_input(std::string const& path, std::string& refusal, int& error);
};
