// The plane point Point2D and the point functions sqnorm, lgth and arc_tan.
//
// Declared here rather than taken from Point2D.hpp: Python gets the constructors, the distance and
// products, the in-place transformations and rotations, the in-place arithmetic, the exact
// comparisons, the coordinate accessors and debug; not the free arithmetic operators, assignment
// or the stream operators. Unnamed parameters are the ones Python names arg1 and arg2.
//
// Ownership: the constructor and the in-place operators give owned objects (an operator moves the
// ownership of self's object to its result, conventions.i rule 3); the methods that return the
// point they changed give borrowed results on it, which keep self alive and are refused once the
// point has been destroyed all the same (conventions.i rule 5). __eq__ and __ne__ answer
// NotImplemented to anything that is not a point.

%{
#include "Point2D.hpp"
%}

%tarvo_borrowed_reference(Point2D)
%tarvo_lender_self(Point2D)

// Missing trailing arguments take their defaults inside one prototype, also where the name is
// overloaded; overloaded entries take positional arguments only.
%feature("compactdefaultargs") Point2D::Point2D;

// __eq__ and __ne__ are stock "maybecall" operators: any failure to convert their arguments
// (None as the other point included) is cleared and answered by NotImplemented.

// One-line docstrings; help() shows them under each signature.
%feature("docstring") Point2D
"A point or vector of the plane (x, y in m).";
%feature("docstring") Point2D::get_abscissa
"The x coordinate.";
%feature("docstring") Point2D::get_ordinate
"The y coordinate.";
%feature("docstring") Point2D::distance
"The distance to another point.";

class Point2D {
public:
  Point2D(QV_real const& x = 0.0, QV_real const& y = 0.0);
  Point2D(Point2D const& p);
  %extend {
    // The borrowed results on the point die with it.
    ~Point2D() {
      tarvo_binding::forget_borrowed($self);
      delete $self;
    }
  }

  QV_real distance(Point2D const&) const;
  Point2D& transform(Point2D const& translate, Point2D const& dilate, bool do_round = false);
  QV_real scalar(Point2D const&) const;
  QV_real vectorial(Point2D const&) const;
  Point2D& reset(QV_real const& x = 0.0, QV_real const& y = 0.0);
  Point2D& rotate_half_pi();
  Point2D& rotate_pi();
  Point2D& rotate(Point2D const& centre, QV_real const& angle);
  Point2D& rotate(Point2D const& centre, QV_real const& cosine, QV_real const& sine);
  Point2D& rotate_inv(Point2D const& centre, QV_real const& angle);
  Point2D& rotate_inv(Point2D const& centre, QV_real const& cosine, QV_real const& sine);

  Point2D& operator+=(Point2D const&);
  Point2D& operator-=(Point2D const&);
  Point2D& operator*=(QV_real const&);
  Point2D& operator/=(QV_real const&);
  bool operator==(Point2D const&) const;
  bool operator!=(Point2D const&) const;

  QV_real get_abscissa() const;
  void set_abscissa(QV_real const& x);
  QV_real get_ordinate() const;
  void set_ordinate(QV_real const& y);
  std::string debug() const;
};

// One-line docstrings; help() shows them under each signature.
%feature("docstring") sqnorm
"The squared length of a vector (a Point2D).";
%feature("docstring") lgth
"The length of a vector (a Point2D).";
%feature("docstring") arc_tan
"The direction of a vector (a Point2D), in radians.";

QV_real sqnorm(Point2D const&);
QV_real lgth(Point2D const&);
QV_real arc_tan(Point2D const&);
