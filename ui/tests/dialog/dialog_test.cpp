#include "dori/ui/dialog/dialog.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "dori/testsupport/fake_clock.hpp"
#include "dori/ui/anim/step.hpp"
#include "dori/ui/event/key.hpp"
#include "dori/ui/event/keyboard.hpp"
#include "dori/ui/event/routing.hpp"
#include "dori/ui/node/kind.hpp"
#include "dori/ui/ui/ui.hpp"
#include "ui_fixture.hpp"

namespace dori_ui::dialog {
namespace {

using namespace std::chrono_literals;
using event::MouseButton;

DialogSpec confirm_spec() {
  DialogSpec spec;
  spec.title = "Delete";
  spec.buttons = {{"OK", 'O'}, {"Cancel", 'C'}};
  spec.classes = {"extra"};
  spec.header = "Delete the profile?";
  spec.content = "It cannot be undone.";
  spec.kind = 3;
  return spec;
}

// A dialog shown over an 800 x 600 window, its results recorded; input
// goes through the window's pointer and key routing.
struct Shown {
  dori::testsupport::FakeClock clock;
  ui::Ui ui;
  NodeId root = ui.create(node::Kind::plain(node::KindTag::Pane), "Pane");
  std::size_t window = ui.open_window({}, root);
  DialogHandle handle;
  std::vector<DialogResult> results;

  explicit Shown(const DialogSpec& spec, std::string_view sheet = "") {
    ui.add_stylesheet("test.css", sheet);
    handle = build(ui, spec);
    *handle.on_result = [this](ui::Ui&, DialogResult r) { results.push_back(std::move(r)); };
    show(ui, window, handle);
    ui.layout();
  }
  bool open() const { return handle.popup->has_value(); }
  // Runs the frames of the entrance until it has ended.
  void frame(std::chrono::milliseconds ms) {
    clock.advance(ms);
    anim::run_actions(ui, anim::step_animations(ui, false));
  }
  void finish_entrance() {
    frame(0ms);
    frame(300ms);
    ui.layout();
  }
  void key(event::Key k) {
    event::handle_key_event(ui, window, k, true, {});
    event::handle_key_event(ui, window, k, false, {});
  }
  void move(double x, double y) { testing::Pointer{ui, window}.move(x, y); }
  void button(bool down, MouseButton b = MouseButton::Primary) { testing::Pointer{ui, window}.button(down, b); }
  void click(NodeId node) { testing::Pointer{ui, window}.click(node); }
  std::pair<double, double> popup_position() {
    const popup::Popup* p = ui.find_popup(**handle.popup);
    return {p->x, p->y};
  }
  std::string bar_labels() const {
    std::string out;
    for (const BarButton& b : *handle.buttons) out += (out.empty() ? "" : " ") + b.label;
    return out;
  }
};

TEST(Dialog, TreeClassesAndPlacementThroughTheWindowDescription) {
  Shown d(confirm_spec(), ".dialog-pane { -fx-padding: 16; }");
  d.finish_entrance();
  std::vector<std::string> lines;
  for (const nlohmann::ordered_json& r : d.ui.window_info(d.window)) {
    std::string line = r["p"].get<std::string>() + " " + r["t"].get<std::string>();
    for (const auto& c : r["c"]) line += "." + c.get<std::string>();
    if (r.contains("text")) line += " '" + r["text"].get<std::string>() + "'";
    if (!r["v"].get<bool>()) line += " hidden";
    lines.push_back(line);
  }
  EXPECT_EQ(lines, (std::vector<std::string>{
                       "0 Pane.root",
                       "o0 Region.modal-scrim",
                       "o1 DialogPane.dialog-pane.alert.confirmation.extra.dori-dialog.root",
                       "o1/0 GridPane.header-panel",
                       "o1/0/0 Label.label 'Delete the profile?'",
                       "o1/0/1 StackPane",
                       "o1/1 Label.label.content 'It cannot be undone.'",
                       "o1/2 ButtonBar.button-bar",
                       "o1/2/0 Button.button 'Cancel'",
                       "o1/2/1 Button.button 'OK'",
                   }));
  EXPECT_EQ(d.bar_labels(), "Cancel OK");
  const NodeId ok = *d.handle.button("OK", 'O');
  const NodeId cancel = *d.handle.button("Cancel", 'C');
  EXPECT_FALSE(d.handle.button("OK", 'C'));
  EXPECT_TRUE(d.ui.node(ok)->state & node::kDefault);
  EXPECT_FALSE(d.ui.node(ok)->state & node::kCancel);
  EXPECT_TRUE(d.ui.node(cancel)->state & node::kCancel);
  EXPECT_EQ(d.ui.node(d.handle.pane)->pseudo_names, std::vector<std::string>{"header"});

  // Centred; the header on top, the content below it, the bar at the
  // bottom with the buttons at its right end, equally wide.
  const ui::Bounds pane = d.ui.bounds_in_window(d.handle.pane);
  EXPECT_EQ(pane.x, std::round((800 - pane.width) / 2));
  EXPECT_EQ(pane.y, std::round((600 - pane.height) / 2));
  const ui::Bounds header = d.ui.bounds_in_window(d.ui.node(*d.handle.header_label)->parent.value());
  const ui::Bounds content = d.ui.bounds_in_window(d.handle.content);
  const ui::Bounds ok_box = d.ui.bounds_in_window(ok);
  const ui::Bounds cancel_box = d.ui.bounds_in_window(cancel);
  EXPECT_EQ(header.x, pane.x + 16);
  EXPECT_EQ(header.y, pane.y + 16);
  EXPECT_EQ(content.y, header.y + header.height);
  EXPECT_EQ(content.width, pane.width - 32);
  EXPECT_DOUBLE_EQ(ok_box.x + ok_box.width, pane.x + pane.width - 16);
  EXPECT_DOUBLE_EQ(ok_box.y + ok_box.height, pane.y + pane.height - 16);
  EXPECT_EQ(ok_box.width, cancel_box.width);
  EXPECT_GE(ok_box.width, 70);
  EXPECT_DOUBLE_EQ(ok_box.x - (cancel_box.x + cancel_box.width), 10);
  // Without a text field the keyboard starts on the default button, never
  // on Cancel.
  EXPECT_EQ(d.ui.focused_node(d.window), ok);
}

// What a player types goes into the dialog's first text field, even
// behind a check box; Enter then confirms and Escape cancels.
TEST(Dialog, TheFirstTextFieldTakesTheFocus) {
  dori::testsupport::FakeClock clock;
  ui::Ui ui;
  const NodeId root = ui.create(node::Kind::plain(node::KindTag::Pane), "Pane");
  const std::size_t window = ui.open_window({}, root);
  const NodeId check = ui.check_box("Include my settings");
  const NodeId name = ui.text_field("", false, "text-field", "TextField");
  const NodeId second = ui.text_field("", false, "text-field", "TextField");
  DialogSpec spec = confirm_spec();
  spec.custom_content = ui.vbox({check, name, second}, 8);
  DialogHandle handle = build(ui, spec);
  std::vector<DialogResult> results;
  *handle.on_result = [&](ui::Ui&, DialogResult r) { results.push_back(std::move(r)); };
  show(ui, window, handle);
  ui.layout();
  EXPECT_EQ(ui.focused_node(window), name);
  event::handle_key_event(ui, window, event::key::kEnter, true, {});
  EXPECT_EQ(results, (std::vector<DialogResult>{DialogButton{"OK", 'O'}}));
}

// Enter in an editable text area is a line feed: neither the dialog's
// default button nor a form's is pressed with half a text typed. A field of
// one line, or an area that cannot be edited, still confirms.
// A confirm dialog holding the control `make` builds: whether it had the
// focus when the dialog opened, and what Enter on it gave.
struct EnterInDialog {
  bool focused_at_open = false;
  std::size_t results = 0;  // the dialog's
  int pressed = 0;          // the control's own actions
};
EnterInDialog enter_in_dialog(const std::function<NodeId(ui::Ui&)>& make) {
  dori::testsupport::FakeClock clock;
  ui::Ui ui;
  const NodeId root = ui.create(node::Kind::plain(node::KindTag::Pane), "Pane");
  const std::size_t window = ui.open_window({}, root);
  const NodeId control = make(ui);
  EnterInDialog out;
  ui.add_event_handler(control, event::EventType::Action, [&](ui::Ui&, event::InputEvent&) { ++out.pressed; });
  DialogSpec spec = confirm_spec();
  spec.custom_content = ui.vbox({control}, 8);
  DialogHandle handle = build(ui, spec);
  *handle.on_result = [&](ui::Ui&, DialogResult) { ++out.results; };
  show(ui, window, handle);
  ui.layout();
  out.focused_at_open = ui.focused_node(window) == control;
  ui.focus(control);
  event::handle_key_event(ui, window, event::key::kEnter, true, {});
  return out;
}

// A form of the control `make` builds and a default "Send" below it: how
// often Enter on the focused control presses Send.
int form_sends_on_enter(const std::function<NodeId(ui::Ui&)>& make) {
  ui::Ui ui;
  const NodeId control = make(ui);
  const NodeId send = ui.button("Send");
  mark_default(ui, send);
  int sent = 0;
  ui.add_event_handler(send, event::EventType::Action, [&](ui::Ui&, event::InputEvent&) { ++sent; });
  const NodeId root = ui.vbox({control, send}, 8);
  install_form_keys(ui, root);
  const std::size_t window = ui.open_window({}, root);
  ui.layout();
  ui.focus(control);
  event::handle_key_event(ui, window, event::key::kEnter, true, {});
  return sent;
}

// Enter on a focused button, check box or choice list inside a dialog
// presses (or opens) that control alone, never the dialog's default button
// behind it; in a form as well.
TEST(Dialog, EnterOnAFocusedControlPressesItAndNotTheDefaultBehindIt) {
  struct Case {
    const char* name;
    std::function<NodeId(ui::Ui&)> make;
    int pressed;  // the control's own actions
  };
  const Case cases[] = {
      {"a button", [](ui::Ui& ui) { return ui.button("Open the log"); }, 1},
      {"a check box", [](ui::Ui& ui) { return ui.check_box("Attach the log"); }, 1},
      {"a choice list", [](ui::Ui& ui) { return ui.combo_box({"One", "Two"}); }, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const EnterInDialog entered = enter_in_dialog(c.make);
    EXPECT_EQ(entered.pressed, c.pressed) << "the dialog's control";
    EXPECT_EQ(entered.results, 0u) << "the dialog confirmed too";
    EXPECT_EQ(form_sends_on_enter(c.make), 0) << "the form";
  }
}

// Enter in a field presses the bar's default button, else a default the
// content marked (a "Done" beside the chooser of a dialog whose bar only
// closes), once; a focused default is pressed by itself alone.
TEST(Dialog, EnterPressesTheBarsDefaultElseTheContentsOnce) {
  const std::vector<DialogButton> confirm = {{"OK", 'O'}, {"Cancel", 'C'}};
  const std::vector<DialogButton> close = {{"Close", 'C'}};
  struct Case {
    const char* name;
    std::vector<DialogButton> bar;
    bool done_default;  // the content's "Done" marked default
    bool on_done;       // Enter on "Done" rather than on the field
    std::vector<DialogResult> results;
    int done;  // presses of "Done"
  };
  const Case cases[] = {
      {"the bar's default", confirm, false, false, {DialogButton{"OK", 'O'}}, 0},
      {"the bar's before the content's", confirm, true, false, {DialogButton{"OK", 'O'}}, 0},
      {"the content's", close, true, false, {}, 1},
      {"the content's, focused", close, true, true, {}, 1},
      {"none", close, false, false, {}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ui::Ui ui;
    const NodeId root = ui.create(node::Kind::plain(node::KindTag::Pane), "Pane");
    const std::size_t window = ui.open_window({}, root);
    const NodeId field = ui.text_field("", false, "text-field", "TextField");
    const NodeId done = ui.button("Done");
    if (c.done_default) mark_default(ui, done);
    int pressed = 0;
    ui.add_event_handler(done, event::EventType::Action, [&](ui::Ui&, event::InputEvent&) { ++pressed; });
    DialogSpec spec;
    spec.buttons = c.bar;
    spec.custom_content = ui.vbox({field, done}, 8);
    DialogHandle handle = build(ui, spec);
    std::vector<DialogResult> results;
    *handle.on_result = [&](ui::Ui&, DialogResult r) { results.push_back(std::move(r)); };
    show(ui, window, handle);
    ui.layout();
    ui.focus(c.on_done ? done : field);
    event::handle_key_event(ui, window, event::key::kEnter, true, {});
    event::handle_key_event(ui, window, event::key::kEnter, false, {});
    EXPECT_EQ(results, c.results);
    EXPECT_EQ(pressed, c.done);
  }
}

TEST(Dialog, EnterInATextAreaIsALineFeedAndConfirmsNothing) {
  struct Case {
    const char* name;
    bool multiline;
    bool editable;
    bool confirms;
  };
  const Case cases[] = {{"an area", true, true, false},
                        {"a read-only area", true, false, true},
                        {"a field", false, true, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto area = [&c](ui::Ui& ui) {
      const NodeId input = ui.text_field("", c.multiline, "text-area", "TextArea");
      ui.node(input)->kind.get<node::TextInputData>()->editable = c.editable;
      return input;
    };
    const EnterInDialog entered = enter_in_dialog(area);
    ASSERT_TRUE(entered.focused_at_open);
    EXPECT_EQ(entered.results, c.confirms ? 1u : 0u) << "the dialog";
    EXPECT_EQ(form_sends_on_enter(area), c.confirms ? 1 : 0) << "the form";
  }
}

TEST(Dialog, ButtonOrderWithOneDefaultAndEveryCancel) {
  const struct {
    std::vector<DialogButton> buttons;
    std::string bar;
    std::string defaults;
    std::string cancels;
  } cases[] = {
      {{{"OK", 'O'}, {"Cancel", 'C'}}, "Cancel OK", "OK", "Cancel"},
      {{{"O", 'O'}, {"Y", 'Y'}}, "Y O", "Y", ""},
      {{{"z", 'Z'}, {"N", 'N'}, {"u", 'U'}, {"+", '+'}, {"C", 'C'}}, "+ z u N C", "", "N C"},
      {{}, "", "", ""},
  };
  for (const auto& c : cases) {
    ui::Ui ui;
    DialogSpec spec;
    spec.buttons = c.buttons;
    const DialogHandle h = build(ui, spec);
    std::string bar, defaults, cancels;
    for (const BarButton& b : *h.buttons) {
      bar += (bar.empty() ? "" : " ") + b.label;
      const auto* label = ui.node(b.node)->kind.get<node::LabelData>();
      if (label->is_default) defaults += (defaults.empty() ? "" : " ") + b.label;
      if (label->cancel) cancels += (cancels.empty() ? "" : " ") + b.label;
    }
    EXPECT_EQ(bar, c.bar);
    EXPECT_EQ(defaults, c.defaults) << c.bar;
    EXPECT_EQ(cancels, c.cancels) << c.bar;
    // The row holds the spacer first, then the buttons in bar order.
    const NodeId row = ui.children(ui.children(h.pane).back()).front();
    EXPECT_EQ(ui.children(row).size(), h.buttons->size() + 1);
  }
}

TEST(Dialog, EnterFiresTheDefaultAndEscapeTheCancelButton) {
  {
    DialogSpec spec;
    spec.buttons = {{"O", 'O'}, {"Y", 'Y'}, {"Cancel", 'C'}};
    Shown d(spec);
    d.key(event::key::kEnter);
    ASSERT_EQ(d.results.size(), 1u);
    EXPECT_EQ(d.results[0], (DialogButton{"Y", 'Y'}));
    EXPECT_FALSE(d.open());
    EXPECT_TRUE(d.ui.popups().empty());
    EXPECT_TRUE(d.ui.live(d.handle.pane));  // detached, not destroyed
  }
  {
    Shown d(confirm_spec());
    d.key(event::key::kEscape);
    EXPECT_EQ(d.results, (std::vector<DialogResult>{DialogButton{"Cancel", 'C'}}));
  }
  {
    // No buttons: Enter does nothing, Escape closes without a result.
    Shown d(DialogSpec{});
    d.key(event::key::kEnter);
    EXPECT_TRUE(d.open());
    d.key(event::key::kEscape);
    EXPECT_EQ(d.results, (std::vector<DialogResult>{std::nullopt}));
    EXPECT_FALSE(d.open());
  }
  {
    // A disabled cancel button: Escape does nothing at all.
    Shown d(confirm_spec());
    d.ui.set_disable(*d.handle.button("Cancel", 'C'), true);
    d.ui.focus(d.handle.pane);
    d.key(event::key::kEscape);
    EXPECT_TRUE(d.open());
    EXPECT_TRUE(d.results.empty());
  }
  {
    // Enter on the focused Cancel button answers Cancel once, and the
    // default button is not pressed behind it.
    Shown d(confirm_spec());
    std::vector<std::string> asked;
    *d.handle.on_button = std::make_shared<const ButtonCallback>([&](ui::Ui&, const DialogButton& b) {
      asked.push_back(b.label);
      return true;
    });
    d.ui.focus(*d.handle.button("Cancel", 'C'));
    d.key(event::key::kEnter);
    EXPECT_EQ(asked, std::vector<std::string>{"Cancel"});
    EXPECT_EQ(d.results, (std::vector<DialogResult>{DialogButton{"Cancel", 'C'}}));
  }
}

// Closed, a dialog gives the focus back to the node that had it before: a
// field in the window's root, by any of its buttons or keys; a focus moved
// elsewhere meanwhile, or a node gone, stays as it is.
TEST(Dialog, ClosingGivesTheFocusBackToWhereItWas) {
  dori::testsupport::FakeClock clock;
  ui::Ui ui;
  const NodeId field = ui.text_field("", false, "text-field", "TextField");
  const NodeId other = ui.text_field("", false, "text-field", "TextField");
  const NodeId root = ui.vbox({field, other}, 0);
  const std::size_t window = ui.open_window({}, root);
  const struct {
    const char* name;
    std::function<void(DialogHandle&)> close;
    std::optional<NodeId> focused;
  } cases[] = {
      {"Enter", [&](DialogHandle&) { event::handle_key_event(ui, window, event::key::kEnter, true, {}); }, field},
      {"Escape", [&](DialogHandle&) { event::handle_key_event(ui, window, event::key::kEscape, true, {}); }, field},
      {"a click", [&](DialogHandle& h) { testing::Pointer{ui, window}.click(*h.button("Cancel", 'C')); }, field},
      {"the focus moved on first",
       [&](DialogHandle& h) {
         ui.focus(other);
         ui.fire_action(*h.button("Cancel", 'C'));
       },
       other},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ui.focus(field);
    DialogHandle handle = build(ui, confirm_spec());
    show(ui, window, handle);
    ui.layout();
    ASSERT_NE(ui.focused_node(window), field) << "the dialog took the focus";
    c.close(handle);
    EXPECT_FALSE(handle.popup->has_value());
    EXPECT_EQ(ui.focused_node(window), c.focused);
  }
}

TEST(Dialog, TheButtonCallbackVetoesClosingAndTheResultIsReportedOnce) {
  Shown d(confirm_spec());
  const NodeId ok = *d.handle.button("OK", 'O');
  bool allow = false;
  *d.handle.on_button = std::make_shared<const ButtonCallback>([&](ui::Ui&, const DialogButton&) { return allow; });
  d.click(ok);
  EXPECT_TRUE(d.open());
  EXPECT_TRUE(d.results.empty());
  allow = true;
  d.click(ok);
  EXPECT_FALSE(d.open());
  EXPECT_EQ(d.results, (std::vector<DialogResult>{DialogButton{"OK", 'O'}}));
  EXPECT_EQ(d.ui.windows()[d.window].layers.size(), 0u);
  // Closing again from code closes and reports nothing.
  Dialog::close(d.handle.popup, d.handle.on_result, d.ui, std::nullopt);
  EXPECT_EQ(d.results.size(), 1u);
}

TEST(Dialog, DraggingMovesThePopupAndTheOffsetEndsWithTheRelease) {
  Shown d(confirm_spec());
  const NodeId header = d.ui.node(*d.handle.header_label)->parent.value();
  const ui::Bounds b = d.ui.bounds_in_window(header);
  const auto [x0, y0] = d.popup_position();
  const double px = b.x + 5, py = b.y + 3;

  // A click without movement leaves it where it is.
  d.move(px, py);
  d.button(true);
  d.move(px, py);
  d.button(false);
  EXPECT_EQ(d.popup_position(), std::make_pair(x0, y0));

  d.button(true);
  d.move(px + 30, py + 20);
  d.move(px + 40, py - 10);
  d.button(false);
  EXPECT_EQ(d.popup_position(), std::make_pair(x0 + 40, y0 - 10));

  // A later drag that did not start with a primary press on the pane does
  // not jump by the old offset.
  d.ui.layout();
  const ui::Bounds pane = d.ui.bounds_in_window(d.handle.pane);
  d.move(pane.x + 2, pane.y + 2);
  d.button(true, MouseButton::Secondary);
  d.move(pane.x + 200, pane.y + 100);
  d.button(false, MouseButton::Secondary);
  EXPECT_EQ(d.popup_position(), std::make_pair(x0 + 40, y0 - 10));
}

TEST(Dialog, ButtonsGrowToTheWidestAndNeverShrink) {
  DialogSpec spec;
  spec.buttons = {{"OK", 'O'}, {"Keep both copies of the file", 'U'}};
  Shown d(spec);
  d.finish_entrance();
  const NodeId ok = *d.handle.button("OK", 'O');
  const NodeId other = *d.handle.button("Keep both copies of the file", 'U');
  const double wide = d.ui.bounds_in_window(other).width;
  EXPECT_GT(wide, 70);
  EXPECT_EQ(d.ui.bounds_in_window(ok).width, wide);

  d.ui.set_text(other, "Keep both copies of the file as they are now");
  d.ui.layout();
  const double wider = d.ui.bounds_in_window(other).width;
  EXPECT_GT(wider, wide);
  EXPECT_EQ(d.ui.bounds_in_window(ok).width, wider);

  d.ui.set_text(other, "K");
  d.ui.layout();
  EXPECT_EQ(d.ui.bounds_in_window(ok).width, wider);
  EXPECT_EQ(d.ui.bounds_in_window(other).width, wider);
}

TEST(Dialog, WithoutHeaderTheGraphicStandsLeftOfTheContent) {
  ui::Ui ui;
  const NodeId root = ui.create(node::Kind::plain(node::KindTag::Pane), "Pane");
  const std::size_t window = ui.open_window({}, root);
  ui.set_style(root, "-fx-background-color: -dori-background;-ui-accent: red;");
  const NodeId graphic = ui.region();
  ui.set_pref_size(graphic, 40, 40);
  const NodeId custom = ui.region();
  ui.add_class(custom, "content");
  ui.set_pref_size(custom, 200, 80);
  DialogSpec spec;
  spec.header = "";
  spec.graphic = graphic;
  spec.custom_content = custom;
  spec.content = "not shown";
  spec.buttons = {{"OK", 'O'}};
  DialogHandle h = build(ui, spec);
  ui.set_style(h.pane, "-x: 1;");
  show(ui, window, h);
  ui.layout();

  EXPECT_FALSE(h.header_label);
  EXPECT_EQ(h.content, custom);
  EXPECT_EQ(ui.classes(custom), std::vector<std::string>{"content"});
  EXPECT_EQ(ui.node(h.pane)->pseudo_names, std::vector<std::string>{"no-header"});
  const std::vector<NodeId> children = ui.children(h.pane);
  ASSERT_EQ(children.size(), 5u);
  EXPECT_TRUE(ui.classes(children[0]).empty());
  EXPECT_EQ(ui.classes(children[1]), std::vector<std::string>{"graphic-container"});
  EXPECT_FALSE(ui.node(children[2])->visible);  // the content label
  const ui::Bounds g = ui.bounds_in_window(children[1]);
  const ui::Bounds c = ui.bounds_in_window(custom);
  EXPECT_EQ(c.x, g.x + g.width);
  EXPECT_EQ(c.y, g.y);
  EXPECT_EQ(ui.bounds_in_window(children[3]).y, c.y + std::max(c.height, 40.0));
  EXPECT_EQ(*ui.node(h.pane)->inline_style, "-ui-accent: red;-x: 1;");
}

TEST(Dialog, TheEntranceFadesAndScalesInAndTheScrimFades) {
  Shown d(confirm_spec());
  const NodeId scrim = d.ui.windows()[d.window].layers.front();
  const node::Node* pane = d.ui.node(d.handle.pane);
  EXPECT_EQ(pane->opacity, 0);
  EXPECT_EQ(pane->scale_x, 0.96);
  EXPECT_EQ(d.ui.node(scrim)->opacity, 0);
  d.frame(0ms);
  d.frame(100ms);
  EXPECT_GT(d.ui.node(scrim)->opacity, 0);
  EXPECT_LT(d.ui.node(d.handle.pane)->opacity, 1);
  d.frame(130ms);
  EXPECT_EQ(d.ui.node(d.handle.pane)->opacity, 1);
  EXPECT_EQ(d.ui.node(d.handle.pane)->scale_x, 1);
  EXPECT_EQ(d.ui.node(d.handle.pane)->scale_y, 1);
  EXPECT_EQ(d.ui.node(scrim)->opacity, 1);
}

}  // namespace
}  // namespace dori_ui::dialog
