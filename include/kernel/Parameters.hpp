#pragma once
// Parameters: the parameter set of one simulation, the only implementation of iParameters (see
// iParameters.hpp for the contract every caller relies on).
//
// Owns four ordered maps, one per key type, from the key text to its record (byte order of the
// keys, so "SED_LOAD_VOL_10" comes before "SED_LOAD_VOL_2"; a key lives in one map only); the
// twelve advanced settings; the version texts and the 16 grain-size class names. Borrows the
// tracer through which the advanced setters report invalid values (never deleted; a null tracer
// drops those messages).
//
// The keys, their defaults, ranges and range conditions in both modes are the key table
// (ParameterTable.hpp). After construction the set is complete: SIM_TYPE "Fluvial" and every key
// of the table at its fluvial default, the advanced settings at their defaults:
//   sinuosity interval 1 (iterations, 0 = deactivated), curvature points 3 (1 to 20), well
//   influence distance factor 15 (2147483647 = not used), avulsions conditioned by wells true,
//   new conditioning algorithm true, dry channel false, variable point-bar grain size false, old
//   filling false, bank erodibility coefficient 1e30 (not used), scour factor, friction
//   coefficient and concentration -1 (not used).
//
// Parameter file (write, read): one line per key, "key=value" without blanks, no header or
// comment: SIM_TYPE, then the bool keys as 1 or 0, the int keys in decimal, the real keys as
// real_to_text writes them (6 significant digits where that reads back exactly, otherwise the
// shortest exact text), each group in map order. A written set reads back exactly. The advanced
// settings are not in the file.
//
// Listing (printParams) and range check (check) write reals the same way. Nothing throws except
// the invariant of loadSedTemplate, which the fixed templates always satisfy.

#include <cstddef>
#include <map>
#include <string>
#include <vector>

#include "iParameters.hpp"
#include "ParameterTable.hpp"

class iTracer;

// Key records, held by value in the maps. cond_key is the int key on which the range depends
// (empty: the range always applies); cond_value the value it must hold (0 without condition).
struct tstring {
  std::string def;
  std::string val;
};

struct tbool {
  bool def = false;
  bool val = false;
};

struct tint {
  int def = 0;
  int val = 0;
  int min = 0;
  int max = 0;
  std::string cond_key;
  int cond_value = 0;
};

struct tdouble {
  double def = 0.0;
  double val = 0.0;
  double min = 0.0;
  double max = 0.0;
  std::string cond_key;
  int cond_value = 0;
};

class Parameters : public iParameters {
public:
  // A complete fluvial set (see above). When the version text does not read entirely as a number
  // the error "Wrong version: <text>" is traced (never with the text shipped).
  explicit Parameters(const iTracer* tracer);
  ~Parameters() override = default;
  Parameters(Parameters const&) = delete;

  // Copies other's keys (values, defaults, ranges, conditions), advanced settings, version texts
  // and class names; keeps this set's tracer. Copying a set onto itself changes nothing.
  void resetFrom(const Parameters& other);

  // Declaring operations: create the key in the map of its type when absent, then set def and
  // val to the default (and for int and real keys min, max, cond_key, cond_value), discarding
  // the current value. The indexed form declares key + "_" + index.
  void resetString(const std::string& key, const std::string& value);
  void resetBool(const std::string& key, bool value);
  void resetInt(const std::string& key, int def, int min, int max, const std::string& cond_key,
                int cond_value);
  void resetDouble(const std::string& key, double def, double min, double max,
                   const std::string& cond_key, int cond_value);
  void resetDouble(const std::string& key, int index, double def, double min, double max,
                   const std::string& cond_key, int cond_value);

  // Applies sediment-load template index (MD_STD_IDX to MD_MUDDY_IDX) of the current mode to the
  // current values of SED_LOAD_VOL_0 to SED_LOAD_VOL_15 (percent; defaults and ranges stay) and
  // sets SED_LOAD_MEAN to mean. An index outside 0 to 3 does nothing, silently.
  void loadSedTemplate(int index, double mean);

  bool setParamString(const std::string& key, const std::string& value) override;
  bool setParam(const std::string& key, double value) override;
  bool setParamBool(const std::string& key, bool value) override;
  bool setParamInt(const std::string& key, int value) override;
  bool setParamDouble(const std::string& key, double value) override;
  bool setParamDoubleIdx(const std::string& key, int index, double value) override;

  std::string getParamString(const std::string& key) const override;
  bool getParamBool(const std::string& key) const override;
  int getParamInt(const std::string& key) const override;
  double getParamDouble(const std::string& key) const override;
  double getParamDoubleIdx(const std::string& key, int index) const override;

  std::string getParamDefString(const std::string& key) const override;
  bool getParamDefBool(const std::string& key) const override;
  int getParamDefInt(const std::string& key) const override;
  double getParamDefDouble(const std::string& key) const override;
  double getParamDefDoubleIdx(const std::string& key, int index) const override;

  int getParamMinInt(const std::string& key) const override;
  double getParamMinDouble(const std::string& key) const override;
  double getParamMinDoubleIdx(const std::string& key, int index) const override;
  int getParamMaxInt(const std::string& key) const override;
  double getParamMaxDouble(const std::string& key) const override;
  double getParamMaxDoubleIdx(const std::string& key, int index) const override;

  std::string printParams(const std::string& prefix) const override;
  void reset(bool all) override;
  bool check(std::string& msg) override;
  bool write(const std::string& path) const override;
  // The same, with in cause ": " and why the file did not open or was not written whole (the
  // system's reason, "not a regular file", "path contains a NUL byte"), empty when none is known.
  bool write(const std::string& path, std::string& cause) const;
  // The file is read through InDataFile (InDataFile.hpp): a path that is not a regular file is
  // refused like one that cannot be opened (the set untouched); a line longer than 65536
  // characters or a read error stops the reading with false, the lines before applied.
  bool read(const std::string& path) override;
  // Why the last read stopped short: the file's fault ("not a regular file", "line <n> longer
  // than 65536 characters", "read error at line <n>"), or empty (also when it failed otherwise).
  std::string const& read_fault() const { return _read_fault; }
  void setUsingFluvi() override;
  void setUsingTurbi() override;

  void setSinuoInterval(unsigned int interval) override;
  void setCurvaturePointsNumber(int points) override;
  void setCondMigWells(int factor) override;
  void setCondAvWells(bool active) override;
  void setCondNewAlgo(bool active) override;
  void setDryChannel(bool active) override;
  void setVariablePBGrainsize(bool active) override;
  void setOldFilling(bool active) override;
  void setBankErodCoeff(double coeff) override;
  void setScourFactor(double factor) override;
  void setFrictionCoeff(double coeff) override;
  void setConcentration(double concentration) override;

  unsigned int sinuoInterval() const override;
  int curvaturePointsNumber() const override;
  int getCondMigWellsFactor() const override;
  bool usingCondMigWells() const override;
  bool usingCondAvWells() const override;
  bool usingCondNewAlgo() const override;
  bool usingDryChannel() const override;
  bool usingVariablePBGrainsize() const override;
  bool usingOldFilling() const override;
  bool usingBankErodCoeff() const override;
  double getBankErodCoeff() const override;
  double getScourFactor() const override;
  double getFrictionCoeff() const override;
  double getConcentration() const override;

  bool usingFluvi() const override;
  bool usingTurbi() const override;

  double getVersion() const override;
  const std::string& getVersionStr() const override;
  const std::string& getVersionDate() const override;
  const std::string& getFullVersion() const override;
  const std::vector<std::string>& getGranuloNames() const override;
  std::vector<double> getSedVolumes() const override;

  // The version of the system and its date: ours to choose, changed with each release.
  static constexpr char VERSION_TEXT[] = "0.100";
  static constexpr char VERSION_DATE[] = "2025/06/02 - 10:00";

  // Advanced settings: defaults, limits and the "not used" value of the reals.
  static constexpr unsigned int DEFAULT_SINUO_INTERVAL = 1;  // iterations
  static constexpr unsigned int MAX_SINUO_INTERVAL = 1000;   // beyond: deactivated (0)
  static constexpr int DEFAULT_CURVATURE_POINTS = 3;
  static constexpr int MIN_CURVATURE_POINTS = 1;
  static constexpr int MAX_CURVATURE_POINTS = 20;
  static constexpr double SETTING_NOT_USED = -1.0;  // scour, friction, concentration

  // Width of the advanced-setting labels of the listing, before "= ".
  static constexpr std::size_t LISTING_LABEL_WIDTH = 44;

private:
  // Member-wise copy, the tracer included: resetFrom only.
  Parameters& operator=(Parameters const&) = default;

  // Declares one row of the key table with the values of the given mode.
  void declare(const ParameterRow& row, bool turbidite);

  // Applies one "key=value" line of a parameter file; false when the reading must stop.
  bool apply_line(const std::string& line);

  // The listing lines of the advanced settings.
  std::string print_advanced(const std::string& prefix) const;

  std::map<std::string, tstring> _strings;
  std::map<std::string, tbool> _bools;
  std::map<std::string, tint> _ints;
  std::map<std::string, tdouble> _doubles;

  unsigned int _sinuo_interval = DEFAULT_SINUO_INTERVAL;
  int _curvature_points = DEFAULT_CURVATURE_POINTS;
  int _cond_mig_wells_factor = QV_DEFAULT_MIG_WELL_FACTOR;
  bool _cond_av_wells = true;
  bool _cond_new_algo = true;
  bool _dry_channel = false;
  bool _variable_pb_grainsize = false;
  bool _old_filling = false;
  double _bank_erod_coeff = QV_UNKNOWN_REAL_VALUE;
  double _scour_factor = SETTING_NOT_USED;
  double _friction_coeff = SETTING_NOT_USED;
  double _concentration = SETTING_NOT_USED;

  double _version = 0.0;
  std::string _version_str;
  std::string _version_date;
  std::string _full_version;
  std::vector<std::string> _granulo_names;

  const iTracer* _tracer;
  std::string _read_fault;  // see read_fault
};
