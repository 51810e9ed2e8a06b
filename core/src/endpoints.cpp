/*
 * Supplies the service addresses, names and ids the program works with, as the built-in defaults
 * overlaid by an optional JSON file. load only reads and returns a value; nothing changes for the
 * rest of the program until install puts a set in the shared copy, which current then hands out
 * under the same mutex. The file counts as a whole: one known key with a value of the wrong type
 * brings back the defaults for all of them.
 */
#include "dori/core/endpoints.hpp"

#include <mutex>

#include "dori/core/files/files.hpp"
#include "dori/core/gson.hpp"
#include "dori/core/log.hpp"
#include "dori/immortal.hpp"

namespace dori_core::endpoints {
namespace {

std::mutex g_mutex;
// Background threads may still read it while the process exits.
dori::Immortal<Endpoints> g_current;

// "base//" becomes "base", so a path can be added with its own slash. The loop leaves at least one
// character, so a lone "/" stays.
std::string strip_trailing_slashes(std::string s) {
  while (s.size() > 1 && s.back() == '/') s.pop_back();
  return s;
}

}  // namespace

Endpoints load(const std::filesystem::path& data_dir) {
  Endpoints out;
  auto path = path_in(data_dir);
  auto bytes = files::read_file(path);
  if (!bytes) return out;  // no file: the defaults
  Json v;
  if (!gson::parse_strict(*bytes, v) || !v.is_object()) {
    log_line("WARN", "Ignoring " + path.string() + ": it is not a JSON object; using the default services");
    return Endpoints{};
  }
  // Ties a JSON key to the member it sets, so one loop can check and store all the plain texts.
  struct Field {
    const char* key;
    std::string Endpoints::*member;
  };
  static const Field fields[] = {
      {"microsoftLogin", &Endpoints::microsoft_login},
      {"microsoftDeviceLogin", &Endpoints::microsoft_device_login},
      {"xboxUserAuth", &Endpoints::xbox_user_auth},
      {"xsts", &Endpoints::xsts},
      {"minecraftServices", &Endpoints::minecraft_services},
      {"sessionServer", &Endpoints::session_server},
      {"mojangApi", &Endpoints::mojang_api},
      {"skinTextures", &Endpoints::skin_textures},
      {"gameMetadata", &Endpoints::game_metadata},
      {"libraries", &Endpoints::libraries},
      {"assets", &Endpoints::assets},
      {"javaRuntimes", &Endpoints::java_runtimes},
      {"modrinthApi", &Endpoints::modrinth_api},
      {"modrinthCdn", &Endpoints::modrinth_cdn},
      {"modrinthSite", &Endpoints::modrinth_site},
      {"fabricMeta", &Endpoints::fabric_meta},
      {"fabricMaven", &Endpoints::fabric_maven},
      {"ornitheMeta", &Endpoints::ornithe_meta},
      {"ornitheVersions", &Endpoints::ornithe_versions},
      {"githubApi", &Endpoints::github_api},
      {"serviceApi", &Endpoints::service_api},
      {"githubSite", &Endpoints::github_site},
      {"clientRepository", &Endpoints::client_repository},
      {"clientDownloads", &Endpoints::client_downloads},
      {"marketApi", &Endpoints::market_api},
      {"marketSite", &Endpoints::market_site},
      {"marketPictures", &Endpoints::market_pictures},
      {"staffPanelSite", &Endpoints::staff_panel_site},
      {"website", &Endpoints::website},
      {"issueTracker", &Endpoints::issue_tracker},
      {"discordInvite", &Endpoints::discord_invite},
      {"ffmpegDownload", &Endpoints::ffmpeg_download},
      {"ffmpegSha256", &Endpoints::ffmpeg_sha256},
      {"microsoftClientId", &Endpoints::microsoft_client_id},
      {"partnerServerName", &Endpoints::partner_server_name},
      {"partnerServerHost", &Endpoints::partner_server_host},
  };
  for (const auto& f : fields) {
    auto it = v.find(f.key);
    // An absent key keeps its default. Keys that are not in the list are not looked at, so a
    // misspelled one has no effect and gives no warning.
    if (it == v.end()) continue;
    if (!it->is_string()) {
      log_line("WARN", "Ignoring " + path.string() + ": \"" + f.key + "\" is not a text; using the default services");
      // A fresh object and not `out`, which may already hold values from earlier rows.
      return Endpoints{};
    }
    std::string value = it->get<std::string>();
    // The client id is no address and is kept exactly as written.
    out.*f.member = f.member == &Endpoints::microsoft_client_id ? value : strip_trailing_slashes(value);
  }
  if (auto it = v.find("connectivityProbes"); it != v.end()) {
    bool ok = it->is_array();
    // Gathered apart from `out` and moved in once each element has proved to be a text. An empty
    // list is valid and leaves no probes.
    std::vector<std::string> probes;
    if (ok)
      for (const auto& e : *it) {
        if (!e.is_string()) { ok = false; break; }
        probes.push_back(e.get<std::string>());
      }
    if (!ok) {
      log_line("WARN", "Ignoring " + path.string() + ": \"connectivityProbes\" is not a list of texts; using the default services");
      return Endpoints{};
    }
    out.connectivity_probes = std::move(probes);
  }
  return out;
}

std::filesystem::path path_in(const std::filesystem::path& data_dir) { return data_dir / "config" / "endpoints.json"; }

std::string client_id_setting(const std::filesystem::path& data_dir) {
  return "To turn it on, add a Microsoft application's client id as \"microsoftClientId\" in " +
         files::shown_path(path_in(data_dir)) + ".";
}

// Returns a copy, so a set already in a caller's hands does not change when install runs
// meanwhile.
Endpoints current() {
  std::lock_guard lock(g_mutex);
  return *g_current;
}

void install(Endpoints endpoints) {
  std::lock_guard lock(g_mutex);
  *g_current = std::move(endpoints);
}

}  // namespace dori_core::endpoints
