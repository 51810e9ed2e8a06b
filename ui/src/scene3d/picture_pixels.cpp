#include "scene3d/picture_pixels.hpp"

#include <cairo.h>

#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <new>
#include <utility>
#include <vector>

#include "dori/clock.hpp"
#include "dori/immortal.hpp"

namespace dori_ui::scene3d {

namespace {

constexpr std::size_t kMostWaiting = 2;
constexpr std::size_t kMostWaitingBytes = std::size_t{16} << 20;
// Cairo's own limit for image surfaces.
constexpr int kMaxSide = 32767;

struct Pixels {
  std::unique_ptr<std::uint32_t[]> data;
  std::size_t count = 0;
  dori::clock::SteadyTime back_at{};  // when its picture went
};

struct Waiting {
  std::mutex lock;
  std::deque<Pixels> buffers;  // the oldest first
  std::size_t bytes = 0;
};

Waiting& waiting() {
  static dori::Immortal<Waiting> w;
  return *w;
}

Pixels take(std::size_t count) {
  Waiting& w = waiting();
  {
    const std::lock_guard<std::mutex> hold(w.lock);
    for (auto it = w.buffers.rbegin(); it != w.buffers.rend(); ++it) {
      if (it->count != count) continue;
      Pixels found = std::move(*it);
      w.buffers.erase(std::next(it).base());
      w.bytes -= count * 4;
      return found;
    }
  }
  try {
    return {std::make_unique_for_overwrite<std::uint32_t[]>(count), count, {}};
  } catch (const std::bad_alloc&) {
    return {};
  }
}

void give_back(Pixels pixels) {
  std::vector<Pixels> dropped;  // freed outside the lock
  pixels.back_at = dori::clock::steady_now();
  Waiting& w = waiting();
  {
    const std::lock_guard<std::mutex> hold(w.lock);
    w.bytes += pixels.count * 4;
    w.buffers.push_back(std::move(pixels));
    while (!w.buffers.empty() && (w.buffers.size() > kMostWaiting || w.bytes > kMostWaitingBytes)) {
      w.bytes -= w.buffers.front().count * 4;
      dropped.push_back(std::move(w.buffers.front()));
      w.buffers.pop_front();
    }
  }
}

const cairo_user_data_key_t kHandedBack{};

// Called by Cairo as the picture's last reference goes, on whichever
// thread drops it.
void handed_back(void* data) {
  std::unique_ptr<Pixels> pixels(static_cast<Pixels*>(data));
  give_back(std::move(*pixels));
}

}  // namespace

dori_canvas::gfx::Image picture_to_overwrite(int width, int height) {
  if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide) return {};
  const int stride = cairo_format_stride_for_width(CAIRO_FORMAT_ARGB32, width);
  if (stride != width * 4) return dori_canvas::gfx::Image::create(width, height);
  auto pixels = std::make_unique<Pixels>(take(static_cast<std::size_t>(width) * static_cast<std::size_t>(height)));
  if (!pixels->data) return {};
  cairo_surface_t* surface = cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(pixels->data.get()),
                                                                 CAIRO_FORMAT_ARGB32, width, height, stride);
  if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS ||
      cairo_surface_set_user_data(surface, &kHandedBack, pixels.get(), handed_back) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(surface);  // before the pixels it shows go
    return {};
  }
  (void)pixels.release();  // the surface's now, handed back as it goes
  return dori_canvas::gfx::Image::adopt(surface);
}

void let_go_of_spare_pictures(dori::clock::Duration waited_at_least) {
  std::deque<Pixels> dropped;  // freed outside the lock
  const dori::clock::SteadyTime now = dori::clock::steady_now();
  Waiting& w = waiting();
  const std::lock_guard<std::mutex> hold(w.lock);
  // The oldest first: those handed back since stay for the frames to come.
  // One handed back "after now" was timed by another clock (a test's): it
  // waited as long as anyone can tell.
  while (!w.buffers.empty() &&
         (now < w.buffers.front().back_at || now - w.buffers.front().back_at >= waited_at_least)) {
    w.bytes -= w.buffers.front().count * 4;
    dropped.push_back(std::move(w.buffers.front()));
    w.buffers.pop_front();
  }
}

std::size_t spare_picture_bytes() {
  Waiting& w = waiting();
  const std::lock_guard<std::mutex> hold(w.lock);
  return w.bytes;
}

}  // namespace dori_ui::scene3d
