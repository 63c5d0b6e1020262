/*
 * Lets code written against iSimulator run with real tracing and no simulation behind it. A test
 * sets up the tracer through the concrete type, passes the object on as an iSimulator, and the
 * code under test reaches the same tracer through getTracer. The other operations answer with
 * constants and ignore their arguments, so no order of calls matters and init does not make the
 * object ready. The tracer is the only state that a caller can change.
 */
#pragma once
// TracerOnlySimulator: a stand-in simulator for the tests and the fuzz target of the batch
// reader, which needs nothing of a simulator but its tracer. It owns one Tracer and answers every
// other operation as a simulator that is not ready would: false, STE_NOT_READY, null, 0, an empty
// record or an empty core, changing nothing and tracing nothing.

#include <string>

#include "Core.hpp"
#include "InferenceStats.hpp"
#include "TauCutStats.hpp"
#include "Tracer.hpp"
#include "iSimulator.hpp"

// The override on each operation makes the compiler reject a signature that no longer matches
// iSimulator, so a change to that interface has to be carried over here.
class TracerOnlySimulator : public iSimulator {
public:
  // The owned tracer, to capture or set the level of.
  Tracer& tracer() { return _tracer; }

  void printVersion() const override {}
  // The numeric read-outs give a plain 0 whatever was called before, so code that divides by one,
  // such as the wavelength, must handle zero itself.
  int getUpperLimitRatio() const override { return 0; }
  double getForecastSand() const override { return 0; }
  double getForecastAggradationRate() const override { return 0; }
  double getForecastMigrationRate() const override { return 0; }
  double getForecastMeanVelocityPerturbation() const override { return 0; }
  double getPBProportion() const override { return 0; }
  double getSandProportion() const override { return 0; }
  double getAggradationRate() const override { return 0; }
  double getMigrationRate() const override { return 0; }
  double getMeanVelocityPerturbation() const override { return 0; }
  double getSinuosity() const override { return 0; }
  double getTortuosity() const override { return 0; }
  double getWavelength() const override { return 0; }
  double getSandBodyExtension() const override { return 0; }
  int getIsbx() const override { return 0; }
  int getMeanIsbx() const override { return 0; }
  int getNbCutoff() const override { return 0; }
  int getMeanNbCutoff() const override { return 0; }
  // Null here and in the parameters, calculator and channel getters below: a caller must test the
  // pointer before using it.
  iDomain* getDomain() const override { return nullptr; }
  iParameters* getParameters() const override { return nullptr; }
  MeanderCalculator* getMeanderCalculator() const override { return nullptr; }
  // Gives the address of the member, so the pointer is not null, is borrowed, and stays valid only
  // while this object lives. Messages traced through it reach the tracer that tracer() exposes.
  iTracer* getTracer() const override { return &_tracer; }
  iChannel* getChannel() const override { return nullptr; }
  double getCurrentEP() const override { return 0; }
  int getCurrentSeed() const override { return 0; }
  unsigned int getAge() const override { return 0; }
  // The age is dropped: after setAge(5), getAge still gives 0.
  void setAge(unsigned int) override {}
  // No default arguments are declared on these overrides, so a call made on the concrete type must
  // pass each argument, even where iSimulator declares defaults.
  bool replaceCenterlineFromFile(std::string const&, bool, bool) override { return false; }
  bool replaceCenterline(Centerline const&, bool, bool) override { return false; }
  bool replaceCenterlineFromPoint(Point2D const&, bool) override { return false; }
  bool saveCenterline(std::string const&) const override { return false; }
  bool saveCenterlineDisc(std::string const&, double) const override { return false; }
  // The output argument is left as the caller passed it, here and in the other getters that fill a
  // reference; only the false tells that nothing was written.
  bool getCenterline(Centerline&) const override { return false; }
  bool abandonChannel() override { return false; }
  bool replaceTopoFromFile(std::string const&, SurfMode, FillingFacies, bool) override
  {
    return false;
  }
  bool replaceTopo(Topo const&, SurfMode, FillingFacies, bool) override { return false; }
  bool replaceTopoFromCst(double, SurfMode, FillingFacies, bool) override { return false; }
  bool replaceFacies(FillingFacies, bool) override { return false; }
  bool eraseFacies(double, bool) override { return false; }
  bool eraseFaciesFake(double) override { return false; }
  // No file is created or opened by the save operations, so a test must not look for one
  // afterwards.
  bool saveTopo(std::string const&, GridFileFormat, std::string const&, bool,
                unsigned int) const override
  {
    return false;
  }
  bool getTopo(Topo&, bool, unsigned int) const override { return false; }
  bool saveExtraTopo(std::string const&, int, bool) const override { return false; }
  bool loadEMapFromFile(std::string const&, bool) override { return false; }
  bool loadEMap(EMap const&, bool) override { return false; }
  bool loadEMapFromCst(double) override { return false; }
  bool saveEMap(std::string const&, GridFileFormat, std::string const&) const override
  {
    return false;
  }
  bool getEMap(EMap&) const override { return false; }
  bool saveEMapBuiltFromCenterline(std::string const&, double, double, double, GridFileFormat,
                                   std::string const&) const override
  {
    return false;
  }
  bool getEMapBuiltFromCenterline(EMap&, double, double, double) const override { return false; }
  // The path is not looked at: a valid file and a missing one both give false.
  bool loadUpperLimitFromFile(std::string const&, ZulType) override { return false; }
  bool loadUpperLimit(Topo const&, ZulType) override { return false; }
  bool loadUpperLimitFromCst(double, ZulType) override { return false; }
  bool getUpperLimit(Topo&) override { return false; }
  bool resetUpperLimit() override { return false; }
  bool loadTectoMapFromFile(std::string const&) override { return false; }
  bool loadTectoMap(TectoMap const&) override { return false; }
  bool resetTectoMap() override { return false; }
  bool addWellFromFile(std::string const&, std::string const&) override { return false; }
  bool addWell(std::string const&, Core const&) override { return false; }
  bool deleteWell(std::string const&) override { return false; }
  bool getWell(int, int, Core&, double, double) const override { return false; }
  // The return type has no room for a failure flag, so a default-constructed Core stands for no
  // well. It is returned by value, which needs the full Core type from its header.
  Core getWellAt(double, double, double, double) const override { return Core(); }
  bool loadWell(std::string const&) override { return false; }
  bool saveWell(std::string const&, std::string const&) const override { return false; }
  bool loadDomain(std::string const&) override { return false; }
  bool saveDomain(std::string const&) const override { return false; }
  bool loadWells(std::string const&) override { return false; }
  bool saveWells(std::string const&) const override { return false; }
  bool loadParams(std::string const&) override { return false; }
  bool saveParams(std::string const&) const override { return false; }
  bool loadDynamicParams(std::string const&) override { return false; }
  bool saveDynamicParams(std::string const&) const override { return false; }
  bool load(std::string const&) override { return false; }
  bool save(std::string const&) const override { return false; }
  bool saveHistogram(std::string const&, double, int) const override { return false; }
  bool savePointsSet(std::string const&, unsigned int) const override { return false; }
  bool setUserClassList(UserClassList const&) override { return false; }
  // The answer is the same on each call, and ready stays false afterwards for either argument.
  int init(bool) override { return STE_NOT_READY; }
  // The tracer is not touched, so its level and capture settings outlast a call to clear.
  bool clear() override { return false; }
  bool ready(bool) const override { return false; }
  int launch(unsigned int) override { return STE_NOT_READY; }
  int run(unsigned int) override { return STE_NOT_READY; }
  int newSequence() override { return STE_NOT_READY; }
  int endSequence() override { return STE_NOT_READY; }
  int checkConsistency() override { return STE_NOT_READY; }
  // Returns a reference, so the string has to be a member; a local or temporary one would dangle
  // once the call returned.
  std::string const& getLastMessage() const override { return _last_message; }
  void printParams() const override {}
  InferenceStats getInferenceStats() const override { return InferenceStats(); }
  TauCutStats getTauCutStats() const override { return TauCutStats(); }
  bool getVCollections(CoreList&, int, int, int, int, double, double) const override
  {
    return false;
  }
  // The batch file is not read and no run starts from here.
  int launchBatch(std::string const&) override { return STE_NOT_READY; }

private:
  // getTracer is const and hands out a writable tracer, as the simulator's own does.
  mutable Tracer _tracer;
  // Stays empty, since no operation writes to it; it exists to give getLastMessage something that
  // lives as long as the object.
  std::string _last_message;
};
