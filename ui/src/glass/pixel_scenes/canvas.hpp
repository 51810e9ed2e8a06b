#pragma once
// The working surface of one scene painting: named styles in painting
// order, the rectangles recorded under each name, and their composition
// into the base picture and the overlays. Painters record shapes and set
// styles in any interleaving; only the final style list and each name's
// rectangles matter.

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "dori/ui/glass/pixel_scenes.hpp"

namespace dori_ui::glass::pixel_scenes {

struct Style {
  std::string name;
  double alpha = 1.0;        // 0 to 1
  std::uint32_t color = 0;   // 0xRRGGBB; the top byte is ignored
  std::uint8_t layer = 0;    // 0 the base, 1 to 4 an overlay
};

// Read as signed: shapes may start left of or above the surface.
struct Rect {
  std::int32_t x = 0;
  std::int32_t y = 0;
  std::int32_t width = 0;
  std::int32_t height = 0;
  bool operator==(const Rect&) const = default;
};

// A painter's style, its colour coming from the palette.
struct StyleSpec {
  std::string_view name;
  double alpha;
  std::uint8_t layer;
};

class SceneCanvas {
 public:
  // The surface sampled at every step-th pixel of every step-th row
  // (sample_step's steps): shapes are recorded in the whole picture's
  // coordinates, and painted where they cover a sample.
  explicit SceneCanvas(std::int32_t step = 1)
      : step_(sample_step(step)), base(std::size_t(kSceneWidth / step_) * std::size_t(kSceneHeight / step_), 0) {}

  std::int32_t step() const { return step_; }
  // The samples across and down.
  std::int32_t columns() const { return kSceneWidth / step_; }
  std::int32_t rows() const { return kSceneHeight / step_; }

  // Appends a rectangle to the name's list. A name that never gets a style
  // paints nothing.
  void add_rect(std::string_view name, std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height);
  // An 8 x 8 cell and a 4 x 4 particle at their top-left pixel.
  void cell(std::string_view name, std::int32_t x, std::int32_t y) { add_rect(name, x, y, 8, 8); }
  void particle(std::string_view name, std::int32_t x, std::int32_t y) { add_rect(name, x, y, 4, 4); }

  // Replaces the colour, layer and alpha of the style of that name where it
  // stands in the painting order, or appends a new style.
  void set_style(std::string_view name, std::uint32_t color, std::uint8_t layer, double alpha);
  // set_style for each spec in order, with colors[i] for specs[i].
  void set_styles(std::span<const StyleSpec> specs, std::span<const std::uint32_t> colors);

  const std::vector<Style>& styles() const { return styles_; }
  // The rectangles recorded under the name, in recording order.
  std::span<const Rect> rects(std::string_view name) const;

  // Paints every style's rectangles, in style order and then recording
  // order, and hands over the pixels.
  ScenePixels compose() &&;

 private:
  std::int32_t step_ = 1;  // first: the base is sized from it

 public:
  // columns() x rows() pixels (1280 x 800 unsampled), all 0 at the start.
  std::vector<std::uint32_t> base;

 private:
  struct NameHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view name) const { return std::hash<std::string_view>{}(name); }
  };

  std::vector<Style> styles_;
  std::unordered_map<std::string, std::vector<Rect>, NameHash, std::equal_to<>> rects_;
};

// One opaque pixel under a colour of opacity a (0 to 255): each channel
// (src * a + dst * (255 - a)) / 255; the result is opaque.
std::uint32_t blend_opaque(std::uint32_t dst, std::uint32_t color, std::uint32_t a);
// One straight-alpha pixel under a colour of opacity a.
std::uint32_t blend_straight(std::uint32_t dst, std::uint32_t color, std::uint32_t a);

// Round half up (floor(v), plus one when the rest is at least 0.5),
// saturated to 32 bits, NaN giving 0.
std::int32_t round_half_up(double v);
// A computed height snapped to a cell boundary: round(trunc(v) / 8) * 8.
std::int32_t snap8(double v);
// 0xRRGGBB with each channel round_half_up(a x wa + b x wb).
std::uint32_t mix_colors(std::uint32_t a, double wa, std::uint32_t b, double wb);

// A gradient stop: position from 0 to 1 and a 0xRRGGBB colour.
struct Stop {
  double position;
  std::uint32_t color;
};

// Fills all 1280 x 800 pixels opaque with a radial gradient of ascending
// stops around (cx, cy), given as fractions of the surface; the last stop
// is reached at hypot(1280, 800) x scale / sqrt(2). With a step, the pixels
// are the samples of a canvas of that step.
void radial_gradient(std::span<std::uint32_t> pixels, std::span<const Stop> stops, double cx, double cy, double scale,
                     std::int32_t step = 1);

}  // namespace dori_ui::glass::pixel_scenes
