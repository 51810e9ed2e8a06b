// The store state: wallet and balance replies, the catalogue's price tables,
// the tour sale, the sample calendar, the wishlist and the referral code.

#include "dori/net/social/store.hpp"

#include <sys/stat.h>

#include <filesystem>

#include "dori/core/log.hpp"
#include "dori/core/settings/json_file.hpp"
#include "dori/net/social/api.hpp"
#include "dori/testsupport/kept_file.hpp"
#include "dori/testsupport/temp_home.hpp"
#include "social_fixture.hpp"

namespace dori_net::social::testing {
namespace {

using dori_core::Json;
namespace st = dori_net::social::store;

// Checks how replies of the service become store state: a reply is applied or served by the
// loopback world, then the wallet, price tables, cached catalogue or request log is read back.
// Wallet and catalogue figures pass range checks before they are kept, and what is refused leaves
// the earlier state alone. The tour flags in the shared core switch some calls from the service to
// built-in samples, so tests set them before the call. The wishlist and the pending referral code
// live as files in the world's data folder, which the tests read directly.
class StoreTest : public SocialTest {
 protected:
  StoreTest() { sign_in_token(); }
  // The first call registers the listener, so changes made before it are not counted. A test calls
  // it once up front to arm the counter and again to read it.
  int notified() {
    if (!listening_) {
      listening_ = true;
      store().add_listener([this] { ++notified_; });
    }
    return notified_;
  }
  bool listening_ = false;
  int notified_ = 0;
};

TEST_F(StoreTest, WalletRepliesReplaceTheWalletWhole) {
  notified();
  // -1 stands for a balance not known yet, which keeps it apart from a real balance of 0.
  EXPECT_EQ(st::balance(store()), -1);
  // A wallet needs its owned list. Without one the reply is refused as a whole: the balance of 10
  // is not taken and no listener is called.
  auto bad = st::apply_wallet(store(), Json::parse(R"({"balance":10})"));
  ASSERT_FALSE(bad);
  EXPECT_EQ(bad.error().message, "Couldn't reach the Dori server");
  EXPECT_FALSE(st::wallet_loaded(store()));
  EXPECT_EQ(notified(), 0);

  // The figures are read leniently: "250" becomes 250 and "TRUE" counts as true. Of the owned
  // list, 7 and true become text, null is dropped and the second "a" is merged, leaving "7", "a",
  // "true" in sorted order.
  ASSERT_TRUE(st::apply_wallet(
      store(), Json::parse(R"({"balance":"250","owned":["a",7,null,true,"a"],"owner":"TRUE","welcomeGiftUntil":9})")));
  EXPECT_EQ(st::balance(store()), 250);
  EXPECT_EQ(st::owned_ids(store()), (std::vector<std::string>{"7", "a", "true"}));
  EXPECT_TRUE(st::is_owner(store()));
  EXPECT_TRUE(st::wallet_loaded(store()));
  EXPECT_EQ(notified(), 1);

  // A balance beyond the range of coins leaves the wallet as it was.
  EXPECT_FALSE(st::apply_wallet(store(), Json::parse(R"({"balance":4294967297,"owned":[],"owner":1})")));
  EXPECT_EQ(st::balance(store()), 250);
  // The number 1 does not count as true, so ownership is lost with this reply instead of being
  // kept from the earlier wallet.
  ASSERT_TRUE(st::apply_wallet(store(), Json::parse(R"({"balance":1,"owned":[],"owner":1})")));
  EXPECT_EQ(st::balance(store()), 1);
  EXPECT_FALSE(st::is_owner(store()));
  EXPECT_FALSE(st::apply_wallet(store(), Json::parse(R"({"balance":5})")));
  EXPECT_EQ(st::balance(store()), 1);

  // This tour flag outranks the reply, which does say the player is the owner.
  core_->tour.not_owner = true;
  ASSERT_TRUE(st::apply_wallet(store(), Json::parse(R"({"balance":0,"owned":[],"owner":true})")));
  EXPECT_FALSE(st::is_owner(store()));
}

TEST_F(StoreTest, BalanceRepliesNeverFail) {
  // A reply without a balance is handed back with its content and changes nothing.
  auto reply = st::apply_balance(store(), Json::parse(R"({"ok":1})"));
  EXPECT_EQ(reply["ok"], 1);
  EXPECT_EQ(st::balance(store()), -1);
  st::apply_balance(store(), Json::parse(R"({"balance":0})"));
  EXPECT_EQ(st::balance(store()), 0);

  // The balance in the reply to a claim is taken over without a separate wallet request.
  server().route("POST", "/v1/rewards/quest", Reply::json(R"({"balance":40})"));
  ASSERT_TRUE(st::claim_quest(store(), "q1"));
  EXPECT_EQ(st::balance(store()), 40);
  EXPECT_EQ(sent("/v1/rewards/quest").at(0).body, R"({"questId":"q1"})");
}

TEST_F(StoreTest, ClaimGoesToTheWelcomeGiftOnlyWhileItIsOpen) {
  // Both routes give the same answer, so only the path logged shows which one a claim chose.
  auto serve = [&](const std::string& wallet) {
    server().route("POST", "/v1/store/buy", Reply::json(wallet));
    server().route("POST", "/v1/store/welcome-gift", Reply::json(wallet));
  };
  serve(R"({"balance":1,"owned":[]})");
  for (const char* id : {"bundle:winter", "cape_x"}) ASSERT_TRUE(st::claim_item(store(), id));
  serve(R"({"balance":1,"owned":[],"welcomeGift":true})");
  ASSERT_TRUE(st::apply_wallet(store(), Json::parse(R"({"balance":1,"owned":[],"welcomeGift":true})")));
  // The whole prefix with its colon marks a bundle: "bundle:winter" is still bought while the gift
  // is open, but the plain id "bundle" goes to the gift like "cape_x". With the two earlier claims
  // that makes three buys, then two gifts.
  for (const char* id : {"bundle:winter", "cape_x", "bundle"}) ASSERT_TRUE(st::claim_item(store(), id));
  std::vector<std::string> paths;
  for (const auto& r : server().requests()) paths.push_back(r.path);
  EXPECT_EQ(paths, (std::vector<std::string>{"/v1/store/buy", "/v1/store/buy", "/v1/store/buy",
                                              "/v1/store/welcome-gift", "/v1/store/welcome-gift"}));
  EXPECT_EQ(sent("/v1/store/welcome-gift").at(0).body, R"({"itemId":"cape_x"})");
}

TEST_F(StoreTest, CatalogueTablesFollowOnlyRepliesWithItems) {
  server().route("GET", "/v1/store/catalog",
                 Reply::json(R"({"items":[{"id":"a","price":100,"fullPrice":200,"rarity":"EPIC"},
                                          {"id":"b","fullPrice":50},{"id":"c","price":"x"}]})"));
  ASSERT_TRUE(st::fetch_catalog(store()));
  EXPECT_EQ(st::value_of(store(), "a", 0), 100);
  // An item with no price, or with one that is not a number, gives the caller's fallback, here 7.
  EXPECT_EQ(st::value_of(store(), "b", 7), 7);
  EXPECT_EQ(st::value_of(store(), "c", 7), 7);
  EXPECT_EQ(st::full_price_of(store(), "a"), 200);
  // A fullPrice counts only beside a price: "b" has 50 but no price, so no full price is reported.
  EXPECT_FALSE(st::full_price_of(store(), "b"));

  // A reply without items replaces the cached catalogue but leaves the price tables, so "a" still
  // costs 100.
  server().route("GET", "/v1/store/catalog", Reply::json(R"({"currency":"EUR"})"));
  ASSERT_TRUE(st::fetch_catalog(store()));
  EXPECT_EQ(st::value_of(store(), "a", 0), 100);
  EXPECT_EQ((*st::cached_object(store()))["currency"], "EUR");
}

// A hostile service's figures: each record with a price, an amount or a
// percent out of its range is left out of the catalogue or the rewards (the
// record beside it stays), and a balance out of range is never taken.
TEST_F(StoreTest, FiguresOutOfRangeLeaveTheirRecordOut) {
  const std::string huge = "1" + std::string(299, '0');  // a 300-digit number
  // The pairs sit on or around the limits: 1,000,000,000 is the highest price of an item and
  // 10,000 passes for a coin pack. Text figures are checked like numbers. A bundle may cost -1,
  // though a negative item price is refused. Coins of 9223372036854775807 with a bonus of 1 would
  // overflow a signed 64-bit sum, so that pack must be refused before anything is added.
  const struct {
    const char* list;
    std::string kept;
    std::string refused;
  } cases[] = {
      {"items", R"({"id":"a","price":0,"fullPrice":1000000000})", R"({"id":"b","price":-5})"},
      {"items", R"({"id":"a","price":1000000000})", R"({"id":"b","price":)" + huge + "}"},
      {"items", R"({"id":"a","price":"10"})", R"({"id":"b","price":10,"fullPrice":"-1"})"},
      {"bundles", R"({"id":"a","price":-1})", R"({"id":"b","price":1000000001})"},
      {"bundles", R"({"id":"a"})", R"({"id":"b","price":)" + huge + "}"},
      {"coinPacks", R"({"id":"a","coins":500,"bonus":0,"price":4.99})",
       R"({"id":"b","coins":9223372036854775807,"bonus":1,"price":4.99})"},
      {"coinPacks", R"({"id":"a","coins":1000000000,"bonus":1000000000,"price":0})",
       R"({"id":"b","coins":500,"bonus":-1})"},
      {"coinPacks", R"({"id":"a","price":10000})", R"({"id":"b","price":-4.99})"},
      {"coinPacks", R"({"id":"a","price":"4.99"})", R"({"id":"b","price":)" + huge + "}"},
      {"coinPacks", R"({"id":"a","fullPrice":9.99})", R"({"id":"b","fullPrice":1e300})"},
  };
  for (const auto& c : cases) {
    const Json kept = Json::parse(c.kept);
    server().route("GET", "/v1/store/catalog",
                   Reply::json(std::string("{\"") + c.list + "\":[" + c.kept + "," + c.refused + "]}"));
    auto catalog = st::fetch_catalog(store());
    ASSERT_TRUE(catalog) << c.refused;
    // The surviving record must come back unchanged, with a price given as text still as text, and
    // the cached copy must match the returned one.
    EXPECT_EQ((*catalog)[c.list], Json::array({kept})) << c.refused;
    EXPECT_EQ((*st::cached_object(store()))[c.list], Json::array({kept})) << c.refused;
  }
  EXPECT_EQ(st::value_of(store(), "b", 7), 7) << "no price of a refused item";

  // A bad percent removes the whole sale, not just the figure, while the catalogue itself is still
  // accepted.
  for (const char* sale : {R"({"percent":150})", R"({"percent":-10})", R"({"percent":1e300})"}) {
    server().route("GET", "/v1/store/catalog", Reply::json(std::string(R"({"sale":)") + sale + "}"));
    auto catalog = st::fetch_catalog(store());
    ASSERT_TRUE(catalog);
    EXPECT_FALSE(catalog->contains("sale")) << sale;
  }
  server().route("GET", "/v1/store/catalog", Reply::json(R"({"sale":{"percent":100}})"));
  EXPECT_TRUE(st::fetch_catalog(store())->contains("sale"));

  // Single figures and quests are dropped one by one: loginCoins and weeklyBonus go, adCoins
  // stays. Of the quests, b falls for its coins and c for its target, and a is kept whole.
  const Json rewards = st::rewards_in_range(store(), Json::parse(R"({"loginCoins":-25,"adCoins":15,"weeklyBonus":1e300,
    "quests":[{"id":"a","coins":10,"progress":1,"target":1},{"id":"b","coins":-10},{"id":"c","target":-1}]})"));
  EXPECT_EQ(rewards, Json::parse(R"({"adCoins":15,"quests":[{"id":"a","coins":10,"progress":1,"target":1}]})"));

  ASSERT_TRUE(st::apply_wallet(store(), Json::parse(R"({"balance":40,"owned":[]})")));
  // The two paths refuse differently: apply_wallet reports failure, apply_balance just leaves the
  // balance. The second value is one above the limit of 1,000,000,000.
  for (const char* balance : {"-7", "1000000001", "9223372036854775807"}) {
    const Json reply = Json::parse(std::string(R"({"owned":[],"balance":)") + balance + "}");
    EXPECT_FALSE(st::apply_wallet(store(), reply)) << balance;
    st::apply_balance(store(), reply);
    EXPECT_EQ(st::balance(store()), 40) << balance;
  }
}

// Each kind of record refused is logged once per service client, not once
// per reply.
TEST_F(StoreTest, ARefusedRecordIsLoggedOncePerKind) {
  const dori::testsupport::TempDir logs;
  dori_core::set_log_path(logs.path() / "launcher.log");
  // Three rounds with two kinds of refusal would give six lines if each were logged; two are
  // expected, in the order the kinds first came up.
  for (int i = 0; i < 3; ++i) {
    st::log_refused(store(), "a coin pack");
    st::apply_balance(store(), Json::parse(R"({"balance":-7})"));
  }
  // The log path is set for the process, not for this test, so it is taken off the folder before
  // that folder is removed.
  dori_core::set_log_path({});
  EXPECT_EQ(dori::testsupport::read_file(logs.path() / "launcher.log"),
            "[WARN] [store] left out a coin pack whose figures are out of range\n"
            "[WARN] [store] left out a balance whose figures are out of range\n");
}

TEST_F(StoreTest, TourSaleHalvesTheCoinPacks) {
  core_->tour.on = true;
  core_->tour.sale = true;
  core_->tour.real_store = true;  // the real store: no sale
  server().route("GET", "/v1/store/catalog",
                 Reply::json(R"({"coinPacks":[{"price":"4.99"},{"price":3},{}],"items":[]})"));
  auto real = st::fetch_catalog(store());
  ASSERT_TRUE(real);
  EXPECT_FALSE(real->contains("sale"));  // not the tour mode

  // From here the catalogue is the built-in sample and no request is made, which is why the log at
  // the end still holds only the first one.
  core_->tour.real_store = false;  // the tour's sample catalogue, on sale
  auto catalog = st::fetch_catalog(store());
  ASSERT_TRUE(catalog);
  const auto& sale = (*catalog)["sale"];
  EXPECT_EQ(sale["percent"], 50);
  // The sale lasts 349,200,000 ms, which is 97 hours.
  EXPECT_EQ(sale["until"].get<std::int64_t>() - sale["from"].get<std::int64_t>(), 349'200'000);
  const auto& first = (*catalog)["coinPacks"][0];
  EXPECT_EQ(first["fullPrice"], 4.99);
  // Half of 4.99 is 2.495, and the price shown is rounded to whole cents: 2.5. The price before
  // the sale moves to fullPrice.
  EXPECT_EQ(first["price"], 2.5);
  EXPECT_EQ(server().requests().size(), 1u);
}

TEST_F(StoreTest, SampleCalendar) {
  auto plain = advent::sample(*core_, false);
  // The days array starts at 0 while days count from 1, so today, day 21, is at index 20, and
  // index 21 is the still locked day 22.
  EXPECT_EQ(plain["today"], 21);
  EXPECT_EQ(plain["days"][19]["state"], "opened");
  EXPECT_EQ(plain["days"][17]["state"], "missed");
  EXPECT_EQ(plain["days"][21]["state"], "locked");
  EXPECT_EQ(plain["days"][20]["state"], "today");
  // Passing true opens today's door; its reward then appears both on the day and at the top level.
  auto opened = advent::sample(*core_, true);
  EXPECT_EQ(opened["days"][20]["state"], "opened");
  EXPECT_EQ(opened["reward"]["id"], "cape_silent_night");
  EXPECT_EQ(opened["days"][20]["reward"], opened["reward"]);

  // Day 30 lies past the calendar, so no door is today's. Even with true passed there is no
  // reward, and the listed doors have turned to missed.
  core_->tour.advent_day = "30";
  auto late = advent::sample(*core_, true);
  for (int day : {3, 8, 13, 18, 23}) EXPECT_EQ(late["days"][day - 1]["state"], "missed") << day;
  EXPECT_EQ(late["days"][0]["state"], "opened");
  EXPECT_FALSE(late.contains("reward"));

  struct Case {
    const char* text;
    const char* query;
  };
  // The text is trimmed before it is encoded, with an inner space becoming a plus sign; text of
  // blanks alone gives no query at all.
  for (const Case& c : {Case{" 5 ", "?day=5"}, Case{"a b", "?day=a+b"}, Case{"   ", ""}}) {
    core_->tour.advent_day = c.text;
    EXPECT_EQ(advent::day_query(*core_), c.query) << c.text;
  }
}

TEST_F(StoreTest, ReferralCodes) {
  core_->tour.on = true;
  // On the tour the refusal is made up locally, status 404 included, and the service is never
  // asked.
  auto tour = st::redeem_referral(store(), "AB12");
  ASSERT_FALSE(tour);
  EXPECT_EQ(tour.error().message, "No player has that code");
  EXPECT_EQ(tour.error().status, 404);
  EXPECT_TRUE(server().requests().empty());

  ASSERT_TRUE(st::save_pending_referral(store(), " AB12\n"));
  EXPECT_EQ(dori::testsupport::read_file(world_.data_dir() / "config/pending-referral.txt"), "AB12");

  dori::testsupport::TempDir blocked;
  // With a plain file named "config", the folder cannot be created. The save must report that as a
  // failure.
  dori::testsupport::write_file(blocked / "config", "a file where the folder belongs");
  core_->env.data_dir = blocked.path();
  EXPECT_FALSE(st::save_pending_referral(store(), "X"));
}

TEST_F(StoreTest, WishlistLoadsOnceAndKeepsJavaSetOrder) {
  const auto path = dori_core::settings::account_config_path(world_.data_dir(), "wishlist.json");
  // The repeated "x" merges into one entry and the empty text stays, as it is text; the number,
  // the flag, the object and the null are skipped.
  dori::testsupport::write_file(path, R"(["x","x","",12,false,{},null])");
  {
    auto list = wishlist::load(store());
    EXPECT_EQ(list->items, (std::vector<std::string>{"x", ""}));  // text elements only
  }
  dori::testsupport::write_file(path, R"(["y"])");
  EXPECT_EQ(wishlist::load(store())->items.size(), 2u);  // read once per process

  wishlist::Wishlist list;
  // Eleven entries still fit a capacity of 16 and the twelfth doubles it to 32. Removing that
  // entry does not shrink it again, which matters because the order in the file depends on the
  // capacity.
  for (int i = 1; i <= 11; ++i) list.add("i" + std::to_string(i));
  EXPECT_EQ(list.capacity, 16u);
  list.add("i12");
  EXPECT_EQ(list.capacity, 32u);
  EXPECT_TRUE(list.contains("i12"));
  list.remove("i12");
  EXPECT_FALSE(list.contains("i12"));
  EXPECT_EQ(list.capacity, 32u);

  // The order follows Java's hash buckets. A one-letter string hashes to its character code: a is
  // 97, b is 98, q is 113. With 16 buckets q and a share bucket 1, where q stays first as it was
  // added first, and b is in bucket 2. With 32 buckets a is in 1, b in 2 and q in 17.
  EXPECT_EQ(wishlist::file_order({"b", "q", "a"}, 16), (std::vector<std::string>{"q", "a", "b"}));
  EXPECT_EQ(wishlist::file_order({"b", "q", "a"}, 32), (std::vector<std::string>{"a", "b", "q"}));
}

// A save writes the list in its file order; a file no load could read is
// kept aside first, so a press of the heart never wipes a list.
TEST_F(StoreTest, WishlistSaveKeepsAnUnreadableFileAside) {
  const auto path = dori_core::settings::account_config_path(world_.data_dir(), "wishlist.json");
  wishlist::Wishlist list;
  list.add("b");
  list.add("q");
  const struct {
    const char* what;
    const char* before;
    bool kept;
  } cases[] = {{"not JSON", R"(["a")", true}, {"no list", R"({"a": 1})", true}, {"a list", R"(["old"])", false}};
  // The folder is emptied before each case, so a copy set aside in one case cannot be counted in
  // the next. Broken JSON and JSON that is not a list are both kept aside; a readable list is
  // simply overwritten.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    for (const auto& old : std::filesystem::directory_iterator(path.parent_path())) std::filesystem::remove(old.path());
    dori::testsupport::write_file(path, c.before);
    ASSERT_TRUE(wishlist::save(store(), list));
    // The entries were added as b, q but are written by bucket: q in 1, b in 2.
    EXPECT_EQ(dori::testsupport::read_file(path), R"(["q","b"])");
    EXPECT_EQ(dori::testsupport::kept_aside(path), c.kept ? std::vector<std::string>{c.before} : std::vector<std::string>{});
  }
  for (const auto& old : std::filesystem::directory_iterator(path.parent_path())) std::filesystem::remove(old.path());
  // The shared check starts from an empty folder as well and runs the save as a callback that
  // tells whether it succeeded.
  dori::testsupport::expect_unusable_file_kept(
      path, [&] { return wishlist::save(store(), list).ok(); }, "the wishlist");
}

TEST_F(StoreTest, WishlistChangeAndCoinGrantBodies) {
  server().route("POST", "/v1/store/wishlist", Reply::json("{}"));
  server().route("POST", "/v1/admin/store/coins", Reply::json("{}"));
  // The log is read right after the calls without waiting, so the change must have reached the
  // service by the time this returns.
  wishlist::post_change(store(), "cape_1", true);
  ASSERT_TRUE(st::admin_grant_coins(store(), "p", 5, "gift"));
  EXPECT_EQ(sent("/v1/store/wishlist").at(0).body, R"({"itemId":"cape_1","on":true})");
  EXPECT_EQ(sent("/v1/admin/store/coins").at(0).body, R"({"target":"p","amount":5,"note":"gift"})");
}

}  // namespace
}  // namespace dori_net::social::testing
