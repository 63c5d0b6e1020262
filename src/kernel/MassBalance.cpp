// Notation: th a thickness (m of deposit over one grid cell), c a grain-size class (0 finest to
// 15 coarsest), A the mesh area (m²). Accounts are thicknesses; volumes are accounts × A.
#include "MassBalance.hpp"

#include <algorithm>
#include <iomanip>
#include <ostream>
#include <sstream>
#include <string>

#include "Invariant.hpp"

namespace {

// Widths of the printed table: header cells, row labels, numbers; significant digits.
constexpr int header_width = 13;
constexpr int label_width = 11;
constexpr int number_width = 11;
constexpr int number_digits = 3;

const char* const header_cells[] = {"Gr. Class |", "Input Vol. |", "Eroded |", "Deposited |",
                                    "Eroded-Dep.|", "Avail. Vol."};

bool is_channel_deposit(unsigned char id)
{
  return id == FACIES_CL_ID || id == FACIES_PB_ID || id == FACIES_CF_ID;
}

bool is_unbooked(unsigned char id) { return id == FACIES_WL_ID || id == FACIES_PL_ID; }

// One row: the label in its field, then the five numbers, each after " |".
void write_row(std::ostream& os, std::string const& label, const double (&values)[5])
{
  os << std::setw(label_width) << label;
  for (double value : values) {
    std::ostringstream number;
    number << std::setprecision(number_digits) << value;
    os << " |" << std::setw(number_width) << number.str();
  }
  os << '\n';
}

}  // namespace

MassBalance::MassBalance(bool turbidite) : _mesh_area(1.0), _turbidite(turbidite) {}

void MassBalance::setMeshArea(double area) { _mesh_area = area; }

void MassBalance::setInitialVolume(double const* v)
{
  for (int c = 0; c < nb_classes; ++c) {
    _input[c] = _available[c] = v[c] / _mesh_area;
    _eroded[c] = _deposited[c] = 0.0;
  }
}

void MassBalance::resetVolume()
{
  for (int c = 0; c < nb_classes; ++c) {
    _available[c] = _input[c];
    _eroded[c] = _deposited[c] = 0.0;
  }
}

void MassBalance::eroded_accounts(double th, Facies const& f)
{
  if (is_unbooked(f.family())) return;
  const int icl = f.granulo_class();
  QV_ASSERT_AT(icl >= 0 && icl < MD_NB_CLASS_GR, "icl >= 0 && icl < MD_NB_CLASS_GR",
               "src/kernel/MassBalance.cpp", __LINE__);
  QV_ASSERT_AT(th >= 0., "thickness >= 0.", "src/kernel/MassBalance.cpp", __LINE__);
  // Eroded sediment becomes available again.
  _available[icl] += th;
  _eroded[icl] += th;
}

void MassBalance::deposited_accounts(double th, Facies const& f, DepositParts& parts)
{
  const unsigned char id = f.family();
  if (id == FACIES_WL_ID) {
    parts.emplace_back(Facies::class_to_granulo(0), th);
    return;
  }
  if (id == FACIES_PL_ID) {
    parts.emplace_back(0.0, th);
    return;
  }
  if (_turbidite && is_channel_deposit(id)) {
    if (!(th > 0)) return;
    // Coarsest available class first: m = min(th, available[c]) is laid with the grain size
    // (c + 1) / 16, so that the deposit fines upward as the supply of each class runs out.
    for (int c = nb_classes - 1; c >= 0 && th > 0; --c) {
      if (!(_available[c] > 0)) continue;
      const double m = std::min(th, _available[c]);
      _deposited[c] += m;
      _available[c] -= m;
      parts.emplace_back(Facies::class_to_granulo(static_cast<unsigned char>(c)), m);
      th -= m;
    }
    if (th > 0) {
      // More than the supply: the rest is booked as the finest class, overdrawing it.
      _deposited[0] += th;
      _available[0] -= th;
      parts.emplace_back(0.0, th);
    }
    return;
  }
  const int c = f.granulo_class();
  _deposited[c] += th;
  _available[c] -= th;
  parts.emplace_back(f.granulo_value(), th);
}

std::ostream& operator<<(std::ostream& os, MassBalance const& mb)
{
  const double area = mb._mesh_area;
  os << std::endl;
  for (const char* cell : header_cells) os << std::setw(header_width) << cell;
  os << '\n';
  double totals[5] = {0, 0, 0, 0, 0};
  for (int c = 0; c < MassBalance::nb_classes; ++c) {
    const double row[5] = {mb._input[c] * area, mb._eroded[c] * area, mb._deposited[c] * area,
                           (mb._eroded[c] - mb._deposited[c]) * area, mb._available[c] * area};
    write_row(os, std::to_string(MassBalance::nb_classes - c), row);
    for (int k : {0, 1, 2, 4}) totals[k] += row[k];
  }
  totals[3] = totals[1] - totals[2];  // the summed eroded minus the summed deposited
  write_row(os, "All", totals);
  return os;
}
