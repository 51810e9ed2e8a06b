/*
 * Types key sequences into a small window and checks when the confetti starts, what its layer
 * looks like and when it goes away. The Window fixture focuses a button below the root that
 * carries the confetti filter, so the same key presses show both what the filter recognised and
 * what still reached the focus. Bursts are counted in two ways, by canvas layers in the tree and
 * by active frame timers. Time is passed in by hand through the timers' handlers, so no test waits
 * for a real clock.
 */
#include "dori/launcher/screens/home/easter_eggs.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <string_view>
#include <vector>

#include "dori/launcher/app/app.hpp"
#include "dori/ui/anim/frame_timer.hpp"
#include "dori/ui/event/keyboard.hpp"
#include "dori/ui/event/routing.hpp"
#include "dori/ui/node/kind.hpp"
#include "dori/ui/ui/ui.hpp"
#include "ui_fixture.hpp"

namespace dori_launcher::easter_eggs {
namespace {

namespace ev = dori_ui::event;
namespace key = dori_ui::event::key;
using dori_ui::node::NodeId;
using dori_ui::ui::Ui;

// Must match the name the confetti gives its frame timer. With another name frame() would call
// nothing and running_bursts() would stay 0.
constexpr std::string_view kTimerName = "dori_launcher::easter_eggs::confetti::{{closure}}";
const std::vector<ev::Key> kCode = {key::kUp,   key::kUp,    key::kDown, key::kDown, key::kLeft,
                                    key::kRight, key::kLeft, key::kRight, key::kB,    key::kA};

// A 640 x 480 window whose root holds a button; the confetti filter on the
// root, the App installed without Home.
struct Window {
  // The order of these members matters, as they are initialised from top to bottom: the root needs
  // the button, and the window needs the root.
  Ui ui;
  NodeId button = ui.button("Play");
  NodeId root = ui.stack_pane({button});
  std::size_t window = dori_ui::testing::add_window(ui, root);
  app::AppPtr app = std::make_shared<app::App>(app::AppParts{});
  int button_keys = 0;
  int button_clicks = 0;

  // The app is installed for the whole process and forgotten again in the destructor, so one
  // Window should live at a time. The size is set before the layout that uses it.
  Window() {
    app::detail::install_app(app);
    ui.windows()[window].width = 640;
    ui.windows()[window].height = 480;
    ui.layout();
    install_confetti(ui, root);
    // The handlers hold this Window's address, which is why it can't be copied: a copy's counters
    // would not move.
    ui.add_event_handler(button, ev::EventType::KeyPressed, [this](Ui&, ev::InputEvent&) { ++button_keys; });
    ui.add_event_handler(button, ev::EventType::Clicked, [this](Ui&, ev::InputEvent&) { ++button_clicks; });
    ui.focus(button);
  }
  ~Window() { app::detail::forget_app(); }
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  // Sends a press and a release for each key. button_keys counts presses, so it grows by one a
  // key.
  void type(const std::vector<ev::Key>& keys) {
    for (const ev::Key k : keys) {
      ev::handle_key_event(ui, window, k, true, {});
      ev::handle_key_event(ui, window, k, false, {});
    }
  }
  std::vector<NodeId> layers() const { return ui.lookup_all(root, ".canvas"); }
  // Calls every burst's frame callback with the frame time.
  void frame(double seconds) {
    // Handlers are collected first and called afterwards, because a burst that ends changes the
    // timers while the list would still be walked. The shared pointers keep each function alive
    // during its call.
    std::vector<std::shared_ptr<const std::function<void(Ui&, std::uint64_t)>>> due;
    for (const auto& t : ui.frame_timers()) {
      if (t.active && t.handler && std::string_view(t.name) == kTimerName) due.push_back(t.handler);
    }
    // Frame times are in nanoseconds: 13.9 s becomes 13,900,000,000.
    for (const auto& handler : due) (*handler)(ui, static_cast<std::uint64_t>(seconds * 1e9));
  }
  std::size_t running_bursts() const {
    std::size_t n = 0;
    for (const auto& t : ui.frame_timers()) n += t.active && std::string_view(t.name) == kTimerName;
    return n;
  }
};

std::vector<ev::Key> joined(std::vector<ev::Key> a, const std::vector<ev::Key>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// A wrong key drops the progress, except that an Up then counts as the first key. With three Ups,
// the third leaves one key matched, the Down after it is wrong, and the remaining keys hold no
// full code, so there is no burst.
TEST(Confetti, KeySequence) {
  const struct {
    const char* name;
    std::vector<ev::Key> keys;
    std::size_t bursts;
  } cases[] = {
      {"the code", kCode, 1},
      {"the code twice", joined(kCode, kCode), 2},
      {"a third Up counts as the first", joined({key::kUp}, kCode), 0},
      {"a stray key then the code", joined({key::kX}, kCode), 1},
      {"a half code, then the code", joined({kCode.begin(), kCode.begin() + 4}, joined({key::kX}, kCode)), 1},
      {"a stray key in between", joined({kCode.begin(), kCode.begin() + 5}, joined({key::kX}, {kCode.begin() + 5, kCode.end()})), 0},
      {"the code without its A", {kCode.begin(), kCode.end() - 1}, 0},
  };
  for (const auto& c : cases) {
    // A new window for each case, so a half typed code can't carry over into the next.
    Window w;
    w.type(c.keys);
    EXPECT_EQ(w.layers().size(), c.bursts) << c.name;
    EXPECT_EQ(w.running_bursts(), c.bursts) << c.name;
    EXPECT_EQ(w.button_keys, static_cast<int>(c.keys.size())) << c.name << ": every key reaches the focus";
  }
}

TEST(Confetti, LayerCoversTheWindowLetsClicksThroughAndGoesAfterFourSeconds) {
  Window w;
  w.type(kCode);
  ASSERT_EQ(w.layers().size(), 1u);
  const NodeId layer = w.layers().front();
  EXPECT_EQ(w.ui.children(w.root).back(), layer);
  const dori_ui::node::Node* n = w.ui.node(layer);
  EXPECT_TRUE(n->mouse_transparent);
  EXPECT_FALSE(n->managed);
  const auto* canvas = n->kind.get<dori_ui::node::CanvasData>();
  ASSERT_NE(canvas, nullptr);
  EXPECT_EQ(canvas->width, 640);
  EXPECT_EQ(canvas->height, 480);
  EXPECT_TRUE(canvas->painter);

  // The layer joined the tree after the first layout, so lay out again before clicking through it.
  w.ui.layout();
  dori_ui::testing::Pointer{w.ui, w.window}.click(w.button);
  EXPECT_EQ(w.button_clicks, 1);

  w.frame(10.0);  // the first frame is the burst's start
  // 3.9 s after the first frame the layer still shows; the frame at 14.5 is 4.5 s after it and
  // ends the burst.
  w.frame(13.9);
  EXPECT_EQ(w.layers().size(), 1u);
  w.frame(14.5);
  EXPECT_TRUE(w.layers().empty());
  // The node itself is destroyed, not just taken out of the root.
  EXPECT_FALSE(w.ui.live(layer));
  EXPECT_EQ(w.running_bursts(), 0u);
}

}  // namespace
}  // namespace dori_launcher::easter_eggs
