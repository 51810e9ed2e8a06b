/*
 * Handles the player's store, wishlist and advent calendar. Store replies are JSON whose figures
 * are range-checked before they reach the shared fields of StoreState; the small getters then read
 * those fields without a request, and listeners are notified after the wallet or balance has
 * changed. The wishlist is read from its account file on first use, stays behind its own mutex and
 * is written back in the order of a hash table. The calendar comes from the server, or from a
 * built-in sample in tour mode.
 */
#include "dori/net/social/store.hpp"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>

#include "dori/ascii.hpp"
#include "dori/core/files/files.hpp"
#include "dori/core/files/text.hpp"
#include "dori/core/java_hash.hpp"
#include "dori/core/log.hpp"
#include "dori/core/modrinth/request.hpp"
#include "dori/core/settings/json_file.hpp"
#include "dori/core/unicode_space.hpp"
#include "dori/net/json.hpp"
#include "dori/net/social/api.hpp"
#include "requests.hpp"

namespace dori_net::social::store {

using dori_core::Json;

namespace {

// The JSON value true, or a text of four characters reading "true".
bool flag_of(const Json& reply, const char* key) {
  // A missing key, null or a number such as 1 reads as false.
  auto it = reply.find(key);
  if (it == reply.end()) return false;
  if (it->is_boolean()) return it->get<bool>();
  return it->is_string() && dori::ascii::equal_ignoring_case(it->get_ref<const std::string&>(), "true");
}

}  // namespace

StoreState::StoreState(std::shared_ptr<const core::SharedCore> context, dori_net::http::Agent agent)
    : context_(std::move(context)), agent_(std::move(agent)) {}

void StoreState::add_listener(ChangeListener listener) {
  auto shared = std::make_shared<const ChangeListener>(std::move(listener));
  std::lock_guard lock(listeners_mutex_);
  listeners_.push_back(std::move(shared));
}

std::vector<std::shared_ptr<const ChangeListener>> StoreState::listeners() const {
  std::lock_guard lock(listeners_mutex_);
  return listeners_;
}

// A tour with real_store set talks to the server like a normal session, so it does not count here.
bool tour_mode(const core::SharedCore& context) { return context.tour.on && !context.tour.real_store; }

bool coins_in_range(std::int64_t coins) { return coins >= 0 && coins <= kMostCoins; }

// Judges numbers only. Text, null and other types pass, and the code that later reads the field
// decides what to do with them.
bool in_range(const Json& value, Figure figure) {
  if (!value.is_number()) return true;
  // Money and fractional values are compared as doubles; whole coins and percents take the integer
  // path below, where nothing is rounded.
  if (figure == Figure::Money || value.is_number_float()) {
    const double most = figure == Figure::Money   ? kMostMoney
                        : figure == Figure::Coins ? static_cast<double>(kMostCoins)
                                                  : static_cast<double>(kMostPercent);
    const double v = value.get<double>();
    return std::isfinite(v) && v >= 0 && v <= most;
  }
  const std::int64_t most = figure == Figure::Coins ? kMostCoins : kMostPercent;
  // Compared before the signed conversion below, because an unsigned value above the signed 64-bit
  // maximum would not survive it.
  if (value.is_number_unsigned()) return value.get<std::uint64_t>() <= static_cast<std::uint64_t>(most);
  const auto v = value.get<std::int64_t>();
  return v >= 0 && v <= most;
}

// A missing member, or an object that is none, counts as in range: optional fields must not get a
// record refused.
bool member_in_range(const Json& object, const char* key, Figure figure) {
  if (!object.is_object()) return true;
  const auto it = object.find(key);
  return it == object.end() || in_range(*it, figure);
}

void log_refused(StoreState& store, const std::string& record) {
  // insert reports true only for a record text not seen before, so a bad entry that comes back
  // with each fetch is logged once. Texts therefore name a kind of record, not a single one.
  const bool first = store.change_fields([&](StoreState::Fields& f) { return f.refused.insert(record).second; });
  if (first) dori_core::log_warn("[store] left out " + record + " whose figures are out of range");
}

// -1 stands for "not known yet". It cannot be mistaken for a real balance from the server, since
// coins_in_range refuses negative ones.
std::int32_t balance(const StoreState& store) {
  return store.with_fields([](const StoreState::Fields& f) { return f.balance.value_or(-1); });
}

bool wallet_loaded(const StoreState& store) {
  return store.with_fields([](const StoreState::Fields& f) { return f.wallet_loaded; });
}

bool is_owner(const StoreState& store) {
  return store.with_fields([](const StoreState::Fields& f) { return f.owner; });
}

bool welcome_gift_available(const StoreState& store) {
  return store.with_fields([](const StoreState::Fields& f) { return f.welcome_gift; });
}

bool is_owned(const StoreState& store, const std::string& item_id) {
  return store.with_fields([&](const StoreState::Fields& f) { return f.owned.count(item_id) > 0; });
}

std::vector<std::string> owned_ids(const StoreState& store) {
  return store.with_fields(
      [](const StoreState::Fields& f) { return std::vector<std::string>(f.owned.begin(), f.owned.end()); });
}

std::optional<Json> cached_object(const StoreState& store) {
  return store.with_fields([](const StoreState::Fields& f) { return f.catalog; });
}

// The fallback is returned for an item that the last stored price table does not list.
std::int32_t value_of(const StoreState& store, const std::string& item_id, std::int32_t fallback) {
  return store.with_fields([&](const StoreState::Fields& f) {
    auto it = f.prices.find(item_id);
    return it == f.prices.end() ? fallback : it->second;
  });
}

std::optional<std::int32_t> full_price_of(const StoreState& store, const std::string& item_id) {
  return store.with_fields([&](const StoreState::Fields& f) -> std::optional<std::int32_t> {
    auto it = f.full_prices.find(item_id);
    if (it == f.full_prices.end()) return std::nullopt;
    return it->second;
  });
}

// The free gift is used up only by a single item: while it is open, "bundle:" ids still go to the
// buying path. Both replies are read as a full wallet, so the balance and the owned ids are up to
// date when this returns.
StoreResult<Json> claim_item(StoreState& store, const std::string& item_id) {
  const bool gift_open = welcome_gift_available(store);
  const char* path = gift_open && !item_id.starts_with("bundle:") ? "/v1/store/welcome-gift" : "/v1/store/buy";
  auto reply = api::post_json(store, path, Json({{"itemId", item_id}}));
  if (!reply) return reply.error();
  return apply_wallet(store, std::move(*reply));
}

// Checks the reply before it changes anything. A wallet without a balance or an owned list, or
// with a balance out of range, leaves the old fields as they were, wallet_loaded included, and is
// reported like an unreachable server.
StoreResult<Json> apply_wallet(StoreState& store, Json reply) {
  const auto balance_value = reply.is_object() ? json::get_i64(reply, "balance") : std::nullopt;
  auto owned = reply.is_object() ? reply.find("owned") : reply.end();
  if (!balance_value || owned == reply.end() || !owned->is_array()) return api::StoreError{kUnreachable, 0};
  if (!coins_in_range(*balance_value)) {
    log_refused(store, "a wallet");
    return api::StoreError{kUnreachable, 0};
  }

  std::set<std::string> owned_ids_now;
  for (const auto& element : *owned) {
    // Elements without a readable id are skipped, and the set folds duplicates into one.
    if (auto id = json::as_string(element)) owned_ids_now.insert(std::move(*id));
  }
  // The tour can hide ownership that the server reports, but it cannot grant it.
  const bool owner = flag_of(reply, "owner") && !store.context().tour.not_owner;
  const bool gift = flag_of(reply, "welcomeGift");
  const std::int64_t gift_until = json::get_i64(reply, "welcomeGiftUntil").value_or(0);
  // Everything is set in one call, so a reader does not see the new balance beside the old owned
  // ids. The cast to 32 bits relies on the check above, so kMostCoins has to fit in 32 bits.
  store.change_fields([&](StoreState::Fields& f) {
    f.balance = static_cast<std::int32_t>(*balance_value);
    f.owner = owner;
    f.welcome_gift = gift;
    f.welcome_gift_until = gift_until;
    f.owned = std::move(owned_ids_now);
    f.wallet_loaded = true;
  });
  // Comes after the change, so listeners that call the getters read the new values.
  notify_changed(store);
  return reply;
}

StoreResult<Json> fetch_wallet(StoreState& store) {
  auto reply = api::get(store, "/v1/store/wallet");
  if (!reply) return reply.error();
  return apply_wallet(store, std::move(*reply));
}

// For replies that carry a balance but no full wallet. The reply is returned in each case, even if
// its balance is missing or refused; only the stored balance depends on the check.
Json apply_balance(StoreState& store, Json reply) {
  const auto value = reply.is_object() ? json::get_i64(reply, "balance") : std::nullopt;
  if (!value) return reply;
  if (!coins_in_range(*value)) {
    log_refused(store, "a balance");
    return reply;
  }
  store.change_fields([&](StoreState::Fields& f) { f.balance = static_cast<std::int32_t>(*value); });
  notify_changed(store);
  return reply;
}

namespace {

// A coin pack's price: a text read as a decimal number, a JSON number, else 0.
double price_value(const Json& pack) {
  auto it = pack.find("price");
  if (it == pack.end()) return 0;
  if (it->is_number()) return it->get<double>();
  if (!it->is_string()) return 0;
  const auto& text = it->get_ref<const std::string&>();
  double value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The whole text has to be used up: "4.99" gives 4.99, while "4.99 EUR" stops at the space and
  // gives 0.
  return ec == std::errc() && end == text.data() + text.size() ? value : 0;
}

// JSON has no form for infinity or NaN, and from_chars accepts texts such as "inf", so these
// become null.
Json float_or_null(double value) { return std::isfinite(value) ? Json(value) : Json(nullptr); }

// The tour's half-price sale: a sale record and halved coin packs.
void apply_tour_sale(Json& reply) {
  if (!reply.is_object()) return;
  const std::int64_t now = dori_net::time::now_millis();
  Json sale = Json::object();
  sale["id"] = "tour_sale";
  sale["name"] = "Black Friday";
  sale["percent"] = 50;
  sale["active"] = true;
  sale["coins"] = true;
  // From one hour ago to four days ahead, in milliseconds, so the sale is running whenever the
  // catalog is fetched.
  sale["from"] = now - 3'600'000;
  sale["until"] = now + 345'600'000;
  reply["sale"] = std::move(sale);
  auto packs = reply.find("coinPacks");
  if (packs == reply.end() || !packs->is_array()) return;
  for (auto& pack : *packs) {
    if (!pack.is_object()) continue;
    const double price = price_value(pack);
    pack["fullPrice"] = float_or_null(price);
    // price * 50 is half the price in cents, and adding 0.5 before floor rounds halves up: 2.25
    // gives 112.5, then 113, then 1.13. The price is written as a number even if it came as text.
    pack["price"] = float_or_null(std::floor(price * 50 + 0.5) / 100);
  }
}

// An item's price and old price as the price tables read them.
bool item_in_range(const Json& item) {
  if (!item.is_object()) return true;
  for (const char* key : {"price", "fullPrice"}) {
    const auto it = item.find(key);
    if (it == item.end()) continue;
    // Uses the conversion that fetch_catalog uses for its tables, so a number written as text is
    // checked too. A price that cannot be read passes here and the item is then skipped by the
    // tables.
    if (const auto value = json::as_i64(*it); value && !coins_in_range(*value)) return false;
  }
  return true;
}

bool pack_in_range(const Json& pack) {
  return member_in_range(pack, "coins", Figure::Coins) && member_in_range(pack, "bonus", Figure::Coins) &&
         member_in_range(pack, "price", Figure::Money) && member_in_range(pack, "fullPrice", Figure::Money);
}

// A bundle's price: a whole number below 0 is none (its items are offered
// together, not bought).
bool bundle_in_range(const Json& bundle) {
  if (member_in_range(bundle, "price", Figure::Coins)) return true;
  const Json& price = bundle.at("price");  // there: out of range
  return price.is_number_integer() && price.get<std::int64_t>() < 0;
}

// Drops the elements of the reply's list that `usable` refuses.
void keep_usable(StoreState& store, Json& reply, const char* list, const std::string& record,
                 bool (*usable)(const Json&)) {
  const auto it = reply.find(list);
  if (it == reply.end() || !it->is_array()) return;
  const auto before = it->size();
  Json kept = Json::array();
  for (Json& element : *it) {
    // Moving out of the old array is fine because it is replaced as a whole below; the check has
    // to see the element before the move.
    if (usable(element)) kept.push_back(std::move(element));
  }
  // Logs once per list, however many elements were dropped.
  if (kept.size() != before) log_refused(store, record);
  *it = std::move(kept);
}

void leave_out_of_range(StoreState& store, Json& catalog) {
  if (!catalog.is_object()) return;
  keep_usable(store, catalog, "items", "a store item", item_in_range);
  keep_usable(store, catalog, "bundles", "a bundle", bundle_in_range);
  keep_usable(store, catalog, "coinPacks", "a coin pack", pack_in_range);
  const auto sale = catalog.find("sale");
  if (sale != catalog.end() && !member_in_range(*sale, "percent", Figure::Percent)) {
    log_refused(store, "a sale");
    // The sale goes as a whole, so readers find a catalog without a sale and not one with a
    // missing percent.
    catalog.erase(sale);
  }
}

}  // namespace

StoreResult<Json> fetch_catalog(StoreState& store) {
  auto reply = api::get(store, "/v1/store/catalog", api::kCatalogLimit);
  if (!reply) return reply.error();
  Json catalog = std::move(*reply);
  // Applied before the range check, so the tour's changed prices pass through the same rules as
  // real ones.
  if (tour_mode(store.context()) && store.context().tour.sale) apply_tour_sale(catalog);
  // Must come before the tables are built: their casts to 32 bits count on prices within the coin
  // range.
  leave_out_of_range(store, catalog);

  store.change_fields([&](StoreState::Fields& f) {
    // The tables are built anew and then swapped in, so an item that left the catalog loses its
    // price. Without an items array they keep their former content.
    auto items = catalog.is_object() ? catalog.find("items") : catalog.end();
    if (catalog.is_object() && items != catalog.end() && items->is_array()) {
      std::map<std::string, std::int32_t> prices;
      std::map<std::string, std::int32_t> full_prices;
      std::map<std::string, std::string> rarities;
      for (const auto& item : *items) {
        if (!item.is_object() || !item.contains("id") || !item.contains("price")) continue;
        auto id = json::as_string(item["id"]);
        auto price = json::as_i64(item["price"]);
        // An item without a readable id and price gets no entry in the tables but stays in the
        // catalog itself.
        if (!id || !price) continue;
        prices[*id] = static_cast<std::int32_t>(*price);
        if (auto full = json::get_i64(item, "fullPrice")) full_prices[*id] = static_cast<std::int32_t>(*full);
        if (auto rarity = json::get_string(item, "rarity")) rarities[*id] = std::move(*rarity);
      }
      f.prices = std::move(prices);
      f.full_prices = std::move(full_prices);
      f.rarities = std::move(rarities);
    }
    f.catalog = catalog;
  });
  return catalog;
}

// Bad quests are dropped one by one, bad single rewards lose only their key, and the remaining
// rewards are passed on. Quest progress and target share the upper limit of coins.
Json rewards_in_range(StoreState& store, Json rewards) {
  if (!rewards.is_object()) return rewards;
  keep_usable(store, rewards, "quests", "a quest", [](const Json& quest) {
    return member_in_range(quest, "coins", Figure::Coins) && member_in_range(quest, "progress", Figure::Coins) &&
           member_in_range(quest, "target", Figure::Coins);
  });
  for (const char* key : {"loginCoins", "adCoins", "weeklyBonus"}) {
    if (member_in_range(rewards, key, Figure::Coins)) continue;
    log_refused(store, "a reward");
    rewards.erase(key);
  }
  return rewards;
}

StoreResult<Json> claim_quest(StoreState& store, const std::string& quest_id) {
  auto reply = api::post_json(store, "/v1/rewards/quest", Json({{"questId", quest_id}}));
  if (!reply) return reply.error();
  // Updates the stored balance if the reply has one, and gives the caller the full reply.
  return apply_balance(store, std::move(*reply));
}

StoreResult<Json> redeem_referral(StoreState& store, const std::string& code) {
  // The tour answers by itself with a 404 and sends nothing.
  if (tour_mode(store.context())) return api::StoreError{"No player has that code", 404};
  return api::post_json(store, "/v1/referral/redeem", Json({{"code", code}}));
}

// Writes the trimmed code over any earlier one, so a single code is pending at a time. If the
// directory cannot be made, that status is returned and no write is tried.
dori::Status save_pending_referral(const StoreState& store, const std::string& code) {
  const std::filesystem::path config = store.context().env.data_dir / "config";
  if (auto made = dori_core::files::create_dirs(config); !made) return made;
  return dori_core::files::write_atomic(config / "pending-referral.txt",
                                        std::string(dori_core::files::trim_java(code)));
}

StoreResult<Json> admin_grant_item(StoreState& store, const std::string& target,
                                   const std::optional<std::string>& item_id, bool grant) {
  Json body = Json::object();
  body["target"] = target;
  // No item is sent as an explicit null, so the key is in the body either way. The reply is not
  // applied to the local wallet.
  body["itemId"] = item_id ? Json(*item_id) : Json(nullptr);
  body["grant"] = grant;
  return api::post_json(store, "/v1/admin/store/item", body);
}

StoreResult<Json> admin_grant_coins(StoreState& store, const std::string& target, std::int32_t amount,
                                    const std::string& note) {
  Json body = Json::object();
  body["target"] = target;
  body["amount"] = amount;
  body["note"] = note;
  return api::post_json(store, "/v1/admin/store/coins", body);
}

}  // namespace dori_net::social::store

namespace dori_net::social::wishlist {

using dori_core::Json;

namespace {

// The capacity after an append: doubled while the list fills three quarters.
std::size_t grown(std::size_t capacity, std::size_t count) {
  // At 16 the limit is 16 - 4 = 12, so the twelfth id raises the capacity to 32, and the next
  // doubling comes with the twenty-fourth. The floor of 16 also covers a list whose capacity is
  // still 0.
  capacity = std::max<std::size_t>(capacity, 16);
  while (count >= capacity - capacity / 4) capacity *= 2;
  return capacity;
}

}  // namespace

// False for an id already in the list, which then keeps its place. The capacity is tracked only
// because file_order needs it.
bool Wishlist::add(const std::string& item_id) {
  if (std::find(items.begin(), items.end(), item_id) != items.end()) return false;
  items.push_back(item_id);
  capacity = grown(capacity, items.size());
  return true;
}

bool Wishlist::contains(const std::string& item_id) const {
  return std::find(items.begin(), items.end(), item_id) != items.end();
}

// The capacity stays as it is, so the ids that remain are still ordered for the larger table.
bool Wishlist::remove(const std::string& item_id) {
  auto it = std::find(items.begin(), items.end(), item_id);
  if (it == items.end()) return false;
  items.erase(it);
  return true;
}

// The order depends on both the ids and the capacity: the same ids can come out differently after
// the table has grown.
std::vector<std::string> file_order(const std::vector<std::string>& ids, std::size_t capacity) {
  return dori_core::java_hash::table_order(ids, std::max<std::size_t>(capacity, 16));
}

namespace {

std::filesystem::path wishlist_file(store::StoreState& store) {
  return dori_core::settings::account_config_path(store.context().env.data_dir, "wishlist.json");
}

}  // namespace

// The returned object holds the wishlist mutex for as long as it lives. Calling load or is_loaded
// again on the same thread meanwhile would block on it.
Locked load(store::StoreState& store) {
  Locked locked(store.wishlist_mutex_, store.wishlist_);
  if (locked->loaded) return locked;
  // Set before the read, so the file is read at most once; if there is none, the list starts
  // empty.
  locked->loaded = true;
  auto bytes = dori_core::files::read_file(wishlist_file(store));
  if (!bytes) return locked;
  // Only text elements are ids: a number or a flag in the file is no item.
  for (const std::string& id : dori_core::json_text_list(*bytes).value_or(std::vector<std::string>{})) {
    // Going through add drops repeated ids and grows the capacity as if the player had added them
    // one by one.
    locked->add(id);
  }
  return locked;
}

// Takes no lock, so the caller should still hold the object from load while its list is passed in.
dori::Status save(store::StoreState& store, const Wishlist& list) {
  const std::filesystem::path path = wishlist_file(store);
  dori_core::Json ids = dori_core::Json::array();
  for (const std::string& id : file_order(list.items, list.capacity)) ids.push_back(id);
  // A file on disk that does not parse as a list of texts is dealt with before it would be
  // overwritten. If that step fails, its status is returned and nothing is written.
  if (auto kept = dori_core::files::set_aside_if_unusable(
          path, [](const std::string& bytes) { return dori_core::json_text_list(bytes).has_value(); });
      !kept)
    return kept;
  return dori_core::files::write_atomic(path, dori_net::http::json_body(ids));
}

bool is_loaded(store::StoreState& store) {
  std::lock_guard lock(store.wishlist_mutex_);
  return store.wishlist_.loaded;
}

}  // namespace dori_net::social::wishlist

namespace dori_net::social::advent {

using dori_core::Json;

// A day of "5" gives "?day=5". An unset day, or one of blanks only, adds no query, so the server
// picks the day.
std::string day_query(const core::SharedCore& context) {
  if (!context.tour.advent_day) return {};
  const std::string_view day = dori_core::unicode_space::trim(*context.tour.advent_day);
  if (day.empty()) return {};
  return "?day=" + dori_core::modrinth::form_encode(day);
}

StoreResult<Json> fetch(store::StoreState& store) {
  // In tour mode no request is made, and today's door is shown unopened.
  if (store::tour_mode(store.context())) return sample(store.context(), false);
  return api::get(store, "/v1/advent" + day_query(store.context()));
}

namespace {

Json coins_reward() { return Json::object({{"type", "coins"}, {"amount", 150}, {"name", "150 Coins"}}); }

Json item_reward() {
  return Json::object(
      {{"type", "item"}, {"id", "wear_santa_hat"}, {"itemType", "wear"}, {"name", "Santa Hat"}, {"amount", 1}});
}

Json special_reward() {
  return Json::object({{"day", 21},
                       {"type", "item"},
                       {"id", "cape_silent_night"},
                       {"itemType", "cape"},
                       {"name", "Silent Night"},
                       {"amount", 1},
                       {"worth", 1900}});
}

// The advent day text as a decimal 32-bit number: a sign, then digits only.
std::optional<std::int32_t> day_number(const std::optional<std::string>& text) {
  if (!text) return std::nullopt;
  auto value = json::as_i64(Json(*text));
  // Checked in 64 bits before narrowing, so a larger number gives none and does not wrap to some
  // other day.
  if (!value || *value < INT32_MIN || *value > INT32_MAX) return std::nullopt;
  return static_cast<std::int32_t>(*value);
}

}  // namespace

// Builds a calendar of 24 days around today, which is 21 if the tour names no readable day.
// Numbers outside 1 to 24 are accepted: with 0 every day is locked, with 25 every day lies in the
// past.
Json sample(const core::SharedCore& context, bool opened_today) {
  const std::int32_t today = day_number(context.tour.advent_day).value_or(21);
  Json days = Json::array();
  Json today_reward;
  for (std::int32_t day = 1; day <= 24; ++day) {
    Json entry = Json::object();
    entry["day"] = day;
    if (day == today) {
      entry["state"] = opened_today ? "opened" : "today";
      // Before it is opened, today's door carries no reward, so the calendar does not give away
      // what is inside.
      if (opened_today) entry["reward"] = special_reward();
    } else if (day < today) {
      // Gives past days some variety: with today at 21, days 3, 8, 13 and 18 are missed. The other
      // past days are opened, even ones with the item and odd ones with coins.
      const bool missed = day % 5 == 3;
      entry["state"] = missed ? "missed" : "opened";
      if (!missed) entry["reward"] = day % 2 == 0 ? item_reward() : coins_reward();
    } else {
      entry["state"] = "locked";
    }
    // Copied here because the entry is moved into the list on the next line.
    if (day == today && entry.contains("reward")) today_reward = entry["reward"];
    days.push_back(std::move(entry));
  }
  Json out = Json::object();
  out["running"] = true;
  out["preview"] = true;
  out["today"] = today;
  out["openedToday"] = opened_today;
  out["days"] = std::move(days);
  // Stays out unless a door was opened in this call. With today outside 1 to 24 the loop did not
  // meet it, and there is no reward to report.
  if (opened_today && today >= 1 && today <= 24 && !today_reward.is_null()) out["reward"] = std::move(today_reward);
  return out;
}

}  // namespace dori_net::social::advent
