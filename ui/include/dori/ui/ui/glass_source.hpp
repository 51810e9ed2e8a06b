#pragma once
// What the window backdrop publishes for glass painting: the node glass
// panels measure against, the frosted picture with the transform from
// positions relative to that node to the picture's pixels, and, during a
// switch between plain and picture mode, the picture that fades out.

#include <cstdint>
#include <memory>
#include <optional>

#include "dori/clock.hpp"
#include "dori/ui/image.hpp"
#include "dori/ui/node/node_id.hpp"

namespace dori_ui::glass::backdrop {
class Backdrop;
}

namespace dori_ui::ui {

// Window positions relative to the glass root to pixels of a glass picture:
// x' = (x - offset_x) / scale * factor, the same for y.
struct GlassTransform {
  double scale = 1.0;
  double offset_x = 0;
  double offset_y = 0;
  double factor = 1.0;

  friend bool operator==(const GlassTransform&, const GlassTransform&) = default;
};

// The rectangle of a glass picture under the rectangle (x, y, w, h) of the
// window, relative to the glass root; never narrower or lower than 1 pixel.
struct GlassRect {
  double x = 0, y = 0, width = 1, height = 1;
};
GlassRect glass_rect(const GlassTransform& t, double x, double y, double w, double h);

struct PreviousGlass {
  image::Image image;
  GlassTransform transform;
  double alpha = 1.0;
  dori::clock::SteadyTime switched_at;
};

struct GlassSource {
  std::optional<node::NodeId> root;
  std::optional<image::Image> image;
  GlassTransform transform;
  std::uint64_t version = 0;
  std::optional<PreviousGlass> previous;
  // The backdrop whose worker results this Ui takes (one per Ui, so no
  // record outlives the Ui it was made for).
  std::shared_ptr<glass::backdrop::Backdrop> current;
};

}  // namespace dori_ui::ui
