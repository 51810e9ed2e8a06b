#pragma once
// The Customize page headless over a shell, a temporary data folder and a
// fake clock driving the animation list, at scale 1: what its tests open,
// read and wait for.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "app/shell_desk.hpp"
#include "dori/launcher/screens/customize/file/documents.hpp"
#include "dori/launcher/screens/customize/page.hpp"
#include "dori/launcher/widgets/background.hpp"
#include "dori/system/properties.hpp"
#include "dori/testsupport/scoped_env.hpp"
#include "dori/ui/anim/pulse.hpp"
#include "held_look_writer.hpp"
#include "pump_tasks.hpp"

namespace dori_launcher::screens::customize::testing_desk {

namespace fs = std::filesystem;
using dori_core::Json;
using dori_ui::node::NodeId;
using dori_ui::ui::Ui;

struct Customize {
  testing::ShellDesk desk;
  dori::testsupport::ScopedEnv look{dori_system::properties::env_name("dori.screenLook"), std::nullopt};

  Customize() {
    customize_file::forget_documents();
    selected_screen().clear();
  }
  ~Customize() { customize_file::forget_documents(); }

  Ui& ui() { return desk.ui; }
  fs::path data() { return desk.app->env().data_dir; }
  fs::path config(const char* file) { return data() / "config" / file; }
  // The file once the look writer has done every write queued so far.
  std::string stored(const char* file) {
    EXPECT_TRUE(testing::looks_written());
    return dori::testsupport::read_or_empty(config(file));
  }
  bool exists(const char* file) {
    EXPECT_TRUE(testing::looks_written());
    return fs::exists(config(file));
  }
  Json section(const char* name) { return (*customize_file::screens_document(data()))[name]; }

  // The shown page's root.
  NodeId open() {
    show(desk.app, ui());
    ui().layout();
    return page();
  }
  NodeId page() {
    const auto pages = ui().lookup_all(desk.handles.window_root, ".customize-page");
    return pages.empty() ? NodeId{} : pages.back();
  }
  // The screen tabs: the header column's bar (the cards have segment bars
  // of their own).
  NodeId tab_bar() { return ui().children(ui().children(page()).at(0)).at(2); }
  std::vector<NodeId> tabs() { return ui().children(tab_bar()); }
  NodeId tab(const std::string& text) {
    for (const NodeId t : tabs()) {
      if (ui().text(t) == text) return t;
    }
    ADD_FAILURE() << text;
    return {};
  }
  std::vector<std::string> active_tabs() {
    std::vector<std::string> out;
    for (const NodeId t : tabs()) {
      if (ui().has_class(t, "segmented-button-active")) out.push_back(ui().text(t));
    }
    return out;
  }
  // The preview column: the frame, then the caption.
  NodeId preview_column() {
    const NodeId body = ui().children(page()).at(1);
    return ui().children(ui().children(body).at(0)).at(0);
  }
  NodeId frame() { return ui().children(preview_column()).at(0); }
  NodeId caption() { return ui().children(preview_column()).at(1); }
  NodeId pane() { return ui().children(ui().children(frame()).at(0)).at(0); }
  // The "Reset this screen" button of the settings column, if any.
  std::optional<NodeId> reset_button() {
    for (const NodeId b : ui().lookup_all(page(), ".ghost-button")) {
      if (ui().text(b) == "Reset this screen") return b;
    }
    return std::nullopt;
  }

  // A record of the page's kind whose column and preview stand in the
  // window, for rows built on their own.
  PagePtr rows_page() {
    const PagePtr p = make_page(ui(), data());
    ui().insert_child(desk.handles.content_host, Ui::kEnd, p->column);
    ui().insert_child(desk.handles.content_host, Ui::kEnd, p->preview);
    return p;
  }
  // Whether a node left the tree: a rebuild takes the old nodes out at once
  // and destroys them at the next animation step.
  bool taken(NodeId node) { return !ui().live(node) || !ui().node(node)->parent; }
  // A mark in the preview that the next redraw takes away.
  NodeId mark(const PagePtr& p) {
    const NodeId m = ui().region();
    ui().insert_child(p->preview, Ui::kEnd, m);
    return m;
  }

  // The fake clock moved by `ms` in 10 ms frames.
  void frames(int ms) {
    for (int t = 0; t < ms; t += 10) {
      desk.clock.advance(std::chrono::milliseconds(10));
      dori_ui::anim::pulse(ui(), false);
    }
  }
  void settle_tasks(std::uint64_t first) {
    EXPECT_TRUE(launcher_test::pump_until(ui(), [first] { return widgets::completions::waiting_after(first) == 0; }));
  }
  std::string last_toast() {
    const auto toasts = ui().lookup_all(desk.handles.window_root, ".toast");
    if (toasts.empty()) return {};
    const auto parts = ui().children(toasts.back());
    const dori_ui::node::Node* badge = ui().node(parts.front());
    return ui().text(parts.back()) + " | " + (badge && badge->inline_style ? *badge->inline_style : "");
  }
};

}  // namespace dori_launcher::screens::customize::testing_desk
