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

// Members follow the file's keys (memoryMode is memory_mode and so on).
struct Settings {
  MemoryMode memory_mode = MemoryMode::Auto;
  std::int32_t fixed_memory_mb = 4096;
  GarbageCollector gc = GarbageCollector::Auto;
  bool driver_shader_cache = true;
  bool memory_guard = true;
  std::int32_t guard_available_mb = 220;
  std::int32_t guard_swap_mb = 160;
  double guard_seconds = 2.0;
  std::int64_t news_seen_at = 0;
  std::vector<std::string> handled_crashes;
  bool crash_telemetry = false;
  bool performance_mode = false;
  bool auto_update = true;
  bool minimize_on_launch = true;
  bool instant_play = false;
  bool ai_access = false;
  bool process_boost = true;
  bool mac_present_boost = false;
  bool mac_present_log = false;
  std::int64_t first_started_at = 0;
  bool ai_hidden = false;
  std::string ai_token;
  bool party_launch_together = true;
  bool party_follow_launches = true;
  bool animate_home_background = true;
  std::string backdrop = "sunset";
  bool backdrop_picked = false;
  double glass_darkness = 0.45;
  double custom_blur = 0.3;
  double custom_dim = 0.35;
  std::vector<std::string> silenced_checks;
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
