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
#include "TupleResults.hpp"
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
// A list that cannot be moved into its handle raises MemoryError (conventions.i rule 4).
%typemap(out, noblock=1) DepositsList {
  {
    DepositsList* handed = 0;
    try {
      handed = new DepositsList(std::move($1));
    } catch (std::bad_alloc const& e) {
      SWIG_exception_fail(SWIG_MemoryError, tarvo_binding::memory_text("$symname", e).c_str());
    }
    $result = SWIG_NewPointerObj(handed, $&descriptor, SWIG_POINTER_OWN | SWIG_POINTER_NOSHADOW);
    if (!$result) SWIG_fail;
  }
}

// The regular read-outs of the whole grid: their tuple takes far more than the list the domain
// bounded (8 B a slot, 32 B an object, against 1 B a facies, 4 an age), so a tuple beyond the
// memory left is refused as the domain refuses lists beyond it: "Error in getRegular!" traced
// with its reason, and an empty tuple (TupleResults.hpp).
%typemap(out, noblock=1) FaciesList getRegularFacies, RealList getRegularGrain,
                         AgeList getRegularAge {
  $result = tarvo_binding::regular_tuple_of("$symname", arg1, arg2, $1);
  if (!$result) SWIG_fail;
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

// One-line docstrings of the class and its entries; help() shows them under each signature.
%feature("docstring") iDomain
"The read-outs of the simulation domain, the grid of deposit piles; obtained from Tarvo.getDomain, valid while that Tarvo lives. Node indices count from 0.";
%feature("docstring") iDomain::getSlope
"The regional slope (m/m).";
%feature("docstring") iDomain::getSlopeAlongX
"The regional slope along the grid's x axis (m/m).";
%feature("docstring") iDomain::getSlopeAlongY
"The regional slope along the grid's y axis (m/m).";
%feature("docstring") iDomain::getZrefGeo
"The reference elevation (m, geographic), to which pile elevations are relative.";
%feature("docstring") iDomain::getRotGridGeo
"The grid's rotation (degrees, counter-clockwise).";
%feature("docstring") iDomain::getRotFlowGeo
"The flow direction (whole degrees).";
%feature("docstring") iDomain::getOriginGeo
"The geographic x and y of the grid's location (a Point2D).";
%feature("docstring") iDomain::getErodMax
"The largest erodibility coefficient of the domain (m/s).";
%feature("docstring") iDomain::getOldestAge
"The largest age of a pile (iterations).";
%feature("docstring") iDomain::getZMaxGeo
"The highest top of a pile (m, geographic).";
%feature("docstring") iDomain::getZMinGeo
"The lowest base of a pile (m, geographic).";
%feature("docstring") iDomain::getZMaxRel
"The highest top of a pile (m, relative to the reference elevation).";
%feature("docstring") iDomain::getZMinRel
"The lowest base of a pile (m, relative to the reference elevation).";
%feature("docstring") iDomain::getMeshX
"The node spacing along x (m).";
%feature("docstring") iDomain::getMeshY
"The node spacing along y (m).";
%feature("docstring") iDomain::getNbNodeX
"The number of nodes along x.";
%feature("docstring") iDomain::getNbNodeY
"The number of nodes along y.";
%feature("docstring") iDomain::getGrid
"A copy of the grid's geometry (a GridParams).";
%feature("docstring") iDomain::getMinTopo
"The lowest top of a pile (m, geographic), water depth included when with_water_depth.";
%feature("docstring") iDomain::getMaxTopo
"The highest top of a pile (m, geographic), water depth included when with_water_depth.";
%feature("docstring") iDomain::getMeanTopo
"The mean top of the piles (m, geographic), water depth included when with_water_depth.";
%feature("docstring") iDomain::getProportionFull
"The share (0 to 1) of facies id fac in the deposits of the whole grid between the elevations zmin and zmax (m, geographic; an open zmin, 1e30, starts at the reference elevation).";
%feature("docstring") iDomain::getProportion
"The share (0 to 1) of facies id fac in the deposits of the nodes ix_min..ix_max by iy_min..iy_max between the elevations zmin and zmax (m, geographic).";
%feature("docstring") iDomain::getGeoPointFromGrid
"The geographic location of node (ix, iy) (a Point2D).";
%feature("docstring") iDomain::getGeoPointFromRel
"The geographic location of a point of the grid's own frame.";
%feature("docstring") iDomain::getRelPointFromGeo
"The location in the grid's own frame of a geographic point.";
%feature("docstring") iDomain::getRelPointFromGrid
"The location in the grid's own frame of node (ix, iy).";
%feature("docstring") iDomain::getGridPointFromRel
"The grid coordinates of the node nearest to a point of the grid's own frame (not checked against the grid).";
%feature("docstring") iDomain::getGridPointFromGeo
"The grid coordinates of the node nearest to a geographic point (not checked against the grid).";
%feature("docstring") iDomain::isValid
"True when node (ix, iy) lies on the grid.";
%feature("docstring") iDomain::getDeposits
"The deposits of the pile of node (ix, iy) as a handle that only getIrregular takes (no element access: read a pile with getRegularPile).";
%feature("docstring") iDomain::getIrregular
"Refills the handle list with the deposits of the pile of node (ix, iy); True when the node is on the grid.";
%feature("docstring") iDomain::getRegularPile
"Fills facies (a VectorUChar) and, when given, ages (a VectorUInt) and granulo (a VectorDouble) with the pile of node (ix, iy) in cells zStep m high, bottom cell first; 255 where a cell lies outside the pile. False, the lists untouched and the reason traced, when the cells cannot be made.";
%feature("docstring") iDomain::getRegular
"Appends to the lists the piles of the nodes ix_min..ix_max by iy_min..iy_max in cells zStep m high (x outer, y inner, each pile bottom first). False, with the reason traced, when the cells cannot be made (a step not above 0, too many cells, lists beyond the memory the run may take, no simulation launched yet).";
%feature("docstring") iDomain::getRegularFacies
"The facies of every node in cells zStep m high from zBot (m, geographic; 1e30: the lowest base) for nbSample cells (2147483647: up to the highest top); an empty tuple, with the reason traced, when the cells or their tuple would not fit in the memory left.";
%feature("docstring") iDomain::getRegularGrain
"The grain sizes (0 to 1) of every node in cells zStep m high, as getRegularFacies samples them.";
%feature("docstring") iDomain::getRegularAge
"The ages of every node in cells zStep m high, as getRegularFacies samples them.";
%feature("docstring") iDomain::getTopo
"Fills topo (a Topo) with the top of every pile (m, geographic), water depth included when with_water, or with the surface at age_limit when given.";
%feature("docstring") iDomain::saveT2Q
"Writes the deposit block in cells dz m high between min_z and max_z (m, geographic; both needed, else the whole range) as a T2Q file with the facies, grain size and age as asked; True when written.";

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
