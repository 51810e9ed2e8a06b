#pragma once
// The installed list's tests: an App over the temporary home, a profile's
// content folder with files and records, and the list's own records.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "dori/core/instance/installed_assets.hpp"
#include "dori/launcher/app/app.hpp"
#include "dori/launcher/screens/profile/folder_watch.hpp"
#include "dori/launcher/screens/profile/packs/installed_view.hpp"
#include "dori/launcher/screens/profile/packs/rows.hpp"
#include "dori/launcher/screens/profile/packs/update_check.hpp"
#include "dori/launcher/widgets/background.hpp"
#include "dori/testsupport/temp_home.hpp"
#include "dori/ui/ui/ui.hpp"
#include "packs_fixture.hpp"

namespace list_test {

namespace fs = std::filesystem;
using dori_core::instance::ContentKind;
using dori_ui::node::NodeId;
using dori_ui::ui::Ui;
namespace packs = dori_launcher::screens::instance::packs;
namespace selection = dori_launcher::screens::instance::selection;

// Forgets what the UI thread keeps between lists.
inline void forget_list_state() {
  packs::folder_stamps().clear();
  dori_launcher::screens::instance::folder_counters().clear();
  packs::stats_cache().clear();
  packs::pending_stats().clear();
}

class ListTest : public packs_test::CatalogueTest {
 protected:
  ListTest() {
    dori_launcher::app::AppParts parts;
    parts.env.data_dir = home.data_dir();
    dori_launcher::app::detail::install_app(std::make_shared<dori_launcher::app::App>(std::move(parts)));
    forget_list_state();
    server.route("POST", "/v2/version_files", Reply::json("{}"));
  }
  ~ListTest() override {
    // Background work ends before the catalogue and the App go.
    settle_jobs();
    forget_list_state();
    dori_launcher::app::detail::forget_app();
  }

  using Reply = dori::testsupport::Reply;

  // Runs the UI's tasks until the background jobs this test started are done.
  void settle_jobs() {
    packs_test::pump_until(ui, [this] { return dori_launcher::widgets::completions::waiting_after(first_job_) == 0; });
  }

  fs::path data() const { return home.data_dir(); }
  fs::path folder(ContentKind kind = ContentKind::Mod) const {
    return dori_core::instance::content_dir(kind, data(), "p1");
  }
  void file(const std::string& name, ContentKind kind = ContentKind::Mod, const std::string& bytes = "x") {
    fs::create_directories(folder(kind));
    dori::testsupport::write_file(folder(kind) / name, bytes);
  }
  void record(const std::string& name, const std::string& title, ContentKind kind = ContentKind::Mod,
              const std::string& version = "v1") {
    dori_core::instance::InstalledAsset a;
    a.project_id = "P-" + name;
    a.version_id = version;
    a.filename = name;
    a.title = title;
    ASSERT_TRUE(dori_core::instance::record_installed_asset(data(), "p1", kind, a));
  }
  packs::PackTabPtr tab(ContentKind kind = ContentKind::Mod) const {
    auto t = std::make_shared<packs::PackTab>();
    t->profile.id = "p1";
    t->profile.mc_version = "1.21.1";
    t->folder = folder(kind);
    t->kind = kind;
    return t;
  }

  // The texts of the node's subtree, in order.
  std::vector<std::string> texts(NodeId root) const {
    std::vector<std::string> out;
    for (const NodeId n : ui.lookup_all(root, "Label")) {
      if (const std::string t = ui.text(n); !t.empty()) out.push_back(t);
    }
    return out;
  }
  // Whether one of the node's texts is exactly `text`.
  bool shows(NodeId root, const std::string& text) const {
    const auto all = texts(root);
    return std::find(all.begin(), all.end(), text) != all.end();
  }

  Ui ui;

 private:
  std::uint64_t first_job_ = dori_launcher::widgets::completions::last_id();
};

}  // namespace list_test
