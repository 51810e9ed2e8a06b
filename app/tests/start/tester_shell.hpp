#pragma once
// The started shell signed in to a loopback tester service, the tester
// window state fresh, the launcher log in a temporary folder; what the
// tester window shows and asks for.

#include <algorithm>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "dori/core/log_file.hpp"
#include "dori/launcher/screens/tester/window.hpp"
#include "dori/system/log.hpp"
#include "dori/testsupport/fixture_server.hpp"
#include "dori/testsupport/temp_home.hpp"
#include "dori/ui/node/kind.hpp"
#include "dori/ui/ui/window.hpp"
#include "start/shell_fixture.hpp"

namespace dori_launcher::testing {

struct TesterShell {
  BuiltShell shell;
  dori::testsupport::TempDir logs;

  explicit TesterShell(std::optional<std::string> me = std::nullopt) {
    screens::tester::window::state() = {};
    dori_system::log::set_log_path(logs.path() / "launcher.log");
    dori::testsupport::write_file(shell.data_dir() / "config/network.json",
                                  R"({"serverUrl": ")" + shell.world.server.base_url() + "\"}");
    shell.app->net()->core->token->set("session-1");
    if (me) shell.world.server.route("GET", "/v1/tester/me", dori::testsupport::Reply::json(*me));
  }
  ~TesterShell() {
    screens::tester::window::state() = {};
    dori_system::log::set_log_path({});
  }
  dori_ui::ui::Ui& ui() { return shell.ui(); }
  std::size_t window() const { return *screens::tester::window::state().window; }
  dori_ui::node::NodeId root() { return ui().windows()[window()].root; }
  // Opened through the page name and its owner check answered.
  void open() {
    shell.app->navigate(ui(), "testing");
    ASSERT_TRUE(shell.world.settle());
    ui().layout();
  }
  std::string log_text() {
    dori_core::flush_log();  // lines still on their way are written
    return dori::testsupport::read_or_empty(logs.path() / "launcher.log");
  }
  std::size_t me_requests() { return requests_to("/v1/tester/me").size(); }
  // The labels of the navigation entries a tester sees.
  std::vector<std::string> entries() {
    std::vector<std::string> out;
    for (const screens::tester::window::NavEntry& e : screens::tester::window::state().nav) {
      if (ui().node(e.button)->visible && ui().node(e.button)->managed) out.push_back(ui().text(e.button));
    }
    return out;
  }
  std::vector<std::string> highlighted() {
    std::vector<std::string> out;
    for (const screens::tester::window::NavEntry& e : screens::tester::window::state().nav) {
      if (ui().has_class(e.button, "tw-nav-active")) out.emplace_back(e.id);
    }
    return out;
  }
  dori_ui::node::NodeId page() { return ui().children(*screens::tester::window::state().content).at(0); }
  std::vector<std::string> page_texts() { return shell.texts_under(page()); }
  dori_ui::node::NodeId in_page(const std::string& text) {
    const auto hit = shell.find_text(page(), text);
    EXPECT_TRUE(hit) << text;
    return hit.value_or(dori_ui::node::NodeId{});
  }
  // The requests the service got for the path, in order.
  std::vector<dori::testsupport::RecordedRequest> requests_to(const std::string& path) {
    std::vector<dori::testsupport::RecordedRequest> out;
    for (const auto& r : shell.world.server.requests())
      if (r.path == path) out.push_back(r);
    return out;
  }
  // A list page's own box: the content of its scroll pane.
  dori_ui::node::NodeId page_box() {
    const auto* scroll = ui().node(page())->kind.get<dori_ui::node::ScrollPaneData>();
    return ui().children(scroll->content_holder).at(0);
  }
  // Which requests the window got, by name, since the last call.
  std::vector<std::string> take_requests(std::size_t w) {
    std::vector<std::string> out;
    for (const auto& r : ui().windows()[w].requests) {
      if (std::holds_alternative<dori_ui::ui::request::Show>(r)) out.emplace_back("Show");
      if (std::holds_alternative<dori_ui::ui::request::Hide>(r)) out.emplace_back("Hide");
      if (std::holds_alternative<dori_ui::ui::request::ToFront>(r)) out.emplace_back("ToFront");
    }
    ui().windows()[w].requests.clear();
    return out;
  }
};

}  // namespace dori_launcher::testing
