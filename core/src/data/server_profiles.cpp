#include "dori/core/data/server_profiles.hpp"

#include <sys/stat.h>

#include <algorithm>
#include <memory>
#include <mutex>

#include "dori/clock.hpp"
#include "dori/core/download/download.hpp"
#include "dori/core/env.hpp"
#include "dori/core/files/files.hpp"
#include "dori/core/gson.hpp"
#include "dori/core/log.hpp"
#include "dori/core/modinfo/modinfo.hpp"
#include "dori/core/network/network.hpp"
#include "dori/core/unicode_case.hpp"
#include "dori/core/unicode_space.hpp"
#include "dori/guards.hpp"
#include "dori/net/http.hpp"
#include "dori/thread.hpp"
#include "dori/utf8.hpp"

namespace dori_core::data::server_profiles {

namespace fs = std::filesystem;
namespace http = dori_net::http;

namespace {

constexpr std::size_t kListLimit = 16u << 20;

// A list as the lookups use it: never changed once made, shared by every
// lookup that took it, with each profile's patterns lower-cased once.
struct Snapshot {
  std::vector<ServerProfile> profiles;
  std::vector<std::vector<std::string>> patterns;
};

std::shared_ptr<const Snapshot> snapshot_of(std::vector<ServerProfile> profiles) {
  auto out = std::make_shared<Snapshot>();
  out->patterns.reserve(profiles.size());
  for (const ServerProfile& profile : profiles) {
    std::vector<std::string> lowered;
    lowered.reserve(profile.addresses.size());
    for (const std::string& pattern : profile.addresses) lowered.push_back(unicode_case::lower(pattern));
    out->patterns.push_back(std::move(lowered));
  }
  out->profiles = std::move(profiles);
  return out;
}

struct Cache {
  std::mutex mutex;
  std::shared_ptr<const Snapshot> list;  // none before the first lookup
  std::int64_t last_refresh = 0;
};

Cache& cache() {
  static Cache c;
  return c;
}

fs::path cache_file(const fs::path& data_dir) { return data_dir / "cache" / "server-profiles.json"; }
fs::path hidden_file(const fs::path& data_dir) { return data_dir / "config" / "server-warnings-hidden.json"; }

std::optional<std::int64_t> modified_millis(const fs::path& path) {
  struct stat st{};
  if (::stat(path.c_str(), &st) != 0) return std::nullopt;
  return static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000 + st.st_mtim.tv_nsec / 1'000'000;
}

const Json& empty_object() {
  static const Json empty = Json::object();
  return empty;
}

// The text of a scalar member; none when it is missing, null or no scalar.
std::optional<std::string> scalar(const Json& object, const char* key) {
  auto it = object.find(key);
  return it == object.end() ? std::nullopt : modinfo::value_to_text(*it);
}

dori::Result<std::vector<ModRule>> rules_of(const Json& profile, const char* key) {
  std::vector<ModRule> out;
  auto list = profile.find(key);
  if (list == profile.end() || !list->is_array()) return out;
  for (const Json& element : *list) {
    const Json& rule = element.is_object() ? element : empty_object();
    auto value = scalar(rule, "value");
    if (!value) return dori::Error("missing value");
    auto match = scalar(rule, "match");
    if (!match) return dori::Error("missing match");
    auto label = scalar(rule, "label");
    out.push_back({std::move(*match), *value, label.value_or(*value)});
  }
  return out;
}

dori::Result<ServerProfile> profile_of(const Json& element) {
  const Json& object = element.is_object() ? element : empty_object();
  ServerProfile profile;
  auto id = scalar(object, "id");
  if (!id) return dori::Error("missing id");
  auto name = scalar(object, "name");
  if (!name) return dori::Error("missing name");
  profile.id = std::move(*id);
  profile.name = std::move(*name);
  auto addresses = object.find("addresses");
  if (addresses == object.end() || !addresses->is_array()) return dori::Error("no addresses");
  for (const Json& address : *addresses) {
    auto text = modinfo::value_to_text(address);
    if (!text) return dori::Error("address");
    profile.addresses.push_back(std::move(*text));
  }
  auto recommend = rules_of(object, "recommend");
  if (!recommend) return recommend.error();
  profile.recommend = std::move(*recommend);
  auto forbid = rules_of(object, "forbid");
  if (!forbid) return forbid.error();
  profile.forbid = std::move(*forbid);
  profile.note = scalar(object, "note");
  return profile;
}

// The host of a lower-cased address: without a final ":{digits}".
std::string_view host_of(std::string_view address) {
  const auto colon = address.rfind(':');
  if (colon == std::string_view::npos || colon + 1 == address.size()) return address;
  const std::string_view port = address.substr(colon + 1);
  if (port.find_first_not_of("0123456789") != std::string_view::npos) return address;
  return address.substr(0, colon);
}

bool pattern_matches(std::string_view pattern, std::string_view host, std::string_view full) {
  const std::string_view subject = pattern.find(':') != std::string_view::npos ? full : host;
  if (pattern.size() >= 2 && pattern.starts_with("*.")) {
    return subject.ends_with(pattern.substr(1)) || subject == pattern.substr(2);
  }
  return pattern == subject;
}

void log_refresh(std::string_view failure) { log_info("Server profiles: " + std::string(failure)); }

bool contains(std::string_view text, std::string_view part) { return text.find(part) != std::string_view::npos; }

}  // namespace

dori::Result<std::vector<ServerProfile>> parse(std::string_view text) {
  const auto document = modinfo::parse_json_lenient(text);
  if (!document || !document->is_object()) return dori::Error("not a JSON object");
  auto profiles = document->find("profiles");
  if (profiles == document->end() || !profiles->is_array()) return dori::Error("no profiles");
  std::vector<ServerProfile> out;
  out.reserve(profiles->size());
  for (const Json& element : *profiles) {
    auto profile = profile_of(element);
    if (!profile) return profile.error();
    out.push_back(std::move(*profile));
  }
  return out;
}

bool address_matches(std::string_view pattern, std::string_view address) {
  const std::string full = unicode_case::lower(unicode_space::trim(address));
  return pattern_matches(unicode_case::lower(pattern), host_of(full), full);
}

namespace {

// Reads the cached list into memory unless it is there; the cache is locked.
void read_cache_locked(Cache& c, const fs::path& data_dir) {
  if (c.list) return;
  const fs::path file = cache_file(data_dir);
  std::vector<ServerProfile> read;
  if (auto bytes = files::read_file(file)) {
    if (auto parsed = parse(*bytes)) read = std::move(*parsed);
  }
  c.list = snapshot_of(std::move(read));
  c.last_refresh = modified_millis(file).value_or(0);
}

// Downloads the list from the service at `base`; on success swaps it in and
// rewrites the cache file in `data_dir`.
void refresh_from(const std::string& base, const fs::path& data_dir) {
  http::Request request = http::Request::get(base + "/v1/servers/profiles");
  request.body_limit = kListLimit;
  auto response = http::request(download::http_agent(15), std::move(request));
  if (!response) return log_refresh(response.error().message);
  if (response->status != 200) return;
  if (!dori::utf8::valid(response->body)) return log_refresh("the list is not UTF-8 text");
  auto profiles = parse(response->body);
  if (!profiles) return log_refresh(profiles.error().message);
  std::shared_ptr<const Snapshot> fresh = snapshot_of(std::move(*profiles));
  {
    Cache& c = cache();
    std::lock_guard lock(c.mutex);
    c.list = std::move(fresh);
  }
  if (auto written = files::write_atomic(cache_file(data_dir), std::move(response->body)); !written) {
    log_refresh(written.error().full());
  }
}

}  // namespace

std::optional<ServerProfile> load(const Env& env, std::string_view address) {
  const std::string_view trimmed = unicode_space::trim(address);
  if (trimmed.empty()) return std::nullopt;
  std::shared_ptr<const Snapshot> list;
  bool due = false;
  {
    Cache& c = cache();
    std::lock_guard lock(c.mutex);
    read_cache_locked(c, env.data_dir);
    const std::int64_t now = dori::clock::now_millis();
    if (now - c.last_refresh > kRefreshMillis) {
      c.last_refresh = now;
      due = true;
    }
    list = c.list;
  }
  // The address is the one the folder names now: a refresh started with the
  // service off is none, and one that starts late asks where it was meant to.
  if (due) {
    if (auto base = network::service_address(env.data_dir)) {
      (void)dori::thread::spawn_detached("dori-server-profiles",
                                         [base = std::move(*base), data_dir = env.data_dir] { refresh_from(base, data_dir); });
    }
  }

  const std::string full = unicode_case::lower(trimmed);
  const std::string_view host = host_of(full);
  for (std::size_t i = 0; i < list->profiles.size(); ++i) {
    for (const std::string& pattern : list->patterns[i]) {
      if (pattern_matches(pattern, host, full)) return list->profiles[i];
    }
  }
  return std::nullopt;
}

void refresh(const Env& env) {
  if (const auto base = network::service_address(env.data_dir)) refresh_from(*base, env.data_dir);
}

bool evaluate(const ModRule& rule, const fs::path& jar, const std::optional<instance::InstalledAsset>& entry,
              const modinfo::QuickModIds& ids) {
  const std::string v = unicode_case::lower(rule.value);
  if (rule.match == "modrinth") {
    if (!entry) return false;
    if (entry->project_id && unicode_case::lower(*entry->project_id) == v) return true;
    if (!entry->title) return false;
    std::string title = unicode_case::lower(*entry->title);
    std::replace(title.begin(), title.end(), ' ', '-');
    return title == v;
  }
  if (rule.match == "id") return ids.id && *ids.id == v;
  if (contains(unicode_case::lower(dori::utf8::lossy(jar.filename().string())), v)) return true;
  if (ids.name && contains(unicode_case::lower(*ids.name), v)) return true;
  return entry && entry->title && contains(unicode_case::lower(*entry->title), v);
}

bool hidden_warnings(const fs::path& data_dir, std::string_view profile_id) {
  const dori::thread::AllowBlocking small_config_record;
  auto bytes = files::read_file(hidden_file(data_dir));
  if (!bytes) return false;
  const auto list = modinfo::parse_json_lenient(*bytes);
  if (!list || !list->is_array()) return false;
  return std::any_of(list->begin(), list->end(),
                     [&](const Json& element) { return modinfo::value_to_text(element) == profile_id; });
}

void hide_warning(const fs::path& data_dir, std::string_view profile_id) {
  const fs::path file = hidden_file(data_dir);
  const dori::thread::AllowBlocking small_config_record;
  files::PathLock lock(file);
  Json list = Json::array();
  auto bytes = files::read_file(file);
  if (bytes) {
    auto parsed = modinfo::parse_json_lenient(*bytes);
    if (!parsed || !parsed->is_array()) {
      log_info("Server warnings: couldn't save: not a list");
      return;
    }
    list = std::move(*parsed);
  } else if (bytes.error().code != std::errc::no_such_file_or_directory) {
    // A list that is there but cannot be read is not replaced by a new one.
    log_info("Server warnings: couldn't save: " + bytes.error().full());
    return;
  }
  list.push_back(profile_id);
  if (auto written = files::write_atomic(file, gson::to_json_string(list)); !written) {
    log_info("Server warnings: couldn't save: " + written.error().full());
  }
}

std::vector<ModRule> missing_recommended(const std::vector<ModRule>& recommend, const std::vector<ModRule>& satisfied) {
  std::vector<ModRule> out;
  for (const ModRule& rule : recommend) {
    if (std::find(satisfied.begin(), satisfied.end(), rule) == satisfied.end()) out.push_back(rule);
  }
  return out;
}

namespace detail {
void forget_cache_for_tests() {
  Cache& c = cache();
  std::lock_guard lock(c.mutex);
  c.list.reset();
  c.last_refresh = 0;
}
}  // namespace detail

}  // namespace dori_core::data::server_profiles
