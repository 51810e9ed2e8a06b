// The Store's wallet refresh, bundle purchase and catalogue prefetch.

#include "dori/launcher/screens/store/view/tasks.hpp"

#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <thread>

#include "dori/core/data/cape_library/library.hpp"
#include "dori/immortal.hpp"
#include "dori/launcher/common/log.hpp"
#include "dori/net/social/api.hpp"
#include "dori/net/social/store.hpp"
#include "dori/thread.hpp"

namespace dori_launcher::screens::store::view {
namespace {

namespace social_store = dori_net::social::store;

// Set while a store catalogue fetch runs: every Store visit used to start
// one, and every wallet refresh another while none was cached.
std::atomic<bool> g_prefetching{false};

// What a landed catalogue calls, kept past the process's static destruction:
// a detached prefetch may still end then.
struct Landed {
  std::mutex lock;
  std::function<void()> call;
};
Landed& landed_hook() {
  static dori::Immortal<Landed> hook;
  return *hook;
}

// Calls what a landed catalogue calls, if anything.
void tell_landed() {
  std::function<void()> landed;
  {
    Landed& hook = landed_hook();
    const std::lock_guard hold(hook.lock);
    landed = hook.call;
  }
  if (landed) landed();
}

// Fetches the catalogue with the flight taken, gives it back however the
// fetch ends, and tells what it brought.
void fetch_taken(social_store::StoreState& store) {
  struct Done {
    ~Done() { g_prefetching = false; }
  };
  const bool fetched = [&] {
    const Done done;
    return static_cast<bool>(social_store::fetch_catalog(store));
  }();
  if (fetched) tell_landed();
}

// Fetches the catalogue on this thread unless a fetch runs already. Called
// with no catalogue cached: a flight that ended between that look and this
// one's start has cached it, and none is asked again.
void fetch_in_flight(social_store::StoreState& store) {
  if (g_prefetching.exchange(true)) return;
  if (social_store::cached_object(store)) {
    g_prefetching = false;
    return;
  }
  fetch_taken(store);
}

}  // namespace

WalletView refresh_wallet(social_store::StoreState& store, const dori_core::Env& env) {
  if (auto reply = dori_net::social::api::get(store, "/v1/store/wallet")) {
    if (social_store::apply_wallet(store, std::move(*reply))) {
      dori_core::data::cape_library::entries(env);
      if (!social_store::cached_object(store)) fetch_in_flight(store);
    }
  }
  // The wishlist's file is read here on its first use, not on the UI thread.
  (void)dori_net::social::wishlist::load(store);
  return WalletView{social_store::is_owner(store), social_store::owned_ids(store)};
}

Purchase buy_bundle(social_store::StoreState& store, const std::string& item_id) {
  auto reply = social_store::claim_item(store, item_id);
  if (!reply) return reply.error().message;
  return std::monostate{};
}

std::optional<dori_core::Json> catalog_after_flight(social_store::StoreState& store) {
  if (!social_store::cached_object(store)) fetch_in_flight(store);
  // A fetch of another thread ends within the request's own time limit.
  while (g_prefetching.load()) std::this_thread::sleep_for(std::chrono::milliseconds(20));
  return social_store::cached_object(store);
}

bool catalog_prefetch_running() { return g_prefetching.load(); }

void on_catalogue_landed(std::function<void()> landed) {
  Landed& hook = landed_hook();
  const std::lock_guard hold(hook.lock);
  hook.call = std::move(landed);
}

bool prefetch_catalog(const std::shared_ptr<social_store::StoreState>& store) {
  if (!store || g_prefetching.exchange(true)) return false;
  const dori::Status started = dori::thread::spawn_detached("", [store] { fetch_taken(*store); });
  if (!started) {
    g_prefetching = false;
    log_warn("The store catalogue could not be fetched ahead", started.error());
  }
  return started.ok();
}

}  // namespace dori_launcher::screens::store::view
