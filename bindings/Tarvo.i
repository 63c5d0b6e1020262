// The facade Tarvo: Tarvo(nx, ny, mesh, verbose=False), launch(seed, hmax, isbx, ng, zul=-1.0,
// niter=-1) and the read-outs, each entry with keywords and its defaults in one prototype.
//
// Ownership: a Tarvo object made by Python owns its Tarvo, and so the simulator and its domain.
// The domain that getDomain returns is borrowed (conventions.i rule 5): it keeps the Tarvo
// object alive ("_tarvo_lender"), so that dropping the Tarvo while a domain object is still held
// leaves the domain working; an explicit release of the Tarvo (delete_Tarvo) destroys the
// simulator all the same and clears every domain object it lent, whose later calls are then
// refused as a None receiver is. A release from inside the object's own launch is refused.
//
// Signals: a launch lets Python's signal handlers run while it runs; Ctrl-C stops it with
// KeyboardInterrupt, and an exception of the output (sys.stdout.write) stops it with that
// exception (Tarvo.hpp).

%{
#include "Tarvo.hpp"
#include "iDomain.hpp"
%}

class iDomain;

// One-line docstrings of the class and its entries; help() shows them under each signature.
%feature("docstring") Tarvo
"A simulation of a meandering channel and its deposits on a grid, run from a seed and the three numbers of the inference.";
%feature("docstring") Tarvo::Tarvo
"Makes the simulation of nx x ny nodes mesh m apart; verbose also prints information messages (otherwise warnings and errors only). A simulation that cannot be initialised says why, and its launches return False.";
%feature("docstring") Tarvo::launch
"Runs one sequence from seed for a channel hmax m deep at most, a sand-body extension index isbx and ng % net-to-gross, until the upper limit zul (m, geographic; -1: none) or for niter years (-1: none), one of the two given; True when it ran without error. A later launch keeps the channel of the one before, set to the new depth and width where it lies when either differs from its own, and first lowered into its own bed, by its depth less the new one, when the new depth and the new width are both a quarter of its own or less.";
%feature("docstring") Tarvo::getDomain
"The domain's read-outs (iDomain), valid while this Tarvo lives; None without a domain.";
%feature("docstring") Tarvo::getAge "The age of the simulation (iterations, one year each).";
%feature("docstring") Tarvo::getAggradationRate
"The mean thickness of the deposits over the age (m per iteration).";
%feature("docstring") Tarvo::getMigrationRate
"The erodibility times the mean velocity perturbation (m per iteration).";
%feature("docstring") Tarvo::getMeanVelocityPerturbation
"The mean velocity perturbation along the channel (m/s), measured without changing the simulation; 0 without a channel.";
%feature("docstring") Tarvo::getSinuosity "The channel's sinuosity; -1 without a channel.";
%feature("docstring") Tarvo::getTortuosity "The channel's tortuosity; -1 without a channel, 0 for a channel without a whole meander.";
%feature("docstring") Tarvo::getWavelength
"The channel's measured meander wavelength (m); -1 without a channel.";
%feature("docstring") Tarvo::getSandBodyExtension
"The channel's sand-body extension (m); -1 without a channel.";
%feature("docstring") Tarvo::getNbCutoff "The number of meander cutoffs so far.";

%feature("compactdefaultargs") Tarvo::Tarvo;
%feature("compactdefaultargs") Tarvo::launch;

// getDomain: None without a domain, otherwise a borrowed domain object that keeps its Tarvo
// object alive.
%typemap(out, noblock=1) iDomain* getDomain {
  if ($1) {
    $result = tarvo_binding::borrowed_result(SWIG_as_voidptr($1), $descriptor);
    if (!$result) SWIG_fail;
    tarvo_binding::keep_lender($result, SWIG_as_voidptr($1), swig_obj[0]);
  } else {
    $result = SWIG_Py_Void();
  }
}

// launch: a signal handler's exception that stopped the run (KeyboardInterrupt on Ctrl-C), or
// one raised by the output while the launch traced, is pending when the facade returns; the
// entry raises it in place of what the facade answered.
%typemap(out, noblock=1) bool launch {
  if (PyErr_Occurred()) SWIG_fail;
  $result = PyBool_FromLong(static_cast<long>($1));
}

// The release of a Tarvo from inside its own launch (the trace output) would destroy the
// simulator that runs: refused with RuntimeError, the object given back to its Python object.
%exception Tarvo::~Tarvo {
  (void)self;
  if (arg1 && arg1->running()) {
    if (SwigPyObject* pointer = SWIG_Python_GetSwigThis(swig_obj[0])) {
      pointer->ptr = arg1;
      pointer->own = SWIG_POINTER_OWN;
    }
    SWIG_exception_fail(SWIG_RuntimeError,
                        "Cannot release a Tarvo while it runs (from inside its own launch)");
  }
  try {
    $action
  } catch (std::exception const& e) {
    SWIG_exception_fail(SWIG_RuntimeError, e.what());
  }
}

class Tarvo {
public:
  Tarvo(int nx, int ny, double mesh, bool verbose = false);
  %extend {
    // The domain objects lent by this Tarvo end with its simulator.
    ~Tarvo() {
      if (iDomain* domain = $self->getDomain()) tarvo_binding::forget_borrowed(domain);
      delete $self;
    }
  }

  bool launch(int seed, double hmax, int isbx, double ng, double zul = -1.0, int niter = -1);
  iDomain* getDomain() const;
  int getAge() const;
  double getAggradationRate() const;
  double getMigrationRate() const;
  double getMeanVelocityPerturbation() const;
  double getSinuosity() const;
  double getTortuosity() const;
  double getWavelength() const;
  double getSandBodyExtension() const;
  int getNbCutoff() const;
};
