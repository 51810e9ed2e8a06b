/*
 * Writes an endpoints file under a data directory that points service addresses at one base, with
 * a few keys shaped differently. Overrides are applied last, so they replace the defaults.
 */
#include "dori/testsupport/loopback_endpoints.hpp"

#include <nlohmann/json.hpp>

#include "dori/testsupport/temp_home.hpp"

namespace dori::testsupport {

void write_loopback_endpoints(const std::filesystem::path& data_dir, const std::string& base,
                              const std::vector<std::pair<std::string, std::string>>& overrides,
                              const std::string& probe) {
  nlohmann::json file = nlohmann::json::object();
  for (const char* key : {"microsoftLogin", "microsoftDeviceLogin", "xboxUserAuth", "xsts", "minecraftServices",
                          "sessionServer", "mojangApi", "skinTextures", "gameMetadata", "libraries", "assets",
                          "javaRuntimes", "modrinthApi", "modrinthCdn", "modrinthSite", "fabricMeta", "fabricMaven",
                          "ornitheMeta", "ornitheVersions", "githubApi", "serviceApi", "githubSite", "marketApi",
                          "marketSite", "marketPictures"}) {
    file[key] = base;
  }
  file["clientDownloads"] = base + "/dl";
  // The scheme and its three-character separator are cut off, leaving the host with any port and
  // path; a base without a scheme is used whole.
  const auto scheme_end = base.find("://");
  file["staffPanelSite"] = scheme_end == std::string::npos ? base : base.substr(scheme_end + 3);
  // A host alone: the partner server is pinged at the default port.
  file["partnerServerHost"] = "127.0.0.1";
  file["connectivityProbes"] = nlohmann::json::array({probe});
  // Override values are plain strings, so one for connectivityProbes would replace the array with
  // a string.
  for (const auto& [key, value] : overrides) file[key] = value;
  write_file(data_dir / "config/endpoints.json", file.dump());
}

}  // namespace dori::testsupport
