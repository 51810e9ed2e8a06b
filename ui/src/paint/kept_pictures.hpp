#pragma once
// The byte budget's and the sweep's rules of the paint caches that keep
// pictures by what they draw: entries with an `image` (empty while only
// noted), the paint frame they were `last_used` at and their `bytes()`.

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "dori/canvas/gfx/geometry.hpp"
#include "dori/canvas/gfx/image.hpp"

namespace dori_ui::paint {

// Paint frames an entry may go unused before a sweep drops it.
inline constexpr std::uint64_t kUnusedFrames = 240;

// The device pixels a picture of the box `r` covers at the scale (sx, sy)
// with its origin at (fx, fy) within a device pixel, with a pixel of slack
// around the box for its edges; counted from that device pixel.
struct SlackBox {
  int left = 0, top = 0, right = 0, bottom = 0;
};
inline SlackBox slack_box(const dori_canvas::gfx::Rect& r, double sx, double sy, double fx, double fy) {
  return {static_cast<int>(std::floor(fx + sx * r.left)) - 1, static_cast<int>(std::floor(fy + sy * r.top)) - 1,
          static_cast<int>(std::ceil(fx + sx * r.right)) + 1, static_cast<int>(std::ceil(fy + sy * r.bottom)) + 1};
}

// The bytes a kept picture holds (none for an empty one).
inline std::size_t picture_bytes(const dori_canvas::gfx::Image& image) {
  return image ? static_cast<std::size_t>(image.stride()) * static_cast<std::size_t>(image.height()) : 0;
}

// The least recently used entry holding a picture, other than `keep`.
template <class Entry>
Entry* oldest_picture(std::vector<Entry>& entries, const void* keep) {
  Entry* oldest = nullptr;
  for (Entry& e : entries) {
    if (&e == keep || !e.image) continue;
    if (!oldest || e.last_used < oldest->last_used) oldest = &e;
  }
  return oldest;
}

// Lets pictures go, the least recently used first, until `bytes` is within
// `budget`; `keep` stays, and every key stays noted.
template <class Entry>
void fit_pictures(std::vector<Entry>& entries, std::size_t& bytes, std::size_t budget, const Entry* keep) {
  while (bytes > budget) {
    Entry* oldest = oldest_picture(entries, keep);
    if (!oldest) return;
    bytes -= oldest->bytes();
    oldest->image = {};
  }
}

// Notes a new key, first letting the least recently used one go with its
// picture when `max_keys` are held already.
template <class Entry>
void note_key(std::vector<Entry>& entries, std::size_t& bytes, std::size_t max_keys, Entry entry) {
  if (!entries.empty() && entries.size() >= max_keys) {
    const auto oldest = std::min_element(entries.begin(), entries.end(),
                                         [](const Entry& a, const Entry& b) { return a.last_used < b.last_used; });
    bytes -= oldest->bytes();
    entries.erase(oldest);
  }
  entries.push_back(std::move(entry));
}

// Drops the entries last used `unused` or more frames before `frame`.
template <class Entry>
void sweep_pictures(std::vector<Entry>& entries, std::size_t& bytes, std::uint64_t frame, std::uint64_t unused) {
  std::erase_if(entries, [&](const Entry& e) {
    if (e.last_used + unused > frame) return false;
    bytes -= e.bytes();
    return true;
  });
}

}  // namespace dori_ui::paint
