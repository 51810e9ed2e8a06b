#pragma once
// The launcher settings record, stored in config/launcher-settings.json.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "dori/core/json.hpp"
#include "dori/result.hpp"

namespace dori_core::settings {

enum class MemoryMode { Auto, Fixed };
enum class GarbageCollector { Auto, G1, Zgc };

struct Settings {
  MemoryMode memoryMode = MemoryMode::Auto;
  std::int32_t fixedMemoryMb = 4096;
  GarbageCollector gc = GarbageCollector::Auto;
  bool driverShaderCache = true;
  bool memoryGuard = true;
  std::int32_t guardAvailableMb = 220;
  std::int32_t guardSwapMb = 160;
  double guardSeconds = 2.0;
  std::int64_t newsSeenAt = 0;
  std::vector<std::string> handledCrashes;
  bool crashTelemetry = false;
  bool performanceMode = false;
  bool autoUpdate = true;
  bool minimizeOnLaunch = true;
  bool instantPlay = false;
  bool aiAccess = false;
  bool processBoost = true;
  bool macPresentBoost = false;
  bool macPresentLog = false;
  std::int64_t firstStartedAt = 0;
  bool aiHidden = false;
  std::string aiToken;
  bool partyLaunchTogether = true;
  bool partyFollowLaunches = true;
  bool animateHomeBackground = true;
  std::string backdrop = "sunset";
  bool backdropPicked = false;
  double glassDarkness = 0.45;
  double customBlur = 0.3;
  double customDim = 0.35;
  std::vector<std::string> silencedChecks;
  // Every other top-level key of the file, in file order.
  Json extra = Json::object();

  // Never fails: a missing or unusable file gives the defaults.
  static Settings load(const std::filesystem::path& data_dir);
  static dori::Status save(const std::filesystem::path& data_dir, const Settings& settings);
  // Load, change and save under the file's lock, so that two threads'
  // changes never overwrite each other.
  static dori::Status modify(const std::filesystem::path& data_dir, const std::function<void(Settings&)>& change);
};

}  // namespace dori_core::settings
