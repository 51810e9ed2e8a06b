#include "dori/core/launch/prepare.hpp"

#include <system_error>

#include "dori/core/download/download.hpp"
#include "dori/core/endpoints.hpp"
#include "dori/core/env.hpp"
#include "dori/core/files/files.hpp"
#include "dori/core/instance/instance.hpp"
#include "dori/core/launch/assets.hpp"
#include "dori/core/launch/libraries.hpp"
#include "dori/core/launch/listener.hpp"
#include "dori/core/launch/loader.hpp"
#include "dori/core/launch/log_config.hpp"
#include "dori/core/launch/natives.hpp"
#include "dori/core/launch/supported_versions.hpp"
#include "dori/core/log.hpp"
#include "dori/core/meta.hpp"
#include "dori/core/mods/mod_scan.hpp"
#include "dori/core/mods/mods.hpp"
#include "dori/core/mods/performance_mods.hpp"
#include "dori/core/settings/servers.hpp"
#include "game_files.hpp"

namespace dori_core::launch {

namespace fs = std::filesystem;

namespace {

using ModsAccept = std::function<bool(const fs::path&, std::string_view, std::string_view)>;

std::string clean_cache_name(std::string_view name) {
  std::string out(name);
  for (char& c : out) {
    const bool keep = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
                      c == '_' || c == '-';
    if (!keep) c = '_';
  }
  return out;
}

dori::Status create_game_dirs(const fs::path& game_data_dir, const std::string& mc) {
  const fs::path root = game_data_dir / "gamedata";
  for (const fs::path& dir : {root / "versions" / mc, root / "libraries", root / "assets" / "indexes",
                              root / "assets" / "objects"}) {
    if (auto st = files::create_dirs(dir); !st) return st.error().wrap("creating " + dir.string());
  }
  return dori::ok();
}

const Json& member_or_null(const Json& object, const char* key) {
  static const Json null;
  if (!object.is_object()) return null;
  auto it = object.find(key);
  return it == object.end() ? null : *it;
}

const Json& libraries_of(const Json& object) { return member_or_null(object, "libraries"); }

dori::Result<Json> version_json(const Env& env, const SupportedVersion& row) {
  const std::string& mc = row.mc_version;
  const auto endpoints = endpoints::current();
  if (row.legacy) {
    return cached_json(env.data_dir, "ornithe-minecraft-" + mc, [&] {
      return fetch_json(endpoints.ornithe_versions + "/mc-versions/gen2/version/manifest/" + mc + ".json");
    });
  }
  return cached_json(env.data_dir, "minecraft-" + mc, [&]() -> dori::Result<Json> {
    auto manifest = fetch_json(endpoints.game_metadata + "/mc/game/version_manifest_v2.json");
    if (!manifest) return manifest.error();
    const Json& versions = member_or_null(*manifest, "versions");
    if (!versions.is_array()) return not_in_manifest(mc);
    for (const Json& entry : versions) {
      const Json& id = member_or_null(entry, "id");
      if (!id.is_string() || id.get_ref<const std::string&>() != mc) continue;
      const Json& url = member_or_null(entry, "url");
      if (!url.is_string()) return not_in_manifest(mc);
      return fetch_json(url.get<std::string>());
    }
    return not_in_manifest(mc);
  });
}

dori::Result<Json> loader_profile(const Env& env, const SupportedVersion& row, const std::string& loader) {
  const std::string& mc = row.mc_version;
  const auto endpoints = endpoints::current();
  const std::string name = std::string(row.legacy ? "ornithe2-" : "fabric-") + mc + "-" + loader;
  return cached_json(env.data_dir, name, [&]() -> dori::Result<Json> {
    const std::string versions = row.legacy ? endpoints.ornithe_meta + "/v3/versions/fabric-loader/" + mc
                                            : endpoints.fabric_meta + "/v2/versions/loader/" + mc;
    auto profile = fetch_json(versions + "/" + loader + "/profile/json");
    if (!profile || !row.legacy) return profile;
    auto extra = fetch_json(endpoints.ornithe_meta + "/v3/versions/gen2/libraries/" + mc);
    if (!profile->is_object()) return dori::Error("bad loader profile");
    if (!extra) return extra.error();
    Json& libraries = (*profile)["libraries"];
    if (libraries.is_null()) libraries = Json::array();
    if (libraries.is_array() && extra->is_array()) {
      for (const Json& library : *extra) libraries.push_back(library);
    }
    return profile;
  });
}

// Loader build versions go into URLs, cache names and the pin file.
bool is_plain_version(const std::string& version) {
  if (version.empty()) return false;
  for (char c : version) {
    const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
                    c == '+' || c == '-';
    if (!ok) return false;
  }
  return true;
}

std::string choose_loader(const Env& env, const std::string& id, const SupportedVersion& row,
                          const fs::path& mods_dir, const ModsAccept& accept) {
  std::string loader = mods::pinned_fabric_loader(env.data_dir, id, row.loader_version);
  if (has_fabric_loader_pin(env.data_dir, id)) return loader;
  if (accept(mods_dir, "fabricloader", loader)) return loader;
  auto builds = meta::loader_builds(row.mc_version);
  if (!builds) {
    log_warn("Couldn't look up Fabric Loader builds: " + builds.error().full());
    return loader;
  }
  for (const meta::Build& build : *builds) {
    if (!build.stable || !is_plain_version(build.version)) continue;
    if (compare_loader_versions(build.version, loader) <= 0) continue;
    if (!accept(mods_dir, "fabricloader", build.version)) continue;
    (void)set_fabric_loader_pin(env.data_dir, id, row.loader_version, build.version);
    log_info("A mod needs a newer Fabric Loader - this profile now uses " + build.version);
    return build.version;
  }
  return loader;
}

void mod_steps(const Env& env, const std::string& id, const SupportedVersion& row, const fs::path& mods_dir,
               Listener& listener, dori::Status& failure) {
  const fs::path profile_dir = instance::dir(env.data_dir, id);
  if (auto st = mods::place_client_jar(env, mods_dir, row); !st) {
    failure = st;
    return;
  }
  if (auto st = mods::ensure_loader_api(env, mods_dir, row); !st) {
    failure = st.error().wrap("Failed to install Fabric API into " + mods_dir.string());
    return;
  }
  listener.phase("Checking recommended mods...");
  mods::apply_performance_mods(env, id, mods_dir, row);
  mods::remove_listed_mods(profile_dir, mods_dir);
  mods::ensure_vivururaze(env.resources_dir, profile_dir, mods_dir, row.mc_version);
  (void)mods::disable_other_clients_mods(mods_dir);
  mods::fix_immediatelyfast_config(profile_dir);
}

std::uint64_t positive_sum(std::int64_t size, std::uint64_t sum) { return size > 0 ? sum + static_cast<std::uint64_t>(size) : sum; }

dori::Status download_client(const Env& env, const Json& version, const std::string& mc, Listener& listener) {
  listener.phase("Downloading Minecraft client...");
  const Json& client = member_or_null(member_or_null(version, "downloads"), "client");
  const auto size = detail::int64_of(detail::member(client, "size"));
  if (!size || *size < 0) return dori::Error("version without client size");
  const std::string* url = detail::text_member(&client, "url");
  if (!url) return dori::Error("version without client url");
  const std::string* sha1 = detail::text_member(&client, "sha1");
  DownloadProgress progress(&listener, static_cast<std::uint64_t>(*size));
  return download::download_verified(env, *url, files::client_jar_path(env.game_data_dir, mc),
                                     sha1 ? std::optional<std::string>(*sha1) : std::nullopt, *size,
                                     [&progress](std::uint64_t bytes) { progress.add(bytes); });
}

}  // namespace

dori::Status check_disk_space(std::uint64_t available) {
  if (available >= kNeededDiskBytes) return dori::ok();
  return dori::Error("Not enough space left on the disk: " + std::to_string(available / 1'048'576) + " MB free, about " +
                     std::to_string(kNeededDiskBytes / 1'048'576) + " MB needed");
}

dori::Error not_in_manifest(std::string_view version) {
  return dori::Error("Minecraft version \"" + std::string(version) + "\" not found in Mojang's version manifest.");
}

dori::Result<Json> cached_json(const fs::path& data_dir, std::string_view name,
                               const std::function<dori::Result<Json>()>& fetch) {
  const fs::path folder = data_dir / "cache" / "meta";
  const std::string file_name = clean_cache_name(name) + ".json";
  const fs::path file = folder / file_name;
  if (auto text = files::read_file(file)) {
    if (auto cached = parse_json(*text)) return cached;
    std::error_code ignored;
    fs::remove(file, ignored);
  }
  auto fetched = fetch();
  if (!fetched) return fetched;
  // Two launches of one version at once must not write one temporary file.
  files::PathLock one_writer(file);
  const fs::path temp = folder / (file_name + ".tmp");
  if (files::create_dirs(folder) && files::write_creating_dirs(temp, fetched->dump())) {
    std::error_code ec;
    fs::rename(temp, file, ec);
    if (ec) fs::remove(temp, ec);
  }
  return fetched;
}

dori::Result<GameCommand> prepare(const Env& env, const instance::Instance& profile, const GameSession& session,
                                  const settings::Settings& settings, const LaunchOptions& options,
                                  Listener& listener, const PrepareHooks& hooks) {
  if (!profile.id) return dori::Error("profile without id");
  if (!profile.mc_version) return dori::Error("profile without version");
  const std::string& id = *profile.id;
  const std::string& mc = *profile.mc_version;
  if (!instance::is_valid_id(id)) return dori::Error("profile without id");
  log_info("[launch] " + profile.name.value_or("?") + " (" + mc + ") - preparing");

  Prepared prepared;
  auto launch_id = settings::random_uuid();
  if (!launch_id) return launch_id.error();
  prepared.launch_id = std::move(*launch_id);

  auto row = SupportedVersion::lookup(mc);
  if (!row) return row.error();
  prepared.support = *row;

  if (auto st = create_game_dirs(env.game_data_dir, mc); !st) return st.error();
  if (auto st = instance::ensure_dirs(env.data_dir, id); !st) return st.error();
  if (auto available = files::available_space(env.game_data_dir / "gamedata" / "assets")) {
    if (auto st = check_disk_space(*available); !st) return st.error();
  }

  listener.phase("Resolving version info...");
  auto version = version_json(env, *row);
  if (!version) return version.error();
  prepared.version_json = std::move(*version);
  listener.progress(1.0);

  const fs::path mods_dir = instance::mods_dir(env.data_dir, id);
  const ModsAccept accept = hooks.mods_accept ? hooks.mods_accept : ModsAccept(mods::version_suits_mods);
  if (!options.game_running) {
    dori::Status failure = dori::ok();
    mod_steps(env, id, *row, mods_dir, listener, failure);
    if (!failure) return failure.error();
  }

  const std::string loader = choose_loader(env, id, *row, mods_dir, accept);
  auto loader_json = loader_profile(env, *row, loader);
  if (!loader_json) return loader_json.error();
  prepared.loader_profile = std::move(*loader_json);

  prepared.libraries =
      resolve_libraries(env.game_data_dir, libraries_of(prepared.loader_profile), libraries_of(prepared.version_json));
  apply_lwjgl_override(prepared.libraries, env.game_data_dir);
  listener.phase("Downloading libraries...");
  {
    std::uint64_t total = 0;
    for (const Library& library : prepared.libraries) total = positive_sum(library.size, total);
    DownloadProgress progress(&listener, total);
    if (auto st = download_libraries(prepared.libraries, env, progress); !st) return st.error();
  }

  if (auto st = download_client(env, prepared.version_json, mc, listener); !st) return st.error();
  prepared.client_jar = files::client_jar_path(env.game_data_dir, mc);

  listener.phase("Downloading assets...");
  {
    auto objects = asset_index(env, prepared.version_json);
    if (!objects) return objects.error();
    std::uint64_t total = 0;
    for (const AssetObject& object : *objects) total = positive_sum(object.size, total);
    DownloadProgress progress(&listener, total);
    if (auto st = download_assets(env, *objects, progress); !st) return st.error();
  }
  auto log_config = log_config_option(env, prepared.version_json);
  if (!log_config) return log_config.error();
  prepared.log_config_option = std::move(*log_config);

  listener.phase("Preparing natives...");
  const fs::path natives = instance::dir(env.data_dir, id) / "natives";
  std::error_code ec;
  if (options.game_running && fs::is_directory(natives, ec)) {
    prepared.natives_dir = natives;
  } else {
    auto filled = extract_natives(env, natives, libraries_of(prepared.version_json),
                                  libraries_of(prepared.loader_profile));
    if (!filled) return filled.error();
    prepared.natives_dir = std::move(*filled);
  }
  listener.progress(1.0);

  bool exact = true;
  if (accept(mods_dir, "java", std::to_string(env.java_major))) {
    exact = java_major_of(prepared.version_json) >= 17 ? false : !row->legacy;
  }
  auto java = choose_java(env, prepared.version_json, listener, exact, hooks.java_runtime);
  if (!java) return java.error();
  prepared.java = std::move(*java);

  listener.phase("Starting Minecraft...");
  auto command = build_command(env, profile, id, session, settings, options, prepared);
  if (command) download::save_verified_files(env);
  return command;
}

}  // namespace dori_core::launch
