#include "dori/core/settings/settings.hpp"

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <utility>

#include "dori/core/files/files.hpp"
#include "dori/core/record_io.hpp"
#include "dori/immortal.hpp"
#include "dori/thread.hpp"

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

// A change waiting for its folder's writer.
struct Queued {
  std::function<void(Settings&)> change;
  std::function<void(const dori::Status&)> written;
};

// A folder whose writer runs: the changes it has not taken yet.
struct Writing {
  fs::path data_dir;
  std::vector<Queued> queued;
};

struct HeldRecords {
  std::mutex mutex;
  std::vector<Held> records;
  std::vector<Writing> writing;
  // Told each time a writer ends.
  std::condition_variable writer_ended;

  Held* record_of(const fs::path& data_dir) {
    const auto it = std::find_if(records.begin(), records.end(), [&](const Held& h) { return h.data_dir == data_dir; });
    return it == records.end() ? nullptr : &*it;
  }

  Writing* writing_of(const fs::path& data_dir) {
    const auto it = std::find_if(writing.begin(), writing.end(), [&](const Writing& w) { return w.data_dir == data_dir; });
    return it == writing.end() ? nullptr : &*it;
  }

  // `settings` (what the file holds) with the changes still queued for
  // `data_dir` applied: what the folder's readers see.
  Settings with_queued(const fs::path& data_dir, Settings settings) {
    if (const Writing* w = writing_of(data_dir)) {
      for (const Queued& q : w->queued) q.change(settings);
    }
    return settings;
  }

  // Takes `file` (what the file holds now) with the queued changes as the
  // record of `data_dir`, newest of all.
  void put(const fs::path& data_dir, const Settings& file) {
    Settings settings = with_queued(data_dir, file);
    std::erase_if(records, [&](const Held& h) { return h.data_dir == data_dir; });
    if (records.size() >= Settings::kHeldFolders) records.erase(records.begin());
    records.push_back(Held{data_dir, std::move(settings)});
  }
};

HeldRecords& held_records() {
  // Savers on background threads may still reach it while the process exits.
  static dori::Immortal<HeldRecords> records;
  return *records;
}

Settings read_file_record(const fs::path& data_dir) {
  return record_io::load_record<Settings>(settings_path(data_dir), read_settings).value_or(Settings{});
}

// Writes `settings` under the file's lock, held already or taken here, and
// then the held record.
dori::Status write_file_record(const fs::path& data_dir, const Settings& settings) {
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

// One write of the folder's writer, under the file's lock, so that a reader
// sees the file either before it with every queued change or after it with
// the rest: takes the queued changes, reads the file, changes it in their
// order and writes it, then tells their callers. A failed write leaves the
// held record as the file is. False when nothing was queued: the writer is
// done.
bool write_queued(const fs::path& data_dir) {
  HeldRecords& records = held_records();
  std::vector<Queued> taken;
  dori::Status saved = dori::ok();
  {
    files::PathLock lock(settings_path(data_dir));
    {
      const std::lock_guard guard(records.mutex);
      taken = std::exchange(records.writing_of(data_dir)->queued, {});
      if (taken.empty()) {
        std::erase_if(records.writing, [&](const Writing& w) { return w.data_dir == data_dir; });
        records.writer_ended.notify_all();
        return false;
      }
    }
    // The changes are the callers' code: one that throws fails this write
    // only, and the writer goes on.
    const bool ran = dori::thread::guard([&] {
      const Settings read = read_file_record(data_dir);
      Settings changed = read;
      for (const Queued& q : taken) q.change(changed);
      saved = write_file_record(data_dir, changed);
      if (!saved) {
        const std::lock_guard guard(records.mutex);
        records.put(data_dir, read);
      }
    });
    if (!ran) saved = dori::Error("a change of the launcher settings failed");
  }
  for (const Queued& q : taken) {
    if (q.written) (void)dori::thread::guard([&] { q.written(saved); });
  }
  return true;
}

}  // namespace

Settings Settings::load(const fs::path& data_dir) {
  // Under the file's lock: a write under way is either all in the file or
  // all still queued.
  files::PathLock lock(settings_path(data_dir));
  Settings read = read_file_record(data_dir);
  HeldRecords& records = held_records();
  const std::lock_guard guard(records.mutex);
  return records.with_queued(data_dir, std::move(read));
}

dori::Status Settings::save(const fs::path& data_dir, const Settings& settings) {
  flush_changes(data_dir);
  return write_file_record(data_dir, settings);
}

dori::Status Settings::modify(const fs::path& data_dir, const std::function<void(Settings&)>& change) {
  flush_changes(data_dir);
  files::PathLock lock(settings_path(data_dir));
  Settings s = read_file_record(data_dir);
  change(s);
  return write_file_record(data_dir, s);
}

void Settings::queue_change(const fs::path& data_dir, std::function<void(Settings&)> change,
                            std::function<void(const dori::Status&)> written) {
  HeldRecords& records = held_records();
  {
    const std::lock_guard guard(records.mutex);
    // A folder not held is read with its queue when it is.
    if (Held* held = records.record_of(data_dir)) {
      Settings changed = held->settings;
      change(changed);
      held->settings = std::move(changed);
    }
    const bool running = records.writing_of(data_dir) != nullptr;
    if (!running) records.writing.push_back(Writing{data_dir, {}});
    records.writing_of(data_dir)->queued.push_back(Queued{std::move(change), std::move(written)});
    if (running) return;
  }
  const auto write_all = [data_dir] {
    while (write_queued(data_dir)) {
    }
  };
  // Without a thread to be had, written here: late rather than lost.
  if (!dori::thread::spawn_detached("settings-write", write_all)) write_all();
}

void Settings::flush_changes(const fs::path& data_dir) {
  HeldRecords& records = held_records();
  std::unique_lock guard(records.mutex);
  records.writer_ended.wait(guard, [&] { return records.writing_of(data_dir) == nullptr; });
}

void Settings::flush_changes() {
  HeldRecords& records = held_records();
  std::unique_lock guard(records.mutex);
  records.writer_ended.wait(guard, [&] { return records.writing.empty(); });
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
  const Settings read = read_file_record(data_dir);
  HeldRecords& records = held_records();
  const std::lock_guard guard(records.mutex);
  if (records.record_of(data_dir) == nullptr) records.put(data_dir, read);
}

}  // namespace dori_core::settings
