#pragma once
// The Servers page's reading of the saved servers.

#include <string_view>
#include <vector>

#include "dori/core/settings/servers.hpp"

namespace dori_launcher::screens::servers {

// The saved servers of config/servers.json's text, in file order; an
// unusable text gives none.
std::vector<dori_core::settings::SavedServer> read_server_list(std::string_view bytes);

}  // namespace dori_launcher::screens::servers
