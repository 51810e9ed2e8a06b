#pragma once
// A DeVovu Client installation: its root found from any folder inside it,
// its profiles from meta/app.db, and the mod jars that make up a profile,
// most of which lie in the shared mod cache rather than in the profile. The
// mod jar listing of every import source's mods folder lives here too.
// Everything only reads, and nothing below a folder is reached through a
// link.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace dori_core::data::devovu {

// A mods folder whose name starts with this, followed by a profile id,
// stands for that DeVovu profile; it does not exist on disk.
inline constexpr std::string_view kPseudoPrefix = ".dori-devovu-";

struct Profile {
  std::string id;
  std::filesystem::path folder;  // {root}/profiles/{path}, normalised
  std::optional<std::string> name;
  std::optional<std::string> game_version;
  std::optional<std::string> loader;
  std::optional<std::string> selected_devovu_pack_id;

  bool operator==(const Profile&) const = default;
};

// The installation at or up to five levels above `folder`: the first that
// holds the folder meta/mod_cache and the file devovu_modpacks.json.
std::optional<std::filesystem::path> find_root(const std::filesystem::path& folder);

// The profiles of the root's meta/app.db in table order; rows naming a
// folder outside the root or missing are left out. An unreadable database
// is one INFO line and no profiles.
std::vector<Profile> read_profiles(const std::filesystem::path& root);

// The profile a pseudo mods folder stands for.
std::optional<Profile> profile_for_folder(const std::filesystem::path& pseudo);

// The regular files of `folder` whose name ends in ".jar" in any case,
// sorted by path; links are not listed. A `folder` that is a link gives none.
std::vector<std::filesystem::path> list_jars(const std::filesystem::path& folder);
// The same with `folder` itself followed when it is a link.
std::vector<std::filesystem::path> jars_in(const std::filesystem::path& folder);

// The mod jars of any import source's mods folder: its jars, those of its
// "dependencies" folder, then what the DeVovu installation around it adds;
// for a pseudo folder only the latter. A mods folder that is a link (one
// shared by installations) is read through; nothing below it is.
std::vector<std::filesystem::path> mod_files(const std::filesystem::path& data_dir,
                                             const std::filesystem::path& mods);

// DeVovu's own mods for a mods folder: for a pseudo folder its profile's
// mods; for a real one the jars of custom_mods and the subfolders, those of
// the "devovu-prod" pack, and cached jars the database names.
std::vector<std::filesystem::path> folder_mods(const std::filesystem::path& data_dir,
                                               const std::filesystem::path& mods);

// A profile's mods: its pack's (without the mods switched off for it), those
// of its profile_mods rows, then the jars of its custom_mods and mods
// folders. Catalogue versions of pack mods not downloaded yet are appended
// to `missing` when given.
std::vector<std::filesystem::path> profile_mods(const std::filesystem::path& data_dir,
                                                const std::filesystem::path& root, const Profile& profile,
                                                std::vector<std::string>* missing);

// The jar names raw bytes hold: each a run of 3 to 200 letters, digits and
// "_.+-" followed by ".jar", the leftmost first and each as long as it can
// be, in order of appearance.
std::vector<std::string> jar_names_in(std::string_view bytes);

// _meta.lastLaunchedVersion of the folder's optionsNRC.json, as text.
std::optional<std::string> last_launched_version(const std::filesystem::path& folder);

// Appends the paths of `more` that `list` does not hold yet.
void extend_unique(std::vector<std::filesystem::path>& list, const std::vector<std::filesystem::path>& more);

}  // namespace dori_core::data::devovu
