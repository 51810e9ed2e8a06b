// The Mods tab's installed list pictured in its list and grid views: recorded
// mods (one with a newer version, one switched off), a jar without a record
// and the managed Fabric API, with the catalogue's authors, statistics and
// first search page answered by the loopback server (DORI_UPDATE_GOLDEN=1 writes them anew).

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <tuple>
#include <vector>

#include "dori/core/instance/installed_assets.hpp"
#include "dori/core/instance/paths.hpp"
#include "dori/launcher/screens/profile/folder_watch.hpp"
#include "dori/launcher/screens/profile/packs/pack_tab.hpp"
#include "dori/launcher/screens/profile/page.hpp"
#include "paint/paint_fixture.hpp"
#include "start/profile_page_fixture.hpp"
#include "start/shell_fixture.hpp"
#include "ui_fixture.hpp"

namespace dori_launcher::screens::instance {
namespace {

namespace fs = std::filesystem;
using dori::testsupport::Reply;
using dori_core::instance::ContentKind;
using dori_core::instance::InstalledAsset;

// Pictures the window with five jars in a profile's mods folder, once per layout, and compares
// each painting with a stored one. The constructor writes the jars, records three of them and sets
// the server's replies. open() then navigates and waits until the answers are in and the motion
// has ended, and expect_picture() paints. Files, records and replies must stand before open()
// runs, and the grid test writes its view choice before it as well. One table feeds the jars, the
// records and the project replies, so the three agree.
struct Recorded {
  const char* file;
  const char* project;
  const char* title;
  const char* version;
  const char* author;
  std::uint64_t downloads;
  std::uint64_t followers;
};

// The file name is the one on disk, so the switched-off row carries its ".disabled" ending. The
// texts are pasted into JSON unescaped, so a quote or backslash in a row would break the replies.
constexpr Recorded kRecorded[] = {
    {"sodium-0.6.0.jar", "AANobbMI", "Sodium", "mc1.21.4-0.6.0", "jellysquid3", 62'500'000, 9'100},
    {"lithium-0.14.3.jar", "gvQqBUqZ", "Lithium", "mc1.21.4-0.14.3", "2No2Name", 31'200'000, 4'700},
    {"iris-1.8.1.jar.disabled", "YL57xq9U", "Iris Shaders", "1.8.1+1.21.4", "coderbot", 54'800'000, 8'300},
};

class ProfileListPicture : public ::testing::Test {
 protected:
  ProfileListPicture() {
    w_.add_profile(testing::survival_profile());
    const fs::path data = w_.data_dir();
    const fs::path mods = dori_core::instance::mods_dir(data, "survival");
    std::string projects = "[";
    for (const Recorded& r : kRecorded) {
      // The body is one letter repeated and no zip archive, so a title can't be read from inside
      // the jar.
      dori::testsupport::write_file(mods / r.file, std::string(1'200'000, 'j'));
      InstalledAsset asset;
      asset.project_id = r.project;
      // Sodium becomes "AANobbMI-v1" here, while the version reply further down offers
      // "AANobbMI-v2".
      asset.version_id = std::string(r.project) + "-v1";
      // The record holds the name without the switched-off ending: "iris-1.8.1.jar.disabled" gives
      // "iris-1.8.1.jar". For the other rows find() returns npos, and substr() then keeps the
      // whole name.
      asset.filename = std::string(r.file).substr(0, std::string(r.file).find(".disabled"));
      asset.title = r.title;
      asset.version_number = r.version;
      asset.description = std::string(r.title) + " from the catalogue";
      EXPECT_TRUE(dori_core::instance::record_installed_asset(data, "survival", ContentKind::Mod, asset));
      w_.world.server.route("GET", std::string("/v2/project/") + r.project + "/members",
                            Reply::json(R"([{"role":"Owner","user":{"username":")" + std::string(r.author) + R"("}}])"));
      // The string starts as "[", length 1, so the first project gets no comma and the later ones
      // do. The closing bracket is added after the loop.
      projects += std::string(projects.size() > 1 ? "," : "") + R"({"id":")" + r.project + R"(","slug":")" +
                  r.title + R"(","title":")" + r.title + R"(","downloads":)" + std::to_string(r.downloads) +
                  R"(,"followers":)" + std::to_string(r.followers) + "}";
    }
    w_.world.server.route("GET", "/v2/projects", Reply::json(projects + "]"));
    // Sodium has a newer build for the profile's game version.
    w_.world.server.route(
        "GET", "/v2/project/AANobbMI/version",
        Reply::json(R"([{"id":"AANobbMI-v2","project_id":"AANobbMI","version_number":"mc1.21.4-0.6.1",)"
                    R"("version_type":"release","game_versions":["1.21.4"],"loaders":["fabric"],)"
                    R"("date_published":"2025-02-01T00:00:00Z","files":[]}])"));
    // The add panel's first page: the most downloaded mods.
    std::string hits;
    // Downloads are text here and go into the JSON without quotes, which makes them numbers there.
    // The braced list needs all its tuples to be of one type, so each field stays a string
    // literal.
    for (const auto& [id, slug, title, author, downloads] :
         {std::tuple{"AANobbMI", "sodium", "Sodium", "jellysquid3", "62500000"},
          std::tuple{"mOgUt4GM", "modmenu", "Mod Menu", "Prospector", "38400000"},
          std::tuple{"NNAgCjsB", "entityculling", "Entity Culling", "tr7zw", "29900000"}}) {
      hits += std::string(hits.empty() ? "" : ",") + R"({"project_id":")" + id + R"(","slug":")" + slug +
              R"(","title":")" + title + R"(","description":")" + title + R"( for Fabric","author":")" + author +
              R"(","downloads":)" + downloads + R"(,"project_type":"mod"})";
    }
    w_.world.server.route("GET", "/v2/search", Reply::json(R"({"hits":[)" + hits + R"(],"total_hits":3})"));
    dori::testsupport::write_file(mods / "fabric-api-0.115.0+1.21.4.jar", std::string(2'400'000, 'f'));
    dori::testsupport::write_file(mods / "my-tweaks.jar", std::string(40'000, 't'));
  }

  // The page on its Mods tab with every lookup answered and every entrance over.
  void open() {
    // A failed ASSERT in here returns from open() alone and the test body runs on; its own check
    // for "Sodium" then stands before the picture.
    w_.app->navigate(ui(), "profile");
    ASSERT_TRUE(w_.world.pulse_until([&] { return !w_.app->state().borrow()->leaving_page; }));
    ASSERT_TRUE(w_.world.settle());
    // These frames may start further work, so the page is settled a second time after them.
    w_.world.pulses(3);
    ASSERT_TRUE(w_.world.settle());
    ASSERT_TRUE(w_.world.pulse_until([&] { return !testing::finite_motion_under(ui(), w_.handles.window_root); }));
    // Positions are brought up to date after the last frame, before anything is painted.
    ui().layout();
  }
  void expect_picture(const std::string& golden) {
    EXPECT_TRUE(dori_ui::testing::matches_golden(
        dori_ui::testing::paint_surface(ui(), w_.handles.window)->snapshot(), golden));
  }
  dori_ui::ui::Ui& ui() { return w_.ui(); }

  testing::BuiltShell w_;
  FreshPageState fresh_;
};

TEST_F(ProfileListPicture, TheListView) {
  open();
  ASSERT_TRUE(w_.find_text(w_.handles.content_host, "Sodium"));
  expect_picture("profile_mods_list_x1");
}

TEST_F(ProfileListPicture, TheGridView) {
  // Must be written before open(), so that the choice is on disk when the page is built.
  dori::testsupport::write_file(w_.data_dir() / "config" / "pack-view", "grid");
  open();
  ASSERT_TRUE(w_.find_text(w_.handles.content_host, "Sodium"));
  expect_picture("profile_mods_grid_x1");
}

}  // namespace
}  // namespace dori_launcher::screens::instance
