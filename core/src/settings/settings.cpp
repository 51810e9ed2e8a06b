#include "dori/core/settings/settings.hpp"

#include <algorithm>
#include <mutex>

#include "dori/core/files/files.hpp"
#include "dori/core/record_io.hpp"
#include "dori/immortal.hpp"

namespace dori_core::settings {

// Enumeration forms of the file, found by the record readers and writers.
static bool read_field(const Json& v, MemoryMode& out) {
  if (!v.is_string()) return false;
  out = v.get_ref<const std::string&>() == "FIXED" ? MemoryMode::Fixed : MemoryMode::Auto;
  return true;
}

static bool read_field(const Json& v, GarbageCollector& out) {
  if (!v.is_string()) return false;
  const auto& s = v.get_ref<const std::string&>();
  out = s == "G1" ? GarbageCollector::G1 : s == "ZGC" ? GarbageCollector::Zgc : GarbageCollector::Auto;
  return true;
}

static Json field_value(MemoryMode m) { return m == MemoryMode::Fixed ? "FIXED" : "AUTO"; }

static Json field_value(GarbageCollector gc) {
  switch (gc) {
    case GarbageCollector::G1: return "G1";
    case GarbageCollector::Zgc: return "ZGC";
    case GarbageCollector::Auto: break;
  }
  return "AUTO";
}

namespace {

namespace fs = std::filesystem;

using SettingsField = record_io::Field<Settings, bool, std::int32_t, std::int64_t, double, std::string, std::vector<std::string>,
                               MemoryMode, GarbageCollector>;

// The named keys in file order.
const SettingsField kSettingsFields[] = {
    {"memoryMode", &Settings::memory_mode},
    {"fixedMemoryMb", &Settings::fixed_memory_mb},
    {"gc", &Settings::gc},
    {"driverShaderCache", &Settings::driver_shader_cache},
    {"memoryGuard", &Settings::memory_guard},
    {"guardAvailableMb", &Settings::guard_available_mb},
    {"guardSwapMb", &Settings::guard_swap_mb},
    {"guardSeconds", &Settings::guard_seconds},
    {"newsSeenAt", &Settings::news_seen_at},
    {"handledCrashes", &Settings::handled_crashes},
    {"crashTelemetry", &Settings::crash_telemetry},
    {"performanceMode", &Settings::performance_mode},
    {"autoUpdate", &Settings::auto_update},
    {"minimizeOnLaunch", &Settings::minimize_on_launch},
    {"instantPlay", &Settings::instant_play},
    {"aiAccess", &Settings::ai_access},
    {"processBoost", &Settings::process_boost},
    {"macPresentBoost", &Settings::mac_present_boost},
    {"macPresentLog", &Settings::mac_present_log},
    {"firstStartedAt", &Settings::first_started_at},
    {"aiHidden", &Settings::ai_hidden},
    {"aiToken", &Settings::ai_token},
    {"partyLaunchTogether", &Settings::party_launch_together},
    {"partyFollowLaunches", &Settings::party_follow_launches},
    {"animateHomeBackground", &Settings::animate_home_background},
    {"backdrop", &Settings::backdrop},
    {"backdropPicked", &Settings::backdrop_picked},
    {"glassDarkness", &Settings::glass_darkness},
    {"customBlur", &Settings::custom_blur},
    {"customDim", &Settings::custom_dim},
    {"silencedChecks", &Settings::silenced_checks},
};

bool read_settings(const Json& v, Settings& out) { return record_io::read_object(v, out, kSettingsFields); }

fs::path settings_path(const fs::path& data_dir) { return data_dir / "config" / "launcher-settings.json"; }

// The held records, the most recently read last.
struct Held {
  fs::path data_dir;
  Settings settings;
};

struct HeldRecords {
  std::mutex mutex;
  std::vector<Held> records;

  // Takes `settings` as the record of `data_dir`, newest of all.
  void put(const fs::path& data_dir, const Settings& settings) {
    std::erase_if(records, [&](const Held& h) { return h.data_dir == data_dir; });
    if (records.size() >= Settings::kHeldFolders) records.erase(records.begin());
    records.push_back(Held{data_dir, settings});
  }
};

HeldRecords& held_records() {
  // Savers on background threads may still reach it while the process exits.
  static dori::Immortal<HeldRecords> records;
  return *records;
}

}  // namespace

Settings Settings::load(const fs::path& data_dir) {
  return record_io::load_record<Settings>(settings_path(data_dir), read_settings).value_or(Settings{});
}

dori::Status Settings::save(const fs::path& data_dir, const Settings& settings) {
  // Under the file's lock, so that the held record follows the saves in
  // the order they reached the file.
  files::PathLock lock(settings_path(data_dir));
  // Owner-only: the record holds the AI interface token.
  dori::Status saved =
      record_io::save_record<Settings>(settings_path(data_dir), record_io::write_object(settings, kSettingsFields), 0600, read_settings);
  if (saved) {
    HeldRecords& records = held_records();
    const std::lock_guard guard(records.mutex);
    records.put(data_dir, settings);
  }
  return saved;
}

dori::Status Settings::modify(const fs::path& data_dir, const std::function<void(Settings&)>& change) {
  files::PathLock lock(settings_path(data_dir));
  Settings s = load(data_dir);
  change(s);
  return save(data_dir, s);
}

Settings Settings::held(const fs::path& data_dir) {
  HeldRecords& records = held_records();
  {
    const std::lock_guard guard(records.mutex);
    const auto it = std::find_if(records.records.begin(), records.records.end(),
                                 [&](const Held& h) { return h.data_dir == data_dir; });
    if (it != records.records.end()) {
      Settings settings = it->settings;
      std::rotate(it, it + 1, records.records.end());
      return settings;
    }
  }
  hold(data_dir);
  return held(data_dir);
}

void Settings::hold(const fs::path& data_dir) {
  // Read under the file's lock but outside the records' one: a reader of
  // another folder never waits on this file. A record held already (saved
  // before the lock was taken) stays.
  files::PathLock lock(settings_path(data_dir));
  Settings read = load(data_dir);
  HeldRecords& records = held_records();
  const std::lock_guard guard(records.mutex);
  if (std::none_of(records.records.begin(), records.records.end(), [&](const Held& h) { return h.data_dir == data_dir; })) {
    records.put(data_dir, read);
  }
}

}  // namespace dori_core::settings
