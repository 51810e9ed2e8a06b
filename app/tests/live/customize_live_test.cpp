// The Customize page in the launcher's real window on an X server (run under
// Xvfb), driven with xdotool's XTEST input: dragging a glass slider of the
// settings column moves its value as the pointer goes and writes
// config/glass.json once, after the release.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "dori/launcher/screens/customize/page.hpp"
#include "dori/launcher/screens/customize/rows.hpp"
#include "dori/ui/node/kind.hpp"
#include "dori/ui/node/node.hpp"
#include "live/live_shell.hpp"

namespace dori_launcher::testing {
namespace {

namespace customize = screens::customize;
namespace fs = std::filesystem;

TEST(LiveCustomize, ASliderDragIsWrittenOnceAfterTheRelease) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no X display";
  ProbePort probe;
  LiveShell shell(probe.address());
  shell.run([&](const dori_ui::app::Wake& wake, const std::string& window) {
    fs::path glass;
    ASSERT_TRUE(on_ui(wake, [&](Ui& u) {
      glass = app::app()->env().data_dir / "config" / "glass.json";
      app::app()->navigate(u, "customize");
    }));
    // A glass row in the page's settings column, whose "Reset this screen"
    // row tells that the cards are in.
    NodeId slider;
    ASSERT_TRUE(until_on_ui(wake, [&](Ui& u) {
      if (finite_motion_under(u, app::app()->shell_handles().window_root)) return false;
      const auto reset = find_text(u, content_host(), "Reset this screen");
      if (!reset) return false;
      const customize::PagePtr page = customize::make_page(u, app::app()->env().data_dir);
      page->column = *u.node(*u.node(*reset)->parent)->parent;
      const customize::RowControl row = customize::glass_slider_row(u, page, "blur", 50, "Sharp", "Soft");
      // At the column's top, in view above the screen's own cards.
      const NodeId holder = u.vbox({}, 0);
      customize::settings_row(u, holder, "Blur", std::nullopt, row, std::nullopt);
      u.insert_child(page->column, 0, holder);
      slider = row.slider;
      return true;
    }));
    dori_ui::ui::Bounds box;
    ASSERT_TRUE(until_on_ui(wake, [&](Ui& u) {
      box = u.bounds_in_scene(slider);
      return box.width > 100 && !u.needs_layout();
    }));
    ASSERT_FALSE(fs::exists(glass));

    // From the thumb in the middle, 100 px to the right in five steps.
    const long x = std::lround(box.x + box.width / 2), y = std::lround(box.y + box.height / 2);
    xdotool({"mousemove", "--window", window, std::to_string(x), std::to_string(y), "mousedown", "1"});
    double last = 50;
    for (int step = 1; step <= 5; ++step) {
      xdotool({"mousemove", "--window", window, std::to_string(x + 20 * step), std::to_string(y)});
      ASSERT_TRUE(until_on_ui(wake, [&](Ui& u) { return u.slider_value(slider) > last; })) << "step " << step;
      ASSERT_TRUE(on_ui(wake, [&](Ui& u) {
        last = u.slider_value(slider);
        const auto* data = u.node(slider)->kind.get<dori_ui::node::SliderData>();
        EXPECT_TRUE(data && data->dragging) << step;
      }));
      EXPECT_FALSE(fs::exists(glass)) << "nothing written while dragging, step " << step;
    }
    xdotool({"mouseup", "1"});
    ASSERT_TRUE(until_on_ui(wake, [&](Ui&) { return fs::exists(glass); })) << "written at the release";
    const std::string written = dori::testsupport::read_or_empty(glass);
    EXPECT_EQ(written, "{\"blur\":" + std::to_string(customize::whole_value(last)) + "}");
    // Nothing more comes after the release.
    fs::remove(glass);
    ASSERT_TRUE(on_ui(wake, [&](Ui& u) { u.request_paint(slider); }));
    for (int i = 0; i < 20; ++i) ASSERT_TRUE(on_ui(wake, [](Ui&) {}));
    EXPECT_FALSE(fs::exists(glass));
  });
}

}  // namespace
}  // namespace dori_launcher::testing
