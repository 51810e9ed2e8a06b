// The launcher's stored records, each read from its place in the data folder
// as the launcher reads it at start: settings, saved servers, quick launch,
// play time, interface switches, custom themes and a profile record.

#include "dori/core/env.hpp"
#include "dori/core/instance/instance.hpp"
#include "dori/core/settings/interface_prefs.hpp"
#include "dori/core/settings/playtime.hpp"
#include "dori/core/settings/servers.hpp"
#include "dori/core/settings/settings.hpp"
#include "dori/core/theme/theme.hpp"
#include "fuzz_support.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  namespace settings = dori_core::settings;
  static const dori_core::Env env = [] {
    dori_core::Env made;
    made.data_dir = dori_fuzz::scratch_dir() / "data";
    return made;
  }();
  const std::filesystem::path& dir = env.data_dir;
  const std::string_view text = dori_fuzz::text_of(data, size);
  for (const char* name : {"launcher-settings.json", "servers.json", "quick_launch.json", "playtime.json",
                           "interface.json", "screenshots.json", "custom-themes.json"}) {
    dori_fuzz::put_file(dir / "config" / name, text);
  }
  dori_fuzz::put_file(dir / "instances" / "p" / "instance.json", text);

  (void)settings::Settings::load(dir);
  (void)settings::SavedServer::load_all(dir);
  (void)settings::QuickLaunch::load(dir);
  (void)settings::PlayTime::load(dir);
  (void)settings::InterfacePrefs::load(dir);
  (void)dori_core::theme::load_custom_themes(env);
  (void)dori_core::instance::load_all(dir);
  return 0;
}
