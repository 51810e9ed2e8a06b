#pragma once
// How many times this process has allocated through operator new, for
// benchmarks that promise to allocate nothing. Link allocations.cpp, which
// replaces the global operator new and delete with counting ones.

#include <cstdint>

namespace dori_bench {

std::uint64_t allocations();

}  // namespace dori_bench
