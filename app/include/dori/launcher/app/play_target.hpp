#pragma once
// The Play targets: every profile, and every recent start straight into a
// server, in the order the launch bar offers them.

#include <cstddef>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "dori/core/env.hpp"
#include "dori/core/settings/servers.hpp"
#include "dori/launcher/app/app.hpp"

namespace dori_launcher::app {

// The profiles, the Play targets built from them, the saved servers and
// the quick-launch history they came from.
struct PlayLists {
  std::vector<PlayTarget> targets;
  std::vector<dori_core::instance::Instance> profiles;
  std::vector<dori_core::settings::SavedServer> servers;
  std::vector<dori_core::settings::QuickLaunch> history;  // file order
};

// What the launch bar shows of a profile besides its record.
struct ProfileFacts {
  std::size_t mods = 0;
  std::string renderer;  // the renderer the next start uses
};

// The App's copy of the Play data: read on a background task, shown by the
// launch bar, the Play popover and the target icons without reading files.
struct PlayData : PlayLists {
  std::map<std::string, ProfileFacts> facts;  // by profile id
};

// Reads the profiles, the quick launches and config/servers.json (a missing
// file is an empty list and stays missing). Blocks on the disk.
PlayLists read_play_lists(const std::filesystem::path& data_root);
// The same with each profile's facts. Blocks on the disk.
PlayData read_play_data(const dori_core::Env& env);

// The targets of these profiles and quick-launch records (file order): each
// usable record in order, then the profiles no serverless record names,
// newest first.
std::vector<PlayTarget> play_targets(const std::vector<dori_core::instance::Instance>& profiles,
                                     const std::vector<dori_core::settings::QuickLaunch>& records);
// The same, read from the data root. Reads files: not on the UI thread.
std::vector<PlayTarget> play_targets(const std::filesystem::path& data_root);

// A saved server's address: its host alone on port 25565, else "host:port".
std::string server_key(const dori_core::settings::SavedServer& server);
// The first saved server whose key equals `address`, ASCII letter case
// ignored; none when no key does.
const dori_core::settings::SavedServer* find_server(const std::vector<dori_core::settings::SavedServer>& servers,
                                                    std::string_view address);
// The name of the server `find_server` finds; the address itself when none
// is found or it has no name.
std::string server_for_target(const std::vector<dori_core::settings::SavedServer>& servers, std::string_view address);
// The same read from the data folder. Reads files: not on the UI thread.
std::string server_for_target(const std::filesystem::path& data_dir, std::string_view address);
// As `server_for_target`, with the key compared exactly.
std::string server_display_name(const std::vector<dori_core::settings::SavedServer>& servers,
                                std::string_view address);

// The profile's mods as its Mods tab counts them (`player_mod_count`):
// ".jar" files, switched-off ones too, the launcher's own jars not; 0 for a
// folder that cannot be read. Reads files.
std::size_t profile_mod_count(const std::filesystem::path& data_root, const std::string& id);
}  // namespace dori_launcher::app
