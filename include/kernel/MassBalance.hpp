#pragma once
// MassBalance: the sediment accounts of a simulation by grain-size class: what was supplied,
// what is still available, what was eroded and what was deposited.
//
// Owns its four accounts and two settings; borrows nothing. Classes are indexed 0 (finest) to 15
// (coarsest), MD_NB_CLASS_GR classes, as in the high 4 bits of a Facies. The accounts are
// thicknesses (m of deposit over one grid cell): a volume divided by the mesh area; the printout
// multiplies them back into volumes (m³).
//
// Every pillar books here each deposit that becomes units and each erosion from its top; wetland
// and pelagic sediment are not counted. Per class, every operation keeps
//   _available = _input + _eroded − _deposited,
// and _available may become negative. In turbidite mode the channel's own deposits (channel lag,
// point bar, channel fill) draw on the available sediment, coarsest class first.

#include <iosfwd>
#include <utility>
#include <vector>

#include "Facies.hpp"
#include "QvConstants.hpp"

// (grain size in [0, 1], thickness in m) pieces of one deposit, lowest first.
using DepositParts = std::vector<std::pair<double, double>>;

class MassBalance {
public:
  // Every account 0, mesh area 1 m², turbidite mode from the argument.
  explicit MassBalance(bool turbidite);
  // Copy every field.
  MassBalance(MassBalance const&) = default;
  MassBalance& operator=(MassBalance const&) = default;
  virtual ~MassBalance() = default;

  // Area of one grid cell (m²). Not checked: the simulator passes dx · dy.
  void setMeshArea(double area);
  // v: MD_NB_CLASS_GR volumes (m³) by class: input and available = v[c] / mesh area; eroded and
  // deposited 0.
  void setInitialVolume(double const* v);
  // Start of a period: available = input; eroded and deposited 0, for every class.
  void resetVolume();

  // Books an eroded thickness th (m, ≥ 0) of facies f: available and eroded of f's class grow by
  // th. Wetland and pelagic erosion is not booked (and not checked). Throws "thickness >= 0."
  // (source src/kernel/MassBalance.cpp) for a negative or NaN th, booking nothing. The class is
  // guarded too ("icl >= 0 && icl < MD_NB_CLASS_GR"), a check that a one-byte Facies always passes.
  void eroded_accounts(double th, Facies const& f);

  // Books a deposited thickness th (m) of facies f and appends to parts the (grain size,
  // thickness) pieces in which it is to be laid, lowest first, thicknesses summing to th:
  //   - wetland: (0.0625, th), pelagic: (0.0, th), nothing booked;
  //   - turbidite mode, channel lag, point bar, channel fill: drawn from the available sediment,
  //     class 15 down to 0, one piece per class drawn on (grain size (c + 1) / 16); what no class
  //     can supply is booked on class 0 (its available going negative) as the piece (0.0, rest);
  //     th ≤ 0 (or NaN) books and appends nothing;
  //   - otherwise (draping included): booked on f's class, the single piece (f's grain size, th).
  void deposited_accounts(double th, Facies const& f, DepositParts& parts);

  // The accounts of class c (0 to 15; not checked), as thicknesses (m).
  double input(int c) const { return _input[c]; }
  double available(int c) const { return _available[c]; }
  double eroded(int c) const { return _eroded[c]; }
  double deposited(int c) const { return _deposited[c]; }
  double mesh_area() const { return _mesh_area; }
  bool turbidite() const { return _turbidite; }

  // The table of volumes (m³): a newline (flushed), the header, one row per class from class 0
  // (label 16) to class 15 (label 1), and the total row "All". Columns: input, eroded, deposited,
  // eroded − deposited, available; numbers right-aligned in 11 characters with 3 significant
  // digits. The stream's own format settings are left as they were.
  friend std::ostream& operator<<(std::ostream& os, MassBalance const& mb);

private:
  static constexpr int nb_classes = MD_NB_CLASS_GR;

  double _input[nb_classes] = {};
  double _available[nb_classes] = {};
  double _eroded[nb_classes] = {};
  double _deposited[nb_classes] = {};
  double _mesh_area;
  bool _turbidite;
};
