#pragma once
// The shell of a staff member against the loopback service, for the news
// editors and the bug-report board: the feed marks the viewer as staff,
// the news pictures start and end empty, and the requests a path got and
// the topmost dialog's texts can be read.

#include <optional>
#include <string>
#include <vector>

#include "dori/launcher/screens/news/news_ui/pictures.hpp"
#include "start/held_replies.hpp"
#include "start/shell_fixture.hpp"

namespace dori_launcher::testing {

struct StaffWorld {
  BuiltShell shell;

  StaffWorld() {
    screens::news::news_ui::forget_pictures();
    server().route("GET", "/v1/news", dori::testsupport::Reply::json(R"({"owner":true,"posts":[],"polls":[]})"));
  }
  ~StaffWorld() {
    EXPECT_TRUE(shell.world.settle());
    screens::news::news_ui::forget_pictures();
  }
  dori_ui::ui::Ui& ui() { return shell.ui(); }
  dori::testsupport::FixtureServer& server() { return shell.world.server; }
  bool dialog_open() { return !ui().windows()[shell.handles.window].layers.empty(); }
  // The first node showing the text in the topmost dialog that has one.
  std::optional<dori_ui::node::NodeId> in_dialog(const std::string& text) {
    const auto& layers = ui().windows()[shell.handles.window].layers;
    for (auto layer = layers.rbegin(); layer != layers.rend(); ++layer) {
      if (auto hit = shell.find_text(*layer, text)) return hit;
    }
    return std::nullopt;
  }
  // The requests that came for the path, in order.
  std::vector<dori::testsupport::RecordedRequest> sent(const std::string& path) {
    std::vector<dori::testsupport::RecordedRequest> out;
    for (auto& r : server().requests()) {
      if (r.path == path) out.push_back(std::move(r));
    }
    return out;
  }
};

}  // namespace dori_launcher::testing
