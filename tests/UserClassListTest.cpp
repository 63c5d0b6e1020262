/*
 * Exercises a list of user classes that is standard, discrete or continuous: adding, lookup,
 * consistency check, merge and editing. The helpers build classes whose index is unset, and
 * list_of fixes the type of a list before it adds them, because add applies the rules of that
 * type. Calls that can refuse return false and most leave their reason in _last_error, which the
 * tests compare word for word. Indices matter throughout: the first letter of a class key comes
 * from the index, and the keys set the map order that at and names follow.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Fixtures.hpp"
#include "QvConstants.hpp"
#include "UserClassList.hpp"

namespace {

// Shared by the classes both helpers build; the colormap test alone compares it, as the color of
// the class at position 0.
const QuorColor grey_color{0.5, 0.5, 0.5};

// A discrete class: name, attribute text, facies; index unset.
UserClass discrete(std::string const& name, std::string const& attribute, unsigned char facies)
{
  // Index −1 leaves the numbering to add. Both limits stay undefined because a set limit makes add
  // leave a warning in _last_error when the list is discrete.
  return UserClass(name, grey_color, facies, false, -1, attribute, undefined_value,
                   undefined_value, false);
}

// A continuous class ]min, max]; its attribute is its name.
UserClass interval(std::string const& name, double min, double max,
                   unsigned char facies = FACIES_UDF_ID)
{
  return UserClass(name, grey_color, facies, false, -1, name, min, max, false);
}

// Builds a list by adding the classes in the order given, so they get the indices 0, 1, 2 and so
// on. A refused class fails the test but does not stop it: the list comes back without that class.
UserClassList list_of(UserClassType type, std::vector<UserClass> const& classes)
{
  UserClassList list;
  list.type(type);
  // ASSERT_TRUE cannot be used here, as it returns no value from a function that must return a
  // list.
  for (UserClass const& c : classes) EXPECT_TRUE(list.add(c)) << list._last_error;
  return list;
}

// The names in map order.
std::vector<std::string> names(UserClassList const& list)
{
  // at takes a position in the map, which is the index only while the key letters sort in index
  // order; the test with 192 classes shows where they part.
  std::vector<std::string> all;
  for (int i = 0; i < list.size(); ++i) all.push_back(list.at(i)._name);
  return all;
}

// merge gives this text for lists of different types, for a standard list that comes with classes,
// and for a continuous one that comes with two classes.
const char* const not_homogeneous =
    "Well files are not homogeneous (mixing standard, discrete and continuous attribute "
    "description)";

}  // namespace

TEST(UserClassList, NewListIsEmptyAndUndefined)
{
  UserClassList list;
  EXPECT_EQ(list.size(), 0);
  EXPECT_EQ(list.type(), UCT_UNDEFINED);
  EXPECT_EQ(list._last_error, "");
  // Out of range: a default class.
  EXPECT_EQ(list.at(0)._index, -1);
  EXPECT_EQ(list.at(-1)._name, "");
}

TEST(UserClassList, AddGivesAnUnsetIndexTheNextNumber)
{
  UserClassList list = list_of(UCT_DISCRETE, {discrete("Sand", "s", FACIES_CL_ID),
                                              discrete("Silt", "t", FACIES_PB_ID),
                                              discrete("Clay", "c", FACIES_OB_ID)});
  // Three classes are held, with indices 0 to 2, so the unset index becomes 3 and the key letter
  // is A + 3 = D.
  ASSERT_TRUE(list.add(discrete("Coal", "k", FACIES_WL_ID)));
  ASSERT_EQ(list.size(), 4);
  const UserClass added = list.at(3);
  EXPECT_EQ(added._index, 3);
  EXPECT_EQ(added.key(), "D_Coal");
  // Map order is index order, not name order.
  EXPECT_EQ(names(list), (std::vector<std::string>{"Sand", "Silt", "Clay", "Coal"}));
  // A given index equal to the number of classes is accepted as it is.
  UserClass fifth = discrete("Peat", "p", FACIES_WL_ID);
  // Four classes are held by now, so 4 is the next number.
  fifth._index = 4;
  EXPECT_TRUE(list.add(fifth));
}

// Each case starts from a list that holds one class named Sand. The refused add must return false,
// name its reason and leave the list as it was.
TEST(UserClassList, AddRefusals)
{
  UserClass wrong_index = discrete("Peat", "p", FACIES_WL_ID);
  // With one class held the next index is 1, so 5 would leave a gap.
  wrong_index._index = 5;
  struct Case {
    const char* name;
    UserClassType type;
    UserClass added;
    std::string error;
  };
  // The held interval is ]15,30], so ]10,20] is refused for its limit 20 and ]12.3456789,16] for
  // its limit 16. The message prints limits with six significant digits, hence 12.3457. In the
  // last row both name and attribute are present, and the standard list reports the name.
  const Case cases[] = {
      {"continuous, undefined limit", UCT_CONTINUOUS, interval("x", 0, undefined_value),
       "Interval limits must be defined as user class is deduced from continuous variable"},
      {"continuous, overlap", UCT_CONTINUOUS, interval("x", 10, 20),
       "Interval ]10,20] overlaps with another existing user class"},
      {"continuous, overlap, default real text", UCT_CONTINUOUS, interval("x", 12.3456789, 16),
       "Interval ]12.3457,16] overlaps with another existing user class"},
      {"discrete, attribute present", UCT_DISCRETE, discrete("Other", "s", FACIES_OB_ID),
       "Class for attribute value s already exists"},
      {"wrong index", UCT_DISCRETE, wrong_index, "Index 5 of class Peat must be equal to 1"},
      {"name present", UCT_DISCRETE, discrete("Sand", "new", FACIES_OB_ID),
       "Class named Sand already exists"},
      {"standard, name present", UCT_STANDARD, discrete("Sand", "s", FACIES_OB_ID),
       "Class named Sand already exists"},
  };
  for (Case const& c : cases) {
    UserClassList list = c.type == UCT_CONTINUOUS
                             ? list_of(c.type, {interval("Sand", 15, 30)})
                             : list_of(c.type, {discrete("Sand", "s", FACIES_CL_ID)});
    // The refusal must replace a text left by an earlier call.
    list._last_error = "earlier";
    EXPECT_FALSE(list.add(c.added)) << c.name;
    EXPECT_EQ(list._last_error, c.error) << c.name;
    EXPECT_EQ(list.size(), 1) << c.name;
  }
}

TEST(UserClassList, DiscreteClassWithLimitsWarnsAndIsAdded)
{
  UserClassList list;
  list.type(UCT_DISCRETE);
  UserClass c = discrete("Sand", "s", FACIES_CL_ID);
  // One set limit is enough for the warning; _min stays undefined.
  c._max = 3;
  EXPECT_TRUE(list.add(c));
  // A text in _last_error does not mean failure: add returned true here, so callers must go by the
  // returned value.
  EXPECT_EQ(list._last_error, "Interval limits will be ignored as user classes are discrete");
  EXPECT_EQ(list.size(), 1);
}

TEST(UserClassList, OverlapIsCaughtFromTheHeldInterval)
{
  // The comparison is one-sided: it looks at the limits of the interval asked about. The limit 20
  // of ]10,20] lies inside ]15,30], while neither 0 nor 40 does, so the order of adding decides
  // whether add sees the overlap.
  UserClassList list = list_of(UCT_CONTINUOUS, {interval("Mid", 15, 30)});
  EXPECT_FALSE(list.add(interval("Low", 10, 20)));
  EXPECT_EQ(list._last_error, "Interval ]10,20] overlaps with another existing user class");
  // ]0,40] holds ]15,30] strictly: not an overlap for add...
  EXPECT_TRUE(list.add(interval("Wide", 0, 40)));
  // ... but the held interval overlaps the wide one.
  EXPECT_FALSE(list.check_consistency());
  // The check compares the held classes with each other, so Mid is found with its limits 15 and 30
  // inside ]0,40].
  EXPECT_EQ(list._last_error, "Interval Mid overlaps with another existing user class");
  // Touching intervals do not overlap: ]0,10] and ]10,20].
  UserClassList touching = list_of(UCT_CONTINUOUS, {interval("A", 0, 10)});
  EXPECT_TRUE(touching.add(interval("B", 10, 20))) << touching._last_error;
  // ]5,15] has 5 inside A and 15 inside B.
  EXPECT_TRUE(touching.interval_overlaps(interval("C", 5, 15)));
  // Both limits lie inside A.
  EXPECT_TRUE(touching.interval_overlaps(interval("C", 9, 9.5)));
  // Classes of the same name are not compared; lists other than continuous never overlap.
  EXPECT_FALSE(touching.interval_overlaps(interval("A", 9, 9.5)));
  // The classes and their limits stay in the list; the change of type alone turns the comparison
  // off.
  touching.type(UCT_DISCRETE);
  EXPECT_FALSE(touching.interval_overlaps(interval("C", 9, 9.5)));
}

TEST(UserClassList, FaciesAndNameOfAValue)
{
  // The classes cover ]0,20] without a gap. The shared limit 10 belongs to Sand, which includes
  // its upper limit, and not to Shale, which excludes its lower one.
  const UserClassList list =
      list_of(UCT_CONTINUOUS, {interval("Sand", 0, 10, FACIES_CL_ID),
                               interval("Shale", 10, 20, FACIES_OB_ID)});
  struct Case {
    double v;
    unsigned char facies;
    std::string name;
  };
  // Outside the classes a value still counts when it is within 1e-6 of the lowest or highest
  // limit: −5e-7 gets Sand, −2e-6 gets nothing. Without this rule the minimum 0 itself would have
  // no class, since intervals exclude their lower limit.
  const Case cases[] = {
      {5, FACIES_CL_ID, "Sand"},
      {10, FACIES_CL_ID, "Sand"},      // the upper limit is included
      {10.5, FACIES_OB_ID, "Shale"},
      {0, FACIES_CL_ID, "Sand"},       // the lowest limit: the class holding the minimum
      {-5e-7, FACIES_CL_ID, "Sand"},   // within 1e-6 of it
      {-2e-6, FACIES_UDF_ID, "UDF"},
      {20, FACIES_OB_ID, "Shale"},
      {20 + 5e-7, FACIES_OB_ID, "Shale"},  // within 1e-6 of the maximum
      {25, FACIES_UDF_ID, "UDF"},          // outside: the undefined facies and its brief code
  };
  for (Case const& c : cases) {
    EXPECT_EQ(list.get_facies(c.v), c.facies) << c.v;
    EXPECT_EQ(list.get_name(c.v), c.name) << c.v;
  }
  // A continuous list answers with text made from the limits, not with the attribute the class
  // holds, which is Shale here.
  EXPECT_EQ(list.get_attribute("Shale"), "10 - 20");
  // An unknown name gives an empty text.
  EXPECT_EQ(list.get_attribute("Coal"), "");
}

TEST(UserClassList, FaciesAndNameOfAnAttribute)
{
  const UserClassList list = list_of(
      UCT_DISCRETE, {discrete("Sand", "s", FACIES_CL_ID), discrete("Clay", "c", FACIES_OB_ID)});
  // A text argument is looked up as an attribute value, a number as a value within the intervals.
  EXPECT_EQ(list.get_facies("c"), FACIES_OB_ID);
  EXPECT_EQ(list.get_name("c"), "Clay");
  // None: the undefined facies and its label.
  EXPECT_EQ(list.get_facies("x"), FACIES_UDF_ID);
  // This label differs from the UDF that the lookup by number returns when it finds no class.
  EXPECT_EQ(list.get_name("x"), "Undefined");
  // Names and attribute values are searched apart: Sand is a name only, s an attribute only.
  EXPECT_TRUE(list.name_exists("Sand"));
  EXPECT_FALSE(list.name_exists("s"));
  EXPECT_TRUE(list.att_exists("s"));
  EXPECT_FALSE(list.att_exists("Sand"));
  EXPECT_EQ(list.get_attribute("Clay"), "c");
  // Values are for continuous lists: no class in a discrete one, even at 1e30.
  EXPECT_EQ(list.get_facies(undefined_value), FACIES_UDF_ID);
  EXPECT_EQ(list.get_name(undefined_value), "UDF");
}

TEST(UserClassList, MinimumAndMaximum)
{
  const UserClassList list = list_of(
      UCT_CONTINUOUS, {interval("A", -3, 0), interval("B", 0, 5), interval("C", 5, 9)});
  // Both calls return the limit and also copy the class that holds it through the pointer, which
  // may be left out.
  UserClass low;
  UserClass high;
  EXPECT_EQ(list.minimum(&low), -3);
  EXPECT_EQ(low._name, "A");
  EXPECT_EQ(list.maximum(&high), 9);
  EXPECT_EQ(high._name, "C");
  EXPECT_EQ(list.minimum(), -3);

  UserClassList empty;
  empty.type(UCT_CONTINUOUS);
  UserClass untouched = interval("keep", 1, 2);
  // Without classes the minimum is 1e30 and the maximum −1e30, so the minimum is above the
  // maximum. The class passed in is not written, and callers cannot take it for a result.
  EXPECT_EQ(empty.minimum(&untouched), undefined_value);
  EXPECT_EQ(empty.maximum(&untouched), -undefined_value);
  EXPECT_EQ(untouched._name, "keep");
  // Other lists: 1e30 for both.
  const UserClassList other = list_of(UCT_DISCRETE, {discrete("Sand", "s", FACIES_CL_ID)});
  EXPECT_EQ(other.minimum(), undefined_value);
  // Positive here, unlike the −1e30 of an empty continuous list.
  EXPECT_EQ(other.maximum(), undefined_value);
}

// add accepts all these classes; the faults show only when the whole list is checked.
TEST(UserClassList, CheckConsistencyFaults)
{
  struct Case {
    const char* name;
    UserClassType type;
    std::vector<UserClass> classes;
    std::string error;
  };
  // The number in the message is the position, counted from 0. In the last case PB stands before
  // CL, the coarser of the two, so the sizes increase down the list.
  const Case cases[] = {
      {"no attribute", UCT_STANDARD, {discrete("Sand", "", FACIES_CL_ID)},
       "Interval #0 has no name or attribute value"},
      {"no name", UCT_STANDARD,
       {discrete("Sand", "s", FACIES_CL_ID), discrete("", "c", FACIES_OB_ID)},
       "Interval #1 has no name or attribute value"},
      {"increasing grain size", UCT_DISCRETE,
       {discrete("Bar", "b", FACIES_PB_ID), discrete("Lag", "l", FACIES_CL_ID)},
       "Your classes must be ordered in decreasing grain size"},
  };
  for (Case const& c : cases) {
    UserClassList list = list_of(c.type, c.classes);
    EXPECT_FALSE(list.check_consistency()) << c.name;
    EXPECT_EQ(list._last_error, c.error) << c.name;
  }
}

TEST(UserClassList, CheckConsistencyFindsAWrongOrderingIndex)
{
  // The key letter holds the low byte of the index: index 191 wraps to code 0 and its class is
  // the first in map order, at position 0.
  UserClassList list;
  // The standard type lets all classes share the attribute a, which a discrete list would refuse
  // from the second class on.
  list.type(UCT_STANDARD);
  // 192 is the smallest count that wraps: index 190 has code 65 + 190 = 255, and index 191 has
  // 256, whose low byte is 0. Strings compare their bytes as unsigned, so code 0 sorts before the
  // 65 of index 0.
  for (int k = 0; k < 192; ++k)
    ASSERT_TRUE(list.add(discrete("c" + std::to_string(k), "a", FACIES_UDF_ID)));
  EXPECT_EQ(list.at(0)._index, 191);
  // The check expects each class to stand at the position its index gives; here position 0 holds
  // index 191.
  EXPECT_FALSE(list.check_consistency());
  EXPECT_EQ(list._last_error, "Interval c191 has a wrong ordering index");
}

// Missing facies are only warned about: the check returns true and leaves the text in _last_error.
TEST(UserClassList, CheckConsistencyWarnings)
{
  struct Case {
    const char* name;
    UserClassType type;
    std::vector<UserClass> classes;
    std::string error;  // _last_error after the check (it was empty)
  };
  const char* const no_channel =
      "No channelized facies (CL, SP, PB or MP) is mapped in user classes!";
  const char* const no_clay = "No clay facies (OB or WL) is mapped in user classes!";
  // A list without classes lacks both kinds of facies, and the text that remains is the one on
  // clay. An undefined facies between CL and WL does not upset the grain size order. MP with DR
  // raises neither warning, and a standard list may be empty without one.
  const Case cases[] = {
      {"point bar only", UCT_DISCRETE, {discrete("Bar", "b", FACIES_PB_ID)}, no_clay},
      {"no class", UCT_DISCRETE, {}, no_clay},
      {"overbank only", UCT_CONTINUOUS, {interval("Clay", 0, 1, FACIES_OB_ID)}, no_channel},
      {"lag, undefined, wetland", UCT_DISCRETE,
       {discrete("Lag", "l", FACIES_CL_ID), discrete("Unknown", "u", FACIES_UDF_ID),
        discrete("Marsh", "m", FACIES_WL_ID)},
       ""},
      {"mud plug, draping", UCT_DISCRETE,
       {discrete("Plug", "p", FACIES_MP_ID), discrete("Drape", "d", FACIES_DR_ID)}, ""},
      {"standard, no warning", UCT_STANDARD, {}, ""},
  };
  for (Case const& c : cases) {
    UserClassList list = list_of(c.type, c.classes);
    EXPECT_TRUE(list.check_consistency()) << c.name;
    EXPECT_EQ(list._last_error, c.error) << c.name;
  }
}

TEST(UserClassList, MergeRefusals)
{
  UserClassList discrete_list = list_of(UCT_DISCRETE, {discrete("Sand", "s", FACIES_CL_ID)});
  const UserClassList continuous_list = list_of(UCT_CONTINUOUS, {interval("A", 0, 1)});
  // The types are compared before anything is merged.
  EXPECT_FALSE(discrete_list.merge(continuous_list));
  EXPECT_EQ(discrete_list._last_error, not_homogeneous);

  UserClassList undefined_list;
  // Two undefined lists have the same type, yet they are refused, with a text of their own.
  EXPECT_FALSE(undefined_list.merge(UserClassList()));
  EXPECT_EQ(undefined_list._last_error, "User class list is undefined.");

  UserClassList two = list_of(UCT_CONTINUOUS, {interval("A", 0, 3)});
  // A continuous list is merged as one class that spans the total range of a file. This one has
  // two classes, so it is refused and A keeps its upper limit 3.
  const UserClassList other = list_of(UCT_CONTINUOUS, {interval("B", 5, 6), interval("C", 6, 7)});
  EXPECT_FALSE(two.merge(other));
  EXPECT_EQ(two._last_error, not_homogeneous);
  EXPECT_EQ(two.at(0)._max, 3);
}

// Standard lists merge only while both are empty. Classes in the argument give a refusal, classes
// in the receiving list an exception.
TEST(UserClassList, MergeStandardLists)
{
  UserClassList list;
  list.type(UCT_STANDARD);
  UserClassList other;
  other.type(UCT_STANDARD);
  EXPECT_TRUE(list.merge(other));
  // A standard file needs no class: one that comes with classes is not homogeneous.
  ASSERT_TRUE(other.add(discrete("Sand", "s", FACIES_CL_ID)));
  EXPECT_FALSE(list.merge(other));
  EXPECT_EQ(list._last_error, not_homogeneous);
  // Merging into a standard list that holds classes is a broken invariant.
  EXPECT_TRUE(ThrowsInvariant([&] { other.merge(list); }, "_list.size() == 0",
                              "src/kernel/UserClassList.cpp"));
}

TEST(UserClassList, MergeDiscreteAddsNewClassesAfterTheOthers)
{
  UserClassList list = list_of(
      UCT_DISCRETE, {discrete("Sand", "s", FACIES_CL_ID), discrete("Clay", "c", FACIES_OB_ID)});
  // Sand is matched by name although its attribute differs, Mud by its attribute c although its
  // name differs. Only Silt is new in both.
  const UserClassList other = list_of(
      UCT_DISCRETE, {discrete("Sand", "x", FACIES_PB_ID), discrete("Silt", "t", FACIES_LV_ID),
                     discrete("Mud", "c", FACIES_WL_ID)});
  EXPECT_TRUE(list.merge(other));
  // Sand (name present) and Mud (attribute present) are skipped.
  EXPECT_EQ(names(list), (std::vector<std::string>{"Sand", "Clay", "Silt"}));
  // Silt had index 1 in its own list; it is renumbered to follow the two classes already here, and
  // its key letter changes with it.
  EXPECT_EQ(list.at(2)._index, 2);
  EXPECT_EQ(list.at(2).key(), "C_Silt");
  // The held Sand keeps its facies; the PB of the other Sand is dropped.
  EXPECT_EQ(list.at(0)._facies, FACIES_CL_ID);
}

// A merge moves only the lowest and the highest limit, and only outwards; the limits between
// classes stay where they are.
TEST(UserClassList, MergeContinuousWidensTheExtremeClasses)
{
  UserClassList list = list_of(UCT_CONTINUOUS, {interval("A", 0, 3), interval("B", 3, 6)});
  // ]5,8]: nothing below 0, the upper class reaches 8.
  EXPECT_TRUE(list.merge(list_of(UCT_CONTINUOUS, {interval("total", 5, 8)})));
  EXPECT_EQ(list.at(0)._min, 0);
  EXPECT_EQ(list.at(0)._max, 3);
  EXPECT_EQ(list.at(1)._min, 3);
  // The larger of 6 and 8.
  EXPECT_EQ(list.at(1)._max, 8);
  // ]-2,1]: the lower class reaches −2.
  EXPECT_TRUE(list.merge(list_of(UCT_CONTINUOUS, {interval("total", -2, 1)})));
  EXPECT_EQ(list.at(0)._min, -2);
  // The upper limit 1 of the second range is below 8, so it does not pull the class back.
  EXPECT_EQ(list.at(1)._max, 8);
  // The class named total gives its limits only and does not enter the list.
  EXPECT_EQ(names(list), (std::vector<std::string>{"A", "B"}));
  // An empty continuous list has no class to widen.
  UserClassList empty;
  empty.type(UCT_CONTINUOUS);
  EXPECT_TRUE(empty.merge(list_of(UCT_CONTINUOUS, {interval("total", 5, 8)})));
  EXPECT_EQ(empty.size(), 0);
}

TEST(UserClassList, UpdateDeleteSwap)
{
  UserClassList list = list_of(UCT_DISCRETE, {discrete("a", "1", FACIES_OB_ID),
                                              discrete("b", "2", FACIES_PB_ID),
                                              discrete("c", "3", FACIES_CL_ID)});
  // update: the class at the position of its index.
  UserClass changed = discrete("bb", "22", FACIES_SP_ID);
  // The index picks the class to replace, so the name, attribute and facies may all change.
  changed._index = 1;
  EXPECT_TRUE(list.update(changed));
  EXPECT_EQ(names(list), (std::vector<std::string>{"a", "bb", "c"}));
  // Index 3 equals the number of classes: add would take it as the next number, but update needs a
  // class that is already there.
  changed._index = 3;
  EXPECT_FALSE(list.update(changed));
  changed._index = -1;
  EXPECT_FALSE(list.update(changed));

  // swap: indices and keys exchanged.
  EXPECT_FALSE(list.swap(0, 3));
  EXPECT_FALSE(list.swap(-1, 0));
  // Classes a and c trade the indices 0 and 2 and their keys are rebuilt, so A_a becomes C_a and
  // C_c becomes A_c. Class bb keeps B.
  EXPECT_TRUE(list.swap(0, 2));
  EXPECT_EQ(names(list), (std::vector<std::string>{"c", "bb", "a"}));
  EXPECT_EQ(list.at(0).key(), "A_c");
  EXPECT_EQ(list.at(2)._index, 2);

  // del: later classes move down one index.
  EXPECT_FALSE(list.del(3));
  // bb moves from index 1 to 0 and a from 2 to 1. Their keys must follow, or the map order would
  // no longer match the indices.
  EXPECT_TRUE(list.del(0));
  EXPECT_EQ(names(list), (std::vector<std::string>{"bb", "a"}));
  EXPECT_EQ(list.at(0).key(), "A_bb");
  EXPECT_EQ(list.at(1)._index, 1);
  // SP now stands before OB. As first built, with PB before CL, the list would have failed on
  // grain size.
  EXPECT_TRUE(list.check_consistency());
  EXPECT_EQ(list.type(), UCT_DISCRETE);

  // Deleting the only class of a discrete list leaves an empty standard list.
  UserClassList one = list_of(UCT_DISCRETE, {discrete("a", "1", FACIES_CL_ID)});
  EXPECT_TRUE(one.del(0));
  EXPECT_EQ(one.size(), 0);
  // clear differs: it leaves the type undefined.
  EXPECT_EQ(one.type(), UCT_STANDARD);
}

// With a text, type_string sets the type and returns it; without one it returns the text of the
// current type.
TEST(UserClassList, TypeTexts)
{
  UserClassList list;
  struct Case {
    std::string text;
    UserClassType type;
    std::string back;
  };
  const Case cases[] = {
      {"continuous", UCT_CONTINUOUS, "continuous"},
      {"discrete", UCT_DISCRETE, "discrete"},
      {"standard", UCT_STANDARD, "standard"},
      {"Standard", UCT_UNDEFINED, "undefined"},
      {"", UCT_UNDEFINED, "undefined"},
  };
  for (Case const& c : cases) {
    // Starting from discrete shows that an unknown text resets the type to undefined and does not
    // keep the old one.
    list.type(UCT_DISCRETE);
    EXPECT_EQ(list.type_string(c.text), c.type) << c.text;
    EXPECT_EQ(list.type(), c.type) << c.text;
    EXPECT_EQ(list.type_string(), c.back) << c.text;
  }
  // A number that is none of the types reads back as undefined too.
  list.type(static_cast<UserClassType>(9));
  EXPECT_EQ(list.type_string(), "undefined");
}

TEST(UserClassList, ColormapClearAndCopies)
{
  UserClassList list = list_of(UCT_DISCRETE, {discrete("Sand", "s", FACIES_CL_ID)});
  UserClass clay = discrete("Clay", "c", FACIES_OB_ID);
  clay._color = QuorColor{0.0, 1.0, 0.0};
  ASSERT_TRUE(list.add(clay));
  // Entries are keyed by class name in map order, and a color can be asked for by name or by
  // position.
  const QuorColormap colors = list.get_colormap();
  EXPECT_EQ(colors.keys(), (StringList{"Sand", "Clay"}));
  EXPECT_TRUE(SameColor(colors.color("Clay"), QuorColor{0.0, 1.0, 0.0}));
  EXPECT_TRUE(SameColor(colors.color(0), grey_color));

  UserClassList copy(list);
  // Deleting from the copy must not reach the original, which still holds two classes.
  copy.del(0);
  EXPECT_EQ(list.size(), 2);
  list._last_error = "text";
  // clear resets the classes, the type and the last error together.
  list.clear();
  EXPECT_EQ(list.size(), 0);
  EXPECT_EQ(list.type(), UCT_UNDEFINED);
  EXPECT_EQ(list._last_error, "");
  // One class is left from the deletion above; clearing the original did not touch it.
  EXPECT_EQ(copy.size(), 1);
}
