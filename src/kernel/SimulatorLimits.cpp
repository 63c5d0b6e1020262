// The limits a simulation's parameters must keep for its steps to be computed at all: the
// parameter table's ranges admit each key alone, but some combinations (a huge lag with a
// channel crossing it, margins of many widths on a fine grid, a constant event thickness of
// kilometres, an age set far past the piles) make a step of the run impossible. init and
// newSequence refuse those before anything is built or run, naming the keys, the value reached
// and the limit; otherwise the run would stop mid-way on the kernel's own bounds.
//
// Notation:
//   nx, ny      the domain's node counts; dx, dy its lags (m);
//   f, W        CHNL_MARGIN (channel widths) and CHNL_WIDTH (m);
//   mx, my      the margins (cells): trunc(f·W / dx), trunc(f·W / dy) (Network::margin_cells);
//   Ex, Ey      the extent of the domain with its margins (m): (nx − 1 + 2·mx)·dx and
//               (ny − 1 + 2·my)·dy;
//   θ           the flow direction relative to the grid (radians; MeanderCalculator::
//               relative_flow_direction of DOMAIN_GRID_DIR and CHNL_FLW_DIR), c = cos θ,
//               s = sin θ;
//   L           the distance between the upstream and the downstream margin lines, across which
//               every channel runs: the extended grid projected on the flow, L = Ex·|c| + Ey·|s|;
//   hw          the half-width W / 2.
#include "Simulator.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <cstdint>
#include <sstream>
#include <string>

#include "Channel.hpp"
#include "DepositionSet.hpp"
#include "DistributionGenerator.hpp"
#include "Domain.hpp"
#include "EventKeys.hpp"
#include "MeanderCalculator.hpp"
#include "Network.hpp"
#include "Parameters.hpp"
#include "RealText.hpp"
#include "TimeProcess.hpp"

namespace {

constexpr double largest_int = std::numeric_limits<int>::max();

// Whether a clock of that record ever fires (TimeProcess::createInstance): periodic with a period
// above 0, or Poisson with a mean above 0.
bool clock_fires(TimeProcessParamType const& record)
{
  if (record.type == FREQ_PERIODIC) return record.period > 0;
  if (record.type == FREQ_POISSON) return record.poisson_mean > 0;
  return false;
}

// The least every draw of an aggradation law lays, when its draws are bounded below: the
// constant, or the lower bound of a uniform law; the keys that set it, and those to reduce.
// None (false) for the normal and lognormal laws, whose draws have no lower bound above 0.
struct LawFloor {
  double smallest = 0;
  bool exact = false;  // every draw is the smallest (a constant)
  std::string keys;
  std::string reduce;
};

bool law_floor(DistGenParamType const& law, LawFloor& least)
{
  std::ostringstream text;
  if (law.type == DIST_CONSTANT) {
    least.smallest = law.constant;
    least.exact = true;
    text << KEY_AG_OB_CONST << " " << real_with_digits(law.constant) << " m (" << KEY_AG_OB_DIST
         << " " << DIST_CONSTANT << ", a constant)";
    least.reduce = KEY_AG_OB_CONST;
  } else if (law.type == DIST_UNIFORM) {
    least.smallest = std::min(law.min, law.max);
    text << KEY_AG_OB_MIN << " " << real_with_digits(law.min) << " m and " << KEY_AG_OB_MAX << " "
         << real_with_digits(law.max) << " m (" << KEY_AG_OB_DIST << " " << DIST_UNIFORM
         << ", uniform)";
    least.reduce = std::string(KEY_AG_OB_MIN) + " and " + KEY_AG_OB_MAX;
  } else {
    return false;
  }
  least.keys = text.str();
  return true;
}

}  // namespace

std::string Simulator::margins_refusal(DomainGeometry const& g, double factor, double width,
                                       double mx, double my)
{
  if (Network::margins_fit(g.nx, g.ny, mx, my)) return std::string();
  std::ostringstream text;
  text << KEY_CHNL_MARGIN << " " << real_with_digits(factor) << " with " << KEY_CHNL_WIDTH << " "
       << real_with_digits(width) << " m on lags " << KEY_DOMAIN_DX << " " << real_with_digits(g.dx)
       << " m and " << KEY_DOMAIN_DY << " " << real_with_digits(g.dy) << " m: margins of "
       << real_with_digits(mx) << " x " << real_with_digits(my) << " cells";
  if (!(mx >= 0 && my >= 0)) {
    // Only keys out of their ranges (init(false)) come here.
    text << ", where a margin is 0 cells or more; set " << KEY_CHNL_MARGIN << " and "
         << KEY_CHNL_WIDTH << " to 0 or more";
    return text.str();
  }
  // (nx + 2·mx)·(ny + 2·my) nodes: the grid of every new course spans domain and margins.
  const double nodes = (g.nx + 2 * mx) * (g.ny + 2 * my);
  text << " around " << g.nx << " x " << g.ny << " nodes make a grid of " << real_with_digits(nodes)
       << " nodes, more than the " << std::numeric_limits<int>::max()
       << " a grid can index; reduce " << KEY_CHNL_MARGIN << " or " << KEY_CHNL_WIDTH
       << ", or enlarge " << KEY_DOMAIN_DX << " and " << KEY_DOMAIN_DY;
  return text.str();
}

std::string Simulator::channel_refusal(DomainGeometry const& g, double width, double mx,
                                       double my, double flow_dir)
{
  const double ex = (g.nx - 1 + 2 * mx) * g.dx;
  const double ey = (g.ny - 1 + 2 * my) * g.dy;
  std::ostringstream text;

  // L = Ex·|c| + Ey·|s|: no channel across the margin lines is shorter. Its resampling keeps it
  // within max_length, and within max_points points some short_spacing·hw apart.
  const double theta = MeanderCalculator::relative_flow_direction(g.rotation, flow_dir);
  const double across = ex * std::fabs(std::cos(theta)) + ey * std::fabs(std::sin(theta));
  const double longest =
      std::min(Channel::max_length, Channel::max_points * Channel::short_spacing * width / 2);
  if (!(across <= longest)) {
    text << KEY_DOMAIN_DX << " " << real_with_digits(g.dx) << " m and " << KEY_DOMAIN_DY << " "
         << real_with_digits(g.dy) << " m on " << g.nx << " x " << g.ny << " nodes, with margins of "
         << real_with_digits(mx) << " x " << real_with_digits(my) << " cells: the domain measures "
         << real_with_digits(across) << " m along the flow (" << KEY_CHNL_FLW_DIR << " "
         << real_with_digits(flow_dir) << "), and a channel across it would be longer than the "
         << real_with_digits(longest) << " m a channel of " << KEY_CHNL_WIDTH << " "
         << real_with_digits(width) << " m may be; reduce " << KEY_DOMAIN_DX << ", " << KEY_DOMAIN_DY
         << " or the node counts";
    return text.str();
  }

  // The cutoff search grid has cells of one width over the domain and its margins: ⌈E / W⌉ + 1
  // cells along each side, and one more for the origin taken below the box.
  struct Side {
    char const* lag_key;
    char const* count_key;
    double lag;
    int count;
    double extent;
  };
  const Side sides[] = {{KEY_DOMAIN_DX, KEY_DOMAIN_NX, g.dx, g.nx, ex},
                        {KEY_DOMAIN_DY, KEY_DOMAIN_NY, g.dy, g.ny, ey}};
  for (Side const& side : sides) {
    const double cells = side.extent / width + 2;
    if (cells <= largest_int) continue;
    text << side.lag_key << " " << real_with_digits(side.lag) << " m on " << side.count_key << " "
         << side.count << " nodes: the domain and its margins span " << real_with_digits(side.extent)
         << " m, " << real_with_digits(side.extent / width) << " channel widths (" << KEY_CHNL_WIDTH
         << " " << real_with_digits(width) << " m), more than the " << std::numeric_limits<int>::max()
         << " cells of one width the cutoff search grid holds along a side; reduce "
         << side.lag_key << " or " << side.count_key << ", or widen " << KEY_CHNL_WIDTH;
    return text.str();
  }
  return std::string();
}

std::string Simulator::aggradation_refusal() const
{
  const int type = _params->getParamInt(KEY_AG_TYPE);
  // Draping lays each draw on every dry pillar; incision lowers the channel, and the pillars
  // under it, by the draw. Only a clock that fires has events.
  if (type != AGG_DR && type != AGG_ER) return std::string();
  if (!clock_fires(clock_record(*_params, OB_CLOCK_KEYS))) return std::string();
  LawFloor least;
  if (!law_floor(law_record(*_params, OB_LAW_KEYS), least)) return std::string();
  if (!(least.smallest > DepositionSet::max_step)) return std::string();
  const bool draping = type == AGG_DR;
  std::ostringstream text;
  text << least.keys << " with " << KEY_AG_TYPE << " " << type
       << (draping ? " (draping): every draping event would lay " :
                     " (incision): every incision event would cut ")
       << (least.exact ? "" : "at least ") << real_with_digits(least.smallest) << " m, more than the "
       << DepositionSet::max_step
       << (draping ? " m one deposit may lay; reduce " : " m one erosion may remove; reduce ")
       << least.reduce;
  return text.str();
}

bool Simulator::bridges_beyond_span(QV_age age, QV_age top)
{
  // The next iteration lays its deposits at age + 1: age + 1 − top > max_span.
  return age >= top && age - top >= DepositionSet::max_span;
}

std::string Simulator::age_refusal() const
{
  // The first iteration lays its deposits at age + 1; on every pillar (the newest top included)
  // they would bridge more than max_span iterations when age − newest ≥ max_span.
  const QV_age age = getAge();
  const QV_age newest = _domain->oldest_age();
  if (!bridges_beyond_span(age, newest)) return std::string();
  std::ostringstream text;
  text << "age " << age << ": the deposits of the next iteration would come "
       << std::uint64_t(age) + 1 - newest << " iterations after the newest one (age " << newest
       << "), more than the " << DepositionSet::max_span
       << " one deposit may bridge; set an age of at most "
       << std::uint64_t(newest) + DepositionSet::max_span - 1;
  return text.str();
}

std::string Simulator::flow_refusal() const
{
  // A channel kept at its size keeps the flow it has; the keys' flow comes with the next channel
  // set up, which Channel::init_flow refuses then, during the run.
  if (!run_start_sets_channel_up()) return std::string();
  const double hmean = _calc->hmean_from_hmax(_params->getParamDouble(KEY_CHNL_MAX_DEPTH));
  return _calc->flow_refusal(hmean, _params->getParamDouble(KEY_CHNL_WAVELENGTH),
                             _params->getParamDouble(KEY_DOMAIN_SLOPE));
}

std::string Simulator::sequence_refusal() const
{
  const DomainGeometry g = geometry_of(*_domain);
  const double factor = _params->getParamDouble(KEY_CHNL_MARGIN);
  const double width = _params->getParamDouble(KEY_CHNL_WIDTH);
  // The margins the sequence will use: a CHNL_MARGIN already applied keeps the domain's own
  // (a new width alone does not move them, Network::update_margins).
  double mx = _domain->margin_x();
  double my = _domain->margin_y();
  if (factor != _network->margin_factor()) {
    mx = Network::margin_cells(factor, width, g.dx);
    my = Network::margin_cells(factor, width, g.dy);
  }
  std::string refusal = margins_refusal(g, factor, width, mx, my);
  // Every sequence but draping creates or keeps a channel across the domain.
  if (refusal.empty() && _params->getParamInt(KEY_AG_TYPE) != AGG_DR)
    refusal = channel_refusal(g, width, mx, my, _params->getParamDouble(KEY_CHNL_FLW_DIR));
  if (refusal.empty()) refusal = flow_refusal();
  if (refusal.empty()) refusal = aggradation_refusal();
  if (refusal.empty()) refusal = age_refusal();
  return refusal;
}
