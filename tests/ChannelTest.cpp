// The channel: construction, copies and adoption, the operations on the point list (runs
// deleted, split, joined, trimmed), wells, the small queries, the query interface, and the wells
// of deleted points.
#include <gtest/gtest.h>

#include <algorithm>
#include <list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Channel.hpp"
#include "Fixtures.hpp"
#include "Grid2D.hpp"
#include "MeanderCalculator.hpp"
#include "Parameters.hpp"
#include "Tracer.hpp"
#include "Well.hpp"

namespace {

struct ChannelRig {
  Parameters params{nullptr};
  Tracer tracing;
  MeanderCalculator calc{&params, &tracing};

  // Points (10·k, 0, z[k]) in order.
  std::unique_ptr<OpenChannel> channel(std::vector<double> const& z) const
  {
    std::vector<Point3D> v;
    for (std::size_t k = 0; k < z.size(); ++k) v.emplace_back(10.0 * static_cast<double>(k), 0, z[k]);
    return std::make_unique<OpenChannel>(&calc, v);
  }
  // A chain of new points (x, 5, 0) in order, owned by the caller until a channel takes it; the
  // first point returned.
  ChannelPoint* chain(std::vector<double> const& x) const
  {
    const std::vector<double> vols = params.getSedVolumes();
    ChannelPoint* first = nullptr;
    ChannelPoint* last = nullptr;
    for (double xk : x) {
      last = new ChannelPoint(&calc, vols, 0, Point3D(xk, 5, 0), last, nullptr);
      if (first == nullptr) first = last;
    }
    return first;
  }
  // n points (10·k, 0, k).
  std::unique_ptr<OpenChannel> channel(int n) const
  {
    std::vector<double> z;
    for (int k = 0; k < n; ++k) z.push_back(k);
    return channel(z);
  }
};

// The abscissas of the points from the first one, after checking that the list is whole: every
// point's previous point is the one before it, the last one is _last, the count is the number
// of points.
std::vector<double> xs(Channel const& c)
{
  std::vector<double> x;
  ChannelPoint const* before = nullptr;
  for (ChannelPoint const* p = c.first_point(); p != nullptr; p = p->next()) {
    EXPECT_EQ(p->prev(), before) << "at x = " << p->get_abscissa();
    x.push_back(p->get_abscissa());
    before = p;
  }
  EXPECT_EQ(c.last_point(), before);
  EXPECT_EQ(c.number_of_points(), static_cast<int>(x.size()));
  return x;
}

std::vector<double> range(int from, int to)  // 10·from .. 10·to
{
  std::vector<double> x;
  for (int k = from; k <= to; ++k) x.push_back(10.0 * k);
  return x;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Construction

TEST(Channel, BuiltFromCoordinates)
{
  ChannelRig r;
  const auto c = r.channel({1.5, 2.5});
  EXPECT_EQ(xs(*c), range(0, 1));
  EXPECT_EQ(c->first_point()->get_elevation(), 1.5);
  EXPECT_EQ(c->last_point()->get_elevation(), 2.5);
  for (ChannelPoint const* p = c->first_point(); p != nullptr; p = p->next()) {
    EXPECT_EQ(p->flow().hmean(), 0);  // no depth anywhere: all-zero flows
    EXPECT_EQ(p->flow().u0(), 0);
    EXPECT_EQ(p->calculator(), &r.calc);
  }
  // Defaults: no width, caches stale, empty box and range.
  EXPECT_EQ(c->width(), 0);
  EXPECT_EQ(c->_mean_u1, 1e30);
  EXPECT_EQ(c->_seg_length, 1e30);
  EXPECT_EQ(c->_seg_count, 2147483647);
  EXPECT_EQ(c->bbox_min(), Point2D(1e30, 1e30));
  EXPECT_EQ(c->bbox_max(), Point2D(-1e30, -1e30));
  EXPECT_EQ(c->min_elevation(), 1e30);
  EXPECT_EQ(c->max_elevation(), -1e30);
  EXPECT_EQ(c->birth(), 0u);
  EXPECT_EQ(c->get_nb_well(), 0);
  EXPECT_EQ(c->tracer(), &r.tracing);
  EXPECT_EQ(c->calculator(), &r.calc);

  EXPECT_TRUE(ThrowsInvariant([&] { Channel one(&r.calc, std::vector<Point3D>{Point3D(0, 0, 0)}); },
                              "v.size() > 1", channel_source));
  EXPECT_TRUE(ThrowsInvariant([&] { Channel none(&r.calc, std::vector<Point3D>{}); },
                              "v.size() > 1", channel_source));
  EXPECT_TRUE(ThrowsInvariant([&] { Channel no_calc(nullptr); }, "mc != NULL", channel_source));
}

TEST(Channel, CopiesOfAModel)
{
  ChannelRig r;
  ChannelRig other;
  const auto model = r.channel(4);
  model->_hw = 15;
  model->_wavelength = 400;
  model->_cf = 0.01;
  model->_u = 1.1;
  model->_hmean = 2.1;
  model->_slope = 0.001;
  model->_discharge = 70;
  model->_hmean0 = 2;
  model->_u0 = 1;
  model->birth(12);
  model->_mean_u1 = 0.2;
  model->_seg_length = 900;
  model->_seg_count = 3;
  model->_quartic = {1, 2, 3, 4, 5};
  model->_zmin = -4;
  model->_zmax = 4;
  Well w(&r.params, nullptr, nullptr);
  model->add_well(&w);
  auto same_scalars = [&](OpenChannel const& c, std::string const& name) {
    EXPECT_EQ(c.width(), 30) << name;
    EXPECT_EQ(c.wavelength(), 400) << name;
    EXPECT_EQ(c.friction(), 0.01) << name;
    EXPECT_EQ(c.mean_flow_velocity(), 1.1) << name;
    EXPECT_EQ(c.mean_depth(), 2.1) << name;
    EXPECT_EQ(c.slope(), 0.001) << name;
    EXPECT_EQ(c.flow(), 70) << name;
    EXPECT_EQ(c.hmean0(), 2) << name;
    EXPECT_EQ(c.u0(), 1) << name;
    EXPECT_EQ(c.birth(), 12u) << name;
    EXPECT_EQ(c._mean_u1, 0.2) << name;
    EXPECT_EQ(c._seg_length, 900) << name;
    EXPECT_EQ(c._seg_count, 3) << name;
    EXPECT_EQ(c.quartic(), (std::array<double, 5>{1, 2, 3, 4, 5})) << name;
    EXPECT_EQ(c.wells(), std::vector<Well*>{&w}) << name;
    // Box and range start afresh.
    EXPECT_EQ(c.min_elevation(), 1e30) << name;
    EXPECT_EQ(c.bbox_max(), Point2D(-1e30, -1e30)) << name;
    EXPECT_EQ(c.calculator(), &other.calc) << name;
  };

  const OpenChannel copy(&other.calc, *model, true);
  same_scalars(copy, "copy");
  EXPECT_EQ(xs(copy), range(0, 3));
  for (int k = 0; k < 4; ++k) {
    EXPECT_NE(point_at(copy, k), point_at(*model, k));  // points of its own
    EXPECT_EQ(point_at(copy, k)->get_elevation(), k);
    EXPECT_EQ(point_at(copy, k)->calculator(), &other.calc);
  }

  // Without points: none, and a count to match (the caller installs a list and its count).
  const OpenChannel bare(&other.calc, *model, false);
  same_scalars(bare, "bare");
  EXPECT_EQ(xs(bare), std::vector<double>{});

  // From coordinates: the model's scalars, new points.
  const OpenChannel redrawn(&other.calc, *model,
                            std::vector<Point3D>{Point3D(0, 5, 1), Point3D(10, 5, 2)});
  same_scalars(redrawn, "redrawn");
  EXPECT_EQ(xs(redrawn), range(0, 1));
  EXPECT_TRUE(ThrowsInvariant(
      [&] { OpenChannel c(&other.calc, *model, std::vector<Point3D>{Point3D(0, 0, 0)}); },
      "v.size() > 1", channel_source));

  // Adopting a chain of points made elsewhere (as a new course is).
  ChannelPoint* head = r.chain({100, 110, 120});
  const OpenChannel adopted(&other.calc, *model, head);
  same_scalars(adopted, "adopted");
  EXPECT_EQ(adopted.first_point(), head);
  EXPECT_EQ(xs(adopted), range(10, 12));
  EXPECT_TRUE(ThrowsInvariant(
      [&] { OpenChannel c(&other.calc, *model, static_cast<ChannelPoint*>(nullptr)); },
      "cp != NULL", channel_source));
}

// ---------------------------------------------------------------------------------------------
// Point list

TEST(Channel, InitPath)
{
  ChannelRig r;
  auto c = r.channel(3);
  ChannelPoint* head = r.chain({100, 110});
  EXPECT_TRUE(
      ThrowsInvariant([&] { c->init_path(head, false); }, "_first == NULL", channel_source));
  EXPECT_EQ(xs(*c), range(0, 2));
  c->delete_path();
  EXPECT_EQ(xs(*c), std::vector<double>{});
  c->init_path(nullptr, true);  // nothing to take: still empty
  EXPECT_EQ(xs(*c), std::vector<double>{});
  c->init_path(head, false);
  EXPECT_EQ(xs(*c), range(10, 11));
  // A copy of another channel's run from its second point.
  const auto model = r.channel(4);
  OpenChannel copy(&r.calc);
  copy.init_path(point_at(*model, 1), true);
  EXPECT_EQ(xs(copy), range(1, 3));
  EXPECT_EQ(xs(*model), range(0, 3));
}

TEST(Channel, Index)
{
  ChannelRig r;
  const auto c = r.channel(5);
  const auto other = r.channel(3);
  EXPECT_EQ(c->index(c->first_point()), 1);
  EXPECT_EQ(c->index(c->last_point()), 5);
  EXPECT_EQ(c->index(point_at(*c, 2)), 3);
  EXPECT_EQ(c->index(other->first_point()), 0);  // a point of another channel
  EXPECT_EQ(c->index(nullptr), 0);
  EXPECT_EQ(c->index(point_at(*c, 1), point_at(*c, 1)), 1);
  EXPECT_EQ(c->index(point_at(*c, 1), point_at(*c, 3)), 3);
  EXPECT_EQ(c->index(point_at(*c, 3), point_at(*c, 1)), 0);  // upstream of a
  EXPECT_EQ(c->index(nullptr, point_at(*c, 1)), 0);
  EXPECT_EQ(c->index(point_at(*c, 1), nullptr), 0);
}

TEST(Channel, Divide)
{
  ChannelRig r;
  auto c = r.channel(10);
  // At the first point: this channel, whole.
  EXPECT_EQ(c->divide(c->first_point()), c.get());
  EXPECT_EQ(xs(*c), range(0, 9));
  // At the third of ten: 2 here, 8 in the new channel, which carries this one's scalars.
  c->_hw = 12;
  ChannelPoint* third = point_at(*c, 2);
  std::unique_ptr<Channel> tail(c->divide(third));
  EXPECT_EQ(xs(*c), range(0, 1));
  EXPECT_EQ(xs(*tail), range(2, 9));
  EXPECT_EQ(tail->first_point(), third);
  EXPECT_EQ(tail->width(), 24);
  // At a point it does not hold.
  EXPECT_TRUE(ThrowsInvariant([&] { c->divide(third); }, "idx != 0", channel_source));
  EXPECT_EQ(xs(*c), range(0, 1));
}

TEST(Channel, DeleteBetween)
{
  struct Case {
    const char* name;
    int a, b;  // ranks (0-based) of the run in a channel of 6 points
    std::vector<double> kept;
  };
  const Case cases[] = {
      {"whole channel", 0, 5, {}},
      {"from the first point", 0, 2, range(3, 5)},
      {"to the last point", 3, 5, range(0, 2)},
      {"inside", 2, 3, {0, 10, 40, 50}},
      {"one point", 4, 4, {0, 10, 20, 30, 50}},
  };
  ChannelRig r;
  for (Case const& c : cases) {
    auto ch = r.channel(6);
    ch->delete_between(point_at(*ch, c.a), point_at(*ch, c.b));
    EXPECT_EQ(xs(*ch), c.kept) << c.name;
  }
  // delete_from: to the last point.
  auto ch = r.channel(6);
  ch->delete_from(point_at(*ch, 4));
  EXPECT_EQ(xs(*ch), range(0, 3));

  // Foreign runs are refused before anything is deleted.
  auto other = r.channel(4);
  struct Refusal {
    const char* name;
    ChannelPoint* a;
    ChannelPoint* b;
    const char* expression;
  };
  const Refusal refusals[] = {
      {"b upstream of a", point_at(*ch, 2), point_at(*ch, 1), "index(a, b) != 0"},
      {"b in another channel", point_at(*ch, 1), point_at(*other, 2), "index(a, b) != 0"},
      {"no b", point_at(*ch, 1), nullptr, "index(a, b) != 0"},
      {"no a", nullptr, point_at(*ch, 1), "index(a, b) != 0"},
      {"a run of another channel", point_at(*other, 1), point_at(*other, 2), "index(a) != 0"},
  };
  for (Refusal const& c : refusals) {
    EXPECT_TRUE(
        ThrowsInvariant([&] { ch->delete_between(c.a, c.b); }, c.expression, channel_source))
        << c.name;
    EXPECT_EQ(xs(*ch), range(0, 3)) << c.name;
    EXPECT_EQ(xs(*other), range(0, 3)) << c.name;
  }
}

TEST(Channel, SetNewPath)
{
  ChannelRig r;
  auto c = r.channel(5);
  const auto model = r.channel(3);
  c->set_new_path(point_at(*model, 1));
  EXPECT_EQ(xs(*c), range(1, 2));
  EXPECT_NE(c->first_point(), point_at(*model, 1));
  // Its own points would be read after their deletion.
  EXPECT_TRUE(ThrowsInvariant([&] { c->set_new_path(c->last_point()); }, "index(cp) == 0",
                              channel_source));
  EXPECT_EQ(xs(*c), range(1, 2));
  c->set_new_path(nullptr);
  EXPECT_EQ(xs(*c), std::vector<double>{});
}

TEST(Channel, AppendAndPrepend)
{
  ChannelRig r;
  // Channels.
  auto c = r.channel(2);
  auto more = r.channel({5, 6});
  for (ChannelPoint* p = more->first_point(); p != nullptr; p = p->next())
    p->set_abscissa(p->get_abscissa() + 20);  // 20, 30
  c->append(more.get());
  EXPECT_EQ(xs(*c), range(0, 3));
  EXPECT_EQ(xs(*more), std::vector<double>{});  // no point and a count of 0
  auto before = r.channel(2);
  for (ChannelPoint* p = before->first_point(); p != nullptr; p = p->next())
    p->set_abscissa(p->get_abscissa() - 20);  // −20, −10
  c->prepend(before.get());
  EXPECT_EQ(xs(*c), range(-2, 3));
  EXPECT_EQ(xs(*before), std::vector<double>{});
  // Nothing for no channel, an empty one, or the channel itself.
  c->append(static_cast<Channel*>(nullptr));
  c->append(more.get());
  c->append(c.get());
  c->prepend(static_cast<Channel*>(nullptr));
  c->prepend(c.get());
  EXPECT_EQ(xs(*c), range(-2, 3));

  // Chains.
  c->append(r.chain({40, 50}));
  EXPECT_EQ(xs(*c), range(-2, 5));
  c->prepend(r.chain({-40, -30}));
  EXPECT_EQ(xs(*c), range(-4, 5));
  c->append(static_cast<ChannelPoint*>(nullptr));
  c->prepend(static_cast<ChannelPoint*>(nullptr));
  EXPECT_EQ(xs(*c), range(-4, 5));

  // An empty channel takes what it is given as its list.
  OpenChannel empty(&r.calc);
  empty.append(r.chain({0, 10}));
  EXPECT_EQ(xs(empty), range(0, 1));
  OpenChannel empty2(&r.calc);
  empty2.prepend(r.chain({0, 10}));
  EXPECT_EQ(xs(empty2), range(0, 1));
  OpenChannel empty3(&r.calc);
  empty3.append(c.get());
  EXPECT_EQ(xs(empty3), range(-4, 5));
  OpenChannel empty4(&r.calc);
  empty4.prepend(&empty3);
  EXPECT_EQ(xs(empty4), range(-4, 5));
  EXPECT_EQ(xs(empty3), std::vector<double>{});
}

TEST(Channel, ShiftElevation)
{
  ChannelRig r;
  auto c = r.channel({1, -1, 3});
  c->_zmin = -1;
  c->_zmax = 3;
  c->shift_elevation(2);
  EXPECT_EQ(point_at(*c, 0)->get_elevation(), 3);
  EXPECT_EQ(point_at(*c, 1)->get_elevation(), 1);
  EXPECT_EQ(point_at(*c, 2)->get_elevation(), 5);
  EXPECT_EQ(c->min_elevation(), 1);
  EXPECT_EQ(c->max_elevation(), 5);
}

TEST(Channel, NeighboursAndBanks)
{
  ChannelRig r;
  auto c = r.channel(3);
  ChannelPoint* mid = point_at(*c, 1);
  EXPECT_EQ(c->next_point(mid), point_at(*c, 2));
  EXPECT_EQ(c->previous_point(mid), point_at(*c, 0));
  EXPECT_EQ(c->next_point(c->last_point()), nullptr);
  EXPECT_EQ(c->previous_point(c->first_point()), nullptr);
  EXPECT_EQ(c->next_point(nullptr), nullptr);
  // Half-width 15 along the normal (0, 1) at (10, 0): left bank (10, 15), right bank (10, −15);
  // with the normal (0.6, −0.8): (19, −12) and (1, 12).
  c->_hw = 15;
  EXPECT_EQ(c->left_bank_2D(mid), Point2D(10, 15));
  EXPECT_EQ(c->right_bank_2D(mid), Point2D(10, -15));
  mid->normal(Vector2D(0.6, -0.8));
  ExpectPoint(c->left_bank_2D(mid), 19, -12, 1e-12, "left");
  ExpectPoint(c->right_bank_2D(mid), 1, 12, 1e-12, "right");
}

// ---------------------------------------------------------------------------------------------
// Wells

TEST(Channel, WellList)
{
  ChannelRig r;
  auto c = r.channel(2);
  Well parent(&r.params, nullptr, nullptr);
  Well* first = parent.add_child(std::make_unique<Well>(&r.params, nullptr, &parent));
  Well* second = parent.add_child(std::make_unique<Well>(&r.params, nullptr, &parent));
  Well lone(&r.params, nullptr, nullptr);
  c->add_well(&parent);  // with its two children: three entries
  c->add_well(&lone);
  EXPECT_EQ(c->wells(), (std::vector<Well*>{&parent, first, second, &lone}));
  EXPECT_EQ(c->get_nb_well(), 4);
  c->erase_well(&parent);  // the children stay
  EXPECT_EQ(c->wells(), (std::vector<Well*>{first, second, &lone}));
  c->erase_well(&parent);  // no longer there: nothing
  EXPECT_EQ(c->get_nb_well(), 3);
  EXPECT_TRUE(ThrowsInvariant([&] { c->add_well(nullptr); }, "w != NULL", channel_source));
  EXPECT_EQ(c->get_nb_well(), 3);

  // The channel settings from the parameters: CHNL_MAX_DEPTH, CHNL_WIDTH, AG_LV_WIDTH and the
  // influence factor times the width.
  r.params.setParamDouble(KEY_CHNL_MAX_DEPTH, 5);
  r.params.setParamDouble(KEY_CHNL_WIDTH, 40);
  r.params.setParamDouble(KEY_AG_LV_WIDTH, 3);
  r.params.setCondMigWells(7);
  first->channel_settings(well_settings(1));
  const double parent_depth = parent.channel_settings().max_depth;  // erased: not configured
  c->update_well_config();
  for (Well const* w : c->wells()) {
    Well::ChannelSettings const& s = w->channel_settings();
    EXPECT_EQ(s.max_depth, 5);
    EXPECT_EQ(s.width, 40);
    EXPECT_EQ(s.levee_width, 3);
    EXPECT_EQ(s.influence, 280);  // 7·40
  }
  EXPECT_EQ(first->channel_settings().flow_cos, 1);  // the other settings stay the well's
  EXPECT_EQ(parent.channel_settings().max_depth, parent_depth);
  EXPECT_NE(parent_depth, 5);
  c->clear_wells();
  EXPECT_EQ(c->get_nb_well(), 0);
}

// ---------------------------------------------------------------------------------------------
// Queries

TEST(Channel, ElevationsAgainstATarget)
{
  ChannelRig r;
  auto c = r.channel({4, 1, 2.5});
  std::list<AbsElevationInfo> out{AbsElevationInfo(9, 9, nullptr)};  // emptied first
  c->abs_elevation_to_ep(2, out);
  ASSERT_EQ(out.size(), 3u);
  std::vector<double> z, d;
  for (AbsElevationInfo const& e : out) {
    z.push_back(e.z);
    d.push_back(e.distance);
  }
  EXPECT_EQ(z, (std::vector<double>{4, 1, 2.5}));
  EXPECT_EQ(d, (std::vector<double>{2, 1, 0.5}));
  EXPECT_EQ(out.front().cp, c->first_point());
  // Sorted by the distance: the point nearest to the target first.
  out.sort();
  EXPECT_EQ(out.front().cp, c->last_point());
  EXPECT_EQ(out.back().cp, c->first_point());
}

TEST(Channel, Means)
{
  ChannelRig r;
  auto c = r.channel({4, 1, 2.5});
  EXPECT_EQ(c->mean_elevation(), 2.5);  // 7.5/3
  // Flow maximum depths 3, 4.5 and 6 (mean depths 2, 3, 4): mean 4.5.
  const std::vector<double> vols = r.params.getSedVolumes();
  const double depths[] = {2, 3, 4};
  int k = 0;
  for (ChannelPoint* p = c->first_point(); p != nullptr; p = p->next())
    p->flow().init_flow(30, depths[k++], 1, 0, 0.01, vols);
  EXPECT_EQ(c->mean_maximum_flow_depth(), 4.5);
  // Without points: 1e30 for both, not 0/0.
  c->delete_path();
  EXPECT_EQ(c->mean_elevation(), 1e30);
  EXPECT_EQ(c->mean_maximum_flow_depth(), 1e30);
  OpenChannel empty(&r.calc);
  iChannel const* i = &empty;
  EXPECT_EQ(i->mean_elevation(), 1e30);
}

TEST(Channel, ConstrainExtremities)
{
  // Flow along +x; inlet line x = 0, outlet line x = 100. Points (x, y) from upstream.
  struct Case {
    const char* name;
    std::vector<std::pair<double, double>> points;
    bool deleted;
    std::vector<std::pair<double, double>> expected;
  };
  const Case cases[] = {
      // First point 10 m upstream of the inlet line, the second 5 m downstream: nothing moves
      // upstream; the last point 20 m short of the outlet slides onto it along (60→80): t =
      // (100 − 60)/20 = 2 is too far (|t| ≥ 1.5): nothing either.
      {"upstream end across the line", {{-10, 0}, {5, 0}, {60, 0}, {80, 0}}, false,
       {{-10, 0}, {5, 0}, {60, 0}, {80, 0}}},
      // P0 (5, 0) past the inlet, P1 (15, 4): t = (0 − 5)/(15 − 5) = −0.5, P0 moves to
      // (5, 0) − 0.5·(10, 4) = (0, −2). Pn (98, 2) short of the outlet, Pm (85, 0):
      // t = (100 − 85)/(98 − 85) = 15/13, Pn moves to (85, 0) + 15/13·(13, 2) = (100, 30/13).
      {"ends slide onto the lines", {{5, 0}, {15, 4}, {85, 0}, {98, 2}}, false,
       {{0, -2}, {15, 4}, {85, 0}, {100, 30.0 / 13}}},
      // Both first points upstream, both last points downstream: one point dropped per end.
      {"ends dropped", {{-20, 0}, {-10, 0}, {50, 0}, {110, 0}, {120, 0}}, true,
       {{-10, 0}, {50, 0}, {110, 0}}},
      // Two points upstream of the inlet: the first goes; the one left is not an end to treat
      // again.
      {"two points", {{-20, 0}, {-10, 0}}, true, {{-10, 0}}},
      // One point: nothing to read on either side.
      {"one point", {{-20, 0}}, false, {{-20, 0}}},
  };
  ChannelRig r;
  for (Case const& c : cases) {
    const std::vector<double> vols = r.params.getSedVolumes();
    OpenChannel ch(&r.calc);
    ChannelPoint* last = nullptr;
    ChannelPoint* first = nullptr;
    for (auto const& p : c.points) {
      last = new ChannelPoint(&r.calc, vols, 0, Point3D(p.first, p.second, 7), last, nullptr);
      if (first == nullptr) first = last;
    }
    ch.init_path(first, false);
    EXPECT_EQ(ch.constrain_extremities(Point2D(0, 0), Point2D(100, 0), 1, 0), c.deleted) << c.name;
    std::vector<double> x = xs(ch);
    ASSERT_EQ(x.size(), c.expected.size()) << c.name;
    int k = 0;
    for (ChannelPoint const* p = ch.first_point(); p != nullptr; p = p->next(), ++k) {
      ExpectPoint(*p, c.expected[static_cast<std::size_t>(k)].first,
                  c.expected[static_cast<std::size_t>(k)].second, 1e-12,
                  std::string(c.name) + " point " + std::to_string(k));
      EXPECT_EQ(p->get_elevation(), 7) << c.name;  // elevations stay
    }
  }
}

TEST(Channel, RouteOnGrid)
{
  ChannelRig r;
  // Grid of 3 × 2 nodes 10 m apart with origin (−10, 0): nodes x = −10, 0, 10; y = 0, 10.
  Grid2D<ChannelPoint*> grid(10, 10, 3, 2, -10, 0, 1);
  grid.initialize(nullptr);
  const std::vector<double> vols = r.params.getSedVolumes();
  // Points at (−9, 1) and (−11, −1) (node (0, 0), the later one kept), (9, 9) (node (2, 1)) and
  // (40, 0) (off the grid).
  std::vector<Point3D> v{Point3D(-9, 1, 0), Point3D(-11, -1, 0), Point3D(9, 9, 0),
                         Point3D(40, 0, 0)};
  const OpenChannel c(&r.calc, v);
  c.put_route_on_grid(grid);
  EXPECT_EQ(grid.getObject(0, 0), point_at(c, 1));
  EXPECT_EQ(grid.getObject(2, 1), point_at(c, 2));
  for (auto ij : {std::pair<int, int>{1, 0}, {2, 0}, {0, 1}, {1, 1}})
    EXPECT_EQ(grid.getObject(ij.first, ij.second), nullptr) << ij.first << ", " << ij.second;
  // No point, nothing stored.
  const OpenChannel empty(&r.calc);
  grid.initialize(nullptr);
  empty.put_route_on_grid(grid);
  EXPECT_EQ(grid.getObject(0, 0), nullptr);
}

TEST(Channel, YBounds)
{
  ChannelRig r;
  const OpenChannel c(&r.calc, std::vector<Point3D>{Point3D(0, 3, 0), Point3D(10, -2, 0),
                                                     Point3D(20, 7, 0)});
  const_cast<OpenChannel&>(c)._hw = 5;
  double ymin = 0, ymax = 0;
  c.calculate_y_bounds(ymin, ymax);
  EXPECT_EQ(ymin, -7);  // −2 − 5
  EXPECT_EQ(ymax, 12);  // 7 + 5
  const OpenChannel empty(&r.calc);
  empty.calculate_y_bounds(ymin, ymax);
  EXPECT_EQ(ymin, 1e30);
  EXPECT_EQ(ymax, -1e30);
}

TEST(Channel, InterfaceGetters)
{
  ChannelRig r;
  auto c = r.channel({1, 2, 6});
  c->_hw = 12;
  c->_discharge = 80;
  c->_slope = 0.002;
  c->_zmin = -1;
  c->_zmax = 9;
  c->_u = 1.4;
  c->_hmean = 2.2;
  iChannel* i = c.get();
  EXPECT_EQ(i->width(), 24);
  EXPECT_EQ(i->flow(), 80);
  EXPECT_EQ(i->slope(), 0.002);
  EXPECT_EQ(i->mean_elevation(), 3);
  EXPECT_EQ(i->max_elevation(), 9);
  EXPECT_EQ(i->min_elevation(), -1);
  EXPECT_EQ(i->mean_flow_velocity(), 1.4);
  EXPECT_EQ(i->mean_depth(), 2.2);
  EXPECT_EQ(i->number_of_points(), 3);
  // The point access by index (its ends and refusals in ChannelReadoutsTest.cpp); the metrics
  // and the velocity perturbation are checked through this interface with their own tests.
  EXPECT_EQ(i->get_point(1), c->first_point()->next());
  EXPECT_EQ(i->get_point(1)->getZ(), 2);
  delete static_cast<iChannel*>(c.release());  // deleted through the interface
}

// ---------------------------------------------------------------------------------------------
// The wells of deleted points

namespace {

// A channel of points (10·k, −y, 3), k = 0..n − 1, and a well at the origin that asks for an
// avulsion, linked to the point of rank k: y = 600 m off the channel, it reads the point's
// distance and asks for a regional avulsion while linked, a local one once it has no point.
struct Linked {
  Linked(ChannelRig const& r, int n, int k, double y = 600)
  {
    std::vector<Point3D> v;
    for (int i = 0; i < n; ++i) v.emplace_back(10.0 * i, -y, 3);
    channel = std::make_unique<OpenChannel>(&r.calc, v);
    make_avulsion_well(well);
    point = point_at(*channel, k);
    well.channel_point(point);
    EXPECT_EQ(point->well(), &well);
    EXPECT_EQ(well.want_reg_avulsion(), y > 450);  // the point read: farther than D = 450 m
  }
  Parameters params{nullptr};
  Well well{&params, nullptr, nullptr};
  std::unique_ptr<OpenChannel> channel;
  ChannelPoint* point;
};

void expect_unlinked(Well const& w, std::string const& name)
{
  EXPECT_EQ(w.channel_point(), nullptr) << name;
  EXPECT_TRUE(w.want_loc_avulsion()) << name;  // runs, without a point
  EXPECT_FALSE(w.want_reg_avulsion()) << name;
}

}  // namespace

TEST(Channel, DeletedPointsUnlinkTheirWells)
{
  ChannelRig r;
  {
    Linked l(r, 5, 2);
    l.channel->delete_between(point_at(*l.channel, 1), point_at(*l.channel, 3));
    expect_unlinked(l.well, "delete_between");
  }
  {
    Linked l(r, 5, 4);
    l.channel->delete_from(point_at(*l.channel, 3));
    expect_unlinked(l.well, "delete_from");
  }
  {
    Linked l(r, 5, 0);
    l.channel->delete_path();
    expect_unlinked(l.well, "delete_path");
  }
  {
    Linked l(r, 5, 1);
    l.channel->set_new_path(nullptr);
    expect_unlinked(l.well, "set_new_path");
  }
  {
    Linked l(r, 3, 0, 0);
    // The first point 10 m upstream with the next one upstream too: trimmed away.
    for (ChannelPoint* p = l.channel->first_point(); p != nullptr; p = p->next())
      p->set_abscissa(p->get_abscissa() - 15);  // −15, −5, 5
    ASSERT_TRUE(l.channel->constrain_extremities(Point2D(0, 0), Point2D(100, 0), 1, 0));
    EXPECT_EQ(l.well.channel_point(), nullptr) << "constrain_extremities";
  }
  {
    Linked l(r, 5, 3);
    l.channel.reset();  // the channel's destructor
    expect_unlinked(l.well, "destructor");
  }
}

TEST(Channel, RelinkedWellKeepsItsPointWhenTheOldOneIsDeleted)
{
  ChannelRig r;
  Linked l(r, 5, 1);
  ChannelPoint* kept = point_at(*l.channel, 4);
  l.well.channel_point(kept);
  l.channel->delete_between(point_at(*l.channel, 0), point_at(*l.channel, 2));
  EXPECT_EQ(l.well.channel_point(), kept);
  EXPECT_EQ(kept->well(), &l.well);
  EXPECT_TRUE(l.well.want_reg_avulsion());
}

TEST(Channel, DeletedWellLeavesItsPointUnlinked)
{
  ChannelRig r;
  auto c = r.channel(4);
  ChannelPoint* p = point_at(*c, 2);
  {
    Well w(&r.params, nullptr, nullptr);
    make_avulsion_well(w);
    w.channel_point(p);
    p->well_factor(0.4);
    p->status(2);
    c->add_well(&w);
    c->erase_well(&w);  // as the simulator detaches a well before deleting it
  }
  EXPECT_EQ(p->well(), nullptr);
  EXPECT_EQ(p->status(), 0);
  EXPECT_EQ(p->well_factor(), 1.0);
  c->delete_path();  // nothing left to tell
  EXPECT_EQ(xs(*c), std::vector<double>{});
}
