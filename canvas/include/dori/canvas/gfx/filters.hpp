#pragma once
// Image filters applied to layers: Gaussian blur, colour matrices, the
// colour adjustment, offsets, merges, blends and the shadow graphs built
// from them; and the projective warp of perspective layers.

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "dori/canvas/gfx/geometry.hpp"
#include "dori/canvas/gfx/image.hpp"
#include "dori/canvas/gfx/paint.hpp"

namespace dori_canvas::gfx {

// A premultiplied image placed at a whole-pixel device position.
struct Placed {
  Image image;
  int x = 0;
  int y = 0;
};

class ImageFilter;
using FilterPtr = std::shared_ptr<const ImageFilter>;

// A node of a filter graph. A null input means the layer's own content.
// Lengths (sigmas, offsets) are in canvas units; they are scaled by the
// canvas transform in effect when the layer was opened.
class ImageFilter {
 public:
  // Gaussian blur with transparent pixels outside the input.
  static FilterPtr blur(double sigma_x, double sigma_y, FilterPtr input = nullptr);
  // 4x5 row-major matrix on straight colour in 0..1 (fifth column added),
  // results clamped. `pad` grows the area by that many canvas units for
  // matrices that make transparent pixels visible.
  static FilterPtr color_matrix(const std::array<float, 20>& m, FilterPtr input = nullptr, double pad = 0);
  // Colour adjustment with the program's values: hue turn (fraction of a
  // turn), saturation, brightness and contrast factors (1 leaves a colour).
  static FilterPtr color_adjust(float hue, float saturation, float brightness, float contrast,
                                FilterPtr input = nullptr);
  static FilterPtr offset(double dx, double dy, FilterPtr input = nullptr);
  // Each input drawn over the previous one.
  static FilterPtr merge(std::vector<FilterPtr> inputs);
  // `foreground` composited onto `background` with SrcOver, SrcIn or SrcATop.
  static FilterPtr blend(BlendMode mode, FilterPtr background, FilterPtr foreground);
  // The input's alpha filled with `color` (a SrcIn colour filter).
  static FilterPtr tint(Rgba color, FilterPtr input = nullptr);

  // Shadow graphs: sigma of the blur, spread 0 to 1 (ignored when not
  // positive), offset; the drop shadow lies under the content, the inner
  // shadow inside its opaque area.
  static FilterPtr drop_shadow(Rgba color, double sigma, double spread, double dx, double dy);
  static FilterPtr inner_shadow(Rgba color, double sigma, double spread, double dx, double dy);

  // Runs the graph on `source` with device lengths scaled by `ctm`.
  Placed apply(const Placed& source, const Matrix& ctm) const;

  enum class Kind : std::uint8_t { Blur, ColorMatrix, ColorAdjust, Offset, Merge, Blend, Tint };

 private:
  friend class ShadowGraph;
  ImageFilter() = default;
  Placed run_blur(const Placed& source, const Matrix& ctm, bool alpha_only) const;
  // A colour matrix whose output alpha depends on the input alpha alone,
  // over the input's own area.
  bool alpha_reads_alpha() const;
  Kind kind_ = Kind::Blur;
  std::vector<FilterPtr> inputs_;
  std::array<float, 20> values_{};
  BlendMode mode_ = BlendMode::SrcOver;
  float pad_ = 0;
};

// A drop shadow graph built once whose colour can change from layer to
// layer, so layers that differ only in the shadow's colour share it
// instead of building a graph each. Change the colour only while no open
// layer holds the graph.
class ShadowGraph {
 public:
  ShadowGraph(Rgba color, double sigma, double spread, double dx, double dy);
  void set_color(Rgba color);
  const FilterPtr& filter() const { return filter_; }

 private:
  FilterPtr filter_;
  ImageFilter* tint_ = nullptr;  // the graph's tint, owned by filter_
};

namespace filters {

// One premultiplied ARGB word through the colour adjustment.
std::uint32_t adjust_pixel(std::uint32_t pixel, float hue, float saturation, float brightness, float contrast);

// The pixels of `source` seen through the device homography `m` (source
// position to output position), bilinear, limited to `clip` (device).
Placed warp(const Placed& source, const Matrix3& m, const Rect& clip);

// Gaussian blur of a premultiplied image into a new one grown by the
// blur's reach on each side; `grow_x`/`grow_y` receive that reach. With
// `alpha_only` the colour of the result is 0.
Image gaussian_blur(const Image& src, double sigma_x, double sigma_y, int& grow_x, int& grow_y,
                    bool alpha_only = false);

// The source pixels blurred on this thread since it began.
std::uint64_t blurred_pixels();

}  // namespace filters

}  // namespace dori_canvas::gfx
