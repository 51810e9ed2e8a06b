#include "dori/ui/aura_fx/kill_fx_card.hpp"

#include <gtest/gtest.h>

#include <algorithm>

#include "dori/guards.hpp"
#include "dori/testsupport/wait.hpp"
#include "dori/ui/event/event_kind.hpp"
#include "dori/ui/node/kind.hpp"
#include "dori/ui/render_gate.hpp"
#include "effects/effect_fixture.hpp"
#include "layout/layout_fixture.hpp"
#include "scene3d/scene_fixture.hpp"

namespace dori_ui::aura_fx {
namespace {

constexpr std::uint64_t kMs = 1000000;

// A store-sized card of a 2.2-second kind alone in a window.
struct Card {
  testing::Laid t;
  int sounds = 0;
  std::shared_ptr<KillFxCard> card;

  explicit Card(double scale = 1.0, effects::kill::Kind kind = 0, std::optional<dori_core::Env> atlas = {}) {
    render_gate::gate() = render_gate::Gate{};
    KillFxCardSpec spec;
    spec.kind = kind;
    spec.atlas = std::move(atlas);
    spec.color = [] { return 0; };
    spec.play_sound = [this] { ++sounds; };
    card = kill_fx_card(t.ui, std::move(spec));
    t.show(card->stage, 600, 600, scale);
  }
  ~Card() { render_gate::gate() = render_gate::Gate{}; }
  void frame(std::uint64_t ms) { card_frame(t.ui, *card, ms * kMs); }
  float clock() const { return card->effect ? card->effect->time : -1.0f; }
};

TEST(KillFxCard, PacingAndSteps) {
  Card c;
  c.frame(1000);
  ASSERT_TRUE(c.card->effect) << "the first shown frame starts an effect";
  EXPECT_EQ(c.clock(), 0.0f) << "and does not advance it";
  c.frame(1020);
  EXPECT_EQ(c.clock(), 0.0f) << "20 ms later nothing";
  c.frame(1500);
  EXPECT_EQ(c.clock(), 0.1f) << "500 ms later one step of 0.1 s";
  c.frame(1540);
  EXPECT_NEAR(c.clock(), 0.14f, 1e-6f);
}

TEST(KillFxCard, FinishedEffectHoldsThenRestarts) {
  Card c;
  std::uint64_t now = 0;
  c.frame(now);
  while (!effects::kill::is_finished(*c.card->effect)) c.frame(now += 100);
  const auto finished = c.card->effect;
  // 0.8 s of card time with empty effect layers.
  for (int i = 0; i < 7; ++i) {
    c.frame(now += 100);
    EXPECT_EQ(c.card->effect, finished) << i;
    const auto behind = c.card->behind_ctx.read_pixels();
    EXPECT_TRUE(std::all_of(behind.begin(), behind.end(), [](std::uint32_t px) { return px >> 24 == 0; }));
  }
  c.frame(now += 60);
  c.frame(now += 60);
  EXPECT_NE(c.card->effect, finished) << "a new effect after 0.8 s";
  EXPECT_EQ(c.clock(), 0.06f) << "stepped in the frame that starts it";
}

TEST(KillFxCard, RestartAndSoundFlags) {
  Card c;
  c.frame(0);
  c.frame(100);
  const auto first = c.card->effect;
  *c.card->spec.restart = true;
  *c.card->spec.sound = true;
  c.frame(200);
  EXPECT_NE(c.card->effect, first) << "the restart flag starts a new effect that step";
  EXPECT_FALSE(*c.card->spec.restart);
  EXPECT_EQ(c.sounds, 1);
  c.frame(300);
  EXPECT_EQ(c.sounds, 1) << "once";
}

// The restart flag raised through the stage node; a gone node or one
// without a card is left alone.
TEST(KillFxCard, RaiseCardFlag) {
  Card c;
  c.t.ui.set_data(c.card->stage, c.card);
  raise_card_flag(c.t.ui, c.card->stage);
  EXPECT_TRUE(*c.card->spec.restart);
  *c.card->spec.restart = false;
  const node::NodeId plain = c.t.ui.region();
  raise_card_flag(c.t.ui, plain);
  c.t.ui.destroy(plain);
  raise_card_flag(c.t.ui, plain);
  EXPECT_FALSE(*c.card->spec.restart);
}

// A card that leaves its window stops the preview sound; the handler
// called while the card is still in its window changes nothing.
TEST(KillFxCard, LeavingTheWindowRaisesTheSoundCounter) {
  testing::Laid t;
  const node::NodeId holder = t.ui.stack_pane({});
  t.show(holder, 600, 600);
  const std::shared_ptr<KillFxCard> card = kill_fx_card(t.ui, KillFxCardSpec{});
  t.ui.insert_child(holder, ui::Ui::kEnd, card->stage);
  const std::uint64_t before = sound_generation().load();
  t.ui.fire(card->stage, event::kSceneChanged);
  EXPECT_EQ(sound_generation().load(), before) << "still in its window";
  t.ui.detach(card->stage);
  EXPECT_EQ(sound_generation().load(), before + 1);
}

TEST(KillFxCard, LayersFollowTheWindowScale) {
  Card c(2.0);
  c.frame(0);
  const auto* figure = c.t.ui.node(c.card->figure);
  ASSERT_NE(figure, nullptr);
  EXPECT_EQ(c.card->figure_ctx.width(), 840);
  EXPECT_EQ(c.card->figure_ctx.height(), 960);
  EXPECT_EQ(c.card->front_ctx.width(), 840);
  // The figure at full strength on its hip line at the first frame.
  const auto px = c.card->figure_ctx.read_pixels();
  const auto head_y = static_cast<std::size_t>(2 * (c.card->hip_y - 16 * c.card->unit));
  EXPECT_EQ(px[head_y * 840 + 420], 0xFF2A2A34u);
}

TEST(KillFxCard, NothingWhileOffScreen) {
  Card c;
  c.t.ui.windows().clear();
  c.frame(0);
  EXPECT_FALSE(c.card->effect);
}

// The atlas is read and reduced by the card's worker: the interface's
// thread, which paints the card, never waits for it (the guards fail a
// test that blocks there); once it is warm the faces show.
TEST(KillFxCard, TheAtlasIsWarmedOffTheInterfaceThread) {
  // Box faces (colour cell 196) of pure red.
  const effects_test::AtlasFolder atlas(2048, 1664, [](std::vector<std::uint32_t>& px) {
    effects_test::fill_block(px, 2048, 512, 1536, 128, 128, 0xFFFF0000);
  });
  const auto on_ui = dori::thread::mark_ui_thread();
  Card c(1.0, 15, atlas.env);  // Voxel Break: cubes
  std::uint64_t now = 0;
  c.frame(now);
  ASSERT_TRUE(dori::testsupport::eventually([&] { return c.card->atlas.ready->load(); }));
  const auto red_face = [](const std::vector<std::uint32_t>& px) {
    return std::any_of(px.begin(), px.end(), [](std::uint32_t p) {
      return (p >> 24) > 100 && (p >> 16 & 255) > 40 && (p >> 8 & 255) < 8 && (p & 255) < 8;
    });
  };
  bool seen = false;
  for (int i = 0; i < 10 && !seen; ++i) {
    c.frame(now += 100);
    seen = red_face(c.card->behind_ctx.read_pixels()) || red_face(c.card->front_ctx.read_pixels());
  }
  EXPECT_TRUE(seen) << "the cubes' faces in the atlas's red";
}

// In the window's loop the render worker draws the card's three layers: the
// interface's thread steps the effect and draws none of them, and each
// frame's pictures come while no other frame is begun.
TEST(KillFxCard, TheRenderWorkerDrawsTheLayers) {
  const testing::DrawnAway away;
  Card c;
  const std::uint64_t drawn = layers_drawn_here();
  std::uint64_t now = 1000;
  for (int i = 0; i < 10; ++i, now += 100) {
    c.frame(now);
    ASSERT_TRUE(c.card->in_flight) << "frame " << i;
    c.frame(now + 50);
    EXPECT_NEAR(c.clock(), 0.1f * static_cast<float>(i), 1e-5f) << "a pulse while the layers are away passes by";
    ASSERT_TRUE(dori::testsupport::eventually([&] {
      c.t.ui.run_posted_tasks();
      return !c.card->in_flight;
    }));
  }
  EXPECT_EQ(layers_drawn_here(), drawn) << "a layer drawn on the interface's thread";
  const auto* figure = c.t.ui.node(c.card->figure)->kind.get<node::CanvasData>();
  ASSERT_TRUE(figure && figure->image);
  EXPECT_EQ(c.card->figure_ctx.width(), 420) << "the contexts came back";
  const auto px = c.card->behind_ctx.read_pixels();
  EXPECT_TRUE(std::any_of(px.begin(), px.end(), [](std::uint32_t p) { return p >> 24 != 0; })) << "the effect drawn";
}

// A worker warms a folder's mask map only while it is missing: once made
// (by another card, an aura or a picture thread), a card's atlas is warm at
// once and no worker starts.
TEST(KillFxCard, AWorkerWarmsOnlyAMissingMaskMap) {
  const effects_test::AtlasFolder atlas(64, 64, [](std::vector<std::uint32_t>&) {});
  std::size_t started = atlas_warmers_started();
  {
    Card c(1.0, 15, atlas.env);
    EXPECT_EQ(atlas_warmers_started(), started + 1) << "the map is missing";
    ASSERT_TRUE(dori::testsupport::eventually([&] { return c.card->atlas.ready->load(); }));
  }
  started = atlas_warmers_started();
  for (int i = 0; i < 3; ++i) {
    Card c(1.0, 15, atlas.env);
    EXPECT_TRUE(c.card->atlas.ready->load()) << "card " << i << " waited for a map made already";
  }
  EXPECT_EQ(atlas_warmers_started(), started) << "a worker for a map made already";
}

TEST(KillFxCard, LockerColourChoices) {
  EXPECT_EQ(card_color_choice(12), 0);
  EXPECT_EQ(card_color_choice(10), 10);
  EXPECT_EQ(card_color_choice(0x1FF0000), 0x1FF0000);
  EXPECT_EQ(card_color_choice(0x3000005), 0x1000005);
}

}  // namespace
}  // namespace dori_ui::aura_fx
