/*
 * Draws a frame's bands with one of three builds of the same drawing code, chosen by what the
 * processor runs and by a settable limit. Each caller of rasterize takes bands from the shared
 * list under its lock and draws them outside it, until the list is empty. Callers can therefore
 * work side by side on one RasterShared, each with its own scratch. The counts of all bands are
 * added up in the shared state.
 */
#include "dori/ui/scene3d/raster.hpp"

#include <algorithm>
#include <atomic>
#include <stdexcept>

// The bands' drawing for every x86-64 processor, for those with AVX2 and
// for those with AVX-512: only the functions of the second and third
// inclusions take their instructions (the library's templates stay as the
// first built them), and none fuses a multiply with an add, so all draw
// the same pixels.
#define DORI_RASTER_VARIANT sse2
#define DORI_RASTER_AVX2 0
#include "scene3d/raster_bands.inc"
#undef DORI_RASTER_AVX2
#undef DORI_RASTER_VARIANT
// Stays 1 for both inclusions below, as the AVX-512 target includes AVX2.
#define DORI_RASTER_AVX2 1
#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("avx2"))), apply_to = function)
#else
#pragma GCC push_options
#pragma GCC target("avx2")
#endif
#define DORI_RASTER_VARIANT avx2
#include "scene3d/raster_bands.inc"  // NOLINT(bugprone-suspicious-include)
#undef DORI_RASTER_VARIANT
#if defined(__clang__)
#pragma clang attribute pop
#pragma clang attribute push(__attribute__((target("avx2,avx512f,avx512vl,avx512dq,avx512bw"))), apply_to = function)
#else
#pragma GCC pop_options
#pragma GCC push_options
#pragma GCC target("avx2,avx512f,avx512vl,avx512dq,avx512bw")
#endif
#define DORI_RASTER_VARIANT avx512
#include "scene3d/raster_bands.inc"  // NOLINT(bugprone-suspicious-include)
#undef DORI_RASTER_VARIANT
#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC pop_options
#endif
#undef DORI_RASTER_AVX2

namespace dori_ui::scene3d::raster {

namespace {

std::atomic<bool> g_reference{false};
// Starts at the highest value, so it limits nothing until a test lowers it.
std::atomic<Instructions> g_most{Instructions::kAvx512};

// The most of the band drawings' instructions this processor runs.
Instructions best_here() {
  static const Instructions best = [] {
    // All four are asked for because the third build is compiled with all of them.
    if (__builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512vl") &&
        __builtin_cpu_supports("avx512dq") && __builtin_cpu_supports("avx512bw")) {
      return Instructions::kAvx512;
    }
    return __builtin_cpu_supports("avx2") ? Instructions::kAvx2 : Instructions::kSse2;
  }();
  return best;
}

}  // namespace

std::uint32_t rgba_to_argb(std::uint32_t rgba) {
  // Red moves from the lowest byte to the third and blue the other way, while alpha and green
  // stay: 0x80332211 becomes 0x80112233.
  return (rgba >> 24 & 0xFF) << 24 | (rgba & 0xFF) << 16 | (rgba >> 8 & 0xFF) << 8 | (rgba >> 16 & 0xFF);
}

void rasterize(RasterShared& shared, const Scratch& scratch) {
  if (shared.frame->lights.size() > kFrameLights) throw std::logic_error("a frame has more than three lights");
  const bool reference = g_reference.load(std::memory_order_relaxed);
  // Relies on the enumerators rising with capability. The limit can lower the path but not raise
  // it above what the processor runs.
  const Instructions path = std::min(best_here(), g_most.load(std::memory_order_relaxed));
  for (;;) {
    Band band;
    {
      const std::lock_guard<std::mutex> hold(shared.lock);
      if (shared.bands.empty()) return;
      // The first caller to get here fills in every triangle's rows under the lock; later ones
      // find them ready, so drawing can read them without it.
      if (!shared.rows_known) {
        shared.rows_of.clear();
        shared.rows_of.reserve(shared.frame->triangles.size());
        for (const FrameTriangle& t : shared.frame->triangles) shared.rows_of.push_back({t.min_y, t.max_y});
        shared.rows_known = true;
      }
      band = shared.bands.back();
      shared.bands.pop_back();
    }
    if (band.samples.empty()) {
      // Four samples for each output pixel: a band of 1000 pixels needs 4000 samples and as many
      // depths.
      const std::size_t slots = band.output.size() * 4;
      if (scratch.samples.size() < slots || scratch.depth.size() < slots) {
        throw std::logic_error("a band without samples of its own is larger than the scratch");
      }
      // The same scratch serves this caller's bands one after another, so two callers running at
      // once must not share it.
      band.samples = scratch.samples.first(slots);
      band.depth = scratch.depth.first(slots);
    }
    const auto counts = path == Instructions::kAvx512 ? avx512::draw_band(shared, band, reference)
                        : path == Instructions::kAvx2 ? avx2::draw_band(shared, band, reference)
                                                      : sse2::draw_band(shared, band, reference);
    // Relaxed order is enough for sums, as the additions order no other memory.
    shared.tested.fetch_add(counts.tested, std::memory_order_relaxed);
    shared.shaded.fetch_add(counts.shaded, std::memory_order_relaxed);
    shared.passed_over.fetch_add(counts.passed_over, std::memory_order_relaxed);
    shared.one_texel.fetch_add(counts.one_texel, std::memory_order_relaxed);
  }
}

// Releases for all three builds, because the limit may have changed the path between calls.
void release_band_buffers() {
  sse2::release_band_buffers();
  avx2::release_band_buffers();
  avx512::release_band_buffers();
}

void use_reference_for_tests(bool on) { g_reference.store(on); }

void use_at_most_for_tests(Instructions most) { g_most.store(most); }

// Asks about the processor alone; the limit set for tests does not count.
bool runs_here(Instructions instructions) { return instructions <= best_here(); }

}  // namespace dori_ui::scene3d::raster
