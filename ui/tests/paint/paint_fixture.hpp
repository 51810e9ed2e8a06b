/*
 * Builds a small window of nodes, paints it off screen and checks the pixels that come out. A test
 * fills a Scene through place and put, then asks for a picture; that restyles the tree and paints
 * the whole window into a new surface, whose snapshot is the image. Stored pixels are
 * premultiplied: pixel hands them out as straight alpha, and same_pixels compares them that way,
 * while matches_golden compares the stored values directly with a golden picture premultiplied
 * after decoding.
 */
#pragma once
// A window whose root is a Pane, with nodes placed directly on it, painted
// into an image; golden images under tests/fixtures/golden/, compared with
// a per-channel tolerance (DORI_UPDATE_GOLDEN=1 writes them anew).

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

#include "css/styled_fixture.hpp"
#include "dori/canvas/codec/codec.hpp"
#include "dori/canvas/gfx/image.hpp"
#include "dori/canvas/gfx/surface.hpp"
#include "ui_fixture.hpp"

namespace dori_ui::testing {

// The part of the picture at x, y of that size (clamped to the picture).
inline dori_canvas::gfx::Image crop(const dori_canvas::gfx::Image& from, int x, int y, int width, int height) {
  // The corner is clamped first, because the size is then cut to what remains right of and below
  // it. In a picture 100 wide, x 90 with width 30 gives 10 columns; x -5 with width 30 becomes x 0
  // and still gives 30.
  x = std::clamp(x, 0, from.width());
  y = std::clamp(y, 0, from.height());
  width = std::min(width, from.width() - x);
  height = std::min(height, from.height() - y);
  dori_canvas::gfx::Image out = dori_canvas::gfx::Image::create(width, height);
  for (int row = 0; row < height; ++row) {
    // Strides count bytes, so rows are stepped on byte pointers; x counts pixels and is added only
    // after the cast to 32-bit values.
    const auto* source = reinterpret_cast<const std::uint8_t*>(from.pixels()) + (y + row) * from.stride();
    auto* target = reinterpret_cast<std::uint8_t*>(out.pixels()) + row * out.stride();
    std::copy_n(reinterpret_cast<const std::uint32_t*>(source) + x, width, reinterpret_cast<std::uint32_t*>(target));
  }
  out.mark_dirty();
  return out;
}

// The window painted whole, at its scale, into a new surface.
inline std::unique_ptr<dori_canvas::gfx::Surface> paint_surface(ui::Ui& ui, std::size_t window) {
  const ui::Window& w = ui.windows()[window];
  // Rounded up so that a partly covered last column or row still has pixels: 33 units at scale
  // 1.25 are 41.25, which makes 42.
  auto s = dori_canvas::gfx::Surface::make(static_cast<int>(std::ceil(w.width * w.scale)),
                                           static_cast<int>(std::ceil(w.height * w.scale)));
  // The new surface holds nothing from an earlier paint, so the whole window is asked for, not
  // just what changed.
  ui.windows()[window].full_repaint = true;
  ui.repaint_window(window, s->canvas());
  return s;
}

struct Scene : Styled {
  NodeId root;
  std::size_t window = 0;

  Scene(double width, double height, double scale = 1.0) {
    root = ui.create(node::Kind::plain(node::KindTag::Pane), "Pane");
    window = add_window(ui, root, scale);
    // The window's size and the root's are set separately and must agree: paint_surface takes the
    // picture's size from the window, not from the root.
    ui.windows()[window].width = width;
    ui.windows()[window].height = height;
    ui.resize(root, width, height);
  }

  // A node placed at (x, y) with the size, styled inline.
  NodeId place(std::string_view style, double x, double y, double w, double h, std::optional<NodeId> parent = {},
               node::Kind kind = node::Kind(), std::string_view type = "Region") {
    const NodeId id = ui.create(std::move(kind), type);
    ui.insert_child(parent.value_or(root), ui::Ui::kEnd, id);
    ui.set_style(id, style);
    ui.relocate(id, x, y);
    ui.resize(id, w, h);
    return id;
  }

  // The same, its preferred size the size: the layout keeps it there.
  NodeId put(std::string_view style, double x, double y, double w, double h, std::optional<NodeId> parent = {}) {
    const NodeId id = place(style, x, y, w, h, parent);
    ui.set_pref_size(id, w, h);
    return id;
  }

  // The window painted whole into a new surface.
  std::unique_ptr<dori_canvas::gfx::Surface> surface() {
    // Styles set since the last paint are taken up here, so a test can call set_style and paint
    // again at once. A label's text is not laid out by this call; LabelScene does that itself
    // before painting.
    ui.restyle_subtree(root, false);
    return paint_surface(ui, window);
  }
  dori_canvas::gfx::Image paint() { return surface()->snapshot(); }
};

// Straight-alpha 0xAARRGGBB at (x, y).
inline std::uint32_t pixel(const dori_canvas::gfx::Image& image, int x, int y) {
  // The stride is in bytes and may exceed the width, hence the division by 4. The position is not
  // checked, so x and y must lie inside the image.
  std::uint32_t p = image.pixels()[static_cast<std::size_t>(y) * static_cast<std::size_t>(image.stride() / 4) +
                                   static_cast<std::size_t>(x)];
  // Works on the local copy, leaving the image as it was: a stored 0x80800000 comes back as
  // 0x80FF0000.
  dori_canvas::gfx::unpremultiply(&p, 1);
  return p;
}
// Returned as int so that the difference of two channels can go below zero before std::abs.
inline int channel(std::uint32_t argb, int shift) { return static_cast<int>((argb >> shift) & 0xFF); }
inline int alpha(std::uint32_t argb) { return channel(argb, 24); }
inline int red(std::uint32_t argb) { return channel(argb, 16); }
inline int green(std::uint32_t argb) { return channel(argb, 8); }
inline int blue(std::uint32_t argb) { return channel(argb, 0); }

// Every channel of every pixel within `tolerance`.
// The contrast ratio of two opaque colours, from 1 (same) to 21 (black on
// white), by their relative luminance as text-legibility guidelines use it.
inline double contrast_ratio(std::uint32_t a, std::uint32_t b) {
  const auto luminance = [](std::uint32_t argb) {
    const auto linear = [](int c) {
      const double v = c / 255.0;
      // Channels 0 to 10 take the straight part (10 / 255 is about 0.0392), 11 and up the power
      // curve.
      return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(red(argb)) + 0.7152 * linear(green(argb)) + 0.0722 * linear(blue(argb));
  };
  const double la = luminance(a);
  const double lb = luminance(b);
  // The lighter colour goes on top, so the order of the arguments does not matter. White on black
  // gives 1.05 / 0.05 = 21. Alpha plays no part.
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// Stops at the first pixel that differs and reports both values. Straight alpha widens small
// differences in faint pixels: stored reds of 10 and 11 at alpha 20 end up about 12 apart, which
// matters when choosing a tolerance.
inline ::testing::AssertionResult same_pixels(const dori_canvas::gfx::Image& a, const dori_canvas::gfx::Image& b,
                                              int tolerance = 0) {
  if (a.width() != b.width() || a.height() != b.height()) return ::testing::AssertionFailure() << "sizes differ";
  for (int y = 0; y < a.height(); ++y) {
    for (int x = 0; x < a.width(); ++x) {
      const std::uint32_t p = pixel(a, x, y);
      const std::uint32_t q = pixel(b, x, y);
      for (int shift = 0; shift < 32; shift += 8) {
        if (std::abs(channel(p, shift) - channel(q, shift)) > tolerance) {
          return ::testing::AssertionFailure() << std::hex << p << " and " << q << " at (" << std::dec << x << ", "
                                               << y << ")";
        }
      }
    }
  }
  return ::testing::AssertionSuccess();
}

inline std::string golden_file(const std::string& name) { return std::string(DORI_UI_GOLDEN_DIR) + "/" + name + ".png"; }

// The golden picture of the name, premultiplied as a painted surface is.
inline dori::Result<dori_canvas::codec::Pixels> golden_picture(const std::string& name) {
  std::ifstream in(golden_file(name), std::ios::binary);
  const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  auto golden = dori_canvas::codec::decode(bytes, dori_canvas::codec::kOwnPicture);
  // Only a decoded picture is converted; a failure is passed on for the caller to report.
  if (golden) dori_canvas::gfx::premultiply(golden->argb.data(), golden->argb.size());
  return golden;
}

inline ::testing::AssertionResult matches_golden(const dori_canvas::gfx::Image& image, const std::string& name,
                                                 int tolerance = 4) {
  const std::string file = golden_file(name);
  const char* update = std::getenv("DORI_UPDATE_GOLDEN");
  // Only the exact value 1 writes the picture; with any other value the comparison runs. When
  // writing, success is returned without comparing anything.
  if (update != nullptr && std::strcmp(update, "1") == 0) {
    const auto png = dori_canvas::codec::encode_png(image);
    if (!png) return ::testing::AssertionFailure() << "encode";
    std::ofstream(file, std::ios::binary)
        .write(reinterpret_cast<const char*>(png->data()), static_cast<std::streamsize>(png->size()));
    return ::testing::AssertionSuccess();
  }
  const auto golden = golden_picture(name);
  if (!golden) return ::testing::AssertionFailure() << file << ": " << golden.error().message;
  if (golden->width != static_cast<std::uint32_t>(image.width()) ||
      golden->height != static_cast<std::uint32_t>(image.height())) {
    return ::testing::AssertionFailure() << name << ": size differs from the golden image";
  }
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      // The image's rows are found by its stride, the golden picture's by its width, as its rows
      // follow each other without padding.
      const std::uint32_t a = image.pixels()[static_cast<std::size_t>(y) * static_cast<std::size_t>(image.stride() / 4) +
                                             static_cast<std::size_t>(x)];
      const std::uint32_t b = golden->argb[static_cast<std::size_t>(y) * golden->width + static_cast<std::size_t>(x)];
      for (int shift = 0; shift < 32; shift += 8) {
        // The default tolerance of 4 lets 100 against 104 pass and fails 100 against 105, for
        // alpha as for the colours.
        if (std::abs(channel(a, shift) - channel(b, shift)) > tolerance) {
          return ::testing::AssertionFailure() << name << " differs at (" << x << ", " << y << ")";
        }
      }
    }
  }
  return ::testing::AssertionSuccess();
}

}  // namespace dori_ui::testing
