/*
 * Exercises the colour field and its popup with clicks, drags, typed keys and focus changes in a
 * laid-out window, then checks colours, positions and painted pixels. The Field scene keeps two
 * records: one of the colours its listener heard, one counting value changes. The difference
 * between them separates a colour that merely follows a drag from one that is committed. The
 * popup's nodes exist only once it has been opened, so tests call open() before they reach for the
 * area, the strip, the hex input or the dots.
 */
#include "dori/launcher/widgets/color_field.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "dori/launcher/common/res.hpp"
#include "dori/ui/css/sheets.hpp"
#include "dori/ui/event/event_kind.hpp"
#include "dori/ui/event/keyboard.hpp"
#include "dori/ui/node/kind.hpp"
#include "dori/ui/node/node.hpp"
#include "dori/ui/pickers/color_picker.hpp"
#include "dori/ui/ui/ui.hpp"
#include "paint/paint_fixture.hpp"
#include "start/describe_fixture.hpp"
#include "ui_fixture.hpp"

namespace dori_launcher::screens::dori_color_picker {
namespace {

using dori_ui::ui::Ui;

// Hue is in degrees, saturation and brightness run from 0 to 1. Greys and black have no hue of
// their own and must come out as hue 0, saturation 0.
TEST(ColorConversions, HueSaturationBrightnessBothWays) {
  const struct {
    std::uint32_t rgb;
    Hsb hsb;
  } cases[] = {
      {0xFF0000, {0, 1, 1}},   {0x00FF00, {120, 1, 1}},
      {0x0000FF, {240, 1, 1}}, {0x808080, {0, 0, 128 / 255.0}},
      {0x000000, {0, 0, 0}},   {0xFF00FF, {300, 1, 1}},
  };
  for (const auto &c : cases) {
    const Hsb got = to_hsb(c.rgb);
    EXPECT_NEAR(got.hue, c.hsb.hue, 1e-9) << std::hex << c.rgb;
    EXPECT_NEAR(got.saturation, c.hsb.saturation, 1e-9) << std::hex << c.rgb;
    EXPECT_NEAR(got.brightness, c.hsb.brightness, 1e-9) << std::hex << c.rgb;
    EXPECT_EQ(rgb_of(from_hsb(got)), c.rgb)
        << "the round trip keeps " << std::hex << c.rgb;
  }
  EXPECT_EQ(rgb_of(from_hsb({360, 1, 1})), 0xFF0000u)
      << "360 degrees is red again";
  // -120 + 360 = 240, which is blue.
  EXPECT_EQ(rgb_of(from_hsb({-120, 1, 1})), 0x0000FFu)
      << "a negative hue wraps";
  // Channels are rounded, not cut off: 0.843 * 255 = 214.97 gives 215, or D7, where cutting off
  // would give D6. The opacity of 0.2 leaves no trace in the text.
  EXPECT_EQ(hex_text({0.843, 0.149, 0.176, 0.2}), "#D7262D")
      << "upper case, no opacity";
  EXPECT_EQ(swatch_style({0, 0, 0, 1}), "-fx-background-color: #000000;");
}

// A field at (x, y) of a window of the given size, styled as the
// launcher styles it; it records what its listener heard and how often the
// field's value changed.
struct Field : dori_ui::testing::Scene {
  NodeId field;
  // One hex text per listener call, that is per commit, in order.
  std::vector<std::string> heard;
  // Counts value changes, including those a drag makes before anything is committed.
  int changes = 0;

  // Fonts and both style sheets are in place before the field is made and laid out, and layout
  // comes after relocate so that bounds read later match the position. The callbacks capture this,
  // so a Field has to stay where it was constructed.
  explicit Field(Color colour, double x = 20, double y = 20, double width = 800,
                 double height = 600)
      : Scene(width, height) {
    res::register_fonts();
    ui.set_base_sheet(dori_ui::css::default_stylesheet());
    ui.add_stylesheet("launcher.css", dori_ui::css::embedded::launcher_css());
    ui.set_style(root, "-fx-background-color: -dori-background;");
    ui.add_class(root, "root");
    ui.windows()[window].system_focus = true;
    field = color_field(ui, colour);
    ui.insert_child(root, Ui::kEnd, field);
    ui.relocate(field, x, y);
    ui.layout();
    add_listener(ui, field, [this](Ui &, const Color &c) {
      heard.push_back(hex_text(c));
    });
    ui.on(field, dori_ui::event::kValueChanged,
          [this](Ui &, NodeId) { ++changes; });
  }
  // The state exists from the field's creation on, but its nodes pointer is null until the popup
  // opens.
  PickerStatePtr state() { return picker_state(ui, field); }
  // Each call makes a new Pointer, and the drags below press, move and release through separate
  // ones, so a drag must not depend on anything kept in the Pointer itself.
  dori_ui::testing::Pointer pointer() { return {ui, window}; }
  void open() {
    // A real click opens the popup; the layout after it gives the popup's nodes the bounds that
    // the tests read.
    pointer().click(field);
    ui.layout();
    ASSERT_TRUE(state()->nodes);
  }
  // Reads the colour held by the field itself, not the text in the hex input, which can differ
  // while the player is typing.
  std::string shown() {
    return hex_text(
        ui.data_of<dori_ui::pickers::ColorPickerState>(field)->color);
  }
  // Commits directly, without focus or key events, so the input is free to be rewritten in the
  // normal form. Compare type_and_enter, where the focused input keeps a valid text as typed.
  void type_hex(std::string_view text) {
    ui.set_text(state()->nodes->hex_input, text);
    commit_hex(ui, state());
  }
  // Typed into the focused hex input as the keyboard types, then Enter.
  void type_and_enter(std::string_view text) {
    ui.focus(state()->nodes->hex_input);
    // Emptied first, or the typed characters would be mixed with the text of the current colour.
    ui.set_text(state()->nodes->hex_input, "");
    dori_ui::event::handle_typed_text(ui, window, text);
    press(dori_ui::event::key::kEnter);
  }
  void press(dori_ui::event::Key key) {
    dori_ui::event::handle_key_event(ui, window, key, true, {});
    dori_ui::event::handle_key_event(ui, window, key, false, {});
  }
  // Relies on the row of dots being the last child of the popup's root, and on an open popup.
  std::vector<NodeId> dots() {
    return ui.children(ui.children(state()->nodes->root).back());
  }
  // Straight-alpha 0xAARRGGBB of the window's picture at (x, y) of a node.
  std::uint32_t pixel_of(const dori_canvas::gfx::Image &picture, NodeId node,
                         double x, double y) {
    // The offset is added to the node's place in the window and cut down to whole pixels, so one
    // layout unit has to be one pixel of the picture.
    const dori_ui::ui::Bounds at = ui.bounds_in_window(node);
    return dori_ui::testing::pixel(picture, static_cast<int>(at.x + x),
                                   static_cast<int>(at.y + y));
  }
};

// All three channels must exceed 225, so a ring pixel slightly blended with its surroundings
// passes, while pure red (two channels at 0) or grey 128 does not.
bool whitish(std::uint32_t argb) {
  using dori_ui::testing::blue, dori_ui::testing::green, dori_ui::testing::red;
  return red(argb) > 225 && green(argb) > 225 && blue(argb) > 225;
}

TEST(ColorField, AClickOpensThePopupWithTheFieldsColour) {
  Field f({1, 0, 0, 1}, 20, 20, 300, 340);
  EXPECT_EQ(
      f.ui.text(
          f.ui.data_of<dori_ui::pickers::ColorPickerState>(f.field)->label),
      "Red");
  f.open();
  const PickerStatePtr s = f.state();
  // The popup takes its position from the field's colour: pure red is hue 0 at full saturation and
  // brightness.
  EXPECT_NEAR(s->hsb.hue, 0, 1e-9);
  EXPECT_NEAR(s->hsb.saturation, 1, 1e-9);
  EXPECT_NEAR(s->hsb.brightness, 1, 1e-9);
  EXPECT_EQ(f.ui.text(s->nodes->hex_input), "#FF0000");
  const dori_ui::ui::Bounds field = f.ui.bounds_in_window(f.field);
  const dori_ui::ui::Bounds popup = f.ui.bounds_in_window(s->nodes->root);
  EXPECT_DOUBLE_EQ(popup.x, field.x);
  EXPECT_DOUBLE_EQ(popup.y, field.y + field.height + 6) << "below the field";
  EXPECT_TRUE(f.heard.empty()) << "opening commits nothing";
  EXPECT_TRUE(
      dori_ui::testing::matches_golden(f.paint(), "color_field_popup_x1"));
}

// Where the popup opens for fields near each edge of a window: below the
// field at its left edge when there is room, moved left near the right edge,
// above near the bottom, and never closer than 8 to the left and top edges.
TEST(ColorField, NearTheEdgesThePopupMovesInside) {
  const struct {
    const char *name;
    double x, y, window_height;
    bool below;
  } cases[] = {
      {"room everywhere", 20, 20, 600, true},
      {"near the right edge", 760, 20, 600, true},
      {"near the bottom", 20, 560, 600, false},
      {"near the right and bottom", 760, 560, 600, false},
      {"at the left edge", 2, 20, 600, true},
      {"no room above or below", 20, 150, 300, false},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    Field f({1, 1, 1, 1}, c.x, c.y, 800, c.window_height);
    f.open();
    const dori_ui::ui::Bounds field = f.ui.bounds_in_window(f.field);
    const dori_ui::ui::Bounds popup =
        f.ui.bounds_in_window(f.state()->nodes->root);
    // The expected place is worked out from the measured popup width. With the field at x = 760
    // the limit 800 - width - 8 is the smaller value and wins; with the field at x = 2 the outer
    // max lifts the popup to 8.
    EXPECT_DOUBLE_EQ(popup.x,
                     std::max(8.0, std::min(field.x, 800 - popup.width - 8)));
    EXPECT_GE(popup.x, 8);
    EXPECT_GE(popup.y, 8);
    EXPECT_LE(popup.x + popup.width, 800 - 8 + 0.5);
    // Three outcomes: below with a gap of 6, above with the same gap, or pinned to y = 8 when
    // above does not fit either. A field at y = 560 allows a popup of up to 546 above it, one at y
    // = 150 only 136.
    if (c.below) {
      EXPECT_DOUBLE_EQ(popup.y, field.y + field.height + 6);
    } else if (field.y - popup.height - 6 >= 8) {
      EXPECT_NEAR(popup.y + popup.height, field.y - 6, 0.5) << "above";
    } else {
      EXPECT_DOUBLE_EQ(popup.y, 8) << "held at the top edge";
    }
  }
}

// The ring and the hue marker as opened on a colour: where they stand and
// that the ring is white on these three.
TEST(ColorField, OpeningPlacesTheRingAndTheHueMarker) {
  // Saturation runs along the area's 216 units and brightness up its 140. Red therefore stands at
  // (216, 0), grey 128 at (0, 69.7) and black at (0, 140), and each ring pixel chosen here lies 5
  // or 6 units to the side of that centre.
  const struct {
    const char *name;
    Color colour;
    Hsb hsb;
    double ring_x, ring_y; // a pixel on the ring, inside the area
    double area_x, area_y; // a pixel of the area away from the ring
  } cases[] = {
      {"pure red: the right top corner", {1, 0, 0, 1}, {0, 1, 1}, 210, 0, 200, 0},
      {"grey 128", {128 / 255.0, 128 / 255.0, 128 / 255.0, 1},
       {0, 0, 128 / 255.0}, 5, 69, 20, 69},
      {"black: no division by zero", {0, 0, 0, 1}, {0, 0, 0}, 5, 139, 30, 100},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    Field f(c.colour);
    f.open();
    const Hsb got = f.state()->hsb;
    EXPECT_NEAR(got.hue, c.hsb.hue, 1e-9);
    EXPECT_NEAR(got.saturation, c.hsb.saturation, 1e-9);
    EXPECT_NEAR(got.brightness, c.hsb.brightness, 1e-9);
    const auto picture = f.paint();
    const NodeId area = f.state()->nodes->area;
    EXPECT_TRUE(whitish(f.pixel_of(picture, area, c.ring_x, c.ring_y)))
        << std::hex << f.pixel_of(picture, area, c.ring_x, c.ring_y);
    EXPECT_FALSE(whitish(f.pixel_of(picture, area, c.area_x, c.area_y)))
        << "only the ring is white there";
    // Hue 0: the marker's left edge at 1, stroked 2 wide.
    const NodeId strip = f.state()->nodes->hue_strip;
    // The marker's two upright strokes are met at 1 and 7; 4 lies between them and 12 beyond them.
    EXPECT_TRUE(whitish(f.pixel_of(picture, strip, 1, 6)));
    EXPECT_TRUE(whitish(f.pixel_of(picture, strip, 7, 6)));
    EXPECT_FALSE(whitish(f.pixel_of(picture, strip, 4, 6)))
        << "the strip shows inside the marker";
    EXPECT_FALSE(whitish(f.pixel_of(picture, strip, 12, 6)));
  }
}

// The area picture runs from white at the top left to black at the bottom
// right whatever the hue; it is made again only for a new hue.
TEST(ColorField, TheAreaPictureIsWhiteToBlackForEveryHue) {
  Field f({1, 0, 0, 1});
  f.open();
  const PickerStatePtr s = f.state();
  for (const double hue : {0.0, 60.0, 200.0, 300.5, 359.9}) {
    // Written straight into the state, so refresh has to bring the picture up to date without any
    // pointer or key event.
    s->hsb = {hue, 0.3, 0.7};
    refresh(f.ui, s, false);
    ASSERT_TRUE(s->image_cache);
    // The cache is keyed by the exact hue, so 300.5 and 359.9 must not be rounded.
    EXPECT_EQ(s->image_cache->first, hue);
    const auto &frames = s->image_cache->second.frames();
    ASSERT_FALSE(frames.empty());
    const auto &image = frames.front().image;
    ASSERT_EQ(image.width(), 216);
    ASSERT_EQ(image.height(), 140);
    EXPECT_EQ(dori_ui::testing::pixel(image, 0, 0), 0xFFFFFFFFu) << hue;
    EXPECT_EQ(dori_ui::testing::pixel(image, 215, 139), 0xFF000000u) << hue;
    // The mask drops the opacity byte, because rgb_of gives only 0xRRGGBB. The last column has to
    // reach full saturation for this to match.
    EXPECT_EQ(dori_ui::testing::pixel(image, 215, 0) & 0xFFFFFF,
              rgb_of(from_hsb({hue, 1, 1})))
        << "the pure hue at the top right, " << hue;
  }
  // The address of the pixels identifies the picture: if refresh painted a new one into the cache,
  // the comparison below would see another buffer.
  const auto *pixels = s->image_cache->second.frames().front().image.pixels();
  s->hsb.saturation = 0.9;
  refresh(f.ui, s, false);
  EXPECT_EQ(s->image_cache->second.frames().front().image.pixels(), pixels)
      << "the same hue keeps its picture";
}

TEST(ColorField, HexTextsThatAreAndAreNotColours) {
  const struct {
    std::string typed;
    std::string field; // the field's colour afterwards
    std::string input; // the hex input's text afterwards
    bool heard;
  } cases[] = {
      {"#22c17a", "#22C17A", "#22C17A", true},
      {"  4f7dff ", "#4F7DFF", "#4F7DFF", true}, // six digits without "#"
      {"#12345", "#FF0000", "#FF0000", false},   // five digits
      {"#12345G", "#FF0000", "#FF0000", false},  // not hex
      {"#abc", "#FF0000", "#FF0000", false}, // three-digit forms are not taken
      {"#FFF", "#FF0000", "#FF0000", false},
      {"#1234G6", "#FF0000", "#FF0000", false},
      {"#d7262d", "#D7262D", "#D7262D", true}, // shown in upper case
      {"", "#FF0000", "#FF0000", false},
      {"#FF0000", "#FF0000", "#FF0000", false}, // the field's colour again
  };
  for (const auto &c : cases) {
    // A new red field for each row, so a refused text is always measured against #FF0000.
    Field f({1, 0, 0, 1});
    f.open();
    f.type_hex(c.typed);
    EXPECT_EQ(f.shown(), c.field) << c.typed;
    // A refused text does not stay in the input; it is replaced by the field's current colour.
    EXPECT_EQ(f.ui.text(f.state()->nodes->hex_input), c.input) << c.typed;
    // Typing the colour the field already has is valid but changes nothing, so the listener must
    // stay silent.
    EXPECT_EQ(f.heard, c.heard ? std::vector<std::string>{c.field}
                               : std::vector<std::string>{})
        << c.typed;
  }
}

// Typed with the keyboard into the focused input: Enter applies six digits
// without "#", anything else gets the current colour's text back.
TEST(ColorField, EnterInTheHexInput) {
  const struct {
    const char *typed;
    const char *field;
    const char *input;
    bool heard;
  } cases[] = {
      {"A1B2C3", "#A1B2C3", "A1B2C3", true}, // kept as typed while focused
      {"#12345", "#FF0000", "#FF0000", false},
      {"#FF0000", "#FF0000", "#FF0000", false},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.typed);
    Field f({1, 0, 0, 1});
    f.open();
    f.type_and_enter(c.typed);
    // The field takes the colour at once even though the focused input still lacks its "#".
    EXPECT_EQ(f.shown(), c.field);
    EXPECT_EQ(f.ui.text(f.state()->nodes->hex_input), c.input);
    EXPECT_EQ(f.heard, c.heard ? std::vector<std::string>{c.field}
                               : std::vector<std::string>{});
    EXPECT_TRUE(f.ui.popups().size() == 1) << "Enter leaves the popup open";
  }
}

TEST(ColorField, EscapeClosesThePopupAndItOpensAgain) {
  Field f({1, 0, 0, 1});
  f.open();
  // The key event goes to whatever has the focus, so the focus is put inside the popup first.
  f.ui.focus(f.state()->nodes->hex_input);
  f.press(dori_ui::event::key::kEscape);
  EXPECT_TRUE(f.ui.popups().empty());
  EXPECT_TRUE(f.heard.empty()) << "Escape commits nothing";
  f.open();
  EXPECT_EQ(f.ui.popups().size(), 1u);
  // After reopening, the state must name the nodes of the new popup, not those of the closed one.
  EXPECT_TRUE(f.ui.live(f.state()->nodes->root));
}

TEST(ColorField, DraggingFollowsLiveAndOnlyTheReleaseCommits) {
  Field f({1, 0, 0, 1});
  f.open();
  const NodeId area = f.state()->nodes->area;
  const dori_ui::ui::Bounds at = f.ui.bounds_in_window(area);
  const int before = f.changes;
  // The middle of the area: 108 / 216 and 70 / 140 both give 0.5. The move that follows overshoots
  // to the right and upwards, and both values are held at 1.
  f.pointer().press(at.x + 108, at.y + 70);
  f.pointer().move(at.x + 400, at.y - 50); // past the area's top right corner
  EXPECT_GT(f.changes, before) << "the field follows the drag";
  EXPECT_TRUE(f.heard.empty()) << "no listener while dragging";
  EXPECT_NEAR(f.state()->hsb.saturation, 1, 1e-9) << "held within the area";
  EXPECT_NEAR(f.state()->hsb.brightness, 1, 1e-9);
  f.pointer().release();
  // The drag ends on the colour the field started with, and the release still commits it. This
  // differs from the hex input, which says nothing for an unchanged colour.
  EXPECT_EQ(f.heard, std::vector<std::string>{"#FF0000"});

  f.heard.clear();
  const dori_ui::ui::Bounds strip =
      f.ui.bounds_in_window(f.state()->nodes->hue_strip);
  // 72 / 216 * 360 = 120. Saturation and brightness are still 1 from the drag before, so the
  // result is pure green.
  f.pointer().click_at(strip.x + 72,
                       strip.y + 6); // a third of the way: hue 120
  EXPECT_EQ(f.heard, std::vector<std::string>{"#00FF00"});
  EXPECT_EQ(f.shown(), "#00FF00");

  f.heard.clear();
  f.pointer().press(at.x + 100, at.y + 70);
  f.pointer().move(at.x - 40, at.y + 300); // past the bottom left corner
  f.pointer().release();
  // Past the left edge saturation stops at 0, past the bottom brightness stops at 0.
  EXPECT_NEAR(f.state()->hsb.saturation, 0, 1e-9);
  EXPECT_NEAR(f.state()->hsb.brightness, 0, 1e-9);
  EXPECT_EQ(f.heard, std::vector<std::string>{"#000000"});

  // Past the hue strip's right end: hue 360, the colour of hue 0.
  f.state()->hsb = {120, 1, 1};
  // The last drag left brightness at 0, where every hue is black; the state is set to full green
  // first so that the hue drag shows in the field's colour.
  f.pointer().press(strip.x + 100, strip.y + 6);
  f.pointer().move(strip.x + 500, strip.y + 6);
  // The hue stays 360 and is not wrapped to 0, or the marker would jump back to the strip's left
  // end.
  EXPECT_EQ(f.state()->hsb.hue, 360);
  EXPECT_EQ(f.shown(), "#FF0000");
  const auto picture = f.paint();
  // The marker's left stroke, which stood at 1 for hue 0, is now at 209. With its width of 6 the
  // right stroke falls at 215, still inside the 216 of the strip.
  EXPECT_TRUE(whitish(f.pixel_of(picture, f.state()->nodes->hue_strip, 209, 6)))
      << "the marker at the strip's end";
  f.pointer().release();
}

TEST(ColorField, ADotAndTheOldColourCommit) {
  Field f({1, 0, 0, 1});
  f.open();
  const NodeId root = f.state()->nodes->root;
  const NodeId dots = f.ui.children(root).back();
  f.pointer().click(f.ui.children(dots)[5]); // "#4F7DFF"
  EXPECT_EQ(f.heard, std::vector<std::string>{"#4F7DFF"});
  EXPECT_EQ(f.shown(), "#4F7DFF");
  // The old swatch keeps the colour from the moment of opening, so the dot's commit in between
  // does not change what it gives back.
  f.pointer().click(f.state()->nodes->old_swatch);
  EXPECT_EQ(f.heard, (std::vector<std::string>{"#4F7DFF", "#FF0000"}))
      << "back to the colour at opening";
}

TEST(ColorField, TypedTextSurvivesADragAndLosingFocusCommitsIt) {
  Field f({1, 0, 0, 1});
  f.open();
  const PickerStatePtr s = f.state();
  f.ui.focus(s->nodes->hex_input);
  f.ui.set_text(s->nodes->hex_input, "#8B5CF6");
  const dori_ui::ui::Bounds at = f.ui.bounds_in_window(s->nodes->area);
  // Pressing in the area must not take the focus from the input, or the typed text would be
  // committed here already.
  f.pointer().press(at.x + 108, at.y + 70);
  f.pointer().move(at.x + 50, at.y + 20);
  EXPECT_EQ(f.ui.text(s->nodes->hex_input), "#8B5CF6")
      << "what the player types is kept through a drag";
  EXPECT_NE(f.shown(), "#FF0000") << "while the field follows the drag";
  // The focus moves while the button is still held, so the typed colour has to win over the one
  // the drag has reached.
  f.ui.focus(f.field);
  EXPECT_EQ(f.heard, std::vector<std::string>{"#8B5CF6"})
      << "losing the focus commits it";
  EXPECT_EQ(f.shown(), "#8B5CF6");
  // Left to the end because a release commits as well and would add an entry to the list just
  // compared.
  f.pointer().release();
}

// Every kind of commit calls each listener once, in the order they were
// added, with an opaque colour; a listener may add a listener meanwhile.
TEST(ColorField, EachCommitCallsEveryListenerOnceInOrder) {
  // The commits are plain function pointers, so the lambdas capture nothing and get the field as
  // an argument.
  const struct {
    const char *name;
    void (*commit)(Field &);
    const char *hex;
  } cases[] = {
      {"a dot", [](Field &f) { f.pointer().click(f.dots()[3]); }, "#22C17A"},
      {"the old colour",
       [](Field &f) { f.pointer().click(f.state()->nodes->old_swatch); },
       "#FF0000"},
      {"Enter", [](Field &f) { f.type_and_enter("#2EC4B6"); }, "#2EC4B6"},
      {"focus loss",
       [](Field &f) {
         f.ui.focus(f.state()->nodes->hex_input);
         // Six digits without "#" are accepted on focus loss just as with Enter.
         f.ui.set_text(f.state()->nodes->hex_input, "4F7DFF");
         f.ui.focus(f.field);
       },
       "#4F7DFF"},
      {"a release in the area",
       [](Field &f) {
         const dori_ui::ui::Bounds at =
             f.ui.bounds_in_window(f.state()->nodes->area);
         // The bottom right corner has brightness 0, so it is black whatever the hue. A press and
         // a release are enough; no move is needed.
         f.pointer().press(at.x + 216, at.y + 140);
         f.pointer().release();
       },
       "#000000"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    Field f({1, 0, 0, 1}, 20, 20, 800, 600);
    std::vector<std::string> calls;
    // The scene's own listener was added in its constructor, which makes these two the second and
    // third. The "see-through" suffix makes the comparison fail if a colour arrives that is not
    // opaque.
    add_listener(f.ui, f.field, [&](Ui &, const Color &colour) {
      calls.push_back("second " + hex_text(colour) +
                      (colour.alpha == 1 ? "" : " see-through"));
    });
    add_listener(f.ui, f.field, [&](Ui &, const Color &colour) {
      calls.push_back("third " + hex_text(colour));
    });
    f.open();
    c.commit(f);
    EXPECT_EQ(f.heard, std::vector<std::string>{c.hex}) << "the first, once";
    EXPECT_EQ(calls, (std::vector<std::string>{std::string("second ") + c.hex,
                                               std::string("third ") + c.hex}));
  }

  Field f({1, 0, 0, 1});
  std::vector<std::string> calls;
  add_listener(f.ui, f.field, [&](Ui &u, const Color &) {
    calls.push_back("adder");
    // The size is 1 only in the very first call, so exactly one listener is added. In the second
    // commit the size is already 3 here.
    if (calls.size() == 1)
      add_listener(u, f.field,
                   [&](Ui &, const Color &) { calls.push_back("added"); });
  });
  add_listener(f.ui, f.field,
               [&](Ui &, const Color &) { calls.push_back("after"); });
  f.open();
  f.pointer().click(f.dots()[0]);
  EXPECT_EQ(calls, (std::vector<std::string>{"adder", "after"}))
      << "the walk goes on over the list as it was";
  // The listener added during the first commit now takes part, and comes last because it was
  // appended to the list.
  f.pointer().click(f.dots()[1]);
  EXPECT_EQ(calls, (std::vector<std::string>{"adder", "after", "adder", "after",
                                             "added"}));
}

// The popup's tree: the area, the hue strip, the hex row with "HEX" and the
// twelve dots in their order, under the window root's own inline style.
TEST(ColorField, ThePopupsTreeAndTheFieldsPicture) {
  {
    // The closed field alone, in a window just large enough for it.
    Field field({0.843, 0.149, 0.176, 1}, 12, 12, 180, 52);
    EXPECT_TRUE(dori_ui::testing::matches_golden(field.paint(), "color_field_x1"));
  }
  Field f({1, 0, 0, 1}, 20, 20, 300, 340);
  f.open();
  const NodeId root = f.state()->nodes->root;
  dori_launcher::testing::expect_description(
      dori_launcher::testing::describe_subtree(f.ui, root), "color_field_popup");
  std::vector<std::string> dots;
  for (const NodeId dot : f.dots()) {
    const std::string style = *f.ui.node(dot)->inline_style;
    // Takes the seven characters of "#RRGGBB" right after the property name; the check below then
    // rebuilds the whole style around them, so the dots may differ in nothing but colour.
    dots.push_back(style.substr(std::string("-fx-background-color: ").size(), 7));
    EXPECT_EQ(style, "-fx-background-color: " + dots.back() +
                         "; -fx-background-radius: 99; -fx-border-radius: 99; "
                         "-fx-border-color: rgba(255,255,255,0.18);");
  }
  EXPECT_EQ(dots, (std::vector<std::string>{
                      "#D7262D", "#FF7A3D", "#F7C548", "#22C17A", "#2EC4B6",
                      "#4F7DFF", "#8B5CF6", "#EC4899", "#FFFFFF", "#BDBDBD",
                      "#6B6B6B", "#000000"}));
  const dori_ui::ui::Bounds area = f.ui.bounds_in_window(f.state()->nodes->area);
  for (const NodeId dot : f.dots()) {
    const dori_ui::ui::Bounds b = f.ui.bounds_in_window(dot);
    EXPECT_DOUBLE_EQ(b.y, f.ui.bounds_in_window(f.dots().front()).y) << "one line";
    // Twelve dots in one line must not stick out past the colour area above them.
    EXPECT_LE(b.x + b.width, area.x + area.width) << "inside the area's width";
  }
  const std::string style = *f.ui.node(root)->inline_style;
  // The order counts: the popup's own background comes after the one copied from the window root,
  // and in CSS a later declaration of the same property overrides an earlier one.
  EXPECT_TRUE(style.starts_with("-fx-background-color: -dori-background; "
                                "-fx-background-color: #141011;"))
      << "the window root's style first: " << style;
  EXPECT_TRUE(f.ui.has_class(root, "root"));
}

TEST(ColorField, AFieldInNoWindowOpensNothing) {
  Ui ui;
  // The field is never inserted under a window, so there is nothing to click and open_popup is
  // called directly.
  const NodeId field = color_field(ui, {0, 0, 0, 1});
  open_popup(picker_state(ui, field), ui);
  // The call has to return without building nodes, leaving the state as it was before any opening.
  EXPECT_FALSE(picker_state(ui, field)->nodes);
  EXPECT_FALSE(picker_state(ui, ui.region()))
      << "another node has no picker state";
}

} // namespace
} // namespace dori_launcher::screens::dori_color_picker
