#pragma once
// The launcher settings record, stored in config/launcher-settings.json.

#include <cstddef>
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

  // Never fails: a missing or unusable file gives the defaults. Reads the
  // file each time, with the changes still queued for it applied; the
  // interface reads `held` instead.
  static Settings load(const std::filesystem::path& data_dir);
  // Writes the file (a temporary file renamed over it) and, once it is
  // written, the held record of the folder; a failed save leaves both.
  // Queued changes of the folder are written first.
  static dori::Status save(const std::filesystem::path& data_dir, const Settings& settings);
  // Load, change and save under the file's lock, so that two threads'
  // changes never overwrite each other. Queued changes of the folder are
  // written first, so the file takes every change in the order it was made.
  static dori::Status modify(const std::filesystem::path& data_dir, const std::function<void(Settings&)>& change);

  // A change for the thread that runs the interface, which never waits on
  // the file: `change` runs on the held record at once (every `held` and
  // `load` after the call sees it), then once more on the folder's writer
  // thread, where the file is read, changed and written as `modify` does,
  // so what another process wrote to the file in between is kept. Changes
  // queued while a write is under way go together into the next write, in
  // the order they came. `change` is kept until its write: it carries its
  // values, never references. `written` gets the write's outcome on the
  // writer's thread (it never waits for writes of its own folder); after a
  // failed write the held record is again what the file holds.
  static void queue_change(const std::filesystem::path& data_dir, std::function<void(Settings&)> change,
                           std::function<void(const dori::Status&)> written = {});
  // Waits until every change queued for `data_dir` (or for any folder) is
  // written and its `written` has run: at exit and before a launch.
  static void flush_changes(const std::filesystem::path& data_dir);
  static void flush_changes();

  // The record of `data_dir` the process holds in memory: the file is read
  // once (by `hold`, which the start calls before the window opens, else by
  // the first reader), and from then on every reader sees the record as
  // `save`, `modify` and `queue_change` last left it, without a file read. Up to
  // kHeldFolders folders are held, the least recently read going first.
  static Settings held(const std::filesystem::path& data_dir);
  static void hold(const std::filesystem::path& data_dir);
  static constexpr std::size_t kHeldFolders = 8;
};

}  // namespace dori_core::settings
