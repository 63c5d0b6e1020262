/*
 * Runs a well through construction, channel settings, child ownership, brick natures, the walk of
 * the active level, copying from a model and text output. The cases build a parameter set, then a
 * Well that points to it, and often load bricks from bottom to top with fill_well, which leaves
 * the bottom brick active. next_ab, prev_ab and set_al move that one active position, so a check
 * depends on the calls made before it in the same test. Wells keep plain pointers to their
 * parameters and tracer, which are declared first so that they outlive them.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "ChannelPoint.hpp"
#include "Fixtures.hpp"
#include "Parameters.hpp"
#include "Tracer.hpp"
#include "Well.hpp"

namespace {

using namespace example_facies;

// Counts the destructions of the wells built as such.
int g_destroyed = 0;
// The inherited constructors let it stand in for a Well, as a parent or as a child. The counter is
// shared by the whole file, so a test sets it to zero before building wells.
class CountedWell : public Well {
public:
  using Well::Well;
  ~CountedWell() override { ++g_destroyed; }
};

}  // namespace

TEST(Well, NewWell)
{
  Parameters params(nullptr);
  // The arguments are the parameter set, the tracer and the parent. The last two may be null,
  // which gives a top-level well without tracing.
  const Well well(&params, nullptr, nullptr);
  EXPECT_EQ(well.name(), "Unknown");
  EXPECT_FALSE(well.wet());
  EXPECT_EQ(well._zref_geo, 0);
  EXPECT_EQ(well._zbot, 0);
  EXPECT_EQ(well._ztop, 0);
  EXPECT_EQ(well._zul_rel, 1e30);
  EXPECT_EQ(well.al(), 0);
  EXPECT_EQ(well.botab(), 0);
  EXPECT_EQ(well.topab(), 0);
  EXPECT_EQ(well.zdom(), 0);
  // Index 0 is answered although there are no bricks, so the index alone does not prove that a
  // brick exists.
  EXPECT_EQ(well.active_brick(), 0u);
  EXPECT_EQ(well.grid_node(), Point2D(0, 0));
  EXPECT_EQ(well.children_count(), 0u);
  EXPECT_TRUE(well.children().empty());
  EXPECT_EQ(well.parent(), nullptr);
  EXPECT_EQ(well.channel_point(), nullptr);
  EXPECT_TRUE(well._bricks.empty());
  EXPECT_EQ(well.neutral_facies().facies_full_id(), 0);
  // This is the facies that the nature tests below expect as "CSI11" where a thin sand package is
  // replaced.
  EXPECT_EQ(well.thin_sand_facies().family(), FACIES_CSI_ID);
  EXPECT_EQ(well.thin_sand_facies().granulo_class(), 11);
  EXPECT_EQ(well.params(), &params);
  EXPECT_EQ(well.tracer(), nullptr);
}

TEST(Well, NoParametersIsRefused)
{
  // The expected string is the text of the broken condition, so rewording that condition in Well
  // means changing it here too.
  EXPECT_TRUE(ThrowsInvariant([] { Well well(nullptr, nullptr, nullptr); }, "params != nullptr",
                              well_source));
}

TEST(Well, SettingsBeforeTheFirstConfiguration)
{
  // A top-level well takes what the parameter set gives: H, W, levee width, flow along x, closure
  // off by default, influence 15 × W.
  Parameters params(nullptr);
  const Well well(&params, nullptr, nullptr);
  const Well::ChannelSettings& s = well.channel_settings();
  EXPECT_EQ(s.max_depth, DEF_CHNL_MAX_DEPTH);
  EXPECT_EQ(s.width, DEF_CHNL_WIDTH);
  EXPECT_EQ(s.levee_width, DEF_AG_LV_WIDTH);
  EXPECT_EQ(s.flow_cos, 1);
  EXPECT_EQ(s.flow_sin, 0);
  // -1 stands for closure off; no real thickness is negative, so the two cannot be confused.
  EXPECT_EQ(s.closure, -1);
  EXPECT_EQ(s.influence, 15 * DEF_CHNL_WIDTH);

  // The flag and the thickness are set together: with the flag left at its default, the well above
  // answered -1.
  params.setParamBool(KEY_COND_WELL_CLOSURE_ON, true);
  params.setParamDouble(KEY_COND_WELL_CLOSURE, 0.3);
  params.setCondMigWells(4);
  // Static, so no well is needed: the flow direction comes in as cosine and sine, here a unit
  // vector (0.36 + 0.64 = 1). The influence becomes 4 × W instead of 15 × W.
  const Well::ChannelSettings on = Well::settings_from(params, 0.6, 0.8);
  EXPECT_EQ(on.closure, 0.3);
  EXPECT_EQ(on.influence, 4 * DEF_CHNL_WIDTH);
  EXPECT_EQ(on.flow_cos, 0.6);
  EXPECT_EQ(on.flow_sin, 0.8);
}

// Regression: child wells received only four of the seven settings and read the closure
// thickness and the flow direction unset; they take their parent's.
TEST(Well, ChildWellsTakeTheirParentsSettings)
{
  Parameters params(nullptr);
  Well parent(&params, nullptr, nullptr);
  // The values go in by position: depth, width, levee width, flow cosine, flow sine, closure,
  // influence. Reordering the members would silently give these numbers another meaning.
  parent.channel_settings(Well::ChannelSettings{4.0, 50.0, 3.0, 0.6, 0.8, 0.25, 600.0});
  // The parent is configured before this child exists, so the child has to pick the settings up on
  // being built or added. The parent takes ownership and hands back a plain pointer.
  Well* early = parent.add_child(std::make_unique<Well>(&params, nullptr, &parent));
  EXPECT_EQ(early->channel_settings().closure, 0.25);
  EXPECT_EQ(early->channel_settings().flow_sin, 0.8);

  // The well configuration reaches every child.
  parent.channel_settings(Well::ChannelSettings{5.0, 60.0, 2.0, 0.0, 1.0, 0.5, 900.0});
  EXPECT_EQ(early->channel_settings().max_depth, 5.0);
  EXPECT_EQ(early->channel_settings().closure, 0.5);
  EXPECT_EQ(early->channel_settings().flow_cos, 0.0);

  // The channel's update writes four settings into the well it is given, and nothing else.
  early->channel_update(6.0, 70.0, 1.5, 1400.0);
  const Well::ChannelSettings& s = early->channel_settings();
  EXPECT_EQ(s.max_depth, 6.0);
  EXPECT_EQ(s.width, 70.0);
  EXPECT_EQ(s.levee_width, 1.5);
  EXPECT_EQ(s.influence, 1400.0);
  EXPECT_EQ(s.flow_sin, 1.0);
  EXPECT_EQ(s.closure, 0.5);
  // The update does not travel upwards, so a child may differ from its parent until the parent is
  // configured again.
  EXPECT_EQ(parent.channel_settings().max_depth, 5.0);
}

TEST(Well, ChildWells)
{
  Parameters params(nullptr);
  Well parent(&params, nullptr, nullptr);
  // The returned pointer stays valid when more children are added: the list holds unique_ptrs, so
  // growing it moves the owners and not the wells.
  Well* first = parent.add_child(std::make_unique<Well>(&params, nullptr, &parent));
  Well* second = parent.add_child(std::make_unique<Well>(&params, nullptr, &parent));
  ASSERT_EQ(parent.children_count(), 2u);
  EXPECT_EQ(parent.children()[0].get(), first);
  EXPECT_EQ(parent.children()[1].get(), second);
  EXPECT_EQ(first->parent(), &parent);

  // A child names its parent when it is built, and only that parent may adopt it. Otherwise the
  // ownership and the back pointer would disagree.
  Well stranger(&params, nullptr, nullptr);
  EXPECT_TRUE(ThrowsInvariant(
      [&] { parent.add_child(std::make_unique<Well>(&params, nullptr, &stranger)); },
      "child != nullptr && child->_parent == this", well_source));
  // The null test comes first in the condition, so _parent is not read through a null pointer.
  EXPECT_TRUE(ThrowsInvariant([&] { parent.add_child(nullptr); },
                              "child != nullptr && child->_parent == this", well_source));
  // The tree is one level deep. The new well does name first as its parent, so the condition that
  // fails here is that first is itself a child.
  EXPECT_TRUE(ThrowsInvariant(
      [&] { first->add_child(std::make_unique<Well>(&params, nullptr, first)); },
      "_parent == nullptr", well_source));
  // A refused child leaves the list as it was: the two wells added at the start are still the only
  // ones.
  EXPECT_EQ(parent.children_count(), 2u);
  EXPECT_EQ(first->children_count(), 0u);
}

TEST(Well, DeletingAWellDeletesItsChildren)
{
  Parameters params(nullptr);
  // Needed because the counter keeps its value from one test to the next within a run.
  g_destroyed = 0;
  {
    auto parent = std::make_unique<CountedWell>(&params, nullptr, nullptr);
    parent->add_child(std::make_unique<CountedWell>(&params, nullptr, parent.get()));
    parent->add_child(std::make_unique<CountedWell>(&params, nullptr, parent.get()));
    // Ownership moves to a pointer of the base type, so the deletion goes through Well*. Without a
    // virtual destructor in Well that would be undefined behaviour.
    std::unique_ptr<Well> owner(std::move(parent));
    owner.reset();  // through the base's virtual destructor
    // One parent and two children make 3. The count is read after reset, when no owner is left to
    // delete anything at the end of the scope.
    EXPECT_EQ(g_destroyed, 3);
  }
}

TEST(Well, NatureTable)
{
  // Nature and sand are separate properties: CSI is sand yet non-erodable, while MP and CF are
  // erodable yet not sand. Neither can be worked out from the other.
  struct Row {
    unsigned char id;
    Well::Nature nature;
    bool sand;
  };
  // Ids 14 and 15 fit in the four bits of an id but belong to no facies. They answer none, which
  // differs from the neutral that UDF gives.
  const Row rows[] = {
      {FACIES_UDF_ID, Well::Nature::neutral, false},
      {FACIES_CL_ID, Well::Nature::erodable, true},
      {FACIES_PB_ID, Well::Nature::erodable, true},
      {FACIES_SP_ID, Well::Nature::erodable, true},
      {FACIES_CSI_ID, Well::Nature::non_erodable, true},
      {FACIES_CCH_ID, Well::Nature::non_erodable, false},
      {FACIES_CSII_ID, Well::Nature::non_erodable, false},
      {FACIES_LV_ID, Well::Nature::non_erodable, false},
      {FACIES_OB_ID, Well::Nature::non_erodable, false},
      {FACIES_MP_ID, Well::Nature::erodable, false},
      {FACIES_CF_ID, Well::Nature::erodable, false},
      {FACIES_WL_ID, Well::Nature::non_erodable, false},
      {FACIES_DR_ID, Well::Nature::non_erodable, false},
      {FACIES_PL_ID, Well::Nature::non_erodable, false},
      {14, Well::Nature::none, false},
      {15, Well::Nature::none, false},
  };
  for (Row const& r : rows) {
    // The id is cast to int so that a failure prints a number instead of a character.
    EXPECT_EQ(Well::nature_of(r.id), r.nature) << int(r.id);
    EXPECT_EQ(Facies::is_sand(r.id), r.sand) << int(r.id);
    // The grain class plays no part.
    EXPECT_EQ(Well::nature_of(static_cast<unsigned char>(r.id | 0xA0)), r.nature) << int(r.id);
  }
}

TEST(Well, NatureExamples)
{
  // Bricks are listed from the bottom up and the brick index counts from 0. A max_depth of H gives
  // the thin-sand limit h = H / 2.
  struct Case {
    const char* name;
    Bricks bricks;
    double max_depth;
    double closure;
    std::size_t brick;
    const char* nature;  // brief code and class of the nature
  };
  // Closure needs sand on both sides and a total gap below the limit: 0.3 + 0.3 = 0.6 m is not
  // below 0.5 m, so OB stays. For thin sand with h = 2 m, 1.5 m becomes CSI11, but 1.5 + 1 = 2.5 m
  // stays PB11. A package that starts at brick 0 or 1 keeps its own facies even when thin; the row
  // that changes has two bricks beneath it.
  const Case cases[] = {
      // Closure 0.5 m: a fine gap of 0.3 m between sand bricks is not imposed.
      {"closure gap", {{PB, 2}, {OB, 0.3}, {PB, 1}}, 10, 0.5, 1, "UDF0"},
      {"closure gap of two bricks 0.6 m", {{PB, 2}, {OB, 0.3}, {OB, 0.3}, {PB, 1}}, 10, 0.5, 1,
       "OB3"},
      {"closure without sand above", {{PB, 2}, {OB, 0.3}}, 10, 0.5, 1, "OB3"},
      {"closure off", {{PB, 2}, {OB, 0.3}, {PB, 1}}, 10, -1, 1, "OB3"},
      {"closure never on the first brick", {{OB, 0.3}, {PB, 1}}, 10, 0.5, 0, "OB3"},
      {"closure never on sand", {{PB, 2}, {CSI, 0.3}, {PB, 1}}, 10, 0.5, 1, "CSI11"},
      // H = 4 m, h = 2 m: a thin channel package is honoured as a crevasse splay.
      {"thin sand", {{OB, 1}, {OB, 1}, {PB, 1.5}, {OB, 1}}, 4, -1, 2, "CSI11"},
      {"thin sand on the first brick", {{OB, 1}, {PB, 1.5}, {OB, 1}}, 4, -1, 1, "PB11"},
      {"thin sand package of 2.5 m", {{OB, 1}, {OB, 1}, {PB, 1.5}, {PB, 1}, {OB, 1}}, 4, -1, 2,
       "PB11"},
      {"thin sand reaching the first brick", {{CL, 0.5}, {PB, 0.5}, {OB, 1}}, 4, -1, 1, "PB11"},
      {"first brick itself", {{PB, 1}, {OB, 1}}, 4, -1, 0, "PB11"},
      {"thick channel brick", {{OB, 1}, {PB, 2}, {OB, 1}}, 4, -1, 1, "PB11"},
      // A neutral brick joins the package: 0.5 + 0.3 + 0.5 = 1.3 m, not less than h = 1.2 m.
      {"neutral brick joins", {{OB, 1}, {OB, 1}, {PB, 0.5}, {UDF, 0.3}, {PB, 0.5}, {OB, 1}}, 2.4,
       -1, 2, "PB11"},
      {"past the last brick", {{PB, 1}, {OB, 1}}, 4, -1, 2, "UDF0"},
  };
  Parameters params(nullptr);
  for (Case const& c : cases) {
    // A new well for each row, so that no settings, bricks or active position carry over.
    Well well(&params, nullptr, nullptr);
    well.channel_settings(well_settings(c.max_depth, c.closure));
    fill_well(well, "W", c.bricks);
    // nature works on any index, not just the active brick: filling leaves brick 0 active while
    // rows ask for others. An index past the end answers neutral instead of failing.
    EXPECT_EQ(facies_text(well.nature(c.brick)), c.nature) << c.name;
  }
}

TEST(Well, NatureByTheEarlierRules)
{
  Parameters params(nullptr);
  params.setCondNewAlgo(false);
  Well well(&params, nullptr, nullptr);
  // H = 2.4 m gives the limit h = 1.2 m used in the sums below.
  well.channel_settings(well_settings(2.4));
  // Neutral bricks do not join the package (0.5 m < 1.2 m), and a package on the first brick
  // qualifies.
  fill_well(well, "W", {{PB, 0.5}, {OB, 1}, {PB, 0.5}, {UDF, 0.3}, {PB, 0.5}, {OB, 1}});
  // Brick 2 counts alone here: the UDF brick above it ends the package at 0.5 m, under 1.2 m.
  EXPECT_EQ(facies_text(well.nature(2)), "CSI11");
  EXPECT_EQ(facies_text(well.nature(0)), "CSI11");
  EXPECT_EQ(facies_text(well.nature(1)), "OB3");
  EXPECT_EQ(facies_text(well.nature(3)), "UDF0");
  EXPECT_EQ(facies_text(well.nature(6)), "UDF0");
  // Brick 0 is active after filling, and its nature is CSI11, so the active brick is not neutral.
  EXPECT_FALSE(well.ab_neutral());
  // The well is not configured again, yet its answer changes: the switch is read from the
  // parameter set on each call, not kept from construction.
  params.setCondNewAlgo(true);
  EXPECT_EQ(facies_text(well.nature(2)), "PB11") << "1.3 m with the neutral brick";
  // nature_old follows the earlier rules whatever the switch says.
  EXPECT_EQ(facies_text(well.nature_old(2)), "CSI11");

  // Completely honoured: every brick answers neutral by the earlier rule.
  params.setCondNewAlgo(false);
  // The bricks add up to 3.8 m, so level 10 lies above the top and no brick stays active. Brick 1,
  // which answered OB3 a moment ago, now answers UDF0.
  well.set_al(10, nullptr);
  ASSERT_TRUE(well.completely_honored());
  EXPECT_EQ(facies_text(well.nature(1)), "UDF0");
  EXPECT_TRUE(well.ab_neutral());
}

TEST(Well, Init)
{
  Parameters params(nullptr);
  Tracer tracer;
  // Debug level and conditioning traces are both switched on for the line checked at the end. The
  // error message of the next test appears without either call.
  tracer.setTraceLevel(TL_DEBUG);
  tracer.setTraceCond(true);
  TraceCapture capture(tracer);
  Well well(&params, &tracer, nullptr);
  well.name("W");
  // The fields are filled by hand, so they have to agree: -1.5 + 1.0 + 1.5 gives the top, 1.0.
  well._zbot = -1.5;
  well._ztop = 1.0;
  well._bricks.emplace_back(OB, 1.0, 0u);
  well._bricks.emplace_back(PB, 1.5, 0u);
  // The geographic position comes first, then the relative one. The active level starts at the
  // well's bottom, and the first brick ends at -1.5 + 1 = -0.5.
  ASSERT_TRUE(well.init(Point2D(1000, 2000), Point2D(50, 75)));
  EXPECT_EQ(well._pos_geo, Point2D(1000, 2000));
  EXPECT_EQ(well._pos_rel, Point2D(50, 75));
  EXPECT_EQ(well.active_brick(), 0u);
  EXPECT_EQ(well.al(), -1.5);
  EXPECT_EQ(well.botab(), -1.5);
  EXPECT_EQ(well.topab(), -0.5);
  EXPECT_EQ(capture.text(), "    Debug     : Init well W al : -1.5 / ab #0 [-1.5,-0.5] :OB\n");
}

TEST(Well, InitWithoutBricksIsRefused)
{
  Parameters params(nullptr);
  Tracer tracer;
  TraceCapture capture(tracer);
  Well well(&params, &tracer, nullptr);
  well.name("Empty");
  // The bricks have to be checked before the positions are stored; otherwise a refused well would
  // be left half initialised.
  EXPECT_FALSE(well.init(Point2D(1000, 2000), Point2D(50, 75)));
  EXPECT_EQ(capture.text(), "##  ERROR  ## : Well Empty has no bricks to honour\n");
  EXPECT_EQ(well._pos_geo, Point2D(0, 0)) << "the well is left unchanged";
  EXPECT_EQ(well.al(), 0);
}

TEST(Well, SteppingBricks)
{
  Parameters params(nullptr);
  Tracer tracer;
  tracer.setTraceLevel(TL_DEBUG);
  tracer.setTraceCond(true);
  TraceCapture capture(tracer);
  Well well(&params, &tracer, nullptr);
  well.channel_settings(well_settings(4));
  fill_well(well, "W", {{OB, 1}, {PB, 2}, {OB, 1}});
  // Drops whatever filling the well has traced, so that the list compared below starts with the
  // first step.
  capture.clear();

  Facies n;
  // False means that a brick is still active after the step, true that none is left above. n
  // receives the nature of the brick entered: its 2 m are not less than h = 2 m, so PB is kept.
  EXPECT_FALSE(well.next_ab(&n));
  EXPECT_EQ(facies_text(n), "PB11");
  EXPECT_EQ(well.al(), 1);  // the top of the brick left
  EXPECT_EQ(well.active_brick(), 1u);
  EXPECT_EQ(well.botab(), 1);
  EXPECT_EQ(well.topab(), 3);
  // The output pointer may be null when the caller does not need the nature.
  EXPECT_FALSE(well.next_ab(nullptr));
  // Leaving the last brick completes the well. The active interval then shrinks to the top, 4 to
  // 4, so its thickness is zero.
  EXPECT_TRUE(well.next_ab(&n));
  EXPECT_TRUE(well.completely_honored());
  EXPECT_EQ(well.al(), 4);
  EXPECT_EQ(well.botab(), 4);
  EXPECT_EQ(well.topab(), 4);
  EXPECT_TRUE(well.next_ab(nullptr)) << "nothing beyond";
  EXPECT_EQ(well.al(), 4);

  // From the completed state the first step back reactivates the last brick without moving the
  // level, which already stands at that brick's top.
  EXPECT_FALSE(well.prev_ab(&n));
  EXPECT_EQ(facies_text(n), "OB3");
  EXPECT_EQ(well.active_brick(), 2u);
  EXPECT_EQ(well.botab(), 3);
  EXPECT_EQ(well.topab(), 4);
  EXPECT_EQ(well.al(), 4);
  // Going down, the level is the top of the brick entered: 3 for brick 1, then 1 for brick 0.
  // Going up, it was the bottom.
  EXPECT_FALSE(well.prev_ab(nullptr));
  EXPECT_FALSE(well.prev_ab(nullptr));
  EXPECT_EQ(well.al(), 1);
  // There is no brick below, so the answer is true; the level still drops to the bottom of the
  // brick, from 1 to 0.
  EXPECT_TRUE(well.prev_ab(nullptr)) << "the first brick";
  EXPECT_EQ(well.al(), 0);
  EXPECT_EQ(well.active_brick(), 0u);
  // Seven lines for nine steps: the call beyond the top and the one on the first brick change no
  // active brick and trace nothing.
  const std::vector<std::string> expected = {
      "    Debug     : Well W: New ab #1 [1,3] al = 1 : PB\n",
      "    Debug     : Well W: New ab #2 [3,4] al = 3 : OB\n",
      "    Info      : Well W: Completely honored!\n",
      "    Info      : Well W: Reactivated!\n",
      "    Debug     : Well W: New ab #2 [3,4] al = 4 : OB\n",
      "    Debug     : Well W: New ab #1 [1,3] al = 3 : PB\n",
      "    Debug     : Well W: New ab #0 [0,1] al = 1 : OB\n",
  };
  EXPECT_EQ(capture.lines(), expected);

  // set_al steps bricks up to the level, and stops at the well's top or bottom.
  EXPECT_FALSE(well.set_al(2.5, &n));
  EXPECT_EQ(well.al(), 2.5);
  EXPECT_EQ(well.active_brick(), 1u);
  EXPECT_FALSE(well.set_al(0.5, nullptr));
  EXPECT_EQ(well.active_brick(), 0u);
  EXPECT_TRUE(well.set_al(9, nullptr));
  EXPECT_EQ(well.al(), 4);
  EXPECT_TRUE(well.set_al(-3, nullptr));
  EXPECT_EQ(well.al(), 0);
}

TEST(Well, ResetFrom)
{
  Parameters params(nullptr);
  Well model(&params, nullptr, nullptr);
  model.channel_settings(well_settings(4));
  // The brick limits are 0, 1, 3, 4, 5 and 5.5, which puts level 4.5 in brick 3.
  fill_well(model, "M", {{OB, 1}, {PB, 2}, {OB, 1}, {PB, 1}, {OB, 0.5}});
  model._zref_geo = 100;
  model.grid_node(Point2D(3, 4));
  model.wet(true);
  model.set_al(4.5, nullptr);  // brick 3 active
  ASSERT_EQ(model.active_brick(), 3u);
  ChannelPoint cp(Point3D(0, 0, 0));
  // The well keeps only the address of this local point and does not own it.
  model.channel_point(&cp);

  Parameters other_params(nullptr);
  Well copy(&other_params, nullptr, nullptr);
  // A depth unlike the model's, so that the check at the end can tell which of the two survived.
  copy.channel_settings(well_settings(7));
  copy.resetFrom(model);
  EXPECT_EQ(copy.name(), "M");
  EXPECT_EQ(copy._zref_geo, 100);
  EXPECT_EQ(copy._bricks.size(), 5u);
  EXPECT_EQ(copy.active_brick(), 3u);
  EXPECT_EQ(facies_text(copy._bricks[copy.active_brick()].facies()), "PB11")
      << "its own brick number 3";
  EXPECT_EQ(copy.al(), 4.5);
  EXPECT_EQ(copy.botab(), 4);
  EXPECT_EQ(copy.topab(), 5);
  EXPECT_EQ(copy.grid_node(), Point2D(3, 4));
  EXPECT_TRUE(copy.wet());
  // The links to surroundings stay the copy's own: it takes no channel point from the model, and
  // keeps its own parent and parameter set.
  EXPECT_EQ(copy.channel_point(), nullptr);
  EXPECT_EQ(copy.parent(), nullptr);
  EXPECT_EQ(copy.params(), &other_params);
  // The settings the model took last, whatever the copy had (a duplicate's parameters may have
  // changed since its source's sequence start).
  EXPECT_EQ(copy.channel_settings().max_depth, 4) << "the model's settings";

  // Level 9 is cut to the top, 5.5. The copy has to carry the completed state too, since no brick
  // is active to work it out from.
  model.set_al(9, nullptr);
  ASSERT_TRUE(model.completely_honored());
  copy.resetFrom(model);
  EXPECT_TRUE(copy.completely_honored());
  EXPECT_EQ(copy.al(), 5.5);
  // Copying onto itself must not empty the bricks or the children before they are read.
  copy.resetFrom(copy);  // onto itself: nothing changes
  EXPECT_TRUE(copy.completely_honored());
  EXPECT_EQ(copy.name(), "M");
}

// Regression: resetFrom dropped the child wells, so a duplicated simulation lost the
// conditioning of deviated wells.
TEST(Well, ResetFromCopiesTheChildWells)
{
  Parameters params(nullptr);
  Well model(&params, nullptr, nullptr);
  fill_well(model, "M", {{OB, 1}, {PB, 2}});
  Well* child = model.add_child(std::make_unique<Well>(&params, nullptr, &model));
  // The child has its own bottom: its bricks span -2 to -0.5 and -0.5 to 0.5, so level -0.25 makes
  // brick 1 active.
  fill_well(*child, "M_1", {{PB, 1.5}, {OB, 1}}, -2.0);
  child->set_al(-0.25, nullptr);
  // Comes after add_child, since a configuration reaches the children that exist at that moment.
  model.channel_settings(well_settings(5, 0.3));  // the child's too

  Parameters other_params(nullptr);
  Well copy(&other_params, nullptr, nullptr);
  copy.channel_settings(well_settings(7, 0.2));
  copy.resetFrom(model);
  ASSERT_EQ(copy.children_count(), 1u);
  // This reference goes stale at the second resetFrom, which replaces the children, so c is not
  // used after that call.
  Well const& c = *copy.children()[0];
  EXPECT_NE(&c, child);
  // The copied child has to point to its new owner; a pointer back to the model would dangle once
  // the model is gone.
  EXPECT_EQ(c.parent(), &copy);
  EXPECT_EQ(c.name(), "M_1");
  EXPECT_EQ(c._zbot, -2.0);
  EXPECT_EQ(c.active_brick(), 1u);
  EXPECT_EQ(c.al(), -0.25);
  EXPECT_EQ(c.params(), &other_params);
  EXPECT_EQ(c.channel_settings().closure, 0.3) << "its model's settings";
  EXPECT_EQ(c.channel_settings().max_depth, 5) << "its model's settings";

  copy.resetFrom(model);  // again: the children are replaced, not added
  EXPECT_EQ(copy.children_count(), 1u);
}

TEST(Well, DebugText)
{
  Parameters params(nullptr);
  Well well(&params, nullptr, nullptr);
  fill_well(well, "W", {{OB, 2}, {PB, 2.5}});
  const std::string head =
      "   Well W infos:\n"
      "      Well bottom:           0\n"
      "      Well top:              4.5\n"
      "      Well wet:              0\n"
      "      Domain elevation:      0\n"
      "      Active level:          0\n"
      "      Active brick bottom:   0\n";
  // Level 0 describes the active brick alone. Level 1 lists every brick and marks the active one
  // with <<<.
  EXPECT_EQ(well.debug(0), head +
                               "      Active brick #0:       0 <=> 2\n"
                               "      Active brick thickness:2\n"
                               "      Active brick facies:   OB \n");
  EXPECT_EQ(well.debug(1), head +
                               "      <<<Brick #0:           0 <=> 2 | th:2 | facies:OB \n"
                               "         Brick #1:           2 <=> 4.5 | th:2.5 | facies:PB \n");
  well.wet(true);
  // Cut to the top, 4.5. Without an active brick, the level and brick lines give way to a single
  // line, so both detail levels print the same text.
  well.set_al(9, nullptr);
  const std::string honored = well.debug(0);
  EXPECT_EQ(honored,
            "   Well W infos:\n"
            "      Well bottom:           0\n"
            "      Well top:              4.5\n"
            "      Well wet:              1\n"
            "      Domain elevation:      0\n"
            "      Well honored\n");
  EXPECT_EQ(well.debug(1), honored);
}

TEST(Well, NamesThatCannotNameAFile)
{
  struct Case {
    const char* name;
    std::string well_name;
    // An empty text means that the name can be used.
    const char* problem;
  };
  // The order of the checks shows in "../W1", which has both a separator and two dots but is
  // reported for the separator. A single dot is accepted. The line break is printed as \x0A, which
  // keeps the message on one line.
  const Case cases[] = {
      {"plain", "W1", ""},
      {"child", "W1_12", ""},
      {"dots inside a word", "W.1", ""},
      {"empty", "", "the well name is empty"},
      {"slash", "../W1", "well name \"../W1\" contains a path separator"},
      {"backslash", "a\\b", "well name \"a\\b\" contains a path separator"},
      {"dot dot", "..", "well name \"..\" contains \"..\""},
      {"new line", "W\nNB_WELLS=0", "well name \"W\\x0ANB_WELLS=0\" contains a control character"},
      // Regression: the well's record would overwrite the simulation block of a saved directory.
      {"simulation block", "simu", "well name \"simu\" would name the simulation block simu.dat"},
      {"near the block's name", "simu2", ""},
  };
  for (Case const& c : cases) EXPECT_EQ(Well::file_name_problem(c.well_name), c.problem) << c.name;
}
