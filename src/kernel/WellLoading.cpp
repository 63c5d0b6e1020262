// Loading a conditioning well from a core or a well file onto the domain's grid, relabelling a
// core by user facies classes, and deriving user classes from a keyword well file.
//
// Frames: a core is geographic (x, y and elevations in m); a well stores its elevations relative
// to the domain's reference elevation zref (z_rel = z_geo − zref) and its location both
// geographically and in the domain frame.
#include <algorithm>
#include <sstream>

#include "Core.hpp"
#include "CoreList.hpp"
#include "Facies.hpp"
#include "InDataFile.hpp"
#include "Invariant.hpp"
#include "QuorColormap.hpp"
#include "QvConstants.hpp"
#include "QvMath.hpp"
#include "UserClassList.hpp"
#include "Well.hpp"
#include "iDomain.hpp"

namespace {

// Whether the grid point g (node coordinates, whole numbers once rounded) is a node of the domain;
// coordinates beyond what an int holds (or NaN) are no node.
bool is_node(iDomain const& domain, Point2D const& g)
{
  int i = 0;
  int j = 0;
  return qv_truncate_to_int(g.get_abscissa(), i) && qv_truncate_to_int(g.get_ordinate(), j) &&
         domain.isValid(i, j);
}

// Whether a sample of core has a facies that a well imposes when honoured (a channel or a fine
// deposit). A well of undefined samples only, as an LAS log or a well of user codes reads without
// user facies classes, imposes none, yet it still takes part in the run: the pseudo-topography
// draws a weight for it at every new course, whatever its facies, and the conditioning rules take
// its undefined bricks for deposits the channel must not cut (see Well.hpp).
bool imposes_a_facies(Core const& core)
{
  return std::any_of(core.samples().begin(), core.samples().end(), [](CoreSample const& s) {
    const FaciesNature nature = Facies::traits(s.facies()).nature;
    return nature == FaciesNature::erodable || nature == FaciesNature::non_erodable;
  });
}

// The well is saved to a file named after it: a name that cannot name a file is refused.
bool name_accepted(iTracer const* tracer, std::string const& name)
{
  const std::string problem = Well::file_name_problem(name);
  if (problem.empty()) return true;
  trace_message(tracer, TL_ERROR, "Cannot load well: " + problem);
  return false;
}

}  // namespace

std::unique_ptr<Well> Well::load(iParameters const* params, iTracer const* tracer,
                                 std::string const& name, Core const& core,
                                 iDomain const* domain)
{
  QV_ASSERT_IN(domain != nullptr, invariant_file);
  if (!name_accepted(tracer, name)) return nullptr;

  // Every failure is found before the first well is made.
  if (!is_node(*domain, domain->getGridPointFromGeo(core.top_location()))) {
    std::ostringstream message;
    message << "Well " << name << " head at [" << core.top() << "]m is not inside the grid!";
    trace_message(tracer, TL_ERROR, message.str());
    return nullptr;
  }
  if (core.samples().empty()) {
    trace_message(tracer, TL_ERROR, "Well " + name + " has no bricks to honour");
    return nullptr;
  }
  Core cut(core);
  CoreList pieces = cut.split(*domain);
  if (pieces.empty()) {
    trace_error(tracer, "Cannot split deviated well " + name + "!", cut.last_error);
    return nullptr;
  }
  pieces.front().concatenate(COMP_ALL);

  const double zref = domain->getZrefGeo();
  std::unique_ptr<Well> first;
  for (std::size_t k = 0; k < pieces.size(); ++k) {
    Core const& piece = pieces[k];
    auto well = std::make_unique<Well>(params, tracer, first.get());
    well->set_zref_geo(zref);
    well->_ztop = piece.top_elevation() - zref;
    well->_zbot = piece.bottom_elevation() - zref;
    well->name(k == 0 ? name : name + "_" + std::to_string(k));
    well->deposit_facies(piece);
    const Point2D geo = piece.top_location();
    // A piece always holds a sample, so init finds a first brick.
    if (!well->init(geo, domain->getRelPointFromGeo(geo))) return nullptr;
    well->trace_cond("Well ", well->_name, " loaded with ", well->_bricks.size(),
                     " deposition units [", well->_zbot, ",", well->_ztop,
                     "] (Height = ", well->_ztop - well->_zbot, ").");
    if (k == 0)
      first = std::move(well);
    else
      first->add_child(std::move(well));
  }
  // Loaded all the same, as before: the warning only says what the run will make of it.
  if (!imposes_a_facies(core))
    trace_message(tracer, TL_WARNING,
                  "Well " + name +
                      " holds no sample of a defined facies: it imposes no facies, but it still "
                      "changes the run (the random draws it takes move every later event, and "
                      "the conditioning keeps the channel from cutting into it)");
  return first;
}

std::unique_ptr<Well> Well::load(iParameters const* params, iTracer const* tracer,
                                 std::string const& name, std::string const& file,
                                 UserClassList const& classes, iDomain const* domain)
{
  QV_ASSERT_IN(domain != nullptr, invariant_file);
  if (!name_accepted(tracer, name)) return nullptr;
  Core core;
  if (!core.read(file, "")) {
    trace_error(tracer, "Error when reading well file " + file, core.last_error);
    return nullptr;
  }
  apply_user_class_list(classes, tracer, core);
  return load(params, tracer, name, core, domain);
}

void Well::deposit_facies(Core const& core)
{
  _bricks.clear();
  std::vector<CoreSample> const& samples = core.samples();
  _bricks.reserve(samples.size());
  // Samples run top first, bricks bottom first. The sample's own grain class is not used: a
  // brick takes the default class of its facies.
  for (auto s = samples.rbegin(); s != samples.rend(); ++s)
    _bricks.emplace_back(Facies(s->facies(), QV_UNKNOWN_REAL_VALUE), s->height(), s->age());
}

void Well::apply_user_class_list(UserClassList const& classes, iTracer const* /*tracer*/,
                                 Core& core)
{
  std::vector<CoreSample> const& samples = core.samples();
  for (std::size_t k = 0; k < samples.size(); ++k) {
    CoreSample const& s = samples[k];
    switch (classes.type()) {
    case UCT_STANDARD:
      core.set_sample_labels(k, s.facies(), Facies::description(s.facies()).brief(),
                             QV_UNKNOWN_REAL_VALUE, "");
      break;
    case UCT_DISCRETE:
      core.set_sample_labels(k, classes.get_facies(s.code()), classes.get_name(s.code()),
                             QV_UNKNOWN_REAL_VALUE, s.code());
      break;
    case UCT_CONTINUOUS:
      core.set_sample_labels(k, classes.get_facies(s.value()), classes.get_name(s.value()),
                             s.value(), "");
      break;
    default:
      break;  // undefined classes: the samples stay as read
    }
  }
}

bool Well::build_user_class_list(InDataFile& file, UserClassList& classes,
                                 QuorColormap const* colors)
{
  QV_ASSERT_IN(colors != nullptr, invariant_file);
  std::string const& file_name = file.name();
  // A fault of the file (not a regular file, a line too long, a read error) is the cause of
  // whatever failed after it.
  auto fail = [&classes, &file](std::string const& message) {
    classes._last_error = file.explain(message);
    return false;
  };

  // Column and type of the attribute; where the samples lie does not matter here.
  TvkLayout layout;
  std::string error;
  if (!Core::read_tvk_layout(file, false, layout, error)) return fail(error);
  const int column = layout.attribute_column;
  const UserClassType type =
      layout.standard ? UCT_STANDARD : layout.discrete ? UCT_DISCRETE : UCT_CONTINUOUS;

  UserClassList found;
  found.type(type);
  if (!file.seek_section("Ascii"))
    return fail("Error when parsing input file. Ascii section was not found in file " +
                file_name);
  const std::string row_error = "Error when reading well in file " + file_name;
  double low = QV_UNKNOWN_REAL_VALUE;
  double high = -QV_UNKNOWN_REAL_VALUE;
  while (file.next_line()) {
    std::string const& line = file.get_line();
    if (type == UCT_STANDARD) {
      int id = 0;
      if (!file.get_value(column, id))
        return fail(row_error + "\nFacies is not an integer\n" + line);
      if (id < FACIES_UDF_ID || id > FACIES_MAX_ID)
        return fail(row_error + "\n\nUnknown facies id:\n" + line +
                    "\n\nAvailable facies are:\n\n" + Facies::facies_register().details());
    } else if (type == UCT_DISCRETE) {
      std::string text;
      if (!file.get_value(column, text) || text.empty())
        return fail(row_error + "\nAttribute is empty\n" + line);
      if (found.name_exists(text)) continue;
      const UserClass c(text, colors->color(0), FACIES_UDF_ID, false, -1, text,
                        QV_UNKNOWN_REAL_VALUE, QV_UNKNOWN_REAL_VALUE, true);
      if (!found.add(c)) return fail(found._last_error);
    } else {
      double value = 0;
      if (!file.get_value(column, value))
        return fail("Error when reading well in file  " + file_name +
                    "\nValue is not a number\n" + line);
      low = std::min(low, value);
      high = std::max(high, value);
    }
  }
  // The rows stopped at a fault: the classes would miss what lies beyond.
  if (!file.fault().empty()) return fail(row_error);
  if (type == UCT_CONTINUOUS) {
    const UserClass total("total", colors->color(0), FACIES_UDF_ID, false, -1, "total", low, high,
                          false);
    if (!found.add(total)) return fail(found._last_error);
  }

  if (classes.type() == UCT_UNDEFINED) {
    classes = found;
    return true;
  }
  return classes.merge(found);
}
