#include "dori/canvas/gfx/blend.hpp"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace dori_canvas::gfx {

namespace {

// a * b / 255, rounded to the nearest as the compositor does.
inline std::uint32_t mul_255(std::uint32_t a, std::uint32_t b) {
  const std::uint32_t t = a * b + 0x80;
  return (t + (t >> 8)) >> 8;
}

bool on_whole_pixels(const Rect& r) {
  return r.left == std::floor(r.left) && r.top == std::floor(r.top) && r.right == std::floor(r.right) &&
         r.bottom == std::floor(r.bottom);
}

Rect meet(const Rect& a, const Rect& b) {
  return {std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right), std::min(a.bottom, b.bottom)};
}

inline std::uint32_t over_word(std::uint32_t above, std::uint32_t below, std::uint32_t mask) {
  const std::uint32_t scaled_alpha = mul_255(above >> 24, mask);
  const std::uint32_t keep = 255 - scaled_alpha;
  std::uint32_t out = 0;
  for (int shift = 0; shift < 32; shift += 8) {
    const std::uint32_t c = mul_255((above >> shift) & 0xff, mask) + mul_255((below >> shift) & 0xff, keep);
    out |= std::min<std::uint32_t>(c, 255) << shift;
  }
  return out;
}

#if defined(__SSE2__)
// Eight 16-bit channels times eight, each divided by 255 with rounding.
inline __m128i mul_255(__m128i a, __m128i b) {
  const __m128i t = _mm_add_epi16(_mm_mullo_epi16(a, b), _mm_set1_epi16(0x80));
  return _mm_mulhi_epu16(t, _mm_set1_epi16(0x0101));
}

// Two words' alpha in each of their four channels.
inline __m128i alpha_of(__m128i two) {
  return _mm_shufflehi_epi16(_mm_shufflelo_epi16(two, _MM_SHUFFLE(3, 3, 3, 3)), _MM_SHUFFLE(3, 3, 3, 3));
}

// Two words (as 16-bit channels) of `above` through the mask over two of
// `below`, before the saturating sum: the scaled `above` and what is kept
// of `below`.
inline void over_two(__m128i above, __m128i below, __m128i mask, __m128i& scaled, __m128i& kept) {
  scaled = mul_255(above, mask);
  kept = mul_255(below, _mm_xor_si128(alpha_of(scaled), _mm_set1_epi16(0xff)));
}
#endif

}  // namespace

std::optional<std::vector<Rect>> whole_pixel_clip(const Canvas& canvas) {
  cairo_t* cr = canvas.native();
  if (!cr || canvas.device_clip_bounds().empty()) return std::nullopt;
  cairo_save(cr);
  cairo_identity_matrix(cr);
  // Cairo lists the clip as boxes only when it is a region of whole pixels.
  cairo_rectangle_list_t* list = cairo_copy_clip_rectangle_list(cr);
  cairo_restore(cr);
  std::optional<std::vector<Rect>> boxes;
  if (list->status == CAIRO_STATUS_SUCCESS) boxes.emplace();
  for (int i = 0; boxes && i < list->num_rectangles; ++i) {
    const cairo_rectangle_t& r = list->rectangles[i];
    const Rect box{r.x, r.y, r.x + r.width, r.y + r.height};
    if (!on_whole_pixels(box)) {
      boxes.reset();
    } else {
      boxes->push_back(box);
    }
  }
  cairo_rectangle_list_destroy(list);
  return boxes;
}

std::vector<Rect> outside_of(const Rect& outer, const Rect& inner) {
  std::vector<Rect> out;
  const auto add = [&out](const Rect& r) {
    if (!r.empty()) out.push_back(r);
  };
  add({outer.left, outer.top, outer.right, inner.top});
  add({outer.left, inner.bottom, outer.right, outer.bottom});
  add({outer.left, inner.top, inner.left, inner.bottom});
  add({inner.right, inner.top, outer.right, inner.bottom});
  return out;
}

void over_through_mask(const std::uint32_t* above, const std::uint32_t* below, std::uint32_t* out, std::size_t count,
                       std::uint8_t mask) {
  std::size_t i = 0;
#if defined(__SSE2__)
  const __m128i zero = _mm_setzero_si128();
  const __m128i m = _mm_set1_epi16(mask);
  for (; i + 4 <= count; i += 4) {
    const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(above + i));
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(below + i));
    __m128i scaled_lo, kept_lo, scaled_hi, kept_hi;
    over_two(_mm_unpacklo_epi8(a, zero), _mm_unpacklo_epi8(b, zero), m, scaled_lo, kept_lo);
    over_two(_mm_unpackhi_epi8(a, zero), _mm_unpackhi_epi8(b, zero), m, scaled_hi, kept_hi);
    const __m128i sum = _mm_adds_epu8(_mm_packus_epi16(scaled_lo, scaled_hi), _mm_packus_epi16(kept_lo, kept_hi));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), sum);
  }
#endif
  for (; i < count; ++i) out[i] = over_word(above[i], below[i], mask);
}

std::uint8_t mask_of_alpha(double alpha) {
  // Asked of the canvas itself: an opaque white pixel drawn at the alpha
  // onto a clear one comes out with the mask as its alpha. The last answer
  // is kept, as a fade asks once a frame.
  thread_local double asked = -1;
  thread_local std::uint8_t answer = 0;
  if (alpha == asked) return answer;
  Image white = Image::create(1, 1);
  Image into = Image::create(1, 1);
  if (!white || !into) return 0;
  white.pixels()[0] = 0xffffffffu;
  white.mark_dirty();
  cairo_t* cr = cairo_create(into.surface());
  {
    Canvas canvas(cr);
    Paint paint;
    paint.color.a = static_cast<float>(alpha);
    canvas.draw_image_rect(white, Rect{0, 0, 1, 1}, Rect{0, 0, 1, 1}, Sampling::Nearest, paint);
  }
  cairo_destroy(cr);
  cairo_surface_flush(into.surface());
  asked = alpha;
  answer = static_cast<std::uint8_t>(into.pixels()[0] >> 24);
  return answer;
}

namespace {
thread_local std::uint64_t over_copies = 0;
}  // namespace

std::uint64_t over_copies_drawn() { return over_copies; }

bool draw_over_copy(Canvas& canvas, const Rect& box, const PixelsAt& below, const PixelsAt& above, double alpha,
                    const std::vector<Rect>* above_within) {
  cairo_t* cr = canvas.native();
  cairo_surface_t* target = cr ? cairo_get_target(cr) : nullptr;
  if (!target || cairo_get_group_target(cr) != target || cairo_surface_get_type(target) != CAIRO_SURFACE_TYPE_IMAGE ||
      cairo_image_surface_get_format(target) != CAIRO_FORMAT_ARGB32 || !below.image || !*below.image ||
      !above.image || !*above.image) {
    return false;
  }
  double ox = 0;
  double oy = 0;
  cairo_surface_get_device_offset(target, &ox, &oy);
  const Rect whole{0, 0, static_cast<double>(cairo_image_surface_get_width(target)),
                   static_cast<double>(cairo_image_surface_get_height(target))};
  const auto reaches_over = [](const PixelsAt& p, const Rect& r) {
    return r.empty() || (p.x <= r.left && p.y <= r.top && p.x + p.image->width() >= r.right &&
                         p.y + p.image->height() >= r.bottom);
  };
  const auto reaches = [&](const PixelsAt& p) {
    if (&p == &above && above_within) {
      return std::all_of(above_within->begin(), above_within->end(),
                         [&](const Rect& r) { return reaches_over(p, meet(r, box)); });
    }
    return reaches_over(p, box);
  };
  if (ox != 0 || oy != 0 || box.empty() || !on_whole_pixels(box) || !(std::isfinite(alpha) && alpha > 0 && alpha < 1) ||
      !reaches(below) || !reaches(above) || box.left < 0 || box.top < 0 || box.right > whole.right ||
      box.bottom > whole.bottom) {
    return false;
  }
  // The clip as whole-pixel boxes, each drawn where it meets the box.
  const std::optional<std::vector<Rect>> clip = whole_pixel_clip(canvas);
  if (!clip) return false;
  std::vector<Rect> parts;
  for (const Rect& r : *clip) {
    const Rect part = meet(r, box);
    if (!part.empty()) parts.push_back(part);
  }
  if (above_within && !std::all_of(above_within->begin(), above_within->end(), on_whole_pixels)) return false;
  const std::uint8_t mask = mask_of_alpha(alpha);
  // Drawn inside a save of the canvas: its restore counts a drawing, so a
  // snapshot after it is taken anew.
  canvas.save();
  cairo_surface_flush(target);
  unsigned char* data = cairo_image_surface_get_data(target);
  if (!data) {
    canvas.restore();
    return false;
  }
  const int stride = cairo_image_surface_get_stride(target);
  const auto row_of = [](const PixelsAt& p, int x, int y) {
    return p.image->pixels() + static_cast<std::ptrdiff_t>(y - p.y) * (p.image->stride() / 4) + (x - p.x);
  };
  const auto rows = [&](const Rect& r, bool over) {
    const int left = static_cast<int>(r.left);
    const auto width = static_cast<std::size_t>(r.right - r.left);
    for (int y = static_cast<int>(r.top); y < static_cast<int>(r.bottom); ++y) {
      auto* out = reinterpret_cast<std::uint32_t*>(data + static_cast<std::ptrdiff_t>(y) * stride) + left;
      if (over) {
        over_through_mask(row_of(above, left, y), row_of(below, left, y), out, width, mask);
      } else {
        std::memcpy(out, row_of(below, left, y), width * 4);
      }
    }
  };
  for (const Rect& part : parts) {
    if (!above_within) {
      rows(part, true);
      continue;
    }
    std::vector<Rect> inside;
    for (const Rect& r : *above_within) {
      const Rect i = meet(part, r);
      if (!i.empty()) inside.push_back(i);
    }
    // One box inside (a clip a little smaller than the window): the copy
    // around it. More: the copy under all, each drawn over from below.
    if (inside.size() == 1) {
      for (const Rect& r : outside_of(part, inside.front())) rows(r, false);
    } else {
      rows(part, false);
    }
    for (const Rect& r : inside) rows(r, true);
  }
  cairo_surface_mark_dirty(target);
  canvas.restore();
  ++over_copies;
  return true;
}

}  // namespace dori_canvas::gfx
