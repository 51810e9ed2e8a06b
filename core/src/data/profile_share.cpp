#include "dori/core/data/profile_share.hpp"

#include <sys/stat.h>

#include <array>
#include <map>
#include <system_error>
#include <utility>
#include <vector>

#include "dori/core/download/download.hpp"
#include "dori/core/env.hpp"
#include "dori/core/files/files.hpp"
#include "dori/core/folder_io.hpp"
#include "dori/core/gson.hpp"
#include "dori/core/instance/installed_assets.hpp"
#include "dori/core/instance/instance.hpp"
#include "dori/core/instance/paths.hpp"
#include "dori/core/log.hpp"
#include "dori/core/modinfo/modinfo.hpp"
#include "dori/core/modrinth/modrinth.hpp"
#include "dori/core/modrinth/request.hpp"
#include "dori/core/mods/file_switch.hpp"
#include "dori/core/network/backend.hpp"
#include "dori/core/network/network.hpp"
#include "dori/core/unicode_case.hpp"
#include "dori/net/http.hpp"
#include "dori/unicode_space.hpp"
#include "dori/utf8.hpp"

namespace dori_core::data::profile_share {

namespace fs = std::filesystem;
namespace http = dori_net::http;
using instance::ContentKind;
using instance::Instance;

namespace {

constexpr std::uint32_t kServiceSeconds = 20;
constexpr std::string_view kNotConnected = network::NoBackend::kNotConnected;

struct Kind {
  const char* key;
  ContentKind kind;
  const char* project_type;
};
constexpr std::array<Kind, 3> kKinds{{{"mods", ContentKind::Mod, "mod"},
                                      {"resourcepacks", ContentKind::ResourcePack, "resourcepack"},
                                      {"shaders", ContentKind::ShaderPack, "shader"}}};

// The launcher's own jars, never shared nor counted.
constexpr std::array<std::string_view, 3> kOwnPrefixes{"dado-divovu-", "fabric-api-", "veru-rozoze-"};

bool starts_with(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }

Json text_or_null(const std::optional<std::string>& value) { return value ? Json(*value) : Json(nullptr); }

// A key of a fetched record as text (any scalar); none for null or missing.
std::optional<std::string> text_of(const Json& record, const char* key) {
  if (!record.is_object()) return std::nullopt;
  const auto it = record.find(key);
  if (it == record.end()) return std::nullopt;
  return modinfo::value_to_text(*it);
}

// options.txt without the last direct-connect address.
std::string without_last_server(std::string_view options) {
  std::string out;
  std::size_t at = 0;
  while (at < options.size()) {
    std::size_t end = options.find('\n', at);
    end = end == std::string_view::npos ? options.size() : end + 1;
    const std::string_view line = options.substr(at, end - at);
    if (!starts_with(line, "lastServer:")) out.append(line);
    at = end;
  }
  return out;
}

// The content entries of one kind and how many files had no record.
std::pair<Json, std::uint32_t> entries_of(const fs::path& data_dir, const std::string& id, ContentKind kind) {
  std::map<std::string, instance::InstalledAsset> records;
  for (instance::InstalledAsset& a : instance::read_installed_assets(data_dir, id, kind)) {
    if (a.filename) records.emplace(*a.filename, std::move(a));
  }
  Json list = Json::array();
  std::uint32_t skipped = 0;
  // The game's folder: a linked content folder lists nothing, and only its
  // regular files count (no link, no folder).
  auto folder = folder_io::open_last_step(instance::content_dir(kind, data_dir, id), false);
  for (std::string name : folder ? folder_io::names(folder->get()) : std::vector<std::string>{}) {
    const std::optional<struct stat> st = folder_io::stat_at(folder->get(), name, false);
    if (!st || !S_ISREG(st->st_mode)) continue;
    bool enabled = true;
    constexpr std::string_view kOff = mods::kDisabledSuffix;
    if (name.size() >= kOff.size() && name.compare(name.size() - kOff.size(), kOff.size(), kOff) == 0) {
      name.resize(name.size() - kOff.size());
      enabled = false;
    }
    bool own = false;
    for (const std::string_view prefix : kOwnPrefixes) own = own || starts_with(name, prefix);
    if (own) continue;
    const auto found = records.find(name);
    if (found == records.end()) {
      ++skipped;
      continue;
    }
    nlohmann::ordered_json e = nlohmann::ordered_json::object();
    e["project"] = text_or_null(found->second.project_id);
    e["version"] = text_or_null(found->second.version_id);
    e["title"] = text_or_null(found->second.title);
    e["enabled"] = enabled;
    list.push_back(std::move(e));
  }
  return {std::move(list), skipped};
}

std::size_t array_size(const Json& record, const char* key) {
  if (!record.is_object()) return 0;
  const auto it = record.find(key);
  return it != record.end() && it->is_array() ? it->size() : 0;
}

// Whether an entry's "enabled" keeps it on: missing, true, or "true" in any case.
bool stays_enabled(const Json& entry) {
  if (!entry.is_object()) return true;
  const auto it = entry.find("enabled");
  if (it == entry.end()) return true;
  if (it->is_boolean()) return it->get<bool>();
  return it->is_string() && unicode_case::lower(it->get<std::string>()) == "true";
}

// Fetches one entry into `folder`, opened as `dir`; the failure's sentence
// otherwise.
dori::Status fetch_entry(const Env& env, const std::string& id, const Kind& kind, const fs::path& folder, int dir,
                         const Json& entry) {
  const std::optional<std::string> version_id = text_of(entry, "version");
  if (!version_id) return dori::Error("no version");
  const auto version =
      modrinth::fetch_version(modrinth::base_address() + "/version/" + modrinth::form_encode(*version_id));
  if (!version) return dori::Error("gone from Modrinth");
  if (version->files.empty()) return dori::Error("no file");
  const modrinth::VersionFile* file = &version->files.front();
  for (const modrinth::VersionFile& f : version->files) {
    if (f.primary) {
      file = &f;
      break;
    }
  }
  // The catalogue's name must stay a plain name inside the folder.
  if (!files::is_plain_name(file->filename)) return dori::Error("bad file name");
  const std::string name = file->filename;
  const std::optional<std::string> sha1 = file->hashes ? file->hashes->sha1 : std::nullopt;
  if (dori::Status got =
          download::download_verified_at(env, file->url, dir, name, sha1, static_cast<std::int64_t>(file->size));
      !got) {
    return got;
  }
  if (const std::optional<modrinth::Project> project = modrinth::get_project(version->project_id)) {
    instance::InstalledAsset asset;
    asset.project_id = version->project_id;
    asset.version_id = version->id;
    asset.filename = name;
    asset.title = project->title;
    asset.description = project->description;
    asset.icon_url = project->icon_url;
    asset.version_number = version->version_number;
    asset.project_type = kind.project_type;
    if (dori::Status kept = instance::record_installed_asset(env.data_dir, id, kind.kind, std::move(asset)); !kept) {
      return kept;
    }
  }
  if (!stays_enabled(entry)) {
    if (auto off = mods::switch_file(folder, name, false); !off) return off.error();
  }
  return dori::ok();
}

}  // namespace

dori::Result<Json> request(const std::string& url, const ServiceCall& call) {
  http::Request req = call.body ? http::Request::post(url, *call.body, "application/json") : http::Request::get(url);
  req.header("Accept", "application/json");
  if (call.body && call.token) req.header("Authorization", "Bearer " + *call.token);
  auto reply = http::request(download::http_agent(kServiceSeconds), std::move(req));
  if (!reply) return reply.error().to_error();
  const bool ok = reply->status >= 200 && reply->status < 300;
  if (ok && dori::unicode_space::trim(reply->body).empty()) return Json::object();
  auto parsed = parse_json(reply->body);
  if (ok) return parsed;
  const auto error = parsed && parsed->is_object() ? text_of(*parsed, "error") : std::nullopt;
  if (error && !network::code_word(*error)) return dori::Error(dori::ErrorKind::HttpStatus, *error);
  if (reply->status == 404 && call.not_found) return dori::Error(dori::ErrorKind::HttpStatus, *call.not_found);
  return dori::Error(dori::ErrorKind::HttpStatus, network::status_sentence(reply->status));
}

dori::Result<Json> make_record(const fs::path& data_dir, const Instance& profile, bool include_settings) {
  if (!profile.id) return instance::no_usable_id();
  nlohmann::ordered_json record = nlohmann::ordered_json::object();
  record["name"] = text_or_null(profile.name);
  record["minecraft"] = text_or_null(profile.mc_version);
  std::uint32_t skipped = 0;
  for (const Kind& kind : kKinds) {
    auto [list, left_out] = entries_of(data_dir, *profile.id, kind.kind);
    record[kind.key] = std::move(list);
    skipped += left_out;
  }
  record["skipped"] = skipped;
  if (include_settings) {
    // The game's file: never through a link, never a FIFO, never more than
    // the record takes.
    auto text = folder_io::read_beneath(instance::dir(data_dir, *profile.id), "options.txt", kMaxOptionsBytes);
    if (text) {
      if (!dori::utf8::valid(*text)) return dori::Error("This profile's options.txt isn't valid text");
      record["options"] = without_last_server(*text);
    } else if (text.error().code != std::errc::no_such_file_or_directory) {
      return text.error();
    }
  }
  return Json(std::move(record));
}

dori::Result<Shared> share(const Env& env, const Instance& profile, bool include_settings) {
  const std::optional<std::string> base = network::service_address(env.data_dir);
  const std::optional<std::string> token = network::backend()->session_token();
  if (!base || !token) return dori::Error(std::string(kNotConnected));
  auto record = make_record(env.data_dir, profile, include_settings);
  if (!record) return record.error();
  const std::uint32_t skipped = (*record)["skipped"].get<std::uint32_t>();
  auto reply = request(*base + "/v1/profiles/share", {gson::to_json_string(*record), token, std::nullopt});
  if (!reply) return reply.error();
  const std::optional<std::string> code = text_of(*reply, "code");
  if (!code) return dori::Error("The Dori server sent no code");
  return Shared{*code, skipped};
}

std::string normalize_code(std::string_view typed) {
  std::string text = unicode_case::upper(dori::unicode_space::trim(typed));
  std::string_view rest = text;
  if (starts_with(rest, "DORI")) {
    if (rest == "DORI" || rest == "DORI-") {
      rest = {};
    } else {
      rest.remove_prefix(rest.size() > 4 && rest[4] == '-' ? 5 : 4);
    }
  }
  std::string code;
  for (const char c : rest) {
    if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) code.push_back(c);
  }
  return code;
}

dori::Result<Json> lookup(const Env& env, std::string_view typed) {
  const std::optional<std::string> base = network::server_url(env.data_dir);
  if (!base) return dori::Error("The Dori server is turned off in the launcher settings");
  const std::string code = normalize_code(typed);
  if (code.size() != 6) return dori::Error("A profile code looks like DORI-7XK2Q9");
  auto record =
      request(*base + "/v1/profiles/shared/" + code, {std::nullopt, std::nullopt, "No shared profile has that code"});
  if (!record) return record;
  bool too_large = false;
  for (const Kind& kind : kKinds) too_large = too_large || array_size(*record, kind.key) > kMaxEntries;
  if (const auto options = text_of(*record, "options")) too_large = too_large || options->size() > kMaxOptionsBytes;
  if (too_large) return dori::Error("That shared profile is too large");
  return record;
}

dori::Result<Instance> create_profile(const Env& env, const std::string& name, const Json& record,
                                      const Progress& progress) {
  const std::optional<std::string> minecraft = text_of(record, "minecraft");
  if (!minecraft) return dori::Error("The shared profile names no Minecraft version");
  auto made = Instance::create(env.data_dir, name, *minecraft, instance::Icon::builtin("diamond"));
  if (!made) return made.error();
  const std::string id = made->id.value_or("");
  instance::clear_guide_pending(env.data_dir, id);

  std::size_t total = 0;
  for (const Kind& kind : kKinds) total += array_size(record, kind.key);
  if (total == 0) total = 1;
  std::size_t handled = 0;
  std::size_t failed = 0;
  for (const Kind& kind : kKinds) {
    const auto list = record.find(kind.key);
    if (list == record.end() || !list->is_array()) continue;
    const fs::path folder = instance::content_dir(kind.kind, env.data_dir, id);
    auto opened = folder_io::open_last_step(folder, true);
    if (!opened) return opened.error();
    for (const Json& entry : *list) {
      std::string label = text_of(entry, "title").value_or(text_of(entry, "project").value_or(""));
      progress("Downloading " + label + "...", static_cast<double>(handled) / static_cast<double>(total));
      if (dori::Status got = fetch_entry(env, id, kind, folder, opened->get(), entry); !got) {
        ++failed;
        log_line("INFO", "Shared profile: " + label + " failed: " + got.error().text());
      }
      ++handled;
    }
  }
  if (const auto options = text_of(record, "options")) {
    if (dori::Status wrote = folder_io::write_beneath(instance::dir(env.data_dir, id), "options.txt", *options);
        !wrote) {
      return wrote.error();
    }
  }
  progress(failed == 0 ? std::string("Done") : "Done - " + std::to_string(failed) + " couldn't be downloaded", 1.0);
  download::save_verified_files(env);
  return made;
}

}  // namespace dori_core::data::profile_share
