// The running-game page over a real small process in the shell at 1240 x
// 790: its texts, the rail left without an active item, the tabs, Stop,
// the once-a-second tick and its end with the page, and its picture.
// DORI_UPDATE_GOLDEN=1 writes the picture anew.

#include <gtest/gtest.h>

#include <ctime>
#include <tuple>
#include <string>
#include <vector>

#include "dori/launcher/shell/game_window.hpp"
#include "dori/launcher/shell/launch_bar.hpp"
#include "dori/launcher/shell/nav_rail.hpp"
#include "dori/system/game/game.hpp"
#include "dori/core/instance/installed_assets.hpp"
#include "dori/core/instance/paths.hpp"
#include "dori/testsupport/fake_clock.hpp"
#include "dori/testsupport/scoped_env.hpp"
#include "dori/ui/node/kind.hpp"
#include "dori/ui/anim/animation.hpp"
#include "paint/paint_fixture.hpp"
#include "start/describe_fixture.hpp"
#include "start/listed_game.hpp"
#include "start/shell_fixture.hpp"

namespace dori_launcher::shell::game_window {
namespace {

using dori_system::game::RunningGame;
using dori_ui::ui::Ui;
using testing::BuiltShell;
using testing::ListedGame;

// 2024-03-01 08:05:30 UTC.
constexpr std::int64_t kStart = 1'709'280'330'000;

// Stands in for the running-game viewer: labelled tab contents, counted ticks.
struct RecordingView final : GameView {
  // Raised on each tick call and read by the tests, which hold on to the view after handing it to
  // show.
  int ticks = 0;
  // The count goes into the page's sub line, so a test can check both that a tick ran and that it
  // was handed the nodes of the page on show.
  void tick(Ui& ui, const RunningGame&, const PageNodes& nodes) override {
    ++ticks;
    ui.set_text(nodes.sub, "tick " + std::to_string(ticks));
  }
  // A plain label stands for the content: the tab test tells the two tabs apart by the text of the
  // node alone.
  NodeId log_card(Ui& ui, const RunningGame&) override { return ui.label(dori_ui::node::kLabel, "Label", {}, "log card"); }
  NodeId mods_list(Ui& ui, const RunningGame&) override { return ui.label(dori_ui::node::kLabel, "Label", {}, "3 mods active"); }
};

// The wall clock standing `since_start` after the game's start for a test's
// length. Only the test's own thread moves it: threads sleeping beside the
// test (the connectivity re-check, a poll an earlier test left behind) pass
// their pauses in real time instead of adding them to the page's "for ...".
struct StandingClock {
  dori::testsupport::FakeClock clock;
  // Takes the offset from kStart, not an absolute time: 95,000 ms puts the wall clock at 08:07:05,
  // and the page reads "for 1 min 35 s".
  explicit StandingClock(std::chrono::milliseconds since_start) {
    clock.set_wall(dori::clock::WallTime(std::chrono::milliseconds(kStart) + since_start));
    clock.drive_from_this_thread();
  }
};

// The endlessly repeating animations alive now.
std::size_t endless_animations(const Ui& ui) {
  // A negative cycle_count marks an animation that repeats without end. An index that yields null
  // counts as zero.
  std::size_t count = 0;
  for (std::size_t i = 0; i < ui.animation_count(); ++i) {
    const dori_ui::anim::Animation* a = ui.animation(i);
    count += a && a->cycle_count < 0;
  }
  return count;
}

// The shell with a signed-in profile whose game runs, joined to a server.
struct RunningShell {
  // Declared ahead of the shell, so the zone is set while the shell is built and stays set until
  // the shell is destroyed. The "08:05" under STARTED depends on it.
  dori::testsupport::ScopedEnv zone{"TZ", "UTC0"};
  BuiltShell shell{true};
  // Has to stay above `listed`, whose initializer reads both this profile and the shell's home
  // folder; members are initialized in the order they are declared.
  dori_core::instance::Instance profile = testing::survival_profile();
  ListedGame listed{shell.world.home.path(), profile, std::string("mc.hypixel.net")};

  RunningShell() {
    // Makes the C library read the TZ value set just above; the environment change alone need not
    // reach its local time conversions.
    tzset();
    shell.add_profile(profile);
    shell.sign_in();
    // The real start time is replaced by the fixed one, so the times shown do not depend on when
    // the test runs. The game may be null here, which is why each test asserts it right after
    // building the shell.
    if (listed.game) listed.game->started_at = kStart;
    // Home starts out as the active rail item, which gives the first test a mark that show has to
    // clear.
    nav_rail::set_active(shell.app, ui(), "home");
    shell.world.pulses(30);
  }
  ~RunningShell() { tzset(); }
  Ui& ui() { return shell.ui(); }
  // The last child is the page shown most recently, and the tests use it directly after show,
  // without a pulse. The content host must hold at least one child.
  NodeId page() { return ui().children(shell.handles.content_host).back(); }
  // Expects exactly one match on the page. Otherwise the failure is recorded but the test runs on,
  // with the first match or, when there is none, an empty id.
  NodeId one(std::string_view cls) {
    const auto found = ui().lookup_all(page(), "." + std::string(cls));
    EXPECT_EQ(found.size(), 1u) << cls;
    return found.empty() ? NodeId{} : found.front();
  }
  // The order is that of the page: index 0 is Logs, index 1 is Mods.
  std::vector<NodeId> tabs() { return ui().lookup_all(page(), ".run-seg-button"); }
};

TEST(GameWindowPage, TextsRailAndPicture) {
  const StandingClock clock(std::chrono::milliseconds(95'000));
  RunningShell w;
  ASSERT_TRUE(w.listed.game);
  show(*w.shell.app, w.ui(), w.listed.game);
  w.shell.world.pulses(40);
  EXPECT_TRUE(w.ui().has_class(w.page(), "run-page"));
  // Compares the whole list in order, so a text added, dropped or moved anywhere on the page fails
  // here. The last entry is the log card's placeholder, as no log lines have been written in this
  // test.
  EXPECT_EQ(w.shell.texts_under(w.page()),
            (std::vector<std::string>{"Survival", "Running", "for 1 min 35 s", "Stop game", "SERVER", "mc.hypixel.net",
                                      "MINECRAFT", "1.21.4", "STARTED", "08:05", "WARNINGS", "0", "ERRORS", "0",
                                      "Logs", "Mods", "All", "Warnings", "Errors", "Follow", "Copy", "Open folder",
                                      "Waiting for the game's first lines..."}));
  for (const nav_rail::NavItem& item : w.shell.handles.rail->items()) {
    EXPECT_FALSE(w.ui().has_class(item.button, "nav-item-active")) << item.page;
  }
  // The running game is no rail page, so the state holds an empty page name instead of the "home"
  // set by the shell's constructor.
  EXPECT_EQ(w.shell.app->state().borrow()->page, "");
  EXPECT_TRUE(w.shell.handles.backdrop->plain_mode());
  EXPECT_TRUE(dori_ui::testing::matches_golden(
      dori_ui::testing::paint_surface(w.ui(), w.shell.handles.window)->snapshot(), "running_game_x1"));
}

TEST(GameWindowPage, APlainGameIsPlayingSingleplayer) {
  RunningShell w;
  ASSERT_TRUE(w.listed.game);
  // The server has to go before show, so that the page is built for a game without one.
  w.listed.game->server.reset();
  show(*w.shell.app, w.ui(), w.listed.game);
  const auto texts = w.shell.texts_under(w.page());
  // Entries 0 to 3 are the name, the state, the running time and the stop button; 4 and 5 are the
  // first figure's caption and value, "SERVER" and its address when a server is set.
  EXPECT_EQ(std::vector<std::string>(texts.begin() + 4, texts.begin() + 6),
            (std::vector<std::string>{"PLAYING", "Singleplayer"}));
}

TEST(GameWindowPage, TheTabsSwitchTheirContentAndTheActiveMark) {
  RunningShell w;
  ASSERT_TRUE(w.listed.game);
  auto view = std::make_shared<RecordingView>();
  show(*w.shell.app, w.ui(), w.listed.game, view);
  const auto tabs = w.tabs();
  ASSERT_EQ(tabs.size(), 2u);
  const NodeId tab_area = w.ui().children(w.page()).back();
  // One entry per tab, "active" or "-", followed by the text of the content on show, so a single
  // comparison covers both marks and the content.
  const auto shown = [&] {
    std::vector<std::string> out;
    for (const NodeId t : tabs) out.push_back(w.ui().has_class(t, "segmented-button-active") ? "active" : "-");
    out.push_back(w.ui().text(w.ui().children(tab_area).front()));
    return out;
  };
  EXPECT_EQ(shown(), (std::vector<std::string>{"active", "-", "log card"}));
  w.ui().fire_action(tabs[1]);
  EXPECT_EQ(shown(), (std::vector<std::string>{"-", "active", "3 mods active"}));
  // A second click on the tab already active must leave one child in the area, not add the content
  // again.
  w.ui().fire_action(tabs[1]);
  EXPECT_EQ(w.ui().children(tab_area).size(), 1u);
  w.ui().fire_action(tabs[0]);
  EXPECT_EQ(shown(), (std::vector<std::string>{"active", "-", "log card"}));
}

TEST(GameWindowPage, StopAsksTheGameAndTheLaunchBarOffersKill) {
  RunningShell w;
  ASSERT_TRUE(w.listed.game);
  // The bar is brought up to date before the click, and the test does not update it again, so the
  // "Kill" read at the end must come from the stop action itself.
  launch_bar::update(*w.shell.app, w.ui());
  show(*w.shell.app, w.ui(), w.listed.game);
  const NodeId stop = w.one("run-stop");
  w.ui().fire_action(stop);
  // No pulse runs between the click and these checks: the request, the disabled button and the new
  // texts are all in place when the action returns.
  EXPECT_TRUE(w.listed.game->close_requested);
  EXPECT_TRUE(w.ui().node(stop)->disabled);
  EXPECT_EQ(w.ui().text(stop), "Stopping...");
  EXPECT_EQ(w.ui().text(w.one("run-state")), "Stopping");
  EXPECT_TRUE(w.ui().has_class(w.one("run-dot"), "run-dot-stopping"));
  EXPECT_EQ(w.ui().text(w.shell.handles.launch_bar->stop), "Kill") << "the launch bar was refreshed";
}

TEST(GameWindowPage, TheTickRunsEverySecondAndEndsWithThePage) {
  RunningShell w;
  ASSERT_TRUE(w.listed.game);
  // Three visits with a fresh view each time: a ticker that outlived its page would raise the
  // number of endless animations from one visit to the next.
  for (int visit = 0; visit < 3; ++visit) {
    const std::size_t before = endless_animations(w.ui());
    auto view = std::make_shared<RecordingView>();
    show(*w.shell.app, w.ui(), w.listed.game, view);
    EXPECT_EQ(view->ticks, 1) << "once before the page shows";
    EXPECT_EQ(endless_animations(w.ui()), before + 1);
    // 2100 / 16 is 131 pulses, about 2,096 ms at 16 ms each. That spans two one-second ticks,
    // which with the one made by show gives 3.
    w.shell.world.pulses(2100 / 16);
    EXPECT_EQ(view->ticks, 3);
    EXPECT_EQ(w.ui().text(w.one("run-sub")), "tick 3");
    // An empty region takes the page's place. The same stretch of time then passes again, in which
    // a surviving ticker would have raised the count to 5.
    w.shell.app->set_content(w.ui(), w.ui().region());
    w.shell.world.pulses(2100 / 16);
    EXPECT_EQ(view->ticks, 3) << "no tick once the page is gone";
    EXPECT_EQ(endless_animations(w.ui()), before) << "the ticker ends with its page, visit " << visit;
  }
}

TEST(GameWindowPage, AnEndedGameReadsClosed) {
  RunningShell w;
  ASSERT_TRUE(w.listed.game);
  show(*w.shell.app, w.ui(), w.listed.game);
  w.listed.game->process->kill();
  // The process must really have ended before the pulses start, since its end is what the page has
  // to notice. The wait is bounded, so a process that hangs fails the test.
  ASSERT_TRUE(w.listed.game->process->wait_timeout(std::chrono::seconds(20)));
  // 68 pulses, about 1,088 ms: long enough for one more tick after the process has ended.
  w.shell.world.pulses(1100 / 16);
  EXPECT_EQ(w.ui().text(w.one("run-state")), "Closed");
  EXPECT_TRUE(w.ui().has_class(w.one("run-dot"), "run-dot-off"));
  EXPECT_TRUE(w.ui().node(w.one("run-stop"))->disabled);
  EXPECT_EQ(w.ui().text(w.one("run-stop")), "Closed");
}

// The game's log as it streams in: the lines, their counts in the figures,
// described and pictured.
TEST(GameWindowPage, TheLogsTabStreamsTheGameLogAndTheFiguresCountIt) {
  // 3,725 s is 1 h 2 min 5 s. From an hour on the seconds are left out, hence "for 1 h 2 min"
  // below.
  const StandingClock clock(std::chrono::milliseconds(3'725'000));
  RunningShell w;
  ASSERT_TRUE(w.listed.game);
  // The card first waits for the game's first lines, which then come in.
  show(*w.shell.app, w.ui(), w.listed.game);
  // Waits until the placeholder is visible and has a width, that is, has been laid out, so the
  // file appears after the card has shown its empty state.
  ASSERT_TRUE(w.shell.world.pulse_until([&] {
    const auto empty = w.ui().lookup_all(w.page(), ".log-empty");
    return !empty.empty() && w.ui().node(empty.front())->visible && w.ui().node(empty.front())->width > 0;
  }));
  // One WARN and one ERROR line. The exception and its stack line carry no level of their own and
  // must not add to the errors, which stay at 1.
  dori::testsupport::write_file(
      w.listed.game->log_path,
      "[08:05:31] [main/INFO]: Loading Minecraft 1.21.4 with Fabric Loader 0.19.5\n"
      "[08:05:33] [Render thread/INFO]: Backend library: LWJGL version 3.3.3\n"
      "[08:05:34] [Render thread/WARN]: Shader sodium:terrain could not find uniform u_FogColor\n"
      "[08:05:35] [Worker-Main-2/ERROR]: Failed to load texture minecraft:textures/entity/bee.png\n"
      "java.io.FileNotFoundException: minecraft:textures/entity/bee.png\n"
      "\tat net.minecraft.client.texture.ResourceTexture.load(ResourceTexture.java:38)\n"
      "[08:05:36] [Render thread/INFO]: Sound engine started\n");
  ASSERT_TRUE(w.shell.world.pulse_until([&] { return !w.ui().lookup_all(w.page(), ".log-cell").empty(); }));
  // The rows can come in before the figures do, so a little over one second passes for a tick to
  // bring the counts up to date.
  w.shell.world.pulses(1100 / 16);
  // Yields an empty string unless the figure has exactly two texts, so a changed layout fails the
  // comparison instead of reading past the end.
  const auto value = [&](std::string_view cls) {
    const auto texts = w.shell.texts_under(w.one(cls));  // the caption, then the value
    return texts.size() == 2 ? texts[1] : std::string();
  };
  EXPECT_EQ(value("run-stat-warn"), "1");
  EXPECT_EQ(value("run-stat-error"), "1");
  EXPECT_EQ(w.ui().text(w.one("run-sub")), "for 1 h 2 min");
  // Motion has to end first, or the description and the picture would catch an animation halfway.
  ASSERT_TRUE(w.shell.settle_motion());
  testing::expect_description(testing::describe_subtree(w.ui(), w.one("log-card")), "running_game_log_card");
  EXPECT_TRUE(dori_ui::testing::matches_golden(
      dori_ui::testing::paint_surface(w.ui(), w.shell.handles.window)->snapshot(), "running_game_log_x1"));
}

TEST(GameWindowPage, TheModsTabListsTheActiveModsByTitleAndKeepsItsPage) {
  RunningShell w;
  ASSERT_TRUE(w.listed.game);
  const auto data = w.shell.data_dir();
  const auto mods = dori_core::instance::mods_dir(data, "survival");
  // Files and records overlap on purpose only in part: lithium is disabled, modmenu has no record
  // and gone.jar has no file. That leaves sodium and iris, hence "2 mods active".
  for (const char* file : {"sodium.jar", "iris.jar", "lithium.jar.disabled", "modmenu.jar"}) {
    // The content is no real archive, so the titles, versions and descriptions expected below can
    // come only from the records.
    dori::testsupport::write_file(mods / file, "x");
  }
  for (const auto& [file, title, version] : {std::tuple{"sodium.jar", "Sodium", "0.6.0"},
                                             std::tuple{"iris.jar", "iris", "1.8"},
                                             std::tuple{"lithium.jar.disabled", "Lithium", "0.14"},
                                             std::tuple{"gone.jar", "Gone", "1"}}) {
    dori_core::instance::InstalledAsset record;
    record.filename = file;
    record.title = title;
    record.version_number = version;
    record.description = std::string("About ") + title;
    ASSERT_TRUE(dori_core::instance::record_installed_asset(data, "survival", dori_core::instance::ContentKind::Mod,
                                                            record));
  }
  show(*w.shell.app, w.ui(), w.listed.game);
  const auto tabs = w.tabs();
  w.ui().fire_action(tabs[1]);
  // The folder and the records are read on a worker.
  ASSERT_TRUE(w.shell.world.settle());
  const NodeId tab_area = w.ui().children(w.page()).back();
  ASSERT_EQ(w.ui().children(tab_area).size(), 1u);
  const NodeId page = w.ui().children(tab_area).front();
  EXPECT_TRUE(w.ui().has_class(page, "run-mods"));
  // "iris" stands before "Sodium", so the order ignores case; by plain character codes the capital
  // S would come first.
  EXPECT_EQ(w.shell.texts_under(page),
            (std::vector<std::string>{"2 mods active", "iris", "About iris", "1.8", "Sodium", "About Sodium", "0.6.0"}));
  w.ui().fire_action(tabs[0]);
  const NodeId logs = w.ui().children(tab_area).front();
  EXPECT_TRUE(w.ui().has_class(logs, "log-card"));
  w.ui().fire_action(tabs[1]);
  // Compares node ids, not texts: a list rebuilt with the same content would have another id and
  // fail.
  EXPECT_EQ(w.ui().children(tab_area).front(), page) << "built once, kept for later clicks";
  w.ui().fire_action(tabs[0]);
  EXPECT_EQ(w.ui().children(tab_area).front(), logs) << "the one log card";
}

}  // namespace
}  // namespace dori_launcher::shell::game_window
