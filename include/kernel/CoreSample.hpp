#pragma once
// CoreSample: one interval of a core (Core), stored by its bottom only: its top is the bottom of
// the sample above it, or the core's head for the first sample.
//
// A plain value: owns its fields (two texts included), borrows nothing. Quantities:
//   facies     facies id 0 to 13 (0 = undefined); the full constructor turns an id above 13 into 0;
//   length     length along the hole (m): 3D distance from the top point to the bottom point;
//              the full constructor raises a length below min_length (0.01 m) to it;
//   height     vertical thickness (m): top elevation − bottom elevation;
//   zbot       bottom elevation (m, geographic);
//   location   geographic location (x, y, m) of the bottom point;
//   age        age in iterations (0 when the source gives none);
//   granulo    grain-size class 0 to 15, kept as given;
//   attribute  label: the brief code of the facies for standard facies, the attribute text of a
//              well log, the class name of a user class; "??" when a keyword well file gives none;
//   value      continuous attribute value; 1e30 when the sample has none;
//   code       raw code of a non-standard discrete attribute; empty otherwise.
// The setters store what they are given; the core that holds the sample keeps the invariants
// between samples (Core.hpp). Nothing fails.

#include <string>

#include "Point2D.hpp"
#include "QvTypes.hpp"

class CoreSample {
public:
  // Shortest length along the hole of a sample (m): one centimetre, the resolution of the
  // deposit piles.
  static constexpr double min_length = 0.01;

  // Undefined facies, length min_length, height 0, bottom 0 at (0, 0), age 0, class 0,
  // attribute "??", value 1e30, empty code.
  CoreSample();
  // Every field in order; a facies id above 13 becomes 0 and a length below min_length (or NaN)
  // becomes min_length.
  CoreSample(unsigned char facies, double length, double height, double zbot, double x, double y,
             QV_age age, unsigned char granulo, std::string const& attribute, double value,
             std::string const& code);
  CoreSample(CoreSample const&) = default;
  CoreSample& operator=(CoreSample const&) = default;
  virtual ~CoreSample() = default;

  unsigned char facies() const { return _facies; }
  void facies(unsigned char id) { _facies = id; }
  double length() const { return _length; }
  void length(double l) { _length = l; }
  double height() const { return _height; }
  void height(double h) { _height = h; }
  double zbot() const { return _zbot; }
  void zbot(double z) { _zbot = z; }
  Point2D const& location() const { return _location; }
  void location(Point2D const& p) { _location = p; }
  QV_age age() const { return _age; }
  void age(QV_age a) { _age = a; }
  unsigned char granulo() const { return _granulo; }
  void granulo(unsigned char c) { _granulo = c; }
  std::string const& attribute() const { return _attribute; }
  void attribute(std::string const& text) { _attribute = text; }
  double value() const { return _value; }
  void value(double v) { _value = v; }
  std::string const& code() const { return _code; }
  void code(std::string const& text) { _code = text; }

private:
  unsigned char _facies;
  double _length;
  double _height;
  double _zbot;
  Point2D _location;
  QV_age _age;
  unsigned char _granulo;
  std::string _attribute;
  double _value;
  std::string _code;
};
