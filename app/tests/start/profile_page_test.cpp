// The profile page in the started shell over a real data folder: the tab
// counts and their one-second watch, the remembered tab, the deferred and
// cached tab contents and their entrances, the header's buttons and
// "profile" navigation; the page on its Mods tab described and pictured
// (DORI_UPDATE_GOLDEN=1 writes both anew).

#include "dori/launcher/screens/profile/page.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "dori/launcher/app/play_target.hpp"
#include "dori/launcher/app/window_frame.hpp"
#include "dori/launcher/screens/profile/folder_watch.hpp"
#include "dori/launcher/screens/profile/packs/pack_tab.hpp"
#include "dori/launcher/screens/profile/tabs.hpp"
#include "dori/testsupport/fake_clock.hpp"
#include "dori/ui/event/key.hpp"
#include "dori/ui/event/keyboard.hpp"
#include "dori/ui/event/routing.hpp"
#include "dori/ui/popup.hpp"
#include "app/key_press.hpp"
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
    ASSERT_TRUE(w_.world.settle());  // the tabs are counted on a worker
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

// Tab rings the tab it reaches without moving a tab; a click rings none.
TEST_F(ProfilePage, TheFocusRingMovesNoTabAndAClickDrawsNone) {
  add_survival({});
  open();
  const std::vector<NodeId> tabs = ui().lookup_all(w_.handles.content_host, ".snav");
  ASSERT_GE(tabs.size(), 3u);
  const auto xs = [&] {
    ui().layout();
    std::vector<double> out;
    for (const NodeId t : tabs) out.push_back(ui().bounds_in_window(t).x);
    return out;
  };
  const auto ringed = [&](NodeId t) {
    ui().layout();
    const dori_ui::node::Node* n = ui().node(t);
    return (n->state & dori_ui::node::kFocusVisible) != 0 && n->computed->effect != nullptr;
  };
  const std::vector<double> before = xs();
  const std::size_t window = w_.handles.window;
  for (int i = 0; i < 200 && ui().focused_node(window) != tabs[1]; ++i) {
    dori_ui::event::handle_key_event(ui(), window, dori_ui::event::key::kTab, true, {});
  }
  ASSERT_EQ(ui().focused_node(window), tabs[1]);
  EXPECT_TRUE(ringed(tabs[1]));
  EXPECT_EQ(xs(), before) << "the ring moves no tab";

  const dori_ui::ui::Bounds b = ui().bounds_in_window(tabs[2]);
  dori_ui::event::handle_pointer_moved(ui(), window, std::make_pair(b.x + b.width / 2, b.y + b.height / 2));
  dori_ui::event::handle_pointer_button(ui(), window, dori_ui::event::MouseButton::Primary, true, {});
  dori_ui::event::handle_pointer_button(ui(), window, dori_ui::event::MouseButton::Primary, false, {});
  settle();
  ASSERT_EQ(ui().focused_node(window), tabs[2]);
  EXPECT_FALSE(ringed(tabs[2]));
  EXPECT_FALSE(ringed(tabs[1]));
  EXPECT_EQ(xs(), before);
}

TEST_F(ProfilePage, TabsCountFilesOfTheContentFoldersAndWorldsOfSaves) {
  // The Mods tab counts the player's mods (jars, on or off): the tab, its
  // list and Home leave the launcher's own jars and other files out alike.
  add_survival({"a.jar", "b.jar.disabled", ".hidden", "fabric-api-0.92.jar", "dado-divovu-1.21.1.jar.disabled"});
  fs::create_directories(profile_dir() / "saves" / "World 1");
  fs::create_directories(profile_dir() / "saves" / "World 2");
  dori::testsupport::write_file(profile_dir() / "saves" / "notes.txt", "x");
  fs::remove_all(profile_dir() / "resourcepacks");
  open();
  const struct {
    const char* tab;
    std::optional<std::string> count;
  } cases[] = {
      {"Mods", "2"},           {"Resource packs", "0"},     {"Shaders", "0"},       {"Worlds", "2"},
      {"Datapacks", std::nullopt}, {"Schematics", std::nullopt}, {"Modpacks", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(count_of(c.tab), c.count) << c.tab;
  EXPECT_TRUE(find(w_.handles.content_host, "2 mods")) << "the list's count";
  EXPECT_EQ(app::profile_mod_count(w_.data_dir(), "survival"), 2u) << "Home's";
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

// The first tab comes in with the page (its entrance and stagger), a tab
// picked later with an entrance of its own; the installed list always with
// its tab. A fade of their own under the page's would hide them longer and
// paint every frame through one more layer.
TEST_F(ProfilePage, TheFirstTabComesInWithThePageAndAPickedTabOnItsOwn) {
  add_survival({"a.jar"});
  const auto faded = [&](NodeId n) { return ui().node(n)->opacity < 1; };
  // The list's own node: the one around its column of toolbar and rows.
  const auto list_root = [&](NodeId body) {
    const std::vector<NodeId> toolbars = ui().lookup_all(body, ".pack-toolbar");
    EXPECT_EQ(toolbars.size(), 1u);
    return *ui().node(*ui().node(toolbars.at(0))->parent)->parent;
  };
  const auto built = [&] { return ui().lookup_all(w_.handles.content_host, ".skeleton-card").empty(); };
  w_.app->navigate(ui(), "profile");
  ASSERT_TRUE(w_.world.pulse_until(built));
  const NodeId mods = shown();
  bool page_faded = false;
  for (std::optional<NodeId> at = ui().node(mods)->parent; at; at = ui().node(*at)->parent) {
    page_faded = page_faded || faded(*at);
  }
  ASSERT_TRUE(page_faded) << "the page still enters";
  EXPECT_FALSE(faded(mods));
  EXPECT_FALSE(faded(list_root(mods)));
  settle();

  ui().fire_action(tab("Shaders"));
  ASSERT_TRUE(w_.world.pulse_until(built));
  const NodeId shaders = shown();
  EXPECT_TRUE(faded(shaders)) << "it enters on its own";
  EXPECT_FALSE(faded(list_root(shaders)));
  settle();
  EXPECT_FALSE(faded(shaders));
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
  EXPECT_DOUBLE_EQ(w_.handles.backdrop->plain_top(), 76);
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
  ASSERT_TRUE(w_.world.settle()) << "the profile's records are read on a worker first";
  settle();
  const std::vector<NodeId> sidebar = ui().lookup_all(w_.handles.window_root, ".ps-sidebar");
  ASSERT_EQ(sidebar.size(), 1u) << "the settings dialog is open";
  EXPECT_TRUE(w_.find_text(sidebar[0], "Survival"));
  EXPECT_EQ(w_.app->state().borrow()->page, "library");
  EXPECT_EQ(ui().lookup_all(w_.handles.content_host, ".profile-bar").size(), 1u) << "the page stays below it";
}

// A tooltip goes with its moment: the "Profile settings" one once its
// button opened the settings dialog over it, the maximise button's once
// maximising moved the button from under the resting pointer.
TEST_F(ProfilePage, TooltipsCloseWhenAModalOpensOrTheirButtonMoves) {
  add_survival({});
  const app::WindowFrame frame =
      app::install_window_frame(ui(), w_.handles.window, w_.handles.window_root, w_.handles.top_bar->bar);
  open();
  dori::testsupport::FakeClock clock;
  clock.drive_from_this_thread();
  const std::size_t window = w_.handles.window;
  const auto shown_tip = [&]() -> std::optional<std::string> {
    const auto& shown = ui().pointer().shown_tooltip;
    const dori_ui::popup::Popup* p = shown ? ui().find_popup(shown->first) : nullptr;
    return p ? std::optional(ui().text(p->content)) : std::nullopt;
  };
  // Rests on the node until its tooltip shows, then clicks it.
  const auto hover_and_click = [&](NodeId node) {
    ui().layout();
    const dori_ui::ui::Bounds b = ui().bounds_in_window(node);
    dori_ui::event::handle_pointer_moved(ui(), window, std::pair{b.x + b.width / 2, b.y + b.height / 2});
    clock.advance(std::chrono::seconds(1));
    w_.world.pulse();
    EXPECT_TRUE(shown_tip());
    dori_ui::event::handle_pointer_button(ui(), window, dori_ui::event::MouseButton::Primary, true, {});
    dori_ui::event::handle_pointer_button(ui(), window, dori_ui::event::MouseButton::Primary, false, {});
  };
  // Past every show delay, the pointer still resting.
  const auto later = [&] {
    for (int i = 0; i < 3; ++i) {
      clock.advance(std::chrono::seconds(1));
      w_.world.pulse();
    }
  };

  const NodeId settings = ui().children(ui().lookup_all(w_.handles.content_host, ".profile-bar").at(0)).at(3);
  hover_and_click(settings);
  ASSERT_TRUE(w_.world.settle());
  settle();
  ASSERT_EQ(ui().lookup_all(w_.handles.window_root, ".ps-sidebar").size(), 1u) << "the settings dialog is open";
  later();
  EXPECT_EQ(shown_tip(), std::nullopt) << "over the dialog's scrim";
  testing::key_taken(ui(), dori_ui::event::key::kEscape);
  settle();

  hover_and_click(frame.maximize);
  ASSERT_FALSE(ui().windows()[window].requests.empty()) << "maximising asked for";
  // The window manager's answer: a larger window, maximised.
  ui().set_window_size(window, 1600, 1000);
  ui().set_window_maximized(window, true);
  later();
  EXPECT_EQ(shown_tip(), std::nullopt) << "the button moved from under the pointer";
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
  // The start's warm-up holder gone first: the window is described without it,
  // however many frames the waits below take.
  ASSERT_TRUE(w_.warm_up_over());
  add_survival({"a.jar", "b.jar"});
  fs::create_directories(profile_dir() / "saves" / "World");
  open();
  testing::expect_description(ui().window_info(w_.handles.window), "profile_page_mods_1240x790");
  EXPECT_TRUE(dori_ui::testing::matches_golden(
      dori_ui::testing::paint_surface(ui(), w_.handles.window)->snapshot(), "profile_page_mods_x1"));
}

// Each row has its on/off box; its pick box shows only under the pointer
// and, on every row, while something is picked.
TEST_F(ProfilePage, ARowsPickBoxShowsUnderThePointerAndWhileSomethingIsPicked) {
  add_survival({"a.jar", "b.jar"});
  open();
  const std::vector<NodeId> rows = ui().lookup_all(w_.handles.content_host, ".mod-row");
  ASSERT_EQ(rows.size(), 2u);
  const auto box_of = [&](NodeId row) { return ui().lookup_all(row, ".select-check").at(0); };
  const auto shown = [&](NodeId row) {
    ui().layout();
    return ui().node(box_of(row))->computed->opacity.value_or(1.0) > 0.5;
  };
  const auto point_at = [&](std::optional<NodeId> node) {
    ui().layout();
    std::pair<double, double> at{1, 1};  // the window's corner: no row
    if (node) {
      const auto b = ui().bounds_in_scene(*node);
      at = {b.x + b.width / 2, b.y + b.height / 2};
    }
    dori_ui::event::handle_pointer_moved(ui(), w_.handles.window, at);
  };
  const struct {
    const char* state;
    std::optional<std::size_t> pointer;  // the row under it
    bool pick_first;
    bool want[2];
  } cases[] = {
      {"at rest", std::nullopt, false, {false, false}},
      {"pointer on the first row", 0, false, {true, false}},
      {"pointer on the second row", 1, false, {false, true}},
      {"one picked, pointer away", std::nullopt, true, {true, true}},
      {"picked again: none", std::nullopt, true, {false, false}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.state);
    if (c.pick_first) {  // a click on the first row's box, where the pointer shows it
      point_at(box_of(rows[0]));
      for (const bool down : {true, false}) {
        dori_ui::event::handle_pointer_button(ui(), w_.handles.window, dori_ui::event::MouseButton::Primary, down, {});
      }
    }
    point_at(c.pointer ? std::optional<NodeId>(rows[*c.pointer]) : std::nullopt);
    EXPECT_EQ(shown(rows[0]), c.want[0]);
    EXPECT_EQ(shown(rows[1]), c.want[1]);
    // The on/off box is always there.
    EXPECT_EQ(ui().lookup_all(rows[c.pointer.value_or(0)], ".check-box").size(), 2u);
  }
}

}  // namespace
}  // namespace dori_launcher::screens::instance
