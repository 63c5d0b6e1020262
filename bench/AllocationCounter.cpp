// The benchmark program's global operator new, replaced to count calls; every form allocates with
// malloc (aligned forms with aligned_alloc) and every delete frees with free.
#include "AllocationCounter.hpp"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

// Constant-initialized, so allocations made while other globals are being constructed are already
// counted.
std::atomic<std::uint64_t> g_allocations{0};

// Returns null on failure and leaves it to the calling operator new to throw or pass the null on;
// a failed request is counted too.
void* counted_alloc(std::size_t size)
{
  // Relaxed order is enough: the increments must not be lost between threads, but no other data is
  // published through the counter.
  g_allocations.fetch_add(1, std::memory_order_relaxed);
  // malloc(0) may return null, which the callers would take for a lack of memory.
  return std::malloc(size == 0 ? 1 : size);
}

void* counted_aligned_alloc(std::size_t size, std::align_val_t align)
{
  g_allocations.fetch_add(1, std::memory_order_relaxed);
  std::size_t const a = static_cast<std::size_t>(align);
  // For example, 100 bytes aligned to 64 give 163 / 64 = 2 units, so 128 bytes.
  std::size_t const rounded = (size + a - 1) / a * a;  // aligned_alloc wants a multiple
  // A size of 0 stays 0 after rounding, hence one whole alignment unit.
  return std::aligned_alloc(a, rounded == 0 ? a : rounded);
}

}  // namespace

std::uint64_t allocation_count() { return g_allocations.load(std::memory_order_relaxed); }

void* operator new(std::size_t size)
{
  if (void* p = counted_alloc(size)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t size)
{
  if (void* p = counted_alloc(size)) return p;
  throw std::bad_alloc();
}
void* operator new(std::size_t size, std::nothrow_t const&) noexcept { return counted_alloc(size); }
void* operator new[](std::size_t size, std::nothrow_t const&) noexcept { return counted_alloc(size); }
void* operator new(std::size_t size, std::align_val_t align)
{
  if (void* p = counted_aligned_alloc(size, align)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t size, std::align_val_t align)
{
  if (void* p = counted_aligned_alloc(size, align)) return p;
  throw std::bad_alloc();
}

// free takes null and blocks from malloc or aligned_alloc alike, so size and alignment go unused;
// the count never goes down.
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
