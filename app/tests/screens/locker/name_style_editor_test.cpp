// The name-style editor: its eleven nodes with their exact texts (the
// window tree described and pictured; DORI_UPDATE_GOLDEN=1 writes both
// anew), the motion rows and their enabling, slider moves that save without
// a rebuild, the marks of presets, effects and icons, a preset click that
// keeps the editor and moves its marks, every other change shown by the same
// nodes, and the toggles.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "dori/core/shared/name_style.hpp"
#include "dori/ui/anim/frame_timer.hpp"
#include "screens/locker/name_style_editor_fixture.hpp"
#include "start/describe_fixture.hpp"

namespace dori_launcher::screens::locker::name_style_editor {
namespace {

using testing::EditorScene;
using testing::NameStyle;
using testing::preset;
namespace model = dori_core::shared::name_style;

// Drives the name-style editor in a test scene: a test can set a starting style, builds the
// editor, finds nodes by tree position or label, then clicks cards or moves sliders and compares
// the nodes, the cached style and the saved file. The starting style has to be set before the
// build. Node positions are shared knowledge here: 0 is the header, 1 to 8 are the captioned
// sections, 9 is the reset button and 10 the closing note. Tests that compare preview pixels hold
// a fake clock, because the previews are animated.
constexpr const char* kSelectedCard = "-fx-background-color: -dori-accent-soft; -fx-border-color: -dori-accent;";

// The sliders of the MOTION section: speed, then spread.
std::vector<NodeId> sliders(EditorScene& e, const std::vector<NodeId>& nodes) { return e.of_type(nodes[4], "Slider"); }

// The cards of a section's FlowPane that carry the selected look.
std::size_t marked(EditorScene& e, NodeId section) {
  // Walks the whole section and counts the VBox nodes whose style contains the complete selected
  // text, both background and border. The icons of the ICON section carry a different accent
  // style, so their mark is checked directly on the node instead.
  std::size_t count = 0;
  for (const NodeId n : e.all(section)) {
    if (e.ui.node(n)->type_name == "VBox" && e.style_of(n).find(kSelectedCard) != std::string::npos) ++count;
  }
  return count;
}

TEST(NameStyleEditor, BuildsElevenNodesWithTheirTexts) {
  // The clock is declared before the scene so that it is in force when the previews are made and
  // is destroyed after them. The golden picture at the end depends on it, since a moving gradient
  // would otherwise differ from run to run.
  dori::testsupport::FakeClock clock;
  EditorScene e;
  const auto nodes = e.build();
  // An assertion rather than an expectation: the lines below index up to nodes[10], which would
  // read past the end if the build returned fewer.
  ASSERT_EQ(nodes.size(), 11u);
  const char* captions[] = {"PRESETS", "EFFECT", "COLOURS", "MOTION", "FONT", "ICON", "LETTERS", "SHOW IT IN"};
  // The caption is the first child of its section, and the sections start one place after the
  // header, so captions[0] belongs to nodes[1] and captions[7] to nodes[8].
  for (std::size_t i = 0; i < 8; ++i) EXPECT_EQ(e.ui.text(e.ui.children(nodes[i + 1]).front()), captions[i]);
  EXPECT_TRUE(e.ui.has_class(nodes[0], "card"));
  EXPECT_EQ(e.ui.text(e.labelled("Show my name style")), "Show my name style");
  EXPECT_EQ(e.ui.text(e.labelled("Wave \u00b7 Minecraft")), "Wave \u00b7 Minecraft") << "the default's effect and font";
  EXPECT_TRUE(e.ui.has_class(e.labelled("Off"), "ghost-button"));
  EXPECT_EQ(e.ui.text(nodes[9]), "Reset to default");
  EXPECT_EQ(e.ui.text(nodes[10]),
            "What you see of other players' name styles is set in game: Dori Network settings.");
  // One Canvas per preview: 27 presets, 21 effects and 9 fonts. They add up to the 57 previews
  // that a later test expects to survive each change, so a new preset, effect or font has to be
  // counted in both places.
  EXPECT_EQ(e.of_type(nodes[1], "Canvas").size(), 27u);
  EXPECT_EQ(e.of_type(nodes[2], "Canvas").size(), 21u);
  EXPECT_EQ(e.of_type(nodes[5], "Canvas").size(), 9u);
  EXPECT_EQ(e.ui.text(e.labelled("A gradient that flows along")), "A gradient that flows along");

  dori_launcher::testing::expect_description(dori_launcher::testing::describe_subtree(e.ui, e.host),
                                             "name_style_editor");
  EXPECT_TRUE(dori_ui::testing::matches_golden(e.paint(), "name_style_editor_x1"));
}

TEST(NameStyleEditor, MotionLabelsAndWhichEffectsEnableTheSliders) {
  const struct {
    std::int32_t speed;
    const char* text;
  } speeds[] = {{1, "0.1x"}, {10, "1.0x"}, {25, "2.5x"}, {40, "4.0x"}};
  // The speed is kept as a whole number of tenths, so 25 reads "2.5x". For the spread only the
  // side of 5 matters: 4 and 1 both read "Tight", 6 and 9 both read "Wide".
  for (const auto& s : speeds) EXPECT_EQ(speed_text(s.speed), s.text);
  const struct {
    std::int32_t spread;
    const char* text;
  } spreads[] = {{4, "Tight"}, {5, "Normal"}, {6, "Wide"}, {1, "Tight"}, {9, "Wide"}};
  for (const auto& s : spreads) EXPECT_EQ(spread_text(s.spread), s.text);

  std::uint32_t mask = 0;
  // Sets bit i when effect i has no use for the spread slider, so one number pins all 21 effects.
  // Bits 0, 6 to 8, 10 and 14 to 20 are set, which leaves the spread enabled for effects 1 to 5, 9
  // and 11 to 13. A new or reordered effect changes the expected mask.
  for (unsigned i = 0; i < 21; ++i) mask |= spread_disabled(static_cast<Effect>(i)) ? 1u << i : 0u;
  EXPECT_EQ(mask, 0x1FC5C1u);

  // One effect for each combination of the two flags: both sliders off, only the speed off, only
  // the spread off, and neither off. This shows that the two are decided independently and that
  // the built nodes follow the rule functions.
  const struct {
    Effect effect;
    bool speed_off, spread_off;
  } rules[] = {{Effect::Solid, true, true}, {Effect::Gradient, true, false}, {Effect::Neon, false, true},
               {Effect::Wave, false, false}};
  for (const auto& r : rules) {
    SCOPED_TRACE(std::string(effect_title(r.effect)));
    // A fresh scene for each rule, since the effect is set before the build and the disabled state
    // is read from the newly built sliders.
    EditorScene e;
    NameStyle style = preset("Dori");
    style.effect = r.effect;
    e.start_with(style);
    const auto nodes = e.build();
    const auto both = sliders(e, nodes);
    ASSERT_EQ(both.size(), 2u);
    EXPECT_EQ(e.ui.node(both[0])->disabled, r.speed_off);
    EXPECT_EQ(e.ui.node(both[1])->disabled, r.spread_off);
  }
}

TEST(NameStyleEditor, SliderMovesSaveWithoutARebuild) {
  EditorScene e;
  e.start_with(preset("Dori"));
  const auto nodes = e.build();
  const auto both = sliders(e, nodes);
  ASSERT_EQ(both.size(), 2u);
  // The value label is the last child of the row that holds the slider, so it is reached through
  // the slider's parent. Both labels are fetched once, before the moves, and a rebuild would leave
  // these ids pointing at the old nodes.
  const NodeId speed_label = e.ui.children(*e.ui.node(both[0])->parent).back();
  const NodeId spread_label = e.ui.children(*e.ui.node(both[1])->parent).back();
  EXPECT_EQ(e.saved_style(), "1|wave|10|bg|ff2d3c,ff7a7e,ffd1d3|1|ctn");
  // The count is taken after the saved style has been read, so the write from the starting style
  // is already in it and only later moves can raise it.
  const std::size_t before = writes();

  e.ui.set_slider_value(both[0], 10.2);  // rounds to the speed it has
  EXPECT_EQ(e.ui.text(speed_label), "1.0x");
  e.saved();
  EXPECT_EQ(writes(), before) << "a move to the value it has writes nothing";

  // The slider gives fractions, and the style keeps whole tenths: 24.6 becomes 25, shown as "2.5x"
  // and saved as the third field of the text. The other fields must come through unchanged.
  e.ui.set_slider_value(both[0], 24.6);
  EXPECT_EQ(e.ui.text(speed_label), "2.5x");
  EXPECT_EQ(current().speed, 25);
  EXPECT_EQ(e.saved_style(), "1|wave|25|bg|ff2d3c,ff7a7e,ffd1d3|1|ctn");

  // Unlike the check on the speed above, this one reads the slider back: the thumb itself must
  // land on 5.0 after a move to 4.6, not only the stored value.
  e.ui.set_slider_value(both[1], 4.6);
  EXPECT_EQ(e.ui.slider_value(both[1]), 5.0) << "spread snaps to the whole number";
  EXPECT_EQ(e.ui.text(spread_label), "Normal");
  e.ui.set_slider_value(both[1], 7);
  EXPECT_EQ(e.ui.text(spread_label), "Wide");
  EXPECT_EQ(current().spacing, 7);
  // Slider moves do not run the editor's change callback, whereas a click on a card or toggle runs
  // it once. Calling it here would count a change for every step of a drag.
  EXPECT_EQ(e.changes, 0);
  EXPECT_TRUE(e.ui.live(both[0])) << "the editor's nodes stay";
}

TEST(NameStyleEditor, MarksThePresetEqualInEveryField) {
  EditorScene e;
  e.start_with(preset("Dori"));
  auto nodes = e.build();
  EXPECT_EQ(marked(e, nodes[1]), 1u);
  // A copy that differs from the preset in its icon alone. A comparison that skipped a field would
  // still mark the card, so this guards the rule that a mark means full equality.
  NameStyle near = preset("Dori");
  near.icon = 2;
  e.start_with(near);
  nodes = e.build();
  EXPECT_EQ(marked(e, nodes[1]), 0u) << "one field apart marks none";

  // A click on a preset card saves it and marks it; the header names its
  // effect.
  const model::Preset& other = model::presets()[3];
  // The section's second child, after the caption, holds the cards in the order of presets(), so
  // index 3 picks the card for the same entry as the model's list.
  const NodeId card = e.ui.children(e.ui.children(nodes[1])[1])[3];
  e.click(card);
  EXPECT_EQ(model::to_text(current()), model::to_text(other.style));
  // The parts are read again from the host and the card is looked up anew, so these checks hold
  // whether or not the click kept the nodes. Keeping them is tested separately.
  nodes = std::vector<NodeId>(e.ui.children(e.host));
  EXPECT_EQ(marked(e, nodes[1]), 1u);
  EXPECT_EQ(e.style_of(e.ui.children(e.ui.children(nodes[1])[1])[3]).find(kSelectedCard) !=
                std::string::npos,
            true);
  EXPECT_EQ(e.ui.text(e.ui.children(e.ui.children(nodes[0])[0])[1]),
            std::string(effect_title(other.style.effect)) + " \u00b7 Minecraft");
  EXPECT_EQ(e.saved_style(), model::to_text(other.style));
}

// Runs the previews' frame timers as the frame pulse does.
void tick_previews(EditorScene& e, std::uint64_t ns) {
  // The handlers are copied out before any of them runs. A handler receives the Ui and could add
  // or drop timers, which would disturb the loop over the timer list. Slots that are free or
  // inactive are skipped, and the name restricts the tick to the previews' own timers.
  std::vector<decltype(dori_ui::anim::FrameTimer::handler)> handlers;
  for (const dori_ui::anim::FrameTimer& t : e.ui.frame_timers()) {
    if (t.slot != dori_ui::anim::kTimerFree && t.active && std::string_view(t.name) == "name_preview frame") {
      handlers.push_back(t.handler);
    }
  }
  for (const auto& h : handlers) (*h)(e.ui, ns);
}

// A separate base because bases are constructed in the order listed: with FixedClock first, the
// fake clock exists before EditorScene and outlives it. As an ordinary member of DoriEditor it
// would come into being only after the scene.
struct FixedClock {
  dori::testsupport::FakeClock clock;
};

// The editor built over the "Dori" preset on a fixed clock: its eleven
// parts, its previews and its two sliders.
struct DoriEditor : FixedClock, EditorScene {
  std::vector<NodeId> nodes;
  std::vector<NodeId> previews;
  std::vector<NodeId> both;
  // The order matters: the style has to be in place before the build, and the sliders are found
  // through nodes, which the build fills. The ids stored here are the reference that later checks
  // compare against to prove that nothing was rebuilt.
  DoriEditor() {
    start_with(preset("Dori"));
    nodes = build();
    previews = of_type(host, "Canvas");
    both = sliders(*this, nodes);
  }
};

TEST(NameStyleEditor, APresetClickKeepsTheEditorAndMovesWhatShowsTheStyle) {
  DoriEditor e;
  ASSERT_EQ(e.both.size(), 2u);
  const auto cards = e.ui.children(e.ui.children(e.nodes[1])[1]);
  const auto& all = model::presets();
  // The position in presets() doubles as the position of the card. If the name were gone, find_if
  // would give the end and the index would equal the number of presets, which the assertion below
  // stops before cards is indexed.
  const auto mint = static_cast<std::size_t>(
      std::find_if(all.begin(), all.end(), [](const model::Preset& p) { return p.name == "Mint"; }) - all.begin());
  ASSERT_LT(mint, cards.size());
  const NameStyle chosen = all[mint].style;  // Solid, one colour, icon 18, no letter flags
  // Taken before the click, so the same Canvas is examined before and after its next frame.
  const NodeId font_preview = e.of_type(e.nodes[5], "Canvas").front();

  e.click(cards[mint]);
  e.settle();
  EXPECT_EQ(e.changes, 1);
  EXPECT_EQ(std::vector<NodeId>(e.ui.children(e.host)), e.nodes) << "the editor's nodes stay";
  EXPECT_EQ(e.of_type(e.host, "Canvas"), e.previews) << "so do its previews";
  EXPECT_EQ(sliders(e, e.nodes), e.both);
  EXPECT_EQ(marked(e, e.nodes[1]), 1u);
  EXPECT_NE(e.style_of(cards[mint]).find(kSelectedCard), std::string::npos) << "the new card is marked";
  EXPECT_EQ(e.ui.text(e.ui.children(e.ui.children(e.nodes[0])[0])[1]), "Solid \u00b7 Minecraft");
  EXPECT_EQ(marked(e, e.nodes[2]), 1u);
  EXPECT_NE(e.style_of(e.ui.children(e.ui.children(e.ui.children(e.nodes[2])[1])[0])[0]).find(kSelectedCard),
            std::string::npos)
      << "the Solid effect card";
  e.labelled("One colour, no movement");
  // Mint is Solid while the editor was built for Wave, so both sliders have to change from enabled
  // to disabled in place.
  EXPECT_TRUE(e.ui.node(e.both[0])->disabled && e.ui.node(e.both[1])->disabled) << "Solid moves nothing";
  EXPECT_EQ(e.ui.text(e.ui.children(*e.ui.node(e.both[0])->parent).back()), speed_text(chosen.speed));
  EXPECT_EQ(e.ui.text(e.of_type(e.nodes[3], "TextField").front()), "#3ddc97") << "the colours are the preset's";
  EXPECT_NE(e.style_of(e.ui.children(e.ui.children(e.nodes[6])[1])[18]).find("-dori-accent"), std::string::npos);
  e.labelled("\u25cb Bold");
  EXPECT_EQ(e.saved_style(), model::to_text(chosen));

  // The font cards draw the new style at their next frame, hovered or not.
  NameStyle drawn = chosen;
  // The font cards leave the icon out, so the expected picture is the chosen style with icon 0. It
  // is drawn with the text, width and font size of those cards.
  drawn.icon = 0;
  const auto font_frame = e.frame(drawn, "Aspen", 140, 15);
  // The click changes the style but does not repaint the preview: until a frame timer runs, the
  // Canvas still shows the old style. The tick below passes 40 ms, after which the picture has to
  // match exactly.
  EXPECT_FALSE(dori_ui::testing::same_pixels(e.picture(font_preview), font_frame));
  tick_previews(e, 40'000'000);
  EXPECT_TRUE(dori_ui::testing::same_pixels(e.picture(font_preview), font_frame));
}

// Each card, button and toggle shows its change with the nodes of the one
// build: the eleven parts, the 57 previews and the sliders stay while the
// marks, labels and values move (the colours' hint too), and a colour typed
// but not confirmed stays in its field until the colours change.
TEST(NameStyleEditor, EveryChangeIsShownByTheSameNodes) {
  DoriEditor e;
  ASSERT_EQ(e.previews.size(), 57u);
  // These helpers walk down from the section on each call instead of keeping ids. The effect cards
  // sit one level deeper than the font cards and the icons.
  const auto effect_card = [&](std::size_t i) {
    return e.ui.children(e.ui.children(e.ui.children(e.nodes[2])[1])[0])[i];
  };
  const auto font_card = [&](std::size_t i) { return e.ui.children(e.ui.children(e.nodes[5])[1])[i]; };
  const auto icon = [&](std::size_t i) { return e.ui.children(e.ui.children(e.nodes[6])[1])[i]; };
  const auto selected = [&](NodeId card) { return e.style_of(card).find(kSelectedCard) != std::string::npos; };
  const NodeId field = e.of_type(e.nodes[3], "TextField").front();
  // An unfinished colour, typed but not confirmed. It shows whether a change elsewhere refills the
  // field, which would lose what the user is typing.
  e.ui.set_text(field, "#12");

  // The rows run in order on one editor, and each builds on the ones before. The reset row expects
  // enabled() because the switch row turned it on, and the added colour makes 4 because the preset
  // starts with 3. Targets are functions so that a label is looked up only when its turn comes.
  const struct {
    const char* what;
    std::function<NodeId()> target;
    std::function<bool()> shown;
    bool in_colours = false;  // the clicked node is made anew with its section
  } changes[] = {
      {"an effect card", [&] { return effect_card(3); },
       [&] {
         const char* hint = "Rainbow makes its own colours - these are used by the other effects.";
         return current().effect == Effect::Rainbow && selected(effect_card(3)) && marked(e, e.nodes[2]) == 1 &&
                e.ui.text(e.labelled("Every colour, always moving")) == "Every colour, always moving" &&
                e.ui.text(e.labelled(hint)) == hint;
       }},
      {"a font card", [&] { return font_card(3); },
       [&] { return current().font == 3 && selected(font_card(3)) && marked(e, e.nodes[5]) == 1; }},
      {"an icon", [&] { return icon(5); },
       [&] { return current().icon == 5 && e.style_of(icon(5)).find("-dori-accent") != std::string::npos; }},
      {"a letter", [&] { return e.labelled("\u25cb Italic"); },
       [&] { return current().italic && e.ui.has_class(e.labelled("\u25cf Italic"), "segmented-button-active"); }},
      {"the direction", [&] { return e.labelled("\u25cb Reverse direction"); },
       [&] {
         return current().reverse &&
                e.ui.has_class(e.labelled("\u25cf Reverse direction"), "segmented-button-active");
       }},
      {"the switch", [&] { return e.labelled("Off"); },
       [&] { return enabled() && e.ui.has_class(e.labelled("On"), "primary-button"); }},
      {"a colour added", [&] { return e.labelled("+"); },
       [&] {
         const NodeId swatches = e.ui.children(e.ui.children(e.nodes[3])[1]).front();
         return current().colors.size() == 4 && e.of_type(swatches, "Circle").size() == 4;
       },
       true},
      {"the reset", [&] { return e.labelled("Reset to default"); },
       [&] {
         return model::to_text(current()) == model::to_text(model::default_style()) && enabled() &&
                e.ui.text(e.labelled("Wave \u00b7 Minecraft")) == "Wave \u00b7 Minecraft";
       }},
  };
  int shown = 0;
  for (const auto& change : changes) {
    SCOPED_TRACE(change.what);
    // Resolved once, before the click, because the label may change with it: "Off" becomes "On".
    // The id is kept to ask afterwards whether the very node that was clicked is still live.
    const NodeId target = change.target();
    e.click(target);
    e.settle();
    // The expected count rises by one per row, so a click that reports twice, or not at all, fails
    // at its own row.
    EXPECT_EQ(e.changes, ++shown);
    EXPECT_TRUE(change.shown());
    EXPECT_EQ(std::vector<NodeId>(e.ui.children(e.host)), e.nodes) << "the editor's parts stay";
    EXPECT_EQ(e.of_type(e.host, "Canvas"), e.previews) << "so do its previews";
    EXPECT_EQ(sliders(e, e.nodes), e.both);
    EXPECT_EQ(e.ui.live(target), !change.in_colours) << "the clicked node stays outside COLOURS";
    if (e.ui.live(field)) {
      EXPECT_EQ(e.ui.text(field), "#12") << "the typed colour waits for Enter";
    }
  }
  EXPECT_FALSE(e.ui.live(field)) << "the COLOURS section was made anew once its colours changed";
}

TEST(NameStyleEditor, EffectCardsShowBoldLettersWithoutTheRest) {
  dori::testsupport::FakeClock clock;
  EditorScene e;
  NameStyle style = preset("Dori");
  style.italic = true;
  style.underline = true;
  style.glow = true;
  style.icon = 3;
  e.start_with(style);
  const auto nodes = e.build();
  const auto previews = e.of_type(nodes[2], "Canvas");
  ASSERT_EQ(previews.size(), 21u);
  // The effect cards take over the user's style but force bold on and drop italic, underline and
  // icon. The glow is left as it was, so it has to appear in the card too.
  NameStyle expected = style;
  expected.effect = Effect::Pulse;
  expected.bold = true;
  expected.italic = false;
  expected.underline = false;
  expected.icon = 0;
  EXPECT_TRUE(dori_ui::testing::same_pixels(e.picture(previews[4]), e.frame(expected, "Pulse", 140, 14)));
  // The same picture with the icon put back must differ. Without this, the match above could not
  // show that the icon is really left out.
  expected.icon = 3;
  EXPECT_FALSE(dori_ui::testing::same_pixels(e.picture(previews[4]), e.frame(expected, "Pulse", 140, 14)));
  EXPECT_EQ(marked(e, nodes[2]), 1u) << "the current effect";
}

TEST(NameStyleEditor, IconsAndToggles) {
  EditorScene e;
  NameStyle style = preset("Dori");
  // With no colours in the style, the icons have nothing to take their colour from and fall back
  // to white, which the exact style of icon 1 checks below.
  style.colors.clear();
  style.icon = 2;
  style.bold = true;
  style.italic = false;
  e.start_with(style);
  const auto nodes = e.build();
  const auto icons = e.ui.children(e.ui.children(nodes[6])[1]);
  ASSERT_EQ(icons.size(), 21u);
  EXPECT_EQ(e.ui.text(icons[0]), "\u2013");
  EXPECT_NE(e.style_of(icons[0]).find("-fx-text-fill: -dori-text-3;"), std::string::npos);
  EXPECT_EQ(e.ui.text(icons[1]), "\u2726");
  // Compared in full rather than searched, so it also proves that an icon which is not chosen has
  // no accent border.
  EXPECT_EQ(e.style_of(icons[1]), "-fx-font-size: 16px; -fx-text-fill: #ffffff;");
  EXPECT_NE(e.style_of(icons[2]).find("-fx-border-color: -dori-accent;"), std::string::npos);

  EXPECT_TRUE(e.ui.has_class(e.labelled("\u25cf Bold"), "segmented-button-active"));
  const NodeId italic = e.labelled("\u25cb Italic");
  EXPECT_FALSE(e.ui.has_class(italic, "segmented-button-active"));
  e.labelled("\u25cb Reverse direction");
  e.click(italic);
  EXPECT_TRUE(current().italic);
  e.labelled("\u25cf Italic");
  // A filled dot marks a flag that is on and a hollow one a flag that is off. Chat starts on, so
  // this click turns it off, the opposite direction from Italic above.
  e.click(e.labelled("\u25cf Chat"));
  EXPECT_FALSE(current().in_chat);
  EXPECT_EQ(e.changes, 2);
}

TEST(NameStyleEditor, OnOffAndResetKeepTheFlagApart) {
  EditorScene e;
  NameStyle style = preset("Dori");
  // Moves the style away from the default effect so that the reset has something to undo.
  style.effect = Effect::Fire;
  e.start_with(style);
  e.build();
  e.click(e.labelled("Reset to default"));
  EXPECT_FALSE(enabled()) << "a reset while off stays off";
  EXPECT_EQ(model::to_text(current()), model::to_text(model::default_style()));
  EXPECT_EQ((*e.saved())["enabled"], false);
  // The switch is labelled with the present state, not with what a click would do, so the button
  // reading "Off" is the one that turns the style on.
  e.click(e.labelled("Off"));
  EXPECT_TRUE(enabled());
  EXPECT_TRUE(e.ui.has_class(e.labelled("On"), "primary-button"));
  EXPECT_EQ((*e.saved())["enabled"], true);
  EXPECT_EQ(status_text(),
            "On. Every Dori player sees your name like this - changes reach your running game right away.");
}

}  // namespace
}  // namespace dori_launcher::screens::locker::name_style_editor
