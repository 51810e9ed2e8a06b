#pragma once
// The Play targets: every profile, and every recent start straight into a
// server, in the order the launch bar offers them.

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "dori/core/settings/servers.hpp"
#include "dori/launcher/app/app.hpp"

namespace dori_launcher::app {

// The targets of these profiles and quick-launch records (file order): each
// usable record in order, then the profiles no serverless record names,
// newest first.
std::vector<PlayTarget> play_targets(const std::vector<dori_core::instance::Instance>& profiles,
                                     const std::vector<dori_core::settings::QuickLaunch>& records);
// The same, read from the data root. Reads files: not on the UI thread.
std::vector<PlayTarget> play_targets(const std::filesystem::path& data_root);

// A saved server's address: its host alone on port 25565, else "host:port".
std::string server_key(const dori_core::settings::SavedServer& server);
// The name of the first saved server whose key equals `address` (ASCII case
// ignored); the address itself when none does or it has no name. Reads
// files: not on the UI thread.
std::string server_for_target(const std::filesystem::path& data_dir, std::string_view address);

}  // namespace dori_launcher::app
