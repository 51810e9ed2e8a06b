#pragma once
// The name-style editor in a headless window with the launcher's style
// sheet, over a temp account folder: built into its host as the Locker does,
// its changes counted, a fixed clock, pointer input through the window's
// routing, and the saved file read back.

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "dori/core/data/equip_file.hpp"
#include "dori/core/data/name_style.hpp"
#include "dori/launcher/screens/locker/name_style_editor.hpp"
#include "dori/testsupport/fake_clock.hpp"
#include "dori/testsupport/temp_home.hpp"
#include "dori/ui/css/sheets.hpp"
#include "installed_app.hpp"
#include "pump_tasks.hpp"
#include "screens/locker/name_style_fixture.hpp"
#include "ui_fixture.hpp"

namespace dori_launcher::screens::locker::testing {

namespace editor = name_style_editor;

struct EditorScene : NameScene {
  dori::testsupport::TempDir dir;
  launcher_test::InstalledApp app{dir.path()};
  NodeId host;
  editor::Refresh changed;
  int changes = 0;  // the runs of the editor's `changed`

  explicit EditorScene(double scale = 1.0) : NameScene(scale) {
    ui.set_base_sheet(dori_ui::css::default_stylesheet());
    ui.add_stylesheet("launcher.css", dori_ui::css::embedded::launcher_css());
    ui.windows()[window].width = 960;
    ui.windows()[window].height = 2200;
    ui.resize(root, 960, 2200);
    ui.set_style(root, "-fx-background-color: -dori-background;");
    ui.add_class(root, "root");
    editor::forget_remembered_style();
    editor::set_enabled(false);
    editor::set_selected_color(0);
    host = ui.vbox({}, 18);
    ui.set_padding(host, {20, 20, 20, 20});
    ui.insert_child(root, dori_ui::ui::Ui::kEnd, host);
    ui.set_pref_width(host, 960);
    changed = std::make_shared<const std::function<void(dori_ui::ui::Ui&)>>([this](dori_ui::ui::Ui&) { ++changes; });
  }
  ~EditorScene() {
    editor::flush_writes();
    editor::forget_remembered_style();
  }

  // Applies the style as the starting point without a rebuild.
  void start_with(const NameStyle& style) { editor::apply(ui, style); }

  std::vector<NodeId> build() {
    const auto nodes = editor::panel(ui, "Aspen", changed);
    ui.replace_children(host, nodes);
    settle();
    return nodes;
  }
  void settle() {
    ui.layout();
    ui.run_posted_tasks();
    ui.layout();
  }

  dori_ui::testing::Pointer pointer() { return {ui, window}; }
  void click(NodeId node, dori_ui::event::MouseButton button = dori_ui::event::MouseButton::Primary) {
    const dori_ui::ui::Bounds at = ui.bounds_in_window(node);
    pointer().click_at(at.x + at.width / 2, at.y + at.height / 2, button);
  }

  // The first node under the host showing exactly the text.
  NodeId labelled(std::string_view text) {
    for (const NodeId n : all(host)) {
      if (ui.text(n) == text) return n;
    }
    ADD_FAILURE() << "no node shows " << text;
    return {};
  }
  std::vector<NodeId> all(NodeId from) {
    std::vector<NodeId> out{from};
    for (std::size_t i = 0; i < out.size(); ++i) {
      for (const NodeId c : ui.children(out[i])) out.push_back(c);
    }
    return out;
  }
  std::vector<NodeId> of_type(NodeId from, std::string_view type) {
    std::vector<NodeId> out;
    for (const NodeId n : all(from)) {
      if (ui.node(n)->type_name == type) out.push_back(n);
    }
    return out;
  }

  std::string style_of(NodeId node) {
    const auto* n = ui.node(node);
    return n && n->inline_style ? *n->inline_style : std::string();
  }

  // What the file holds once every queued write is done.
  std::optional<dori_core::Json> saved() {
    editor::flush_writes();
    return dori_core::data::name_style::read_file(dir.path());
  }
  std::string saved_style() {
    const auto file = saved();
    return file && file->contains("style") ? (*file)["style"].get<std::string>() : std::string();
  }
};

}  // namespace dori_launcher::screens::locker::testing
