/*
 * A PointsSet whose write() hands the base the label "Centerline" with the path.
 */
#include "Centerline.hpp"

Centerline::Centerline() : PointsSet() {}

Centerline::Centerline(Centerline const& centerline) = default;

Centerline::~Centerline() = default;

bool Centerline::write(std::string const& path) const { return PointsSet::write(path, "Centerline"); }
