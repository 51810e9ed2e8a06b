// The Locker's preview stage in the main window's shell, headless: its
// texts and parts per kind, signed in and out; the player's own skin from a
// Minecraft-services fixture (one fetch however often the page is built);
// the kept viewers and the join of a viewer's parts.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

#include "dori/canvas/codec/codec.hpp"
#include "dori/core/data/auras.hpp"
#include "dori/core/data/cape_library/bundle.hpp"
#include "dori/core/data/cape_library/library.hpp"
#include "dori/core/data/catalog/catalog.hpp"
#include "dori/core/data/emotes/emotes.hpp"
#include "dori/core/data/wear.hpp"
#include "dori/core/data/wings/wings.hpp"
#include "dori/core/json.hpp"
#include "dori/launcher/screens/cosmetics/cosmetic_ui.hpp"
#include "dori/launcher/screens/cosmetics/kill_fx_card.hpp"
#include "dori/launcher/screens/cosmetics/stage_figure.hpp"
#include "dori/launcher/screens/locker/actions.hpp"
#include "dori/launcher/screens/locker/look_editing.hpp"
#include "dori/launcher/screens/locker/name_style_editor.hpp"
#include "dori/launcher/screens/locker/stage.hpp"
#include "dori/launcher/screens/locker/view.hpp"
#include "dori/launcher/screens/store/art.hpp"
#include "dori/net/core/context.hpp"
#include "dori/net/social/store.hpp"
#include "dori/ui/aura_fx/kill_fx_card.hpp"
#include "dori/ui/effects/kill.hpp"
#include "dori/ui/event/event.hpp"
#include "dori/ui/scene3d/view.hpp"
#include "dori/ui/skin3d/viewer.hpp"
#include "dori/ui/textinput/dispatch.hpp"
#include "dori/ui/ui/ui.hpp"
#include "dori/ui/wings3d/wings.hpp"
#include "paint/paint_fixture.hpp"
#include "start/describe_fixture.hpp"
#include "start/fixed_wall_clock.hpp"
#include "start/locker_open.hpp"
#include "start/shell_fixture.hpp"
#include "start/wing_fixture.hpp"
#include "ui_fixture.hpp"

namespace dori_launcher::testing {
namespace {

namespace locker = screens::locker::view;
namespace figure = screens::figure;
namespace stage_figure = screens::stage_figure;
using dori::testsupport::RecordedRequest;
using dori::testsupport::Reply;
using dori_ui::node::NodeId;
using dori_ui::ui::Ui;

// Holds the services' profile answer until the test lets it go.
struct Gate {
  std::mutex mutex;
  std::condition_variable changed;
  bool open = true;
  void close() {
    std::lock_guard lock(mutex);
    open = false;
  }
  void release() {
    {
      std::lock_guard lock(mutex);
      open = true;
    }
    changed.notify_all();
  }
  void wait() {
    std::unique_lock lock(mutex);
    changed.wait(lock, [&] { return open; });
  }
};

struct StageWorld {
  BuiltShell shell{true};
  std::shared_ptr<Gate> gate = std::make_shared<Gate>();
  bool skin_found = true;
  std::size_t base_fetches = 0;

  explicit StageWorld(bool signed_in = true) {
    *locker::state() = locker::LockerState{};
    screens::cosmetic_ui::forget_cached_skin();
    if (signed_in) {
      shell.sign_in();
      // The App's own prefetch of the player's skin (on the first change of
      // the heads) is held off: its request, on a thread of its own, would
      // land at any point between the counts.
      const std::string player = shell.app->account()->uuid;
      shell.app->state().borrow_mut()->skin_prefetch_times[player] = dori::clock::SteadyTime::max();
    }
    shell.app->net()->core->token->set("session-1");
    auto& server = shell.world.server;
    server.route("GET", "/v1/store/wallet", Reply::json(R"({"balance":0,"owned":[]})"));
    server.route("GET", "/minecraft/profile", [this, gate = gate, url = server.url("/skin.png")](const RecordedRequest&) {
      gate->wait();
      if (!skin_found) return Reply::json("{}", 500);
      return Reply::json(R"({"skins":[{"state":"ACTIVE","url":")" + url + R"(","variant":"CLASSIC"}]})");
    });
    server.route("GET", "/skin.png", Reply::text(skin_png()));
    // Home fetches the skin of a new sign-in: the Locker's count starts after.
    EXPECT_TRUE(shell.settle_motion());
    screens::cosmetic_ui::forget_cached_skin();
    base_fetches = fetches();
  }
  ~StageWorld() {
    gate->release();
    (void)shell.world.settle();
    screens::cosmetic_ui::forget_cached_skin();
    // A pet sheet loaded here is this data folder's: a later test's pet of
    // the same key has its own.
    screens::store::art::forget_cached_sheets();
    *locker::state() = locker::LockerState{};
  }

  Ui& ui() { return shell.ui(); }
  NodeId open(std::uint8_t kind) { return open_locker(shell, kind); }
  // Opens the page while the services hold the profile answer: waits for
  // the page's rows, its motion and the profile request, never for the
  // answer (that wait would end only at the request's time limit, its
  // fetch failed and sent again by the builds after it).
  void open_held(std::uint8_t kind) {
    locker::state()->selected_kind = kind;
    shell.app->navigate(ui(), "locker");
    EXPECT_TRUE(shell.world.pulse_until([&] {
      return fetches() >= 1 && dori_launcher::screens::kit::rows_waiting(ui()) == 0 &&
             app::subtrees_to_free(ui()) == 0 && !shell.in_motion();
    }));
    ui().layout();
  }
  NodeId page() { return shell.shown_page(); }
  void rebuild() {
    locker::rebuild(ui(), page());
    ui().layout();
  }
  std::size_t fetches() const { return shell.world.server.count("GET", "/minecraft/profile") - base_fetches; }
  NodeId stage() {
    const std::vector<NodeId> found = ui().lookup_all(page(), ".locker-stage");
    return found.size() == 1 ? found.front() : NodeId{};
  }
  NodeId host() { return locker::state()->stage_hosts.value().first; }
  NodeId caption() { return locker::state()->stage_hosts.value().second; }
  std::vector<std::string> texts(NodeId node) { return shell.texts_under(node); }
  bool shows(const std::string& text) {
    const std::vector<std::string> all = texts(stage());
    return std::find(all.begin(), all.end(), text) != all.end();
  }
  std::size_t count(const std::string& selector) { return ui().lookup_all(stage(), selector).size(); }
  // The figure in the host, when the host holds a 3-D viewer.
  std::shared_ptr<dori_ui::scene3d::view::ViewerState> figure() {
    const std::vector<NodeId> shown = ui().children(host());
    if (shown.size() != 1) return nullptr;
    return dori_ui::scene3d::view::viewer_handle_of(ui(), shown.front());
  }
  bool settle() {
    if (!shell.settle_motion()) return false;
    ui().layout();
    return true;
  }
};

// Whether a turning figure started at `start`: it turns on by itself, a
// little each frame.
::testing::AssertionResult turned_from(double yaw, double start) {
  if (yaw >= start && yaw < start + 60) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "yaw " << yaw << " did not start at " << start;
}

// ---- Pictures (first: no stage test before them leaves a window behind) ----------

TEST(LockerStage, PicturesOfTheStage) {
  const struct {
    const char* name;
    bool signed_in;
    std::uint8_t kind;
  } cases[] = {
      {"locker_stage_skin_signed_in", true, locker::kSkin},
      {"locker_stage_signed_out", false, locker::kSkin},
      {"locker_stage_kill_fx", true, locker::kKillEffect},
  };
  for (const auto& c : cases) {
    StageWorld w(c.signed_in);
    w.open(c.kind);
    if (c.signed_in && c.kind == locker::kSkin) {
      ASSERT_TRUE(w.shell.world.pulse_until([&] { return w.figure() != nullptr; })) << c.name;
      // The SKIN tab's head comes with the skin: built again, it shows it.
      ASSERT_TRUE(w.settle());
      w.rebuild();
      ASSERT_TRUE(w.settle()) << c.name;
    } else if (c.kind == locker::kSkin) {
      ASSERT_TRUE(w.settle()) << c.name;
    } else {
      ASSERT_TRUE(w.shell.world.pulse_until([&] { return !testing::any_finite_motion(w.ui()); })) << c.name;
    }
    // The rail's icons glide to their colours through a setter, which no
    // node's motion shows: a second of fixed-step frames ends the glide.
    w.shell.world.pulses(60);
    w.ui().layout();
    w.ui().set_fixed_clock(0);
    EXPECT_TRUE(dori_ui::testing::matches_golden(
        dori_ui::testing::paint_surface(w.ui(), w.shell.handles.window)->snapshot(), std::string(c.name) + "_x1"))
        << c.name;
  }
}

// The preview picture of the "plume" wings: two pale blue wings striped like
// their feathers, on a clear ground.
std::string plume_preview() {
  constexpr std::uint32_t kWidth = 48, kHeight = 32;
  std::vector<std::uint32_t> pixels(kWidth * kHeight, 0);
  for (std::uint32_t y = 0; y < kHeight; ++y) {
    for (std::uint32_t x = 0; x < kWidth; ++x) {
      const double dx = (std::abs(x + 0.5 - kWidth / 2.0) - 12) / 11, dy = (y + 0.5 - 15) / 14;
      if (dx * dx + dy * dy <= 1) pixels[y * kWidth + x] = y % 4 == 0 ? 0xFFE9F1FFu : 0xFF9CC3F5u;
    }
  }
  const auto png = dori_canvas::codec::encode_png(kWidth, kHeight, pixels);
  return png ? std::string(png->begin(), png->end()) : std::string();
}

// Equips a two-frame cloak and the "plume" wings, whose mesh, texture and
// preview picture are in the cosmetics files; the catalogue lists `more`
// items after the wings.
void wear_cloak_and_wings(StageWorld& w, const std::vector<dori_core::Json>& more = {}) {
  const dori_core::Env& env = w.shell.app->env();
  std::vector<std::uint32_t> first(64 * 32, 0xFF5B3FD6u), second(64 * 32, 0xFF2FA36Bu);
  for (std::uint32_t x = 0; x < 64; ++x) first[x] = first[64 + x] = 0xFFFFC24Au;
  const dori_canvas::codec::GifFrame frames[] = {{first, 40}, {second, 40}};
  const auto gif = dori_canvas::codec::encode_gif(64, 32, frames);
  ASSERT_TRUE(gif);
  const auto cape = dori_core::data::cape_library::create_animated(env, "Dusk", std::string(gif->begin(), gif->end()),
                                                                   {}, std::nullopt);
  ASSERT_TRUE(cape) << cape.error().full();
  ASSERT_TRUE(dori_core::data::cape_library::set_equipped(env, cape->id));

  dori_core::Json plume = wing_item(w.shell.data_dir(), "plume", "Plume");
  const std::string preview_id(64, 'd');
  dori::testsupport::write_file(w.shell.data_dir() / "cache" / "cosmetics" / "files" / preview_id, plume_preview());
  plume["files"]["preview"] = preview_id;
  dori_core::Json items = dori_core::Json::array({plume});
  for (const dori_core::Json& item : more) items.push_back(item);
  const std::string catalogue = dori_core::Json{{"items", items}}.dump();
  dori::testsupport::write_file(w.shell.data_dir() / "cache" / "cosmetics" / "launcher-catalog.json", catalogue);
  dori_core::data::catalog::install(env, dori_core::Json::parse(catalogue));
  ASSERT_TRUE(dori_core::data::wings::set_equipped(env, "plume"));
}

TEST(LockerStage, PictureOfTheOutfitWithCloakAndWings) {
  StageWorld w;
  wear_cloak_and_wings(w);
  // The account's skin counts as copied into the library already: under the
  // held clock its copy and tile picture would land at no fixed frame.
  const auto account = w.shell.app->account();
  ASSERT_TRUE(account);
  locker::state()->auto_copied_accounts.push_back(account->uuid);
  // Held still from the start: the figure keeps its first turn, the cloak its
  // first frame and swing, the wings their first pose.
  w.ui().set_fixed_clock(0);
  locker::state()->full_look = true;
  w.open(locker::kSkin);
  const auto wings_shown = [] {
    const auto live = std::static_pointer_cast<locker::LiveWings>(locker::state()->live_wings);
    return live && live->viewer && live->viewer->borrow()->wing.has_value();
  };
  ASSERT_TRUE(w.shell.world.pulse_until([&] { return w.figure() != nullptr && wings_shown(); }));
  ASSERT_TRUE(w.settle());
  // The SKIN tab's head comes with the skin: built again, the page shows it
  // and the kept outfit.
  w.rebuild();
  ASSERT_TRUE(w.settle());
  EXPECT_DOUBLE_EQ(*w.figure()->yaw, 155) << "a figure under a fixed clock does not turn";
  w.shell.world.pulses(60);
  w.ui().layout();
  EXPECT_TRUE(dori_ui::testing::matches_golden(
      dori_ui::testing::paint_surface(w.ui(), w.shell.handles.window)->snapshot(), "locker_stage_outfit_x1"));
  w.ui().set_fixed_clock(std::nullopt);
}

// The kind tabs show what is worn: the cloak's card and the wings' preview,
// each a picture with something drawn in it, and the first wheel emote's
// figure drawn at the tab's size; a kind with nothing worn keeps its icon.
TEST(LockerStage, TheKindTabsPictureWhatIsWorn) {
  StageWorld w;
  wear_cloak_and_wings(w, {dori_core::Json::parse(R"({"id":"emote_wave","type":"emote","name":"Wave"})")});
  // The wheel keeps owned emotes only.
  constexpr const char* kOwnsWave = R"({"balance":0,"owned":["emote_wave"]})";
  w.shell.world.server.route("GET", "/v1/store/wallet", Reply::json(kOwnsWave));
  ASSERT_TRUE(dori_net::social::store::apply_wallet(*w.shell.app->net()->store, dori_core::Json::parse(kOwnsWave)));
  ASSERT_TRUE(dori_core::data::emotes::set_slot(w.shell.app->env(), 2, "wave"));
  w.open(locker::kSkin);
  ASSERT_TRUE(w.settle());
  const auto picture_box = [&](const std::string& name) {
    for (const NodeId label : w.ui().lookup_all(w.page(), ".locker-tab-name")) {
      if (w.ui().label_display_text(label) != name) continue;
      const dori_ui::node::Node* text = w.ui().node(label);
      return text && text->parent ? w.ui().children(*text->parent).front() : NodeId{};
    }
    return NodeId{};
  };
  for (const std::string name : {"Cloaks", "Wings"}) {
    SCOPED_TRACE(name);
    const std::vector<NodeId> views = w.ui().lookup_all(picture_box(name), ".image-view");
    ASSERT_EQ(views.size(), 1u);
    const auto drawn = [&] {
      const dori_ui::node::Node* n = w.ui().node(views.front());
      const auto* view = n ? n->kind.get<dori_ui::node::ImageViewData>() : nullptr;
      if (!view || !view->image) return false;
      const std::vector<std::uint32_t> pixels = view->image->to_argb();
      return std::any_of(pixels.begin(), pixels.end(), [](std::uint32_t p) { return (p >> 24) != 0; });
    };
    EXPECT_TRUE(w.shell.world.pulse_until(drawn));
  }
  const std::vector<NodeId> emote = w.ui().children(picture_box("Emotes"));
  ASSERT_EQ(emote.size(), 1u);
  const dori_ui::node::Node* figure = w.ui().node(emote.front());
  ASSERT_TRUE(figure);
  EXPECT_EQ(figure->type_name, "Canvas");
  EXPECT_DOUBLE_EQ(w.ui().node_bounds(emote.front()).width, 26) << "the whole figure in the box";
  EXPECT_TRUE(w.ui().lookup_all(picture_box("Auras"), ".image-view").empty()) << "no aura: the icon";
}

// ---- Texts and parts -------------------------------------------------------------

TEST(LockerStage, SignedOutShowsTheHintAndNoTagPillOrSwitch) {
  StageWorld w(false);
  w.open(locker::kSkin);
  ASSERT_TRUE(w.ui().live(w.stage()));
  EXPECT_EQ(w.texts(w.host()), std::vector<std::string>{"Sign in to see everything on your own skin"});
  EXPECT_EQ(w.texts(w.caption()), std::vector<std::string>{"The skin on your account now"});
  EXPECT_EQ(w.count(".name-tag"), 0u);
  EXPECT_EQ(w.count(".pill"), 0u);
  EXPECT_EQ(w.count(".segment-bar"), 0u);
  EXPECT_EQ(w.fetches(), 0u);
}

TEST(LockerStage, SignedInShowsTheNameTagTheHiddenPillAndTheSwitch) {
  StageWorld w;
  w.open(locker::kSkin);
  ASSERT_EQ(w.count(".name-tag"), 1u);
  EXPECT_TRUE(w.shows("Steve"));
  const std::vector<NodeId> pill = w.ui().lookup_all(w.stage(), ".pill-green");
  ASSERT_EQ(pill.size(), 1u);
  EXPECT_EQ(w.ui().text(pill.front()), "Synced · other Dori players see this");
  EXPECT_FALSE(w.ui().node(pill.front())->visible) << "the Locker's stage is narrower than 561";
  const std::vector<NodeId> bar = w.ui().lookup_all(w.stage(), ".segment-bar");
  ASSERT_EQ(bar.size(), 1u);
  EXPECT_EQ(w.texts(bar.front()), (std::vector<std::string>{"Full look", "Skin only"}));
  EXPECT_TRUE(w.ui().has_class(w.ui().children(bar.front())[1], "segmented-button-active"));
  EXPECT_EQ(w.texts(w.caption()), std::vector<std::string>{"The skin on your account now"});
}

TEST(LockerStage, ThePillShowsOnlyOnAStageWiderThan560) {
  StageWorld w;
  w.open(locker::kSkin);
  const NodeId stage = locker::stage(w.ui(), w.page());
  const std::size_t window = dori_ui::testing::add_window(w.ui(), stage);
  const NodeId pill = w.ui().lookup_all(stage, ".pill-green").front();
  for (const auto& [width, shown] : {std::pair{560.0, false}, {561.0, true}, {900.0, true}, {560.0, false}}) {
    w.ui().windows()[window].width = width;
    w.ui().windows()[window].height = 700;
    w.ui().layout();
    EXPECT_EQ(w.ui().node(pill)->visible, shown) << width;
  }
  w.ui().windows().pop_back();
  w.ui().destroy(stage);
}

TEST(LockerStage, KindsWithTheirOwnShowcaseShowTheirTextsAndNoSwitch) {
  StageWorld w;
  const struct {
    std::uint8_t kind;
    std::vector<std::string> host;
    std::vector<std::string> caption;
  } cases[] = {
      {locker::kKillEffect, {"No kill effect", "Pick one on the right"}, {"Drag to rotate"}},
      {locker::kPets, {"No pet - pick one on the right"}, {}},
      {locker::kShield, {"No shield skin - pick one on the right"}, {"Drag to rotate"}},
      {locker::kEmotes, {}, {"Drag to rotate"}},
  };
  for (const auto& c : cases) {
    w.open(c.kind);
    EXPECT_EQ(w.texts(w.host()), c.host) << int{c.kind};
    EXPECT_EQ(w.texts(w.caption()), c.caption) << int{c.kind};
    EXPECT_EQ(w.count(".segment-bar"), 0u) << int{c.kind};
  }
  EXPECT_FALSE(locker::state()->kill_fx_card_node);
  EXPECT_EQ(locker::stage_accent(locker::kKillEffect), "#ff5c5c");
}

// A chosen kill effect plays on its card: the host's only child, 340 x 420,
// the effect placed by its framing, its frames advancing while it is shown;
// its first start plays the sound the choice asked for, "Play with sound"
// starts it again with the sound once more, and the repeats are silent.
TEST(LockerStage, AChosenKillEffectPlaysOnItsCardAndPlaysWithSoundOnce) {
  StageWorld w;
  const NodeId page = w.open(locker::kKillEffect);
  (*locker::kill_fx_choice(page, "phoenix"))(w.ui());
  w.ui().layout();
  const std::optional<NodeId> node = locker::state()->kill_fx_card_node;
  ASSERT_TRUE(node);
  EXPECT_EQ(w.ui().children(w.host()), std::vector<NodeId>{*node});
  const auto card = screens::cosmetic_ui::kill_fx_card_of(w.ui(), *node);
  ASSERT_TRUE(card);
  EXPECT_EQ(card->spec.width, 340);
  EXPECT_EQ(card->spec.height, 420);
  const auto framing = dori_ui::effects::kill::framing(card->spec.kind);
  const locker::CardPlacement placed = locker::card_placement(framing[0], framing[1]);
  EXPECT_NEAR(card->unit, placed.scale, 1e-9);
  EXPECT_NEAR(card->hip_y, placed.offset, 1e-9);

  int sounds = 0;
  card->spec.play_sound = [&] { ++sounds; };
  ASSERT_TRUE(w.shell.world.pulse_until([&] { return card->effect && card->effect->time > 0.2f; }))
      << "the card's frames advance on their own";
  EXPECT_EQ(sounds, 1) << "the choice of an effect with a sound plays it once";
  const auto first = card->effect;

  const std::uint64_t generation = dori_ui::aura_fx::sound_generation().load();
  const std::optional<NodeId> play = w.shell.find_text(w.page(), "Play with sound");
  ASSERT_TRUE(play);
  w.ui().fire_action(*play);
  EXPECT_EQ(dori_ui::aura_fx::sound_generation().load(), generation + 1) << "the sound playing stops";
  EXPECT_EQ(w.ui().children(w.host()), std::vector<NodeId>{*node}) << "no rebuild";
  ASSERT_TRUE(w.shell.world.pulse_until([&] { return card->effect && card->effect != first; })) << "started again";
  EXPECT_EQ(sounds, 2);
  const auto second = card->effect;
  ASSERT_TRUE(w.shell.world.pulse_until([&] { return card->effect->time > 0.5f; }));
  EXPECT_EQ(card->effect, second);
  EXPECT_EQ(sounds, 2) << "its frames play on without a sound";
}

// A colour picked in the section's colour panel reaches the card playing
// on the stage, which keeps playing.
TEST(LockerStage, AColourPickedInTheSectionReachesTheKillEffectCard) {
  StageWorld w;
  locker::state()->chosen_kill_effect = "phoenix";
  w.open(locker::kKillEffect);
  const std::optional<NodeId> node = locker::state()->kill_fx_card_node;
  ASSERT_TRUE(node);
  const auto card = screens::cosmetic_ui::kill_fx_card_of(w.ui(), *node);
  ASSERT_TRUE(card);
  EXPECT_EQ(card->spec.color(), 0) << "nothing saved: the effect's own colours";
  std::optional<NodeId> purple;
  for (const NodeId swatch : w.ui().lookup_all(w.page(), "Region")) {
    const auto& tip = w.ui().node(swatch)->tooltip;
    if (tip && *tip->text == "Purple") purple = swatch;
  }
  ASSERT_TRUE(purple);
  dori_ui::event::InputEvent click;
  click.type = dori_ui::event::EventType::Clicked;
  click.button = dori_ui::event::MouseButton::Primary;
  click.click_count = 1;
  click.target = *purple;
  dori_ui::textinput::handle_input(w.ui(), *purple, std::move(click));
  ASSERT_TRUE(w.shell.world.pulse_until([&] { return card->spec.color() == 7; }));
  EXPECT_EQ(locker::state()->kill_fx_card_node, node);
}

// The pet's picture on the stage: a pet with a sheet among the cosmetics
// files shows the sheet's first frame in a rounded square, playing while
// shown; a pet without one keeps its still picture.
TEST(LockerStage, APetWithASheetShowsItsFirstFrame) {
  // At a whole multiple of 3 s the sheet shows its first frame.
  const FixedWallClock clock(std::chrono::milliseconds(1'700'000'001'000));
  StageWorld w;
  const std::string sheet_id(64, 'c');
  // 8 x 6 frames of 10 pixels, each frame a colour of its own.
  std::vector<std::uint32_t> sheet(80 * 60);
  for (std::uint32_t i = 0; i < sheet.size(); ++i) {
    const std::uint32_t frame = (i / 80 / 10) * 8 + (i % 80) / 10;
    sheet[i] = 0xFF000000u | (frame * 5u) << 16 | 0x4080u;
  }
  const auto png = dori_canvas::codec::encode_png(80, 60, sheet);
  ASSERT_TRUE(png);
  dori::testsupport::write_file(w.shell.data_dir() / "cache" / "cosmetics" / "files" / sheet_id,
                                std::string(png->begin(), png->end()));
  dori_core::data::catalog::install(
      w.shell.app->env(),
      dori_core::Json::parse(R"({"items":[{"id":"pet_ember","type":"pet","files":{"sheet":")" + sheet_id + R"("}},
                                          {"id":"pet_frost","type":"pet"}]})"));
  const struct {
    const char* pet;
    bool sheet;
  } cases[] = {{"ember", true}, {"frost", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.pet);
    locker::state()->chosen_pet = c.pet;
    w.open(locker::kPets);
    const std::vector<NodeId> shown = w.ui().children(w.host());
    ASSERT_EQ(shown.size(), 1u);
    const std::vector<NodeId> box = w.ui().children(shown.front());
    ASSERT_EQ(box.size(), 2u) << "the picture above the name";
    EXPECT_EQ(w.texts(box[1]), std::vector<std::string>{c.pet == std::string("ember") ? "Ember Drake" : "Frost Drake"});
    const NodeId picture = box[0];
    const auto image = [&]() -> const dori_ui::node::ImageViewData* {
      const dori_ui::node::Node* n = w.ui().node(picture);
      return n ? n->kind.get<dori_ui::node::ImageViewData>() : nullptr;
    };
    ASSERT_TRUE(image());
    ASSERT_TRUE(w.ui().node(picture)->clip) << "the picture's rounded square";
    const dori_ui::node::Node* clip = w.ui().node(*w.ui().node(picture)->clip);
    const auto* shape = clip ? clip->kind.get<dori_ui::node::Shape>() : nullptr;
    ASSERT_TRUE(shape);
    const auto& outline = std::get<dori_ui::node::Rectangle>(shape->geometry);
    if (!c.sheet) {
      EXPECT_NEAR(outline.arc_width, 119, 1e-9) << "the still picture's own corners";
      EXPECT_FALSE(image()->viewport);
      EXPECT_FALSE(w.ui().has_class(picture, "sheet-playing"));
      continue;
    }
    EXPECT_NEAR(outline.arc_width, 40.8, 1e-9);
    EXPECT_NEAR(outline.width, 340, 1e-9);
    EXPECT_TRUE(w.ui().has_class(picture, "sheet-playing")) << "it plays while it is in the window";
    // The still picture may come first, from a worker of its own; the
    // sheet shows with a frame of it in view.
    ASSERT_TRUE(w.shell.world.pulse_until([&] { return image()->image && image()->viewport; })) << "the sheet";
    EXPECT_DOUBLE_EQ(image()->image->width(), 8 * 352) << "the sheet fitted to frames of the stage's size";
    EXPECT_EQ(image()->viewport, (dori_ui::node::Viewport{0, 0, 352, 352})) << "its first frame";
    EXPECT_EQ(image()->image->to_argb()[10 * 8 * 352 + 10] & 0xFFFFFFu, 0x004080u) << "frame 0's colour";
  }
}

TEST(LockerStage, TheSwitchRebuildsOnlyWhenItsChoiceChanges) {
  StageWorld w;
  w.open(locker::kHeadwear);
  const NodeId bar = w.ui().lookup_all(w.stage(), ".segment-bar").front();
  EXPECT_EQ(w.texts(bar), (std::vector<std::string>{"Full look", "Headwear"}));
  const NodeId before = w.stage();
  w.ui().activate(w.ui().children(bar)[1]);
  EXPECT_EQ(w.stage(), before) << "the active button does nothing";
  w.ui().activate(w.ui().children(bar)[0]);
  EXPECT_TRUE(locker::state()->full_look);
  EXPECT_NE(w.stage(), before);
  const NodeId now = w.ui().lookup_all(w.stage(), ".segment-bar").front();
  EXPECT_TRUE(w.ui().has_class(w.ui().children(now)[0], "segmented-button-active"));
}

// The name tag floats above the player: the figure's viewer starts below the
// tag's bottom edge, whether the tag holds the plain or the styled name, and
// keeps most of the stage.
TEST(LockerStage, TheNameTagNeverCoversTheFigure) {
  StageWorld w;
  // The styled name is switched off again however the test ends.
  struct PlainNameAfter {
    ~PlainNameAfter() { screens::locker::name_style_editor::set_enabled(false); }
  } plain_after;
  w.open(locker::kSkin);
  ASSERT_TRUE(w.settle());
  for (const bool styled : {false, true}) {
    SCOPED_TRACE(styled ? "the styled name" : "the plain name");
    screens::locker::name_style_editor::set_enabled(styled);
    w.rebuild();
    ASSERT_TRUE(w.shell.world.pulse_until([&] { return w.figure() != nullptr; }));
    ASSERT_TRUE(w.settle());
    const std::vector<NodeId> tag = w.ui().lookup_all(w.stage(), ".name-tag");
    ASSERT_EQ(tag.size(), 1u);
    const dori_ui::ui::Bounds above = w.ui().bounds_in_window(tag.front());
    const dori_ui::ui::Bounds figure = w.ui().bounds_in_window(w.ui().children(w.host()).front());
    EXPECT_GT(above.height, styled ? 31 : 18) << "the tag holds the name";
    EXPECT_GE(figure.y, above.y + above.height);
    EXPECT_GT(figure.height, 300);
  }
}

// ---- The player's own skin --------------------------------------------------------

TEST(LockerStage, TheOwnSkinShowsAfterSkeletonsAndAgainAtOnce) {
  StageWorld w;
  w.gate->close();
  w.open_held(locker::kSkin);
  EXPECT_FALSE(w.figure());
  ASSERT_EQ(w.ui().children(w.host()).size(), 1u);
  EXPECT_EQ(w.ui().children(w.ui().children(w.host()).front()).size(), 2u) << "a head and a body wait for the skin";
  for (int i = 0; i < 5; ++i) w.rebuild();
  w.gate->release();
  ASSERT_TRUE(w.shell.world.pulse_until([&] { return w.figure() != nullptr; }));
  EXPECT_DOUBLE_EQ(*w.figure()->yaw, 25);
  ASSERT_TRUE(w.settle());
  EXPECT_EQ(w.fetches(), 2u) << "the stage's fetch and the first visit's copy of the account's skin, none for the "
                                "builds during them";

  const std::size_t shown = w.fetches();
  w.rebuild();
  EXPECT_TRUE(w.figure()) << "the second build shows the figure at once";
  EXPECT_EQ(w.fetches(), shown);
}

TEST(LockerStage, CallersDuringAFetchWaitForItAndEachGetsTheSkin) {
  StageWorld w;
  const auto account = w.shell.app->account();
  ASSERT_TRUE(account);
  w.gate->close();
  const std::size_t before = w.fetches();
  int skins = 0;
  for (int i = 0; i < 5; ++i) {
    screens::cosmetic_ui::skin(w.ui(), *account, [&](Ui&, std::optional<screens::figure::Skin> skin) { skins += skin ? 1 : 0; });
  }
  ASSERT_TRUE(w.shell.world.pulse_until([&] { return w.fetches() > before; }));
  w.shell.world.pulses(3);
  EXPECT_EQ(w.fetches(), before + 1) << "five callers, one request";
  EXPECT_EQ(skins, 0);
  w.gate->release();
  ASSERT_TRUE(w.shell.world.pulse_until([&] { return skins == 5; }));
  screens::cosmetic_ui::skin(w.ui(), *account, [&](Ui&, std::optional<screens::figure::Skin> skin) { skins += skin ? 1 : 0; });
  EXPECT_EQ(skins, 6) << "then the cached skin at once";
}

TEST(LockerStage, AFailedFetchKeepsTheSkeletons) {
  StageWorld w;
  w.skin_found = false;
  w.open(locker::kSkin);
  ASSERT_TRUE(w.settle());
  EXPECT_GE(w.fetches(), 1u);
  EXPECT_FALSE(w.figure());
  ASSERT_EQ(w.ui().children(w.host()).size(), 1u);
  EXPECT_EQ(w.ui().children(w.ui().children(w.host()).front()).size(), 2u);
}

TEST(LockerStage, WearOnTheBackIsSeenFromBehind) {
  StageWorld w;
  locker::state()->wear_slot_shown = "back";
  w.open(locker::kBodywear);
  ASSERT_TRUE(w.shell.world.pulse_until([&] { return w.figure() != nullptr; }));
  EXPECT_DOUBLE_EQ(*w.figure()->yaw, 160);
}

// ---- Kept viewers and the parts join ------------------------------------------------

struct Kept {
  StageWorld& w;
  NodeId host = w.ui().stack_pane({});
  NodeId make(const std::string& key) {
    const NodeId node = w.ui().region();
    locker::show_viewer(w.ui(), host, node);
    locker::remember_viewer(w.ui(), key, node);
    return node;
  }
  std::vector<std::string> keys() {
    std::vector<std::string> out;
    for (const locker::KeptViewer& k : locker::state()->kept_viewers) out.push_back(k.key);
    return out;
  }
};

TEST(LockerKeptViewers, ALookShownAgainIsReusedAndAFifthEvictsTheOldest) {
  StageWorld w;
  Kept k{w};
  const NodeId a = k.make("a");
  const NodeId b = k.make("b");
  EXPECT_TRUE(w.ui().live(a)) << "a kept viewer taken out of its host survives";
  EXPECT_TRUE(locker::reuse_viewer(w.ui(), k.host, "a"));
  EXPECT_EQ(w.ui().children(k.host), std::vector<NodeId>{a});
  EXPECT_EQ(k.keys(), (std::vector<std::string>{"b", "a"})) << "reuse moves it to the end";
  EXPECT_FALSE(locker::reuse_viewer(w.ui(), k.host, "nothing"));

  const NodeId c = k.make("c");
  const NodeId d = k.make("d");
  EXPECT_EQ(k.keys(), (std::vector<std::string>{"b", "a", "c", "d"}));
  const NodeId e = k.make("e");
  EXPECT_EQ(k.keys(), (std::vector<std::string>{"a", "c", "d", "e"}));
  EXPECT_FALSE(w.ui().live(b)) << "the oldest, detached, is destroyed";
  for (const NodeId n : {a, c, d, e}) EXPECT_TRUE(w.ui().live(n));

  // The oldest, on show in a page built since, stays on screen.
  locker::release_kept_viewers(w.ui());
  const NodeId elsewhere = w.ui().stack_pane({a});
  (void)k.make("f");
  EXPECT_EQ(k.keys(), (std::vector<std::string>{"c", "d", "e", "f"}));
  ASSERT_TRUE(w.ui().live(a));
  EXPECT_EQ(w.ui().node(a)->parent, elsewhere);
  w.ui().destroy(elsewhere);
  w.ui().destroy(k.host);
}

TEST(LockerKeptViewers, ADestroyedViewerIsReplacedAndShowingKeepsKeptOnes) {
  StageWorld w;
  Kept k{w};
  const NodeId a = k.make("a");
  w.ui().destroy(a);
  EXPECT_FALSE(locker::reuse_viewer(w.ui(), k.host, "a"));
  (void)k.make("a");
  EXPECT_EQ(k.keys(), std::vector<std::string>{"a"}) << "one entry per key";

  const NodeId kept = locker::state()->kept_viewers.front().node;
  const NodeId placeholder = w.ui().region();
  w.ui().insert_child(k.host, Ui::kEnd, placeholder);
  const NodeId next = w.ui().region();
  locker::show_viewer(w.ui(), k.host, next);
  EXPECT_TRUE(w.ui().live(kept));
  EXPECT_FALSE(w.ui().node(kept)->parent);
  EXPECT_FALSE(w.ui().live(placeholder));
  EXPECT_EQ(w.ui().children(k.host), std::vector<NodeId>{next});
  w.ui().destroy(k.host);
  w.ui().destroy(kept);
}

TEST(LockerKeptViewers, ReuseMidFadeShowsFullOpacity) {
  StageWorld w;
  Kept k{w};
  const NodeId a = k.make("a");
  w.ui().set_opacity(a, 0.4);
  ASSERT_TRUE(locker::reuse_viewer(w.ui(), k.host, "a"));
  EXPECT_DOUBLE_EQ(w.ui().node(a)->opacity, 1.0);
  // Scripted runs reduce motion: a new viewer keeps its opacity.
  w.ui().set_opacity(a, 0.7);
  locker::fade_in_viewer(w.ui(), a);
  EXPECT_DOUBLE_EQ(w.ui().node(a)->opacity, 0.7);
  w.ui().destroy(k.host);
}

TEST(LockerKeptViewers, TheLastArrivingPartBuildsAndAGoneHostBuildsNothing) {
  StageWorld w;
  int builds = 0;
  auto parts = std::make_shared<locker::ViewerParts>();
  const locker::ViewerParts::Step step = std::make_shared<const std::function<void(Ui&)>>([&](Ui&) {
    if (parts->cape && parts->skin) ++builds;
  });
  locker::ViewerParts::set_skin(parts, step, w.ui(), std::nullopt);
  EXPECT_EQ(builds, 0) << "a skin before the cloak builds nothing";
  locker::ViewerParts::set_cape(parts, step, w.ui(), std::nullopt);
  EXPECT_EQ(builds, 1) << "the cloak, arriving last, builds";
}

// ---- The cloak and outfit viewers -----------------------------------------------------

// The figures of the skins seen last are kept within their bytes, the
// least recently used out: skins are asked for until one more no longer
// adds its figure's bytes; the last two then stand at once, the first is
// built again on a worker.
TEST(LockerStage, TheKeptFiguresHoldTheLastSkinsWithinTheirBytes) {
  StageWorld w;
  const NodeId host = w.ui().stack_pane({});
  const auto skin = [](std::uint32_t colour) {
    const std::vector<std::uint32_t> pixels(64 * 64, 0xFF000000u | colour);
    const std::vector<std::uint8_t> png = *dori_canvas::codec::encode_png(64, 64, pixels);
    return figure::Skin{std::make_shared<const std::vector<std::uint8_t>>(png), false};
  };
  // Whether the figure came at once; else waits for it from the worker.
  const auto ask = [&](const figure::Skin& s) {
    bool arrived = false;
    stage_figure::model_on_worker(w.ui(), {.skin = s, .host = host, .reuse = true},
                                  [&](Ui&, std::optional<dori_ui::skin3d::PlayerModel> model) {
                                    EXPECT_TRUE(model.has_value());
                                    arrived = true;
                                  });
    const bool at_once = arrived;
    EXPECT_TRUE(w.shell.world.pulse_until([&] { return arrived; }));
    EXPECT_LE(stage_figure::kept_model_bytes(), stage_figure::kKeptModelBytes + stage_figure::kKeptEmoteModelBytes);
    return at_once;
  };
  std::vector<figure::Skin> skins;
  for (std::uint64_t kept = 0; skins.size() < 400;) {
    skins.push_back(skin(0x203040 + static_cast<std::uint32_t>(skins.size())));
    EXPECT_FALSE(ask(skins.back())) << "a new skin's figure is built on a worker";
    const std::uint64_t now = stage_figure::kept_model_bytes();
    if (now <= kept) break;  // one went for it
    kept = now;
  }
  ASSERT_GE(skins.size(), 3u);
  ASSERT_LT(skins.size(), 400u) << "the figures never filled their bytes";
  EXPECT_TRUE(ask(skins.back()));
  EXPECT_TRUE(ask(skins[skins.size() - 2]));
  EXPECT_FALSE(ask(skins[0])) << "the least recently used figure went";
}

TEST(LockerStage, TheFiguresAreBuiltOnWorkersNeverOnTheUiThread) {
  StageWorld w;
  const std::uint64_t before = dori_ui::skin3d::player_models_built_here();
  w.open(locker::kSkin);
  ASSERT_TRUE(w.shell.world.pulse_until([&] { return w.figure() != nullptr; })) << "the own skin's figure";
  const auto kept = [] { return locker::state()->kept_viewers.size(); };
  w.open(locker::kCloaks);
  ASSERT_TRUE(w.shell.world.pulse_until([&] { return kept() == 1 && w.figure(); })) << "the cloak viewer";
  locker::state()->full_look = true;
  w.open(locker::kSkin);
  ASSERT_TRUE(w.shell.world.pulse_until([&] { return kept() == 2 && w.figure(); })) << "the outfit viewer";
  EXPECT_EQ(dori_ui::skin3d::player_models_built_here(), before) << "the UI thread built a figure's model";
}

TEST(LockerStage, TheCloakViewerIsKeptUnderItsKeyAndReusedWithoutAFetch) {
  StageWorld w;
  w.open(locker::kCloaks);
  ASSERT_TRUE(w.shell.world.pulse_until([&] { return w.figure() != nullptr; }));
  EXPECT_TRUE(turned_from(*w.figure()->yaw, 150));
  const NodeId shown = w.ui().children(w.host()).front();
  ASSERT_EQ(locker::state()->kept_viewers.size(), 1u);
  EXPECT_EQ(locker::state()->kept_viewers.front().key, "cape:null:0123456789abcdef0123456789abcdef");
  const std::size_t fetched = w.fetches();
  w.rebuild();
  EXPECT_EQ(w.ui().children(w.host()), std::vector<NodeId>{shown}) << "the same node, at once";
  EXPECT_EQ(w.fetches(), fetched);
}

TEST(LockerStage, TheOutfitKeepsTheAurasLookAndPerformanceModeLeavesOutItsCanvases) {
  for (const bool performance : {false, true}) {
    SCOPED_TRACE(performance ? "performanceMode on" : "performanceMode off");
    StageWorld w;
    const dori_core::Env& env = w.shell.app->env();
    const std::vector<dori_core::data::auras::Aura> auras = dori_core::data::auras::all(env);
    ASSERT_FALSE(auras.empty());
    ASSERT_TRUE(dori_core::data::auras::set_equipped(env, auras.front().id));
    dori_core::data::auras::AuraLook look;
    look.size = 1.5f;
    ASSERT_TRUE(dori_core::data::auras::save_look(env, auras.front().id, look));
    dori::testsupport::write_file(w.shell.data_dir() / "config" / "launcher-settings.json",
                                  performance ? R"({"performanceMode":true})" : "{}");
    locker::state()->full_look = true;
    w.open(locker::kSkin);
    ASSERT_TRUE(w.shell.world.pulse_until([&] { return w.figure() != nullptr; }));
    ASSERT_TRUE(w.settle());
    const auto live = std::static_pointer_cast<dori_core::data::auras::AuraLook>(locker::state()->live_aura);
    ASSERT_TRUE(live) << "the live aura cell is recorded either way";
    EXPECT_EQ(*live, look);
    const NodeId viewer = w.ui().children(w.host()).front();
    // The figure's own canvas, and the aura's behind and in front of it.
    EXPECT_EQ(w.ui().children(viewer).size(), performance ? 1u : 3u);
  }
}

// The wings on the player's figure wear the pair's saved look and the motion
// chosen on the bar from their first pose, on the WINGS stage and in the
// full look alike.
TEST(LockerStage, TheWingsOnTheFigureWearTheirSavedLookAndTheChosenMotion) {
  StageWorld w;
  wear_cloak_and_wings(w);
  // The WINGS stage shows an owned pair.
  constexpr const char* kOwnsPlume = R"({"balance":0,"owned":["wings_plume"]})";
  w.shell.world.server.route("GET", "/v1/store/wallet", Reply::json(kOwnsPlume));
  ASSERT_TRUE(dori_net::social::store::apply_wallet(*w.shell.app->net()->store, dori_core::Json::parse(kOwnsPlume)));
  dori_core::data::wings::WingLook look;
  look.scale = 1.25f;
  look.spread = 12.0f;
  ASSERT_TRUE(dori_core::data::wings::set_look(w.shell.app->env(), "plume", look));
  locker::state()->chosen_motion = 3;
  const auto worn = [] { return std::static_pointer_cast<locker::LiveWings>(locker::state()->live_wings); };
  for (const bool full : {false, true}) {
    SCOPED_TRACE(full ? "the full look" : "the WINGS stage");
    locker::state()->full_look = full;
    w.open(locker::kWings);
    ASSERT_TRUE(w.shell.world.pulse_until([&] { return w.figure() != nullptr && worn(); }));
    const auto wings = worn()->viewer->borrow();
    EXPECT_EQ(wings->look, look);
    EXPECT_EQ(wings->mode, 3);
  }
}

TEST(LockerStage, TheFullLookBuildsTheOutfitOnceAndAGoneHostBuildsNothing) {
  StageWorld w;
  locker::state()->full_look = true;
  w.gate->close();
  w.open_held(locker::kSkin);
  w.rebuild();  // the first build's host is gone when the skin comes
  w.gate->release();
  ASSERT_TRUE(w.shell.world.pulse_until([&] { return w.figure() != nullptr; }));
  ASSERT_TRUE(w.settle());
  ASSERT_EQ(locker::state()->kept_viewers.size(), 1u) << "only the live host's build is kept";
  EXPECT_EQ(locker::state()->kept_viewers.front().key, "outfit:None:None:None:[]::0123456789abcdef0123456789abcdef");
  EXPECT_TRUE(turned_from(*w.figure()->yaw, 25));
  EXPECT_EQ(w.count(".segment-bar"), 1u) << "the switch, and no motion bar without wings";
  EXPECT_EQ(w.texts(w.caption()), std::vector<std::string>{"Drag to rotate"});
  const NodeId shown = w.ui().children(w.host()).front();
  locker::select_kind(w.ui(), w.page(), locker::kHeadwear);
  EXPECT_EQ(w.ui().children(w.host()), std::vector<NodeId>{shown}) << "another kind, the same look";
  w.open(locker::kHeadwear);
  EXPECT_EQ(w.ui().children(w.host()), std::vector<NodeId>{shown}) << "and the page opened again";
}

}  // namespace
}  // namespace dori_launcher::testing
