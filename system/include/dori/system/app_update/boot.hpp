#pragma once
// The pre-interface boot: launcher properties, the engine choice, the hand-
// back to the installed executable and the switch ("hop") into a newer
// installer-free build, the launcher log, the native crash check, and the
// single-instance step. It runs once on the main thread before any window.

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "dori/result.hpp"
#include "dori/system/app_update/install.hpp"
#include "dori/system/single_instance.hpp"

namespace dori_core {
struct Env;
}
namespace dori_system {
class Service;
}
namespace dori_system::update_service {
class UpdateService;
}

namespace dori_system::app_update {

struct Boot {
  // "{profile}\t{extras}" when --launch was given.
  std::optional<std::string> launch;
  // 1 when the single-instance step let this process go on, 0 when no lock
  // is held (tour mode, or the wait after an update gave up).
  std::uint32_t lock_status = 0;
  // The lock on config/launcher.lock while it is held.
  std::optional<single_instance::LockHandle> lock;
  std::shared_ptr<update_service::UpdateService> update_service;
  bool safe_graphics = false;
};

// The boot's answer: the record to go on with, or none when the start
// request went to the launcher that already runs (`delivered` tells whether
// it took it).
struct BootResult {
  std::unique_ptr<Boot> boot;
  bool delivered = false;
};

// Runs the boot. `install` is computed from the arguments when not given.
// Replaces the process (engine hand-back, hop) or returns.
BootResult hop(const dori_core::Env& env, std::shared_ptr<Service> service, const std::vector<std::string>& args,
               std::optional<InstallInfo> install);

// In a process the hop started, once it is up: logs "[hop] {version} is up
// ({how})" and deletes the build's "booting-{version}" counter, so later
// starts keep switching into it. Nothing for any other process.
void confirm_hop(const update_service::UpdateService& us, std::string_view how);

// "auto" deletes launcher-engine; "java" or "native" writes it.
dori::Status save_engine_choice(const std::filesystem::path& data_dir, std::string_view choice);
// The arguments without "--app-hop=", "--installed-exe=", "-Ddori.fromJava",
// "-Ddori.installedJava" and "--engine=" ones.
std::vector<std::string> forwarded_args(std::span<const std::string> args);
// A decimal count with an optional leading "+", trimmed; nothing otherwise.
std::optional<std::uint32_t> parse_attempt_count(std::string_view text);

// With the dev flag: brings the dev data folder's profiles and personal files
// into the configured data folder once, then marks it `.moved-to-shared`.
void move_dev_profiles(const dori_core::Env& env);

}  // namespace dori_system::app_update
