// The Store page in the main window's shell (the world of
// start/store_fixture.hpp): header, records, wallet, entry, banner,
// purchase, Daily picks, coins, featured rows and bundle cards.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "dori/canvas/gfx/image.hpp"
#include "dori/core/data/catalog/catalog.hpp"
#include "dori/core/json.hpp"
#include "dori/core/settings/json_file.hpp"
#include "dori/launcher/screens/locker/view.hpp"
#include "dori/launcher/screens/store/grid.hpp"
#include "dori/launcher/screens/store/view/banner.hpp"
#include "dori/launcher/screens/store/view/daily_picks.hpp"
#include "dori/launcher/screens/store/view/featured_rows.hpp"
#include "dori/launcher/screens/store/view/page.hpp"
#include "dori/launcher/screens/store/view/tiles.hpp"
#include "dori/launcher/screens/store/item_pages.hpp"
#include "dori/launcher/widgets/background.hpp"
#include "dori/net/core/context.hpp"
#include "dori/net/social/api.hpp"
#include "dori/net/social/store.hpp"
#include "dori/testsupport/executables.hpp"
#include "dori/testsupport/fake_clock.hpp"
#include "dori/testsupport/scoped_env.hpp"
#include "dori/testsupport/temp_home.hpp"
#include "dori/ui/clipboard.hpp"
#include "dori/ui/event/event.hpp"
#include "dori/ui/event/routing.hpp"
#include "dori/ui/node/kind.hpp"
#include "dori/ui/ui/ui.hpp"
#include "paint/paint_fixture.hpp"
#include "start/describe_fixture.hpp"
#include "start/shell_fixture.hpp"
#include "start/store_fixture.hpp"

namespace dori_launcher::testing {
namespace {

using namespace store_fixture;

TEST(StorePage, HeaderTabsButtonsAndTheTreeAt1240x790) {
  // The Daily picks count down to the local midnight.
  const dori::testsupport::ScopedEnv zone("TZ", "UTC");
  // With TZ at UTC the wall time set here falls at 01:00, so 23 hours are left to midnight. Both
  // must be fixed before the world is built, because the countdown's text is part of the window
  // description compared at the end and would otherwise differ on each run.
  dori::testsupport::FakeClock clock;
  clock.set_wall(dori::clock::WallTime(std::chrono::milliseconds(1'797'555'600'000)));
  clock.drive_from_this_thread();
  StoreWorld w;
  // The start's warm-up holder gone first: the window is described without it,
  // however many frames the waits below take.
  ASSERT_TRUE(w.shell.warm_up_over());
  w.open();
  EXPECT_EQ(w.texts_of(".store-tab"),
            (std::vector<std::string>{"Featured", "Wings", "Cloaks", "Auras", "Emotes", "Kill FX", "Headwear",
                                      "Bodywear", "Pets", "Shields", "Bundles"}));
  EXPECT_EQ(w.texts_of(".store-tab-active"), (std::vector<std::string>{"Featured"}));
  EXPECT_EQ(w.tooltips(), (std::vector<std::string>{"Wishlist", "My Locker"})) << "no crown without staff";
  EXPECT_EQ(w.ui().text(w.heart()), "") << "an empty wishlist shows only the heart";
  EXPECT_EQ(w.shell.app->state().borrow()->page, "store");
  // The top bar's coins come from the wallet's own fetch, which a loaded
  // machine may answer after the page has settled.
  ASSERT_TRUE(w.shell.world.pulse_until([&] {
    // The pill may not be in the tree on an early pulse, so the list is checked for being empty
    // before front() is read. The order of the two operands matters, since front() on an empty
    // vector is undefined behaviour.
    const std::vector<NodeId> pill = w.ui().lookup_all(w.shell.handles.window_root, ".coins-pill-text");
    return !pill.empty() && w.ui().text(pill.front()) == "120";
  })) << "the wallet's balance never reached the top bar";
  // The description is taken once the page is at rest and the balance is in. Taken any earlier, it
  // would record whatever frame the machine happened to reach.
  w.settle();
  expect_description(w.ui().window_info(w.shell.handles.window), "store_page_1240x790");
}

TEST(StorePage, TheHeaderPictureAtScaleOne) {
  StoreWorld w;
  w.open();
  ASSERT_TRUE(w.shell.world.pulse_until([&] { return !testing::any_finite_motion(w.ui()); }));
  EXPECT_TRUE(picture_matches(w, w.header(), 8, 8, "store_header_x1"));
}

// The staff flag and the heart both follow data that reaches the page through a build. The wallet
// route is replaced before the first open so that the refresh of that visit brings the owner flag,
// and the second open is what makes the heart take up the new wishlist.
TEST(StorePage, StaffGetTheCrownAndTheHeartFollowsTheWishlistTab) {
  StoreWorld w;
  w.server().route("GET", "/v1/store/wallet", Reply::json(R"({"balance":5,"owned":["aura_a"],"owner":true})"));
  w.open();
  EXPECT_EQ(w.tooltips(), (std::vector<std::string>{"Owner panel", "Wishlist", "My Locker"}))
      << "the staff flag that appears rebuilds the page";
  // Four ids are wished for and the wallet owns aura_a, so the heart counts wings_b, emote_c and
  // emote_d and shows 3.
  w.wish({"wings_b", "aura_a", "emote_c", "emote_d"});
  w.open();
  EXPECT_EQ(w.ui().text(w.heart()), "3") << "the owned aura is not counted";
  const auto grey = dori_ui::color::Color::parse("#E4E4E8");
  const auto red = dori_ui::color::Color::parse("#FF6B7A");
  EXPECT_EQ(icon_colour(w.ui(), w.heart()), grey);
  EXPECT_EQ(inline_style(w.ui(), w.heart()), "");

  // The heart is a toggle: from another tab it selects the wishlist, and from the wishlist it goes
  // to Featured. The wishlist has no button of its own in the strip, so while it is shown the
  // heart's colour and border are what mark it.
  w.click(w.heart());
  w.settle();
  EXPECT_EQ(view::page_state().tab, view::kWishlist);
  EXPECT_EQ(icon_colour(w.ui(), w.heart()), red);
  EXPECT_EQ(inline_style(w.ui(), w.heart()), "-fx-border-color: rgba(255,107,122,0.6);");
  EXPECT_TRUE(w.texts_of(".store-tab-active").empty()) << "no tab button for the wishlist";
  EXPECT_TRUE(w.find("Join the Dori Discord \u00b7 free Dori Neon cloak")) << "the banner above the tab";

  w.click(w.heart());
  w.settle();
  EXPECT_EQ(view::page_state().tab, view::kFeatured) << "the heart twice gives Featured";
  EXPECT_EQ(icon_colour(w.ui(), w.heart()), grey);
  const std::vector<std::string> texts = w.shell.texts_under(w.page());
  // The position of a text in tree order. A text that is missing gets texts.size(), which is never
  // less than another position, so the comparison below also fails when "Dori Coins" is not on the
  // page at all.
  const auto at = [&](const char* text) { return std::find(texts.begin(), texts.end(), text) - texts.begin(); };
  EXPECT_LT(at("Dori Coins"), at("Join the Dori Discord \u00b7 free Dori Neon cloak"))
      << "Featured places its own banner, in its rows below the coins";
}

// The file is read by the wallet refresh's thread on its first use; the
// count shows with the build that follows.
TEST(StorePage, TheWishlistFileIsReadOffTheUiThread) {
  StoreWorld w;
  // The file is in place before anything asks for the wishlist. The call after it returns an empty
  // list although two ids are on disk, which shows that asking from this thread neither reads the
  // file nor waits for it.
  dori::testsupport::write_file(dori_core::settings::account_config_path(w.shell.data_dir(), "wishlist.json"),
                                R"(["wings_b","emote_c"])");
  EXPECT_TRUE(view::unowned_wishlist().empty()) << "not read on this thread";
  w.open();
  EXPECT_TRUE(dori_net::social::wishlist::is_loaded(w.store()));
  EXPECT_EQ(w.ui().text(w.heart()), "2");
}

// The tab and the open bundle are two separate parts of the page state. Choosing a tab clears the
// bundle, while opening a bundle leaves the tab alone so that the player can return to it.
TEST(StorePage, TabsAndBundlesSetThePageState) {
  StoreWorld w;
  w.server().route("GET", "/v1/store/catalog",
                   Reply::json(R"({"items":[],"bundles":[{"id":"b1","name":"One","items":["wings_a"],"price":5}]})"));
  w.open();
  view::open_bundle(w.ui(), "b1");
  w.settle();
  EXPECT_EQ(view::page_state().open_bundle, "b1");
  view::select_tab(w.ui(), 3);
  w.settle();
  EXPECT_EQ(view::page_state().tab, 3);
  EXPECT_EQ(view::page_state().open_bundle, std::nullopt) << "a tab closes the bundle";
  // The flag is good for one swap of the content. If it stayed set, a later build of the same page
  // would throw the player's scroll position away too.
  EXPECT_FALSE(w.shell.app->state().borrow()->reset_scroll_once) << "the content swap took the flag";
  EXPECT_EQ(w.texts_of(".store-tab-active"), (std::vector<std::string>{"Auras"}));
  view::open_bundle(w.ui(), "b1");
  w.settle();
  EXPECT_EQ(view::page_state().tab, 3) << "a bundle keeps the tab";
  // An id that no bundle has is not rejected or erased. The state keeps it and the page falls back
  // to the selected tab, which is why the banner above the Auras tab is looked for next.
  view::open_bundle(w.ui(), "unknown");
  w.settle();
  EXPECT_EQ(view::page_state().open_bundle, "unknown") << "an unknown bundle stays stored";
  EXPECT_TRUE(w.find("Join the Dori Discord \u00b7 free Dori Neon cloak")) << "the tab shows instead";

  w.open("locker");
  w.open("store");
  EXPECT_EQ(view::page_state().tab, 3) << "the Store comes back on its tab";
  // Plain "store" keeps the stored tab, whereas "store-featured" sets the tab back to Featured and
  // also drops the open bundle. The bundle id stored above is still "unknown" at this point, so
  // the second check has something to clear.
  w.open("store-featured");
  EXPECT_EQ(view::page_state().tab, view::kFeatured);
  EXPECT_EQ(view::page_state().open_bundle, std::nullopt);
}

// The tab buttons scroll the strip sideways when the header is narrow; the
// wheel over the strip never scrolls the page, and fitting tabs stay put.
TEST(StorePage, TheWheelOverTheTabStripMovesOnlyTheTabs) {
  StoreWorld w;
  w.open();
  // The strip: the header's second child.
  const NodeId strip = w.ui().children(w.header()).at(1);
  const auto h_value = [&] { return w.ui().node(strip)->kind.get<dori_ui::node::ScrollPaneData>()->h_value; };
  // The bounds are read after a layout because they are only as fresh as the last one, and the
  // pointer is moved over the second tab first because the scroll goes to what lies under it. The
  // layout afterwards brings the strip's value up to date before it is read. A negative dy is a
  // wheel-down.
  const auto wheel = [&](double dy) {
    w.ui().layout();
    const auto b = w.ui().bounds_in_scene(w.ui().lookup_all(w.page(), ".store-tab").at(1));
    dori_ui::event::handle_pointer_moved(w.ui(), w.shell.handles.window, std::pair{b.x + 4, b.y + b.height / 2});
    dori_ui::event::handle_scroll(w.ui(), w.shell.handles.window, {}, false, 0, dy);
    w.ui().layout();
  };
  wheel(-40);
  EXPECT_EQ(h_value(), 0) << "all tabs fit at 1240 px";

  // At 900 px the eleven tabs no longer fit, so the strip has somewhere to scroll to. The same
  // wheel step that left h_value at 0 in the wide window must now move it.
  w.ui().set_window_size(w.shell.handles.window, 900, 700);
  w.ui().layout();
  wheel(-40);
  EXPECT_GT(h_value(), 0) << "a wheel-down moves the tabs";
  const double moved = h_value();
  wheel(40);
  EXPECT_LT(h_value(), moved);
  // The page's second child is the scroll pane of the content. Its v_value must still be 0 after
  // both wheel steps, or the strip would have passed the wheel on to the page beneath it.
  const NodeId content = w.ui().children(w.page()).at(1);
  EXPECT_EQ(w.ui().node(content)->kind.get<dori_ui::node::ScrollPaneData>()->v_value, 0) << "the page stays";
}

// The reply is read leniently, element by element: a field of the wrong type falls back to its
// default and the rest of the reply stays usable. In "b1" the number 5 among the item ids is
// dropped, which leaves "a" and "b".
TEST(StoreRecords, BundlesOfTheCatalogueReply) {
  const Json reply = Json::parse(R"({"bundles":[
      {"id":"b1","name":"One","description":"d","items":["a",5,"b"],"price":900},
      {"id":"b2","price":900.5}, {"id":"b3","price":-1}, {"id":"b4","price":"900"},
      {"id":"b5","price":18446744073709551615}, 7]})");
  const auto bundles = view::bundles_in(reply);
  ASSERT_TRUE(bundles);
  ASSERT_EQ(bundles->size(), 6u);
  EXPECT_EQ(bundles->at(0), (view::StoreBundle{"b1", "One", "d", {"a", "b"}, 900}));
  // Only whole numbers that fit a signed 64-bit value count as prices. So 900 and -1 are kept as
  // they are, while 900.5, the string "900" and 18446744073709551615, which is 2^64 - 1, all
  // become 0. The last 0 belongs to the element that is a bare 7.
  const std::int64_t prices[] = {900, 0, -1, 0, 0, 0};
  for (std::size_t i = 0; i < bundles->size(); ++i) EXPECT_EQ(bundles->at(i).price, prices[i]) << i;
  EXPECT_EQ(bundles->at(5), view::StoreBundle{}) << "an element that is no object keeps its place";
  EXPECT_EQ(view::bundles_in(Json::parse(R"({"bundles":[]})")), std::vector<view::StoreBundle>{});
  // A "bundles" that is no array, or a reply that is no object, gives nullopt, which is not the
  // same as the empty list above. Callers need the difference: an empty list from the service
  // means there are no bundles, so the launcher must not put derived ones in their place.
  EXPECT_EQ(view::bundles_in(Json::parse(R"({"bundles":{}})")), std::nullopt);
  EXPECT_EQ(view::bundles_in(Json::parse("[]")), std::nullopt);
}


// Without a reply from the service the bundles come from the catalogue's wing collections that
// have at least two wings, with -1 for "no price". Once a reply with a "bundles" array is cached,
// that array is used instead, even when it is empty.
TEST(StoreRecords, DerivedBundlesPricesAndTheWishlist) {
  StoreWorld w;
  w.use_catalogue(wings_catalogue());
  EXPECT_EQ(view::store_bundles(),
            (std::vector<view::StoreBundle>{{"duo", "Duo", "Two of a kind", {"wings_a", "wings_b"}, -1}}))
      << "a one-wing collection gives none";
  EXPECT_EQ(view::price_of("wings_a"), 1200);
  EXPECT_EQ(view::price_of("nothing"), 0);
  // The reply prices wings_a alone. The lookup is done per id, so wings_a changes from 1200 to 700
  // while wings_b, which the reply doesn't mention, keeps the catalogue's 1200. An id found in
  // neither place costs 0.
  w.server().route("GET", "/v1/store/catalog",
                   Reply::json(R"({"items":[{"id":"wings_a","price":700}],"bundles":[]})"));
  ASSERT_TRUE(social_store::fetch_catalog(w.store()));
  EXPECT_EQ(view::price_of("wings_a"), 700) << "the service's price wins";
  EXPECT_EQ(view::price_of("wings_b"), 1200);
  EXPECT_TRUE(view::store_bundles().empty()) << "\"bundles\": [] gives none, not the derived list";

  // The wallet owns aura_a, so it drops out of the three wishes. The other two come back as
  // emote_c, wings_b and not in the order in which they were added.
  ASSERT_TRUE(social_store::apply_wallet(w.store(), Json::parse(R"({"balance":1,"owned":["aura_a"]})")));
  w.wish({"wings_b", "aura_a", "emote_c"});
  EXPECT_EQ(view::unowned_wishlist(), (std::vector<std::string>{"emote_c", "wings_b"}));
}

// The saving is rounded to the nearest whole percent: 750 of 1,000 is 25%, and 1 of 3 is 66.67%,
// shown as 67%. When the price equals or exceeds the full sum, as with 1,200 against 900, the
// price stands alone with neither a full price nor a badge.
TEST(StoreRecords, PriceWithSaving) {
  StoreWorld w;
  const struct {
    std::int64_t price, full;
    std::vector<std::string> texts;
  } cases[] = {{750, 1000, {"750", "1,000", "save 25%"}}, {1000, 1000, {"1,000"}}, {1, 3, {"1", "3", "save 67%"}},
               {1200, 900, {"1,200"}}};
  for (const auto& c : cases) {
    const NodeId row = w.ui().hbox({}, 0);
    view::price_with_saving(w.ui(), row, c.price, c.full, 22);
    EXPECT_EQ(w.shell.texts_under(row), c.texts) << c.price << " of " << c.full;
    const auto badges = w.ui().lookup_all(row, ".badge-green");
    // The green badge belongs to the saving, so it must exist exactly in the cases that show three
    // texts.
    EXPECT_EQ(badges.size(), c.texts.size() == 3 ? 1u : 0u);
    w.ui().destroy(row);
  }
}

// A section's first child is its heading row, and the optional subtitle and link are left out of
// that row altogether when they are not given. With both present the row has four children: title,
// subtitle, one that is not checked here, and the link at the end.
TEST(StoreRecords, TheSectionFrame) {
  StoreWorld w;
  int ran = 0;
  const NodeId plain = view::section(w.ui(), "Auras", std::nullopt, std::nullopt, w.ui().region());
  EXPECT_EQ(w.ui().children(w.ui().children(plain).at(0)).size(), 1u) << "only the title";
  const NodeId linked = view::section(w.ui(), "Auras", std::string("Sub"),
                                      view::SectionLink{"All auras", [&](Ui&) { ++ran; }}, w.ui().region());
  const std::vector<NodeId> head = w.ui().children(w.ui().children(linked).at(0));
  ASSERT_EQ(head.size(), 4u);
  EXPECT_TRUE(w.ui().has_class(head[0], "t-title-sm"));
  EXPECT_TRUE(w.ui().has_class(head[1], "t-muted"));
  EXPECT_TRUE(w.ui().has_class(head[3], "t-link"));
  EXPECT_EQ(w.ui().text(head[3]), "All auras");
}

TEST(StoreColumns, TheCardGridRule) {
  using view::ColumnFit;
  // Three columns would need 3 * 340 + 2 * 16 = 1052 px, so 1000 px holds two, each (1000 - 16) /
  // 2 = 492 less half a pixel. A width below the minimum still gives one column, 200 - 0.5 =
  // 199.5. Zero width, as before a first layout, gives no answer.
  EXPECT_EQ(view::column_fit(1000, 16, 340), (ColumnFit{2, 491.5}));
  EXPECT_EQ(view::column_fit(200, 16, 340), (ColumnFit{1, 199.5}));
  EXPECT_EQ(view::column_fit(0, 16, 340), std::nullopt);
}

// The owned ids are compared as a set, so a reply that lists them in another order is no change.
// The staff flag counts in one direction only: gaining it rebuilds the page, losing it does not.
TEST(StoreWallet, OnlyAChangedOwnedSetOrNewStaffRebuild) {
  const NodeId page{};
  const view::WalletSnapshot had{false, {"a", "b"}, page};
  EXPECT_FALSE(view::wallet_changed(had, {false, {"b", "a"}}));
  EXPECT_TRUE(view::wallet_changed(had, {false, {"a"}}));
  EXPECT_TRUE(view::wallet_changed(had, {false, {"a", "c"}}));
  EXPECT_TRUE(view::wallet_changed(had, {true, {"a", "b"}})) << "staff appeared";
  EXPECT_FALSE(view::wallet_changed({true, {"a"}, page}, {false, {"a"}})) << "staff gone alone is no rebuild";
}

TEST(StoreWallet, TheSameWalletLeavesThePageAndALeftPageIsNotRebuilt) {
  StoreWorld w;
  w.server().route("GET", "/v1/store/wallet", Reply::json(R"({"balance":1,"owned":["aura_a"]})"));
  w.open();
  const NodeId first = w.page();
  // The count is taken after the first visit, so the difference shows that the second visit asks
  // for the wallet once more. The page it built must nevertheless stay the same node, because the
  // answer brings the same owned set.
  const std::size_t gets = w.server().count("GET", "/v1/store/wallet");
  w.open();
  const NodeId second = w.page();
  EXPECT_NE(second, first);
  EXPECT_EQ(w.server().count("GET", "/v1/store/wallet"), gets + 1);
  w.shell.world.pulses(5);
  w.settle();
  EXPECT_EQ(w.page(), second) << "the same owned set builds nothing";

  // The wallet changes while the player moves on: the Store stays behind.
  w.server().route("GET", "/v1/store/wallet", Reply::json(R"({"balance":1,"owned":["aura_a","aura_b"]})"));
  // Both calls happen without a pulse between them, so the player has left before any answer can
  // be handled. The changed wallet must then neither rebuild the Store nor bring it back in front
  // of the Locker.
  w.shell.app->navigate(w.ui(), "store");
  w.shell.app->navigate(w.ui(), "locker");
  w.settle();
  EXPECT_EQ(w.shell.app->state().borrow()->page, "locker");
}

// A tab left and opened again after the wallet changed shows what the player
// owns now: the owned pill, and an owned item the store no longer offers.
TEST(StoreWallet, ATabOpenedAgainShowsTheWalletOfNow) {
  FeaturedWorld w;
  w.open();
  const auto pills = [&](const std::string& text) {
    const std::vector<std::string> all = w.texts_of(".pill");
    return std::count(all.begin(), all.end(), text);
  };
  constexpr std::uint8_t kAuras = 3;
  view::select_tab(w.ui(), kAuras);
  w.settle();
  // Seven auras are on offer and none is owned yet. The wallet that comes later owns two ids: one
  // is already among these seven and only gains a pill, the other is an extra tile. That makes the
  // 8 tiles and 2 pills at the end.
  ASSERT_EQ(w.ui().lookup_all(w.page(), ".tile").size(), 7u);
  EXPECT_EQ(pills("Owned"), 0);

  w.server().route("GET", "/v1/store/wallet", Reply::json(R"({"balance":1,"owned":["aura_frost","aura_aurora"]})"));
  view::select_tab(w.ui(), view::kFeatured);
  // Selecting Featured builds the page and so refreshes the wallet. Waiting until the new id is
  // owned makes sure that the Auras tab is opened after the change, which is the order this test
  // is about.
  ASSERT_TRUE(w.shell.world.pulse_until([&] { return social_store::is_owned(w.store(), "aura_aurora"); }));
  w.settle();
  view::select_tab(w.ui(), kAuras);
  w.settle();
  EXPECT_EQ(w.ui().lookup_all(w.page(), ".tile").size(), 8u) << "the owned aura out of the store shows too";
  EXPECT_EQ(pills("Owned"), 2);
}

TEST(StoreEntry, QuickTabSwitchesRunOneRefreshAndOnePrefetchAtATime) {
  StoreWorld w;
  auto cosmetics = std::make_shared<HeldReplies>();
  auto store = std::make_shared<HeldReplies>();
  w.server().route("GET", "/v1/cosmetics/catalog", [cosmetics](const RecordedRequest&) { return cosmetics->answer(); });
  w.server().route("GET", "/v1/store/catalog", [store](const RecordedRequest&) { return store->answer(); });
  // Let go before the server stops, whatever an assertion ended.
  const std::shared_ptr<void> let_go(nullptr, [&](void*) {
    // A shared_ptr made from a null pointer and a deleter still runs the deleter, so let_go acts
    // as a scope guard. It is declared after the world and therefore destroyed before it; without
    // that, a failed assertion would leave the server's handlers waiting for a release that never
    // comes.
    cosmetics->release();
    store->release();
  });
  // The refresh and the prefetch start once the page's opening frame is painted.
  w.shell.app->navigate(w.ui(), "store");
  ASSERT_TRUE(w.shell.world.pulse_until([&] { return cosmetics->count() == 1 && store->count() == 1; }));
  // Twenty switches go through all eleven tabs, 0 to 10, and then on to tab 8. Together with the
  // first visit that makes 21 builds, hence the 21 wallet requests waited for below, while both
  // catalogue replies are still being held.
  for (int i = 0; i < 20; ++i) {
    view::select_tab(w.ui(), static_cast<std::uint8_t>(i % 11));
    w.shell.world.pulse();
  }
  // Every wallet refresh of those builds has landed; none fetched.
  ASSERT_TRUE(w.shell.world.pulse_until([&] { return w.server().count("GET", "/v1/store/wallet") >= 21; }));
  EXPECT_EQ(cosmetics->count(), 1) << "a switch while the refresh runs starts none";
  EXPECT_EQ(store->count(), 1) << "nor a second catalogue fetch";
  cosmetics->release();
  store->release();
  w.settle();
  // The flag is cleared by the prefetch itself, possibly after the page has settled. The largest
  // number of requests that overlapped is read only once it has ended, when it can no longer grow.
  EXPECT_TRUE(StartWorld::wait_for([] { return !view::catalog_prefetch_running(); }));
  EXPECT_EQ(cosmetics->most, 1);
  EXPECT_EQ(store->most, 1);
  // The guard covers a refresh that is running, not the whole session. With the first one
  // finished, the next build may ask for the cosmetics catalogue again, so the count goes to 2.
  view::select_tab(w.ui(), 2);
  w.settle();
  EXPECT_EQ(cosmetics->count(), 2) << "the next visit after it ended refreshes again";
}

// A first visit: the page shows while the catalogue is read off the UI
// thread, and the catalogue lands in that page where it stands (built anew,
// the page's entrance and the fade of the page it replaced were cut short).
TEST(StoreEntry, OnAFirstVisitTheCatalogueLandsInThePageShown) {
  struct Case {
    std::uint8_t tab;
    const char* filled;  // what the tab shows once the catalogue is read
  } cases[] = {{view::kFeatured, ".store-cat"}, {view::kWishlist, ".store-discord"}, {2, ".store-discord"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.tab));
    StoreWorld w(false, false);
    // The state is set before navigating, so the very first build is already on this tab. Calling
    // select_tab instead would build a second page and hide whether the first one is filled in
    // place.
    view::page_state().tab = c.tab;
    const dori_core::Env& env = w.shell.app->env();
    w.shell.app->navigate(w.ui(), "store");
    const NodeId page = w.page();
    // This must hold before the wait: if the catalogue were already read, the page would be built
    // full and the test would prove nothing about filling it later.
    ASSERT_FALSE(screens::locker::view::catalogue_ready(env));
    ASSERT_TRUE(w.shell.world.pulse_until([&] { return screens::locker::view::catalogue_ready(env); }));
    w.settle();
    EXPECT_EQ(w.page(), page) << "filled, not built again";
    // The shell's own record of the page must still name the same node. A page built anew would
    // leave last_page pointing to a different one even though it looks the same.
    EXPECT_EQ(w.shell.app->state().borrow()->last_page, page);
    EXPECT_FALSE(w.ui().lookup_all(page, c.filled).empty());
    EXPECT_LE(w.ui().lookup_all(page, ".store-discord").size(), 1u) << "the banner once";
  }
}

// A page built while the service's catalogue is on its way is built again
// once it lands, its bundles shown; the visit asks for no catalogue again.
// A catalogue with nothing a page shows of it builds nothing again.
TEST(StoreEntry, APageBuiltBeforeTheCatalogueIsBuiltAgainWithItsBundles) {
  const struct Case {
    const char* body;
    bool built_again;
  } cases[] = {{R"({"items":[],"bundles":[{"id":"duo","name":"Duo set","items":["wings_a","wings_b"],"price":1800}]})",
                true},
               {R"({"items":[],"bundles":[]})", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.body);
    StoreWorld w;
    auto store = std::make_shared<HeldReplies>();
    store->body = c.body;
    w.server().route("GET", "/v1/store/catalog", [store](const RecordedRequest&) { return store->answer(); });
    const std::shared_ptr<void> let_go(nullptr, [&](void*) { store->release(); });
    // Not settled: the page's catalogue refresh waits on the held reply.
    w.shell.app->navigate(w.ui(), "store");
    // Two things are waited for: the request has reached the server, where it is held, and the
    // page's entrance has ended. From here on a new page node can only come from the reply that is
    // released below.
    ASSERT_TRUE(w.shell.world.pulse_until([&] { return store->count() == 1 && !w.shell.in_motion(); }));
    const NodeId page = w.page();
    EXPECT_TRUE(w.ui().lookup_all(page, ".card-hover").empty()) << "no bundle before the catalogue";
    store->release();
    EXPECT_TRUE(StartWorld::wait_for([] { return !view::catalog_prefetch_running(); }));
    w.settle();
    // The comparison is on node identity. The first reply brings a bundle, so a new page with one
    // card replaces the old one; the second has neither items nor bundles, so the node noted
    // before must still be the one shown.
    EXPECT_EQ(w.page() != page, c.built_again);
    EXPECT_EQ(w.ui().lookup_all(w.page(), ".card-hover").size(), c.built_again ? 1u : 0u);
    EXPECT_EQ(store->count(), 1) << "one catalogue request";
  }
}

// A Store page that enters from another page is not drawn in its opening
// frame (it fades in from nothing after it): that frame builds the header
// alone and starts none of the page's loads. The tab's content comes in the
// pulse after it, its cards still entering one by one, and the loads start
// then. Shown without an entrance (motion reduced) or built again on the
// Store, the page has its content at once; its loads still wait a frame.
TEST(StoreEntry, APageEnteringFromAnotherBuildsItsContentAndStartsItsLoadsAfterItsOpeningFrame) {
  const struct Case {
    const char* name;
    bool scripted;    // motion reduced
    bool from_store;  // the Store is shown already: built again
    bool later;       // the content waits for the opening frame
  } cases[] = {{"entering from Home", false, false, true},
               {"motion reduced", true, false, false},
               {"built again on the Store", false, true, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StoreWorld w(c.scripted);
    if (c.from_store) w.open();
    // Everything still under way is finished before the id is noted. A load left over from the
    // start or from the first visit would otherwise raise the counter and look like one started by
    // this build.
    ASSERT_TRUE(w.shell.world.settle());
    // The last id given to a background job. It grows with each new one, so an unchanged value
    // proves that no load was started, without having to know which loads the page has.
    const std::uint64_t jobs = widgets::completions::last_id();
    w.shell.app->navigate(w.ui(), "store");
    const NodeId page = *w.shell.app->state().borrow()->last_page;
    const auto cards = [&] { return w.ui().lookup_all(page, ".store-cat"); };
    EXPECT_EQ(cards().empty(), c.later) << "the content in the build";
    EXPECT_EQ(widgets::completions::last_id(), jobs) << "a load started in the build";
    // The first pulse paints the opening frame and the second follows it. Splitting them lets the
    // test check both quantities right after the build, after the opening frame and after the
    // frame that follows: loads wait in all three cases, the content only when the page enters
    // from elsewhere.
    w.shell.world.pulse();
    EXPECT_EQ(cards().empty(), c.later) << "the content in the opening frame";
    EXPECT_EQ(widgets::completions::last_id(), jobs) << "a load started in the opening frame";
    w.shell.world.pulse();
    ASSERT_EQ(cards().size(), 10u) << "the Browse cards after the opening frame";
    EXPECT_GT(widgets::completions::last_id(), jobs) << "the wallet and the rewards are asked for";
    if (c.later) {
      // The last card is examined because it is the last to enter. It must still be partly
      // transparent and moving here, which shows that content added late keeps its staggered
      // entrance and does not simply appear.
      EXPECT_LT(w.ui().node(cards().back())->opacity, 1) << "the cards still enter one by one";
      EXPECT_TRUE(testing::finite_motion_under(w.ui(), cards().back()));
    }
    EXPECT_TRUE(w.shell.settle_motion());
    EXPECT_EQ(w.page(), page) << "filled where it stands";
    EXPECT_EQ(cards().size(), 10u);
  }
}

TEST(StoreEntry, AChangedCatalogueRebuildsOnceOnTheStoreOnly) {
  StoreWorld w;
  // Each answer carries a higher version, so every refresh looks like a changed catalogue. If the
  // rebuild caused by one started another, the two would feed each other without end and the count
  // taken below would keep rising. It is atomic because the server answers on a thread of its own.
  auto version = std::make_shared<std::atomic<int>>(0);
  w.server().route("GET", "/v1/cosmetics/catalog", [version](const RecordedRequest&) {
    return Reply::json(R"({"items":[],"version":)" + std::to_string(++*version) + "}");
  });
  w.open();
  const int asked = version->load();
  EXPECT_GE(asked, 1);
  w.shell.world.pulses(10);
  w.settle();
  EXPECT_EQ(version->load(), asked) << "the rebuild it caused starts no refresh of its own";
  EXPECT_EQ(w.shell.app->state().borrow()->page, "store");

  // The Store is left before the refresh of this visit can land. Its answer is a change again, but
  // the page it would rebuild is no longer shown.
  w.shell.app->navigate(w.ui(), "store");
  w.shell.app->navigate(w.ui(), "locker");
  w.settle();
  EXPECT_EQ(w.shell.app->state().borrow()->page, "locker") << "a change after leaving rebuilds nothing";
}

// The Discord banner on the Wings tab, with the status reply given.
struct BannerWorld : StoreWorld {
  dori::testsupport::TempDir bin;
  // This must be declared after bin, since members are initialised in the order of their
  // declaration and this one uses bin's path. The directory comes first in PATH so that the script
  // below is found before any installed xdg-open.
  dori::testsupport::ScopedEnv path{"PATH", bin.path().string() + ":/usr/bin:/bin"};

  BannerWorld() {
    // The script stands in for the desktop's link opener: it appends its first argument as a line
    // to a file named "opened" instead of starting a browser. The tests read from it which links
    // were opened and in what order.
    dori::testsupport::write_script(bin.path(), "xdg-open",
                                    "printf '%s\\n' \"$1\" >> '" + (bin.path() / "opened").string() + "'");
  }
  NodeId banner() { return w_banner(); }
  NodeId w_banner() { return ui().lookup_all(page(), ".store-discord").at(0); }
  std::string subtitle() {
    return ui().text(ui().lookup_all(banner(), ".t-muted").at(0));
  }
  NodeId copy() { return ui().lookup_all(banner(), ".glass-button").at(0); }
  NodeId join() { return *find("Join the Discord"); }
  // The tab is set in the state before the page is opened, so that there is a single build. On the
  // Wings tab the banner stands above the content, while Featured places it further down among its
  // rows.
  void open_wings() {
    view::page_state().tab = 1;
    open();
  }
  // The file doesn't exist until the script has run once, so a missing file means that nothing was
  // opened and gives an empty list.
  std::vector<std::string> opened() {
    const auto file = bin.path() / "opened";
    return std::filesystem::exists(file) ? dori::testsupport::recorded_args(file) : std::vector<std::string>{};
  }
};

TEST(StoreBanner, SignedOutTheCopyButtonStaysOff) {
  BannerWorld w;
  w.server().route("GET", "/v1/discord/status", Reply::json(R"({"error":"Sign in"})", 401));
  w.open_wings();
  EXPECT_EQ(w.subtitle(), "Sign in to link your Discord.");
  EXPECT_TRUE(w.ui().node(w.copy())->disabled);
  EXPECT_FALSE(view::discord_linked());
}

// A linked player's banner is hidden, not removed, so it can still be found and its texts read.
// The answer is remembered in discord_linked(), which lets the next build hide the banner without
// waiting for the status again.
TEST(StoreBanner, ALinkedPlayerNoLongerSeesIt) {
  BannerWorld w;
  w.server().route("GET", "/v1/discord/status", Reply::json(R"({"linked":true,"discordName":"Ann"})"));
  w.open_wings();
  EXPECT_FALSE(w.ui().node(w.banner())->visible);
  EXPECT_EQ(w.subtitle(), "Linked as Ann - the cloak is in your Locker.");
  EXPECT_EQ(w.ui().text(w.copy()), "Linked");
  EXPECT_TRUE(w.ui().node(w.copy())->disabled);
  EXPECT_TRUE(view::discord_linked());
  w.open();
  EXPECT_FALSE(w.ui().node(w.banner())->visible) << "later builds hide it at once";
}

// The invitation can come from the status reply or from the code reply, and one made of blanks
// counts as none. The first press of the join button therefore opens nothing, and the same button
// works after the code request has brought a link. The 600 seconds of the reply are shown as 10
// minutes.
TEST(StoreBanner, TheLinkCodeAndTheInvitation) {
  BannerWorld w;
  w.server().route("GET", "/v1/discord/status", Reply::json(R"({"linked":false,"inviteUrl":"   "})"));
  w.server().route("POST", "/v1/discord/code",
                   Reply::json(R"({"code":"ABC","expiresInSeconds":600,"inviteUrl":"https://x"})"));
  w.open_wings();
  EXPECT_FALSE(w.ui().node(w.copy())->disabled) << "not linked: the code can be asked for";
  w.click(w.join());
  EXPECT_TRUE(w.opened().empty()) << "blanks keep the built-in link, which is empty";

  w.click(w.copy());
  w.settle();
  EXPECT_EQ(w.subtitle(), "Copied! Paste it in the Discord link channel (valid 10 min).");
  EXPECT_EQ(dori_ui::clipboard::get_text(w.ui().clipboard()), "ABC");
  EXPECT_EQ(w.server().count("POST", "/v1/discord/code"), 1u);
  w.click(w.join());
  // The opener runs as a separate process, so its record may appear some time after the click. The
  // list is waited for here and compared only afterwards.
  EXPECT_TRUE(StartWorld::wait_for([&] { return w.opened().size() == 1; }));
  EXPECT_EQ(w.opened(), (std::vector<std::string>{"https://x"})) << "the code reply brought the invitation";

  // The two short links are 8 and 9 bytes long, and only the longer one is accepted. The third is
  // longer still and is refused, so length alone is not enough and the scheme counts as well.
  EXPECT_FALSE(view::joinable("http://x")) << "8 bytes";
  EXPECT_TRUE(view::joinable("https://x"));
  EXPECT_FALSE(view::joinable("ftp://example.net"));
}

// A clipboard that never takes the text.
class RefusingBoard final : public dori_ui::clipboard::SystemClipboard {
 public:
  // Setting the text is accepted silently and does nothing. The failure shows only in get_text(),
  // which returns "other" where the code was expected, so the banner has to learn from there that
  // the copy did not arrive.
  void set_text(std::string_view) override {}
  std::optional<std::string> get_text() override { return std::string("other"); }
};

TEST(StoreBanner, ARefusingClipboardShowsTheCode) {
  BannerWorld w;
  const dori::testsupport::ScopedEnv windowed("DORI_UI_HEADLESS", std::nullopt);
  auto board = std::make_shared<RefusingBoard>();
  w.ui().clipboard().set_system_source([board] { return board; });
  w.server().route("POST", "/v1/discord/code", Reply::json(R"({"code":"ABC","expiresInSeconds":600})"));
  w.open_wings();
  w.click(w.copy());
  w.settle();
  EXPECT_EQ(w.subtitle(), "Your code: ABC - type it in the Discord link channel (valid 10 min).");
  // A server error with an empty message tests two things: the subtitle must still say something,
  // although there is no text to take from the reply, and the button must be enabled again so that
  // the player can retry.
  w.server().route("POST", "/v1/discord/code", Reply::json(R"({"error":""})", 500));
  w.click(w.copy());
  w.settle();
  EXPECT_FALSE(w.subtitle().empty());
  EXPECT_FALSE(w.ui().node(w.copy())->disabled) << "it can be pressed again";
}

TEST(StorePurchase, ABundleIsBoughtFromTheLoopbackServiceOnly) {
  StoreWorld w;
  // This check comes before the first purchase and is an ASSERT, so a wrongly configured address
  // ends the test before anything is sent.
  const auto url = dori_net::social::api::service_url(w.shell.data_dir(), "/v1/store/buy");
  ASSERT_TRUE(url);
  ASSERT_TRUE(url->starts_with("http://127.0.0.1:")) << *url << ": purchases go to the loopback fixture only";
  w.server().route("POST", "/v1/store/buy", Reply::json(R"({"balance":3,"owned":["wings_a","wings_b"]})"));
  const view::Purchase bought = view::buy_bundle(w.store(), "bundle:b1");
  EXPECT_EQ(bought.index(), 0u);
  std::vector<RecordedRequest> sent;
  // The server records every request it gets, so the purchases are picked out by their path.
  // Exactly one must be there, and its body is compared as parsed JSON, so spacing does not
  // matter.
  for (auto& r : w.server().requests()) {
    if (r.path == "/v1/store/buy") sent.push_back(r);
  }
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(Json::parse(sent[0].body), Json::parse(R"({"itemId":"bundle:b1"})"));
  EXPECT_EQ(social_store::owned_ids(w.store()), (std::vector<std::string>{"wings_a", "wings_b"}));

  w.server().route("POST", "/v1/store/buy", Reply::json(R"({"error":"Not enough coins"})", 402));
  const view::Purchase refused = view::buy_bundle(w.store(), "bundle:b1");
  ASSERT_EQ(refused.index(), 1u);
  EXPECT_EQ(std::get<1>(refused), "Not enough coins");
  // The 3 coins are what the successful purchase left. The refusal comes back as the second
  // alternative of the result, with the service's message as its text, and leaves the stored
  // wallet as it was.
  EXPECT_EQ(social_store::balance(w.store()), 3) << "a refusal changes no wallet";
}


// The day's items of the service in order, ids no kind knows left out, and
// the time left to the service's end.
TEST(StoreDailyPicksSection, TheServicesItemsWithTheirCountdown) {
  StoreWorld w;
  const std::int64_t now = 1'797'555'600'000;
  dori::testsupport::FakeClock clock;
  clock.set_wall(dori::clock::WallTime(std::chrono::milliseconds(now)));
  clock.drive_from_this_thread();
  w.use_catalogue(wings_catalogue());
  // The end is 307 minutes from now, which the heading shows as "05h 07m". The fake wall clock and
  // the time handed to daily_picks are the same value, so the text does not depend on how long the
  // test runs.
  const std::int64_t ends = now + (5 * 60 + 7) * 60'000;
  w.server().route("GET", "/v1/store/catalog",
                   Reply::json(R"({"daily":{"items":["wings_b",5,"aura_zz","wings_a"],"endsAt":)" +
                               std::to_string(ends) + "}}"));
  ASSERT_TRUE(social_store::fetch_catalog(w.store()));
  // Of the four entries in the reply, 5 is no string and aura_zz is in no list, so both are left
  // out. The two wings keep the order of the service, B before A, and are not sorted.
  view::KindLists lists;
  const NodeId section = view::daily_picks(w.ui(), now, lists);
  EXPECT_EQ(w.shell.texts_under(section),
            (std::vector<std::string>{"Daily picks", "refreshes in 05h 07m", "RARE  \u00b7  Wings", "B", "1,200",
                                      "RARE  \u00b7  Wings", "A", "1,200"}));
  w.ui().destroy(section);

  // No items of its own: the launcher's pick, to the service's end; the
  // section's 30 s timer goes with it.
  w.server().route("GET", "/v1/store/catalog",
                   Reply::json(R"({"daily":{"items":[],"endsAt":)" + std::to_string(ends) + "}}"));
  ASSERT_TRUE(social_store::fetch_catalog(w.store()));
  w.open();
  const NodeId scroll = w.ui().children(w.page()).at(1);
  const NodeId box = *w.ui().node(scroll)->kind.get<dori_ui::node::ScrollPaneData>()->content;
  // The page has animations of its own, so the count before the extra section is the baseline. The
  // section must raise it, and destroying the section must bring it back to that level or below,
  // since others may end in the meantime.
  const std::size_t timers = animation_records(w.ui());
  view::KindLists next_build;
  const NodeId own = view::daily_picks(w.ui(), now, next_build);
  w.ui().insert_child(box, Ui::kEnd, own);
  w.shell.world.pulses(2);
  const std::vector<NodeId> tiles = w.ui().children(w.ui().children(own).at(1));
  EXPECT_GE(tiles.size(), 3u);
  EXPECT_LE(tiles.size(), 4u);
  EXPECT_TRUE(w.shell.find_text(own, "refreshes in 05h 07m"));
  EXPECT_GT(animation_records(w.ui()), timers);
  w.ui().destroy(own);
  // The record is not expected to be gone at once; it may take some frames after the node is
  // destroyed. A timer that survived its section would go on running every 30 seconds for a node
  // that no longer exists.
  EXPECT_TRUE(w.shell.world.pulse_until([&] { return animation_records(w.ui()) <= timers; }))
      << "the timer is freed with its strip";
}

// {"coinPacks": [...], "currency": ...} of packs of 1000 coins at 4.99 with
// these bonuses.
Json packs_of(std::vector<int> bonuses, std::optional<std::string> currency = std::nullopt) {
  // The array is created explicitly, so that no bonuses give an empty "coinPacks" and not a null.
  // The tiles treat an empty list and a missing one differently.
  Json catalog{{"coinPacks", Json::array()}};
  for (const int b : bonuses) catalog["coinPacks"].push_back({{"coins", 1000}, {"bonus", b}, {"price", 4.99}});
  if (currency) catalog["currency"] = *currency;
  return catalog;
}

TEST(StoreCoins, PacksBonusAndCurrency) {
  StoreWorld w;
  // The amount shown is coins plus bonus, 1,000 + 500 = 1,500, and of two equal bonuses only the
  // first tile gets the badge. At most three packs are shown, so the 900 in fifth place has no
  // effect. No currency means the euro sign, USD becomes $, and other codes are printed as they
  // are. An empty pack list shows nothing, but a catalogue without one asks the player to sign in.
  const struct {
    Json catalog;
    std::vector<std::string> texts;
  } cases[] = {
      {packs_of({0, 500, 500}), {"1,000", "4.99 \u20ac", "1,500", "4.99 \u20ac", "+500 BONUS", "1,500", "4.99 \u20ac"}},
      {packs_of({0, 0, 0}, "USD"), {"1,000", "4.99 $", "1,000", "4.99 $", "1,000", "4.99 $"}},
      {packs_of({0, 0, 0, 0, 900}, "GBP"), {"1,000", "4.99 GBP", "1,000", "4.99 GBP", "1,000", "4.99 GBP"}},
      {packs_of({250}, "EURO"), {"1,250", "4.99 EURO", "+250 BONUS"}},
      {packs_of({}), {}},
      {Json::parse(R"({"items":[]})"), {"Sign in to buy coins."}},
  };
  for (const auto& c : cases) {
    const NodeId row = w.ui().hbox({}, 0);
    view::coin_pack_tiles(w.ui(), row, c.catalog);
    EXPECT_EQ(w.shell.texts_under(row), c.texts) << c.catalog.dump();
    w.ui().destroy(row);
  }
  const NodeId row = w.ui().hbox({}, 0);
  view::coin_pack_tiles(w.ui(), row, std::nullopt);
  EXPECT_EQ(w.shell.texts_under(row), (std::vector<std::string>{"Sign in to buy coins."}));
}

// The card's own fetch waits for the prefetch that runs instead of starting
// a second one, and fills the card from it.
TEST(StoreCoins, TheCardsFetchJoinsTheCatalogueFlight) {
  StoreWorld w;
  auto held = std::make_shared<HeldReplies>();
  held->body = packs_of({0, 500, 500}).dump();
  w.server().route("GET", "/v1/store/catalog", [held](const RecordedRequest&) { return held->answer(); });
  const std::shared_ptr<void> let_go(nullptr, [&](void*) { held->release(); });
  // The prefetch starts once the page's opening frame is painted.
  w.shell.app->navigate(w.ui(), "store");
  ASSERT_TRUE(w.shell.world.pulse_until([&] { return held->count() == 1; }));
  const NodeId scroll = w.ui().children(w.page()).at(1);
  const NodeId box = *w.ui().node(scroll)->kind.get<dori_ui::node::ScrollPaneData>()->content;
  view::KindLists lists;
  const NodeId row = view::coins_row(w.ui(), lists);
  w.ui().insert_child(box, Ui::kEnd, row);
  // These frames give the new card time to start a fetch of its own. The reply is still held, so
  // the card can show only its text for an empty cache, and the count at the end tells whether it
  // sent a second request.
  w.shell.world.pulses(3);
  EXPECT_TRUE(w.shell.find_text(row, "Sign in to buy coins.")) << "nothing cached yet";
  held->release();
  ASSERT_TRUE(w.shell.world.pulse_until([&] { return w.shell.find_text(row, "+500 BONUS").has_value(); }));
  EXPECT_EQ(held->count(), 1) << "one fetch for the prefetch and the card";
}

TEST(StoreCoins, TheCardShowsOnlyOnAWideRowAndItsPicture) {
  StoreWorld w;
  w.server().route("GET", "/v1/store/catalog", Reply::json(packs_of({0, 500, 500}).dump()));
  w.open();
  const NodeId scroll = w.ui().children(w.page()).at(1);
  const NodeId box = *w.ui().node(scroll)->kind.get<dori_ui::node::ScrollPaneData>()->content;
  view::KindLists lists;
  const NodeId row = view::coins_row(w.ui(), lists);
  w.ui().insert_child(box, 0, row);
  w.settle();
  const NodeId card = w.ui().children(row).at(0);
  EXPECT_TRUE(w.find("+500 BONUS")) << "the cached catalogue's packs";
  // The card is shown only when the row is wider than 900 px: 901 shows it and 900 does not. The
  // last width goes back up to check that a hidden card returns, and it also leaves the card
  // visible for the picture.
  for (const auto& [width, shown] : {std::pair{901.0, true}, std::pair{900.0, false}, std::pair{1000.0, true}}) {
    // Minimum and maximum are set to the same value, which pins the row's width whatever its
    // parent would give it.
    w.ui().set_min_width(row, width);
    w.ui().set_max_width(row, width);
    w.ui().layout();
    EXPECT_EQ(w.ui().node(card)->visible, shown) << width;
  }
  ASSERT_TRUE(w.shell.world.pulse_until([&] { return !testing::any_finite_motion(w.ui()); }));
  EXPECT_TRUE(picture_matches(w, card, 12, 8, "store_coins_card_x1"));
}





TEST(StoreFeaturedRows, BundlesOnlyWithAPriceAndTheirLink) {
  FeaturedWorld w;
  w.open();
  // A price of -1 keeps a bundle out of the section. In the second case four of five are left, of
  // which three become cards, and the link appears because one more exists. Exactly three need no
  // link, and with none left the section is not built at all.
  const struct {
    std::vector<int> prices;
    std::size_t cards;
    bool link;
  } cases[] = {{{100, 200, 300}, 3, false}, {{100, -1, 200, 300, 400}, 3, true}, {{-1, -1}, 0, false}};
  for (const auto& c : cases) {
    // The route alone changes nothing on the page. The reply has to be fetched into the cache
    // before rows() builds from it.
    w.server().route("GET", "/v1/store/catalog", Reply::json(bundles_reply(c.prices)));
    ASSERT_TRUE(social_store::fetch_catalog(w.store()));
    const NodeId box = w.rows();
    const auto bundles = w.section_of(box, "Bundles");
    EXPECT_EQ(bundles.has_value(), c.cards > 0);
    if (bundles) {
      EXPECT_TRUE(w.shell.find_text(*bundles, "Whole sets for less"));
      EXPECT_EQ(w.ui().lookup_all(*bundles, ".card-hover").size(), c.cards);
      EXPECT_EQ(w.shell.find_text(*bundles, "All bundles").has_value(), c.link);
    }
    w.ui().destroy(box);
  }
}

// At most six of each kind in the store, in list order, with their
// subtitles and the links to their tabs; the banner and coins between.
TEST(StoreFeaturedRows, CategoryRowsAndTheirTabs) {
  FeaturedWorld w;
  w.open();
  const NodeId box = w.rows();
  // Each child of the box is identified by its first text. Coins come first and the banner second;
  // the second is skipped in the comparison below, which starts at begin() + 2.
  std::vector<std::string> titles;
  for (const NodeId child : w.ui().children(box)) {
    const auto texts = w.shell.texts_under(child);
    titles.push_back(texts.empty() ? "" : texts.front());
  }
  ASSERT_EQ(titles.size(), 5u) << "the wing collections' bundles have no price: no Bundles section";
  EXPECT_EQ(titles[0], "Dori Coins");
  EXPECT_EQ(std::vector<std::string>(titles.begin() + 2, titles.end()),
            (std::vector<std::string>{"Auras", "Emotes", "Animated cloaks"}));
  const NodeId auras = *w.section_of(box, "Auras");
  EXPECT_TRUE(w.shell.find_text(auras, "Animated effects around you \u00b7 your colour, size and speed"));
  const NodeId grid = w.ui().children(auras).at(1);
  std::vector<std::string> names;
  for (const NodeId tile : w.ui().children(grid)) names.push_back(tile_name(w.ui(), tile));
  // The Auras tab has more auras than this on offer, so the row shows the limit of six at work.
  // Emotes, with only two in the store, get a row of two tiles.
  EXPECT_EQ(names, (std::vector<std::string>{"Aura 1", "Aura 2", "Aura 3", "Aura 4", "Aura 5", "Aura 6"}));
  EXPECT_TRUE(w.shell.find_text(*w.section_of(box, "Emotes"), "Hold B in game \u00b7 each with its own particles and sounds"));
  EXPECT_EQ(w.ui().children(w.ui().children(*w.section_of(box, "Emotes")).at(1)).size(), 2u);
  for (const auto& [link, tab] : {std::pair{"All auras", 3}, std::pair{"All emotes", 4}, std::pair{"All cloaks", 2}}) {
    // A click on a link changes the tab and replaces the page, so each round starts from a fresh
    // state and builds new rows. Node ids from the round before would no longer be in the tree.
    view::page_state() = view::PageState{};
    w.open();
    const NodeId fresh = w.rows();
    w.click_in_view(*w.shell.find_text(fresh, link));
    EXPECT_EQ(view::page_state().tab, tab) << link;
  }
}

TEST(StoreFeaturedRows, TheTabBuildsThemAfterItsFirstFrameOnly) {
  FeaturedWorld w;
  w.shell.app->navigate(w.ui(), "store");
  const NodeId box = w.content();
  // Counted right after the build, before any frame has been drawn, so the rows that are added
  // later are not in it yet. Leaving for Home at this point tests that they are given up together
  // with the page.
  const std::size_t before = w.ui().children(box).size();
  w.shell.app->navigate(w.ui(), "home");
  w.shell.world.pulses(4);
  // The box may have been freed along with its page. live() is therefore asked first, and its
  // children are counted only if it still exists.
  EXPECT_FALSE(w.ui().live(box) && w.ui().children(box).size() != before) << "a Store left early builds nothing";

  w.open();
  EXPECT_TRUE(w.find("Dori Coins")) << "once shown, the rows come";
  EXPECT_TRUE(w.find("Daily picks"));
}

// The tab's parts (the category counts, the daily picks' pool and tiles,
// the bundle cards with their previews and summed prices, the rows after the
// first frame) share lists read from one walk over the catalogue; the builds
// after it share those lists (a tab switch walks nothing) until the
// catalogue or the owned items change.
TEST(StoreFeaturedRows, ABuildWalksTheCatalogueOncePerListAndLaterBuildsShareIt) {
  FeaturedWorld w;
  Json reply{{"bundles", Json::array()}};
  for (const int price : {100, 200}) {
    reply["bundles"].push_back({{"id", "b" + std::to_string(price)}, {"name", "Set " + std::to_string(price)},
                                {"items", {"aura_frost", "emote_wave", "cape_x", "wings_a"}}, {"price", price}});
  }
  w.server().route("GET", "/v1/store/catalog", Reply::json(reply.dump()));
  ASSERT_TRUE(social_store::fetch_catalog(w.store()));
  w.open();
  // Returns how many catalogue walks one tab switch costs, by taking the counter before and after.
  // The page must be the same node before and after settling, otherwise a second build would be
  // part of the figure. On Featured it also checks that the coins, bundles and picks really came,
  // as a build without them would read less.
  const auto reads_of_a_build = [&](std::uint8_t tab) {
    const std::uint64_t before = dori_core::data::catalog::item_reads();
    view::select_tab(w.ui(), tab);
    const NodeId page = w.page();
    w.settle();
    EXPECT_EQ(w.page(), page) << "one build in the count";
    if (tab == view::kFeatured) {
      EXPECT_TRUE(w.find("Dori Coins")) << "the rows after the first frame are counted too";
      EXPECT_EQ(w.ui().lookup_all(*w.section_of(w.content(), "Whole sets for less"), ".card-hover").size(), 2u);
      const NodeId picks = *w.section_of(w.content(), "Daily picks");
      EXPECT_FALSE(w.ui().children(w.ui().children(picks).at(1)).empty());
    }
    return dori_core::data::catalog::item_reads() - before;
  };
  // The same catalogue again, as a new document: the lists are read anew,
  // all six (auras, emotes, kill effects, cloaks, wear and shields) from one
  // walk, which another thread may have made first.
  w.use_catalogue(kinds_catalogue());
  EXPECT_LE(reads_of_a_build(view::kFeatured), 1u) << "one walk for every list";
  EXPECT_EQ(reads_of_a_build(view::kFeatured), 0u) << "the next build shares the lists";
  EXPECT_EQ(reads_of_a_build(2), 0u) << "the Cloaks tab too";
  EXPECT_EQ(reads_of_a_build(view::kFeatured), 0u);

  // An owned item: a hidden item may show for its owner, so the lists are
  // read again, from the same document's walk.
  view::KindLists earlier;
  // The lists are compared by address, because equal contents would not tell a shared list from
  // one read again. The object they were taken from stays in scope to the end of the test.
  const auto* earlier_auras = &earlier.auras();
  constexpr const char* kOwning = R"({"balance":120,"owned":["aura_frost"]})";
  // The route is changed along with the stored wallet because each build asks the server again. If
  // the server still gave the old owned set, the refresh would undo the change and cause yet
  // another reading of the lists.
  w.server().route("GET", "/v1/store/wallet", Reply::json(kOwning));
  ASSERT_TRUE(social_store::apply_wallet(w.store(), Json::parse(kOwning)));
  view::KindLists later;
  EXPECT_NE(&later.auras(), earlier_auras) << "read again for the new owner";
  EXPECT_EQ(reads_of_a_build(view::kFeatured), 0u) << "the same document is not walked again";
  view::KindLists again;
  EXPECT_EQ(&again.auras(), &later.auras()) << "then shared again";
}

TEST(StoreBundleCard, PreviewsCountsAndPrices) {
  FeaturedWorld w;
  w.open();
  ASSERT_TRUE(social_store::apply_wallet(w.store(), Json::parse(R"({"balance":1,"owned":["wings_a","aura_frost"]})")));
  // In the first case three wings at 1,200 make 3,600, so 2,000 saves 44%; x1 and x2 are unknown
  // and add to the item count but not to the sum. A price above the sum, 9,000, or equal to it,
  // 2,400, shows no saving. Without a price the card shows the sum itself, 4,200, after the word
  // "Together".
  const struct {
    view::StoreBundle bundle;
    std::size_t previews;
    std::vector<std::string> texts;
  } cases[] = {
      {{"b", "Five", "Desc", {"x1", "x2", "wings_a", "wings_b", "wings_c"}, 2000},
       3,
       {"+2", "Five", "Desc", "5 items  \u00b7  you own 1", "2,000", "3,600", "save 44%", "View bundle"}},
      {{"b", "All", "", {"wings_b", "wings_c", "aura_void", "emote_wave", "cape_x"}, 9000},
       3,
       {"+2", "All", "5 items", "9,000", "View bundle"}},
      {{"b", "Pair", " \t", {"wings_a", "aura_frost", "wings_b", "aura_void"}, -1},
       3,
       {"+1", "Pair", " \t", "4 items  \u00b7  you own 2", "Together", "4,200", "View bundle"}},
      {{"b", "Two", "Two", {"wings_b", "wings_c"}, 2400}, 2, {"Two", "Two", "2 items", "2,400", "View bundle"}},
  };
  for (const auto& c : cases) {
    view::KindLists lists;
    const NodeId card = view::bundle_card(w.ui(), c.bundle, lists);
    w.ui().insert_child(w.content(), Ui::kEnd, card);
    EXPECT_EQ(w.shell.texts_under(card), c.texts) << c.bundle.name;
    const auto row = w.ui().children(w.ui().children(card).at(0));
    // At most three items get a preview, and one more child holds "+n" for the rest. Five items
    // give 3 + 1 children, while two give just their two previews.
    EXPECT_EQ(row.size(), c.previews + (c.previews < c.bundle.items.size() ? 1 : 0)) << c.bundle.name;
    const NodeId description = w.ui().children(card).at(2);
    // A description of nothing but spaces and tabs is hidden but keeps its text, which is why "
    // \t" still appears among the texts of the third case.
    EXPECT_EQ(w.ui().node(description)->visible, w.ui().text(description).find_first_not_of(" \t") != std::string::npos);
    w.ui().destroy(card);
  }
}

// Two cards side by side, one with a description of three lines, one with
// none: their price rows line up at the foot of equally tall cards.
TEST(StoreBundleCard, NeighboursPriceRowsLineUp) {
  FeaturedWorld w;
  w.open();
  view::KindLists lists;
  const NodeId grid = view::bundle_card_grid(w.ui());
  const view::StoreBundle wordy{"w", "Sky duo",
                                "Two pairs of wings for the sky: one for the morning flights and one for the long "
                                "evening glides, with a trail each",
                                {"wings_a", "wings_b"}, 2400};
  const view::StoreBundle bare{"b", "Pair", "", {"wings_b", "wings_c"}, 2400};
  const NodeId first = view::bundle_card(w.ui(), wordy, lists);
  const NodeId second = view::bundle_card(w.ui(), bare, lists);
  w.ui().insert_child(grid, Ui::kEnd, first);
  w.ui().insert_child(grid, Ui::kEnd, second);
  // The width is pinned so that the two cards stand side by side whatever the window gives the
  // grid. The ASSERT below confirms it, because comparing heights and price rows means nothing for
  // cards in different rows.
  w.ui().set_pref_width(grid, 720);
  w.ui().set_max_width(grid, 720);
  w.ui().insert_child(w.content(), 0, grid);
  w.ui().layout();
  w.ui().layout();
  const auto price_row = [&](NodeId card) { return w.ui().bounds_in_window(w.ui().children(card).back()); };
  ASSERT_EQ(w.ui().bounds_in_window(first).y, w.ui().bounds_in_window(second).y) << "one row";
  EXPECT_EQ(w.ui().bounds_in_window(first).height, w.ui().bounds_in_window(second).height);
  EXPECT_EQ(price_row(first).y, price_row(second).y);
}

TEST(StoreBundleCard, AClickOrViewBundleOpensItAndItsPicture) {
  FeaturedWorld w;
  w.server().route("GET", "/v1/store/catalog", Reply::json(R"({"bundles":[{"id":"duo","name":"Duo set",
      "description":"Both wings of the pair","items":["wings_a","wings_b","aura_frost","aura_void"],"price":2400}]})"));
  ASSERT_TRUE(social_store::fetch_catalog(w.store()));
  w.open();
  const NodeId box = w.rows();
  const NodeId card = w.ui().lookup_all(box, ".card-hover").at(0);
  w.settle();  // the wings' pictures are in
  // Their float (as far along as the frames the workers took) held at rest.
  for (const NodeId view : w.ui().lookup_all(card, "ImageView")) w.ui().set_translate_y(view, 0);
  w.reveal(card);
  EXPECT_TRUE(picture_matches(w, card, 8, 8, "store_bundle_card_x1"));
  w.click_in_view(*w.shell.find_text(card, "Duo set"));
  EXPECT_EQ(view::page_state().open_bundle, std::optional<std::string>("duo"));
  // The first click has left the bundle in the state, so it is cleared before the second one.
  // Without that, the last check would pass even if the button did nothing.
  view::page_state() = view::PageState{};
  w.open();
  w.click_in_view(*w.shell.find_text(w.rows(), "View bundle"));
  EXPECT_EQ(view::page_state().open_bundle, std::optional<std::string>("duo")) << "the button alone opens it";
}

// A click hands the kind's page a copy of the record and stays on the
// Store; a pet's sheet plays only while the pointer is on its tile.
TEST(StoreTileActions, ClicksOpenTheKindsPageAndPetsPlayWhileHovered) {
  FeaturedWorld w;
  w.open();
  namespace pages = screens::store::item_pages;
  // The pet and the shield are made by hand and are not looked up in the catalogue, so their tiles
  // come from tile(). The wings, found by id, go through tile_for_id().
  dori_core::data::pets::Pet pet;
  pet.id = "pet_fox";
  pet.key = "fox";
  pet.name = "Fox";
  dori_core::data::shields::Shield shield;
  shield.id = "oak";
  shield.name = "Oak";
  const NodeId pet_tile = view::tile(w.ui(), pet);
  const NodeId shield_tile = view::tile(w.ui(), shield);
  const NodeId wings_tile = *view::tile_for_id(w.ui(), "wings_a");
  // The id's prefix decides which kind's list is searched. "a" has none, and "wings_zz" has a
  // known prefix but no such item; both give no tile.
  EXPECT_FALSE(view::tile_for_id(w.ui(), "a")) << "a bare id names nothing";
  EXPECT_FALSE(view::tile_for_id(w.ui(), "wings_zz"));
  const NodeId row = w.ui().hbox({}, 8);
  for (const NodeId tile : {pet_tile, shield_tile, wings_tile}) w.ui().insert_child(row, Ui::kEnd, tile);
  w.ui().insert_child(w.content(), 0, row);
  w.settle();
  // The sheet's view is the picture on each tile's stage.
  const auto sheet_of = [&](NodeId tile) { return w.ui().children(w.ui().children(tile).at(0)).at(0); };
  const NodeId stage = sheet_of(pet_tile);
  const auto hover = [&](NodeId node) {
    const auto b = w.ui().bounds_in_scene(node);
    dori_ui::event::handle_pointer_moved(w.ui(), w.shell.handles.window, std::pair{b.x + b.width / 2, b.y + b.height / 2});
  };
  // Starting on the header puts the pointer outside every tile, so the next move really enters the
  // pet's tile wherever an earlier step had left the pointer.
  hover(w.header());
  hover(pet_tile);
  EXPECT_TRUE(w.ui().has_class(stage, "sheet-playing"));
  hover(shield_tile);
  EXPECT_FALSE(w.ui().has_class(stage, "sheet-playing")) << "it stops when the pointer leaves";
  EXPECT_TRUE(w.ui().has_class(sheet_of(shield_tile), "sheet-playing"));
  EXPECT_FALSE(w.ui().has_class(sheet_of(wings_tile), "sheet-playing")) << "wings have no sheet";

  // Every kind's tile opens the item's own page in place of the Store.
  const struct {
    // A function and not a node, because each round opens the Store anew and needs a tile made
    // after that. The expected ids differ by kind: auras, wings and emotes are handed over without
    // their prefix, while the cloak and the pet keep theirs.
    std::function<NodeId()> tile;
    pages::Shown shown;
    const char* category;
  } own_pages[] = {
      {[&] { return *view::tile_for_id(w.ui(), "aura_storm"); }, {"aura", "storm"}, "Auras"},
      {[&] { return *view::tile_for_id(w.ui(), "wings_a"); }, {"wings", "a"}, "Wings"},
      {[&] { return *view::tile_for_id(w.ui(), "cape_x"); }, {"cape", "cape_x"}, "Cloaks"},
      {[&] { return view::tile(w.ui(), pet); }, {"pet", "pet_fox"}, "Pets"},
      {[&] { return *view::tile_for_id(w.ui(), "emote_wave"); }, {"emote", "wave"}, "Emotes"},
      {[&] { return view::tile(w.ui(), shield); }, {"shield", "oak"}, "Shields"},
  };
  for (const auto& p : own_pages) {
    w.open();
    const NodeId store = w.page();
    const NodeId tile = p.tile();
    // The tile is put at the top of the content, in view without scrolling, so that the click
    // reaches it.
    w.ui().insert_child(w.content(), 0, tile);
    w.settle();
    // Cleared before each click so that a value left by the round before cannot satisfy the check.
    // Auras are not compared with this record and are judged by the new page and its category line
    // alone.
    pages::last_shown().reset();
    w.click(tile);
    w.settle();
    EXPECT_NE(w.page(), store) << p.category;
    if (p.shown.page != "aura") {
      EXPECT_EQ(pages::last_shown(), std::optional<pages::Shown>(p.shown)) << p.category;
    }
    bool category = false;
    for (const NodeId label : w.ui().lookup_all(w.page(), "Label")) category = category || w.ui().text(label).starts_with(p.category);
    EXPECT_TRUE(category) << p.category << ": its category line";
  }
}

}  // namespace
}  // namespace dori_launcher::testing
