/*
 * Draws a prepared frame on the processor, into plain pixels or straight into a picture. The
 * height is cut into bands of rows that several threads rasterise at once, each thread with its
 * own slice of sample and depth memory that the calling thread keeps between frames. Afterwards
 * the triangles' corners bound the area that can differ from the fill, and that area is searched
 * for the box of pixels really drawn. Kept memory belongs to the thread that called for the frame,
 * so the release functions have to be called on that thread to reach it. Boxes have an exclusive
 * right and bottom throughout.
 */
#include "dori/ui/scene3d/cpu.hpp"

#include <sched.h>

#include <algorithm>
#include <atomic>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <limits>
#include <new>
#include <span>
#include <thread>

#include "dori/canvas/gfx/image.hpp"
#include "dori/mapped_pages.hpp"
#include "dori/ui/scene3d/raster.hpp"
#include "scene3d/band_threads.hpp"
#include "scene3d/picture_pixels.hpp"

namespace dori_ui::scene3d {

namespace {

// The limit when DORI_3D_THREADS is unset or not a plain number; plan_bands may still go lower for
// few processors or a low picture.
constexpr std::size_t kDefaultThreadLimit = 6;

// A band's samples and depths for each thread, kept from one frame to the
// next on pages of their own: let go of, they go back to the system at once.
struct KeptBuffers {
  dori::MappedPages samples;
  dori::MappedPages depth;

  // Both hold `entries` at least, kept or fresh.
  bool hold(std::size_t entries) {
    // An entry is four bytes. The two mappings are replaced together, so they stay the same size,
    // and what they held is lost: a band must not count on old contents.
    const std::size_t bytes = entries * sizeof(std::uint32_t);
    if (samples.bytes() < bytes || depth.bytes() < bytes) {
      samples = dori::MappedPages(bytes);
      depth = dori::MappedPages(bytes);
    }
    // False when either mapping has no memory; draw_frame turns that into std::bad_alloc.
    return samples.data() && depth.data();
  }
  // Slices for different t do not overlap, which lets threads write without a lock. Nothing is
  // checked here: t must be below the thread count that hold() was sized for.
  std::span<std::uint32_t> slice(const dori::MappedPages& pages, std::size_t t, std::size_t entries) const {
    return {pages.data<std::uint32_t>() + t * entries, entries};
  }
};

KeptBuffers& kept() {
  thread_local KeptBuffers buffers;
  return buffers;
}

// Whether the calling thread draws with the process's kept band threads.
thread_local bool t_keeps_band_threads = false;

// 0: not read yet; else the limit plus one.
std::atomic<std::size_t> read_limit{0};

}  // namespace

namespace view {

// A limit of 0 is a valid answer and differs from an unreadable text. "4" and "+4" give 4; "",
// "+", "-1", "4x", " 4" and a number too large for 64 bits give the default.
std::size_t parse_render_threads(const char* text) {
  if (!text) return kDefaultThreadLimit;
  std::string_view digits(text);
  if (!digits.empty() && digits.front() == '+') digits.remove_prefix(1);
  if (digits.empty()) return kDefaultThreadLimit;
  std::uint64_t value = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  if (error != std::errc() || end != digits.data() + digits.size()) return kDefaultThreadLimit;
  return static_cast<std::size_t>(value);
}

// The environment is read at the first call and the answer kept, so later changes of the variable
// have no effect until the reset below. Threads that race here read the same variable and store
// the same number.
std::size_t render_threads() {
  std::size_t stored = read_limit.load();
  if (stored == 0) {
    const std::size_t limit = parse_render_threads(std::getenv("DORI_3D_THREADS"));
    // Storing the limit plus one keeps 0 free for "not read yet", even for a limit of 0. The cap
    // stops the largest value from wrapping round to that 0.
    stored = std::min<std::size_t>(limit, std::numeric_limits<std::size_t>::max() - 1) + 1;
    read_limit.store(stored);
  }
  return stored - 1;
}

void reset_render_threads_for_tests() { read_limit.store(0); }

}  // namespace view

std::size_t hardware_threads() {
  // The processors this thread may run on, which can be fewer than the machine has. If the system
  // call fails, 2 is assumed.
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof(set), &set) != 0) return 2;
  const int count = CPU_COUNT(&set);
  return count > 0 ? static_cast<std::size_t>(count) : 2;
}

// Several bands per thread even out the work, as bands differ in how much they hold. For 480 rows,
// 8 processors and a limit of 6: 6 threads, 480 / 36 = 13 rows a band, 37 bands, the last of 12
// rows. For 100 rows: 100 / 16 = 6 threads, 100 / 36 = 2 rows raised to 8, 13 bands, the last of 4
// rows.
BandPlan plan_bands(std::uint64_t height, std::size_t hardware, std::size_t limit) {
  BandPlan plan;
  const std::size_t threads =
      std::min({hardware, limit, static_cast<std::size_t>(std::max<std::uint64_t>(1, height / 16))});
  // A limit of 0 leaves the calling thread alone, as 1 does.
  plan.threads = std::max<std::size_t>(1, threads);
  plan.rows_per_band = height / (6 * plan.threads);
  if (plan.rows_per_band < 9) plan.rows_per_band = 8;
  plan.bands = static_cast<std::size_t>(std::max<std::uint64_t>(1, (height + plan.rows_per_band - 1) / plan.rows_per_band));
  return plan;
}

PixelBox drawn_box(std::span<const std::uint32_t> pixels, std::uint64_t width, std::uint32_t fill) {
  return drawn_box(pixels, width, fill, {0, 0, width, width == 0 ? 0 : pixels.size() / width});
}

// The smallest box around pixels that differ from the fill, looking inside `within` alone; a drawn
// pixel outside it goes unnoticed. Empty when nothing is found.
PixelBox drawn_box(std::span<const std::uint32_t> pixels, std::uint64_t width, std::uint32_t fill,
                   const PixelBox& within) {
  if (width == 0) return {};
  const std::uint64_t rows = std::min<std::uint64_t>(pixels.size() / width, within.bottom);
  const std::uint64_t from = std::min(within.left, width), to = std::min(within.right, width);
  if (to <= from || within.top >= rows) return {};
  const auto drawn = [fill](std::uint32_t p) { return p != fill; };
  const auto row = [&](std::uint64_t y) { return pixels.subspan(y * width + from, to - from); };
  const auto any_drawn = [&](std::uint64_t y) {
    const auto r = row(y);
    return std::any_of(r.begin(), r.end(), drawn);
  };
  // The first and the last row with a drawn pixel, then the rows between
  // looked at only outside the columns found so far, from the middle row
  // out, where a figure is about its widest: its picture is read along its
  // outline, not all over.
  std::uint64_t top = within.top;
  while (top < rows && !any_drawn(top)) ++top;
  // Past this point row `top` has a drawn pixel, so the upward search for `bottom` needs no bound
  // of its own.
  if (top == rows) return {};
  std::uint64_t bottom = rows - 1;
  while (!any_drawn(bottom)) --bottom;
  // Columns count from `from`. These starting values mean nothing found yet, so the first row is
  // searched over its full width from both ends.
  std::size_t left = to - from, right = 0;  // of the row, the drawn columns are left ... right - 1
  const auto widen = [&](std::uint64_t y) {
    const auto r = row(y);
    // Searches left of the best column so far; a miss ends at `left` and leaves it unchanged. With
    // columns 3 to 6 drawn in the first row, left is 3 and right 7; a next row with 2 and 5 drawn
    // moves left to 2 and leaves right at 7.
    const auto first = std::find_if(r.begin(), r.begin() + static_cast<std::ptrdiff_t>(left), drawn);
    left = static_cast<std::size_t>(first - r.begin());
    const auto last = std::find_if(r.rbegin(), r.rend() - static_cast<std::ptrdiff_t>(right), drawn);
    if (last != r.rend() - static_cast<std::ptrdiff_t>(right)) right = static_cast<std::size_t>(r.rend() - last);
  };
  const std::uint64_t middle = top + (bottom - top) / 2;
  for (std::uint64_t y = middle; y <= bottom; ++y) widen(y);
  // The test comes before the decrement, so this runs from middle - 1 down to top itself and ends
  // properly when top is 0, though y is unsigned.
  for (std::uint64_t y = middle; y-- > top;) widen(y);
  return {from + left, top, from + right, bottom + 1};
}

// Box b is for rows b * rows up to the next band. With height 100, rows 32 and drawn rows 40 to 69
// there are four boxes: 1 looks at rows 40 to 63, 2 at rows 64 to 69, while 0 and 3 stay empty.
// `drawn` has to enclose what was drawn, since pixels outside it are not read.
std::vector<PixelBox> drawn_bands(std::span<const std::uint32_t> pixels, std::uint64_t width, std::uint32_t fill,
                                  const PixelBox& drawn, std::uint64_t rows) {
  if (width == 0 || rows == 0) return {};
  const std::uint64_t height = pixels.size() / width;
  std::vector<PixelBox> bands((height + rows - 1) / rows);
  const std::uint64_t bottom = std::min(drawn.bottom, height);
  if (drawn.empty() || drawn.top >= bottom) return bands;
  for (std::uint64_t b = drawn.top / rows; b * rows < bottom; ++b) {
    const PixelBox within{drawn.left, std::max(b * rows, drawn.top), drawn.right, std::min((b + 1) * rows, bottom)};
    bands[b] = drawn_box(pixels, width, fill, within);
  }
  return bands;
}

PixelBox reach_of(const PreparedFrame& frame) {
  const PixelBox whole{0, 0, frame.pixel_width, frame.pixel_height};
  if (frame.triangles.empty()) return {};
  double left = std::numeric_limits<double>::infinity(), top = left;
  double right = -left, bottom = -left;
  for (const FrameTriangle& tri : frame.triangles) {
    for (const FrameVertex& v : tri.vertices) {
      // A corner without a finite place gives no bound, so the whole picture is searched instead.
      if (!std::isfinite(v.x) || !std::isfinite(v.y)) return whole;
      left = std::min(left, v.x);
      right = std::max(right, v.x);
      top = std::min(top, v.y);
      bottom = std::max(bottom, v.y);
    }
  }
  // A pixel to spare on each side: corners are drawn snapped to 1/256 of a
  // pixel.
  const auto within = [](double at, std::uint64_t size) {
    // Clamping comes before the cast, because casting a negative or too large double to an
    // unsigned integer is undefined.
    return at <= 0 ? 0 : at >= static_cast<double>(size) ? size : static_cast<std::uint64_t>(at);
  };
  // Corners from x = 10.4 to 20.7 give left 9 and right 22, that is columns 9 to 21: one spare
  // before column 10 and one after column 20.
  return {within(std::floor(left) - 1, whole.right), within(std::floor(top) - 1, whole.bottom),
          within(std::floor(right) + 2, whole.right), within(std::floor(bottom) + 2, whole.bottom)};
}

// An empty box is left out rather than merged, or its zero coordinates would pull the result to
// the top left corner.
PixelBox unite(const PixelBox& a, const PixelBox& b) {
  if (a.empty()) return b;
  if (b.empty()) return a;
  return {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right), std::max(a.bottom, b.bottom)};
}

namespace {

struct DrawnFrame {
  std::uint32_t fill = 0;
  PixelBox drawn;
};

// Draws the frame into the pixels (its width times its height, rows from
// the top), every one of them written, and releases the frame.
DrawnFrame draw_frame(PreparedFrame& frame, std::span<std::uint32_t> pixels) {
  // What frame_settings makes of a source without a camera: a transparent picture, with no threads
  // or buffers needed.
  if (frame.triangles.empty() && frame.samples == 0) {
    std::fill(pixels.begin(), pixels.end(), 0u);  // all of the fill 0
    return {};
  }
  const std::uint64_t width = frame.pixel_width, height = frame.pixel_height;
  const BandPlan plan = plan_bands(height, hardware_threads(), view::render_threads());
  // A band's samples and depths for each thread, used for every band it
  // draws, so that they stay in its cache.
  const std::size_t slice = std::min<std::uint64_t>(plan.rows_per_band, height) * width * 4;
  // Taken out of the thread-local so that the band threads reach this thread's buffers by
  // reference; kept() called on one of them would name its own. A slice has room for four samples
  // a pixel, whatever the frame asks for: 13 rows of 800 pixels need 41600 entries.
  KeptBuffers buffers = std::move(kept());
  if (!buffers.hold(slice * plan.threads)) throw std::bad_alloc();
  const auto scratch = [&buffers, slice](std::size_t t) {
    return raster::Scratch{buffers.slice(buffers.samples, t, slice), buffers.slice(buffers.depth, t, slice)};
  };

  raster::RasterShared shared;
  shared.frame = &frame;
  shared.fill_argb = raster::rgba_to_argb(frame.fill);
  const std::size_t row = width;
  for (std::size_t i = 0; i < plan.bands; ++i) {
    const std::uint64_t first = i * plan.rows_per_band;
    const std::uint64_t rows = std::min<std::uint64_t>(plan.rows_per_band, height - first);
    raster::Band band;
    band.first_row = first;
    // Bands cover separate rows of the output, so their threads write side by side without a lock.
    band.output = pixels.subspan(first * row, rows * row);
    shared.bands.push_back(band);
  }

  std::exception_ptr failure;
  if (BandThreads* threads = t_keeps_band_threads ? process_band_threads() : nullptr) {
    // Each thread that takes part takes the next slice.
    std::atomic<std::size_t> taken{0};
    try {
      // The calling thread counts as one of plan.threads, hence one fewer asked for. The counter
      // hands out slices in order of arrival, and there are just plan.threads of them.
      threads->run(plan.threads - 1, [&] { raster::rasterize(shared, scratch(taken.fetch_add(1))); });
    } catch (...) {
      failure = std::current_exception();
    }
  } else {
    std::vector<std::jthread> workers;
    // One place per thread, made before the first thread starts, so failures are stored without a
    // lock.
    std::vector<std::exception_ptr> failures(plan.threads);
    for (std::size_t t = 1; t < plan.threads; ++t) {
      workers.emplace_back([&shared, &failures, &scratch, t] {
        // An exception that left the thread's function would end the process, so it is carried
        // back to the caller.
        try {
          raster::rasterize(shared, scratch(t));
        } catch (...) {
          failures[t] = std::current_exception();
        }
      });
    }
    // The calling thread draws too, with slice 0; for a plan of one thread no other is started.
    try {
      raster::rasterize(shared, scratch(0));
    } catch (...) {
      failures[0] = std::current_exception();
    }
    // The threads use the frame, the buffers and `failures`, so they must have ended before those
    // are read, moved or released.
    workers.clear();  // joins
    for (const std::exception_ptr& f : failures) {
      if (f && !failure) failure = f;
    }
  }
  // Given back before a failure is rethrown, so that a failed frame does not cost the kept memory.
  kept() = std::move(buffers);
  // Outside what the triangles reach every pixel is the fill.
  const PixelBox reach = reach_of(frame);
  // The frame's memory goes before the pixels are searched; `reach` had to be taken from its
  // triangles first.
  frame = PreparedFrame{};
  if (failure) std::rethrow_exception(failure);
  return {shared.fill_argb, drawn_box(pixels, width, shared.fill_argb, reach)};
}

}  // namespace

CpuPixels render_cpu(PreparedFrame frame) {
  CpuPixels out;
  out.width = frame.pixel_width;
  out.height = frame.pixel_height;
  out.pixels.resize(out.width * out.height);
  const DrawnFrame drawn = draw_frame(frame, out.pixels);
  out.fill = drawn.fill;
  out.drawn = drawn.drawn;
  return out;
}

CpuPicture render_cpu_picture(PreparedFrame frame) {
  const std::uint64_t width = frame.pixel_width, height = frame.pixel_height;
  // The bound also keeps both sizes within the int that the picture takes.
  if (width == 0 || height == 0 || width > 1u << 20 || height > 1u << 20) return {};
  dori_canvas::gfx::Image raster = picture_to_overwrite(static_cast<int>(width), static_cast<int>(height));
  if (!raster) return {};
  // The stride is in bytes, four a pixel. draw_frame cuts its bands from one gapless run of
  // pixels, so it can draw in place only if rows follow each other directly.
  if (static_cast<std::uint64_t>(raster.stride()) != width * 4) {
    // Rows with a gap between them: drawn apart and copied.
    const CpuPixels pixels = render_cpu(std::move(frame));
    return {frame_to_image(width, height, pixels.pixels), pixels.fill, pixels.drawn};
  }
  const DrawnFrame drawn = draw_frame(frame, std::span(raster.pixels(), width * height));
  raster.mark_dirty();
  return {image::Image::from_raster(std::move(raster)), drawn.fill, drawn.drawn};
}

// Holds for frames drawn from the calling thread; without it a frame starts threads of its own and
// joins them at its end.
void keep_band_threads_on_this_thread(bool keep) { t_keeps_band_threads = keep; }

// Lets go of the process's band threads, but of the sample and depth memory of the calling thread
// alone.
void release_render_buffers(dori::clock::Duration pictures_waited) {
  if (BandThreads* threads = process_band_threads()) threads->let_go();
  kept() = KeptBuffers{};
  raster::release_band_buffers();
  let_go_of_spare_pictures(pictures_waited);
}

void release_band_samples() { kept() = KeptBuffers{}; }

// Counts entries of the sample buffer; the depth buffer, asked for with the same size, comes on
// top.
std::size_t kept_buffer_capacity() { return kept().samples.bytes() / sizeof(std::uint32_t); }

std::size_t kept_band_threads() {
  const BandThreads* threads = process_band_threads();
  return threads ? threads->kept() : 0;
}

// Copies row by row, as the picture's rows may be longer than the frame's. Too few pixels are
// accepted: copying stops where they end, in the middle of a row if need be.
std::optional<image::Image> frame_to_image(std::uint64_t width, std::uint64_t height,
                                           std::span<const std::uint32_t> pixels) {
  if (width == 0 || height == 0 || width > 1u << 20 || height > 1u << 20) return std::nullopt;
  dori_canvas::gfx::Image raster =
      dori_canvas::gfx::Image::create(static_cast<int>(width), static_cast<int>(height));
  if (!raster) return std::nullopt;
  const auto stride = static_cast<std::size_t>(raster.stride()) / 4;
  std::uint32_t* to = raster.pixels();
  for (std::size_t y = 0; y < height; ++y) {
    const std::size_t from = y * width;
    if (from >= pixels.size()) break;
    const std::size_t n = std::min<std::size_t>(width, pixels.size() - from);
    std::copy_n(pixels.data() + from, n, to + y * stride);
  }
  raster.mark_dirty();
  return image::Image::from_raster(std::move(raster));
}

}  // namespace dori_ui::scene3d
