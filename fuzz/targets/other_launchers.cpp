// Other launchers' files as the import finds them: a home folder with a
// Prism instance (instance.cfg, mmc-pack.json), a Modrinth App profile
// (profile.json), a CurseForge instance (minecraftinstance.json), the
// Minecraft Launcher's .minecraft (launcher_profiles.json) and a DeVovu
// Client folder (devovu_modpacks.json, meta/app.db), each with the same
// options.txt; the scan over it, then every found source's options read.
// The input is those files' texts as parts (see dori_fuzz::parts), in the
// order of kFiles, then a layout line: "f" makes the Prism instance's mods a
// file, "l" a link to a shared mods folder elsewhere.

#include <filesystem>
#include <system_error>

#include "dori/core/data/client_import/options.hpp"
#include "dori/core/data/client_import/scan.hpp"
#include "dori/core/env.hpp"
#include "fuzz_support.hpp"

namespace {

namespace fs = std::filesystem;

enum Part { kInstanceCfg, kMmcPack, kProfileJson, kCurseForge, kLauncherProfiles, kOptions, kModpacks, kAppDb, kLayout, kParts };

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  namespace client_import = dori_core::data::client_import;
  static const fs::path home = dori_fuzz::scratch_dir() / "home";
  static const fs::path shared_mods = dori_fuzz::scratch_dir() / "shared-mods";
  static const dori_core::Env env = [] {
    dori_core::Env made;
    made.data_dir = dori_fuzz::scratch_dir() / "data";
    dori_fuzz::put_file(shared_mods / "shared.jar", "PK");
    return made;
  }();
  const auto part = dori_fuzz::parts(dori_fuzz::text_of(data, size), kParts);
  std::error_code ignored;
  fs::remove_all(home, ignored);

  const fs::path share = home / ".local" / "share";
  const fs::path prism = share / "PrismLauncher" / "instances" / "Pack";
  dori_fuzz::put_file(prism / "instance.cfg", part[kInstanceCfg]);
  dori_fuzz::put_file(prism / "mmc-pack.json", part[kMmcPack]);
  dori_fuzz::put_file(prism / ".minecraft" / "options.txt", part[kOptions]);
  dori_fuzz::put_file(prism / ".minecraft" / "servers.dat", "");
  const fs::path prism_mods = prism / ".minecraft" / "mods";
  if (part[kLayout].find('f') != std::string_view::npos) {
    dori_fuzz::put_file(prism_mods, "not a folder");
  } else if (part[kLayout].find('l') != std::string_view::npos) {
    fs::create_directory_symlink(shared_mods, prism_mods, ignored);
  } else {
    dori_fuzz::put_file(prism_mods / "sodium.jar", "PK");
  }

  const fs::path modrinth = share / "ModrinthApp" / "profiles" / "Fabulous";
  dori_fuzz::put_file(modrinth / "profile.json", part[kProfileJson]);
  dori_fuzz::put_file(modrinth / "options.txt", part[kOptions]);
  dori_fuzz::put_file(modrinth / "mods" / "lithium.jar", "PK");

  const fs::path curseforge = home / "curseforge" / "minecraft" / "Instances" / "Pack";
  dori_fuzz::put_file(curseforge / "minecraftinstance.json", part[kCurseForge]);
  dori_fuzz::put_file(curseforge / "options.txt", part[kOptions]);
  dori_fuzz::put_file(curseforge / "mods" / "jei.jar", "PK");

  const fs::path minecraft = home / ".minecraft";
  dori_fuzz::put_file(minecraft / "launcher_profiles.json", part[kLauncherProfiles]);
  dori_fuzz::put_file(minecraft / "options.txt", part[kOptions]);
  dori_fuzz::put_file(minecraft / "versions" / "1.21.1-fabric" / "options.txt", part[kOptions]);

  const fs::path devovu = home / ".devovu";
  dori_fuzz::put_file(devovu / "devovu_modpacks.json", part[kModpacks]);
  dori_fuzz::put_file(devovu / "meta" / "app.db", part[kAppDb]);
  dori_fuzz::put_file(devovu / "meta" / "mod_cache" / "sodium-fabric-0.6.0.jar", "PK");
  dori_fuzz::put_file(devovu / "Main" / "options.txt", part[kOptions]);

  const client_import::Places places{
      .home = home,
      .roots = {{.home = home, .app_data = share, .config = home / ".config"}},
      .documents = {home / "Documents"},
  };
  for (const client_import::Source& source : client_import::scan_with(env, places, client_import::launcher_steps())) {
    if (!source.game_dir) continue;
    client_import::SettingsMap settings;
    (void)client_import::read_options_into(*source.game_dir / "options.txt", settings);
    (void)settings.text();
  }
  return 0;
}
