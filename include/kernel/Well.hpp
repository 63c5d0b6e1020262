#pragma once
// Well: the conditioning well that may stand on a deposit pillar's node, seen from the pillar.
//
// This form holds only what the pillar reaches: the column base (VCollection: locations,
// reference elevation, bottom, top, upper limit, with their setters), the wet flag, and the three
// reports of the pillar's deposits and erosions, which change nothing yet. The bricks, the
// honouring state and the rules that move them replace this form later; the pillar's calls stay
// as they are. A pillar refers to at most one well and never owns it.

#include "Facies.hpp"
#include "VCollection.hpp"

class DepositionSet;

class Well : public VCollection {
public:
  // Column at elevation 0 (VCollection(0)), not wet.
  Well();
  ~Well() override = default;

  // Wet flag: true while the well's pillar has a non-zero water depth.
  bool wet() const { return _wet; }
  void wet(bool w) { _wet = w; }

  // The pillar received a deposit of facies, thickness th (m), bottom zdep (m, relative; its top
  // zdep + th is the pillar's new top), under water depth wd (m). Changes nothing yet.
  void deposit(const Facies& facies, double th, double zdep, double wd,
               const DepositionSet& pillar);
  // The pillar was eroded from its top down to z (m, relative), its new top. Changes nothing yet.
  void erode_down_to(double z, double wd, const DepositionSet& pillar);
  // The pillar was eroded from its base up to z (m, relative), its new bottom. Changes nothing yet.
  void erode_up_to(double z, double wd);

private:
  bool _wet;
};
