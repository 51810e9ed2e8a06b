#pragma once
// Name-style pictures for the tests: a window at a scale with the preview's
// Canvas node in it, the fonts the launcher registers, and probes of the
// straight-alpha pixels a frame leaves.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>

#include "dori/canvas/gfx/image.hpp"
#include "dori/core/shared/name_style.hpp"
#include "dori/launcher/common/res.hpp"
#include "dori/launcher/screens/locker/effects.hpp"
#include "dori/ui/node/node.hpp"
#include "dori/ui/render_gate.hpp"
#include "dori/ui/ui/canvas_handle.hpp"
#include "paint/paint_fixture.hpp"

namespace dori_launcher::screens::locker::testing {

using dori_core::shared::name_style::Effect;
using dori_core::shared::name_style::NameStyle;
using dori_ui::node::NodeId;

inline effects::StyleSource source_of(std::optional<NameStyle> style) {
  return std::make_shared<const std::function<std::optional<NameStyle>()>>([style] { return style; });
}

inline NameStyle preset(std::string_view name) {
  for (const auto& p : dori_core::shared::name_style::presets()) {
    if (p.name == name) return p.style;
  }
  ADD_FAILURE() << "no preset " << name;
  return {};
}

inline NameStyle plain(Effect effect, std::vector<std::uint32_t> colours) {
  NameStyle style;
  style.effect = effect;
  style.colors = std::move(colours);
  return style;
}

// A bounding box of pixels, empty while nothing was added.
struct Box {
  int left = 1 << 20, top = 1 << 20, right = -1, bottom = -1;
  void add(int x, int y) {
    left = std::min(left, x);
    top = std::min(top, y);
    right = std::max(right, x);
    bottom = std::max(bottom, y);
  }
  bool empty() const { return right < 0; }
};

// A window at the scale whose root holds the Canvas nodes.
struct NameScene : dori_ui::testing::Scene {
  explicit NameScene(double scale = 1.0) : Scene(480, 200, scale) {
    res::register_fonts();
    dori_ui::render_gate::gate().effective = true;
  }

  NodeId canvas_node(double width, double font_size) {
    const NodeId node = ui.canvas(width, std::ceil(1.6 * font_size)).node;
    ui.insert_child(root, dori_ui::ui::Ui::kEnd, node);
    return node;
  }

  // One frame of the text in the style, painted now.
  dori_canvas::gfx::Image frame(std::optional<NameStyle> style, std::string text, double width = 220,
                                double font_size = 20) {
    effects::Preview preview(ui, std::move(text), source_of(std::move(style)), canvas_node(width, font_size), width,
                             font_size);
    effects::render(preview, ui);
    return picture(preview.node);
  }

  // The picture the Canvas node shows.
  dori_canvas::gfx::Image picture(NodeId node) const {
    const auto* data = ui.node(node)->kind.get<dori_ui::node::CanvasData>();
    if (!data || !data->image) return {};
    return data->image->frames().front().image;
  }
};

// The pixels whose straight colour and alpha pass the test.
template <class Test>
Box box_of(const dori_canvas::gfx::Image& image, Test test) {
  Box box;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      if (test(dori_ui::testing::pixel(image, x, y))) box.add(x, y);
    }
  }
  return box;
}

inline bool seen(std::uint32_t argb) { return dori_ui::testing::alpha(argb) > 0; }

}  // namespace dori_launcher::screens::locker::testing
