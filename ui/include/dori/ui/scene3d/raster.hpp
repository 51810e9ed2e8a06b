#pragma once
// The software rasteriser: draws a prepared frame's triangles band by band
// into premultiplied samples with a depth test, shades each covered pixel
// once and resolves the samples into ARGB pixels. Any number of threads
// draw the bands of one frame at once.

#include <array>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <span>
#include <vector>

#include "dori/ui/scene3d/frame.hpp"

namespace dori_ui::scene3d::raster {

inline constexpr std::uint32_t kFarDepth = 0xFFFFFF;

// Whole rows of the frame; the slices of different bands never overlap.
// Samples and depths left empty are drawn in the drawing thread's own (see
// `rasterize`).
struct Band {
  std::span<std::uint32_t> samples;  // 4 per pixel, bytes R, G, B, A from the low byte up
  std::span<std::uint32_t> depth;    // 4 per pixel
  std::uint64_t first_row = 0;
  std::span<std::uint32_t> output;  // 1 per pixel, ARGB
};

// The pixels of a band whose samples this rasteriser tested, and of those
// the pixels it shaded.
struct BandCounts {
  std::uint64_t tested = 0, shaded = 0;
  std::uint64_t passed_over = 0;  // triangles a pass left out in a band, behind all it held there
  std::uint64_t one_texel = 0;    // pixels shaded from their triangle's one texel, none fetched
};

// What the threads drawing one frame share (a frame changed after it was
// drawn is drawn with another).
struct RasterShared {
  std::mutex lock;
  std::vector<Band> bands;  // taken from the end
  const PreparedFrame* frame = nullptr;
  std::uint32_t fill_argb = 0;
  // Each triangle's least and greatest y, side by side, so that a band
  // finds the triangles reaching it without reading each whole: put
  // together by the first thread to take a band.
  std::vector<std::array<float, 2>> rows_of;
  bool rows_known = false;
  // Pixels whose samples this rasteriser (not the reference) tested, and
  // of those the pixels it shaded.
  std::atomic<std::uint64_t> tested{0};
  std::atomic<std::uint64_t> shaded{0};
  // Triangles this rasteriser found wholly behind what a band held and did
  // not visit there, in its first pass or its drawing.
  std::atomic<std::uint64_t> passed_over{0};
  // Pixels it shaded from their triangle's one texel, fetching none.
  std::atomic<std::uint64_t> one_texel{0};
};

// The frame's fill bytes R, G, B, A as an ARGB value.
std::uint32_t rgba_to_argb(std::uint32_t rgba);

// The samples and depths a thread draws its bands in when they have none of
// their own, holding a band of the most rows: one thread draws its bands
// one after the other in the same memory, which stays in its cache. Only
// the pixels some triangle's bounds reach are read, each after it was
// cleared, so what a band before left there makes no difference.
struct Scratch {
  std::span<std::uint32_t> samples, depth;
};
// Draws bands until none is left; any number of threads at once.
void rasterize(RasterShared& shared, const Scratch& scratch = {});

// Draws with the reference rasteriser from now on (on: every pixel of each
// triangle's bounds, each sample's edges and each pixel's shading worked out
// from scratch), for tests and benchmarks that compare this one with it.
void use_reference_for_tests(bool on);
// The instructions the bands' code is built for: every x86-64 processor's,
// AVX2's and AVX-512's, in that order; the most this processor runs is taken.
enum class Instructions { kSse2, kAvx2, kAvx512 };
// Draws with the bands' code built for at most these from now on, even
// where one built for more would run (kAvx512: the most that runs here);
// whether the one built for these runs here at all.
void use_at_most_for_tests(Instructions most);
bool runs_here(Instructions instructions);
// Frees what the calling thread keeps between bands for the next (its
// triangles' set-ups, the depth tiles and the shading's rows).
void release_band_buffers();

}  // namespace dori_ui::scene3d::raster
