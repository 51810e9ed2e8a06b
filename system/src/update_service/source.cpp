/*
 * Downloads release lists and finds the client jar for one game version in them. An UpdateSource
 * carries the Env and the addresses built from the current endpoints. fetch_public_releases and
 * fetch_server_releases return the list as raw text, and find_game_jar takes such text, so the
 * caller decides which source to ask and may search one download several times. Assets pass
 * through read_asset, which needs iso_millis for their update time.
 */
#include "dori/system/update_service/source.hpp"

#include <ctime>
#include <utility>

#include "dori/clock.hpp"
#include "dori/core/endpoints.hpp"
#include "dori/core/mods/version_compare.hpp"
#include "dori/system/update_service/log.hpp"
#include "http.hpp"

namespace dori_system::update_service {

namespace http = dori_net::http;
using dori_core::Json;

namespace {

constexpr std::uint32_t kListSeconds = 15;
constexpr std::size_t kListLimit = 16ull * 1024 * 1024;
constexpr int kPublicListTries = 3;

// A JSON float gives nothing even when its value is whole, so 12.0 isn't taken for 12.
std::optional<std::int64_t> whole_number(const Json& value) {
  if (value.is_number_integer()) return value.get<std::int64_t>();
  if (value.is_number_unsigned()) {
    const auto n = value.get<std::uint64_t>();
    if (n <= static_cast<std::uint64_t>(INT64_MAX)) return static_cast<std::int64_t>(n);
  }
  return std::nullopt;
}

const Json* member(const Json& object, const char* key) {
  auto it = object.find(key);
  return it == object.end() ? nullptr : &*it;
}

std::optional<std::string> text_member(const Json& object, const char* key) {
  const Json* v = member(object, key);
  if (v == nullptr || !v->is_string()) return std::nullopt;
  return v->get<std::string>();
}

// Reads exactly count digits. On failure out may already hold part of the number, so it is only
// meaningful after true.
bool digits_at(std::string_view s, std::size_t at, std::size_t count, int& out) {
  if (at + count > s.size()) return false;
  out = 0;
  for (std::size_t i = at; i < at + count; ++i) {
    if (s[i] < '0' || s[i] > '9') return false;
    out = out * 10 + (s[i] - '0');
  }
  return true;
}

// "YYYY-MM-DDTHH:MM:SS[.fraction](Z|+hh:mm|-hh:mm)" in epoch milliseconds.
std::optional<std::int64_t> iso_millis(std::string_view s) {
  int year, month, day, hour, minute, second;
  // The length test has to stand before the first separator: thanks to short-circuiting, s[4] to
  // s[16] are read only once 19 characters are known to exist.
  if (!digits_at(s, 0, 4, year) || s.size() < 19 || s[4] != '-' || !digits_at(s, 5, 2, month) || s[7] != '-' ||
      !digits_at(s, 8, 2, day) || (s[10] != 'T' && s[10] != 't') || !digits_at(s, 11, 2, hour) || s[13] != ':' ||
      !digits_at(s, 14, 2, minute) || s[16] != ':' || !digits_at(s, 17, 2, second)) {
    return std::nullopt;
  }
  // Second 60 is let through for leap seconds; timegm then carries it into the next minute.
  if (month < 1 || month > 12 || day < 1 || day > 31 || hour > 23 || minute > 59 || second > 60) return std::nullopt;
  std::size_t at = 19;
  std::int64_t millis = 0;
  if (at < s.size() && s[at] == '.') {
    std::int64_t scale = 100;
    ++at;
    const std::size_t start = at;
    // Each digit is worth a tenth of the one before: ".25" gives 2*100 + 5*10 = 250 ms. After the
    // third digit the scale is 0, so finer digits are read but add nothing. A dot without digits
    // is refused.
    for (; at < s.size() && s[at] >= '0' && s[at] <= '9'; ++at, scale /= 10) millis += (s[at] - '0') * scale;
    if (at == start) return std::nullopt;
  }
  std::int64_t offset_seconds = 0;
  const std::string_view zone = s.substr(at);
  if (zone == "Z" || zone == "z") {
  } else if (zone.size() == 6 && (zone[0] == '+' || zone[0] == '-') && zone[3] == ':') {
    int oh, om;
    if (!digits_at(zone, 1, 2, oh) || !digits_at(zone, 4, 2, om)) return std::nullopt;
    // The offset is how far local time is ahead of UTC and is subtracted at the end: "+02:00"
    // gives 7200 seconds, so 12:00 there becomes 10:00 UTC.
    offset_seconds = (oh * 3600 + om * 60) * (zone[0] == '-' ? -1 : 1);
  } else {
    return std::nullopt;
  }
  std::tm tm{};
  tm.tm_year = year - 1900;
  tm.tm_mon = month - 1;
  tm.tm_mday = day;
  tm.tm_hour = hour;
  tm.tm_min = minute;
  tm.tm_sec = second;
  // timegm takes the fields as UTC; mktime would apply the machine's own time zone and shift the
  // result.
  const std::time_t t = ::timegm(&tm);
  return (static_cast<std::int64_t>(t) - offset_seconds) * 1000 + millis;
}

// The second form exists for 1.8.9 alone and leaves the version in the file name unchecked, so
// such a jar counts under the version of the release that lists it.
bool is_client_jar_asset(std::string_view name, std::string_view release_version, std::string_view mc) {
  if (name == "dado-divovu-" + std::string(release_version) + "+" + std::string(mc) + ".jar") return true;
  return mc == "1.8.9" && name.starts_with("dado-divovu-") && name.ends_with("+mc1.8.9.jar");
}

}  // namespace

// Fails without a name, an address or a size of zero or more. The other fields are optional: id
// and update time become 0 when they can't be read, and sha256 is set only from a digest with the
// "sha256:" prefix.
dori::Result<ReleaseAsset> read_asset(const Json& asset) {
  ReleaseAsset out;
  auto name = text_member(asset, "name");
  if (!name) return dori::Error("asset without name");
  auto url = text_member(asset, "browser_download_url");
  if (!url) return dori::Error("asset without url");
  const Json* size = member(asset, "size");
  const auto bytes = size ? whole_number(*size) : std::nullopt;
  if (!bytes || *bytes < 0) return dori::Error("asset without size");
  out.name = std::move(*name);
  out.url = std::move(*url);
  out.size = *bytes;
  if (auto digest = text_member(asset, "digest"); digest && digest->starts_with("sha256:")) {
    out.sha256 = digest->substr(7);
  }
  if (const Json* id = member(asset, "id")) out.id = whole_number(*id).value_or(0);
  if (auto updated = text_member(asset, "updated_at")) out.updated_at_ms = iso_millis(*updated).value_or(0);
  return out;
}

// The endpoints are read once, so a later change doesn't reach an existing object. The download
// bases end in a slash because file names such as releases.json are appended directly, and the tag
// address ends in the "v" that find_game_jar strips from tags.
UpdateSource::UpdateSource(dori_core::Env env) : env_(std::move(env)) {
  const auto ep = dori_core::endpoints::current();
  const std::string repo = "/repos/" + ep.client_repository;
  release_list_ = ep.github_api + repo + "/releases?per_page=15";
  server_downloads_ = ep.client_downloads + "/";
  public_downloads_ = ep.github_site + "/" + ep.client_repository + "/releases/download/";
  release_by_tag_ = ep.github_api + repo + "/releases/tags/v";
}

std::string user_agent(const dori_core::Env& env) { return "DadoDivovuLauncher/" + env.launcher_version; }

// A single attempt with no log entry; the caller learns of a failure only through the returned
// error, whose text assumes that GitHub was asked before.
dori::Result<std::string> fetch_server_releases(const UpdateSource& source) {
  auto request = http::Request::get(source.server_download_base() + "releases.json");
  request.header("User-Agent", user_agent(source.env()));
  auto response = detail::secure_get_text(std::move(request), kListSeconds, kListLimit);
  if (!response) return response.error();
  if (response->status != 200) {
    return dori::Error(dori::ErrorKind::HttpStatus, "Neither GitHub nor the Dori server answered (Dori server: " +
                                                        std::to_string(response->status) + ")");
  }
  return std::move(response->body);
}

// Up to three tries, with one second of waiting before the second and two before the third.
// Connection failures and statuses from 500 up are repeated; a status such as 403 or 404 ends the
// loop at once. The error returned is that of the last try made.
dori::Result<std::string> fetch_public_releases(const UpdateSource& source) {
  // This text never reaches the caller, since a try that doesn't return the list replaces it.
  dori::Error failure("no attempt");
  for (int attempt = 1; attempt <= kPublicListTries; ++attempt) {
    if (attempt > 1) dori::clock::sleep(std::chrono::seconds(attempt - 1));
    auto request = http::Request::get(source.release_list_url());
    request.header("Accept", "application/vnd.github+json").header("User-Agent", user_agent(source.env()));
    auto response = detail::secure_get_text(std::move(request), kListSeconds, kListLimit);
    if (!response) {
      failure = response.error();
      log(source.env(), "Update check attempt " + std::to_string(attempt) + " failed: " + failure.full());
      continue;
    }
    if (response->status == 200) return std::move(response->body);
    const auto left = http::find_header(response->headers, "X-RateLimit-Remaining");
    log(source.env(), "Update check: GitHub answered " + std::to_string(response->status) + " (rate limit left " +
                          left.value_or("?") + ")");
    failure = dori::Error(dori::ErrorKind::HttpStatus, "GitHub answered " + std::to_string(response->status));
    // Only a server-side failure is worth asking again.
    if (response->status < 500) break;
  }
  return failure;
}

// Sorts matching jars into current, for versions equal to or above the launcher's, and older, for
// those below, keeping the highest of each. With launcher 1.5.0 and jars in 1.6.0, 1.5.0 and
// 1.4.0, current is 1.6.0 and older 1.4.0. No match is not an error: both slots are then empty.
dori::Result<GameJarMatch> find_game_jar(const UpdateSource& source, std::string_view list_text,
                                         std::string_view mc_version) {
  auto parsed = dori_core::parse_json(list_text);
  if (!parsed) return parsed.error();
  const Json& list = *parsed;
  if (!list.is_array()) return dori::Error("not a release list");
  GameJarMatch match;
  const std::string& launcher = source.env().launcher_version;
  for (const Json& release : list) {
    if (!release.is_object()) continue;
    if (const Json* draft = member(release, "draft"); draft && draft->is_boolean() && draft->get<bool>()) continue;
    auto tag = text_member(release, "tag_name");
    // Test releases never count here, and a release without a tag is skipped because no version
    // could be given to its jar.
    if (!tag || tag->starts_with("updatetest-")) continue;
    const std::string version = tag->starts_with("v") ? tag->substr(1) : *tag;
    const Json* assets = member(release, "assets");
    if (assets == nullptr || !assets->is_array()) continue;
    for (const Json& entry : *assets) {
      if (!entry.is_object()) continue;
      auto name = text_member(entry, "name");
      if (!name || !is_client_jar_asset(*name, version, mc_version)) continue;
      auto asset = read_asset(entry);
      // Only an asset with the wanted name gets this far, so a broken one is reported instead of
      // being passed over for an older version.
      if (!asset) return asset.error();
      auto& slot = dori_core::mods::compare_versions(version, launcher) >= 0 ? match.current : match.older;
      // A strict comparison, so of two jars with the same version the first in the list stays.
      if (!slot || dori_core::mods::compare_versions(version, slot->version) > 0) {
        slot = JarCandidate{version, std::move(*asset)};
      }
    }
  }
  return match;
}

}  // namespace dori_system::update_service
