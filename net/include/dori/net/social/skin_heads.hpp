#pragma once
// The player-head cache: skins of players by id, on disk in cache/heads and
// in memory, with listeners told on the UI thread when a head changes.

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "dori/net/http.hpp"

namespace dori_net::core {
class Hooks;
}

namespace dori_net::social::skin_heads {

// Skin PNG bytes, shared between the table and its readers.
using SkinBytes = std::shared_ptr<const std::string>;
using HeadListener = std::function<void(const std::string& id, const SkinBytes& png)>;

// Player id to skin bytes, behind a lock, with the listeners of changes.
// Copies share one table.
class HeadTable {
 public:
  HeadTable();
  SkinBytes get(const std::string& id) const;
  // Replaces the entry of `id`.
  void enter(const std::string& id, SkinBytes png);
  void add_listener(HeadListener listener);
  std::vector<HeadListener> listeners() const;

 private:
  struct State;
  std::shared_ptr<State> state_;
};

// The head cache's context.
struct HeadCache {
  std::filesystem::path data_dir;
  dori_net::http::Agent agent;
  std::shared_ptr<dori_net::core::Hooks> hooks;
  HeadTable table;
};

// 32 hex digits: the only form of a player id that names a file or a
// session-server path; anything else is refused before it is used.
bool is_plain_id(std::string_view id);
// The player id of a UUID: without "-", lower-cased.
std::string player_id(std::string_view uuid);
// {data}/cache/heads/{id}.png; `id` must be a plain id.
std::filesystem::path head_path(const std::filesystem::path& data_dir, std::string_view id);

// The player's skin from the session server, stored as the head file; without
// `force` a head file younger than 6 hours is used instead. Nothing on failure
// or for an id that is not plain.
std::optional<std::string> fetch_skin(const HeadCache& cache, std::string_view id, bool force);

// The player's skin changed: writes the head file, enters the bytes in the
// table and tells the listeners on the UI thread. The same bytes as the head
// file only touch its modification time; a UUID whose player id is not plain
// is ignored.
void store_skin(HeadCache& cache, std::string_view uuid, std::string png);

// Enters the bytes in the table and posts the change to the listeners.
void announce(HeadCache& cache, const std::string& id, std::string png);

// The skin texture named by a session-server profile answer.
struct ProfileSkin {
  std::string url;
  bool slim = false;  // `metadata`.`model` is "slim"
};
// Reads `properties`, then the Base64 JSON of the "textures" one, then
// `textures`.`SKIN`; nothing when the answer has no such skin.
std::optional<ProfileSkin> profile_skin_texture(std::string_view body);
// Asks the session server for the profile of `id` (10 s); nothing unless the
// answer is 200 with a skin.
std::optional<ProfileSkin> ask_profile(const dori_net::http::Agent& agent, std::string_view id);
// Downloads a skin texture (15 s); nothing unless the answer is 2xx.
std::optional<std::string> download_texture(const dori_net::http::Agent& agent, const std::string& url);

}  // namespace dori_net::social::skin_heads
