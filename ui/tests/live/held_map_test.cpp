// A window manager that holds a window's map (one still starting may read
// the request and sleep on it): the loop goes on meanwhile, and the window
// shows once the manager maps it.

#include <SDL.h>
#include <gtest/gtest.h>
#include <poll.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "dori/ui/app/mailbox.hpp"
#include "dori/ui/app/run.hpp"
#include "dori/ui/ui/ui.hpp"
#include "live/on_ui.hpp"
#include "live/x_display.hpp"
#include "live/x_screen.hpp"

// Xlib last: its macros would clash with the project's headers.
// clang-format off
#include <X11/Xlib.h>
// clang-format on

namespace dori_ui::app {
namespace {

bool redirect_refused = false;
int note_refusal(Display*, XErrorEvent*) {
  redirect_refused = true;
  return 0;
}

// Takes the maps of top-level windows to itself, as a window manager does,
// and maps a window only when told.
class HoldingManager {
 public:
  HoldingManager() : display_(testing::open_x_display()) {
    if (!display_) return;
    redirect_refused = false;
    const auto kept = XSetErrorHandler(note_refusal);
    XSelectInput(display_, DefaultRootWindow(display_), SubstructureRedirectMask);
    XSync(display_, False);
    XSetErrorHandler(kept);
    holds_ = !redirect_refused;
  }
  ~HoldingManager() {
    if (display_) XCloseDisplay(display_);
  }
  HoldingManager(const HoldingManager&) = delete;
  HoldingManager& operator=(const HoldingManager&) = delete;

  // False while another client (a window manager) takes the maps.
  bool holds() const { return holds_; }

  // The window whose map came to the manager, waited for up to 60 s; 0 when
  // none came.
  Window requested() {
    const auto end = std::chrono::steady_clock::now() + testing::kUiWait;
    while (std::chrono::steady_clock::now() < end) {
      while (XPending(display_) > 0) {
        XEvent e;
        XNextEvent(display_, &e);
        if (e.type == MapRequest) return e.xmaprequest.window;
      }
      pollfd readable{ConnectionNumber(display_), POLLIN, 0};
      (void)::poll(&readable, 1, 50);
    }
    return 0;
  }

  void map(Window window) {
    XMapWindow(display_, window);
    XSync(display_, False);
  }

 private:
  Display* display_ = nullptr;
  bool holds_ = false;
};

bool shown(SDL_Window* window) { return (SDL_GetWindowFlags(window) & SDL_WINDOW_SHOWN) != 0; }

TEST(LiveWindow, AWindowTheManagerHoldsLeavesTheLoopRunningAndShowsOnceMapped) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no X display";
  HoldingManager manager;
  if (!manager.holds()) GTEST_SKIP() << "a window manager runs on the display";
  const testing::SoftwarePresenting software;
  ui::Ui ui;
  ui::WindowSpec spec;
  spec.title = "dori-held";
  spec.width = 200;
  spec.height = 120;
  ui.open_window(spec, ui.create({}, "Pane", {}, {}));
  testing::XSideChecks checks;
  // Outside the X side: a step that ran late still finds it.
  bool shown_while_held = true;
  std::thread x_side([&, wake = ui.waker()] {
    const Window held = manager.requested();
    checks.expect(held != 0, "the window asked to be mapped");
    checks.expect(testing::on_ui(wake,
                                 [&](ui::Ui&) {
                                   const auto windows = testing::native_windows();
                                   shown_while_held = windows.size() != 1 || shown(windows.front());
                                 }),
                  "the loop runs while the manager holds the window");
    checks.expect(!shown_while_held, "a held window is not taken for shown");
    // Mapped whatever came before: a loop still waiting for it goes on.
    if (held != 0) manager.map(held);
    checks.expect(testing::until_on_ui(wake,
                                       [](ui::Ui&) {
                                         const auto windows = testing::native_windows();
                                         return windows.size() == 1 && shown(windows.front());
                                       }),
                  "the window shows once the manager maps it");
    wake.post([](ui::Ui& u) { u.close_window(0); });
  });
  testing::run_with_x_side(ui, x_side, checks);
}

}  // namespace
}  // namespace dori_ui::app
