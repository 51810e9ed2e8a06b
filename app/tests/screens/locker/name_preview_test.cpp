// The name preview node: its first frame, drawn at once or spread over the
// pulses, its 30 ms pacing, hover-only previews, following its window, the
// style source, measuring, and its frame timer going with the node.

#include "dori/launcher/screens/locker/name_preview.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <vector>

#include "dori/canvas/font/font.hpp"
#include "dori/canvas/font/look_up.hpp"
#include "dori/guards.hpp"
#include "dori/testsupport/fake_clock.hpp"
#include "dori/testsupport/stepping_clock.hpp"
#include "dori/testsupport/wait.hpp"
#include "dori/ui/anim/frame_timer.hpp"
#include "dori/ui/anim/pulse.hpp"
#include "screens/locker/name_style_fixture.hpp"

namespace dori_launcher::screens::locker::name_preview {
namespace {

using testing::box_of;
using testing::Effect;
using testing::NameScene;
using testing::NameStyle;
using testing::NodeId;
using testing::plain;
using testing::preset;
using testing::seen;
using testing::source_of;

constexpr std::uint64_t kMs = 1'000'000;

struct Previews : NameScene {
  dori::testsupport::FakeClock clock;

  NodeId place(NodeId node, NodeId parent) {
    ui.insert_child(parent, dori_ui::ui::Ui::kEnd, node);
    ui.layout();
    return node;
  }
  NodeId shown(bool hover_only = false) {
    return place(create(ui, "Aspen", source_of(preset("Dori")), hover_only, 20, 200), root);
  }
  // The preview timer's slot.
  std::optional<std::size_t> slot() const {
    for (std::size_t i = 0; i < ui.frame_timers().size(); ++i) {
      const dori_ui::anim::FrameTimer& t = ui.frame_timers()[i];
      if (t.slot != dori_ui::anim::kTimerFree && std::string_view(t.name) == "name_preview frame") return i;
    }
    return std::nullopt;
  }
  std::size_t previews() const {
    std::size_t count = 0;
    for (const dori_ui::anim::FrameTimer& t : ui.frame_timers()) {
      if (t.slot != dori_ui::anim::kTimerFree && std::string_view(t.name) == "name_preview frame") ++count;
    }
    return count;
  }
  // What the frame pulse does: calls the timer with the time.
  void tick(std::uint64_t ns) {
    const auto handler = ui.frame_timers()[*slot()].handler;
    (*handler)(ui, ns);
  }
  std::uint64_t frames(NodeId node) const { return ui.node(node)->kind.get<dori_ui::node::CanvasData>()->version; }
  std::vector<std::uint32_t> pixels(NodeId node) const {
    return ui.node(node)->kind.get<dori_ui::node::CanvasData>()->image->to_argb();
  }
};

TEST(NamePreview, TheFirstFrameIsDrawnAtCreationOffScreenToo) {
  Previews p;
  const NodeId node = create(p.ui, "Aspen", source_of(preset("Dori")), false, 20, 200);
  EXPECT_EQ(p.frames(node), 1u);
  EXPECT_FALSE(box_of(p.picture(node), seen).empty());
  EXPECT_EQ(p.picture(node).height(), 32) << "ceil(1.6 x 20)";
  EXPECT_TRUE(p.ui.node(node)->classes == std::vector<std::string>{"canvas"});
  ASSERT_TRUE(p.slot());
  EXPECT_FALSE(p.ui.frame_timers()[*p.slot()].active) << "in no window";
  EXPECT_EQ(*p.ui.frame_timers()[*p.slot()].pace, 33.0);
}

// A spread preview is made without a frame; shown, it draws its first one at
// a frame pulse, and a page of them shares each pulse's few milliseconds:
// 200 need more than the first pulse, and a few pulses later every one of
// them, hover-only or not, has drawn its frame.
TEST(NamePreview, SpreadPreviewsDrawTheirFirstFramesOverThePulses) {
  NameScene p;
  std::vector<NodeId> nodes;
  for (int i = 0; i < 200; ++i) {
    nodes.push_back(create(p.ui, "Aspen", source_of(preset("Dori")), i % 2 == 0, 20, 200, FirstFrame::spread));
  }
  const auto drawn = [&] {
    return static_cast<std::size_t>(std::count_if(nodes.begin(), nodes.end(), [&](NodeId n) {
      return p.ui.node(n)->kind.get<dori_ui::node::CanvasData>()->version > 0;
    }));
  };
  EXPECT_EQ(drawn(), 0u) << "made without a frame";
  // All in one place, so that every one of them is on screen.
  p.ui.insert_child(p.root, dori_ui::ui::Ui::kEnd, p.ui.stack_pane(nodes));
  p.ui.layout();
  {
    // The first pulse on a clock on which each reading is 1 ms later, as on
    // a slow machine: its share runs out after a few first frames on every
    // machine (a quick one may draw all 200 within its 3 ms).
    const dori::testsupport::SteppingClock slow(std::chrono::milliseconds(1));
    dori_ui::anim::pulse(p.ui, false);
  }
  const std::size_t first = drawn();
  EXPECT_GT(first, 0u);
  EXPECT_LT(first, nodes.size()) << "the first pulse's share ran out";
  for (int i = 0; i < 1000 && drawn() < nodes.size(); ++i) dori_ui::anim::pulse(p.ui, false);
  EXPECT_EQ(drawn(), nodes.size());
  for (const NodeId n : nodes) EXPECT_FALSE(box_of(p.picture(n), seen).empty());
}

// The first frame is the style's start however late a busy machine draws
// it; a hover-only preview at rest keeps it.
TEST(NamePreview, TheFirstFrameIsTheStartHoweverLateItIsDrawn) {
  Previews p;
  const NodeId spread = create(p.ui, "Aspen", source_of(preset("Dori")), true, 20, 200, FirstFrame::spread);
  p.clock.advance(std::chrono::milliseconds(500));
  const NodeId at_once = p.place(create(p.ui, "Aspen", source_of(preset("Dori")), true, 20, 200), p.root);
  p.place(spread, p.root);
  for (int i = 0; i < 100 && p.frames(spread) == 0; ++i) dori_ui::anim::pulse(p.ui, false);
  ASSERT_EQ(p.frames(spread), 1u);
  EXPECT_EQ(p.pixels(spread), p.pixels(at_once)) << "drawn half a second after its making";
  p.clock.advance(std::chrono::milliseconds(250));
  for (int i = 0; i < 3; ++i) dori_ui::anim::pulse(p.ui, false);
  EXPECT_EQ(p.pixels(spread), p.pixels(at_once)) << "at rest";
}

TEST(NamePreview, PaintsAtMostEvery30Ms) {
  Previews p;
  const NodeId node = p.shown();
  struct Tick {
    std::uint64_t ms;
    bool paints;
  };
  const Tick ticks[] = {{0, false},  {20, false}, {30, true},   {50, false}, {60, true},
                        {90, true},  {120, true}, {119, false}, {149, false}, {150, true}};
  for (const Tick& t : ticks) {
    const std::uint64_t before = p.frames(node);
    p.tick(t.ms * kMs);
    EXPECT_EQ(p.frames(node) - before, t.paints ? 1u : 0u) << t.ms << " ms";
  }
}

TEST(NamePreview, AHoverOnlyPreviewAnimatesWhileItOrItsCardIsHovered) {
  Previews p;
  const NodeId outer = p.place(p.ui.create(dori_ui::node::Kind::plain(dori_ui::node::KindTag::Pane), "Pane"), p.root);
  const NodeId card = p.place(p.ui.create(dori_ui::node::Kind::plain(dori_ui::node::KindTag::Pane), "Pane"), outer);
  const NodeId node = p.place(create(p.ui, "Aspen", source_of(preset("Dori")), true, 20, 200), card);
  struct Row {
    const char* hovered;
    std::optional<NodeId> on;
    bool paints;
  };
  const Row rows[] = {{"nothing", std::nullopt, false},
                      {"the card", card, true},
                      {"the preview", node, true},
                      {"the card's parent only", outer, false},
                      {"nothing again", std::nullopt, false}};
  std::uint64_t now = 0;
  for (const Row& row : rows) {
    for (const NodeId n : {outer, card, node}) p.ui.node(n)->state &= ~dori_ui::node::kHover;
    if (row.on) p.ui.node(*row.on)->state |= dori_ui::node::kHover;
    now += 40 * kMs;
    const std::uint64_t before = p.frames(node);
    p.tick(now);
    EXPECT_EQ(p.frames(node) - before, row.paints ? 1u : 0u) << row.hovered;
  }
}

TEST(NamePreview, AHoverOnlyPreviewAtRestDrawsOnceWhenItsStyleChanges) {
  Previews p;
  auto style = std::make_shared<NameStyle>(preset("Dori"));
  const NodeId node = p.place(create(p.ui, "Aspen",
                                     std::make_shared<const std::function<std::optional<NameStyle>()>>(
                                         [style]() -> std::optional<NameStyle> { return *style; }),
                                     true, 20, 200),
                              p.root);
  const struct {
    bool restyled;
    bool paints;
  } rows[] = {{false, false}, {true, true}, {false, false}};
  std::uint64_t now = 0;
  for (const auto& row : rows) {
    if (row.restyled) style->effect = Effect::Fire;
    now += 40 * kMs;
    const std::uint64_t before = p.frames(node);
    p.tick(now);
    EXPECT_EQ(p.frames(node) - before, row.paints ? 1u : 0u) << (row.restyled ? "restyled" : "unchanged");
  }
}

// On the UI thread a character whose font the system was not asked for is
// drawn missing, not matched there: the font worker asks it, and a
// hover-only preview at rest draws again once the answer is in, then rests.
TEST(NamePreview, ACharacterWithoutAKnownFontIsAskedBehindAndDrawnAgain) {
  Previews p;
  const std::string name = "Aspen \u2603";  // a snowman: no other test draws it
  const auto ui_thread = dori::thread::mark_ui_thread();
  const NodeId node = p.place(create(p.ui, name, source_of(preset("Dori")), true, 20, 200), p.root);
  ASSERT_EQ(p.frames(node), 1u);
  ASSERT_TRUE(dori::testsupport::eventually([&] { return dori_canvas::font::characters_known(name, {}); }))
      << "the font worker never answered for the snowman";
  std::uint64_t now = 40 * kMs;
  p.tick(now);
  EXPECT_EQ(p.frames(node), 2u) << "drawn again with the answer";
  p.tick(now += 40 * kMs);
  EXPECT_EQ(p.frames(node), 2u) << "then at rest";
}

TEST(NamePreview, AnimatesOnlyInAWindow) {
  Previews p;
  const NodeId node = create(p.ui, "Aspen", source_of(preset("Dori")), false, 20, 200);
  const std::size_t slot = *p.slot();
  EXPECT_FALSE(p.ui.frame_timers()[slot].active) << "never placed";
  p.place(node, p.root);
  EXPECT_TRUE(p.ui.frame_timers()[slot].active) << "inserted";
  p.ui.detach(node);
  p.tick(40 * kMs);
  EXPECT_FALSE(p.ui.frame_timers()[slot].active) << "removed: stopped by its next call";
  EXPECT_EQ(p.frames(node), 1u);
  p.place(node, p.root);
  EXPECT_TRUE(p.ui.frame_timers()[slot].active) << "inserted again";
  p.tick(80 * kMs);
  EXPECT_EQ(p.frames(node), 2u);
  // Through the pulse: out of its window no frame at all.
  p.ui.detach(node);
  for (int i = 0; i < 5; ++i) {
    dori_ui::anim::pulse(p.ui, true);
    p.clock.advance(std::chrono::milliseconds(40));
  }
  EXPECT_EQ(p.frames(node), 2u);
  EXPECT_FALSE(p.ui.frame_timers()[slot].active);
}

TEST(NamePreview, FollowsItsStyleSourceEveryFrame) {
  Previews p;
  auto style = std::make_shared<std::optional<NameStyle>>();
  const auto source = std::make_shared<const std::function<std::optional<NameStyle>()>>([style] { return *style; });
  const NodeId node = p.place(create(p.ui, "Aspen", source, false, 20, 200), p.root);
  EXPECT_TRUE(box_of(p.picture(node), seen).empty()) << "no style yet";
  *style = plain(Effect::Solid, {0x3ddc97});
  p.tick(40 * kMs);
  const auto green = p.picture(node);
  EXPECT_FALSE(box_of(green, seen).empty());
  (*style)->colors = {0xff2d3c};
  p.tick(80 * kMs);
  EXPECT_FALSE(dori_ui::testing::same_pixels(green, p.picture(node), 4)) << "the edit shows without a rebuild";
}

TEST(NamePreview, MeasuresInTheNameStyleFontBold) {
  testing::NameScene fonts;  // registers them
  EXPECT_EQ(measure("", 3, 15), 0.0);
  const double system = dori_canvas::font::Font{"System", 15, true}.measure("Aspen");
  EXPECT_GT(system, 0.0);
  EXPECT_EQ(measure("Aspen", 0, 15), system);
  EXPECT_EQ(measure("Aspen", 8, 15), system);
  EXPECT_EQ(measure("Aspen", 5, 15), (dori_canvas::font::Font{"dori-ns-5", 15, true}.measure("Aspen")));
  EXPECT_NE(measure("Aspen", 5, 15), measure("Aspen", 1, 15)) << "each index a font of its own";
  EXPECT_EQ(measure("Aspen", 0, 30), 2 * system);
}

TEST(NamePreview, AFreedNodeLeavesNoTimer) {
  for (const bool placed : {true, false}) {
    Previews p;
    const NodeId node = create(p.ui, "Aspen", source_of(preset("Dori")), false, 20, 200);
    if (placed) p.place(node, p.root);
    ASSERT_EQ(p.previews(), 1u);
    p.ui.destroy(node);
    EXPECT_EQ(p.previews(), 0u) << (placed ? "placed" : "never placed");
    dori_ui::anim::pulse(p.ui, true);
    EXPECT_EQ(p.previews(), 0u);
  }
  // Rebuilding a page of previews again and again keeps the timer list flat.
  Previews p;
  const NodeId page = p.place(p.ui.create(dori_ui::node::Kind::plain(dori_ui::node::KindTag::Pane), "Pane"), p.root);
  std::size_t after_first = 0;
  for (int rebuild = 0; rebuild < 20; ++rebuild) {
    std::vector<NodeId> cards;
    for (int i = 0; i < 6; ++i) cards.push_back(create(p.ui, "Aspen", source_of(preset("Dori")), i % 2 == 0, 15, 120));
    p.ui.replace_children(page, cards);
    if (rebuild == 1) after_first = p.ui.frame_timers().size();  // two pages at once while replacing
  }
  EXPECT_EQ(p.previews(), 6u);
  EXPECT_EQ(p.ui.frame_timers().size(), after_first);
}

}  // namespace
}  // namespace dori_launcher::screens::locker::name_preview

namespace dori_launcher::screens::locker::effects {
namespace {

// With only the launcher's fonts known to the system the icons and the
// glitch glyphs still come from a face that has them.
TEST(NameGlyphs, EveryIconAndGlitchGlyphHasAFaceThatDrawsIt) {
  testing::NameScene fonts;  // registers the name-style fonts
  std::vector<std::string> glyphs;
  for (std::int32_t icon = 1; icon <= 20; ++icon) glyphs.emplace_back(icon_glyph(icon));
  for (const char c : glitch_glyphs()) glyphs.emplace_back(1, c);
  for (std::int32_t font = 0; font <= 8; ++font) {
    for (const std::string& glyph : glyphs) {
      const dori_canvas::font::Font face{std::string(font_family(font)), 20, true};
      const std::vector<dori_canvas::font::Run> runs = face.runs(glyph);
      ASSERT_EQ(runs.size(), 1u);
      char32_t c = static_cast<unsigned char>(glyph[0]);
      if (glyph.size() == 3) c = ((c & 0x0F) << 12) | ((glyph[1] & 0x3F) << 6) | (glyph[2] & 0x3F);
      EXPECT_NE(runs[0].font.typeface.glyph(c), 0) << glyph << " in font " << font;
    }
  }
}

}  // namespace
}  // namespace dori_launcher::screens::locker::effects
