#pragma once
// The CPU path of the 3-D renderer: a prepared frame drawn by the software
// rasteriser over band threads (kept from frame to frame for the render
// worker, started with each frame elsewhere), and the picture made of the
// pixels.

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "dori/clock.hpp"
#include "dori/ui/image.hpp"
#include "dori/ui/scene3d/frame.hpp"

namespace dori_ui::scene3d {

// A box of pixels, its right and bottom edges out; empty when either side
// is 0.
struct PixelBox {
  std::uint64_t left = 0, top = 0, right = 0, bottom = 0;
  bool empty() const { return right <= left || bottom <= top; }
};

struct CpuPixels {
  std::vector<std::uint32_t> pixels;  // premultiplied ARGB, rows from the top
  std::uint64_t width = 0;
  std::uint64_t height = 0;
  // Every pixel outside `drawn` (the least box that holds all others) is
  // `fill`.
  std::uint32_t fill = 0;
  PixelBox drawn;
};

// The bands and threads of one frame.
struct BandPlan {
  std::size_t threads = 1;
  std::uint64_t rows_per_band = 8;
  std::size_t bands = 1;
};

// Threads for a frame of the height: min(hardware threads, limit,
// max(1, height / 16)); bands of height / (6 threads) rows, at least 8.
BandPlan plan_bands(std::uint64_t height, std::size_t hardware_threads, std::size_t limit);
// The processors this process may run on; 2 when the system cannot tell.
std::size_t hardware_threads();

// The least box holding every pixel of the picture that is not `fill`;
// with a box, of those inside it (all others known to be `fill`).
PixelBox drawn_box(std::span<const std::uint32_t> pixels, std::uint64_t width, std::uint32_t fill);
PixelBox drawn_box(std::span<const std::uint32_t> pixels, std::uint64_t width, std::uint32_t fill,
                   const PixelBox& within);
// The picture's rows in bands of `rows` from its top, each with the least
// box of its pixels inside `drawn` that are not `fill` (empty for a band of
// the fill alone): where a figure's picture differs from its fill, closer
// than one box around it. Every pixel outside `drawn` is known to be `fill`.
std::vector<PixelBox> drawn_bands(std::span<const std::uint32_t> pixels, std::uint64_t width, std::uint32_t fill,
                                  const PixelBox& drawn, std::uint64_t rows);
// The pixels of the frame some triangle may cover a sample of, with a
// pixel to spare on each side; the whole frame when a corner is not
// finite, none without triangles. Every pixel outside keeps the fill.
PixelBox reach_of(const PreparedFrame& frame);
// The smallest box holding both.
PixelBox unite(const PixelBox& a, const PixelBox& b);

// Draws the frame, which it releases before returning. The sample and
// depth buffers stay with the calling thread for its next frame.
CpuPixels render_cpu(PreparedFrame frame);
// The same drawn straight into a picture of the frame's size; no picture
// when none can be made.
struct CpuPicture {
  std::optional<image::Image> picture;
  std::uint32_t fill = 0;
  PixelBox drawn;
};
CpuPicture render_cpu_picture(PreparedFrame frame);
// Whether the calling thread (the render worker) draws its next frames with
// the process's band threads, kept from one frame to the next; every other
// thread starts its own with each frame and joins them before the frame is
// done.
void keep_band_threads_on_this_thread(bool keep);
// Frees the calling thread's kept buffers (the samples and depths, the
// bands' working memory), joins the kept band threads and frees the
// pictures' pixels kept for the next frames that have waited at least
// `pictures_waited` (by default all of them).
void release_render_buffers(dori::clock::Duration pictures_waited = {});
// Frees the calling thread's kept samples and depths alone (the largest of
// those buffers: what a frame of the figure draws into, a frame's band at a
// time), back to the system at once.
void release_band_samples();
// The capacity of the calling thread's kept sample buffer, in entries.
std::size_t kept_buffer_capacity();
// How many band threads are kept now.
std::size_t kept_band_threads();

// A one-frame picture of the premultiplied ARGB pixels (fewer pixels than
// the size leaves the rest transparent); none when no picture can be made.
std::optional<image::Image> frame_to_image(std::uint64_t width, std::uint64_t height,
                                           std::span<const std::uint32_t> pixels);

namespace view {
// The band thread limit: the unsigned decimal of DORI_3D_THREADS with an
// optional "+", 6 when it is absent or not a number. Read once per run.
std::size_t render_threads();
// The limit the text gives.
std::size_t parse_render_threads(const char* text);
// Forgets the value read, so that a test can read the variable again.
void reset_render_threads_for_tests();
}  // namespace view

}  // namespace dori_ui::scene3d
