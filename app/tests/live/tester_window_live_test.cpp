// The tester window as a second real window on an X server (run under
// Xvfb): the page name "testing" maps it, the window manager's close hides
// it, and opening it again shows the same window on the page it had; on
// Known issues a typed search narrows the list and "I have this too" is
// heard; a file dropped on the report form is listed on it.

#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include "dori/launcher/app/app.hpp"
#include "dori/launcher/screens/tester/window.hpp"
#include "dori/canvas/codec/codec.hpp"
#include "dori/testsupport/fixture_server.hpp"
#include "dori/testsupport/scoped_env.hpp"
#include "dori/testsupport/temp_home.hpp"
#include "dori/ui/clipboard.hpp"
#include "dori/spawn.hpp"
#include "live/live_shell.hpp"
#include "live/x_window.hpp"

namespace dori_launcher::testing {
namespace {

namespace tw = screens::tester::window;
// Windows are matched on their whole title, both in the X search and in the SDL lookup, so this
// text has to equal the window's title exactly.
constexpr const char* kTesterTitle = "Dori Client Tester - Testing";

// The X id of the mapped window of that title; empty while there is none.
std::string mapped_window(const std::string& title) {
  // The title goes into a regular expression anchored at both ends, so a title with pattern
  // characters would need escaping. With --onlyvisible a hidden window counts as absent, which is
  // how the tests tell closed from shown.
  const auto found = dori::spawn::run({"xdotool", "search", "--onlyvisible", "--name", "^" + title + "$"},
                                      dori::spawn::Stderr::Discard);
  if (!found || found->code != 0) return {};
  // Only the first match is kept: "123\n456\n" gives "123". Without a line break find returns npos
  // and the whole output is taken.
  return found->bytes.substr(0, found->bytes.find('\n'));
}
std::string tester_window() { return mapped_window(kTesterTitle); }

bool tester_mapped() { return !tester_window().empty(); }

// Waits up to 60 s for the tester window to be mapped, or unmapped.
bool until_mapped(bool mapped) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (std::chrono::steady_clock::now() < end) {
    // Each round runs xdotool afresh. A timeout returns false instead of failing, so the caller
    // has to assert the result.
    if (tester_mapped() == mapped) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return false;
}

// The launcher on the display with its service on the fixture server, the
// tester window state fresh.
struct LiveTester {
  // Members are built in this order and destroyed in reverse: the probe has to exist and be opened
  // before the shell's initializer reads its address.
  WindowManager manager;
  ProbePort probe;
  // The result is kept here for each test to assert, since a fatal assertion cannot leave a
  // constructor.
  bool ready = probe.open();
  LiveShell shell{probe.address()};

  LiveTester() {
    // The window state outlives a single test in this process, so it is cleared here and again in
    // the destructor.
    tw::state() = {};
    dori::testsupport::write_file(world().home.data_dir() / "config/network.json",
                                  R"({"serverUrl": ")" + world().server.base_url() + "\"}");
  }
  ~LiveTester() { tw::state() = {}; }
  LiveShell::World& world() { return shell.world(); }
};

// Signs in to the service, opens the tester window and gives its X id.
std::string open_tester(const dori_ui::app::Wake& wake) {
  // The token is set before navigating, in the same UI step, so the page opens already signed in.
  // EXPECT is used because ASSERT needs a function that returns void; after a failure the returned
  // id is empty.
  EXPECT_TRUE(on_ui(wake, [](Ui& u) {
    app::app()->net()->core->token->set("session-1");
    app::app()->navigate(u, "testing");
  }));
  EXPECT_TRUE(until_mapped(true)) << "the tester window never showed";
  return tester_window();
}

// Dereferences the stored window index, so call it on the UI thread and only once the tester
// window has been opened.
NodeId tester_root(Ui& u) { return u.windows()[*tw::state().window].root; }

// Builds its own pieces instead of using LiveTester, so there is no service address and no token:
// opening, hiding and showing are checked without a sign-in.
TEST(LiveTesterWindow, OpenCloseAndOpenAgainOnTheSamePage) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no X display";
  WindowManager manager;
  ProbePort probe;
  ASSERT_TRUE(probe.open());
  tw::state() = {};
  LiveShell shell(probe.address());
  std::size_t windows = 0;
  shell.run([&](const dori_ui::app::Wake& wake, const std::string&) {
    ASSERT_TRUE(on_ui(wake, [&](Ui& u) {
      app::app()->navigate(u, "testing");
      // Counted after navigate, so the tester window is already included and the later comparison
      // expects the same number, not one more.
      windows = u.windows().size();
    }));
    ASSERT_TRUE(until_mapped(true)) << "the tester window never showed";
    // Moves to another page before closing, so that opening again can prove the page was kept.
    ASSERT_TRUE(on_ui(wake, [](Ui& u) { tw::show_page(u, "logs"); }));
    ASSERT_TRUE(ask_window_to_close(kTesterTitle));
    ASSERT_TRUE(until_mapped(false)) << "closing should hide the window";
    ASSERT_TRUE(on_ui(wake, [&](Ui& u) {
      // The X window is unmapped by now, yet its entry must still be open: this tells hiding apart
      // from destroying.
      EXPECT_TRUE(u.windows()[*tw::state().window].open) << "hidden, not closed";
      app::app()->navigate(u, "testing");
    }));
    ASSERT_TRUE(until_mapped(true)) << "opening again should show it";
    ASSERT_TRUE(on_ui(wake, [&](Ui& u) {
      EXPECT_EQ(u.windows().size(), windows) << "still one tester window";
      const auto page = u.children(*tw::state().content);
      ASSERT_EQ(page.size(), 1u);
      EXPECT_EQ(u.text(u.children(page.front()).front()), "Logs");
    }));
  });
  // A fatal assertion inside the run's lambda leaves only that lambda, so this reset is still
  // reached.
  tw::state() = {};
}

TEST(LiveTesterWindow, KnownIssuesTypeASearchAndSayIHaveThisToo) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no X display";
  LiveTester t;
  ASSERT_TRUE(t.ready);
  LiveShell::World& world = t.world();
  // Only D-2 has "shader" in its summary, so the typed search must take the count from 2 to 1.
  world.server.route("GET", "/v1/tester/issues", dori::testsupport::Reply::json(R"({"issues":[
    {"id":"D-1","type":"Bug","state":"New","summary":"Sky flickers at dusk"},
    {"id":"D-2","type":"Crash","state":"Testing","summary":"Shader pack crash on join"}]})"));
  world.server.route("POST", "/v1/tester/issue/metoo", dori::testsupport::Reply::json("{}"));
  t.shell.run([&](const dori_ui::app::Wake& wake, const std::string&) {
    const std::string window = open_tester(wake);
    ASSERT_FALSE(window.empty());
    // Passed as a function, not a node, so the root is looked up on the UI thread whenever it is
    // needed.
    const auto in_tester = tester_root;
    click_label(wake, window, "Known issues", in_tester);
    NodeId search;
    ASSERT_TRUE(until_on_ui(wake, [&](Ui& u) {
      const auto found = u.lookup_all(in_tester(u), ".tw-search");
      // Waiting for the count as well as the field makes sure the list has loaded before typing
      // starts.
      if (found.empty() || !find_text(u, in_tester(u), "2 shown")) return false;
      search = found.front();
      return true;
    })) << "the known issues never came";
    click(wake, window, search);
    // Typed in lower case against "Shader pack crash on join", so the search has to ignore case.
    xdotool({"type", "--delay", "40", "shader"});
    ASSERT_TRUE(until_on_ui(wake, [&](Ui& u) { return find_text(u, in_tester(u), "1 shown").has_value(); }));
    click_label(wake, window, "I have this too", in_tester);
    ASSERT_TRUE(until_on_ui(wake, [&](Ui& u) { return find_text(u, in_tester(u), "Thanks - noted").has_value(); }));
    const auto sent = world.server.requests();
    EXPECT_TRUE(std::any_of(sent.begin(), sent.end(), [](const auto& r) {
      // The trailing "&" ends the id, so "id=D-20&" would not match.
      return r.path == "/v1/tester/issue/metoo" && r.query.starts_with("id=D-2&");
    }));
  });
}

TEST(LiveTesterWindow, TestPlanWorksThenBrokenThroughItsReportWindow) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no X display";
  LiveTester t;
  ASSERT_TRUE(t.ready);
  LiveShell::World& world = t.world();
  world.server.route("GET", "/v1/tester/me", dori::testsupport::Reply::json(R"({"owner":false})"));
  world.server.route("POST", "/v1/tester/event", dori::testsupport::Reply::json("{}"));
  world.server.route("POST", "/v1/tester/report", dori::testsupport::Reply::json(R"({"id":"r4"})"));
  // The build carries the running launcher's own version, spliced in between two raw strings, and
  // lists two tests to mark.
  world.server.route("GET", "/v1/tester/builds", dori::testsupport::Reply::json(R"({"builds":[{"version":")" +
                                                                                 world.env().launcher_version + R"(",
    "notes":{"test":[{"id":"t0","title":"Sign in"},{"id":"t1","title":"Skins"}]}}]})"));
  t.shell.run([&](const dori_ui::app::Wake& wake, const std::string&) {
    const std::string window = open_tester(wake);
    const auto in_tester = tester_root;
    click_label(wake, window, "Works", in_tester);
    ASSERT_TRUE(until_on_ui(wake, [&](Ui& u) { return find_text(u, in_tester(u), "WORKS").has_value(); }));
    // With "Sign in" already marked, this click has to reach the second test, which the window
    // title "Report: Skins" confirms.
    click_label(wake, window, "Broken", in_tester);
    std::string report;
    const auto started = std::chrono::steady_clock::now();
    while (report.empty() && std::chrono::steady_clock::now() - started < std::chrono::seconds(60)) {
      report = mapped_window("Report: Skins");
      if (report.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ASSERT_FALSE(report.empty()) << "the report window never showed";
    std::size_t index = 0;
    // The report window is taken to be the newest entry, hence the last. The lambda below reads
    // the index by reference, so it must be set first.
    ASSERT_TRUE(on_ui(wake, [&](Ui& u) { index = u.windows().size() - 1; }));
    const auto in_report = [&index](Ui& u) { return u.windows()[index].root; };
    NodeId text;
    ASSERT_TRUE(until_on_ui(wake, [&](Ui& u) {
      const auto areas = u.lookup_all(in_report(u), ".text-area");
      if (areas.empty()) return false;
      text = areas.front();
      return true;
    }));
    click(wake, report, text);
    xdotool({"type", "--delay", "40", "Steve is grey"});
    // Waits until every typed key has arrived, otherwise the report could be sent with half its
    // text.
    ASSERT_TRUE(until_on_ui(wake, [&](Ui& u) { return u.text(text) == "Steve is grey"; }));
    click_label(wake, report, "Send report", in_report);
    ASSERT_TRUE(until_on_ui(wake, [&](Ui& u) {
      // The index stays usable after closing because the entry remains in the list with open set
      // to false.
      return find_text(u, in_tester(u), "BROKEN").has_value() && !u.windows()[index].open;
    })) << "a sent report closes its window and marks the test broken";
  });
}

TEST(LiveTesterWindow, APastedScreenshotBecomesAChipOnTheReportForm) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no X display";
  LiveTester t;
  ASSERT_TRUE(t.ready);
  dori::testsupport::TempDir runtime;
  // Declared after the directory, so the variable is restored before the directory is removed.
  const dori::testsupport::ScopedEnv private_folder("XDG_RUNTIME_DIR", runtime.path().string());
  t.shell.run([&](const dori_ui::app::Wake& wake, const std::string&) {
    // Another program's picture on the clipboard: a 3 x 2 PNG.
    const std::vector<std::uint32_t> pixels(6, 0xff3ddc97u);
    const auto png = dori_canvas::codec::encode_png(3, 2, pixels);
    ASSERT_TRUE(png);
    ASSERT_TRUE(on_ui(wake, [&](Ui& u) { ASSERT_TRUE(dori_ui::clipboard::set_image(u.clipboard(), *png)); }));
    const std::string window = open_tester(wake);
    ASSERT_TRUE(on_ui(wake, [](Ui& u) { tw::show_page(u, "report"); }));
    const auto in_tester = tester_root;
    click_label(wake, window, "Paste screenshot", in_tester);
    ASSERT_TRUE(until_on_ui(wake, [&](Ui& u) {
      const auto chips = u.lookup_all(in_tester(u), ".tw-file-chip");
      return chips.size() == 1 && u.text(chips[0]).starts_with("dori-screenshot-");
    })) << "the pasted picture is listed";
  });
}

// The SDL id of the launcher's window of that title; 0 while there is none.
// UI thread.
Uint32 sdl_window_id(const std::string& title) {
  // Tries ids 1 to 255, since SDL offers no lookup by title; unused ids give null and are skipped.
  // Zero is never a valid window id, so it can mean "none".
  for (Uint32 id = 1; id < 256; ++id) {
    SDL_Window* const window = SDL_GetWindowFromID(id);
    if (window && title == SDL_GetWindowTitle(window)) return id;
  }
  return 0;
}

// A file let go over the report form, as a drag from a file manager ends:
// the pointer over the drop zone, then SDL's drop events for the window
// (begin, the file, complete), as SDL's X11 driver queues them.
TEST(LiveTesterWindow, AFileDroppedOnTheReportFormBecomesAChip) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no X display";
  LiveTester t;
  ASSERT_TRUE(t.ready);
  dori::testsupport::TempDir desktop;
  const std::filesystem::path log = desktop.path() / "latest.log";
  dori::testsupport::write_file(log, "[12:00:00] [Render thread/INFO]: Steve is grey\n");
  t.shell.run([&](const dori_ui::app::Wake& wake, const std::string&) {
    const std::string window = open_tester(wake);
    ASSERT_FALSE(window.empty());
    ASSERT_TRUE(on_ui(wake, [](Ui& u) { tw::show_page(u, "report"); }));
    const auto in_tester = tester_root;
    dori_ui::ui::Bounds zone;
    Uint32 id = 0;
    ASSERT_TRUE(until_on_ui(wake, [&](Ui& u) {
      // While an animation runs the zone is still moving, and bounds read now would send the
      // pointer to the wrong place.
      if (finite_motion_under(u, in_tester(u))) return false;
      const auto zones = u.lookup_all(in_tester(u), ".tw-drop");
      if (zones.empty()) return false;
      zone = u.bounds_in_scene(zones.front());
      id = sdl_window_id(kTesterTitle);
      // A width above zero shows that layout has run; the id must be known too, as the events
      // below are addressed with it.
      return id != 0 && zone.width > 0;
    })) << "the report form never showed its drop zone";
    // SDL's drop events carry no position here, so the pointer must already be over the zone. Its
    // centre is rounded to whole pixels: x 40 and width 301 give 190.5, sent as 191.
    xdotool({"mousemove", "--window", window, std::to_string(std::lround(zone.x + zone.width / 2)),
             std::to_string(std::lround(zone.y + zone.height / 2))});
    SDL_Event begin{};
    begin.drop.type = SDL_DROPBEGIN;
    begin.drop.windowID = id;
    SDL_Event file = begin;
    file.drop.type = SDL_DROPFILE;
    // The receiver of a drop event frees the name with SDL_free, so it must come from SDL's
    // allocator and not point into the path.
    file.drop.file = SDL_strdup(log.c_str());
    SDL_Event complete = begin;
    complete.drop.type = SDL_DROPCOMPLETE;
    // From this thread the loop's wait queues each one itself: SDL says 0.
    for (SDL_Event* e : {&begin, &file, &complete}) ASSERT_GE(SDL_PushEvent(e), 0) << SDL_GetError();
    ASSERT_TRUE(until_on_ui(wake, [&](Ui& u) {
      const auto chips = u.lookup_all(in_tester(u), ".tw-file-chip");
      // Exactly one chip is expected; only the start of its text is compared, so more may follow
      // the file name.
      return chips.size() == 1 && u.text(chips[0]).starts_with("latest.log");
    })) << "the dropped file is listed";
  });
}

}  // namespace
}  // namespace dori_launcher::testing
