#pragma once
// How many animation records a Ui holds.

#include <cstddef>

#include "dori/ui/ui/ui.hpp"

namespace dori_ui::testing {

inline std::size_t live_animations(const ui::Ui& ui) {
  std::size_t count = 0;
  for (std::size_t i = 0; i < ui.animation_count(); ++i) count += ui.animation(i) != nullptr;
  return count;
}

}  // namespace dori_ui::testing
