// The colour field in the launcher's real window on an X server (run under
// Xvfb), driven with xdotool's XTEST input: a press opens its popup, a drag
// in the saturation-brightness area moves the field's swatch along and
// commits once on release, and a click outside closes the popup.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "dori/launcher/widgets/color_field.hpp"
#include "dori/ui/pickers/color_picker.hpp"
#include "live/live_shell.hpp"

namespace dori_launcher::testing {
namespace {

namespace picker = screens::dori_color_picker;

std::string swatch_of(Ui& ui, NodeId field) {
  const auto data = ui.data_of<dori_ui::pickers::ColorPickerState>(field);
  return data ? picker::hex_text(data->color) : "";
}

TEST(LiveColorField, APressOpensADragFollowsAndAClickOutsideCloses) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no X display";
  ProbePort probe;
  LiveShell shell(probe.address());
  auto heard = std::make_shared<std::vector<std::string>>();
  shell.run([&](const dori_ui::app::Wake& wake, const std::string& window) {
    NodeId field;
    ASSERT_TRUE(on_ui(wake, [&](Ui& u) {
      field = picker::color_field(u, {1, 0, 0, 1});
      picker::add_listener(u, field, [heard](Ui&, const dori_ui::color::Color& c) {
        heard->push_back(picker::hex_text(c));
      });
      const NodeId page = u.vbox({field}, 0);
      u.set_padding(page, {40, 40, 40, 40});
      u.replace_children(content_host(), {page});
    }));
    click_at_rest(wake, window, [&](Ui&) { return field; });
    NodeId area;
    dori_ui::ui::Bounds box;
    ASSERT_TRUE(until_on_ui(wake, [&](Ui& u) {
      const auto state = picker::picker_state(u, field);
      if (!state || !state->nodes || u.popups().empty()) return false;
      area = state->nodes->area;
      box = u.bounds_in_scene(area);
      return box.width > 0 && !finite_motion_under(u, u.windows()[app::app()->shell_handles().window].layers.back());
    })) << "the press opened the popup";
    EXPECT_TRUE(on_ui(wake, [&](Ui& u) { EXPECT_EQ(swatch_of(u, field), "#FF0000"); }));

    // From the area's middle to its bottom left: the swatch darkens as the
    // pointer goes, and only the release tells the owner.
    const long x = std::lround(box.x + box.width / 2), y = std::lround(box.y + box.height / 2);
    xdotool({"mousemove", "--window", window, std::to_string(x), std::to_string(y), "mousedown", "1"});
    for (int step = 1; step <= 4; ++step) {
      xdotool({"mousemove", "--window", window, std::to_string(x - 30 * step), std::to_string(y + 20 * step)});
    }
    ASSERT_TRUE(until_on_ui(wake, [&](Ui& u) { return swatch_of(u, field) == "#000000"; }))
        << "the field follows the drag";
    EXPECT_TRUE(on_ui(wake, [&](Ui&) { EXPECT_TRUE(heard->empty()) << "nothing committed while dragging"; }));
    xdotool({"mouseup", "1"});
    ASSERT_TRUE(until_on_ui(wake, [&](Ui&) { return heard->size() == 1; }));
    EXPECT_TRUE(on_ui(wake, [&](Ui& u) {
      EXPECT_EQ(*heard, std::vector<std::string>{"#000000"});
      EXPECT_EQ(u.popups().size(), 1u) << "the popup stays while the player works in it";
    }));

    // A click far from the popup, on the page's empty part.
    dori_ui::ui::Bounds page;
    ASSERT_TRUE(on_ui(wake, [&](Ui& u) { page = u.bounds_in_scene(content_host()); }));
    xdotool({"mousemove", "--window", window, std::to_string(std::lround(page.x + page.width - 30)),
             std::to_string(std::lround(page.y + page.height - 30)), "click", "1"});
    ASSERT_TRUE(until_on_ui(wake, [](Ui& u) { return u.popups().empty(); })) << "a click outside closes it";
    EXPECT_TRUE(on_ui(wake, [&](Ui& u) {
      EXPECT_EQ(swatch_of(u, field), "#000000") << "the field keeps the pick";
      EXPECT_EQ(heard->size(), 1u);
    }));
  });
}

}  // namespace
}  // namespace dori_launcher::testing
