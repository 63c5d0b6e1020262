#pragma once
// Tarvo: the facade through which Python runs and reads one simulation. It owns one simulator
// (iSimulator) for its whole life, taken from iSimulator::createSimulator when it is made and
// given back through iSimulator::deleteSimulator when it goes; everything else (parameters,
// tracer, domain, last message) lives in that simulator. Not copyable.
//
// Refusals are traced through the simulator's tracer as an error line ("##  ERROR  ## : <title>",
// when the tracer admits errors), mostly followed by a reason line ("              : <reason>",
// handed over whatever the level), and answered by false. Nothing here throws on bad values; the
// Python layer converts the arguments before any of these operations runs. The facade belongs to
// the Python module: a launch calls Python (its signal handlers, see launch) and must be made
// with the interpreter lock held.
//
// Units: mesh, hmax and zul in metres (zul geographic); ng in percent; ages in iterations.

#include <string>

class iDomain;
class iSimulator;

class Tarvo {
public:
  // A simulator on an nx by ny grid of square cells of side mesh, initialised with init(true).
  // The values are handed to the parameters unchecked (DOMAIN_NX, DOMAIN_NY, DOMAIN_DX,
  // DOMAIN_DY, in this order); init checks them. verbose: the trace level stays TL_INFO, with the
  // version line printed first; otherwise TL_WARNING. The level is not changed afterwards.
  // A failed init (values out of their ranges, a grid larger than the machine's memory, an
  // allocation that fails) traces "Error while initializing Tarvo:" with the simulator's last
  // message; the object is made all the same and keeps its simulator, uninitialised: getDomain
  // gives null, the read-outs give the simulator's values before init, and every launch fails
  // with that reason (below). A failure to create the simulator lets its exception go
  // (std::bad_alloc).
  Tarvo(int nx, int ny, double mesh, bool verbose = false);
  virtual ~Tarvo();
  Tarvo(Tarvo const&) = delete;
  Tarvo& operator=(Tarvo const&) = delete;

  // Runs one sequence of the simulation from the seed and the three numbers of the inference:
  // channel maximum depth hmax (m), sand-body extension index isbx, net-to-gross ng (%), the
  // grid kept as built (its margins too: 12 widths of the default 30 m channel, whatever width
  // the inference derives). Every node then takes the erodibility the inference derived
  // (EROD_COEF, 4e-08 × √(wavelength / 375 m)), as a constant map (loadEMapFromCst), as a batch
  // sequence without an erodibility map lays it; each launch lays its own. zul >= 0 loads a
  // constant neutral upper limit at zul then (it stays loaded for later launches); niter >= 1
  // iterations are run, or up to 100000 when only zul is given. True when the sequence ended
  // without error (reaching the upper limit counts as success). zul = -inf counts as negative;
  // +inf, as any zul of 1e30 or more, is refused where the upper limit is loaded. Refusals,
  // false:
  //   zul NaN: "Error while loading upper limit:" and "zul nan is not a number: give an elevation
  //   (m, geographic), or a negative value for none" (nothing changed);
  //   zul < 0 and niter < 1: "You must set zul or niter value." (nothing changed);
  //   the inference refuses its inputs: "Error while applying NEXUS:" and the inference's
  //   message (SIM_SEED already set);
  //   the erodibility map cannot be laid: "Error while loading erodibility map:" and the
  //   simulator's last message (the inferred keys stay set);
  //   the upper limit cannot be loaded: "Error while loading upper limit:" and the simulator's
  //   last message (the inferred keys stay set);
  //   the run fails: "Error while running Tarvo:" and the simulator's last message.
  // After a failed initialisation the last two give the reason the initialisation gave.
  // At TL_INFO the Info line "Launching Tarvo with: <the three numbers>" comes first.
  // While it runs, Python's signal handlers run at every step the simulator reports to its
  // progress function (after each iteration, and within the domain's long loops); one that raises
  // (SIGINT's KeyboardInterrupt) stops the run: "Error while running Tarvo:" and "the run was
  // stopped at age <age> by KeyboardInterrupt", false, and the exception is left pending for the
  // caller to raise. An exception raised by the host's output (a sys.stdout.write that raises
  // ValueError, MemoryError, ...) while the launch traces stops it the same way: "the run was
  // stopped at age <age> by <its name>" when the run was under way, and the exception is left
  // pending whatever the launch answers. The sequence is not ended and the simulation stays
  // usable: a later launch starts a new sequence from the age reached. Needs the interpreter
  // lock.
  // A launch of the same simulation from inside its own launch (from the trace output) is
  // refused before anything changes: "Tarvo is already running: a launch of the same simulation
  // cannot start inside its own run.", false.
  bool launch(int seed, double hmax, int isbx, double ng, double zul = -1.0, int niter = -1);
  // Whether a launch is in progress (the caller is inside it, through the trace output).
  bool running() const { return _running; }

  // The simulator's domain, borrowed: valid while this object lives; null without a domain.
  iDomain* getDomain() const;
  // The simulator's read-outs, unchanged (the age in iterations; see iSimulator). None changes
  // the simulation: a launch after them runs as it would without them.
  int getAge() const;
  double getAggradationRate() const;
  double getMigrationRate() const;
  double getMeanVelocityPerturbation() const;
  double getSinuosity() const;
  double getTortuosity() const;
  double getWavelength() const;
  double getSandBodyExtension() const;
  int getNbCutoff() const;

private:
  // The error line title and the reason line after it.
  void trace_failure(char const* title, std::string const& reason) const;
  // The reason line of a step that the simulator refused: the initialisation's reason while the
  // simulator could not be initialised, else its last message.
  std::string refusal() const;

  iSimulator* _simulator;
  std::string _init_failure;  // the last message of a failed init; empty after a good one
  bool _running = false;      // a launch is in progress
};
