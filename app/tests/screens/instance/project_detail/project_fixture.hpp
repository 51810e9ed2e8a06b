#pragma once
// The project page's tests: the loopback catalogue serving a project, its
// versions and its pictures, an App over the temporary home, and a window
// whose root is the page's container.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dori/launcher/common/res.hpp"
#include "dori/launcher/screens/profile/project_detail/project_detail.hpp"
#include "dori/ui/node/node.hpp"
#include "screens/instance/chooser_fixture.hpp"

namespace project_test {

using dori_core::modrinth::ProjectVersion;
using dori_ui::node::NodeId;
using dori_ui::ui::Ui;
using packs_test::Reply;
namespace project_detail = dori_launcher::screens::instance::project_detail;

// A catalogue version reply: its id, number and type (none: no key).
inline std::string version_json(const std::string& id, const std::string& number,
                                const std::string& type = "release") {
  std::string json = R"({"id":")" + id + R"(","project_id":"P1","version_number":")" + number +
                     R"(","game_versions":["1.21","1.21.1"],"loaders":["fabric"],)"
                     R"("date_published":"2024-06-01T00:00:00Z","files":[])";
  if (!type.empty()) json += R"(,"version_type":")" + type + R"(")";
  return json + "}";
}

inline std::string array_of(const std::vector<std::string>& items) {
  std::string out = "[";
  for (const std::string& item : items) out += (out.size() > 1 ? "," : "") + item;
  return out + "]";
}

class ProjectPageTest : public chooser_test::ChooserTest {
 protected:
  ProjectPageTest() : ChooserTest(false) {
    profile.id = "p1";
    profile.mc_version = "1.21.1";
    const auto logo = *dori_launcher::res::asset_bytes("logo.png");
    png = Reply::text(std::string(reinterpret_cast<const char*>(logo.data()), logo.size()));
    png.content_type = "image/png";
    // The shared picture store keeps its connections: closed here, the
    // server's end does not wait for them.
    png.headers = {{"Connection", "close"}};
  }
  ~ProjectPageTest() override { drain(first_job_); }

  // The project "P1" ("sodium") with the gallery pictures and the body.
  void serve_project(const std::vector<std::string>& gallery = {}, const std::string& body = "Fast.") {
    std::vector<std::string> pictures;
    for (std::size_t i = 0; i < gallery.size(); ++i) {
      server.route("GET", "/g/" + gallery[i] + ".png", png);
      pictures.push_back(R"({"url":")" + server.url("/g/" + gallery[i] + ".png") + R"(","featured":false,"title":")" +
                         gallery[i] + R"("})");
    }
    server.route("GET", "/v2/project/P1",
                 Reply::json(R"({"id":"P1","slug":"sodium","title":"Sodium","description":"A modern rendering engine",)"
                             R"("body":)" + nlohmann::json(body).dump() +
                             R"(,"downloads":1234,"followers":999,"categories":["optimization","utility","a","b","c","d","e"],)"
                             R"("gallery":)" + array_of(pictures) + "}"));
  }
  void serve_versions(const std::vector<std::string>& versions) {
    server.route("GET", "/v2/project/P1/version", Reply::json(array_of(versions)));
  }
  // The profile's mods record holding these version ids.
  void installed(const std::vector<std::string>& version_ids) {
    int n = 0;
    for (const std::string& id : version_ids) {
      const std::string file = "m" + std::to_string(n++) + ".jar";
      dori::testsupport::write_file(mods() / file, "x");
      dori_core::instance::InstalledAsset a;
      a.project_id = "P1";
      a.version_id = id;
      a.filename = file;
      ASSERT_TRUE(dori_core::instance::record_installed_asset(home.data_dir(), "p1",
                                                              dori_core::instance::ContentKind::Mod, a));
    }
  }

  // Opens "P1" for the profile's mods in the container (the root by
  // default) and waits for the page.
  void open(std::optional<NodeId> container = std::nullopt) {
    const auto job = dori_launcher::widgets::completions::last_id();
    project_detail::show(ui, container.value_or(root), profile, dori_core::instance::ContentKind::Mod, mods(), "P1",
                         on_back());
    drain(job);
    ui.layout();
  }
  dori_launcher::screens::instance::packs::UiAction on_back() {
    return std::make_shared<const std::function<void(Ui&)>>([this](Ui&) { ++backs; });
  }

  // The first button under `node` with the text.
  NodeId button(NodeId node, const std::string& text) const {
    for (const NodeId b : ui.lookup_all(node, "Button")) {
      if (ui.text(b) == text) return b;
    }
    ADD_FAILURE() << "no button " << text;
    return {};
  }
  bool disabled(NodeId node) const { return ui.node(node)->disabled; }
  // The texts of the labels and buttons under `node`, in document order.
  std::vector<std::string> shown(NodeId node) const {
    std::vector<std::string> out;
    const dori_ui::node::Node* n = ui.node(node);
    if (!n) return out;
    if (n->type_name == "Label" || n->type_name == "Button") {
      if (std::string t = ui.text(node); !t.empty()) out.push_back(std::move(t));
    }
    for (const NodeId child : n->children) {
      for (std::string& t : shown(child)) out.push_back(std::move(t));
    }
    return out;
  }
  // The page's tab buttons.
  std::vector<NodeId> tab_buttons() const {
    const auto bars = ui.lookup_all(root, ".view-switch");
    return bars.empty() ? std::vector<NodeId>{} : ui.children(bars.at(0));
  }
  std::vector<std::string> tab_titles() const {
    std::vector<std::string> out;
    for (const NodeId b : tab_buttons()) out.push_back(ui.text(b));
    return out;
  }
  NodeId page_column() const { return ui.children(ui.children(root).at(0)).at(0); }

  dori_core::instance::Instance profile;
  Reply png;
  int backs = 0;

 private:
  std::uint64_t first_job_ = dori_launcher::widgets::completions::last_id();
};

}  // namespace project_test
