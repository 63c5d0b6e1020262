// batch_keys_reference: writes docs/batch-keys.md, the reference of every key a batch file knows,
// from the code's own tables.
//
//   batch_keys_reference                 the reference on standard output
//   batch_keys_reference --check <file>  exit 0 when <file> holds exactly that reference;
//                                        otherwise exit 1 naming the first line that differs
//
// The keys come from the tables the batch reader and the parameter set run on: the global
// section's keys (NewJournalFile::global_keys), a sequence section's own keys
// (NewJournalSequence::section_keys) and the parameter table (parameter_table), whose defaults,
// ranges, range conditions and turbidite values are printed as the table holds them. This file
// adds what the code does not say: the meaning and unit of each key, and for the section keys
// their value form and default. A key of the code without a description here, or a description
// of a key the code no longer has, makes the program fail (exit 2, naming the key), and so the
// reference test: the reference cannot fall behind the code unnoticed. The depths whose inferred
// parameters pass the range check are found by running the inference itself (keys_ref_depths).
#include <cmath>
#include <fstream>
#include <iostream>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "MeanderCalculator.hpp"
#include "NewJournalFile.hpp"
#include "NewJournalSequence.hpp"
#include "NexusParams.hpp"
#include "ParameterTable.hpp"
#include "Parameters.hpp"
#include "QvConstants.hpp"
#include "RealText.hpp"

namespace {

// --- Descriptions ------------------------------------------------------------------------------

// A key of a section: the form of its value (with its unit), its default and its meaning.
struct SectionKeyText {
  std::string key;
  std::string value;
  std::string fallback;  // the default
  std::string meaning;
};

// The channel maximum depths of the inference in one system: the range it takes (that of
// CHNL_MAX_DEPTH) and the part of it whose derived parameters pass the range check that a
// sequence start makes.
struct InferenceDepths {
  double min = 0;          // m: the range the inference takes
  double max = 0;
  double refused_from = 0; // m, to the millimetre: the first depth whose derived parameters leave
                           // their ranges; above max when none does
  std::string refusal;     // the range check's lines at the first whole metre from refused_from
};

// The range check's report of the parameters that the inference derives from hmax (m), the
// index isbx and the net-to-gross sand (%) with NEXUS_GRID 1, in the given system; empty when
// they all lie in their ranges. The inference's own refusal when it refuses the inputs.
std::string keys_ref_derived_refusal(bool turbidite, double hmax, int isbx, double sand)
{
  Parameters params(nullptr);
  if (turbidite) params.setUsingTurbi();
  NexusParams nexus;
  nexus.hmax = hmax;
  nexus.isbx = isbx;
  nexus.sand = sand;
  nexus.adapt_grid = true;
  if (!MeanderCalculator::apply_nexus(&params, nullptr, nexus, false))
    return MeanderCalculator::_msg;
  std::string report;
  return params.check(report) ? report : std::string();
}

// The depths of the inference in one system. The first refused depth is found by bisection on
// whole millimetres with the middle index and net-to-gross, then checked at the lowest depth and
// on both sides of that bound for the smallest, middle and largest index and net-to-gross: a
// bound that depended on them could not be given as one number, and the reference fails
// (errors).
InferenceDepths keys_ref_depths(bool turbidite, std::vector<std::string>& errors)
{
  InferenceDepths d;
  d.min = turbidite ? MIN_TURBI_CHNL_MAX_DEPTH : MIN_CHNL_MAX_DEPTH;
  d.max = turbidite ? MAX_TURBI_CHNL_MAX_DEPTH : MAX_CHNL_MAX_DEPTH;
  const int isbx_values[] = {MIN_NEXUS_ISBX, (MIN_NEXUS_ISBX + MAX_NEXUS_ISBX) / 2,
                             MAX_NEXUS_ISBX};
  const double sand_values[] = {MIN_NEXUS_NG, (MIN_NEXUS_NG + MAX_NEXUS_NG) / 2, MAX_NEXUS_NG};
  const auto refused = [&](long long mm, int isbx, double sand) {
    return !keys_ref_derived_refusal(turbidite, static_cast<double>(mm) / 1000.0, isbx, sand)
                .empty();
  };
  const long long lowest = std::llround(d.min * 1000);
  long long low = lowest;                          // admitted
  long long high = std::llround(d.max * 1000) + 1;  // refused (one past the range: none)
  if (refused(high - 1, isbx_values[1], sand_values[1])) {
    while (high - low > 1) {
      const long long mid = low + (high - low) / 2;
      (refused(mid, isbx_values[1], sand_values[1]) ? high : low) = mid;
    }
  }
  const bool bounded = high <= std::llround(d.max * 1000);
  d.refused_from = bounded ? static_cast<double>(high) / 1000.0 : d.max + 1;
  if (bounded)
    d.refusal = keys_ref_derived_refusal(turbidite, std::ceil(d.refused_from), isbx_values[1],
                                         sand_values[1]);
  for (int isbx : isbx_values) {
    for (double sand : sand_values) {
      const bool holds = !refused(lowest, isbx, sand) && !refused(high - 1, isbx, sand) &&
                         (!bounded || refused(high, isbx, sand));
      if (!holds)
        errors.push_back(std::string("inference depths: the ") +
                         (turbidite ? "turbidite" : "fluvial") + " bound differs for the index " +
                         std::to_string(isbx) + " and the net-to-gross " + real_to_text(sand));
    }
  }
  return d;
}

// "<min> to <max>" of the depths whose derived parameters are in range, whole metres.
std::string keys_ref_depth_range(InferenceDepths const& d)
{
  const double top = d.refused_from > d.max ? d.max : std::floor(d.refused_from - 0.001);
  return real_to_text(d.min) + " to " + real_to_text(top);
}

// What the reference says of the depths of a system beyond that range; empty when there are
// none.
std::string keys_ref_depth_beyond(InferenceDepths const& d, char const* system)
{
  if (d.refused_from > d.max) return std::string();
  // The report's lines "  - KEY = v out of [a, b]", each quoted.
  std::string quoted;
  std::istringstream lines(d.refusal);
  std::string line;
  std::getline(lines, line);  // "Following parameters are out of range:"
  while (std::getline(lines, line)) {
    const std::string::size_type at = line.find("- ");
    if (at == std::string::npos) continue;
    quoted += (quoted.empty() ? "\"" : ", \"") + line.substr(at + 2) + "\"";
  }
  return std::string(" In the ") + system + " system, from " + real_to_text(d.refused_from) +
         " m on, the parameters derived from the depth leave their ranges (for " +
         real_to_text(std::ceil(d.refused_from)) + " m: " + quoted +
         "), whatever the index and the net-to-gross: the sequence then stops on its range check, "
         "\"Following parameters are out of range:\" and those lines (exit status 2, 6 in a "
         "later sequence), unless FORCE_SIMU = 1.";
}

// The accepted values of the index and the net-to-gross of an inference (NEXUS_ and NEQSUS_
// keys); a number outside them stops the batch unless FORCE_SIMU = 1.
const std::string INFERENCE_INDEX = "whole number, " + std::to_string(MIN_NEXUS_ISBX) + " to " +
                                    std::to_string(MAX_NEXUS_ISBX);
const std::string INFERENCE_SHARE =
    "percent, " + real_to_text(MIN_NEXUS_NG) + " to " + real_to_text(MAX_NEXUS_NG);

// The global section's keys, in the order the reference lists them.
const SectionKeyText GLOBAL_KEY_TEXTS[] = {
    // run
    {"TITLE", "text", "the batch file's name without its extension",
     "A title for the batch. It is read and kept; no output carries it."},
    {"TRACE_LEVEL", "0 to 6", "4",
     "The messages printed: 0 none, 1 fatal errors, 2 errors too, 3 warnings too, 4 information "
     "too, 5 debug too (the inference from wells then also writes its analysis files in the "
     "current directory), 6 everything."},
    {"VERBOSE", "0 or 1", "1",
     "0 sets the trace level to 3 (warnings), any other number to 4 (information). The later of "
     "VERBOSE and TRACE_LEVEL wins."},
    {"USE_TURBIDITE", "0, 1 (2 is deprecated)", "0",
     "0 simulates a fluvial system, 1 a turbidite system (2 is taken as 1). Every parameter "
     "starts from that system's defaults."},
    {"FORCE_SIMU", "0 or 1", "0",
     "1 runs on despite parameters out of their range, consistency errors and inference "
     "inputs out of range (they are still reported)."},
    // conditioning wells and basement
    {"WELL_FILE", "path (repeatable)", "none",
     "A well that conditions the simulation (TVK or LAS well file). A bare name is looked for "
     "in the batch file's directory; a path with a separator is taken as written when it opens, "
     "otherwise below the batch file's directory. The inference from these wells is reported "
     "(not applied) when the simulation starts."},
    {"WELL_NAME", "text (repeatable)", "each well file's name without its extension",
     "The name of the well of the same rank; none or one per WELL_FILE."},
    {"WELL_TRAJ", "path (repeatable)", "none (vertical wells)",
     "The trajectory file (columns MD, X, Y, Z) of the well of the same rank; none or one per "
     "WELL_FILE; found as WELL_FILE is."},
    {"BASEMENT_TOPO", "path of a T2Q grid", "none",
     "A basement topography (m, geographic) laid when the simulation starts: the deposits are "
     "brought to it with facies BASEMENT_FACIES."},
    {"BASEMENT_FACIES", "facies id, 0 to 13", "0", "The facies of the basement deposits."},
    // deposit block
    {"T2Q_DZ", "m, > 0", "none",
     "The height of the cells of the deposit block. Any T2Q_ key asks for the block; it then "
     "needs T2Q_DZ and one of T2Q_FACIES, T2Q_GRAIN and T2Q_AGE."},
    {"T2Q_FACIES", "0 or 1", "0", "1 writes the facies id of every cell."},
    {"T2Q_GRAIN", "0 or 1", "0", "1 writes the grain size of every cell (0 to 1)."},
    {"T2Q_AGE", "0 or 1", "0", "1 writes the age of every cell (iterations)."},
    {"T2Q_ZBOT", "m, geographic", "-1",
     "The base of the block; -1 takes the reference elevation at the first export."},
    {"T2Q_ZTOP", "m, geographic", "-1",
     "The top of the block; -1 takes the mean topography (water included) at the first export, "
     "kept for the later ones."},
    {"T2Q_IT", "iterations", "0",
     "Above 0: the block is written every T2Q_IT iterations (counted from the start of the "
     "batch) as <batch>_<age, 6 digits>.t2q next to the batch file, and T2Q_FILE is ignored; "
     "0: once, after the last sequence."},
    {"T2Q_FILE", "path", "<batch>.t2q next to the batch file",
     "The file of the block written after the last sequence (T2Q_IT 0)."},
    {"T2Q_ORDER", "three axes, e.g. +Y +X +Z", "+Y +X +Z",
     "The axis order of the block's node lines, fastest first."},
    // statistics
    {"STATS_IT", "iterations, 1 to 1000", "none",
     "A statistics row every STATS_IT iterations. One of STATS_IT and STATS_AV asks for the "
     "statistics file; not both."},
    {"STATS_AV", "0 or 1", "0",
     "1 writes a statistics row before every regional avulsion and every avulsion forced by a "
     "well, instead of periodic rows."},
    {"STATS_PROPS", "0 or 1", "0", "1 adds twelve facies-proportion columns to every row."},
    {"STATS_FILE", "path", "<batch>.csv next to the batch file",
     "The statistics file (\";\"-separated, one header line)."},
    {"STATS_CL", "0 or 1", "0",
     "1 also writes, with every row, the state of every centerline point to the centerline "
     "statistics file."},
    {"STATS_CL_FILE", "path", "<batch>_centerline.csv next to the batch file",
     "The centerline statistics file; naming it also switches it on."},
    // end-of-batch exports
    {"TOPO_FILE", "path", "none",
     "The final topography (m, geographic, water depth included), a T2Q grid."},
    {"SLICE_Z", "m, geographic (repeatable)", "none",
     "A horizontal slice of the block at this elevation: the facies id of every node, 255 "
     "where the deposits do not reach it."},
    {"SLICE_FILE", "path (repeatable)", "<batch>.slice_z=<z rounded>.t2q next to the batch file",
     "The file of the slice of the same rank; none or one per SLICE_Z."},
    {"HISTO_DZ", "m, at least 1e-6", "none",
     "The class size of the histogram of sand-body thicknesses over all nodes. HISTO_DZ or "
     "HISTO_NZ above 0 asks for the histogram."},
    {"HISTO_NZ", "1 to 1000000", "none", "The number of classes of that histogram."},
    {"HISTO_FILE", "path", "<batch>_histo.csv next to the batch file", "The histogram file."},
    {"EXP_WELL", "i ; j ; zmin ; zmax (repeatable)", "none",
     "Extracts the deposits of node (i, j) (1-based) between zmin and zmax (m, geographic; "
     "1e30 leaves a side open) into the TVK well file w_<i>_<j>.tvk next to the batch file, "
     "after the last sequence; the inference of the three numbers from these wells is then "
     "reported (not applied)."},
};

// A sequence section's own keys, in the order the reference lists them. Made when the reference
// is written, since the depths of the inference come from running it (problems into errors).
std::vector<SectionKeyText> sequence_key_texts(std::vector<std::string>& errors)
{
  const InferenceDepths fluvial = keys_ref_depths(false, errors);
  const InferenceDepths turbidite = keys_ref_depths(true, errors);
  // The depth is given as the range whose derived parameters pass the range check.
  const std::string depth = "m, " + keys_ref_depth_range(fluvial) + " (turbidite " +
                            keys_ref_depth_range(turbidite) + ")";
  const std::string beyond =
      keys_ref_depth_beyond(fluvial, "fluvial") + keys_ref_depth_beyond(turbidite, "turbidite");
  return {
    // run length and upper limit
    {"LAUNCH_IT", "iterations (years), not 0", "until the upper limit stops the run",
     "The number of iterations of the sequence; a negative number runs until the upper limit "
     "stops it, which needs an upper limit."},
    {"ZUL_TOPO", "m, geographic", "none",
     "A constant upper limit of the deposits: the sequence ends when they reach it."},
    {"ZUL_FILE", "path of a grid file", "none",
     "An upper-limit surface (m, geographic); ZUL_TOPO wins when both are given."},
    {"ZUL_TYPE", "1, 2 or 3", "1 with an upper limit",
     "How the upper limit acts: 1 neutral, 2 erosive, 3 stratigraphic (the erodibility is "
     "rebuilt from the distance below the limit every iteration; EMAP_FILE is then ignored)."},
    {"LAUNCH_ZUL", "m, geographic", "none",
     "Deprecated (a warning): the same as ZUL_TOPO."},
    // inference from three numbers
    {"NEXUS_HMAX", depth, "none",
     "The channel maximum depth of the inference: NEXUS_HMAX, NEXUS_ISBX and NEXUS_SAND derive "
     "the channel, erodibility, avulsion and aggradation parameters before the sequence runs. "
     "The index and the net-to-gross must lie in the ranges of their value column, the depth in "
     "that of CHNL_MAX_DEPTH (" + real_to_text(fluvial.min) + " to " + real_to_text(fluvial.max) +
         " m, turbidite " + real_to_text(turbidite.min) + " to " + real_to_text(turbidite.max) +
         " m); a number outside them stops the batch with \"Error calculating Nexus:\" and the "
         "numbers out of range (exit status 2), unless FORCE_SIMU = 1, which derives the "
         "parameters from it all the same. The value column gives the depths whose derived "
         "parameters lie within their ranges." + beyond},
    {"NEXUS_ISBX", INFERENCE_INDEX, "none", "The sand-body extension index of the inference."},
    {"NEXUS_SAND", INFERENCE_SHARE, "none", "The net-to-gross of the inference."},
    {"NEXUS_GRID", "0 or 1", "1",
     "1 also puts the grid size back to its defaults and derives the mesh from the channel "
     "width (first sequence only; a later sequence warns and keeps its grid)."},
    {"NEQSUS_HMAX", depth, "none",
     "As NEXUS_HMAX, and the avulsion and overbank periods are scaled too (a number out of "
     "range: \"Error calculating Neqsus:\"). NEXUS_ and NEQSUS_ keys cannot be mixed in one "
     "sequence."},
    {"NEQSUS_ISBX", INFERENCE_INDEX, "none", "As NEXUS_ISBX, for the NEQSUS_ inference."},
    {"NEQSUS_SAND", INFERENCE_SHARE, "none", "As NEXUS_SAND, for the NEQSUS_ inference."},
    {"NEQSUS_GRID", "0 or 1", "1", "As NEXUS_GRID, for the NEQSUS_ inference."},
    // inputs
    {"EMAP_FILE", "path of a grid file", "a constant map of EROD_COEF",
     "An erodibility map (m/s) laid on every node before the sequence runs, after its restore "
     "(SNAP_LOAD_DIR) and its parameters. A sequence without it lays a constant map of EROD_COEF "
     "instead (\"Load erodibility map (val=4e-08)\" with the default) and so replaces the map "
     "the nodes hold: that of an earlier sequence of the batch, or that of a restored snapshot, "
     "whose erodibility comes back with its deposits and then gives way. To go on with a "
     "restored map, give it again: EMAP_FILE = <snapshot folder>/emap.txt, in a batch that "
     "saves into another folder (a save into that one is refused at load: \"Output file "
     "<snapshot folder>/emap.txt is named twice in the batch\"). A snapshot's emap.txt holds "
     "each node's erodibility at the top of its deposits: for a map layered in elevation, give "
     "the map's own file again. The statistics' Obsv_Mig_rate and the Python module's "
     "getMigrationRate take EROD_COEF, not the map."},
    {"EMAP_OFFSET", "the map's unit", "none",
     "Converts the map's values v to (v - EMAP_OFFSET) x EROD_COEF / mean(v - EMAP_OFFSET), so "
     "that their mean becomes EROD_COEF."},
    {"TECTO_FILE", "path of a grid file", "none",
     "A tectonic deformation map (m per iteration), applied every 1000 iterations."},
    {"NEW_TOPO", "path of a grid file", "none",
     "A topography (m, geographic) to which the deposits are brought before the sequence runs."},
    {"NEW_TOPO_MODE", "1 to 4", "1",
     "How NEW_TOPO acts: 1 erodes above it and fills below it, 2 only fills, 3 only erodes, 4 "
     "removes deposits from the base."},
    {"NEW_TOPO_FACIES", "facies id, 0 to 13", "0", "The facies of the deposits NEW_TOPO adds."},
    {"NEW_CL_FILE", "path of a centerline file", "none",
     "Replaces the channel by the course of this centerline file before the sequence runs. The "
     "file's layout, that of a snapshot's centerline.txt, is in the user's guide: [A centerline "
     "of your own](guide.md#a-centerline-of-your-own)."},
    {"NEW_CL_POINT", "x ; y (m, geographic)", "none",
     "Replaces the channel by a new one through this point, completed upstream and downstream "
     "along steepest paths. Of NEW_CL_FILE and NEW_CL_POINT the later line wins."},
    // snapshots and erases
    {"SNAP_LOAD_DIR", "directory", "none",
     "Restores the simulation saved in this directory before the sequence runs (its "
     "erodibility then gives way to the sequence's map: see EMAP_FILE)."},
    {"SNAP_SAVE_DIR", "directory", "none",
     "Saves the simulation into this directory after the sequence; a missing directory is "
     "created (its parent must exist)."},
    {"ERASE_FACIES", "m, geographic", "none",
     "After the sequence, removes every deposit below this elevation."},
    {"ERASE_FACIES_FK", "m, geographic", "none",
     "After the sequence, drops the sub-centimetre remainders of every node (nothing is removed; "
     "the elevation only appears in the message)."},
    // advanced settings, applied at every sequence start
    {"SINUOSITY_INTERVAL", "iterations, 1 to 1000", "1",
     "How often the channel's sinuosity is measured; above 1000 switches it off, 0 keeps the "
     "current setting."},
    {"CURVATURE_PTS_NB", "1 to 20", "3", "The number of centerline points of a curvature."},
    {"SCOUR_FACTOR", "> 0", "not used",
     "The scour factor of the flow, when above 0. With the depth and the wavelength it sets the "
     "flow's friction coefficient, kept to 4 decimals: a scour factor that makes it 0 (from "
     "about 2.522e10 for the default river, 3.117e11 for the default turbidite channel) or "
     "infinite (below 3 x 2^-52, 6.661338e-16) leaves the flow no velocity, and a sequence "
     "that would set a channel up with it is refused at its start."},
    {"FRICTION_COEFF", "5e-05 to 1.79769e+304", "not used",
     "The friction coefficient of the flow, when above 0, kept to 4 decimals: below 5e-05 it is "
     "kept as 0, above 1.79769e+304 as infinite, the flow then has no velocity, and a sequence "
     "that would set a channel up with it is refused at its start."},
    {"CONCENTRATION", "> 0", "not used",
     "The sediment concentration of a turbidite flow, when above 0; without it the flow takes "
     "the default of SED_LOAD_MEAN, 0.1, whatever that key holds. A value not above 0 is not "
     "used: the sequence keeps the concentration in force."},
    {"BANK_EROD_COEFF", "0 to 1", "not used", "The bank erodibility coefficient."},
    {"VARIABLE_SAND_GRAIN", "0 or 1", "0", "1 lets the point-bar grain size vary."},
    {"COND_MIG_WELLS_FACTOR", "channel widths, > 0", "not used",
     "The largest distance, in channel widths, at which a well attracts or repels the migrating "
     "channel."},
    {"COND_AV_WELLS", "0 or 1", "1", "1 lets the wells force avulsions."},
    {"COND_WELLS_NEW_ALGO", "0 or 1", "1", "1 uses the newer well-conditioning algorithm."},
  };
}

// A parameter: its unit (empty for none) and its meaning.
struct ParameterText {
  char const* key;
  char const* unit;
  char const* meaning;
};

const ParameterText PARAMETER_TEXTS[] = {
    {"DOMAIN_OX", "m", "Geographic x of the grid origin (node (0, 0))."},
    {"DOMAIN_OY", "m", "Geographic y of the grid origin."},
    {"DOMAIN_NX", "nodes", "Number of nodes along x."},
    {"DOMAIN_NY", "nodes", "Number of nodes along y."},
    {"DOMAIN_DX", "m", "Node spacing along x."},
    {"DOMAIN_DY", "m", "Node spacing along y."},
    {"DOMAIN_GRID_DIR", "degrees", "Rotation of the grid's axes, counter-clockwise."},
    {"DOMAIN_ZREF", "m", "Reference elevation: pillar elevations are relative to it."},
    {"SIM_SEED", "", "Seed of the random stream. Every sequence end writes the stream's state "
                     "into SIM_SEED, and every sequence start restarts the stream from SIM_SEED "
                     "when it differs from that state: a sequence that does not give SIM_SEED "
                     "continues the stream of the one before, and one that gives it starts the "
                     "stream again from it, even with the value the first sequence gave. The "
                     "next sequence's parameter listing (\"All parameters:\") and a snapshot's "
                     "params.txt show the state; given as SIM_SEED, the state continues the "
                     "stream."},
    {"DOMAIN_SLOPE", "m/m", "Regional slope of the plain or the fan."},
    {"CHNL_WIDTH", "m", "Channel width."},
    {"CHNL_MAX_DEPTH", "m", "Channel maximum depth."},
    {"CHNL_WAVELENGTH", "m", "Meander wavelength."},
    {"CHNL_MARGIN", "channel widths", "Width of the margins around the domain in which the "
                                      "channel may run."},
    {"CHNL_FLW_DIR", "degrees", "Mean flow direction: the geographic direction the channel flows "
                                "towards, turned clockwise from the y axis (north), whatever "
                                "DOMAIN_GRID_DIR: 0 towards +y, 90 towards +x (east), 180 towards "
                                "-y, -90 or 270 towards -x."},
    {"CHNL_SCALE_DIST", "0 to 3", "Law of the channel scale drawn at a regional avulsion: 0 "
                                  "constant, 1 uniform, 2 normal, 3 lognormal."},
    {"CHNL_SCALE_CONST", "percent", "Constant channel scale."},
    {"CHNL_SCALE_MIN", "percent", "Smallest channel scale of the uniform law."},
    {"CHNL_SCALE_MAX", "percent", "Largest channel scale of the uniform law."},
    {"CHNL_SCALE_NORM_MEAN", "percent", "Mean of the normal law."},
    {"CHNL_SCALE_NORM_STDEV", "percent", "Standard deviation of the normal law."},
    {"CHNL_SCALE_LOGNORM_MEAN", "percent", "Mean of the lognormal law."},
    {"CHNL_SCALE_LOGNORM_STDEV", "percent", "Standard deviation of the lognormal law."},
    {"EROD_COEF", "m/s", "Bank erodibility: the larger, the faster the channel migrates. A "
                         "sequence without EMAP_FILE lays it on every node."},
    {"EROD_OFFSET", "the map's unit", "Offset of the conversion of an erodibility map that the "
                                      "simulator loads with conversion (a batch file uses "
                                      "EMAP_OFFSET)."},
    {"ZUL_TYPE", "0 to 3", "Upper limit: 0 none, 1 neutral, 2 erosive, 3 stratigraphic (set by "
                           "the sequence's ZUL_ keys)."},
    {"AV_LV_OB", "0 or 1", "1 also breaches the levees during every overbank flood."},
    {"AV_LOC_FREQ", "0 to 2", "Clock of the local avulsions (levee breaches): 0 never, 1 "
                              "periodic, 2 Poisson."},
    {"AV_LOC_PERIOD", "iterations", "Period of the periodic local-avulsion clock."},
    {"AV_LOC_POISSON", "iterations", "Mean interval of the Poisson local-avulsion clock."},
    {"AV_LOC_PROB1", "0 to 1", "Probability that a breach also builds a crevasse splay II."},
    {"AV_LOC_PROB2", "0 to 1", "Probability that a crevasse-splay lobe goes on."},
    {"AV_REG_FREQ", "0 to 2", "Clock of the regional avulsions: 0 never, 1 periodic, 2 Poisson."},
    {"AV_REG_PERIOD", "iterations", "Period of the periodic regional-avulsion clock."},
    {"AV_REG_POISSON", "iterations", "Mean interval of the Poisson regional-avulsion clock."},
    {"AG_TYPE", "0 to 4", "Aggradation: 0 none, 1 draping, 2 overbank floods, 3 channel fill "
                          "(turbidite), 4 incision."},
    {"AG_DRAP", "0, 12 or 13", "Facies of the draping layers: 12 draping, 13 pelagic."},
    {"AG_EXP_DEC_THICK", "m", "Distance from the channel over which the thickness of an "
                              "overbank deposit decays."},
    {"AG_LV_WIDTH", "channel widths", "Levee width."},
    {"AG_RAND_LAMBDA", "0 or 1", "1 draws the decay distance of every flood around "
                                 "AG_EXP_DEC_THICK."},
    {"AG_OB_FREQ", "0 to 2", "Clock of the aggradation events (overbank floods, draping, "
                             "incision): 0 never, 1 periodic, 2 Poisson."},
    {"AG_OB_PERIOD", "iterations", "Period of the periodic aggradation clock."},
    {"AG_OB_POISSON", "iterations", "Mean interval of the Poisson aggradation clock."},
    {"AG_OB_DIST", "0 to 3", "Law of the thickness of an aggradation event: 0 constant, 1 "
                             "uniform, 2 normal, 3 lognormal."},
    {"AG_OB_CONST", "m", "Constant thickness."},
    {"AG_OB_MIN", "m", "Smallest thickness of the uniform law."},
    {"AG_OB_MAX", "m", "Largest thickness of the uniform law."},
    {"AG_OB_NORM_MEAN", "m", "Mean of the normal law."},
    {"AG_OB_NORM_STDEV", "m", "Standard deviation of the normal law."},
    {"AG_OB_LOGNORM_MEAN", "m", "Mean of the lognormal law."},
    {"AG_OB_LOGNORM_STDEV", "m", "Standard deviation of the lognormal law."},
    {"AG_OB_PEAT", "percent", "Fluvial: with every flood, wetland forms on the dry nodes whose "
                              "top lies in this lowest percentage."},
    {"AG_OB_PEL_DRAP_INT", "m per 10000 iterations", "Pelagic drape laid with every flood and "
                                                     "incision."},
    {"AG_EP_INIT_ELEV", "m", "Level of the equilibrium profile at the sequence start; written back "
                             "at its end so that the next sequence goes on from it."},
    {"AG_EP_FREQ", "0 to 2", "Clock of the rises of the equilibrium profile: 0 never, 1 periodic, "
                             "2 Poisson."},
    {"AG_EP_PERIOD", "iterations", "Period of the periodic rise clock."},
    {"AG_EP_POISSON", "iterations", "Mean interval of the Poisson rise clock."},
    {"AG_EP_DIST", "0 to 3", "Law of one rise: 0 constant, 1 uniform, 2 normal, 3 lognormal "
                             "(a negative rise lowers the profile)."},
    {"AG_EP_CONST", "m", "Constant rise."},
    {"AG_EP_MIN", "m", "Smallest rise of the uniform law."},
    {"AG_EP_MAX", "m", "Largest rise of the uniform law."},
    {"AG_EP_NORM_MEAN", "m", "Mean of the normal law."},
    {"AG_EP_NORM_STDEV", "m", "Standard deviation of the normal law."},
    {"AG_EP_LOGNORM_MEAN", "m", "Mean of the lognormal law."},
    {"AG_EP_LOGNORM_STDEV", "m", "Standard deviation of the lognormal law."},
    {"COND_WELL_RELAX", "percent", "Chance that the plain aggrades all the same where a well "
                                   "blocks it."},
    {"COND_WELL_CLOSURE_ON", "0 or 1", "1: a non-sand gap of a well thinner than "
                                       "COND_WELL_CLOSURE between two sand bodies is not "
                                       "imposed on the simulation."},
    {"COND_WELL_CLOSURE", "m", "The thickness below which such a gap is not imposed."},
    {"SED_LOAD_ACTIVE", "0 or 1", "Kept in the parameter set; the simulation does not read it."},
    {"SED_LOAD_MEAN", "", "Turbidite: the sediment load of the flow, a factor of the sediment "
                          "volume available at a sequence start."},
    {"SED_LOAD_VOL", "percent", "Share of each grain-size class in the sediment load (turbidite), "
                                "SED_LOAD_VOL_0 the finest class."},
};

// The groups of the parameter table, in the order the reference lists them: the eight grid keys
// first, then each group by the prefix of its keys (the first group that matches takes a key).
struct ParameterGroup {
  char const* title;
  char const* prefix;  // nullptr: the grid keys
};

const ParameterGroup PARAMETER_GROUPS[] = {
    {"Domain grid", nullptr},
    {"Simulation", "SIM_"},
    {"Simulation", "DOMAIN_"},
    {"Channel", "CHNL_"},
    {"Erosion", "EROD_"},
    {"Upper limit", "ZUL_"},
    {"Avulsions", "AV_"},
    {"Aggradation", "AG_"},
    {"Well conditioning", "COND_WELL_"},
    {"Sediment load", "SED_LOAD_"},
};

// --- Formatting --------------------------------------------------------------------------------

std::string keys_ref_number(ParameterKind kind, double value)
{
  if (kind == ParameterKind::Int) return std::to_string(static_cast<long long>(value));
  return real_to_text(value);
}

std::string keys_ref_default(ParameterRow const& row, ParameterValues const& values)
{
  if (row.kind == ParameterKind::Bool) return values.def != 0 ? "1" : "0";
  if (row.kind == ParameterKind::SharePercent) return "the standard template (below)";
  return keys_ref_number(row.kind, values.def);
}

std::string keys_ref_range(ParameterRow const& row, ParameterValues const& values)
{
  if (row.kind == ParameterKind::Bool) return "0 or 1";
  ParameterKind kind = row.kind == ParameterKind::SharePercent ? ParameterKind::Real : row.kind;
  return "[" + keys_ref_number(kind, values.min) + ", " + keys_ref_number(kind, values.max) + "]";
}

std::string keys_ref_turbidite(ParameterRow const& row)
{
  if (!row.turbi) return "";
  if (row.kind == ParameterKind::SharePercent) return "the turbidite standard template";
  const bool same_range =
      row.turbidite.min == row.fluvial.min && row.turbidite.max == row.fluvial.max;
  std::string text = keys_ref_default(row, row.turbidite);
  if (!same_range) text += " in " + keys_ref_range(row, row.turbidite);
  return text;
}

// A table cell: "|" would end it, and "<batch>" would read as a markup tag.
std::string keys_ref_cell(std::string const& text)
{
  std::string cell;
  for (char c : text) {
    if (c == '|') {
      cell += "\\|";
    } else if (c == '<') {
      cell += "&lt;";
    } else if (c == '>') {
      cell += "&gt;";
    } else {
      cell += c;
    }
  }
  return cell;
}

// --- The reference -----------------------------------------------------------------------------

// Checks that texts describe exactly keys; each problem goes to errors.
template <class Text>
void keys_ref_match(char const* where, std::vector<std::string> const& keys, Text const& texts,
                    std::vector<std::string>& errors)
{
  std::set<std::string> described;
  for (auto const& text : texts) {
    if (!described.insert(text.key).second)
      errors.push_back(std::string(where) + ": " + text.key + " is described twice");
  }
  std::set<std::string> known(keys.begin(), keys.end());
  for (std::string const& key : keys)
    if (described.count(key) == 0)
      errors.push_back(std::string(where) + ": key " + key + " has no description");
  for (std::string const& key : described)
    if (known.count(key) == 0)
      errors.push_back(std::string(where) + ": " + key +
                       " is described but the code has no such key");
}

void keys_ref_section(std::ostream& out, SectionKeyText const* begin, SectionKeyText const* end)
{
  out << "| key | value | default | meaning |\n|---|---|---|---|\n";
  for (SectionKeyText const* k = begin; k != end; ++k)
    out << "| `" << k->key << "` | " << keys_ref_cell(k->value) << " | "
        << keys_ref_cell(k->fallback) << " | " << keys_ref_cell(k->meaning) << " |\n";
}

ParameterText const* keys_ref_parameter_text(std::string const& key)
{
  for (ParameterText const& text : PARAMETER_TEXTS)
    if (key == text.key) return &text;
  return nullptr;
}

// The title of the group of row; empty when no group takes it.
std::string keys_ref_group(ParameterRow const& row)
{
  const std::string key = row.key;
  for (ParameterGroup const& group : PARAMETER_GROUPS) {
    if (group.prefix == nullptr) {
      if (row.grid) return group.title;
    } else if (!row.grid && key.compare(0, std::string(group.prefix).size(), group.prefix) == 0) {
      return group.title;
    }
  }
  return "";
}

void keys_ref_parameters(std::ostream& out, std::vector<std::string>& errors)
{
  std::vector<std::string> titles;
  for (ParameterGroup const& group : PARAMETER_GROUPS)
    if (titles.empty() || titles.back() != group.title) titles.push_back(group.title);
  for (ParameterRow const& row : parameter_table())
    if (keys_ref_group(row).empty())
      errors.push_back(std::string("parameters: key ") + row.key + " belongs to no group");
  for (std::string const& title : titles) {
    out << "\n### " << title << "\n\n";
    out << "| key | unit | default | range | range applies when | turbidite | meaning |\n"
        << "|---|---|---|---|---|---|---|\n";
    for (ParameterRow const& row : parameter_table()) {
      if (keys_ref_group(row) != title) continue;
      ParameterText const* text = keys_ref_parameter_text(row.key);
      if (text == nullptr) continue;  // reported by keys_ref_match
      std::string key = std::string("`") + row.key + "`";
      if (row.kind == ParameterKind::SharePercent)
        key = std::string("`") + row.key + "_0` to `" + row.key + "_" +
              std::to_string(MD_NB_CLASS_GR - 1) + "`";
      std::string condition;
      if (row.cond_key[0] != '\0')
        condition = std::string("`") + row.cond_key + "` = " + std::to_string(row.cond_value);
      out << "| " << key << " | " << keys_ref_cell(text->unit) << " | "
          << keys_ref_default(row, row.fluvial) << " | " << keys_ref_range(row, row.fluvial)
          << " | " << condition << " | " << keys_ref_turbidite(row) << " | "
          << keys_ref_cell(text->meaning) << " |\n";
    }
  }
}

void keys_ref_templates(std::ostream& out)
{
  out << "\nThe standard templates of the sediment-load shares (percent), the defaults of "
         "`SED_LOAD_VOL_0` to `SED_LOAD_VOL_"
      << MD_NB_CLASS_GR - 1 << "`:\n\n";
  out << "| key | grain-size class | fluvial | turbidite |\n|---|---|---|---|\n";
  std::vector<double> const& fluvial = sed_templates(false)[MD_STD_IDX];
  std::vector<double> const& turbidite = sed_templates(true)[MD_STD_IDX];
  std::vector<std::string> const& names = granulo_class_names();
  for (int c = 0; c < MD_NB_CLASS_GR; ++c) {
    std::string name = names[static_cast<std::size_t>(c)];
    while (!name.empty() && name.front() == ' ') name.erase(0, 1);
    out << "| `SED_LOAD_VOL_" << c << "` | " << name << " | "
        << real_to_text(fluvial[static_cast<std::size_t>(c)]) << " | "
        << real_to_text(turbidite[static_cast<std::size_t>(c)]) << " |\n";
  }
}

// The whole reference into out; false, with the reasons in errors, when the descriptions and the
// code's tables do not match.
bool keys_ref_write(std::ostream& out, std::vector<std::string>& errors)
{
  keys_ref_match("global section", NewJournalFile::global_keys(), GLOBAL_KEY_TEXTS, errors);
  const std::vector<SectionKeyText> sequence_texts = sequence_key_texts(errors);
  keys_ref_match("sequence section", NewJournalSequence::section_keys(), sequence_texts, errors);
  std::vector<std::string> parameter_keys;
  for (ParameterRow const& row : parameter_table()) parameter_keys.push_back(row.key);
  keys_ref_match("parameters", parameter_keys, PARAMETER_TEXTS, errors);

  out << "# Batch file keys\n\n"
         "<!-- Written by tests/tools/batch_keys_reference.cpp from the code's own key tables; "
         "do not edit by hand: run `build/tests/batch_keys_reference > docs/batch-keys.md`. "
         "The test docs.batch_keys fails when this file is not what the program writes. -->\n\n"
         "Every key a batch file knows, section by section. How a batch file is laid out, what "
         "it writes and how it ends are told in the [user's guide](guide.md). Numbers are "
         "written as the code writes them: `1e+30` and `2147483647` (real and integer) stand for "
         "\"no bound\" in a range and for \"not given\" in a value (write `1e30` in a batch "
         "file, as in `EXP_WELL`).\n\n"
         "## The global section `[GLOBAL]`\n\n"
         "Settings of the whole batch: the system, the messages, the conditioning wells and "
         "every output. Output paths are used as written (relative to the current directory); "
         "the default names are formed from the batch file's directory and name (`<batch>`). A "
         "key marked \"repeatable\" may be given on several lines, in order.\n\n";
  keys_ref_section(out, std::begin(GLOBAL_KEY_TEXTS), std::end(GLOBAL_KEY_TEXTS));
  out << "\n## A sequence section `[NEW_SEQ]`\n\n"
         "What one sequence does: how long it runs, its inputs, an inference, snapshots. The "
         "advanced settings (from `SINUOSITY_INTERVAL` on) are applied at every sequence start, "
         "with their defaults when the section does not give them.\n\n";
  keys_ref_section(out, sequence_texts.data(), sequence_texts.data() + sequence_texts.size());
  out << "\n## Parameters, in a sequence section\n\n"
         "Any other key line of a sequence section sets the parameter of that name to its "
         "number (a bool: 0 false, any other number true) before the sequence runs, after an "
         "inference; the parameters keep their values from one sequence to the next, but for "
         "`SIM_SEED` and `AG_EP_INIT_ELEV`, which every sequence end sets to the state it "
         "reached. A name that is no parameter stops the batch (`Unknown parameter :<key>`, "
         "exit status 2). "
         "Before every sequence each value is checked against its range, which applies only "
         "while the key named under \"range applies when\" holds that value; a value out of "
         "range stops the batch unless `FORCE_SIMU = 1`. The system (`SIM_TYPE`, Fluvial or "
         "Turbidite) is chosen by `USE_TURBIDITE`; the column \"turbidite\" gives the default "
         "(and the range, when it differs) in the turbidite system. The domain grid is built "
         "when the first sequence starts.\n";
  keys_ref_parameters(out, errors);
  keys_ref_templates(out);
  return errors.empty();
}

// The first line where text and the file's content differ, 1-based; 0 when they are equal.
std::size_t keys_ref_first_difference(std::string const& expected, std::string const& actual)
{
  std::istringstream a(expected), b(actual);
  std::string la, lb;
  for (std::size_t line = 1;; ++line) {
    const bool more_a = static_cast<bool>(std::getline(a, la));
    const bool more_b = static_cast<bool>(std::getline(b, lb));
    if (!more_a && !more_b) return expected == actual ? 0 : line;
    if (more_a != more_b || la != lb) return line;
  }
}

}  // namespace

int main(int argc, char* argv[])
{
  const bool check = argc == 3 && std::string(argv[1]) == "--check";
  if (argc != 1 && !check) {
    std::cerr << "Usage: batch_keys_reference [--check <file>]\n";
    return 64;
  }
  std::ostringstream reference;
  std::vector<std::string> errors;
  if (!keys_ref_write(reference, errors)) {
    for (std::string const& error : errors) std::cerr << error << "\n";
    return 2;
  }
  if (!check) {
    std::cout << reference.str();
    return 0;
  }
  std::ifstream file(argv[2], std::ios::binary);
  if (!file.is_open()) {
    std::cerr << "Cannot read " << argv[2] << "\n";
    return 1;
  }
  std::ostringstream content;
  content << file.rdbuf();
  const std::size_t line = keys_ref_first_difference(reference.str(), content.str());
  if (line == 0) return 0;
  std::cerr << argv[2] << " is not the key reference the code gives (first difference at line "
            << line << "): regenerate it with batch_keys_reference > " << argv[2] << "\n";
  return 1;
}
