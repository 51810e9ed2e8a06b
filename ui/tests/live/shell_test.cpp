// The window shell under Xvfb: the system clipboard, dragging a borderless
// window by its title bar, and the input method following the focus.

#include <gtest/gtest.h>

#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <thread>

#include "dori/ui/app/mailbox.hpp"
#include "dori/ui/app/run.hpp"
#include "dori/ui/clipboard.hpp"
#include "dori/ui/node/kind.hpp"
#include "dori/ui/ui/chrome.hpp"
#include "dori/ui/ui/ui.hpp"
#include "live/on_ui.hpp"
#include "live/x_screen.hpp"

namespace dori_ui::app {
namespace {

using node::NodeId;

// A borderless 300 x 200 window at (100, 100): a green title bar 40 high
// over a red page holding a text field at (20, 60) and a button at (150, 60).
struct Shell {
  // Members are built in order and destroyed in reverse, so software presenting is chosen before
  // the Ui exists and holds until after it is gone.
  testing::SoftwarePresenting software;
  ui::Ui ui;
  NodeId bar = ui.region();
  NodeId field = ui.text_field("", false, "text-field", "TextField");
  NodeId button = ui.button("Go");
  // The node members above are built from ui and passed in here, so the declaration order of these
  // five members matters.
  NodeId root = ui.create({}, "Pane", {}, {bar, field, button});

  Shell() {
    ui.add_stylesheet("shell", ".root { -fx-background-color: #ff0000; } "
                               ".title { -fx-background-color: #00ff00; }");
    ui.add_class(bar, "title");
    ui::WindowSpec spec;
    spec.title = "dori-shell";
    spec.width = 300;
    spec.height = 200;
    spec.undecorated = true;
    ui.open_window(spec, root);
    // With the window at (100, 100), a page point is on the screen at 100 more each way. The
    // tests' green probe at (250, 120) is page point (150, 20), halfway down the title bar.
    ui.windows()[0].x = 100;
    ui.windows()[0].y = 100;
    for (auto [n, x, y, w, h] : {std::tuple{bar, 0.0, 0.0, 300.0, 40.0}, {field, 20.0, 60.0, 100.0, 30.0},
                                 {button, 150.0, 60.0, 80.0, 30.0}}) {
      ui.set_pref_size(n, w, h);
      ui.relocate(n, x, y);
    }
    ui::install_title_bar(ui, bar);
    ui::install_edge_resize(ui, root);
  }
};

using testing::on_ui;
using testing::until_on_ui;

TEST(LiveShell, CopiedTextReachesOtherProgramsAndPastesComeFromTheSystem) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no X display";
  Shell shell;
  std::optional<std::string> seen_by_x;
  std::optional<std::string> pasted;
  std::atomic<bool> shown = false;
  // The waker is taken here, before the loop runs, and kept by value; the rest is captured by
  // reference, which holds because the thread is joined before those locals go.
  std::thread x_side([&, wake = shell.ui.waker()] {
    shown = testing::shows(100 + 150, 100 + 20, 0x00FF00);
    on_ui(wake, [](ui::Ui& ui) { clipboard::set_text(ui.clipboard(), "dori \u2713 copy"); });
    // The read has to come from this thread while the loop runs: under X11 the program owning the
    // clipboard answers each request for its text, so a read that blocked the UI thread would keep
    // the owner from answering.
    seen_by_x = testing::clipboard_text();
    // The system's text is replaced and read back within one task. It differs from the earlier
    // copy, so a paste answered from the in-process copy would fail the check.
    on_ui(wake, [&](ui::Ui& ui) {
      SDL_SetClipboardText("from the system");
      pasted = clipboard::get_text(ui.clipboard());
      ui.close_window(0);
    });
  });
  const dori::Status st = run(shell.ui);
  // The join comes before the first ASSERT: a failed ASSERT returns from the test, and destroying
  // a thread still joinable ends the process. It also makes the plain optionals written over there
  // readable here.
  x_side.join();
  ASSERT_TRUE(st.ok()) << st.error().full();
  ASSERT_TRUE(shown);
  EXPECT_EQ(seen_by_x, "dori \u2713 copy");
  EXPECT_EQ(pasted, "from the system");
  // With the window system gone the in-process copy answers.
  EXPECT_EQ(clipboard::get_text(shell.ui.clipboard()), "dori \u2713 copy");
}

TEST(LiveShell, DraggingTheTitleBarMovesTheWindowAndTheReleaseReachesNoNode) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no X display";
  Shell shell;
  int presses = 0;
  int released = 0;
  shell.ui.add_event_handler(shell.bar, event::EventType::Pressed, [&](ui::Ui&, event::InputEvent&) { ++presses; });
  shell.ui.add_event_handler(shell.bar, event::EventType::Released, [&](ui::Ui&, event::InputEvent&) { ++released; });
  std::pair<double, double> moved_to;
  std::atomic<bool> shown = false;
  std::atomic<bool> drag_began = false;
  std::atomic<bool> followed = false;
  std::thread x_side([&, wake = shell.ui.waker()] {
    shown = testing::shows(100 + 150, 100 + 20, 0x00FF00);
    // The pointer enters from outside, so the window sees it arrive even when
    // it was mapped under the pointer; a press lost to a slow map is repeated.
    const auto over_bar = [&](ui::Ui& ui) {
      // The bar may stand anywhere in the chain of nodes under the pointer, so the whole chain is
      // searched.
      const auto& chain = ui.pointer().under_pointer;
      return std::find(chain.begin(), chain.end(), shell.bar) != chain.end();
    };
    for (int attempt = 0; attempt < 6; ++attempt) {
      testing::xdotool({"mousemove", "20", "20"});
      testing::xdotool({"mousemove", "250", "120"});
      // Nothing is pressed yet at this point, so the next attempt can start without a release.
      if (!until_on_ui(wake, over_bar, std::chrono::seconds(10))) continue;
      testing::xdotool({"mousedown", "1"});
      // Leaving the loop here keeps the button held for the drag. A press that was not seen is
      // released below, so that the next mousedown is a new press.
      if (until_on_ui(wake, [&](ui::Ui&) { return presses == 1; }, std::chrono::seconds(30))) break;
      testing::xdotool({"mouseup", "1"});
    }
    testing::xdotool({"mousemove", "260", "120"});  // 10 units: the drag starts
    // The window's drag takes the press over from the title bar.
    drag_began = until_on_ui(wake, [&](ui::Ui& ui) { return presses == 1 && !ui.pointer().pressed; });
    testing::xdotool({"mousemove", "300", "150"});
    // The move counts from (260, 120), where the drag began, not from the press at (250, 120): 300
    // - 260 = 40 and 150 - 120 = 30, which takes the window from (100, 100) to (140, 130).
    followed = until_on_ui(wake, [](ui::Ui& ui) { return ui.windows()[0].x == 140 && ui.windows()[0].y == 130; });
    testing::xdotool({"mouseup", "1"});
    // Waits for the bar at its new place; the result is not checked. Before the move this screen
    // point was page point (190, 50), on the red page below the bar.
    testing::shows(100 + 40 + 150, 100 + 30 + 20, 0x00FF00);
    on_ui(wake, [&](ui::Ui& ui) {
      // Read again after the release, so a window that jumped back when the button went up would
      // fail.
      moved_to = {ui.windows()[0].x, ui.windows()[0].y};
      ui.close_window(0);
    });
  });
  const dori::Status st = run(shell.ui);
  x_side.join();
  ASSERT_TRUE(st.ok()) << st.error().full();
  ASSERT_TRUE(shown);
  EXPECT_TRUE(drag_began);
  EXPECT_TRUE(followed);
  EXPECT_EQ(moved_to, std::make_pair(140.0, 130.0));
  EXPECT_EQ(released, 0);
}

// Whether SDL passes on the input method's composition.
bool composing() { return SDL_EventState(SDL_TEXTEDITING, SDL_QUERY) == SDL_ENABLE; }

TEST(LiveShell, TheInputMethodComposesInAFocusedTextInputOnly) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no X display";
  Shell shell;
  std::vector<std::string> typed_on_button;
  std::vector<std::string> typed_in_field;
  shell.ui.add_event_handler(shell.field, event::EventType::KeyTyped,
                             [&](ui::Ui&, event::InputEvent& e) { typed_in_field.push_back(e.text); });
  shell.ui.add_event_handler(shell.button, event::EventType::KeyTyped,
                             [&](ui::Ui&, event::InputEvent& e) { typed_on_button.push_back(e.text); });
  bool composing_allowed = false;
  std::string preedit;
  // Starts as true, the failing value, so a wait that never gets to ask SDL cannot pass the test.
  bool allowed_on_button = true;
  std::atomic<bool> shown = false;
  std::thread x_side([&, wake = shell.ui.waker()] {
    shown = testing::shows(100 + 150, 100 + 20, 0x00FF00);
    // The pointer enters from outside, so the window sees it arrive even when
    // it was mapped under the pointer; a click lost to a slow map is repeated.
    const auto field_focused = [&](ui::Ui& ui) { return ui.focused_node(0) == shell.field; };
    for (int attempt = 0; attempt < 6; ++attempt) {
      testing::xdotool({"mousemove", "20", "20"});
      // Screen (150, 175) is page point (50, 75), inside the field, which spans 20 to 120 across
      // and 60 to 90 down.
      testing::xdotool({"mousemove", "150", "175", "click", "1"});
      if (until_on_ui(wake, field_focused, std::chrono::seconds(10))) break;
    }
    auto push = [&](Uint32 type, const char* chars) {
      // The task refers to push's own parameters, so on_ui must not return before it has run.
      on_ui(wake, [&](ui::Ui&) {
        // Each push overwrites this, so the value checked at the end is the one from the
        // SDL_TEXTINPUT push, with the field still focused.
        composing_allowed = composing();
        SDL_Event e{};
        e.type = type;
        SDL_Window* focus = SDL_GetKeyboardFocus();
        // SDL_Event is a union: the member filled in has to be the one that its type selects.
        if (type == SDL_TEXTEDITING) {
          e.edit.windowID = focus ? SDL_GetWindowID(focus) : 0;
          SDL_strlcpy(e.edit.text, chars, sizeof(e.edit.text));
        } else {
          e.text.windowID = focus ? SDL_GetWindowID(focus) : 0;
          SDL_strlcpy(e.text.text, chars, sizeof(e.text.text));
        }
        SDL_PushEvent(&e);
      });
    };
    push(SDL_TEXTEDITING, "\u304B\u306A");
    until_on_ui(wake, [&](ui::Ui& ui) {
      // The condition also copies the composition out while it exists; the commit pushed next is
      // expected to clear it.
      preedit = ui.node(shell.field)->kind.get<node::TextInputData>()->preedit;
      return !preedit.empty();
    });
    push(SDL_TEXTINPUT, "\u4EEE\u540D");
    // The focus moves on only once the committed text has arrived, or the text could land on the
    // button.
    until_on_ui(wake, [&](ui::Ui&) { return !typed_in_field.empty(); });
    on_ui(wake, [&](ui::Ui& ui) { ui.focus(shell.button); });
    until_on_ui(wake, [&](ui::Ui&) {
      allowed_on_button = composing();
      return !allowed_on_button;
    });
    testing::xdotool({"type", "--delay", "20", "ab"});
    // At least two, not exactly two: a surplus character still ends the wait and then fails the
    // comparison at the end.
    until_on_ui(wake, [&](ui::Ui&) { return typed_on_button.size() >= 2; });
    on_ui(wake, [&](ui::Ui& ui) { ui.close_window(0); });
  });
  const dori::Status st = run(shell.ui);
  x_side.join();
  ASSERT_TRUE(st.ok()) << st.error().full();
  ASSERT_TRUE(shown);
  EXPECT_TRUE(composing_allowed);
  EXPECT_EQ(preedit, "\u304B\u306A");
  // One entry exactly: neither the composition nor the letters typed on the button may arrive here
  // as typed text.
  EXPECT_EQ(typed_in_field, std::vector<std::string>{"\u4EEE\u540D"});
  EXPECT_TRUE(shell.ui.node(shell.field)->kind.get<node::TextInputData>()->preedit.empty());
  EXPECT_FALSE(allowed_on_button);
  // Plain typing still reaches a focused node that is no text input.
  EXPECT_EQ(typed_on_button, (std::vector<std::string>{"a", "b"}));
}

}  // namespace
}  // namespace dori_ui::app
