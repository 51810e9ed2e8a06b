/*
 * Offers emotes from the catalogue, keeps the wheel of chosen emotes in a file, and loads
 * animations in the background. Catalogue items become EmoteOffers whose ids have lost their
 * prefix, and the wheel stores those same short ids. Animations are fetched and parsed on one
 * worker thread, and the shared Animations store keeps both the loaded results and the callbacks
 * still waiting. The store and the job queue each have their own mutex, and callbacks run with
 * neither held.
 */
#include "dori/core/data/emotes/emotes.hpp"

#include <fcntl.h>

#include <condition_variable>
#include <deque>

#include "data/offer_lists.hpp"
#include "dori/core/data/catalog/catalog.hpp"
#include "dori/core/data/catalog/item_files.hpp"
#include "dori/core/data/equip_file.hpp"
#include "dori/core/env.hpp"
#include "dori/core/files/files.hpp"
#include "dori/core/folder_io.hpp"
#include "dori/core/log.hpp"
#include "dori/core/modinfo/modinfo.hpp"
#include "dori/core/network/backend.hpp"
#include "dori/core/settings/json_file.hpp"
#include "dori/thread.hpp"
#include "dori/guards.hpp"

namespace dori_core::data::emotes {

namespace fs = std::filesystem;

namespace {

constexpr const char* kFileName = "cosmetics-emotes.json";
// Catalogue and ownership ids carry this prefix, offers and the wheel file do not: emote_wave is
// wave here, and is_owned puts the prefix back.
constexpr std::string_view kPrefix = "emote_";

std::optional<EmoteOffer> offer_of(const Json& item) {
  if (!item.is_object()) return std::nullopt;
  const auto id = catalog::text(item, "id");
  if (!id || !id->starts_with(kPrefix)) return std::nullopt;
  EmoteOffer offer;
  offer.id = id->substr(kPrefix.size());
  // Without a name the full catalogue id is shown, prefix included. Only an item lacking a
  // prefixed id is refused outright; other absent fields get a default or stay unset.
  offer.name = catalog::text(item, "name").value_or(*id);
  offer.description = catalog::text(item, "description").value_or("");
  if (auto price = catalog::price(item, "price")) offer.price = static_cast<std::uint32_t>(*price);
  offer.in_store = catalog::flag(item, "inStore");
  if (auto accent = catalog::text(item, "accent")) offer.accent = std::move(*accent);
  if (auto files = item.find("files"); files != item.end() && files->is_object()) {
    offer.anim = catalog::text(*files, "anim");
  }
  return offer;
}

Wheel wheel_of(const fs::path& data_dir) { return read_wheel(equip_file::read(data_dir, kFileName)); }

struct Worker {
  std::mutex mutex;
  std::condition_variable ready;
  std::deque<std::function<void()>> jobs;
  bool taking = false;  // the thread runs and takes jobs

  void run() {
    for (;;) {
      std::function<void()> job;
      {
        std::unique_lock lock(mutex);
        // The predicate covers spurious wake-ups and also a job posted before the thread began to
        // wait, whose notification nobody received.
        ready.wait(lock, [this] { return !jobs.empty(); });
        job = std::move(jobs.front());
        jobs.pop_front();
      }
      // Run after the lock is released, so other threads can post while a job is loading. Jobs run
      // one at a time, in the order posted.
      job();
    }
  }
};

// Shared with the thread, which outlives every static.
std::shared_ptr<Worker> worker() {
  static const std::shared_ptr<Worker> shared = [] {
    auto w = std::make_shared<Worker>();
    // Held until `taking` is set, so the new thread cannot get past its first lock in run()
    // earlier. If the thread does not start, `taking` stays false and post_job refuses work.
    const std::lock_guard lock(w->mutex);
    const dori::Status started = dori::thread::spawn_behind("dori-emotes", [w] { w->run(); });
    w->taking = started.ok();
    if (!started.ok()) log_warn("No emote animation can be loaded: " + started.error().full());
    return w;
  }();
  return shared;
}

// Null covers each failure alike: no file, too large or unreadable, not JSON, or not a valid
// animation. The test for an opening brace turns away other content before it is parsed.
std::shared_ptr<const Emote> load_animation(const fs::path& data_dir, const std::string& file_id,
                                            const std::string& name) {
  const auto path = catalog::fetch_file(data_dir, file_id, false);
  if (!path) return nullptr;
  auto bytes = folder_io::read_regular(AT_FDCWD, *path, kAnimationLimit);
  if (!bytes || !bytes->starts_with('{')) return nullptr;
  auto document = parse_json(*bytes);
  if (!document) return nullptr;
  auto emote = parse_animation(*document, name);
  if (!emote) return nullptr;
  return std::make_shared<const Emote>(std::move(*emote));
}

}  // namespace

// Shares its name with the namespace catalog. A name before :: is looked up only among namespaces
// and types, so the qualified calls here still reach the namespace.
std::vector<EmoteOffer> catalog(const Env& env) {
  std::vector<EmoteOffer> out;
  for (const Json& item : catalog::items_of_type(env, "emote")) {
    if (auto offer = offer_of(item)) out.push_back(std::move(*offer));
  }
  return out;
}

std::optional<EmoteOffer> find(const Env& env, std::string_view emote_id) {
  return offer_lists::find(catalog(env), emote_id);
}

std::vector<EmoteOffer> owned(const Env& env) {
  std::vector<EmoteOffer> out;
  // The temporary list lives until the loop ends, so its offers can be moved out.
  for (EmoteOffer& offer : catalog(env)) {
    if (is_owned(offer.id)) out.push_back(std::move(offer));
  }
  return out;
}

std::vector<EmoteOffer> in_store(const Env& env) {
  return offer_lists::in_store(catalog(env));
}

bool is_owned(std::string_view emote_id) {
  return network::backend()->is_owned(std::string(kPrefix) + std::string(emote_id));
}

// A document without a usable slots array gives an empty wheel, and entries beyond kWheelSlots are
// ignored.
Wheel read_wheel(const Json& document) {
  Wheel wheel;
  if (!document.is_object()) return wheel;
  auto slots = document.find("slots");
  if (slots == document.end() || !slots->is_array()) return wheel;
  for (std::size_t i = 0; i < kWheelSlots && i < slots->size(); ++i) wheel.slots[i] = modinfo::value_to_text((*slots)[i]);
  return wheel;
}

// Searches the wheel as stored, ownership aside, unlike slot() and owned_slots(). An empty slot
// equals no id.
std::optional<std::size_t> slot_of(const fs::path& data_dir, std::string_view emote_id) {
  const Wheel wheel = wheel_of(data_dir);
  for (std::size_t i = 0; i < kWheelSlots; ++i) {
    if (wheel.slots[i] == emote_id) return i;
  }
  return std::nullopt;
}

std::optional<std::string> slot(const fs::path& data_dir, std::size_t slot) {
  if (slot >= kWheelSlots) return std::nullopt;
  return owned_slots(data_dir).slots[slot];
}

// Hides emotes that are not owned in the returned copy only; the file keeps them, so they show
// again once is_owned says yes.
Wheel owned_slots(const fs::path& data_dir) {
  Wheel wheel = wheel_of(data_dir);
  for (auto& id : wheel.slots) {
    if (id && !is_owned(*id)) id.reset();
  }
  return wheel;
}

dori::Status set_slot(const Env& env, std::size_t slot, const std::optional<std::string>& emote_id) {
  dori::thread::note_blocking("emotes::set_slot", env.data_dir.native());
  if (emote_id) settings::mark_locker_show(env.data_dir, "emotes");
  if (slot >= kWheelSlots) return dori::Error("no such slot");
  return equip_file::update(
      env, kFileName,
      [&](Json& document) {
        Wheel wheel = read_wheel(document);
        if (emote_id) {
          // A copy, since the loop may overwrite slots. Putting c into slot 0 of a, b, c turns the
          // wheel into c, b, a: the emote pushed out takes the place c came from. If c was in no
          // slot, the emote pushed out leaves the wheel.
          const std::optional<std::string> displaced = wheel.slots[slot];
          for (auto& held : wheel.slots) {
            if (held == *emote_id) held = displaced;
          }
          wheel.slots[slot] = *emote_id;
        } else {
          wheel.slots[slot].reset();
        }
        Json slots = Json::array();
        // Empty slots are written as null so that later ones keep their positions.
        for (const auto& held : wheel.slots) slots.push_back(held ? Json(*held) : Json(nullptr));
        document["slots"] = std::move(slots);

        // The list of known ids only grows here: an id is added once, and clearing a slot removes
        // nothing from it.
        Json known = Json::array();
        if (auto it = document.find("known"); it != document.end() && it->is_array()) known = *it;
        if (emote_id && std::find(known.begin(), known.end(), Json(*emote_id)) == known.end()) {
          known.push_back(*emote_id);
        }
        document["known"] = std::move(known);
      },
      "Couldn't save the emote wheel");
}

dori::Status add_to_wheel(const Env& env, std::string_view emote_id) {
  dori::thread::note_blocking("emotes::add_to_wheel", env.data_dir.native());
  // Held over both the search and the write, so the slot found free is still free for anyone who
  // takes the same lock.
  files::PathLock lock(equip_file::path(env.data_dir, kFileName));
  if (slot_of(env.data_dir, emote_id)) return dori::ok();
  for (std::size_t i = 0; i < kWheelSlots; ++i) {
    // slot() reads an emote that is not owned as empty, so its place can be taken. When every slot
    // is filled the wheel stays as it is.
    if (!slot(env.data_dir, i)) return set_slot(env, i, std::string(emote_id));
  }
  return dori::ok();
}

Animations& animations() {
  // Created on first use, which the language makes safe for several threads at once.
  static Animations store;
  return store;
}

std::shared_ptr<const Emote> cached(const EmoteOffer& offer) {
  if (!offer.anim) return nullptr;
  Animations& store = animations();
  std::lock_guard lock(store.mutex);
  const std::shared_ptr<const Emote>* kept = store.loaded.find(*offer.anim);
  // The shared pointer is copied while the lock is held, so the emote stays alive for the caller
  // even if the store lets it go. Nothing is loaded here.
  return kept ? *kept : nullptr;
}

// False means the job was not taken and will not run, so the caller has to undo whatever it set up
// for it.
bool post_job(std::function<void()> job) {
  const std::shared_ptr<Worker> w = worker();
  {
    std::lock_guard lock(w->mutex);
    if (!w->taking) return false;
    w->jobs.push_back(std::move(job));
  }
  // Notified after the lock is released, so the woken thread does not have to wait for the mutex
  // at once.
  w->ready.notify_one();
  return true;
}

// Affects new jobs only: run() does not look at `taking`, so jobs already queued still run.
void refuse_jobs_for_tests(bool refuse) {
  const std::shared_ptr<Worker> w = worker();
  std::lock_guard lock(w->mutex);
  w->taking = !refuse;
}

// The callback runs on the calling thread when the animation is already loaded, otherwise later on
// the worker thread. It is not called at all if the offer has no animation or the load fails.
void request_animation(const fs::path& data_dir, const EmoteOffer& offer, Animations::Callback callback) {
  if (!offer.anim) return;
  const std::string file_id = *offer.anim;
  Animations& store = animations();
  std::shared_ptr<const Emote> ready;
  bool first = false;
  {
    std::lock_guard lock(store.mutex);
    if (const std::shared_ptr<const Emote>* kept = store.loaded.find(file_id)) {
      ready = *kept;
    } else {
      auto& waiters = store.waiting[file_id];
      // Only the first waiter for a file queues a load. Two requests made during one load share a
      // single job, and both callbacks are called when it ends.
      first = waiters.empty();
      waiters.push_back(std::move(callback));
    }
  }
  if (ready) {
    // `callback` is still intact here, since it is moved only in the branch that leaves `ready`
    // empty.
    callback(ready);
    return;
  }
  if (!first) return;
  const bool queued = post_job([data_dir, file_id, name = offer.id] {
    std::shared_ptr<const Emote> emote = load_animation(data_dir, file_id, name);
    std::vector<Animations::Callback> waiters;
    std::vector<std::shared_ptr<const Emote>> dropped;  // let go after the lock
    {
      Animations& s = animations();
      std::lock_guard lock(s.mutex);
      if (auto it = s.waiting.find(file_id); it != s.waiting.end()) {
        // Taken out together with the entry, even when loading failed, so that a later request
        // finds no waiters and starts a new load.
        waiters = std::move(it->second);
        s.waiting.erase(it);
      }
      // insert hands back what it removed, and keeping that in `dropped` means large emotes are
      // freed after the mutex is released.
      if (emote) dropped = s.loaded.insert(file_id, emote, emote->bytes());
    }
    if (!emote) return;
    // Called without the lock, so a callback may itself call cached() or request_animation()
    // without deadlocking on the store.
    for (const auto& waiter : waiters) waiter(emote);
  });
  if (queued) return;
  // Nothing loads it: the request fails as one for a missing file does.
  std::vector<Animations::Callback> dropped;  // let go of outside the lock
  {
    std::lock_guard lock(store.mutex);
    if (auto it = store.waiting.find(file_id); it != store.waiting.end()) {
      dropped = std::move(it->second);
      store.waiting.erase(it);
    }
  }
}

}  // namespace dori_core::data::emotes
