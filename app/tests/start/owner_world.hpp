#pragma once
// The Owner page's test world: the shell headless at 1240 x 790 with the
// service's admin paths on the loopback fixture server, recording what the
// page sends, and readers of what the page shows.

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "dori/core/json.hpp"
#include "dori/launcher/screens/owner/view.hpp"
#include "dori/testsupport/fake_clock.hpp"
#include "dori/ui/pickers/date_picker.hpp"
#include "dori/ui/ui/ui.hpp"
#include "paint/paint_fixture.hpp"
#include "start/describe_fixture.hpp"
#include "start/page_reads.hpp"
#include "start/shell_fixture.hpp"

namespace dori_launcher::testing {

namespace owner_view = screens::owner::view;
using dori::testsupport::RecordedRequest;
using dori::testsupport::Reply;
using dori_core::Json;
using dori_ui::node::NodeId;

// Three items: one testing without a name, one released, one hidden.
constexpr const char* kThreeItems = R"({"items":[
  {"id":"wings_ember","name":"Ember Wings","status":"released","price":1200,"collection":"winter",
   "availableUntil":1735689600000},
  {"id":"cape_frost","status":"testing","price":800,"collection":""},
  {"id":"aura_void","name":"Void Aura","status":"hidden","price":500,"accent":"#8844ff"}],
  "collections":[{"id":"winter"},{"id":"summer"}],"featured":"winter"})";

struct OwnerWorld : PageReads<OwnerWorld> {
  dori::testsupport::FakeClock clock;
  BuiltShell shell{true};

  explicit OwnerWorld(const std::string& catalog = kThreeItems) {
    clock.drive_from_this_thread();
    // 2025-06-01T00:00Z.
    clock.set_wall(dori::clock::WallTime(std::chrono::milliseconds(1748736000000)));
    *owner_view::state().borrow_mut() = owner_view::OwnerState{};
    shell.app->net()->core->token->set("session-1");
    server().route("GET", "/v1/admin/cosmetics", Reply::json(catalog));
    server().route("POST", "/v1/admin/cosmetics/item", [](const RecordedRequest& r) {
      const Json body = Json::parse(r.body);
      Json reply = body["item"];
      if (reply["id"] == "cape_frost") reply.erase("status");
      return Reply::json(reply.dump());
    });
    server().route("POST", "/v1/admin/cosmetics/featured", Reply::json(R"({"ok":true})"));
    shell.sign_in();
  }
  ~OwnerWorld() {
    *owner_view::state().borrow_mut() = owner_view::OwnerState{};
    EXPECT_TRUE(shell.settle_motion());
  }

  NodeId open() { return open_page("owner"); }
  std::vector<std::string> texts_of(const std::string& selector) {
    std::vector<std::string> out;
    for (const NodeId n : ui().lookup_all(page(), selector)) out.push_back(ui().text(n));
    return out;
  }
  std::vector<std::string> counts() { return texts_of(".snav-count"); }
  std::vector<std::string> tiles() { return texts_of(".t-title-sm"); }
  std::vector<NodeId> nav_rows() { return ui().lookup_all(page(), ".snav"); }
  NodeId nav_row(const std::string& label) {
    for (const NodeId row : nav_rows()) {
      if (shell.find_text(row, label)) return row;
    }
    ADD_FAILURE() << label;
    return {};
  }
  std::string active_row() {
    for (const NodeId row : nav_rows()) {
      if (ui().has_class(row, "snav-active")) return ui().text(ui().lookup_all(row, ".label").at(0));
    }
    return "";
  }
  // The item rows, in order.
  std::vector<NodeId> rows() {
    std::vector<NodeId> out;
    for (const NodeId n : ui().lookup_all(page(), "HBox")) {
      if (ui().has_class(n, "card")) out.push_back(n);
    }
    return out;
  }
  std::vector<NodeId> shown_rows() {
    std::vector<NodeId> out;
    for (const NodeId r : rows()) {
      if (ui().node(r)->visible) out.push_back(r);
    }
    return out;
  }
  NodeId row_of(const std::string& id) {
    for (const NodeId r : rows()) {
      if (shell.find_text(r, id)) return r;
    }
    ADD_FAILURE() << id;
    return {};
  }
  NodeId price_field(NodeId row) { return ui().lookup_all(row, "TextField").at(0); }
  NodeId picker(NodeId row) { return ui().lookup_all(row, "DatePicker").at(0); }
  std::optional<dori_ui::pickers::Date> picked(NodeId row) { return ui().data_of<dori_ui::pickers::DatePickerState>(picker(row))->value; }
  NodeId message(NodeId row) { return ui().lookup_all(row, ".t-muted").at(0); }
  NodeId save(NodeId row) { return ui().lookup_all(row, ".primary-button").at(0); }
  std::vector<std::string> bodies(const std::string& path) {
    std::vector<std::string> out;
    for (const auto& r : server().requests()) {
      if (r.path == path && r.method == "POST") out.push_back(r.body);
    }
    return out;
  }
  // Runs the action and the completions it started, leaving the toasts up.
  void act_now(NodeId node) {
    ui().fire_action(node);
    EXPECT_TRUE(shell.world.settle());
  }
  std::string last_toast() {
    const std::vector<std::string> all = shell.toasts();
    return all.empty() ? std::string() : all.back();
  }
  // The node alone on the page, against its description and its picture.
  void expect_alone(NodeId node, const std::string& name) {
    const NodeId holder = ui().vbox({node}, 0);
    ui().set_padding(holder, {24, 24, 24, 24});
    ui().replace_children(page(), {holder});
    settle();
    ASSERT_TRUE(shell.world.pulse_until([&] { return !any_finite_motion(ui()); }));
    expect_description(describe_subtree(ui(), node), name);
    ui().set_fixed_clock(0);
    const auto painted = dori_ui::testing::paint_surface(ui(), shell.handles.window)->snapshot();
    EXPECT_TRUE(dori_ui::testing::matches_golden(painted, name + "_x1"));
  }
  std::size_t loads() {
    std::size_t n = 0;
    for (const auto& r : server().requests()) n += r.path == "/v1/admin/cosmetics" ? 1 : 0;
    return n;
  }
};

}  // namespace dori_launcher::testing
