// The Store's kind tabs, the Bundles tab, a bundle's own page with its
// purchase on the loopback service, and the wishlist tab.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "dori/launcher/app/free_in_steps.hpp"
#include "start/store_fixture.hpp"

namespace dori_launcher::testing {
namespace {

using namespace store_fixture;

// Items of every kind: in the store, owned ("_owned"), neither, and staff
// only; a wear slot outside the ten.
Json every_kind() {
  // The ids differ in what the Featured tab's counts and the kind tabs make of them: `wings_d`
  // names a collection that is missing from `collections` and `wings_e` names none, and the wings
  // tab puts both under "More wings". The "duo" collection has three wings in the store and one,
  // `wings_f`, that is not. Changing an item here moves the expected counts, sums and pictures of
  // most tests below.
  return Json::parse(R"({"items":[
      {"id":"wings_a","type":"wings","name":"Wing A","collection":"duo","price":500,"inStore":true},
      {"id":"wings_b","type":"wings","name":"Wing B","collection":"duo","price":1200,"inStore":true},
      {"id":"wings_c","type":"wings","name":"Wing C","collection":"duo","price":1200,"inStore":true},
      {"id":"wings_d","type":"wings","name":"Wing D","collection":"gone","price":1200,"inStore":true},
      {"id":"wings_e","type":"wings","name":"Wing E","price":1200,"inStore":true},
      {"id":"wings_f","type":"wings","name":"Wing F","collection":"duo","price":1200,"inStore":false},
      {"id":"cape_x","type":"cape","name":"Ember","price":700,"inStore":true},
      {"id":"cape_owned","type":"cape","name":"Kept","price":700,"inStore":false},
      {"id":"cape_off","type":"cape","name":"Gone","price":700,"inStore":false},
      {"id":"aura_frost","type":"aura","name":"Frost","price":500,"inStore":true},
      {"id":"aura_void","type":"aura","name":"Void","price":1000,"inStore":false},
      {"id":"emote_wave","type":"emote","name":"Wave","price":500,"inStore":true},
      {"id":"emote_owned","type":"emote","name":"Bow","price":300,"inStore":false},
      {"id":"emote_off","type":"emote","name":"Shy","price":300,"inStore":false},
      {"id":"killfx_shatter","type":"killfx","name":"Shatter","inStore":true},
      {"id":"pet_ember","type":"pet","name":"Ember Drake","inStore":true},
      {"id":"pet_frost","type":"pet","name":"Frost Drake","inStore":false},
      {"id":"shield_oak","type":"shield","name":"Oak","inStore":true},
      {"id":"shield_iron","type":"shield","name":"Iron","inStore":false},
      {"id":"wear_fx_spark","type":"wear","slot":"wrist","name":"Spark","inStore":true},
      {"id":"wear_glove_red","type":"wear","slot":"wrist","name":"Red glove","inStore":true},
      {"id":"wear_top","type":"wear","slot":"head","name":"Top hat","price":900,"inStore":true},
      {"id":"wear_hidden_hat","type":"wear","slot":"head","name":"Staff hat","inStore":false},
      {"id":"wear_tail","type":"wear","slot":"tail","name":"Tail","inStore":true}],
    "collections":[{"id":"duo","name":"Duo","description":"Two of a kind"}]})");
}

// A section as a player reads it: title, subtitle and the tiles' names.
struct Shown {
  std::string title;
  std::string subtitle;
  std::vector<std::string> tiles;
  // The default comparison goes member by member, so EXPECT_EQ on vectors of `Shown` also checks
  // the order of sections and of the tiles in them.
  bool operator==(const Shown&) const = default;
};
// GoogleTest prints a failed comparison through this operator. It has to stand in the namespace of
// `Shown` to be found by argument-dependent lookup.
std::ostream& operator<<(std::ostream& out, const Shown& s) {
  out << s.title << " / " << s.subtitle << " [";
  for (const auto& t : s.tiles) out << t << ",";
  return out << "]";
}

// A store world with a known catalogue and wallet, able to switch tabs and read the shown tab back
// as `Shown` values. The wallet is given twice, once as the service's reply and once straight to
// the store, so that a refresh while the page is open brings back the same balance and owned
// items.
struct TabsWorld : FeaturedWorld {
  explicit TabsWorld(Json catalogue = every_kind(), const char* wallet = R"({"balance":5000,"owned":[]})") {
    server().route("GET", "/v1/store/wallet", Reply::json(wallet));
    // EXPECT, not ASSERT: GoogleTest's ASSERT macros leave with a return statement that a
    // constructor cannot hold.
    EXPECT_TRUE(social_store::apply_wallet(store(), Json::parse(wallet)));
    use_catalogue(catalogue);
  }
  // Brings the tab to rest before anything is read from it: the page is opened if another one is
  // shown, the tab is selected, finite animations run out, and a layout gives the nodes their
  // final places. Endless animations are not waited for, as they would hold the loop for good.
  void tab(std::uint8_t index) {
    if (shell.app->state().borrow()->page != "store") open();
    view::select_tab(ui(), index);
    settle();
    // A failed ASSERT here returns from `tab()` alone. The calling test goes on with whatever is
    // on screen, so look at this failure first when several follow it.
    ASSERT_TRUE(shell.world.pulse_until([&] { return !testing::any_finite_motion(ui()); }));
    ui().layout();
  }
  // The nodes below the rewards holder and the banner.
  std::vector<NodeId> below_banner() {
    auto children = ui().children(content());
    // The `min` keeps the start iterator inside the vector when the content has fewer than two
    // children. The result is then empty.
    return {children.begin() + std::min<std::size_t>(2, children.size()), children.end()};
  }
  // Each section, or a lone muted line as a title.
  std::vector<Shown> shown() {
    std::vector<Shown> out;
    for (const NodeId n : below_banner()) {
      const auto parts = ui().children(n);
      if (parts.size() != 2) {
        out.push_back({ui().text(n), "", {}});
        continue;
      }
      const auto head = shell.texts_under(parts[0]);
      // A heading may have no subtitle, as with "Hand FX", and then gives one text. A heading
      // without any text makes `at(0)` throw, which fails the test.
      Shown s{head.at(0), head.size() > 1 ? head[1] : "", {}};
      for (const NodeId tile : ui().children(parts[1])) s.tiles.push_back(tile_name(ui(), tile));
      out.push_back(std::move(s));
    }
    return out;
  }
  std::vector<std::string> toasts() { return shell.toasts(); }
};

bool has_tile(const std::vector<Shown>& sections, const std::string& name) {
  for (const auto& s : sections) {
    if (std::find(s.tiles.begin(), s.tiles.end(), name) != s.tiles.end()) return true;
  }
  return false;
}

TEST(StoreTabs, EachKindShowsWhatThePlayerMaySee) {
  // The three owned items are all out of the store. Owning brings the cloak and the emote into
  // their tabs ("Kept", "Bow"), but not the wings: "Wing F" stays away from tab 1.
  TabsWorld w(every_kind(), R"({"balance":1,"owned":["cape_owned","emote_owned","wings_f"]})");
  w.tab(1);
  EXPECT_EQ(w.shown(), (std::vector<Shown>{{"Duo", "3 pairs of animated 3D wings", {"Wing A", "Wing B", "Wing C"}},
                                           {"More wings", "2 pairs", {"Wing D", "Wing E"}}}))
      << "wings in the store only, each once";
  w.tab(2);
  EXPECT_EQ(w.shown(), (std::vector<Shown>{{"Animated cloaks", "2 cloaks", {"Ember", "Kept"}}}));
  w.tab(4);
  EXPECT_EQ(w.shown(),
            (std::vector<Shown>{{"Emotes", "Hold B in game for your emote wheel \u00b7 particles and sounds included",
                                 {"Wave", "Bow"}}}));
  w.tab(8);
  EXPECT_EQ(w.shown(), (std::vector<Shown>{{"Pets",
                                            "They follow you everywhere, do tricks and ride on your shoulder \u00b7 "
                                            "hover to see them move",
                                            {"Ember Drake"}}}));
  w.tab(9);
  EXPECT_EQ(w.shown(), (std::vector<Shown>{{"Shields",
                                            "A new look for the shield you hold and block with \u00b7 hover to see "
                                            "both sides",
                                            {"Oak"}}}));
  w.tab(3);
  EXPECT_EQ(w.shown(), (std::vector<Shown>{{"Auras", "Animated effects around you \u00b7 your colour, size and speed",
                                            {"Frost"}}}));
  w.tab(6);
  EXPECT_EQ(w.shown(), (std::vector<Shown>{{"Hats", "One per slot, all worn at once \u00b7 recolour most of them",
                                            {"Top hat"}}}));
  w.tab(7);
  // Spark and the red glove share the slot "wrist". The one whose id starts with `wear_fx_` comes
  // under "Hand FX", the other under "Hands".
  EXPECT_EQ(w.shown(), (std::vector<Shown>{{"Hands", "One per slot, all worn at once \u00b7 recolour most of them",
                                            {"Red glove"}},
                                           {"Hand FX", "", {"Spark"}}}))
      << "the tail's slot has no section";
  w.tab(5);
  const auto effects = w.shown();
  // ASSERT, since the lines after it index the first section and must not run on an empty vector.
  ASSERT_EQ(effects.size(), 1u);
  EXPECT_EQ(effects[0].title, "Kill effects");
  EXPECT_EQ(effects[0].subtitle, "Custom particles and sounds where your kills fall \u00b7 your colour");
  EXPECT_TRUE(has_tile(effects, "Shatter"));

  // Staff see what is neither in the store nor owned, but only for auras,
  // kill effects, wear, pets and shields.
  ASSERT_TRUE(social_store::apply_wallet(w.store(), Json::parse(R"({"balance":1,"owned":[],"owner":true})")));
  // The service has to give the staff wallet too, or a refresh on the next tab switch could put
  // the first wallet back and drop the `owner` flag.
  w.server().route("GET", "/v1/store/wallet", Reply::json(R"({"balance":1,"owned":[],"owner":true})"));
  const struct {
    std::uint8_t tab;
    const char* name;
    bool shown;
  } staff[] = {{3, "Void", true},       {6, "Staff hat", true}, {8, "Frost Drake", true}, {9, "Iron", true},
               {1, "Wing F", false},    {2, "Gone", false},     {2, "Kept", false},      {4, "Shy", false}};
  for (const auto& c : staff) {
    w.tab(c.tab);
    EXPECT_EQ(has_tile(w.shown(), c.name), c.shown) << c.name;
  }
  w.tab(5);
  // The catalogue has one kill effect, Shatter. The expected number therefore comes from the
  // launcher's own effect data, so this check holds when effects are added there.
  const std::size_t all_effects = dori_core::data::kill_fx::all(w.shell.app->env()).size();
  EXPECT_EQ(w.shown().at(0).tiles.size(), all_effects) << "every kill effect for staff";
}

TEST(StoreTabs, EmptyKindsAndTheWearSlots) {
  // An empty catalogue shows how the tabs differ: wings put nothing below the banner, cloaks keep
  // their heading with a count of 0, and the others in the table say so in one line.
  TabsWorld w(Json::parse(R"({"items":[]})"));
  const struct {
    std::uint8_t tab;
    std::vector<Shown> shown;
  } empty[] = {
      {1, {}},
      {2, {{"Animated cloaks", "0 cloaks", {}}}},
      {3, {{"No auras in the Store right now - check back soon.", "", {}}}},
      {4, {{"No emotes in the Store right now - check back soon.", "", {}}}},
      {6, {{"No headwear in the Store right now - check back soon.", "", {}}}},
      {7, {{"No bodywear in the Store right now - check back soon.", "", {}}}},
      {8, {{"No pets in the Store right now - check back soon.", "", {}}}},
      {9, {{"No shields in the Store right now - check back soon.", "", {}}}},
      {10, {{"Bundles", "Whole sets for less", {}}}},
  };
  // Without wings in the store there are no derived bundles either.
  w.server().route("GET", "/v1/store/catalog", Reply::json(R"({"bundles":[]})"));
  ASSERT_TRUE(social_store::fetch_catalog(w.store()));
  for (const auto& c : empty) {
    w.tab(c.tab);
    if (c.tab == 10) {
      EXPECT_EQ(w.shown(), (std::vector<Shown>{{"No bundles right now.", "", {}}}));
    } else {
      EXPECT_EQ(w.shown(), c.shown) << int(c.tab);
    }
  }

  // Builds a catalogue of wear items from pairs of short name and slot. The id gets the prefix
  // `wear_`, so "fx_spark" becomes `wear_fx_spark` and falls under "Hand FX". Each item is in the
  // store and has no price.
  const auto wear = [](std::vector<std::pair<const char*, const char*>> items) {
    Json catalog{{"items", Json::array()}};
    for (const auto& [id, slot] : items) {
      catalog["items"].push_back({{"id", std::string("wear_") + id}, {"type", "wear"}, {"slot", slot}, {"name", id},
                                  {"inStore", true}});
    }
    return catalog;
  };
  // Expected on the first section shown, whichever that is: "Shoes" carries it when there are no
  // hands, and the section after it has an empty subtitle.
  const std::string subtitle = "One per slot, all worn at once \u00b7 recolour most of them";
  // The second row lists the back item before the shoes, yet expects "Shoes" first: sections have
  // an order of their own, apart from the catalogue's. The third row has just a tail, a slot
  // without a section, and expects no node at all, not even the line an empty catalogue gives.
  const struct {
    Json catalog;
    std::uint8_t tab;
    std::vector<Shown> shown;
  } slots[] = {
      {wear({{"m1", "mask"}, {"m2", "mask"}}), 6, {{"Masks", subtitle, {"m1", "m2"}}}},
      {wear({{"back1", "back"}, {"boot", "feet"}}), 7, {{"Shoes", subtitle, {"boot"}}, {"Back", "", {"back1"}}}},
      {wear({{"tail", "tail"}}), 7, {}},
      {wear({{"fx_spark", "wrist"}, {"glove_red", "wrist"}}), 7,
       {{"Hands", subtitle, {"glove_red"}}, {"Hand FX", "", {"fx_spark"}}}},
  };
  for (const auto& c : slots) {
    w.use_catalogue(c.catalog);
    w.tab(c.tab);
    EXPECT_EQ(w.shown(), c.shown) << c.catalog.dump();
  }
}

// A tab switch takes the old tab out of the window in its frame and frees
// it over the frames after: the new tab's first frame pays for none of it.
TEST(StoreTabs, ASwitchTakesTheOldTabOutAtOnceAndFreesItAfter) {
  TabsWorld w;
  w.tab(2);
  const NodeId old = w.page();
  const std::vector<NodeId> tiles = w.ui().lookup_all(old, ".tile");
  // ASSERT, as `tiles.front()` is read below and the loop over the tiles would prove nothing if
  // there were none.
  ASSERT_FALSE(tiles.empty());
  // Taken while the cloaks tab is shown. The count at the end of the test is compared with it on
  // that same tab.
  const std::size_t live = w.ui().live_count();
  // Called directly and not through `w.tab()`, which would settle and run frames. The checks that
  // follow need the state right after the switch, with the old tab out of the window but its nodes
  // still live.
  view::select_tab(w.ui(), 3);
  EXPECT_NE(w.page(), old);
  EXPECT_FALSE(w.ui().window_of(old)) << "out of the window in the switch";
  EXPECT_TRUE(w.ui().live(tiles.front())) << "not freed in the switch's frame";
  // The whole old tab waits as one subtree, however many nodes it holds.
  EXPECT_EQ(app::subtrees_to_free(w.ui()), 1u);
  ASSERT_TRUE(w.shell.world.pulse_until([&] { return app::subtrees_to_free(w.ui()) == 0; }));
  for (const NodeId tile : tiles) EXPECT_FALSE(w.ui().live(tile));
  EXPECT_FALSE(w.ui().live(old));

  // Back and forth: each tab's nodes go, none stay behind.
  w.settle();
  w.tab(2);
  // The switches go 3, 2, 3, 2 and so end on the cloaks tab, where `live` was counted. Ending on
  // another tab would compare different contents.
  for (int i = 0; i < 4; ++i) w.tab(i % 2 == 0 ? 3 : 2);
  ASSERT_TRUE(w.shell.world.pulse_until([&] { return app::subtrees_to_free(w.ui()) == 0; }));
  // A small margin over the first count is allowed. Tabs left behind by the switches would pile up
  // beyond it.
  EXPECT_LE(w.ui().live_count(), live + 20);
}

TEST(StoreTabs, GridsFitTheirColumns) {
  // The boundary case: three columns of 200 and two gaps of 16 take exactly 632, so three fit. One
  // unit less leaves two columns, which share the width. The expected tile widths lie a little
  // under the even shares of 200 and 307.5.
  EXPECT_EQ(view::column_fit(632, 16, 200), (view::ColumnFit{3, 199.5}));
  EXPECT_EQ(view::column_fit(631, 16, 200), (view::ColumnFit{2, 306.5}));
  TabsWorld w;
  w.server().route("GET", "/v1/store/catalog", Reply::json(bundles_reply({100, 200, 300})));
  ASSERT_TRUE(social_store::fetch_catalog(w.store()));
  // The first element spells out its pair type because a braced `{1, 210}` gives the compiler
  // nothing to deduce from. The second number is the smallest tile width of that tab's grid, which
  // differs from tab to tab.
  for (const auto& [tab, minimum] : {std::pair<std::uint8_t, double>{10, 340}, {1, 210}, {3, 200}}) {
    w.tab(tab);
    const NodeId grid = w.ui().children(w.below_banner().at(0)).at(1);
    // The expected width is worked out from the grid's real width after layout, so the check does
    // not depend on the window's size. It fails if the tab uses another gap or minimum than the
    // ones given here.
    const auto fit = view::column_fit(w.ui().node(grid)->width, 16, minimum);
    ASSERT_TRUE(fit);
    EXPECT_EQ(w.ui().node(w.ui().children(grid).at(0))->pref_width, fit->tile_width) << int(tab);
  }
}

// Wings a (500), aura frost (500) and emote wave (500): worth 1,500.
std::string starter(std::int64_t price, const char* description = "All three to start with") {
  Json bundle{{"id", "b1"},        {"name", "Starter Set"}, {"description", description},
              {"price", price},    {"items", {"wings_a", "aura_frost", "emote_wave"}}};
  return Json{{"items", Json::array()}, {"bundles", {bundle}}}.dump();
}

// A `TabsWorld` that stands on the page of bundle "b1" once constructed. The order matters: the
// catalogue with the bundle is fetched first, then the Bundles tab is selected, as that is where
// the page's back link leads, and then the bundle is opened. The accessors look their nodes up
// anew on each call, so they still hold after the page has been built again; a `NodeId` kept by a
// test may not.
struct BundleWorld : TabsWorld {
  explicit BundleWorld(std::int64_t price = 1200, const char* owned = "[]", const char* description = "All three to start with")
      : TabsWorld(every_kind(), (std::string(R"({"balance":5000,"owned":)") + owned + "}").c_str()) {
    server().route("GET", "/v1/store/catalog", Reply::json(starter(price, description)));
    EXPECT_TRUE(social_store::fetch_catalog(store()));
    tab(view::kBundlesTab);
    view::open_bundle(ui(), "b1");
    settle();
    EXPECT_TRUE(shell.world.pulse_until([&] { return !testing::any_finite_motion(ui()); }));
    ui().layout();
  }
  // The content's second child is the bundle's page. The page's first child is this card and its
  // second the section with the bundle's items, which the tests reach by the same indices.
  NodeId card() { return ui().children(ui().children(content()).at(1)).at(0); }
  // Empty when the card has no Buy button, as for a bundle with a negative price. Check it before
  // dereferencing.
  std::optional<NodeId> buy() {
    const auto found = ui().lookup_all(card(), ".buy-button");
    return found.empty() ? std::nullopt : std::optional(found[0]);
  }
  // Relies on the note being the card's last child. It is there with an empty text when there is
  // nothing to say, so "" means no note and not a missing node.
  std::string note() { return ui().text(ui().children(card()).back()); }
};

TEST(StoreBundlePage, PriceSavingButtonAndNote) {
  // Each row builds a world of its own. Owning part of the bundle changes the button and the note
  // but not the price shown. Owning all of it leaves a disabled "Owned". A price of -1 shows the
  // items' sum after "Together", without a saving or a button.
  const struct {
    std::int64_t price;
    const char* owned;
    const char* description;
    std::vector<std::string> texts;
    std::optional<bool> enabled;  // none: no button
    std::string note;
  } cases[] = {
      {1200, "[]", "All three to start with",
       {"Bundles", "BUNDLE  \u00b7  3 ITEMS", "Starter Set", "All three to start with", "1,200", "1,500", "save 20%",
        "Buy bundle"},
       true, ""},
      {1200, R"(["wings_a"])", "", {"Bundles", "BUNDLE  \u00b7  3 ITEMS", "Starter Set", "1,200", "1,500", "save 20%", "Buy the rest",
        "You own 1 of these already - you only pay for the rest."},
       true, "You own 1 of these already - you only pay for the rest."},
      {1200, R"(["wings_a","aura_frost","emote_wave"])", "  ",
       {"Bundles", "BUNDLE  \u00b7  3 ITEMS", "Starter Set", "  ", "1,200", "1,500", "save 20%", "Owned"}, false, ""},
      {-1, "[]", "All three to start with",
       {"Bundles", "BUNDLE  \u00b7  3 ITEMS", "Starter Set", "All three to start with", "Together", "1,500"},
       std::nullopt, ""},
  };
  for (const auto& c : cases) {
    BundleWorld w(c.price, c.owned, c.description);
    EXPECT_EQ(w.shell.texts_under(w.card()), c.texts) << c.owned;
    // The description follows the back link, the line with the item count and the name. Its node
    // exists even when the text is empty or blank, and is then hidden: the row with two spaces
    // still lists them among the texts but expects the node to be invisible.
    const NodeId description = w.ui().children(w.card()).at(3);
    EXPECT_EQ(w.ui().node(description)->visible, std::string(c.description).find_first_not_of(' ') != std::string::npos);
    EXPECT_EQ(w.buy().has_value(), c.enabled.has_value());
    if (w.buy() && c.enabled) {
      EXPECT_EQ(!w.ui().node(*w.buy())->disabled, *c.enabled) << c.owned;
    }
    EXPECT_EQ(w.note(), c.note);
    const NodeId items = w.ui().children(w.ui().children(w.content()).at(1)).at(1);
    EXPECT_EQ(w.shell.texts_under(w.ui().children(items).at(0)), (std::vector<std::string>{"In this bundle", "Click one to see it up close"}));
    EXPECT_EQ(w.ui().children(w.ui().children(items).at(1)).size(), 3u);
  }
  BundleWorld w;
  // Searched for under the card, so that the back link is pressed and not some other "Bundles" on
  // the page, such as the tab itself.
  w.click(*w.shell.find_text(w.card(), "Bundles"));
  w.settle();
  EXPECT_EQ(view::page_state().open_bundle, std::nullopt);
  EXPECT_EQ(view::page_state().tab, view::kBundlesTab) << "back on the tab it was opened from";
  EXPECT_TRUE(w.find("Whole sets for less"));
}

TEST(StoreBundlePage, BuyingOnTheLoopbackService) {
  BundleWorld w;
  // 5,000 coins less the bundle's 1,200 leave 3,800.
  const char* after = R"({"balance":3800,"owned":["wings_a","aura_frost","emote_wave"]})";
  w.server().route("POST", "/v1/store/buy", Reply::json(after));
  // The wallet refresh of the rebuilt page reads the same wallet.
  w.server().route("GET", "/v1/store/wallet", Reply::json(after));
  w.click(*w.buy());
  // Read before the test waits for the answer, so the note and the disabled button are shown to
  // come from the press itself.
  EXPECT_EQ(w.note(), "Buying...");
  EXPECT_TRUE(w.ui().node(*w.buy())->disabled);
  ASSERT_TRUE(w.shell.world.pulse_until([&] { return w.find("Owned").has_value(); }));
  // The service records the other requests too, such as the wallet's, so the purchases are picked
  // out by path.
  std::vector<RecordedRequest> sent;
  for (auto& r : w.server().requests()) {
    if (r.path == "/v1/store/buy") sent.push_back(r);
  }
  ASSERT_EQ(sent.size(), 1u);
  // A bundle is bought through the same path as an item, told apart by `bundle:` in front of its
  // id.
  EXPECT_EQ(Json::parse(sent[0].body), Json::parse(R"({"itemId":"bundle:b1"})"));
  EXPECT_EQ(w.toasts(), (std::vector<std::string>{"Starter Set added to your Locker"}));
  EXPECT_TRUE(w.ui().node(*w.buy())->disabled);
  EXPECT_EQ(view::page_state().open_bundle, "b1") << "the purchase keeps the bundle open";

  BundleWorld refused;
  // An error with an empty message gets the general line. The 402 case in the next test has a
  // message, and that one is shown word for word.
  refused.server().route("POST", "/v1/store/buy", Reply::json(R"({"error":""})", 500));
  refused.click(*refused.buy());
  ASSERT_TRUE(refused.shell.world.pulse_until([&] { return refused.note() != "Buying..."; }));
  EXPECT_EQ(refused.note(), "Something went wrong");
  EXPECT_FALSE(refused.ui().node(*refused.buy())->disabled);
  EXPECT_EQ(refused.ui().text(*refused.buy()), "Buy bundle");
  EXPECT_TRUE(refused.toasts().empty());
}

// A purchase on its way holds Buy on the bundle's page built again (left for
// the Bundles tab and opened again, or built again as a refresh does): a
// press there sends no second one, and the answer shows on the page shown.
TEST(StoreBundlePage, OnePurchaseOnItsWayOnThePageOpenedAgain) {
  const struct {
    const char* reply;
    int status;
    const char* button;
    const char* note;
    std::vector<std::string> toasts;
  } cases[] = {
      {R"({"error":"Not enough coins"})", 402, "Buy bundle", "Not enough coins", {}},
      {R"({"balance":3800,"owned":["wings_a","aura_frost","emote_wave"]})", 200, "Owned", "",
       {"Starter Set added to your Locker"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.reply);
    BundleWorld w;
    auto held = std::make_shared<HeldReplies>();
    held->body = c.reply;
    held->status = c.status;
    w.server().route("POST", "/v1/store/buy", [held](const RecordedRequest&) { return held->answer(); });
    // However the test ends, the held reply goes.
    const std::shared_ptr<void> release(nullptr, [held](void*) { held->release(); });
    w.click(*w.buy());
    // Waits until the request has reached the service. Building the page again before that would
    // not test a purchase on its way.
    ASSERT_TRUE(w.shell.world.pulse_until([&] { return held->count() == 1; }));
    // Two ways to get new nodes for the same bundle: leaving by the back link and opening it
    // again, and showing the Store page anew. Both run one after the other against the same held
    // purchase.
    const std::function<void()> builds_again[] = {
        [&] {
          w.click(*w.shell.find_text(w.card(), "Bundles"));
          view::open_bundle(w.ui(), "b1");
        },
        [&] { view::show(w.shell.app, w.ui()); },
    };
    for (const auto& build_again : builds_again) {
      build_again();
      w.ui().layout();
      ASSERT_TRUE(w.buy());
      EXPECT_TRUE(w.ui().node(*w.buy())->disabled);
      EXPECT_EQ(w.note(), "Buying...");
      // Both the button's action and a pointer click are tried, since a press can come either way.
      // The pulses after them give a wrongly sent second request time to reach the service before
      // the count is read.
      w.ui().fire_action(*w.buy());
      w.click(*w.buy());
      w.shell.world.pulses(3);
    }
    EXPECT_EQ(held->count(), 1);

    // The wallet refresh of the page built as the sale lands reads its wallet.
    if (c.status == 200) w.server().route("GET", "/v1/store/wallet", Reply::json(c.reply));
    held->release();
    // The note and the toast come with the answer, not always in one pulse.
    ASSERT_TRUE(w.shell.world.pulse_until([&] { return w.note() != "Buying..." && w.toasts() == c.toasts; }))
        << w.note();
    w.settle();
    ASSERT_TRUE(w.buy());
    EXPECT_EQ(w.ui().text(*w.buy()), c.button);
    EXPECT_EQ(w.ui().node(*w.buy())->disabled, c.status == 200);
    EXPECT_EQ(w.note(), c.note);
    int sales = 0;
    // The comparison adds 1 for each purchase request and 0 for any other.
    for (auto& r : w.server().requests()) sales += r.path == "/v1/store/buy";
    EXPECT_EQ(sales, 1);
  }
}

// The note under the price row keeps its line whether it says nothing,
// "Buying..." or what the sale left: a click and its landing move nothing
// below it.
TEST(StoreBundlePage, TheNoteKeepsItsLineThroughAPurchase) {
  BundleWorld w;
  auto held = std::make_shared<HeldReplies>();
  // Two of the three items are granted on purpose. The sale then leaves a note, "You own 2 of
  // these already", so the test passes through all three states: empty, "Buying..." and a final
  // text.
  held->body = R"({"balance":3800,"owned":["wings_a","aura_frost"]})";
  w.server().route("POST", "/v1/store/buy", [held](const RecordedRequest&) { return held->answer(); });
  w.server().route("GET", "/v1/store/wallet", Reply::json(held->body));
  // However the test ends, the held reply goes.
  const std::shared_ptr<void> release(nullptr, [held](void*) { held->release(); });
  // The top of the items section, which lies right under the card. Any change in the card's height
  // shows here. The layout comes first because the bounds would otherwise be those from before the
  // note changed.
  const auto items_top = [&] {
    w.ui().layout();
    return w.ui().bounds_in_window(w.ui().children(w.ui().children(w.content()).at(1)).at(1)).y;
  };
  ASSERT_EQ(w.note(), "");
  const double before = items_top();
  w.click(*w.buy());
  ASSERT_TRUE(w.shell.world.pulse_until([&] { return held->count() == 1; }));
  EXPECT_EQ(w.note(), "Buying...");
  EXPECT_EQ(items_top(), before);
  held->release();
  ASSERT_TRUE(w.shell.world.pulse_until([&] { return !w.toasts().empty(); }));
  w.settle();
  EXPECT_EQ(w.note(), "You own 2 of these already - you only pay for the rest.");
  EXPECT_EQ(items_top(), before);
}

// A purchase that lands after the player went to the Locker toasts there and
// does not pull the player back to the Store.
TEST(StoreBundlePage, ABuyThatLandsElsewhereStaysThere) {
  BundleWorld w;
  auto held = std::make_shared<HeldReplies>();
  held->body = R"({"balance":3800,"owned":["wings_a","aura_frost","emote_wave"]})";
  w.server().route("POST", "/v1/store/buy", [held](const RecordedRequest&) { return held->answer(); });
  w.server().route("GET", "/v1/store/wallet", Reply::json(held->body));
  // However the test ends, the held reply goes.
  const std::shared_ptr<void> release(nullptr, [held](void*) { held->release(); });
  w.click(*w.buy());
  ASSERT_TRUE(w.shell.world.pulse_until([&] { return held->count() == 1; }));
  // The answer comes while the Locker is shown (the request's own time limit
  // is far away).
  w.shell.app->navigate(w.ui(), "locker");
  held->release();
  ASSERT_TRUE(w.shell.world.pulse_until([&] { return !w.toasts().empty(); }));
  EXPECT_EQ(w.toasts(), (std::vector<std::string>{"Starter Set added to your Locker"}));
  w.settle();
  // The state's page name and the page's nodes are both checked, as a Store page built on landing
  // could show up in either one.
  EXPECT_EQ(w.shell.app->state().borrow()->page, "locker");
  EXPECT_FALSE(w.ui().has_class(w.page(), "store-page"));
}

// A page's description without the places of what stands on the tiles'
// stages: a wing's still floats with the time since it was made.
nlohmann::ordered_json without_floating_pictures(nlohmann::ordered_json records) {
  std::vector<std::string> stages;
  for (auto& record : records) {
    const std::string path = record["p"].get<std::string>();
    const bool on_stage = std::any_of(stages.begin(), stages.end(), [&](const std::string& stage) {
      // The slash keeps a sibling apart whose path merely begins with the same characters: a stage
      // at "a/1" covers "a/1/0" but not "a/10".
      return path.starts_with(stage + "/");
    });
    if (on_stage) {
      record.erase("x");
      record.erase("y");
    }
    const auto& classes = record["c"];
    if (std::find(classes.begin(), classes.end(), "tile-stage") != classes.end()) stages.push_back(path);
  }
  return records;
}

// A sale that lands while its bundle's page is shown changes that page where
// it stands: its tiles, pictures and all, stay the nodes they were, and the
// page reads as one built anew from the new wallet (button, note, the tiles'
// pills, the heart's count). A bundle the catalogue changed while the sale
// was on its way gets its page built again. One sale each.
TEST(StoreBundlePage, ASaleLandingShowsTheNewWalletAsANewBuildWould) {
  // The last row lowers the bundle's price to 1,000 while the sale is on its way. That makes the
  // shown page out of date beyond the wallet, so `kept` is false and new tiles are expected.
  const struct {
    const char* owned;  // before
    const char* reply;  // owned after the sale
    std::vector<std::string> wished;
    std::int64_t price_then;  // the bundle's price once the sale lands
    bool kept;
    std::string button;
    std::string note;
  } cases[] = {
      {"[]", R"(["wings_a","aura_frost","emote_wave"])", {"aura_frost", "wings_b"}, 1200, true, "Owned", ""},
      {R"(["wings_a"])", R"(["wings_a","aura_frost","emote_wave"])", {}, 1200, true, "Owned", ""},
      // Only part of it was granted: the rest is still for sale.
      {"[]", R"(["wings_a","aura_frost"])", {"emote_wave"}, 1200, true, "Buy the rest",
       "You own 2 of these already - you only pay for the rest."},
      {"[]", R"(["wings_a","aura_frost","emote_wave"])", {}, 1000, false, "Owned", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.owned) + " -> " + c.reply + " at " + std::to_string(c.price_then));
    BundleWorld w(1200, c.owned);
    w.wish(c.wished);
    // Shows the page again with the wishes in it, before the tiles are noted. Done later, it would
    // replace the very nodes whose survival is tested.
    view::show(w.shell.app, w.ui());
    w.settle();
    auto held = std::make_shared<HeldReplies>();
    held->body = std::string(R"({"balance":3800,"owned":)") + c.reply + "}";
    w.server().route("POST", "/v1/store/buy", [held](const RecordedRequest&) { return held->answer(); });
    w.server().route("GET", "/v1/store/wallet", Reply::json(held->body));
    // However the test ends, the held reply goes.
    const std::shared_ptr<void> release(nullptr, [held](void*) { held->release(); });
    // A function and not a stored id, because the grid is a new node when the page is built again.
    // The path is the page, its items section, then the grid under that section's heading.
    const auto grid = [&] { return w.ui().children(w.ui().children(w.ui().children(w.content()).at(1)).at(1)).at(1); };
    const std::vector<NodeId> tiles = w.ui().children(grid());
    ASSERT_EQ(tiles.size(), 3u);
    w.click(*w.buy());
    ASSERT_TRUE(w.shell.world.pulse_until([&] { return held->count() == 1; }));
    if (c.price_then != 1200) {
      w.server().route("GET", "/v1/store/catalog", Reply::json(starter(c.price_then)));
      // Fetched while the purchase is held, so the store knows the new price by the time the sale
      // lands.
      ASSERT_TRUE(social_store::fetch_catalog(w.store()));
    }
    held->release();
    ASSERT_TRUE(w.shell.world.pulse_until([&] { return !w.toasts().empty(); }));
    w.settle();
    EXPECT_EQ(w.ui().text(*w.buy()), c.button);
    EXPECT_EQ(w.ui().node(*w.buy())->disabled, c.button == "Owned");
    EXPECT_EQ(w.note(), c.note);
    // Compares node ids, not contents: equal lists mean the same tiles stayed in place. The loop
    // after it checks that replaced tiles were really freed and not just taken out.
    EXPECT_EQ(w.ui().children(grid()) == tiles, c.kept);
    for (const NodeId tile : tiles) EXPECT_EQ(w.ui().live(tile), c.kept);
    // Moves the pointer away from the Buy button it clicked, so that a hover state does not get
    // into the descriptions compared below.
    dori_ui::event::handle_pointer_moved(w.ui(), w.shell.handles.window, std::pair{2.0, 2.0});
    const auto shown = without_floating_pictures(describe_subtree(w.ui(), w.page()));
    view::show(w.shell.app, w.ui());
    w.settle();
    const auto built = without_floating_pictures(describe_subtree(w.ui(), w.page()));
    // ASSERT, because the loop indexes both lists by the size of one. Comparing record by record
    // then names the nodes that differ instead of printing two whole pages.
    ASSERT_EQ(built.size(), shown.size());
    for (std::size_t i = 0; i < built.size(); ++i) EXPECT_EQ(shown[i], built[i]);
    int sales = 0;
    for (auto& r : w.server().requests()) sales += r.path == "/v1/store/buy";
    EXPECT_EQ(sales, 1);
  }
}

TEST(StoreBundlePage, ThePictureAtScaleOne) {
  // The wing's float and the emote figure move with the test's own time only.
  dori::testsupport::FakeClock clock;
  clock.drive_from_this_thread();
  BundleWorld w(1200, R"(["wings_a"])");
  ASSERT_TRUE(w.shell.world.pulse_until([&] { return !testing::any_finite_motion(w.ui()); }));
  const NodeId page = w.ui().children(w.content()).at(1);
  // The wing's float is counted in pulses from the page's first frame, and
  // the last entrance ends a few pulses sooner or later on a loaded
  // machine: the float is put 304 ms into its run, then one pulse on.
  NodeId wing = page;
  // Walks down from the page by child index: the items section, its grid, the first tile, then to
  // the node in it that floats. A change in how a tile is nested breaks this path, and the check
  // on `floats` below reports it.
  for (const std::size_t i : {1, 1, 0, 0, 0, 0}) wing = w.ui().children(wing).at(i);
  int floats = 0;
  for (std::size_t i = 0; i < w.ui().animation_count(); ++i) {
    dori_ui::anim::Animation* a = w.ui().animation(i);
    // A negative cycle count marks an endless animation, and the float is one. Finite ones, and
    // those whose key frames are not resolved yet, are passed over.
    if (!a || a->cycle_count >= 0 || !a->resolved) continue;
    const auto moves_wing = [&](const dori_ui::anim::KeyFrame& f) {
      return std::any_of(f.values.begin(), f.values.end(), [&](const auto& v) { return v.target.node == wing; });
    };
    if (!std::any_of(a->resolved->begin(), a->resolved->end(), moves_wing)) continue;
    a->elapsed = 304;
    ++floats;
  }
  // Without this check a float that was not found would go unnoticed here, and the picture would
  // come out different from run to run.
  ASSERT_GT(floats, 0) << "the wing's float";
  w.shell.world.pulse();
  expect_description(describe_subtree(w.ui(), page), "store_bundle_page_1240x790");
  EXPECT_TRUE(picture_matches(w, page, 8, 8, "store_bundle_page_x1"));
}

TEST(StoreTabs, TheHeadwearPictureAtScaleOne) {
  TabsWorld w;
  w.tab(6);
  expect_description(describe_subtree(w.ui(), w.below_banner().at(0)), "store_headwear_tab_1240x790");
  EXPECT_TRUE(picture_matches(w, w.below_banner().at(0), 8, 8, "store_headwear_tab_x1"));
}

TEST(StoreWishlist, EmptyCountedAndByKind) {
  TabsWorld w;
  w.tab(view::kWishlist);
  EXPECT_EQ(w.shell.texts_under(w.below_banner().at(0)),
            (std::vector<std::string>{"Your wishlist is empty",
                                      "Press Wishlist on any wings, cloak, aura or emote to keep it here - and to show "
                                      "friends what to gift you."}));
  // The heading of the first section sums up the whole list, and the sections follow the order of
  // kinds, not of wishes: the cloak comes before the aura wished first, and 700 + 500 give 1,200.
  // In the third row all four ids are counted, but the unknown one and the pet without a price add
  // nothing to 1,200 + 500 and get no section. An unknown id alone leaves the tab without
  // sections.
  const struct {
    std::vector<std::string> ids;
    std::vector<Shown> shown;
  } cases[] = {
      {{"aura_void"}, {{"Wishlist", "1 item \u00b7 1,000 coins together", {"Void"}}}},
      {{"aura_frost", "cape_x"}, {{"Wishlist", "2 items \u00b7 1,200 coins together", {"Ember"}}, {"Auras", "1 auras", {"Frost"}}}},
      {{"wings_b", "emote_wave", "nothing_here", "pet_ember"},
       {{"Wishlist", "4 items \u00b7 1,700 coins together", {"Wing B"}}, {"Emotes", "1 emotes", {"Wave"}}}},
      {{"nothing_here"}, {}},
  };
  for (const auto& c : cases) {
    w.wish(c.ids);
    w.tab(view::kWishlist);
    EXPECT_EQ(w.shown(), c.shown) << c.ids.at(0);
  }
}

// The Featured tab's Browse cards under the hero: ten, four per row, with
// their counts (wear counted in the store or not, Pets without one, the
// derived bundle of the "duo" wings), each opening its tab.
TEST(StoreFeaturedBrowse, CountsRowsAndTabs) {
  TabsWorld w;
  w.tab(view::kFeatured);
  // Below the rewards holder and the hero card.
  const NodeId section = w.ui().children(w.content()).at(2);
  const NodeId grid = w.ui().children(section).at(1);
  std::vector<std::string> texts;
  std::vector<std::pair<std::uint32_t, std::uint32_t>> cells;
  for (const NodeId card : w.ui().children(grid)) {
    const auto t = w.shell.texts_under(card);
    texts.push_back(t.at(0) + ": " + t.at(1));
    // 99 stands for a card without a grid index and cannot match an expected cell, so a missing
    // index fails the comparison.
    cells.emplace_back(w.ui().node(card)->column_index.value_or(99), w.ui().node(card)->row_index.value_or(99));
  }
  EXPECT_EQ(w.shell.texts_under(w.ui().children(section).at(0)), (std::vector<std::string>{"Browse"}));
  // Wings count the five in the store and leave out "Wing F". Headwear counts the staff hat as
  // well as the top hat. Bodywear counts the tail, though its slot has no section on the tab: with
  // Spark and the red glove that makes 3.
  EXPECT_EQ(texts, (std::vector<std::string>{"Wings: 5 items", "Cloaks: 1 item", "Auras: 1 item", "Emotes: 1 item",
                                             "Kill effects: 1 item", "Headwear: 2 items", "Bodywear: 3 items",
                                             "Pets: See all", "Shields: 1 item", "Bundles: 1 item"}));
  // Column first, then row. The tenth card, at index 9, lands in column 9 % 4 = 1 and row 9 / 4 =
  // 2.
  EXPECT_EQ(cells, (std::vector<std::pair<std::uint32_t, std::uint32_t>>{
                       {0, 0}, {1, 0}, {2, 0}, {3, 0}, {0, 1}, {1, 1}, {2, 1}, {3, 1}, {0, 2}, {1, 2}}));
  // The cards lie under the hero and may be out of view, so the section is scrolled to before its
  // picture is taken.
  w.reveal(section);
  EXPECT_TRUE(picture_matches(w, section, 8, 8, "store_browse_x1"));
  w.click_in_view(w.ui().children(grid).at(9));
  w.settle();
  EXPECT_EQ(view::page_state().tab, view::kBundlesTab);
}

TEST(StoreFeaturedBrowse, TheWelcomeGiftCard) {
  // Set before any world is built. The date in the text is a local one, and the time below falls
  // on different days in UTC and in Berlin, so a date made in UTC would read "4 January" and fail.
  const dori::testsupport::ScopedEnv zone("TZ", "Europe/Berlin");
  // 4 January 2027, 23:30 UTC: 5 January in Berlin.
  const std::int64_t until = 1'799'105'400'000;
  // The first row has the same end date as the second but a closed gift and expects no card: the
  // flag decides. The third date is one day after the epoch and long past, and the card still
  // shows with it, so an open gift is not hidden by its date.
  const struct {
    bool open;
    std::int64_t until;
    std::optional<std::string> text;
  } cases[] = {
      {false, until, std::nullopt},
      {true, until,
       "Any cloak, wings, aura or kill effect in the Store - open it and press Claim free. One per account, until 5 "
       "January."},
      {true, 86'400'000,
       "Any cloak, wings, aura or kill effect in the Store - open it and press Claim free. One per account, until 2 "
       "January."},
  };
  for (const auto& c : cases) {
    // `Json::array()` is needed for the empty list, since empty braces would give null in its
    // place.
    const std::string wallet = Json{{"balance", 1}, {"owned", Json::array()}, {"welcomeGift", c.open},
                                    {"welcomeGiftUntil", c.until}}.dump();
    TabsWorld w(every_kind(), wallet.c_str());
    w.tab(view::kFeatured);
    const auto title = w.find("Welcome to Dori 1.0 - pick one cosmetic, free");
    EXPECT_EQ(title.has_value(), c.text.has_value());
    // The rows without a card end here, as the button pressed below is part of the card.
    if (!c.text) continue;
    EXPECT_TRUE(w.find(*c.text)) << *c.text;
    w.click_in_view(*w.find("Browse cloaks"));
    w.settle();
    EXPECT_EQ(view::page_state().tab, 2);
  }
}

}  // namespace
}  // namespace dori_launcher::testing
