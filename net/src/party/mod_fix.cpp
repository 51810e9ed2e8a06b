/*
 * Waits for a note the game leaves in the config folder, changes the mods of the profile it names
 * and then has that profile started again. start launches one detached thread, and run calls cycle
 * on it every three seconds. cycle reads the note and gives it to handle, which moves unwanted
 * jars away, installs catalogue projects and returns a Handover when a relaunch is due. The note
 * is deleted before the profile is touched, so a failure midway is reported once and not tried
 * again. Notices and the relaunch go through the core's hooks instead of running on this thread.
 */
#include "dori/net/party/mod_fix.hpp"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <span>

#include "dori/clock.hpp"
#include "dori/core/files/files.hpp"
#include "dori/core/folder_io.hpp"
#include "dori/core/instance/paths.hpp"
#include "dori/core/log.hpp"
#include "dori/net/catalogue/lookup.hpp"
#include "dori/net/core/hooks.hpp"
#include "dori/net/json.hpp"
#include "dori/net/party/hosted_world.hpp"
#include "dori/net/party/mod_sync.hpp"
#include "dori/system/game/instant_play.hpp"
#include "dori/thread.hpp"
#include "dori/utf8.hpp"
#include "party/download.hpp"

namespace dori_net::party::mod_fix {

namespace fs = std::filesystem;
using dori_core::Json;
using dori_core::instance::Instance;

namespace {

// Ten minutes, measured from the note's own "at".
constexpr std::int64_t kNoteFreshForMs = 600'000;
constexpr auto kDownloadLimit = std::chrono::seconds(120);

// Also used when the key is there with the wrong type, such as a "remove" that is not an array.
// cycle shows this text to the player.
dori::Error key_failure(const std::string& key) { return dori::Error("the note has no \"" + key + "\""); }

// ENOENT, for instance, gives "No such file or directory (os error 2)" on Linux.
std::string system_text(const std::error_code& error) {
  return error.message() + " (os error " + std::to_string(error.value()) + ")";
}

std::string joined(const std::vector<std::string>& items) {
  std::string out;
  for (const auto& item : items) out += (out.empty() ? "" : ", ") + item;
  return out;
}

// The names that lead from the mods folder to `relative` in it, or nothing
// when it leaves the folder.
std::optional<std::vector<std::string>> inside(const fs::path& mods, const std::string& relative) {
  // The check works on the text of the path, so `mods` must already be normalized. With mods at
  // /p/mods, "a/../b.jar" gives just b.jar, while "../x.jar" and the absolute "/etc/x" both come
  // out starting with ".." and are refused. An empty name gives "." and is refused too, so a
  // returned list has at least one part.
  const fs::path rest = normalize(mods / relative).lexically_relative(mods);
  if (rest.empty() || rest == "." || *rest.begin() == "..") return std::nullopt;
  std::vector<std::string> parts;
  for (const auto& part : rest) parts.push_back(part.string());
  return parts;
}

// The folder holding the last of `parts` below the opened mods folder,
// reached without following a link.
dori::Result<dori::UniqueFd> parent_in(int mods, const std::vector<std::string>& parts) {
  // `parts` must not be empty, which inside guarantees; otherwise size() - 1 would wrap around. A
  // file directly in the mods folder leaves an empty span here.
  return dori_core::folder_io::open_below(mods, std::span(parts).first(parts.size() - 1), false);
}

// Without hooks the task is dropped, and the notice or relaunch in it never happens.
void post(const Context& context, std::function<void()> task) {
  if (context.core->hooks) context.core->hooks->run_later(std::move(task));
}

void notice(const Context& context, std::string title, std::string text) {
  // The task may run after the caller has returned, so it owns its strings and its own copy of the
  // callback holder instead of a reference to the context.
  post(context, [notice = context.notice, title = std::move(title), text = std::move(text)] {
    if (notice && *notice) (*notice)(title, text);
  });
}

// Installs one catalogue project; a failure reason, or nothing.
std::optional<std::string> install(const Context& context, const std::string& project, const std::string& mc,
                                   const fs::path& mods, int mods_fd, bool& no_versions) {
  if (!context.catalogue) return "no catalogue";
  auto versions = context.catalogue->versions_for(project, mc);
  if (!versions) return versions.error().text();
  // No version, or below a version without files, is not given as a reason: no_versions tells the
  // caller to count the project as failed without logging a warning.
  if (versions->empty()) {
    no_versions = true;
    return std::nullopt;
  }
  // The first release in the catalogue's order wins, and without one the first version of any
  // type. Types beta, release, release pick the second entry; beta, alpha pick the beta.
  auto version = std::find_if(versions->begin(), versions->end(),
                              [](const auto& v) { return v.version_type == "release"; });
  if (version == versions->end()) version = versions->begin();
  if (version->files.empty()) {
    no_versions = true;
    return std::nullopt;
  }
  auto file = std::find_if(version->files.begin(), version->files.end(), [](const auto& f) { return f.primary; });
  if (file == version->files.end()) file = version->files.begin();

  // The catalogue's file name gets the same check as the note's paths, so it can't place a file
  // outside the mods folder.
  const auto parts = inside(mods, file->filename);
  if (file->filename.empty() || !parts) return "bad file name";
  auto folder = parent_in(mods_fd, *parts);
  if (!folder) return "bad file name";
  if (!mod_sync::cdn_url(file->url)) return "not from the catalogue's file host";
  // download_verified has to have a digest to compare with, so a file listed without one is
  // refused before any request is made.
  if (!file->hashes || !file->hashes->sha1) return "no SHA-1 to check the download against";
  auto request = dori_net::http::Request::get(file->url);
  request.time_limit = kDownloadLimit;
  auto got = download_verified(context.agent, std::move(request), folder->get(), parts->back(), *file->hashes->sha1,
                               "download didn't match its SHA-1");
  if (!got) return got.error().text();
  return std::nullopt;
}

// What cycle still needs once the files are done: the labels and version for the failure notice,
// and the profile and server for the relaunch.
struct Handover {
  std::vector<std::string> failed;
  std::string mc;
  Instance profile;
  std::optional<std::string> server;
};

// The cycle's work once the note is read; nothing when it ends quietly.
dori::Result<std::optional<Handover>> handle(const Context& context, const fs::path& note_file, const Json& note) {
  const fs::path& data = context.core->env.data_dir;
  const std::int64_t now = dori_net::time::now_millis();
  auto at = note.is_object() && note.contains("at") ? json::as_i64(note["at"]) : std::nullopt;
  if (!at) return key_failure("at");
  std::error_code ec;
  // With "at" at 1,000,000, a note is still taken at 1,600,000 and dropped at 1,600,001. It goes
  // without a notice, so an old request doesn't start a game long after the player has moved on.
  if (now - *at > kNoteFreshForMs) {
    fs::remove(note_file, ec);
    return std::optional<Handover>();
  }
  auto pid = json::get_i64(note, "pid");
  if (!pid) return key_failure("pid");
  // The game is still running and may be using its jars. The note stays where it is, and later
  // cycles look again until the process ends or the note grows too old.
  if (is_process_running(*pid)) return std::optional<Handover>();
  // Deleted before any work, so that the next cycle doesn't repeat a fix that stopped halfway.
  fs::remove(note_file, ec);

  auto game_dir = json::get_string(note, "gameDir");
  if (!game_dir) return key_failure("gameDir");
  // Profiles are matched by folder, with both sides normalized so that "/d/p/./x/" and "/d/p/x"
  // are equal. Links are not resolved, so a path that reaches the profile through one doesn't
  // match.
  const fs::path wanted = normalize(*game_dir);
  std::optional<Instance> profile;
  for (auto& candidate : dori_core::instance::load_all(data)) {
    if (!candidate.id) continue;
    if (normalize(dori_core::instance::dir(data, *candidate.id)) == wanted) {
      profile = std::move(candidate);
      break;
    }
  }
  if (!profile) {
    notice(context, "Couldn't fix the mods", "That game didn't run from a Dori profile.");
    return std::optional<Handover>();
  }
  if (auto service = dori_system::game::InstantPlay::current()) service->release_for(*profile->id);
  // Checked before the first jar is moved, so a list that is too long leaves the mods as they
  // were.
  if (auto refused = too_many_mods(note, "add", "the note")) return *refused;

  // The game wrote this profile folder: nothing in it is reached through a link.
  const fs::path mods = normalize(dori_core::instance::mods_dir(data, *profile->id));
  auto profile_fd = dori_core::folder_io::open(dori_core::instance::dir(data, *profile->id));
  if (!profile_fd) return profile_fd.error();
  auto mods_fd = dori_core::folder_io::open_subfolder(profile_fd->get(), "mods", true);
  if (!mods_fd) return mods_fd.error();
  // Opened at the first jar that really moves, so a note with nothing to remove creates no folder.
  std::optional<dori::UniqueFd> disabled;
  auto remove = note.find("remove");
  if (remove == note.end() || !remove->is_array()) return key_failure("remove");
  std::vector<std::string> moved;
  for (const auto& element : *remove) {
    auto relative = json::as_string(element);
    if (!relative) return key_failure("remove");
    const auto parts = inside(mods, *relative);
    if (!parts) continue;
    auto folder = parent_in(mods_fd->get(), *parts);
    const std::string& name = parts->back();
    const auto st = folder ? dori_core::folder_io::stat_at(folder->get(), name, false) : std::nullopt;
    // Missing files, folders and links are skipped without an error; only a regular file is moved.
    if (!st || !S_ISREG(st->st_mode)) continue;
    if (!disabled) {
      auto made = dori_core::folder_io::open_subfolder(profile_fd->get(), "dori-disabled-mods", true);
      if (!made) return dori::Error("dori-disabled-mods: " + made.error().text());
      disabled = std::move(*made);
    }
    // Only the last name is kept, so "sub/a.jar" arrives as a.jar. renameat replaces a file that
    // already has that name in the disabled folder.
    if (::renameat(folder->get(), name.c_str(), disabled->get(), name.c_str()) != 0) {
      return dori::Error(system_text(std::error_code(errno, std::generic_category())));
    }
    moved.push_back(dori::utf8::lossy(name));
  }

  // The note's version comes first, then the profile's, then an empty text.
  const std::string mc = json::get_string(note, "mc").value_or(profile->mc_version.value_or(""));
  auto add = note.find("add");
  if (add == note.end() || !add->is_array()) return key_failure("add");
  std::vector<std::string> added;
  std::vector<std::string> failed;
  for (const auto& item : *add) {
    auto project = json::get_string(item, "modrinth");
    // A malformed item ends the whole fix with an error and no relaunch; projects installed before
    // it stay.
    if (!item.is_object() || !project) return key_failure("modrinth");
    const std::string label = json::get_string(item, "label").value_or(*project);
    bool no_versions = false;
    auto reason = install(context, *project, mc, mods, mods_fd->get(), no_versions);
    if (reason) dori_core::log_warn("Mod fix: couldn't install " + *project + ": " + *reason);
    // A project that can't be installed doesn't stop the others or the relaunch. Its label goes
    // into the notice shown just before the game starts.
    if (reason || no_versions) {
      failed.push_back(label);
    } else {
      added.push_back(label);
    }
  }
  dori_core::log_info("Mod fix for " + profile->name.value_or("") + ": moved [" + joined(moved) + "], added [" +
                      joined(added) + "]" + (failed.empty() ? "" : ", failed [" + joined(failed) + "]"));
  return std::optional<Handover>(
      Handover{std::move(failed), mc, std::move(*profile), json::get_string(note, "server")});
}

}  // namespace

// Works on the text alone and never touches the disk. A ".." with nothing left to remove is
// dropped: "/a/../../b" gives "/b" and "../a" gives "a". The empty part after a trailing slash is
// skipped as well.
fs::path normalize(const fs::path& path) {
  std::vector<fs::path> parts;
  fs::path root = path.root_path();
  for (const auto& part : path.relative_path()) {
    if (part == "." || part.empty()) continue;
    if (part == "..") {
      if (!parts.empty()) parts.pop_back();
      continue;
    }
    parts.push_back(part);
  }
  fs::path out = root;
  for (const auto& part : parts) out /= part;
  return out;
}

void cycle(const Context& context) {
  const fs::path note_file = context.core->env.data_dir / "config" / "pending-mod-fix.json";
  std::error_code ec;
  if (!fs::exists(note_file, ec) || ec) return;
  auto outcome = [&]() -> dori::Result<std::optional<Handover>> {
    // The game writes the note: a FIFO or a link there is never opened, and
    // a note is read to what one can hold.
    auto bytes = dori_core::folder_io::read_regular(AT_FDCWD, note_file, kMostNoteBytes);
    if (!bytes) return bytes.error();
    auto note = dori_core::parse_json(*bytes);
    if (!note) return note.error();
    return handle(context, note_file, *note);
  }();
  if (!outcome) {
    const std::string text = outcome.error().text();
    dori_core::log_warn("Mod fix relaunch failed: " + text);
    // Left in place, a broken note would bring up the same notice every three seconds.
    fs::remove(note_file, ec);
    notice(context, "Couldn't fix the mods", text);
    return;
  }
  // An empty outcome means the note was too old, its game still runs, or no profile matched.
  if (!*outcome) return;
  // One task does both, so the notice about failed mods comes before the relaunch.
  post(context, [handover = std::move(**outcome), notice = context.notice, relaunch = context.relaunch] {
    if (!handover.failed.empty() && notice && *notice) {
      (*notice)("Some mods couldn't be added",
                joined(handover.failed) + " - not on Modrinth for Minecraft " + handover.mc + ".");
    }
    if (relaunch && *relaunch) (*relaunch)(handover.profile, handover.server);
  });
}

void run(const std::shared_ptr<Context>& context) {
  for (;;) {
    // The sleep comes first, so a note already there at startup is picked up after about three
    // seconds.
    dori::clock::sleep(std::chrono::seconds(3));
    cycle(*context);
  }
}

bool start(const std::shared_ptr<Context>& context) {
  // exchange lets just one of several simultaneous callers go on. False means either that the
  // thread was already started or that it couldn't be created; in the second case the flag is
  // cleared so a later call can try again.
  if (context->started.exchange(true)) return false;
  auto started = dori::thread::spawn_detached("dori-mod-fix", [context] { run(context); });
  if (!started) context->started = false;
  return static_cast<bool>(started);
}

}  // namespace dori_net::party::mod_fix
