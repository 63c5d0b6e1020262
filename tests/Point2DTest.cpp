/*
 * Checks the arithmetic of a mutable plane point against results worked out by hand. Most tests
 * lay their inputs in a table of cases and loop over it, so a failure names its case. Methods that
 * change the point are also compared by address with the object they were called on, which is what
 * lets calls be chained. Tolerances are zero except where an angle passes through a rounded cosine
 * and sine.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <iomanip>
#include <limits>
#include <sstream>
#include <string>

#include "Fixtures.hpp"
#include "Point2D.hpp"

namespace {

// The double nearest to pi, not pi itself: its half has a cosine of about 6e-17 instead of 0, so
// turns given by angle need a tolerance.
const double PI = std::acos(-1.0);

}  // namespace

TEST(Point2D, ConstructionDefaultsAndReset)
{
  ExpectPoint(Point2D(), 0, 0, 0, "default");
  ExpectPoint(Point2D(3), 3, 0, 0, "x only");
  ExpectPoint(Point2D(1, 2.5), 1, 2.5, 0, "both");
  Point2D p(7, 8);
  // Equal addresses show that the call hands back the same object, not a copy.
  EXPECT_EQ(&p.reset(), &p);
  ExpectPoint(p, 0, 0, 0, "reset()");
  p.reset(0, 5);
  ExpectPoint(p, 0, 5, 0, "reset(0, 5)");
  p.set_abscissa(2);
  p.set_ordinate(7);
  ExpectPoint(p, 2, 7, 0, "setters");
  Point2D copy(p);
  copy.set_abscissa(9);
  ExpectPoint(p, 2, 7, 0, "copy is independent");
}

TEST(Point2D, MeasuresOfWorkedPoints)
{
  // (3, 4): 3² + 4² = 25, √25 = 5.
  EXPECT_EQ(sqnorm(Point2D(3, 4)), 25);
  // Exact comparison holds here because 9, 16 and 25 are whole numbers and the square root of 25
  // is exact.
  EXPECT_EQ(lgth(Point2D(3, 4)), 5);
  EXPECT_EQ(Point2D(0, 0).distance(Point2D(3, 4)), 5);
  struct Case { const char* name; Point2D p; double angle; };
  // The expected angles follow atan2(y, x), with the origin giving 0. On the negative x axis the
  // sign of a zero ordinate picks the side of the cut: 0 gives pi, −0.0 gives −pi.
  const Case cases[] = {
      {"(3, 4)", Point2D(3, 4), std::atan2(4.0, 3.0)},
      {"origin", Point2D(0, 0), 0},
      {"+y", Point2D(0, 1), PI / 2},
      {"-x", Point2D(-1, 0), PI},
      {"-x below", Point2D(-1, -0.0), -PI},
  };
  for (const Case& c : cases) EXPECT_EQ(arc_tan(c.p), c.angle) << c.name;
  // x·p.y − y·p.x
  EXPECT_EQ(Point2D(1, 0).vectorial(Point2D(0, 1)), 1);
  // Swapping the operands flips the sign: the product is positive when the argument lies
  // counter-clockwise from the receiver.
  EXPECT_EQ(Point2D(0, 1).vectorial(Point2D(1, 0)), -1);
  EXPECT_EQ(Point2D(1, 0).scalar(Point2D(0, 1)), 0);
  EXPECT_EQ(Point2D(2, 3).scalar(Point2D(4, -5)), 8 - 15);
}

TEST(Point2D, RotationsWorkedExamples)
{
  // Turning about a point other than the origin shows that the centre is subtracted first and
  // added back afterwards; the half-pi and pi turns take no centre and go about the origin.
  const Point2D centre(1, 1);
  struct Case { const char* name; Point2D result; double x, y, tol; };
  // (2, 1) about (1, 1): offset (1, 0); a quarter turn counter-clockwise gives offset (0, 1),
  // clockwise (0, −1).
  const Case cases[] = {
      {"rotate by pi/2", Point2D(2, 1).rotate(centre, PI / 2), 1, 2, 1e-15},
      {"rotate_inv by pi/2", Point2D(2, 1).rotate_inv(centre, PI / 2), 1, 0, 1e-15},
      {"rotate cos 0 sin 1", Point2D(2, 1).rotate(centre, 0.0, 1.0), 1, 2, 0},
      {"rotate_inv cos 0 sin 1", Point2D(2, 1).rotate_inv(centre, 0.0, 1.0), 1, 0, 0},
      // cos and sin are used as given: (1, 0)·2 turned by a "quarter" of doubled length.
      {"rotate unnormalised", Point2D(2, 1).rotate(centre, 0.0, 2.0), 1, 3, 0},
      {"rotate_half_pi", Point2D(1, 2).rotate_half_pi(), -2, 1, 0},
      {"rotate_pi", Point2D(1, 2).rotate_pi(), -1, -2, 0},
      // (3, 1) about (1, 1) by pi/6: offset (2, 0) -> (2·cos 30°, 2·sin 30°) = (√3, 1).
      {"rotate by pi/6", Point2D(3, 1).rotate(centre, PI / 6), 1 + std::sqrt(3.0), 2, 1e-15},
      // Clockwise: offset (2, 0) -> (2·cos 30°, −2·sin 30°) = (√3, −1).
      {"rotate_inv by pi/6", Point2D(3, 1).rotate_inv(centre, PI / 6), 1 + std::sqrt(3.0), 0,
       1e-15},
  };
  for (const Case& c : cases) ExpectPoint(c.result, c.x, c.y, c.tol, c.name);

  // The inverse comes first and the turn is chained on its result. The cosine and sine of 0.7 are
  // rounded, so the point comes back only to within 1e-13.
  Point2D p(-3.5, 12.25);
  p.rotate_inv(centre, 0.7).rotate(centre, 0.7);
  ExpectPoint(p, -3.5, 12.25, 1e-13, "rotate_inv then rotate");

  // A quarter turn maps (x, y) to (−y, x), so the zero ordinate becomes an abscissa of −0.0.
  // Equality cannot see that sign, hence the separate signbit check.
  Point2D q(1, 0);
  q.rotate_half_pi();
  EXPECT_TRUE(std::signbit(q.get_abscissa()));  // −0.0, equal to 0
  EXPECT_EQ(q, Point2D(0, 1));

  // Each turn changes the point in place and returns it, whether given an angle, a cosine and
  // sine, or nothing.
  Point2D r(5, 5);
  EXPECT_EQ(&r.rotate(centre, 1.0), &r);
  EXPECT_EQ(&r.rotate_inv(centre, 1.0, 0.0), &r);
  EXPECT_EQ(&r.rotate_half_pi(), &r);
  EXPECT_EQ(&r.rotate_pi(), &r);
}

TEST(Point2D, TransformTranslatesThenDilatesThenRoundsHalfAwayFromZero)
{
  // Each coordinate becomes (p + translate) · dilate, then is rounded if asked. Rounding halves to
  // even would turn −2.5 into −2, so the case expecting −3 tells the two rules apart.
  struct Case { const char* name; Point2D p, translate, dilate; bool round; double x, y; };
  const Case cases[] = {
      // (13 − 10)·0.5 = 1.5 -> 2; (26 − 20)·0.25 = 1.5 -> 2.
      {"halves up", Point2D(13, 26), Point2D(-10, -20), Point2D(0.5, 0.25), true, 2, 2},
      // (−13 − 10)·0.5 = −11.5 -> −12; (−26 − 20)·0.25 = −11.5 -> −12.
      {"halves down", Point2D(-13, -26), Point2D(-10, -20), Point2D(0.5, 0.25), true, -12, -12},
      {"no rounding", Point2D(13, 26), Point2D(-10, -20), Point2D(0.5, 0.25), false, 1.5, 1.5},
      // (1 + 1)·2 = 4, (2 + 1)·3 = 9: translation first.
      {"order", Point2D(1, 2), Point2D(1, 1), Point2D(2, 3), false, 4, 9},
      // 0.5 -> 1 and −2.5 -> −3.
      {"python example", Point2D(0.25, -1.25), Point2D(0, 0), Point2D(2, 2), true, 1, -3},
      // The largest double below 0.5 stays at 0 (adding 0.5 would give 1).
      {"just below half", Point2D(0.49999999999999994, -0.49999999999999994), Point2D(0, 0),
       Point2D(1, 1), true, 0, 0},
  };
  for (const Case& c : cases) {
    // The transform changes its object and the cases are const, so each runs on a copy.
    Point2D p = c.p;
    EXPECT_EQ(&p.transform(c.translate, c.dilate, c.round), &p) << c.name;
    ExpectPoint(p, c.x, c.y, 0, c.name);
  }
}

TEST(Point2D, OperatorsAreComponentWise)
{
  const Point2D p(1, 2);
  const Point2D q(3, 4);
  struct Case { const char* name; Point2D result; double x, y; };
  const Case cases[] = {
      {"p + q", p + q, 4, 6},          {"p - q", p - q, -2, -2},
      {"p * q", p * q, 3, 8},          {"p / q", p / q, 1.0 / 3, 0.5},
      {"p * 2", p * 2.0, 2, 4},        {"2 * p", 2.0 * p, 2, 4},
      {"(4, 8) / 2", Point2D(4, 8) / 2.0, 2, 4},
      // Not 2 divided by each coordinate: the same as (4, 8) / 2.
      {"2 / (4, 8)", 2.0 / Point2D(4, 8), 2, 4},
      {"-p", -p, -1, -2},
  };
  for (const Case& c : cases) ExpectPoint(c.result, c.x, c.y, 0, c.name);

  // The steps build on one another: (1, 2) + (3, 4) = (4, 6), less (1, 2) = (3, 4), doubled = (6,
  // 8), over 4 = (1.5, 2).
  Point2D r(1, 2);
  EXPECT_EQ(&(r += q), &r);
  ExpectPoint(r, 4, 6, 0, "+=");
  EXPECT_EQ(&(r -= p), &r);
  ExpectPoint(r, 3, 4, 0, "-=");
  EXPECT_EQ(&(r *= 2.0), &r);
  ExpectPoint(r, 6, 8, 0, "*=");
  EXPECT_EQ(&(r /= 4.0), &r);
  ExpectPoint(r, 1.5, 2, 0, "/=");
  r /= 0.0;  // no error: infinities
  EXPECT_TRUE(std::isinf(r.get_abscissa()) && std::isinf(r.get_ordinate()));
}

TEST(Point2D, EqualityIsExact)
{
  EXPECT_TRUE(Point2D(1, 2) == Point2D(1, 2));
  EXPECT_FALSE(Point2D(1, 2) != Point2D(1, 2));
  EXPECT_FALSE(Point2D(1, 2) == Point2D(1, 2.0000001));
  // In doubles 0.1 + 0.2 is 0.30000000000000004, so a computed coordinate can differ from the
  // literal it seems to equal.
  EXPECT_FALSE(Point2D(0.1 + 0.2, 0) == Point2D(0.3, 0));
  EXPECT_TRUE(Point2D(0.1 + 0.2, 0) != Point2D(0.3, 0));
  // NaN is unequal to itself, so a point holding one differs even from itself.
  const Point2D nan(std::numeric_limits<double>::quiet_NaN(), 0);
  EXPECT_FALSE(nan == nan);
  EXPECT_TRUE(nan != nan);
}

// Six significant digits make the text lossy: 123456789 is written 1.23457e+08, which reads back
// as 123457000.
TEST(Point2D, TextInDefaultFormatWhateverTheStream)
{
  struct Case { const char* name; Point2D p; const char* text; };
  const Case cases[] = {
      {"plain", Point2D(1.5, 2), "1.5 2"},
      {"undefined and tiny", Point2D(1e30, -0.000001), "1e+30 -1e-06"},
      {"six digits", Point2D(123456789, 0), "1.23457e+08 0"},
      {"python example", Point2D(1234567, 0.1), "1.23457e+06 0.1"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.p.debug(), c.text) << c.name;
    std::ostringstream os;
    // If the stream's settings applied, (1.5, 2) would come out as "1.50 2.00".
    os << std::fixed << std::setprecision(2) << c.p;
    EXPECT_EQ(os.str(), c.text) << c.name;
  }
}

TEST(Point2D, ReadsBackItsText)
{
  // Both values fit in six significant digits, so they survive the text exactly.
  std::istringstream is(Point2D(-2.25, 1e30).debug());
  Point2D p;
  is >> p;
  // Reaching the end of the text while reading the last number does not count as a failure.
  EXPECT_TRUE(static_cast<bool>(is));
  EXPECT_EQ(p, Point2D(-2.25, 1e30));
}

TEST(Point2D, NothingIsValidated)
{
  const double inf = std::numeric_limits<double>::infinity();
  const Point2D p(inf, 1e30);
  EXPECT_EQ(p.get_abscissa(), inf);
  // Infinity minus infinity is NaN, so even the distance from such a point to itself is not 0.
  EXPECT_TRUE(std::isnan(Point2D(inf, 0).distance(Point2D(inf, 0))));
  // The square, 1e60, is still far below the largest double, so the length does not overflow.
  EXPECT_EQ(lgth(Point2D(1e30, 0)), 1e30);
}
