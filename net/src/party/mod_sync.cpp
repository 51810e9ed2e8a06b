/*
 * Gives a profile the mods of a party leader's shared list and later puts the player's own back.
 * sync_profile fetches jars into a cache named by digest, writes a pending record, moves the
 * player's jars to party-backup, copies the shared ones in and then writes the final record;
 * restore undoes this. Both depend on party-sync.json: a regular file with content marks the
 * profile as synced, so it is written before the first jar moves and removed after the last one is
 * back. apply compares the current party with the profiles on disk and only lists actions for its
 * caller to carry out.
 */
#include "dori/net/party/mod_sync.hpp"

#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <system_error>

#include "dori/ascii.hpp"
#include "dori/core/download/download.hpp"
#include "dori/core/endpoints.hpp"
#include "dori/core/files/files.hpp"
#include "dori/core/folder_io.hpp"
#include "dori/core/instance/paths.hpp"
#include "dori/core/launch/supported_versions.hpp"
#include "dori/core/log.hpp"
#include "dori/core/trusted_files.hpp"
#include "dori/net/json.hpp"
#include "dori/net/social/party.hpp"
#include "dori/net/social/social.hpp"
#include "dori/system/game/instant_play.hpp"
#include "dori/utf8.hpp"
#include "party/download.hpp"

namespace dori_net::party {

namespace fs = std::filesystem;

// Only an array above the limit is an error. A missing key, another type or a list of exactly
// kMostListedMods passes, and callers deal with a wrong shape themselves.
std::optional<dori::Error> too_many_mods(const Json& object, const std::string& key, const std::string& what) {
  const auto listed = object.is_object() ? object.find(key) : object.end();
  if (listed == object.end() || !listed->is_array() || listed->size() <= kMostListedMods) return std::nullopt;
  return dori::Error(what + " names more than " + std::to_string(kMostListedMods) + " mods");
}

// Bytes that aren't valid UTF-8 are replaced, so the result can differ from the name on disk and
// suits display, not opening the file.
std::string file_name_text(const fs::path& path) {
  return dori::utf8::lossy(dori_core::files::file_name_string(path));
}

dori::Status download_verified(const dori_net::http::Agent& agent, dori_net::http::Request request, int dir,
                               const std::string& name, const std::string& sha1, const std::string& mismatch) {
  auto reader = dori_net::http::body_reader(agent, std::move(request));
  if (!reader) return dori::Error(reader.error().message);
  // Only 200 counts; another success status such as 204 or 206 is an error too.
  if (reader->response().status != 200) return dori::Error("HTTP " + std::to_string(reader->response().status));

  auto file = dori_core::folder_io::NewFile::create(dir, name);
  if (!file) return file.error();
  auto copied = dori_net::http::copy_body_to_file(*reader, file->fd());
  if (!copied) return dori::Error(copied.error().message);
  // Read back through the file's own descriptor, whatever is renamed meanwhile.
  auto digest = dori_core::download::sha1_file(dori_core::folder_io::path_of(file->fd()));
  // A file that can't be hashed is treated like one with the wrong digest. Case is ignored because
  // the expected digest may be written in capitals.
  if (!digest || !dori::ascii::equal_ignoring_case(*digest, sha1)) return dori::Error(mismatch);
  // commit is reached only once the digest matches; every earlier return leaves without it.
  return file->commit();
}

}  // namespace dori_net::party

namespace dori_net::party::mod_sync {

namespace fs = std::filesystem;

namespace {

// The time limit of one download, not of the whole sync.
constexpr auto kDownloadLimit = std::chrono::seconds(180);

dori::Error os_error(const std::string& what, int error) {
  return dori::Error(what + ": " + std::error_code(error, std::generic_category()).message());
}

// Moves `name` of `from` to `to` without ever replacing a file.
dori::Status rename_no_replace(int from, const std::string& name, int to) {
  // Used for the player's jars in both directions, so a name clash ends in an error and neither
  // file is lost.
  if (dori_core::folder_io::rename_no_replace(from, name.c_str(), to, name.c_str()) == 0) return {};
  return os_error("couldn't move " + dori::utf8::lossy(name), errno);
}

// Moves `name` of `from` into `to` under its own name, or under
// "{name}.{n}" when that is taken.
dori::Status move_aside(int from, const std::string& name, int to) {
  // Tries a.jar, then a.jar.1 up to a.jar.999. Only EEXIST leads to the next number; another error
  // would just repeat, so it ends the loop at once.
  for (int n = 0; n < 1000; ++n) {
    const std::string target = n == 0 ? name : name + "." + std::to_string(n);
    if (dori_core::folder_io::rename_no_replace(from, name.c_str(), to, target.c_str()) == 0) return {};
    if (errno != EEXIST) return os_error("couldn't move " + dori::utf8::lossy(name), errno);
  }
  return dori::Error("couldn't move " + dori::utf8::lossy(name) + " aside");
}

// Both separators count on every platform, and ".." is refused anywhere, so even "a..b.jar" fails.
bool has_unsafe_part(std::string_view text) {
  return text.find('/') != std::string_view::npos || text.find('\\') != std::string_view::npos ||
         text.find("..") != std::string_view::npos;
}

// The longest file name that common file systems accept, in bytes and not characters.
constexpr std::size_t kMaxNameBytes = 255;
// A leader's profile name, version or own name is kept or shown only up to
// this: far above any real one.
constexpr std::size_t kMostTextBytes = 256;

// A leader's text that may be saved or shown: at most `most` bytes of UTF-8
// without control characters (each would be saved six times as long).
bool short_text(std::string_view text, std::size_t most) {
  // The cast matters where char is signed: the bytes of any non-ASCII letter would be negative,
  // fall below 0x20 and have the text refused.
  const auto control = [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7f; };
  return text.size() <= most && dori::utf8::valid(text) && std::none_of(text.begin(), text.end(), control);
}

// The leader's string `key` of the list when it is a short text.
std::optional<std::string> short_text_of(const Json& list, std::string_view key) {
  // Text that is too long or holds control characters is dropped, not shortened, so callers treat
  // it as if the leader had sent none.
  auto text = list.is_object() ? json::get_string(list, key) : std::nullopt;
  if (!text || !short_text(*text, kMostTextBytes)) return std::nullopt;
  return text;
}

// A leader's file name that can only name a jar of the mods folder itself.
bool plain_jar_name(std::string_view name) {
  // "Mod.JAR" passes, while "mod.jar.disabled" and "sub/mod.jar" don't.
  return !name.empty() && short_text(name, kMaxNameBytes) && name != "." && name != ".." && !has_unsafe_part(name) &&
         dori::ascii::lower(name).ends_with(".jar");
}

// 40 hexadecimal digits once lower-cased: the only digest that names a
// cache file.
std::optional<std::string> sha1_digits(std::string_view text) {
  // The lower-case form is what callers use from here on, so a digest sent in capitals leads to
  // the same cache file as one in small letters.
  std::string low = dori::ascii::lower(text);
  if (low.size() != 40) return std::nullopt;
  for (const char c : low) {
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return std::nullopt;
  }
  return low;
}

// A cache file whose content still has its name's digest; a changed one is
// removed so that it is fetched again.
bool cached_and_intact(const fs::path& cached, const std::string& sha1) {
  // `sha1` must already be lower-case, as sha1_digits returns it, because the comparison is exact.
  // A file that was never cached returns false without a warning; one that can't be hashed is
  // handled like a changed one.
  std::error_code ec;
  if (!fs::is_regular_file(cached, ec)) return false;
  auto digest = dori_core::download::sha1_file(cached);
  if (digest && *digest == sha1) return true;
  log_warning("Party sync: " + cached.filename().string() + " in the party cache was changed; fetching it again");
  fs::remove(cached, ec);
  return false;
}

// A profile without an id falls back to an empty one here, so sync_profile and restore call
// require_id before they build a path.
fs::path profile_dir(const fs::path& data_dir, const Instance& profile) {
  return dori_core::instance::dir(data_dir, profile.id.value_or(""));
}

dori::Status require_id(const Instance& profile) {
  if (!profile.id || !dori_core::instance::is_valid_id(*profile.id)) {
    return dori::Error("profile without a valid id");
  }
  return {};
}

// The profile's record as stored now, found by its id.
std::optional<Instance> stored_profile(const fs::path& data_dir, const Instance& profile) {
  // Reads the profiles from disk at each call, so it sees changes saved since the caller took its
  // copy.
  for (auto& stored : dori_core::instance::load_all(data_dir)) {
    if (stored.id == profile.id) return std::move(stored);
  }
  return std::nullopt;
}

// Gives the stored record the version: the caller's copy may be older than
// a change the player saved meanwhile, which stays. A record removed
// meanwhile stays removed.
dori::Status save_version(const fs::path& data_dir, const Instance& profile, const std::string& version) {
  auto stored = stored_profile(data_dir, profile);
  // Nothing is written when the version already matches, and that counts as success, as does a
  // missing record.
  if (!stored || stored->mc_version == version) return {};
  stored->mc_version = version;
  return save_profile(data_dir, *stored);
}

// Does nothing when there is no InstantPlay service. sync_profile and restore call it before they
// move any jars.
void release_waiting_game(const Instance& profile) {
  if (auto service = dori_system::game::InstantPlay::current()) service->release_for(profile.id.value_or(""));
}

constexpr const char* kSyncFile = "party-sync.json";
// Far above any real record.
constexpr std::size_t kMaxRecordBytes = 4 << 20;

// party-sync.json of a profile, read without following a link.
dori::Result<std::string> read_sync_file(const fs::path& data_dir, const Instance& profile) {
  return dori_core::trusted_files::read(profile_dir(data_dir, profile), kSyncFile, kMaxRecordBytes);
}

// The record's text when it parses as an object.
std::optional<Json> record_of(const std::string& bytes) {
  auto parsed = dori_core::parse_json(bytes);
  if (!parsed || !parsed->is_object()) return std::nullopt;
  return std::move(*parsed);
}

// party-sync.json of a profile, when it reads as an object.
std::optional<Json> read_record(const fs::path& data_dir, const Instance& profile) {
  // Missing, unreadable and malformed all become nothing. restore calls read_sync_file itself
  // because it must tell a record that is too large from other read errors.
  auto bytes = read_sync_file(data_dir, profile);
  if (!bytes) return std::nullopt;
  return record_of(*bytes);
}

// Saves the record, never larger than a restore reads.
dori::Status write_record(const fs::path& folder, const Json& record) {
  const std::string text = record.dump(2);
  // The limit is the one read_sync_file uses, 4,194,304 bytes. A larger record could be written
  // but not read back, and a restore would then no longer know which jars the sync had installed.
  if (text.size() > kMaxRecordBytes) return dori::Error("the shared list makes a party-sync.json too large to read");
  return dori_core::trusted_files::write(folder, kSyncFile, text);
}

// A record a restore cannot use is kept as "party-sync.json.broken-{millis}"
// and removed (emptied while a sandbox holds it), so that the next restore
// does not take the player's own jars for party ones.
dori::Status drop_unusable_record(const fs::path& folder) {
  const auto unusable = [](const std::string&) { return false; };
  // Emptying comes first: is_synced takes an empty record as not synced, so the profile is already
  // unmarked if the removal then fails.
  if (auto emptied = dori_core::trusted_files::write(folder, kSyncFile, "", unusable, kMaxRecordBytes); !emptied)
    return emptied;
  return dori_core::trusted_files::remove(folder, kSyncFile);
}

// The "setAt" of the profile's applied list; 0 when none or still pending.
std::int64_t applied_set_at(const fs::path& data_dir, const Instance& profile) {
  auto record = read_record(data_dir, profile);
  // A pending record counts as nothing applied, so apply can offer the same list again after a
  // sync that was cut short.
  if (!record || record->contains("pending")) return 0;
  return json::get_i64(*record, "setAt").value_or(0);
}

// Falls back to "The leader" when the party names none, the members don't include that id or the
// member has no name, so the offer has something to show.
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

// Jars with these prefixes stay out of the exchange: list_mod_jars leaves them out, so they are
// neither backed up nor deleted, and sync_profile skips them in a leader's list, so a shared jar
// can't take their place. Case doesn't matter, so "Fabric-API-1.jar" is one of them.
bool is_own_jar(std::string_view name) {
  return dori::ascii::starts_with_ignoring_case(name, "dado-divovu-") ||
         dori::ascii::starts_with_ignoring_case(name, "fabric-api-") ||
         dori::ascii::starts_with_ignoring_case(name, "veru-rozoze-");
}

std::string sha1_hex(std::string_view bytes) { return dori_core::download::sha1_hex(bytes); }

fs::path sync_file(const fs::path& data_dir, const Instance& profile) {
  return profile_dir(data_dir, profile) / kSyncFile;
}

fs::path backup_dir(const fs::path& data_dir, const Instance& profile) {
  return profile_dir(data_dir, profile) / "party-backup";
}

bool is_synced(const fs::path& data_dir, const Instance& profile) {
  // The sandbox binds an empty placeholder in the record's place: only a
  // regular file with something in it marks a synced profile.
  auto folder = dori_core::folder_io::open(profile_dir(data_dir, profile));
  if (!folder) return false;
  // The entry itself is examined without following a link, so a link in the record's place doesn't
  // mark the profile as synced.
  const auto st = dori_core::folder_io::stat_at(folder->get(), kSyncFile, false);
  return st && S_ISREG(st->st_mode) && st->st_size > 0;
}

dori::Status save_profile(const fs::path& data_dir, const Instance& profile) {
  return Instance::save(data_dir, profile);
}

void log_warning(std::string_view text) { dori_core::log_warn(text); }

fs::path join_name(const fs::path& folder, std::string name) { return folder / std::move(name); }

std::optional<std::string> changed_version(const std::optional<std::string>& shared,
                                           const std::optional<std::string>& own) {
  // Nothing when the leader shares no version or the same one. A profile without a version differs
  // from any shared one, so it gets the leader's.
  if (!shared || shared == own) return std::nullopt;
  return shared;
}

std::optional<std::string> cdn_url(const std::optional<std::string>& url) {
  const std::string host = dori_core::endpoints::current().modrinth_cdn;
  // The slash is part of the check: without it, a longer host name that merely begins with the
  // same text would pass. With no host configured, every URL is refused.
  if (!url || host.empty() || !url->starts_with(host + "/")) return std::nullopt;
  return url;
}

// Jars switched off with ".jar.disabled" are included, so they are backed up and restored with the
// rest. Endings are compared in lower case but names are returned as they are on disk, and sorting
// makes the order of moves predictable.
std::vector<std::string> list_mod_jars(int folder) {
  std::vector<std::string> jars;
  for (std::string& name : dori_core::folder_io::names(folder)) {
    const std::string low = dori::ascii::lower(name);
    if ((low.ends_with(".jar") || low.ends_with(".jar.disabled")) && !is_own_jar(name)) jars.push_back(std::move(name));
  }
  std::sort(jars.begin(), jars.end());
  return jars;
}

dori::Status download_mod(const Context& context, const std::string& url, const fs::path& destination,
                          const std::string& sha1) {
  // The destination's folder has to exist already; sync_profile creates the cache folder before
  // its first download.
  auto folder = dori_core::folder_io::open(destination.parent_path());
  if (!folder) return folder.error();
  auto request = dori_net::http::Request::get(url);
  request.header("User-Agent", "DadoDivovuLauncher");
  request.time_limit = kDownloadLimit;
  return download_verified(context.agent, std::move(request), folder->get(), destination.filename().string(), sha1,
                           "Checksum mismatch");
}

// Clears the party's jars, brings back the backup, resets the version and removes the record last.
// An error on the way leaves the record in place, so the profile still counts as synced and a
// later call starts again. It doesn't take context.lock itself, since sync_profile calls it while
// holding that lock.
dori::Status restore(Context& context, const Instance& profile, const Progress& progress) {
  if (auto valid = require_id(profile); !valid) return valid;
  const fs::path& data = context.data_dir;
  // A profile that isn't synced is a success with nothing to do, so callers needn't check first.
  if (!is_synced(data, profile)) return {};
  if (progress) progress("Restoring your mods");
  release_waiting_game(profile);

  // The game wrote this profile folder: every step is opened without
  // following a link.
  auto folder = dori_core::folder_io::open(profile_dir(data, profile));
  if (!folder) return folder.error();
  auto mods = dori_core::folder_io::open_subfolder(folder->get(), "mods", true);
  if (!mods) return mods.error();

  // The jars the sync installed are deleted; any other jar is kept aside.
  // A record too large to read or not an object names no jar: every jar
  // goes aside and the player's own come back all the same.
  auto bytes = read_sync_file(data, profile);
  // This is decided before any jar is touched. A record that is too large goes on without its
  // contents, while another read error stops here with everything in place.
  if (!bytes && bytes.error().code != std::errc::file_too_large) return bytes.error();
  const std::optional<Json> record = bytes ? record_of(*bytes) : std::nullopt;
  std::set<std::string> installed;
  if (record && record->contains("installed") && (*record)["installed"].is_array()) {
    for (const auto& name : (*record)["installed"]) {
      if (auto text = json::as_string(name)) installed.insert(std::move(*text));
    }
  }
  std::optional<dori::UniqueFd> aside;
  for (const std::string& jar : list_mod_jars(mods->get())) {
    // The record holds UTF-8 text, so the name on disk is converted the same way before the
    // lookup. If "installed" lists a.jar, then a.jar is deleted, while b.jar, or a.jar renamed to
    // a.jar.disabled, goes to party-aside.
    if (installed.count(dori::utf8::lossy(jar))) {
      ::unlinkat(mods->get(), jar.c_str(), 0);
      continue;
    }
    // party-aside is created only when a jar has to go there.
    if (!aside) {
      auto made = dori_core::folder_io::open_subfolder(folder->get(), "party-aside", true);
      if (!made) return made.error();
      aside = std::move(*made);
    }
    if (auto moved = move_aside(mods->get(), jar, aside->get()); !moved) return moved;
  }

  if (auto backup = dori_core::folder_io::open_subfolder(folder->get(), "party-backup", false)) {
    if (auto backup_mods = dori_core::folder_io::open_subfolder(backup->get(), "mods", false)) {
      // This must follow the clearing above: if the leader and the player both had an a.jar, the
      // leader's copy would still hold the name and the move back would fail.
      for (const std::string& entry : dori_core::folder_io::names(backup_mods->get())) {
        if (auto moved = rename_no_replace(backup_mods->get(), entry, mods->get()); !moved) return moved;
      }
      // AT_REMOVEDIR removes only an empty folder, so a jar left in the backup causes an error
      // here and isn't deleted.
      if (::unlinkat(backup->get(), "mods", AT_REMOVEDIR) != 0) {
        return os_error("couldn't remove " + backup_dir(data, profile).string() + "/mods", errno);
      }
      if (::unlinkat(folder->get(), "party-backup", AT_REMOVEDIR) != 0 && errno != ENOENT) {
        return os_error("couldn't remove " + backup_dir(data, profile).string(), errno);
      }
    }
  }

  // Without a usable record the original version is unknown, so the profile keeps its current one.
  // The restore still succeeds, because the jars are already sorted out.
  if (!record) {
    log_warning("Party sync: party-sync.json of profile " + *profile.id +
                " couldn't be read; its jars were set aside in party-aside and its version stays");
    if (auto dropped = drop_unusable_record(profile_dir(data, profile)); !dropped)
      return dropped.error().wrap("couldn't remove party-sync.json");
    return {};
  }
  if (auto original = json::get_string(*record, "originalMcVersion")) {
    if (auto saved = save_version(data, profile, *original); !saved) return saved;
  }
  // The last step, since the profile stops counting as synced here.
  if (auto removed = dori_core::trusted_files::remove(profile_dir(data, profile), kSyncFile); !removed)
    return removed.error().wrap("couldn't remove party-sync.json");
  return {};
}

dori::Result<Applied> sync_profile(Context& context, const Instance& given, const Json& list,
                                   const std::string& leader, const Progress& progress) {
  // Held through the downloads and the file moves, so two syncs with the same context run one
  // after the other.
  std::lock_guard lock(context.lock);
  if (auto valid = require_id(given); !valid) return valid.error();
  if (auto refused = too_many_mods(list, "mods", "the shared list")) return *refused;
  const fs::path& data = context.data_dir;
  auto report = [&](const std::string& text) {
    if (progress) progress(text);
  };

  Instance profile = given;
  // An earlier party's mods are undone first; otherwise they would be backed up as the player's
  // own. The profile is then read again because restore may have reset its version: with 1.20.1
  // before the first party and 1.21 during it, the old copy would record 1.21 as the original.
  if (is_synced(data, profile)) {
    if (auto restored = restore(context, profile, progress); !restored) return restored.error();
    if (auto stored = stored_profile(data, profile)) profile = std::move(*stored);
  }
  release_waiting_game(profile);

  // The game wrote this profile folder: every step is opened without
  // following a link.
  const fs::path folder = profile_dir(data, profile);
  // Both folders are opened before the downloads, so a folder that can't be opened fails early
  // instead of after a long wait.
  auto mods = dori_core::folder_io::open_folder_beneath(folder, "mods", true);
  if (!mods) return mods.error();
  auto backup_mods = dori_core::folder_io::open_folder_beneath(folder, "party-backup/mods", true);
  if (!backup_mods) return backup_mods.error();
  const fs::path cache = data / "cache" / "party-mods";
  if (auto made = dori_core::files::create_dirs(cache); !made) return made.error();

  Applied applied;
  std::vector<std::pair<fs::path, std::string>> pairs;  // cache file, file name in the mods folder
  // A list without a "mods" array counts as empty. The sync still goes ahead: the player's jars
  // are backed up and none are installed.
  const Json* entries = list.is_object() && list.contains("mods") && list["mods"].is_array() ? &list["mods"] : nullptr;
  const std::size_t total = entries ? entries->size() : 0;
  std::size_t counter = 0;
  for (std::size_t i = 0; entries && i < entries->size(); ++i) {
    const Json& entry = (*entries)[i];
    if (!entry.is_object()) continue;
    auto file = json::get_string(entry, "file");
    auto given_sha1 = json::get_string(entry, "sha1");
    // These entries are skipped without being reported. An entry with a usable name but a bad
    // digest, a refused URL or a failed download is listed in `missing` instead.
    if (!file || !given_sha1 || !plain_jar_name(*file) || is_own_jar(*file)) continue;
    const std::optional<std::string> sha1 = sha1_digits(*given_sha1);
    if (!sha1) {
      applied.missing.push_back(*file);
      continue;
    }
    // Named by digest, so a jar shared again, even under another file name, is found here and not
    // downloaded twice.
    const fs::path cached = join_name(cache, *sha1 + ".jar");
    if (!cached_and_intact(cached, *sha1)) {
      // The URL is looked at only when the cache can't help, so an entry without a usable one
      // still installs from a cached copy.
      auto url = cdn_url(json::get_string(entry, "url"));
      if (!url) {
        applied.missing.push_back(*file);
        continue;
      }
      ++counter;
      // The first number counts downloads and the second all entries of the list. With ten entries
      // and seven cached, the last message says 3/10.
      report("Downloading " + *file + " (" + std::to_string(counter) + "/" + std::to_string(total) + ")");
      if (auto got = download_mod(context, *url, cached, *sha1); !got) {
        log_warning("Party sync: couldn't download " + *file + ": " + got.error().text());
        applied.missing.push_back(*file);
        // One failed download doesn't end the sync; the other mods are still installed.
        continue;
      }
    }
    pairs.emplace_back(cached, *file);
  }

  // The record first, marked pending: from here on the profile counts as
  // synced, so an interruption is undone by a restore.
  Json record = Json::object();
  if (profile.mc_version) record["originalMcVersion"] = *profile.mc_version;
  if (short_text(leader, kMostTextBytes)) record["leader"] = leader;
  if (auto name = short_text_of(list, "profile")) record["profile"] = std::move(*name);
  // Kept as the leader sent it, because apply compares it with the list's "setAt" to see whether
  // this list is already in place.
  record["setAt"] = json::get_i64(list, "setAt").value_or(dori_net::time::now_millis());
  Json names = Json::array();
  for (const auto& pair : pairs) names.push_back(pair.second);
  // A copy, so `record` itself never carries "pending" and writing it at the end clears the mark.
  // The names are listed before the files exist, so a restore after an interruption also deletes
  // jars that were only partly copied in.
  Json pending = record;
  pending["pending"] = true;
  pending["installed"] = names;
  if (auto written = write_record(folder, pending); !written) return written.error();

  report("Backing up your mods");
  // Comes after the pending record: had the moves been cut short without one, nothing would mark
  // the profile for a restore and the jars would stay in the backup.
  for (const std::string& jar : list_mod_jars(mods->get())) {
    if (auto moved = rename_no_replace(mods->get(), jar, backup_mods->get()); !moved) return moved.error();
  }
  for (const auto& [cached, name] : pairs) {
    // The contents are copied, not linked or moved, so a jar the game changes in the mods folder
    // leaves the cached one as it was.
    auto bytes = dori_core::files::read_file(cached);
    if (!bytes) return bytes.error();
    if (auto copied = dori_core::folder_io::write_at(mods->get(), name, *bytes); !copied) return copied.error();
    ++applied.installed;
  }

  const std::optional<std::string> shared_version = short_text_of(list, "mcVersion");
  if (auto wanted = changed_version(shared_version, profile.mc_version)) {
    // An unsupported version is reported, not treated as an error: the shared jars stay installed
    // and the profile keeps its own version.
    if (!dori_core::launch::SupportedVersion::lookup(*wanted)) {
      report("The leader plays Minecraft " + *wanted + ", which this launcher doesn't support - keeping " +
             profile.mc_version.value_or("null"));
    } else {
      if (auto saved = save_version(data, profile, *wanted); !saved) return saved.error();
    }
  }

  // Replaces the pending record. From here applied_set_at returns this list's "setAt", and apply
  // no longer offers it for this profile.
  record["appliedAt"] = dori_net::time::now_millis();
  record["installed"] = std::move(names);
  if (auto written = write_record(folder, record); !written) return written.error();
  return applied;
}

void note_invite(Tracker& tracker, const Json& invite, std::vector<Action>& actions) {
  // The key joins party and sender, as in "p1|u2". An invite that is still listed at the next call
  // isn't announced twice, while one from another member to the same party is.
  const std::string key =
      json::get_string(invite, "party").value_or("") + "|" + json::get_string(invite, "from").value_or("");
  if (tracker.announced.insert(key).second) actions.emplace_back(std::in_place_type<Invite>, Invite{invite});
}

// True only for a member who isn't the leader, in a party with others, when the launch comes from
// the leader and belongs to this party. A launch without "from" or "party" passes that part of the
// check, but one that is present must match.
bool launch_to_follow(social::Social& social, const Json& launch) {
  const auto party = social::party::party_record(social);
  if (!party || !social::party::has_others(*party)) return false;
  const auto leader = json::get_string(*party, "leader");
  const auto own = social.self_id();
  if (!leader || !own) return false;
  // Ids are folded before they are compared, so that two spellings of one id count as the same
  // player.
  const std::string folded_leader = social::party::folded_id(*leader);
  if (folded_leader == social::party::folded_id(*own)) return false;
  if (launch.contains("from")) {
    const auto from = json::get_string(launch, "from");
    if (!from || social::party::folded_id(*from) != folded_leader) return false;
  }
  return !launch.contains("party") || json::get_string(launch, "party") == json::get_string(*party, "id");
}

// Does the reading of profile folders, so the apply that takes ProfileFacts can work from facts
// gathered beforehand.
ProfileFacts read_profile_facts(const fs::path& data_dir, const std::optional<Instance>& selected) {
  ProfileFacts facts;
  for (auto& profile : dori_core::instance::load_all(data_dir)) {
    if (is_synced(data_dir, profile)) facts.synced.push_back(std::move(profile));
  }
  if (selected) facts.selected_set_at = applied_set_at(data_dir, *selected);
  return facts;
}

void apply(Tracker& tracker, const std::optional<Instance>& selected, std::vector<Action>& actions) {
  apply(tracker, selected, read_profile_facts(tracker.data_dir, selected), actions);
}

void apply(Tracker& tracker, const std::optional<Instance>& selected, ProfileFacts facts, std::vector<Action>& actions) {
  social::Social& social = *tracker.social;
  // Without a token nothing is queued, not even a restore, so being signed out isn't taken for
  // having left the party.
  if (!social.context().token->get()) return;
  const auto party = social::party::party_record(social);
  std::optional<Json> list;
  if (party && party->is_object() && party->contains("sync") && (*party)["sync"].is_object()) list = (*party)["sync"];
  const bool leads = social::party::is_leader(social);

  std::vector<Instance>& synced = facts.synced;
  // Party mods are taken off again when no list is shared any more or when the player leads the
  // party. This covers every synced profile, not only the selected one.
  if (!synced.empty() && (!list || leads)) {
    const std::string reason = party ? "The leader stopped sharing their mods" : "You left the party";
    for (auto& profile : synced) {
      actions.emplace_back(std::in_place_type<Restore>, Restore{std::move(profile), reason});
    }
  }
  for (const auto& invite : social::party::invites(social)) note_invite(tracker, invite, actions);

  // Offers are for a member with a selected profile and a shared list; the restores and invites
  // above don't depend on a selection.
  if (!selected || leads || !party || !list) return;
  // A list without "setAt" counts as 0, the same as a profile with nothing applied, so it isn't
  // offered to such a profile.
  const std::int64_t shared = json::get_i64(*list, "setAt").value_or(0);
  if (shared == facts.selected_set_at) return;
  // Each "setAt" is offered once per tracker, even if the player declines or selects another
  // profile. A list shared again with a new "setAt" is offered anew.
  if (!tracker.offered.insert(shared).second) return;
  actions.emplace_back(std::in_place_type<Offer>, Offer{*selected, *list, leader_name(*party)});
}

}  // namespace dori_net::party::mod_sync
