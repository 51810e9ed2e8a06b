#include "dori/launcher/screens/locker/cape_art/texture_job.hpp"

#include <algorithm>
#include <cmath>
#include <optional>

#include "dori/canvas/codec/codec.hpp"
#include "dori/core/folder_io.hpp"
#include "dori/launcher/screens/locker/cape_art/normalize.hpp"

namespace dori_launcher::screens::locker::cape_art {

namespace codec = dori_canvas::codec;

namespace {

constexpr const char* kTooBigPicture = "This picture is too big to use as a cloak";
constexpr const char* kTooBigAnimation = "This animation is too big for an animated cloak - try a shorter GIF";
constexpr std::uint64_t kAnimatedMaxScale = kAnimatedMaxWidth / 64;

std::span<const std::uint8_t> bytes_of(const std::string& text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// The picked GIF as it is, when it already is an animated cloak texture
// of a standard layout that fits the limits.
bool reusable(const std::string& file, Kind kind, const JobLimits& limits) {
  if (kind != Kind::Standard && kind != Kind::StandardWithElytra) return false;
  if (file.size() > limits.size_budget) return false;
  const auto info = codec::gif_info(bytes_of(file));
  if (!info || info->frames > limits.frame_limit) return false;
  const std::uint64_t w = info->screen.width;
  const std::uint64_t h = info->screen.height;
  return w >= 64 && w <= kAnimatedMaxWidth && w % 64 == 0 && (h == w || 2 * h == w);
}

// One pass over the frame groups at one scale: the GIF, or nothing when it
// is over the budget, or the encoder's error.
template <class Texture>
std::optional<JobResult> encode_pass(const ImportSource& source, const FrameGroups& groups, const JobLimits& limits,
                                     Texture texture) {
  std::optional<codec::GifEncoder> encoder;
  for (std::size_t g = 0; g < groups.first.size(); ++g) {
    const Picture frame = texture(source.frames[groups.first[g]]);
    if (!encoder) encoder.emplace(frame.width(), frame.height());
    // Alpha is not written: the blank parts of a texture show black.
    const auto added = encoder->add(frame.width(), frame.height(), frame.pixels(), gif_delay_cs(groups.delay_ms[g]));
    if (!added) return JobError{added.error().message};
  }
  auto gif = encoder->finish();
  if (!gif) return JobError{gif.error().message};
  if (gif->size() > limits.size_budget) return std::nullopt;
  return Animated{std::move(*gif)};
}

// Halves the scale until a pass fits; past scale 1 the animation is refused.
template <class Texture>
JobResult encode_halving(const ImportSource& source, const JobLimits& limits, std::uint64_t scale, Texture texture) {
  const FrameGroups groups = group_frames(source.delays, source.frames.size(), limits.frame_limit);
  for (;;) {
    if (auto done = encode_pass(source, groups, limits, [&](const Picture& p) { return texture(p, scale); })) {
      return std::move(*done);
    }
    if (scale < 2) return JobError{kTooBigAnimation};
    scale /= 2;
  }
}

JobResult animated(const TextureJob& job, const JobLimits& limits) {
  const ImportSource& source = *job.source;
  const auto file = read_picked(source.path);
  if (!file) return JobError{file.error().message};
  if (source.frames.empty()) return JobError{"no frames"};
  if (job.use_as_texture) {
    if (reusable(*file, source.kind, limits)) return Animated{std::vector<std::uint8_t>(file->begin(), file->end())};
    const std::uint64_t scale = normalized_scale(source.frames.front(), source.kind, kAnimatedMaxWidth);
    return encode_halving(source, limits, scale, [&](const Picture& frame, std::uint64_t at_scale) {
      return normalize(frame, source.kind, 64 * at_scale);
    });
  }
  return encode_halving(source, limits, std::min<std::uint64_t>(job.settings.scale, kAnimatedMaxScale),
                        [&](const Picture& frame, std::uint64_t scale) {
                          PaintSettings settings = job.settings;
                          settings.scale = std::max<std::uint64_t>(scale, 1);
                          return paint(frame, settings);
                        });
}

JobResult still(const TextureJob& job, const JobLimits& limits) {
  const ImportSource& source = *job.source;
  std::uint64_t max_width = kStillMaxWidth;
  for (;;) {
    Picture texture;
    if (job.use_as_texture) {
      texture = normalize(source.first, source.kind, max_width);
    } else {
      PaintSettings settings = job.settings;
      settings.scale = std::min<std::uint64_t>(settings.scale, max_width / 64);
      texture = paint(source.first, settings);
    }
    // The PNG only tells the size: its pixels are the texture's own.
    auto png = codec::encode_png(texture.width(), texture.height(), texture.pixels());
    if (!png) return JobError{png.error().message};
    if (png->size() <= limits.size_budget || texture.width() <= 256) return Still{texture.to_rgba()};
    max_width = texture.width() / 2;
  }
}

}  // namespace

// The picked file, refused past its limit before it is read (it may have
// grown since the dialog read it). The picture may lie in a profile's
// folder (its screenshots): a link there, or anything but a regular file, is
// refused.
dori::Result<std::string> read_picked(const std::filesystem::path& path, std::uint64_t limit) {
  auto file = dori_core::folder_io::open_regular_in_last_step(path);
  if (!file) return file.error();
  if (file->size() > limit) {
    return dori::Error(dori::ErrorKind::Other, kTooBigPicture, std::make_error_code(std::errc::file_too_large));
  }
  return dori_core::folder_io::read_opened(std::move(file->fd), path.filename().string(), limit);
}

FrameGroups group_frames(std::span<const std::uint32_t> delays, std::size_t n, std::size_t frame_limit) {
  FrameGroups out;
  const std::size_t g = std::min(n, frame_limit);
  out.first.reserve(g);
  out.delay_ms.reserve(g);
  for (std::size_t i = 0; i < g; ++i) {
    const std::size_t begin = n * i / g;
    const std::size_t end = n * (i + 1) / g;
    std::uint64_t sum = 0;
    for (std::size_t k = begin; k < end; ++k) sum += k < delays.size() ? delays[k] : 0;
    out.first.push_back(begin);
    out.delay_ms.push_back(static_cast<std::uint32_t>(std::clamp<std::uint64_t>(sum, kShortestGroupMs, UINT32_MAX)));
  }
  return out;
}

std::uint32_t gif_delay_cs(std::uint32_t delay_ms) {
  const float hundredths = std::floor(static_cast<float>(delay_ms) / 10.0f + 0.5f);
  return std::max<std::uint32_t>(static_cast<std::uint32_t>(hundredths), 2);
}

JobResult make_texture(const TextureJob& job, const JobLimits& limits) {
  if (!job.source) return JobError{"no frames"};
  return job.source->animated ? animated(job, limits) : still(job, limits);
}

}  // namespace dori_launcher::screens::locker::cape_art
