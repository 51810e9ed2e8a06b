// The commands of window scripts over a page of the shell built headless:
// typing into the n-th visible text field, keys with and without their
// release, clicks by text or class (overlays first, hidden branches never),
// the logical click of dori.flows, window sizes, demo dialogs and the
// measurement lines.

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "dori/launcher/screens/store/web_code.hpp"
#include "dori/launcher/scripted/gate_flow.hpp"
#include "dori/testsupport/scoped_env.hpp"
#include "dori/ui/event/key.hpp"
#include "dori/ui/ui/ui.hpp"
#include "start/gate_fixture.hpp"

namespace dori_launcher::testing {
namespace {

using dori_ui::node::NodeId;
using dori_ui::ui::Ui;
namespace key = dori_ui::event::key;
using gate_flow::NodeRecord;

// A page of two visible text fields around a hidden one, a button and a
// button whose text is a label of its own.
struct CommandPage : GateShell {
  // The fields stand on the page in the order first, hidden, second. Commands count visible fields
  // from zero, so #0 is first and #1 is second; a count that took in the hidden one would put #1
  // on the wrong field.
  NodeId first, hidden, second, press, wrapped, catcher;
  int pressed = 0;
  int wrapped_pressed = 0;
  // Filled by the handlers of catcher in the order the events arrive, so a test can compare the
  // whole sequence and see a release that is absent.
  std::vector<std::pair<bool, dori_ui::event::Key>> keys;  // down or up, key

  CommandPage() {
    first = ui().text_field("f0", false, "", "TextField");
    hidden = ui().text_field("hidden", false, "", "TextField");
    // The box is made invisible, not the field in it. A command has to look at the parents of a
    // node to leave this field out.
    const NodeId hidden_box = ui().vbox({hidden}, 0);
    ui().set_visible(hidden_box, false);
    second = ui().text_field("old", false, "", "TextField");
    press = ui().button("Press");
    ui().add_class(press, "press-me");
    ui().set_event_handler(press, dori_ui::event::EventType::Action,
                           [this](Ui&, dori_ui::event::InputEvent&) { ++pressed; });
    wrapped = ui().button("");
    // The text Inner belongs to the label and not to the button, so a search by text ends on a
    // node that has no Action handler of its own.
    ui().set_graphic(wrapped, ui().label(dori_ui::node::kLabel, "Label", {}, "Inner"));
    ui().set_event_handler(wrapped, dori_ui::event::EventType::Action,
                           [this](Ui&, dori_ui::event::InputEvent&) { ++wrapped_pressed; });
    catcher = ui().button("Keys");
    // One handler for each of the two types, with the type captured, since the recorded pair has
    // to tell a press from a release of the same key.
    for (const auto type : {dori_ui::event::EventType::KeyPressed, dori_ui::event::EventType::KeyReleased}) {
      ui().set_event_handler(catcher, type, [this, type](Ui&, dori_ui::event::InputEvent& e) {
        keys.emplace_back(type == dori_ui::event::EventType::KeyPressed, e.key);
        e.consumed = true;
      });
    }
    const NodeId page = ui().vbox({first, hidden_box, second, press, wrapped, catcher}, 8);
    shell.app->set_content(ui(), page);
    // Commands aim at what is on the window, so the page has to be at rest before the first of
    // them runs.
    EXPECT_TRUE(shell.settle_motion());
  }
  // Runs one command and returns what it printed. The layout afterwards lets the next command of
  // the same test, and the checks, find the nodes where the command left them.
  std::string run(const std::string& command) {
    const std::string printed = stderr_of([&] { gate_flow::run_command(ui(), window(), command); });
    ui().layout();
    return printed;
  }
};

TEST(GateCommands, TypeReplacesTheTextOfTheNthVisibleField) {
  // The text begins after the first equals sign, so type:#1=a=b puts a=b into the second field. An
  // index that is no number counts as 0, so #x=y goes to the first field. #9 is past the last
  // visible field and changes nothing but prints a line.
  const struct {
    const char* command;
    const char* first;
    const char* second;
    const char* printed;
  } cases[] = {
      {"type:#1=a=b", "f0", "a=b", ""},    {"type:=", "", "old", ""},
      {"type:#x=y", "y", "old", ""},       {"type:#9=x", "f0", "old", "gate script: no text field #9\n"},
      {"type:no equals", "f0", "old", ""},
  };
  for (const auto& c : cases) {
    // Each case gets a page of its own, so the expected texts start from f0 and old and not from
    // what the case before typed.
    CommandPage p;
    EXPECT_EQ(p.run(c.command), c.printed) << c.command;
    EXPECT_EQ(p.ui().text(p.first), c.first) << c.command;
    EXPECT_EQ(p.ui().text(p.second), c.second) << c.command;
    EXPECT_EQ(p.ui().text(p.hidden), "hidden") << c.command;
  }
}

TEST(GateCommands, KeysAndWholeWordCommands) {
  using Keys = std::vector<std::pair<bool, dori_ui::event::Key>>;
  // A letter is given as one capital: key:b and key:BB send nothing, and neither do closer and
  // Close, since a command word must match whole and in its case. W is pressed and released, B
  // only pressed.
  const struct {
    const char* command;
    Keys keys;
  } cases[] = {
      {"close", {{true, key::kEscape}, {false, key::kEscape}}},
      {"enter", {{true, key::kEnter}, {false, key::kEnter}}},
      {"key:W", {{true, key::letter('w')}, {false, key::letter('w')}}},
      // Held: no release follows.
      {"key:B", {{true, key::kB}}},
      {"key:b", {}},
      {"key:BB", {}},
      {"closer", {}},
      {"Close", {}},
  };
  for (const auto& c : cases) {
    CommandPage p;
    // Keys go to the focused node, so without this the handlers that record them would see none.
    p.ui().focus(p.catcher);
    EXPECT_EQ(p.run(c.command), "") << c.command;
    EXPECT_EQ(p.keys, c.keys) << c.command;
  }
}

TEST(GateCommands, KeysTypeIntoTheFocusAndReportIt) {
  CommandPage p;
  // The field starts out with the text f0. It is cleared so that the report shows the typed
  // characters alone.
  p.ui().set_text(p.first, "");
  p.ui().focus(p.first);
  const NodeId f = p.first;
  // Index and generation are taken from the node itself, because they depend on how many nodes the
  // shell built before this page.
  const std::string expected = "gate keys: focus Some(NodeId { index: " + std::to_string(f.index) +
                               ", generation: " + std::to_string(f.generation) +
                               " }) TextField text Some(\"a\\\"b\")\n";
  EXPECT_EQ(p.run("keys:a\"b"), expected);
  // The backslash belongs to the printed line only; the field holds the bare quote as it was
  // typed.
  EXPECT_EQ(p.ui().text(p.first), "a\"b");
}

TEST(GateCommands, ClicksFindTheirNodeByTextOrClass) {
  CommandPage p;
  EXPECT_EQ(p.run("click:Press"), "");
  EXPECT_EQ(p.pressed, 1);
  EXPECT_EQ(p.run("class:press-me"), "");
  EXPECT_EQ(p.pressed, 2);
  // Just one button reads Press, so asking for Press#1 finds nothing. The line repeats the command
  // as it was written.
  EXPECT_EQ(p.run("tap:Press#1"), "gate script: nothing matches tap:Press#1\n");
  EXPECT_EQ(p.run("click:press"), "gate script: nothing matches click:press\n");
  // A class is compared whole: press is only the beginning of press-me and does not match it.
  EXPECT_EQ(p.run("class:press"), "gate script: nothing matches class:press\n");
  EXPECT_EQ(p.pressed, 2);
  // A hidden branch's text is never matched.
  EXPECT_EQ(p.run("click:hidden"), "gate script: nothing matches click:hidden\n");
}

TEST(GateCommands, WithFlowsALabelInAButtonActivatesTheButton) {
  CommandPage p;
  {
    // The variable is set for this block alone; the direct call of click_logically below runs
    // without it.
    const dori::testsupport::ScopedEnv flows("DORI_FLOWS", "1");
    EXPECT_EQ(p.run("click:Inner"), "");
  }
  EXPECT_EQ(p.wrapped_pressed, 1);
  // Up to the window's root without a button: not taken.
  EXPECT_FALSE(gate_flow::click_logically(p.ui(), p.window(), "0"));
}

TEST(GateCommands, CandidatesAreOverlaysFirstAndNeverUnderAHiddenParent) {
  // Records as a window description holds them, written by hand so that no page is needed. Paths
  // starting with o are overlays, and the path of a child continues that of its parent, which is
  // how 0/1/0 is known to lie under the hidden 0/1.
  const std::vector<NodeRecord> records = {
      {{"p", "0"}, {"v", true}},
      {{"p", "0/0"}, {"v", true}, {"text", "Save"}},
      {{"p", "0/1"}, {"v", false}},
      {{"p", "0/1/0"}, {"v", true}, {"text", "Save"}},
      {{"p", "o0"}, {"v", true}},
      {{"p", "o0/0"}, {"v", true}, {"text", "Save"}, {"c", {"primary-button"}}},
      {{"p", "o0/1"}, {"t", "TextField"}, {"v", true}},
      {{"p", "0/2"}, {"t", "PasswordField"}, {"v", true}},
      {{"p", "0/1/1"}, {"t", "TextArea"}, {"v", true}},
  };
  const gate_flow::Visibility visible = gate_flow::visibility(records);
  const auto by_text = [&](const NodeRecord& r) { return gate_flow::match_node(r, visible, "Save", false); };
  // Records 1, 3 and 5 all read Save. The overlay's 5 comes before the page's 1, and 3 drops out
  // because its parent is hidden, although its own v is true.
  EXPECT_EQ(gate_flow::candidates(records, by_text), (std::vector<std::size_t>{5, 1}));
  const auto by_class = [&](const NodeRecord& r) { return gate_flow::match_node(r, visible, "primary-button", true); };
  EXPECT_EQ(gate_flow::candidates(records, by_class), (std::vector<std::size_t>{5}));
  const auto fields = [&](const NodeRecord& r) { return gate_flow::match_text_field(r, visible); };
  // A password field counts as a text field too. Record 8 lies under the hidden 0/1 and is left
  // out.
  EXPECT_EQ(gate_flow::candidates(records, fields), (std::vector<std::size_t>{6, 7}));
  // The centre is the corner plus half the size: 10 + 20 / 2 = 20. A bound that is absent or no
  // number counts as 0, which gives 0 for y.
  EXPECT_EQ(gate_flow::record_center({{"x", 10}, {"w", 20}, {"h", "tall"}}), (std::pair<double, double>{20, 0}));
}

TEST(GateCommands, NumbersIndicesAndSamplesReadAsTheScriptsWriteThem) {
  // An entry that is no number is skipped and the rest move up, so a caller that needs four
  // numbers can end up with fewer.
  EXPECT_EQ(gate_flow::numbers("1, x, 2.5,+3 ,-4"), (std::vector<double>{1, 2.5, 3, -4}));
  EXPECT_EQ(gate_flow::numbers(""), std::vector<double>{});
  // The whole text has to be digits, with one plus allowed in front. Anything else gives 0, and so
  // does a number too large to hold, so a bad index means the first match.
  for (const auto& [text, n] : std::vector<std::pair<const char*, std::size_t>>{
           {"3", 3}, {"+2", 2}, {"", 0}, {"+", 0}, {"-1", 0}, {"1a", 0}, {"99999999999999999999999", 0}}) {
    EXPECT_EQ(gate_flow::index_of(text), n) << text;
  }
  std::vector<std::pair<double, double>> samples;
  // Ten samples go in and eight come out, the first ones. Times and values are rounded to whole
  // numbers with halves going up: 2.5 becomes 3.0 and 12.5 becomes 13.0.
  for (int i = 0; i < 10; ++i) samples.emplace_back(16.6 * (i + 1), i * 2.5);
  EXPECT_EQ(gate_flow::round_samples(samples),
            "[(17.0, 0.0), (33.0, 3.0), (50.0, 5.0), (66.0, 8.0), (83.0, 10.0), (100.0, 13.0), (116.0, 15.0), "
            "(133.0, 18.0)]");
}

TEST(GateCommands, WindowSizeDialogsAndMeasurementLines) {
  CommandPage p;
  EXPECT_EQ(p.run("chromemax:"), "");
  EXPECT_TRUE(p.ui().windows()[p.window()].maximized);
  EXPECT_EQ(p.ui().windows()[p.window()].width, 1920);
  EXPECT_EQ(p.ui().windows()[p.window()].height, 1080);
  // Restoring clears the maximized flag and goes to 1240 by 790. The text after the colon makes no
  // difference here.
  EXPECT_EQ(p.run("chromerestore:x"), "");
  EXPECT_FALSE(p.ui().windows()[p.window()].maximized);
  EXPECT_EQ(p.ui().windows()[p.window()].width, 1240);
  EXPECT_EQ(p.ui().windows()[p.window()].height, 790);

  EXPECT_EQ(p.run("dlg:nope"), "gate script: no dialog nope\n");
  // Three numbers are not four: nothing happens, nothing is said.
  EXPECT_EQ(p.run("wheel:10,20,30"), "");
  EXPECT_EQ(p.run("wheelmeasure:10,20,30"), "");

  const std::string scrolls = p.run("scrolls:after");
  // Finding the prefix at position 0 means the line starts with it. The middle holds measured
  // values and is left unchecked; the end is checked below.
  EXPECT_EQ(scrolls.rfind("gate scrolls after:", 0), 0u) << scrolls;
  EXPECT_NE(scrolls.find(" first cell y=-\n"), std::string::npos) << scrolls;

  EXPECT_EQ(p.run("webcode:ABC123"), "");
  // The state of the dialog and the text on the window are both checked, so a dialog that is
  // marked open but not shown fails too.
  EXPECT_TRUE(screens::store::web_code::open());
  const std::vector<std::string> texts = p.shell.texts();
  EXPECT_NE(std::find(texts.begin(), texts.end(), "Your website sign-in code"), texts.end());
}

}  // namespace
}  // namespace dori_launcher::testing
