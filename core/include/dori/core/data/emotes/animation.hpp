#pragma once
// Emote animations: the animation document (key frames of the six body
// parts, optional limb bends and effect events), the parsed `Emote`, and
// the pose at any moment of it. Sampling allocates nothing: it runs for
// every painted frame of every playing emote.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "dori/core/json.hpp"
#include "dori/result.hpp"

namespace dori_core::data::emotes {

// Six parts (head, body, right arm, left arm, right leg, left leg), each
// pivot x, y, z then rotation about x, y, z in radians.
using Pose = std::array<float, 36>;
// The two bend angles of the right arm, left arm, right leg and left leg.
using LimbBends = std::array<float, 8>;

inline constexpr std::size_t kPoseValues = 36;
inline constexpr std::size_t kBendValues = 20;

struct FxEvent {
  std::string shape = "glow";
  std::string at = "chest";
  std::optional<std::string> color;
  std::optional<std::string> text;
  double t = 0;
  double radius = 0;  // min(radius + 0.12 * speed, 1.2) of the document
  double speed = 0;   // 0.04 * speed of the document
  std::uint32_t count = 4;
  bool operator==(const FxEvent&) const = default;
};

struct Emote {
  std::string name;
  std::vector<float> frames;  // 36 per frame
  std::vector<float> bends;   // 20 per frame, or none
  std::vector<FxEvent> events;
  double fps = 0;
  std::uint32_t frame_count = 0;
  bool loop = false;

  // Fills the pose at `position` (playback seconds times fps); the limb
  // bends when the animation has them. Without frames: a zero pose.
  std::optional<LimbBends> sample(double position, Pose& pose) const;
  // The bytes it holds: what the cache of animations weighs.
  std::uint64_t bytes() const;
};

// What the longest emote needs, a minute at 60 frames a second, and more
// effect events than any plays: a document past either is refused before
// its frames are read.
inline constexpr std::size_t kMaxFrames = 3600;
inline constexpr std::size_t kMaxEvents = 1024;

// The animation of a document; fails with "no frames", "frame", "part",
// "number", "t" or "fps" at the first problem, "too many frames" or "too
// many events" past the bounds.
dori::Result<Emote> parse_animation(const Json& document, std::string_view name);

}  // namespace dori_core::data::emotes
