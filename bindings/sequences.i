// The sequence classes over the kernel's list types, with SWIG's standard sequence support and its
// iterator class SwigPyIterator: VectorInt, VectorUChar (FaciesList), VectorUInt (AgeList) and
// VectorDouble (RealList), the lists that the domain's read-outs and GridReal_get_at fill in
// place. Lists returned by value reach Python as tuples, made from the list itself (not a copy),
// every Python allocation checked, and refused with MemoryError when the memory left cannot take
// them (TupleResults.hpp): stock SWIG copied the list, used a tuple it could not make, and ended
// the process (a segmentation fault, an uncaught std::bad_alloc).

%template(VectorInt) std::vector<int>;
%template(VectorUChar) std::vector<unsigned char>;
%template(VectorUInt) std::vector<unsigned int>;
%template(VectorDouble) std::vector<double>;

%{
#include "TupleResults.hpp"
%}

%typemap(out, noblock=1) std::vector<int>, std::vector<unsigned char>, std::vector<unsigned int>,
                         std::vector<double> {
  $result = tarvo_binding::tuple_of("$symname", $1);
  if (!$result) SWIG_fail;
}
