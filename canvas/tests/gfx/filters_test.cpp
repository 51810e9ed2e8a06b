// Image filters: blur, colour adjustment, shadows.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "dori/canvas/gfx/surface.hpp"
#include "dori/canvas/scratch.hpp"
#include "golden_support.hpp"

namespace dori_canvas::gfx {
namespace {

using testing::expect_golden;
using testing::pixel_at;

Paint solid(Rgba c) {
  Paint p;
  p.color = c;
  return p;
}

TEST(Filters, BlurAndShadowsGolden) {
  auto s = Surface::make(64, 64);
  Canvas& c = s->canvas();
  c.clear({1, 1, 1, 1});
  c.save_layer({1, ImageFilter::blur(2, 2), BlendMode::SrcOver});
  c.draw_rect({6, 6, 26, 26}, solid({0.8f, 0.1f, 0.1f, 1}));
  c.restore();
  c.save_layer({1, ImageFilter::drop_shadow({0, 0, 0, 0.6f}, 2, 0, 3, 3), BlendMode::SrcOver});
  c.draw_rect({36, 6, 56, 26}, solid({0.3f, 0.6f, 0.9f, 1}));
  c.restore();
  c.save_layer({1, ImageFilter::inner_shadow({0, 0, 0, 1}, 1, 0, 4, 4), BlendMode::SrcOver});
  c.draw_rect({6, 36, 30, 58}, solid({0.9f, 0.9f, 0.2f, 1}));
  c.restore();
  c.scale(2, 2);  // the blur follows the transform: sigma 1 becomes 2 pixels
  c.save_layer({1, ImageFilter::blur(1, 1), BlendMode::SrcOver});
  c.draw_rect({19, 19, 28, 28}, solid({0.2f, 0.7f, 0.3f, 1}));
  c.restore();
  expect_golden(s->snapshot(), "filters");
}

TEST(Filters, BlurKeepsCoverageAndGrowsBySigma) {
  for (double sigma : {0.8, 3.0, 8.0}) {
    Image src = Image::create(9, 9);
    for (int y = 0; y < 9; ++y) {
      for (int x = 0; x < 9; ++x) src.pixels()[y * src.stride() / 4 + x] = 0xffffffff;
    }
    src.mark_dirty();
    int gx = 0;
    int gy = 0;
    const Image out = filters::gaussian_blur(src, sigma, sigma, gx, gy);
    EXPECT_EQ(gx, static_cast<int>(std::ceil(3 * sigma)));
    double total = 0;
    for (int y = 0; y < out.height(); ++y) {
      for (int x = 0; x < out.width(); ++x) total += pixel_at(out, x, y) >> 24;
    }
    EXPECT_NEAR(total, 81 * 255, 81 * 255 * 0.02) << sigma;
    const int c = out.width() / 2;
    EXPECT_EQ(pixel_at(out, c - 2, c) >> 24, pixel_at(out, c + 2, c) >> 24) << sigma;
  }
}

// A float reference of the blur: the exact kernel below sigma 2, three
// box passes from sigma 2, zeros outside the line.
std::vector<double> reference_line(std::vector<double> line, double sigma) {
  const int n = static_cast<int>(line.size());
  auto at = [&](const std::vector<double>& v, int i) { return i < 0 || i >= n ? 0.0 : v[static_cast<std::size_t>(i)]; };
  std::vector<double> out(line.size());
  if (sigma < 2.0) {
    const int r = static_cast<int>(std::ceil(3 * sigma));
    double sum = 0;
    for (int i = -r; i <= r; ++i) sum += std::exp(-0.5 * i * i / (sigma * sigma));
    for (int x = 0; x < n; ++x) {
      double acc = 0;
      for (int i = -r; i <= r; ++i) acc += std::exp(-0.5 * i * i / (sigma * sigma)) / sum * at(line, x + i);
      out[static_cast<std::size_t>(x)] = acc;
    }
    return out;
  }
  const double ideal = std::sqrt(4 * sigma * sigma + 1);
  int wl = static_cast<int>(std::floor(ideal));
  if (wl % 2 == 0) --wl;
  const double m = std::round((12 * sigma * sigma - 3.0 * wl * wl - 12.0 * wl - 9) / (-4.0 * wl - 4));
  for (int pass = 0; pass < 3; ++pass) {
    const int r = ((pass < m ? wl : wl + 2) - 1) / 2;
    for (int x = 0; x < n; ++x) {
      double acc = 0;
      for (int i = -r; i <= r; ++i) acc += at(line, x + i);
      out[static_cast<std::size_t>(x)] = acc / (2 * r + 1);
    }
    line = out;
  }
  return out;
}

TEST(Filters, IntegerBlurMatchesAFloatReference) {
  Image src = Image::create(23, 17);
  for (int y = 0; y < 17; ++y) {
    for (int x = 0; x < 23; ++x) {
      const std::uint32_t a = (x * 37 + y * 91) % 256;
      const std::uint32_t c = a * ((x + 3 * y) % 7) / 6;
      src.pixels()[y * src.stride() / 4 + x] = (a << 24) | (c << 16) | ((a / 2) << 8) | (a - c);
    }
  }
  src.mark_dirty();
  for (double sigma : {0.7, 1.6, 2.0, 3.3, 7.5}) {
    for (bool alpha_only : {false, true}) {
      int gx = 0;
      int gy = 0;
      const Image out = filters::gaussian_blur(src, sigma, sigma * 0.75, gx, gy, alpha_only);
      const int w = 23 + 2 * gx;
      const int h = 17 + 2 * gy;
      ASSERT_EQ(out.width(), w);
      ASSERT_EQ(out.height(), h);
      for (int shift = 0; shift < 32; shift += 8) {
        std::vector<std::vector<double>> plane(static_cast<std::size_t>(h), std::vector<double>(static_cast<std::size_t>(w)));
        for (int y = 0; y < 17; ++y) {
          for (int x = 0; x < 23; ++x) {
            plane[static_cast<std::size_t>(y + gy)][static_cast<std::size_t>(x + gx)] =
                (src.pixels()[y * src.stride() / 4 + x] >> shift) & 0xff;
          }
        }
        for (auto& line : plane) line = reference_line(line, sigma);
        for (int x = 0; x < w; ++x) {
          std::vector<double> column;
          for (int y = 0; y < h; ++y) column.push_back(plane[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)]);
          column = reference_line(column, sigma * 0.75);
          for (int y = 0; y < h; ++y) {
            const double want = alpha_only && shift < 24 ? 0.0 : column[static_cast<std::size_t>(y)];
            const auto got = (out.pixels()[y * out.stride() / 4 + x] >> shift) & 0xff;
            ASSERT_NEAR(got, want, 1.0) << sigma << " " << alpha_only << " " << shift << " at " << x << "," << y;
          }
        }
      }
    }
  }
}

// Every pixel of two images, the first difference reported.
void expect_same_pixels(const Image& a, const Image& b, const std::string& what) {
  ASSERT_EQ(a.width(), b.width()) << what;
  ASSERT_EQ(a.height(), b.height()) << what;
  for (int y = 0; y < a.height(); ++y) {
    for (int x = 0; x < a.width(); ++x) {
      ASSERT_EQ(pixel_at(a, x, y), pixel_at(b, x, y)) << what << " at " << x << "," << y;
    }
  }
}


// The blur reuses a row alike the one above (a shadow's silhouette between
// its corners) instead of summing it again. The same picture with a column
// of its own colour on each row, too far off to reach the rest, has no two
// rows alike: the rest of its blur shows what the picture's blur shows.
TEST(Filters, AlikeRowsBlurAsRowsWorkedOutOneByOne) {
  // Rows in runs (a rounded box's silhouette, bands, zeros) of 40 x 30.
  const auto silhouette = [](int x, int y) -> std::uint32_t {
    if (y < 3 || y >= 27) return 0;
    if (y < 6 && (x < 6 - y || x > 33 + y)) return 0;
    if (y >= 12 && y < 20) return 0x80402010;
    return x >= 2 && x < 38 ? 0xffc08040 : 0x40201008;
  };
  constexpr int kRowWidth = 40, kRowCount = 30, kApart = 160;
  Image plain = Image::create(kRowWidth, kRowCount);
  Image marked = Image::create(kRowWidth + kApart, kRowCount);
  for (int y = 0; y < kRowCount; ++y) {
    for (int x = 0; x < kRowWidth + kApart; ++x) {
      const std::uint32_t p = x < kRowWidth ? silhouette(x, y) : x == kRowWidth + kApart - 1 ? 0xff000000u | (y * 8u) : 0;
      if (x < kRowWidth) plain.pixels()[y * plain.stride() / 4 + x] = p;
      marked.pixels()[y * marked.stride() / 4 + x] = p;
    }
  }
  plain.mark_dirty();
  marked.mark_dirty();
  for (const double sigma : {2.0, 3.3, 12.0}) {
    for (const bool alpha_only : {false, true}) {
      int gx = 0, gy = 0;
      const Image got = filters::gaussian_blur(plain, sigma, sigma * 1.5, gx, gy, alpha_only);
      const Image each = filters::gaussian_blur(marked, sigma, sigma * 1.5, gx, gy, alpha_only);
      ASSERT_LT(2 * (gx + 3 * static_cast<int>(std::ceil(sigma))), kApart);
      for (int y = 0; y < got.height(); ++y) {
        for (int x = 0; x < got.width(); ++x) {
          ASSERT_EQ(pixel_at(got, x, y), pixel_at(each, x, y)) << sigma << (alpha_only ? " alpha" : " colour") << " at "
                                                               << x << "," << y;
        }
      }
    }
  }
}
// The blur and the layer filters reuse their working memory from call to
// call: what an earlier, larger and brighter call left in it never shows.
TEST(Filters, AnEarlierLargerCallLeavesNothingInTheNextOnesPixels) {
  Image small = Image::create(11, 7);
  for (int y = 0; y < 7; ++y) {
    for (int x = 0; x < 11; ++x) small.pixels()[y * small.stride() / 4 + x] = x == y ? 0xff336699 : 0;
  }
  small.mark_dirty();
  Image large = Image::create(90, 60);
  for (int y = 0; y < 60; ++y) {
    for (int x = 0; x < 90; ++x) large.pixels()[y * large.stride() / 4 + x] = 0xffffffff;
  }
  large.mark_dirty();
  for (double sigma : {0.7, 3.3}) {
    for (bool alpha_only : {false, true}) {
      const std::string what = std::to_string(sigma) + (alpha_only ? " alpha" : " colour");
      int gx = 0;
      int gy = 0;
      const Image fresh = filters::gaussian_blur(small, sigma, sigma, gx, gy, alpha_only);
      filters::gaussian_blur(large, sigma * 2, sigma * 2, gx, gy, alpha_only);
      expect_same_pixels(filters::gaussian_blur(small, sigma, sigma, gx, gy, alpha_only), fresh, what);
    }
  }
  // A drop shadow's layer (blur, tint, merge) after a wide one elsewhere.
  auto letter = [](Canvas& c) {
    c.clear({0, 0, 0, 0});
    c.save_layer({1, ImageFilter::drop_shadow({0.9f, 0.2f, 0.1f, 0.9f}, 2.5, 0, 1, 1), BlendMode::SrcOver},
                 Rect{0, 0, 24, 24});
    c.draw_rect({6, 6, 14, 16}, solid({0.2f, 0.4f, 0.9f, 1}));
    c.restore();
  };
  auto first = Surface::make(24, 24);
  letter(first->canvas());
  auto wide = Surface::make(200, 120);
  wide->canvas().clear({1, 1, 1, 1});
  wide->canvas().save_layer({1, ImageFilter::drop_shadow({0, 0, 0, 1}, 6, 0, 3, 3), BlendMode::SrcOver});
  wide->canvas().draw_rect({10, 10, 190, 110}, solid({1, 1, 1, 1}));
  wide->canvas().restore();
  auto again = Surface::make(24, 24);
  letter(again->canvas());
  expect_same_pixels(again->snapshot(), first->snapshot(), "drop shadow layer");
}

// What the blur keeps for its next call goes once the window stands still:
// the next blur takes it again and draws the same pixels.
TEST(Filters, KeptWorkingMemoryLetGoIsTakenAgainForTheSamePixels) {
  auto shadowed = [] {
    auto s = Surface::make(200, 120);
    s->canvas().clear({1, 1, 1, 1});
    s->canvas().save_layer({1, ImageFilter::drop_shadow({0, 0, 0, 1}, 6, 0, 3, 3), BlendMode::SrcOver});
    s->canvas().draw_rect({10, 10, 190, 110}, solid({0.2f, 0.5f, 0.8f, 1}));
    s->canvas().restore();
    return s->snapshot();
  };
  let_go_of_scratch();
  EXPECT_EQ(kept_scratch_bytes(), 0u);
  const Image first = shadowed();
  const std::size_t kept = kept_scratch_bytes();
  EXPECT_GT(kept, 0u) << "the blur keeps its row buffers for the next call";
  let_go_of_scratch();
  EXPECT_EQ(kept_scratch_bytes(), 0u);
  expect_same_pixels(shadowed(), first, "after letting go");
  EXPECT_EQ(kept_scratch_bytes(), kept);
}

// An alpha blur (a shadow's) works inside the picture it makes: the thread
// keeps nothing of a plane's size for it (it kept two planes of 16-bit
// samples), and each alpha is the one the four-channel blur, which works in
// kept planes, gives: with the result of its last pass in either half of the
// picture (a blur down the columns, or along the rows only).
TEST(Filters, AnAlphaBlurWorksInsideThePictureItMakes) {
  Image src = Image::create(120, 90);
  for (int y = 0; y < 90; ++y) {
    for (int x = 0; x < 120; ++x) {
      const bool inside = x >= 20 && x < 100 && y >= 15 && y < 75;
      const std::uint32_t a = inside ? ((x * 7 + y * 3) % 2 == 0 ? 255u : 96u) : 0u;
      src.pixels()[y * src.stride() / 4 + x] = (a << 24) | (a / 2 << 16) | (a / 3 << 8) | (a / 4);
    }
  }
  src.mark_dirty();
  const std::pair<double, double> sigmas[] = {{6, 6}, {1.2, 1.2}, {5, 0}, {0, 5}, {1.5, 4}};
  for (const auto& [sx, sy] : sigmas) {
    const std::string what = std::to_string(sx) + " x " + std::to_string(sy);
    let_go_of_scratch();
    int gx = 0;
    int gy = 0;
    const Image alpha = filters::gaussian_blur(src, sx, sy, gx, gy, true);
    EXPECT_LT(kept_scratch_bytes(), std::size_t{120} * 90) << what << ": no plane kept";
    const Image colour = filters::gaussian_blur(src, sx, sy, gx, gy, false);
    ASSERT_EQ(alpha.width(), colour.width()) << what;
    ASSERT_EQ(alpha.height(), colour.height()) << what;
    int differing = 0;
    for (int y = 0; y < alpha.height(); ++y) {
      for (int x = 0; x < alpha.width(); ++x) {
        const std::uint32_t a = pixel_at(alpha, x, y);
        const std::uint32_t c = pixel_at(colour, x, y);
        if (a != (c & 0xff000000u)) ++differing;
      }
    }
    EXPECT_EQ(differing, 0) << what;
  }
}

// One shadow graph recoloured between layers draws what a new drop shadow
// of each colour draws.
TEST(Filters, ARecolouredShadowGraphDrawsAsANewDropShadow) {
  const Rgba colours[] = {{0.9f, 0.2f, 0.1f, 0.9f}, {0.1f, 0.8f, 0.3f, 0.5f}, {0.2f, 0.3f, 1.0f, 1.0f}};
  auto letters = [&](Canvas& c, ShadowGraph* shared) {
    c.clear({0, 0, 0, 0});
    for (int i = 0; i < 3; ++i) {
      const Rgba colour = colours[i];
      if (shared != nullptr) shared->set_color(colour);
      const FilterPtr filter = shared != nullptr ? shared->filter() : ImageFilter::drop_shadow(colour, 2.5, 0, 1, 1);
      c.save_layer({1, filter, BlendMode::SrcOver}, Rect{i * 20.0, 0, i * 20.0 + 20, 24});
      c.draw_rect({i * 20.0 + 6, 6, i * 20.0 + 12, 16}, solid({0.9f, 0.9f, 0.9f, 1}));
      c.restore();
    }
  };
  auto fresh = Surface::make(60, 24);
  letters(fresh->canvas(), nullptr);
  ShadowGraph graph({0, 0, 0, 1}, 2.5, 0, 1, 1);
  auto shared = Surface::make(60, 24);
  letters(shared->canvas(), &graph);
  expect_same_pixels(shared->snapshot(), fresh->snapshot(), "recoloured graph");
}

// A spread shadow's tint reads only alpha: the graph blurs alpha alone and
// turns the spread into a table, and shows what the blur, the spread's
// colour matrix and the tint each applied in turn show, to the bit.
TEST(Filters, ASpreadShadowTintShowsWhatEachStepInTurnShows) {
  auto shape = Surface::make(48, 40);
  Canvas& c = shape->canvas();
  c.clear({0, 0, 0, 0});
  Path round;
  round.add_rrect(RRect::make(Rect{5.3, 4.6, 41.2, 33.7}, 9.5, 9.5));
  c.draw_path(round, solid({0.2f, 0.5f, 0.9f, 0.8f}));
  c.draw_rect({12.5, 10.25, 20.75, 30.5}, solid({0.9f, 0.3f, 0.1f, 1}));
  const Placed source{shape->snapshot(), 3, -2};
  const Rgba colour{0.1f, 0.05f, 0.2f, 0.55f};
  for (const double sigma : {0.9, 3.5, 13.3}) {
    for (const double spread : {0.15, 0.6}) {
      std::array<float, 20> m{};
      m[0] = m[6] = m[12] = 1;
      m[18] = static_cast<float>(1 / (1 - spread));
      for (const double scale : {1.0, 2.0}) {
        const Matrix ctm = Matrix::scale(scale, scale);
        const std::string what = std::to_string(sigma) + " spread " + std::to_string(spread) + " at " +
                                 std::to_string(scale);
        const Placed graph =
            ImageFilter::tint(colour, ImageFilter::color_matrix(m, ImageFilter::blur(sigma, sigma)))->apply(source, ctm);
        const Placed blurred = ImageFilter::blur(sigma, sigma)->apply(source, ctm);
        const Placed spread_out = ImageFilter::color_matrix(m)->apply(blurred, ctm);
        const Placed steps = ImageFilter::tint(colour)->apply(spread_out, ctm);
        EXPECT_EQ(graph.x, steps.x) << what;
        EXPECT_EQ(graph.y, steps.y) << what;
        expect_same_pixels(graph.image, steps.image, what);
      }
    }
  }
}

TEST(Filters, ColorAdjustEdges) {
  struct Case {
    float hue, saturation, brightness, contrast;
    std::uint32_t in;
    std::uint32_t out;
  };
  // Uniform values as the program gets them (0 parameters give 0, 1, 1, 1).
  const Case cases[] = {
      {0, 1, 1, 1, 0xff336699, 0xff336699},  // unchanged
      {0, 1, 1, 0, 0xff336699, 0xff808080},  // contrast -1: mid grey
      {0, 1, 0, 1, 0xff336699, 0xff000000},  // brightness -1: black
      {0, 1, 2, 1, 0xff336699, 0xffffffff},  // brightness 1: white
      {0, 0, 1, 1, 0xffff0000, 0xffffffff},  // saturation -1: grey of brightness 1
      {0, 2, 1, 1, 0xff808080, 0xff800000},  // saturation 1: grey turns red
      {0.5f, 1, 1, 1, 0xffff0000, 0xff00ffff},  // half a turn
      {0, 1, 1, 1, 0x80800000, 0x80800000},  // premultiplied in and out
  };
  for (const Case& k : cases) {
    const std::uint32_t got = filters::adjust_pixel(k.in, k.hue, k.saturation, k.brightness, k.contrast);
    for (int shift = 0; shift < 32; shift += 8) {
      EXPECT_NEAR(int((got >> shift) & 0xff), int((k.out >> shift) & 0xff), 1) << std::hex << k.in << " -> " << got;
    }
  }
}

TEST(Filters, InnerShadowOnlyInsideAndOnlyWithOffset) {
  auto run = [](double dx) {
    auto s = Surface::make(32, 32);
    Canvas& c = s->canvas();
    c.save_layer({1, ImageFilter::inner_shadow({1, 0, 0, 1}, 0, 0, dx, dx), BlendMode::SrcOver});
    c.draw_rect({8, 8, 24, 24}, solid({0, 0, 1, 1}));
    c.restore();
    return s->snapshot();
  };
  const Image still = run(0);
  EXPECT_EQ(pixel_at(still, 9, 9), 0xff0000ffu);
  const Image moved = run(4);
  EXPECT_EQ(pixel_at(moved, 9, 9), 0xffff0000u);     // top-left inside edge
  EXPECT_EQ(pixel_at(moved, 20, 20), 0xff0000ffu);   // middle untouched
  EXPECT_EQ(pixel_at(moved, 4, 4) >> 24, 0u);        // nothing outside
}

TEST(Filters, DropShadowWithoutBlurIsAnOffsetTintedCopyUnderneath) {
  auto s = Surface::make(32, 32);
  Canvas& c = s->canvas();
  c.save_layer({1, ImageFilter::drop_shadow({0, 1, 0, 1}, 0, 0, 4, 4), BlendMode::SrcOver});
  c.draw_rect({4, 4, 16, 16}, solid({0, 0, 1, 1}));
  c.restore();
  const Image img = s->snapshot();
  EXPECT_EQ(pixel_at(img, 10, 10), 0xff0000ffu);
  EXPECT_EQ(pixel_at(img, 18, 18), 0xff00ff00u);
  EXPECT_EQ(pixel_at(img, 2, 2), 0u);
}

}  // namespace
}  // namespace dori_canvas::gfx
