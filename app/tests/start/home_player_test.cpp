// The Home figure with a figure maker that records the 3-D figures it
// makes: the look key, the first build after 700 ms, reuse on return, the
// cross-fade of a changed look, a figure that can no longer be placed,
// stale skins, coalesced art replacements, and the account page's dressed
// figure.

#include "dori/launcher/screens/home/player.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "dori/canvas/codec/codec.hpp"
#include "dori/core/data/cape_library/library.hpp"
#include "dori/core/data/wings/wings.hpp"
#include "dori/core/settings/json_file.hpp"
#include "dori/launcher/app/account.hpp"
#include "dori/launcher/app/listeners.hpp"
#include "dori/launcher/screens/cosmetics/cosmetic_ui.hpp"
#include "dori/launcher/screens/cosmetics/wardrobe.hpp"
#include "dori/launcher/screens/home/page.hpp"
#include "dori/launcher/widgets/background.hpp"
#include "dori/net/auth/session_types.hpp"
#include "dori/testsupport/temp_home.hpp"
#include "dori/ui/node/node.hpp"
#include "dori/ui/scene3d/view.hpp"
#include "start/start_fixture.hpp"

namespace dori_launcher::screens::home_player {
namespace {

using dori_ui::node::NodeId;
using dori_ui::ui::Ui;

constexpr const char* kPlayer = "0123456789abcdef0123456789abcdef";

figure::Skin skin_of(const std::string& bytes, bool slim = false) {
  return {std::make_shared<const std::vector<std::uint8_t>>(bytes.begin(), bytes.end()), slim};
}

std::string bytes_of(const figure::Skin& skin) { return {skin.png->begin(), skin.png->end()}; }

// A classic skin made in code: the inner layer in one colour with a darker
// face, the outer layer empty.
std::string painted_skin(std::uint32_t colour) {
  std::vector<std::uint32_t> p(64 * 64, 0);
  for (std::size_t i = 0; i < p.size(); ++i) {
    const std::size_t x = i % 64, y = i / 64;
    const bool outer = (y < 16 && x >= 32) || (y >= 32 && y < 48) || (y >= 48 && (x < 16 || x >= 48));
    if (!outer) p[i] = (y >= 8 && y < 16 && x >= 8 && x < 16) ? colour & 0xFF7F7F7Fu : colour;
  }
  const auto png = dori_canvas::codec::encode_png(64, 64, p);
  EXPECT_TRUE(png.ok());
  return png ? std::string(png->begin(), png->end()) : std::string();
}

// The players' skins: pictures, so that Home's figures are the 3-D ones.
struct Skins {
  std::string own = painted_skin(0xFF3070C0);
  std::string other = painted_skin(0xFFB04030);
  std::string second = painted_skin(0xFF40A050);
  std::string third = painted_skin(0xFFC0A030);
  std::string stranger = painted_skin(0xFF8050B0);
};
const Skins& skins() {
  static const Skins painted;
  return painted;
}

void write_config(const std::filesystem::path& data_dir, const std::string& file, const std::string& text) {
  dori::testsupport::write_file(dori_core::settings::account_config_path(data_dir, file), text);
}

TEST(HomePlayerLook, KeyTable) {
  const struct {
    const char* name;
    figure::Skin skin;
    const char* cape;   // cosmetics-cape.json, when written
    const char* wings;  // cosmetics-wings.json
    const char* aura;   // cosmetics-aura.json
    std::string want;
  } cases[] = {
      {"bare", skin_of("skin-bytes"), nullptr, nullptr, nullptr, "7917017578786533295:false:|None|None"},
      {"slim", skin_of("skin-bytes", true), nullptr, nullptr, nullptr, "7917017578786533295:true:|None|None"},
      {"empty cape", skin_of("skin-bytes"), R"({"equippedCapeId":""})", nullptr, nullptr,
       "7917017578786533295:false:|None|None"},
      {"cape", skin_of("skin-bytes"), R"({"equippedCapeId":"lib:moss"})", nullptr, nullptr,
       "7917017578786533295:false:lib:moss|None|None"},
      {"wings and aura", skin_of("skin-bytes"), nullptr, R"({"wingsId":"dragon"})", R"({"auraId":"embers"})",
       "7917017578786533295:false:|Some(\"dragon\")|Some(\"embers\")"},
      {"worn ids of other types", skin_of("skin-bytes"), R"({"equippedCapeId":7})", R"({"wingsId":7})", nullptr,
       "7917017578786533295:false:|Some(\"7\")|None"},
      {"null ids", skin_of("skin-bytes"), R"({"equippedCapeId":null})", R"({"wingsId":null})", nullptr,
       "7917017578786533295:false:|None|None"},
      {"escapes", skin_of("skin-bytes"), nullptr, R"({"wingsId":"a\"b\\c"})", R"({"auraId":"x\ny\t\u0001"})",
       R"(7917017578786533295:false:|Some("a\"b\\c")|Some("x\ny\t\u{1}"))"},
  };
  for (const auto& c : cases) {
    const dori::testsupport::TempDir data;
    if (c.cape) write_config(data.path(), "cosmetics-cape.json", c.cape);
    if (c.wings) write_config(data.path(), "cosmetics-wings.json", c.wings);
    if (c.aura) write_config(data.path(), "cosmetics-aura.json", c.aura);
    EXPECT_EQ(look_key(c.skin, data.path()), c.want) << c.name;
  }
}

// Remembers the figures made: Home's idle figures are the 3-D maker's, the
// account page's a plain node carrying the idle state.
struct Made {
  std::vector<NodeId> idle;
  std::vector<figure::Look> idle_looks;
  std::vector<NodeId> dressed;
  std::vector<figure::Look> dressed_looks;
  std::vector<std::string> auras;
};

class RecordingMaker final : public figure::FigureMaker {
 public:
  static constexpr double kFigureWidth = 24, kFigureHeight = 40;
  explicit RecordingMaker(std::shared_ptr<Made> made) : made_(std::move(made)) {}
  std::optional<NodeId> idle_viewer(Ui& ui, const figure::Look& look) override {
    const std::optional<NodeId> n = viewers_->idle_viewer(ui, look);
    if (!n) return n;
    // These tests follow the figure's node, never its pixels: a small
    // figure rasters each frame in a fraction of the stage's size.
    ui.set_max_size(*n, kFigureWidth, kFigureHeight);
    made_->idle.push_back(*n);
    made_->idle_looks.push_back(look);
    return n;
  }
  std::function<void()> preparation(const figure::Skin& skin) override { return viewers_->preparation(skin); }
  std::optional<NodeId> dressed_viewer(Ui& ui, const figure::Look& look) override {
    const NodeId n = plain(ui, look);
    made_->dressed.push_back(n);
    made_->dressed_looks.push_back(look);
    return n;
  }
  std::optional<NodeId> member_viewer(Ui&, std::string_view, std::string_view,
                                      const std::optional<figure::Look>&) override {
    return std::nullopt;
  }
  void dress_member(Ui&, NodeId, const figure::Look&) override {}
  void attach_aura(Ui&, NodeId, std::string_view aura) override { made_->auras.emplace_back(aura); }

 private:
  static NodeId plain(Ui& ui, const figure::Look& look) { return testing::plain_figure(ui, look); }
  std::shared_ptr<Made> made_;
  std::unique_ptr<figure::FigureMaker> viewers_ = figure::viewer_maker();
};

// Counts the cape loads, the one file read each build makes with a cape on.
class CountingWardrobe final : public wardrobe::Wardrobe {
 public:
  explicit CountingWardrobe(std::shared_ptr<int> loads) : loads_(std::move(loads)) {}
  std::optional<dori_ui::image::Image> wearable_cape(const dori_core::Env&, std::string_view, int) override {
    ++*loads_;
    return std::nullopt;
  }
  bool knows_wings(const dori_core::Env&, std::string_view) override { return true; }
  bool knows_aura(const dori_core::Env&, std::string_view) override { return true; }
  std::optional<std::string> catalog_cape(const dori_core::Env&, std::string_view) override { return std::nullopt; }
  std::optional<dori_ui::image::Image> load_cape_picture(const dori_core::Env&, std::string_view) override {
    return std::nullopt;
  }

 private:
  std::shared_ptr<int> loads_;
};

class HomePlayerTest : public ::testing::Test {
 protected:
  HomePlayerTest() {
    set_art_replaced_hook(nullptr);
    figure::set_maker(std::make_unique<RecordingMaker>(made_));
    wardrobe::set_wardrobe(std::make_unique<CountingWardrobe>(cape_loads_));
    app_ = world_.build_shell();
  }
  ~HomePlayerTest() override {
    set_art_replaced_hook(nullptr);
    figure::set_maker(nullptr);
    wardrobe::set_wardrobe(nullptr);
  }

  Ui& ui() { return world_.ui; }
  std::filesystem::path data() const { return world_.home.data_dir(); }

  // Signs the account in with its skin in the skin cache (the services
  // refuse; the cached copy is what the fetch finds).
  void sign_in(const std::string& uuid, const std::string& skin_bytes) {
    dori::testsupport::write_file(data() / "cache" / "skins" / (uuid + ".png"), skin_bytes);
    dori_net::auth::session::MinecraftSession s;
    s.uuid = uuid;
    s.username = "Steve";
    app_->state().borrow_mut()->account = s;
  }
  void show_home() {
    screens::home::show(app_, ui());
    ui().layout();
  }
  void go_to(const char* page) {
    app_->navigate(ui(), page);
    ASSERT_TRUE(world_.pulse_until([&] { return !app_->state().borrow()->leaving_page; }));
  }
  std::optional<NodeId> holder() const { return player().borrow()->holder; }
  // Home shown and its first figure built.
  NodeId first_figure() {
    show_home();
    EXPECT_TRUE(world_.pulse_until([&] { return is_showing(ui()).has_value(); }));
    EXPECT_EQ(made_->idle.size(), 1u);
    return made_->idle.empty() ? NodeId{} : made_->idle.back();
  }

  std::shared_ptr<Made> made_ = std::make_shared<Made>();
  std::shared_ptr<int> cape_loads_ = std::make_shared<int>(0);
  testing::StartWorld world_;
  app::AppPtr app_;
};

TEST_F(HomePlayerTest, FirstBuildWaits700MsAndAReturnReusesTheFigure) {
  write_config(data(), "cosmetics-cape.json", R"({"equippedCapeId":"lib:moss"})");
  sign_in(kPlayer, skins().own);
  show_home();
  ASSERT_TRUE(world_.pulse_until([] { return cosmetic_ui::cached_skin(kPlayer).has_value(); }));
  const NodeId tag = ui().children(ui().node(*holder())->parent.value()).front();
  EXPECT_EQ(ui().node(tag)->opacity, 0);
  // The build's task starts on the pulse that passes 700 ms: 42 pulses of
  // 16 ms (672 ms) are too few.
  const std::uint64_t jobs = widgets::completions::last_id();
  world_.pulses(42);
  EXPECT_EQ(widgets::completions::last_id(), jobs);
  EXPECT_FALSE(is_showing(ui()));
  int more = 0;
  while (widgets::completions::last_id() == jobs && more < 200) {
    world_.pulse();
    ++more;
  }
  EXPECT_EQ(widgets::completions::last_id(), jobs + 1);
  EXPECT_LE(more, 3);
  ASSERT_TRUE(world_.pulse_until([&] { return is_showing(ui()).has_value(); }));
  ASSERT_EQ(made_->idle.size(), 1u);
  const NodeId figure = made_->idle[0];
  EXPECT_EQ(ui().children(*holder()), std::vector<NodeId>{figure});
  EXPECT_EQ(bytes_of(made_->idle_looks[0].skin), skins().own);
  EXPECT_EQ(player().borrow()->last_key, look_key(skin_of(skins().own), data()));

  // Away from Home (once the entrance, 2.4 s, is over) the figure waits
  // outside the window.
  world_.pulses(160);
  go_to("servers");
  EXPECT_FALSE(is_showing(ui()));
  ASSERT_TRUE(ui().live(figure));
  EXPECT_FALSE(ui().node(figure)->parent);

  // Back: the same node at full size, no download, no build.
  ui().set_opacity(figure, 0.3);
  ui().set_transform_field(figure, &dori_ui::node::Node::scale_x, 0.82);
  ui().set_transform_field(figure, &dori_ui::node::Node::translate_y, 46);
  go_to("home");
  ASSERT_TRUE(world_.settle());
  EXPECT_EQ(is_showing(ui()), figure);
  const dori_ui::node::Node* n = ui().node(figure);
  EXPECT_EQ(n->opacity, 1);
  EXPECT_EQ(n->scale_x, 1);
  EXPECT_EQ(n->scale_y, 1);
  EXPECT_EQ(n->translate_y, 0);
  EXPECT_EQ(made_->idle.size(), 1u);
  EXPECT_EQ(*cape_loads_, 1);
  EXPECT_EQ(ui().node(ui().children(ui().node(*holder())->parent.value()).front())->opacity, 1);
}

// A player without a skin of their own (none served, none cached) wears
// the default skin: on the first Home, and after a switch on Home from a
// player with a skin.
TEST_F(HomePlayerTest, WithoutASkinThePlayerWearsTheDefaultSkin) {
  const figure::Skin fallback = figure::default_skin();
  ASSERT_TRUE(fallback.png);
  ASSERT_GT(fallback.png->size(), 8u);
  EXPECT_EQ(std::string(fallback.png->begin(), fallback.png->begin() + 4), "\x89PNG");
  EXPECT_FALSE(fallback.slim);

  sign_in(kPlayer, "");
  first_figure();
  ASSERT_EQ(made_->idle_looks.size(), 1u);
  EXPECT_EQ(*made_->idle_looks[0].skin.png, *fallback.png);
  EXPECT_FALSE(cosmetic_ui::cached_skin(kPlayer)) << "only a fetched skin is remembered";

  const std::string with_skin = "44444444444444444444444444444444";
  const std::string without = "55555555555555555555555555555555";
  sign_in(with_skin, skins().own);
  app::refresh_for_account(app_, ui(), true);
  ASSERT_TRUE(world_.pulse_until([&] { return made_->idle.size() == 2 && is_showing(ui()) == made_->idle[1]; }));
  EXPECT_EQ(bytes_of(made_->idle_looks[1].skin), skins().own);
  sign_in(without, "");
  app::refresh_for_account(app_, ui(), true);
  ASSERT_TRUE(world_.pulse_until([&] { return made_->idle.size() == 3 && is_showing(ui()) == made_->idle[2]; }));
  EXPECT_EQ(*made_->idle_looks[2].skin.png, *fallback.png);
}

TEST_F(HomePlayerTest, AChangedLookCrossFadesIn320MsAndFreesTheOldFigure) {
  sign_in(kPlayer, skins().own);
  const NodeId old = first_figure();
  write_config(data(), "cosmetics-wings.json", R"({"wingsId":"dragon"})");
  refresh(ui());
  ASSERT_TRUE(world_.pulse_until([&] { return made_->idle.size() == 2; }));
  const NodeId fresh = made_->idle[1];
  EXPECT_EQ(made_->idle_looks[1].wings, "dragon");
  EXPECT_EQ(ui().children(*holder()), (std::vector<NodeId>{old, fresh}));
  EXPECT_EQ(is_showing(ui()), fresh);
  EXPECT_LT(ui().node(fresh)->opacity, 0.1);
  world_.pulses(18);  // 288 ms
  EXPECT_TRUE(ui().live(old));
  EXPECT_LT(ui().node(fresh)->opacity, 1);
  world_.pulses(3);
  EXPECT_FALSE(ui().live(old));
  EXPECT_EQ(ui().node(fresh)->opacity, 1);
  EXPECT_EQ(ui().children(*holder()), std::vector<NodeId>{fresh});
  // The same look again builds nothing.
  refresh(ui());
  ASSERT_TRUE(world_.settle());
  EXPECT_EQ(made_->idle.size(), 2u);
}

// The wings are looked up on the UI thread as the figure is made: the
// build's worker reads the lists they come from, so that with the lists
// last read for another data folder (as when no other worker read them
// first) the UI thread reads no file (the guard fails the test on a read).
TEST_F(HomePlayerTest, AFigureMadeAfterTheWingListsWentStaleReadsNoFileOnTheUiThread) {
  sign_in(kPlayer, skins().own);
  first_figure();
  ASSERT_TRUE(world_.settle());
  const dori::testsupport::TempDir other;
  dori_core::Env elsewhere = app_->env();
  elsewhere.data_dir = other.path();
  std::thread([&elsewhere] { (void)dori_core::data::wings::all(elsewhere); }).join();
  write_config(data(), "cosmetics-wings.json", R"({"wingsId":"dragon"})");
  refresh(ui());
  ASSERT_TRUE(world_.pulse_until([&] { return made_->idle.size() == 2; }));
  EXPECT_EQ(made_->idle_looks[1].wings, "dragon");
}

// Two refreshes within the 320 ms cross-fade: each fade's end removes the
// figure its own refresh replaced, never the one still fading in.
TEST_F(HomePlayerTest, TwoRefreshesWithinTheCrossFadeEachRemoveTheirOwnOldFigure) {
  sign_in(kPlayer, skins().own);
  const NodeId old = first_figure();
  // The workers' results run without a frame pulse: no fade time passes
  // while a figure is built.
  const auto built = [&](std::size_t n) {
    return world_.wait_for([&] {
      ui().stage_posted_tasks();
      ui().run_posted_tasks();
      return made_->idle.size() == n;
    });
  };
  write_config(data(), "cosmetics-wings.json", R"({"wingsId":"dragon"})");
  refresh(ui());
  ASSERT_TRUE(built(2));
  const NodeId first = made_->idle[1];
  world_.pulses(10);  // 160 ms into the first fade
  write_config(data(), "cosmetics-wings.json", R"({"wingsId":"angel"})");
  refresh(ui());
  ASSERT_TRUE(built(3));
  const NodeId second = made_->idle[2];
  EXPECT_EQ(ui().children(*holder()), (std::vector<NodeId>{old, first, second}));
  world_.pulses(12);  // the first fade has ended, the second is halfway
  EXPECT_FALSE(ui().live(old));
  EXPECT_TRUE(ui().live(first)) << "the second refresh's old figure waits for its own fade";
  world_.pulses(10);
  EXPECT_FALSE(ui().live(first));
  EXPECT_EQ(ui().children(*holder()), std::vector<NodeId>{second});
  EXPECT_EQ(ui().node(second)->opacity, 1);
}

// Wings equipped while Home was away: the kept figure shows at once (no
// file read on the way), then the new look cross-fades in.
TEST_F(HomePlayerTest, ALookChangedWhileAwayFollowsTheKeptFigure) {
  sign_in(kPlayer, skins().own);
  const NodeId old = first_figure();
  world_.pulses(160);
  go_to("servers");
  write_config(data(), "cosmetics-wings.json", R"({"wingsId":"dragon"})");
  app_->navigate(ui(), "home");
  EXPECT_EQ(ui().children(*holder()), std::vector<NodeId>{old});
  ASSERT_TRUE(world_.pulse_until([&] { return made_->idle.size() == 2; }));
  EXPECT_EQ(made_->idle_looks[1].wings, "dragon");
  EXPECT_EQ(is_showing(ui()), made_->idle[1]);
  EXPECT_TRUE(world_.pulse_until([&] { return !ui().live(old); }));
}

// A figure whose model a worker still builds is a holder: the aura asked
// of it meanwhile (Home's own figure, a party member's) goes round the
// viewer once the viewer stands in it.
TEST_F(HomePlayerTest, AnAuraAskedOfAHolderGoesRoundItsViewerOnceBuilt) {
  const std::unique_ptr<figure::FigureMaker> viewers = figure::viewer_maker();
  const struct {
    const char* name;
    std::uint32_t colour;  // a skin no model was built of yet
    bool member;
  } cases[] = {{"Home's figure", 0xFF20B0A0, false}, {"a party member's", 0xFFA020B0, true}};
  for (const auto& c : cases) {
    figure::Look look;
    look.skin = skin_of(painted_skin(c.colour));
    look.aura = "frost";
    std::optional<NodeId> figure;
    if (c.member) {
      figure = viewers->member_viewer(ui(), "member-1", "Alex", look);
      ASSERT_TRUE(figure) << c.name;
      viewers->attach_member_aura(ui(), *figure, "frost");
    } else {
      figure = viewers->idle_viewer(ui(), look);
      ASSERT_TRUE(figure) << c.name;
      viewers->attach_aura(ui(), *figure, "frost");
    }
    ui().insert_child(app_->shell(), Ui::kEnd, *figure);
    std::optional<NodeId> viewer;
    ASSERT_TRUE(world_.pulse_until([&] {
      const std::vector<NodeId> shown = ui().children(*figure);
      if (shown.size() == 1 && dori_ui::scene3d::view::viewer_handle_of(ui(), shown.front())) viewer = shown.front();
      return viewer.has_value();
    })) << c.name;
    ASSERT_TRUE(world_.settle()) << c.name;
    // The 3-D picture between the aura's two canvases.
    EXPECT_EQ(ui().children(*viewer).size(), 3u) << c.name;
    ui().destroy(*figure);
  }
}

TEST_F(HomePlayerTest, ARefreshFigureWhoseHolderLeftTheWindowIsFreed) {
  sign_in(kPlayer, skins().own);
  const NodeId kept = first_figure();
  write_config(data(), "cosmetics-aura.json", R"({"auraId":"embers"})");
  refresh(ui());
  const NodeId left = *holder();
  ui().detach(left);
  EXPECT_FALSE(holder());
  ASSERT_TRUE(world_.pulse_until([&] { return made_->idle.size() == 2; }));
  EXPECT_FALSE(ui().live(made_->idle[1]));
  EXPECT_TRUE(ui().live(kept));
  EXPECT_EQ(player().borrow()->figure, kept);
}

TEST_F(HomePlayerTest, ASkinFetchedForAnAccountNoLongerSignedInIsIgnored) {
  sign_in(kPlayer, skins().own);
  first_figure();
  skin_fetched("fedcba9876543210fedcba9876543210", ui(), skin_of(skins().stranger));
  EXPECT_EQ(bytes_of(*player().borrow()->skin), skins().own);

  // Two switches in a row: only the second account's skin counts.
  const std::string second = "11111111111111111111111111111111";
  const std::string third = "22222222222222222222222222222222";
  sign_in(second, skins().second);
  account_changed(ui());
  sign_in(third, skins().third);
  account_changed(ui());
  ASSERT_TRUE(world_.settle());
  ASSERT_TRUE(world_.pulse_until([&] { return made_->idle.size() == 2; }));
  world_.pulses(30);
  EXPECT_EQ(bytes_of(*player().borrow()->skin), skins().third);
  EXPECT_EQ(bytes_of(made_->idle_looks.back().skin), skins().third);
  EXPECT_EQ(made_->idle.size(), 2u);
}

TEST_F(HomePlayerTest, AnAccountSwitchOnHomeCrossFadesTheNewPlayersFigure) {
  sign_in(kPlayer, skins().own);
  const NodeId old = first_figure();
  const std::string other = "33333333333333333333333333333333";
  sign_in(other, skins().other);
  app::refresh_for_account(app_, ui(), true);
  ASSERT_TRUE(world_.pulse_until([&] { return made_->idle.size() == 2 && !ui().live(old); }));
  EXPECT_EQ(bytes_of(made_->idle_looks[1].skin), skins().other);
  EXPECT_EQ(is_showing(ui()), made_->idle[1]);
  EXPECT_EQ(cosmetic_ui::cached_skin(other).has_value(), true);
}

TEST_F(HomePlayerTest, ThreeArtReplacementsWithin50MsRefreshOnce) {
  sign_in(kPlayer, skins().own);
  first_figure();
  install_art_replaced(app_, ui());
  const dori_ui::image::Image picture = dori_ui::image::Image::from_frames({});
  cosmetic_ui::CosmeticUiCache& c = cosmetic_ui::cache();
  for (const char* key : {"lib:moss@2x2", "lib:moss@4x4", "lib:mossy@2x2"}) c.cards.insert(key, picture);
  write_config(data(), "cosmetics-wings.json", R"({"wingsId":"dragon"})");
  std::thread other([] {
    for (int i = 0; i < 3; ++i) art_replaced_hook()("moss");
  });
  other.join();
  world_.pulse();
  EXPECT_EQ(c.cards.size(), 1u);
  EXPECT_TRUE(c.cards.contains("lib:mossy@2x2"));
  ASSERT_TRUE(world_.pulse_until([&] { return made_->idle.size() == 2; }));
  world_.pulses(30);
  ASSERT_TRUE(world_.settle());
  EXPECT_EQ(made_->idle.size(), 2u);
}

TEST_F(HomePlayerTest, AWornChangeFromTheCosmeticsDataRebuildsTheFigure) {
  sign_in(kPlayer, skins().own);
  first_figure();
  app::install_cosmetics_listeners(app_, ui());
  const dori_core::Env env = app_->env();
  std::thread locker([&env] { ASSERT_TRUE(dori_core::data::wings::set_equipped(env, "dragon")); });
  locker.join();
  ASSERT_TRUE(world_.pulse_until([&] { return made_->idle.size() == 2; }));
  EXPECT_EQ(player().borrow()->equipped->wings, "dragon");
  ASSERT_TRUE(dori_core::data::cape_library::set_equipped(env, "lib:moss"));
  ASSERT_TRUE(world_.pulse_until([&] { return made_->idle.size() == 3; }));
  EXPECT_EQ(player().borrow()->equipped->cape, "lib:moss");
}

// With the cosmetics data behind the wardrobe the figure wears the worn
// catalogue cape (the library's bundle of it) and no wings that no list has.
TEST_F(HomePlayerTest, TheFigureWearsTheWornCatalogueCape) {
  wardrobe::set_wardrobe(nullptr);
  dori_core::data::gif_frames::RgbaImage texture{64, 32, {}};
  for (std::uint32_t i = 0; i < 64 * 32; ++i) texture.pixels.insert(texture.pixels.end(), {0x2E, 0x8B, 0x57, 0xFF});
  const auto cape = dori_core::data::cape_library::create_from_texture(app_->env(), "Moss", texture, {},
                                                                      std::string("cape_moss"));
  ASSERT_TRUE(cape) << cape.error().message;
  write_config(data(), "cosmetics-cape.json", R"({"equippedCapeId":")" + cape->id + R"("})");
  write_config(data(), "cosmetics-wings.json", R"({"wingsId":"no-such-wings"})");
  sign_in(kPlayer, skins().own);
  first_figure();
  ASSERT_EQ(made_->idle_looks.size(), 1u);
  const figure::Look& look = made_->idle_looks[0];
  ASSERT_TRUE(look.cape) << "the worn catalogue cape";
  EXPECT_EQ(look.cape->width(), 64);
  EXPECT_FALSE(look.wings);
}

TEST_F(HomePlayerTest, ArtReplacedAwayFromHomeShowsThePageAgain) {
  install_art_replaced(app_, ui());
  go_to("servers");
  const NodeId page = ui().children(app_->shell()).back();
  art_replaced_hook()("moss");
  ASSERT_TRUE(world_.pulse_until([&] { return !ui().live(page); }));
  EXPECT_EQ(app_->state().borrow()->page, "servers");
}

TEST_F(HomePlayerTest, DressedPlayerEmptiesTheHostOrDressesItAfterItsTask) {
  write_config(data(), "cosmetics-aura.json", R"({"auraId":"embers"})");
  const NodeId host = ui().stack_pane({});
  const NodeId shown = ui().region();
  ui().insert_child(host, Ui::kEnd, shown);
  std::uint64_t jobs = widgets::completions::last_id();
  cosmetic_ui::dressed_player(host, ui(), std::nullopt);
  EXPECT_TRUE(ui().children(host).empty());
  EXPECT_EQ(widgets::completions::last_id(), jobs);

  const NodeId before = ui().region();
  ui().insert_child(host, Ui::kEnd, before);
  jobs = widgets::completions::last_id();
  cosmetic_ui::dressed_player(host, ui(), skin_of("skin-bytes", true));
  EXPECT_EQ(widgets::completions::last_id(), jobs + 1);
  EXPECT_EQ(ui().children(host), std::vector<NodeId>{before});
  ASSERT_TRUE(world_.settle());
  ASSERT_EQ(made_->dressed.size(), 1u);
  EXPECT_EQ(ui().children(host), std::vector<NodeId>{made_->dressed[0]});
  EXPECT_EQ(made_->dressed_looks[0].scale, 22);
  EXPECT_TRUE(made_->dressed_looks[0].skin.slim);
  EXPECT_EQ(made_->auras, std::vector<std::string>{"embers"});
}

}  // namespace
}  // namespace dori_launcher::screens::home_player
