#pragma once
// Counts the program's C++ heap allocations, so a benchmark can show that a steady frame makes
// none. It replaces the global operator new: include it in exactly one file of a benchmark
// program, and read bench::allocations before and after the measured loop.

#include <atomic>
#include <cstdlib>
#include <new>

namespace bench {

inline std::atomic<long> allocations{0};

}  // namespace bench

// Out of line, so that the compiler does not pair the malloc inside with deletes elsewhere.
[[gnu::noinline]] void* operator new(std::size_t size) {
  bench::allocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
  throw std::bad_alloc();
}
[[gnu::noinline]] void operator delete(void* p) noexcept { std::free(p); }
[[gnu::noinline]] void operator delete(void* p, std::size_t) noexcept { std::free(p); }
