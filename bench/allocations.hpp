#pragma once
// How many times this process has allocated through operator new, and the
// heap bytes those blocks hold now, for benchmarks that promise to allocate
// nothing or weigh what a structure costs. Link allocations.cpp, which
// replaces the global operator new and delete with counting ones; the
// benchmarks link no allocator of their own beside it.

#include <cstdint>

namespace dori_bench {

std::uint64_t allocations();
long long live_bytes();

}  // namespace dori_bench
