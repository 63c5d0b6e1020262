// The sequence classes over the kernel's list types, with SWIG's standard sequence support and its
// iterator class SwigPyIterator: VectorInt, VectorUChar (FaciesList), VectorUInt (AgeList) and
// VectorDouble (RealList), the lists that the domain's read-outs and GridReal_get_at fill in
// place. Lists returned by value reach Python as tuples.

%template(VectorInt) std::vector<int>;
%template(VectorUChar) std::vector<unsigned char>;
%template(VectorUInt) std::vector<unsigned int>;
%template(VectorDouble) std::vector<double>;
