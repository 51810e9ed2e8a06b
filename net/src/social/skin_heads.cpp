/*
 * Fetches player skins as PNG bytes from the session server, keeps them as files below the data
 * directory and hands them out in memory through cells that complete once. fetch_skin goes from
 * key to profile, from profile to texture address and from there to the bytes, with the cached
 * file as its first choice while fresh and as a fallback later. put_skin and refresh pass changed
 * skins to announce, which replaces the remembered cell before it schedules the listeners. Cells,
 * entries and listeners have separate mutexes, and waiters and listeners are called after these
 * are released.
 */
#include "dori/net/social/skin_heads.hpp"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>

#include "dori/clock.hpp"
#include "dori/core/endpoints.hpp"
#include "dori/core/files/files.hpp"
#include "dori/core/files/text.hpp"
#include "dori/core/gson.hpp"
#include "dori/net/core/hooks.hpp"
#include "dori/net/json.hpp"

namespace dori_net::social::skin_heads {

namespace fs = std::filesystem;
using dori_core::Json;

namespace {

// Age below which fetch_skin serves the cached file without a request. The comparison is strict,
// so a file exactly six hours old is asked for again.
constexpr auto kFreshFor = std::chrono::hours(6);
constexpr auto kRequestLimit = std::chrono::seconds(10);
// A skin is a small PNG; anything larger is refused.
constexpr std::uint64_t kMaxSkinBytes = dori_core::data::skin_library::kMaxSkinBytes;
constexpr std::uint64_t kMaxProfileBytes = 256u << 10;

// None when stat fails, which can happen even after file_exists said yes, since the file may
// vanish in between. Seconds and nanoseconds are added before the cast, so the fraction survives
// as far as WallTime can hold it.
std::optional<dori::clock::WallTime> modified_at(const fs::path& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return std::nullopt;
  auto since_epoch = std::chrono::seconds(st.st_mtim.tv_sec) + std::chrono::nanoseconds(st.st_mtim.tv_nsec);
  return dori::clock::WallTime(std::chrono::duration_cast<dori::clock::WallTime::duration>(since_epoch));
}

bool file_exists(const fs::path& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0;
}

// Sets the file's times to now; false when that fails.
bool touch(const fs::path& path) {
  // timespec wants whole seconds and a remainder below one billion: 1,500,000,000 ns becomes 1 s
  // and 500,000,000 ns.
  auto nanos = std::chrono::duration_cast<std::chrono::nanoseconds>(dori::clock::wall_now().time_since_epoch());
  timespec now{};
  now.tv_sec = static_cast<time_t>(nanos.count() / 1'000'000'000);
  now.tv_nsec = static_cast<long>(nanos.count() % 1'000'000'000);
  // utimensat reads the access time first and the modification time second; modified_at looks at
  // the second.
  const timespec times[2] = {now, now};
  return ::utimensat(AT_FDCWD, path.c_str(), times, 0) == 0;
}

std::optional<std::string> read_cached(const fs::path& path) {
  auto bytes = dori_core::files::read_file(path);
  if (!bytes) return std::nullopt;
  return std::move(*bytes);
}

bool is_hex_digit(char c, bool upper_too) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (upper_too && c >= 'A' && c <= 'F');
}

// The skin address of a session-server profile answer: none when the player
// has no custom skin, an error text when the answer is not usable.
dori::Result<std::optional<std::string>> skin_address(std::string_view body) {
  // The body is JSON whose first property holds Base64 text, which decodes to a second JSON
  // document with the address. The two levels of the result matter to fetch_skin: an error sends
  // it to the cached file, while a success holding none means the player has no custom skin.
  auto profile = dori_core::parse_json(body);
  if (!profile) return dori::Error("profile is not JSON");
  const Json* properties =
      profile->is_object() && profile->contains("properties") ? &(*profile)["properties"] : nullptr;
  if (!properties || !properties->is_array() || properties->empty()) return dori::Error("no properties");
  auto value = json::get_string(properties->front(), "value");
  if (!value) return dori::Error("no textures value");
  auto decoded = dori_core::files::decode_base64(*value);
  if (!decoded) return dori::Error("textures value is not Base64");
  auto textures =
      dori_core::parse_json(std::string_view(reinterpret_cast<const char*>(decoded->data()), decoded->size()));
  if (!textures) return dori::Error("textures value is not JSON");
  // A readable answer without textures, or without SKIN below, is a definite "no custom skin" and
  // therefore not an error.
  if (!textures->is_object() || !textures->contains("textures")) return std::optional<std::string>();
  const Json& inner = (*textures)["textures"];
  if (!inner.is_object() || !inner.contains("SKIN")) return std::optional<std::string>();
  auto url = json::get_string(inner["SKIN"], "url");
  if (!url) return dori::Error("no skin url");
  return std::optional<std::string>(std::move(*url));
}

}  // namespace

bool HeadCell::done() const {
  std::lock_guard lock(mutex_);
  return done_;
}

SkinBytes HeadCell::value() const {
  std::lock_guard lock(mutex_);
  return value_;
}

// False means the cell was already done and the waiter was dropped uncalled, so the caller has to
// use value() itself. The check and the push share the lock that complete takes, so a waiter is
// either in the list complete swaps out or refused, and cannot get lost between the two.
bool HeadCell::add_waiter(Waiter waiter) {
  std::lock_guard lock(mutex_);
  if (done_) return false;
  waiters_.push_back(std::move(waiter));
  return true;
}

// Blocks without a time limit until complete has run. The predicate covers spurious wake-ups and a
// cell that is already done. The thread that is meant to complete the cell must not wait here.
SkinBytes HeadCell::wait() const {
  std::unique_lock lock(mutex_);
  completed_.wait(lock, [this] { return done_; });
  return value_;
}

// The first call wins: a later one returns early, leaves the value alone and calls no waiter.
void complete(HeadCell& cell, SkinBytes value) {
  std::vector<Waiter> waiters;
  {
    std::lock_guard lock(cell.mutex_);
    if (cell.done_) return;
    cell.done_ = true;
    cell.value_ = value;
    waiters.swap(cell.waiters_);
  }
  // Waiters run with the mutex free, so one of them may call value() or add_waiter on this same
  // cell without blocking itself.
  cell.completed_.notify_all();
  for (auto& waiter : waiters) waiter(value);
}

std::shared_ptr<HeadCell> ready(SkinBytes value) {
  auto cell = std::make_shared<HeadCell>();
  complete(*cell, std::move(value));
  return cell;
}

Heads::Heads(std::shared_ptr<const core::SharedCore> context, dori_net::http::Agent agent)
    : context_(std::move(context)), agent_(std::move(agent)) {}

std::shared_ptr<HeadCell> Heads::find(const std::string& key) const {
  std::lock_guard lock(entries_mutex_);
  for (const auto& [entry_key, cell] : entries_) {
    if (entry_key == key) return cell;
  }
  return nullptr;
}

std::vector<std::string> Heads::keys() const {
  std::lock_guard lock(entries_mutex_);
  std::vector<std::string> out;
  out.reserve(entries_.size());
  for (const auto& entry : entries_) out.push_back(entry.first);
  return out;
}

void Heads::add_listener(HeadListener listener) {
  std::lock_guard lock(listeners_mutex_);
  listeners_.push_back(std::make_shared<const HeadListener>(std::move(listener)));
}

std::vector<std::shared_ptr<const HeadListener>> Heads::listeners() const {
  std::lock_guard lock(listeners_mutex_);
  return listeners_;
}

// Entries run from oldest to newest. Remembering a key again moves it to the end, while find does
// not, so eviction follows the last remember and not the last use.
void remember(Heads& heads, std::string key, std::shared_ptr<HeadCell> cell) {
  std::lock_guard lock(heads.entries_mutex_);
  auto& entries = heads.entries_;
  std::erase_if(entries, [&](const auto& entry) { return entry.first == key; });
  // Measured after the old entry is gone and before the new one is added. In a full list,
  // replacing a known key evicts nothing, while a new key pushes out the front entry. Whoever
  // still holds the evicted cell keeps it alive.
  const bool full = entries.size() >= kMaxEntries;
  entries.emplace_back(std::move(key), std::move(cell));
  if (full) entries.erase(entries.begin());
}

bool is_plain_id(std::string_view id) {
  return id.size() == 32 && std::all_of(id.begin(), id.end(), [](char c) { return is_hex_digit(c, true); });
}

// Unlike is_plain_id this takes lower case only, so one player has one key. A key that passes has
// no slash or dot when cache_path makes a file name from it.
bool is_head_key(std::string_view key) {
  return key.size() == 32 && std::all_of(key.begin(), key.end(), [](char c) { return is_hex_digit(c, false); });
}

// Turns "AB-12" into "ab12" and checks nothing, so callers test the result with is_head_key.
std::string player_id(std::string_view uuid) {
  std::string out;
  out.reserve(uuid.size());
  for (char c : uuid) {
    if (c == '-') continue;
    out += (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
  }
  return out;
}

fs::path cache_path(const fs::path& data_dir, std::string_view key) {
  return data_dir / "cache" / "heads" / (std::string(key) + ".png");
}

namespace {

// The texture of a profile answer with a custom skin; nothing otherwise.
std::optional<ProfileSkin> profile_skin_texture(std::string_view body) {
  Json profile;
  if (!dori_core::gson::parse_strict(body, profile)) return std::nullopt;
  auto texture = dori_core::data::skin_library::profile_skin_texture(profile);
  if (!texture || !*texture) return std::nullopt;
  return std::move(**texture);
}

}  // namespace

std::optional<ProfileSkin> ask_profile(const dori_net::http::Agent& agent, std::string_view id) {
  auto req = dori_net::http::Request::get(dori_core::endpoints::current().session_server +
                                          "/session/minecraft/profile/" + std::string(id));
  req.time_limit = kRequestLimit;
  req.body_limit = kMaxProfileBytes;
  auto resp = dori_net::http::request(agent, std::move(req));
  if (!resp || resp->status != 200) return std::nullopt;
  return profile_skin_texture(dori_net::http::read_body_string(*resp));
}

std::optional<std::string> download_texture(const dori_net::http::Agent& agent, const std::string& url) {
  auto req = dori_net::http::Request::get(url);
  req.time_limit = std::chrono::seconds(15);
  req.body_limit = kMaxSkinBytes;
  auto resp = dori_net::http::request(agent, std::move(req));
  if (!resp || resp->status < 200 || resp->status >= 300) return std::nullopt;
  return std::move(resp->body);
}


std::optional<std::string> fetch_skin(const Heads& heads, std::string_view key, bool force) {
  if (!is_head_key(key)) return std::nullopt;
  const fs::path path = cache_path(heads.context().env.data_dir, key);
  if (!force && file_exists(path)) {
    auto modified = modified_at(path);
    // The file is there but its age is unknown: serve it instead of asking the server.
    if (!modified) return read_cached(path);
    const auto now = dori::clock::wall_now();
    // A time in the future, as after the clock was set back, counts as fresh. A file aged 5 h 59
    // min is served from disk, too.
    if (*modified > now || now - *modified < kFreshFor) return read_cached(path);
  }
  auto fallback = [&] { return read_cached(path); };

  auto profile_request = dori_net::http::Request::get(dori_core::endpoints::current().session_server +
                                                      "/session/minecraft/profile/" + std::string(key));
  profile_request.time_limit = kRequestLimit;
  profile_request.body_limit = kMaxProfileBytes;
  auto profile = dori_net::http::request(heads.agent(), std::move(profile_request));
  // The fallback ignores age, so an old skin is shown while the server cannot answer.
  if (!profile || profile->status != 200) return fallback();
  auto address = skin_address(dori_net::http::read_body_string(profile.value()));
  if (!address) return fallback();
  if (!*address) return std::nullopt;

  std::string url = heads.upgrade_http_textures ? https_url(**address) : std::move(**address);
  auto skin_request = dori_net::http::Request::get(std::move(url));
  skin_request.time_limit = kRequestLimit;
  skin_request.body_limit = kMaxSkinBytes;
  auto skin = dori_net::http::request(heads.agent(), std::move(skin_request));
  if (!skin) return fallback();
  if (skin->status != 200) return std::nullopt;
  if (!dori_core::files::create_dirs(path.parent_path())) return fallback();
  if (!dori_core::files::write_atomic(path, skin->body)) return fallback();
  return std::move(skin->body);
}

void notify(const Heads& heads, const std::string& key) {
  // listeners() returns a copy, so a listener may add another one here; the new one is first
  // called on the next notify.
  for (const auto& listener : heads.listeners()) (*listener)(key);
}

namespace {

// Remembers a ready cell for the key and tells the listeners on the UI thread.
void announce(Heads& heads, const std::string& key, std::string png) {
  // Remembered before the task is queued, so a listener that calls find for the key meets the new
  // cell.
  remember(heads, key, ready(std::make_shared<const std::string>(std::move(png))));
  const auto& hooks = heads.context().hooks;
  if (!hooks) return;
  // The weak pointer keeps a queued task from prolonging the life of Heads; if Heads is gone by
  // then, the task does nothing.
  hooks->run_later([weak = heads.weak_from_this(), key] {
    if (auto alive = weak.lock()) notify(*alive, key);
  });
}

}  // namespace

void put_skin(Heads& heads, std::string_view player, std::string png) {
  const std::string key = player_id(player);
  if (!is_head_key(key)) return;
  const fs::path path = cache_path(heads.context().env.data_dir, key);
  // The same bytes as on disk: renewing the file time makes fetch_skin treat it as fresh, and the
  // listeners are not bothered.
  if (auto old = read_cached(path); old && *old == png) {
    if (touch(path)) return;
  } else if (dori_core::files::create_dirs(path.parent_path())) {
    // A failed write is ignored, as the skin is still announced and served from memory.
    static_cast<void>(dori_core::files::write_atomic(path, png));
  }
  announce(heads, key, std::move(png));
}

void refresh(Heads& heads, std::string_view player) {
  const std::string key = player_id(player);
  if (!is_head_key(key)) return;
  // Has to be read before the forced fetch, which overwrites the file. When the request fails,
  // fetch_skin returns the cached bytes, they equal these, and nothing is announced.
  auto before = read_cached(cache_path(heads.context().env.data_dir, key));
  auto fresh = fetch_skin(heads, key, true);
  if (!fresh || (before && *before == *fresh)) return;
  announce(heads, key, std::move(*fresh));
}

}  // namespace dori_net::social::skin_heads
