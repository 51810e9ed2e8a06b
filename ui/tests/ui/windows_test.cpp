/*
 * Covers the life of windows in a Ui, from opening, scaling and maximizing to waking for repaints
 * and closing, and the closing of popups shown in them. Windows are named by their index in the
 * Ui's list, so the tests check that closed slots are taken again and that an index with no window
 * behind it is ignored.
 */
#include <gtest/gtest.h>

#include "dori/testsupport/fake_clock.hpp"
#include "dori/ui/event/event_kind.hpp"
#include "dori/ui/node/kind.hpp"
#include "dori/ui/ui/ui.hpp"

namespace dori_ui::ui {
namespace {

using namespace std::chrono_literals;
using node::NodeId;

TEST(Windows, ClosedSlotsAreReusedAndOnlyTheMainWindowQuits) {
  Ui ui;
  const std::size_t main = ui.open_window({}, ui.region());
  const std::size_t second = ui.open_window({}, ui.region());
  EXPECT_EQ(ui.windows()[main].spec.width, 800);
  EXPECT_TRUE(ui.has_class(ui.windows()[main].root, "root"));
  ui.close_window(second);
  EXPECT_FALSE(ui.quit_requested());
  EXPECT_EQ(ui.open_window({}, ui.region()), second);
  // A close handler that refuses keeps the window; closing directly does not ask.
  ui.windows()[main].close_handler =
      std::make_shared<const std::function<bool(Ui&, std::size_t)>>([](Ui&, std::size_t) { return false; });
  // A request asks the handler first and is refused here, while close_window below goes straight
  // through.
  ui.request_window_close(main);
  EXPECT_TRUE(ui.windows()[main].open);
  ui.close_window(main);
  EXPECT_TRUE(ui.quit_requested());
}

TEST(Windows, ANodeTakesTheScaleOfItsOwnWindowAndOneOutsideAny) {
  Ui ui;
  const NodeId plain = ui.region();
  const NodeId scaled = ui.region();
  const NodeId loose = ui.region();
  const NodeId in_plain = ui.region();
  ui.insert_child(plain, Ui::kEnd, in_plain);
  ui.open_window({}, plain);
  const std::size_t second = ui.open_window({}, scaled);
  EXPECT_EQ(ui.window_scale(in_plain), 1.0);
  ui.set_window_scale(second, 2);
  EXPECT_EQ(ui.window_scale(scaled), 2.0);
  EXPECT_EQ(ui.window_scale(in_plain), 1.0);
  EXPECT_EQ(ui.window_scale(loose), 1.0);
  ui.insert_child(scaled, Ui::kEnd, loose);
  EXPECT_EQ(ui.window_scale(loose), 2.0);
  // The node still hangs under scaled, but that root's window is closed, so the scale falls back
  // to 1.
  ui.close_window(second);
  EXPECT_EQ(ui.window_scale(loose), 1.0);
}

TEST(Windows, MaximizedFlagFiresOnChangeAndChecksItsIndex) {
  Ui ui;
  const std::size_t w = ui.open_window({}, ui.region());
  int fired = 0;
  ui.windows()[w].handlers.push_back({event::kWindowMaximizedChanged,
                                      std::make_shared<const std::function<void(Ui&, std::size_t)>>(
                                          [&](Ui&, std::size_t) { ++fired; })});
  ui.set_window_maximized(w, true);
  ui.set_window_maximized(w, true);
  // There is no window 9; both calls must return without touching the list.
  ui.set_window_maximized(9, true);
  ui.post_window_request(9, request::Minimize{});
  EXPECT_EQ(fired, 1);
}

TEST(Windows, CaretBlinkWakeIsBetween1And500Ms) {
  dori::testsupport::FakeClock clock;
  Ui ui;
  const NodeId input = ui.text_field("", false, "text-field", "TextField");
  const std::size_t w = ui.open_window({}, ui.create({}, "Pane", {}, {input}));
  EXPECT_EQ(ui.next_window_wake(w), std::nullopt);
  // The blink needs both the system's focus on the window and the caret's field focused; before
  // that there is nothing to wake for.
  ui.windows()[w].system_focus = true;
  ui.focus(input);
  EXPECT_EQ(ui.next_window_wake(w), 500ms);
  // The steps add up: after 499 ms 1 ms is left, one more starts a new 500 ms phase, and 250 ms
  // into it 250 ms remain.
  for (auto [step, left] : {std::pair{499ms, 1ms}, {1ms, 500ms}, {250ms, 250ms}}) {
    clock.advance(step);
    EXPECT_EQ(ui.next_window_wake(w), left);
  }
  // The earlier of the two wakes wins, 100 ms against the blink's 250. Forgetting the repaint
  // brings the blink's time back, as the clock has not moved.
  ui.repaint_after(input, 100);
  EXPECT_EQ(ui.next_window_wake(w), 100ms);
  ui.forget_window_repaint(w);
  EXPECT_EQ(ui.next_window_wake(w), 250ms);
}

TEST(Windows, ClosingAPopupDetachesItsContentDestroysTheScrimAndRunsOnce) {
  Ui ui;
  const std::size_t w = ui.open_window({}, ui.region());
  const NodeId content = ui.region();
  const NodeId scrim = ui.region();
  const NodeId holder = ui.create({}, "Pane", {}, {content});
  int closed = 0;
  popup::Popup p;
  p.handle = 7;
  p.window = w;
  p.content = content;
  p.scrim = scrim;
  p.on_close = std::make_shared<const std::function<void(Ui&)>>([&](Ui&) { ++closed; });
  ui.popups().push_back(p);
  // Both popup nodes are listed as layers and must leave the list, though only the scrim is
  // destroyed.
  ui.windows()[w].layers = {scrim, content};
  ui.close_popup(7);
  // The popup is gone by now, so the second call finds no handle 7 and does not run the callback
  // again.
  ui.close_popup(7);
  EXPECT_EQ(closed, 1);
  EXPECT_TRUE(ui.windows()[w].layers.empty());
  EXPECT_TRUE(ui.live(content));
  EXPECT_FALSE(ui.node(content)->parent);
  EXPECT_FALSE(ui.live(scrim));
  EXPECT_TRUE(ui.children(holder).empty());
}

}  // namespace
}  // namespace dori_ui::ui
