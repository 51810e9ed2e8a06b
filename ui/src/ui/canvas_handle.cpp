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

void Ui::set_canvas_image(NodeId canvas, std::optional<image::Image> picture) {
  if (perf::open()) {
    std::string label = "image " + std::to_string(saturated(picture ? picture->width() : 0)) + "x" +
                        std::to_string(saturated(picture ? picture->height() : 0)) + " ";
    std::optional<NodeId> at = canvas;
    for (int level = 0; level < 3 && at && live(*at); ++level) {
      const std::vector<std::string> names = describe(*at);
      for (std::size_t i = 0; i < names.size(); ++i) label += (i > 0 ? "." : "") + names[i];
      label += "/";
      at = node(*at)->parent;
    }
    perf::count(std::move(label));
  }
  node::Node* n = node(canvas);
  auto* data = n ? n->kind.get<node::CanvasData>() : nullptr;
  if (!data) return;
  data->image = std::move(picture);
  ++data->version;
  request_paint(canvas);
}

}  // namespace dori_ui::ui
