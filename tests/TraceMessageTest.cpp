/*
 * Checks the helpers that put a level prefix before a text and hand it to a tracer. The two
 * filtering tests install record_message as the trace function of a local Tracer, so delivered
 * texts land in g_messages and the assertions read them back. That vector outlives each test, so
 * it must be cleared before the first traced call. CountedPart reveals whether a text was composed
 * at all, which the delivered messages alone cannot show.
 */
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "TraceMessage.hpp"
#include "Tracer.hpp"

namespace {
std::vector<std::pair<std::string, TraceLevel>> g_messages;

void record_message(char const* text, TraceLevel level) { g_messages.emplace_back(text, level); }

// A message part that counts how often it is written.
struct CountedPart {
  // A pointer, because the part reaches operator<< as const and the count must still change; the
  // int must outlive the call.
  int* writes;
};
std::ostream& operator<<(std::ostream& os, CountedPart const& part)
{
  ++*part.writes;
  return os << "x";
}
}  // namespace

TEST(TraceMessage, PrefixesAreSixteenCharacters)
{
  struct Case {
    TraceLevel level;
    const char* prefix;
  };
  const Case cases[] = {
      {TL_FATAL, "### FATAL ### : "}, {TL_ERROR, "##  ERROR  ## : "},
      {TL_WARNING, "#  WARNING  # : "}, {TL_INFO, "    Info      : "},
      {TL_DEBUG, "    Debug     : "}, {TL_ALL, "              : "},
      {TL_NONE, "              : "},
  };
  for (const Case& c : cases) {
    EXPECT_STREQ(trace_prefix(c.level), c.prefix) << c.level;
    EXPECT_EQ(std::string(trace_prefix(c.level)).size(), 16u) << c.level;
  }
  EXPECT_STREQ(TRACE_PREFIX_CONTINUATION, "              : ");
}

TEST(TraceMessage, MessageComposedOnlyWhenTheLevelAdmitsIt)
{
  Tracer tracer;
  tracer.setTraceFunction(record_message);
  tracer.setTraceLevel(TL_WARNING);
  g_messages.clear();
  trace_message(&tracer, TL_ERROR, "bad value");
  trace_message(&tracer, TL_WARNING, "odd value");
  trace_message(&tracer, TL_INFO, "not shown");
  trace_message(&tracer, TL_DEBUG, "not shown");
  trace_continuation(&tracer, "reason");  // whatever the level
  trace_message(nullptr, TL_FATAL, "no tracer");
  trace_continuation(nullptr, "no tracer");
  // Three of the seven calls arrive: ERROR and WARNING pass the WARNING level and the continuation
  // passes unfiltered, while INFO, DEBUG and both calls with a null tracer leave nothing.
  ASSERT_EQ(g_messages.size(), 3u);
  EXPECT_EQ(g_messages[0].first, "##  ERROR  ## : bad value\n");
  EXPECT_EQ(g_messages[0].second, TL_ERROR);
  EXPECT_EQ(g_messages[1].first, "#  WARNING  # : odd value\n");
  EXPECT_EQ(g_messages[1].second, TL_WARNING);
  EXPECT_EQ(g_messages[2].first, "              : reason\n");
  EXPECT_EQ(g_messages[2].second, TL_ALL);
}

TEST(TraceMessage, PartsComposedOnlyWhenTheLevelAdmitsThem)
{
  Tracer tracer;
  tracer.setTraceFunction(record_message);
  tracer.setTraceLevel(TL_ERROR);
  g_messages.clear();
  int writes = 0;
  // Numbers are streamed with default formatting, so 2 and 0.5 give "pillar (2, 0.5): x", and the
  // line end is added by trace_parts.
  trace_parts(&tracer, TL_ERROR, "pillar (", 2, ", ", 0.5, "): ", CountedPart{&writes});
  EXPECT_EQ(writes, 1);
  trace_parts(&tracer, TL_WARNING, "not composed ", CountedPart{&writes});
  trace_parts(nullptr, TL_FATAL, "no tracer ", CountedPart{&writes});
  EXPECT_EQ(writes, 1);  // neither text was composed
  EXPECT_FALSE(trace_admits(&tracer, TL_WARNING));
  EXPECT_TRUE(trace_admits(&tracer, TL_FATAL));
  EXPECT_FALSE(trace_admits(nullptr, TL_FATAL));
  ASSERT_EQ(g_messages.size(), 1u);
  EXPECT_EQ(g_messages[0].first, "##  ERROR  ## : pillar (2, 0.5): x\n");
  EXPECT_EQ(g_messages[0].second, TL_ERROR);
}
