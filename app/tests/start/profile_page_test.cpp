// The profile page in the started shell over a real data folder: the tab
// counts and their one-second watch, the remembered tab, the deferred and
// cached tab contents, the header's buttons and "profile" navigation; the
// page on its Mods tab described and pictured (DORI_UPDATE_GOLDEN=1 writes
// both anew).

#include "dori/launcher/screens/instance/page.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "dori/launcher/app/window_frame.hpp"
#include "dori/launcher/screens/instance/folder_watch.hpp"
#include "dori/launcher/screens/instance/packs/pack_tab.hpp"
#include "dori/launcher/screens/instance/tabs.hpp"
#include "paint/paint_fixture.hpp"
#include "start/describe_fixture.hpp"
#include "start/profile_page_fixture.hpp"
#include "start/shell_fixture.hpp"
#include "ui_fixture.hpp"

namespace dori_launcher::screens::instance {
namespace {

namespace fs = std::filesystem;
using dori_ui::node::NodeId;
using testing::BuiltShell;

class ProfilePage : public ::testing::Test {
 protected:
  dori_ui::ui::Ui& ui() { return w_.ui(); }
  fs::path profile_dir() { return w_.data_dir() / "instances" / "survival"; }
  void add_survival(const std::vector<std::string>& mods) { w_.add_profile(testing::survival_profile(), mods); }

  // The page shown, its first tab built and every entrance ended.
  void open() {
    w_.app->navigate(ui(), "profile");
    settle();
  }
  void settle() {
    ASSERT_TRUE(w_.world.pulse_until([&] { return !w_.app->state().borrow()->leaving_page; }));
    w_.world.pulses(2);
    ASSERT_TRUE(w_.world.pulse_until([&] { return !testing::finite_motion_under(ui(), w_.handles.window_root); }));
    ui().layout();
  }
  std::optional<NodeId> find(NodeId root, const std::string& text) { return w_.find_text(root, text); }
  NodeId tab(const std::string& name) {
    const auto hit = find(w_.handles.content_host, name);
    EXPECT_TRUE(hit) << name;
    return hit.value_or(NodeId{});
  }
  // The count label of the tab's button, if it has one.
  std::optional<std::string> count_of(const std::string& name) {
    const std::vector<NodeId> labels = ui().lookup_all(tab(name), ".snav-count");
    if (labels.empty()) return std::nullopt;
    return ui().text(labels.front());
  }
  // The content holder's one child.
  NodeId shown() {
    const std::vector<NodeId> found = ui().lookup_all(w_.handles.content_host, ".profile-bar");
    EXPECT_EQ(found.size(), 1u);
    const NodeId body = *ui().node(found.at(0))->parent;
    const NodeId content = ui().children(body).at(1);
    const std::vector<NodeId> in_holder = ui().children(ui().children(content).at(0));
    EXPECT_EQ(in_holder.size(), 1u);
    return in_holder.at(0);
  }
  bool active(const std::string& name) { return ui().has_class(tab(name), "snav-active"); }
  // Pulses past the next folder poll and its scan's answer.
  void poll() {
    w_.world.pulses(1000 / 16 + 2);
    ASSERT_TRUE(w_.world.settle());
  }

  BuiltShell w_;
  FreshPageState fresh_;
};

TEST_F(ProfilePage, TabsCountFilesOfTheContentFoldersAndWorldsOfSaves) {
  add_survival({"a.jar", "b.jar.disabled", ".hidden"});
  fs::create_directories(profile_dir() / "saves" / "World 1");
  fs::create_directories(profile_dir() / "saves" / "World 2");
  dori::testsupport::write_file(profile_dir() / "saves" / "notes.txt", "x");
  fs::remove_all(profile_dir() / "resourcepacks");
  open();
  const struct {
    const char* tab;
    std::optional<std::string> count;
  } cases[] = {
      {"Mods", "3"},           {"Resource packs", "0"},     {"Shaders", "0"},       {"Worlds", "2"},
      {"Datapacks", std::nullopt}, {"Schematics", std::nullopt}, {"Modpacks", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(count_of(c.tab), c.count) << c.tab;
}

TEST_F(ProfilePage, TheWatchRecountsAChangedFolderAndReloadsItsShownListOnce) {
  add_survival({"a.jar"});
  open();
  const fs::path mods = profile_dir() / "mods";
  int reloads = 0;
  const NodeId host = shown();
  packs::folder_stamps()[mods] = packs::FolderStampEntry{
      folder_stamp(mods), host,
      std::make_shared<const std::function<void(dori_ui::ui::Ui&)>>([&](dori_ui::ui::Ui&) { ++reloads; })};
  dori::testsupport::write_file(mods / "b.jar", "x");
  fs::create_directories(profile_dir() / "saves" / "New world");
  poll();
  EXPECT_EQ(count_of("Mods"), "2");
  EXPECT_EQ(count_of("Worlds"), "1");
  EXPECT_EQ(reloads, 1);
  poll();
  EXPECT_EQ(reloads, 1) << "an unchanged folder reloads nothing";

  // A list that recorded the new stamp itself is not reloaded again.
  dori::testsupport::write_file(mods / "c.jar", "x");
  packs::folder_stamps()[mods].stamp = folder_stamp(mods);
  poll();
  EXPECT_EQ(count_of("Mods"), "3");
  EXPECT_EQ(reloads, 1);
}

TEST_F(ProfilePage, TheCountRefresherOfTheLatestBuildWritesTheCount) {
  add_survival({"a.jar"});
  open();
  const fs::path mods = profile_dir() / "mods";
  dori::testsupport::write_file(mods / "b.jar", "x");
  const auto refresher = folder_counters().at(mods);
  ASSERT_TRUE(refresher);
  (*refresher)(ui());
  ASSERT_TRUE(w_.world.settle());  // counted on a worker
  EXPECT_EQ(count_of("Mods"), "2");
  EXPECT_FALSE(folder_counters().contains(profile_dir() / "saves")) << "only files folders";
}

TEST_F(ProfilePage, OpensOnModsThenOnTheTabSelectedLastForTheProfile) {
  add_survival({});
  open();
  EXPECT_TRUE(active("Mods"));
  EXPECT_TRUE(ui().has_property(shown(), "dori.ownGlass")) << "the content section brings its own glass";

  ui().fire_action(tab("Shaders"));
  EXPECT_EQ(last_tab().at("survival"), "Shaders");
  EXPECT_EQ(ui().lookup_all(shown(), ".skeleton-card").size(), 4u) << "a skeleton until the next frame";
  settle();
  EXPECT_TRUE(active("Shaders"));
  EXPECT_FALSE(active("Mods"));

  w_.app->navigate(ui(), "store");
  settle();
  open();
  EXPECT_TRUE(active("Shaders")) << "remembered for the run";
}

TEST_F(ProfilePage, ABuiltTabIsShownAgainWithoutARebuild) {
  add_survival({});
  open();
  ui().fire_action(tab("Worlds"));
  settle();
  const NodeId worlds = shown();
  EXPECT_TRUE(ui().has_class(worlds, "profile-section-panel")) << "wrapped in a section panel";
  EXPECT_TRUE(find(worlds, "+  Import world"));
  ui().fire_action(tab("Datapacks"));
  settle();
  const NodeId datapacks = shown();
  EXPECT_FALSE(ui().has_class(datapacks, "profile-section-panel")) << "it brings its own glass";
  // Datapacks replaced the skeleton, which had replaced Worlds: gone.
  EXPECT_FALSE(ui().live(worlds));
  // Two tabs both built: Schematics is picked and Modpacks before it was.
  ui().fire_action(tab("Schematics"));
  ui().fire_action(tab("Modpacks"));
  settle();
  const NodeId modpacks = shown();
  ui().fire_action(tab("Schematics"));
  const NodeId schematics = shown();
  EXPECT_TRUE(find(schematics, "My schematics")) << "from the cache at once";
  EXPECT_TRUE(ui().live(modpacks)) << "kept in the cache";
  ui().fire_action(tab("Modpacks"));
  EXPECT_EQ(shown(), modpacks);
  ui().fire_action(tab("Schematics"));
  EXPECT_EQ(shown(), schematics);
}

TEST_F(ProfilePage, ATabPickedWhileAnotherBuildsWaitsInTheCache) {
  add_survival({});
  open();
  ui().fire_action(tab("Worlds"));
  ui().fire_action(tab("Modpacks"));  // before Worlds was built
  settle();
  EXPECT_TRUE(active("Modpacks"));
  EXPECT_FALSE(find(shown(), "+  Import world")) << "Worlds was built but is not shown";
  ui().fire_action(tab("Worlds"));
  EXPECT_TRUE(find(shown(), "+  Import world")) << "shown from the cache";
}

TEST_F(ProfilePage, DoctorAndEveryOtherNameShowTheDoctorPage) {
  add_survival({});
  for (const std::string name : {"Doctor", "mods"}) {
    last_tab()["survival"] = name;
    open();
    const NodeId page = shown();
    ASSERT_TRUE(ui().has_class(page, "profile-section-panel")) << name;
    EXPECT_TRUE(ui().has_class(ui().children(page).at(0), "scroll-pane")) << name;
    for (const std::string_view tab_name : kTabNames) EXPECT_FALSE(active(std::string(tab_name))) << name;
    w_.app->navigate(ui(), "store");
    settle();
  }
}

TEST(ProfileTabs, AFixRunForgetsEveryCachedTabButDoctor) {
  const TabCache cache = std::make_shared<std::map<std::string, NodeId>>(
      std::map<std::string, NodeId>{{"Doctor", NodeId{}}, {"Mods", NodeId{}}, {"Worlds", NodeId{}}});
  forget_other_tabs(cache);
  ASSERT_EQ(cache->size(), 1u);
  EXPECT_TRUE(cache->contains("Doctor"));
}

TEST_F(ProfilePage, OpenOnDoctorRemembersDoctor) {
  add_survival({});
  open_on_doctor(w_.app, ui(), testing::survival_profile());
  settle();
  EXPECT_EQ(last_tab().at("survival"), "Doctor");
  EXPECT_TRUE(ui().has_class(ui().children(shown()).at(0), "scroll-pane"));
}

TEST_F(ProfilePage, ShowingMarksProfilesActiveAndTheAppReopensTheProfile) {
  add_survival({});
  open();
  EXPECT_EQ(w_.app->state().borrow()->page, "library");
  EXPECT_DOUBLE_EQ(w_.handles.backdrop->plain_top, 76);
  const auto header = w_.texts_under(w_.handles.main_column);
  EXPECT_NE(std::find(header.begin(), header.end(), "Survival"), header.end());
  w_.app->navigate(ui(), "store");
  settle();
  w_.app->reload_page(ui());  // the store's own action
  settle();
  open();
  w_.app->reload_page(ui());
  settle();
  EXPECT_EQ(ui().lookup_all(w_.handles.content_host, ".profile-bar").size(), 1u) << "the page again";
}

TEST_F(ProfilePage, SettingsOpenTheSettingsDialogOverThePage) {
  add_survival({});
  w_.app->navigate(ui(), "home");
  settle();
  open();
  const std::vector<NodeId> bar = ui().lookup_all(w_.handles.content_host, ".profile-bar");
  ASSERT_EQ(bar.size(), 1u);
  const std::vector<NodeId> buttons = ui().children(bar[0]);
  ASSERT_EQ(buttons.size(), 5u) << "pill, spacer, folder, settings, Play";
  ui().fire_action(buttons[3]);
  settle();
  const std::vector<NodeId> sidebar = ui().lookup_all(w_.handles.window_root, ".ps-sidebar");
  ASSERT_EQ(sidebar.size(), 1u) << "the settings dialog is open";
  EXPECT_TRUE(w_.find_text(sidebar[0], "Survival"));
  EXPECT_EQ(w_.app->state().borrow()->page, "library");
  EXPECT_EQ(ui().lookup_all(w_.handles.content_host, ".profile-bar").size(), 1u) << "the page stays below it";
}

// The coins, bell, bug and window buttons stay in one place on every page,
// so the close button never moves under the pointer.
TEST_F(ProfilePage, TheTopRightClusterStaysInPlaceOnEveryPage) {
  add_survival({});
  const app::WindowFrame frame =
      app::install_window_frame(ui(), w_.handles.window, w_.handles.window_root, w_.handles.top_bar->bar);
  const NodeId icons = ui().lookup_all(w_.handles.top_bar->bar, ".top-icons").front();
  std::optional<std::pair<double, double>> first;
  for (const char* page : {"home", "library", "profile", "servers"}) {
    SCOPED_TRACE(page);
    w_.app->navigate(ui(), page);
    settle();
    if (std::string_view(page) == "profile") {
      EXPECT_FALSE(ui().lookup_all(w_.handles.window_root, ".profile-header").empty()) << "the profile page shows";
    }
    const std::pair<double, double> at{ui().bounds_in_window(icons).x, ui().bounds_in_window(frame.close).x};
    if (!first) first = at;
    EXPECT_EQ(at, *first) << "the cluster and the close button where they are on Home";
  }
}

TEST_F(ProfilePage, WithoutProfilesNavigationShowsTheProfilesPage) {
  w_.app->navigate(ui(), "profile");
  settle();
  EXPECT_TRUE(ui().lookup_all(w_.handles.content_host, ".profile-bar").empty());
  EXPECT_EQ(w_.app->state().borrow()->page, "library");
}

TEST_F(ProfilePage, ThePageOnItsModsTab) {
  add_survival({"a.jar", "b.jar"});
  fs::create_directories(profile_dir() / "saves" / "World");
  open();
  testing::expect_description(ui().window_info(w_.handles.window), "profile_page_mods_1240x790");
  EXPECT_TRUE(dori_ui::testing::matches_golden(
      dori_ui::testing::paint_surface(ui(), w_.handles.window)->snapshot(), "profile_page_mods_x1"));
}

}  // namespace
}  // namespace dori_launcher::screens::instance
