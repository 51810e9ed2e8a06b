// The pictures of kill-effect, aura and wings cards in the main window's
// shell, headless at scale 1 with a signed-in player: effect stills from
// the effect image cache or the picture thread, wing previews, the float of
// wing cards and the live wings under the pointer.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <thread>
#include <mutex>
#include <filesystem>
#include <condition_variable>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "dori/canvas/codec/codec.hpp"
#include "dori/core/data/auras.hpp"
#include "dori/core/data/catalog/catalog.hpp"
#include "dori/core/data/kill_fx.hpp"
#include "dori/core/data/wings/wings.hpp"
#include "dori/core/json.hpp"
#include "dori/core/network/backend.hpp"
#include "dori/guards.hpp"
#include "dori/launcher/screens/cosmetics/cosmetic_ui.hpp"
#include "dori/launcher/screens/store/card_art.hpp"
#include "dori/launcher/screens/store/catalog_refresh.hpp"
#include "dori/launcher/screens/store/pictures.hpp"
#include "dori/launcher/screens/store/view/pictures.hpp"
#include "dori/launcher/widgets/art_task.hpp"
#include "dori/launcher/widgets/background.hpp"
#include "dori/launcher/widgets/pooled.hpp"
#include "dori/refuse_allowances.hpp"
#include "dori/testsupport/threads.hpp"
#include "dori/ui/anim/animation.hpp"
#include "dori/ui/effects/aura.hpp"
#include "dori/ui/effects/cache.hpp"
#include "dori/ui/effects/still.hpp"
#include "dori/ui/event/event.hpp"
#include "dori/ui/layout/fixed_size.hpp"
#include "dori/ui/node/kind.hpp"
#include "dori/ui/node/node.hpp"
#include "dori/ui/ui/ui.hpp"
#include "dori/ui/wings3d/assets.hpp"
#include "start/emote_world.hpp"
#include "start/shell_fixture.hpp"
#include "start/wing_fixture.hpp"
#include "start/worn_read.hpp"

namespace dori_launcher::testing {
namespace {

namespace art = screens::store::art;
namespace effects = dori_ui::effects;
using dori_core::Json;
using dori_ui::node::ImageViewData;
using dori_ui::node::NodeId;
using dori_ui::ui::Ui;

// Signs a player in and, on the way out, removes the backend that `own` may have installed. That
// backend isn't part of the world, so ownership left behind would reach the next test.
struct ArtWorld {
  BuiltShell shell{true};

  ArtWorld() { shell.sign_in(); }
  ~ArtWorld() { dori_core::network::install(nullptr); }

  Ui& ui() { return shell.ui(); }
  const dori_core::Env& env() const { return shell.app->env(); }
  void own(std::vector<std::string> ids) { dori_core::network::install(std::make_shared<Owning>(std::move(ids))); }
  // The last job id handed out serves as a counter: a difference of 1 between two readings means
  // that one job was queued in between. The tests compare readings and never rely on the value
  // itself.
  static std::uint64_t jobs() { return widgets::completions::last_id(); }
  bool settle() { return shell.world.settle(); }
  const ImageViewData& image(NodeId view) { return *ui().node(view)->kind.get<ImageViewData>(); }
  // The nodes in a column as the shown page, at rest.
  NodeId show(const std::vector<NodeId>& nodes) {
    const NodeId page = ui().vbox(nodes, 8);
    shell.app->set_content(ui(), page);
    EXPECT_TRUE(shell.settle_motion());
    ui().layout();
    return page;
  }
  // Layout runs first because the bounds come from it. The pointer goes to the middle: a node at
  // (100, 50), 140 wide and 120 high, is met at (170, 110).
  void point_at(NodeId node) {
    ui().layout();
    const auto b = ui().bounds_in_scene(node);
    dori_ui::event::handle_pointer_moved(ui(), shell.handles.window, std::pair{b.x + b.width / 2, b.y + b.height / 2});
  }
  void point_away() { dori_ui::event::handle_pointer_moved(ui(), shell.handles.window, std::pair{1.0, 1.0}); }
  // Places in the animation list can be empty, so the live ones are returned by index. Comparing
  // two such sets tells which animation is new, not just that the number changed.
  std::set<std::size_t> animations() const {
    std::set<std::size_t> live;
    for (std::size_t i = 0; i < shell.world.ui.animation_count(); ++i) {
      if (shell.world.ui.animation(i)) live.insert(i);
    }
    return live;
  }
};

// Alpha is the top byte: 0x00FFFFFF counts as transparent, 0x01000000 doesn't. This is how the
// tests tell a placeholder from a drawn picture.
bool transparent(const dori_ui::image::Image& picture) {
  const auto px = picture.to_argb();
  return std::all_of(px.begin(), px.end(), [](std::uint32_t p) { return p >> 24 == 0; });
}

TEST(CardArt, KillEffectStillsUseTheSavedColourOfOwnedEffectsOnly) {
  ArtWorld w;
  w.own({"killfx_orbital", "killfx_glitch"});
  ASSERT_TRUE(dori_core::data::kill_fx::save(w.env(), Json{{"colors", {{"shatter", 5}, {"orbital", 12}, {"glitch", 3}}}}));
  // Read off the UI thread, as the Store's page reads them.
  read_worn(w.shell);
  // The colours expected in the end. Shatter isn't owned, so its saved 5 gives way to 0; orbital
  // is owned, yet its saved 12 also ends as 0; glitch is owned and keeps its 3.
  const struct {
    const char* id;
    effects::kill::Kind kind;
    std::int32_t colour;
  } cases[] = {{"shatter", 0, 0}, {"orbital", 1, 0}, {"glitch", 5, 3}};
  std::vector<NodeId> views;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id);
    // The key uses whole pixels: 230.9 x 175.2 becomes 230 x 175. The cache outlives a test, so a
    // size shared with another test could turn this first look into a hit that queues nothing.
    const std::string key = effects::still_key(c.kind, {1.0f, 1.0f, 1.0f, c.colour}, 230, 175);
    ASSERT_FALSE(effects::cache_get(key)) << "these sizes are this test's own";
    const std::uint64_t before = ArtWorld::jobs();
    const NodeId view = art::kill_fx_art(w.ui(), c.id, 230.9, 175.2);
    EXPECT_EQ(ArtWorld::jobs(), before + 1) << "one render queued";
    EXPECT_TRUE(w.ui().node(view)->mouse_transparent);
    // The view keeps the fractional size for layout, while the picture itself is cut to whole
    // pixels.
    EXPECT_EQ(w.image(view).fit_width, 230.9);
    EXPECT_EQ(w.image(view).fit_height, 175.2);
    ASSERT_TRUE(w.image(view).image);
    EXPECT_EQ(w.image(view).image->width(), 230);
    EXPECT_EQ(w.image(view).image->height(), 175);
    EXPECT_TRUE(transparent(*w.image(view).image)) << "a placeholder of the final size";
    views.push_back(view);
  }
  ASSERT_TRUE(w.settle());
  for (std::size_t i = 0; i < views.size(); ++i) {
    SCOPED_TRACE(cases[i].id);
    const auto cached = effects::cache_get(effects::still_key(cases[i].kind, {1.0f, 1.0f, 1.0f, cases[i].colour}, 230, 175));
    ASSERT_TRUE(cached) << "stored under the colour used";
    ASSERT_TRUE(w.image(views[i]).image);
    EXPECT_TRUE(*w.image(views[i]).image == cached->picture);
    EXPECT_FALSE(transparent(cached->picture));
  }
  // A cache hit shows the picture at once and queues nothing.
  const std::uint64_t before = ArtWorld::jobs();
  // 230.2 x 175.9 is also cut to 230 x 175, so this call meets the key that the glitch card,
  // views[2], has filled.
  const NodeId again = art::kill_fx_art(w.ui(), "glitch", 230.2, 175.9);
  EXPECT_EQ(ArtWorld::jobs(), before);
  EXPECT_TRUE(*w.image(again).image == *w.image(views[2]).image);
}

// An id no effect kind knows shows the picture of its kind (drawn at build
// time), read on the picture thread behind a transparent placeholder.
TEST(CardArt, IdsWithoutAKindShowThePictureOfTheirKind) {
  ArtWorld w;
  const std::uint64_t before = ArtWorld::jobs();
  const NodeId effect = art::kill_fx_art(w.ui(), "sparkle", 230.9, 175.2);
  const NodeId aura = art::aura_art(w.ui(), "halo", 230.9, 175.2);
  for (const NodeId view : {effect, aura}) {
    ASSERT_TRUE(w.image(view).image);
    EXPECT_TRUE(transparent(*w.image(view).image)) << "until the picture thread read it";
    EXPECT_EQ(w.image(view).image->width(), 230);
    EXPECT_EQ(w.image(view).image->height(), 175);
    EXPECT_EQ(w.image(view).fit_width, 230.9);
    EXPECT_TRUE(w.ui().node(view)->mouse_transparent);
  }
  EXPECT_EQ(ArtWorld::jobs(), before + 2);
  ASSERT_TRUE(w.settle());
  for (const NodeId view : {effect, aura}) {
    ASSERT_TRUE(w.image(view).image);
    EXPECT_FALSE(transparent(*w.image(view).image)) << "the kind's picture";
  }
  // Cut to whole pixels, 0.4 would be 0, and -3 is negative; both sides are raised to 1. With no
  // picture given, the result is a transparent one.
  const NodeId tiny = art::picture_node(w.ui(), std::nullopt, 0.4, -3);
  EXPECT_TRUE(transparent(*w.image(tiny).image));
  EXPECT_EQ(w.image(tiny).image->width(), 1) << "at least one pixel";
  EXPECT_EQ(w.image(tiny).image->height(), 1);
}

// Wings without a preview picture here: drawn from their 3-D model when the
// model is on this machine, else the picture of wings; never the 1 x 1
// placeholder.
TEST(CardArt, AWingWithoutAPreviewIsDrawnFromItsModelElseItsKind) {
  ArtWorld w;
  dori_core::data::catalog::install(
      w.env(), Json{{"items",
                     {wing_item(w.shell.data_dir(), "modelled", "Modelled"),
                      Json{{"id", "wings_bare"}, {"type", "wings"}, {"name", "Bare"}}}}});
  // Drops models that an earlier test may have loaded, so that this one has to come from the
  // world's own data directory.
  dori_ui::wings3d::clear_assets_cache();
  // Counts the pixels with some alpha. The 1000 asked for below is a low bar against 320 x 240 =
  // 76,800: it rules out an empty picture without fixing how the wings look.
  const auto lit = [](const dori_ui::image::Image& picture) {
    const std::vector<std::uint32_t> argb = picture.to_argb();
    return std::count_if(argb.begin(), argb.end(), [](std::uint32_t p) { return (p >> 24) != 0; });
  };
  const std::optional<dori_ui::image::Image> still = art::wing_preview(w.env(), "modelled");
  ASSERT_TRUE(still);
  EXPECT_EQ(still->width(), 320) << "the model's still";
  EXPECT_EQ(still->height(), 240);
  EXPECT_GT(lit(*still), 1000);
  // This item names no files in the catalogue, so there is no model to draw. The widths, 320 and
  // 240, tell which of the two ways was taken.
  const std::optional<dori_ui::image::Image> kind = art::wing_preview(w.env(), "bare");
  ASSERT_TRUE(kind);
  EXPECT_EQ(kind->width(), 240) << "the picture of wings, fitted to the still's box";
  EXPECT_GT(lit(*kind), 1000);
}

TEST(CardArt, AuraStillsUseTheSavedLookOfOwnedAurasAndTheCache) {
  ArtWorld w;
  const dori_core::data::auras::AuraLook saved{0.5f, 1.25f, 2.0f, 3};
  ASSERT_TRUE(dori_core::data::auras::save_look(w.env(), "void", saved));
  // Not owned: the default look, rendered (the figure at least) and cached.
  const std::uint64_t before = ArtWorld::jobs();
  // Ownership hasn't been installed yet, so the look saved above must not be used: the picture
  // lands under the key of the default look, written `{}` below.
  const NodeId plain = art::aura_art(w.ui(), "void", 230.9, 175.2);
  EXPECT_EQ(ArtWorld::jobs(), before + 1);
  EXPECT_FALSE(w.ui().node(plain)->mouse_transparent);
  ASSERT_TRUE(w.settle());
  EXPECT_FALSE(transparent(*w.image(plain).image));
  const auto kept = effects::cache_get(effects::card_key(3, {}, 230, 175));
  ASSERT_TRUE(kept);
  EXPECT_TRUE(*w.image(plain).image == kept->picture);

  w.own({"aura_void"});
  // A plain red picture, unlike any drawn figure, is planted under the key of the saved look.
  // Seeing red later shows both that the saved look was used and that the picture came from the
  // cache.
  const auto red = dori_ui::image::Image::from_argb(230, 175, std::vector<std::uint32_t>(230 * 175, 0xFFFF0000u));
  ASSERT_TRUE(red);
  effects::cache_insert(effects::card_key(3, {0.5f, 1.25f, 2.0f, 3}, 230, 175), {*red, 230, 175, effects::next_picture_serial()});
  // The saved look comes from the equip files as the page's load read them
  // off the UI thread: a tile built there reads no file (the guards fail a
  // read made there, a small record's too).
  read_worn(w.shell);
  const std::uint64_t owned_before = ArtWorld::jobs();
  NodeId owned;
  {
    // The guards cover just the call under test and end with the block, so the world's other file
    // work isn't held to them. The node id is declared outside because the checks after the block
    // need it.
    const dori::thread::RefuseAllowances strict;
    const auto on_ui = dori::thread::mark_ui_thread();
    owned = art::aura_art(w.ui(), "void", 230.9, 175.2);
  }
  EXPECT_EQ(ArtWorld::jobs(), owned_before) << "a cache hit queues nothing";
  EXPECT_TRUE(*w.image(owned).image == *red);
  EXPECT_EQ(w.image(owned).fit_height, 175.2);
}

TEST(WingCards, PreviewsLoadOnceTheCacheHoldsThem) {
  ArtWorld w;
  // The picture cache outlives a test; without clearing it, the first card could find "angel"
  // already there and load nothing.
  art::wing_pictures().clear();
  const std::uint64_t before = ArtWorld::jobs();
  const NodeId first = art::wing_image_view(w.ui(), "angel", 92);
  const NodeId second = art::wing_image_view(w.ui(), "angel", 92);
  EXPECT_EQ(ArtWorld::jobs(), before + 2) << "two cards before the cache fills queue two loads";
  EXPECT_FALSE(w.image(first).image);
  EXPECT_EQ(w.image(first).fit_height, 92);
  EXPECT_TRUE(w.image(first).preserve_ratio);
  // This card's node is destroyed before its load is delivered, so the delivery has to cope with a
  // view that no longer exists.
  const NodeId gone = art::wing_image_view(w.ui(), "angel", 92);
  w.ui().destroy(gone);
  ASSERT_TRUE(w.settle());
  ASSERT_TRUE(w.image(first).image) << "the placeholder picture of a wing without its own";
  EXPECT_TRUE(w.image(second).image);
  ASSERT_TRUE(art::wing_pictures().contains("angel"));
  const std::uint64_t third_before = ArtWorld::jobs();
  // The cache is hit although the height is 40 and not 92: pictures are kept by wing, and the view
  // scales them.
  const NodeId third = art::wing_image_view(w.ui(), "angel", 40);
  EXPECT_EQ(ArtWorld::jobs(), third_before) << "a third card hits the cache";
  ASSERT_TRUE(w.image(third).image);
  EXPECT_EQ(w.image(third).image->to_argb(), w.image(first).image->to_argb());
}

TEST(WingCards, FloatInAPhaseOfTheirOwnWhileInTheWindow) {
  // The phase is fixed for a wing's name and becomes the delay of its card's motion, as the 822
  // below shows, so cards of these two wings float out of step.
  EXPECT_EQ(art::float_phase_ms("angel"), 1);
  EXPECT_EQ(art::float_phase_ms("crystal"), 822);
  ArtWorld w;
  const std::set<std::size_t> before = w.animations();
  const NodeId view = screens::store::view::wing_card_view(w.ui(), "crystal", 54.6);
  std::vector<std::size_t> added;
  // The difference between the two sets gives the index of the card's own motion among those of
  // the shell. From here on the animation is looked up by that index.
  for (const std::size_t i : w.animations()) {
    if (!before.contains(i)) added.push_back(i);
  }
  ASSERT_EQ(added.size(), 1u);
  const dori_ui::anim::Animation& motion = *w.ui().animation(added[0]);
  EXPECT_EQ(motion.delay, 822);
  EXPECT_EQ(motion.cycle_count, -1);
  EXPECT_TRUE(motion.auto_reverse);
  EXPECT_EQ(motion.duration, 2600);
  EXPECT_NE(motion.state, dori_ui::anim::State::Running) << "not outside a window";
  const NodeId page = w.show({view});
  EXPECT_EQ(w.ui().animation(added[0])->state, dori_ui::anim::State::Running);
  // Detaching doesn't destroy the view. Its motion stops and goes back to 0, and putting the view
  // into the page again starts the same animation, not a second one.
  w.ui().detach(view);
  EXPECT_EQ(w.ui().animation(added[0])->state, dori_ui::anim::State::Stopped);
  EXPECT_EQ(w.ui().animation(added[0])->elapsed, 0) << "and reset";
  w.ui().insert_child(page, Ui::kEnd, view);
  EXPECT_EQ(w.ui().animation(added[0])->state, dori_ui::anim::State::Running);
}

// Mend: the float and the hover delay go with their nodes.
TEST(WingCards, OpeningsOfAHundredCardsLeaveTheAnimationListAsItWas) {
  ArtWorld w;
  w.show({});
  // Counted with an empty page shown, so the baseline holds the shell's own animations and none
  // that belong to a card.
  const std::size_t before = w.animations().size();
  // 50 rounds of 100 cards make 5000 floats and as many hover set-ups, so even one animation left
  // behind in each round would show as 50 too many.
  for (int round = 0; round < 50; ++round) {
    std::vector<NodeId> cards;
    for (int i = 0; i < 100; ++i) {
      const NodeId still = screens::store::view::wing_card_view(w.ui(), "wing" + std::to_string(i % 7), 40);
      const NodeId holder = w.ui().stack_pane({still});
      const NodeId card = w.ui().stack_pane({holder});
      art::wings_on_hover(w.ui(), holder, still, card, "wing" + std::to_string(i % 7));
      cards.push_back(card);
    }
    const NodeId grid = w.ui().flow_pane({}, 4, 4);
    for (const NodeId card : cards) w.ui().insert_child(grid, Ui::kEnd, card);
    w.show({grid});
    if (round == 0) w.point_at(cards[3]);  // a delay running as the page goes
  }
  // The last grid goes here; the two pulses after it let work put off to a later frame finish
  // before the count.
  w.show({});
  w.shell.world.pulses(2);
  EXPECT_EQ(w.animations().size(), before);
}

// A wings card of the size in a page: the still picture in its holder.
struct HoverCard {
  NodeId still, holder, card;
  // The card is what the pointer enters, the holder receives the live view and the still gets
  // hidden behind it. The holder's size is fixed because it decides whether a live view is shown
  // at all.
  HoverCard(ArtWorld& w, const std::string& wing, double width, double height) {
    still = art::wing_image_view(w.ui(), wing, 40);
    holder = w.ui().stack_pane({still});
    dori_ui::layout::set_fixed_size(w.ui(), holder, width, height);
    card = w.ui().stack_pane({holder});
    w.ui().set_padding(card, {10, 10, 10, 10});
    art::wings_on_hover(w.ui(), holder, still, card, wing);
  }
  // 1 is the still alone; 2 means that the live view has joined it.
  std::size_t shown(Ui& ui) const { return ui.children(holder).size(); }
};

// Builds on a finished ArtWorld, since the wing's files belong in the shell's data directory. The
// catalogue goes both to disk and into memory, so a reader of either finds "plume".
struct LiveWingsWorld : ArtWorld {
  LiveWingsWorld() {
    const Json catalogue{{"items", {wing_item(shell.data_dir(), "plume", "Plume")}}};
    dori::testsupport::write_file(shell.data_dir() / "cache" / "cosmetics" / "launcher-catalog.json", catalogue.dump());
    dori_core::data::catalog::install(env(), catalogue);
    dori_ui::wings3d::clear_assets_cache();
  }
};

TEST(WingsOnHover, TheLiveViewComesAfterTheDelayAndGoesWithThePointer) {
  LiveWingsWorld w;
  HoverCard card(w, "plume", 120, 100);
  w.show({card.card});
  const std::uint64_t before = ArtWorld::jobs();
  w.point_at(card.card);
  // A pulse is 16 ms, so eight of them stop short of the 160 ms delay. The wait after this takes
  // the clock past it.
  w.shell.world.pulses(8);  // 128 ms
  EXPECT_EQ(ArtWorld::jobs(), before) << "no load before the delay ends";
  ASSERT_TRUE(w.shell.world.pulse_until([&] { return ArtWorld::jobs() > before; })) << "the model loads";
  ASSERT_TRUE(w.settle());
  ASSERT_EQ(card.shown(w.ui()), 2u) << "the live view beside the still";
  const NodeId live = w.ui().children(card.holder).at(1);
  EXPECT_TRUE(w.ui().node(live)->mouse_transparent);
  // The still stays in the holder and only turns invisible, so leaving can bring it back through
  // its opacity, without another load.
  EXPECT_EQ(w.ui().node(card.still)->opacity, 0);
  // No pulse runs between this and the checks: the live view has to go within the pointer event
  // itself.
  w.point_away();
  EXPECT_EQ(card.shown(w.ui()), 1u);
  EXPECT_FALSE(w.ui().live(live)) << "destroyed";
  EXPECT_EQ(w.ui().node(card.still)->opacity, 1);
}

TEST(WingsOnHover, NoLiveViewForAQuickPassASmallHolderOrALeaveDuringTheLoad) {
  LiveWingsWorld w;
  HoverCard quick(w, "plume", 120, 100), narrow(w, "plume", 7, 100), left(w, "plume", 120, 100);
  w.show({quick.card, narrow.card, left.card});

  std::uint64_t before = ArtWorld::jobs();
  w.point_at(quick.card);
  // Five pulses are 80 ms, half the delay. The twenty after leaving add 320 ms, enough for a delay
  // that was not cancelled to end and start its load.
  w.shell.world.pulses(5);
  w.point_away();
  w.shell.world.pulses(20);
  EXPECT_EQ(ArtWorld::jobs(), before) << "in and out within 160 ms loads nothing";

  w.point_at(narrow.card);
  // The load does run for the narrow holder; what is refused is the view. So the job is waited for
  // first and the children are counted after it is done.
  ASSERT_TRUE(w.shell.world.pulse_until([&] { return ArtWorld::jobs() > before; }));
  ASSERT_TRUE(w.settle());
  EXPECT_EQ(narrow.shown(w.ui()), 1u) << "a 7 x 100 holder never shows the live view";
  EXPECT_EQ(w.ui().node(narrow.still)->opacity, 1);

  // Read again because the narrow card's load has moved the counter; with the old value the wait
  // below would end before this card had queued anything.
  before = ArtWorld::jobs();
  w.point_at(left.card);
  ASSERT_TRUE(w.shell.world.pulse_until([&] { return ArtWorld::jobs() > before; }));
  w.point_away();  // the model is loading
  ASSERT_TRUE(w.settle());
  EXPECT_EQ(left.shown(w.ui()), 1u) << "leaving while the model loads builds nothing";
}

TEST(StoreCardPicture, AHolderWithASpinnerAndTheCataloguesTextureName) {
  ArtWorld w;
  const std::string catalogue =
      R"({"items":[{"id":"cape_x","type":"cape","name":"X","files":{"card":"hidden-card"}},{"id":"cape_y","type":"cape","name":"Y"}]})";
  dori::testsupport::write_file(w.shell.data_dir() / "cache" / "cosmetics" / "launcher-catalog.json", catalogue);
  dori_core::data::catalog::install(w.env(), Json::parse(catalogue));
  EXPECT_EQ(screens::store::view::texture_name(w.env(), "cape_x"), "hidden-card");
  EXPECT_EQ(screens::store::view::texture_name(w.env(), "cape_y"), "null") << "a texture the catalogue does not know";

  // Thumbnails of each cloak's card under the texture names: a card shows
  // the one of the name the catalogue gives.
  const struct {
    const char* id;
    const char* texture;
    std::uint32_t colour;
  } cases[] = {{"cape_x", "hidden-card", 0xFF3366CCu}, {"cape_y", "null", 0xFFCC6633u}};
  std::vector<NodeId> holders;
  // For cape_x the thumbnail is stored under "store:cape_x@170x170~hidden-card". Id, size and
  // texture name must match what the card asks for, and the two colours would reveal a mix-up
  // between the cards.
  for (const auto& c : cases) {
    const auto png = dori_canvas::codec::encode_png(170, 170, std::vector<std::uint32_t>(170 * 170, c.colour));
    ASSERT_TRUE(png);
    dori::testsupport::write_file(
        screens::cosmetic_ui::card_thumb_path(std::string("store:") + c.id + "@170x170~" + c.texture),
        std::string(png->begin(), png->end()));
    const NodeId holder = screens::store::view::card_picture(w.ui(), Json{{"id", c.id}}, std::nullopt, 170);
    ASSERT_EQ(w.ui().children(holder).size(), 1u) << "the spinner";
    EXPECT_FALSE(w.ui().node(w.ui().children(holder).at(0))->kind.get<ImageViewData>());
    // The holder has its full size while the spinner is still in it, so the page doesn't shift
    // when the picture arrives.
    EXPECT_EQ(w.ui().node(holder)->min_width, 170);
    EXPECT_EQ(w.ui().node(holder)->min_height, 170);
    holders.push_back(holder);
  }
  ASSERT_TRUE(w.settle());
  for (std::size_t i = 0; i < holders.size(); ++i) {
    SCOPED_TRACE(cases[i].id);
    // Still one child: the picture has replaced the spinner instead of being laid over it.
    ASSERT_EQ(w.ui().children(holders[i]).size(), 1u);
    const auto* shown = w.ui().node(w.ui().children(holders[i]).at(0))->kind.get<ImageViewData>();
    ASSERT_TRUE(shown && shown->image);
    // 85 * 170 + 85 = 14,535 is column 85 of row 85, the middle of the picture.
    EXPECT_EQ(shown->image->to_argb().at(85 * 170 + 85), cases[i].colour);
    EXPECT_EQ(shown->fit_height, 162) << "the size less 8 px";
  }
}

// The catalogue is read off the UI thread: a catalogue held by another
// thread does not stop the holder from coming back.
TEST(StoreCardPicture, TheCatalogueIsReadOffTheUiThread) {
  ArtWorld w;
  std::mutex m;
  std::condition_variable cv;
  bool holding = false, release = false, timed_out = false;
  // This thread takes the catalogue's lock, reports that under `m` and keeps it until released. If
  // card_picture needed the lock on the test's thread, it would block until the 30 seconds ran
  // out, and timed_out would be set. The environment is copied for the thread's own use.
  std::thread holder_thread([&, env = w.env()] {
    const dori_core::data::catalog::LockedCache held = dori_core::data::catalog::lock_cache(env);
    std::unique_lock lock(m);
    holding = true;
    cv.notify_all();
    timed_out = !cv.wait_for(lock, std::chrono::seconds(30), [&] { return release; });
  });
  {
    std::unique_lock lock(m);
    // Without this wait the card could be built before the lock is held, and the test would prove
    // nothing.
    cv.wait(lock, [&] { return holding; });
  }
  const NodeId holder = screens::store::view::card_picture(w.ui(), Json{{"id", "cape_z"}}, std::nullopt, 120);
  {
    std::lock_guard lock(m);
    release = true;
  }
  cv.notify_all();
  // After the join, timed_out can be read without the mutex, and the catalogue is free for the
  // load that settle waits for.
  holder_thread.join();
  EXPECT_FALSE(timed_out) << "the UI thread waited for the catalogue";
  EXPECT_TRUE(w.ui().live(holder));
  EXPECT_TRUE(w.settle());
}

// Mend: the loads behind 200 cards run on the four picture workers.
TEST(StoreCardPicture, TwoHundredAtOnceRunOnFourWorkers) {
  ArtWorld w;
  // An empty task runs to its end first, so that threads started along with it are counted in the
  // baseline and not as growth.
  widgets::art_task(w.ui(), [] { return std::optional<dori_ui::image::Image>(); }, [](Ui&, auto) {});
  ASSERT_TRUE(w.settle());
  const std::size_t baseline = dori::testsupport::thread_count();
  std::vector<NodeId> holders;
  std::size_t most = 0;
  for (int i = 0; i < 200; ++i) {
    holders.push_back(screens::store::view::card_picture(w.ui(), Json{{"id", "cape_many_" + std::to_string(i)}},
                                                         std::nullopt, 96));
    // The peak is sampled after each card and again while waiting, since one count at the end
    // could miss threads that had come and gone.
    most = std::max(most, dori::testsupport::thread_count());
  }
  ASSERT_TRUE(w.shell.world.pulse_until([&] {
    most = std::max(most, dori::testsupport::thread_count());
    return widgets::completions::waiting_after(w.shell.world.first_job) == 0;
  }));
  EXPECT_LE(most, baseline + 4);
  // The count above covers the whole process against a baseline, so the pool is also asked
  // directly for its own number of threads.
  EXPECT_LE(screens::store::art::picture_pool().threads(), 4u);
  ASSERT_EQ(w.ui().children(holders[7]).size(), 1u) << "a cloak without frames shows the picture of cloaks";
  const auto* shown = w.ui().node(w.ui().children(holders[7]).front())->kind.get<dori_ui::node::ImageViewData>();
  ASSERT_TRUE(shown);
  EXPECT_TRUE(shown->image);
}

}  // namespace
}  // namespace dori_launcher::testing
