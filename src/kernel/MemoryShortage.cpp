// What a message says when an allocation fails where no budget counted it, and the reserve that
// leaves room to say it (see MemoryShortage.hpp).
#include "MemoryShortage.hpp"

#include <atomic>
#include <new>
#include <stdexcept>

namespace {

// The reserve: null when not held.
std::atomic<char*> reserve_block{nullptr};

}  // namespace

void MemoryShortage::reserve() noexcept
{
  if (reserve_block.load(std::memory_order_acquire) != nullptr) return;
  char* block = new (std::nothrow) char[RESERVE_BYTES];
  if (block == nullptr) return;
  char* none = nullptr;
  // Another thread may have taken one meanwhile: then that one is the reserve.
  if (!reserve_block.compare_exchange_strong(none, block, std::memory_order_acq_rel))
    delete[] block;
}

void MemoryShortage::release() noexcept
{
  delete[] reserve_block.exchange(nullptr, std::memory_order_acq_rel);
}

bool MemoryShortage::reserved() noexcept
{
  return reserve_block.load(std::memory_order_acquire) != nullptr;
}

std::string MemoryShortage::limit_clause() noexcept
{
  release();
  try {
    SystemMemory::Budget budget;
    try {
      budget = SystemMemory::budget();
    } catch (std::bad_alloc const&) {
      // The files of the machine's bound could not be read: the address-space limit, which
      // needs no allocation to read, is the one a process meets in practice.
      budget = SystemMemory::budget(SystemMemory::Bound{}, SystemMemory::address_space_limit(),
                                    SystemMemory::data_limit(), SystemMemory::in_use(), 0);
    }
    return limit_clause(budget, SystemMemory::in_use());
  } catch (...) {
    return std::string();
  }
}

std::string MemoryShortage::limit_clause(SystemMemory::Budget const& budget,
                                         SystemMemory::InUse const& used)
{
  if (!budget.known)
    return "with " + SystemMemory::in_units(static_cast<double>(used.resident)) +
           " in use and no memory limit known";
  // A process ended by its limit holds nearly all of it: the two figures told apart.
  const auto [limit, in_use] = SystemMemory::in_units_apart(static_cast<double>(budget.limit),
                                                            static_cast<double>(budget.in_use));
  return "under " + budget.what + " of " + limit + " with " + in_use + " in use";
}

std::optional<std::string> MemoryShortage::current_failure()
{
  try {
    throw;
  } catch (std::bad_alloc const& e) {
    return std::string(e.what());
  } catch (std::length_error const& e) {
    return std::string(e.what());
  } catch (...) {
    return std::nullopt;
  }
}
