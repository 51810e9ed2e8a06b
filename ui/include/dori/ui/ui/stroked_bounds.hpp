#pragma once
// The work the bounds of stroked shapes cost.

#include <cstdint>

namespace dori_ui::ui {

// How many stroked shapes' bounds this thread has measured so far: finding
// a stroke's extent is costly, so a shape of a figure and stroke measured
// before is not measured again (a measure of the work done).
std::uint64_t stroked_bounds_measured();

}  // namespace dori_ui::ui
