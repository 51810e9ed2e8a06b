#pragma once
// The first start of a data folder: the ready-to-play "Dori Client" profile
// made on the start-up thread and its one-boolean report to the hand-off,
// and the first-start date with its anniversary.

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>

#include "dori/core/env.hpp"
#include "dori/ui/app/mailbox.hpp"

namespace dori_system::update_service {
class UpdateService;
}

namespace dori_launcher::app {

// The game version of the profile a first start makes.
inline constexpr const char* kDefaultProfileVersion = "26.2";

// The start-up channel: one boolean from the start-up thread to the
// hand-off, which never waits for it.
class StartupReport {
 public:
  enum class Poll { Nothing, Value, Gone };

  class Sender {
   public:
    Sender(Sender&&) = default;
    Sender& operator=(Sender&&) = default;
    ~Sender();
    // The first value counts; later ones are ignored.
    void send(bool value);

   private:
    friend class StartupReport;
    explicit Sender(std::shared_ptr<StartupReport> channel) : channel_(std::move(channel)) {}
    std::shared_ptr<StartupReport> channel_;
  };

  // A new channel and its one sending end.
  static std::pair<std::shared_ptr<StartupReport>, Sender> make();

  // Nothing yet, the value, or the sender gone without sending one.
  Poll poll(bool& value) const;

 private:
  mutable std::mutex mutex_;
  std::optional<bool> value_;
  bool sender_gone_ = false;
};

// config/default-profile-created under the data root.
std::filesystem::path first_start_marker(const std::filesystem::path& data_root);

// What the start-up thread works with.
struct StartupWork {
  dori_core::Env env;
  // The release lists and the service, for the client mod jar.
  std::shared_ptr<const dori_system::update_service::UpdateService> updates;
  dori_ui::app::Wake wake;  // the Fabric API failure's way to the UI
};

// The start-up thread's body: unless the tour or demo properties are given
// or the marker exists, makes the "Dori Client" profile (26.2, diamond
// icon) when the folder has no profile, writes the marker and reports true;
// the profile's client mod jar and Fabric API follow on a thread of their
// own, so the report never waits on the network. A failure to make the
// profile or the marker is one warning and no marker, so the next start
// tries again.
void run_startup_work(StartupReport::Sender report, StartupWork work);

// The first-start time to record: the config folder's creation time when
// it is known and earlier than `now`, else `now` (milliseconds since 1970).
std::int64_t first_start_time(std::optional<std::int64_t> config_created, std::int64_t now);

// The creation time of a folder (statx birth time) in milliseconds since
// 1970; none when the file system does not know it or it is before 1970.
std::optional<std::int64_t> creation_time(const std::filesystem::path& path);

// A later year with the same month and day, in the local time zone.
bool is_anniversary(std::int64_t first_started_at, std::int64_t now);

// Reads firstStartedAt from the settings under `data_root` and, when none is
// recorded, records it; the time in force (milliseconds since 1970).
std::int64_t record_first_start(const std::filesystem::path& data_root);

// The UI thread's anniversary flag, read by the idle player figure.
bool anniversary();
void set_anniversary(bool on);

}  // namespace dori_launcher::app
