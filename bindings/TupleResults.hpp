#pragma once
// The tuples through which the module hands Python the lists that the kernel returns by value:
// the domain's regular read-outs (getRegularFacies, getRegularGrain, getRegularAge) and a grid's
// values (GridReal.get_values). One Python int per facies id, age or int, one float per real.
//
// The tuple is the largest thing such an entry makes: a pointer slot per value (8 B) and, for
// every value Python does not share, an object of its own (a float, an int outside -5..256:
// 32 B each). The kernel bounds its lists by what they take in C++ (1 B per facies, 4 per age),
// so a list that fits may still give a tuple beyond the memory left: these functions measure
// that memory (SystemMemory::budget, after the list exists) before the tuple is made, and check
// every Python allocation they make.
//
// Needs the interpreter lock. Nothing here throws: a failed allocation of C++ texts raises
// MemoryError "Not enough memory in <entry> (std::bad_alloc)" instead.

#include <string>

#include "QvTypes.hpp"

typedef struct _object PyObject;
class iDomain;

namespace tarvo_binding {

// Bytes that a tuple of the list's values takes in Python: the tuple itself and one object per
// value that is not one of the interpreter's shared small ints.
double tuple_bytes(FaciesList const& list);
double tuple_bytes(AgeList const& list);
double tuple_bytes(RealList const& list);
double tuple_bytes(std::vector<int> const& list);

// Why a tuple of count values taking bytes cannot be made within the memory the process may
// still take: "<what> would take <x> in the tuple returned to Python, more than the <room> the
// memory budget leaves (<limit's name> of <limit> less <in use> in use<kept>)" (figures as
// SystemMemory::in_units and in_units_apart give them, kept as Budget::kept), what being the
// caller's description of the values; empty when it fits, when no limit is known, or,
// unmeasured, for a tuple below 1 MiB.
std::string tuple_refusal(std::string const& what, double bytes);

// A new tuple of the list's values, or null with a Python error set:
//   OverflowError "sequence size not valid in python" beyond 2147483647 values;
//   MemoryError "Not enough memory in <entry> (<n> values would take ...)" (tuple_refusal) when
//   the memory left cannot take it, nothing made;
//   MemoryError "Not enough memory in <entry> (a tuple of <n> values)" when a Python allocation
//   fails all the same (what was made is released).
PyObject* tuple_of(char const* entry, FaciesList const& list);
PyObject* tuple_of(char const* entry, AgeList const& list);
PyObject* tuple_of(char const* entry, RealList const& list);
PyObject* tuple_of(char const* entry, std::vector<int> const& list);

// The regular read-outs of the whole grid of domain in cells dz m high: as tuple_of, but a tuple
// beyond the memory left is refused as the domain refuses lists beyond it: the error "Error in
// getRegular!" traced through the domain's tracer with the reason on its own line, "<n> cells
// (<nx> x <ny> columns of <nz> cells of <dz> m) would take <x> in the tuple returned to
// Python, more than ..." (tuple_refusal), and an empty tuple, as for the domain's own refusals.
PyObject* regular_tuple_of(char const* entry, iDomain const* domain, double dz,
                           FaciesList const& list);
PyObject* regular_tuple_of(char const* entry, iDomain const* domain, double dz,
                           AgeList const& list);
PyObject* regular_tuple_of(char const* entry, iDomain const* domain, double dz,
                           RealList const& list);

}  // namespace tarvo_binding
