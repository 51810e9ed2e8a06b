#pragma once
// Every outside service the launcher talks to, in one record. The defaults are
// the public services; `config/endpoints.json` in the data folder overrides
// any of them (unknown keys ignored, a bad file is one WARN line).

#include <filesystem>
#include <string>
#include <vector>

namespace dori_core::endpoints {

struct Endpoints {
  // Base URLs, without a trailing slash.
  std::string microsoft_login = "https://login.microsoftonline.com";
  // Microsoft's device sign-in page is "/link" on this host.
  std::string microsoft_device_login = "https://www.microsoft.com";
  std::string xbox_user_auth = "https://user.auth.xboxlive.com";
  std::string xsts = "https://xsts.auth.xboxlive.com";
  std::string minecraft_services = "https://api.minecraftservices.com";
  std::string session_server = "https://sessionserver.mojang.com";
  // Player name lookups.
  std::string mojang_api = "https://api.mojang.com";
  // The one origin skin textures are downloaded from.
  std::string skin_textures = "https://textures.minecraft.net";
  std::string game_metadata = "https://piston-meta.mojang.com";
  std::string libraries = "https://libraries.minecraft.net";
  std::string assets = "https://resources.download.minecraft.net";
  std::string java_runtimes = "https://piston-meta.mojang.com";
  std::string modrinth_api = "https://api.modrinth.com";
  // The catalogue's file host: the one origin party and fix downloads come
  // from, and one of the hosts a project description's pictures are shown from.
  std::string modrinth_cdn = "https://cdn.modrinth.com";
  // The catalogue's public website, where a project's page is opened.
  std::string modrinth_site = "https://modrinth.com";
  std::string fabric_meta = "https://meta.fabricmc.net";
  std::string fabric_maven = "https://maven.fabricmc.net";
  std::string ornithe_meta = "https://meta.ornithemc.net";
  std::string ornithe_versions = "https://ornithemc.net";
  std::string github_api = "https://api.github.com";
  std::string service_api = "https://api.dori-client.net";
  // Client mod releases: the public repository ("owner/name") on the public
  // site, and the Dori server's own download folder.
  std::string github_site = "https://github.com";
  std::string client_repository = "dori-client/dado-divovu";
  std::string client_downloads = "https://dori-client.net/dl";
  // The outside schematics market RavedizOviziz: its API base, its web site
  // (a post's page) and its picture host. None by default: the market isn't
  // asked until they are set.
  std::string market_api;
  std::string market_site;
  std::string market_pictures;
  // The staff panel's web address (a host name), as the account page names it.
  std::string staff_panel_site = "staff.dori-client.net";
  // The issue tracker's host, where the results page opens a report's
  // issue. None by default: no issue button.
  std::string issue_tracker;
  // The product's public website, the address that ends an invite message.
  std::string website = "https://dori-client.net";
  // The community chat server's invitation the Store's Discord banner opens.
  // None by default: a guessed invitation could lead players to a stranger's
  // server, so the service's own invitation is used until the owner sets one.
  std::string discord_invite;
  // A static FFmpeg build to fetch when the machine has none (a ZIP, or an
  // address ending ".tar.xz") and the SHA-256 it must match; none by
  // default: the system's ffmpeg package serves.
  std::string ffmpeg_download;
  std::string ffmpeg_sha256;
  // The Microsoft application (client) id used for sign-in; none by default.
  std::string microsoft_client_id;
  // Reachability probes, "host" (port 443) or "host:port", tried in order.
  std::vector<std::string> connectivity_probes = {"api.modrinth.com", "sessionserver.mojang.com",
                                                  "api.dori-client.net"};
  // The partner server that seeds a new saved-servers list.
  std::string partner_server_name = "Dori SMP";
  std::string partner_server_host = "play.dori-client.net";
};

// {data}/config/endpoints.json, the file `load` reads.
std::filesystem::path path_in(const std::filesystem::path& data_dir);
// Reads it over the defaults. Never fails.
Endpoints load(const std::filesystem::path& data_dir);

// The process-wide record (the defaults until start-up installs one).
Endpoints current();
void install(Endpoints endpoints);

// The sentence a player reads when sign-in fails for want of a client id,
// and the instruction that goes to the log.
inline constexpr const char* kNoClientId = "Microsoft sign-in isn't available in this build.";
inline constexpr const char* kNoClientIdHelp =
    "Microsoft sign-in isn't set up: add your application's client id as \"microsoftClientId\" in "
    "config/endpoints.json in the launcher's data folder.";
// What the player reads under kNoClientId: where a player or packager sets
// the id, the key in this data folder's endpoints file.
std::string client_id_setting(const std::filesystem::path& data_dir);

}  // namespace dori_core::endpoints
