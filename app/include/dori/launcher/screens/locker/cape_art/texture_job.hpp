#pragma once
// The cloak texture job: an imported picture or GIF turned into what a cape
// bundle holds, a still texture or the bytes of a looping GIF, within a
// size budget (halving the resolution until it fits) and with at most a
// frame limit of frames (neighbours merged). Runs on the caller's thread
// (the cloak upload task's); starts none.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "dori/launcher/screens/locker/cape_art/paint.hpp"
#include "dori/launcher/screens/locker/cape_art/picture.hpp"
#include "dori/result.hpp"

namespace dori_launcher::screens::locker::cape_art {

// The picked file, decoded and classified by the import dialog; never
// changed once made.
struct ImportSource {
  std::filesystem::path path;  // read again for animated cloaks
  std::vector<Picture> frames;
  std::vector<std::uint32_t> delays;  // milliseconds a frame; 100 for a still picture
  std::string kind_title;
  std::string kind_message;
  bool pixel_art = false;
  Kind kind = Kind::Picture;
  Picture first;
  bool animated = false;
};

struct TextureJob {
  std::shared_ptr<const ImportSource> source;
  PaintSettings settings;
  bool use_as_texture = false;  // false: the picture is painted onto a cloak
};

struct JobLimits {
  std::uint64_t size_budget = 15'663'104;  // the largest GIF or PNG a bundle takes
  std::size_t frame_limit = 128;
};
// A re-read file larger than this is refused.
inline constexpr std::uint64_t kMaxSourceBytes = std::uint64_t{64} << 20;
// The picked picture's bytes: a regular file, no link, at most `limit`
// bytes (a larger one fails with the code EFBIG).
dori::Result<std::string> read_picked(const std::filesystem::path& path, std::uint64_t limit = kMaxSourceBytes);
inline constexpr std::uint64_t kAnimatedMaxWidth = 1024;
inline constexpr std::uint64_t kStillMaxWidth = 2048;
inline constexpr std::uint32_t kShortestGroupMs = 20;

struct Animated {
  std::vector<std::uint8_t> gif;
};
struct Still {
  RgbaImage texture;
};
struct JobError {
  std::string message;
};
using JobResult = std::variant<Animated, Still, JobError>;

// min(n, frame_limit) groups of neighbouring frames: group i starts at
// floor(n i / g); its delay is the sum of its frames' (a missing delay is
// 0), at least 20 ms.
struct FrameGroups {
  std::vector<std::size_t> first;
  std::vector<std::uint32_t> delay_ms;
};
FrameGroups group_frames(std::span<const std::uint32_t> delays, std::size_t n, std::size_t frame_limit = 128);
// floor(delay / 10 + 0.5) hundredths in single precision, at least 2.
std::uint32_t gif_delay_cs(std::uint32_t delay_ms);

JobResult make_texture(const TextureJob& job, const JobLimits& limits = {});

}  // namespace dori_launcher::screens::locker::cape_art
