/*
 * Walks the calling thread's list of scratch slots, either to add up the bytes they keep or to
 * free those not lent.
 */
#include "scratch.hpp"

namespace dori_canvas {

std::size_t kept_scratch_bytes() {
  std::size_t bytes = 0;
  for (const scratch::Listed* slot = scratch::Listed::first(); slot != nullptr; slot = slot->next()) {
    bytes += slot->kept_bytes();
  }
  return bytes;
}

void let_go_of_scratch() {
  for (scratch::Listed* slot = scratch::Listed::first(); slot != nullptr; slot = slot->next()) slot->let_go();
}

}  // namespace dori_canvas
