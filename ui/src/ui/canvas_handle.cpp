/*
 * Creates canvas nodes and replaces the picture they show. A replacement goes one of two ways:
 * set_canvas_image requests a paint of the whole canvas, while set_canvas_image_within marks just
 * the changed boxes dirty in the window that holds it. The second way needs a node already painted
 * with a picture of the same size, and otherwise hands over to the first. Both ways raise the
 * picture's version and report it to the perf counters.
 */
#include "dori/ui/ui/canvas_handle.hpp"

#include <cmath>
#include <cstdint>
#include <limits>

#include "dori/ui/node/kind.hpp"
#include "dori/ui/perf.hpp"
#include "dori/ui/ui/ui.hpp"

namespace dori_ui::ui {

namespace {

// NaN as 0, values beyond the range at its ends.
std::int32_t saturated(double v) {
  // Both range comparisons are false for NaN, so without this test it would reach the cast, whose
  // result would be undefined.
  if (std::isnan(v)) return 0;
  if (v <= std::numeric_limits<std::int32_t>::min()) return std::numeric_limits<std::int32_t>::min();
  if (v >= std::numeric_limits<std::int32_t>::max()) return std::numeric_limits<std::int32_t>::max();
  return static_cast<std::int32_t>(v);
}

}  // namespace

CanvasHandle Ui::canvas(double width, double height) {
  node::CanvasData data;
  data.width = width;
  data.height = height;
  return {dori_canvas::context::Context(0, 0), create(node::Kind(std::move(data)), "Canvas", {"canvas"})};
}

void Ui::count_canvas_image(NodeId canvas, const image::Image* picture) {
  // The label takes a walk up the tree and several strings to build, so nothing is built unless
  // perf is open.
  if (!perf::open()) return;
  std::string label = "image " + std::to_string(saturated(picture ? picture->width() : 0)) + "x" +
                      std::to_string(saturated(picture ? picture->height() : 0)) + " ";
  std::optional<NodeId> at = canvas;
  // Names the canvas and at most two ancestors, innermost first: names a and b on the canvas and c
  // on its parent give "a.b/c/". The walk stops early at a root or a dead node.
  for (int level = 0; level < 3 && at && live(*at); ++level) {
    const std::vector<std::string> names = describe(*at);
    for (std::size_t i = 0; i < names.size(); ++i) label += (i > 0 ? "." : "") + names[i];
    label += "/";
    at = node(*at)->parent;
  }
  perf::count(std::move(label));
}

void Ui::set_canvas_image(NodeId canvas, std::optional<image::Image> picture) {
  // Must come before the move below, because the count reads the picture's size through a pointer
  // to it.
  count_canvas_image(canvas, picture ? &*picture : nullptr);
  node::Node* n = node(canvas);
  auto* data = n ? n->kind.get<node::CanvasData>() : nullptr;
  if (!data) return;
  data->image = std::move(picture);
  ++data->version;
  request_paint(canvas);
}

void Ui::set_canvas_image_within(NodeId canvas, image::Image picture, const dori_canvas::gfx::Rect& changed) {
  // An empty box becomes an empty list: the new picture is taken, but no part is marked dirty.
  set_canvas_image_within(canvas, std::move(picture),
                          changed.empty() ? std::span<const dori_canvas::gfx::Rect>() : std::span(&changed, 1));
}

void Ui::set_canvas_image_within(NodeId canvas, image::Image picture,
                                 std::span<const dori_canvas::gfx::Rect> changed) {
  node::Node* n = node(canvas);
  auto* data = n ? n->kind.get<node::CanvasData>() : nullptr;
  // The positive sizes also keep the scale division further down from dividing by zero.
  const bool same_size = data && data->image && data->image->width() == picture.width() &&
                         data->image->height() == picture.height() && picture.width() > 0 && picture.height() > 0;
  // The order matters: same_size implies that the node and its data exist, so n is not null when
  // painted is read.
  if (!same_size || !n->painted) {
    set_canvas_image(canvas, std::move(picture));
    return;
  }
  // The fallback above counts for itself, so a picture is counted once on either way.
  count_canvas_image(canvas, &picture);
  data->image = std::move(picture);
  ++data->version;
  ++n->paint_requests;  // wraps
  // Another picture of the same size: the canvas takes the pointer where it did.
  const std::optional<NodeId> top = raise_paint_versions(canvas, false);
  if (changed.empty()) return;
  const std::optional<std::size_t> w = top ? window_with_top(*top) : std::nullopt;
  if (!w) return;
  windows_[*w].needs_repaint = true;
  // Picture pixels to the node's units, grown by two pixels for the
  // rounding of where the picture is placed and for its sampling.
  const double kx = data->width / data->image->width(), ky = data->height / data->image->height();
  for (const dori_canvas::gfx::Rect& box : changed) {
    // The growth by two pixels would turn an empty box into a real dirty area.
    if (box.empty()) continue;
    const dori_canvas::gfx::Rect local{(box.left - 2) * kx, (box.top - 2) * ky, (box.right + 2) * kx,
                                       (box.bottom + 2) * ky};
    add_dirty_part_in(*w, canvas, local);
  }
}

}  // namespace dori_ui::ui
