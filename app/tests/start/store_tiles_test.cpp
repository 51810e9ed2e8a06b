// The Store's catalogue tiles as a player reads them: the state's pill or
// the price, the sale badge and the rarity line; the "Try on" hint under the
// pointer; the tree and the picture of four tiles in four states; what is
// worn coming from a read made off the UI thread, for the tiles and the pages
// they open; and the grids' column rule, the id lookup and the wing
// collections' bundles.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "dori/core/data/auras.hpp"
#include "dori/core/data/cape_library/library.hpp"
#include "dori/core/data/catalog/catalog.hpp"
#include "dori/core/data/emotes/emotes.hpp"
#include "dori/core/data/equip_file.hpp"
#include "dori/core/data/kill_fx.hpp"
#include "dori/core/data/pets.hpp"
#include "dori/core/data/shields.hpp"
#include "dori/core/data/wear.hpp"
#include "dori/core/data/wings/wings.hpp"
#include "dori/launcher/screens/store/grid.hpp"
#include "dori/launcher/screens/store/item_pages.hpp"
#include "dori/launcher/screens/store/view/records.hpp"
#include "dori/launcher/screens/store/view/tiles.hpp"
#include "dori/refuse_allowances.hpp"
#include "dori/testsupport/scoped_env.hpp"
#include "dori/ui/emote_figure/figure.hpp"
#include "dori/ui/event/event.hpp"
#include "dori/ui/event/routing.hpp"
#include "dori/ui/node/kind.hpp"
#include "dori/ui/render_gate.hpp"
#include "dori/ui/scene3d/view.hpp"
#include "dori/ui/scene3d/worker.hpp"
#include "start/describe_fixture.hpp"
#include "start/store_fixture.hpp"

namespace dori_launcher::testing {
namespace {

using namespace store_fixture;
namespace data = dori_core::data;

// Three wings of "duo" and one of "solo", an aura in the store and one not,
// an emote, two cloaks (one with an id that looks like a wing's), two hats no
// longer sold, a shield, a kill effect and a pet.
Json tiles_catalogue() {
  return Json::parse(R"({"items":[
      {"id":"wings_a","type":"wings","name":"Wing A","collection":"duo","price":1200,"inStore":true},
      {"id":"wings_b","type":"wings","name":"Wing B","collection":"duo","price":1200,"inStore":true},
      {"id":"wings_c","type":"wings","name":"Wing C","collection":"duo","price":1200,"inStore":true},
      {"id":"wings_d","type":"wings","name":"Wing D","collection":"solo","price":1200,"inStore":true},
      {"id":"aura_frost","type":"aura","name":"Frost","price":500,"inStore":true},
      {"id":"aura_void","type":"aura","name":"Void","price":1000,"inStore":false},
      {"id":"emote_wave","type":"emote","name":"Wave","price":500,"inStore":true},
      {"id":"cape_x","type":"cape","name":"Ember","price":700,"inStore":true},
      {"id":"wings_zz","type":"cape","name":"Odd","price":700,"inStore":true},
      {"id":"wear_top","type":"wear","slot":"head","name":"Top hat","price":900,"inStore":false},
      {"id":"wear_cap","type":"wear","slot":"head","name":"Cap","price":900,"inStore":false},
      {"id":"shield_oak","type":"shield","name":"Oak","inStore":true},
      {"id":"killfx_shatter","type":"killfx","name":"Shatter","inStore":true},
      {"id":"pet_ember","type":"pet","name":"Ember Drake","inStore":true}],
    "collections":[{"id":"duo","name":"Duo","description":"Three of a kind"},{"id":"solo","name":"Solo"}]})");
}

struct TilesWorld : FeaturedWorld {
  TilesWorld() { use_catalogue(tiles_catalogue()); }
  const dori_core::Env& env() { return shell.app->env(); }
  // The wallet now and in the service's later replies.
  void own(const std::string& owned) {
    const std::string wallet = R"({"balance":1,"owned":)" + owned + "}";
    server().route("GET", "/v1/store/wallet", Reply::json(wallet));
    ASSERT_TRUE(social_store::apply_wallet(store(), Json::parse(wallet)));
  }
  // The service's catalogue reply, fetched.
  void catalogue_reply(const Json& items) {
    server().route("GET", "/v1/store/catalog", Reply::json(Json{{"items", items}}.dump()));
    ASSERT_TRUE(social_store::fetch_catalog(store()));
  }
  // Detached tiles at the top of the shown page, laid out.
  NodeId show(const std::vector<NodeId>& tiles) {
    const NodeId row = ui().hbox({}, 16);
    for (const NodeId tile : tiles) {
      ui().set_pref_width(tile, 220);
      ui().insert_child(row, Ui::kEnd, tile);
    }
    ui().insert_child(content(), 0, row);
    settle();
    return row;
  }
  void hover(NodeId node) {
    const auto b = ui().bounds_in_scene(node);
    dori_ui::event::handle_pointer_moved(ui(), shell.handles.window, std::pair{b.x + b.width / 2, b.y + b.height / 2});
  }
  NodeId tile(const std::string& id) {
    const std::optional<NodeId> made = view::tile_for_id(ui(), id);
    EXPECT_TRUE(made) << id;
    return made.value_or(NodeId{});
  }
};

// The texts under a tile's picture stage: the rarity line, the name and the
// price or pill.
std::vector<std::string> info_texts(TilesWorld& w, NodeId tile) {
  return w.shell.texts_under(w.ui().children(tile).at(1));
}

// Equipped before owned before not sold; an emote on the wheel counts only
// once it is owned, and a cloak is never equipped. What is worn is what the
// last read of the equip files found.
TEST(StoreTiles, TheStateOrder) {
  TilesWorld w;
  const dori_core::Env& env = w.env();
  const struct {
    const char* id;
    const char* owned;
    std::function<void()> equip;
    const char* shown;
    const char* pill;  // none: the price row
  } cases[] = {
      {"aura_void", "[]", [&] { (void)data::auras::set_equipped(env, "void"); }, "Equipped", "pill-green"},
      {"aura_void", R"(["aura_void"])", [] {}, "Owned", "pill-green"},
      {"aura_void", "[]", [] {}, "Not for sale", "pill-grey"},
      {"aura_frost", "[]", [] {}, "500", nullptr},
      {"emote_wave", "[]", [&] { (void)data::emotes::set_slot(env, 0, "wave"); }, "500", nullptr},
      {"emote_wave", R"(["emote_wave"])", [&] { (void)data::emotes::set_slot(env, 0, "wave"); }, "Equipped",
       "pill-green"},
      {"cape_x", R"(["cape_x"])", [&] { (void)data::cape_library::set_equipped(env, "cape_x"); }, "Owned",
       "pill-green"},
      {"wings_a", "[]", [&] { (void)data::wings::set_equipped(env, "a"); }, "Equipped", "pill-green"},
  };
  for (const auto& c : cases) {
    w.own(c.owned);
    c.equip();
    w.read_worn();
    const NodeId tile = w.tile(c.id);
    const std::vector<std::string> texts = info_texts(w, tile);
    ASSERT_EQ(texts.size(), 3u) << c.id << " " << c.shown;
    EXPECT_EQ(texts[2], c.shown) << c.id;
    const auto pills = w.ui().lookup_all(tile, ".pill");
    ASSERT_EQ(pills.size(), c.pill ? 1u : 0u) << c.id << " " << c.shown;
    if (c.pill) {
      EXPECT_TRUE(w.ui().has_class(pills[0], c.pill)) << c.id << " " << c.shown;
    }
    w.ui().destroy(tile);
    (void)data::auras::set_equipped(env, std::nullopt);
    (void)data::wings::set_equipped(env, std::nullopt);
    (void)data::cape_library::set_equipped(env, std::nullopt);
    (void)data::emotes::set_slot(env, 0, std::nullopt);
  }
}

// A grid's tiles show what the last read of the equip files found, each its
// own state; once a later read lands, the same tiles show what it found,
// their pictures where they were.
TEST(StoreTiles, AGridsTilesShowTheLastReadAndTheNextWhereTheyStand) {
  TilesWorld w;
  w.own("[]");
  const std::vector<std::string> ids = {"wings_a", "wings_b", "aura_frost", "wings_c"};
  (void)data::wings::set_equipped(w.env(), "b");
  w.read_worn();
  view::KindLists lists;
  const NodeId grid = view::id_grid(w.ui(), ids, 200, lists);
  const auto states = [&] {
    std::vector<std::string> shown;
    for (const NodeId tile : w.ui().children(grid)) shown.push_back(info_texts(w, tile).at(2));
    return shown;
  };
  const auto stages = [&] {
    std::vector<NodeId> shown;
    for (const NodeId tile : w.ui().children(grid)) shown.push_back(w.ui().children(tile).at(0));
    return shown;
  };
  EXPECT_EQ(states(), (std::vector<std::string>{"1,200", "Equipped", "500", "1,200"}));
  const std::vector<NodeId> pictures = stages();
  (void)data::wings::set_equipped(w.env(), "c");
  (void)data::auras::set_equipped(w.env(), "frost");
  EXPECT_EQ(states(), (std::vector<std::string>{"1,200", "Equipped", "500", "1,200"})) << "until a read lands";
  w.read_worn();
  EXPECT_EQ(states(), (std::vector<std::string>{"1,200", "1,200", "Equipped", "Equipped"}));
  EXPECT_EQ(stages(), pictures);
  w.ui().destroy(grid);
  (void)data::wings::set_equipped(w.env(), std::nullopt);
  (void)data::auras::set_equipped(w.env(), std::nullopt);
}

// Every kind's tile and item page built on the UI thread reads none of the
// equip files there (the guards fail a read made there, a small record's
// too): what is worn comes from the last read, made off it. A tile built
// before a read of what changed lands shows what the read found once it
// is in; a page built after it shows it at once, its purchase card, saved
// looks and volume too.
TEST(StoreTiles, TilesAndTheirPagesReadNoEquipFileOnTheUiThread) {
  TilesWorld w;
  Json catalogue = tiles_catalogue();
  catalogue["items"].push_back(Json::parse(R"({"id":"wear_pack","type":"wear","slot":"back","name":"Pack",
                                                "price":900,"inStore":true})"));
  w.use_catalogue(catalogue);
  w.own(R"(["wings_a","aura_frost","emote_wave","killfx_shatter","shield_oak","pet_ember","wear_pack","cape_x"])");
  w.open();
  view::KindLists lists;
  const dori_core::Env& env = w.env();
  const auto one = [](const auto& list, std::string_view key) {
    return *std::find_if(list.begin(), list.end(), [&](const auto& record) { return record.key == key; });
  };
  const data::pets::Pet pet = lists.pets().at(0);
  const data::shields::Shield shield = lists.shields().at(0);
  const data::wear::WearItem pack = one(lists.wear(), "pack");
  const auto by_id = [&](const char* id) { return [&w, id] { return w.tile(id); }; };
  const struct {
    const char* name;
    std::function<NodeId()> tile;
    std::function<void()> wear;  // stores it as worn, with a look of its own
    std::function<void()> page;
    const char* worn;  // the tile's state once the read is in
    const char* button;  // the page's main button; none: the page shows no state
    std::optional<double> slider;  // the page's first slider
  } cases[] = {
      {"wings", by_id("wings_a"), [&] { (void)data::wings::set_equipped(env, "a"); },
       [&] { item_pages::show_wings(w.shell.app, w.ui(), lists.wings()->at(0)); }, "Equipped", "Take them off", {}},
      {"aura", by_id("aura_frost"),
       [&] {
         (void)data::auras::set_equipped(env, "frost");
         (void)data::auras::save_look(env, "frost", data::auras::AuraLook{0.5f, 1.25f, 2.0f, 3});
       },
       [&] { item_pages::show_aura(w.shell.app, w.ui(), *data::auras::find(env, "frost")); }, "Equipped",
       "Take it off", 0.5},
      {"emote", by_id("emote_wave"), [&] { (void)data::emotes::set_slot(env, 0, "wave"); },
       [&] { item_pages::show_emote(w.shell.app, w.ui(), lists.emotes().at(0)); }, "Equipped", "Take it off", {}},
      {"kill effect", by_id("killfx_shatter"),
       [&] {
         (void)data::kill_fx::set_equipped(env, "shatter");
         (void)data::kill_fx::set_volume(env, 0.5f);
         dori_core::Json document = data::equip_file::read(env.data_dir, "cosmetics-killfx.json");
         document["colors"] = {{"shatter", 3}};
         (void)data::kill_fx::save(env, document);
       },
       [&] { item_pages::show_kill_fx(w.shell.app, w.ui(), *data::kill_fx::find(env, "shatter")); }, "Equipped",
       "Take it off", 0.5},
      {"shield", [&] { return view::tile(w.ui(), shield); }, [&] { (void)data::shields::set_equipped(env, "oak"); },
       [&] { item_pages::show_shield(w.shell.app, w.ui(), shield); }, "Equipped", "Take it off", {}},
      {"pet", [&] { return view::tile(w.ui(), pet); }, [&] { (void)data::pets::set_equipped(env.data_dir, pet.key); },
       [&] { item_pages::show_pet(w.shell.app, w.ui(), pet); }, "Equipped", "Take it off", {}},
      {"bodywear", [&] { return view::tile(w.ui(), pack); },
       [&] {
         (void)data::wear::equip(env.data_dir, "back", "pack");
         data::wear::WearSettings settings = data::wear::load_settings(env.data_dir);
         data::wear::WearSettings::set(settings.offsets, "pack", 3);
         (void)data::wear::save_settings(env.data_dir, settings);
       },
       [&] { item_pages::show_wear(w.shell.app, w.ui(), pack); }, "Equipped", "Take it off", -3},
      {"cloak", by_id("cape_x"), [&] { (void)data::cape_library::set_equipped(env, "cape_x"); },
       [&] { item_pages::show_cape(w.shell.app, w.ui(), lists.capes().at(0)); }, "Owned", nullptr, {}},
  };
  for (const auto& c : cases) c.wear();
  std::vector<NodeId> tiles;
  {
    const dori::thread::RefuseAllowances strict;
    const auto on_ui = dori::thread::mark_ui_thread();
    for (const auto& c : cases) tiles.push_back(c.tile());
  }
  for (std::size_t i = 0; i < tiles.size(); ++i) {
    EXPECT_EQ(info_texts(w, tiles[i]).at(2), "Owned") << cases[i].name << ": the read before the wear";
  }
  w.read_worn();
  for (std::size_t i = 0; i < tiles.size(); ++i) {
    EXPECT_EQ(info_texts(w, tiles[i]).at(2), cases[i].worn) << cases[i].name << ": once the read is in";
    w.ui().destroy(tiles[i]);
  }
  for (const auto& c : cases) {
    {
      const dori::thread::RefuseAllowances strict;
      const auto on_ui = dori::thread::mark_ui_thread();
      c.page();
    }
    w.settle();
    if (c.button) {
      EXPECT_TRUE(w.find(c.button)) << c.name;
    }
    const std::vector<NodeId> sliders = w.ui().lookup_all(w.page(), "Slider");
    ASSERT_EQ(sliders.empty(), !c.slider) << c.name;
    if (c.slider) {
      EXPECT_DOUBLE_EQ(w.ui().slider_value(sliders[0]), *c.slider) << c.name;
    }
  }
  // Taken off meanwhile: the card shows the last read, then what its page's
  // own read found once that lands.
  (void)data::shields::set_equipped(env, std::nullopt);
  item_pages::show_shield(w.shell.app, w.ui(), shield);
  EXPECT_TRUE(w.find("Take it off"));
  w.settle();
  EXPECT_TRUE(w.find("Equip shield"));
}

// The badge shows the saving rounded half away from zero, only below a full
// price; the rarity follows the price the store gives, else the record's.
TEST(StoreTiles, TheSaleBadgeAndTheRarityLine) {
  TilesWorld w;
  const struct {
    std::int64_t price;
    std::optional<std::int64_t> full;
    const char* badge;  // none: no badge
    const char* rarity;
  } cases[] = {
      {800, 1000, "\u221220%", "RARE  \u00b7  Aura"},
      {1999, 2999, "\u221233%", "EPIC  \u00b7  Aura"},
      {7, 8, "\u221213%", "COMMON  \u00b7  Aura"},
      {900, 900, nullptr, "RARE  \u00b7  Aura"},
      {900, 0, nullptr, "RARE  \u00b7  Aura"},
      {900, 500, nullptr, "RARE  \u00b7  Aura"},
      {600, std::nullopt, nullptr, "COMMON  \u00b7  Aura"},
      {601, std::nullopt, nullptr, "RARE  \u00b7  Aura"},
      {1500, std::nullopt, nullptr, "RARE  \u00b7  Aura"},
      {1501, std::nullopt, nullptr, "EPIC  \u00b7  Aura"},
      {2501, std::nullopt, nullptr, "LEGENDARY  \u00b7  Aura"},
      {3001, std::nullopt, nullptr, "MYTHIC  \u00b7  Aura"},
  };
  for (const auto& c : cases) {
    Json item{{"id", "aura_frost"}, {"price", c.price}};
    if (c.full) item["fullPrice"] = *c.full;
    w.catalogue_reply(Json::array({item}));
    const NodeId tile = w.tile("aura_frost");
    const auto badges = w.ui().lookup_all(tile, ".badge-new");
    ASSERT_EQ(badges.size(), c.badge ? 1u : 0u) << c.price << " of " << c.full.value_or(-1);
    if (c.badge) {
      EXPECT_EQ(w.ui().text(badges[0]), c.badge);
      EXPECT_TRUE(w.ui().has_class(badges[0], "badge"));
    }
    EXPECT_EQ(info_texts(w, tile).at(0), c.rarity) << c.price;
    w.ui().destroy(tile);
  }
  // An item the store does not price: the record's own price (a kill
  // effect's 1,800) and its rarity.
  w.catalogue_reply(Json::array());
  const NodeId effect = w.tile("killfx_shatter");
  EXPECT_EQ(info_texts(w, effect), (std::vector<std::string>{"EPIC  \u00b7  Kill effect", "Shatter", "1,800"}));
}

// The hint is made on the first entry only, fades in and out over 160 ms
// under the render gate and never takes the pointer; a cloak shows it too,
// a pair of wings never does.
TEST(StoreTiles, TheTryOnHintFadesWithThePointer) {
  TilesWorld w;
  w.open();
  const NodeId tile = w.tile("aura_frost");
  const NodeId other = w.tile("aura_void");
  const NodeId cloak = w.tile("cape_x");
  const NodeId wings = w.tile("wings_a");
  w.show({tile, other, cloak, wings});
  w.hover(w.header());
  EXPECT_FALSE(w.shell.find_text(other, "Try on")) << "the first entry makes it";
  w.hover(tile);
  const std::optional<NodeId> hint = w.shell.find_text(tile, "Try on");
  ASSERT_TRUE(hint);
  EXPECT_TRUE(w.ui().node(*hint)->mouse_transparent);
  EXPECT_EQ(w.ui().node(*hint)->opacity, 0);
  w.shell.world.pulses(4);
  const double part = w.ui().node(*hint)->opacity;
  EXPECT_GT(part, 0);
  EXPECT_LT(part, 1) << "64 ms into 160";
  // The window at rest: the gate holds the fade where it stands, and lets
  // it go on when it opens again. (The headless shell binds no gate: the
  // test binds it to its focused window; the next world starts without.)
  dori_ui::render_gate::Gate& gate = dori_ui::render_gate::gate();
  w.ui().windows()[w.shell.handles.window].system_focus = true;
  gate.window = w.shell.handles.window;
  gate.active = false;
  dori_ui::render_gate::update(w.ui());
  ASSERT_FALSE(gate.effective);
  w.shell.world.pulses(12);
  EXPECT_EQ(w.ui().node(*hint)->opacity, part) << "the fade is the gate's";
  dori_ui::render_gate::open(w.ui());
  w.shell.world.pulses(12);
  EXPECT_EQ(w.ui().node(*hint)->opacity, 1);
  w.hover(*hint);
  w.shell.world.pulses(2);
  EXPECT_EQ(w.ui().node(*hint)->opacity, 1) << "the hint is part of the tile";
  w.hover(w.header());
  w.shell.world.pulses(12);
  EXPECT_EQ(w.ui().node(*hint)->opacity, 0);
  w.hover(tile);
  w.hover(w.header());
  w.hover(tile);
  const auto texts = w.shell.texts_under(tile);
  EXPECT_EQ(std::count(texts.begin(), texts.end(), "Try on"), 1) << "quick entries reuse the one hint";
  EXPECT_EQ(w.shell.find_text(tile, "Try on"), hint);

  w.hover(cloak);
  EXPECT_TRUE(w.shell.find_text(cloak, "Try on"));
  w.hover(wings);
  w.shell.world.pulses(12);
  EXPECT_FALSE(w.shell.find_text(wings, "Try on")) << "wings come alive instead";
}

// Inside the window's loop the emote tile's figure is drawn by the render
// worker once the tile is on screen; the UI thread draws none of it.
TEST(StoreTiles, TheEmoteFigureIsDrawnOffTheUiThreadOnceShown) {
  TilesWorld w;
  w.open();
  const dori::testsupport::ScopedEnv async("DORI_3D_ASYNC", "1");
  dori_ui::scene3d::view::reset_render_in_place_for_tests();
  dori_ui::scene3d::view::set_defer_to_pulse(true);
  const std::uint64_t drawn = dori_ui::emote_figure::pictures_drawn_here();
  const NodeId tile = w.tile("emote_wave");
  std::shared_ptr<dori_ui::emote_figure::Figure> figure;
  for (const NodeId n : w.ui().lookup_all(tile, "Canvas")) {
    if (auto f = dori_ui::emote_figure::figure_of(w.ui(), n)) figure = f;
  }
  ASSERT_TRUE(figure);
  const auto picture = [&] { return w.ui().node(figure->node)->kind.get<dori_ui::node::CanvasData>()->image; };
  EXPECT_FALSE(picture()) << "made without drawing";
  w.show({tile});
  EXPECT_TRUE(w.shell.world.pulse_until([&] { return picture().has_value(); })) << "drawn once on screen";
  EXPECT_EQ(picture()->width(), 200);
  EXPECT_EQ(dori_ui::emote_figure::pictures_drawn_here(), drawn) << "the UI thread drew none";
  dori_ui::scene3d::view::set_defer_to_pulse(false);
  dori_ui::scene3d::view::reset_render_in_place_for_tests();
}

// Buyable on sale, equipped, owned and no longer sold, side by side (kinds
// whose pictures hold still: a pet, a shield and two hats).
TEST(StoreTiles, FourStatesTheTreeAndThePicture) {
  TilesWorld w;
  w.catalogue_reply(Json::array({{{"id", "pet_ember"}, {"price", 1920}, {"fullPrice", 2400}}}));
  w.own(R"(["shield_oak","wear_top"])");
  (void)data::shields::set_equipped(w.env(), "oak");
  w.open();
  const std::vector<data::pets::Pet> pets = data::pets::all(w.env());
  const std::vector<data::shields::Shield> shields = data::shields::all(w.env());
  const std::vector<data::wear::WearItem> wear = data::wear::catalog_items(w.env());
  ASSERT_EQ(pets.size(), 1u);
  ASSERT_EQ(shields.size(), 1u);
  ASSERT_EQ(wear.size(), 2u);
  const auto hat = [&](const char* key) {
    return *std::find_if(wear.begin(), wear.end(), [&](const auto& item) { return item.key == key; });
  };
  const NodeId row = w.show({view::tile(w.ui(), pets[0]), view::tile(w.ui(), shields[0]),
                             view::tile(w.ui(), hat("top")), view::tile(w.ui(), hat("cap"))});
  (void)data::shields::set_equipped(w.env(), std::nullopt);
  ASSERT_TRUE(w.shell.world.pulse_until([&] { return !testing::any_finite_motion(w.ui()); }));
  w.ui().layout();
  std::vector<std::string> lines;
  for (const NodeId tile : w.ui().children(row)) {
    for (const std::string& text : w.shell.texts_under(tile)) lines.push_back(text);
  }
  EXPECT_EQ(lines, (std::vector<std::string>{"\u221220%", "EPIC  \u00b7  Pet", "Ember Drake", "1,920", "2,400",
                                             "RARE  \u00b7  Shield", "Oak", "Equipped", "RARE  \u00b7  Hats",
                                             "Top hat", "Owned", "RARE  \u00b7  Hats", "Cap", "Not for sale"}));
  expect_description(describe_subtree(w.ui(), row), "store_tiles_four_states");
  EXPECT_TRUE(picture_matches(w, row, 8, 8, "store_tiles_x1"));
}

// A grid's tiles share one read of each kind's list: the grid shows, in its
// order, the tiles each id gets on its own, of every kind, the ids of no
// item left out.
TEST(StoreGrid, AnIdGridShowsWhatEachIdGetsAlone) {
  TilesWorld w;
  const std::vector<std::string> ids = {"aura_frost", "wings_a", "a",         "cape_x",  "wings_zz",
                                        "pet_ember",  "wings_b", "aura_none", "Wings_a", "wings_c"};
  std::vector<std::string> alone;
  for (const std::string& id : ids) {
    if (const std::optional<NodeId> tile = view::tile_for_id(w.ui(), id)) {
      alone.push_back(tile_name(w.ui(), *tile));
      w.ui().destroy(*tile);
    }
  }
  ASSERT_EQ(alone.size(), 6u);
  view::KindLists lists;
  const NodeId grid = view::id_grid(w.ui(), ids, 200, lists);
  std::vector<std::string> in_grid;
  for (const NodeId tile : w.ui().children(grid)) in_grid.push_back(tile_name(w.ui(), tile));
  EXPECT_EQ(in_grid, alone);
  w.ui().destroy(grid);
}

TEST(StoreGrid, TheColumnRuleTheIdLookupAndTheBundles) {
  using view::ColumnFit;
  EXPECT_EQ(view::column_fit(700, 16, 200), (ColumnFit{3, 221.5}));
  EXPECT_EQ(view::column_fit(431, 16, 200), (ColumnFit{2, 206.5}));
  EXPECT_EQ(view::column_fit(150, 16, 200), (ColumnFit{1, 149.5}));
  EXPECT_EQ(view::column_fit(0, 16, 200), std::nullopt) << "a width of 0 leaves the tiles as they are";

  TilesWorld w;
  const struct {
    const char* id;
    const char* name;  // none: no tile
  } ids[] = {
      {"wings_a", "Wing A"}, {"a", nullptr},     {"frost", nullptr},     {"aura_frost", "Frost"},
      {"cape_x", "Ember"},   {"pet_ember", nullptr}, {"wings_zz", "Odd"}, {"wings_none", nullptr},
      {"Wings_a", nullptr},  {"wear_top", nullptr},
  };
  for (const auto& c : ids) {
    const std::optional<NodeId> tile = view::tile_for_id(w.ui(), c.id);
    ASSERT_EQ(tile.has_value(), c.name != nullptr) << c.id;
    if (!tile) continue;
    EXPECT_EQ(tile_name(w.ui(), *tile), c.name) << c.id;
    w.ui().destroy(*tile);
  }

  const auto bundles = view::wing_collection_bundles(data::wings::store_collections(w.env()), w.env());
  EXPECT_EQ(bundles, (std::vector<view::StoreBundle>{
                         {"duo", "Duo", "Three of a kind", {"wings_a", "wings_b", "wings_c"}, -1}}))
      << "a collection of one wing gives none";
}

}  // namespace
}  // namespace dori_launcher::testing
