/*
 * Builds the shared UpdateService and answers the small questions update code asks: which engine a
 * text names, which release assets fit this system and which package owns the installed
 * executable. Commands run through the ProcessRunner in us.system, so a runner given to create
 * decides what dpkg and apt appear to say.
 */
#include "dori/system/update_service/update_service.hpp"

#include <utility>

#include "dori/ascii.hpp"
#include "dori/core/endpoints.hpp"
#include "dori/core/files/files.hpp"
#include "dori/core/files/text.hpp"
#include "dori/system/process.hpp"
#include "dori/system/properties.hpp"
#include "dori/system/service.hpp"

namespace dori_system::update_service {

// A null system is replaced by a SystemRunner, which is why other functions use us.system without
// a check. service may stay null and has to be tested before use, as update_policy does.
std::shared_ptr<UpdateService> UpdateService::create(dori_core::Env env, app_update::InstallInfo install,
                                                     std::shared_ptr<Service> service,
                                                     std::shared_ptr<const process::ProcessRunner> system) {
  auto us = std::make_shared<UpdateService>();
  const auto ep = dori_core::endpoints::current();
  const std::string repo = "/repos/" + ep.client_repository;
  us->release_list_url = ep.github_api + repo + "/releases?per_page=15";
  us->service_download_base = ep.client_downloads + "/";
  us->github_download_prefix = ep.github_site + "/" + ep.client_repository + "/releases/download/";
  us->github_tag_url = ep.github_api + repo + "/releases/tags/v";
  us->installed_exe = std::move(install.installed_exe);
  us->hop_version = std::move(install.app_hop);
  us->env = std::move(env);
  us->system = system ? std::move(system) : std::make_shared<process::SystemRunner>();
  us->service = std::move(service);
  return us;
}

// The scale is applied in floating point before the cast: 2000 ms with a delay_scale of 0.01 waits
// 20 ms.
void UpdateService::pause(std::chrono::milliseconds base) const {
  dori::clock::sleep(std::chrono::duration_cast<dori::clock::Duration>(
      std::chrono::duration<double, std::milli>(static_cast<double>(base.count()) * delay_scale)));
}

std::string user_agent(const dori_core::Env& env) { return "DadoDivovuLauncher/" + env.launcher_version; }

// Case and surrounding whitespace don't matter, so " Java\n" is Engine::Java. Blank text returns
// early, before the npos could enter the length calculation.
std::optional<Engine> parse_engine(std::string_view text) {
  const std::size_t first = text.find_first_not_of(" \t\r\n\v\f");
  if (first == std::string_view::npos) return std::nullopt;
  text = text.substr(first, text.find_last_not_of(" \t\r\n\v\f") - first + 1);
  if (dori::ascii::equal_ignoring_case(text, "java")) return Engine::Java;
  if (dori::ascii::equal_ignoring_case(text, "native")) return Engine::Native;
  return std::nullopt;
}

const char* engine_name(Engine engine) { return engine == Engine::Java ? "java" : "native"; }

// Leaves the file alone if it already means the same engine, even in another spelling. Write
// errors are dropped, so the caller can't rely on the policy having been saved.
void store_engine_policy(const std::filesystem::path& data_dir, Engine engine) {
  const auto file = data_dir / "launcher-engine-policy";
  if (auto text = dori_core::files::read_file(file); text && parse_engine(*text) == engine) return;
  (void)dori_core::files::create_dirs(data_dir);
  (void)dori_core::files::write_atomic(file, engine_name(engine));
}

bool is_installer_asset(const UpdateService& us, std::string_view name) {
  return name.ends_with(".deb") && (us.system->on_path("dpkg") || us.system->on_path("apt"));
}

// For "tool:amd64, other: /usr/bin/x" the part before the first ": " is "tool:amd64, other", the
// cut at the comma leaves "tool:amd64", and the cut at the colon leaves "tool".
std::optional<std::string> installed_package(const UpdateService& us) {
  if (!us.installed_exe) return std::nullopt;
  auto owner = us.system->run({"dpkg-query", "-S", us.installed_exe->string()});
  if (!owner || owner->code != 0) return std::nullopt;
  const std::string& text = owner->output;
  // Looks for a colon followed by a space, as the colon before an architecture has none.
  const std::size_t end = text.find(": ");
  if (end == std::string::npos) return std::nullopt;
  std::string name(dori_core::files::trim_java(std::string_view(text).substr(0, end)));
  name = name.substr(0, name.find(','));  // a path several packages share: the first
  name = name.substr(0, name.find(':'));  // without the architecture
  if (name.empty() || name.find_first_of(" \n") != std::string::npos) return std::nullopt;
  return name;
}

// Only the value "true", in any case, switches this off; an unset property or any other value
// allows it.
bool installer_free_allowed(const std::optional<std::filesystem::path>& installed_exe) {
  if (!installed_exe) return false;
  const auto off = properties::get("dori.noAppUpdate");
  return !(off && dori::ascii::equal_ignoring_case(*off, "true"));
}

std::optional<Asset> native_package(const std::vector<Asset>& assets, std::string_view version) {
  const std::string name = "dado-divovu-launcher-" + std::string(version) + "-native-" + app_update::kPlatformName + ".zip";
  for (const Asset& asset : assets) {
    if (asset.name == name) return asset;
  }
  return std::nullopt;
}

bool is_sha256_hex(std::string_view digest) {
  if (digest.size() != 64) return false;
  for (char c : digest) {
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'))) return false;
  }
  return true;
}

}  // namespace dori_system::update_service
