/*
 * Turns a JSON release list into what can be updated. github_releases downloads the list, from
 * GitHub first and from the service if that fails, picks the highest version of the active channel
 * and fills a Release with the installer, mod jars and native package that apply.
 * client_jar_candidates searches a list the caller already has for one game version. Both read
 * assets through parse_asset, so a malformed asset they need ends the search with an error.
 * update_policy is independent of the list: it asks the service for a policy and stores the engine
 * named there.
 */
#include <utility>

#include "dori/core/json.hpp"
#include "dori/core/files/files.hpp"
#include "dori/core/mods/version_compare.hpp"
#include "dori/system/game_jars/game_jars.hpp"
#include "dori/system/log.hpp"
#include "dori/system/platform.hpp"
#include "dori/system/service.hpp"
#include "dori/system/update_service/log.hpp"
#include "dori/system/update_service/update_service.hpp"
#include "update_service/http.hpp"

namespace dori_system::update_service {

namespace http = dori_net::http;
using dori_core::Json;

namespace {

constexpr std::chrono::seconds kListLimitTime{15};
constexpr std::chrono::seconds kPolicyLimitTime{8};
constexpr std::size_t kListLimit = 16ull * 1024 * 1024;
constexpr std::size_t kPolicyLimit = 1024 * 1024;
constexpr int kListAttempts = 2;

// Null stands for a missing key as well as for a parent that isn't an object. The pointer leads
// into the given document, which must outlive it.
const Json* member(const Json& object, const char* key) {
  if (!object.is_object()) return nullptr;
  auto it = object.find(key);
  return it == object.end() ? nullptr : &*it;
}

std::optional<std::string> text_member(const Json& object, const char* key) {
  const Json* v = member(object, key);
  if (v == nullptr || !v->is_string()) return std::nullopt;
  return v->get<std::string>();
}

// The prefix has 11 characters, the same number release_version erases, so both must change
// together.
bool is_test_tag(std::string_view tag) { return tag.size() > 10 && tag.starts_with("updatetest-"); }

dori::Result<Json> parse_list(std::string_view body) {
  auto list = dori_core::parse_json(body);
  if (!list) return list.error();
  if (!list->is_array()) return dori::Error("not a release list");
  return list;
}

// The exact form for release 2.1.0 and game 1.20.4 is dado-divovu-2.1.0+1.20.4.jar. For 1.8.9 the
// "+mc1.8.9.jar" ending is accepted too, and there the version inside the name isn't compared with
// the release.
bool is_client_jar_asset(std::string_view name, std::string_view release_version, std::string_view mc) {
  if (name == "dado-divovu-" + std::string(release_version) + "+" + std::string(mc) + ".jar") return true;
  return mc == "1.8.9" && name.size() >= 12 && name.starts_with("dado-divovu-") && name.ends_with("+mc1.8.9.jar");
}

std::vector<ModBuild> release_mod_builds(const UpdateService& us, const std::vector<Asset>& assets,
                                         std::string_view version) {
  std::vector<ModBuild> builds;
  for (auto& entry : game_jars::jars_to_download(us, assets, version)) {
    builds.push_back(ModBuild{std::move(entry.mc_version), std::move(entry.asset)});
  }
  return builds;
}

}  // namespace

// "v1.4.0" and "updatetest-1.4.0" both give "1.4.0", so versions compare alike in either channel.
// A release without a tag gives an empty string.
std::string release_version(const Json& release) {
  std::string tag = text_member(release, "tag_name").value_or("");
  if (tag.starts_with("v")) tag.erase(0, 1);
  if (is_test_tag(tag)) tag.erase(0, 11);
  return tag;
}

// Name, download address and size are required. Digest, update time and id are optional and keep
// their defaults when absent or unusable; a digest that doesn't start with "sha256:" is ignored.
dori::Result<Asset> parse_asset(const Json& asset, bool read_updated_at) {
  Asset out;
  if (auto digest = text_member(asset, "digest"); digest && digest->starts_with("sha256:")) {
    out.digest = digest->substr(7);
  }
  auto name = text_member(asset, "name");
  if (!name) return dori::Error("asset without name");
  auto url = text_member(asset, "browser_download_url");
  if (!url) return dori::Error("asset without url");
  const Json* size = member(asset, "size");
  // The integer test also passes for unsigned values, so one above INT64_MAX has to be refused
  // here, before the conversion to a signed size.
  if (size == nullptr || !size->is_number_integer() ||
      (size->is_number_unsigned() && size->get<std::uint64_t>() > static_cast<std::uint64_t>(INT64_MAX))) {
    return dori::Error("asset without size");
  }
  out.name = std::move(*name);
  out.browser_download_url = std::move(*url);
  out.size = size->get<std::int64_t>();
  if (read_updated_at) {
    if (auto updated = text_member(asset, "updated_at")) {
      out.updated_at = platform::parse_rfc3339_millis(*updated).value_or(0);
    }
  }
  // The id is read as unsigned, so a negative number is left out instead of turning into a huge
  // one.
  if (const Json* id = member(asset, "id"); id && id->is_number_integer() && (id->is_number_unsigned() || *id >= 0)) {
    out.id = id->get<std::uint64_t>();
  }
  return out;
}

// Tries twice, and any answer other than 200 is repeated just like a connection failure. A
// transport error takes precedence in the result: if the first attempt times out and the second
// gets a 502, the caller receives the timeout, while the log shows both.
dori::Result<std::string> github_release_list(const UpdateService& us) {
  std::optional<dori::Error> transport;
  std::optional<std::uint16_t> last_status;
  for (int attempt = 1; attempt <= kListAttempts; ++attempt) {
    auto request = http::Request::get(us.release_list_url);
    request.header("Accept", "application/vnd.github+json").header("User-Agent", user_agent(us.env));
    auto response = detail::secure_get_text(std::move(request), kListLimitTime, kListLimit);
    if (!response) {
      log(us.env, "Update check attempt " + std::to_string(attempt) + " failed: " + response.error().full());
      transport = response.error();
    } else if (response->status == 200) {
      return std::move(response->body);
    } else {
      const auto left = http::find_header(response->headers, "x-ratelimit-remaining");
      log(us.env, "Update check: GitHub answered " + std::to_string(response->status) + " (rate limit left " +
                      left.value_or("?") + ")");
      last_status = response->status;
    }
    // The wait goes through us.pause, which applies the service's delay scale. No wait follows the
    // last attempt.
    if (attempt < kListAttempts) us.pause(std::chrono::milliseconds(2000));
  }
  if (transport) return *transport;
  return dori::Error(dori::ErrorKind::HttpStatus,
                     "GitHub answered " + (last_status ? std::to_string(*last_status) : std::string("nothing")));
}

// One attempt only. The error text speaks for GitHub as well, because github_releases calls this
// after its own request there has failed.
dori::Result<std::string> service_release_list(const UpdateService& us) {
  auto request = http::Request::get(us.service_download_base + "releases.json");
  request.header("User-Agent", user_agent(us.env));
  auto response = detail::secure_get_text(std::move(request), kListLimitTime, kListLimit);
  if (!response) return response.error();
  if (response->status != 200) {
    return dori::Error(dori::ErrorKind::HttpStatus, "Neither GitHub nor the Dori server answered (Dori server: " +
                                                        std::to_string(response->status) + ")");
  }
  return std::move(response->body);
}

dori::Result<Release> github_releases(const UpdateService& us) {
  auto body = github_release_list(us);
  if (!body) {
    log(us.env, "GitHub unreachable for the update check (" + body.error().full() + ") - asking the Dori server");
    body = service_release_list(us);
    if (!body) return body.error();
  }
  auto list = parse_list(*body);
  if (!list) return list.error();

  // Read once, so the tag filter and the later choice of what to offer agree even if the channel
  // is switched during the download.
  const bool test_channel = us.test_channel.load();
  // Points into list, which therefore has to stay unchanged until the assets have been read.
  const Json* winner = nullptr;
  std::string best;
  for (const Json& release : *list) {
    const Json* draft = member(release, "draft");
    // A missing draft flag or tag fails the whole check here, whereas client_jar_candidates
    // tolerates both.
    if (draft == nullptr || !draft->is_boolean()) return dori::Error("release without draft flag");
    if (draft->get<bool>()) continue;
    const auto tag = text_member(release, "tag_name");
    if (!tag) return dori::Error("release without tag");
    if (is_test_tag(*tag) != test_channel) continue;
    std::string version = release_version(release);
    // The null test lets the first matching release win whatever its version, as best is still
    // empty then. With equal versions the earlier entry stays.
    if (winner == nullptr || dori_core::mods::compare_versions(version, best) > 0) {
      winner = &release;
      best = std::move(version);
    }
  }
  if (winner == nullptr) return dori::Error("No releases published yet");

  Release out;
  out.version = best;
  out.body = text_member(*winner, "body").value_or("");
  auto page = text_member(*winner, "html_url");
  if (!page) return dori::Error("release without page");
  out.html_url = std::move(*page);
  const Json* assets_json = member(*winner, "assets");
  if (assets_json == nullptr || !assets_json->is_array()) return dori::Error("release without assets");
  std::vector<Asset> assets;
  for (const Json& entry : *assets_json) {
    auto asset = parse_asset(entry, true);
    if (!asset) return asset.error();
    assets.push_back(std::move(*asset));
  }
  out.newer = dori_core::mods::compare_versions(out.version, us.env.launcher_version) > 0;

  // Without an installed executable there is nothing to replace, so newer is forced to false, but
  // the mod jars are still offered, in the test channel too.
  if (!us.installed_exe) {
    out.mod_builds = release_mod_builds(us, assets, out.version);
    out.newer = false;
    return out;
  }
  // Runs backwards, so the last of several matching installers is taken.
  for (auto it = assets.rbegin(); it != assets.rend(); ++it) {
    if (is_installer_asset(us, it->name)) {
      out.installer = *it;
      break;
    }
  }
  // The installer is kept only if a system package owns the executable. Asking after the search
  // means dpkg-query runs only when there is an installer to decide about.
  if (out.installer && !installed_package(us)) out.installer.reset();
  if (test_channel) {
    log(us.env, "Test channel: " + out.version + " (" +
                    (out.installer ? out.installer->name : std::string("no installer for this OS")) + ")");
  } else {
    out.mod_builds = release_mod_builds(us, assets, out.version);
  }
  if (installer_free_allowed(us.installed_exe)) out.native_package = native_package(assets, out.version);
  return out;
}

// Fills two slots: current with the highest version not below the launcher's, older with the
// highest one below it. With launcher 2.0.0 and matching jars in 2.1.0, 2.0.0 and 1.9.0, current
// becomes 2.1.0 and older 1.9.0. Either slot can stay empty.
dori::Result<JarCandidates> client_jar_candidates(const UpdateService& us, std::string_view list_body,
                                                  std::string_view mc_version) {
  auto list = parse_list(list_body);
  if (!list) return list.error();
  JarCandidates found;
  const std::string& launcher = us.env.launcher_version;
  for (const Json& release : *list) {
    if (!release.is_object()) continue;
    if (const Json* draft = member(release, "draft"); draft && draft->is_boolean() && draft->get<bool>()) continue;
    if (is_test_tag(text_member(release, "tag_name").value_or(""))) continue;
    const std::string version = release_version(release);
    const Json* assets = member(release, "assets");
    if (assets == nullptr || !assets->is_array()) continue;
    for (const Json& entry : *assets) {
      auto name = text_member(entry, "name");
      // The name is checked before the asset is parsed, so a malformed asset that nobody asked for
      // doesn't spoil the result.
      if (!name || !is_client_jar_asset(*name, version, mc_version)) continue;
      auto asset = parse_asset(entry, true);
      if (!asset) return asset.error();
      auto& slot = dori_core::mods::compare_versions(version, launcher) >= 0 ? found.current : found.older;
      if (!slot || dori_core::mods::compare_versions(version, slot->version) > 0) {
        slot = JarCandidate{version, std::move(*asset)};
      }
    }
  }
  return found;
}

// Every failure gives an empty policy and no error, so a caller can't tell an unreachable service
// from one that sets no limits.
UpdatePolicy update_policy(const UpdateService& us) {
  const auto base = us.service ? us.service->server_url() : std::nullopt;
  if (!base) {
    log::info("Update policy check failed: the Dori Network is off");
    return {};
  }
  auto request = http::Request::get(*base + "/v1/update-policy");
  request.header("User-Agent", user_agent(us.env));
  auto response = detail::secure_get_text(std::move(request), kPolicyLimitTime, kPolicyLimit);
  // Stays null unless the body parses. An unreadable body counts as a failure only with status
  // 200; with another status it may be a plain error page, and the status check below ends the
  // matter without a log line.
  Json doc;
  if (response) {
    if (auto parsed = dori_core::parse_json(response->body)) {
      doc = std::move(*parsed);
    } else if (response->status == 200) {
      // Putting the parse error into response lets the failure branch below log it like a
      // transport error.
      response = parsed.error();
    }
  }
  if (!response) {
    log::info("Update policy check failed: " + response.error().full());
    return {};
  }
  if (response->status != 200 || !doc.is_object()) return {};
  UpdatePolicy policy;
  policy.minimum = text_member(doc, "minimum");
  policy.message = text_member(doc, "message");
  policy.engine = text_member(doc, "engine");
  policy.tester_engine = text_member(doc, "testerEngine");
  // A dev environment follows testerEngine, others follow engine. Only the chosen one is stored,
  // and a text parse_engine doesn't know leaves the stored policy as it was.
  const auto& effective = us.env.dev ? policy.tester_engine : policy.engine;
  if (effective) {
    if (auto engine = parse_engine(*effective)) store_engine_policy(dori_core::files::data_dir(us.env), *engine);
  }
  return policy;
}

}  // namespace dori_system::update_service
