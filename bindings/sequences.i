// The sequence classes over the kernel's list types, with SWIG's standard sequence support and its
// iterator class SwigPyIterator. VectorDouble (RealList) is the column that GridReal_get_at fills;
// VectorInt, VectorUChar and VectorUInt come with the entries that take them. Lists returned by
// value reach Python as tuples.

%template(VectorDouble) std::vector<double>;
