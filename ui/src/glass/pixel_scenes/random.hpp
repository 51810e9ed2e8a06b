#pragma once
// The scenes' seeded generator: a 31-bit linear congruential sequence. Every
// picture starts from a fixed seed, and the order of draws is part of it.

#include <cstdint>

namespace dori_ui::glass::pixel_scenes {

class SceneRandom {
 public:
  explicit SceneRandom(std::uint64_t seed) : state_(seed & kMask) {}

  // The next state over 2^31 - 1: a value from 0 to 1, both included.
  double next() {
    state_ = (state_ * 1103515245u + 12345u) & kMask;
    return static_cast<double>(state_) / 2147483647.0;
  }

 private:
  static constexpr std::uint64_t kMask = 0x7FFFFFFFu;
  std::uint64_t state_;
};

}  // namespace dori_ui::glass::pixel_scenes
