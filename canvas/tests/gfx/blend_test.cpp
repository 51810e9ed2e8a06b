// A picture drawn at an alpha over a copy of another in one pass: the same
// pixels as the copy and the drawing over it, at every alpha.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <span>
#include <string>
#include <vector>

#include "dori/canvas/gfx/blend.hpp"
#include "dori/canvas/gfx/path.hpp"
#include "dori/canvas/gfx/surface.hpp"
#include "dori/splitmix64.hpp"

namespace dori_canvas::gfx {
namespace {

constexpr int kWidth = 40;
constexpr int kHeight = 9;

std::uint64_t next(std::uint64_t& state) { return dori::splitmix64_mix(state += 0x9e3779b97f4a7c15ull); }

// Premultiplied pixels, a quarter of them opaque and a quarter clear or
// nearly, so the ends of each channel's range come up.
Image random_image(int width, int height, std::uint64_t seed) {
  Image image = Image::create(width, height);
  for (int y = 0; y < height; ++y) {
    std::uint32_t* row = image.pixels() + static_cast<std::ptrdiff_t>(y) * (image.stride() / 4);
    for (int x = 0; x < width; ++x) {
      const std::uint64_t r = next(seed);
      const std::uint32_t pick = r & 3;
      const std::uint32_t a = pick == 0 ? 255 : pick == 1 ? (r >> 2) % 3 : (r >> 2) & 0xff;
      std::uint32_t word = a << 24;
      for (int shift = 0; shift < 24; shift += 8) word |= static_cast<std::uint32_t>((r >> (10 + shift)) % (a + 1)) << shift;
      row[x] = word;
    }
  }
  image.mark_dirty();
  return image;
}

std::vector<std::uint32_t> words(const Image& image) {
  std::vector<std::uint32_t> out;
  for (int y = 0; y < image.height(); ++y) {
    const std::uint32_t* row = image.pixels() + static_cast<std::ptrdiff_t>(y) * (image.stride() / 4);
    out.insert(out.end(), row, row + image.width());
  }
  return out;
}

// The first pixel where two pictures of the surface differ, as text; empty
// when they are the same.
std::string first_difference(const Image& got, const Image& want) {
  const std::vector<std::uint32_t> a = words(got), b = words(want);
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (a[i] != b[i]) {
      char text[96];
      std::snprintf(text, sizeof text, "pixel (%zu, %zu): %08x, not %08x", i % kWidth, i / kWidth, a[i], b[i]);
      return text;
    }
  }
  return {};
}

struct Scene {
  Image start = random_image(kWidth, kHeight, 1);
  Image below = random_image(39, 9, 2);
  Image above = random_image(44, 12, 3);
  PixelsAt below_at{&below, 1, 0};
  PixelsAt above_at{&above, -3, -2};
  Rect box{2, 1, 39, 8};

  std::unique_ptr<Surface> started() const {
    std::unique_ptr<Surface> s = Surface::make(kWidth, kHeight);
    Paint copy;
    copy.blend = BlendMode::Src;
    s->canvas().draw_image(start, 0, 0, Sampling::Nearest, copy);
    return s;
  }
  // The two drawings the one pass stands for, as a window paints them: on
  // a canvas clipped to the box, in device pixels.
  void draw_twice(Canvas& c, double alpha, const std::vector<Rect>* within = nullptr) const {
    c.save();
    c.reset_matrix();
    c.clip_boxes(std::span(&box, 1));
    Paint copy;
    copy.blend = BlendMode::Src;
    c.draw_image_rect(*below_at.image,
                      Rect::xywh(box.left - below_at.x, box.top - below_at.y, box.width(), box.height()), box,
                      Sampling::Nearest, copy);
    if (within) c.clip_boxes(*within);
    Paint faded;
    faded.anti_alias = true;
    faded.color.a = static_cast<float>(alpha);
    c.draw_image_rect(above, Rect{0, 0, 44, 12}, Rect::xywh(above_at.x, above_at.y, 44, 12), Sampling::Nearest,
                      faded, false);
    c.restore();
  }
};

// Every mask the compositor can use (alpha k / 255), alphas half-way
// between two masks, alphas a float rounds to 0 or 1, and random ones as a
// fade's steps fall: each pixel as the copy and the drawing leave it.
TEST(OverCopy, EveryAlphaShowsTheCopyAndTheDrawingOverIt) {
  std::vector<double> alphas;
  for (int k = 1; k < 255; ++k) {
    alphas.push_back(k / 255.0);
    alphas.push_back((k + 0.5) / 255.0);
  }
  alphas.push_back(1e-9);
  alphas.push_back(1 - 1e-9);
  std::uint64_t seed = 7;
  for (int i = 0; i < 200; ++i) alphas.push_back(static_cast<double>(next(seed) >> 11) / 9007199254740992.0);
  const Scene scene;
  for (const double alpha : alphas) {
    if (!(alpha > 0 && alpha < 1)) continue;
    SCOPED_TRACE("alpha " + std::to_string(alpha));
    std::unique_ptr<Surface> twice = scene.started();
    scene.draw_twice(twice->canvas(), alpha);
    std::unique_ptr<Surface> once = scene.started();
    ASSERT_TRUE(draw_over_copy(once->canvas(), scene.box, scene.below_at, scene.above_at, alpha));
    ASSERT_EQ(first_difference(once->snapshot(), twice->snapshot()), "");
  }
}

// The pass against the words the compositor's rounding gives, for every
// mask, every pair of channel values of one pixel, and lengths that leave
// a tail after the four-word steps.
TEST(OverCopy, ThroughAMaskRoundsAsTheCompositor) {
  const auto mul = [](std::uint32_t a, std::uint32_t b) {
    const std::uint32_t t = a * b + 0x80;
    return (t + (t >> 8)) >> 8;
  };
  std::vector<std::uint32_t> above, below;
  for (std::uint32_t a = 0; a < 256; ++a) {
    for (std::uint32_t c = 0; c <= a; c += 5) {
      above.push_back(a << 24 | c << 16 | (a - c) << 8 | (c * 7) % (a + 1));
      below.push_back(0xff000000u | (255 - c) << 16 | c << 8 | a);
    }
  }
  above.push_back(0xffffffffu);  // not premultiplied: the sum saturates
  below.push_back(0xffffffffu);
  for (std::uint32_t mask = 0; mask < 256; ++mask) {
    for (const std::size_t count : {above.size(), std::size_t{3}, std::size_t{5}}) {
      std::vector<std::uint32_t> out(count);
      over_through_mask(above.data(), below.data(), out.data(), count, static_cast<std::uint8_t>(mask));
      for (std::size_t i = 0; i < count; ++i) {
        const std::uint32_t keep = 255 - mul(above[i] >> 24, mask);
        std::uint32_t want = 0;
        for (int shift = 0; shift < 32; shift += 8) {
          const std::uint32_t c = mul((above[i] >> shift) & 0xff, mask) + mul((below[i] >> shift) & 0xff, keep);
          want |= std::min<std::uint32_t>(c, 255) << shift;
        }
        ASSERT_EQ(out[i], want) << "mask " << mask << ", word " << i;
      }
    }
  }
}

// Clips it draws through, as the two drawings do, and what it refuses,
// drawing nothing; a snapshot after it shows what it drew.
TEST(OverCopy, ClipsAndRefusals) {
  struct Case {
    const char* name;
    bool drawn;
    void (*setup)(Canvas&, Scene&);
    std::vector<Rect> within{};  // where the picture above is drawn; everywhere when none
  };
  const Case cases[] = {
      {"no clip", true, [](Canvas&, Scene&) {}},
      {"two boxes",
       true,
       [](Canvas& c, Scene&) {
         const Rect boxes[] = {{3, 2, 10, 6}, {20, 0, 30, 9}};
         c.clip_boxes(boxes);
       }},
      {"a clip inside the box", true, [](Canvas& c, Scene&) { c.clip_rect({5, 3, 20, 7}); }},
      {"a clip beside the box", true, [](Canvas& c, Scene&) { c.clip_rect({0, 0, 2, 9}); }},
      {"a clip scaled to whole pixels", true,
       [](Canvas& c, Scene&) {
         c.scale(2, 2);
         c.clip_rect({2, 1, 9, 4});
       }},
      {"drawn within a box a pixel inside", true, [](Canvas&, Scene&) {}, {{3, 2, 38, 7}}},
      {"drawn within two boxes, clipped to two others",
       true,
       [](Canvas& c, Scene&) {
         const Rect boxes[] = {{3, 2, 10, 6}, {20, 0, 30, 9}};
         c.clip_boxes(boxes);
       },
       {{0, 0, 8, 4}, {25, 3, 40, 9}}},
      {"drawn within a box the picture above just covers",
       true,
       [](Canvas&, Scene& s) {
         s.above_at.x = 3;
         s.above_at.y = 2;
       },
       {{3, 2, 38, 7}}},
      {"drawn within a box the picture above is short of", false,
       [](Canvas&, Scene& s) { s.above_at.x = 4; }, {{3, 2, 38, 7}}},
      {"drawn within a box on part of a pixel", false, [](Canvas&, Scene&) {}, {{3, 2.5, 38, 7}}},
      {"a rounded clip", false, [](Canvas& c, Scene&) { c.clip_rrect(RRect::make(Rect{4, 2, 30, 8}, 3, 3)); }},
      {"a box on part of a pixel", false, [](Canvas&, Scene& s) { s.box = Rect{2.5, 1, 39, 8}; }},
      {"the picture above short of the box", false, [](Canvas&, Scene& s) { s.above_at.x = 3; }},
      {"the picture below short of the box", false, [](Canvas&, Scene& s) { s.below_at.y = 2; }},
      {"a box outside the surface", false,
       [](Canvas&, Scene& s) {
         s.box = Rect{2, 1, 41, 8};
         s.below_at.x = 2;
       }},
      {"a layer open", false, [](Canvas& c, Scene&) { c.save_layer({0.5, nullptr}); }},
  };
  for (const Case& k : cases) {
    for (const double alpha : {0.37, 0.0, 1.0}) {
      SCOPED_TRACE(std::string(k.name) + ", alpha " + std::to_string(alpha));
      Scene scene;
      std::unique_ptr<Surface> twice = scene.started();
      std::unique_ptr<Surface> once = scene.started();
      const std::vector<std::uint32_t> before = words(once->snapshot());
      k.setup(twice->canvas(), scene);
      Scene unused;  // the case's change of the scene made once, above
      k.setup(once->canvas(), unused);
      const std::uint64_t passes = over_copies_drawn();
      const bool drawn = k.drawn && alpha > 0 && alpha < 1;
      const std::vector<Rect>* within = k.within.empty() ? nullptr : &k.within;
      EXPECT_EQ(draw_over_copy(once->canvas(), scene.box, scene.below_at, scene.above_at, alpha, within), drawn);
      EXPECT_EQ(over_copies_drawn(), passes + (drawn ? 1 : 0));
      if (!drawn) {
        EXPECT_EQ(words(once->snapshot()), before) << "nothing drawn";
        continue;
      }
      scene.draw_twice(twice->canvas(), alpha, within);
      // Taken before it, the snapshot is not shown again.
      EXPECT_EQ(first_difference(once->snapshot(), twice->snapshot()), "");
    }
  }
}

}  // namespace
}  // namespace dori_canvas::gfx
