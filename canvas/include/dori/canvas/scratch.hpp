#pragma once
// The working storage drawing keeps on each thread between calls (blur
// rows, glyph runs, kernels): up to a megabyte a vector, ready for the next
// frame. A window that stands still gives it back; the next drawing takes it
// again.

#include <cstddef>

namespace dori_canvas {

// The bytes the calling thread's drawing keeps for its next call.
std::size_t kept_scratch_bytes();
// Frees what the calling thread's drawing keeps; storage in use stays.
void let_go_of_scratch();

}  // namespace dori_canvas
