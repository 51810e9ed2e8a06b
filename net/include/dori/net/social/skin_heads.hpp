#pragma once
// Player skins for heads: skins looked up at the Mojang session server,
// kept as cache/heads/{key}.png and in a bounded list of shared one-shot
// results, with listeners told on the UI thread when a player's skin
// changed. A key is a player id without "-", in lower case; only 32
// lower-case hex digits ever name a file or a session-server path.

#include <condition_variable>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "dori/core/data/skin_library.hpp"
#include "dori/net/core/context.hpp"
#include "dori/net/http.hpp"

namespace dori_net::social::skin_heads {

// Skin PNG bytes, shared between the list and its readers.
using SkinBytes = std::shared_ptr<const std::string>;
using Waiter = std::function<void(const SkinBytes& png)>;
using HeadListener = std::function<void(const std::string& key)>;

inline constexpr std::size_t kMaxEntries = 300;

// A one-shot result: pending until completed once.
class HeadCell {
 public:
  bool done() const;
  SkinBytes value() const;
  // Adds a waiter called by the completion; false (and not added) when the
  // cell is already done.
  bool add_waiter(Waiter waiter);
  // Blocks until the cell is done; its value.
  SkinBytes wait() const;

 private:
  friend void complete(HeadCell& cell, SkinBytes value);
  mutable std::mutex mutex_;
  mutable std::condition_variable completed_;
  bool done_ = false;
  SkinBytes value_;
  std::vector<Waiter> waiters_;
};

class Heads : public std::enable_shared_from_this<Heads> {
 public:
  Heads(std::shared_ptr<const core::SharedCore> context, dori_net::http::Agent agent);

  const core::SharedCore& context() const { return *context_; }
  const dori_net::http::Agent& agent() const { return agent_; }

  // The cell of a key, or nothing.
  std::shared_ptr<HeadCell> find(const std::string& key) const;
  std::vector<std::string> keys() const;  // oldest first

  void add_listener(HeadListener listener);
  std::vector<std::shared_ptr<const HeadListener>> listeners() const;

  // Skin addresses move from http to https; tests serving plain http on
  // the loopback turn it off.
  bool upgrade_http_textures = true;

 private:
  friend void remember(Heads& heads, std::string key, std::shared_ptr<HeadCell> cell);
  std::shared_ptr<const core::SharedCore> context_;
  dori_net::http::Agent agent_;
  mutable std::mutex entries_mutex_;
  std::vector<std::pair<std::string, std::shared_ptr<HeadCell>>> entries_;
  mutable std::mutex listeners_mutex_;
  std::vector<std::shared_ptr<const HeadListener>> listeners_;
};

// 32 hex digits in any letter case: a player id in its plain form.
bool is_plain_id(std::string_view id);
// 32 lower-case hex digits: the only keys that name a head file.
bool is_head_key(std::string_view key);
// The key of a player id: without "-", lower-cased.
std::string player_id(std::string_view uuid);
// {data}/cache/heads/{key}.png; `key` must be a head key.
std::filesystem::path cache_path(const std::filesystem::path& data_dir, std::string_view key);

// The player's skin: the head file while younger than 6 hours (unless
// `force`), else from the session server, stored as the head file; on a
// failure on the way the head file whatever its age. Nothing for a player
// without a custom skin, or for a key that is not a head key. Blocks.
std::optional<std::string> fetch_skin(const Heads& heads, std::string_view key, bool force);

// Completes the cell once: stores the value, wakes waiting threads and calls
// the waiters in order; a later completion is dropped.
void complete(HeadCell& cell, SkinBytes value);
std::shared_ptr<HeadCell> ready(SkinBytes value);
// Puts the key's cell last, dropping an older entry of the key and, past
// 300 entries, the oldest one.
void remember(Heads& heads, std::string key, std::shared_ptr<HeadCell> cell);
// The player's skin changed: the head file, a ready cell and the listeners
// on the UI thread; the same bytes as the head file only make it fresh.
void put_skin(Heads& heads, std::string_view player, std::string png);
// Calls every listener with the key (UI thread).
void notify(const Heads& heads, const std::string& key);
// Fetches the player's skin with force; when it differs from the head file
// held before, a ready cell and the listeners as put_skin.
void refresh(Heads& heads, std::string_view player);
// Every "http://" as "https://".
using dori_core::data::skin_library::https_url;

// The skin texture named by a session-server profile answer (the property
// named "textures"), read as the skin library reads it.
using dori_core::data::skin_library::ProfileSkin;
// Asks the session server for the profile of `id` (10 s); nothing unless the
// answer is 200 with a skin.
std::optional<ProfileSkin> ask_profile(const dori_net::http::Agent& agent, std::string_view id);
// Downloads a skin texture (15 s); nothing unless the answer is 2xx.
std::optional<std::string> download_texture(const dori_net::http::Agent& agent, const std::string& url);

}  // namespace dori_net::social::skin_heads
