/*
 * Finds player skins for two uses: the signed-in account's own skin, and other players' skins
 * looked up by UUID. own_skin asks the profile service which skin is active, downloads it into the
 * disk cache, and falls back to read_cached_skin when any of that fails. profile_skin instead
 * keeps its results in memory, in a SkinCache guarded by a mutex. Both paths reduce the UUID to
 * its undashed form first, so either spelling reaches the same entry.
 */
#include "dori/net/auth/skin.hpp"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <vector>

#include "dori/core/data/skin_library.hpp"
#include "dori/core/endpoints.hpp"
#include "dori/core/files/files.hpp"
#include "dori/core/files/text.hpp"
#include "dori/core/gson.hpp"
#include "dori/net/json.hpp"
#include "dori/system/properties.hpp"

namespace dori_net::auth::skin {

namespace fs = std::filesystem;
namespace heads = dori_net::social::skin_heads;
using dori_core::Json;

namespace {

// The profile lists a player's skins and capes: a few kilobytes.
constexpr std::uint64_t kMaxProfileBytes = 64u << 10;

// Folds ASCII letters only. Passing both end iterators makes texts of different length unequal.
bool equals_ignoring_case(std::string_view a, std::string_view b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; };
    return lower(x) == lower(y);
  });
}

fs::path skins_dir(const fs::path& data_dir) { return data_dir / "cache" / "skins"; }

// The UUID without "-", when that is a plain id: what names the account's
// cache files and what the session server is asked for.
std::optional<std::string> undashed_id(std::string_view uuid) {
  std::string id(uuid);
  // Dashes go before the check, so a dashed UUID is judged by its remaining characters.
  std::erase(id, '-');
  if (!heads::is_plain_id(id)) return std::nullopt;
  return id;
}

// What the profile answer says about the active skin.
enum class Active { Found, None, Unusable };
struct ActiveSkin {
  Active kind = Active::Unusable;
  std::string url;
  bool slim = false;
};

// The first entry whose state is "active" in any letter case decides. An entry without a readable
// state that comes before it makes the whole answer Unusable, as does an active entry without a
// url. A missing variant counts as not slim.
ActiveSkin active_skin(const std::string& body) {
  Json profile;
  if (!dori_core::gson::parse_strict(body, profile) || !profile.is_object()) return {};
  auto skins = profile.find("skins");
  if (skins == profile.end()) return {Active::None, {}, false};
  if (!skins->is_array()) return {};
  for (const Json& entry : *skins) {
    auto state = dori_net::json::get_string(entry, "state");
    if (!state) return {};
    if (!equals_ignoring_case(*state, "active")) continue;
    auto url = dori_net::json::get_string(entry, "url");
    if (!url) return {};
    auto variant = dori_net::json::get_string(entry, "variant");
    return {Active::Found, std::move(*url), variant && is_slim(*variant)};
  }
  return {Active::None, {}, false};
}

// Downloads the active skin and keeps it in the cache; nothing on failure.
std::optional<SkinData> download_own(const SkinContext& context, const std::string& uuid, const ActiveSkin& active) {
  const auto id = undashed_id(uuid);
  if (!id) return std::nullopt;
  auto req = dori_net::http::Request::get(active.url);
  req.time_limit = std::chrono::seconds(15);
  req.body_limit = dori_core::data::skin_library::kMaxSkinBytes;
  auto resp = dori_net::http::request(context.agent, std::move(req));
  if (!resp || resp->status >= 400) return std::nullopt;
  const fs::path dir = skins_dir(context.data_dir);
  if (!dori_core::files::create_dirs(dir)) return std::nullopt;
  if (!dori_core::files::write_atomic(dir / (*id + ".png"), resp->body)) return std::nullopt;
  if (!dori_core::files::write_atomic(dir / (*id + ".variant"), active.slim ? "slim" : "classic"))
    return std::nullopt;
  // Must come before the return below, which moves the body out of the response.
  if (context.heads) heads::put_skin(*context.heads, uuid, resp->body);
  return SkinData{std::move(resp->body), active.slim};
}

}  // namespace

bool is_slim(std::string_view text) { return equals_ignoring_case(text, "slim"); }

// Reads the pair of files that download_own writes. A missing variant file means classic, but one
// that exists and cannot be read fails the whole lookup.
std::optional<SkinData> read_cached_skin(const fs::path& data_dir, std::string_view uuid) {
  const auto id = undashed_id(uuid);
  if (!id) return std::nullopt;
  const fs::path base = skins_dir(data_dir) / *id;
  // += extends a copy of the last path component, giving "<id>.png"; the / operator would look for
  // a file inside a folder named after the id.
  auto png = dori_core::files::read_file(fs::path(base) += ".png");
  if (!png) return std::nullopt;
  fs::path variant_path = fs::path(base) += ".variant";
  bool slim = false;
  std::error_code ec;
  if (fs::exists(variant_path, ec)) {
    auto variant = dori_core::files::read_file(variant_path);
    if (!variant) return std::nullopt;
    slim = dori_core::files::trim_java(*variant) == "slim";
  }
  return SkinData{std::move(*png), slim};
}

std::optional<SkinData> own_skin(const SkinContext& context, const session::MinecraftSession& account) {
  // Both properties must be set for the tour skin to apply. From then on the file is the sole
  // source: if it cannot be read, the result is empty and neither network nor cache is tried.
  if (auto tour_file = dori_system::properties::get("dori.tourSkin");
      tour_file && dori_system::properties::get("dori.launcherTour")) {
    auto bytes = dori_core::files::read_file(*tour_file);
    if (!bytes) return std::nullopt;
    auto slim = dori_system::properties::get("dori.tourSkinSlim");
    return SkinData{std::move(*bytes), slim && equals_ignoring_case(*slim, "true")};
  }

  auto req = dori_net::http::Request::get(dori_core::endpoints::current().minecraft_services + "/minecraft/profile");
  req.header("Authorization", "Bearer " + account.minecraft_access_token.value_or(""));
  req.time_limit = std::chrono::seconds(15);
  req.body_limit = kMaxProfileBytes;
  auto resp = dori_net::http::request(context.agent, std::move(req));
  if (resp && resp->status < 400) {
    ActiveSkin active = active_skin(dori_net::http::read_body_string(*resp));
    if (active.kind == Active::Found) {
      // A failed download is not final; control drops through to the cached copy.
      if (auto fresh = download_own(context, account.uuid, active)) return fresh;
    } else if (active.kind == Active::None && context.heads) {
      heads::refresh(*context.heads, account.uuid);
    }
  }
  return read_cached_skin(context.data_dir, account.uuid);
}

std::shared_ptr<SkinCache> new_skin_cache() {
  auto cache = std::make_shared<SkinCache>();
  cache->agent = dori_net::http::agent_with_timeouts(std::chrono::seconds(8), dori_net::http::RedirectPolicy::Normal);
  return cache;
}

// The static is initialised once, even with several threads calling, so every caller shares one
// cache and one lock.
std::shared_ptr<SkinCache> lobby_skin_cache() {
  static const std::shared_ptr<SkinCache> cache = new_skin_cache();
  return cache;
}

// Failures are not remembered, so the next call for the same player asks again.
std::optional<PlayerSkin> profile_skin(SkinCache& cache, std::string_view uuid) {
  const auto id = undashed_id(uuid);
  if (!id) return std::nullopt;
  const std::string& key = *id;
  {
    // The lock covers just the lookup and is released before the two network requests. Two threads
    // may therefore fetch the same skin at once, and both will insert it.
    std::lock_guard lock(cache.mutex);
    if (const PlayerSkin* kept = cache.skins.find(key)) return *kept;
  }
  auto texture = heads::ask_profile(cache.agent, key);
  if (!texture) return std::nullopt;
  std::string url = texture->url;
  if (cache.upgrade_http_textures) url = heads::https_url(url);
  auto png = heads::download_texture(cache.agent, url);
  if (!png) return std::nullopt;
  // The image is held through a shared pointer, so copies of the skin share one buffer and stay
  // valid after the cache drops its entry.
  PlayerSkin skin{std::make_shared<const std::string>(std::move(*png)), texture->slim};
  const std::uint64_t bytes = skin.png->size();
  // Declared before the lock so that it is destroyed after it: the images that insert pushes out
  // are freed with the mutex already released.
  std::vector<PlayerSkin> dropped;  // let go after the lock
  std::lock_guard lock(cache.mutex);
  dropped = cache.skins.insert(key, skin, bytes);
  return skin;
}

}  // namespace dori_net::auth::skin
