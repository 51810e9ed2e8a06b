// The Featured tab's hero card, headless in the main window's shell: the
// choice of the collection, the texts, the lowest price on the loopback
// service, the thumbnails and the rotation on a fake clock, "Try on", the
// tint, the player's figure with its wings, the timers that go with the
// card, and its pictures.

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <future>
#include <memory>
#include <string>
#include <vector>

#include "dori/launcher/screens/cosmetics/cosmetic_ui.hpp"
#include "dori/launcher/screens/store/pictures.hpp"
#include "dori/launcher/screens/store/view/hero.hpp"
#include "dori/launcher/widgets/held_animations.hpp"
#include "dori/launcher/widgets/pooled.hpp"
#include "dori/ui/anim/pulse.hpp"
#include "dori/ui/scene3d/gpu.hpp"
#include "dori/ui/scene3d/view.hpp"
#include "dori/ui/skin3d/viewer.hpp"
#include "start/locker_open.hpp"
#include "start/store_fixture.hpp"
#include "start/wing_fixture.hpp"

namespace dori_launcher::testing {
namespace {

using namespace store_fixture;
namespace data = dori_core::data;
namespace item_pages = screens::store::item_pages;
using view::HeroState;

constexpr std::int64_t kNow = 1'797'555'600'000;

// Six wings of "six" ("limited drop"), one of "lone", one without a
// collection, one out of the store; accents and ends of their own.
Json six_catalogue(const Json& featured = nullptr) {
  Json catalog = Json::parse(R"({"items":[],"collections":[
      {"id":"six","name":"Sky Six","tag":"limited drop","description":"Six pairs"},
      {"id":"empty","name":"Empty"},
      {"id":"lone","name":"Lone"}]})");
  for (int i = 1; i <= 6; ++i) {
    catalog["items"].push_back({{"id", "wings_w" + std::to_string(i)},
                                {"type", "wings"},
                                {"name", "Wing " + std::to_string(i)},
                                {"collection", "six"},
                                {"accent", "#1020" + std::to_string(30 + i)},
                                {"price", 2000 - i * 100},
                                {"inStore", true}});
  }
  catalog["items"].push_back({{"id", "wings_solo"}, {"type", "wings"}, {"name", "Solo"}, {"collection", "lone"},
                              {"price", 900}, {"inStore", true}});
  catalog["items"].push_back({{"id", "wings_gone"}, {"type", "wings"}, {"name", "Gone"}, {"collection", "empty"},
                              {"price", 900}, {"inStore", false}});
  if (!featured.is_null()) catalog["featured"] = featured;
  return catalog;
}

data::wings::Wing wing(std::string id, std::uint32_t price, std::optional<std::int64_t> until = std::nullopt) {
  data::wings::Wing w;
  w.id = std::move(id);
  w.name = "Pair " + w.id;
  w.price = price;
  w.available_until = until;
  return w;
}

view::HeroWings list_of(std::vector<data::wings::Wing> wings) {
  return std::make_shared<const std::vector<data::wings::Wing>>(std::move(wings));
}

// The catalogue with every wing's mesh and feathers in the cosmetics files
// of the data folder, so that the 3-D viewers can build them.
Json with_models(Json catalogue, const std::filesystem::path& data_dir) {
  const auto [mesh, texture] = write_wing_files(data_dir);
  for (Json& item : catalogue["items"]) {
    if (item.value("type", "") == "wings") item["files"] = {{"mesh", mesh}, {"texture", texture}};
  }
  return catalogue;
}

struct HeroWorld : StoreWorld {
  explicit HeroWorld(Json catalogue = six_catalogue(), bool models = true) {
    screens::cosmetic_ui::forget_cached_skin();
    use_catalogue(models ? with_models(std::move(catalogue), shell.world.home.data_dir()) : catalogue);
  }
  ~HeroWorld() {
    (void)shell.world.settle();
    screens::cosmetic_ui::forget_cached_skin();
  }
  NodeId content() {
    const NodeId scroll = ui().children(page()).at(1);
    return *ui().node(scroll)->kind.get<dori_ui::node::ScrollPaneData>()->content;
  }
  void featured() {
    if (shell.app->state().borrow()->page != "store") open();
    view::select_tab(ui(), view::kFeatured);
    settle();
  }
  // The card on the shown page, none without one.
  std::optional<NodeId> hero() {
    for (const NodeId n : ui().children(content())) {
      if (ui().data_of<HeroState>(n)) return n;
    }
    return std::nullopt;
  }
  std::shared_ptr<HeroState> state() { return ui().data_of<HeroState>(*hero()); }
  // The marked thumbnails' indices.
  std::vector<std::size_t> marked() {
    std::vector<std::size_t> out;
    const auto s = state();
    for (std::size_t i = 0; i < s->thumbnails.size(); ++i) {
      if (inline_style(ui(), s->thumbnails[i]).ends_with("-fx-border-color: -dori-text;")) out.push_back(i);
    }
    return out;
  }
  // The page running `ms` on the fake clock in pulses 250 ms apart; `seen`
  // is called after each with the time run so far.
  void run(dori::testsupport::FakeClock& clock, int ms, const std::function<void(int)>& seen = {}) {
    for (int t = 250; t <= ms; t += 250) {
      clock.advance(std::chrono::milliseconds(250));
      dori_ui::anim::pulse(ui(), false);
      if (seen) seen(t);
    }
  }
  // The countdown label of a card.
  std::string countdown_of(NodeId card) {
    return ui().text(ui().children(ui().children(ui().children(card).at(0)).at(0)).at(1));
  }
  void cache_skin() {
    const std::string png = skin_png();
    screens::figure::Skin skin;
    skin.png = std::make_shared<const std::vector<std::uint8_t>>(png.begin(), png.end());
    screens::cosmetic_ui::set_cached_skin(shell.app->account()->uuid, skin);
  }
  // A card of the wings in a box of the shown page, laid out `width` wide.
  NodeId card_of(view::HeroWings wings, const std::optional<data::catalog::Collection>& collection,
                 double width = 1000) {
    const NodeId card = view::featured_hero(ui(), collection, std::move(wings));
    const NodeId box = ui().vbox({card}, 0);
    ui().set_max_width(box, width);
    ui().set_pref_width(box, width);
    ui().insert_child(content(), 0, box);
    ui().layout();
    return card;
  }
};

// Wing loads held, never run: the wings record keeps the id it was asked.
struct HeldLoads {
  std::vector<std::function<void()>> jobs;
  HeldLoads() {
    dori_ui::wings3d::set_load_runner_for_tests([this](std::function<void()> job) { jobs.push_back(std::move(job)); });
  }
  ~HeldLoads() { dori_ui::wings3d::set_load_runner_for_tests(nullptr); }
};

// UTC and a fake clock at kNow that only the test moves.
struct FixedWall {
  dori::testsupport::ScopedEnv zone{"TZ", "UTC"};
  dori::testsupport::FakeClock clock;
  FixedWall() {
    clock.set_wall(dori::clock::WallTime(std::chrono::milliseconds(kNow)));
    clock.drive_from_this_thread();
  }
};

TEST(StoreHeroChoice, FeaturedIdFallbacksAndNoWings) {
  const struct {
    Json featured;
    std::optional<std::string> id;
    std::string collection;
    std::size_t wings;
  } cases[] = {
      {nullptr, std::nullopt, "six", 6},
      {"lone", "lone", "lone", 1},
      {"empty", "empty", "six", 6},  // no store wings: the first with some
      {"nowhere", "nowhere", "six", 6},
      {7, "7", "six", 6},
      {true, "true", "six", 6},
  };
  for (const auto& c : cases) {
    HeroWorld w(six_catalogue(c.featured));
    EXPECT_EQ(view::featured_id(w.shell.app->env()), c.id) << c.featured.dump();
    const auto choice = view::hero_choice(w.shell.app->env());
    ASSERT_TRUE(choice);
    ASSERT_TRUE(choice->collection);
    EXPECT_EQ(choice->collection->id, c.collection) << c.featured.dump();
    EXPECT_EQ(choice->wings->size(), c.wings);
  }
  // A 7 names the collection "7".
  Json seven = six_catalogue(7);
  seven["collections"].push_back({{"id", "7"}, {"name", "Seven"}});
  seven["items"].push_back({{"id", "wings_s7"}, {"type", "wings"}, {"name", "S7"}, {"collection", "7"},
                            {"inStore", true}});
  HeroWorld w(seven);
  EXPECT_EQ(view::hero_choice(w.shell.app->env())->collection->name, "Seven");
}

TEST(StoreHeroChoice, NoStoreWingsNoHeroAndTheTabStartsWithBrowse) {
  HeroWorld w(Json::parse(R"({"items":[{"id":"wings_x","type":"wings","name":"X","inStore":false}]})"));
  EXPECT_FALSE(view::hero_choice(w.shell.app->env()));
  w.featured();
  EXPECT_FALSE(w.hero());
  const NodeId first = w.ui().children(w.content()).at(1);
  EXPECT_EQ(w.shell.texts_under(first).at(0), "Browse");
  EXPECT_TRUE(w.shell.find_text(first, "0 items"));
}

TEST(StoreHero, TextsOfTheCollectionAndWithoutOne) {
  FixedWall at;
  HeroWorld w;
  w.featured();
  ASSERT_TRUE(w.hero());
  EXPECT_EQ(w.ui().children(w.content()).at(1), *w.hero()) << "the card comes first";
  const auto texts = w.shell.texts_under(*w.hero());
  EXPECT_EQ(texts, (std::vector<std::string>{"LIMITED DROP", "Sky Six", "Six pairs", "Shop the collection", "Try on",
                                             "from", "1,400"}));
  EXPECT_EQ(w.countdown_of(*w.hero()), "") << "no wing of the six ends";
  EXPECT_EQ(w.shell.texts_under(w.ui().children(w.content()).at(2)).at(0), "Browse");

  const NodeId bare = w.card_of(list_of({wing("w1", 500)}), std::nullopt);
  const auto plain = w.shell.texts_under(bare);
  EXPECT_EQ(std::vector<std::string>(plain.begin(), plain.begin() + 3),
            (std::vector<std::string>{"NEW COLLECTION", "Wings", "Animated 3D wings every Dori player sees."}));
}

TEST(StoreHero, EndsInForms) {
  FixedWall at;
  dori::testsupport::FakeClock& clock = at.clock;
  HeroWorld w;
  w.featured();
  const struct {
    std::vector<std::optional<std::int64_t>> ends;
    std::string text;
  } cases[] = {
      {{kNow + (24 * 60 + 2) * 60'000, std::nullopt}, "Ends in 1d 00h 02m"},
      {{kNow + 9 * 3'600'000, kNow + (3 * 60 + 5) * 60'000}, "Ends in 03h 05m"},
      {{kNow - 60'000}, "Ends in 00h 00m"},
      {{std::nullopt, std::nullopt}, ""},
  };
  for (const auto& c : cases) {
    std::vector<data::wings::Wing> wings;
    for (const auto& end : c.ends) wings.push_back(wing("w" + std::to_string(wings.size() + 1), 500, end));
    const NodeId card = w.card_of(list_of(wings), data::catalog::Collection{"six", "Sky Six", "tag", {}});
    EXPECT_EQ(w.countdown_of(card), c.text);
    w.ui().destroy(*w.ui().node(card)->parent);
  }
  // The label follows the clock every 30 s while the card is shown.
  const NodeId card = w.card_of(list_of({wing("w1", 500, kNow + (3 * 60 + 5) * 60'000)}), std::nullopt);
  w.run(clock, 29'750);
  EXPECT_EQ(w.countdown_of(card), "Ends in 03h 05m");
  clock.set_wall(dori::clock::WallTime(std::chrono::milliseconds(kNow + 10 * 60'000)));
  w.run(clock, 500);
  EXPECT_EQ(w.countdown_of(card), "Ends in 02h 54m");
}

TEST(StoreHero, FromTheLowestPriceTheServicesWinning) {
  HeroWorld w;
  w.featured();
  const auto price_text = [&](NodeId card) {
    const auto texts = w.shell.texts_under(card);
    const auto from = std::find(texts.begin(), texts.end(), "from");
    return from + 1 == texts.end() ? std::string() : *(from + 1);
  };
  EXPECT_EQ(price_text(*w.hero()), "1,400") << "the lowest own price of the six";
  // The service prices w6 above every own price and w3 at 950.
  w.server().route("GET", "/v1/store/catalog",
                   Reply::json(R"({"items":[{"id":"wings_w6","price":5000},{"id":"wings_w3","price":950}]})"));
  ASSERT_TRUE(social_store::fetch_catalog(w.store()));
  EXPECT_EQ(view::starting_price(*w.state()->wings), 950);
  w.server().route("GET", "/v1/store/catalog", Reply::json(R"({"items":[{"id":"wings_w6","price":5000}]})"));
  ASSERT_TRUE(social_store::fetch_catalog(w.store()));
  EXPECT_EQ(view::starting_price(*w.state()->wings), 1500) << "w6's own 1400 no longer counts";
  w.featured();
  EXPECT_EQ(price_text(*w.hero()), "1,500");
  EXPECT_EQ(view::starting_price({}), 0);
}

TEST(StoreHero, ThumbnailsRotationAndTryOn) {
  dori::testsupport::FakeClock clock;
  clock.drive_from_this_thread();
  HeroWorld w;
  w.featured();
  const auto s = w.state();
  ASSERT_EQ(s->thumbnails.size(), 4u) << "four of six";
  EXPECT_EQ(s->index, 0u);
  EXPECT_EQ(w.marked(), std::vector<std::size_t>{0});
  const auto& tip = w.ui().node(s->thumbnails[2])->tooltip;
  ASSERT_TRUE(tip && tip->text);
  EXPECT_EQ(*tip->text, "Wing 3");
  EXPECT_EQ(tip->show_delay_ms, 1000u);
  EXPECT_EQ(tip->hide_delay_ms, 200u);
  // Every wing 5 s apart, none marked for the fifth and sixth, then the
  // first again.
  std::vector<std::pair<int, std::size_t>> changes;
  std::size_t last = 0;
  w.run(clock, 30'250, [&](int t) {
    if (s->index == last) return;
    last = s->index;
    changes.emplace_back(t, last);
    EXPECT_EQ(w.marked(), last < 4 ? std::vector<std::size_t>{last} : std::vector<std::size_t>{}) << last;
  });
  ASSERT_EQ(changes.size(), 6u);
  for (std::size_t i = 0; i < changes.size(); ++i) {
    EXPECT_EQ(changes[i].second, (i + 1) % 6);
    if (i > 0) {
      EXPECT_EQ(changes[i].first - changes[i - 1].first, 5000);
    }
  }
  // A thumbnail click selects its pair.
  w.click(s->thumbnails[3]);
  EXPECT_EQ(s->index, 3u);
  EXPECT_EQ(w.marked(), std::vector<std::size_t>{3});
  // Back on the first pair, two rotations, then "Try on": the third pair's
  // page, in place of the Store.
  w.click(s->thumbnails[0]);
  w.run(clock, 10'000);
  ASSERT_EQ(s->index, 2u);
  item_pages::last_shown().reset();
  w.click(*w.shell.find_text(*w.hero(), "Try on"));
  EXPECT_EQ(item_pages::last_shown(), (item_pages::Shown{"wings", "w3"}));
  // One wing, on the Store again: the rotation stays on it, its one
  // thumbnail marked.
  w.featured();
  const NodeId lone = w.card_of(list_of({wing("solo", 900)}), std::nullopt);
  const auto one = w.ui().data_of<HeroState>(lone);
  w.run(clock, 10'000);
  EXPECT_EQ(one->index, 0u);
  ASSERT_EQ(one->thumbnails.size(), 1u);
  EXPECT_TRUE(inline_style(w.ui(), one->thumbnails[0]).ends_with("-dori-text;"));
}

TEST(StoreHero, ShopTheCollectionOpensWings) {
  HeroWorld w;
  w.featured();
  // "Shop the collection" opens Wings.
  w.click(*w.shell.find_text(*w.hero(), "Shop the collection"));
  w.settle();
  EXPECT_EQ(view::page_state().tab, 1);
}

TEST(StoreHero, ThumbnailsOnlyOnCardsWiderThan860) {
  HeroWorld w;
  w.featured();
  const NodeId column = w.ui().children(*w.hero()).at(2);
  for (const double width : {861.0, 860.0, 700.0, 900.0}) {
    const NodeId card = w.card_of(w.state()->wings, std::nullopt, width);
    EXPECT_DOUBLE_EQ(w.ui().node(card)->width, width);
    EXPECT_EQ(w.ui().node(w.ui().children(card).at(2))->visible, width > 860) << width;
    w.ui().destroy(*w.ui().node(card)->parent);
  }
  EXPECT_TRUE(w.ui().node(column)->visible) << "the page's card is wide at 1240";
}

TEST(StoreHero, TheTintFollowsTheAccentUnknownWingsRed) {
  HeroWorld w;
  w.featured();
  const auto s = w.state();
  EXPECT_EQ(inline_style(w.ui(), *w.hero()),
            "-fx-background-color: radial-gradient(center 72% 58%, radius 55%, #10203155 0%, transparent 100%), "
            "-dori-surface; -fx-background-radius: 20; -fx-border-color: -dori-hairline; -fx-border-radius: 20;");
  w.click(s->thumbnails[3]);
  EXPECT_NE(inline_style(w.ui(), *w.hero()).find("#10203455 0%"), std::string::npos);
  const NodeId odd = w.card_of(list_of({wing("not_in_any_list", 100)}), std::nullopt);
  EXPECT_NE(inline_style(w.ui(), odd).find(", #ff4d4d55 0%, transparent"), std::string::npos);
}

// The rotation's next glow is made on a picture worker where the glow shown
// lies: the swap's first frame copies it, with the pixels of the glow
// drawn in place in the next wing's accent. A card gone before its glow
// comes keeps nothing of it.
TEST(StoreHero, EachSwapShowsTheNextAccentsGlowMadeAheadOnItsFirstFrame) {
  dori::testsupport::FakeClock clock;
  clock.drive_from_this_thread();
  HeroWorld w;
  w.featured();
  const auto s = w.state();
  dori_ui::paint::FillCache& cache = w.ui().fill_cache();
  // Each paint draws every node: the window's kept pixels let go first.
  const auto paint = [&] {
    w.ui().windows()[w.shell.handles.window].backdrop.reset();
    return dori_ui::testing::paint_surface(w.ui(), w.shell.handles.window)->snapshot();
  };
  const auto glow = [&] { return w.ui().node(*w.hero())->computed->backgrounds.at(0).paint; };
  (void)paint();
  for (std::size_t swap = 1; swap <= 3; ++swap) {
    SCOPED_TRACE(swap);
    const dori_ui::css::Paint before = glow();
    const std::uint64_t asked = widgets::completions::last_id();
    w.run(clock, 5000);
    ASSERT_TRUE(w.shell.world.pulse_until([&] { return s->index == swap; }));
    EXPECT_GT(widgets::completions::last_id(), asked) << "made on a worker";
    EXPECT_NE(inline_style(w.ui(), *w.hero()).find("#1020" + std::to_string(30 + swap + 1) + "55 0%"),
              std::string::npos);
    w.ui().restyle_subtree(*w.hero(), false);
    EXPECT_FALSE(cache.ahead(before, glow())) << "the new glow's picture is kept before its first frame";
    const dori_canvas::gfx::Image shown = paint();
    const std::size_t budget = cache.budget();
    cache.set_budget(0);
    EXPECT_TRUE(dori_ui::testing::same_pixels(shown, paint())) << "the glow drawn in place";
    cache.set_budget(budget);
    (void)paint();
  }

  // The next rotation asks for its glow; the card goes before it comes.
  // The picture threads are held meanwhile, so the glow cannot come early
  // however quick the machine.
  std::promise<void> release;
  {
    const std::shared_future<void> held = release.get_future().share();
    widgets::WorkerPool& pool = screens::store::art::picture_pool();
    for (std::size_t i = 0; i < pool.max_threads(); ++i) pool.submit([held] { held.wait(); });
  }
  const std::uint64_t asked = widgets::completions::last_id();
  w.run(clock, 5000);
  const std::uint64_t glow_made = widgets::completions::last_id();
  ASSERT_GT(glow_made, asked);
  EXPECT_EQ(s->index, 3u) << "the swap waits for its glow";
  const std::uint64_t made = cache.pictures_made();
  view::select_tab(w.ui(), 1);
  release.set_value();
  ASSERT_TRUE(w.shell.world.pulse_until([&] { return !widgets::completions::parked(glow_made); }))
      << "the glow's picture never came back";
  ASSERT_TRUE(w.shell.world.settle());
  EXPECT_EQ(cache.pictures_made(), made) << "nothing kept for a card gone";
}

// The pictures of the Store's large fills (the hero's glow, the cards')
// go with the Store: once Home has taken its place, the fill cache holds
// what Home alone draws.
TEST(StoreHero, ThePicturesOfTheStoresFillsGoWhenThePageIsLeft) {
  HeroWorld w;
  w.featured();
  dori_ui::paint::FillCache& cache = w.ui().fill_cache();
  // Each paint draws every node: the window's kept pixels let go first.
  const auto paint_twice = [&] {
    for (int i = 0; i < 2; ++i) {
      w.ui().windows()[w.shell.handles.window].backdrop.reset();
      (void)dori_ui::testing::paint_surface(w.ui(), w.shell.handles.window);
    }
  };
  paint_twice();
  ASSERT_GT(cache.bytes(), 0u);
  w.shell.app->navigate(w.ui(), "home");
  w.settle();
  paint_twice();
  const std::size_t after = cache.bytes();
  cache.clear();
  paint_twice();
  EXPECT_EQ(after, cache.bytes());
}

TEST(StoreHero, TheFigureTurnedWithWingsThatFollowTheRotation) {
  dori::testsupport::FakeClock clock;
  clock.drive_from_this_thread();
  HeldLoads loads;
  HeroWorld w;
  w.cache_skin();
  w.featured();
  const auto s = w.state();
  ASSERT_TRUE(w.shell.world.pulse_until([&] { return s->model.has_value(); }));
  const std::vector<NodeId> shown = w.ui().children(s->stage);
  ASSERT_EQ(shown.size(), 1u) << "the figure in place of the picture";
  EXPECT_FALSE(w.ui().live(s->picture));
  const auto handle = dori_ui::scene3d::view::viewer_handle_of(w.ui(), shown[0]);
  ASSERT_TRUE(handle);
  EXPECT_DOUBLE_EQ(*handle->yaw, 155);
  EXPECT_EQ(w.ui().node(shown[0])->pick_on_bounds, 1) << "dragging is on";
  EXPECT_TRUE(w.ui().data_of<dori_ui::skin3d::AutoTurn>(shown[0])) << "turning by itself is on";
  const auto asked = [&] {
    const auto b = s->model->second->borrow();
    return std::pair{b->mode, b->loading.value_or(b->wing ? b->wing->id : "")};
  };
  // The waits above pulse in fixed 16 ms steps for as long as the workers
  // take, the rotation's steps too: on a loaded machine it may have moved
  // on before the figure came. The wings show the pair shown then, and
  // each next one.
  const std::size_t first = s->index;
  const auto flying = [&](std::size_t i) {
    return std::pair<std::uint8_t, std::string>{2, (*s->wings)[i % s->wings->size()].id};
  };
  EXPECT_EQ(asked(), flying(first));
  w.run(clock, 5000);
  EXPECT_EQ(asked(), flying(first + 1));
  w.click(s->thumbnails[3]);
  EXPECT_EQ(asked(), (std::pair<std::uint8_t, std::string>{2, "w4"}));
}

// Signed in, but the wings have no model on this machine: the stage keeps
// their picture (the picture of wings) instead of a bare figure.
TEST(StoreHero, WingsWithoutAModelKeepTheirPictureInPlaceOfABareFigure) {
  HeroWorld w(six_catalogue(), false);
  w.cache_skin();
  w.featured();
  const auto s = w.state();
  ASSERT_TRUE(w.shell.world.pulse_until(
      [&] { return w.ui().node(s->picture)->kind.get<dori_ui::node::ImageViewData>()->image.has_value(); }));
  w.settle();
  EXPECT_FALSE(s->model);
  EXPECT_TRUE(w.ui().live(s->picture));
  EXPECT_EQ(w.ui().children(s->stage), std::vector<NodeId>{s->picture});
  const auto& picture = w.ui().node(s->picture)->kind.get<dori_ui::node::ImageViewData>()->image;
  EXPECT_GT(picture->width(), 100) << "the picture of wings, not the 1 x 1 placeholder";
}

TEST(StoreHero, PicturesWithoutASkinOnTheStage) {
  HeroWorld w;
  w.featured();
  const auto s = w.state();
  ASSERT_TRUE(w.shell.world.pulse_until([&] { return w.ui().node(s->picture)->kind.get<dori_ui::node::ImageViewData>()->image.has_value(); }));
}

// 50 rebuilds leave no more timers, nodes or held animations than one.
TEST(StoreHero, RebuildsLeaveNothingBehind) {
  HeroWorld w;
  w.featured();
  w.settle();
  const auto count = [&] { return std::pair{animation_records(w.ui()), w.ui().live_count()}; };
  const auto before = count();
  const std::size_t held = widgets::held_count();
  for (int i = 0; i < 50; ++i) {
    view::select_tab(w.ui(), view::kFeatured);
    w.shell.world.pulses(2);
  }
  w.settle();
  ASSERT_TRUE(w.shell.world.pulse_until([&] { return count().first <= before.first && widgets::held_count() <= held; }))
      << animation_records(w.ui()) << " " << widgets::held_count();
  EXPECT_LE(count().second, before.second + 20);
}


// Runs the window, a pulse while this thread has work (a posted task, rows
// to fill, a page to free, a finite animation), until it has none and
// `done` holds: while it waits for other threads the frame time (16 ms a
// pulse) stands, so the card's endless rotation is where the work leaves
// it, however long the workers take.
bool pulse_for_work_until(HeroWorld& w, const std::function<bool()>& done) {
  return StartWorld::wait_for([&] {
    w.ui().stage_posted_tasks();
    if (w.ui().local_task_count() > 0 || screens::kit::rows_waiting(w.ui()) > 0 || app::subtrees_to_free(w.ui()) > 0 ||
        w.shell.in_motion()) {
      w.shell.world.pulse();
      return false;
    }
    return done();
  });
}

// The card with the player's figure drawn by the CPU rasteriser; the fake
// clock holds the figure's turn still. The figure and its wings' load come
// from workers: the window waits for them without frames, or a slow worker
// lets the card's rotation move on to the next pair.
TEST(StoreHero, TheCardPictureWithTheFigure) {
  const dori::testsupport::ScopedEnv cpu("DORI_3D_CPU", "1");
  dori_ui::scene3d::gpu::reset_for_tests();
  {
    dori::testsupport::FakeClock clock;
    clock.drive_from_this_thread();
    HeroWorld w;
    w.cache_skin();
    w.shell.app->navigate(w.ui(), "store");
    view::select_tab(w.ui(), view::kFeatured);
    ASSERT_TRUE(pulse_for_work_until(w, [&] { return w.hero().has_value(); }));
    const auto s = w.state();
    ASSERT_TRUE(pulse_for_work_until(w, [&] {
      if (!s->model || widgets::completions::waiting_after(w.shell.world.first_job) > 0) return false;
      return !s->model->second->borrow()->loading;
    }));
    ASSERT_EQ(s->index, 0U) << "the card moved on";
    w.ui().layout();
    EXPECT_TRUE(picture_matches(w, *w.hero(), 8, 8, "store_hero_figure_x1"));
  }
  dori_ui::scene3d::gpu::reset_for_tests();
}

// The tab as a player first sees it without a skin: the card with the
// first pair's picture on its stage above the Browse cards, its thumbnail
// marked. The window pulses only while it has work, so however long the
// workers take the card does not move on to another pair.
TEST(StoreHero, TheFeaturedTabPictureAt1240x790) {
  HeroWorld w;
  w.shell.app->navigate(w.ui(), "store");
  view::select_tab(w.ui(), view::kFeatured);
  ASSERT_TRUE(pulse_for_work_until(w, [&] { return w.hero().has_value(); }));
  const auto s = w.state();
  ASSERT_TRUE(pulse_for_work_until(w, [&] {
    return widgets::completions::waiting_after(w.shell.world.first_job) == 0 &&
           w.ui().node(s->picture)->kind.get<dori_ui::node::ImageViewData>()->image.has_value();
  }));
  ASSERT_EQ(s->index, 0U) << "the card moved on";
  ASSERT_EQ(w.marked(), std::vector<std::size_t>{0});
  w.ui().layout();
  w.ui().set_fixed_clock(0);
  const auto picture = dori_ui::testing::paint_surface(w.ui(), w.shell.handles.window)->snapshot();
  EXPECT_TRUE(dori_ui::testing::matches_golden(picture, "store_featured_1240x790"));
}

}  // namespace
}  // namespace dori_launcher::testing
