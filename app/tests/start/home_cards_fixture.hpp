#pragma once
// Home's side cards shown as the page of a shell built at 1240 x 790, with
// pointer clicks and a Running card whose actions the test records.

#include <string>
#include <vector>

#include "dori/launcher/screens/home/panels.hpp"
#include "dori/system/game/game.hpp"
#include "dori/ui/event/routing.hpp"
#include "dori/ui/node/kind.hpp"
#include "dori/ui/ui/tooltip.hpp"
#include "start/start_fixture.hpp"

namespace dori_launcher::testing {

using dori_ui::node::NodeId;

// Every node of the subtree with the class, in tree order.
inline std::vector<NodeId> with_class(const dori_ui::ui::Ui& ui, NodeId root, std::string_view cls) {
  std::vector<NodeId> found;
  if (ui.has_class(root, cls)) found.push_back(root);
  for (const NodeId child : ui.children(root)) {
    const std::vector<NodeId> below = with_class(ui, child, cls);
    found.insert(found.end(), below.begin(), below.end());
  }
  return found;
}

inline std::vector<std::string> texts(const dori_ui::ui::Ui& ui, const std::vector<NodeId>& nodes) {
  std::vector<std::string> out;
  for (const NodeId n : nodes) out.push_back(ui.text(n));
  return out;
}

inline std::string tooltip_of(const dori_ui::ui::Ui& ui, NodeId node) {
  const dori_ui::node::Node* n = ui.node(node);
  return n && n->tooltip && n->tooltip->text ? *n->tooltip->text : std::string();
}

inline dori_core::instance::Instance game_profile(std::string name, std::optional<std::string> version) {
  dori_core::instance::Instance p;
  p.id = name;
  p.name = std::move(name);
  p.mc_version = std::move(version);
  return p;
}

struct CardsShell {
  StartWorld world;
  app::AppPtr app;

  // `before` runs on the data folder before the shell is built.
  explicit CardsShell(const std::function<void(const std::filesystem::path&)>& before = {}) {
    if (before) before(world.home.data_dir());
    app = world.build_shell();
  }
  dori_ui::ui::Ui& ui() { return world.ui; }

  // Shows the node as the page and lays it out.
  NodeId show(NodeId node) {
    app->set_content(ui(), node);
    ui().layout();
    return node;
  }
  // The page the shell shows.
  NodeId page() {
    const std::vector<NodeId> pages = ui().children(app->shell_handles().content_host);
    return pages.empty() ? NodeId{} : pages.back();
  }
  // A press and release of the primary button over the node's centre.
  void click(NodeId node) {
    ui().layout();
    const auto b = ui().bounds_in_scene(node);
    const std::size_t window = app->shell_handles().window;
    dori_ui::event::handle_pointer_moved(ui(), window, std::pair{b.x + b.width / 2, b.y + b.height / 2});
    dori_ui::event::handle_pointer_button(ui(), window, dori_ui::event::MouseButton::Primary, true, {});
    dori_ui::event::handle_pointer_button(ui(), window, dori_ui::event::MouseButton::Primary, false, {});
  }

  // A Running card as Home wires it, with a hidden progress box of its own,
  // shown as the page.
  screens::home::panels::RunningPanel running_card(NodeId& card) {
    namespace panels = screens::home::panels;
    panels::RunningPanel panel;
    panel.count_label = ui().label(dori_ui::node::kLabel, "Label", {"label"}, "");
    card = panels::card(ui(), "Running", panel.count_label);
    panel.list_box = ui().vbox({}, 8);
    ui().insert_child(card, dori_ui::ui::Ui::kEnd, panel.list_box);
    panel.progress_bar = ui().progress_bar(0);
    panel.progress_box = ui().vbox({panel.progress_bar}, 0);
    ui().set_visible(panel.progress_box, false);
    show(ui().vbox({card, panel.progress_box}, 0));
    return panel;
  }
};

}  // namespace dori_launcher::testing
