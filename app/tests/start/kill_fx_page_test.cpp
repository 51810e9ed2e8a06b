// The kill-effect item page and its volume row, headless in the main
// window's shell with a signed-in player.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "dori/core/data/equip_file.hpp"
#include "dori/core/data/kill_fx.hpp"
#include "dori/core/settings/json_file.hpp"
#include "dori/launcher/screens/store/item_pages.hpp"
#include "dori/launcher/screens/store/item_pages/look_panels.hpp"
#include "dori/ui/aura_fx/kill_fx_card.hpp"
#include "dori/ui/event/event.hpp"
#include "dori/ui/event/key.hpp"
#include "dori/ui/node/kind.hpp"
#include "dori/ui/node/node.hpp"
#include "dori/ui/textinput/dispatch.hpp"
#include "paint/paint_fixture.hpp"
#include "start/describe_fixture.hpp"
#include "start/item_page_fixture.hpp"
#include "start/primary_click.hpp"

namespace dori_launcher::testing {
namespace {

namespace data = dori_core::data;

// Adds the kill-effect page to the item world: show() opens an effect's page and remembers it in
// page, and stage() and card() look inside that page. They must come after a show(), and the
// show() here hides the base's function of that name.
struct KillFxWorld : ItemWorld {
  const dori_core::Env& env() { return shell.app->env(); }

  // An id that is not known gives a made-up effect under that id, which lets a test open a page
  // for something with no kind behind it.
  data::kill_fx::KillEffect effect(const std::string& id = "phoenix") {
    auto found = data::kill_fx::find(env(), id);
    if (found) return *found;
    data::kill_fx::KillEffect e;
    e.id = id;
    e.name = "Odd One";
    e.description = "Not one of ours.";
    e.accent = "#ff8844";
    return e;
  }
  void show(const data::kill_fx::KillEffect& e) {
    item_pages::show_kill_fx(shell.app, ui(), e);
    page = shell.shown_page();
    EXPECT_TRUE(shell.settle_motion());
    ui().layout();
  }
  NodeId stage() { return ui().lookup_all(page, ".cape-stage").at(0); }
  std::shared_ptr<dori_ui::aura_fx::KillFxCard> card() {
    // An empty stage gives a null card and not a failure, so tests can ask whether there is one.
    // Otherwise the card's data hangs on the stage's first child.
    const auto children = ui().children(stage());
    return children.empty() ? nullptr : ui().data_of<dori_ui::aura_fx::KillFxCard>(children.front());
  }
  // A failed ASSERT leaves only this helper; the calling test carries on.
  void write_killfx(const dori_core::Json& document) { ASSERT_TRUE(data::kill_fx::save(env(), document)); }
};

// A stored 2.0 is shown as the upper limit, 150%, and 0.125 is 12.5%, which rounds up to 13%. The
// last row leaves 1.0 in the file, the value the slider part starts from.
TEST(VolumeRow, ShowsTheStoredVolumeRoundedAndSavesOnRelease) {
  KillFxWorld w;
  const struct {
    double stored;
    const char* text;
  } cases[] = {{2.0, "Volume  150%"}, {0.125, "Volume  13%"}, {1.0, "Volume  100%"}};
  for (const auto& c : cases) {
    w.write_killfx({{"volume", c.stored}});
    // The row starts from the last read of the equip files, made off the UI
    // thread.
    w.read_worn();
    const NodeId row = item_pages::volume_row(w.ui());
    EXPECT_EQ(w.ui().text(w.ui().children(row).at(0)), c.text) << c.stored;
  }
  const NodeId row = item_pages::volume_row(w.ui());
  const NodeId slider = w.ui().children(row).at(1);
  w.ui().set_slider_value(slider, 0.5);
  EXPECT_EQ(w.ui().text(w.ui().children(row).at(0)), "Volume  50%");
  // The label follows the slider at once while the file still holds 1.0, so showing and saving are
  // separate steps.
  EXPECT_FLOAT_EQ(data::kill_fx::volume(w.env().data_dir), 1.0f) << "a move alone saves nothing";
  w.release(slider);
  // The save happens off the release itself, so the file is read only after the write is known to
  // be done.
  ASSERT_TRUE(w.looks_written());
  EXPECT_FLOAT_EQ(data::kill_fx::volume(w.env().data_dir), 0.5f);
  const NodeId again = item_pages::volume_row(w.ui());
  EXPECT_EQ(w.ui().text(w.ui().children(again).at(0)), "Volume  50%") << "built again, with no read of its own";
}

// A drag from 100% to 150% shows every step and stores once, at the
// release; a key's change is stored when the key is let go.
TEST(VolumeRow, ADragOrAKeyStoresWhenItEnds) {
  KillFxWorld w;
  dori_ui::ui::Ui& ui = w.ui();
  const NodeId row = item_pages::volume_row(ui);
  const NodeId label = ui.children(row).at(0);
  const NodeId slider = ui.children(row).at(1);
  // Set by hand to stand for a pointer holding the thumb; the value changes below then count as
  // steps of one drag.
  ui.node(slider)->kind.get<dori_ui::node::SliderData>()->dragging = true;
  const struct {
    double value;
    const char* text;
  } steps[] = {{1.1, "Volume  110%"}, {1.25, "Volume  125%"}, {1.4, "Volume  140%"}, {1.5, "Volume  150%"}};
  for (const auto& step : steps) {
    ui.set_slider_value(slider, step.value);
    EXPECT_EQ(ui.text(label), step.text);
    // Waiting for writes at each step gives a wrong mid-drag save time to land, so the check after
    // it cannot pass just by being early.
    ASSERT_TRUE(w.looks_written());
    EXPECT_FLOAT_EQ(data::kill_fx::volume(w.env().data_dir), 1.0f) << "nothing stored mid-drag";
  }
  w.release(slider);
  ASSERT_TRUE(w.looks_written());
  EXPECT_FLOAT_EQ(data::kill_fx::volume(w.env().data_dir), 1.5f);

  ui.set_slider_value(slider, 0.125);
  EXPECT_EQ(ui.text(label), "Volume  13%") << "12.5 rounds up";
  dori_ui::event::InputEvent key;
  key.type = dori_ui::event::EventType::KeyReleased;
  key.key = dori_ui::event::key::kRight;
  key.target = slider;
  // Only the key's release is sent. The value was changed above, and this event is what has to
  // store it.
  dori_ui::textinput::handle_input(ui, slider, std::move(key));
  ASSERT_TRUE(w.looks_written());
  EXPECT_FLOAT_EQ(data::kill_fx::volume(w.env().data_dir), 0.125f);
}

TEST(KillFxPage, FramesTheKindAndReplaysWithOneSound) {
  KillFxWorld w;
  // 11 is not a colour the card accepts, so it must fall back to 0 and not carry the number
  // through.
  w.write_killfx({{"colors", {{"phoenix", 11}}}});
  w.show(w.effect("phoenix"));
  EXPECT_EQ(w.shell.app->state().borrow()->page_action != nullptr, true);
  const auto card = w.card();
  ASSERT_TRUE(card);
  // Worked through, 240 / tan 15° is about 895.7, and over 190 x 1.55 = 294.5 that gives about
  // 3.04 pixels a unit. The hip then lies (43.2 - 10) x 3.04, about 101, below 240, near 341.
  const double unit = (240 / std::tan(15 * M_PI / 180)) / (190 * 1.55);
  EXPECT_NEAR(card->unit, unit, 1e-3) << "a camera at 190 x 1.55";
  EXPECT_NEAR(card->hip_y, 240 + (16 * 2.7 - 10) * unit, 1e-2);
  EXPECT_EQ(card->spec.color(), 0) << "a stored 11 draws as the effect's own colours";

  int sounds = 0;
  // The sound is replaced by a counter, so nothing is played and each start can be counted.
  card->spec.play_sound = [&] { ++sounds; };
  const auto play = w.find("Play with sound");
  ASSERT_TRUE(play);
  w.ui().fire_action(*play);
  w.ui().fire_action(*play);
  // A press only raises this flag; the next frame reads it and lowers it, which is how two presses
  // become one replay.
  EXPECT_TRUE(*card->spec.restart);
  std::uint64_t now = 1'000'000'000;
  dori_ui::aura_fx::card_frame(w.ui(), *card, now);
  EXPECT_EQ(sounds, 1) << "two presses before a frame play once";
  EXPECT_FALSE(*card->spec.restart);
  ASSERT_TRUE(card->effect);
  // Each step moves the clock on by 0.1 s, so 200 steps cover 20 s, enough for the effect to
  // repeat.
  for (int i = 0; i < 200 && card->effect && card->effect->time < 30; ++i) {
    now += 100'000'000;
    dori_ui::aura_fx::card_frame(w.ui(), *card, now);
  }
  EXPECT_EQ(sounds, 1) << "the repeats are silent";

  // A colour pick reaches the running card.
  const auto swatches = w.ui().lookup_all(w.page, "Region");
  for (const NodeId s : swatches) {
    const auto& tip = w.ui().node(s)->tooltip;
    // Swatches are told apart by their tooltip. Regions without one are passed over, and if none
    // matched the colour below would still be 0.
    if (!tip || *tip->text != "Purple") continue;
    testing::primary_click(w.ui(), s);
  }
  ASSERT_TRUE(w.looks_written());
  // The same card object is asked, with no page built again, so the pick has to reach it while it
  // runs.
  EXPECT_EQ(card->spec.color(), 7);
}

TEST(KillFxPage, TreeTextsPriceAndAnEffectWithoutAKind) {
  KillFxWorld w;
  // The store keeps the price under the effect's id with "killfx_" in front.
  w.store().change_fields([](social_store::StoreState::Fields& f) { f.prices["killfx_phoenix"] = 900; });
  w.show(w.effect("phoenix"));
  expect_description(describe_subtree(w.ui(), w.page), "kill_fx_page_phoenix");
  EXPECT_TRUE(w.find("Buy for 900")) << "the store's price replaces the item's";
  EXPECT_EQ(w.shell.app->state().borrow()->page, "store");

  w.show(w.effect("made_up"));
  EXPECT_FALSE(w.card()) << "no kind, no card";
  EXPECT_TRUE(w.ui().children(w.stage()).empty());
  const auto play = w.find("Play with sound");
  ASSERT_TRUE(play);
  w.ui().fire_action(*play);  // only sets the flag nothing reads
  EXPECT_TRUE(w.find("Volume  100%"));
}

// The page at scale 1 with its card 0.1 s into a kill (the figure half
// faded) and 0.4 s into it; a card scrolled out of its viewport draws nothing.
TEST(KillFxPage, PicturesAndNoFramesOffScreen) {
  KillFxWorld w;
  w.show(w.effect("phoenix"));
  const auto card = w.card();
  ASSERT_TRUE(card);
  std::uint64_t now = 5'000'000'000;
  const auto step = [&](int frames) {
    for (int i = 0; i < frames; ++i) {
      dori_ui::aura_fx::card_frame(w.ui(), *card, now);
      now += 100'000'000;
    }
  };
  // No pulses between the steps: the card's own loop would step it on them.
  EXPECT_TRUE(w.shell.settle_motion());
  w.ui().set_fixed_clock(0);
  // From a fresh card, whatever the settling pulses stepped.
  card->effect.reset();
  // With no earlier time the first frame only starts the kill. Two steps therefore put it 0.1 s
  // in, and three more 0.4 s.
  card->previous_ns.reset();
  card->hold = 0.4;
  const auto shoot = [&](const std::string& name) {
    w.ui().layout();
    const auto picture = dori_ui::testing::paint_surface(w.ui(), w.shell.handles.window)->snapshot();
    EXPECT_TRUE(dori_ui::testing::matches_golden(picture, name));
  };
  step(2);
  shoot("kill_fx_page_early_x1");
  step(3);
  shoot("kill_fx_page_late_x1");

  // The same card far down a scrolled pane.
  const NodeId filler = w.ui().region();
  // 3,000 of filler above the card in a pane 300 high puts the card well outside the visible part.
  w.ui().set_pref_size(filler, 10, 3000);
  const NodeId column = w.ui().vbox({filler}, 0);
  const NodeId pane = w.ui().scroll_pane(column);
  w.ui().set_pref_size(pane, 400, 300);
  const NodeId stage = w.stage();
  const NodeId node = w.ui().children(stage).at(0);
  // Detached and not destroyed, so the node keeps its card. This has to come before set_content
  // puts another content in the page's place.
  w.ui().detach(node);
  w.ui().insert_child(column, Ui::kEnd, node);
  w.shell.app->set_content(w.ui(), pane);
  EXPECT_TRUE(w.shell.settle_motion());
  // The time and age are noted after the motion has settled; -1 stands for no effect, so the
  // comparison holds in either case.
  const auto before = card->previous_ns;
  const float age = card->effect ? card->effect->time : -1;
  step(3);
  EXPECT_EQ(card->previous_ns, before) << "no frame while scrolled away";
  EXPECT_EQ(card->effect ? card->effect->time : -1, age);
}

}  // namespace
}  // namespace dori_launcher::testing
