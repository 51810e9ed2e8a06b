/*
 * Keeps the small properties file that tells the next start an update was under way. It is written
 * just before handing over to a restart or an installer, read by the update check, and removed
 * once the outcome is known or the install failed.
 */
#include "dori/system/update_flow/pending.hpp"

#include <system_error>

#include "dori/clock.hpp"
#include "dori/core/files/files.hpp"
#include "dori/system/properties.hpp"
#include "dori/system/update_service/log.hpp"
#include "dori/system/update_service/update_service.hpp"

namespace dori_system::update_flow {

std::filesystem::path pending_marker_path(const dori_core::Env& env) {
  return update_service::updates_dir(env) / "pending-update.properties";
}

void write_pending_marker(const update_service::UpdateService& us, const std::string& version) {
  properties::Properties marker;
  marker.set("from", us.env.launcher_version);
  marker.set("to", version);
  marker.set("startedAt", std::to_string(dori::clock::now_millis()));
  const auto path = pending_marker_path(us.env);
  (void)dori_core::files::create_dirs(path.parent_path());
  // A failure is only logged, so the update goes on without a marker. An updates folder that
  // couldn't be created shows up here as well.
  if (auto st = dori_core::files::write_atomic(path, marker.write("Launcher update in progress")); !st) {
    update_service::log(us.env, "Couldn't write the pending marker: " + st.error().full());
  }
}

// Removing a marker that isn't there is no error, so this may be called on any path.
void clear_pending_marker(const dori_core::Env& env) {
  std::error_code ec;
  std::filesystem::remove(pending_marker_path(env), ec);
}

void log_prepare_progress(const dori_core::Env& env, std::string_view text) {
  update_service::log(env, "[prepare] " + std::string(text));
}

}  // namespace dori_system::update_flow
