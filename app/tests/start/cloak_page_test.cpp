// The cloak item page headless in the main window's shell: the stage's
// placeholder, figure, card picture and empty states as the cloak's frames
// and the skin answer, the wearable cloak a store cloak stands for, and
// the page's own purchase job.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "dori/canvas/codec/codec.hpp"
#include "dori/core/data/cape_library/bundle.hpp"
#include "dori/core/data/cape_library/library.hpp"
#include "dori/core/data/catalog/catalog.hpp"
#include "dori/core/download/download.hpp"
#include "dori/core/json.hpp"
#include "dori/core/settings/json_file.hpp"
#include "dori/launcher/screens/cosmetics/cosmetic_ui.hpp"
#include "dori/launcher/screens/store/item_pages.hpp"
#include "dori/launcher/screens/store/item_pages/cloak_page.hpp"
#include "dori/ui/node/kind.hpp"
#include "dori/ui/skin3d/viewer.hpp"
#include "start/describe_fixture.hpp"
#include "start/item_page_fixture.hpp"
#include "start/locker_open.hpp"

namespace dori_launcher::testing {
namespace {

namespace data = dori_core::data;
namespace capes = dori_core::data::cape_library;
using item_pages::CloakStage;

// Tests look for this text both to prove the placeholder is up and to prove it is gone, so it must
// match the page's label exactly.
constexpr const char* kSignIn = "Sign in to preview this on your own skin";

// A 64 x 32 cloak of two frames, as GIF bytes.
std::string cloak_gif() {
  // Each frame is one flat colour and the two colours differ, so the animation has two distinct
  // pictures. The loop below also paints a band over rows 0 and 1 of the first frame, index 64 + x
  // being the second row.
  std::vector<std::uint32_t> first(64 * 32, 0xFF5B3FD6u), second(64 * 32, 0xFF2FA36Bu);
  for (std::uint32_t x = 0; x < 64; ++x) first[x] = first[64 + x] = 0xFFFFC24Au;
  const dori_canvas::codec::GifFrame frames[] = {{first, 40}, {second, 40}};
  const auto gif = dori_canvas::codec::encode_gif(64, 32, frames);
  return std::string(gif->begin(), gif->end());
}

// The catalogue holds "cape_dusk", animated from its file; "cape_bare" is
// a cloak whose frames cannot be had.
struct CloakWorld : ItemWorld {
  // The skin and card caches can outlive a world, so they are emptied before any test builds a
  // page. The GIF is written under its own SHA-256 hex name and the catalogue entry carries that
  // same hash, which ties the item to the file on disk. If the two names differed, the frames
  // would not be found there.
  CloakWorld() {
    screens::cosmetic_ui::forget_cached_skin();
    screens::cosmetic_ui::forget_card("store:cape_dusk");
    screens::cosmetic_ui::forget_card("store:cape_bare");
    const std::string gif = cloak_gif();
    const std::string file = dori_core::download::sha256_hex(gif);
    dori::testsupport::write_file(shell.data_dir() / "cache" / "cosmetics" / "files" / file, gif);
    data::catalog::install(
        env(), dori_core::Json{{"items",
                                {{{"id", "cape_dusk"}, {"type", "cape"}, {"name", "Dusk"}, {"description", "Night falls."},
                                  {"price", 700}, {"inStore", true}, {"files", {{"gif", file}}}}}}});
  }
  // Settling comes first: work still running could otherwise refill the caches after they are
  // forgotten and leak into the next test.
  ~CloakWorld() {
    (void)shell.world.settle();
    screens::cosmetic_ui::forget_cached_skin();
    screens::cosmetic_ui::forget_card("store:cape_dusk");
    screens::cosmetic_ui::forget_card("store:cape_bare");
  }
  const dori_core::Env& env() { return shell.app->env(); }
  // Reads the offer back through the catalogue, so tests use what loading makes of the JSON. If it
  // is missing, the failure is recorded and an empty offer is returned, and the calling test runs
  // on.
  data::catalog::CapeOffer dusk() {
    for (const auto& offer : data::catalog::load(env())) {
      if (offer.id == "cape_dusk") return offer;
    }
    ADD_FAILURE() << "no cape_dusk";
    return {};
  }
  // Built by hand and absent from the installed catalogue, with no file given.
  data::catalog::CapeOffer bare() {
    data::catalog::CapeOffer offer;
    offer.id = "cape_bare";
    offer.name = "Bare";
    offer.price = 500;
    offer.in_store = true;
    return offer;
  }
  // The frames of the cloak in this thread's cache, as after an earlier visit.
  void cache_frames(const std::string& id) {
    // The callback writes to this local by reference, so the function pulses until it has run. The
    // frames themselves are dropped; only the filled cache matters, and an empty answer would
    // count as done too.
    bool done = false;
    screens::cosmetic_ui::item_viewer_frames_async(ui(), id, [&](Ui&, screens::cosmetic_ui::FrameList) { done = true; });
    EXPECT_TRUE(shell.world.pulse_until([&] { return done; }));
  }
  // Opens the page; `settle` waits for its work too.
  void show(const data::catalog::CapeOffer& offer, bool settled = true) {
    // Passing false for `settled` leaves the page as the build made it, which is how tests see a
    // placeholder before the answers arrive. Layout runs either way.
    item_pages::show_cape(shell.app, ui(), offer);
    page = shell.shown_page();
    if (settled) settle();
    ui().layout();
  }
  NodeId stage() { return stage_with<CloakStage>(); }
  // Polls the data directory, because equipping is saved off this thread. Passing nullopt waits
  // until no cloak is worn.
  bool wait_worn(const std::optional<std::string>& id) {
    return StartWorld::wait_for([&] { return capes::equipped(env().data_dir) == id; });
  }
  std::shared_ptr<CloakStage> state() { return ui().data_of<CloakStage>(stage()); }
  std::vector<NodeId> shown() { return ui().children(stage()); }
  // The stage can hold a picture node before its image is set, so both are checked.
  bool picture_drawn() {
    const auto s = state();
    if (!s || !s->picture) return false;
    return picture_of(*s->picture).has_value();
  }
  // Gives nullopt for a node that is gone, one that is not an image view, and one whose image has
  // not arrived.
  std::optional<dori_ui::image::Image> picture_of(NodeId view) {
    const auto* node = ui().node(view);
    if (!node) return std::nullopt;
    const auto* data = node->kind.get<dori_ui::node::ImageViewData>();
    return data ? data->image : std::nullopt;
  }
};

TEST(CloakPage, SignedOutWithTheFramesCachedDrawsTheCardPictureAtOnce) {
  CloakWorld w;
  w.sign_out();
  w.cache_frames("cape_dusk");
  // Not settled, so the checks that follow see the build's own result and not a later replacement.
  w.show(w.dusk(), false);
  EXPECT_EQ(item_pages::last_shown(), (item_pages::Shown{"cape", "cape_dusk"}));
  EXPECT_FALSE(w.find(kSignIn)) << "the sign-in label is never seen";
  const auto state = w.state();
  ASSERT_TRUE(state->picture) << "drawn during the build";
  EXPECT_EQ(w.shown(), std::vector<NodeId>{*state->picture});
  EXPECT_FALSE(w.find("Drag to rotate  \u00b7  scroll to zoom")) << "no hint signed out";
  // The node exists from the build, but its image may need further pulses.
  ASSERT_TRUE(w.shell.world.pulse_until([&] { return w.picture_drawn(); }));
  const auto picture = w.picture_of(*state->picture);
  EXPECT_DOUBLE_EQ(picture->width(), item_pages::kCloakCardWidth);
  EXPECT_DOUBLE_EQ(picture->height(), item_pages::kCloakCardHeight);
  for (const char* text : {"Cloaks", "Dusk", "Night falls.", "Animated, with real cloth physics in-game",
                           "Seen by every Dori Client player", "Works with elytra and wings", "Buy for 700"}) {
    EXPECT_TRUE(w.find(text)) << text;
  }
  w.settle();
  expect_description(describe_subtree(w.ui(), w.page), "cloak_page_signed_out");

  // Built again, the picture comes from this thread's cache at once.
  w.show(w.dusk(), false);
  // No pulse comes between the build and this check, so only a picture set during the build can
  // pass.
  EXPECT_TRUE(w.picture_drawn());
}

TEST(CloakPage, SignedOutTheLabelShowsUntilTheFramesComeThenThePicture) {
  CloakWorld w;
  w.sign_out();
  // Unlike the test above, no frames were cached first, so the stage has to wait for them.
  w.show(w.dusk(), false);
  ASSERT_TRUE(w.find(kSignIn));
  EXPECT_FALSE(w.state()->picture);
  EXPECT_TRUE(w.ui().has_class(w.shown().front(), "t-muted"));
  ASSERT_TRUE(w.shell.world.pulse_until([&] { return w.picture_drawn(); }));
  EXPECT_FALSE(w.find(kSignIn));
}

TEST(CloakPage, SignedInTheSpinnerStaysUntilBothAnswersThenTheFigureWearsTheCloak) {
  CloakWorld w;
  w.cache_skin();
  w.show(w.dusk(), false);
  EXPECT_TRUE(w.find("Drag to rotate  \u00b7  scroll to zoom"));
  const auto state = w.state();
  // The figure may already stand after the build, so the placeholder is checked only while there
  // is none.
  if (!state->viewer) {
    EXPECT_FALSE(w.find(kSignIn)) << "a spinner, not the label";
  }
  ASSERT_TRUE(w.shell.world.pulse_until([&] { return w.state()->viewer.has_value(); }));
  EXPECT_EQ(w.shown(), std::vector<NodeId>{*state->viewer});
  // The animation is data attached to the viewer node; its two frames are the two encoded in the
  // GIF.
  const auto viewer = w.ui().data_of<dori_ui::skin3d::CapeAnimation>(*state->viewer);
  ASSERT_TRUE(viewer) << "the figure wears the animated cloak";
  EXPECT_EQ(viewer->frames.size(), 2u);
  w.settle();
  expect_description(describe_subtree(w.ui(), w.page), "cloak_page_signed_in");
}

TEST(CloakPage, EmptyFramesGiveAFigureWithoutCloakSignedInAndAnEmptyStageSignedOut) {
  {
    // Each case has its own scope, so the first world is torn down and its caches forgotten before
    // the second starts.
    CloakWorld w;
    w.cache_skin();
    w.show(w.bare());
    ASSERT_TRUE(w.shell.world.pulse_until([&] { return w.state()->viewer.has_value(); }));
    EXPECT_FALSE(w.ui().data_of<dori_ui::skin3d::CapeAnimation>(*w.state()->viewer)) << "no cloak on the figure";
  }
  {
    CloakWorld w;
    w.sign_out();
    w.show(w.bare());
    // A null `frames` means no answer yet, while a non-null one may be empty. Waiting for it keeps
    // the empty-stage check from passing merely because it ran too early.
    ASSERT_TRUE(w.shell.world.pulse_until([&] { return w.state()->frames != nullptr; }));
    EXPECT_TRUE(w.shown().empty());
    EXPECT_FALSE(w.state()->picture);
  }
}

TEST(CloakPage, TheLaterAnimatedCloakOfTheNameDecidesAndAStillOneNever) {
  CloakWorld w;
  const std::string gif = cloak_gif();
  const auto first = capes::create_animated(w.env(), "Dusk", gif, {}, std::nullopt);
  const auto second = capes::create_animated(w.env(), "Dusk", gif, {}, std::nullopt);
  // Four bytes a pixel, 64 * 32 * 4 = 8192 in all.
  data::gif_frames::RgbaImage still{64, 32, std::vector<std::uint8_t>(64 * 32 * 4, 200)};
  const auto flat = capes::create_from_texture(w.env(), "Dusk", still, {}, std::nullopt);
  const auto other = capes::create_animated(w.env(), "Dawn", gif, {}, std::nullopt);
  ASSERT_TRUE(first && second && flat && other);

  std::optional<std::string> last;
  // The expected id is found by walking the wearable list and keeping the last match. Either of
  // the two animated bundles may come last, so the test accepts both ids and then requires the
  // page to pick the same one.
  for (const auto& cape : capes::wearable(w.env())) {
    if (cape.animated && cape.name == "Dusk") last = cape.id;
  }
  ASSERT_TRUE(last);
  EXPECT_TRUE(*last == first->id || *last == second->id);
  EXPECT_EQ(item_pages::wearable_cloak_id(w.env(), "Dusk"), last);
  EXPECT_EQ(item_pages::wearable_cloak_id(w.env(), "dusk"), std::nullopt) << "names match exactly";
  EXPECT_EQ(item_pages::wearable_cloak_id(w.env(), "Nothing"), std::nullopt);

  // Equip stores the later one and stamps the Locker's "cape"; remove clears it.
  w.sign_out();
  // Owning the cloak makes the main button equip it instead of buying it.
  w.set_wallet(5000, {"cape_dusk"});
  w.show(w.dusk());
  w.ui().fire_action(w.main_button());
  EXPECT_EQ(w.ui().text(w.main_button()), "Take it off") << "the card shows the choice at once";
  EXPECT_TRUE(w.wait_worn(last)) << "saved on a worker";
  const auto seen = dori_core::Json::parse(dori::testsupport::read_file(
      dori_core::settings::account_config_path(w.env().data_dir, "locker-show.json")));
  EXPECT_TRUE(seen.contains("cape"));
  // The page is built anew, so its button starts from the saved choice and this press takes the
  // cloak off.
  w.show(w.dusk());
  w.ui().fire_action(w.main_button());
  EXPECT_TRUE(w.wait_worn(std::nullopt));

  // Only the still cloak of a name: nothing is written.
  ASSERT_TRUE(capes::set_equipped(w.env(), other->id));
  // The id stays "cape_dusk", so the offer still counts as owned, while its new name matches only
  // the still bundle. "Dawn" was equipped beforehand so that a stray write or removal would show.
  data::catalog::CapeOffer flat_offer = w.dusk();
  flat_offer.name = "Flat";
  ASSERT_TRUE(capes::rename_bundle(flat->path, "Flat"));
  w.show(flat_offer);
  w.ui().fire_action(w.main_button());
  EXPECT_EQ(w.ui().text(w.main_button()), "Equip cape");
  // Any save still under way must finish before the equipped id is read, or a late write would go
  // unnoticed.
  w.settle();
  EXPECT_EQ(capes::equipped(w.env().data_dir), std::optional<std::string>(other->id)) << "nothing written";
}

TEST(CloakPage, BuyingAnOwnedCloakFailsWithoutARequestAndABuyRefreshesTheLibrary) {
  CloakWorld w;
  w.set_wallet(5000, {"cape_dusk"});
  // The first call builds a callable, calling that gives the job, and running the job does the
  // purchase. It returns nullopt on success and the message to show on failure.
  const auto job = item_pages::buy_cloak(w.dusk(), w.env())();
  EXPECT_EQ(job(), std::optional<std::string>("You already own this cloak."));
  EXPECT_TRUE(w.posts("/v1/store/buy").empty()) << "no purchase request";

  // With nothing owned, the job gets past the ownership check and sends its request.
  w.set_wallet(5000, {});
  w.server().route("POST", "/v1/store/buy", Reply::json(R"({"error":"Not enough coins"})", 400));
  EXPECT_EQ(item_pages::buy_cloak(w.dusk(), w.env())()(), std::optional<std::string>("Not enough coins"));
  EXPECT_EQ(w.posts("/v1/store/buy").size(), 1u);
  EXPECT_EQ(item_pages::wearable_cloak_id(w.env(), "Dusk"), std::nullopt) << "no refresh after a failure";

  // The reply matches a real purchase: 5000 - 700 = 4300 coins left, and the cloak is now in the
  // owned list.
  w.server().route("POST", "/v1/store/buy", Reply::json(R"({"balance":4300,"owned":["cape_dusk"]})"));
  EXPECT_EQ(item_pages::buy_cloak(w.dusk(), w.env())()(), std::nullopt);
  EXPECT_TRUE(item_pages::wearable_cloak_id(w.env(), "Dusk")) << "the bought cloak is wearable";
}

}  // namespace
}  // namespace dori_launcher::testing
