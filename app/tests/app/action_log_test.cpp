/*
 * Tests how the action log names nodes and which user actions it writes down. The first test
 * checks describe_node on a table of nodes. The others build a small window, send it clicks, keys
 * and focus changes, and compare the captured console output as a whole, so a line too many fails
 * as surely as a missing one. Logging is switched per thread, which the last test uses to see it
 * off.
 */
#include "dori/launcher/app/action_log.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "dori/core/log_file.hpp"
#include "dori/launcher/app/start.hpp"
#include "dori/testsupport/console_capture.hpp"
#include "dori/testsupport/fake_clock.hpp"
#include "dori/ui/css/sheets.hpp"
#include "dori/ui/event/keyboard.hpp"
#include "dori/ui/event/routing.hpp"
#include "dori/ui/ui/ui.hpp"
#include "ui_fixture.hpp"

namespace dori_launcher::app {
namespace {

namespace ev = dori_ui::event;
namespace key = dori_ui::event::key;
using dori_ui::ui::Ui;

// Relies on the function keys having consecutive codes: F1 plus 4 is F5.
constexpr ev::Key F5 = key::kF1 + 4;

NodeId label(Ui& ui, std::string_view text) { return ui.label(dori_ui::node::kLabel, "Label", {}, text); }

TEST(DescribeNode, NamesTheNodeByItsTextPromptIdOrClass) {
  Ui ui;
  const NodeId play = ui.button("Play");
  const NodeId long_label = label(ui, std::string(60, 'x'));
  const NodeId two_lines = label(ui, "Two\nlines");
  // Spaces alone are no name, so the search moves up to the box with the id near, added below.
  const NodeId blank = label(ui, "   ");
  const NodeId field = ui.text_field("", false, "text-field", "TextField");
  ui.set_input_prompt(field, "Search");
  const NodeId plain = ui.region();
  const NodeId row = ui.hbox({plain}, 12);
  ui.set_classes(row, {"popover-row", "other"});
  NodeId deep = ui.region();
  const NodeId deep_start = deep;
  // Counting the region itself as the first node, eight boxes make the outermost one the ninth.
  for (int i = 0; i < 8; ++i) deep = ui.vbox({deep}, 0);
  ui.set_id(deep, "far");  // the ninth node up: out of reach
  const NodeId near = ui.vbox({blank}, 0);
  ui.set_id(near, "near");
  const NodeId inner = ui.region();
  ui.vbox({ui.button("Sign in"), ui.hbox({inner}, 0)}, 0);
  ui.vbox({ui.button("  Retry  ")}, 0);
  // The cut counts characters, not bytes: 49 letters and the first umlaut make 50. That umlaut
  // takes two bytes, so a cut at 50 bytes would split it.
  const NodeId umlaut = label(ui, std::string(49, 'a') + "\xc3\xa4\xc3\xb6tail");

  const struct {
    NodeId node;
    std::string want;
  } cases[] = {
      {play, "Button 'Play'"},
      {long_label, "Label '" + std::string(50, 'x') + "...'"},
      {two_lines, "Label 'Two lines'"},
      {blank, "VBox#near"},
      {field, "TextField 'field: Search'"},
      {row, "HBox.popover-row"},
      {plain, "Region"},  // its own type: the row's class is not its own
      {deep_start, "Region"},
      {inner, "Region"},  // a sibling's text is not looked at
      {umlaut, "Label '" + std::string(49, 'a') + "\xc3\xa4...'"},
      {NodeId{}, ""},
  };
  for (const auto& c : cases) EXPECT_EQ(describe_node(ui, c.node), c.want) << c.want;
}

// A 400 x 300 window holding a Play button and a search field.
struct Window {
  // Declared before the Ui, so it is in place before the Ui is built and goes after it. Time
  // stands still unless a test moves it.
  dori::testsupport::FakeClock clock;
  Ui ui;
  NodeId play;
  NodeId field;
  NodeId root;
  std::size_t window;

  explicit Window(std::string title) {
    ui.set_base_sheet(dori_ui::css::default_stylesheet());
    play = ui.button("Play");
    field = ui.text_field("", false, "text-field", "TextField");
    ui.set_input_prompt(field, "Search");
    root = ui.vbox({play, field}, 8);
    window = dori_ui::testing::add_window(ui, root);
    ui.windows()[window].spec.title = std::move(title);
    ui.windows()[window].width = 400;
    ui.windows()[window].height = 300;
    // Gives the nodes their places, which the pointer needs to hit them.
    ui.layout();
  }
  void key(ev::Key k, ev::Modifiers modifiers = {}) {
    ev::handle_key_event(ui, window, k, true, modifiers);
    ev::handle_key_event(ui, window, k, false, modifiers);
  }
};

// Thirteen actions give nine lines after the opening one. Silent are the focus on the button, the
// plain A, and both Enter and B inside the text field, so typed text does not reach the log.
TEST(ActionLog, LogsClicksNotableKeysAndTextFocus) {
  detail::turn_on_action_logging();
  // A title of spaces counts as none, and the window is logged as Stage.
  Window w("  ");
  // Capture starts first because log_window_actions writes the opening line at once.
  dori::testsupport::capture_stdout();
  log_window_actions(w.ui, w.window);
  const dori_ui::testing::Pointer pointer{w.ui, w.window};
  pointer.click(w.play);
  // The clock has not moved since the first click, so this one counts as a double click.
  pointer.click(w.play);
  w.ui.focus(w.play);
  w.key(key::kA);
  w.key(key::kEnter);
  // With Control and Command both held, the line names just Ctrl.
  w.key(key::letter('k'), {.control = true, .command = true});
  w.key(F5);
  w.key(key::kEscape);
  w.key(key::kX, {.alt = true});
  w.ui.focus(w.field);
  w.key(key::kEnter);
  w.key(key::kB);
  // The last pixel of the 400 x 300 window lies outside the button and field, so the click lands
  // on the root box.
  pointer.click_at(399, 299, ev::MouseButton::Secondary);
  dori_core::flush_log();  // the console copies are written
  const std::string out = ::testing::internal::GetCapturedStdout();
  EXPECT_EQ(out,
            "[INFO] [ui] window opened: Stage\n"
            "[INFO] [click] Button 'Play' (PRIMARY, Stage)\n"
            "[INFO] [click] Button 'Play' (PRIMARY x2, Stage)\n"
            "[INFO] [key] Enter on Button 'Play'\n"
            "[INFO] [key] Ctrl+K on Button 'Play'\n"
            "[INFO] [key] F5 on Button 'Play'\n"
            "[INFO] [key] Escape on Button 'Play'\n"
            "[INFO] [key] Alt+X on Button 'Play'\n"
            "[INFO] [focus] text field TextField 'field: Search'\n"
            "[INFO] [click] VBox (SECONDARY, Stage)\n");
}

TEST(ActionLog, TitledWindowIsNamed) {
  detail::turn_on_action_logging();
  Window w("Dado Divovu");
  dori::testsupport::capture_stdout();
  log_window_actions(w.ui, w.window);
  dori_core::flush_log();  // the console copies are written
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "[INFO] [ui] window opened: window 'Dado Divovu'\n");
}

TEST(ActionLog, FlagOffRegistersNothing) {
  // The flag is the thread's own: a fresh thread starts with it off.
  std::string out;
  // Starts at 1, so that the check for 0 cannot pass unless the thread has written its result.
  std::size_t handlers = 1;
  std::thread([&] {
    Window w("Dado Divovu");
    // The window may come with handlers, so what counts is the difference.
    const std::size_t before = w.ui.windows()[w.window].handlers.size();
    dori::testsupport::capture_stdout();
    log_window_actions(w.ui, w.window);
    // The same kinds of action that gave lines in the first test.
    dori_ui::testing::Pointer{w.ui, w.window}.click(w.play);
    w.ui.focus(w.play);
    w.key(F5);
    dori_core::flush_log();  // the console copies are written
    out = ::testing::internal::GetCapturedStdout();
    handlers = w.ui.windows()[w.window].handlers.size() - before;
  }).join();
  EXPECT_EQ(out, "");
  EXPECT_EQ(handlers, 0u);
}

}  // namespace
}  // namespace dori_launcher::app
