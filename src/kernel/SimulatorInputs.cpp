// Input replacement between runs: the shape every input operation shares (readiness, action line,
// one call into the domain or the network, an error trace on a refusal, the age step, the
// exception guard), and the topography, facies, erodibility, upper-limit and tectonic operations.
// The centerline operations are in SimulatorCenterline.cpp.
//
// Geometry of the grids built here: a surface, map or limit made by an operation takes the
// domain's geometry (getGrid); one read from a file keeps the file's own, and the domain resamples
// it onto its pillars. Elevations handed in or out are geographic (m); the domain stores them
// relative to its reference elevation. Numbers in action lines use the stream's default format
// (6 significant digits): they are messages, not files read back.
//
// A refused replacement changes nothing the caller can see but its messages, with one exception
// the domain imposes: a surface it cannot resample is found out only while it loads, after the
// channel was given up for it.
#include "Simulator.hpp"

#include <cstdint>
#include <optional>
#include <sstream>
#include <utility>

#include "AddPlug.hpp"
#include "Domain.hpp"
#include "EMap.hpp"
#include "Facies.hpp"
#include "GridReal.hpp"
#include "MemoryShortage.hpp"
#include "Network.hpp"
#include "Parameters.hpp"
#include "RealText.hpp"
#include "SystemMemory.hpp"
#include "TectoMap.hpp"
#include "Topo.hpp"
#include "TraceMessage.hpp"
#include "Tracer.hpp"

namespace {

// The upper-limit file load says "Look" with a capital L, unlike every other operation.
const std::string upper_limit_exception_message =
    "Exception thrown: Look at message window for more details";

}  // namespace

const std::string Simulator::exception_message =
    "Exception thrown: look at message window for more details";

// --- The shared shape ---------------------------------------------------------------------------

bool Simulator::inspect_input(std::function<bool()> const& work) const
{
  return ready(true) && work();
}

void Simulator::action(std::string const& text) const { _network->printout(text); }

bool Simulator::keyed_input(std::string const& keys, std::function<bool()> const& load)
{
  // The keys of an enclosing call come back after this one, whatever load does.
  struct Keyed {
    std::string& held;
    std::string outer;
    ~Keyed() { held = std::move(outer); }
  } keyed{_input_keys, _input_keys};
  _input_keys = keys;
  return load();
}

void Simulator::count_replacement(bool increment)
{
  if (!increment) return;
  _network->iteration(_network->iteration() + 1);
  _processes_dirty = true;
}

bool Simulator::refuse(std::string const& text) const
{
  trace_message(_tracer.get(), TL_ERROR, text);
  return false;
}

bool Simulator::is_t2q(std::string const& file, char const* kind) const
{
  std::string fault;
  if (GridReal::get_format(file, fault) == GFF_T2Q) return true;
  return refuse(t2q_refusal(kind, fault));
}

std::string Simulator::t2q_refusal(char const* kind, std::string const& fault)
{
  const std::string message = std::string(kind) + " file must be of T2Q format";
  return fault.empty() ? message : message + ": " + fault;
}

bool Simulator::grid_read(bool read_ok, GridReal const& grid, char const* lead,
                          std::string const& file) const
{
  return read_ok || refuse(lead + file + ":\n" + grid.last_error());
}

bool Simulator::write_grid(GridReal& grid, char const* name, std::string const& file,
                           GridFileFormat format, std::string const& order,
                           char const* error_lead) const
{
  grid.set_name(name);
  if (grid.write(file, _tracer.get(), format, order)) return true;
  // The grid's own error, which names the cause, on a line of its own.
  const std::string reason = grid.last_error();
  return refuse(error_lead + file + (reason.empty() ? std::string() : "\n" + reason));
}

// --- Topography and facies ----------------------------------------------------------------------

bool Simulator::reshape_topography(Topo const& surface, SurfMode mode, FillingFacies facies,
                                   bool increment, bool always, std::string const& error)
{
  // Everything that can be refused before the pillars are touched is refused before the channel
  // goes: a mode the domain does not take, a facies the catalogue does not hold (it throws).
  if (!_domain->accepts_surface_mode(mode)) return refuse(error);
  [[maybe_unused]] const Facies filling(static_cast<unsigned char>(facies), QV_UNKNOWN_REAL_VALUE);
  _network->clear_channel(AddPlug());
  const bool loaded =
      _domain->load_topo(surface, mode, _network->iteration(), facies, _input_keys);
  if (loaded) _network->compute_pseudo_topo();
  if (loaded || always) count_replacement(increment);
  return loaded || refuse(error);
}

bool Simulator::replaceTopoFromFile(std::string const& file, SurfMode mode, FillingFacies facies,
                                    bool increment_age)
{
  return replace_input("replaceTopoFromFile", [&] {
    if (mode == SURF_EXCD) return refuse("Cannot replace topography with \"surface exceed\" option");
    if (!is_t2q(file, "Topography")) return false;
    action(mode == SURF_EROD_UP ? "Erode up to given surface from file"
                                : "Replace topography from file");
    // Read before the channel is given up: a file that does not read costs nothing.
    Topo surface(_domain->getGrid());
    if (!grid_read(surface.read(file), surface, "Cannot load topography from ", file))
      return false;
    return reshape_topography(surface, mode, facies, increment_age, false,
                              "Cannot replace topography from " + file);
  }, exception_message, nullptr, Subject("to read ", file));
}

bool Simulator::replaceTopo(Topo const& surface, SurfMode mode, FillingFacies facies,
                            bool increment_age)
{
  return replace_input("replaceTopo",
                       [&] { return replace_topo_body(surface, mode, facies, increment_age); });
}

bool Simulator::replace_topo_body(Topo const& surface, SurfMode mode, FillingFacies facies,
                                  bool increment_age)
{
  action(message_text(mode == SURF_EROD_UP ? "Erode up to given surface (mean="
                                      : "Replace topography (mean=",
                 surface.get_mean(), ")"));
  return reshape_topography(surface, mode, facies, increment_age, true,
                            "Cannot replace topography");
}

bool Simulator::replaceTopoFromCst(double z, SurfMode mode, FillingFacies facies,
                                   bool increment_age)
{
  return replace_input("replaceTopoFromCst", [&] {
    action(message_text(mode == SURF_EROD_UP ? "Erode up to constant surface (val="
                                        : "Replace topography by constant one (val=",
                   z, ")"));
    const Topo surface(_domain->getGrid(), z);
    return reshape_topography(surface, mode, facies, increment_age, true,
                              "Cannot replace topography by constant");
  });
}

bool Simulator::replaceFacies(FillingFacies facies, bool increment_age)
{
  return replace_input("replaceFacies", [&] {
    const bool replaced = _domain->replace_facies(facies);
    count_replacement(increment_age);
    return replaced || refuse("Cannot replace current simulated facies");
  });
}

bool Simulator::eraseFacies(double z, bool increment_age)
{
  return replace_input("eraseFacies", [&] {
    action(message_text("Erase deposits up to elevation ", z));
    const Topo surface(_domain->getGrid(), z);
    const bool erased = _domain->load_topo(surface, SURF_EROD_UP, _network->iteration(),
                                           FILL_UNDEFINED, _input_keys);
    count_replacement(increment_age);
    return erased || refuse("Cannot erase deposits");
  });
}

bool Simulator::eraseFaciesFake(double z)
{
  return replace_input("eraseFaciesFake", [&] {
    action(message_text("(Fake) erase deposits up to elevation ", z));
    _domain->forget_remaining();
    return true;
  });
}

bool Simulator::saveTopo(std::string const& file, GridFileFormat format, std::string const& order,
                         bool with_water, unsigned int age) const
{
  return inspect_input([&] {
    action("Save topography");
    Topo topo;
    if (!_domain->getTopo(topo, with_water, age)) return refuse("Cannot retrieve topography");
    return write_grid(topo, "Z Elevation", file, format, order,
                      "Cannot write topography into file ");
  });
}

bool Simulator::getTopo(Topo& topo, bool with_water, unsigned int age) const
{
  return inspect_input([&] {
    return _domain->getTopo(topo, with_water, age) || refuse("Cannot retrieve topography");
  });
}

bool Simulator::saveExtraTopo(std::string const& file, int margins, bool true_topo) const
{
  return inspect_input([&] {
    // mx, my: margins times the domain's margin widths (cells), on each side. Products of two
    // ints, below 2^62, so that nx and ny fit in 64 bits; their product may not (a count of
    // 2000000000 margins), so each side is checked before it.
    const long long mx = static_cast<long long>(margins) * _domain->margin_x();
    const long long my = static_cast<long long>(margins) * _domain->margin_y();
    const long long nx = _domain->getNbNodeX() + 2 * mx;
    const long long ny = _domain->getNbNodeY() + 2 * my;
    const std::string refusal =
        message_text("Cannot extrapolate topography over ", margins, " margin(s)");
    // A negative count, margins not set yet or a grid beyond what a domain may hold would build
    // an empty or an enormous grid: refused before anything is made.
    if (margins < 0 || !_domain->margins_set() || nx > QV_MAX_NB_NODES ||
        ny > QV_MAX_NB_NODES || nx * ny > QV_MAX_NB_NODES)
      return refuse(refusal);
    // The grid's values, and the pseudo-topography held apart for the modified one: refused
    // beyond the memory the run may still take, as the regular read-outs refuse their lists, and
    // when an allocation fails all the same.
    const double bytes =
        sizeof(double) * (static_cast<double>(nx) * static_cast<double>(ny) +
                          (true_topo ? 0.0
                                     : static_cast<double>(_domain->getNbNodeX()) *
                                           static_cast<double>(_domain->getNbNodeY())));
    const std::string grid = message_text("for the extended grid of ", nx, " x ", ny, " nodes");
    const std::uint64_t room = _domain->readout_room();
    if (bytes > static_cast<double>(room)) {
      const auto figures = SystemMemory::in_units_apart(bytes, static_cast<double>(room));
      return refuse(refusal + "\nNot enough memory " + grid + ": it would take " +
                    figures.first + ", more than the " + figures.second +
                    " the memory budget leaves (" + _domain->memory_budget().origin() +
                    ", less the piles' units)");
    }
    action(message_text("Save extrapolated ", true_topo ? "true" : "modified", " topography with ",
                   margins, " margin(s)"));
    try {
      return write_extra_topo(file, true_topo, mx, my, nx, ny);
    } catch (...) {
      // A failed allocation: the file is not written (the grid's write goes through a temporary
      // file, which goes too). Anything else is no shortage, and goes on.
      const std::optional<std::string> what = MemoryShortage::current_failure();
      if (!what) throw;
      return refuse(refusal + "\n" +
                    memory_text(grid + " (" + SystemMemory::in_units(bytes) + ")", what->c_str()));
    }
  });
}

bool Simulator::write_extra_topo(std::string const& file, bool true_topo, long long mx,
                                 long long my, long long nx, long long ny) const
{
  // The modified topography is a pseudo-topography computed afresh, apart from the pillars and
  // from copies of the random stream: the export draws nothing and stores nothing, so that the
  // run goes on as it would without it. The true topography is clamped off the grid to the
  // border elevations the simulation last computed, or, before any (right after init, after
  // draping alone), to those of the border ring as it stands, computed for the export alone.
  Domain::PseudoTopography pseudo;
  std::pair<double, double> border;
  if (true_topo)
    border = _domain->true_topo_border();
  else
    _network->probe_pseudo_topo(pseudo);
  Topo extended(_domain->getDx(), _domain->getDy(), static_cast<int>(nx), static_cast<int>(ny));
  for (int j = 0; j < ny; ++j) {
    for (int i = 0; i < nx; ++i) {
      const int a = i - static_cast<int>(mx);
      const int b = j - static_cast<int>(my);
      extended.set_at(i, j,
                      true_topo ? _domain->true_topo_extrapolated(border, a, b)
                                : _domain->pseudo_topo_extrapolated(pseudo, a, b));
    }
  }
  extended.set_name(true_topo ? "Extrapolated True Topography"
                              : "Extrapolated Modified Topography");
  return extended.write(file, _tracer.get(), GFF_T2Q, "+Y +X +Z");
}

// --- Erodibility map ----------------------------------------------------------------------------

bool Simulator::loadEMapFromFile(std::string const& file, bool convert)
{
  return replace_input("loadEMapFromFile", [&] {
    if (!is_t2q(file, "Erodibility")) return false;
    EMap map(_domain->getGrid());
    action("Load erodibility map from file");
    const bool read =
        convert ? map.readConv(file, _params->getParamDouble(KEY_EROD_COEF),
                               _params->getParamDouble(KEY_EROD_OFFSET))
                : map.read(file);
    if (!grid_read(read, map, "Cannot read erodibility map from file ", file)) return false;
    return _domain->load_emap(map) || refuse("Cannot load erodibility map from " + file);
  }, exception_message, nullptr, Subject("to read ", file));
}

bool Simulator::loadEMap(EMap const& map, bool convert)
{
  return replace_input("loadEMap", [&] {
    action(message_text("Load erodibility map (mean=", map.get_mean(), ")"));
    if (!convert) return _domain->load_emap(map) || refuse("Cannot load erodibility map");
    // The caller's map stays as it was given: a copy is converted.
    EMap converted(map);
    if (!converted.convert(_params->getParamDouble(KEY_EROD_COEF),
                           _params->getParamDouble(KEY_EROD_OFFSET)))
      return refuse("Cannot convert erodibility map");
    return _domain->load_emap(converted) || refuse("Cannot load erodibility map");
  });
}

bool Simulator::loadEMapFromCst(double value)
{
  return replace_input("loadEMapFromCst", [&] {
    action(message_text("Load erodibility map (val=", value, ")"));
    const EMap map(_domain->getGrid(), value);
    return _domain->load_emap(map) || refuse("Cannot load constant erodibility map");
  });
}

bool Simulator::saveEMap(std::string const& file, GridFileFormat format,
                         std::string const& order) const
{
  return inspect_input([&] {
    action("Save erodibility map");
    EMap map;
    if (!_domain->get_emap(map)) return refuse("Cannot retrieve erodibility map");
    return write_grid(map, "Erodibility", file, format, order,
                      "Cannot save erodibility map into file ");
  });
}

bool Simulator::getEMap(EMap& map) const
{
  return inspect_input(
      [&] { return _domain->get_emap(map) || refuse("Cannot retrieve erodibility map"); });
}

// --- Upper limit --------------------------------------------------------------------------------

bool Simulator::apply_upper_limit(Topo const& surface, ZulType type, std::string const& error,
                                  std::string const& what)
{
  if (!_domain->load_zul(surface)) return refuse(error);
  // Only a limit the pillars hold may be in force.
  _params->setParam(KEY_ZUL_TYPE, type);
  _zul_keys = _input_keys.empty() ? what : _input_keys;
  return true;
}

bool Simulator::loadUpperLimitFromFile(std::string const& file, ZulType type)
{
  return replace_input(
      "loadUpperLimitFromFile",
      [&] {
        if (!is_t2q(file, "Upper limit topography")) return false;
        Topo surface(_domain->getGrid());
        action("Load upper limit from file");
        if (!grid_read(surface.read(file), surface, "Cannot load upper limit topography from ",
                       file))
          return false;
        return apply_upper_limit(surface, type, "Cannot load upper limit topography from " + file,
                                 "the upper limit from " + file);
      },
      upper_limit_exception_message, nullptr, Subject("to read ", file));
}

bool Simulator::loadUpperLimit(Topo const& surface, ZulType type)
{
  return replace_input("loadUpperLimit", [&] {
    action(message_text("Load upper limit (mean=", surface.get_mean(), ")"));
    return apply_upper_limit(surface, type, "Cannot load upper limit", "the upper limit surface");
  });
}

bool Simulator::loadUpperLimitFromCst(double z, ZulType type)
{
  return replace_input("loadUpperLimitFromCst", [&] {
    action(message_text("Load upper limit (val=", z, ")"));
    // 1e30 and above (and NaN) are no elevation: every node would be undefined and the domain
    // would refuse the surface without saying why. The reason is the last message too, for the
    // host that reports it.
    if (!(z < QV_UNKNOWN_REAL_VALUE)) {
      fail(message_text("Cannot load constant upper limit: elevation ", z, " m is not below ",
                   QV_UNKNOWN_REAL_VALUE, " m, the undefined value"));
      return false;
    }
    return apply_upper_limit(Topo(_domain->getGrid(), z), type, "Cannot load constant upper limit",
                             "the upper limit at " + real_with_digits(z) + " m");
  });
}

bool Simulator::getUpperLimit(Topo& topo)
{
  return inspect_input(
      [&] { return _domain->get_zul(topo) || refuse("Cannot retrieve upper limit"); });
}

bool Simulator::resetUpperLimit()
{
  return inspect_input([&] {
    action("Upper limit not set");
    // The pillars keep their limits: a later load of the same type finds them unchanged.
    _params->setParam(KEY_ZUL_TYPE, ZUL_NONE);
    return true;
  });
}

// --- Tectonic map -------------------------------------------------------------------------------

bool Simulator::loadTectoMapFromFile(std::string const& file)
{
  return replace_input(
      "loadTectoMapFromFile",
      [&] {
        if (!is_t2q(file, "Tectonic")) return false;
        TectoMap map(_domain->getGrid());
        action("Load tectonic deformation map from file");
        if (!grid_read(map.read(file), map, "Cannot read tectonic deformation map from file ",
                       file))
          return false;
        if (!_domain->load_tecto(map, _input_keys.empty() ? "the tectonic map from " + file
                                                          : _input_keys))
          return refuse("Cannot load tectonic deformation map from " + file);
        _tecto_map_loaded = true;
        return true;
      },
      exception_message, [this] { _tecto_map_loaded = false; }, Subject("to read ", file));
}

bool Simulator::loadTectoMap(TectoMap const& map)
{
  return replace_input("loadTectoMap", [&] {
    action(message_text("Load tectonic deformation map (mean=", map.get_mean(), ")"));
    if (!_domain->load_tecto(map, _input_keys))
      return refuse("Cannot load tectonic deformation map");
    _tecto_map_loaded = true;
    return true;
  });
}

bool Simulator::resetTectoMap()
{
  return inspect_input([&] {
    action("Reset tectonic deformation map");
    const bool reset = _domain->load_tecto(TectoMap(_domain->getGrid(), 0.0));
    _tecto_map_loaded = false;
    return reset;
  });
}

bool Simulator::saveTectoMap(std::string const& file, GridFileFormat format,
                             std::string const& order) const
{
  return inspect_input([&] {
    action("Save tectnoic map");
    TectoMap map;
    if (!_domain->get_tecto_map(map)) return refuse("Cannot retrieve tectonic map");
    return write_grid(map, "Tectonic", file, format, order,
                      "Cannot save tectonic map into file ");
  });
}
