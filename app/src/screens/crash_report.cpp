/*
 * Gathers no evidence and opens no window: one entry point returns an empty result for any input,
 * the other logs the profile's name, the exit code and the console log's path.
 */
#include "dori/launcher/screens/crash_report.hpp"

#include "dori/launcher/log.hpp"

namespace dori_launcher::screens::crash_report {

Evidence collect_evidence(const std::filesystem::path&, const dori_core::instance::Instance&, std::int64_t,
                          const std::filesystem::path&) {
  return {};
}

void show(dori_ui::ui::Ui&, const dori_core::instance::Instance& profile, std::int32_t exit_code, std::int64_t,
          const std::filesystem::path& console_log) {
  log_info("[crash-report] " + profile.name.value_or("") + " exited with " + std::to_string(exit_code) + " (" +
           console_log.string() + ")");
}

}  // namespace dori_launcher::screens::crash_report
