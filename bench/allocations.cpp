// The global operator new and delete, counting every allocation and the
// bytes the heap holds for them. A file of its own, so that no caller sees
// the pairing through inlining. The array, sized and nothrow forms of
// libstdc++ call these.

#include "allocations.hpp"

#include <malloc.h>

#include <atomic>
#include <cstdlib>
#include <new>

namespace {
std::atomic<std::uint64_t> g_allocations{0};
std::atomic<long long> g_live_bytes{0};
}  // namespace

namespace dori_bench {
std::uint64_t allocations() { return g_allocations.load(std::memory_order_relaxed); }
long long live_bytes() { return g_live_bytes.load(std::memory_order_relaxed); }
}  // namespace dori_bench

void* operator new(std::size_t size) {
  void* const p = std::malloc(size == 0 ? 1 : size);
  if (p == nullptr) throw std::bad_alloc();
  g_allocations.fetch_add(1, std::memory_order_relaxed);
  g_live_bytes.fetch_add(static_cast<long long>(malloc_usable_size(p)), std::memory_order_relaxed);
  return p;
}
void operator delete(void* p) noexcept {
  if (p == nullptr) return;
  g_live_bytes.fetch_sub(static_cast<long long>(malloc_usable_size(p)), std::memory_order_relaxed);
  std::free(p);
}
void operator delete(void* p, std::size_t) noexcept { operator delete(p); }
