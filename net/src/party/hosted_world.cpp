/*
 * Brings a player back into a hosted world when a note asks for a relaunch, and clears up the
 * temporary profiles made for that. join_hosted_world first gathers leftover profiles and lets
 * remove_unused delete the idle ones, then reads the note; prepare finds or makes the profile,
 * syncs its mods, rewrites the note and stamps the profile as fresh. The list of ids in the config
 * folder lasts between runs, while worker.temporary holds the times and is used here under its
 * mutex. Notices and the relaunch itself go through the core's run_later hook.
 */
#include "dori/net/party/hosted_world.hpp"

#include <fcntl.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "dori/ascii.hpp"
#include "dori/core/files/files.hpp"
#include "dori/core/folder_io.hpp"
#include "dori/core/instance/paths.hpp"
#include "dori/core/log.hpp"
#include "dori/net/catalogue/lookup.hpp"
#include "dori/net/core/hooks.hpp"
#include "dori/net/json.hpp"
#include "dori/net/party/mod_sync.hpp"

namespace dori_net::party {

namespace fs = std::filesystem;
using dori_core::Json;
using dori_core::instance::Instance;

namespace {

// Age from which an idle profile may go; one just prepared is spared while its game is still
// starting.
constexpr std::int64_t kRemovableAfterMs = 60'000;
constexpr std::int64_t kNoteFreshForMs = 600'000;
// A marker file in the profile's folder; join_hosted_world wants both it and an entry in the list
// before it takes a profile for a temporary one.
constexpr const char* kMarker = "dori-world-temporary";
constexpr const char* kMarkerText = "Temporary profile for a hosted world";

fs::path note_path(const fs::path& data_dir) { return data_dir / "config" / "pending-world-join.json"; }
fs::path list_path(const fs::path& data_dir) { return data_dir / "config" / "temporary-world-profiles.json"; }

dori::Error missing_key(const std::string& key) { return dori::Error("the note has no \"" + key + "\""); }

// A list no reader could use is kept aside: the profiles it names are
// still to be removed by hand.
dori::Status write_list(const fs::path& data_dir, const std::vector<std::string>& ids) {
  if (auto made = dori_core::files::create_dirs(data_dir / "config"); !made) return made;
  if (auto kept = dori_core::files::set_aside_if_unusable(
          list_path(data_dir), [](const std::string& bytes) { return dori_core::json_text_list(bytes).has_value(); });
      !kept)
    return kept;
  return dori_core::files::write_atomic(list_path(data_dir), dori_net::http::json_body(Json(ids)));
}

// Drops the id before adding it, so that it stands in the list at most once. A failed write is
// just logged, and the caller goes on.
void record_temporary(const fs::path& data_dir, const std::string& id, bool keep) {
  auto ids = recorded_temporary_profiles(data_dir);
  std::erase(ids, id);
  if (keep) ids.push_back(id);
  if (auto written = write_list(data_dir, ids); !written) {
    dori_core::log_warn("Couldn't record the temporary world profiles: " + written.error().text());
  }
}

bool has_marker(const fs::path& data_dir, const Instance& profile) {
  std::error_code ec;
  return profile.id && fs::exists(dori_core::instance::dir(data_dir, *profile.id) / kMarker, ec);
}

// The command lines of the process table, arguments joined by spaces.
std::vector<std::string> command_lines() {
  std::vector<std::string> lines;
  std::error_code ec;
  for (fs::directory_iterator it("/proc", ec); !ec && it != fs::directory_iterator(); it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (name.empty() || !std::all_of(name.begin(), name.end(), [](char c) { return c >= '0' && c <= '9'; })) continue;
    // A process that ended meanwhile runs no game.
    auto read = dori_core::files::read_file(it->path() / "cmdline");
    if (!read) continue;
    std::string line = std::move(*read);
    while (!line.empty() && line.back() == '\0') line.pop_back();
    std::replace(line.begin(), line.end(), '\0', ' ');
    lines.push_back(std::move(line));
  }
  return lines;
}

void remove_unused(WorldWorker& worker) {
  const fs::path& data = worker.core->env.data_dir;
  std::map<std::string, std::int64_t> entries;
  {
    // Works on a copy, so that the mutex isn't held while processes are read and folders deleted.
    std::lock_guard lock(worker.temporary_mutex);
    entries = worker.temporary;
  }
  std::optional<std::vector<std::string>> lines;
  const std::int64_t now = dori_net::time::now_millis();
  for (const auto& [id, at] : entries) {
    if (now - at < kRemovableAfterMs) continue;
    const std::string folder = fs::absolute(dori_core::instance::dir(data, id)).string();
    if (!lines) lines = command_lines();
    // A profile counts as in use while its folder's absolute path stands anywhere in a command
    // line.
    if (std::any_of(lines->begin(), lines->end(),
                    [&](const std::string& l) { return l.find(folder) != std::string::npos; }))
      continue;
    {
      // Taken out before the deletion is tried. If that fails, the id stays in the list on disk,
      // and the next join_hosted_world puts the profile back with time 0 as long as its marker is
      // there.
      std::lock_guard lock(worker.temporary_mutex);
      worker.temporary.erase(id);
    }
    for (const auto& profile : dori_core::instance::load_all(data)) {
      if (profile.id != id) continue;
      if (auto deleted = dori_core::instance::delete_profile(data, profile); !deleted) {
        dori_core::log_warn(deleted.error().text());
        continue;
      }
      record_temporary(data, id, false);
      dori_core::log_info("Removed the temporary world profile " + profile.name.value_or(""));
    }
  }
}

// Takes the JSON value true or the text "true" in any letter case; a number such as 1 is false.
// The note must be an object.
bool is_true(const Json& note, const char* key) {
  auto it = note.find(key);
  if (it == note.end()) return false;
  if (it->is_boolean()) return it->get<bool>();
  return it->is_string() && dori::ascii::equal_ignoring_case(it->get_ref<const std::string&>(), "true");
}

struct Prepared {
  Instance profile;
  std::string host;
  std::vector<std::string> missing;
};

// Steps of the note after the checks of freshness and of the game's process.
dori::Result<Prepared> prepare(WorldWorker& worker, const Json& note) {
  // Comes first, so that a note with too many mods causes no profile to be made and no catalogue
  // lookups.
  if (auto refused = too_many_mods(note, "mods", "the note")) return *refused;
  auto version = json::get_string(note, "version");
  if (!version) return missing_key("version");
  auto host = json::get_string(note, "hostName");
  if (!host) return missing_key("hostName");
  auto profile = temporary_world_profile(worker, *host, *version);
  if (!profile) return profile.error();

  auto mods = note.find("mods");
  if (mods == note.end() || !mods->is_array()) return missing_key("mods");
  Json shared_mods = Json::array();
  std::vector<std::string> missing;
  for (const auto& mod : *mods) {
    auto id = json::get_string(mod, "id");
    auto name = json::get_string(mod, "name");
    auto file = json::get_string(mod, "file");
    // Both fallbacks rest on the id: with the id "example" alone, the name is "example" and the
    // file "example.jar". If either is still empty after this, the id is what is missing.
    if (!name) name = id;
    if (!file && id) file = *id + ".jar";
    if (!name || !file) return missing_key("id");
    Json entry = Json::object();
    entry["name"] = *name;
    entry["file"] = *file;
    if (auto sha1 = json::get_string(mod, "sha1")) {
      entry["sha1"] = *sha1;
      // Without a catalogue no mod gets a url, and all of them are reported as missing.
      if (worker.catalogue) {
        if (auto found = worker.catalogue->version_by_hash(*sha1)) {
          for (const auto& f : found->files) {
            if (f.hashes && f.hashes->sha1 && dori::ascii::equal_ignoring_case(*f.hashes->sha1, *sha1))
              entry["url"] = f.url;
          }
        }
      }
    }
    if (entry.contains("url")) {
      shared_mods.push_back(std::move(entry));
    } else {
      missing.push_back(*name);
    }
  }
  Json list = Json::object();
  list["profile"] = *host + "'s world";
  list["mcVersion"] = *version;
  list["mods"] = std::move(shared_mods);
  auto synced = mod_sync::sync_profile(*worker.mod_sync, *profile, list, *host, [](const std::string& text) {
    dori_core::log_info("World relaunch: " + text);
  });
  if (!synced) return synced.error();

  auto world = json::get_string(note, "world");
  if (!world) return missing_key("world");
  // The new note has no "relaunch", so a later join_hosted_world leaves it alone instead of
  // starting the game again.
  Json rewritten = Json::object();
  rewritten["world"] = *world;
  rewritten["at"] = dori_net::time::now_millis();
  const fs::path& data = worker.core->env.data_dir;
  if (auto written = dori_core::files::write_atomic(note_path(data), dori_net::http::json_body(rewritten)); !written) {
    return written.error();
  }
  // The stored profile is preferred to the copy held since before the sync; that copy serves if no
  // stored one has its id.
  Instance started = *profile;
  for (auto& stored : dori_core::instance::load_all(data)) {
    if (stored.id == started.id) started = std::move(stored);
  }
  {
    std::lock_guard lock(worker.temporary_mutex);
    worker.temporary[started.id.value_or("")] = dori_net::time::now_millis();
  }
  return Prepared{std::move(started), *host, std::move(missing)};
}

void run_later(const WorldWorker& worker, std::function<void()> task) {
  if (worker.core->hooks) worker.core->hooks->run_later(std::move(task));
}

}  // namespace

std::vector<std::string> recorded_temporary_profiles(const fs::path& data_dir) {
  auto bytes = dori_core::files::read_file(list_path(data_dir));
  // A list that can't be read or parsed counts as empty, and then no profile is treated as
  // temporary.
  if (!bytes) return {};
  return dori_core::json_text_list(*bytes).value_or(std::vector<std::string>{});
}

bool is_process_running(std::int64_t pid) {
  if (pid < 0 || pid > 4294967295LL) return false;
  const auto read = dori_core::files::read_file("/proc/" + std::to_string(pid) + "/stat");
  if (!read) return false;
  const std::string& stat = *read;
  // The command name stands in brackets and may hold a ')' itself, so the last one is sought. In
  // "42 (java) S 1" it is at 8 and the state at 10.
  const auto close = stat.rfind(')');
  if (close == std::string::npos || close + 2 >= stat.size()) return false;
  const char state = stat[close + 2];
  return state != 'Z' && state != 'X' && state != 'x';
}

dori::Result<Instance> temporary_world_profile(WorldWorker& worker, const std::string& host,
                                               const std::string& version) {
  const fs::path& data = worker.core->env.data_dir;
  const std::string name = "World: " + host;
  const auto recorded = recorded_temporary_profiles(data);
  for (auto& profile : dori_core::instance::load_all(data)) {
    // A profile of the same name that isn't in the list is left alone, so one that a user made is
    // neither reused nor changed.
    if (profile.name != name || !profile.id ||
        std::find(recorded.begin(), recorded.end(), *profile.id) == recorded.end()) {
      continue;
    }
    if (profile.mc_version == version) return profile;
    profile.mc_version = version;
    if (auto saved = Instance::save(data, profile); !saved) return saved.error();
    return profile;
  }
  auto made = Instance::create(data, name, version, dori_core::instance::Icon::builtin("diamond"));
  if (!made) return made.error();
  const std::string id = made->id.value_or("");
  record_temporary(data, id, true);
  dori_core::instance::clear_guide_pending(data, id);
  static_cast<void>(dori_core::folder_io::write_beneath(dori_core::instance::dir(data, id), kMarker, kMarkerText));
  return made;
}

void join_hosted_world(WorldWorker& worker, const WorldHooks& hooks) {
  const fs::path& data = worker.core->env.data_dir;
  const auto recorded = recorded_temporary_profiles(data);
  for (const auto& profile : dori_core::instance::load_all(data)) {
    if (!profile.id || !has_marker(data, profile)) continue;
    if (std::find(recorded.begin(), recorded.end(), *profile.id) == recorded.end()) continue;
    std::lock_guard lock(worker.temporary_mutex);
    // Time 0 makes a profile from an earlier run old enough at once. emplace leaves an existing
    // time alone, so one prepared less than a minute ago is still spared.
    worker.temporary.emplace(*profile.id, 0);
  }
  remove_unused(worker);

  const fs::path note_file = note_path(data);
  std::error_code ec;
  if (!fs::exists(note_file, ec)) return;

  // Three outcomes: an error, which is reported and removes the note; an empty optional, which
  // means nothing to do now; and a Prepared, which is relaunched.
  auto outcome = [&]() -> dori::Result<std::optional<Prepared>> {
    // The game writes the note: a FIFO or a link there is never opened, and
    // a note is read to what one can hold.
    auto bytes = dori_core::folder_io::read_regular(AT_FDCWD, note_file, kMostNoteBytes);
    if (!bytes) return bytes.error();
    auto note = dori_core::parse_json(*bytes);
    if (!note) return note.error();
    if (!note->is_object() || !is_true(*note, "relaunch")) return std::optional<Prepared>();
    auto at = note->contains("at") ? json::as_i64((*note)["at"]) : std::nullopt;
    if (!at) return missing_key("at");
    // A note exactly 600000 ms old still counts as fresh. A stale one is removed, as it would only
    // grow older.
    if (dori_net::time::now_millis() - *at > kNoteFreshForMs) {
      fs::remove(note_file, ec);
      return std::optional<Prepared>();
    }
    auto pid = json::get_i64(*note, "pid");
    if (!pid) return missing_key("pid");
    // The game that the note names is still running, so the note stays in place for a later call
    // to pick up.
    if (is_process_running(*pid)) return std::optional<Prepared>();
    auto prepared = prepare(worker, *note);
    if (!prepared) return prepared.error();
    return std::optional<Prepared>(std::move(*prepared));
  }();

  if (!outcome) {
    const std::string text = outcome.error().text();
    dori_core::log_warn("World relaunch failed: " + text);
    // Removed so that the next call doesn't fail on the same note again.
    fs::remove(note_file, ec);
    run_later(worker, [notice = hooks.notice, text] {
      if (notice) notice("Couldn't relaunch", text);
    });
    return;
  }
  if (!*outcome) return;
  // The task may run after this function has returned, so it holds its own copies and no
  // references.
  run_later(worker, [hooks, prepared = std::move(**outcome)] {
    if (!prepared.missing.empty() && hooks.notice) {
      std::string names;
      for (const auto& name : prepared.missing) names += (names.empty() ? "" : ", ") + name;
      hooks.notice("Some mods aren't on Modrinth", names + " - ask " + prepared.host + " for them.");
    }
    if (hooks.relaunch) hooks.relaunch(prepared.profile);
  });
}

}  // namespace dori_net::party
