// The Play targets: the list built from profiles and quick launches, the
// selection that follows a target across list changes, the server names,
// and the launch bar, the Play popover and the target icons showing the
// App's Play data without reading a file.

#include <gtest/gtest.h>
#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "dori/canvas/codec/codec.hpp"
#include "dori/core/instance/paths.hpp"
#include "dori/core/settings/servers.hpp"
#include "dori/testsupport/temp_home.hpp"
#include "dori/launcher/app/play_target.hpp"
#include "dori/launcher/shell/launch_bar.hpp"
#include "dori/launcher/shell/popover.hpp"
#include "dori/launcher/widgets/icons.hpp"
#include "dori/ui/node/node.hpp"
#include "start/open_watch.hpp"
#include "start/shell_fixture.hpp"

namespace dori_launcher::app {
namespace {

namespace fs = std::filesystem;
using dori_core::instance::Instance;
using dori_core::settings::QuickLaunch;
using dori_core::settings::SavedServer;
using testing::BuiltShell;
using testing::OpenWatch;

Instance profile(const char* id, std::int64_t created = 0) {
  Instance p;
  p.id = id;
  p.name = id;
  p.mc_version = "1.21.4";
  p.created_at_epoch_millis = created;
  return p;
}

QuickLaunch record(const char* id, std::optional<std::string> server) {
  QuickLaunch r;
  r.instance_id = id;
  r.server_address = std::move(server);
  return r;
}

// "id" or "id@server" for each target.
std::vector<std::string> listed(const std::vector<PlayTarget>& targets) {
  std::vector<std::string> out;
  for (const auto& t : targets) out.push_back(t.profile.id.value_or("") + (t.server ? "@" + *t.server : ""));
  return out;
}

TEST(PlayTargets, RecordsInFileOrderThenTheOtherProfilesNewestFirst) {
  const std::vector<Instance> created_1_3_2 = {profile("a", 1), profile("b", 3), profile("c", 2)};
  const struct {
    const char* name;
    std::vector<QuickLaunch> records;
    std::vector<std::string> want;
  } cases[] = {
      {"no records", {}, {"b", "c", "a"}},
      {"a deleted profile is skipped", {record("gone", std::nullopt), record("gone", "mc.example.net")},
       {"b", "c", "a"}},
      {"a serverless record takes the profile's place",
       {record("a", std::nullopt), record("c", "mc.example.net")},
       {"a", "c@mc.example.net", "b", "c"}},
      {"an address of spaces is no server", {record("a", "  "), record("c", "\t")}, {"a", "c", "b"}},
      {"one profile into two servers", {record("b", "one.example.net"), record("b", "two.example.net:25570")},
       {"b@one.example.net", "b@two.example.net:25570", "b", "c", "a"}},
  };
  for (const auto& c : cases) EXPECT_EQ(listed(play_targets(created_1_3_2, c.records)), c.want) << c.name;

  const std::vector<Instance> same_time = {profile("x", 5), profile("y", 5), profile("z", 5)};
  EXPECT_EQ(listed(play_targets(same_time, {})), (std::vector<std::string>{"x", "y", "z"})) << "a stable sort";
}

// An App without a window over a temporary data folder.
struct Desk {
  dori::testsupport::TempDir data;
  dori_ui::ui::Ui ui;
  AppPtr app;
  Desk() {
    AppParts parts;
    parts.env.data_dir = data.path();
    app = std::make_shared<App>(std::move(parts));
  }
  void show(std::vector<PlayTarget> targets) {
    PlayData d;
    d.targets = std::move(targets);
    app->set_play_data(std::move(d));
  }
  std::size_t index() { return app->state().borrow()->target_index; }
};

TEST(PlayTargets, TheSelectionFollowsItsTargetElseKeepsItsPlace) {
  Desk desk;
  EXPECT_FALSE(desk.app->sync_play_target()) << "no profiles, no records";
  EXPECT_EQ(desk.index(), 0u);

  const PlayTarget served{profile("p"), "mc.example.net"};
  desk.show({served, {profile("p"), std::nullopt}, {profile("q"), std::nullopt}});
  ASSERT_EQ(desk.app->sync_play_target()->server, served.server) << "the first entry at start";

  desk.show({{profile("q"), std::nullopt}, {profile("p"), std::nullopt}, served});
  const auto moved = desk.app->sync_play_target();
  EXPECT_EQ(desk.index(), 2u);
  EXPECT_EQ(moved->server, served.server);

  desk.show({{profile("q"), std::nullopt}, {profile("p"), std::nullopt}});
  EXPECT_EQ(desk.app->sync_play_target()->profile.id, "p") << "gone: the entry at the old place, clamped";
  EXPECT_EQ(desk.index(), 1u);

  desk.show({{profile("q"), std::nullopt}, {profile("p"), std::nullopt}, served});
  desk.app->select_profile_target(desk.ui, profile("p"));
  EXPECT_EQ(desk.app->sync_play_target()->server, std::nullopt) << "the profile's plain entry is kept";
  desk.app->select_profile_target(desk.ui, profile("q"));
  EXPECT_EQ(desk.app->sync_play_target()->profile.id, "q");
  EXPECT_EQ(desk.index(), 0u);

  desk.app->state().borrow_mut()->target_index = 2;
  desk.app->state().borrow_mut()->reselect_by_index = true;
  EXPECT_EQ(desk.app->sync_play_target()->server, served.server) << "a choice by position";
  desk.app->select_profile_target(desk.ui, profile("p"));
  EXPECT_EQ(desk.app->sync_play_target()->server, served.server) << "the server target of that profile stays";
}

TEST(PlayTargets, TheServerToStartInto) {
  Desk desk;
  const PlayTarget served{profile("p"), "mc.example.net"};
  EXPECT_EQ(desk.app->selected_server(served), "mc.example.net");
  desk.app->state().borrow_mut()->play_into = "other.example.net";
  EXPECT_EQ(desk.app->selected_server(served), "other.example.net");
  desk.app->state().borrow_mut()->play_into = "";
  EXPECT_EQ(desk.app->selected_server(served), std::nullopt);
}

TEST(PlayTargets, ServerNamesAndModCounts) {
  SavedServer hypixel;
  hypixel.name = "Hypixel";
  hypixel.host = "mc.hypixel.net";
  hypixel.port = 25565;
  const std::vector<SavedServer> servers = {hypixel};
  EXPECT_EQ(server_for_target(servers, "MC.Hypixel.NET"), "Hypixel");
  EXPECT_EQ(server_display_name(servers, "MC.Hypixel.NET"), "MC.Hypixel.NET");
  EXPECT_EQ(server_display_name(servers, "mc.hypixel.net"), "Hypixel");

  dori::testsupport::TempDir data;
  EXPECT_EQ(profile_mod_count(data.path(), "p"), 0u) << "no folder";
  const auto mods = dori_core::instance::mods_dir(data.path(), "p");
  for (const char* name : {"a.jar", "b.jar", "dado-divovu-client.jar", "fabric-api-0.1.jar", "fabric-api-0.2.jar.disabled",
                           "C.JAR", "notes.txt", "x.jar.disabled"}) {
    dori::testsupport::write_file(mods / name, "x");
  }
  std::filesystem::create_directories(mods / "folder.jar");
  std::filesystem::create_symlink(mods / "a.jar", mods / "link.jar");
  // What the Mods tab counts: the player's jars, switched-off ones too; not
  // the launcher's jars, other files, folders or links.
  EXPECT_EQ(profile_mod_count(data.path(), "p"), 3u);
  const auto elsewhere = data.path() / "elsewhere";
  std::filesystem::create_directories(elsewhere);
  std::filesystem::rename(mods, elsewhere / "mods");
  std::filesystem::create_directory_symlink(elsewhere / "mods", mods);
  EXPECT_EQ(profile_mod_count(data.path(), "p"), 0u) << "a linked mods folder is not followed";
}

// The shell over a profile with two mods, three saved servers and a start
// of that profile into one of them.
struct ReadOnce {
  BuiltShell shell;
  const shell::launch_bar::LaunchBar& bar;
  ReadOnce() : bar(*shell.handles.launch_bar) {
    // Placed as Home places it, so that the caret can anchor the popover.
    const NodeId page = ui().vbox({bar.root}, 0);
    ui().insert_child(shell.handles.content_host, dori_ui::ui::Ui::kEnd, page);
    shell.add_profile(testing::survival_profile(), {"a.jar", "b.jar"});
    shell.save_servers({{"Hypixel", "mc.hypixel.localhost", 25565}, {"Home server", "home.localhost", 25566}});
    EXPECT_TRUE(QuickLaunch::save(shell.data_dir(), {record("survival", "home.localhost:25566")}));
    shell.sign_in();
    shell.read_play_data();
  }
  dori_ui::ui::Ui& ui() { return shell.ui(); }
  // The bar's texts after an update, with where Play goes.
  std::vector<std::string> bar_texts() {
    shell::launch_bar::update(*shell.app, ui());
    auto texts = shell.texts_under(bar.root);
    texts.push_back(ui().text(bar.into));
    return texts;
  }
  // The Play popover's texts; the popover closes again.
  std::vector<std::string> popover_texts() {
    // A press within 300 ms of a close on the same caret is swallowed once.
    for (int press = 0; press < 2 && ui().popups().empty(); ++press) {
      shell::popover::play_into(*shell.app, ui(), bar.caret);
    }
    if (ui().popups().empty()) return {};
    auto texts = shell.texts_under(ui().popups().back().content);
    shell::popover::close(ui());
    shell.world.pulses(2);
    return texts;
  }
  // The background reads started here have ended.
  void settle() {
    ASSERT_TRUE(shell.world.pulse_until([&] { return !shell.app->state().borrow()->play_data_loading; }));
  }
};

TEST(PlayTargetsInShell, TheBarThePopoverAndTheIconsReadNoFile) {
  ReadOnce w;
  const fs::path data = w.shell.data_dir();
  std::vector<std::string> bar;
  std::vector<std::string> rows;
  {
    // A read of the popover's own is held back while it is watched.
    w.shell.app->state().borrow_mut()->play_data_loading = true;
    OpenWatch watch({data, data / "config", data / "instances", data / "instances/survival",
                     dori_core::instance::mods_dir(data, "survival")});
    bar = w.bar_texts();
    rows = w.popover_texts();
    widgets::target_icon(w.ui(), testing::survival_profile(), "home.localhost:25566", 32);
    widgets::target_icon(w.ui(), testing::survival_profile(), std::nullopt, 32);
    EXPECT_EQ(watch.opened(), std::vector<std::string>{});
    w.shell.app->state().borrow_mut()->play_data_loading = false;
  }
  EXPECT_NE(std::find(bar.begin(), bar.end(), "into Home server"), bar.end());
  EXPECT_NE(std::find(bar.begin(), bar.end(), "2 mods"), bar.end());
  EXPECT_EQ(rows, (std::vector<std::string>{"PLAY SURVIVAL INTO", "Title screen", "No server, just the game",
                                            "Hypixel", "mc.hypixel.localhost", "Home server", "home.localhost:25566"}));

  // Every file the Play data comes from is gone: what shows stays.
  fs::remove_all(w.shell.data_dir() / "config");
  fs::remove_all(w.shell.data_dir() / "instances");
  EXPECT_EQ(w.bar_texts(), bar);
  EXPECT_EQ(w.popover_texts(), rows) << "the rows of the data read last";
  EXPECT_FALSE(fs::exists(dori_core::settings::servers_path(w.shell.data_dir())));

  // The popover's opening read the data again: the bar follows it, and a
  // missing servers file stays missing.
  w.settle();
  w.shell.world.pulses(2);
  EXPECT_EQ(w.shell.ui().text(w.bar.name), "No profiles yet");
  EXPECT_FALSE(fs::exists(dori_core::settings::servers_path(w.shell.data_dir())));
}

// A profile whose icon is a picture of its own: the picture in the
// profile's folder, looked for off the UI thread; the built-in icon stands
// in while there is none, at once once that is known.
TEST(PlayTargetsInShell, ACustomIconShowsItsPictureAndTheBuiltInOneWhereItsFileIsMissing) {
  BuiltShell shell;
  dori_ui::ui::Ui& ui = shell.ui();
  Instance with = profile("with-picture");
  Instance without = profile("without-picture");
  for (Instance* p : {&with, &without}) {
    p->icon = dori_core::instance::Icon{};
    p->icon->kind = "CUSTOM";
  }
  const fs::path icon = dori_core::instance::icon_path(shell.data_dir(), "with-picture");
  fs::create_directories(icon.parent_path());
  const std::vector<std::uint32_t> red(16 * 16, 0xFFFF0000u);
  const auto png = dori_canvas::codec::encode_png(16, 16, red);
  ASSERT_TRUE(png);
  dori::testsupport::write_file(icon, std::string(png->begin(), png->end()));

  const auto picture_of = [&](NodeId pane) -> std::optional<dori_ui::image::Image> {
    return ui.node(ui.children(pane).at(0))->kind.get<dori_ui::node::ImageViewData>()->image;
  };
  const auto stands_in = [&](NodeId pane) {
    return ui.children(pane).size() == 2 && !ui.node(ui.children(pane).at(0))->visible &&
           !ui.has_class(pane, "instance-icon-custom");
  };
  const NodeId shown = widgets::profile_icon(ui, with, 32);
  const NodeId missing = widgets::profile_icon(ui, without, 32);
  for (NodeId pane : {shown, missing}) {
    EXPECT_EQ(ui.children(pane).size(), 1u);
    EXPECT_TRUE(ui.has_class(pane, "instance-icon-custom"));
    EXPECT_FALSE(picture_of(pane));
  }
  ASSERT_TRUE(shell.world.pulse_until([&] { return picture_of(shown) && stands_in(missing); }));
  EXPECT_EQ(picture_of(shown)->to_argb().front(), 0xFFFF0000u);
  EXPECT_EQ(ui.children(shown).size(), 1u);
  EXPECT_EQ(ui.children(ui.children(missing).at(1)).size(), 1u) << "the built-in tile with its glyph";

  // Built again, as a page is: each as it was found, with no wait.
  EXPECT_TRUE(picture_of(widgets::profile_icon(ui, with, 32)));
  EXPECT_TRUE(stands_in(widgets::profile_icon(ui, without, 32)));
}

TEST(PlayTargetsInShell, ARefreshShowsTheNewProfileOnTheBar) {
  BuiltShell shell;
  shell::launch_bar::update(*shell.app, shell.ui());
  EXPECT_EQ(shell.ui().text(shell.handles.launch_bar->name), "No profiles yet");
  ASSERT_TRUE(dori_core::instance::Instance::save(shell.data_dir(), testing::survival_profile()));
  shell::launch_bar::update(*shell.app, shell.ui());
  EXPECT_EQ(shell.ui().text(shell.handles.launch_bar->name), "No profiles yet") << "nothing read on update";

  shell.app->refresh_play_data(shell.ui());
  shell.app->refresh_play_data(shell.ui());  // one more read after the first
  ASSERT_TRUE(shell.world.pulse_until([&] { return shell.ui().text(shell.handles.launch_bar->name) == "Survival"; }));
  ASSERT_TRUE(shell.world.pulse_until([&] { return !shell.app->state().borrow()->play_data_loading; }));
  EXPECT_FALSE(fs::exists(dori_core::settings::servers_path(shell.data_dir())));
}

}  // namespace
}  // namespace dori_launcher::app
