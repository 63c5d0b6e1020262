/*
 * Builds the message of a failed check and throws it as a std::string, which a handler for
 * std::exception does not catch.
 */
#include "Invariant.hpp"

std::string invariant_text(const std::string& expression, const std::string& file, int line)
{
  return expression + " failed at [" + file + ", line: " + std::to_string(line) + "]";
}

void invariant_failure(const char* expression, const char* file, int line)
{
  throw invariant_text(expression, file, line);
}

void invariant_failure(const char* expression, const char* file, int line,
                       const std::string& cause)
{
  std::string text = invariant_text(expression, file, line);
  // An empty cause leaves no dangling colon.
  if (!cause.empty()) text += ": " + cause;
  throw text;
}
