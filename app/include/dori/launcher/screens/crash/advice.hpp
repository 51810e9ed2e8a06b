#pragma once
// The crash dialog's diagnosis: the doctor's regular checks of the profile
// plus what is special about this crash (the crash-log rules, the learned
// rules, advice for a game that closed without an error, and the mods added
// since the last run that worked). No UI access; any thread.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "dori/core/instance/instance.hpp"
#include "dori/doctor/context.hpp"
#include "dori/launcher/screens/crash/files.hpp"

namespace dori_launcher::screens::crash_report {

struct CrashInputs {
  dori_core::instance::Instance profile;
  std::optional<std::string> crash_text;
  std::optional<std::string> log_tail;
  dori_doctor::Context doctor;
  std::int32_t exit_code = 0;
};
using CrashInputsPtr = std::shared_ptr<const CrashInputs>;

Checked crash_diagnosis(const CrashInputs& inputs);

// The doctor panel's re-check action over the same inputs.
RecheckAction crash_recheck(CrashInputsPtr inputs);

}  // namespace dori_launcher::screens::crash_report
