// The tester window over the started shell: one window per run that its
// close button hides, the navigation with its owner-only entry, the page
// switch, the popup layer over the main window, and the Logs page with its
// sources, its export and the log files it reads.

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <optional>
#include <cstdlib>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "dori/core/instance/paths.hpp"
#include "dori/launcher/screens/running/viewer.hpp"
#include "dori/launcher/screens/tester/popups.hpp"
#include "dori/launcher/screens/tester/window.hpp"
#include "dori/system/log.hpp"
#include "dori/testsupport/fake_clock.hpp"
#include "dori/testsupport/temp_home.hpp"
#include "dori/ui/ui/window.hpp"
#include "paint/paint_fixture.hpp"
#include "start/describe_fixture.hpp"
#include "start/shell_fixture.hpp"
#include "start/tester_shell.hpp"

namespace dori_launcher::testing {
namespace {

namespace fs = std::filesystem;
namespace tw = screens::tester::window;
using dori::testsupport::Reply;
using dori_ui::node::NodeId;
using dori_ui::ui::Ui;
namespace request = dori_ui::ui::request;

const std::vector<std::string> kFive = {"Test plan", "Report a bug / idea", "My reports", "Known issues", "Logs"};

TEST(TesterWindow, OpensOnceShowsTheTestPlanAndItsCloseButtonOnlyHides) {
  TesterShell t(R"({"owner":false})");
  const std::size_t before = t.ui().windows().size();
  t.take_requests(t.shell.handles.window);
  t.open();
  ASSERT_EQ(t.ui().windows().size(), before + 1);
  const auto& spec = t.ui().windows()[t.window()].spec;
  EXPECT_EQ(spec.title, "Dori Client Tester - Testing");
  EXPECT_EQ(spec.name, "dori-launcher");
  EXPECT_EQ(spec.width, 1120);
  EXPECT_EQ(spec.height, 800);
  EXPECT_EQ(spec.min_width, 860);
  EXPECT_EQ(spec.min_height, 600);
  EXPECT_TRUE(spec.resizable);
  EXPECT_FALSE(spec.undecorated);
  EXPECT_EQ(t.take_requests(t.window()), (std::vector<std::string>{"Show", "ToFront"}));
  EXPECT_EQ(t.take_requests(t.shell.handles.window), (std::vector<std::string>{"ToFront"}));
  EXPECT_TRUE(t.ui().has_class(t.root(), "tw-root"));
  const auto* themed = t.ui().node(t.shell.handles.window_root);
  ASSERT_TRUE(themed->inline_style);
  EXPECT_EQ(tw::state().theme_style, *themed->inline_style);
  EXPECT_EQ(*t.ui().node(t.root())->inline_style, *themed->inline_style);
  EXPECT_EQ(t.shell.texts_under(t.ui().children(t.root()).at(0)).front(), "Dori Tester");
  EXPECT_EQ(t.entries(), kFive);
  EXPECT_EQ(t.highlighted(), (std::vector<std::string>{"plan"}));
  // The plan loaded: the tester record came, the builds did not.
  EXPECT_EQ(t.page_texts(), (std::vector<std::string>{"Test plan", "Couldn't load the test plan: Server error 404"}));
  EXPECT_EQ(t.me_requests(), 2u) << "the owner check and the plan's tester record";

  t.ui().fire_action(tw::state().nav[4].button);
  EXPECT_EQ(t.highlighted(), (std::vector<std::string>{"logs"}));
  EXPECT_EQ(t.ui().text(t.ui().children(t.page()).at(0)), "Logs");

  // The close button hides; the next open shows the same window on Logs.
  t.ui().request_window_close(t.window());
  EXPECT_TRUE(t.ui().windows()[t.window()].open);
  EXPECT_EQ(t.take_requests(t.window()), (std::vector<std::string>{"Hide"}));
  const NodeId logs_page = t.page();
  tw::state().theme_style = "stale";
  t.open();
  EXPECT_EQ(t.ui().windows().size(), before + 1);
  EXPECT_EQ(t.take_requests(t.window()), (std::vector<std::string>{"Show", "Show", "ToFront"}))
      << "open's Show, then the page name's Show and ToFront";
  EXPECT_EQ(t.page(), logs_page);
  EXPECT_EQ(t.highlighted(), (std::vector<std::string>{"logs"}));
  EXPECT_EQ(tw::state().theme_style, *themed->inline_style) << "only the stored style is refreshed";
  EXPECT_EQ(t.me_requests(), 2u) << "no second owner check";
  const std::string log = t.log_text();
  EXPECT_NE(log.find("[INFO] [tester] Tester window opened"), std::string::npos) << log;
  EXPECT_NE(log.find("[INFO] [tester] page plan"), std::string::npos);
  EXPECT_NE(log.find("[INFO] [tester] page logs"), std::string::npos);
}

TEST(TesterWindow, OnlyAnOwnerReplyShowsTheResultsEntry) {
  struct Case {
    const char* reply;
    bool owner;
  };
  for (const Case& c : {Case{R"({"owner":true})", true}, Case{R"({"owner":false})", false},
                        Case{R"({"owner":"true"})", false}, Case{R"([true])", false}, Case{"{}", false}}) {
    EXPECT_EQ(tw::is_owner_reply(dori_core::Json::parse(c.reply)), c.owner) << c.reply;
  }
  {
    TesterShell t(R"({"owner":true})");
    t.open();
    std::vector<std::string> six = kFive;
    six.emplace_back("Results (owner)");
    EXPECT_EQ(t.entries(), six);
    EXPECT_TRUE(tw::state().owner);
    t.ui().fire_action(tw::state().nav[5].button);
    EXPECT_EQ(t.page_texts(), (std::vector<std::string>{"Results", "Loading every tester's reports..."}));
  }
  TesterShell silent;  // no route: the service answers 404
  silent.open();
  EXPECT_EQ(silent.entries(), kFive);
  EXPECT_FALSE(tw::state().owner);
}

TEST(TesterWindow, EachPageShowsItsTitleAndAnUnknownIdTheTestPlanWithNothingHighlighted) {
  TesterShell t;
  tw::show_page(t.ui(), "known");
  EXPECT_NE(t.log_text().find("[tester] page known"), std::string::npos) << "logged before the window exists";
  t.open();
  struct Case {
    const char* id;
    std::vector<std::string> texts;
    std::vector<std::string> active;
  };
  const std::vector<Case> cases = {
      {"known", {"Known issues", "Loading..."}, {"known"}},
      {"mine", {"My reports", "Loading..."}, {"mine"}},
      {"help", {"Test plan", "Loading this build's test plan..."}, {}},
  };
  for (const Case& c : cases) {
    tw::show_page(t.ui(), c.id);
    EXPECT_EQ(t.page_texts(), c.texts) << c.id;
    EXPECT_EQ(t.highlighted(), c.active) << c.id;
    EXPECT_EQ(t.ui().node(t.page())->type_name, "ScrollPane") << c.id;
  }
  tw::show_mine(t.ui());
  EXPECT_EQ(t.highlighted(), (std::vector<std::string>{"mine"}));
}

TEST(TesterPopups, ThePopupLiesOverTheMainWindowAndOpenTestingSwapsItForTheWindow) {
  TesterShell t;
  const NodeId card = t.ui().vbox({}, 0);
  const NodeId layer = screens::tester::popups::show_popup(t.shell.app, t.ui(), card, 460);
  EXPECT_TRUE(t.ui().has_class(card, "tester-popup"));
  EXPECT_TRUE(t.ui().has_class(layer, "tester-dim"));
  EXPECT_EQ(t.ui().children(t.shell.handles.window_root).back(), layer);
  EXPECT_EQ(t.ui().node(card)->max_width, 460);
  screens::tester::popups::open_testing(t.shell.app, t.ui(), layer);
  EXPECT_FALSE(t.ui().live(layer));
  ASSERT_TRUE(tw::state().window);
  EXPECT_EQ(t.take_requests(t.window()), (std::vector<std::string>{"Show", "ToFront"}));
}

// ---- Log files ---------------------------------------------------------------

dori_core::Env env_at(const fs::path& data) {
  dori_core::Env env;
  env.data_dir = data;
  env.launcher_version = "1.6.3";
  return env;
}

TEST(LogTail, ReadsTheLast1500000BytesAndSaysWhatItCouldNotRead) {
  dori::testsupport::TempDir data;
  const dori_core::Env env = env_at(data.path());
  const std::string whole(1'500'000, 'a');
  dori::testsupport::write_file(data.path() / "logs/whole.log", whole);
  dori::testsupport::write_file(data.path() / "logs/cut.log", "b" + whole);
  fs::create_directories(data.path() / "elsewhere");
  dori::testsupport::write_file(data.path() / "elsewhere/launcher.log", "secret");
  fs::create_directory_symlink(data.path() / "elsewhere", data.path() / "linked");
  dori::testsupport::write_file(data.path() / "logs/bad.log", "x\xff\xfey");
  const fs::path linked = data.path() / "linked/launcher.log";
  struct Case {
    std::optional<fs::path> path;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {data.path() / "logs/whole.log", whole},
      {data.path() / "logs/cut.log", "[... earlier lines cut ...]\n" + whole},
      {data.path() / "logs/missing.log", ""},
      {data.path() / "logs", ""},
      {std::nullopt, ""},
      {data.path() / "logs/bad.log", "x\xEF\xBF\xBD\xEF\xBF\xBDy"},
      {linked, "(couldn't read " + linked.string() + ": Too many levels of symbolic links)"},
  };
  for (const Case& c : cases) {
    const std::string got = tw::read_log_tail(c.path, env);
    EXPECT_EQ(got.size(), c.expected.size()) << (c.path ? c.path->string() : "none");
    EXPECT_TRUE(got == c.expected) << got.substr(0, 120);
  }
}

void touch(const fs::path& file, std::int64_t seconds, long nanos) {
  const struct timespec times[2] = {{seconds, nanos}, {seconds, nanos}};
  ASSERT_EQ(::utimensat(AT_FDCWD, file.c_str(), times, 0), 0) << file;
}

TEST(LogTail, TheNewestGameLogAndEqualTimesPickTheLaterProfile) {
  dori::testsupport::TempDir data;
  std::vector<std::string> ids;
  for (const char* id : {"alpha", "beta", "gamma"}) {
    dori_core::instance::Instance p;
    p.id = id;
    p.name = id;
    p.mc_version = "1.21.4";
    ASSERT_TRUE(dori_core::instance::Instance::save(data.path(), p));
  }
  EXPECT_EQ(tw::newest_game_log(data.path()), std::nullopt) << "no profile has a log";
  for (const auto& p : dori_core::instance::load_all(data.path())) ids.push_back(*p.id);
  ASSERT_EQ(ids.size(), 3u);
  const auto log_of = [&](const std::string& id) {
    return dori_core::instance::logs_dir(data.path(), id) / "latest.log";
  };
  for (const std::string& id : ids) dori::testsupport::write_file(log_of(id), id);
  touch(log_of(ids[0]), 1'700'000'000, 5);
  touch(log_of(ids[1]), 1'700'000'000, 5);
  touch(log_of(ids[2]), 1'700'000'000, 4);
  EXPECT_EQ(tw::newest_game_log(data.path()), log_of(ids[1]));
  touch(log_of(ids[2]), 1'700'000'001, 0);
  EXPECT_EQ(tw::newest_game_log(data.path()), log_of(ids[2]));
  // A link as a profile's logs folder is not followed.
  fs::remove_all(dori_core::instance::logs_dir(data.path(), ids[2]));
  fs::create_directory_symlink(dori_core::instance::logs_dir(data.path(), ids[0]),
                               dori_core::instance::logs_dir(data.path(), ids[2]));
  EXPECT_EQ(tw::newest_game_log(data.path()), log_of(ids[1]));
}

TEST(LogTail, TheGameLogLookupKeepsItsAnswerFiveSeconds) {
  dori::testsupport::TempDir data;
  dori::testsupport::FakeClock clock;
  // Threads earlier tests of the process left asleep move no time here.
  clock.drive_from_this_thread();
  tw::GameLogLookup lookup(data.path());
  EXPECT_EQ(lookup.get(), std::nullopt);
  dori_core::instance::Instance p;
  p.id = "played";
  p.name = "Played";
  p.mc_version = "1.21.4";
  ASSERT_TRUE(dori_core::instance::Instance::save(data.path(), p));
  const fs::path log = dori_core::instance::logs_dir(data.path(), "played") / "latest.log";
  dori::testsupport::write_file(log, "x");
  clock.advance(std::chrono::milliseconds(4'999));
  EXPECT_EQ(lookup.get(), std::nullopt) << "the answer of 4.999 s ago";
  clock.advance(std::chrono::milliseconds(1));
  EXPECT_EQ(lookup.get(), log);
}

// ---- The Logs page -----------------------------------------------------------

struct LogsPage : TesterShell {
  LogsPage() {
    open();
    dori::testsupport::write_file(tw::launcher_log_path(shell.app->env()), "[12:00:00] [INFO] launcher line\n");
    dori::testsupport::write_file(shell.data_dir() / "updates/update.log", "updater line one\nupdater line two\n");
    tw::show_page(ui(), "logs");
    viewer = screens::running_instance::viewer_of(ui(), card());
  }
  NodeId card() { return ui().children(page()).at(2); }
  std::vector<NodeId> sources() { return ui().children(ui().children(ui().children(page()).at(1)).at(0)); }
  std::vector<std::string> active() {
    std::vector<std::string> out;
    for (const NodeId b : sources()) {
      if (ui().has_class(b, "segmented-button-active")) out.push_back(ui().text(b));
    }
    return out;
  }
  std::vector<std::string> shown() {
    std::vector<std::string> out;
    for (const auto& l : *viewer->filtered()) out.push_back(l.message);
    return out;
  }
  // Polls until the viewer lists a line with the text.
  bool lists(const std::string& text) {
    return polled_until([&] {
      const auto s = shown();
      return std::any_of(s.begin(), s.end(), [&](const std::string& m) { return m.find(text) != std::string::npos; });
    });
  }
  // Polls, one read at a time, until the condition holds between reads.
  bool polled_until(const std::function<bool()>& done) {
    return shell.world.pulse_until([&] {
      if (viewer->busy()) return false;
      if (done()) return true;
      viewer->poll(ui(), viewer);
      return false;
    });
  }
  std::shared_ptr<screens::running_instance::Viewer> viewer;
};

TEST(TesterLogs, TheSourceSwitchFollowsTheClickAndTheViewerTheSource) {
  LogsPage p;
  EXPECT_EQ(p.ui().text(p.ui().children(p.page()).at(0)), "Logs");
  EXPECT_EQ(p.active(), (std::vector<std::string>{"Launcher"}));
  EXPECT_EQ(p.ui().classes(p.in_page("Export...")), (std::vector<std::string>{"button", "log-action"}));
  EXPECT_TRUE(p.lists("launcher line"));
  p.ui().fire_action(p.sources()[1]);
  EXPECT_EQ(p.active(), (std::vector<std::string>{"Game"}));
  // No profile has played: the list empties and waits.
  ASSERT_TRUE(p.polled_until([&] { return p.shown().empty(); }));
  EXPECT_TRUE(p.ui().node(p.viewer->nodes.empty)->visible);
  EXPECT_EQ(p.ui().text(p.viewer->nodes.empty), "Waiting for the game's first lines...");
  p.ui().fire_action(p.sources()[2]);
  EXPECT_EQ(p.active(), (std::vector<std::string>{"Updater"}));
  EXPECT_TRUE(p.lists("updater line two"));
  const std::string log = p.log_text();
  const auto game = log.find("[INFO] [tester] logs: game");
  const auto update = log.find("[INFO] [tester] logs: update");
  EXPECT_NE(game, std::string::npos) << log;
  EXPECT_NE(update, std::string::npos) << log;
  EXPECT_LT(game, update);

  // Leaving and coming back starts on Launcher again.
  tw::show_page(p.ui(), "known");
  tw::show_page(p.ui(), "logs");
  EXPECT_EQ(p.active(), (std::vector<std::string>{"Launcher"}));
}

TEST(TesterLogs, ExportWritesTheMaskedTailAndACancelledDialogNothing) {
  LogsPage p;
  EXPECT_EQ(tw::export_file_name("update", "1.6.3"), "dori-update-1.6.3.log");
  // The home folder leaves as "~", as in every report.
  const char* home = std::getenv("HOME");
  const bool has_home = home != nullptr && std::string_view(home).size() > 1 && std::string_view(home).back() != '/';
  dori::testsupport::write_file(p.shell.data_dir() / "updates/update.log",
                                "java --accessToken abc.def.ghi --width 854\nfrom " +
                                    (has_home ? std::string(home) : std::string("~")) + "/Downloads\n");
  p.ui().fire_action(p.sources()[2]);
  // Headless, the save dialog answers as cancelled at once.
  p.ui().fire_action(p.in_page("Export..."));
  ASSERT_TRUE(p.shell.world.settle());
  EXPECT_EQ(p.log_text().find("exported"), std::string::npos);
  dori::testsupport::TempDir out;
  const fs::path target = out.path() / "dori-update-1.6.3.log";
  dori::testsupport::write_file(target, "an older export that is replaced");
  const auto provider = tw::log_path(std::make_shared<tw::LogSource>(), p.shell.app->env());
  auto source = std::make_shared<tw::LogSource>();
  source->set("update");
  tw::write_export(p.ui(), tw::log_path(source, p.shell.app->env()), p.shell.app->env(), {target});
  ASSERT_TRUE(p.shell.world.pulse_until([&] { return p.log_text().find("exported to") != std::string::npos; }));
  const std::string written = dori::testsupport::read_or_empty(target);
  EXPECT_EQ(written.find("abc.def.ghi"), std::string::npos) << written;
  EXPECT_NE(written.find("--width 854"), std::string::npos) << written;
  EXPECT_NE(written.find("from ~/Downloads"), std::string::npos) << written;
  EXPECT_NE(p.log_text().find("[INFO] [tester] logs exported to " + target.string()), std::string::npos);
  // A folder as the target: only a warning.
  tw::write_export(p.ui(), provider, p.shell.app->env(), {out.path()});
  ASSERT_TRUE(
      p.shell.world.pulse_until([&] { return p.log_text().find("[tester] export failed") != std::string::npos; }));
}

TEST(TesterLogs, TheLogsPageInTheTesterWindow) {
  LogsPage p;
  ASSERT_TRUE(p.lists("launcher line"));
  ASSERT_TRUE(p.shell.world.settle());
  p.ui().set_fixed_clock(0);
  p.ui().layout();
  expect_description(describe_subtree(p.ui(), p.root()), "tester_window_logs");
  EXPECT_TRUE(dori_ui::testing::matches_golden(dori_ui::testing::paint_surface(p.ui(), p.window())->snapshot(),
                                               "tester_window_logs_x1"));
  p.ui().set_fixed_clock(std::nullopt);
}

}  // namespace
}  // namespace dori_launcher::testing
