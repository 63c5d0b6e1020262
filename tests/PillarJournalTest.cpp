// The journal of pillars: each pillar copied once, before its first change, with its well's
// honouring state; nothing recorded while closed; closing forgets.
#include <gtest/gtest.h>

#include "DepositionSet.hpp"
#include "Fixtures.hpp"
#include "PillarJournal.hpp"
#include "Well.hpp"

TEST(PillarJournal, RecordsEachCellOnceWhileOpen)
{
  Parameters params(nullptr);
  Well well(&params, nullptr, nullptr);
  fill_well(well, "W", {{facies_of(FACIES_PB_ID, 11), 2}, {facies_of(FACIES_OB_ID, 3), 1}});
  DepositionSet first;
  first._zbot = first._ztop = 4.0;
  first.well(&well);
  DepositionSet second;
  second._zbot = second._ztop = -1.0;

  PillarJournal journal;
  // Closed: nothing.
  journal.record(0, first);
  EXPECT_FALSE(journal.is_open());
  EXPECT_TRUE(journal.entries().empty());

  journal.open(3);
  EXPECT_TRUE(journal.is_open());
  journal.record(2, first);
  // The second record of cell 2 keeps the copy of the first: the pillar as it was then.
  first._ztop = 9.0;
  well.honouring(Well::Honouring{1.5, 1, 2, 3, 9, true});
  journal.record(2, first);
  journal.record(0, second);
  ASSERT_EQ(journal.entries().size(), 2u);
  PillarJournal::Entry const& e = journal.entries()[0];
  EXPECT_EQ(e.cell, 2u);
  EXPECT_EQ(e.pillar->getZTopRel(), 4.0);
  // The copy holds no well; the entry names it, with its state when first recorded (fill_well:
  // the first brick active from the bottom 0 to 2 m, the level at the bottom, dry).
  EXPECT_EQ(e.pillar->well(), nullptr);
  EXPECT_EQ(e.well, &well);
  EXPECT_EQ(e.honouring.al, 0.0);
  EXPECT_EQ(e.honouring.ab, 0u);
  EXPECT_EQ(e.honouring.botab, 0.0);
  EXPECT_EQ(e.honouring.topab, 2.0);
  EXPECT_FALSE(e.honouring.wet);
  EXPECT_EQ(journal.entries()[1].cell, 0u);
  EXPECT_EQ(journal.entries()[1].well, nullptr);

  // Closed: forgotten, and nothing more recorded; opened again: empty, every cell recordable.
  journal.close();
  EXPECT_TRUE(journal.entries().empty());
  journal.record(1, second);
  EXPECT_TRUE(journal.entries().empty());
  journal.open(3);
  journal.record(2, first);
  ASSERT_EQ(journal.entries().size(), 1u);
  EXPECT_EQ(journal.entries()[0].pillar->getZTopRel(), 9.0);
}

TEST(PillarJournal, HonouringOfAWellRoundTrips)
{
  Parameters params(nullptr);
  Well well(&params, nullptr, nullptr);
  fill_well(well, "W", {{facies_of(FACIES_PB_ID, 11), 2}});
  const Well::Honouring h{0.5, 1, 0.25, 1.75, 3.5, true};
  well.honouring(h);
  const Well::Honouring back = well.honouring();
  EXPECT_EQ(back.al, 0.5);
  EXPECT_EQ(back.ab, 1u);
  EXPECT_EQ(back.botab, 0.25);
  EXPECT_EQ(back.topab, 1.75);
  EXPECT_EQ(back.zdom, 3.5);
  EXPECT_TRUE(back.wet);
  EXPECT_EQ(well.al(), 0.5);
  EXPECT_TRUE(well.completely_honored());  // one brick, the active one past it
}
