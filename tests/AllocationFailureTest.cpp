// A replacement of the channel in which an allocation fails: every form answers false with "Not
// enough memory" and its cause, and leaves the simulation as a refusal leaves it (the old channel
// with its points, every pillar with its flags), so that the read-outs answer, the next launch
// runs and the simulation is deleted cleanly; no exception leaves the interface. Regression: a
// failed copy of the current channel freed it and kept the freed pointer (a heap-use-after-free at
// the next read-out, a double free at the deletion), and the operation's name, built before its
// guard, threw std::bad_alloc out of the interface.
//
// This program replaces the global operator new, so that an allocation chosen by a script fails
// (AllocationScript); it runs on its own, apart from the other test programs. Best read in the
// sanitizer build, where a freed channel read or deleted again is reported.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "Centerline.hpp"
#include "Channel.hpp"
#include "ChannelPoint.hpp"
#include "DepositionSet.hpp"
#include "Fixtures.hpp"
#include "Point2D.hpp"
#include "QvConstants.hpp"

namespace {

// The allocation that fails, as steps of the program's allocations while armed: step k counts the
// allocations of size[k] bytes (0: any) until count[k] of them were made; the allocation that
// completes the last step throws std::bad_alloc. Plain statics: the hook allocates nothing.
struct AllocationScript {
  static constexpr int max_steps = 4;
  std::size_t size[max_steps] = {};
  long count[max_steps] = {};
  int steps = 0;
  int step = 0;
  long seen = 0;
  bool armed = false;
  bool fired = false;
  long counted = 0;  // allocations of size[0] while armed (steps 0: only counted)
};
AllocationScript g_script;

void* allocate(std::size_t n)
{
  AllocationScript& s = g_script;
  if (s.armed) {
    if (s.steps == 0) {
      if (s.size[0] == 0 || s.size[0] == n) ++s.counted;
    } else if (s.step < s.steps && (s.size[s.step] == 0 || s.size[s.step] == n) &&
               ++s.seen == s.count[s.step]) {
      s.seen = 0;
      if (++s.step == s.steps) {
        s.armed = false;
        s.fired = true;
        throw std::bad_alloc();
      }
    }
  }
  if (void* p = std::malloc(n == 0 ? 1 : n)) return p;
  throw std::bad_alloc();
}

void* allocate_nothrow(std::size_t n) noexcept
{
  try {
    return allocate(n);
  } catch (...) {
    return nullptr;
  }
}

}  // namespace

void* operator new(std::size_t n) { return allocate(n); }
void* operator new[](std::size_t n) { return allocate(n); }
void* operator new(std::size_t n, std::nothrow_t const&) noexcept { return allocate_nothrow(n); }
void* operator new[](std::size_t n, std::nothrow_t const&) noexcept { return allocate_nothrow(n); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

namespace {

// What a refusal leaves as it was: the channel (the same object, its points) and its sinuosity,
// the age, every pillar's pile and visited flag.
struct Kept {
  explicit Kept(OpenSimulator const& s)
      : channel(s._network->channel()), points(points_of(s)), sinuosity(s.getSinuosity()),
        age(s.getAge()), piles(pillar_piles(*s._domain)), flags(flags_of(s))
  {
  }
  static std::vector<double> points_of(OpenSimulator const& s)
  {
    std::vector<double> v;
    for (ChannelPoint const* p = s._network->channel()->first_point(); p != nullptr; p = p->next())
      v.insert(v.end(), {p->getX(), p->getY(), p->getZ()});
    return v;
  }
  static std::string flags_of(OpenSimulator const& s)
  {
    std::string up;
    Domain const& d = *s._domain;
    for (int j = 0; j < d.getNbNodeY(); ++j)
      for (int i = 0; i < d.getNbNodeX(); ++i) up += d.getObject(i, j).visited() ? '1' : '0';
    return up;
  }
  // The differences from s, one word each ("" when none).
  std::string differences(OpenSimulator const& s) const
  {
    if (s._network->channel() != channel) return "the channel";
    std::string found;
    if (points_of(s) != points) found += "its points ";
    if (s.getSinuosity() != sinuosity) found += "its sinuosity ";
    if (s.getAge() != age) found += "the age ";
    if (pillar_piles(*s._domain) != piles) found += "the pillars ";
    if (flags_of(s) != flags) found += "the flags ";
    return found;
  }

  Channel const* channel;
  std::vector<double> points;
  double sinuosity;
  QV_age age;
  std::string piles;
  std::string flags;
};

}  // namespace

TEST(AllocationFailure, AReplacementThatRunsShortOfMemoryKeepsTheChannel)
{
  ScratchDir dir;
  // 40 points across the grid, every pair 40 m either side of y = 150 m: the call takes them.
  Centerline across;
  for (int k = 0; k < 40; ++k)
    across.add(-30.0 + 450.0 * k / 39, 150.0 + 40.0 * (k % 4 < 2 ? 1 : -1), 0.0, {});
  const std::string across_file = dir.path("across.txt");
  ASSERT_TRUE(across.write(across_file));
  // Five points 100 km upstream: refused before anything changes.
  Centerline far;
  for (int k = 0; k < 5; ++k) far.add(-100000.0 + 100 * k, 150.0 + 10 * k, 0.0, {});
  using Call = bool (*)(iSimulator&, Centerline const&, std::string const&);
  const Call in_memory = [](iSimulator& s, Centerline const& c, std::string const&) {
    return s.replaceCenterline(c, false, false);
  };
  const Call from_file = [](iSimulator& s, Centerline const&, std::string const& file) {
    return s.replaceCenterlineFromFile(file, false, false);
  };
  const Call through_a_point = [](iSimulator& s, Centerline const&, std::string const&) {
    return s.replaceCenterlineFromPoint(Point2D(200, 150), false);
  };
  const std::size_t channel = sizeof(Channel);
  const std::size_t point = sizeof(ChannelPoint);
  const std::size_t pillar = sizeof(DepositionSet);
  struct Row {
    const char* name;
    Call call;
    const char* operation;
    Centerline const* course;
    // The failing allocation's steps (size, count); a count of −1: the last allocation of that
    // size the call makes.
    std::vector<std::pair<std::size_t, long>> steps;
  };
  // A load from points makes three channels: the trial of the course, the new channel and the
  // copy of the current one, which the install abandons. A load through a point makes two: the
  // new channel, the copy. The install's journal copies each pillar it changes (a DepositionSet)
  // before its first change: the abandonment changes the first ones.
  const std::vector<Row> rows = {
      {"the first allocation (the action line)", in_memory, "replaceCenterline", &across,
       {{0, 1}}},
      {"the first allocation, from a file", from_file, "replaceCenterlineFromFile", &across,
       {{0, 1}}},
      {"the first allocation, through a point", through_a_point, "replaceCenterlineFromPoint",
       &across, {{0, 1}}},
      {"the copy of the current channel", in_memory, "replaceCenterline", &across,
       {{channel, 3}}},
      {"the copy of the current channel, from a file", from_file, "replaceCenterlineFromFile",
       &across, {{channel, 3}}},
      {"the copy of the current channel, through a point", through_a_point,
       "replaceCenterlineFromPoint", &across, {{channel, 2}}},
      {"a point of the copy", in_memory, "replaceCenterline", &across, {{channel, 3}, {point, 10}}},
      {"the abandonment", in_memory, "replaceCenterline", &across, {{channel, 3}, {pillar, 1}}},
      {"the new channel's set-up", in_memory, "replaceCenterline", &across,
       {{channel, 3}, {pillar, 1}, {point, 1}}},
      {"the last pillar the install keeps", in_memory, "replaceCenterline", &across,
       {{pillar, -1}}},
      {"the last pillar the install keeps, through a point", through_a_point,
       "replaceCenterlineFromPoint", &across, {{pillar, -1}}},
      // A refusal's own message: its last allocation.
      {"the message of a refusal", in_memory, "replaceCenterline", &far, {{0, -1}}},
  };
  for (Row const& row : rows) {
    SCOPED_TRACE(row.name);
    AllocationScript script;
    for (auto const& [size, count] : row.steps) {
      script.size[script.steps] = size;
      script.count[script.steps++] = count;
    }
    if (script.count[0] < 0) {
      // The allocations of that size, counted in a call that fails none.
      auto dry = river_after_ten_years();
      g_script = AllocationScript{};
      g_script.size[0] = script.size[0];
      g_script.armed = true;
      row.call(*dry, *row.course, across_file);
      g_script.armed = false;
      ASSERT_GT(g_script.counted, 0);
      script.count[0] = g_script.counted;
    }
    auto s = river_after_ten_years();
    const Kept before(*s);
    g_script = script;
    g_script.armed = true;
    const bool replaced = row.call(*s, *row.course, across_file);
    g_script.armed = false;
    ASSERT_TRUE(g_script.fired);
    EXPECT_FALSE(replaced);
    EXPECT_EQ(before.differences(*s), "");
    const std::string message = s->getLastMessage();
    if (row.course == &far) {
      // The refusal's text or the shortage, whichever the message could be made of.
      EXPECT_EQ(message.rfind(std::string("Simulator::") + row.operation + " : ", 0), 0u)
          << message;
    } else {
      EXPECT_EQ(message.rfind(std::string("Simulator::") + row.operation +
                                  " : Not enough memory",
                              0),
                0u)
          << message;
      EXPECT_NE(message.find("(std::bad_alloc)"), std::string::npos) << message;
    }
    // The simulation goes on: it answers, runs, is copied and deleted.
    EXPECT_GT(s->getSinuosity(), 1);
    EXPECT_EQ(s->launch(2), STE_NO_ERROR) << s->getLastMessage();
    SimulatorPtr copy(iSimulator::duplicateSimulator(s.get()));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->launch(1), STE_NO_ERROR) << copy->getLastMessage();
  }
}
