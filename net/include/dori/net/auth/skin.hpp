#pragma once
// Player skins: the signed-in player's own skin with its disk cache, and the
// skins of other players by UUID, kept in memory.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "dori/lru_bytes.hpp"
#include "dori/net/auth/session_types.hpp"
#include "dori/net/http.hpp"
#include "dori/net/social/skin_heads.hpp"

namespace dori_net::auth::skin {

// A player skin as the 3-D viewers use it.
struct SkinData {
  std::string png;  // the texture exactly as served or cached
  bool slim = false;
};

// What own_skin works with.
struct SkinContext {
  dori_net::http::Agent agent;
  std::filesystem::path data_dir;
  std::shared_ptr<dori_net::social::skin_heads::Heads> heads;
};

// The account's active skin from Minecraft services, kept in cache/skins;
// the cached copy when the services fail. An account whose uuid is not a
// plain id gets nothing from the cache. Blocks; never on the UI thread.
std::optional<SkinData> own_skin(const SkinContext& context, const session::MinecraftSession& account);
// cache/skins/{id}.png with its .variant file, `id` being the uuid without
// "-"; nothing unless that is a plain id (32 hex digits).
std::optional<SkinData> read_cached_skin(const std::filesystem::path& data_dir, std::string_view uuid);
// "slim", ASCII case ignored.
bool is_slim(std::string_view text);

// Another player's skin.
struct PlayerSkin {
  dori_net::social::skin_heads::SkinBytes png;
  bool slim = false;
};

// What the kept skins of other players may weigh together. The party lobby
// shows three other members (party_lobby::kShown); this holds four skins of
// the largest size taken (2 MiB) and ordinary skins of a few KiB by the
// hundred, so the party on screen stays cached while members seen long ago
// make room.
inline constexpr std::uint64_t kSkinCacheBytes = 8u << 20;

// Skins of other players by UUID without hyphens, weighed by their PNG
// bytes; the least recently used go first past kSkinCacheBytes.
struct SkinCache {
  std::mutex mutex;
  dori::LruBytes<std::string, PlayerSkin> skins{kSkinCacheBytes};
  dori_net::http::Agent agent;
  // Texture URLs are fetched over https; tests serving plain http turn it off.
  bool upgrade_http_textures = true;
};

std::shared_ptr<SkinCache> new_skin_cache();
// The process-wide cache of the home screen's party lobby, made on first use.
std::shared_ptr<SkinCache> lobby_skin_cache();
// The player's skin, from the cache or the session server; nothing on any
// failure (the next call asks again) or for a UUID that is not a plain id.
// Blocks; never on the UI thread.
std::optional<PlayerSkin> profile_skin(SkinCache& cache, std::string_view uuid);

}  // namespace dori_net::auth::skin
