// Histogram: classes of sample height, counted or as exceedance curves.
//
// Notation:
//   h        height of a sample (vertical thickness, m)
//   dz       class thickness (_max − _min) / _nl
//   u        upper bound of the current class, accumulated from _min by repeated addition of dz
//   n_t      number of sand heights of text t; r_t those at least u (remaining)
#include "Histogram.hpp"

#include <algorithm>
#include <vector>

#include "Facies.hpp"
#include "Invariant.hpp"
#include "OutDataFile.hpp"
#include "StagedFiles.hpp"

namespace {

// A height this close above a class's upper bound still belongs to the class (m).
constexpr double CLASS_TOLERANCE = 1e-6;
// Exceedance mode announces this many steps in all for gathering and sorting.
constexpr int EXCEEDANCE_SORT_STEPS = 13;

// Whether the facies register knows text as the brief code of a sand facies.
bool registered_sand(std::string const& text)
{
  unsigned char id = 0;
  return Facies::facies_register().is_registered(text, id) && Facies::is_sand(id);
}

}  // namespace

Histogram::Histogram(bool exceedance, int progress_step)
    : Proportion(), _exceedance(exceedance), _progress_step(progress_step), _heights()
{
}

void Histogram::compute(CoreList const& cl)
{
  check_level_stores("src/kernel/Histogram.cpp", __LINE__);
  const double dz = level_thickness();
  if (_exceedance) {
    compute_exceedance(cl, dz);
  } else {
    compute_counts(cl, dz);
  }
}

// Each sample of height h ≤ max adds 1 to its text in the class k with
// u_{k−1} + 1e-6 < h ≤ u_k + 1e-6 (class 0 for any h ≤ u_0 + 1e-6), and 1 to unavailable in
// every other class; then everything is divided by the number of samples n.
void Histogram::compute_counts(CoreList const& cl, double dz)
{
  int n = 0;
  int since = 0;
  for (Core const& core : cl) {
    // A core without samples brings no sample and adds nothing.
    for (CoreSample const& s : core.samples()) {
      ++n;
      const double h = s.height();
      if (h > _max) continue;
      int k = 0;
      double u = _min + dz;
      // The last class takes any h up to max, even when the accumulated bound falls short of it.
      while (h > u + CLASS_TOLERANCE && k < _nl - 1) {
        _punavailable[idx(k)] += 1;
        ++k;
        u += dz;
      }
      add_prop(s.attribute(), Facies::is_sand(s.facies()), k, 1);
      for (int above = k + 1; above < _nl; ++above) _punavailable[idx(above)] += 1;
    }
    if (++since >= _progress_step) {
      since = 0;
      if (!progress(1)) return;
    }
  }
  normalize_by_nb(n);
}

// For each class k and text t: p = r_t / n_t, the fraction of t's sand heights that reach u_k
// (a height equal to u_k reaches it); unavailable = 1 − Σ_t p; then everything is divided by the
// number of texts.
void Histogram::compute_exceedance(CoreList const& cl, double dz)
{
  _heights.clear();
  int since = 0;
  for (Core const& core : cl) {
    for (CoreSample const& s : core.samples())
      if (Facies::is_sand(s.facies())) _heights[s.attribute()].push_back(s.height());
    if (since >= _progress_step) {
      (void)progress(1);
      since = 0;
    }
    ++since;
  }
  for (auto& text : _heights) {
    std::sort(text.second.begin(), text.second.end());
    (void)progress(1);
  }
  (void)progress(EXCEEDANCE_SORT_STEPS - static_cast<int>(_heights.size()));

  // Per text, in key order: its name, sand flag and sorted heights; cur_nb[fac] heights at least
  // the current bound remain, from cursor[fac] on.
  struct Text {
    std::string const* name;
    bool sand;
    RealList const* heights;
  };
  std::vector<Text> texts;
  for (auto const& text : _heights)
    texts.push_back(Text{&text.first, registered_sand(text.first), &text.second});
  std::vector<int> cur_nb;
  std::vector<std::size_t> cursor(texts.size(), 0);
  for (Text const& t : texts) cur_nb.push_back(static_cast<int>(t.heights->size()));

  double u = _min;
  for (int k = 0; k < _nl; ++k) {
    u += dz;
    double sum = 0;
    for (std::size_t fac = 0; fac < texts.size(); ++fac) {
      RealList const& h = *texts[fac].heights;
      while (cursor[fac] < h.size() && h[cursor[fac]] < u) {
        --cur_nb[fac];
        QV_ASSERT_IN(cur_nb[fac] >= 0, "src/kernel/Histogram.cpp");
        ++cursor[fac];
      }
      const double p = static_cast<double>(cur_nb[fac]) / static_cast<double>(h.size());
      add_prop(*texts[fac].name, texts[fac].sand, k, p);
      sum += p;
    }
    _punavailable[idx(k)] = 1 - sum;
    if (!progress(1)) return;
  }
  normalize_by_nb(static_cast<int>(texts.size()));
}

bool Histogram::save(std::string const& file, std::vector<std::string>& failure) const
{
  std::string reason;
  std::string cause;  // why the file did not open or was not written whole
  const bool written = StagedFiles::write_through(
      file,
      [this, &cause](std::string const& temporary) {
        OutDataFile out(temporary);
        if (out.good()) {
          titles(out, false, false, false, false);
          proportions(out, false, false, false, QV_UNKNOWN_REAL_VALUE, QV_UNKNOWN_REAL_VALUE);
          out.close();
        }
        cause = out.cause();
        return !out.fail();
      },
      reason);
  if (written) return true;
  failure.clear();
  if (!reason.empty()) failure.push_back(reason);
  failure.push_back("Cannot save histogram into file " + file + cause);
  return false;
}
