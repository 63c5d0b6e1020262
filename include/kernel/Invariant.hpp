#pragma once
// The one way the kernel reports a broken invariant: it throws the text
//   "<expression> failed at [<file>, line: <n>]"
// as a std::string. The simulator's operations catch it and turn it into a status and a last
// message; nothing else is thrown by the kernel.
//
// <file> is the source path relative to the project root, for example "src/kernel/Facies.cpp",
// written out by the caller, never taken from __FILE__: that holds whatever path the compiler was
// given (absolute for a host that includes a kernel header or builds without the project's prefix
// map, relative to the build folder where a compiler cache rewrites the command line), so the
// text would change with the host. Where a message with a fixed file and line is part of the
// contract, QV_ASSERT_AT names them explicitly so that edits of the source do not change the
// text.

#include <string>

// The text thrown for a failed expression at file:line.
std::string invariant_text(const std::string& expression, const std::string& file, int line);

// Throws invariant_text(expression, file, line).
[[noreturn]] void invariant_failure(const char* expression, const char* file, int line);
// Throws invariant_text(expression, file, line), followed by ": " and cause when cause is not
// empty: what broke the invariant, in the user's terms, after the text the check gives.
[[noreturn]] void invariant_failure(const char* expression, const char* file, int line,
                                    const std::string& cause);

// Checks cond; on failure throws with the expression as written, the given project-relative file
// and the line.
#define QV_ASSERT_IN(cond, file) \
  do { if (!(cond)) invariant_failure(#cond, (file), __LINE__); } while (0)

// Checks cond; on failure throws with the given expression text, file and line.
#define QV_ASSERT_AT(cond, text, file, line) \
  do { if (!(cond)) invariant_failure((text), (file), (line)); } while (0)
