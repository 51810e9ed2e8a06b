#pragma once
// How shapes are coloured: solid colours, gradients, image patterns, blend
// modes, stroke and dash settings.

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "dori/canvas/gfx/geometry.hpp"
#include "dori/canvas/gfx/image.hpp"
#include "dori/canvas/gfx/path.hpp"

typedef struct _cairo_pattern cairo_pattern_t;

namespace dori_canvas::gfx {

// Straight (not premultiplied) colour, each channel 0 to 1.
struct Rgba {
  float r = 0;
  float g = 0;
  float b = 0;
  float a = 1;
  bool operator==(const Rgba&) const = default;
};

enum class BlendMode : std::uint8_t {
  SrcOver,
  Clear,
  Src,
  SrcIn,
  SrcATop,
  DstOut,
  Add,  // the additive blender: channel-wise sum less the overlap, per pixel
  Multiply,
  Screen,
  Overlay,
  Darken,
  Lighten,
  ColorDodge,
  ColorBurn,
  HardLight,
  SoftLight,
  Difference,
  Exclusion,
};

enum class TileMode : std::uint8_t { Clamp, Repeat, Mirror, Decal };
enum class Sampling : std::uint8_t { Linear, Nearest };

struct GradientStop {
  double offset = 0;
  Rgba color;
};

// An immutable source of colour over the plane, shared between paints.
class Shader {
 public:
  // Stops are pinned: offsets clamped to [0, 1] and made non-decreasing in
  // the given order; the first and last colours extend to 0 and 1. Colours
  // interpolate in premultiplied form. Nothing for an empty stop list,
  // non-finite points or a local matrix that cannot be inverted.
  static std::shared_ptr<const Shader> linear(Point start, Point end, std::span<const GradientStop> stops,
                                              TileMode tile, const Matrix& local = {});
  // Circles (c0, r0) to (c1, r1), the cone between them as in SVG/Canvas.
  static std::shared_ptr<const Shader> two_point_conical(Point c0, double r0, Point c1, double r1,
                                                         std::span<const GradientStop> stops, TileMode tile,
                                                         const Matrix& local = {});
  // The image placed by `local` (image pixels to canvas units).
  static std::shared_ptr<const Shader> image(const Image& image, TileMode tile, Sampling sampling,
                                             const Matrix& local = {});

  // The stops Cairo gets for `stops`: pinned, then subdivided where alpha
  // changes so that Cairo's straight-alpha interpolation follows the
  // premultiplied one.
  static std::vector<GradientStop> cairo_stops(std::span<const GradientStop> stops);

  enum class Kind : std::uint8_t { Linear, Conical, Image };
  Kind kind() const { return kind_; }
  // A new Cairo pattern with its colours scaled by `alpha` (images ignore
  // it); the caller owns it.
  cairo_pattern_t* make_pattern(double alpha) const;

 private:
  Shader() = default;
  Kind kind_ = Kind::Linear;
  std::vector<GradientStop> stops_;  // already rewritten
  std::array<double, 6> geometry_{};
  TileMode tile_ = TileMode::Clamp;
  Sampling sampling_ = Sampling::Linear;
  Matrix inverse_local_;
  Image image_;
};

// Lengths of dashes and gaps, starting with a dash, and the offset into
// the pattern where the stroke starts.
struct Dash {
  std::vector<double> intervals;
  double phase = 0;

  // Nothing unless there is an even number (at least two) of finite,
  // non-negative lengths with a positive sum.
  static std::optional<Dash> make(std::span<const double> intervals, double phase);
};

struct Paint {
  enum class Style : std::uint8_t { Fill, Stroke };

  // With a shader only the alpha of `color` counts: it scales the shader.
  Rgba color;
  std::shared_ptr<const Shader> shader;
  BlendMode blend = BlendMode::SrcOver;
  bool anti_alias = true;
  Style style = Style::Fill;
  StrokeStyle stroke;
  std::optional<Dash> dash;
};

}  // namespace dori_canvas::gfx
