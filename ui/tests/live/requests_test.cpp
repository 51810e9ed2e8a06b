// Window requests and the quit, carried out by the loop on SDL's dummy
// video driver.

#include <gtest/gtest.h>

#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <optional>
#include <ostream>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "dori/testsupport/scoped_env.hpp"
#include "dori/ui/anim/animation.hpp"
#include "dori/ui/app/display.hpp"
#include "dori/ui/app/exit_hook.hpp"
#include "dori/ui/app/run.hpp"
#include "dori/ui/app/watchdog.hpp"
#include "dori/ui/app/window_resync.hpp"
#include "dori/ui/event/event_kind.hpp"
#include "dori/ui/event/event.hpp"
#include "dori/ui/node/kind.hpp"
#include "dori/ui/ui/canvas_handle.hpp"
#include "dori/ui/ui/ui.hpp"
#include "live/open_at.hpp"
#include "live/x_screen.hpp"

namespace dori_ui::app {
namespace {

using testing::native_windows;

// The test process goes on after every quit: no watchdog may end it.
[[maybe_unused]] const QuitWatchdog kReplaced = set_quit_watchdog(nullptr);

// SDL's video on the dummy driver for the scope.
struct DummyVideo {
  dori::testsupport::ScopedEnv driver{"SDL_VIDEODRIVER", "dummy"};
  // The dummy driver has no OpenGL, and a search would leave the
  // process's fallback notice behind.
  testing::SoftwarePresenting software;
};

struct Seen {
  int width = 0;
  int height = 0;
  int x = 0;
  int y = 0;
  bool shown = false;
  std::string title;
  friend bool operator==(const Seen&, const Seen&) = default;
  friend void PrintTo(const Seen& s, std::ostream* out) {
    *out << s.width << "x" << s.height << " at " << s.x << "," << s.y << (s.shown ? " shown " : " hidden ")
         << s.title;
  }
};

// Opens a 200 x 100 window at (10, 20) showing the node.
std::size_t open_at_10_20(ui::Ui& ui, node::NodeId root) {
  return testing::open_window_at(ui, root, "dori-requests", 200, 100, 10, 20);
}

// Opens the window, queues the requests on the first turn, reads the
// native window on the next and closes it.
Seen after(std::vector<ui::WindowRequest> requests) {
  ui::Ui ui;
  const std::size_t index = open_at_10_20(ui, ui.region());
  Seen seen;
  ui.post_task(
      [&](ui::Ui& u) {
        for (ui::WindowRequest& r : requests) u.post_window_request(index, std::move(r));
        u.post_task(
            [&](ui::Ui& v) {
              const std::vector<SDL_Window*> windows = native_windows();
              if (windows.size() == 1) {
                SDL_Window* w = windows.front();
                SDL_GetWindowSize(w, &seen.width, &seen.height);
                SDL_GetWindowPosition(w, &seen.x, &seen.y);
                seen.shown = (SDL_GetWindowFlags(w) & SDL_WINDOW_SHOWN) != 0;
                seen.title = SDL_GetWindowTitle(w);
              }
              v.close_window(index);
            },
            "read");
      },
      "requests");
  const dori::Status st = run(ui);
  EXPECT_TRUE(st.ok()) << st.error().full();
  return seen;
}

TEST(Dummy, WindowRequestsReachTheNativeWindowInOrder) {
  const DummyVideo video;
  namespace rq = ui::request;
  struct Case {
    const char* what;
    std::vector<ui::WindowRequest> requests;
    Seen expected;
  };
  const Case cases[] = {
      {"nothing", {}, {200, 100, 10, 20, true, "dori-requests"}},
      {"size", {rq::SetSize{320.4, 240.6}}, {320, 241, 10, 20, true, "dori-requests"}},
      {"position", {rq::SetPosition{50, 60}}, {200, 100, 50, 60, true, "dori-requests"}},
      {"two titles", {rq::SetTitle{"a"}, rq::SetTitle{"b"}}, {200, 100, 10, 20, true, "b"}},
      {"hide", {rq::Hide{}}, {200, 100, 10, 20, false, "dori-requests"}},
      {"hide, show", {rq::Hide{}, rq::Show{}}, {200, 100, 10, 20, true, "dori-requests"}},
      {"to front shows no hidden window", {rq::Hide{}, rq::ToFront{}}, {200, 100, 10, 20, false, "dori-requests"}},
      {"a size past every screen", {rq::SetSize{std::nan(""), 1e300}}, {1, 1000000, 10, 20, true, "dori-requests"}},
  };
  for (const Case& c : cases) EXPECT_EQ(after(c.requests), c.expected) << c.what;
}

// Runs each step in a turn of its own, in order, and the loop until it
// ends. The loop carries out window requests at the end of every turn.
dori::Status run_steps(ui::Ui& ui, const std::vector<std::function<void(ui::Ui&)>>& steps) {
  std::size_t next = 0;
  std::function<void(ui::Ui&)> step = [&](ui::Ui& u) {
    steps.at(next++)(u);
    if (next < steps.size()) u.post_task(step, "step");
  };
  ui.post_task(step, "step");
  return run(ui);
}

// A native window shown or hidden behind the loop's back gets the state
// its requests gave it again once a re-sync is asked for, and only then.
TEST(Dummy, AResyncAppliesTheRequestedShownStateAgain) {
  const DummyVideo video;
  const struct {
    const char* what;
    bool hide_request;  // else the window keeps its first, shown state
    bool resync;
    bool shown;
  } cases[] = {
      {"hidden outside, no re-sync", false, false, false},
      {"hidden outside, re-sync", false, true, true},
      {"hidden by request, shown outside, re-sync", true, true, false},
  };
  for (const auto& c : cases) {
    ui::Ui ui;
    const std::size_t index = open_at_10_20(ui, ui.region());
    bool shown = false;
    std::vector<std::function<void(ui::Ui&)>> steps = {
        [&](ui::Ui& u) {
          take_window_resync();  // the closes of earlier cases raised it
          if (c.hide_request) u.post_window_request(index, ui::request::Hide{});
        },
        [&](ui::Ui&) {
          SDL_Window* w = native_windows().at(0);
          if (c.hide_request) {
            SDL_ShowWindow(w);
          } else {
            SDL_HideWindow(w);
          }
          if (c.resync) request_window_resync();
        },
        [&](ui::Ui& u) {
          shown = (SDL_GetWindowFlags(native_windows().at(0)) & SDL_WINDOW_SHOWN) != 0;
          u.close_window(index);
        },
    };
    const dori::Status st = run_steps(ui, steps);
    ASSERT_TRUE(st.ok()) << st.error().full();
    EXPECT_EQ(shown, c.shown) << c.what;
  }
}

// A window closed and another opened in its slot in the same turn: the new
// record gets a native window of its own, with its own title and size, and
// the closed one's goes.
TEST(Dummy, ARecordInAClosedRecordsSlotGetsItsOwnWindow) {
  const DummyVideo video;
  ui::Ui ui;
  const std::size_t main = open_at_10_20(ui, ui.region());
  ui::WindowSpec first_spec;
  first_spec.title = "first";
  first_spec.width = 300;
  first_spec.height = 150;
  const std::size_t first = ui.open_window(first_spec, ui.region());
  std::vector<std::string> titles;
  Seen second_seen;
  std::vector<std::function<void(ui::Ui&)>> steps = {
      [](ui::Ui&) {},
      [&](ui::Ui& u) {
        u.close_window(first);
        ui::WindowSpec second_spec;
        second_spec.title = "second";
        second_spec.width = 120;
        second_spec.height = 80;
        EXPECT_EQ(u.open_window(second_spec, u.region()), first) << "the slot is taken again";
      },
      [&](ui::Ui& u) {
        for (SDL_Window* w : native_windows()) {
          titles.emplace_back(SDL_GetWindowTitle(w));
          if (titles.back() == "second") SDL_GetWindowSize(w, &second_seen.width, &second_seen.height);
        }
        u.close_window(first);
        u.close_window(main);
      },
  };
  const dori::Status st = run_steps(ui, steps);
  ASSERT_TRUE(st.ok()) << st.error().full();
  std::sort(titles.begin(), titles.end());
  EXPECT_EQ(titles, (std::vector<std::string>{"dori-requests", "second"}));
  EXPECT_EQ(second_seen.width, 120);
  EXPECT_EQ(second_seen.height, 80);
}

TEST(Dummy, ClosingAWindowRaisesTheResyncRequestOnce) {
  ui::Ui ui;
  const std::size_t index = ui.open_window(ui::WindowSpec{}, ui.region());
  take_window_resync();
  ui.close_window(index);
  EXPECT_TRUE(take_window_resync());
  EXPECT_FALSE(take_window_resync());
}

// Pushes a pointer event for the only native window, as SDL reports one.
void push_pointer(Uint32 type, int x, int y) {
  SDL_Event e{};
  e.type = type;
  const Uint32 id = SDL_GetWindowID(native_windows().at(0));
  if (type == SDL_MOUSEMOTION) {
    e.motion.windowID = id;
    e.motion.x = x;
    e.motion.y = y;
  } else {
    e.button.windowID = id;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
    e.button.clicks = 1;
    e.button.x = x;
    e.button.y = y;
  }
  SDL_PushEvent(&e);
}

std::pair<int, int> native_position() {
  std::pair<int, int> at;
  SDL_GetWindowPosition(native_windows().at(0), &at.first, &at.second);
  return at;
}

// A manual move: a press during it reaches the nodes as usual, only the
// release that ends it is kept from them, and the pointer's moves are kept
// for the next drag.
TEST(Dummy, AManualDragTakesOnlyItsReleaseAndKeepsThePointer) {
  const DummyVideo video;
  ui::Ui ui;
  const node::NodeId root = ui.region();
  const std::size_t index = open_at_10_20(ui, root);
  std::vector<std::string> seen;
  for (auto [type, name] : {std::pair{event::EventType::Pressed, "pressed"}, {event::EventType::Released, "released"}}) {
    ui.add_event_handler(root, type, [&seen, name = std::string(name)](ui::Ui&, event::InputEvent&) {
      seen.push_back(name);
    });
  }
  std::vector<std::pair<int, int>> positions;
  // Each step runs in a turn of its own: the drag request is carried out
  // at the end of the turn that asks for it, and pushed events arrive
  // before the next turn.
  std::vector<std::function<void(ui::Ui&)>> steps = {
      [&](ui::Ui& u) { u.post_window_request(index, ui::request::DragWindow{}); },
      [&](ui::Ui&) {
        push_pointer(SDL_MOUSEMOTION, 30, 40);
        push_pointer(SDL_MOUSEBUTTONDOWN, 30, 40);
        push_pointer(SDL_MOUSEBUTTONUP, 30, 40);
      },
      [&](ui::Ui& u) {
        positions.push_back(native_position());
        u.post_window_request(index, ui::request::DragWindow{});
      },
      [&](ui::Ui&) {
        // Where the first drag left the pointer: the window stays.
        push_pointer(SDL_MOUSEMOTION, 30, 40);
        push_pointer(SDL_MOUSEBUTTONUP, 30, 40);
      },
      [&](ui::Ui& u) {
        positions.push_back(native_position());
        u.close_window(index);
      },
  };
  const dori::Status st = run_steps(ui, steps);
  ASSERT_TRUE(st.ok()) << st.error().full();
  EXPECT_EQ(seen, (std::vector<std::string>{"pressed"}));
  EXPECT_EQ(positions, (std::vector<std::pair<int, int>>{{40, 60}, {40, 60}}));
}

std::atomic<int> watchdogs = 0;
std::atomic<bool> hidden_at_watchdog = false;

void count_watchdog() {
  ++watchdogs;
  const std::vector<SDL_Window*> windows = native_windows();
  bool hidden = windows.size() == 2;
  for (SDL_Window* w : windows) hidden = hidden && (SDL_GetWindowFlags(w) & SDL_WINDOW_HIDDEN) != 0;
  hidden_at_watchdog = hidden;
}

TEST(Dummy, ClosingTheFirstWindowHidesAllStartsOneWatchdogAndEndsTheLoop) {
  const DummyVideo video;
  ui::Ui ui;
  ui::WindowSpec spec;
  spec.width = 100;
  spec.height = 100;
  ui.open_window(spec, ui.region());
  ui.open_window(spec, ui.region());
  ui.post_task(
      [](ui::Ui& u) {
        u.close_window(0);
        u.post_task([](ui::Ui&) {}, "after the quit");  // keeps a turn busy
      },
      "quit");
  watchdogs = 0;
  const QuitWatchdog before = set_quit_watchdog(&count_watchdog);
  const dori::Status st = run(ui);
  set_quit_watchdog(before);
  ASSERT_TRUE(st.ok()) << st.error().full();
  EXPECT_EQ(watchdogs, 1);
  EXPECT_TRUE(hidden_at_watchdog);
}

// Gives the loop its displays for the scope.
class DisplaysFor {
 public:
  explicit DisplaysFor(std::vector<ShellDisplay> displays)
      : old_(set_display_source([displays] { return displays; })) {}
  ~DisplaysFor() { set_display_source(old_); }
  DisplaysFor(const DisplaysFor&) = delete;
  DisplaysFor& operator=(const DisplaysFor&) = delete;

 private:
  DisplaySource old_;
};

TEST(Dummy, APlacementSeesThePrimaryDisplayFirstAndPlacesTheWindow) {
  const DummyVideo video;
  const DisplaysFor displays({{{{0, 0, 2560, 1440}, 2}, false, {}}, {{{-1920, 0, 1920, 1080}, 1}, true, {}}});
  ui::Ui ui;
  ui::WindowSpec spec;
  std::vector<DisplayRect> seen;
  spec.placement = std::make_shared<const ui::WindowPlacement>([&](const std::vector<DisplayRect>& given) {
    seen = given;
    return Placement{40, 30, 300, 200, 120, 100};
  });
  const std::size_t index = ui.open_window(spec, ui.region());
  Seen native;
  int min_w = 0;
  int min_h = 0;
  std::vector<DisplayInfo> kept;
  ui.post_task(
      [&](ui::Ui& u) {
        const std::vector<SDL_Window*> windows = native_windows();
        if (windows.size() == 1) {
          SDL_GetWindowSize(windows.front(), &native.width, &native.height);
          SDL_GetWindowPosition(windows.front(), &native.x, &native.y);
          SDL_GetWindowMinimumSize(windows.front(), &min_w, &min_h);
        }
        kept = u.displays();
        u.close_window(index);
      },
      "read");
  const dori::Status st = run(ui);
  ASSERT_TRUE(st.ok()) << st.error().full();
  EXPECT_EQ(seen, (std::vector<DisplayRect>{{-1920, 0, 1920, 1080}, {0, 0, 1280, 720}}));
  EXPECT_EQ((std::vector<int>{native.x, native.y, native.width, native.height, min_w, min_h}),
            (std::vector<int>{40, 30, 300, 200, 120, 100}));
  EXPECT_EQ(kept, (std::vector<DisplayInfo>{{{-1920, 0, 1920, 1080}, 1}, {{0, 0, 1280, 720}, 2}}))
      << "the Ui's list is refreshed when the window opens";
}

// Pushes one of SDL's window events for the window.
void push_window_event(SDL_Window* window, SDL_WindowEventID id) {
  SDL_Event e{};
  e.type = SDL_WINDOWEVENT;
  e.window.windowID = SDL_GetWindowID(window);
  e.window.event = static_cast<Uint8>(id);
  SDL_PushEvent(&e);
}

TEST(Dummy, MinimizedAndMaximizedWithoutAResizeFireOnChangeOnly) {
  const DummyVideo video;
  ui::Ui ui;
  const std::size_t index = ui.open_window(ui::WindowSpec{}, ui.region());
  std::vector<std::string> fired;
  // The events go in SDL's queue after the first turn; the last one closes.
  auto record = [&](const char* what, bool ui::Window::*flag) {
    return std::make_shared<const std::function<void(ui::Ui&, std::size_t)>>(
        [&fired, what, flag](ui::Ui& u, std::size_t w) {
          fired.push_back(std::string(what) + (u.windows()[w].*flag ? "+" : "-"));
        });
  };
  ui.windows()[index].handlers.push_back({event::kWindowMinimizedChanged, record("min", &ui::Window::minimized)});
  ui.windows()[index].handlers.push_back({event::kWindowMaximizedChanged, record("max", &ui::Window::maximized)});
  ui.post_task(
      [&](ui::Ui&) {
        SDL_Window* w = native_windows().front();
        for (SDL_WindowEventID id : {SDL_WINDOWEVENT_MINIMIZED, SDL_WINDOWEVENT_MINIMIZED, SDL_WINDOWEVENT_RESTORED,
                                     SDL_WINDOWEVENT_MAXIMIZED, SDL_WINDOWEVENT_MAXIMIZED, SDL_WINDOWEVENT_MINIMIZED,
                                     SDL_WINDOWEVENT_RESTORED, SDL_WINDOWEVENT_RESTORED, SDL_WINDOWEVENT_CLOSE}) {
          push_window_event(w, id);
        }
      },
      "state");
  const dori::Status st = run(ui);
  ASSERT_TRUE(st.ok()) << st.error().full();
  EXPECT_EQ(fired, (std::vector<std::string>{"min+", "min-", "max+", "min+", "min-", "max-"}));
}

// Exit steps that count their runs and see whether the one window was
// hidden before them.
struct ExitSteps {
  int runs = 0;
  bool hidden = false;

  ExitSteps() {
    set_exit_hook([this] {
      ++runs;
      const std::vector<SDL_Window*> windows = native_windows();
      hidden = windows.size() == 1 && (SDL_GetWindowFlags(windows.front()) & SDL_WINDOW_HIDDEN) != 0;
    });
  }
  ~ExitSteps() { set_exit_hook(nullptr); }
  ExitSteps(const ExitSteps&) = delete;
  ExitSteps& operator=(const ExitSteps&) = delete;
};

TEST(Dummy, TheExitStepsRunOnceAfterTheWindowsAreHidden) {
  const DummyVideo video;
  ui::Ui ui;
  ui.open_window(ui::WindowSpec{}, ui.region());
  ExitSteps steps;
  ui.post_task([](ui::Ui& u) { u.close_window(0); }, "quit");
  const dori::Status st = run(ui);
  ASSERT_TRUE(st.ok()) << st.error().full();
  run_exit_hook();
  EXPECT_EQ(steps.runs, 1);
  EXPECT_TRUE(steps.hidden);
}

// A task that fails on every turn: the loop ends on an error once it cannot
// contain the failures, and still hides its window and runs the exit steps.
TEST(Dummy, TheExitStepsRunAlsoWhenTheLoopEndsOnAnError) {
  const DummyVideo video;
  ui::Ui ui;
  ui.open_window(ui::WindowSpec{}, ui.region());
  ExitSteps steps;
  std::function<void(ui::Ui&)> failing = [&failing](ui::Ui& u) {
    u.post_task(failing, "failing");
    throw std::runtime_error("the task failed");
  };
  ui.post_task(failing, "failing");
  ::testing::internal::CaptureStderr();
  const dori::Status st = run(ui);
  const std::string errors = ::testing::internal::GetCapturedStderr();
  ASSERT_FALSE(st.ok());
  EXPECT_EQ(st.error().full(), "too many failures in about_to_wait");
  EXPECT_EQ(steps.runs, 1);
  EXPECT_TRUE(steps.hidden);
}

// Pushes a key press for the window, as SDL reports one.
void push_key(SDL_Window* window, SDL_Keycode sym, SDL_Scancode scancode, Uint16 mod) {
  SDL_Event e{};
  e.type = SDL_KEYDOWN;
  e.key.windowID = SDL_GetWindowID(window);
  e.key.state = SDL_PRESSED;
  e.key.keysym.sym = sym;
  e.key.keysym.scancode = scancode;
  e.key.keysym.mod = mod;
  SDL_PushEvent(&e);
}

// Ctrl is Command on Linux: a window's Command+K shortcut runs for Ctrl+K
// and not for Super+K, and Ctrl+A selects all in a focused text field.
TEST(Dummy, CtrlIsCommandForShortcutsAndTextEditingAlike) {
  const DummyVideo video;
  ui::Ui ui;
  const node::NodeId field = ui.text_field("hello", false, "text-field", "TextField");
  const std::size_t index = ui.open_window(ui::WindowSpec{}, ui.create({}, "Pane", {}, {field}));
  std::vector<std::string> ran;
  ui.add_shortcut({index, {false, false, false, true}, event::key::letter('k'),
                   std::make_shared<const std::function<void(ui::Ui&)>>(
                       [&ran](ui::Ui& u) { ran.push_back(u.modifiers().control ? "ctrl+k" : "other+k"); })});
  ui.post_task(
      [field](ui::Ui& u) {
        u.focus(field);
        SDL_Window* w = native_windows().front();
        push_key(w, SDLK_k, SDL_SCANCODE_K, KMOD_LGUI);
        push_key(w, SDLK_k, SDL_SCANCODE_K, KMOD_LCTRL);
        push_key(w, SDLK_a, SDL_SCANCODE_A, KMOD_RCTRL);
        push_window_event(w, SDL_WINDOWEVENT_CLOSE);
      },
      "keys");
  const dori::Status st = run(ui);
  ASSERT_TRUE(st.ok()) << st.error().full();
  EXPECT_EQ(ran, std::vector<std::string>{"ctrl+k"});
  const auto& input = *ui.node(field)->kind.get<node::TextInputData>();
  EXPECT_EQ((std::vector<std::uint64_t>{input.anchor, input.caret}), (std::vector<std::uint64_t>{0, 5}));
}

void push_text(SDL_Window* window, const char* text) {
  SDL_Event e{};
  e.type = SDL_TEXTINPUT;
  e.text.windowID = SDL_GetWindowID(window);
  std::snprintf(e.text.text, sizeof e.text.text, "%s", text);
  SDL_PushEvent(&e);
}

// Keys typed while a paint runs long are read before the next turn: a
// search field's typing pause that came due during that paint does not end
// on the text before them. "so" is typed; the paint it asks for queues
// "d", "i", "u", "m" and takes three pauses' time. The pause ends once, on
// "sodium", and every later paint shows all four letters in order.
TEST(Dummy, KeysQueuedDuringALongPaintAreReadBeforeTheNextTurn) {
  const DummyVideo video;
  constexpr double kPauseMs = 40;
  ui::Ui ui;
  const node::NodeId field = ui.text_field("", false, "text-field", "TextField");
  const node::NodeId canvas = ui.canvas(20, 20).node;
  const std::size_t index = ui.open_window(ui::WindowSpec{}, ui.create({}, "Pane", {}, {field, canvas}));
  std::vector<std::string> pause_ended;  // UI thread only
  std::vector<std::string> painted;      // the field's text at each paint after the long one
  bool armed = false;
  bool slowed = false;
  ui.node(canvas)->kind.get<node::CanvasData>()->painter =
      std::make_shared<const std::function<void(dori_canvas::gfx::Canvas&, double, double)>>(
          [&](dori_canvas::gfx::Canvas&, double, double) {
            if (slowed) painted.push_back(ui.text(field));
            if (!std::exchange(armed, false)) return;
            slowed = true;
            SDL_Window* w = native_windows().front();
            for (const char* letter : {"d", "i", "u", "m"}) push_text(w, letter);
            std::this_thread::sleep_for(std::chrono::duration<double, std::milli>(3 * kPauseMs));
          });
  const std::size_t pause = ui.add_animation(anim::AnimationKind::Pause, {}, {}, kPauseMs);
  ui.animation(pause)->set_on_finished(anim::make_action([&](ui::Ui& u) {
    pause_ended.push_back(u.text(field));
    if (u.text(field) == "sodium") u.close_window(index);
  }));
  ui.on(field, event::kTextChanged, [&](ui::Ui& u, node::NodeId) {
    u.reset_animation(pause);
    u.play(pause);
    armed = armed || u.text(field) == "so";
    ++u.node(canvas)->kind.get<node::CanvasData>()->version;
    u.request_paint(canvas);
  });
  ui.post_task(
      [field](ui::Ui& u) {
        u.focus(field);
        SDL_Window* w = native_windows().front();
        push_text(w, "s");
        push_text(w, "o");
      },
      "type");
  const dori::Status st = run(ui);
  ASSERT_TRUE(st.ok()) << st.error().full();
  EXPECT_EQ(pause_ended, std::vector<std::string>{"sodium"});
  ASSERT_FALSE(painted.empty()) << "no paint after the long one";
  for (const std::string& text : painted) EXPECT_EQ(text, "sodium");
}

// No window opens past the usable area of its display: the default
// placement on a 1280 x 800 screen (40, 30, at least 1240 x 790) ended 20 px
// below it. The native window's position, size and minimum size.
TEST(Dummy, WindowsOpenInsideTheUsableArea) {
  const DummyVideo video;
  struct Case {
    const char* what;
    ShellDisplay display;
    std::optional<Placement> placement;
    std::vector<int> expected;
  };
  const ShellDisplay screen{{{0, 0, 1280, 800}, 1}, true, {}};
  const ShellDisplay panel{{{0, 0, 1280, 800}, 1}, true, {0, 27, 1280, 773}};
  const Placement by_default{40, 30, 1200, 740, 1240, 790};
  // A window that ends with another size than it asked for is centred on
  // the usable area.
  const Case cases[] = {
      {"the default placement", screen, by_default, {20, 5, 1240, 790, 1240, 790}},
      {"under a panel", panel, by_default, {20, 27, 1240, 773, 1240, 773}},
      {"a centred 600 x 1000 window", panel, std::nullopt, {340, 27, 600, 773, 0, 0}},
      {"at 2x", {{{0, 0, 2560, 1600}, 2}, true, {0, 54, 2560, 1546}}, by_default, {20, 27, 1240, 773, 1240, 773}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const DisplaysFor displays({c.display});
    ui::Ui ui;
    ui::WindowSpec spec;
    spec.width = 600;
    spec.height = 1000;
    if (c.placement) {
      spec.placement = std::make_shared<const ui::WindowPlacement>(
          [p = *c.placement](const std::vector<DisplayRect>&) { return p; });
    }
    ui.open_window(spec, ui.region());
    std::vector<int> native(6, -1);
    ui.post_task(
        [&native](ui::Ui& u) {
          SDL_Window* w = native_windows().front();
          SDL_GetWindowPosition(w, &native[0], &native[1]);
          SDL_GetWindowSize(w, &native[2], &native[3]);
          SDL_GetWindowMinimumSize(w, &native[4], &native[5]);
          u.close_window(0);
        },
        "read");
    const dori::Status st = run(ui);
    ASSERT_TRUE(st.ok()) << st.error().full();
    EXPECT_EQ(native, c.expected);
  }
}

}  // namespace
}  // namespace dori_ui::app
