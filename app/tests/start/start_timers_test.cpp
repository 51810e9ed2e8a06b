// The window run's start timers in the built shell: the compatibility
// graphics notice and the Play popover tour.

#include "dori/launcher/app/start_timers.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "dori/ui/app/gates.hpp"
#include "dori/ui/app/graphics.hpp"
#include "dori/launcher/shell/launch_bar.hpp"
#include "start/shell_fixture.hpp"

namespace dori_launcher::app {
namespace {

using testing::BuiltShell;

// Pulses of 16 ms until the condition holds; how many, none after `most`.
template <class F>
std::optional<int> pulses_until(BuiltShell& s, int most, F holds) {
  // The pulse comes before the check, so n times 16 is the time in ms since the call, and a
  // condition that already holds still costs one pulse.
  for (int n = 1; n <= most; ++n) {
    s.world.pulse();
    if (holds()) return n;
  }
  return std::nullopt;
}

// Counts exact matches of the whole text, so a caller can tell a notice shown once from one shown
// twice.
int shown(BuiltShell& s, std::string_view text) {
  const std::vector<std::string> texts = s.texts();
  return static_cast<int>(std::count(texts.begin(), texts.end(), std::string(text)));
}

// The note is kept until the next run: the start without one comes first.
TEST(StartTimers, TheCompatibilityNoticeShowsOnlyAfterAFallbackContextTwoAndAHalfSecondsIn) {
  BuiltShell s(true);
  dori_ui::app::clear_graphics_notice();
  dori_ui::app::arm_graphics_notice(s.ui(), compatibility_notice);
  // 200 pulses are 3200 ms, well past the 2500 ms at which the notice would have come.
  EXPECT_FALSE(pulses_until(s, 200, [&] { return shown(s, kCompatibilityNotice) > 0; })) << "a preferred context";

  ::testing::internal::CaptureStderr();
  dori_ui::app::announce_graphics_notice("graphics fallback in use: OpenGL ES, pixel format with alpha; before that: x");
  ::testing::internal::GetCapturedStderr();
  // Armed anew now that a notice is kept: the arming above ran while there was none.
  dori_ui::app::arm_graphics_notice(s.ui(), compatibility_notice);
  const std::optional<int> at = pulses_until(s, 200, [&] { return shown(s, kCompatibilityNotice) > 0; });
  ASSERT_TRUE(at);
  // 2500 / 16 is 156.25, so pulse 157 (2512 ms) is the earliest that passes; the upper bound of
  // 2548 ms lets it come as late as pulse 159.
  EXPECT_GE(*at * 16, 2500);
  EXPECT_LE(*at * 16, 2500 + 3 * 16);
  // The wording is spelled out here, so a changed constant fails the test instead of changing both
  // sides of the comparison.
  EXPECT_EQ(shown(s, "Dori Client runs in a compatibility graphics mode. Updating your graphics driver gives the best "
                     "look and speed."),
            1);
  s.world.pulses(400);
  EXPECT_EQ(shown(s, kCompatibilityNotice), 0) << "a toast goes by itself, and the notice came once";
}

TEST(StartTimers, ThePopoverTourOpensThePlayPopoverAtTheSwitcherAfterItsSeconds) {
  // The lookup answers for this one key and leaves other settings unset.
  const dori_ui::app::Gates never = dori_ui::app::decide_gates(
      [](std::string_view key) { return key == "dori.tourPopover" ? std::optional<std::string>("abc") : std::nullopt; },
      false, "/x");
  EXPECT_FALSE(never.tour_popover_ms) << "a text that is no number arms nothing";
  // The setting is in seconds and the gate in milliseconds: "1.5" gives 1500.
  const dori_ui::app::Gates gates = dori_ui::app::decide_gates(
      [](std::string_view key) { return key == "dori.tourPopover" ? std::optional<std::string>("1.5") : std::nullopt; },
      false, "/x");
  ASSERT_EQ(gates.tour_popover_ms, 1500.0);

  BuiltShell s(true);
  // The launch bar shows on Home: here in the content host.
  s.ui().insert_child(s.handles.content_host, dori_ui::ui::Ui::kEnd, s.handles.launch_bar->root);
  s.ui().layout();
  // Popups open before the timer is armed don't count as the tour's: the wait below needs one more
  // than these.
  const std::size_t before = s.ui().popups().size();
  arm_tour_popover(s.ui(), *gates.tour_popover_ms);
  const std::optional<int> at = pulses_until(s, 200, [&] { return s.ui().popups().size() > before; });
  ASSERT_TRUE(at);
  // 1500 / 16 is 93.75: the popover may come from pulse 94 (1504 ms) to pulse 96 (1536 ms).
  EXPECT_GE(*at * 16, 1500);
  EXPECT_LE(*at * 16, 1500 + 3 * 16);
  // The newest popup is the last in the list; its class tells the popover from another kind of
  // popup.
  const dori_ui::node::Node* content = s.ui().node(s.ui().popups().back().content);
  ASSERT_TRUE(content);
  EXPECT_TRUE(std::find(content->classes.begin(), content->classes.end(), "popover") != content->classes.end());
}

}  // namespace
}  // namespace dori_launcher::app
