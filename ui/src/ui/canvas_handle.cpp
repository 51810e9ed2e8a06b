#include "dori/ui/ui/canvas_handle.hpp"

#include "dori/ui/node/kind.hpp"
#include "dori/ui/ui/ui.hpp"

namespace dori_ui::ui {

CanvasHandle Ui::canvas(double width, double height) {
  node::CanvasData data;
  data.width = width;
  data.height = height;
  return {dori_canvas::context::Context(0, 0), create(node::Kind(std::move(data)), "Canvas", {"canvas"})};
}

}  // namespace dori_ui::ui
