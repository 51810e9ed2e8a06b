#include "dori/net/party/mod_sync.hpp"

#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

#include "dori/ascii.hpp"
#include "dori/core/download/download.hpp"
#include "dori/core/endpoints.hpp"
#include "dori/core/files/files.hpp"
#include "dori/core/instance/paths.hpp"
#include "dori/core/launch/supported_versions.hpp"
#include "dori/core/log.hpp"
#include "dori/net/json.hpp"
#include "dori/net/social/party.hpp"
#include "dori/net/social/social.hpp"
#include "dori/system/game/instant_play.hpp"
#include "dori/utf8.hpp"
#include "party/download.hpp"

namespace dori_net::party {

namespace fs = std::filesystem;

std::string file_name_text(const fs::path& path) {
  return dori::utf8::lossy(dori_core::files::file_name_string(path));
}

dori::Status download_verified(const dori_net::http::Agent& agent, dori_net::http::Request request,
                               const fs::path& destination, const std::string& sha1, const std::string& mismatch) {
  auto reader = dori_net::http::body_reader(agent, std::move(request));
  if (!reader) return dori::Error(reader.error().message);
  if (reader->response().status != 200) return dori::Error("HTTP " + std::to_string(reader->response().status));

  fs::path part = destination;
  part += ".part";
  const int fd = ::open(part.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) return dori::Error(std::error_code(errno, std::generic_category()).message());
  auto copied = dori_net::http::copy_body_to_file(*reader, fd);
  const int close_error = ::close(fd) == 0 ? 0 : errno;
  if (!copied) return dori::Error(copied.error().message);
  if (close_error != 0) return dori::Error(std::error_code(close_error, std::generic_category()).message());

  auto digest = dori_core::download::sha1_file(part);
  if (!digest || !dori::ascii::equal_ignoring_case(*digest, sha1)) {
    std::error_code ignored;
    fs::remove(part, ignored);
    return dori::Error(mismatch);
  }
  std::error_code ec;
  fs::rename(part, destination, ec);
  if (ec) return dori::Error(ec.message());
  return {};
}

}  // namespace dori_net::party

namespace dori_net::party::mod_sync {

namespace fs = std::filesystem;

namespace {

constexpr auto kDownloadLimit = std::chrono::seconds(180);

dori::Error os_error(const std::string& what, int error) {
  return dori::Error(what + ": " + std::error_code(error, std::generic_category()).message());
}

// Renames a file without ever replacing one; EEXIST when the name is taken.
dori::Status rename_no_replace(const fs::path& from, const fs::path& to) {
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return {};
  int error = errno;
  if (error == EINVAL || error == ENOSYS) {  // a file system without the flag: link, then unlink
    if (::link(from.c_str(), to.c_str()) == 0) {
      ::unlink(from.c_str());
      return {};
    }
    error = errno;
  }
  return os_error("couldn't move " + file_name_text(from), error);
}

// Moves the file into `folder` under its own name, or under "{name}.{n}"
// when that is taken.
dori::Status move_aside(const fs::path& file, const fs::path& folder) {
  const std::string name = file_name_text(file);
  for (int n = 0; n < 1000; ++n) {
    const fs::path target = folder / (n == 0 ? name : name + "." + std::to_string(n));
    auto moved = rename_no_replace(file, target);
    if (moved || !fs::exists(target)) return moved;
  }
  return dori::Error("couldn't move " + name + " aside");
}

bool has_unsafe_part(std::string_view text) {
  return text.find('/') != std::string_view::npos || text.find('\\') != std::string_view::npos ||
         text.find("..") != std::string_view::npos;
}

fs::path profile_dir(const fs::path& data_dir, const Instance& profile) {
  return dori_core::instance::dir(data_dir, profile.id.value_or(""));
}

fs::path mods_folder(const fs::path& data_dir, const Instance& profile) {
  return dori_core::instance::mods_dir(data_dir, profile.id.value_or(""));
}

dori::Status require_id(const Instance& profile) {
  if (!profile.id || !dori_core::instance::is_valid_id(*profile.id)) {
    return dori::Error("profile without a valid id");
  }
  return {};
}

void release_waiting_game(const Instance& profile) {
  if (auto service = dori_system::game::InstantPlay::current()) service->release_for(profile.id.value_or(""));
}

// party-sync.json of a profile, when it reads as an object.
std::optional<Json> read_record(const fs::path& data_dir, const Instance& profile) {
  auto bytes = dori_core::files::read_file(sync_file(data_dir, profile));
  if (!bytes) return std::nullopt;
  auto parsed = dori_core::parse_json(*bytes);
  if (!parsed || !parsed->is_object()) return std::nullopt;
  return std::move(*parsed);
}

// The "setAt" of the profile's applied list; 0 when none or still pending.
std::int64_t applied_set_at(const fs::path& data_dir, const Instance& profile) {
  auto record = read_record(data_dir, profile);
  if (!record || record->contains("pending")) return 0;
  return json::get_i64(*record, "setAt").value_or(0);
}

std::string leader_name(const Json& party) {
  auto leader = json::get_string(party, "leader");
  auto members = party.find("members");
  if (!leader || members == party.end() || !members->is_array()) return "The leader";
  for (const auto& member : *members) {
    if (!member.is_object() || json::get_string(member, "uuid") != *leader) continue;
    return json::get_string(member, "name").value_or("The leader");
  }
  return "The leader";
}

}  // namespace

bool is_own_jar(std::string_view name) {
  return dori::ascii::starts_with_ignoring_case(name, "dado-divovu-") ||
         dori::ascii::starts_with_ignoring_case(name, "fabric-api-");
}

std::string sha1_hex(std::string_view bytes) { return dori_core::download::sha1_hex(bytes); }

fs::path sync_file(const fs::path& data_dir, const Instance& profile) {
  return profile_dir(data_dir, profile) / "party-sync.json";
}

fs::path backup_dir(const fs::path& data_dir, const Instance& profile) {
  return profile_dir(data_dir, profile) / "party-backup";
}

bool is_synced(const fs::path& data_dir, const Instance& profile) {
  std::error_code ec;
  return fs::exists(sync_file(data_dir, profile), ec);
}

dori::Status save_profile(const fs::path& data_dir, const Instance& profile) {
  return Instance::save(data_dir, profile);
}

void log_warning(std::string_view text) { dori_core::log_warn(text); }

fs::path join_name(const fs::path& folder, std::string name) { return folder / std::move(name); }

std::optional<std::string> changed_version(const std::optional<std::string>& shared,
                                           const std::optional<std::string>& own) {
  if (!shared || shared == own) return std::nullopt;
  return shared;
}

std::optional<std::string> cdn_url(const std::optional<std::string>& url) {
  const std::string host = dori_core::endpoints::current().modrinth_cdn;
  if (!url || host.empty() || !url->starts_with(host + "/")) return std::nullopt;
  return url;
}

dori::Result<std::vector<fs::path>> list_mod_jars(const fs::path& folder) {
  std::error_code ec;
  fs::directory_iterator it(folder, ec);
  if (ec) return dori::Error("couldn't read " + folder.string() + ": " + ec.message());
  std::vector<fs::path> jars;
  for (; it != fs::directory_iterator(); it.increment(ec)) {
    const std::string name = file_name_text(it->path());
    const std::string low = dori::ascii::lower(name);
    if ((low.ends_with(".jar") || low.ends_with(".jar.disabled")) && !is_own_jar(name)) jars.push_back(it->path());
  }
  if (ec) return dori::Error("couldn't read " + folder.string() + ": " + ec.message());
  return jars;
}

dori::Status download_mod(const Context& context, const std::string& url, const fs::path& destination,
                          const std::string& sha1) {
  auto request = dori_net::http::Request::get(url);
  request.header("User-Agent", "DadoDivovuLauncher");
  request.time_limit = kDownloadLimit;
  return download_verified(context.agent, std::move(request), destination, sha1, "Checksum mismatch");
}

dori::Status restore(Context& context, const Instance& profile, const Progress& progress) {
  if (auto valid = require_id(profile); !valid) return valid;
  const fs::path& data = context.data_dir;
  if (!is_synced(data, profile)) return {};
  if (progress) progress("Restoring your mods");
  release_waiting_game(profile);

  const fs::path mods = mods_folder(data, profile);
  if (auto made = dori_core::files::create_dirs(mods); !made) return made;

  // The jars the sync installed are deleted; any other jar is kept aside.
  auto bytes = dori_core::files::read_file(sync_file(data, profile));
  if (!bytes) return bytes.error();
  auto record = dori_core::parse_json(*bytes);
  std::set<std::string> installed;
  if (record && record->is_object() && record->contains("installed") && (*record)["installed"].is_array()) {
    for (const auto& name : (*record)["installed"]) {
      if (auto text = json::as_string(name)) installed.insert(std::move(*text));
    }
  }
  auto jars = list_mod_jars(mods);
  if (!jars) return jars.error();
  const fs::path aside = profile_dir(data, profile) / "party-aside";
  for (const auto& jar : *jars) {
    if (installed.count(file_name_text(jar))) {
      std::error_code ignored;
      fs::remove(jar, ignored);
      continue;
    }
    if (auto made = dori_core::files::create_dirs(aside); !made) return made;
    if (auto moved = move_aside(jar, aside); !moved) return moved;
  }

  const fs::path backup = backup_dir(data, profile);
  const fs::path backup_mods = backup / "mods";
  std::error_code ec;
  if (fs::is_directory(backup_mods, ec)) {
    std::vector<fs::path> entries;
    for (fs::directory_iterator it(backup_mods, ec); !ec && it != fs::directory_iterator(); it.increment(ec)) {
      entries.push_back(it->path());
    }
    if (ec) return dori::Error("couldn't read " + backup_mods.string() + ": " + ec.message());
    for (const auto& entry : entries) {
      if (auto moved = rename_no_replace(entry, mods / entry.filename()); !moved) return moved;
    }
    if (!fs::remove(backup_mods, ec) || ec)
      return dori::Error("couldn't remove " + backup_mods.string() + ": " + ec.message());
    fs::remove(backup, ec);
    if (ec && ec != std::errc::no_such_file_or_directory) {
      return dori::Error("couldn't remove " + backup.string() + ": " + ec.message());
    }
  }

  if (!record) return record.error();
  if (record->is_object()) {
    auto original = json::get_string(*record, "originalMcVersion");
    if (original && original != profile.mc_version) {
      Instance changed = profile;
      changed.mc_version = original;
      if (auto saved = save_profile(data, changed); !saved) return saved;
    }
  }
  fs::remove(sync_file(data, profile), ec);
  if (ec) return dori::Error("couldn't remove party-sync.json: " + ec.message());
  return {};
}

dori::Result<Applied> sync_profile(Context& context, const Instance& given, const Json& list,
                                   const std::string& leader, const Progress& progress) {
  std::lock_guard lock(context.lock);
  if (auto valid = require_id(given); !valid) return valid.error();
  const fs::path& data = context.data_dir;
  auto report = [&](const std::string& text) {
    if (progress) progress(text);
  };

  Instance profile = given;
  if (is_synced(data, profile)) {
    if (auto restored = restore(context, profile, progress); !restored) return restored.error();
    for (auto& stored : dori_core::instance::load_all(data)) {
      if (stored.id == profile.id) profile = std::move(stored);
    }
  }
  release_waiting_game(profile);

  const fs::path mods = mods_folder(data, profile);
  const fs::path backup_mods = backup_dir(data, profile) / "mods";
  const fs::path cache = data / "cache" / "party-mods";
  for (const auto& folder : {mods, backup_mods, cache}) {
    if (auto made = dori_core::files::create_dirs(folder); !made) return made.error();
  }

  Applied applied;
  std::vector<std::pair<fs::path, std::string>> pairs;  // cache file, file name in the mods folder
  const Json* entries = list.is_object() && list.contains("mods") && list["mods"].is_array() ? &list["mods"] : nullptr;
  const std::size_t total = entries ? entries->size() : 0;
  std::size_t counter = 0;
  for (std::size_t i = 0; entries && i < entries->size(); ++i) {
    const Json& entry = (*entries)[i];
    if (!entry.is_object()) continue;
    auto file = json::get_string(entry, "file");
    auto sha1 = json::get_string(entry, "sha1");
    if (!file || !sha1 || has_unsafe_part(*file) || file->empty() || is_own_jar(*file)) continue;
    if (has_unsafe_part(*sha1) || sha1->empty()) {
      applied.missing.push_back(*file);
      continue;
    }
    const fs::path cached = join_name(cache, dori::ascii::lower(*sha1) + ".jar");
    std::error_code ec;
    if (!fs::exists(cached, ec)) {
      auto url = cdn_url(json::get_string(entry, "url"));
      if (!url) {
        applied.missing.push_back(*file);
        continue;
      }
      ++counter;
      report("Downloading " + *file + " (" + std::to_string(counter) + "/" + std::to_string(total) + ")");
      if (auto got = download_mod(context, *url, cached, *sha1); !got) {
        log_warning("Party sync: couldn't download " + *file + ": " + got.error().text());
        applied.missing.push_back(*file);
        continue;
      }
    }
    pairs.emplace_back(cached, *file);
  }

  // The record first, marked pending: from here on the profile counts as
  // synced, so an interruption is undone by a restore.
  Json record = Json::object();
  if (profile.mc_version) record["originalMcVersion"] = *profile.mc_version;
  record["leader"] = leader;
  if (list.is_object() && list.contains("profile")) record["profile"] = list["profile"];
  record["setAt"] = json::get_i64(list, "setAt").value_or(dori_net::time::now_millis());
  Json names = Json::array();
  for (const auto& pair : pairs) names.push_back(pair.second);
  Json pending = record;
  pending["pending"] = true;
  pending["installed"] = names;
  if (auto written = dori_core::files::write_atomic(sync_file(data, profile), pending.dump(2)); !written) {
    return written.error();
  }

  report("Backing up your mods");
  auto jars = list_mod_jars(mods);
  if (!jars) return jars.error();
  for (const auto& jar : *jars) {
    if (auto moved = rename_no_replace(jar, backup_mods / jar.filename()); !moved) return moved.error();
  }
  for (const auto& [cached, name] : pairs) {
    auto bytes = dori_core::files::read_file(cached);
    if (!bytes) return bytes.error();
    if (auto copied = dori_core::files::write_atomic(join_name(mods, name), std::move(*bytes)); !copied) {
      return copied.error();
    }
    ++applied.installed;
  }

  const std::optional<std::string> shared_version =
      list.is_object() ? json::get_string(list, "mcVersion") : std::nullopt;
  if (auto wanted = changed_version(shared_version, profile.mc_version)) {
    if (!dori_core::launch::SupportedVersion::lookup(*wanted)) {
      report("The leader plays Minecraft " + *wanted + ", which this launcher doesn't support - keeping " +
             profile.mc_version.value_or("null"));
    } else {
      Instance changed = profile;
      changed.mc_version = *wanted;
      if (auto saved = save_profile(data, changed); !saved) return saved.error();
    }
  }

  record["appliedAt"] = dori_net::time::now_millis();
  record["installed"] = std::move(names);
  if (auto written = dori_core::files::write_atomic(sync_file(data, profile), record.dump(2)); !written) {
    return written.error();
  }
  return applied;
}

void note_invite(Tracker& tracker, const Json& invite, std::vector<Action>& actions) {
  const std::string key =
      json::get_string(invite, "party").value_or("") + "|" + json::get_string(invite, "from").value_or("");
  if (tracker.announced.insert(key).second) actions.emplace_back(std::in_place_type<Invite>, Invite{invite});
}

void apply(Tracker& tracker, const std::optional<Instance>& selected, std::vector<Action>& actions) {
  social::Social& social = *tracker.social;
  if (!social.context().token->get()) return;
  const auto party = social::party::party_record(social);
  std::optional<Json> list;
  if (party && party->is_object() && party->contains("sync") && (*party)["sync"].is_object()) list = (*party)["sync"];
  const bool leads = social::party::is_leader(social);

  std::vector<Instance> synced;
  for (auto& profile : dori_core::instance::load_all(tracker.data_dir)) {
    if (is_synced(tracker.data_dir, profile)) synced.push_back(std::move(profile));
  }
  if (!synced.empty() && (!list || leads)) {
    const std::string reason = party ? "The leader stopped sharing their mods" : "You left the party";
    for (auto& profile : synced) {
      actions.emplace_back(std::in_place_type<Restore>, Restore{std::move(profile), reason});
    }
  }
  for (const auto& invite : social::party::invites(social)) note_invite(tracker, invite, actions);

  if (!selected || leads || !party || !list) return;
  const std::int64_t shared = json::get_i64(*list, "setAt").value_or(0);
  if (shared == applied_set_at(tracker.data_dir, *selected)) return;
  if (!tracker.offered.insert(shared).second) return;
  actions.emplace_back(std::in_place_type<Offer>, Offer{*selected, *list, leader_name(*party)});
}

}  // namespace dori_net::party::mod_sync
