#pragma once
// Emotes: the catalogue's emote offers, their ownership, the per-account
// eight-slot wheel in cosmetics-emotes.json, the process-wide store of
// parsed animations and the "dori-emotes" worker that loads them one job
// at a time.

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "dori/core/data/emotes/animation.hpp"
#include "dori/core/json.hpp"
#include "dori/lru_bytes.hpp"
#include "dori/result.hpp"

namespace dori_core {
struct Env;
}

namespace dori_core::data::emotes {

struct EmoteOffer {
  std::string id;  // without "emote_"
  std::string name;
  std::string description;
  std::string accent = "#8b7cf6";
  std::optional<std::string> anim;  // the animation's file id
  std::uint32_t price = 0;
  bool in_store = false;
  bool operator==(const EmoteOffer&) const = default;
};

inline constexpr std::size_t kWheelSlots = 8;

struct Wheel {
  std::array<std::optional<std::string>, kWheelSlots> slots;
  bool operator==(const Wheel&) const = default;
};

std::vector<EmoteOffer> catalog(const Env& env);
std::optional<EmoteOffer> find(const Env& env, std::string_view emote_id);
std::vector<EmoteOffer> owned(const Env& env);
std::vector<EmoteOffer> in_store(const Env& env);
bool is_owned(std::string_view emote_id);

// The wheel of a cosmetics-emotes.json document.
Wheel read_wheel(const Json& document);
// The first slot holding the emote, owned or not.
std::optional<std::size_t> slot_of(const std::filesystem::path& data_dir, std::string_view emote_id);
// The emote in the slot while the player owns it.
std::optional<std::string> slot(const std::filesystem::path& data_dir, std::size_t slot);
// Every slot's emote while the player owns it, from one read of the file.
Wheel owned_slots(const std::filesystem::path& data_dir);
// Puts the emote into the slot (swapping with a slot that held it) or
// empties the slot, and records the emote as known. Fails with "no such
// slot" or "Couldn't save the emote wheel". Both wait for the disk: never
// on the UI thread.
dori::Status set_slot(const Env& env, std::size_t slot, const std::optional<std::string>& emote_id);
// Puts an emote that is not on the wheel into the first slot without an
// owned emote; nothing when every slot holds one.
dori::Status add_to_wheel(const Env& env, std::string_view emote_id);

// The parsed animations of the process, kept up to kKeptAnimationBytes (the
// least recently asked for out), and who waits for one being loaded.
inline constexpr std::uint64_t kKeptAnimationBytes = std::uint64_t{16} << 20;
struct Animations {
  using Callback = std::function<void(const std::shared_ptr<const Emote>&)>;
  std::mutex mutex;
  dori::LruBytes<std::string, std::shared_ptr<const Emote>> loaded{kKeptAnimationBytes};
  std::map<std::string, std::vector<Callback>, std::less<>> waiting;
};
Animations& animations();

// The offer's parsed animation, when it is loaded.
std::shared_ptr<const Emote> cached(const EmoteOffer& offer);

// Queues a job for the "dori-emotes" thread (started on first use); jobs
// run one after another in queue order. False, the job dropped, when the
// thread could not be started.
bool post_job(std::function<void()> job);
// From now on (until called with false) the worker takes no job, as when
// it could not be started.
void refuse_jobs_for_tests(bool refuse);

// Hands the offer's animation to `callback`: at once when it is loaded,
// else on the emote worker once it is (a job is queued for the first
// waiter). Only a verified item file of at most 8 MiB is parsed; when
// there is none, it doesn't parse or the worker could not be started, the
// waiters are dropped uncalled and a later request tries again.
void request_animation(const std::filesystem::path& data_dir, const EmoteOffer& offer, Animations::Callback callback);

inline constexpr std::size_t kAnimationLimit = 8ull << 20;

}  // namespace dori_core::data::emotes
