#pragma once
// News views in a headless window of a fixed width with the launcher's
// style sheet and fonts, on a root of the class "root" (the palette's
// fallbacks), laid out and painted at scale 1.

#include <string>
#include <variant>
#include <vector>

#include "dori/launcher/common/res.hpp"
#include "dori/ui/css/sheets.hpp"
#include "dori/ui/node/kind.hpp"
#include "dori/ui/ui/ui.hpp"
#include "paint/paint_fixture.hpp"

namespace dori_launcher::testing {

struct NewsStage {
  dori_ui::ui::Ui& ui;
  dori_ui::node::NodeId root;
  std::size_t window = 0;

  NewsStage(dori_ui::ui::Ui& u, double width, double height) : ui(u) {
    ui.set_base_sheet(dori_ui::css::default_stylesheet());
    ui.add_stylesheet("launcher.css", dori_ui::css::embedded::launcher_css());
    res::register_fonts();
    root = ui.vbox({}, 0);
    ui.add_class(root, "root");
    dori_ui::ui::WindowSpec spec;
    spec.width = width;
    spec.height = height;
    window = ui.open_window(spec, root);
  }

  // The view as the window's only content, laid out.
  dori_ui::node::NodeId show(dori_ui::node::NodeId view) {
    ui.replace_children(root, {view});
    ui.layout();
    return view;
  }
  dori_canvas::gfx::Image paint() {
    ui.layout();
    return dori_ui::testing::paint_surface(ui, window)->snapshot();
  }

  const dori_ui::node::Node& n(dori_ui::node::NodeId id) const { return *ui.node(id); }
  std::string style(dori_ui::node::NodeId id) const {
    const dori_ui::node::Node* node = ui.node(id);
    return node && node->inline_style ? *node->inline_style : "";
  }
  dori_ui::node::NodeId child(dori_ui::node::NodeId id, std::size_t at) const { return ui.children(id).at(at); }
  // The rectangle of a shape node (a clip); null for another node.
  const dori_ui::node::Rectangle* rectangle(dori_ui::node::NodeId id) const {
    const dori_ui::node::Node* node = ui.node(id);
    const auto* shape = node ? node->kind.get<dori_ui::node::Shape>() : nullptr;
    return shape ? std::get_if<dori_ui::node::Rectangle>(&shape->geometry) : nullptr;
  }
  // The rectangle that clips the node.
  const dori_ui::node::Rectangle* clip_of(dori_ui::node::NodeId id) const {
    const dori_ui::node::Node* node = ui.node(id);
    return node && node->clip ? rectangle(*node->clip) : nullptr;
  }
  // The texts of the Text runs of a flow, in order.
  std::vector<std::string> run_texts(dori_ui::node::NodeId flow) const {
    std::vector<std::string> out;
    for (const auto run : ui.children(flow)) out.push_back(ui.text(run));
    return out;
  }
};

}  // namespace dori_launcher::testing
