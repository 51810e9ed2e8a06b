// Text input painting: the caret column and its blinking, prompt, the
// selection across lines and in a password field, an unfocused input.

#include "dori/ui/paint/text_input.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>

#include "dori/canvas/gfx/surface.hpp"
#include "dori/testsupport/fake_clock.hpp"
#include "dori/ui/paint/background.hpp"
#include "dori/ui/textinput/editing.hpp"
#include "paint/paint_fixture.hpp"

namespace dori_ui::paint {
namespace {

using dori_canvas::gfx::Surface;
using node::NodeId;
using testing::alpha;
using testing::pixel;
using testing::Scene;

// Opaque 0xAARRGGBB. Tests compare whole pixels with it, so a pixel that a glyph or a soft edge
// has tinted does not count as highlight.
constexpr std::uint32_t kHighlightBlue = 0xFF0096C9;

// A text input with a view filled in by hand, painted straight onto a surface. The caret's place
// comes from the view's fixed numbers and does not follow data().caret, so a test that needs it
// elsewhere must move view.caret_x itself.
struct InputScene : Scene {
  NodeId input;
  InputView view;

  explicit InputScene(std::string_view text, std::string_view style = "-fx-text-fill: black;") : Scene(120, 60) {
    input = ui.text_field(text, false, "text-field", "TextField");
    ui.insert_child(root, ui::Ui::kEnd, input);
    ui.set_style(input, std::string("-fx-font-family: Geist; ") + std::string(style));
    ui.resize(input, 100, 50);
    // With the window holding the system's focus, the tests below differ only in whether the input
    // itself is focused.
    ui.windows()[window].system_focus = true;
    show(std::string(text));
    view.origin_x = 4;
    view.origin_y = 3;
    view.content_left = 4;
    view.content_top = 3;
    view.content_width = 92;
    view.content_height = 44;
    view.caret_x = 10.7;
    view.caret_top = 3;
    // With the top at 3, the caret fills rows 3 to 19, and row 20 is the first one below it.
    view.caret_height = 17;
  }
  node::TextInputData& data() { return *ui.node(input)->kind.get<node::TextInputData>(); }
  // Changes what is displayed and leaves the input's own text alone. The layout is made before the
  // string is moved away, and both must describe the same text because offsets into one are used
  // with the other.
  void show(std::string display) {
    view.layout = text::layout_text(css::Font::make("Geist", 13), display, true, 0, 0);
    view.display = std::move(display);
  }
  // Styles are computed first, since the painter is called without a window paint. Each call
  // starts on a new surface, so no ink is left from the paint before.
  dori_canvas::gfx::Image paint_input() {
    restyle(root);
    auto surface = Surface::make(120, 60);
    paint_text_input(ui, surface->canvas(), input, view);
    return surface->snapshot();
  }
};

TEST(Caret, AtX10Point7CoversExactlyColumn10AndBlinks) {
  // Nothing advances the clock before the input is focused, so at_ms counts from the moment of
  // focus.
  dori::testsupport::FakeClock clock;
  InputScene s("");
  s.ui.focus(s.input);
  ASSERT_TRUE(s.ui.node(s.input)->state & node::kFocused);
  struct Case {
    int at_ms;
    bool shown;
  };
  int now = 0;
  for (const Case& c : {Case{0, true}, Case{499, true}, Case{500, false}, Case{999, false}, Case{1000, true}}) {
    // The case times are absolute and the clock moves by steps, so this advances by 0, 499, 1, 499
    // and 1 ms, landing on both sides of each change.
    clock.advance(std::chrono::milliseconds(c.at_ms - now));
    now = c.at_ms;
    const auto image = s.paint_input();
    EXPECT_EQ(alpha(pixel(image, 10, 10)), c.shown ? 255 : 0) << c.at_ms << " ms";
    EXPECT_EQ(alpha(pixel(image, 9, 10)), 0) << "not anti-aliased";
    EXPECT_EQ(alpha(pixel(image, 11, 10)), 0);
    EXPECT_EQ(alpha(pixel(image, 10, 2)), 0);
    EXPECT_EQ(alpha(pixel(image, 10, 19)), c.shown ? 255 : 0);
    EXPECT_EQ(alpha(pixel(image, 10, 20)), 0);
  }
  s.ui.set_fixed_clock(0);
  EXPECT_EQ(alpha(pixel(s.paint_input(), 10, 10)), 255) << "the fixed clock always shows it";
}

TEST(Caret, AnUnfocusedInputShowsItsTextWithoutCaretOrSelection) {
  InputScene s("Hello");
  // Moved to the right of the word, so ink in this column could only be a caret.
  s.view.caret_x = 60;
  s.data().anchor = 0;
  s.data().caret = 5;
  auto image = s.paint_input();
  int ink = 0, blue = 0;
  for (int y = 0; y < 60; ++y) {
    for (int x = 0; x < 120; ++x) {
      ink += alpha(pixel(image, x, y)) > 0;
      blue += pixel(image, x, y) == kHighlightBlue;
    }
  }
  EXPECT_GT(ink, 0);
  EXPECT_EQ(blue, 0);
  // Anchor and caret now meet, which leaves no selection. This is the state in which a focused
  // input would show its caret.
  s.data().anchor = 5;
  EXPECT_EQ(alpha(pixel(s.paint_input(), 60, 10)), 0);
}

// A prompt wider than the input: a wrapping text area shows its second line
// under the first; anything else keeps one line (cut at the input's edge).
TEST(Prompt, AWrappingTextAreaWrapsItsPromptAtItsWidth) {
  for (const bool wrap : {false, true}) {
    InputScene s("");
    // Multiline in both runs, so wrapping alone decides whether there is a second line.
    s.data().multiline = true;
    s.data().wrap = wrap;
    s.data().prompt = std::make_shared<const std::string>("HHHH HHHH HHHH HHHH");
    const auto image = s.paint_input();
    int first = 0, second = 0;
    // The columns are the content box, 4 to 4 + 92. Rows 18 to 22 are left out so that the first
    // line's ink is not counted for the second.
    for (int x = 4; x < 96; ++x) {
      for (int y = 4; y < 18; ++y) first += alpha(pixel(image, x, y)) > 0;
      for (int y = 23; y < 37; ++y) second += alpha(pixel(image, x, y)) > 0;
    }
    EXPECT_GT(first, 0) << wrap;
    EXPECT_EQ(second > 0, wrap) << wrap;
  }
}

TEST(Prompt, GreyWhenEmptyAndHiddenByATransparentFill) {
  for (const bool transparent : {false, true}) {
    InputScene s("", transparent ? "-fx-prompt-text-fill: transparent;" : "");
    s.data().prompt = std::make_shared<const std::string>("HHHH");
    const auto image = s.paint_input();
    int grey = 0, other = 0;
    for (int y = 0; y < 60; ++y) {
      for (int x = 0; x < 120; ++x) {
        const std::uint32_t p = pixel(image, x, y);
        // Partly covered pixels do not hold the exact fill colour, so only opaque ones are sorted
        // into grey and other.
        if (alpha(p) < 255) continue;  // edges
        (testing::red(p) == 128 && testing::green(p) == 128 && testing::blue(p) == 128 ? grey : other)++;
      }
    }
    EXPECT_EQ(grey > 0, !transparent);
    EXPECT_EQ(other, 0);
  }
  InputScene composing("");
  composing.data().prompt = std::make_shared<const std::string>("HHHH");
  // The text is still empty here, so it is the composition alone that must hide the prompt.
  composing.data().preedit = "x";
  composing.ui.focus(composing.input);
  composing.ui.set_fixed_clock(0);
  const auto image = composing.paint_input();
  // No prompt; the composition at the caret with a one-unit underline.
  EXPECT_EQ(alpha(pixel(image, 30, 10)), 0);
  // Row 19 is the last row of the caret's box (3 + 17 - 1), and the underline fills just that one:
  // row 18 above it is not fully covered.
  EXPECT_EQ(alpha(pixel(image, 12, 19)), 255);
  EXPECT_EQ(alpha(pixel(image, 12, 18)) < 255, true);
}

// Coordinates are cut to the pixel that holds them, so 4.5 reads column 4.
bool highlighted(const dori_canvas::gfx::Image& image, double x, double y) {
  return pixel(image, static_cast<int>(x), static_cast<int>(y)) == kHighlightBlue;
}

// The offsets count the line break: 1 is before the second x of the first line, 2 is the break,
// and 4 is before the second x of the second line. The highlight therefore runs from b past the
// first line's end, then from the second line's start to d.
TEST(Selection, TwoLinesFromTheStartToTheEndOffset) {
  // Letters of x-height leave the top row of each line to the highlight.
  InputScene s("xx\nxx");
  s.ui.focus(s.input);
  s.data().anchor = 1;
  s.data().caret = 4;
  const auto image = s.paint_input();
  const text::TextLayout& layout = *s.view.layout;
  const double b = 4 + layout.lines[0].glyphs[1].x;
  const double end0 = 4 + layout.lines[0].advance;
  const double d = 4 + layout.lines[1].glyphs[1].x;
  const double top1 = 3 + layout.line_advance;
  // The top row of the line is read, just left and just right of where the selection starts.
  EXPECT_FALSE(highlighted(image, b - 1, 3));
  EXPECT_TRUE(highlighted(image, b + 0.5, 3));
  EXPECT_TRUE(highlighted(image, end0 + 3, 3)) << "the first line's end position + 4";
  EXPECT_FALSE(highlighted(image, end0 + 5, 3));
  EXPECT_TRUE(highlighted(image, 4.5, top1));
  EXPECT_TRUE(highlighted(image, d - 1, top1));
  EXPECT_FALSE(highlighted(image, d + 1, top1));
}

// Each dot takes three bytes in UTF-8, so offsets 0 to 3 of the text must become 0 to 9 of the
// display. Used unchanged, 3 would end the highlight after the first dot, and the check just
// before the end would fail.
TEST(Selection, APasswordFieldHighlightsTheDisplayOffsets) {
  InputScene s("abc");
  s.data().masked = true;
  s.show("\u25CF\u25CF\u25CF");
  s.ui.focus(s.input);
  s.data().anchor = 0;
  s.data().caret = 3;
  const auto image = s.paint_input();
  const double end = 4 + s.view.layout->lines[0].advance;
  EXPECT_TRUE(highlighted(image, 4.5, 3));
  EXPECT_TRUE(highlighted(image, end - 1, 3)) << "offsets 0 to 9 of the display";
  EXPECT_FALSE(highlighted(image, end + 1, 3));
}

class TextFieldGolden : public ::testing::TestWithParam<double> {};

TEST_P(TextFieldGolden, TextWithCaret) {
  InputScene s("Hello", "-fx-text-fill: #202020; -fx-background-color: white; -fx-border-color: #4080c0;");
  s.ui.focus(s.input);
  s.ui.set_fixed_clock(0);
  // Equal offsets mean no selection, so the image holds the text and the caret only.
  s.data().caret = s.data().anchor = 1;
  // paint_background reads the computed style directly, so it must exist before that call.
  s.restyle(s.root);
  const double scale = GetParam();
  auto surface = Surface::make(static_cast<int>(100 * scale), static_cast<int>(26 * scale));
  surface->canvas().scale(scale, scale);
  paint_background(surface->canvas(), *s.ui.node(s.input)->computed, 100, 26);
  // The default height of 44 is meant for the taller input. From 3, a height of 20 ends at 23,
  // inside the 26 units painted here.
  s.view.content_height = 20;
  paint_text_input(s.ui, surface->canvas(), s.input, s.view);
  EXPECT_TRUE(testing::matches_golden(surface->snapshot(), "text_field_x" + std::to_string(static_cast<int>(scale))));
}

// A real text field in a window: the text input model places its text and
// caret, and painting the window paints them.
TEST_P(TextFieldGolden, FieldInAWindowWithItsCaret) {
  const double scale = GetParam();
  Scene s(100, 26, scale);
  const NodeId field = s.ui.text_field("Hello", false, "text-field", "TextField");
  s.ui.insert_child(s.root, ui::Ui::kEnd, field);
  s.ui.set_style(field,
                 "-fx-font-family: Geist; -fx-text-fill: #202020; -fx-background-color: white; "
                 "-fx-border-color: #4080c0; -fx-padding: 4 6;");
  s.ui.resize(field, 100, 26);
  s.ui.windows()[s.window].system_focus = true;
  s.ui.focus(field);
  s.ui.set_fixed_clock(0);
  textinput::set_caret(s.ui, field, 2, false);
  const auto image = s.paint();
  EXPECT_TRUE(testing::matches_golden(image, "text_field_window_x" + std::to_string(static_cast<int>(scale))));
  const auto caret = textinput::caret_position(s.ui, field);
  ASSERT_TRUE(caret);
  EXPECT_GT(caret->x, 6) << "after the padding and the first two letters";
  // The floor is taken in units before scaling, as the caret starts on a whole unit: an x of 13.6
  // at scale 2 reads column 26, not 27.
  const int x = static_cast<int>(std::floor(caret->x) * scale);
  const int y = static_cast<int>((caret->top + caret->height / 2) * scale);
  // The caret has the colour of the text fill, and the pixel just below it shows the white
  // background again.
  EXPECT_EQ(pixel(image, x, y), 0xFF202020u);
  EXPECT_EQ(pixel(image, x, static_cast<int>((caret->top + caret->height) * scale) + 1), 0xFFFFFFFFu);
  // Unfocused, the caret goes and the text stays.
  s.ui.focus(s.root);
  const auto unfocused = s.paint();
  EXPECT_NE(pixel(unfocused, x, y), 0xFF202020u);
  int ink = 0;
  // Counts what is not white along the row through the caret's middle. A border one unit wide
  // gives at most 4 such pixels, two on each side at scale 2, so more than 4 means that letters
  // are still there.
  for (int i = 0; i < unfocused.width(); ++i) ink += pixel(unfocused, i, y) != 0xFFFFFFFFu;
  EXPECT_GT(ink, 4);
}

// Whole scales only, because the golden names keep just the integer part.
INSTANTIATE_TEST_SUITE_P(Scales, TextFieldGolden, ::testing::Values(1.0, 2.0));

}  // namespace
}  // namespace dori_ui::paint
