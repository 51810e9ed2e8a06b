/*
 * Calls Ui setters on small node trees and checks that each asks for the work its change needs: a
 * restyle, a layout, a repaint or nothing, plus the events it fires. The table of SetterCase
 * entries feeds one parameterised test, which builds a SetterScene, makes the call, settles the
 * tree, repeats the call and finally tries it on a removed node. Settling between the calls
 * matters, because marks left by the first would be taken for marks of the second. The single
 * tests after the table cover what it can't express, such as wrappers, caret and undo, pointer
 * state, class lists and the combo display.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

#include "dori/ui/event/event_kind.hpp"
#include "dori/ui/ui/ui.hpp"
#include "ui_fixture.hpp"

namespace dori_ui::ui {
namespace {

using node::NodeId;
using testing::Requests;

// NaN is unequal to itself, so a setter that skips equal values never skips it. That is why the
// NaN cases expect work from the second call too.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// A node under a parent, in a window; every change event it gets is kept.
struct SetterScene {
  // Members are initialised in the order declared: ui has to come first, since both parent and n
  // are created in it.
  Ui ui;
  NodeId parent = ui.region();
  NodeId n;
  // Event kinds in the order they fired since the last settle.
  std::vector<std::uint8_t> events;

  // The handlers capture this, so a scene must stay where it was built: a copy or a move would
  // leave them writing to the old object.
  explicit SetterScene(NodeId (*make)(Ui&)) : n(make(ui)) {
    ui.insert_child(parent, Ui::kEnd, n);
    testing::place(ui, n, 5, 5, 10, 10);
    testing::add_window(ui, parent);
    // One handler per kind, each logging its own number. An event kind above 18 would go
    // unnoticed, so the bound has to grow with the kinds.
    for (std::uint8_t kind = 0; kind <= 18; ++kind) {
      ui.on(n, kind, [this, kind](Ui&, NodeId) { events.push_back(kind); });
    }
    // Building the tree has marked the nodes and may have fired events; a case has to start from a
    // clean slate.
    settle();
    // As after a first frame: a change shows where they drew.
    ui.node(n)->painted = ui.node(parent)->painted = true;
  }
  // Covers both nodes and the event log, but the test resets the window's own repaint fields
  // itself.
  void settle() {
    testing::settle(ui, n);
    testing::settle(ui, parent);
    events.clear();
  }
};

// These are plain functions because SetterCase stores a function pointer, and each case calls its
// maker twice, once per scene. The kind of node matters: set_size, for one, changes a canvas but
// leaves a region alone.
NodeId make_region(Ui& ui) { return ui.region(); }
NodeId make_label(Ui& ui) { return ui.label(node::kButton, "Button", {"button"}, "text"); }
NodeId make_canvas(Ui& ui) { return ui.create(node::Kind(node::CanvasData{}), "Canvas"); }
NodeId make_image_view(Ui& ui) { return ui.create(node::Kind(node::ImageViewData{}), "ImageView"); }
NodeId make_input(Ui& ui) { return ui.create(node::Kind(node::TextInputData{}), "TextField"); }

struct SetterCase {
  // Becomes part of the test's name, so it must be unique and hold only letters, digits and
  // underscores.
  std::string name;
  NodeId (*make)(Ui&);
  // Runs three times: twice on the same node and once on a removed node of a second scene. It must
  // therefore give the same values each time.
  std::function<void(Ui&, NodeId)> set;
  Requests first;                  // on the node, after the first call
  Requests again;                  // after the same call once more
  // Left empty, the parent is not checked after the first call, and the stricter check after a
  // repeated call applies instead.
  std::optional<Requests> parent = {};  // on the parent, after the first call, when it matters
  // Always compared, in order, so an empty list means that the first call must fire nothing.
  std::vector<std::uint8_t> fired = {};  // events of the first call
  // A placement change (moved, faded): the node's own drawing stays good,
  // what holds it repaints. Counted per call: the first and the second.
  std::pair<bool, bool> moves = {false, false};
};

constexpr Requests kNothing{};
// The fields are a restyle flag, a layout flag and a count of paint requests.
constexpr Requests kRestyle{true, false, 1};
// An inline style or a state bit changed: the restyle repaints what its new
// look draws anew, and nothing when it draws alike (restyle_repaint_test).
constexpr Requests kRestyleInPlace{true, false, 0};
// A layout counts as a paint request too, so the third field is 1 here as well.
constexpr Requests kLayout{false, true, 1};
constexpr Requests kPaint{false, false, 1};
// The two requests add up: one paint for the restyle and one for the layout.
constexpr Requests kRestyleAndLayout{true, true, 2};

// Holds no state of its own, because the scene depends on the case's maker and is built in the
// test body.
class SetterTest : public ::testing::TestWithParam<SetterCase> {};

// Checks the first call, the same call repeated, and the call on a dead handle, in that order.
TEST_P(SetterTest, AsksForExactlyTheWorkTheChangeNeeds) {
  const SetterCase& c = GetParam();
  SetterScene s(c.make);
  // Whether the call raised the parent's paint version and asked for a paint.
  const auto repaints_holder = [&s](const auto& call) {
    // The window's marks are cleared first so that needs_repaint can only come from the call. Both
    // signs are needed: the raised version makes the parent's drawing stale, and the flag gets the
    // window painted.
    Window& win = s.ui.windows()[0];
    win.needs_repaint = false;
    win.full_repaint = false;
    win.dirty.reset();
    const std::uint64_t before = s.ui.node(s.parent)->subtree_paint_version;
    call();
    return s.ui.node(s.parent)->subtree_paint_version != before && win.needs_repaint;
  };
  // A move is checked on the parent, while the node itself must report only what c.first says,
  // which for the moving cases is nothing. Cases without a move make the plain call.
  if (c.moves.first) {
    EXPECT_TRUE(repaints_holder([&] { c.set(s.ui, s.n); }));
  } else {
    c.set(s.ui, s.n);
  }
  EXPECT_EQ(testing::requests(s.ui, s.n), c.first);
  if (c.parent) {
    EXPECT_EQ(testing::requests(s.ui, s.parent), *c.parent);
  }
  // Order counts: the canvas size case expects the width event before the height event.
  EXPECT_EQ(s.events, c.fired);
  s.settle();
  Window& w = s.ui.windows()[0];
  w.full_repaint = false;
  w.dirty.reset();
  // Read after settling, so that it is the version the repeated call must leave untouched.
  const std::uint64_t version = s.ui.node(s.parent)->subtree_paint_version;
  // Only a NaN move repaints twice: translating by 5 again changes nothing, but NaN differs from
  // the NaN already stored.
  if (c.moves.second) {
    EXPECT_TRUE(repaints_holder([&] { c.set(s.ui, s.n); }));
  } else {
    c.set(s.ui, s.n);
  }
  EXPECT_EQ(testing::requests(s.ui, s.n), c.again);
  // Cases that expect requests on the parent, or a second move, are left out of this stricter
  // check.
  if (c.again == kNothing && !c.parent && !c.moves.second) {
    // The same value again touches no paint version and no changed area.
    EXPECT_EQ(s.ui.node(s.parent)->subtree_paint_version, version);
    EXPECT_FALSE(w.dirty);
  }

  // A removed node's handle changes nothing.
  SetterScene gone(c.make);
  // A fresh scene, since the first one's node already carries the change. Nothing settles it after
  // the removal, so neither the removal nor the call on the dead handle may leave a request on the
  // parent.
  gone.ui.remove(gone.n);
  c.set(gone.ui, gone.n);
  EXPECT_EQ(testing::requests(gone.ui, gone.parent), Requests{});
}

// Arguments after the setter are first, again, parent, fired and moves. Work is counted per
// changed value: pref_size changes width and height and gives 2, while max_size with 50 and -1
// changes the width alone and gives 1. For pref_size_nan the repeat gives 1, because only the NaN
// width still differs. Several setters, spacing and id among them, don't compare with the old
// value and ask again each time, so their two columns match. Changes that affect how the parent
// arranges the node, such as hgrow, ask for the layout there.
INSTANTIATE_TEST_SUITE_P(
    Setters, SetterTest,
    ::testing::Values(
        SetterCase{"pref_size", make_region, [](Ui& u, NodeId n) { u.set_pref_size(n, 100, 100); },
                   {false, true, 2}, kNothing},
        SetterCase{"pref_size_nan", make_region, [](Ui& u, NodeId n) { u.set_pref_size(n, kNaN, 100); },
                   {false, true, 2}, kLayout},
        SetterCase{"max_size_one_changed", make_region, [](Ui& u, NodeId n) { u.set_max_size(n, 50, -1); }, kLayout,
                   kNothing},
        SetterCase{"min_width", make_region, [](Ui& u, NodeId n) { u.set_min_width(n, 10); }, kLayout, kNothing},
        SetterCase{"max_height_nan", make_region, [](Ui& u, NodeId n) { u.set_max_height(n, kNaN); }, kLayout,
                   kLayout},
        SetterCase{"translate_x", make_region, [](Ui& u, NodeId n) { u.set_translate_x(n, 5); }, kNothing, kNothing,
                   {}, {}, {true, false}},
        SetterCase{"translate_y", make_region, [](Ui& u, NodeId n) { u.set_translate_y(n, -3); }, kNothing, kNothing,
                   {}, {}, {true, false}},
        SetterCase{"translate_y_nan", make_region, [](Ui& u, NodeId n) { u.set_translate_y(n, kNaN); }, kNothing,
                   kNothing, {}, {}, {true, true}},
        SetterCase{"opacity", make_region, [](Ui& u, NodeId n) { u.set_opacity(n, 0.5); }, kNothing, kNothing, {}, {},
                   {true, false}},
        SetterCase{"managed", make_region, [](Ui& u, NodeId n) { u.set_managed(n, false); }, kNothing, kNothing,
                   kLayout},
        SetterCase{"hgrow", make_region, [](Ui& u, NodeId n) { u.set_hgrow(n, 2); }, kNothing, kNothing, kLayout},
        SetterCase{"vgrow", make_region, [](Ui& u, NodeId n) { u.set_vgrow(n, 2); }, kNothing, kNothing, kLayout},
        SetterCase{"child_alignment", make_region,
                   [](Ui& u, NodeId n) { u.set_child_alignment(n, css::Pos::TopLeft); }, kNothing, kNothing, kLayout},
        SetterCase{"spacing", make_region, [](Ui& u, NodeId n) { u.set_spacing(n, 4); }, kRestyle, kRestyle},
        SetterCase{"alignment", make_region, [](Ui& u, NodeId n) { u.set_alignment(n, css::Pos::Center); },
                   kRestyle, kRestyle},
        SetterCase{"content_display", make_label,
                   [](Ui& u, NodeId n) { u.set_content_display(n, css::ContentDisplay::Top); }, kRestyleAndLayout,
                   kRestyleAndLayout},
        SetterCase{"graphic_text_gap", make_label, [](Ui& u, NodeId n) { u.set_graphic_text_gap(n, 3); },
                   kRestyleAndLayout, kRestyleAndLayout},
        SetterCase{"font", make_label, [](Ui& u, NodeId n) { u.set_font(n, css::Font::make("Geist", 14)); },
                   kRestyle, kRestyle},
        SetterCase{"id", make_region, [](Ui& u, NodeId n) { u.set_id(n, "x"); }, kRestyle, kRestyle},
        SetterCase{"style", make_region, [](Ui& u, NodeId n) { u.set_style(n, "-fx-padding: 2"); },
                   kRestyleInPlace, kNothing},
        SetterCase{"effect", make_region, [](Ui& u, NodeId n) { u.set_effect(n, nullptr); }, kRestyle, kRestyle},
        SetterCase{"text_fill", make_label, [](Ui& u, NodeId n) { u.set_text_fill(n, color::Color{1, 0, 0, 1}); },
                   kRestyle, kRestyle},
        SetterCase{"fill", make_region, [](Ui& u, NodeId n) { u.set_fill(n, css::Paint{color::Color{}}); },
                   kRestyleAndLayout, kRestyleAndLayout},
        SetterCase{"stroke_none", make_region, [](Ui& u, NodeId n) { u.set_stroke(n, std::nullopt); },
                   kRestyleAndLayout, kRestyleAndLayout},
        SetterCase{"wrap_text", make_label, [](Ui& u, NodeId n) { u.set_wrap_text(n, true); }, kRestyleAndLayout,
                   kRestyleAndLayout},
        SetterCase{"add_class", make_region, [](Ui& u, NodeId n) { u.add_class(n, "a"); }, kRestyle, kRestyle},
        SetterCase{"remove_missing_class", make_region, [](Ui& u, NodeId n) { u.remove_class(n, "a"); }, kNothing,
                   kNothing},
        SetterCase{"toggle_class_on", make_region, [](Ui& u, NodeId n) { u.toggle_class(n, "a", true); }, kRestyle,
                   kNothing},
        SetterCase{"set_classes", make_region, [](Ui& u, NodeId n) { u.set_classes(n, {"b"}); }, kRestyle,
                   kRestyle},
        SetterCase{"pseudo_class", make_region, [](Ui& u, NodeId n) { u.set_pseudo_class(n, "hover", true); },
                   kRestyleInPlace, kNothing},
        SetterCase{"custom_pseudo_class", make_region,
                   [](Ui& u, NodeId n) { u.set_pseudo_class(n, "maximized", true); }, kRestyle, kNothing},
        SetterCase{"text", make_label, [](Ui& u, NodeId n) { u.set_text(n, "new"); }, kLayout, kNothing, {},
                   {event::kTextChanged}},
        SetterCase{"input_text", make_input, [](Ui& u, NodeId n) { u.set_input_text(n, "typed"); },
                   {false, true, 2}, kNothing, {}, {event::kTextChanged}},
        SetterCase{"input_prompt", make_input, [](Ui& u, NodeId n) { u.set_input_prompt(n, "hint"); }, kPaint,
                   kPaint},
        SetterCase{"prompt_on_other_kinds_paints", make_region,
                   [](Ui& u, NodeId n) { u.set_input_prompt(n, "hint"); }, kPaint, kPaint},
        SetterCase{"disable", make_region, [](Ui& u, NodeId n) { u.set_disable(n, true); }, kRestyle, kNothing, {},
                   {event::kDisabledChanged}},
        SetterCase{"hide", make_region, [](Ui& u, NodeId n) { u.set_visible(n, false); }, kLayout, kNothing, kLayout,
                   {event::kVisibilityChanged}},
        SetterCase{"relocate", make_region, [](Ui& u, NodeId n) { u.relocate(n, 3, 4); }, kNothing, kNothing, {}, {},
                   {true, false}},
        SetterCase{"canvas_size", make_canvas, [](Ui& u, NodeId n) { u.set_size(n, 3, 4); }, kLayout, kNothing, {},
                   {event::kWidthChanged, event::kHeightChanged}},
        SetterCase{"size_of_a_region_does_nothing", make_region, [](Ui& u, NodeId n) { u.set_size(n, 3, 4); },
                   kNothing, kNothing},
        SetterCase{"fit_width", make_image_view, [](Ui& u, NodeId n) { u.set_fit_width(n, 20); }, kLayout,
                   kNothing},
        SetterCase{"fit_height_nan", make_image_view, [](Ui& u, NodeId n) { u.set_fit_height(n, kNaN); }, kLayout,
                   kLayout},
        SetterCase{"viewport", make_image_view,
                   [](Ui& u, NodeId n) { u.set_viewport(n, node::Viewport{0, 0, 4, 4}); }, kLayout, kNothing},
        SetterCase{"preserve_ratio", make_image_view, [](Ui& u, NodeId n) { u.set_preserve_ratio(n, true); },
                   kLayout, kNothing}),
    [](const auto& test) { return test.param.name; });

TEST(Setters, SetTextFollowsAWrapperAndFiresOnItsLabel) {
  Ui ui;
  node::WrapperData wrapper;
  wrapper.content = ui.label(node::kLabel, "Label", {"label"}, "old");
  // The id is copied out here because the wrapper is moved into the node on the next line.
  const NodeId inner = wrapper.content;
  const NodeId menu = ui.create(node::Kind(std::move(wrapper)), "MenuButton");
  int fired = 0;
  ui.on(inner, event::kTextChanged, [&](Ui&, NodeId) { ++fired; });
  // The call names the wrapper, but both the text and the event land on the label inside it.
  ui.set_text(menu, "new");
  EXPECT_EQ(ui.text(inner), "new");
  EXPECT_EQ(fired, 1);
  ui.set_content_display(menu, css::ContentDisplay::Right);
  EXPECT_EQ(ui.node(inner)->style.get().content_display, css::ContentDisplay::Right);
  // The content display went to the label's style alone; the wrapper must not gain a style of its
  // own.
  EXPECT_FALSE(ui.node(menu)->style.has_value());
}

TEST(Setters, SetTextOnATextInputResetsCaretAndHistory) {
  Ui ui;
  node::TextInputData input;
  input.text = "ab";
  // Gives the history an entry, so that finding it empty afterwards means it was cleared.
  input.undo.push_back({"a", 1});
  input.caret = 1;
  const NodeId n = ui.create(node::Kind(std::move(input)), "TextField");
  ui.set_text(n, "hello");
  const auto& data = *ui.node(n)->kind.get<node::TextInputData>();
  EXPECT_EQ(data.text, "hello");
  // The caret goes from 1 to the end of "hello", 5, and the anchor goes with it, so nothing is
  // selected.
  EXPECT_EQ(data.caret, 5u);
  EXPECT_EQ(data.anchor, 5u);
  EXPECT_TRUE(data.undo.empty());
}

TEST(Setters, HidingAHoveredButtonClearsPointerStateAndUnmanagesIt) {
  Ui ui;
  const NodeId button = ui.label(node::kButton, "Button", {}, "b");
  const NodeId inner = ui.region();
  ui.insert_child(button, Ui::kEnd, inner);
  // The state bits are set by hand, with no pointer events, so hiding the button is the only thing
  // that can clear them.
  ui.node(button)->state |= node::kHover | node::kPressed;
  ui.node(inner)->state |= node::kHover;
  // Hiding clears the bits on the whole subtree, since nodes that no longer show can't stay
  // hovered; inner is there to prove it.
  ui.set_visible(button, false);
  EXPECT_EQ(ui.node(button)->state & (node::kHover | node::kPressed), 0u);
  EXPECT_EQ(ui.node(inner)->state & node::kHover, 0u);
  EXPECT_FALSE(ui.node(button)->managed);
  ui.node(inner)->state |= node::kHover;
  ui.set_disable(button, false);  // enabling leaves pointer state alone
  // Disabling also reaches the descendants: the hover checked next is on inner, not on the button.
  ui.set_disable(button, true);
  EXPECT_EQ(ui.node(inner)->state & node::kHover, 0u);
}

TEST(Setters, ToggleAndRemoveClasses) {
  Ui ui;
  const NodeId n = ui.region();
  // The doubled "a" is on purpose: it shows how the calls below treat duplicates.
  ui.set_classes(n, {"a", "b", "a"});
  ui.toggle_class(n, "a", true);
  EXPECT_EQ(ui.classes(n), (std::vector<std::string>{"a", "b", "a"}));
  // Switching off removes every "a", whereas remove_class below drops only the first and leaves
  // "b", "a".
  ui.toggle_class(n, "a", false);
  EXPECT_EQ(ui.classes(n), std::vector<std::string>{"b"});
  ui.set_classes(n, {"a", "b", "a"});
  ui.remove_class(n, "a");
  EXPECT_EQ(ui.classes(n), (std::vector<std::string>{"b", "a"}));
}

TEST(Setters, GrowPriorityOfANodeWithoutParentLaysOutTheNode) {
  Ui ui;
  const NodeId n = ui.region();
  testing::settle(ui, n);
  // With a parent this request would go to the parent, as the hgrow case in the table shows;
  // without one the node marks itself.
  ui.set_hgrow(n, 2);
  EXPECT_TRUE(ui.node(n)->layout_dirty);
  testing::settle(ui, n);
  // Unlike the grow priority, this changes the flag but asks for no layout when there is no
  // parent.
  ui.set_managed(n, false);
  EXPECT_FALSE(ui.node(n)->managed);
  EXPECT_FALSE(ui.node(n)->layout_dirty);
}

TEST(Setters, BorderPaneRegions) {
  Ui ui;
  const NodeId pane = ui.create(node::Kind(node::BorderPaneData{}), "BorderPane");
  const NodeId a = ui.region();
  const NodeId b = ui.region();
  ui.set_center(pane, a);
  // The replaced node is detached, not destroyed, so the caller can still use it.
  ui.set_center(pane, b);
  EXPECT_TRUE(ui.live(a));
  EXPECT_FALSE(ui.node(a)->parent.has_value());
  EXPECT_EQ(ui.node(pane)->kind.get<node::BorderPaneData>()->center, b);
  ui.set_left(pane, b);  // moves from the center to the left
  EXPECT_FALSE(ui.node(pane)->kind.get<node::BorderPaneData>()->center.has_value());
  EXPECT_EQ(ui.node(pane)->kind.get<node::BorderPaneData>()->left, b);
  // One entry proves that the move took b out of its old place before adding it to the new one.
  EXPECT_EQ(ui.node(pane)->children, std::vector<NodeId>{b});
  testing::settle(ui, pane);
  // The same node in the same slot is no change and must not cost a layout.
  ui.set_left(pane, b);
  EXPECT_FALSE(ui.node(pane)->layout_dirty);
  ui.set_left(ui.region(), a);  // not a BorderPane
  EXPECT_FALSE(ui.node(a)->parent.has_value());
}

TEST(Setters, ContainsFocusGoesToEveryAncestorOnly) {
  Ui ui;
  const NodeId top = ui.region();
  const NodeId mid = ui.region();
  const NodeId n = ui.region();
  ui.insert_child(top, Ui::kEnd, mid);
  ui.insert_child(mid, Ui::kEnd, n);
  // The mark tells that the focus lies somewhere below, so the node passed in doesn't get it
  // itself.
  ui.set_contains_focus(n, true);
  EXPECT_TRUE(ui.node(top)->state & node::kContainsFocus);
  EXPECT_TRUE(ui.node(mid)->state & node::kContainsFocus);
  EXPECT_FALSE(ui.node(n)->state & node::kContainsFocus);
  testing::settle(ui, mid);
  // Every ancestor has the bit already, so repeating the call must not ask for a restyle.
  ui.set_contains_focus(n, true);
  EXPECT_FALSE(ui.node(mid)->css_dirty);
}

TEST(Setters, ImagesRequestALayoutOnlyForADifferentPicture) {
  Ui ui;
  const NodeId view = make_image_view(ui);
  const std::uint32_t pixels[] = {0xFF0000FF, 0xFF00FF00};
  const auto first = image::Image::from_argb(2, 1, pixels);
  // Same size and same pixels, yet another image: the setter tells images apart by identity, so
  // this one asks for a layout.
  const auto same_size = image::Image::from_argb(2, 1, pixels);
  ASSERT_TRUE(first && same_size);
  ui.set_image(view, first);
  testing::settle(ui, view);
  ui.set_image(view, first);
  EXPECT_FALSE(ui.node(view)->layout_dirty);
  ui.set_image(view, same_size);
  EXPECT_TRUE(ui.node(view)->layout_dirty);
  testing::settle(ui, view);
  ui.set_image(view, std::nullopt);
  EXPECT_TRUE(ui.node(view)->layout_dirty);
}

TEST(Setters, ComboDisplayShowsTheValueOrThePrompt) {
  Ui ui;
  node::ComboBoxData data;
  data.display_cell = ui.label(node::kLabel, "Label", {"list-cell"}, "");
  data.items = {std::make_shared<const std::string>("a"), std::make_shared<const std::string>("b")};
  data.prompt = std::make_shared<const std::string>("pick one");
  // Copied before data is moved into the node, as the cell's id is needed for every check below.
  const NodeId cell = data.display_cell;
  const NodeId combo = ui.create(node::Kind(std::move(data)), "ComboBox", {"combo-box"});
  // The test writes to this record directly, which no setter sees, so each change needs its own
  // refresh_combo_display call.
  auto* record = ui.node(combo)->kind.get<node::ComboBoxData>();

  // Nothing is selected yet, so the cell shows the prompt and is marked empty.
  ui.refresh_combo_display(combo);
  EXPECT_EQ(ui.text(cell), "pick one");
  EXPECT_TRUE(ui.node(cell)->state & node::kEmpty);

  record->selected = 1;
  // The two marks exclude each other: going from empty to filled has to clear the first.
  ui.refresh_combo_display(combo);
  EXPECT_EQ(ui.text(cell), "b");
  EXPECT_TRUE(ui.node(cell)->state & node::kFilled);
  EXPECT_FALSE(ui.node(cell)->state & node::kEmpty);

  // A selection past the items shows the prompt, still filled.
  record->selected = 7;
  // Index 7 of two items must not be read. The filled mark follows from having a selection, not
  // from finding its item.
  ui.refresh_combo_display(combo);
  EXPECT_EQ(ui.text(cell), "pick one");
  EXPECT_TRUE(ui.node(cell)->state & node::kFilled);

  // With a cell factory the graphic shows the item; the old one is freed.
  record->selected = 0;
  record->cell_factory = std::make_shared<const node::CellFactory>(
      [](Ui& u, std::size_t, std::string_view text) { return u.text_node(text); });
  ui.refresh_combo_display(combo);
  // Copied, because the next refresh replaces the graphic and the old id is then checked for being
  // freed.
  const auto graphic = ui.node(cell)->kind.get<node::LabelData>()->graphic;
  ASSERT_TRUE(graphic.has_value());
  EXPECT_EQ(ui.text(*graphic), "a");
  // The graphic now shows the item, so the cell's own text is cleared, or "a" would appear twice.
  EXPECT_EQ(ui.text(cell), "");
  // Every refresh calls the factory anew, even with the same selection, so keeping the old graphic
  // would leak a node each time.
  ui.refresh_combo_display(combo);
  EXPECT_FALSE(ui.live(*graphic));
}

TEST(Setters, ResizeListsTheNodeAndMarksItsAncestors) {
  Ui ui;
  const NodeId parent = ui.region();
  const NodeId n = ui.region();
  const NodeId group = ui.create(node::Kind::plain(node::KindTag::Group), "Group");
  ui.insert_child(parent, Ui::kEnd, n);
  testing::settle(ui, parent);
  testing::settle(ui, n);
  // Each of the three calls on n changes its size: to 10 by 20, then the height to NaN, then NaN
  // over NaN. The list keeps repeats, hence n three times.
  ui.resize(n, 10, 20);
  ui.resize(n, 10, kNaN);
  ui.resize(n, 10, kNaN);  // NaN is always a change
  ui.resize(group, 5, 5);  // not resizable
  EXPECT_EQ(ui.resized(), (std::vector<NodeId>{n, n, n}));
  EXPECT_TRUE(ui.node(n)->layout_dirty);
  // The parent gets the subtree mark, which tells a layout pass coming from the top that there is
  // work further down.
  EXPECT_TRUE(ui.node(parent)->layout_subtree_dirty);
  // The group was refused: its width is still 0 and it is missing from the list above.
  EXPECT_EQ(ui.node(group)->width, 0);
}

}  // namespace
}  // namespace dori_ui::ui
