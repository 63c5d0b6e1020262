// The query interface of the simulation domain, iDomain, as Python sees it: geometry and frames,
// surfaces, facies proportions, the pile of one node, regular resampling, a topography grid and
// the T2Q export. Python obtains a domain only from Tarvo.getDomain and never owns it.
//
// Declared here rather than taken from iDomain.hpp: Python gets every operation but the channel
// rasterisation, which only the kernel uses. The node indices of the point conversions and of
// isValid are declared by value, so that their error texts name 'QV_int'.
//
// Ownership and lifetime:
// - delete_iDomain never destroys the domain, whatever the object's thisown says: the simulator
//   of the Tarvo owns it (Tarvo.i says how a domain object ends with its Tarvo).
// - getDeposits hands out an owned deposit-list handle, a plain pointer object with no Python
//   class, which only getIrregular accepts. The module gives its type a destroy function when
//   it is imported, so that a released handle frees its list (stock SWIG only reported "a
//   memory leak" for a type without a Python class).
//
// Lists filled in place: getIrregular's list and the facies lists of getRegularPile and
// getRegular receive the results: None is refused with ValueError "invalid null reference ..."
// before the domain is reached. ages and granulo may be None (not wanted); zBot and nbSample take
// pointer objects that the module never makes, so from Python they are always absent.

%{
#include <utility>

#include "DepositUnit.hpp"
#include "Topo.hpp"
#include "iDomain.hpp"

namespace tarvo_binding {

// The destroy function of the deposit-list handles (see deposits_list_type_init): called by the
// binding runtime with the pointer object when an owning handle goes.
PyObject* destroy_deposits_list(PyObject* /*module*/, PyObject* object)
{
  auto* pointer = reinterpret_cast<SwigPyObject*>(object);
  delete static_cast<DepositsList*>(pointer->ptr);
  pointer->ptr = 0;
  Py_RETURN_NONE;
}

// Gives the type of the deposit-list handles its destroy function, outside the method table.
// The type keeps no Python class: its handles must be made with SWIG_POINTER_NOSHADOW.
bool deposits_list_type_init(swig_type_info* type)
{
  if (!type) {
    PyErr_SetString(PyExc_ImportError, "the type of the deposit lists is not registered");
    return false;
  }
  static PyMethodDef destroy_def = {"destroy_deposits_list", destroy_deposits_list, METH_O, 0};
  static SwigPyClientData client = {0, 0, 0, 0, 0, 0, 0};
  if (!client.destroy) {
    client.destroy = PyCFunction_New(&destroy_def, 0);
    if (!client.destroy) return false;
  }
  type->clientdata = &client;
  type->owndata = 0;
  return true;
}

}  // namespace tarvo_binding
%}

%init %{
  if (!tarvo_binding::deposits_list_type_init(SWIG_TypeQuery("DepositsList *"))) {
    Py_DECREF(m);
    return NULL;
  }
%}

// The handle is a plain pointer object even though its type now carries a destroy function.
%typemap(out, noblock=1) DepositsList {
  $result = SWIG_NewPointerObj(new DepositsList(std::move($1)), $&descriptor,
                               SWIG_POINTER_OWN | SWIG_POINTER_NOSHADOW);
}

// The lists that receive results must be given: None is refused where the argument is
// converted, in its turn among the others.
%typemap(in, noblock=1) DepositsList* list (void* argp = 0, int res = 0),
                        FaciesList* facies (void* argp = 0, int res = 0) {
  res = SWIG_ConvertPtr($input, &argp, $descriptor, %convertptr_flags);
  if (!SWIG_IsOK(res)) {
    %argument_fail(res, "$type", $symname, $argnum);
  }
  if (!argp) {
    %argument_nullref("$type", $symname, $argnum);
  }
  $1 = %reinterpret_cast(argp, $ltype);
}

%feature("compactdefaultargs") iDomain::getMinTopo;
%feature("compactdefaultargs") iDomain::getMaxTopo;
%feature("compactdefaultargs") iDomain::getMeanTopo;
%feature("compactdefaultargs") iDomain::getProportionFull;
%feature("compactdefaultargs") iDomain::getProportion;
%feature("compactdefaultargs") iDomain::getRegularPile;
%feature("compactdefaultargs") iDomain::getRegular;
%feature("compactdefaultargs") iDomain::getTopo;
%feature("compactdefaultargs") iDomain::saveT2Q;

%nodefaultctor iDomain;

class iDomain {
public:
  %extend {
    // The simulator owns the domain: a release destroys nothing.
    ~iDomain() { (void)$self; }
  }

  virtual QV_real getSlope() const;
  virtual QV_real getSlopeAlongX() const;
  virtual QV_real getSlopeAlongY() const;
  virtual QV_real getZrefGeo() const;
  virtual QV_real getRotGridGeo() const;
  virtual QV_real getRotFlowGeo() const;
  virtual Point2D getOriginGeo() const;
  virtual QV_real getErodMax() const;
  virtual QV_age getOldestAge() const;
  virtual QV_real getZMaxGeo() const;
  virtual QV_real getZMinGeo() const;
  virtual QV_real getZMaxRel() const;
  virtual QV_real getZMinRel() const;
  virtual QV_real getMeshX() const;
  virtual QV_real getMeshY() const;
  virtual QV_int getNbNodeX() const;
  virtual QV_int getNbNodeY() const;
  virtual GridParams getGrid() const;
  virtual QV_real getMinTopo(bool with_water_depth = true) const;
  virtual QV_real getMaxTopo(bool with_water_depth = true) const;
  virtual QV_real getMeanTopo(bool with_water_depth = true) const;
  virtual QV_real getProportionFull(QV_stut fac, QV_real zmin = QV_UNKNOWN_REAL_VALUE,
                                    QV_real zmax = QV_UNKNOWN_REAL_VALUE) const;
  virtual QV_real getProportion(QV_stut fac, QV_int ix_min, QV_int ix_max, QV_int iy_min,
                                QV_int iy_max, QV_real zmin = QV_UNKNOWN_REAL_VALUE,
                                QV_real zmax = QV_UNKNOWN_REAL_VALUE) const;
  virtual Point2D getGeoPointFromGrid(QV_int ix, QV_int iy) const;
  virtual Point2D getGeoPointFromRel(Point2D const& relPoint) const;
  virtual Point2D getRelPointFromGeo(Point2D const& geoPoint) const;
  virtual Point2D getRelPointFromGrid(QV_int ix, QV_int iy) const;
  virtual Point2D getGridPointFromRel(Point2D const& relPoint) const;
  virtual Point2D getGridPointFromGeo(Point2D const& geoPoint) const;
  virtual bool isValid(QV_int ix, QV_int iy) const;
  virtual DepositsList getDeposits(QV_int ix, QV_int iy) const;
  virtual bool getIrregular(QV_int ix, QV_int iy, DepositsList* list) const;
  virtual bool getRegularPile(QV_int ix, QV_int iy, QV_real zStep, FaciesList* facies,
                              AgeList* ages = nullptr, RealList* granulo = nullptr,
                              QV_real* zBot = nullptr, QV_int* nbSample = nullptr) const;
  virtual bool getRegular(QV_int ix_min, QV_int ix_max, QV_int iy_min, QV_int iy_max,
                          QV_real zStep, FaciesList* facies, AgeList* ages = nullptr,
                          RealList* granulo = nullptr, QV_real* zBot = nullptr,
                          QV_int* nbSample = nullptr) const;
  virtual FaciesList getRegularFacies(QV_real zStep, QV_real zBot, QV_int nbSample) const;
  virtual RealList getRegularGrain(QV_real zStep, QV_real zBot, QV_int nbSample) const;
  virtual AgeList getRegularAge(QV_real zStep, QV_real zBot, QV_int nbSample) const;
  virtual bool getTopo(Topo& topo, bool with_water = true,
                       QV_age age_limit = QV_UNKNOWN_INT_VALUE) const;
  virtual bool saveT2Q(std::string const& filename, QV_real dz, bool save_facies,
                       bool save_grain, bool save_age, QV_real min_z = QV_UNKNOWN_REAL_VALUE,
                       QV_real max_z = QV_UNKNOWN_REAL_VALUE,
                       std::string const& order = QV_DEFAULT_CELLS_ORDER) const;
};
