#pragma once
// The store state: the client's copy of the wallet (balance, owned items,
// owner and welcome-gift flags), of the last catalogue with its price tables,
// and the wishlist; the store requests that change it, the pending referral
// code and the advent calendar. Requests block: worker threads only.
// Accessors take the store lock for one read and may run on any thread.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "dori/core/json.hpp"
#include "dori/net/core/context.hpp"
#include "dori/net/http.hpp"
#include "dori/net/social/errors.hpp"
#include "dori/result.hpp"

namespace dori_net::social::store {
class StoreState;
}

namespace dori_net::social::wishlist {

// The wishlist: item ids without duplicates, and the table capacity a Java
// hash set of them would have (it fixes the order of the file).
struct Wishlist {
  std::vector<std::string> items;
  std::size_t capacity = 16;
  bool loaded = false;  // the file was read in this process

  // Appends a new id and grows the capacity; false when already listed.
  bool add(const std::string& item_id);
  // Removes an id; the capacity stays.
  bool remove(const std::string& item_id);
  // Whether the item is on the list (the welcome-gift flag is
  // store::welcome_gift_available).
  bool contains(const std::string& item_id) const;
};

// The wishlist with its lock held until the value goes.
class Locked {
 public:
  Wishlist* operator->() const { return list_; }
  Wishlist& operator*() const { return *list_; }

 private:
  friend Locked load(store::StoreState& store);
  Locked(std::mutex& mutex, Wishlist& list) : lock_(mutex), list_(&list) {}
  std::unique_lock<std::mutex> lock_;
  Wishlist* list_;
};

// The wishlist, read from its per-account file on the first call of the
// process; the lock is held until the result goes.
Locked load(store::StoreState& store);
// Writes the list to its per-account file, the ids in `file_order`; a file
// `load` could not read is kept aside first.
dori::Status save(store::StoreState& store, const Wishlist& list);
// Whether `load` has read the file already (a later `load` reads nothing).
bool is_loaded(store::StoreState& store);

// The ids in the order a Java hash set of `capacity` buckets lists them.
std::vector<std::string> file_order(const std::vector<std::string>& ids, std::size_t capacity);

}  // namespace dori_net::social::wishlist

namespace dori_net::social::store {

using ChangeListener = std::function<void()>;

class StoreState {
 public:
  StoreState(std::shared_ptr<const core::SharedCore> context, dori_net::http::Agent agent);

  const core::SharedCore& context() const { return *context_; }
  const dori_net::http::Agent& agent() const { return agent_; }

  void add_listener(ChangeListener listener);
  std::vector<std::shared_ptr<const ChangeListener>> listeners() const;

  // The fields under the store lock.
  struct Fields {
    std::optional<dori_core::Json> catalog;
    std::optional<std::int32_t> balance;
    std::set<std::string> owned;
    std::map<std::string, std::int32_t> prices;
    std::map<std::string, std::int32_t> full_prices;
    std::map<std::string, std::string> rarities;
    std::int64_t welcome_gift_until = 0;
    bool wallet_loaded = false;
    bool owner = false;
    bool welcome_gift = false;
    std::set<std::string> refused;  // the kinds of record left out and logged so far
  };
  // Runs `read` with the fields under the store lock.
  template <class F>
  auto with_fields(F&& read) const {
    std::lock_guard lock(mutex_);
    return read(fields_);
  }
  template <class F>
  auto change_fields(F&& change) {
    std::lock_guard lock(mutex_);
    return change(fields_);
  }

 private:
  friend wishlist::Locked wishlist::load(StoreState& store);
  friend bool wishlist::is_loaded(StoreState& store);

  std::shared_ptr<const core::SharedCore> context_;
  dori_net::http::Agent agent_;
  mutable std::mutex mutex_;
  Fields fields_;
  std::mutex wishlist_mutex_;
  wishlist::Wishlist wishlist_;
  mutable std::mutex listeners_mutex_;
  std::vector<std::shared_ptr<const ChangeListener>> listeners_;
};

// Accessors.
std::int32_t balance(const StoreState& store);  // -1 while unknown
bool wallet_loaded(const StoreState& store);
bool is_owner(const StoreState& store);
bool welcome_gift_available(const StoreState& store);
bool is_owned(const StoreState& store, const std::string& item_id);
std::vector<std::string> owned_ids(const StoreState& store);
std::optional<dori_core::Json> cached_object(const StoreState& store);
std::int32_t value_of(const StoreState& store, const std::string& item_id, std::int32_t fallback);
std::optional<std::int32_t> full_price_of(const StoreState& store, const std::string& item_id);

// The ranges a figure of the service must fall in to be shown: a count of
// coins (a price, a balance, a coin pack's coins or bonus), an amount of
// money (a coin pack's price in its currency) and a percent. A record with
// a figure outside its range is left out whole: never a negative or absurd
// number on a button.
inline constexpr std::int64_t kMostCoins = 1'000'000'000;
inline constexpr double kMostMoney = 10'000;
inline constexpr std::int64_t kMostPercent = 100;
enum class Figure { Coins, Money, Percent };
bool coins_in_range(std::int64_t coins);
// Whether a JSON number lies in the figure's range, from 0 up; a value of
// another kind passes (its readers take it as missing).
bool in_range(const dori_core::Json& value, Figure figure);
// The same of an object's member; a missing member passes.
bool member_in_range(const dori_core::Json& object, const char* key, Figure figure);
// Logs that a record of this kind ("a coin pack") was left out, the first
// time this client leaves one out.
void log_refused(StoreState& store, const std::string& record);

// Buys the item, or claims it as the welcome gift while that is open (a
// "bundle:" id is always bought); the reply goes through apply_wallet.
StoreResult<dori_core::Json> claim_item(StoreState& store, const std::string& item_id);
// Replaces the wallet fields from a wallet reply and calls the listeners;
// "Couldn't reach the Dori server" when it has no usable balance (one within
// the range of coins) or owned list.
StoreResult<dori_core::Json> apply_wallet(StoreState& store, dori_core::Json reply);
// GET /v1/store/wallet, then apply_wallet.
StoreResult<dori_core::Json> fetch_wallet(StoreState& store);
// Takes a usable "balance" (within the range of coins) over and calls the
// listeners; gives the reply back.
dori_core::Json apply_balance(StoreState& store, dori_core::Json reply);
// GET /v1/store/catalog with the tour sale applied and the records with a
// figure out of range left out (items, bundles, coin packs, the sale; a
// bundle's negative price stays: it has none); the price tables and the
// cached catalogue follow the reply.
StoreResult<dori_core::Json> fetch_catalog(StoreState& store);
// The rewards reply without its quests whose coins, progress or target are
// out of range, and without the daily, ad or weekly coins when out of range
// (they read as none).
dori_core::Json rewards_in_range(StoreState& store, dori_core::Json rewards);
StoreResult<dori_core::Json> claim_quest(StoreState& store, const std::string& quest_id);
StoreResult<dori_core::Json> redeem_referral(StoreState& store, const std::string& code);
// Keeps a referral code in config/pending-referral.txt until sign-in.
dori::Status save_pending_referral(const StoreState& store, const std::string& code);
// POST /v1/admin/store/item {"target", "itemId" (or null), "grant"}.
StoreResult<dori_core::Json> admin_grant_item(StoreState& store, const std::string& target,
                                              const std::optional<std::string>& item_id, bool grant);
StoreResult<dori_core::Json> admin_grant_coins(StoreState& store, const std::string& target, std::int32_t amount,
                                               const std::string& note);

// Whether the tour answers from samples (tour on, real store off).
bool tour_mode(const core::SharedCore& context);

}  // namespace dori_net::social::store

namespace dori_net::social::advent {

// GET /v1/advent with the day query, or the sample in the tour.
StoreResult<dori_core::Json> fetch(store::StoreState& store);
// "?day={}" with the trimmed, form-encoded dori.adventDay, or empty.
std::string day_query(const core::SharedCore& context);
// The built-in calendar of the tour.
dori_core::Json sample(const core::SharedCore& context, bool opened_today);

}  // namespace dori_net::social::advent
