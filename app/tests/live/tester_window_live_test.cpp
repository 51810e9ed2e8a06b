// The tester window as a second real window on an X server (run under
// Xvfb): the page name "testing" maps it, the window manager's close hides
// it, and opening it again shows the same window on the page it had.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include "dori/launcher/app/app.hpp"
#include "dori/launcher/screens/tester/window.hpp"
#include "dori/spawn.hpp"
#include "live/live_shell.hpp"
#include "live/x_window.hpp"

namespace dori_launcher::testing {
namespace {

namespace tw = screens::tester::window;
constexpr const char* kTesterTitle = "Dori Client Tester - Testing";

bool tester_mapped() {
  const auto found = dori::spawn::run(
      {"xdotool", "search", "--onlyvisible", "--name", std::string("^") + kTesterTitle + "$"},
      dori::spawn::Stderr::Discard);
  return found && found->code == 0 && !found->bytes.empty();
}

// Waits up to 60 s for the tester window to be mapped, or unmapped.
bool until_mapped(bool mapped) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (std::chrono::steady_clock::now() < end) {
    if (tester_mapped() == mapped) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return false;
}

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
      windows = u.windows().size();
    }));
    ASSERT_TRUE(until_mapped(true)) << "the tester window never showed";
    ASSERT_TRUE(on_ui(wake, [](Ui& u) { tw::show_page(u, "logs"); }));
    ASSERT_TRUE(ask_window_to_close(kTesterTitle));
    ASSERT_TRUE(until_mapped(false)) << "closing should hide the window";
    ASSERT_TRUE(on_ui(wake, [&](Ui& u) {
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
  tw::state() = {};
}

}  // namespace
}  // namespace dori_launcher::testing
