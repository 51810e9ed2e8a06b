// The Clips page in its real window on an X server (run under Xvfb),
// driven with xdotool: the rail's Clips, Screenshots, a screenshot opened
// and copied, Next, Delete and OK in the confirmation, and the grid loaded again
// without the deleted file.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "dori/canvas/codec/codec.hpp"
#include "dori/core/instance/paths.hpp"
#include "dori/launcher/app/app.hpp"
#include "dori/testsupport/temp_home.hpp"
#include "live/clips_page.hpp"
#include "live/live_shell.hpp"

namespace dori_launcher::testing {
namespace {

namespace fs = std::filesystem;

// Puts two single-colour PNGs into the profile's screenshots folder and then walks the page as a
// player would, so the pictures have to be on disk before the window runs. Input goes in through
// the X server, while the results are read from the widget tree on the UI thread before the test
// goes on. The deletion is checked twice, first in the grid and then on disk.
void write_picture(const fs::path& path, std::uint32_t colour) {
  const std::vector<std::uint32_t> argb(64 * 36, colour);
  const auto png = dori_canvas::codec::encode_png(64, 36, argb);
  ASSERT_TRUE(png);
  dori::testsupport::write_file(path, std::string(png->begin(), png->end()));
}

TEST(LiveClips, OpenAScreenshotStepOnDeleteItAndSeeTheGridAgain) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no X display";
  ProbePort probe;
  ASSERT_TRUE(probe.open());
  LiveShell shell(probe.address());
  const fs::path data = shell.world().home.data_dir();
  save_live_profile(data);
  const fs::path shots = dori_core::instance::dir(data, "live") / "screenshots";
  write_picture(shots / "first.png", 0xff3a6ea5);
  write_picture(shots / "second.png", 0xffd7262d);
  // The test counts on the newest picture coming first. Both files are written moments apart, so
  // second.png is dated an hour before first.png to fix the order: first.png is the front card and
  // Next leads to second.png.
  fs::last_write_time(shots / "second.png", fs::last_write_time(shots / "first.png") - std::chrono::hours(1));

  shell.run([&](const dori_ui::app::Wake& wake, const std::string& window) {
    open_clips_page(wake, window);
    ASSERT_TRUE(
        until_on_ui(wake, [](Ui& u) { return find_text(u, content_host(), "Clips & Screenshots").has_value(); }));
    click_label(wake, window, "Screenshots");
    ASSERT_TRUE(until_on_ui(wake, [](Ui& u) { return clip_cards(u).size() == 2; })) << "the two screenshots";
    click_at_rest(wake, window, [](Ui& u) { return clip_cards(u).front(); });
    ASSERT_TRUE(until_on_ui(wake, [](Ui& u) { return find_text(u, content_host(), "first").has_value(); }));
    // The picture goes to the display's clipboard.
    click_label(wake, window, "Copy image");
    ASSERT_TRUE(until_on_ui(wake, [](Ui& u) { return find_text(u, content_host(), "Copied").has_value(); }));
    click_label(wake, window, "Next \u2192");
    ASSERT_TRUE(until_on_ui(wake, [](Ui& u) { return find_text(u, content_host(), "second").has_value(); }));
    click_label(wake, window, "Delete");
    click_at_rest(wake, window, [](Ui& u) { return in_layers(u, "OK").value_or(NodeId{}); });
    // A grid that is being reloaded may hold no card or still both, so the wait asks for exactly
    // one card, and for that card to name the kept file. The size is tested first because front()
    // on an empty vector is undefined.
    ASSERT_TRUE(until_on_ui(wake, [](Ui& u) {
      const auto shown = clip_cards(u);
      return shown.size() == 1 && find_text(u, shown.front(), "first").has_value();
    })) << "the grid came back without the deleted screenshot";
    EXPECT_FALSE(fs::exists(shots / "second.png"));
    EXPECT_TRUE(fs::exists(shots / "first.png"));
  });
}

}  // namespace
}  // namespace dori_launcher::testing
