#include "dori/ui/scene3d/raster.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <span>
#include <stdexcept>
#include <string>

#include "dori/ui/scene3d/cpu.hpp"
#include "dori/ui/scene3d/texture.hpp"
#include "scene3d/raster_fixture.hpp"

namespace dori_ui::scene3d::raster {
namespace {

constexpr std::uint64_t kFrameSize = 16;

// A 16 x 16 frame lit by a white ambient alone: materials show their
// diffuse colour. Near 1, far 100.
PreparedFrame unlit_frame(std::uint64_t samples = 1, std::uint32_t fill = 0) {
  PreparedFrame frame;
  frame.pixel_width = kFrameSize;
  frame.pixel_height = kFrameSize;
  frame.samples = samples;
  frame.near = 1;
  frame.depth_scale = 100.0 / 99.0;
  frame.ambient = {1, 1, 1};
  frame.fill = fill;
  return frame;
}

std::uint32_t add_material(PreparedFrame& frame, PhongMaterial material) {
  frame.materials.push_back(std::make_shared<const PhongMaterial>(std::move(material)));
  return static_cast<std::uint32_t>(frame.materials.size() - 1);
}

PhongMaterial colour(double r, double g, double b, double opacity = 1) {
  PhongMaterial m;
  m.diffuse = {r, g, b, 1};
  m.opacity = opacity;
  return m;
}

struct P {
  double x, y;
};

void add_triangle(PreparedFrame& frame, std::uint32_t material, P a, P b, P c, double z = 10) {
  FrameTriangle t;
  const P corners[] = {a, b, c};
  for (std::size_t k = 0; k < 3; ++k) {
    t.vertices[k].x = corners[k].x;
    t.vertices[k].y = corners[k].y;
    t.vertices[k].inv_z = 1 / z;
    t.vertices[k].eye = {0, 0, 1};
  }
  t.material = material;
  t.min_y = static_cast<float>(std::min({a.y, b.y, c.y}));
  t.max_y = static_cast<float>(std::max({a.y, b.y, c.y}));
  frame.triangles.push_back(t);
}


TEST(Rasteriser, ASharedEdgeIsCoveredOnce) {
  for (std::uint64_t samples : {1u, 4u}) {
    PreparedFrame frame = unlit_frame(samples);
    // Half-opaque: a sample drawn twice would come out darker than 128.
    const std::uint32_t red = add_material(frame, colour(1, 0, 0, 0.5));
    add_triangle(frame, red, {0, 0}, {16, 0}, {16, 16});
    add_triangle(frame, red, {0, 0}, {16, 16}, {0, 16});
    const std::vector<std::uint32_t> pixels = draw(std::move(frame));
    for (std::size_t i = 0; i < pixels.size(); ++i) {
      ASSERT_EQ(pixels[i], 0x80800000u) << samples << " samples, pixel " << i;
    }
  }
}

TEST(Rasteriser, ZeroAreaDrawsNothingAndBothWindingsMatch) {
  PreparedFrame flat = unlit_frame();
  add_triangle(flat, add_material(flat, colour(1, 0, 0)), {0, 0}, {8, 8}, {16, 16});
  EXPECT_EQ(draw(std::move(flat)), std::vector<std::uint32_t>(kFrameSize * kFrameSize, 0));

  PreparedFrame one = unlit_frame(4);
  PreparedFrame other = unlit_frame(4);
  add_triangle(one, add_material(one, colour(0, 1, 0)), {1.3, 2.7}, {14.2, 5.1}, {6.6, 15.3});
  add_triangle(other, add_material(other, colour(0, 1, 0)), {1.3, 2.7}, {6.6, 15.3}, {14.2, 5.1});
  const std::vector<std::uint32_t> a = draw(std::move(one));
  EXPECT_EQ(a, draw(std::move(other)));
  EXPECT_NE(a, std::vector<std::uint32_t>(kFrameSize * kFrameSize, 0));
}

TEST(Rasteriser, DepthDecidesAndEqualDepthLetsTheLaterWin) {
  PreparedFrame frame = unlit_frame();
  const std::uint32_t red = add_material(frame, colour(1, 0, 0));
  const std::uint32_t green = add_material(frame, colour(0, 1, 0));
  const std::uint32_t blue = add_material(frame, colour(0, 0, 1));
  add_triangle(frame, red, {0, 0}, {16, 0}, {0, 16});
  add_triangle(frame, green, {0, 0}, {16, 0}, {0, 16});        // equal depth: drawn over red
  add_triangle(frame, blue, {0, 0}, {16, 0}, {0, 16}, 20);     // farther: hidden
  add_triangle(frame, blue, {16, 16}, {16, 0}, {0, 16}, 200);  // beyond far: dropped
  const std::vector<std::uint32_t> pixels = draw(std::move(frame));
  EXPECT_EQ(pixels[0], 0xFF00FF00u);
  EXPECT_EQ(pixels[kFrameSize * kFrameSize - 1], 0u);
}

TEST(Rasteriser, HalfCoveredPixelOfFourSamplesResolvesToHalfRed) {
  PreparedFrame frame = unlit_frame(4);
  // The right edge at x = 0.5 covers the samples at 96/256 and 32/256.
  add_triangle(frame, add_material(frame, colour(1, 0, 0)), {-20, -20}, {0.5, -20}, {0.5, 40});
  const std::vector<std::uint32_t> pixels = draw(std::move(frame));
  EXPECT_EQ(pixels[0], 0x80800000u);
  EXPECT_EQ(pixels[1], 0u);
}

TEST(Rasteriser, TransparentTexelsWriteNeitherColourNorDepth) {
  PreparedFrame frame = unlit_frame();
  const std::uint32_t clear[] = {0x00FFFFFF};
  PhongMaterial glass = colour(1, 1, 1);
  glass.diffuse_map = texture::from_image(1, 1, clear);
  add_triangle(frame, add_material(frame, colour(0, 1, 0)), {0, 0}, {16, 0}, {0, 16}, 30);
  add_triangle(frame, add_material(frame, glass), {0, 0}, {16, 0}, {0, 16}, 10);
  // Behind the clear triangle, in front of the green one: seen only when
  // the clear one left the depth alone.
  add_triangle(frame, add_material(frame, colour(0, 0, 1)), {0, 0}, {16, 0}, {0, 16}, 20);
  EXPECT_EQ(draw(std::move(frame))[0], 0xFF0000FFu);
}

TEST(Rasteriser, HalfOpacityBlendsAndStillWritesDepth) {
  PreparedFrame frame = unlit_frame(1, 0xFFFF0000);  // opaque blue fill
  add_triangle(frame, add_material(frame, colour(1, 0, 0, 0.5)), {0, 0}, {16, 0}, {0, 16}, 10);
  add_triangle(frame, add_material(frame, colour(0, 1, 0)), {0, 0}, {16, 0}, {0, 16}, 20);
  const std::vector<std::uint32_t> pixels = draw(std::move(frame));
  EXPECT_EQ(pixels[0], 0xFF800080u);
  EXPECT_EQ(pixels[kFrameSize * kFrameSize - 1], 0xFF0000FFu) << "the fill";
}

TEST(Rasteriser, SelfIlluminationAloneShowsTheMapsColour) {
  PreparedFrame frame = unlit_frame();
  frame.ambient = {0, 0, 0};
  const std::uint32_t glow[] = {0xFF336699};
  PhongMaterial dark = colour(0, 0, 0);
  dark.self_illumination_map = texture::from_image(1, 1, glow);
  add_triangle(frame, add_material(frame, dark), {0, 0}, {16, 0}, {0, 16});
  EXPECT_EQ(draw(std::move(frame))[0], 0xFF336699u);
}

TEST(Rasteriser, LightsShadeByTheNormalComponent) {
  PreparedFrame frame = unlit_frame();
  frame.ambient = {0, 0, 0};
  frame.lights.push_back({{0, 0, 0}, {1, 1, 1}, 1, 0, 0, 100});
  const std::uint32_t white = add_material(frame, colour(1, 1, 1));
  add_triangle(frame, white, {0, 0}, {16, 0}, {0, 16});
  // Straight on at half the light's reach, and at 60 degrees off the normal.
  for (FrameVertex& v : frame.triangles[0].vertices) v.lights[0] = {0, 0, 5};
  add_triangle(frame, white, {16, 16}, {16, 0}, {0, 16});
  for (FrameVertex& v : frame.triangles[1].vertices) v.lights[0] = {std::sqrt(3.0), 0, 1};
  const std::vector<std::uint32_t> pixels = draw(std::move(frame));
  EXPECT_EQ(pixels[0], 0xFFFFFFFFu);
  EXPECT_EQ(pixels[kFrameSize * kFrameSize - 1], 0xFF808080u);
}

// A texture of random colours (8 x 8 unless given), one in `clear_one_in`
// of its texels clear and one in `half_one_in` of the others half clear;
// each pixel a square of `enlarged` texels when that is above 1.
std::shared_ptr<const texture::Texture> random_texture(std::mt19937& random, std::uint32_t clear_one_in = 3,
                                                       std::uint32_t half_one_in = 4, std::uint64_t width = 8,
                                                       std::uint64_t height = 8, std::uint64_t enlarged = 1) {
  std::vector<std::uint32_t> argb(width * height);
  for (std::uint32_t& p : argb) {
    const std::uint32_t alpha = random() % clear_one_in == 0 ? 0 : random() % half_one_in == 0 ? 0x80 : 0xFF;
    p = alpha << 24 | (random() & 0xFFFFFF);
  }
  if (enlarged > 1) return texture::from_image_enlarged(width, height, argb, enlarged);
  return texture::from_image(width, height, argb);
}

// Triangles at random over and past a 48 x 40 frame, their corners each at
// their own depth with random texture coordinates (repeating past 0 ... 1,
// magnified and minified) and eye and light vectors, drawn with the
// materials and lights of a case, with one and four samples: every pixel
// as the reference draws it, by the bands' code for every processor and
// by the one for AVX2. A sample on an edge and a centre outside the
// triangle come up too; so do, for the shading four pixels side by side,
// rows of every length, lights out of reach for some pixels of a triangle,
// and light vectors whose length is not finite; so do corners from a few
// pixels to millions of pixels away and texture coordinates billions of
// texels out, past where whole numbers step exactly in lanes. Opaque
// materials over each other with a few clear and half-clear texels make
// the front-first drawing draw some pixels again, many of them make it
// draw whole bands again. Textures of odd sizes (levels whose sides halve
// unevenly) with coordinates stretched over many texels put neighbouring
// pixels of the texture fetches side by side on different levels, some
// blending two and some near where the blend starts. Pictures enlarged by
// whole texels keep a texel of each pixel on their larger levels, whose
// fetches take neighbouring texels in one kept texel; a texture too wide
// for those fetches takes the scalar way. Lights behind the faces of whole
// triangles leave rows of pixels where no lane is lit by them. Highlights
// and glow maps under lights that do not fade are shaded side by side too:
// translucent, out of some lights' reach, with odd light vectors, and a
// glow map that sets the level of detail where no diffuse map does.
TEST(Rasteriser, ThisRasteriserDrawsWhatTheReferenceDraws) {
  struct Case {
    const char* what;
    bool textured, specular, glow, translucent;
    int lights;           // how many
    bool attenuated;      // the lights fade with distance
    double range = 1e300;  // of lights that do not fade
    bool odd_vectors = false;  // some light vectors infinite or not a number
    bool far = false;          // some corners and texture coordinates far away
    std::uint32_t clear_one_in = 3, half_one_in = 4;  // the textures' clear and half-clear texels
    std::uint64_t texture_width = 8, texture_height = 8;
    double stretch = 1;  // of some triangles' texture coordinates
    bool behind = false;  // the lights behind every other triangle's face
    // Each triangle's corners at one texture coordinate, as a block of a
    // skin's outer layer is: at random, on a texel's centre (where the
    // weights of a fetch's texels are about to change) or between two
    // texels (the middle of a palette's cell).
    bool one_coordinate = false;
    std::uint64_t enlarged = 1;  // each texel of the textures a square this wide
  };
  const Case cases[] = {
      {"plain colours, no light", false, false, false, false, 0, false},
      {"textured, two lights that do not fade", true, false, false, false, 2, false},
      {"textured and translucent, three lights", true, false, false, true, 3, false},
      {"a highlight and fading lights", true, true, false, false, 2, true},
      {"a glow map, one fading light", false, false, true, false, 1, true},
      {"textured, lights that do not fade but reach 45", true, false, false, false, 3, false, 45},
      {"plain colours, two lights, odd light vectors", false, false, false, true, 2, false, 1e300, true},
      {"textured, two lights, corners and texture coordinates far away", true, false, false, false, 2, false, 1e300,
       false, true},
      {"textured, a few clear and half-clear texels, one light", true, false, false, false, 1, false, 1e300, false,
       false, 150, 150},
      {"textured, opaque texels, a highlight", true, true, false, false, 1, false, 1e300, false, false, 1u << 30,
       1u << 30},
      {"textured, odd sizes, coordinates stretched, two lights", true, false, false, false, 2, false, 1e300, false,
       false, 8, 4, 13, 7, 5},
      {"textured, wide, one light", true, false, false, true, 1, false, 1e300, false, false, 3, 4, 16385, 3},
      {"textured, opaque texels, two lights behind every other face", true, false, false, false, 2, false, 1e300,
       false, false, 1u << 30, 1u << 30, 8, 8, 1, true},
      {"textured and translucent, a highlight, lights that do not fade but reach 45", true, true, false, true, 3,
       false, 45},
      {"plain colours, a highlight, two lights, odd light vectors", false, true, false, false, 2, false, 1e300, true},
      {"textured, a glow map, two lights that do not fade", true, false, true, false, 2, false},
      {"plain colours, translucent, a glow map and a highlight, one light that does not fade", false, true, true, true,
       1, false},
      {"textured, each triangle's corners at one texture coordinate, two lights that do not fade", true, false, false,
       false, 2, false, 1e300, false, false, 3, 4, 8, 8, 1, false, true},
      {"textured, opaque texels, each triangle's corners at one texture coordinate, some far away", true, false, false,
       false, 2, false, 1e300, false, true, 1u << 30, 1u << 30, 8, 8, 1, false, true},
      {"textured, odd sizes, each triangle's corners at one texture coordinate, a highlight", true, true, false, false,
       1, false, 1e300, false, false, 8, 4, 13, 7, 1, false, true},
      {"textured, pictures enlarged eight times, two lights that do not fade", true, false, false, false, 2, false,
       1e300, false, false, 3, 4, 3, 4, 0.125, false, false, 8},
      {"textured, odd sizes enlarged twelve times, coordinates stretched, one light", true, false, false, true, 1,
       false, 1e300, false, false, 3, 4, 5, 3, 9, false, false, 12},
      {"textured, enlarged eight times, each triangle's corners at one texture coordinate, some far away", true,
       false, false, false, 2, false, 1e300, false, true, 3, 4, 8, 8, 1, false, true, 8},
  };
  std::mt19937 random(11);
  const auto uniform = [&](double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(random); };
  const auto vec = [&](double r) { return Vec3{uniform(-r, r), uniform(-r, r), uniform(-r, r)}; };
  for (const Case& c : cases) {
    for (const std::uint64_t samples : {1u, 4u}) {
      SCOPED_TRACE(std::string(c.what) + (samples == 1 ? ", one sample" : ", four samples"));
      PreparedFrame frame = unlit_frame(samples, 0x40102030);
      frame.pixel_width = 48;
      frame.pixel_height = 40;
      frame.ambient = {0.2, 0.25, 0.3};
      for (int l = 0; l < c.lights; ++l) {
        FrameLight light;
        light.colour = {uniform(0.2, 1), uniform(0.2, 1), uniform(0.2, 1)};
        light.constant = uniform(0.8, 1.5);
        light.linear = c.attenuated ? uniform(0, 0.05) : 0;
        light.quadratic = c.attenuated ? uniform(0, 0.01) : 0;
        light.range = c.attenuated ? 60 : c.range;
        frame.lights.push_back(light);
      }
      for (int m = 0; m < 4; ++m) {
        PhongMaterial material = colour(uniform(0, 1), uniform(0, 1), uniform(0, 1), c.translucent ? 0.6 : 1);
        if (c.textured) {
          material.diffuse_map =
              random_texture(random, c.clear_one_in, c.half_one_in, c.texture_width, c.texture_height, c.enlarged);
        }
        if (c.specular) material.specular = Rgba{uniform(0, 1), uniform(0, 1), uniform(0, 1), 1};
        if (c.glow) material.self_illumination_map = random_texture(random);
        add_material(frame, std::move(material));
      }
      for (int i = 0; i < 120; ++i) {
        FrameTriangle t;
        for (FrameVertex& v : t.vertices) {
          v.x = std::round(uniform(-12, 60) * 4) / 4 + (random() % 3 == 0 ? 0.375 : 0);
          v.y = std::round(uniform(-12, 52) * 4) / 4;
          v.inv_z = 1 / uniform(2, 60);
          v.u = uniform(-1.5, 2.5) * (i % 3 == 0 ? 8 : 1) * (i % 2 == 0 ? c.stretch : 1);
          v.v = uniform(-1.5, 2.5) * (i % 2 == 0 ? c.stretch : 1);
          v.eye = vec(40);
          for (Vec3& l : v.lights) l = vec(50);
          if (c.far && random() % 3 == 0) {
            v.x = uniform(-1, 1) * std::pow(10.0, uniform(2, 6.5));
            v.y = uniform(-1, 1) * std::pow(10.0, uniform(2, 6.5));
          }
          if (c.far && random() % 3 == 0) v.u = uniform(-1, 1) * std::pow(10.0, uniform(0, 12));
          if (c.behind && i % 2 == 0) {
            for (Vec3& l : v.lights) l[2] = -std::abs(l[2]);
          }
          if (c.odd_vectors && random() % 4 == 0) {
            v.lights[0][random() % 3] = random() % 2 == 0 ? std::numeric_limits<double>::infinity()
                                                          : std::numeric_limits<double>::quiet_NaN();
          }
        }
        if (c.one_coordinate) {
          FrameVertex& first = t.vertices[0];
          const auto w = static_cast<double>(c.texture_width * c.enlarged);
          const auto h = static_cast<double>(c.texture_height * c.enlarged);
          if (i % 3 == 1) {
            first.u = (std::floor(first.u * w) + 0.5) / w;
            first.v = (std::floor(first.v * h) + 0.5) / h;
          } else if (i % 3 == 2) {
            first.u = std::floor(first.u * w) / w;
            first.v = std::floor(first.v * h) / h;
          }
          for (FrameVertex& v : t.vertices) {
            v.u = first.u;
            v.v = first.v;
          }
        }
        t.material = static_cast<std::uint32_t>(random() % 4);
        t.min_y = static_cast<float>(std::min({t.vertices[0].y, t.vertices[1].y, t.vertices[2].y}));
        t.max_y = static_cast<float>(std::max({t.vertices[0].y, t.vertices[1].y, t.vertices[2].y}));
        frame.triangles.push_back(t);
      }
      expect_as_reference(frame, 48);
      const std::vector<std::uint32_t> drawn = draw(frame);
      EXPECT_GT(std::count_if(drawn.begin(), drawn.end(), [&](std::uint32_t p) { return p != drawn.back(); }), 500);
      // Only where the corners share one coordinate is a texel taken for a
      // whole triangle.
      const std::uint64_t one_texel = pixels_counted(frame).one_texel;
      if (c.one_coordinate) {
        EXPECT_GT(one_texel, 100u);
      } else {
        EXPECT_EQ(one_texel, 0u);
      }
    }
  }
}

// A triangle whose corners share one texture coordinate takes one texel
// for its pixels only where their coordinates cannot run away from it:
// with one corner at the near plane and the others up to a thousand times
// further (every other triangle), the plane's horizon (where the
// perspective-correct weights of the corners sum to nothing) passes just
// beyond its far corners, through pixels whose centres lie outside but
// some of whose samples inside, and through their neighbours that set the
// level of detail. Those triangles take the texture's fetches, the others
// the one texel, and every pixel is what the reference draws.
TEST(Rasteriser, OneTextureCoordinateTowardsTheHorizonDrawsWhatTheReferenceDraws) {
  std::mt19937 random(5);
  const auto uniform = [&](double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(random); };
  for (const std::uint64_t samples : {1u, 4u}) {
    SCOPED_TRACE(samples == 1 ? "one sample" : "four samples");
    PreparedFrame frame = unlit_frame(samples);
    frame.pixel_width = 48;
    frame.pixel_height = 40;
    PhongMaterial material = colour(1, 1, 1);
    material.diffuse_map = random_texture(random, 1u << 30, 1u << 30, 32, 32);
    const std::uint32_t textured = add_material(frame, std::move(material));
    for (int i = 0; i < 200; ++i) {
      FrameTriangle t;
      // Between two texels, as the middle of a palette's cell is.
      const double u = std::floor(uniform(1, 32)) / 32, v = std::floor(uniform(1, 32)) / 32;
      for (std::size_t k = 0; k < 3; ++k) {
        FrameVertex& c = t.vertices[k];
        c.x = uniform(-4, 52);
        c.y = uniform(-4, 44);
        // Every other triangle's far corners no further than twice the near one.
        c.inv_z = k == 0 ? 1 / uniform(1, 1.05) : 1 / uniform(1, i % 2 == 0 ? 2 : 1000);
        c.u = u;
        c.v = v;
      }
      t.material = textured;
      t.min_y = static_cast<float>(std::min({t.vertices[0].y, t.vertices[1].y, t.vertices[2].y}));
      t.max_y = static_cast<float>(std::max({t.vertices[0].y, t.vertices[1].y, t.vertices[2].y}));
      frame.triangles.push_back(t);
    }
    expect_as_reference(frame, 48);
    const Counts counts = pixels_counted(frame);
    EXPECT_GT(counts.one_texel, 500u);
    EXPECT_GT(counts.shaded, counts.one_texel + 50) << "some triangles reach towards the horizon";
  }
}

// Each row visits only the columns its edges leave: thin slivers, both
// windings, edges through sample positions and triangles reaching past the
// frame, with one and four samples, draw what visiting every pixel of the
// bounds draws.
TEST(Rasteriser, RowSpansDrawWhatTheWholeBoundsDraw) {
  std::mt19937 random(7);
  std::uniform_int_distribution<int> quarter(-16, 16 * 4 + 16);  // quarter pixels, some outside
  const auto at = [&] { return quarter(random) / 4.0 + (random() % 3 == 0 ? 0.375 : 0.0); };
  for (const std::uint64_t samples : {1u, 4u}) {
    PreparedFrame frame = unlit_frame(samples);
    const std::uint32_t red = add_material(frame, colour(1, 0, 0, 0.5));
    for (int i = 0; i < 300; ++i) add_triangle(frame, red, {at(), at()}, {at(), at()}, {at(), at()}, 2 + i % 50);
    add_triangle(frame, red, {0.5, 0}, {15.5, 16}, {0.5, 0.125});  // a sliver
    add_triangle(frame, red, {2, 3}, {2, 3}, {9, 12});              // no area
    SCOPED_TRACE(samples == 1 ? "one sample" : "four samples");
    expect_as_reference(frame, kFrameSize);
    const std::vector<std::uint32_t> spans = draw(frame);
    EXPECT_GT(std::count_if(spans.begin(), spans.end(), [](std::uint32_t p) { return p != 0; }), 200);
  }
}

// What this rasteriser draws of the frame in bands of so many rows, one
// after the other in one scratch band whose memory holds the junk at the
// start.
std::vector<std::uint32_t> drawn_in_scratch(const PreparedFrame& frame, std::uint64_t band_rows,
                                            std::uint32_t junk_sample, std::uint32_t junk_depth) {
  const std::size_t width = frame.pixel_width;
  std::vector<std::uint32_t> samples(band_rows * width * 4, junk_sample), depth(band_rows * width * 4, junk_depth);
  std::vector<std::uint32_t> output(width * frame.pixel_height);
  RasterShared shared;
  shared.frame = &frame;
  shared.fill_argb = rgba_to_argb(frame.fill);
  for (std::uint64_t first = 0; first < frame.pixel_height; first += band_rows) {
    const std::size_t count = std::min(band_rows, frame.pixel_height - first) * width;
    shared.bands.push_back({{}, {}, first, std::span(output).subspan(first * width, count)});
  }
  rasterize(shared, {samples, depth});
  return output;
}

// Bands drawn one after the other in the same scratch memory (what the
// band before left there, or junk) draw what bands in memory of their own
// draw: every sample a triangle can reach is cleared before it is read.
// Opaque and half-opaque triangles, so that the first depth pass runs and
// pixels are drawn again. A scratch smaller than a band is refused.
TEST(Rasteriser, BandsInOneScratchDrawWhatBandsInTheirOwnMemoryDraw) {
  std::mt19937 random(41);
  const auto uniform = [&](double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(random); };
  for (const std::uint64_t samples : {1u, 4u}) {
    PreparedFrame frame = unlit_frame(samples, 0xFF102030);
    frame.pixel_width = 64;
    frame.pixel_height = 120;
    const std::uint32_t solid = add_material(frame, colour(0.2, 0.8, 0.4));
    const std::uint32_t half = add_material(frame, colour(1, 0.5, 0, 0.5));
    for (int i = 0; i < 40; ++i) {
      add_triangle(frame, i % 2 == 0 ? solid : half, {uniform(-10, 74), uniform(-10, 130)},
                   {uniform(-10, 74), uniform(-10, 130)}, {uniform(-10, 74), uniform(-10, 130)}, uniform(2, 60));
    }
    const std::vector<std::uint32_t> own = pixels_counted(frame, 7).pixels;
    ASSERT_GT(std::count(own.begin(), own.end(), 0xFF302010u), 0) << "some of the fill is seen";
    struct Junk {
      std::uint32_t sample, depth;
    };
    for (const Junk junk : {Junk{0, 0}, Junk{0xFFFFFFFF, 0}, Junk{0x12345678, kFarDepth}}) {
      SCOPED_TRACE(std::to_string(samples) + " samples, junk " + std::to_string(junk.sample) + " at depth " +
                   std::to_string(junk.depth));
      EXPECT_EQ(drawn_in_scratch(frame, 7, junk.sample, junk.depth), own);
    }
    EXPECT_EQ(own, draw_as_reference(frame));
    std::vector<std::uint32_t> small(6 * 64 * 4), output(7 * 64);
    RasterShared shared;
    shared.frame = &frame;
    shared.bands.push_back({{}, {}, 0, output});
    EXPECT_THROW(rasterize(shared, {small, small}), std::logic_error);
  }
}

// The columns each row visits are stepped from the band's first row on:
// drawn in one band of 300 rows and in bands of 7, steep, shallow and
// sliver triangles visit the same pixels (as many tested) and draw what
// the reference draws.
TEST(Rasteriser, RowSpansStepAlikeOverTallAndShortBands) {
  std::mt19937 random(23);
  const auto uniform = [&](double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(random); };
  for (const std::uint64_t samples : {1u, 4u}) {
    SCOPED_TRACE(samples == 1 ? "one sample" : "four samples");
    PreparedFrame frame = unlit_frame(samples);
    frame.pixel_width = 64;
    frame.pixel_height = 300;
    const std::uint32_t half = add_material(frame, colour(1, 0.5, 0, 0.5));
    for (int i = 0; i < 60; ++i) {
      const P top{uniform(-20, 84), uniform(-40, 150)};
      const P bottom{uniform(-20, 84), uniform(150, 340)};
      // Every third a sliver along the long side, the others wide.
      const P side = i % 3 == 0 ? P{(top.x + bottom.x) / 2 + uniform(-0.7, 0.7), (top.y + bottom.y) / 2}
                                : P{uniform(-20, 84), uniform(-40, 340)};
      add_triangle(frame, half, top, bottom, side, uniform(2, 60));
    }
    const Counts tall = pixels_counted(frame);
    const Counts short_bands = pixels_counted(frame, 7);
    EXPECT_EQ(tall.tested, short_bands.tested);
    EXPECT_EQ(tall.shaded, short_bands.shaded);
    EXPECT_EQ(tall.pixels, short_bands.pixels);
    EXPECT_EQ(tall.pixels, draw_as_reference(frame));
    EXPECT_GT(tall.tested, 10000u);
  }
}

// A triangle covering the frame behind one covering it too, drawn before
// or after it: what an opaque triangle hides is neither tested nor shaded
// (its rows are passed over), also where the front is two triangles whose
// edge crosses pixels (each hides the samples it covers), what a
// half-opaque one or one of clear texels leaves seen is (also where the one
// behind is too wide for the samples' side-by-side tests), and every pixel
// is what the reference draws.
TEST(Rasteriser, WhatAnOpaqueTriangleInFrontHidesIsNotShaded) {
  const std::uint32_t clear[] = {0x00FFFFFF};
  // Opaque but for one clear texel: half clear around it, bilinearly.
  std::vector<std::uint32_t> holed(64, 0xFF00FF00);
  holed[53] = 0;
  struct Case {
    const char* what;
    double opacity;
    std::span<const std::uint32_t> texels;  // of an 8 x 8 texture, 1 x 1 for one texel; none: plain
    bool front_first;                      // the front triangle drawn before the one behind
    std::uint64_t tested, shaded;          // pixels, 0: not counted
    bool halves = false;                   // the front two triangles meeting on the frame's diagonal
    // Pixels tested and shaded by both halves with four samples: the 16 on
    // the diagonal hold two samples of each.
    std::uint64_t crossed = 0;
    bool huge_back = false;  // the one behind reaching millions of pixels past the frame
  };
  const Case cases[] = {
      {"opaque, drawn after", 1, {}, false, 256, 256},
      {"opaque, drawn before", 1, {}, true, 256, 256},
      {"opaque in two halves, drawn after", 1, {}, false, 256, 256, true, 16},
      {"half opaque, drawn after", 0.5, {}, false, 512, 512},
      {"clear texels, drawn after", 1, std::span<const std::uint32_t>(clear), false, 0, 0},
      {"a clear texel among opaque ones, drawn after", 1, std::span<const std::uint32_t>(holed), false, 0, 0},
      {"a clear texel among opaque ones, before one millions of pixels wide", 1, std::span<const std::uint32_t>(holed),
       false, 0, 0, false, 0, true},
  };
  for (const Case& c : cases) {
    for (const std::uint64_t samples : {1u, 4u}) {
      SCOPED_TRACE(std::string(c.what) + (samples == 1 ? ", one sample" : ", four samples"));
      PreparedFrame frame = unlit_frame(samples, 0xFF402010);
      PhongMaterial front = colour(1, 0.5, 0.25, c.opacity);
      if (!c.texels.empty()) {
        const std::uint64_t side = c.texels.size() == 1 ? 1 : 8;
        front.diffuse_map = texture::from_image(side, side, c.texels);
      }
      const std::uint32_t back = add_material(frame, colour(0, 0.5, 1));
      const std::uint32_t near = add_material(frame, std::move(front));
      const P a{-20, -20}, b{60, -20}, d{-20, 60};
      const double reach = c.huge_back ? 1e5 : 1;
      const P far_a{a.x * reach, a.y * reach}, far_b{b.x * reach, b.y * reach}, far_d{d.x * reach, d.y * reach};
      if (!c.front_first) add_triangle(frame, back, far_a, far_b, far_d, 40);
      const auto add_front = [&](P p, P q, P r) {
        add_triangle(frame, near, p, q, r, 10);
        for (FrameVertex& v : frame.triangles.back().vertices) {
          v.u = (v.x + 20) / 8;
          v.v = (v.y + 20) / 8;
        }
      };
      if (c.halves) {
        add_front({0, 0}, {16, 0}, {16, 16});
        add_front({0, 0}, {16, 16}, {0, 16});
      } else {
        add_front(a, b, d);
      }
      if (c.front_first) add_triangle(frame, back, far_a, far_b, far_d, 40);
      expect_as_reference(frame, kFrameSize);
      if (c.shaded != 0) {
        const Counts counts = pixels_counted(frame);
        const std::uint64_t both = samples == 4 ? c.crossed : 0;
        EXPECT_EQ(counts.tested, c.tested + both);
        EXPECT_EQ(counts.shaded, c.shaded + both);
      }
    }
  }
}

// Small triangles turned away from the eye, drawn before and after an
// opaque one facing it that covers them: those wholly behind it are passed
// over whole in both passes (none of their pixels tested), those before it
// or reaching before it are drawn, and every pixel is what the reference
// draws. Where the cover leaves a corner of the frame open, the tiles of
// 8 x 8 pixels there hold the fill's far depth: the small triangles behind
// the cover in them are found hidden from the depths of their own pixels.
TEST(Rasteriser, TrianglesWhollyBehindWhatIsDrawnAreNotVisited) {
  struct Case {
    const char* what;
    double near_z, far_z;        // the small triangles' corners' depths
    double reach;                // x + y along the cover's long side
    double width;                // of the small triangles, 4 high, 3 apart
    std::uint64_t passed_over;  // of the 20 in each pass (under 8 pixels: in the drawing alone)
    std::uint64_t shaded;        // pixels, 0: not counted
  };
  const Case cases[] = {
      {"behind", 30, 40, 40, 4, 40, 0},
      {"behind, the frame's corner open", 30, 40, 30, 4, 40, 0},
      {"in front", 4, 6, 40, 4, 0, 0},
      {"reaching through it", 5, 40, 40, 4, 0, 0},
      {"behind, under 8 pixels", 30, 40, 40, 3, 20, 256},
  };
  for (const Case& c : cases) {
    for (const std::uint64_t samples : {1u, 4u}) {
      SCOPED_TRACE(std::string(c.what) + (samples == 1 ? ", one sample" : ", four samples"));
      PreparedFrame frame = unlit_frame(samples, 0xFF402010);
      const std::uint32_t small = add_material(frame, colour(0, 0.5, 1));
      const std::uint32_t cover = add_material(frame, colour(1, 0.5, 0.25));
      const auto add_small = [&](int i) {
        const double x = 1 + (i % 5) * 3, y = 1 + (i / 5 % 2) * 7;
        FrameTriangle t;
        const P corners[] = {{x, y}, {x + c.width, y}, {x, y + 4}};
        for (std::size_t k = 0; k < 3; ++k) {
          t.vertices[k].x = corners[k].x;
          t.vertices[k].y = corners[k].y;
          t.vertices[k].inv_z = 1 / (k == 0 ? c.near_z : c.far_z);
        }
        t.material = small;
        t.min_y = static_cast<float>(y);
        t.max_y = static_cast<float>(y + 4);
        frame.triangles.push_back(t);
      };
      for (int i = 0; i < 10; ++i) add_small(i);
      add_triangle(frame, cover, {-20, -20}, {-20, c.reach + 20}, {c.reach + 20, -20}, 10);
      for (int i = 10; i < 20; ++i) add_small(i);
      expect_as_reference(frame, kFrameSize);
      const Counts counts = pixels_counted(frame);
      EXPECT_EQ(counts.passed_over, c.passed_over);
      if (c.shaded != 0) {
        EXPECT_EQ(counts.shaded, c.shaded);
      }
    }
  }
}

TEST(Rasteriser, ABandNoTriangleReachesIsFilledDirectly) {
  PreparedFrame frame = unlit_frame(1, 0xFFFF0000);
  // Within the band's one row of margin (rows 8 ... 15, margin from 7),
  // but outside its rows.
  add_triangle(frame, add_material(frame, colour(1, 0, 0)), {0, 0}, {16, 0}, {0, 7.5});
  std::vector<std::uint32_t> samples(8 * kFrameSize * 4, 0x12345678);
  std::vector<std::uint32_t> depth(8 * kFrameSize * 4, 7);
  std::vector<std::uint32_t> output(8 * kFrameSize, 1);
  RasterShared shared;
  shared.frame = &frame;
  shared.fill_argb = rgba_to_argb(frame.fill);
  shared.bands.push_back({samples, depth, 8, output});
  rasterize(shared);
  EXPECT_EQ(output, std::vector<std::uint32_t>(8 * kFrameSize, 0xFF0000FF));
  EXPECT_EQ(samples[0], 0xFFFF0000u) << "the margin triangle cleared and drew the band";
  EXPECT_EQ(depth[0], kFarDepth);
  frame.triangles[0].max_y = 6.5f;  // now beyond the margin: another frame
  std::fill(samples.begin(), samples.end(), 0x12345678);
  std::fill(output.begin(), output.end(), 1);
  RasterShared next;
  next.frame = &frame;
  next.fill_argb = shared.fill_argb;
  next.bands.push_back({samples, depth, 8, output});
  rasterize(next);
  EXPECT_EQ(samples[0], 0x12345678u) << "neither cleared nor drawn";
  EXPECT_EQ(output, std::vector<std::uint32_t>(8 * kFrameSize, 0xFF0000FF));
}

}  // namespace
}  // namespace dori_ui::scene3d::raster
