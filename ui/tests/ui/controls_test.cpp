/*
 * Checks the built-in controls: the node subtree each builder makes, the record behind it, and how
 * setters change state, mark layout and fire events. Structures are compared as one line of text
 * that includes the inner parts, which the public child list leaves out. Tests that look for a
 * dirty flag settle the tree first, and those that count events clear or start their counters
 * after the setup. The combo box and list choice tests use small fixtures that own the Ui and its
 * nodes.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "dori/ui/event/event_kind.hpp"
#include "dori/ui/event/keyboard.hpp"
#include "dori/ui/ui/ui.hpp"
#include "ui_fixture.hpp"

namespace dori_ui::ui {
namespace {

using node::NodeId;

// The subtree as text: type, ".class" for each class, "*" for an inner part,
// "~" for a hidden node, then the children in brackets.
std::string tree(const Ui& ui, NodeId id) {
  const node::Node* n = ui.node(id);
  // An id with no node gives "?" instead of a crash, so a broken subtree shows up in the failed
  // comparison.
  if (!n) return "?";
  std::string out(n->type_name);
  for (const std::string& c : n->classes) out += "." + c;
  if (n->internal) out += "*";
  if (!n->visible) out += "~";
  if (!n->children.empty()) {
    out += "[";
    // Children are joined by single spaces in their stored order, so a changed order fails the
    // comparison as much as a missing part does.
    for (std::size_t i = 0; i < n->children.size(); ++i) out += (i ? " " : "") + tree(ui, n->children[i]);
    out += "]";
  }
  return out;
}

// The node must exist, since the lookup is dereferenced without a check.
bool has_pseudo(const Ui& ui, NodeId id, std::string_view name) {
  const auto& names = ui.node(id)->pseudo_names;
  return std::find(names.begin(), names.end(), name) != names.end();
}

// Counts the change events of one kind on a node.
int count_events(Ui& ui, NodeId id, std::uint8_t kind, int& counter) {
  // The listener holds a reference to the counter, so the counter must outlive every event the
  // node can still fire. The returned number is the count at registration; callers read their own
  // variable later.
  ui.on(id, kind, [&counter](Ui&, NodeId) { ++counter; });
  return counter;
}

TEST(LabelledControls, StructureOfTheBuilders) {
  Ui ui;
  const struct {
    NodeId node;
    std::string tree;
  } cases[] = {
      {ui.button("_Save"), "Button.button"},
      {ui.check_box("Sync"), "CheckBox.check-box[StackPane.box*[StackPane.mark*]]"},
      {ui.radio_button("One"), "RadioButton.radio-button[StackPane.radio*[StackPane.dot*]]"},
      {ui.menu_button("Sort", {}), "MenuButton.menu-button[Label.label* StackPane.arrow-button*[Region.arrow*]]"},
      {ui.titled_pane("Advanced", std::nullopt),
       "TitledPane.titled-pane[StackPane.content* HBox.title*[StackPane.arrow-button*[Region.arrow*] Label.text.label*]]"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(tree(ui, c.node), c.tree);
    EXPECT_TRUE(ui.node(c.node)->focus_traversable) << c.tree;
    // Even the builders with inner parts report no children here, as internal nodes are left out
    // of the public list.
    EXPECT_TRUE(ui.children(c.node).empty()) << c.tree;
  }
}

TEST(LabelledControls, ButtonsParseMnemonicsAndPlainLabelsDoNot) {
  Ui ui;
  EXPECT_EQ(ui.label_display_text(ui.button("_Save")), "Save");
  // A doubled underscore stands for one literal underscore, and a single one is dropped from the
  // shown text. The plain label below keeps its text unchanged.
  EXPECT_EQ(ui.label_display_text(ui.check_box("Keep __both")), "Keep _both");
  EXPECT_EQ(ui.label_display_text(ui.label(node::kLabel, "Label", {"label"}, "_Save")), "_Save");
}

TEST(LabelledControls, CheckPartsTakePressesAndTheRadioBoxDoesNotSnap) {
  Ui ui;
  const NodeId check = ui.check_box("a");
  const NodeId box = ui.node(check)->children.front();
  EXPECT_FALSE(ui.node(box)->mouse_transparent);
  // The mark inside the box is checked too, since a press may land on either of them.
  EXPECT_FALSE(ui.node(ui.node(box)->children.front())->mouse_transparent);
  EXPECT_TRUE(ui.node(box)->snap_to_pixel);
  const NodeId radio = ui.radio_button("b");
  EXPECT_FALSE(ui.node(ui.node(radio)->children.front())->snap_to_pixel);
}

TEST(LabelledControls, MenuButtonTextGoesToItsLabel) {
  Ui ui;
  std::vector<MenuItem> items{MenuItem::make("Name"), MenuItem::make("Date")};
  const NodeId mb = ui.menu_button("Sort", items);
  EXPECT_TRUE(ui.node(mb)->state & node::kOpenVertically);
  const auto* data = ui.node(mb)->kind.get<node::WrapperData>();
  ASSERT_EQ(data->items->size(), 2u);
  EXPECT_FALSE(data->popup);
  // The text is set on the control but read back from the inner label, which is where the menu
  // button keeps it.
  ui.set_text(mb, "Order");
  EXPECT_EQ(ui.text(data->content), "Order");
  // Label and arrow let the pointer through, so a press on them goes to the menu button itself.
  EXPECT_TRUE(ui.node(data->content)->mouse_transparent);
  EXPECT_TRUE(ui.node(data->arrow)->mouse_transparent);
}

TEST(LabelledControls, TitledPaneContentIsDetachedNotDestroyed) {
  Ui ui;
  const NodeId first = ui.region();
  const NodeId pane = ui.titled_pane("Advanced", first);
  // This pointer into the node's record is kept and read again after the content changes, so
  // replacing content must update the record in place.
  const auto* data = ui.node(pane)->kind.get<node::TitledPaneData>();
  EXPECT_TRUE(has_pseudo(ui, pane, "expanded"));
  EXPECT_EQ(ui.node(data->content_pane)->children, std::vector<NodeId>{first});
  EXPECT_EQ(ui.node(data->title_bar)->style.get().alignment, css::Pos::CenterLeft);
  EXPECT_EQ(ui.text(data->title), "Advanced");

  const NodeId second = ui.region();
  // Clears the dirty flags left by building, so the layout flag checked below can come only from
  // the change of content.
  testing::settle(ui, pane);
  ui.set_content(pane, second);
  EXPECT_EQ(ui.node(data->content_pane)->children, std::vector<NodeId>{second});
  EXPECT_EQ(data->content, second);
  // The replaced node is still alive but has no parent; its owner may show it again somewhere
  // else.
  ASSERT_TRUE(ui.live(first));
  EXPECT_FALSE(ui.node(first)->parent);
  EXPECT_TRUE(ui.node(pane)->layout_dirty);
  ui.set_content(pane, std::nullopt);
  EXPECT_TRUE(ui.node(data->content_pane)->children.empty());
}

TEST(ScrollControls, ScrollPaneStructureAndContent) {
  Ui ui;
  const NodeId pane = ui.scroll_pane(std::nullopt);
  // Both bars start hidden and print the same text, so the checks on their state flags below are
  // what tells the vertical from the horizontal one. The corner is hidden too, yet still managed.
  EXPECT_EQ(tree(ui, pane),
            "ScrollPane.scroll-pane[StackPane.viewport*[StackPane*] "
            "ScrollBar.scroll-bar*~[StackPane.track-background* StackPane.decrement-button*[StackPane.decrement-arrow*] "
            "StackPane.increment-button*[StackPane.increment-arrow*] StackPane.track* StackPane.thumb*] "
            "ScrollBar.scroll-bar*~[StackPane.track-background* StackPane.decrement-button*[StackPane.decrement-arrow*] "
            "StackPane.increment-button*[StackPane.increment-arrow*] StackPane.track* StackPane.thumb*] "
            "StackPane.corner*~]");
  // The pane has its viewport, bars and corner, but all are inner parts, so callers see no
  // children.
  EXPECT_TRUE(ui.children(pane).empty());
  const auto* data = ui.node(pane)->kind.get<node::ScrollPaneData>();
  EXPECT_FALSE(data->content);
  EXPECT_TRUE(ui.node(data->content_holder)->children.empty());
  EXPECT_FALSE(ui.node(data->viewport)->managed);
  EXPECT_TRUE(ui.node(data->corner)->managed);
  EXPECT_TRUE(ui.node(data->v_bar)->state & node::kVertical);
  EXPECT_TRUE(ui.node(data->h_bar)->state & node::kHorizontal);
  const auto clip = ui.node(data->viewport)->clip;
  // Asserted first because the next line dereferences the optional.
  ASSERT_TRUE(clip);
  EXPECT_EQ(ui.node(*clip)->type_name, "Rectangle");

  const NodeId old_content = ui.region();
  ui.set_content(pane, old_content);
  const NodeId new_content = ui.region();
  // The second call must both take the old content out of the holder and put the new one in; the
  // holder has one child at most.
  ui.set_content(pane, new_content);
  EXPECT_EQ(ui.node(data->content_holder)->children, std::vector<NodeId>{new_content});
  EXPECT_EQ(data->content, new_content);
  ASSERT_TRUE(ui.live(old_content));
  EXPECT_FALSE(ui.node(old_content)->parent);
  // The old content can go elsewhere.
  const NodeId elsewhere = ui.region();
  // Works only if the old content was really detached: the node takes its new parent from this
  // insertion.
  ui.insert_child(elsewhere, Ui::kEnd, old_content);
  EXPECT_EQ(ui.node(old_content)->parent, elsewhere);
}

TEST(ScrollControls, BarRecordPoliciesAndFitFlags) {
  Ui ui;
  const NodeId bar = ui.scroll_bar(false);
  const auto* b = ui.node(bar)->kind.get<node::ScrollBarData>();
  EXPECT_EQ(b->value, 0);
  EXPECT_EQ(b->min, 0);
  EXPECT_EQ(b->max, 100);
  EXPECT_EQ(b->visible_amount, 15);
  EXPECT_FALSE(ui.node(bar)->focus_traversable);

  const NodeId pane = ui.scroll_pane(ui.region());
  // Without this the dirty flags would still be set from building, and the checks below would pass
  // whatever the setters did.
  testing::settle(ui, pane);
  ui.set_hbar_policy(pane);
  ui.set_fit_to_width(pane);
  ui.set_fit_to_height(pane);
  const auto* p = ui.node(pane)->kind.get<node::ScrollPaneData>();
  EXPECT_EQ(p->h_policy, 2);
  EXPECT_TRUE(p->fit_to_width);
  EXPECT_TRUE(p->fit_to_height);
  EXPECT_TRUE(ui.node(pane)->layout_dirty);
  EXPECT_TRUE(ui.node(pane)->css_dirty);
  // No layout has run, so the pane has no viewport area yet. A node that is not a scroll pane
  // gives the same empty bounds.
  EXPECT_EQ(ui.viewport_bounds(pane), Bounds{});
  EXPECT_EQ(ui.viewport_bounds(bar), Bounds{});
}

TEST(RangeControls, ProgressStates) {
  Ui ui;
  // A negative progress means indeterminate, which is kept as a state bit on the node.
  const NodeId bar = ui.progress_bar(-1);
  testing::add_window(ui, bar);
  EXPECT_EQ(tree(ui, bar), "ProgressBar.progress-bar[StackPane.track* StackPane.bar*]");
  EXPECT_TRUE(ui.node(bar)->state & node::kIndeterminate);
  int changed = 0;
  count_events(ui, bar, event::kValueChanged, changed);
  ui.set_progress(bar, 0.5);
  EXPECT_FALSE(ui.node(bar)->state & node::kIndeterminate);
  ui.set_progress(bar, 0.5);
  // Two calls with 0.5 count once, since the second brings no new value.
  EXPECT_EQ(changed, 1);
  ui.set_progress(bar, std::numeric_limits<double>::quiet_NaN());
  // NaN is unequal to itself, so a comparison with the stored value finds a change each time: one
  // event from 0.5 plus two from here makes three.
  ui.set_progress(bar, std::numeric_limits<double>::quiet_NaN());
  EXPECT_EQ(changed, 3) << "a NaN always counts as a change";
  ui.set_progress(bar, -1);
  for (NodeId child : ui.node(bar)->children) EXPECT_TRUE(ui.node(child)->visible) << "a bar hides nothing";

  const NodeId spinner = ui.progress_indicator();
  EXPECT_EQ(tree(ui, spinner), "ProgressIndicator.progress-indicator[StackPane.spinner*]");
  EXPECT_TRUE(ui.node(spinner)->state & node::kIndeterminate);
  ui.set_progress(spinner, 1.0);
  // At full progress the spinner part is hidden; going back to -1 must show it again.
  EXPECT_FALSE(ui.node(ui.node(spinner)->children.front())->visible);
  EXPECT_FALSE(ui.node(spinner)->state & node::kIndeterminate);
  // Reset just before the step under test, so that the flag seen at the end comes from it. The
  // wake callback is likewise set after the earlier changes and counts only the last one.
  ui.windows().front().needs_repaint = false;
  int wakes = 0;
  ui.set_wake_callback([&wakes] { ++wakes; });
  ui.set_progress(spinner, -1);
  EXPECT_EQ(wakes, 1) << "the event loop is woken";
  EXPECT_TRUE(ui.node(ui.node(spinner)->children.front())->visible);
  EXPECT_TRUE(ui.windows().front().needs_repaint) << "indeterminate keeps animating";
}

TEST(RangeControls, SliderValuesAndThumb) {
  Ui ui;
  const NodeId slider = ui.slider(0, 100, 150);
  EXPECT_EQ(tree(ui, slider), "Slider.slider[StackPane.track* StackPane.thumb*]");
  EXPECT_TRUE(ui.node(slider)->state & node::kHorizontal);
  auto* data = ui.node(slider)->kind.get<node::SliderData>();
  // The value 150 lies above the maximum of 100 and is stored as given; limiting happens in the
  // setters.
  EXPECT_EQ(data->value, 150) << "the builder does not limit";

  const NodeId thumb = ui.node(slider)->children[1];
  ui.resize(thumb, 16, 16);
  // The track starts at 8 and is 184 long, and the thumb's offset across it is 2. Half the 16 px
  // thumb is 8, so the minimum puts its near edge at 8 - 8 = 0.
  ui.set_slider_track(slider, {8, 184, 2});
  int changed = 0;
  count_events(ui, slider, event::kValueChanged, changed);
  ui.set_slider_value(slider, 0);
  EXPECT_EQ(ui.node(thumb)->layout_x, 0) << "the minimum centres the thumb on the track start";
  EXPECT_EQ(ui.node(thumb)->layout_y, 2);
  // Limited to 0, which is already the value, so no second event is fired. The one counted came
  // from 150 to 0.
  ui.set_slider_value(slider, -20);
  EXPECT_EQ(changed, 1);
  ui.set_slider_value(slider, 50);
  // The value 50 of 100 is half of 184, so the thumb's edge is at 8 + 92 - 8 = 92.
  EXPECT_EQ(ui.node(thumb)->layout_x, 8 + 92 - 8);
  data->snap_to_ticks = true;
  data->major_tick_unit = 10;
  // One minor tick splits each major unit of 10 in two, so values snap to multiples of 5. 7.4 goes
  // down to 5, and 7.5, halfway between two ticks, goes up to 10.
  data->minor_tick_count = 1;
  ui.set_slider_value_snapped(slider, 7.4);
  EXPECT_EQ(data->value, 5);
  ui.set_slider_value_snapped(slider, 7.5);
  EXPECT_EQ(data->value, 10);
  data->vertical = true;
  ui.set_slider_value(slider, 0);
  // The vertical axis runs upwards: the minimum has the largest y, 184, and the cross offset of 2
  // now applies to x.
  EXPECT_EQ(ui.node(thumb)->layout_y, 8 + 184 - 8) << "a vertical minimum sits at the track end";
  EXPECT_EQ(ui.node(thumb)->layout_x, 2);
}

TEST(TextInputs, FieldAndAreaStructure) {
  Ui ui;
  const NodeId field = ui.text_field("abc", false, "text-field", "TextField");
  const auto* f = ui.node(field)->kind.get<node::TextInputData>();
  // Caret and anchor both start behind the last character, so nothing is selected in the
  // three-letter text.
  EXPECT_EQ(f->caret, 3u);
  EXPECT_EQ(f->anchor, 3u);
  EXPECT_EQ(f->columns, 12u);
  EXPECT_EQ(ui.classes(field), (std::vector<std::string>{"text-input", "text-field"}));
  EXPECT_TRUE(ui.node(field)->state & node::kEditable);
  EXPECT_TRUE(ui.node(field)->focus_traversable);
  EXPECT_EQ(tree(ui, field), "TextField.text-input.text-field");

  const NodeId area = ui.text_field("", true, "text-area", "TextArea");
  // Compares just the first 56 characters, which end after "ScrollBar."; the rest of the subtree
  // is not checked here.
  EXPECT_EQ(tree(ui, area).substr(0, 56), "TextArea.text-input.text-area[Region.content* ScrollBar.");
  EXPECT_TRUE(ui.children(area).empty());
  const auto* a = ui.node(area)->kind.get<node::TextInputData>();
  EXPECT_EQ(a->columns, 40u);
  EXPECT_EQ(a->content, ui.node(area)->children.front());
  EXPECT_FALSE(ui.node(ui.node(area)->children[1])->visible);
}

TEST(ImageViews, SmoothSetterRequestsLayoutOnlyOnAChange) {
  Ui ui;
  const NodeId view = ui.image_view(std::nullopt);
  EXPECT_EQ(tree(ui, view), "ImageView.image-view");
  testing::settle(ui, view);
  // A new view is smooth already, so this sets the value it has and must leave the layout alone.
  ui.set_smooth(view, true);
  EXPECT_FALSE(ui.node(view)->layout_dirty);
  ui.set_smooth(view, false);
  EXPECT_TRUE(ui.node(view)->layout_dirty);
}

TEST(ComboBoxes, StructureItemsAndValue) {
  Ui ui;
  const NodeId combo = ui.combo_box({"a", "b", "c"});
  EXPECT_EQ(tree(ui, combo),
            "ComboBox.combo-box-base.combo-box[Label.list-cell.indexed-cell.cell* StackPane.arrow-button*[Region.arrow*] "
            "VBox.list-view*~[VBox.virtual-flow*[VBox.clipped-container*[VBox.sheet*[Label.list-cell.indexed-cell.cell*]]]]]");
  auto* data = ui.node(combo)->kind.get<node::ComboBoxData>();
  // The third child is the list for the popup. It is unmanaged and hidden, so it takes no room in
  // the closed control.
  EXPECT_FALSE(ui.node(ui.node(combo)->children[2])->managed);
  EXPECT_EQ(data->visible_rows, 10u);
  ui.set_prompt_text(combo, "Pick one");
  EXPECT_EQ(ui.text(data->display_cell), "Pick one");
  EXPECT_TRUE(ui.node(data->display_cell)->state & node::kEmpty);
  EXPECT_EQ(ui.combo_value(combo), nullptr);

  // Written straight into the record, which updates nothing on screen; the refresh is what carries
  // it to the display cell.
  data->selected = 1;
  ui.refresh_combo_display(combo);
  EXPECT_EQ(*ui.combo_value(combo), "b");
  // "b" moves from index 1 to index 2. The selection follows the text, not the position.
  ui.set_items(combo, {"x", "y", "b"});
  EXPECT_EQ(data->selected, 2u) << "kept on the same text";
  EXPECT_EQ(ui.text(data->display_cell), "b");
  // The selected text is gone from the list, so the selection is dropped and the prompt returns.
  ui.set_items(combo, {"q"});
  EXPECT_FALSE(data->selected);
  EXPECT_EQ(ui.text(data->display_cell), "Pick one");

  // An edited value counts only for an editable ComboBox.
  data->edited_value = std::make_shared<const std::string>("typed");
  EXPECT_EQ(ui.combo_value(combo), nullptr);
  data->editable = true;
  EXPECT_EQ(*ui.combo_value(combo), "typed");
}

// A ComboBox in an open window (with the system's focus), counting its
// value changes and action events as "value" and "action".
struct ComboInWindow {
  Ui ui;
  NodeId combo;
  NodeId other = ui.region();
  std::size_t window = 0;
  std::vector<std::string> seen;

  // The handlers capture this, so the fixture must stay where it was built and must not be copied
  // or moved.
  explicit ComboInWindow(const std::vector<std::string>& items) : combo(ui.combo_box(items)) {
    window = testing::add_window(ui, ui.create({}, "Pane", {}, {combo, other}));
    // Set by hand, as the tests on committing depend on focus changes within a window that has the
    // system's focus.
    ui.windows()[window].system_focus = true;
    ui.on(combo, event::kValueChanged, [this](Ui&, NodeId) { seen.push_back("value"); });
    ui.add_event_handler(combo, event::EventType::Action, [this](Ui&, event::InputEvent&) { seen.push_back("action"); });
  }
  const node::ComboBoxData& record() const { return *ui.node(combo)->kind.get<node::ComboBoxData>(); }
  std::string value() const {
    const node::SharedText v = ui.combo_value(combo);
    // A missing value reads "(none)" so that it can't be mistaken for an empty text, which is a
    // valid value of an editable box.
    return v ? *v : "(none)";
  }
  std::string editor_text() const { return ui.text(record().editor); }
};

TEST(ComboBoxes, SetValueByTextSelectsTheItemOrKeepsAnEditedValue) {
  struct Case {
    const char* what;
    bool editable;
    const char* text;
    std::optional<std::size_t> selected;
    const char* value;
    std::vector<std::string> seen;
  };
  const Case cases[] = {
      {"an item", false, "b", 1, "b", {"value", "action"}},
      {"an unknown text clears", false, "zz", std::nullopt, "(none)", {"value", "action"}},
      {"an item, editable", true, "b", 1, "b", {"value", "action"}},
      {"an unknown text is kept when editable", true, "zz", std::nullopt, "zz", {"value", "action", "value"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The text "a" occurs twice, but the start selection is index 0.
    ComboInWindow t({"a", "b", "a"});
    t.ui.select(t.combo, 0);
    if (c.editable) t.ui.set_combo_editable(t.combo);
    // Drops the events of the setup, so the list compared below holds only what setting the value
    // fired.
    t.seen.clear();
    t.ui.set_combo_value(t.combo, c.text);
    EXPECT_EQ(t.record().selected, c.selected);
    EXPECT_EQ(t.value(), c.value);
    EXPECT_EQ(t.seen, c.seen);
    if (c.editable) {
      EXPECT_EQ(t.editor_text(), c.value);
    }
  }
}

TEST(ComboBoxes, AnEditableComboBoxTakesItsEditorInPlaceOfTheDisplay) {
  ComboInWindow t({"a", "b"});
  t.ui.select(t.combo, 1);
  const NodeId cell = t.record().display_cell;
  t.ui.set_combo_editable(t.combo);
  const NodeId editor = t.record().editor;
  EXPECT_TRUE(t.record().editable);
  EXPECT_TRUE(t.ui.node(t.combo)->state & node::kEditable);
  EXPECT_FALSE(t.ui.node(cell)->managed);
  EXPECT_FALSE(t.ui.node(cell)->visible);
  // The editor is added after the three built parts, which gives the count of four below. The
  // display cell stays in the tree, only hidden and unmanaged.
  EXPECT_EQ(t.ui.node(t.combo)->children.back(), editor);
  EXPECT_TRUE(t.ui.node(editor)->internal);
  EXPECT_EQ(t.ui.node(editor)->type_name, "TextField");
  EXPECT_EQ(t.editor_text(), "b") << "the editor starts with the value";
  t.ui.set_combo_editable(t.combo);
  EXPECT_EQ(t.record().editor, editor) << "a second call changes nothing";
  EXPECT_EQ(t.ui.node(t.combo)->children.size(), 4u);
  t.ui.select(t.combo, 0);
  EXPECT_EQ(t.editor_text(), "a") << "a selection shows in the editor";
}

TEST(ComboBoxes, CommittingTheEditorSelectsAnItemOrKeepsTheText) {
  struct Case {
    const char* what;
    const char* typed;
    std::optional<std::size_t> selected;
    const char* value;
    std::vector<std::string> seen;
  };
  // Item texts select their index; other text clears the selection and becomes the value itself.
  // An emptied editor is such a text: the value is "", not missing.
  const Case cases[] = {
      {"another item", "b", 1, "b", {"value", "action"}},
      {"the same text fires nothing", "a", 0, "a", {}},
      {"an unknown text", "c", std::nullopt, "c", {"value", "action"}},
      {"an emptied editor", "", std::nullopt, "", {"value", "action"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ComboInWindow t({"a", "b"});
    t.ui.select(t.combo, 0);
    t.ui.set_combo_editable(t.combo);
    t.seen.clear();
    // Changing the editor's text leaves the control's value alone until the commit.
    t.ui.set_text(t.record().editor, c.typed);
    t.ui.commit_combo_edit(t.combo);
    EXPECT_EQ(t.record().selected, c.selected);
    EXPECT_EQ(t.value(), c.value);
    EXPECT_EQ(t.seen, c.seen);
    t.seen.clear();
    t.ui.commit_combo_edit(t.combo);
    EXPECT_TRUE(t.seen.empty()) << "a second commit of the same text";
  }
  // Not editable: nothing is taken over.
  ComboInWindow t({"a", "b"});
  t.ui.commit_combo_edit(t.combo);
  // A node that is no combo box at all must be tolerated as well.
  t.ui.commit_combo_edit(t.ui.region());
  EXPECT_TRUE(t.seen.empty());
}

TEST(ComboBoxes, TheEditorCommitsOnEnterAndWhenItLosesTheFocus) {
  ComboInWindow t({"a", "b"});
  t.ui.set_combo_editable(t.combo);
  const NodeId editor = t.record().editor;
  t.ui.focus(editor);
  t.ui.set_text(editor, "b");
  // Enter reaches the editor because it has the focus; its text "b" matches the second item, so
  // index 1 is selected.
  event::handle_key_event(t.ui, t.window, event::key::kEnter, true, {});
  EXPECT_EQ(t.record().selected, 1u);
  EXPECT_EQ(t.seen, (std::vector<std::string>{"value", "action"}));

  t.seen.clear();
  t.ui.set_text(editor, "typed");
  EXPECT_TRUE(t.seen.empty()) << "typing alone commits nothing";
  // Giving another node the focus is the commit here, with no key press involved.
  t.ui.focus(t.other);
  EXPECT_EQ(t.value(), "typed");
  EXPECT_EQ(t.seen, (std::vector<std::string>{"value", "action"}));
}

// The widest item is measured as the popup list's cell shows it: in the
// cell's font and inside its padding.
TEST(ComboBoxes, TheWidestItemIsMeasuredInTheListCell) {
  Ui ui;
  // The padding order is top, right, bottom, left, so the cell adds 20 + 17 = 37 to the width of
  // its text.
  ui.add_stylesheet("cells", ".list-cell { -fx-font-size: 30px; -fx-padding: 0 20 0 17; }");
  const NodeId combo = ui.combo_box({"ab", "WWWW", "c"});
  // A cell like the popup's, showing the widest item.
  NodeId cell = ui.label(node::kLabel, "Label", {"list-cell", "indexed-cell", "cell"}, "WWWW");
  for (const char* cls : {"sheet", "clipped-container", "virtual-flow", "list-view"}) {
    // Each pass wraps the previous node, so "sheet" ends up innermost and "list-view" outermost.
    // The nesting matters because style rules may match on ancestors.
    cell = ui.create(node::Kind::vbox(true), "VBox", {cls}, {cell});
  }
  testing::add_window(ui, ui.create({}, "Pane", {}, {combo, cell}));
  // Styles have to be applied before the reference cell is measured.
  ui.layout();
  NodeId shown = cell;
  // Goes back down through the four wrappers to the label.
  for (int level = 0; level < 4; ++level) shown = ui.node(shown)->children.front();
  // The expected width is the cell's computed width rounded up to a whole pixel, plus 2.
  EXPECT_EQ(ui.combo_items_width(combo), std::ceil(ui.compute_size(shown, 1, 0, -1)) + 2);
  EXPECT_GT(ui.combo_items_width(combo), 4 * 20.0 + 37) << "four W at 30 px and the padding";
  // A node without combo items has no width to give.
  EXPECT_EQ(ui.combo_items_width(ui.region()), 0);
}

// A list choice of the node type with items "A" and "B" and their buttons;
// B has content unless `b_empty`.
struct Choices {
  // The Ui comes first because the other members are made from it. The tests also unpack these
  // five members by position, so adding or moving one breaks their bindings.
  Ui ui;
  NodeId first = ui.region();
  NodeId second = ui.region();
  NodeId holder = ui.create(node::Kind::plain(node::KindTag::StackPane), "StackPane");
  NodeId choice;

  explicit Choices(std::string_view type, bool b_empty = false) {
    node::ChoiceListData data;
    // Both contents start outside the holder. The record only names them by id, and a refresh or a
    // selection puts the right one in.
    data.items = {{std::make_shared<const std::string>("A"), first},
                  {std::make_shared<const std::string>("B"), b_empty ? std::nullopt : std::optional(second)}};
    data.buttons = {ui.button("A"), ui.button("B")};
    data.holder = holder;
    choice = ui.create(node::Kind(std::move(data)), type);
  }
  node::ChoiceListData* record() { return ui.node(choice)->kind.get<node::ChoiceListData>(); }
};

TEST(ListChoices, SelectStoresRefreshesAndFiresOnAChangeOnly) {
  Choices c("TabPane");
  auto& [ui, first, second, holder, choice] = c;
  int changed = 0;
  count_events(ui, choice, event::kValueChanged, changed);
  const auto* record = c.record();

  ui.select(choice, 1);
  EXPECT_EQ(ui.selected_index(choice), 1u);
  EXPECT_TRUE(ui.node(record->buttons[1])->state & node::kSelected);
  EXPECT_EQ(ui.node(holder)->children, std::vector<NodeId>{second});
  EXPECT_EQ(changed, 1);
  ui.select(choice, 1);
  // There are two items, so index 2 is the first invalid one. It is ignored rather than limited to
  // the last item.
  ui.select(choice, 2);
  EXPECT_EQ(changed, 1) << "the same index and one past the end change nothing";
  EXPECT_EQ(ui.selected_index(choice), 1u);
  // Leaving index 1 for the first item is a real change, hence the second event.
  ui.select(choice, std::nullopt);
  EXPECT_EQ(ui.selected_index(choice), 0u) << "none is the first item";
  EXPECT_EQ(ui.node(holder)->children, std::vector<NodeId>{first});
  EXPECT_EQ(changed, 2);
  // The text "B" names an existing item, yet it isn't looked up for this kind of node. Selecting
  // none lands on index 0, which is already selected.
  ui.set_combo_value(choice, "B");
  EXPECT_EQ(ui.selected_index(choice), 0u) << "a list choice is asked to select none";
}

TEST(ListChoices, RefreshMarksTheButtonAndShowsTheContent) {
  Choices c("HBox", true);
  auto& [ui, first, second, holder, choice] = c;
  auto* record = c.record();
  // Nothing is selected by a call here: the record starts at the first item, and the refresh alone
  // sets the button state and fills the holder.
  ui.refresh_choice(choice);
  EXPECT_TRUE(ui.node(record->buttons[0])->state & node::kSelected);
  EXPECT_FALSE(ui.node(record->buttons[1])->state & node::kSelected);
  EXPECT_EQ(ui.node(holder)->children, std::vector<NodeId>{first});
  EXPECT_EQ(ui.selected_index(choice), 0u);

  // An item without content empties the holder; the old content lives on.
  record->selected = 1;
  ui.refresh_choice(choice);
  EXPECT_FALSE(ui.node(record->buttons[0])->state & node::kSelected);
  EXPECT_TRUE(ui.node(record->buttons[1])->state & node::kSelected);
  EXPECT_TRUE(ui.node(holder)->children.empty());
  EXPECT_TRUE(ui.live(first));
  // A node that is not a choice has no index, as opposed to index 0 for a choice with nothing
  // picked.
  EXPECT_EQ(ui.selected_index(ui.region()), std::nullopt);
}

TEST(ListChoices, SelectOnATabPaneShowsTheItemAndFiresAChange) {
  Choices c("TabPane");
  auto& [ui, first, second, holder, tabs] = c;
  // Shows the first item before the listener is added, so the steps start from a settled control.
  ui.refresh_choice(tabs);
  int changes = 0;
  ui.on(tabs, event::kValueChanged, [&](Ui&, NodeId) { ++changes; });
  const struct {
    std::optional<std::size_t> index;
    std::size_t selected;
    // A running total over the steps, not the events of one step. The repeated index and 7, past
    // the end, leave it at 1; the first empty index moves to item 0 and makes it 2, and the second
    // changes nothing.
    int changes;
  } steps[] = {{1, 1, 1}, {1, 1, 1}, {7, 1, 1}, {std::nullopt, 0, 2}, {std::nullopt, 0, 2}};
  for (const auto& s : steps) {
    ui.select(tabs, s.index);
    EXPECT_EQ(ui.selected_index(tabs), s.selected);
    EXPECT_EQ(changes, s.changes);
    // Checked after the ignored steps too: the holder must go on showing the content of the item
    // that is really selected.
    EXPECT_EQ(ui.node(holder)->children, std::vector<NodeId>{s.selected == 0 ? first : second});
    EXPECT_TRUE(ui.node(c.record()->buttons[s.selected])->state & node::kSelected);
  }
}

}  // namespace
}  // namespace dori_ui::ui
