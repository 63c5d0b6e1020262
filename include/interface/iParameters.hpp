#pragma once
// iParameters: the parameter set of one simulation as every component other than its owner sees
// it. Parameters is the only implementation (see Parameters.hpp for the data it holds).
//
// Every setting that a user, a batch file or the inference can change is a named key of one of
// four types: text, bool, int (32-bit) or real (double), with a default and a current value; int
// and real keys also carry a minimum, a maximum and an optional range condition (another int key
// and the value it must hold for the range to apply). Beside the keys the set holds twelve
// advanced settings without a key (changed only through their own setters, not saved in the
// parameter file), the version information and the names of the 16 grain-size classes.
//
// Two modes, chosen by the text key SIM_TYPE: "Fluvial" and "Turbidite". The defaults and ranges
// of the keys differ by mode; the mode is asked anew at every call (usingFluvi, usingTurbi).
//
// Lookup: a key is searched, case-sensitive and untrimmed, in the map of the type the operation
// names. An absent key makes a setter return false and a getter return its sentinel: text "??",
// bool false, int 2147483647, real 1e30 (also for defaults, minima and maxima: the minimum of an
// absent int key is 2147483647). Setters never create keys and never check ranges: a value
// outside [min, max] is stored unchanged and only check reports it. Nothing throws.
//
// Indexed keys: the *Idx operations act on the real key named key + "_" + index (decimal, a
// negative index with its "-"). The only indexed keys are SED_LOAD_VOL_0 to SED_LOAD_VOL_15.
//
// The operations are listed in their slot order.

#include <string>
#include <vector>

class iParameters {
public:
  virtual ~iParameters() = default;

  // Current value of a text key; false when there is no such text key.
  virtual bool setParamString(const std::string& key, const std::string& value) = 0;
  // Tries, each through its virtual setter: the real key (value unchanged); then the int key with
  // value truncated toward zero, skipped when the truncated value is not an int (beyond the
  // 32-bit range, or NaN); then the bool key with value != 0 (NaN counts as true). False when no
  // step applies, so an int key given a value outside the int range is refused. Text keys are
  // never reached.
  virtual bool setParam(const std::string& key, double value) = 0;
  virtual bool setParamBool(const std::string& key, bool value) = 0;
  virtual bool setParamInt(const std::string& key, int value) = 0;
  virtual bool setParamDouble(const std::string& key, double value) = 0;
  virtual bool setParamDoubleIdx(const std::string& key, int index, double value) = 0;

  // Current values; the sentinels above for an absent key.
  virtual std::string getParamString(const std::string& key) const = 0;
  virtual bool getParamBool(const std::string& key) const = 0;
  virtual int getParamInt(const std::string& key) const = 0;
  virtual double getParamDouble(const std::string& key) const = 0;
  virtual double getParamDoubleIdx(const std::string& key, int index) const = 0;

  // Defaults of the current declaration (the mode when the key was last declared).
  virtual std::string getParamDefString(const std::string& key) const = 0;
  virtual bool getParamDefBool(const std::string& key) const = 0;
  virtual int getParamDefInt(const std::string& key) const = 0;
  virtual double getParamDefDouble(const std::string& key) const = 0;
  virtual double getParamDefDoubleIdx(const std::string& key, int index) const = 0;

  // Range bounds (inclusive).
  virtual int getParamMinInt(const std::string& key) const = 0;
  virtual double getParamMinDouble(const std::string& key) const = 0;
  virtual double getParamMinDoubleIdx(const std::string& key, int index) const = 0;
  virtual int getParamMaxInt(const std::string& key) const = 0;
  virtual double getParamMaxDouble(const std::string& key) const = 0;
  virtual double getParamMaxDoubleIdx(const std::string& key, int index) const = 0;

  // Listing of every key (value, default, range) and of the advanced settings, each line
  // beginning with prefix and ending with a newline. Traces nothing.
  virtual std::string printParams(const std::string& prefix) const = 0;

  // Declares every key again at the defaults and ranges of the current mode (the eight DOMAIN_
  // grid keys only when all is true; otherwise they keep value, default and range) and puts the
  // advanced settings back to their defaults. SIM_TYPE, and so the mode, is never touched.
  virtual void reset(bool all) = 0;

  // Range check of every int then real key whose range applies: true when at least one is
  // outside its range (a NaN real counts as outside), msg then holding
  // "Following parameters are out of range:" and one line "\n  - <key> = <value> out of
  // [<min>, <max>]" per key (no final newline); false with msg empty otherwise.
  virtual bool check(std::string& msg) = 0;

  // Writes the parameter file: one "key=value" line per key, text, bool, int then real keys, each
  // group in byte order of the keys. False when the file cannot be opened or a write fails.
  virtual bool write(const std::string& path) const = 0;

  // Reads a parameter file: reset(true), then applies its "key=value" lines in order (blank,
  // "#" and other lines without "=" are skipped; the split is at the last "="; key and value are
  // trimmed; a text key takes the whole value, other keys the decimal number that starts it, the
  // rest ignored, as setParam does). False, with the set untouched, when the path cannot be
  // opened or read (a directory). False, the lines before it applied and the rest unread, at the
  // first line whose key is of no type, whose value (of a non-text key) does not begin with a
  // decimal number that a double holds ("nan", "inf", "true", "1e999", "1e-999" do not), whose
  // number is followed directly by a comma and a digit (a decimal comma, "12,5"), or whose number
  // an int key cannot hold. A SIM_TYPE line
  // changes the mode text only: defaults and ranges stay those of the mode current when read
  // began. Traces nothing.
  virtual bool read(const std::string& path) = 0;

  // SIM_TYPE becomes "Fluvial" (resp. "Turbidite"), then reset(true): every earlier value is lost.
  virtual void setUsingFluvi() = 0;
  virtual void setUsingTurbi() = 0;

  // Advanced setters. An invalid value traces an error (when the tracer admits TL_ERROR) and
  // stores the fallback:
  // - sinuosity interval (iterations), valid <= 1000; else "Sinuo interval > 1000 -> Deactivated"
  //   and 0 (deactivated);
  // - curvature points, valid 1 to 20; else "Point number for curvature < 1 or > 20 -> Use
  //   default: 3" and 3;
  // - well influence distance factor, valid > 0; else "Mig factor for conditioning is negative ->
  //   Deactivated" and 2147483647 (not used);
  // - bank erodibility coefficient, valid 1e30 (not used) or in [0, 1]; else "Bank erodibility
  //   coefficient is < 0 or > 1 -> Deactivated" and 1e30;
  // - scour factor, friction coefficient, concentration: valid -1 (not used) or >= 0; else
  //   "Scour factor is negative -> Deactivated", "Friction coefficient is negative ->
  //   Deactivated", "Concentration is negative -> Deactivated", and -1.
  // NaN is invalid wherever a real is asked. The five bool setters store their argument.
  virtual void setSinuoInterval(unsigned int interval) = 0;
  virtual void setCurvaturePointsNumber(int points) = 0;
  virtual void setCondMigWells(int factor) = 0;
  virtual void setCondAvWells(bool active) = 0;
  virtual void setCondNewAlgo(bool active) = 0;
  virtual void setDryChannel(bool active) = 0;
  virtual void setVariablePBGrainsize(bool active) = 0;
  virtual void setOldFilling(bool active) = 0;
  virtual void setBankErodCoeff(double coeff) = 0;
  virtual void setScourFactor(double factor) = 0;
  virtual void setFrictionCoeff(double coeff) = 0;
  virtual void setConcentration(double concentration) = 0;

  // Advanced settings. usingCondMigWells: 1 <= factor <= 2147483646. usingBankErodCoeff:
  // coefficient > 0 and != 1e30.
  virtual unsigned int sinuoInterval() const = 0;
  virtual int curvaturePointsNumber() const = 0;
  virtual int getCondMigWellsFactor() const = 0;
  virtual bool usingCondMigWells() const = 0;
  virtual bool usingCondAvWells() const = 0;
  virtual bool usingCondNewAlgo() const = 0;
  virtual bool usingDryChannel() const = 0;
  virtual bool usingVariablePBGrainsize() const = 0;
  virtual bool usingOldFilling() const = 0;
  virtual bool usingBankErodCoeff() const = 0;
  virtual double getBankErodCoeff() const = 0;
  virtual double getScourFactor() const = 0;
  virtual double getFrictionCoeff() const = 0;
  virtual double getConcentration() const = 0;

  // SIM_TYPE is exactly "Fluvial" (resp. "Turbidite"); any other text makes both false.
  virtual bool usingFluvi() const = 0;
  virtual bool usingTurbi() const = 0;

  // Version of the system: the number, its text (major, point, three-digit minor), its date
  // ("yyyy/mm/dd - hh:mm") and the full version text (empty unless copied by resetFrom).
  virtual double getVersion() const = 0;
  virtual const std::string& getVersionStr() const = 0;
  virtual const std::string& getVersionDate() const = 0;
  virtual const std::string& getFullVersion() const = 0;

  // Names of the 16 grain-size classes, finest first: name i belongs to SED_LOAD_VOL_i.
  virtual const std::vector<std::string>& getGranuloNames() const = 0;

  // The 16 sediment-load shares SED_LOAD_VOL_0 to SED_LOAD_VOL_15 divided by 100 (fractions,
  // finest class first), not normalised.
  virtual std::vector<double> getSedVolumes() const = 0;
};
