// The COLOURS section: the swatch row with "+", removing and selecting,
// the hex field, the square and the hue bar dragged, the palette, the hint,
// and the colour conversions.

#include <gtest/gtest.h>

#include "screens/locker/name_style_editor_fixture.hpp"

namespace dori_launcher::screens::locker::name_style_editor {
namespace {

using dori_ui::event::MouseButton;
using testing::EditorScene;
using testing::NameStyle;
using testing::preset;

// Drives the colour section of a built editor by clicks, drags and typed text, then checks where
// an edit shows: in the current style, the nodes and the saved file. A test first calls with(),
// which applies a style, sets the selected index and builds the editor, in that order. The finders
// then walk fixed child positions under the host anew on each call, so they see the tree as it
// stands after an edit. The inherited change count tells edits that run the editor's callback from
// those that only save.
struct Colours : EditorScene {
  std::vector<NodeId> nodes;
  void with(std::vector<std::uint32_t> colours, Effect effect = Effect::Wave, std::size_t selected = 0) {
    NameStyle style = preset("Dori");
    style.colors = std::move(colours);
    style.effect = effect;
    start_with(style);
    set_selected_color(selected);
    nodes = build();
  }
  // The section is the host's child 3 and its content is child 1 of that. The content holds the
  // row, square, bar, palette and hint as children 0 to 4, so a node inserted among them breaks
  // the finders.
  NodeId content() { return ui.children(ui.children(host)[3])[1]; }
  NodeId row() { return ui.children(content())[0]; }
  std::vector<NodeId> swatches() { return of_type(row(), "Circle"); }
  std::optional<NodeId> plus() {
    for (const NodeId n : ui.children(row())) {
      if (ui.text(n) == "+") return n;
    }
    return std::nullopt;
  }
  NodeId field() { return of_type(row(), "TextField").front(); }
  NodeId square() { return ui.children(ui.children(content())[1])[0]; }
  NodeId bar() { return ui.children(ui.children(content())[2])[0]; }
  std::string hint() { return ui.text(ui.children(content())[4]); }
  void type(std::string_view text) {
    ui.set_text(field(), text);
    ui.fire_action(field());
  }
  // A press at the fractions of the node's box, then a drag to the others.
  void drag(NodeId node, double fx, double fy, double tx, double ty) {
    // The box is read once, before the press. Fractions above 1 aim outside the node, which is how
    // a test drags past an edge.
    const dori_ui::ui::Bounds at = ui.bounds_in_window(node);
    const auto p = pointer();
    p.move(at.x + fx * at.width, at.y + fy * at.height);
    p.button(true);
    p.move(at.x + tx * at.width, at.y + ty * at.height);
    p.button(false);
  }
};

// The added colour lies halfway from the last colour to white, with halves rounded up: 0x12 gives
// (18 + 255) / 2 = 136.5, so 0x89. It comes from the last colour and not the selected one, which
// is index 0 in these cases.
TEST(NameStyleColours, TheSwatchRowAddsUpToSix) {
  const struct {
    std::vector<std::uint32_t> colours;
    std::optional<std::uint32_t> added;
  } cases[] = {
      {{0x000000}, 0x808080},
      {{0xffffff}, 0xffffff},
      {{1, 2, 3, 4, 0x123456}, 0x899aab},
      {{1, 2, 3, 4, 5, 6}, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.colours.size());
    Colours e;
    e.with(c.colours);
    EXPECT_EQ(e.swatches().size(), c.colours.size());
    ASSERT_EQ(e.plus().has_value(), c.added.has_value()) << "no \"+\" with six colours";
    if (!c.added) continue;
    e.ui.fire_action(*e.plus());
    EXPECT_EQ(current().colors.back(), *c.added);
    EXPECT_EQ(selected_color(), c.colours.size()) << "the added colour is selected";
    EXPECT_EQ(e.changes, 1);
    EXPECT_EQ(std::vector<NodeId>(e.ui.children(e.host)), e.nodes) << "the editor stays";
    EXPECT_EQ(e.swatches().size(), c.colours.size() + 1);
    EXPECT_EQ(e.ui.text(e.field()), hex(*c.added));
  }
}

TEST(NameStyleColours, SelectingAndRemoving) {
  Colours e;
  e.with({0xff0000});
  e.click(e.swatches()[0], MouseButton::Secondary);
  EXPECT_EQ(current().colors, std::vector<std::uint32_t>{0xff0000}) << "the only colour is never removed";
  EXPECT_EQ(selected_color(), 0u);
  EXPECT_EQ(e.changes, 1) << "selecting shows it";
  EXPECT_EQ(std::vector<NodeId>(e.ui.children(e.host)), e.nodes) << "in the same editor";

  e.with({0xff0000, 0x00ff00, 0x0000ff}, Effect::Wave, 2);
  e.click(e.swatches()[2], MouseButton::Secondary);
  EXPECT_EQ(current().colors, (std::vector<std::uint32_t>{0xff0000, 0x00ff00}));
  EXPECT_EQ(selected_color(), 1u) << "the selection moves to the new last colour";
  // A click aims at laid-out bounds, so the posted tasks and the layout have to run after the
  // removal before the next swatch is hit.
  e.settle();
  e.click(e.swatches()[0]);
  EXPECT_EQ(selected_color(), 0u);
  EXPECT_EQ(e.ui.text(e.field()), "#ff0000");
  // Finding the colours exactly at the prefix's length shows that they directly follow it and that
  // the removed blue is gone from the file.
  EXPECT_EQ(e.saved_style().find("ff0000,00ff00|"), std::string("1|wave|10|bg|").size());

  e.with({0x111111, 0x222222}, Effect::Wave, 5);
  EXPECT_EQ(selected_color(), 1u) << "a stale index is clamped";
  EXPECT_EQ(e.ui.text(e.field()), "#222222");
}

TEST(NameStyleColours, TypingAColour) {
  Colours e;
  e.with({0x123456, 0xabcdef}, Effect::Wave, 1);
  // Spaces around the text are dropped and three digits are doubled: 0f0 becomes 00ff00.
  e.type(" #0f0 ");
  EXPECT_EQ(current().colors, (std::vector<std::uint32_t>{0x123456, 0x00ff00}));
  EXPECT_EQ(e.ui.text(e.field()), "#00ff00");
  e.type("green");
  EXPECT_EQ(e.ui.text(e.field()), "#00ff00") << "the old text comes back";
  EXPECT_EQ(current().colors[1], 0x00ff00u);
  EXPECT_EQ(e.changes, 0) << "typing saves without more";
  EXPECT_EQ(e.saved_style(), "1|wave|10|bg|123456,00ff00|1|ctn");
}

TEST(NameStyleColours, DraggingTheSquareAndTheHueBar) {
  Colours e;
  e.with({0x000000});
  // The hue bar's far right stops short of red again; on black the colour
  // turns vivid.
  e.drag(e.bar(), 0.5, 0.5, 1.2, 0.5);
  // Eight-bit channels cannot hold this hue exactly. One step of blue moves it by 1 / (6 * 255),
  // about 0.0007, hence the tolerance.
  const Hsv far = to_hsv(current().colors[0]);
  EXPECT_NEAR(far.h, 0.999, 0.002);
  EXPECT_EQ(current().colors[0], to_rgb({0.999, 1, 1}));
  EXPECT_EQ(e.changes, 0);

  e.drag(e.square(), 0.2, 0.2, 0.0, 1.0);
  EXPECT_EQ(current().colors[0], 0x000000u) << "the bottom left is black";
  // Black converts to hue 0, so a hue worked out again from the colour would give plain red here.
  // Getting 0.999 back shows that the editor keeps the hue apart from the colour while it is
  // black.
  e.drag(e.square(), 0.5, 0.5, 1.0, 0.0);
  EXPECT_EQ(current().colors[0], to_rgb({0.999, 1, 1})) << "the top right is the pure hue";
  EXPECT_EQ(e.ui.text(e.field()), hex(current().colors[0]));

  // A palette colour is taken exactly.
  const auto dots = e.of_type(e.ui.children(e.content())[3], "Circle");
  ASSERT_EQ(dots.size(), 18u);
  e.click(dots[5]);
  EXPECT_EQ(current().colors[0], 0x3ddc97u);
  EXPECT_EQ(e.changes, 0);
}

// The square's marker and the hue bar's knob stand where the colour lies
// in the square and the bar as they are laid out, at the first layout and
// after the column changes its width either way.
TEST(NameStyleColours, TheMarkerAndTheKnobFollowTheirBoxesWidth) {
  const std::uint32_t colours[] = {0xff0000, 0x4080c0, 0x20a060};
  for (const std::uint32_t rgb : colours) {
    SCOPED_TRACE(hex(rgb));
    Colours e;
    e.with({rgb});
    const Hsv hsv = to_hsv(rgb);
    // The first width is the one the scene starts with; the next ones shrink and then widen the
    // same editor, so positions fixed at build time would fail.
    for (const double width : {960.0, 640.0, 1200.0}) {
      SCOPED_TRACE(width);
      e.ui.set_pref_width(e.host, width);
      e.settle();
      const NodeId square = e.square();
      const NodeId marker = e.of_type(*e.ui.node(square)->parent, "Circle").front();
      const dori_ui::ui::Bounds box = e.ui.bounds_in_parent(square);
      // In a box without a size the expected offsets would be near 0 and could match by chance.
      ASSERT_GT(box.width, 100);
      // Saturation runs to the right and value upwards: 0x4080c0 has s = 128 / 192 and v = 192 /
      // 255, so its marker stands two thirds across and about a quarter down.
      EXPECT_NEAR(e.ui.node(marker)->layout_x, hsv.s * box.width, 0.5);
      EXPECT_NEAR(e.ui.node(marker)->layout_y, (1 - hsv.v) * box.height, 0.5);
      const NodeId bar = e.bar();
      const NodeId knob = e.ui.children(*e.ui.node(bar)->parent)[1];
      // The knob starts 3 left of the hue's point, so for red, with hue 0, it stands at -3.
      EXPECT_NEAR(e.ui.node(knob)->layout_x, hsv.h * e.ui.bounds_in_parent(bar).width - 3, 0.5);
    }
  }
}

TEST(NameStyleColours, TheHintFollowsTheEffect) {
  const struct {
    Effect effect;
    const char* hint;
  } cases[] = {
      {Effect::Rainbow, "Rainbow makes its own colours - these are used by the other effects."},
      {Effect::Chroma, "Chroma makes its own colours - these are used by the other effects."},
      {Effect::Solid, "Click a colour to edit it, right-click to remove it."},
  };
  for (const auto& c : cases) {
    Colours e;
    e.with({0xff0000}, c.effect);
    EXPECT_EQ(e.hint(), c.hint);
  }
}

TEST(NameStyleColours, ConversionsRoundTripThePalette) {
  for (const std::uint32_t rgb : palette()) EXPECT_EQ(to_rgb(to_hsv(rgb)), rgb) << hex(rgb);
  const struct {
    std::uint32_t rgb;
    // Black has no largest channel to divide by, so its hue and saturation are defined as 0.
    // Magenta's hue comes out negative, at -1 / 6, and has to wrap to 5 / 6.
    double h, s, v;
  } known[] = {{0xff0000, 0, 1, 1}, {0x00ff00, 1.0 / 3, 1, 1}, {0x0000ff, 2.0 / 3, 1, 1}, {0x000000, 0, 0, 0},
               {0xff00ff, 5.0 / 6, 1, 1}};
  for (const auto& k : known) {
    const Hsv hsv = to_hsv(k.rgb);
    EXPECT_NEAR(hsv.h, k.h, 1e-9) << hex(k.rgb);
    EXPECT_NEAR(hsv.s, k.s, 1e-9);
    EXPECT_NEAR(hsv.v, k.v, 1e-9);
  }
  // Hue 1 and hue 0 are the same red, which is why the bar ends at 0.999: a colour at 1 would put
  // the knob back at the left.
  EXPECT_EQ(to_rgb({1.0, 1, 1}), 0xff0000u) << "a full turn is red again";
  EXPECT_EQ(hex(0x0a0b0c), "#0a0b0c");
  EXPECT_EQ(toward_white(0x000000), 0x808080u);
  EXPECT_EQ(toward_white(0xffffff), 0xffffffu);
}

}  // namespace
}  // namespace dori_launcher::screens::locker::name_style_editor
