/*
 * Looks through the folder's own entries, not its subfolders, for a name ending in ".rozedodi" and
 * returns the first match in directory order, which isn't sorted; a listing error gives nothing.
 */
#include "dori/launcher/screens/home/player/cape_bundle.hpp"

#include <string>
#include <system_error>

#include "dori/utf8.hpp"

namespace dori_launcher::screens::home_player {

std::optional<std::filesystem::path> find_cape_bundle(const std::filesystem::path& folder) {
  std::error_code error;
  std::filesystem::directory_iterator it(folder, error);
  if (error) return std::nullopt;
  for (const std::filesystem::directory_iterator end; it != end; it.increment(error)) {
    if (error) return std::nullopt;
    if (dori::utf8::lossy(it->path().filename().native()).ends_with(".rozedodi")) return it->path();
  }
  return std::nullopt;
}

}  // namespace dori_launcher::screens::home_player
