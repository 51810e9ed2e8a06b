#pragma once
// The crash report page offered after a game crashed, and the evidence it
// reads. The page comes with the crash report screens; until then `show`
// logs the crash and `collect_evidence` finds nothing.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "dori/core/instance/instance.hpp"

namespace dori_ui::ui {
class Ui;
}

namespace dori_launcher::screens::crash_report {

struct Evidence {
  std::optional<std::string> crash_report;  // a crash report written since the start
  std::optional<std::string> game_log;      // the console output or logs/latest.log
};

// Never fails.
Evidence collect_evidence(const std::filesystem::path& data_dir, const dori_core::instance::Instance& profile,
                          std::int64_t start_ms, const std::filesystem::path& console_log);

// Opens the crash report page for the game that ended with `exit_code`.
void show(dori_ui::ui::Ui& ui, const dori_core::instance::Instance& profile, std::int32_t exit_code,
          std::int64_t start_ms, const std::filesystem::path& console_log);

}  // namespace dori_launcher::screens::crash_report
