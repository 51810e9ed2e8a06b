/*
 * Sets up the default profile on a first start and works out the dates behind the anniversary
 * flag. run_startup_work goes through the marker file: if it exists nothing is made, otherwise a
 * profile is created when there is none, and the marker is written last. Its outcome travels
 * through a mutex-guarded StartupReport, filled by one Sender and read by poll. Apart from that,
 * record_first_start settles the first start's time from the settings, the config folder's
 * creation time or the clock, and is_anniversary compares such a time with today.
 */
#include "dori/launcher/app/first_start.hpp"

#include <fcntl.h>
#include <sys/stat.h>

#include <ctime>

#include "dori/clock.hpp"
#include "dori/core/files/files.hpp"
#include "dori/core/instance/instance.hpp"
#include "dori/core/launch/supported_versions.hpp"
#include "dori/core/mods/mods.hpp"
#include "dori/core/settings/settings.hpp"
#include "dori/launcher/app/app.hpp"
#include "dori/launcher/app/setup.hpp"
#include "dori/launcher/common/dates.hpp"
#include "dori/launcher/common/fault.hpp"
#include "dori/launcher/common/log.hpp"
#include "dori/launcher/profiles/loader_jars.hpp"
#include "dori/system/game_jars/game_jars.hpp"
#include "dori/system/properties.hpp"
#include "dori/system/time.hpp"
#include "dori/thread.hpp"

namespace dori_launcher::app {
namespace {

namespace fs = std::filesystem;

constexpr const char* kProfileName = "Dori Client";
constexpr const char* kProfileVersion = kDefaultProfileVersion;

// Per thread: a value set through set_anniversary is seen by anniversary() only on the same
// thread.
thread_local bool t_anniversary = false;

// The new profile's jars: the client mod (downloaded into the cache first
// when it has none) and Fabric API; a Fabric API failure is shown.
void default_profile_jars(const StartupWork& work, const fs::path& mods, const std::string& profile,
                          const dori_core::launch::SupportedVersion& row) {
  const std::optional<std::string> failure = profiles::install_jars(work.env, work.updates, mods, row);
  if (!failure) return;
  work.wake.post(dori_ui::app::Task{[profile, error = *failure](dori_ui::ui::Ui& ui) {
                                      app()->show_message(ui, "Fabric API",
                                                          "Couldn't install Fabric API into " + profile + ": " + error);
                                    },
                                    "dori_launcher::app::begin::{{closure}}::{{closure}}::{{closure}}"});
}

// The default profile. Its jars follow on a thread of their own: nothing the
// window waits for waits on the network (Play fetches a missing client jar
// anyway).
dori::Status make_default_profile(const StartupWork& work) {
  const fs::path& root = work.env.data_dir;
  auto row = dori_core::launch::SupportedVersion::lookup(kProfileVersion);
  if (!row) return row.error();
  auto profile = dori_core::instance::Instance::create(root, kProfileName, kProfileVersion,
                                                       dori_core::instance::Icon::builtin("diamond"));
  if (!profile) return profile.error();
  const fs::path mods = dori_core::instance::mods_dir(root, *profile->id);
  // The thread is detached and may outlive the caller, so it captures copies of the work, the path
  // and the version row. An install failure therefore never reaches the returned status; it is
  // posted to the UI instead.
  auto started = dori::thread::spawn_detached("", [work, mods, row = *row] {
    default_profile_jars(work, mods, std::string(kProfileName), row);
  });
  if (!started) fatal("failed to spawn thread");
  log_info(std::string("Created the default profile on ") + kProfileVersion);
  return dori::ok();
}

dori::Status write_marker(const fs::path& root) {
  if (auto st = dori_core::files::create_dirs(root / "config"); !st) return st;
  return dori_core::files::write_atomic(first_start_marker(root), dori_system::time::utc_timestamp());
}

}  // namespace

// Marks the channel so that a poller stops waiting when the work ended without a report. A sender
// without a channel has nothing to mark.
StartupReport::Sender::~Sender() {
  if (!channel_) return;
  const std::lock_guard guard(channel_->mutex_);
  channel_->sender_gone_ = true;
}

void StartupReport::Sender::send(bool value) {
  const std::lock_guard guard(channel_->mutex_);
  // The first value wins; later sends are ignored. In run_startup_work each path sends once.
  if (!channel_->value_) channel_->value_ = value;
}

std::pair<std::shared_ptr<StartupReport>, StartupReport::Sender> StartupReport::make() {
  auto channel = std::make_shared<StartupReport>();
  return {channel, Sender(channel)};
}

StartupReport::Poll StartupReport::poll(bool& value) const {
  const std::lock_guard guard(mutex_);
  // The value is looked at before sender_gone_: a sender that reported and was then destroyed
  // still yields Value, and Gone means it left without reporting. The value stays in place, so
  // polling again gives it again.
  if (value_) {
    value = *value_;
    return Poll::Value;
  }
  return sender_gone_ ? Poll::Gone : Poll::Nothing;
}

fs::path first_start_marker(const fs::path& data_root) { return data_root / "config" / "default-profile-created"; }

void run_startup_work(StartupReport::Sender report, StartupWork work) {
  namespace properties = dori_system::properties;
  if (properties::get("dori.launcherTour") || properties::get("dori.launcherDemo")) {
    report.send(false);
    return;
  }
  const fs::path& root = work.env.data_dir;
  struct stat st{};
  // lstat does not follow links, so a marker that is a symbolic link counts even when its target
  // is missing. Any lstat failure is taken as no marker.
  if (::lstat(first_start_marker(root).c_str(), &st) == 0) {
    report.send(false);
    return;
  }
  dori::Status made = dori::ok();
  // Existing profiles are left alone, but the marker is still written, so deleting them all later
  // does not bring the default one back.
  if (dori_core::instance::load_all(root).empty()) made = make_default_profile(work);
  // Written only after success: when the profile could not be created there is no marker, and the
  // next start tries again.
  if (made) made = write_marker(root);
  if (!made) log_warn("Couldn't create the default profile", made.error());
  // True says that the marker was written in this run, which includes the case where profiles
  // already existed and none was made.
  report.send(made.ok());
}

// The creation time is taken only when it lies between 0 and now, both excluded. With now at 5000,
// a creation time of 3000 gives 3000, while 0, 5000, 9000 or none gives 5000.
std::int64_t first_start_time(std::optional<std::int64_t> config_created, std::int64_t now) {
  return config_created && *config_created > 0 && *config_created < now ? *config_created : now;
}

std::optional<std::int64_t> creation_time(const fs::path& path) {
  struct statx sx{};
  // statx can succeed on a file system that keeps no birth time; the returned mask tells whether
  // the field was filled in.
  if (::statx(AT_FDCWD, path.c_str(), 0, STATX_BTIME, &sx) != 0 || (sx.stx_mask & STATX_BTIME) == 0) {
    return std::nullopt;
  }
  if (sx.stx_btime.tv_sec < 0) return std::nullopt;
  // Seconds and nanoseconds become milliseconds: 12 s and 345,678,900 ns give 12,345.
  return static_cast<std::int64_t>(sx.stx_btime.tv_sec) * 1000 + sx.stx_btime.tv_nsec / 1'000'000;
}

// Compares local calendar days, not elapsed time. The year must be later, so the day of the first
// start itself gives false, as does an unset time of 0.
bool is_anniversary(std::int64_t first_started_at, std::int64_t now) {
  if (first_started_at <= 0) return false;
  const std::optional<std::tm> first = dates::local_time(first_started_at);
  const std::optional<std::tm> today = dates::local_time(now);
  return first && today && today->tm_year > first->tm_year && today->tm_mon == first->tm_mon &&
         today->tm_mday == first->tm_mday;
}

std::int64_t record_first_start(const fs::path& data_root) {
  const std::int64_t recorded = load_launcher_settings(data_root).first_started_at;
  // A recorded date is final; the folder's creation time is consulted only while the setting is 0
  // or less.
  if (recorded > 0) return recorded;
  const std::int64_t first = first_start_time(creation_time(data_root / "config"), dori::clock::now_millis());
  // Queued, not saved: the start's thread never waits on the file, and what
  // another process wrote to it since it was read is kept. A date that
  // reached the file meanwhile stays.
  dori_core::settings::Settings::queue_change(
      data_root,
      [first](dori_core::settings::Settings& s) {
        if (s.first_started_at <= 0) s.first_started_at = first;
      },
      [](const dori::Status& saved) {
        if (!saved) log_info("Couldn't save the launcher settings: " + saved.error().full());
      });
  return first;
}

bool anniversary() { return t_anniversary; }

void set_anniversary(bool on) { t_anniversary = on; }

}  // namespace dori_launcher::app
