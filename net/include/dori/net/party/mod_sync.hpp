#pragma once
// Party mod sync: a member's profile takes the party leader's shared mod
// list (jars from the catalogue's file host, checked by SHA-1, cached in
// cache/party-mods) and gets its own jars back from party-backup/mods after
// leaving. party-sync.json in the profile folder marks a synced profile; it
// is written, with a pending mark, before any jar moves, so an interrupted
// sync is still restored. Own jars of the launcher never move, and jars are
// moved with renames that never replace a file.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "dori/core/instance/instance.hpp"
#include "dori/core/json.hpp"
#include "dori/net/http.hpp"
#include "dori/result.hpp"

namespace dori_net::social {
class Social;
}

namespace dori_net::party {

// The path's last component as text (invalid UTF-8 replaced by U+FFFD);
// empty when it has none (empty, "..", the root).
std::string file_name_text(const std::filesystem::path& path);

// The most mods a leader's shared list or a game's party note may name (a
// large modpack holds a few hundred): a longer one is refused before any
// request is made for it.
inline constexpr std::size_t kMostListedMods = 1000;
// The most bytes a game's party note (config/pending-*.json) is read to.
inline constexpr std::size_t kMostNoteBytes = 1 << 20;
// "{what} names more than 1000 mods" when the array `key` of `object` (an
// object, else nothing is named) holds more than kMostListedMods entries.
std::optional<dori::Error> too_many_mods(const dori_core::Json& object, const std::string& key,
                                         const std::string& what);

}  // namespace dori_net::party

namespace dori_net::party::mod_sync {

using dori_core::Json;
using dori_core::instance::Instance;

struct Applied {
  std::vector<std::string> missing;  // shared mods not installed, in list order
  std::size_t installed = 0;         // jars copied into the mods folder
};

// Shared by every caller for the whole run.
struct Context {
  std::mutex lock;  // the right to change party-synced files
  std::filesystem::path data_dir;
  dori_net::http::Agent agent;
};

// The UI thread's memory between calls of apply.
struct Tracker {
  std::shared_ptr<social::Social> social;
  std::filesystem::path data_dir;
  std::set<std::string> announced;  // party-invite keys
  std::set<std::int64_t> offered;   // "setAt" values
};

struct Invite {
  Json invite;
};
struct Offer {
  Instance profile;
  Json list;
  std::string leader_name;
};
struct Restore {
  Instance profile;
  std::string reason;
};
struct Launch {
  Instance profile;
  std::string leader_name;
  std::optional<std::string> server;
};
struct Refresh {};
using Action = std::variant<Invite, Offer, Restore, Launch, Refresh>;

using Progress = std::function<void(const std::string&)>;

// What apply reads of the profiles' files: the profiles playing a shared
// list and the selected profile's applied "setAt" (0 when none). Blocks:
// worker threads.
struct ProfileFacts {
  std::vector<Instance> synced;
  std::int64_t selected_set_at = 0;
};
ProfileFacts read_profile_facts(const std::filesystem::path& data_dir, const std::optional<Instance>& selected);

// What the UI must do after the social state changed, over the facts read
// before (UI thread: reads no file).
void apply(Tracker& tracker, const std::optional<Instance>& selected, ProfileFacts facts, std::vector<Action>& actions);
// The same reading the facts first (tests, workers).
void apply(Tracker& tracker, const std::optional<Instance>& selected, std::vector<Action>& actions);
// Invite, once per party and sender in this run.
void note_invite(Tracker& tracker, const Json& invite, std::vector<Action>& actions);
// Whether a "party_launch" is one to follow: the player is in a party of
// two or more led by someone else, and the sender ("from") and the party
// ("party") the event names, when it names them, are that leader and this
// party.
bool launch_to_follow(social::Social& social, const Json& launch);

// Applies the shared list to the profile (restoring it first when it is
// synced); blocks, takes the lock.
dori::Result<Applied> sync_profile(Context& context, const Instance& profile, const Json& list,
                                   const std::string& leader, const Progress& progress);
// Gives the profile its own jars and version back; party jars it did not
// install are moved to party-aside, not deleted. A party-sync.json that
// cannot be read names no installed jar and no version: every jar goes
// aside, the own ones come back and the record is kept as a broken copy.
// The caller holds the lock.
dori::Status restore(Context& context, const Instance& profile, const Progress& progress);
// GET of `url` into `destination` through a new temporary file beside it,
// kept only when its SHA-1 matches (ASCII case ignored).
dori::Status download_mod(const Context& context, const std::string& url, const std::filesystem::path& destination,
                          const std::string& sha1);

// The member's jars in the opened mods folder (".jar" and ".jar.disabled",
// own jars left out), sorted by name.
std::vector<std::string> list_mod_jars(int folder);
// Starts with "dado-divovu-", "fabric-api-" or "veru-rozoze-", ASCII case
// ignored.
bool is_own_jar(std::string_view name);
std::string sha1_hex(std::string_view bytes);
// Whether party-sync.json is a regular file with something in it (an empty
// one is none: the sandbox's placeholder, or one removed while a game held
// it).
bool is_synced(const std::filesystem::path& data_dir, const Instance& profile);
std::filesystem::path sync_file(const std::filesystem::path& data_dir, const Instance& profile);
std::filesystem::path backup_dir(const std::filesystem::path& data_dir, const Instance& profile);
dori::Status save_profile(const std::filesystem::path& data_dir, const Instance& profile);
void log_warning(std::string_view text);
std::filesystem::path join_name(const std::filesystem::path& folder, std::string name);
// The shared version when it exists and differs from the profile's.
std::optional<std::string> changed_version(const std::optional<std::string>& shared,
                                           const std::optional<std::string>& own);
// The URL when it lies on the catalogue's file host (https), else none.
std::optional<std::string> cdn_url(const std::optional<std::string>& url);

}  // namespace dori_net::party::mod_sync
