#pragma once
// Centerline: the nodes of a channel centerline as a points set (x, y, elevation in the frame the
// channel side chooses, plus named auxiliary values), saved to and read from a centerline file.
//
// A PointsSet (see PointsSet.hpp for ownership, the file layout and failures) whose file carries
// the title "Centerline": its second comment line is "Centerline saved by Tarvo".

#include <string>

#include "PointsSet.hpp"

class Centerline : public PointsSet {
public:
  Centerline();
  Centerline(Centerline const& centerline);
  ~Centerline() override;

  // PointsSet::write(path, "Centerline").
  bool write(std::string const& path) const;
  using PointsSet::write;
};
