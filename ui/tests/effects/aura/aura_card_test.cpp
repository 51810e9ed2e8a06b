// The live aura card: its canvases and geometry, its pacing and the
// figure repainted on a change of display scale.

#include "dori/ui/aura_fx/aura_card.hpp"

#include <gtest/gtest.h>

#include <algorithm>

#include "dori/clock.hpp"
#include "dori/testsupport/fake_clock.hpp"
#include "dori/testsupport/wait.hpp"
#include "dori/ui/node/node.hpp"
#include "dori/ui/render_gate.hpp"
#include "layout/layout_fixture.hpp"
#include "paint/paint_fixture.hpp"
#include "scene3d/scene_fixture.hpp"

namespace dori_ui::aura_fx {
namespace {

using node::NodeId;

constexpr std::uint64_t kCardMs = 1000000;
constexpr double kCardFocal = 150 / 0.2679491924311227;  // half of 300 over tan 15 degrees

// A 240 x 320 stage alone in a window, with the card of the aura.
struct LiveCard {
  dori::testsupport::FakeClock clock;
  testing::Laid t;
  NodeId stage = t.ui.stack_pane({});
  std::shared_ptr<CardState> card;

  explicit LiveCard(const char* name = "orbit", double scale = 1.0) {
    render_gate::gate() = render_gate::Gate{};
    t.ui.set_pref_size(stage, 240, 320);
    card = aura_fx::card(t.ui, stage, {240, 320, name, [] { return Settings{}; }, std::nullopt});
    t.show(stage, 240, 320, scale);
  }
  ~LiveCard() { render_gate::gate() = render_gate::Gate{}; }
  void frame(std::uint64_t ms) { card_frame(t.ui, *card, ms * kCardMs); }
};

// In the window's loop the render worker paints the card's aura: the
// interface's thread draws neither pass, and a pulse while they are away
// passes by.
TEST(AuraCard, TheRenderWorkerPaintsTheAura) {
  const testing::DrawnAway away;
  LiveCard c;
  const std::uint64_t drawn = layers_drawn_here();
  for (std::uint64_t ms = 1000; ms <= 1400; ms += 40) {
    c.frame(ms);
    ASSERT_TRUE(c.card->in_flight);
    c.frame(ms + 35);
    EXPECT_EQ(c.card->last_frame, ms * kCardMs) << "no frame while one is away";
    ASSERT_TRUE(dori::testsupport::eventually([&] {
      c.t.ui.run_posted_tasks();
      return !c.card->in_flight;
    }));
  }
  EXPECT_EQ(layers_drawn_here(), drawn) << "a layer drawn on the interface's thread";
  const auto* upper = c.t.ui.node(c.card->upper_canvas.node)->kind.get<node::CanvasData>();
  ASSERT_TRUE(upper && upper->image);
  const auto px = upper->image->to_argb();
  const auto* lower = c.t.ui.node(c.card->lower_canvas.node)->kind.get<node::CanvasData>();
  const auto behind = lower && lower->image ? lower->image->to_argb() : std::vector<std::uint32_t>{};
  const auto lit = [](const std::vector<std::uint32_t>& p) {
    return std::any_of(p.begin(), p.end(), [](std::uint32_t v) { return v >> 24 != 0; });
  };
  EXPECT_TRUE(lit(px) || lit(behind)) << "the orbit's particles";
}

TEST(AuraCard, ThreeCanvasesOfTheStageLessTwentyAndTheGroundLine) {
  LiveCard c;
  ASSERT_TRUE(c.card);
  EXPECT_EQ(c.t.ui.children(c.stage), std::vector<NodeId>{c.card->card_node}) << "the stage's last child";
  EXPECT_EQ(c.t.ui.children(c.card->card_node),
            (std::vector<NodeId>{c.card->lower_canvas.node, c.card->figure_canvas.node, c.card->upper_canvas.node}));
  EXPECT_TRUE(c.t.ui.node(c.card->card_node)->mouse_transparent);
  for (const NodeId canvas : c.t.ui.children(c.card->card_node)) {
    EXPECT_EQ(scene3d::view::host_size(c.t.ui, canvas), std::make_pair(220.0, 300.0));
  }
  EXPECT_EQ(c.card->ground_y, 144);
  EXPECT_EQ(c.card->distance, 95);
  const auto* figure = c.t.ui.node(c.card->figure_canvas.node)->kind.get<node::CanvasData>();
  ASSERT_TRUE(figure->image) << "the figure painted when the card is built";

  LiveCard pyjama("pyjama");
  EXPECT_DOUBLE_EQ(pyjama.card->ground_y - 144, 5.599999904632568 * kCardFocal / 95);
  LiveCard close("isles");
  EXPECT_NEAR(close.card->distance, 63.333, 0.001);
  EXPECT_FALSE(LiveCard("no-such-aura").card) << "a name without a kind builds nothing";
}

TEST(AuraCard, PulsesEveryTwentyMillisecondsDrawEveryFortieth) {
  LiveCard c;
  std::vector<std::uint64_t> drawn;
  for (std::uint64_t ms = 1000; ms <= 1160; ms += 20) {
    c.frame(ms);
    if (drawn.empty() || drawn.back() != c.card->last_frame) drawn.push_back(c.card->last_frame);
  }
  EXPECT_EQ(drawn, (std::vector<std::uint64_t>{1000 * kCardMs, 1040 * kCardMs, 1080 * kCardMs, 1120 * kCardMs, 1160 * kCardMs}));
}

TEST(AuraCard, NothingInTheFirst150MillisecondsAfterTheGateOpens) {
  LiveCard c;
  c.frame(1000);
  render_gate::gate().last_opened = dori::clock::steady_now();
  c.frame(1100);
  EXPECT_EQ(c.card->last_frame, 1000 * kCardMs) << "the gate opened just now";
  c.clock.advance(std::chrono::milliseconds(150));
  c.frame(1120);
  EXPECT_EQ(c.card->last_frame, 1120 * kCardMs);
}

TEST(AuraCard, AMoveToScaleTwoRepaintsTheFigureOnce) {
  LiveCard c;
  c.frame(1000);
  EXPECT_EQ(c.card->figure_canvas.context.width(), 220);
  c.t.ui.set_window_scale(0, 2.0);
  const auto version = [&] {
    return c.t.ui.node(c.card->figure_canvas.node)->kind.get<node::CanvasData>()->version;
  };
  const auto before = version();
  c.frame(1040);
  EXPECT_EQ(c.card->figure_scale, 2.0);
  EXPECT_EQ(c.card->figure_canvas.context.width(), 440);
  EXPECT_EQ(c.card->lower_canvas.context.height(), 600);
  const auto once = version();
  EXPECT_NE(once, before);
  c.frame(1080);
  EXPECT_EQ(version(), once) << "not per frame";
}

// The card at a fixed clock, its aura's generator seeded: two seconds of
// frames 40 ms apart, the three layers as the window shows them.
TEST(AuraCard, TheLiveCardAsTheGoldenPicture) {
  LiveCard c;
  c.card->aura->rng = effects::EffectRandom(7);
  for (std::uint64_t ms = 1000; ms <= 3000; ms += 40) c.frame(ms);
  const std::optional<image::Image> shot = c.t.ui.snapshot(c.card->card_node);
  ASSERT_TRUE(shot);
  // The default tolerance, as the kinds' goldens: the additive sprites' bilinear
  // edges land a level apart at a few pixels in GCC's optimised trees.
  EXPECT_TRUE(testing::matches_golden(shot->frames()[0].image, "aura_live_card_orbit_220x300"));
}

}  // namespace
}  // namespace dori_ui::aura_fx
