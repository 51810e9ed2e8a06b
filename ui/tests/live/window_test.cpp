// Real windows: run under Xvfb by CTest (xvfb-run), input injected with
// xdotool; the Dummy cases run on SDL's dummy video driver.

#include <SDL.h>
#include <gtest/gtest.h>
#include <signal.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "dori/canvas/codec/codec.hpp"
#include "dori/clock.hpp"
#include "dori/testsupport/scoped_env.hpp"
#include "dori/testsupport/temp_home.hpp"
#include "dori/ui/anim/animation.hpp"
#include "dori/ui/anim/step.hpp"
#include "dori/ui/app/graphics.hpp"
#include "dori/ui/app/mailbox.hpp"
#include "dori/ui/app/run.hpp"
#include "dori/ui/event/event.hpp"
#include "dori/ui/event/event_kind.hpp"
#include "dori/ui/ui/ui.hpp"
#include "live/endless_slide.hpp"
#include "live/on_ui.hpp"
#include "live/x_screen.hpp"
#include "ui/backdrop.hpp"

// fontconfig keeps a block from its first initialisation that only FcFini
// frees, and SDL's video start that finds no display leaves one of D-Bus's;
// the leak checker is told to pass over them.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\nleak:libdbus-1.so\n"; }

namespace dori_ui::app {
namespace {

using namespace std::chrono_literals;
using node::NodeId;

// A 200 x 120 window at (100, 100): a red page with a blue 60 x 40 text
// field at (20, 30).
struct Page {
  ui::Ui ui;
  NodeId field = ui.text_field("", false, "text-field", "TextField");
  NodeId root = ui.create({}, "Pane", {}, {field});
  std::size_t window = 0;

  Page() {
    ui.add_stylesheet("live", ".root { -fx-background-color: #ff0000; } "
                              ".text-field { -fx-background-color: #0000ff; }");
    ui::WindowSpec spec;
    spec.title = "dori-live";
    spec.width = 200;
    spec.height = 120;
    window = ui.open_window(spec, root);
    ui.windows()[window].x = 100;
    ui.windows()[window].y = 100;
    ui.set_pref_size(field, 60, 40);
    ui.relocate(field, 20, 30);
  }
};

// The page's red root and blue field are on the screen.
bool shows_the_page() {
  return testing::shows(100 + 5, 100 + 5, 0xFF0000) && testing::shows(100 + 50, 100 + 50, 0x0000FF);
}

void close_main(const Wake& wake) {
  wake.post([](ui::Ui& ui) { ui.close_window(0); });
}

TEST(LiveWindow, PresentsItsPixelsAndTakesAnXClickAndTypedText) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no X display";
  const testing::SoftwarePresenting software;
  Page page;
  std::vector<std::string> seen;
  std::atomic<bool> marked = false;
  page.ui.add_event_handler(page.field, event::EventType::Clicked, [&](ui::Ui&, event::InputEvent& e) {
    seen.push_back("click " + std::to_string(e.click_count));
  });
  page.ui.add_event_handler(page.field, event::EventType::KeyTyped, [&](ui::Ui&, event::InputEvent& e) {
    seen.push_back(e.text);
    if (e.text == "j") marked = true;
  });
  std::atomic<bool> red = false;
  std::atomic<bool> blue = false;
  std::thread x_side([&, wake = page.ui.waker()] {
    red = testing::shows(100 + 5, 100 + 5, 0xFF0000);
    blue = testing::shows(100 + 50, 100 + 50, 0x0000FF);
    testing::xdotool({"mousemove", "150", "150", "click", "1"});
    // Letters the keymap holds: xdotool types any other by binding a spare
    // keycode for an instant, which a loaded client reads after it is gone.
    // X events arrive in order: a stray one of the click or of "hi" comes
    // before the "j" that marks the end.
    testing::xdotool({"type", "--delay", "20", "hij"});
    const auto end = std::chrono::steady_clock::now() + testing::kUiWait;
    while (!marked && std::chrono::steady_clock::now() < end) std::this_thread::sleep_for(20ms);
    close_main(wake);
  });
  const dori::Status st = run(page.ui);
  x_side.join();
  ASSERT_TRUE(st.ok()) << st.error().full();
  EXPECT_TRUE(red);
  EXPECT_TRUE(blue);
  EXPECT_EQ(seen, (std::vector<std::string>{"click 1", "h", "i", "j"}));
  EXPECT_EQ(page.ui.node(page.field)->kind.get<node::TextInputData>()->text, "hij");
}

// A press is kept when the loop reads it in one batch with the focus
// coming back to the window (a busy loop reads them together, however long
// after the focus it came): SDL alone drops a press read within 10 ms of a
// focus event.
TEST(LiveWindow, APressReadTogetherWithTheFocusComingBackIsKept) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no X display";
  const testing::SoftwarePresenting software;
  Page page;
  std::vector<std::string> seen;  // UI thread
  page.ui.add_event_handler(page.field, event::EventType::Clicked,
                            [&](ui::Ui&, event::InputEvent& e) { seen.push_back("click " + std::to_string(e.click_count)); });
  std::atomic<bool> focus_lost = false, clicked = false;
  std::thread x_side([&, wake = page.ui.waker()] {
    unsigned long ours = 0;
    const bool focused = shows_the_page() && testing::until_on_ui(wake, [&](ui::Ui& ui) {
      const std::vector<SDL_Window*> windows = testing::native_windows();
      ours = windows.size() == 1 ? testing::x_window_of(windows[0]) : 0;
      return ours != 0 && ui.windows()[page.window].system_focus;
    });
    // Another window takes the focus, and the loop sees it go.
    testing::FocusTaker other;
    if (focused && other.took()) {
      focus_lost = testing::until_on_ui(wake, [&](ui::Ui& ui) { return !ui.windows()[page.window].system_focus; });
      // The loop is held while the focus comes back and the field is
      // pressed: it reads both in its next batch.
      std::atomic<bool> held = false, go = false;
      wake.post([&](ui::Ui&) {
        held = true;
        while (!go) std::this_thread::sleep_for(5ms);
      });
      while (!held) std::this_thread::sleep_for(5ms);
      other.give_to(ours);
      testing::xdotool({"mousemove", "150", "150", "click", "1"});
      go = true;
      clicked = testing::until_on_ui(wake, [&](ui::Ui&) { return !seen.empty(); });
    }
    close_main(wake);
  });
  const dori::Status st = run(page.ui);
  x_side.join();
  ASSERT_TRUE(st.ok()) << st.error().full();
  EXPECT_TRUE(focus_lost);
  EXPECT_TRUE(clicked);
  EXPECT_EQ(seen, (std::vector<std::string>{"click 1"}));
}

// Runs the window's loop while the X side runs on its own thread; the
// X side closes the window when it is done.
void run_with_x_side(ui::Ui& ui, const std::function<void(const Wake&)>& x_side) {
  std::thread side([&x_side, wake = ui.waker()] { x_side(wake); });
  const dori::Status st = run(ui);
  side.join();
  ASSERT_TRUE(st.ok()) << st.error().full();
}

// A software window shows the rows a frame changed and keeps the others
// it showed before: the field turns green, the page around it stays red.
TEST(LiveWindow, ASoftwareWindowShowsTheChangedRowsAndKeepsTheRest) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no X display";
  const testing::SoftwarePresenting software;
  Page page;
  bool shown = false, changed = false, kept = false;
  run_with_x_side(page.ui, [&](const Wake& wake) {
    shown = shows_the_page();
    wake.post([field = page.field](ui::Ui& ui) { ui.set_style(field, "-fx-background-color: #00ff00;"); });
    changed = testing::shows(100 + 50, 100 + 50, 0x00FF00);
    kept = testing::shows(100 + 5, 100 + 5, 0xFF0000) && testing::shows(100 + 5, 100 + 50, 0xFF0000) &&
           testing::shows(100 + 150, 100 + 110, 0xFF0000);
    close_main(wake);
  });
  EXPECT_TRUE(shown);
  EXPECT_TRUE(changed);
  EXPECT_TRUE(kept);
}

// The pixels a window keeps of its still part (as large as the window)
// go once the window has stood still for a while: kept while one node
// changes paint after paint, let go with the frames' buffers.
TEST(LiveWindow, AWindowStandingStillLetsGoOfItsStillPart) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no X display";
  const testing::SoftwarePresenting software;
  Page page;
  const NodeId card = page.ui.create({}, "Region");
  page.ui.set_style(card, "-fx-background-color: #202020;");
  page.ui.insert_child(page.root, 0, card);
  page.ui.relocate(card, 100, 20);
  page.ui.set_pref_size(card, 80, 80);
  bool kept = false, let_go = false;
  run_with_x_side(page.ui, [&](const Wake& wake) {
    if (!testing::first_frame_painted(wake)) return;
    for (const char* colour : {"#00ff00", "#00ee00", "#00dd00"}) {
      std::uint64_t painted = 0;
      testing::on_ui(wake, [&](ui::Ui& ui) {
        painted = ui.paint_frames();
        ui.set_style(page.field, std::string("-fx-background-color: ") + colour + ";");
      });
      testing::until_on_ui(wake, [&](ui::Ui& ui) { return ui.paint_frames() > painted; });
    }
    kept = testing::until_on_ui(wake, [&](ui::Ui& ui) { return ui::holds_backdrop(ui, page.window); },
                                std::chrono::seconds(1));
    let_go = testing::until_on_ui(wake, [&](ui::Ui& ui) { return !ui::holds_backdrop(ui, page.window); });
    close_main(wake);
  });
  EXPECT_TRUE(kept) << "the still part was never kept";
  EXPECT_TRUE(let_go);
}

// Runs the page until the screen shows it.
void presents_the_page() {
  Page page;
  bool shown = false;
  run_with_x_side(page.ui, [&](const Wake& wake) {
    shown = shows_the_page();
    close_main(wake);
  });
  EXPECT_TRUE(shown);
}

// Each context kind presents the same pixels; a tier list that allows none
// falls back to software. Each run tells its own notice.
TEST(LiveWindow, PresentsThroughEveryOpenGlContextKindAndFallsBackToSoftware) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no X display";
  const dori::testsupport::ScopedEnv no_tiers("DORI_UI_GL_TIERS", std::nullopt);
  const testing::OpenGlPresenting opengl;
  presents_the_page();
  const std::optional<std::string> first = graphics_notice();
  if (first && first->starts_with("software rendering in use")) GTEST_SKIP() << "no OpenGL here: " << *first;
  EXPECT_EQ(first, std::nullopt) << "OpenGL 3.3 core is the first choice";
  const struct {
    const char* tiers;
    const char* notice;
  } cases[] = {
      {"1", "graphics fallback in use: OpenGL (the driver's default version), pixel format with alpha; before that: "},
      {"+2", "graphics fallback in use: OpenGL ES, pixel format with alpha; before that: "},
      {"3", "software rendering in use, no OpenGL: No OpenGL context could be opened. Tried: "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.tiers);
    const dori::testsupport::ScopedEnv tiers("DORI_UI_GL_TIERS", c.tiers);
    presents_the_page();
    EXPECT_EQ(graphics_notice(), c.notice);
  }
}

// Xvfb offers OpenGL no graphics card (Mesa's llvmpipe would paint on the
// CPU what software presenting only copies): the window presents in
// software (no OpenGL window), unless OpenGL is forced.
TEST(LiveWindow, OnASoftwareRasteriserTheWindowPresentsInSoftware) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no X display";
  const dori::testsupport::ScopedEnv no_tiers("DORI_UI_GL_TIERS", std::nullopt);
  const struct {
    std::optional<std::string> choice;
    bool opengl;
  } cases[] = {{std::nullopt, false}, {"0", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.choice.value_or("DORI_SOFTWARE unset"));
    const dori::testsupport::ScopedEnv choice("DORI_SOFTWARE", c.choice);
    Page page;
    std::atomic<bool> shown = false;
    std::optional<bool> opengl_window;  // UI thread only
    std::thread x_side([&, wake = page.ui.waker()] {
      shown = shows_the_page();
      wake.post({[&](ui::Ui& ui) {
                   const std::vector<SDL_Window*> windows = testing::native_windows();
                   if (windows.size() == 1) opengl_window = (SDL_GetWindowFlags(windows[0]) & SDL_WINDOW_OPENGL) != 0;
                   ui.close_window(0);
                 },
                 "read"});
    });
    ::testing::internal::CaptureStderr();
    const dori::Status st = run(page.ui);
    const std::string printed = ::testing::internal::GetCapturedStderr();
    x_side.join();
    ASSERT_TRUE(st.ok()) << st.error().full();
    if (printed.find("[ui] software rendering in use") != std::string::npos) GTEST_SKIP() << "no OpenGL here: " << printed;
    EXPECT_TRUE(shown);
    EXPECT_EQ(opengl_window, c.opengl);
    EXPECT_EQ(printed.find("[ui] presenting in software: ") != std::string::npos, !c.opengl) << printed;
  }
}

// Two windows on one spot, the green one opened last and so on top. A show
// request brings the red one back above it: after a hide request, and after
// the window system unmapped it as a window manager does to minimise it (no
// window manager runs here).
TEST(LiveWindow, AShowRequestUnhidesRestoresAndRaisesTheWindow) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no X display";
  const testing::SoftwarePresenting software;
  ui::Ui ui;
  ui.add_stylesheet("show", ".red { -fx-background-color: #ff0000; } .green { -fx-background-color: #00ff00; }");
  const auto open_at_100 = [&ui](const char* title, const char* cls) {
    ui::WindowSpec spec;
    spec.title = title;
    spec.width = 200;
    spec.height = 120;
    const std::size_t index = ui.open_window(spec, ui.create({}, "Pane", {cls}));
    ui.windows()[index].x = 100;
    ui.windows()[index].y = 100;
    return index;
  };
  const std::size_t red = open_at_100("dori-show-red", "red");
  open_at_100("dori-show-green", "green");
  std::atomic<bool> minimized = false;
  ui.windows()[red].handlers.push_back(
      {event::kWindowMinimizedChanged, std::make_shared<const std::function<void(ui::Ui&, std::size_t)>>(
                                           [&minimized](ui::Ui& u, std::size_t w) { minimized = u.windows()[w].minimized; })});
  std::vector<std::string> seen;  // the X side's thread only
  std::thread x_side([&, wake = ui.waker()] {
    const auto request = [&wake, red](ui::WindowRequest r) {
      wake.post({[red, r](ui::Ui& u) { u.post_window_request(red, r); }, "request"});
    };
    const auto on_top = [](unsigned long rgb, const char* name) {
      return std::string(name) + (testing::shows(150, 150, rgb) ? " on top" : " not on top");
    };
    seen.push_back(on_top(0x00FF00, "green"));
    request(ui::request::Hide{});
    request(ui::request::Show{});
    seen.push_back(on_top(0xFF0000, "red after hide and show"));
    testing::xdotool({"search", "--name", "^dori-show-red$", "windowunmap"});
    seen.push_back(on_top(0x00FF00, "green after the unmap"));
    const auto end = std::chrono::steady_clock::now() + 60s;
    while (!minimized && std::chrono::steady_clock::now() < end) std::this_thread::sleep_for(20ms);
    seen.push_back(minimized ? "minimized" : "not minimized");
    request(ui::request::Show{});
    seen.push_back(on_top(0xFF0000, "red after show"));
    const auto restored = std::chrono::steady_clock::now() + 60s;
    while (minimized && std::chrono::steady_clock::now() < restored) std::this_thread::sleep_for(20ms);
    seen.push_back(minimized ? "minimized" : "not minimized");
    close_main(wake);
  });
  const dori::Status st = run(ui);
  x_side.join();
  ASSERT_TRUE(st.ok()) << st.error().full();
  EXPECT_EQ(seen, (std::vector<std::string>{"green on top", "red after hide and show on top", "green after the unmap on top",
                                            "minimized", "red after show on top", "not minimized"}));
}

// A see-through window keeps the alpha of its frame where nothing is
// painted (read from the window itself: no compositor runs here); forced
// opaque, it is made on the server's plain visual.
TEST(LiveWindow, ASeeThroughWindowKeepsItsAlphaUnlessForcedOpaque) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no X display";
  const testing::OpenGlPresenting opengl;
  const struct {
    const char* force;
    int depth;
  } cases[] = {{nullptr, 32}, {"1", 24}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.force ? c.force : "(unset)");
    const dori::testsupport::ScopedEnv force("DORI_UI_FORCE_OPAQUE",
                                             c.force ? std::optional<std::string>(c.force) : std::nullopt);
    ui::Ui ui;
    const NodeId field = ui.create({}, "Pane", {"field"});
    const NodeId root = ui.create({}, "Pane", {}, {field});
    ui.add_stylesheet("see-through", ".field { -fx-background-color: #0000ff; }");
    ui::WindowSpec spec;
    spec.title = "dori-see-through";
    spec.width = 200;
    spec.height = 120;
    spec.transparent = true;
    ui.open_window(spec, root);
    ui.set_pref_size(field, 60, 40);
    ui.relocate(field, 20, 30);
    std::optional<testing::WindowPixel> painted;
    std::optional<testing::WindowPixel> bare;
    std::thread x_side([&, wake = ui.waker()] {
      const auto end = std::chrono::steady_clock::now() + 60s;
      while (std::chrono::steady_clock::now() < end) {
        painted = testing::window_pixel(spec.title, 50, 50);
        if (painted && (painted->pixel & 0xFFFFFF) == 0x0000FF) break;
        std::this_thread::sleep_for(20ms);
      }
      bare = testing::window_pixel(spec.title, 5, 5);
      close_main(wake);
    });
    const dori::Status st = run(ui);
    x_side.join();
    ASSERT_TRUE(st.ok()) << st.error().full();
    const std::optional<std::string> notice = graphics_notice();
    if (notice && notice->starts_with("software rendering in use")) GTEST_SKIP() << "no OpenGL here: " << *notice;
    ASSERT_TRUE(painted && bare);
    EXPECT_EQ(painted->depth, c.depth);
    if (c.depth == 32) {
      EXPECT_EQ(painted->pixel, 0xFF0000FFu);
      EXPECT_EQ(bare->pixel, 0u) << "nothing painted there: fully transparent";
    } else {
      EXPECT_EQ(painted->pixel & 0xFFFFFF, 0x0000FFu);
      EXPECT_EQ(bare->pixel & 0xFFFFFF, 0u) << "opaque black";
    }
  }
}

// A loop that sleeps until an event wakes for a task posted from another
// thread; an idle window is not painted again.
void post_from_another_thread_wakes_the_idle_loop() {
  Page page;
  std::atomic<bool> painted = false;
  std::atomic<bool> ran = false;
  std::thread poster([&, wake = page.ui.waker()] {
    // Then the loop has nothing left to do: it sleeps through the 400 ms
    // watched here.
    painted = testing::first_frame_painted(wake);
    std::this_thread::sleep_for(400ms);
    wake.post([&](ui::Ui& ui) {
      ran = true;
      ui.close_window(0);
    });
  });
  const auto start = std::chrono::steady_clock::now();
  const dori::Status st = run(page.ui);
  poster.join();
  ASSERT_TRUE(st.ok()) << st.error().full();
  EXPECT_TRUE(painted);
  EXPECT_TRUE(ran);
  EXPECT_GE(std::chrono::steady_clock::now() - start, 400ms);
  EXPECT_LE(page.ui.paint_frames(), 2u) << "an idle window repainted";
}

TEST(LiveWindow, APostFromAnotherThreadWakesTheLoop) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no X display";
  const testing::SoftwarePresenting software;
  post_from_another_thread_wakes_the_idle_loop();
}

// A notice an earlier run of the process left (as the OpenGL fallbacks'
// test does) is not this run's.
TEST(Dummy, SoftwarePresentingRunsOnTheDummyDriver) {
  announce_graphics_notice("software rendering in use, no OpenGL: an earlier run's");
  {
    const dori::testsupport::ScopedEnv driver("SDL_VIDEODRIVER", "dummy");
    const testing::SoftwarePresenting software;
    post_from_another_thread_wakes_the_idle_loop();
  }
  EXPECT_EQ(graphics_notice(), std::nullopt) << "forced software is no fallback";
}

// The X side's waits end at its first failure, or once the loop has
// returned (a window that never started): one wait, not a minute each.
TEST(Dummy, TheXSideStopsWaitingAtItsFirstFailureOrAtTheLoopsEnd) {
  const dori::testsupport::ScopedEnv driver("SDL_VIDEODRIVER", "dummy");
  const testing::SoftwarePresenting software;
  for (const bool loop_ends_first : {true, false}) {
    SCOPED_TRACE(loop_ends_first ? "the loop ends first" : "a check fails first");
    Page page;
    if (loop_ends_first) close_main(page.ui.waker());
    testing::XSideChecks checks;
    std::chrono::steady_clock::duration took{};
    std::thread x_side([&, wake = page.ui.waker()] {
      const auto start = std::chrono::steady_clock::now();
      if (!loop_ends_first) {
        testing::first_frame_painted(wake);
        checks.expect(false, "a failed check");
      }
      for (int i = 0; i < 3; ++i) {
        checks.expect(testing::until_on_ui(wake, [](ui::Ui&) { return false; }), "a wait that never ends well");
      }
      took = std::chrono::steady_clock::now() - start;
      close_main(wake);
    });
    const dori::Status st = testing::run_beside(page.ui, x_side);
    ASSERT_TRUE(st.ok()) << st.error().full();
    EXPECT_LT(took, testing::kUiWait);
    EXPECT_EQ(checks.failures(),
              std::vector<std::string>{loop_ends_first ? "a wait that never ends well" : "a failed check"});
  }
}

// The loop leaves SIGTERM and SIGINT to the process: SDL's own handlers
// would make them a quit request that closes the first window, and a test
// process (or any with more to do after its window) would go on running.
TEST(Dummy, TheLoopLeavesSigtermAndSigintToTheProcess) {
  const dori::testsupport::ScopedEnv driver("SDL_VIDEODRIVER", "dummy");
  const testing::SoftwarePresenting software;
  constexpr int kSignals[] = {SIGTERM, SIGINT};
  struct sigaction plain {};
  plain.sa_handler = SIG_DFL;
  sigemptyset(&plain.sa_mask);
  struct sigaction before[2]{};
  for (int i = 0; i < 2; ++i) ASSERT_EQ(::sigaction(kSignals[i], &plain, &before[i]), 0);
  Page page;
  std::vector<bool> left_alone;
  Startup startup;
  startup.setup = [&](ui::Ui& ui) {
    // SDL's video has started.
    for (const int sig : kSignals) {
      struct sigaction now {};
      ::sigaction(sig, nullptr, &now);
      left_alone.push_back(now.sa_handler == SIG_DFL);
    }
    ui.request_quit();
  };
  const dori::Status st = run(page.ui, startup);
  for (int i = 0; i < 2; ++i) ::sigaction(kSignals[i], &before[i], nullptr);
  ASSERT_TRUE(st.ok()) << st.error().full();
  EXPECT_EQ(left_alone, (std::vector<bool>{true, true}));
}

// A running animation whose frames change no pixel (its node is out of
// sight) still steps at the frame rate, never in a busy loop: a paced frame
// 16 ms after the last present and the turn right after its paint, about
// 120 pulses a second. A wait that ended before its instant (SDL's timeout
// can come up to 1 ms early) turned a third time.
TEST(Dummy, AnAnimationOutOfSightPacesTheLoop) {
  const dori::testsupport::ScopedEnv driver("SDL_VIDEODRIVER", "dummy");
  Page page;
  const NodeId far = page.ui.region();
  page.ui.insert_child(page.root, ui::Ui::kEnd, far);
  page.ui.relocate(far, 1000, 1000);
  testing::play_endless_slide(page.ui, far);
  // Pulses over a second of running, counted on the UI thread at its start
  // and end: a loaded machine may stretch the second, not the pace.
  std::uint64_t pulses = 0;
  std::chrono::duration<double> took{};
  std::thread closer([&, wake = page.ui.waker()] {
    std::chrono::steady_clock::time_point start;
    std::uint64_t at_start = 0;
    testing::on_ui(wake, [&](ui::Ui& u) {
      start = std::chrono::steady_clock::now();
      at_start = u.anim_clock().pulses;
    });
    std::this_thread::sleep_for(1s);
    testing::on_ui(wake, [&](ui::Ui& u) {
      pulses = u.anim_clock().pulses - at_start;
      took = std::chrono::steady_clock::now() - start;
      u.close_window(0);
    });
  });
  const dori::Status st = run(page.ui);
  closer.join();
  ASSERT_TRUE(st.ok()) << st.error().full();
  EXPECT_GE(took.count(), 1.0);
  EXPECT_LE(static_cast<double>(pulses), 130.0 * took.count()) << "at most two pulses a frame";
}

// An endless timeline whose only action comes every 20 s.
void play_far_action(ui::Ui& ui) {
  const std::size_t far =
      ui.add_animation(anim::AnimationKind::Timeline, {}, {{20000.0, {}, anim::make_action([](ui::Ui&) {})}}, 20000.0);
  ui.animation(far)->set_cycle_count(-1);
  ui.play(far);
}

// A task from another thread runs at once, not at the far action.
TEST(Dummy, APostFromAnotherThreadIsNotHeldBackByAFarAction) {
  const dori::testsupport::ScopedEnv driver("SDL_VIDEODRIVER", "dummy");
  const testing::SoftwarePresenting software;
  Page page;
  play_far_action(page.ui);
  std::chrono::duration<double> took{};
  std::thread poster([&, wake = page.ui.waker()] {
    testing::first_frame_painted(wake);
    const auto start = std::chrono::steady_clock::now();
    testing::on_ui(wake, [](ui::Ui&) {});
    took = std::chrono::steady_clock::now() - start;
    close_main(wake);
  });
  const dori::Status st = run(page.ui);
  poster.join();
  ASSERT_TRUE(st.ok()) << st.error().full();
  EXPECT_LT(took.count(), 10.0);
}

// A paint asked for within a frame of the last one comes a frame later, even
// while the only running animation's next action is 20 s away.
TEST(Dummy, APaintRightAfterAFrameIsNotHeldBackByAFarAction) {
  const dori::testsupport::ScopedEnv driver("SDL_VIDEODRIVER", "dummy");
  const testing::SoftwarePresenting software;
  Page page;
  play_far_action(page.ui);
  std::optional<std::uint64_t> asked_at;  // UI thread only
  std::uint64_t after = 0;
  std::thread poster([&, wake = page.ui.waker(), root = page.root] {
    testing::first_frame_painted(wake);
    testing::on_ui(wake, [&](ui::Ui& u) {
      const std::uint64_t before = u.paint_frames();
      u.request_paint(root);
      // In the turn right after that paint, another paint is asked for.
      auto next = std::make_shared<std::function<void(ui::Ui&)>>();
      *next = [&, before, root, next](ui::Ui& later) {
        if (later.paint_frames() == before) {
          later.post_task(*next, "after the paint");
          return;
        }
        asked_at = later.paint_frames();
        later.request_paint(root);
        *next = nullptr;
      };
      u.post_task(*next, "after the paint");
    });
    // Nothing else wakes the loop meanwhile.
    std::this_thread::sleep_for(3s);
    testing::on_ui(wake, [&](ui::Ui& u) {
      after = u.paint_frames();
      u.close_window(0);
    });
  });
  const dori::Status st = run(page.ui);
  poster.join();
  ASSERT_TRUE(st.ok()) << st.error().full();
  ASSERT_TRUE(asked_at.has_value());
  EXPECT_EQ(after, *asked_at + 1) << "the second paint waited for the far action";
}

// Once the loop has ended a worker's post and wake-up neither fail nor reach
// SDL's queue (SDL's events are started again to see it), and the task never
// runs: the Ui's end drops it with its data.
TEST(Dummy, AWakeUpAfterTheLoopHasEndedDoesNothing) {
  const dori::testsupport::ScopedEnv driver("SDL_VIDEODRIVER", "dummy");
  const testing::SoftwarePresenting software;
  auto page = std::make_unique<Page>();
  std::thread closer([wake = page->ui.waker()] {
    testing::first_frame_painted(wake);
    close_main(wake);
  });
  const dori::Status st = run(page->ui);
  closer.join();
  ASSERT_TRUE(st.ok()) << st.error().full();
  ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_EVENTS), 0) << SDL_GetError();
  SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
  std::atomic<bool> ran = false;
  const auto data = std::make_shared<int>(0);
  std::thread late([&ran, data, wake = page->ui.waker()] {
    wake.post([&ran, data](ui::Ui&) { ran = true; });
    wake.wake();
  });
  late.join();
  page->ui.wake();
  SDL_PumpEvents();
  EXPECT_EQ(SDL_PeepEvents(nullptr, 0, SDL_PEEKEVENT, SDL_USEREVENT, SDL_LASTEVENT), 0) << "a wake-up event was sent";
  SDL_QuitSubSystem(SDL_INIT_EVENTS);
  page.reset();
  EXPECT_FALSE(ran);
  EXPECT_EQ(data.use_count(), 1) << "the task's data outlived the Ui";
}

// The dummy driver has no OpenGL: every pixel format fails, and the window
// is presented in software.
TEST(Dummy, WithoutOpenGlTheWindowFallsBackToSoftware) {
  {
    const dori::testsupport::ScopedEnv driver("SDL_VIDEODRIVER", "dummy");
    post_from_another_thread_wakes_the_idle_loop();
  }
  const std::optional<std::string> notice = graphics_notice();
  ASSERT_TRUE(notice);
  EXPECT_TRUE(notice->starts_with(
      "software rendering in use, no OpenGL: No OpenGL context could be opened. Tried: pixel format with alpha: "))
      << *notice;
  EXPECT_NE(notice->find("; pixel format software renderers: "), std::string::npos) << *notice;
}

// No display server answers: the loop says so instead of running on
// SDL's offscreen driver, where no window would ever be seen.
TEST(Dummy, WithoutADisplayServerTheLoopEndsWithTheReason) {
  const dori::testsupport::ScopedEnv driver("SDL_VIDEODRIVER", std::nullopt);
  const dori::testsupport::ScopedEnv display("DISPLAY", ":4093");
  const dori::testsupport::ScopedEnv wayland("WAYLAND_DISPLAY", "dori-no-such-display");
  Page page;
  const dori::Status st = run(page.ui);
  ASSERT_FALSE(st.ok()) << "the window opened nowhere";
  EXPECT_TRUE(st.error().full().starts_with("no video: ")) << st.error().full();
}

// A frame turn that fails is tried again one frame later, not at the next
// event: the loop was idle, and nothing wakes it after the failure.
TEST(Dummy, AFailedFrameTurnIsRetriedAfterOneFrame) {
  const dori::testsupport::ScopedEnv driver("SDL_VIDEODRIVER", "dummy");
  const testing::SoftwarePresenting software;
  // Nothing on the page wakes the loop by itself (a text field's caret would).
  ui::Ui ui;
  ui::WindowSpec spec;
  spec.width = 200;
  spec.height = 120;
  ui.open_window(spec, ui.region());
  std::vector<dori::clock::SteadyTime> ran;  // UI thread only
  std::atomic<bool> ended = false;
  std::atomic<bool> painted = false;
  std::thread poster([&, wake = ui.waker()] {
    // Then the loop is idle.
    painted = testing::first_frame_painted(wake);
    // Two tasks and one wake-up: the first fails, the second stays queued.
    wake.sender().send({[&](ui::Ui&) {
                          ran.push_back(dori::clock::steady_now());
                          throw std::runtime_error("the task failed");
                        },
                        "failing"});
    wake.sender().send({[&](ui::Ui& u) {
                          ran.push_back(dori::clock::steady_now());
                          u.close_window(0);
                        },
                        "after"});
    wake.wake();
    // Ends a loop that would sleep on.
    const auto end = std::chrono::steady_clock::now() + testing::kUiWait;
    while (!ended && std::chrono::steady_clock::now() < end) std::this_thread::sleep_for(10ms);
    close_main(wake);
  });
  ::testing::internal::CaptureStderr();
  const dori::Status st = run(ui);
  const std::string errors = ::testing::internal::GetCapturedStderr();
  ended = true;
  poster.join();
  ASSERT_TRUE(st.ok()) << st.error().full();
  EXPECT_TRUE(painted);
  ASSERT_EQ(ran.size(), 2u);
  // One frame apart; a turn that waited for an event would wait for the close.
  EXPECT_LT(ran[1] - ran[0], 10s) << "the failed turn waited for an event";
  EXPECT_NE(errors.find("[ui] a panic in about_to_wait was caught; the launcher keeps running (1 in the last 5 s)\n"),
            std::string::npos)
      << errors;
}

// DORI_UI_SMOKE: the first frame after 1.5 s is saved, and the loop ends
// by itself after 3.6 s with the report.
TEST(Dummy, ASmokeRunSavesTheWindowAndEndsWithTheReport) {
  const dori::testsupport::ScopedEnv driver("SDL_VIDEODRIVER", "dummy");
  const testing::SoftwarePresenting software;
  const dori::testsupport::TempDir dir;
  const dori::testsupport::ScopedEnv smoke("DORI_UI_SMOKE", dir.path().string());
  Page page;
  const auto start = std::chrono::steady_clock::now();
  const dori::Status st = run(page.ui);
  ASSERT_TRUE(st.ok()) << st.error().full();
  EXPECT_GE(std::chrono::steady_clock::now() - start, 3600ms);
  const std::string report = dori::testsupport::read_file((dir / "smoke.txt").string());
  EXPECT_TRUE(report.starts_with("frames until screenshot: Some(")) << report;
  EXPECT_NE(report.find("\nwindow: Some((200, 120, 1.0))\nVm"), std::string::npos) << report;
  const std::string png = dori::testsupport::read_file((dir / "window.png").string());
  const auto pixels = dori_canvas::codec::decode(std::vector<std::uint8_t>(png.begin(), png.end()), dori_canvas::codec::kOwnPicture);
  ASSERT_TRUE(pixels);
  EXPECT_EQ(pixels->width, 200u);
  EXPECT_EQ(pixels->height, 120u);
  EXPECT_EQ(pixels->argb[5 * 200 + 5], 0xFFFF0000u) << "the page's red";
}

}  // namespace
}  // namespace dori_ui::app
