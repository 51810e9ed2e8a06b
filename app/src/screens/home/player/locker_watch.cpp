#include "dori/launcher/screens/home/player/locker_watch.hpp"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "dori/clock.hpp"
#include "dori/core/settings/file_state.hpp"
#include "dori/core/settings/json_file.hpp"
#include "dori/core/settings/sip_hash.hpp"
#include "dori/launcher/common/log.hpp"
#include "dori/launcher/perf/perf.hpp"
#include "dori/launcher/screens/home/player.hpp"
#include "dori/thread.hpp"
#include "dori/ui/app/mailbox.hpp"
#include "dori/ui/ui/ui.hpp"

namespace dori_launcher::screens::home_player {
namespace {

namespace fs = std::filesystem;
namespace settings = dori_core::settings;
using settings::FileState;

// A file whose time lies this close to now may still change within the same
// millisecond and length: it is read, not only stat-ed.
constexpr std::int64_t kFreshWindowMs = 3000;

std::optional<FileState> known_state(const fs::path& path) {
  auto& registry = settings::registry();
  std::lock_guard lock(registry.mutex);
  auto it = registry.known.find(path);
  if (it == registry.known.end()) return std::nullopt;
  return it->second;
}

std::optional<FileState> record(const fs::path& path, const FileState& state) {
  std::lock_guard lock(settings::registry().mutex);
  return settings::record_file_state(path, state);
}

// Whether the table's entry can stand without reading the file again.
bool unchanged_by_stat(const fs::path& path, const FileState& entry) {
  const auto stamp = settings::file_stamp(path);
  if (!stamp) return !(stamp.error().code == std::errc::no_such_file_or_directory && entry.kind == FileState::Kind::Present);
  if (entry.kind != FileState::Kind::Present) return false;
  if (std::llabs(stamp->modified_ms - dori::clock::now_millis()) < kFreshWindowMs) return false;
  return stamp->modified_ms == entry.modified_ms && stamp->length == entry.length;
}

// Compares the file with the table, recording what a read finds. The
// table's lock is never held while the file is read.
bool file_changed(const fs::path& path) {
  const std::optional<FileState> entry = known_state(path);
  if (entry && unchanged_by_stat(path, *entry)) return false;
  const FileState now = settings::fingerprint(path);
  // Unreadable or half-written: neither a change nor recorded.
  if (now.kind == FileState::Kind::Unreadable) return false;
  const std::optional<FileState> before = record(path, now);
  if (!before) return now.kind == FileState::Kind::Present;
  return before->kind != now.kind || before->content_hash != now.content_hash;
}

void record_current(const fs::path& path) {
  const FileState now = settings::fingerprint(path);
  if (now.kind != FileState::Kind::Unreadable) record(path, now);
}

std::uint64_t name_hash(const fs::path& entry) {
  settings::SipHasher13 h;
  if (!entry.has_filename()) {
    h.write_u64(0);
    return h.finish();
  }
  const std::string name = entry.filename().string();
  h.write_u64(1);
  h.write_u64(name.size());
  h.write(name);
  return h.finish();
}

// (length << 40) ^ time in ms; 0 for an entry gone since the listing, all
// bits for any other failure.
std::uint64_t entry_value(const fs::path& entry) {
  struct stat st{};
  if (::lstat(entry.c_str(), &st) != 0) return errno == ENOENT ? 0 : ~std::uint64_t{0};
  std::uint64_t modified_ms = 0;
  if (st.st_mtim.tv_sec >= 0) {
    modified_ms = static_cast<std::uint64_t>(st.st_mtim.tv_sec) * 1000 + static_cast<std::uint64_t>(st.st_mtim.tv_nsec) / 1'000'000;
  }
  return (static_cast<std::uint64_t>(st.st_size) << 40) ^ modified_ms;
}

// The task posted on a change; an App already gone gets nothing.
struct LockerChanged {
  std::weak_ptr<app::App> app;
  void operator()(dori_ui::ui::Ui& ui) const {
    if (const app::AppPtr owner = app.lock()) on_locker_changed(owner, ui);
  }
};

// The watch's thread. It lives as long as the process, but at exit it is
// stopped and joined before the tables it reads are destroyed: they are
// made before it (statics go in reverse order of their making).
class Watcher {
 public:
  Watcher(dori_ui::app::Wake wake, std::weak_ptr<app::App> app, fs::path data_dir) {
    thread_ = std::thread([this, wake = std::move(wake), app = std::move(app), data_dir = std::move(data_dir)] {
      dori::thread::set_current_name("dori-locker-watch");
      dori::thread::guard([&] { watch(wake, app, data_dir); });
    });
  }
  ~Watcher() {
    {
      std::lock_guard lock(mutex_);
      stopping_ = true;
    }
    woken_.notify_all();
    if (thread_.joinable()) thread_.join();
  }
  Watcher(const Watcher&) = delete;
  Watcher& operator=(const Watcher&) = delete;

 private:
  void watch(const dori_ui::app::Wake& wake, const std::weak_ptr<app::App>& app, const fs::path& data_dir) {
    WatchState state;
    std::unique_lock lock(mutex_);
    while (!stopping_) {
      lock.unlock();
      const WatchReport report = watch_round(state, data_dir);
      if (report.any()) {
        perf::mark_owned(std::string("locker_watch library_changed=") + (report.library_changed ? "true" : "false") +
                         " equip_changed=" + (report.equip_changed ? "true" : "false"));
        wake.post(LockerChanged{app});
      }
      lock.lock();
      woken_.wait_for(lock, std::chrono::seconds(1), [this] { return stopping_; });
    }
  }

  std::mutex mutex_;
  std::condition_variable woken_;
  bool stopping_ = false;
  std::thread thread_;  // last: started once the rest exists
};

}  // namespace

std::uint64_t library_signature(const fs::path& capes) {
  std::error_code ec;
  std::vector<fs::path> entries;
  for (fs::directory_iterator it(capes, ec), end; !ec && it != end; it.increment(ec)) entries.push_back(it->path());
  if (ec) return 0;
  std::sort(entries.begin(), entries.end());
  std::uint64_t signature = 0;
  for (const fs::path& entry : entries) signature = signature * 31 + entry_value(entry) + name_hash(entry);
  return signature;
}

WatchReport watch_round(WatchState& state, const fs::path& data_dir) {
  const std::optional<std::string> account = settings::active_account();
  const bool account_changed = !state.account || *state.account != account;
  WatchReport report;
  for (const std::string_view name : kWatchedFiles) {
    const fs::path path = settings::account_config_path(data_dir, std::string(name));
    if (account_changed) {
      record_current(path);
    } else if (file_changed(path)) {
      report.equip_changed = true;
    }
  }
  const std::uint64_t signature = library_signature(data_dir / "capes");
  report.library_changed = !account_changed && signature != state.library_signature;
  state.account = account;
  state.library_signature = signature;
  return report;
}

void on_locker_changed(const app::AppPtr& app, dori_ui::ui::Ui& ui) {
  const std::string page = app->state().borrow()->page;
  // Every page registers itself as the action that shows it again.
  if (page == "locker") {
    app->reload_page(ui);
  } else if (page == "home") {
    refresh(ui);
  }
}

void install_locker_watch(const app::AppPtr& app, dori_ui::ui::Ui& ui) {
  static std::once_flag once;
  std::call_once(once, [&] {
    // What a round reads is made first, so that it outlives the watcher.
    settings::registry();
    settings::active_account();
    try {
      static Watcher watcher(ui.waker(), app, app->env().data_dir);
    } catch (const std::system_error& e) {
      log_warn("locker watch", dori::Error::io(e.code(), "couldn't start a thread"));
    }
  });
}

}  // namespace dori_launcher::screens::home_player
