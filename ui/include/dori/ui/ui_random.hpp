#pragma once
// The UI thread's random numbers: a 64-bit xorshift per thread, seeded
// from the wall clock on first use.

#include <cstdint>

namespace dori_ui {

// A number in [0, 1); never 1.
double ui_random();
// Replaces this thread's state (an even seed gets its lowest bit set, so
// the state never becomes 0). For tests that need a known sequence.
void seed_ui_random(std::uint64_t seed);

}  // namespace dori_ui
