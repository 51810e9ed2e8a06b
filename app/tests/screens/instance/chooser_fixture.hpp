#pragma once
// The version menu's and install dialog's tests: the loopback catalogue,
// an App over the temporary data folder (core services, theme, alerts) and
// a window whose root hosts the menus, dialogs and toasts.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "dori/core/download/download.hpp"
#include "dori/core/instance/paths.hpp"
#include "dori/core/theme/theme.hpp"
#include "dori/launcher/app/app.hpp"
#include "dori/launcher/screens/profile/packs/pack_tab.hpp"
#include "dori/launcher/widgets/background.hpp"
#include "dori/ui/css/sheets.hpp"
#include "dori/ui/event/event.hpp"
#include "dori/ui/event/routing.hpp"
#include "dori/ui/node/kind.hpp"
#include "dori/ui/ui/ui.hpp"
#include "packs_fixture.hpp"
#include "ui_fixture.hpp"

namespace chooser_test {

using dori_ui::node::NodeId;
using dori_ui::ui::Ui;
using packs_test::Reply;

class ChooserTest : public packs_test::CatalogueTest {
 protected:
  // A scripted App reduces motion.
  explicit ChooserTest(bool scripted = true) : first_job_(dori_launcher::widgets::completions::last_id()) {
    dori_launcher::app::detail::forget_app();
    dori_launcher::app::AppParts parts;
    parts.env.data_dir = home.data_dir();
    parts.scripted = scripted;
    parts.theme = dori_core::theme::builtin_themes().at(0);
    app_ = std::make_shared<dori_launcher::app::App>(std::move(parts));
    dori_launcher::app::detail::install_app(app_);
    ui.set_base_sheet(dori_ui::css::default_stylesheet());
    root = ui.create(dori_ui::node::Kind::plain(dori_ui::node::KindTag::StackPane), "StackPane", {"root"});
    window = dori_ui::testing::add_window(ui, root);
    ui.windows()[window].width = 900;
    ui.windows()[window].height = 700;
    ui.layout();
  }
  // The test's background work ends here, while the catalogue is still this
  // test's loopback server: a changelog fetched after it would ask the
  // default catalogue host in the next test.
  ~ChooserTest() override {
    drain(first_job_);
    dori_launcher::app::detail::forget_app();
  }

  std::filesystem::path mods() const { return dori_core::instance::mods_dir(home.data_dir(), "p1"); }

  // The Mods tab of profile "p1" on Minecraft 1.21.1, its toasts on `root`.
  dori_launcher::screens::instance::packs::PackTabPtr tab(std::optional<std::string> game_version = "1.21.1") {
    auto t = std::make_shared<dori_launcher::screens::instance::packs::PackTab>();
    t->profile.id = "p1";
    t->profile.mc_version = std::move(game_version);
    t->folder = mods();
    t->overlay = root;
    t->body_host = root;
    t->kind = dori_core::instance::ContentKind::Mod;
    return t;
  }

  // A catalogue project reply, after `delay`.
  void project(const std::string& id, const std::string& title,
               std::chrono::milliseconds delay = std::chrono::milliseconds(0)) {
    Reply reply = Reply::json(R"({"id":")" + id + R"(","slug":")" + id + R"(","title":")" + title +
                              R"(","description":"d","downloads":1,"followers":1})");
    reply.delay = delay;
    server.route("GET", "/v2/project/" + id, reply);
  }
  // A file the catalogue serves, as a version's "files" member.
  std::string served_file(const std::string& name) {
    const std::string bytes = "jar bytes of " + name;
    server.route("GET", "/files/" + name, Reply::text(bytes));
    return R"([{"url":")" + server.url("/files/" + name) + R"(","filename":")" + name + R"(","hashes":{"sha1":")" +
           dori_core::download::sha1_hex(bytes) + R"("},"primary":true,"size":)" + std::to_string(bytes.size()) +
           "}]";
  }

  // The texts of the labels under `node`, in document order.
  std::vector<std::string> texts(NodeId node) const {
    std::vector<std::string> out;
    for (const NodeId n : ui.lookup_all(node, "Label")) out.push_back(ui.text(n));
    return out;
  }
  // The text of every toast shown so far.
  std::vector<std::string> toasts() const {
    std::vector<std::string> out;
    for (const NodeId t : ui.lookup_all(root, ".toast")) {
      for (const std::string& text : texts(t)) out.push_back(text);
    }
    return out;
  }
  // A click on the node, as the pointer gives it.
  void click(NodeId node) {
    dori_ui::event::InputEvent event;
    event.type = dori_ui::event::EventType::Clicked;
    event.target = node;
    dori_ui::event::deliver_direct(ui, node, event);
  }
  // Runs posted tasks until every background job started since `job` ended.
  void drain(std::uint64_t job) {
    packs_test::pump_until(ui, [&] { return dori_launcher::widgets::completions::waiting_after(job) == 0; });
  }

  Ui ui;
  NodeId root;
  std::size_t window = 0;

 private:
  std::uint64_t first_job_;  // the newest background job before the test's
  dori_launcher::app::AppPtr app_;
};

}  // namespace chooser_test
