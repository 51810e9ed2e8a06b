// Reading and classifying the picked picture of a new cloak.

#include "dori/launcher/screens/locker/cape_import/read.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <iterator>
#include <unordered_set>

#include "dori/ascii.hpp"
#include "dori/canvas/codec/codec.hpp"
#include "dori/core/data/gif_frames.hpp"
#include "dori/launcher/screens/locker/cape_art/paint.hpp"
#include "dori/launcher/screens/locker/cape_art/texture_job.hpp"
#include "dori/utf8.hpp"

namespace dori_launcher::screens::locker::cape_import {
namespace {

namespace fs = std::filesystem;
using cape_art::Region;

// Pixels with an alpha below 16 of 255 count as empty, both when the free areas are tested and
// when colours are counted.
constexpr std::uint32_t kSeenAlpha = 16;
constexpr std::uint32_t kNear = 785;
constexpr std::size_t kPixelArtColours = 48;

std::uint32_t alpha(std::uint32_t argb) { return argb >> 24; }

std::string size_text(std::uint32_t w, std::uint32_t h) { return std::to_string(w) + " x " + std::to_string(h); }

// The three free areas of the standard layout hold nothing or one
// background colour that the outer face does not have.
bool free_areas_empty(const Picture& first, double k) {
  // The samples of all three areas go into one pool, so the shares below are taken over the whole
  // and one area may have more stray pixels than another.
  std::vector<std::uint32_t> samples;
  for (const Region& region : {cape_art::kRightStrip, cape_art::kLowerLeft, cape_art::kLowerMiddle}) {
    const std::vector<std::uint32_t> part = cape_art::sample_region(first, region, k);
    samples.insert(samples.end(), part.begin(), part.end());
  }
  const double n = static_cast<double>(samples.size());
  if (samples.empty()) return false;
  std::size_t clear = 0;
  cape_art::ColourCounts counts;
  for (const std::uint32_t s : samples) {
    if (alpha(s) < kSeenAlpha) {
      ++clear;
    } else {
      counts.add(cape_art::colour_key(s));
    }
  }
  // With 1000 samples, 920 empty ones are enough. The missing 8 percent leaves room for stray
  // marks in areas a cloak doesn't use.
  if (static_cast<double>(clear) >= 0.92 * n) return true;
  const auto common = cape_art::most_common(counts.entries());
  if (!common) return false;
  const auto near = [&](std::uint32_t s) { return alpha(s) >= kSeenAlpha && cape_art::key_distance(s, common->key) < kNear; };
  // Empty and background pixels count together: 500 clear and 430 near the commonest colour make
  // 930 of 1000, which passes though neither would alone.
  const std::size_t background = clear + static_cast<std::size_t>(std::count_if(samples.begin(), samples.end(), near));
  if (static_cast<double>(background) < 0.92 * n) return false;
  const std::vector<std::uint32_t> face = cape_art::sample_region(first, cape_art::kOuterFace, k);
  const auto on_face = static_cast<double>(std::count_if(face.begin(), face.end(), near));
  // A picture of one flat colour passes the test above, so the outer face must differ: less than
  // 70 percent of it may be near the background. An empty face gives 0 < 0 and is refused.
  return on_face < 0.7 * static_cast<double>(face.size());
}

bool near_ratio(std::uint64_t a, std::uint64_t b, std::uint64_t slack) {
  // The larger value comes first in the subtraction because the numbers are unsigned and would
  // wrap round below zero. The slack is at least 2, however small the picture.
  return (a > b ? a - b : b - a) <= std::max<std::uint64_t>(2, slack);
}

}  // namespace

std::string file_name(const fs::path& path) { return dori::utf8::lossy(path.filename().string()); }

bool is_gif_name(std::string_view name) { return dori::ascii::lower(name).ends_with(".gif"); }

// Cuts at the last dot, so "my.cloak.png" becomes "my.cloak". A name whose only dot comes first,
// such as ".png", is kept whole, as cutting it would leave nothing.
std::string initial_name(std::string_view name) {
  const std::size_t dot = name.rfind('.');
  if (dot == std::string_view::npos || dot == 0) return std::string(name);
  return std::string(name.substr(0, dot));
}

bool pixel_art_guess(const Picture& first) {
  const std::uint32_t w = first.width(), h = first.height();
  if (w <= 128 && h <= 128) return true;
  // Picks a step that looks at roughly 4096 pixels whatever the size: 1024 x 1024 gives the root
  // of 256, so every 16th pixel each way. A small area such as 200 x 10 floors to 0, which must
  // become 1 or the loops would never advance.
  const auto step = std::max<std::uint32_t>(
      1, static_cast<std::uint32_t>(std::floor(std::sqrt(static_cast<double>(w) * h / 4096.0))));
  std::unordered_set<std::uint32_t> seen;
  for (std::uint32_t y = 0; y < h; y += step) {
    for (std::uint32_t x = 0; x < w; x += step) {
      const std::uint32_t p = first.at(x, y);
      if (alpha(p) < kSeenAlpha) continue;
      // Alpha is masked off, so one colour at several strengths counts once. The loop ends as soon
      // as there is one colour too many.
      seen.insert(p & 0xFFFFFFu);
      if (seen.size() > kPixelArtColours) return false;
    }
  }
  return true;
}

// The tests run from the strictest layout to the loosest, and the first match returns. Whatever
// matches none keeps the default kind and the closing text.
Classified classify(const Picture& first) {
  const std::uint32_t w = first.width(), h = first.height();
  Classified out;
  out.pixel_art = pixel_art_guess(first);
  if (w < 22 || h < 17) {
    out.title = "Tiny picture";
    out.message = size_text(w, h) + " is too small to be a cloak texture - it will be scaled up.";
    // Needed for long, thin pictures: one of 10 x 300 is over the size limit in pixel_art_guess
    // and may have failed its colour count.
    out.pixel_art = true;
    return out;
  }
  // k is the number of pixels for one unit of the 64-wide layout, so 128 wide gives 2. Both region
  // tests need it to find their areas.
  const double k = static_cast<double>(w) / 64.0;
  const bool right = cape_art::opaque_fraction(first, k) >= 0.6 && free_areas_empty(first, k);
  if (right && w == 2 * h) {
    out.kind = Kind::Standard;
    out.title = "Cloak texture";
    out.message = cape_art::tier_label(w) + " cloak in the standard layout - ready to use, elytra included.";
    return out;
  }
  if (right && w == h) {
    out.kind = Kind::StandardWithElytra;
    out.title = "Cloak + elytra texture";
    out.message = cape_art::tier_label(w) + " cloak with its own elytra texture below - ready to use.";
    return out;
  }
  const bool two_to_one = w == 2 * h;
  // Compares w : h with 46 : 22 by cross products in 64 bits, avoiding rounding and overflow. 921
  // x 440 gives 20262 against 20240, a difference of 22 within the slack of 40, so it passes. 93 x
  // 44 also differs by 22, but its slack is 4.
  if (near_ratio(22ull * w, 46ull * h, w / 23) && cape_art::opaque_fraction(first, w / 46.0) > 0.6) {
    out.kind = Kind::OptiFine;
    out.title = "OptiFine cloak";
    out.message = "An OptiFine-style cloak (" + size_text(w, h) + ") - it will be fitted into the standard layout.";
    return out;
  }
  if (near_ratio(17ull * w, 22ull * h, w / 22) && cape_art::opaque_fraction(first, w / 22.0) > 0.6) {
    out.kind = Kind::Cropped;
    out.title = "Cloak texture";
    out.message = "A cropped cloak texture (" + size_text(w, h) + ") - it will be fitted into the standard layout.";
    return out;
  }
  out.title = "Picture";
  out.message = std::string(two_to_one ? "It has a cloak's 2:1 shape, but its layout isn't a cloak's" : "Not a cloak texture") +
                " - pick how it should sit on your cloak.";
  return out;
}

// Finds the highest power of two not above the scale, within the list. Scale 4 passes 2 and 4 but
// not 8, giving index 2 if the list is that long; 5 gives the same, and 0 gives index 0.
std::size_t quality_index(std::uint64_t scale) {
  std::size_t index = 0;
  while (index + 1 < std::size(kQualities) && (std::uint64_t{1} << (index + 1)) <= scale) ++index;
  return index;
}

cape_art::PaintSettings initial_settings(const Picture& first, bool pixel_art) {
  cape_art::PaintSettings settings;
  settings.scale = first.width() <= 64 && pixel_art ? 4 : 16;
  // A picture with a border colour is shown whole, since its surroundings can be continued in that
  // colour; without one it is cropped to fill.
  settings.mode = cape_art::border_colour(first) ? cape_art::Mode::Fit : cape_art::Mode::Fill;
  settings.pixel_art = pixel_art;
  settings.elytra = true;
  settings.inside = false;
  return settings;
}

// Reads, decodes and classifies in one go. Every failure gives the same message with the file's
// name, so callers needn't tell a missing file from a damaged one.
dori::Result<ImportSource> read_source(const fs::path& path) {
  const std::string name = file_name(path);
  const dori::Error unreadable("\"" + name + "\" isn't a PNG, GIF or JPG we can open.");
  const dori::Result<std::string> bytes = cape_art::read_picked(path);
  if (!bytes) return unreadable;
  ImportSource source;
  source.path = path;
  // The name alone chooses the decoder; the bytes aren't examined for it.
  if (is_gif_name(name)) {
    dori::Result<std::vector<dori_core::data::gif_frames::Frame>> frames =
        dori_core::data::gif_frames::decode_for_import(*bytes, kPickedGifBound, kGifMaxWidth);
    // An empty frame list is refused too, because front() below needs at least one frame.
    if (!frames || frames->empty()) return unreadable;
    for (const auto& frame : *frames) {
      source.frames.push_back(Picture::from_rgba(frame.image));
      source.delays.push_back(frame.delay_ms);
    }
  } else {
    dori::Result<dori_canvas::codec::Pixels> decoded =
        dori_canvas::codec::decode({reinterpret_cast<const std::uint8_t*>(bytes->data()), bytes->size()}, kPickedBound);
    if (!decoded || decoded->width == 0 || decoded->height == 0) return unreadable;
    source.frames.push_back(Picture::from_pixels(decoded->width, decoded->height, std::move(decoded->argb)));
    // A still picture gets a delay as well, so frames and delays have the same length and can be
    // walked together.
    source.delays.push_back(100);
  }
  source.first = source.frames.front();
  const Classified classified = classify(source.first);
  source.kind = classified.kind;
  source.kind_title = classified.title;
  source.kind_message = classified.message;
  source.pixel_art = classified.pixel_art;
  // A GIF with a single frame counts as still; the list can't be empty here.
  source.animated = source.frames.size() != 1;
  return source;
}

}  // namespace dori_launcher::screens::locker::cape_import
