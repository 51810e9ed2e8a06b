/*
 * Turns the bytes of a server list into SavedServer entries by calling the core parser.
 */
#include "dori/launcher/screens/servers/saved.hpp"

namespace dori_launcher::screens::servers {

std::vector<dori_core::settings::SavedServer> read_server_list(std::string_view bytes) {
  return dori_core::settings::SavedServer::parse_all(bytes);
}

}  // namespace dori_launcher::screens::servers
