// A window another X client destroys: Xlib's errors about it no longer end
// the process, nor does showing it again hold the loop; the window closes
// and the loop and the other window go on.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include "dori/spawn.hpp"
#include "dori/ui/app/mailbox.hpp"
#include "dori/ui/app/run.hpp"
#include "dori/ui/ui/ui.hpp"
#include "live/on_ui.hpp"
#include "live/x_screen.hpp"

// Xlib last: its macros would clash with the project's headers.
// clang-format off
#include <X11/Xlib.h>
// clang-format on

namespace dori_ui::app {
namespace {

// The id of the mapped top-level window with exactly that title; 0 when
// none. (A window destroyed before it showed is another case.)
unsigned long window_named(const std::string& title) {
  const auto found = dori::spawn::run({"xdotool", "search", "--onlyvisible", "--name", "^" + title + "$"},
                                      dori::spawn::Stderr::Discard);
  if (!found || found->code != 0) return 0;
  return std::strtoul(found->bytes.c_str(), nullptr, 10);
}

// Destroys the window from a connection of the test's own, as another
// program does. The process's error handler stays the loop's: one set here
// meanwhile would also take the errors of the loop's own requests about the
// window, and the loop would never learn that it is gone.
void destroy_from_outside(unsigned long window) {
  if (Display* other = XOpenDisplay(nullptr)) {
    XDestroyWindow(other, window);
    XSync(other, False);
    XCloseDisplay(other);
  }
}

TEST(LiveWindow, AWindowDestroyedFromOutsideClosesAndTheProgramGoesOn) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no X display";
  const testing::SoftwarePresenting software;
  // Xlib's own handler, which ends the process, stands behind SDL's, as in
  // the launcher (the tests' screen reads put theirs in place).
  XSetErrorHandler(nullptr);
  ui::Ui ui;
  for (const char* title : {"dori-live", "dori-gone"}) {
    ui::WindowSpec spec;
    spec.title = title;
    spec.width = 200;
    spec.height = 120;
    ui.open_window(spec, ui.create({}, "Pane", {}, {}));
  }
  testing::XSideChecks checks;
  std::thread x_side([&, wake = ui.waker()] {
    unsigned long gone = 0;
    for (int i = 0; i < 600 && gone == 0; ++i) {
      gone = window_named("dori-gone");
      if (gone == 0) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    checks.expect(gone != 0, "the second window showed");
    // Painted and idle: no paint of its own would tell it is gone.
    checks.expect(testing::until_on_ui(wake, [](ui::Ui& u) { return !u.windows()[1].needs_repaint; }),
                  "the second window painted");
    destroy_from_outside(gone);
    // Shown again before any request told that it is gone: SDL would wait
    // for the gone window's map for ever.
    wake.post({[](ui::Ui& u) { u.post_window_request(1, ui::request::Show{}); }, "show"});
    checks.expect(testing::until_on_ui(wake, [](ui::Ui& u) { return !u.windows()[1].open; }),
                  "the destroyed window closed");
    bool first_open = false;
    checks.expect(testing::on_ui(wake, [&](ui::Ui& u) { first_open = u.windows()[0].open; }), "the loop goes on");
    checks.expect(first_open, "the other window stays");
    wake.post([](ui::Ui& u) { u.close_window(0); });
  });
  testing::run_with_x_side(ui, x_side, checks);
}

}  // namespace
}  // namespace dori_ui::app
