#pragma once
// Golden images: small PNGs under tests/golden/, compared with a per-channel
// tolerance. Run the tests with DORI_REGENERATE_GOLDEN=1 to rewrite them.

#include <gtest/gtest.h>

#include <cairo.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "dori/canvas/image.hpp"

namespace dori_canvas::testing {

inline std::filesystem::path golden_dir() { return std::filesystem::path(__FILE__).parent_path() / "golden"; }

// Largest channel difference between two premultiplied images of one size.
inline int max_difference(const gfx::Image& a, const gfx::Image& b) {
  int worst = 0;
  for (int y = 0; y < a.height(); ++y) {
    const auto* ra = reinterpret_cast<const unsigned char*>(a.pixels()) + y * a.stride();
    const auto* rb = reinterpret_cast<const unsigned char*>(b.pixels()) + y * b.stride();
    for (int x = 0; x < a.width() * 4; ++x) worst = std::max(worst, std::abs(int{ra[x]} - int{rb[x]}));
  }
  return worst;
}

inline void expect_golden(const gfx::Image& image, const std::string& name, int tolerance = 4) {
  ASSERT_TRUE(image);
  const auto file = golden_dir() / (name + ".png");
  if (std::getenv("DORI_REGENERATE_GOLDEN") != nullptr) {
    ASSERT_EQ(cairo_surface_write_to_png(image.surface(), file.c_str()), CAIRO_STATUS_SUCCESS);
    return;
  }
  // Opaque images come back from PNG as RGB24: redraw them as ARGB32.
  cairo_surface_t* png = cairo_image_surface_create_from_png(file.c_str());
  gfx::Image expected = gfx::Image::create(cairo_image_surface_get_width(png), cairo_image_surface_get_height(png));
  if (expected && cairo_surface_status(png) == CAIRO_STATUS_SUCCESS) {
    cairo_t* cr = cairo_create(expected.surface());
    cairo_set_source_surface(cr, png, 0, 0);
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_paint(cr);
    cairo_destroy(cr);
  } else {
    expected = {};
  }
  cairo_surface_destroy(png);
  ASSERT_TRUE(expected) << "missing golden image " << file << " (DORI_REGENERATE_GOLDEN=1 writes it)";
  ASSERT_EQ(expected.width(), image.width());
  ASSERT_EQ(expected.height(), image.height());
  EXPECT_LE(max_difference(expected, image), tolerance) << name;
}

// The straight-alpha 0xAARRGGBB word at (x, y).
inline std::uint32_t pixel_at(const gfx::Image& image, int x, int y) {
  std::uint32_t p = reinterpret_cast<const std::uint32_t*>(reinterpret_cast<const unsigned char*>(image.pixels()) +
                                                           y * image.stride())[x];
  gfx::unpremultiply(&p, 1);
  return p;
}

}  // namespace dori_canvas::testing
