#include "dori/ui/scene3d/raster.hpp"

#include <atomic>
#include <stdexcept>

// The bands' drawing for every x86-64 processor, and for those with AVX2:
// only the functions of the second inclusion take the AVX2 instructions
// (the library's templates stay as the first built them), and neither
// fuses a multiply with an add, so both draw the same pixels.
#define DORI_RASTER_VARIANT sse2
#define DORI_RASTER_AVX2 0
#include "scene3d/raster_bands.inc"
#undef DORI_RASTER_AVX2
#undef DORI_RASTER_VARIANT
#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("avx2"))), apply_to = function)
#else
#pragma GCC push_options
#pragma GCC target("avx2")
#endif
#define DORI_RASTER_VARIANT avx2
#define DORI_RASTER_AVX2 1
#include "scene3d/raster_bands.inc"  // NOLINT(bugprone-suspicious-include)
#undef DORI_RASTER_AVX2
#undef DORI_RASTER_VARIANT
#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC pop_options
#endif

namespace dori_ui::scene3d::raster {

namespace {

std::atomic<bool> g_reference{false};
std::atomic<bool> g_sse2{false};

// Whether the band drawing built for AVX2 runs on this processor.
bool avx2_here() {
  static const bool here = __builtin_cpu_supports("avx2") != 0;
  return here;
}

}  // namespace

std::uint32_t rgba_to_argb(std::uint32_t rgba) {
  return (rgba >> 24 & 0xFF) << 24 | (rgba & 0xFF) << 16 | (rgba >> 8 & 0xFF) << 8 | (rgba >> 16 & 0xFF);
}

void rasterize(RasterShared& shared, const Scratch& scratch) {
  if (shared.frame->lights.size() > kFrameLights) throw std::logic_error("a frame has more than three lights");
  const bool reference = g_reference.load(std::memory_order_relaxed);
  const bool avx2 = avx2_here() && !g_sse2.load(std::memory_order_relaxed);
  for (;;) {
    Band band;
    {
      const std::lock_guard<std::mutex> hold(shared.lock);
      if (shared.bands.empty()) return;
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
      const std::size_t slots = band.output.size() * 4;
      if (scratch.samples.size() < slots || scratch.depth.size() < slots) {
        throw std::logic_error("a band without samples of its own is larger than the scratch");
      }
      band.samples = scratch.samples.first(slots);
      band.depth = scratch.depth.first(slots);
    }
    const auto counts = avx2 ? avx2::draw_band(shared, band, reference) : sse2::draw_band(shared, band, reference);
    shared.tested.fetch_add(counts.tested, std::memory_order_relaxed);
    shared.shaded.fetch_add(counts.shaded, std::memory_order_relaxed);
    shared.passed_over.fetch_add(counts.passed_over, std::memory_order_relaxed);
    shared.one_texel.fetch_add(counts.one_texel, std::memory_order_relaxed);
  }
}

void release_band_buffers() {
  sse2::release_band_buffers();
  avx2::release_band_buffers();
}

void use_reference_for_tests(bool on) { g_reference.store(on); }

void use_sse2_for_tests(bool on) { g_sse2.store(on); }

bool has_avx2_path() { return avx2_here(); }

}  // namespace dori_ui::scene3d::raster
