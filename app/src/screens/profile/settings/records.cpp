// What the profile settings dialog reads of the profile's files, read on a
// worker before the dialog is built, and its writes, kept in order on the
// profile records' writer.

#include <utility>

#include "dori/core/launch/game_command.hpp"
#include "dori/core/launch/loader.hpp"
#include "dori/core/launch/renderer.hpp"
#include "dori/core/launch/supported_versions.hpp"
#include "dori/core/mods/performance_mods.hpp"
#include "dori/core/mods/vulkan_mod.hpp"
#include "dori/launcher/app/find_profile.hpp"
#include "dori/launcher/profiles/record_writer.hpp"
#include "dori/launcher/screens/profile/settings/parts.hpp"
#include "dori/launcher/widgets/pooled.hpp"

namespace dori_launcher::screens::instance_settings {

using dori_core::instance::Instance;

// Takes no Ui, so it can run away from the UI thread. graphics_row and sandbox_row later take
// their starting state from the values returned here.
Records read_records(const dori_core::Env& env, const Instance& given, const dori_core::settings::Settings& settings) {
  Records out;
  const std::string id = given.id.value_or("");
  const std::optional<Instance> stored = app::find_profile(env.data_dir, id);
  // The stored record wins over the one handed in, which may be out of date; the latter fills in
  // when no record is found under the id.
  out.profile = stored.value_or(given);
  // Without a stored record this is false, even if the profile handed in carries the setting.
  out.sandbox = stored && dori_core::instance::sandbox_enabled(stored->extra);
  const auto mods = dori_core::mods::PerformanceMods::load(env.data_dir, id);
  out.performance = mods.enabled;
  out.distant_horizons = mods.distant_horizons;
  const std::string version = out.profile.mc_version.value_or("");
  // A version missing from the table leaves out.loader as it was constructed.
  if (const auto support = dori_core::launch::SupportedVersion::lookup(version)) {
    out.loader = dori_core::mods::pinned_fabric_loader(env.data_dir, id, support->loader_version);
  }
  out.machine_mb = dori_core::launch::installed_memory_mb();
  // A copy with both memory bounds cleared yields the plan for automatic memory, whatever bounds
  // the profile itself sets.
  Instance unplanned = out.profile;
  unplanned.ram_min_mb.reset();
  unplanned.ram_max_mb.reset();
  out.auto_plan = dori_core::memory::plan(env.data_dir, &unplanned, settings, out.machine_mb, -1);
  // An automatic profile reuses the plan above; otherwise a second plan is computed with the
  // profile's own bounds.
  out.profile_plan = is_automatic(out.profile)
                         ? out.auto_plan
                         : dori_core::memory::plan(env.data_dir, &out.profile, settings, out.machine_mb, -1);
  dori_core::memory::reserve_status(out.profile_plan, out.machine_mb,
                                    dori_core::instance::with_reserve_memory(out.profile, std::nullopt), {});
  out.vulkan_patch = dori_core::mods::vulkan_mod_patch(env, version);
  // An answer other than "opengl" leaves this false, which the pill in graphics_row shows as
  // Vulkan.
  out.opengl = dori_core::launch::chosen_renderer(env, id, version) == "opengl";
  return out;
}

void save_in_order(dori_ui::ui::Ui& ui, std::function<dori::Status()> work,
                   std::function<void(dori_ui::ui::Ui&, dori::Status)> done) {
  widgets::pooled(ui, profiles::record_writer(), std::move(work), std::move(done));
}

}  // namespace dori_launcher::screens::instance_settings
