#pragma once
// Heap allocations made by the benchmark program, counted by its replaced global operator new
// (AllocationCounter.cpp): a benchmark reads the count before and after its timed loop to report
// allocations per operation. One replacement serves the whole program; benchmarks never define
// their own.

#include <cstdint>

// The number of calls of any global operator new (scalar, array, aligned, nothrow) so far.
std::uint64_t allocation_count();
