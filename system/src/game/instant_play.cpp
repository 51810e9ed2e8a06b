/*
 * Keeps one game started hidden ahead of time, so that pressing Play can show it instead of
 * launching a new one. The upkeep thread calls upkeep_round every ten seconds; it goes through
 * try_start and start_hidden to fill waiting_, and restarts a game that no longer fits the setup.
 * hand_over takes the game out of waiting_ and either signals it to show itself or stops it and
 * runs the ordinary launch. mutex_ guards the shared state, and slow work such as launching,
 * stopping and reading profile files happens outside it. Because of that, play_count_ and launch
 * tags are used to notice what changed in between.
 */
#include "dori/system/game/instant_play.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <utility>
#include <vector>

#include "dori/ascii.hpp"
#include "dori/core/files/files.hpp"
#include "dori/core/folder_io.hpp"
#include "dori/core/instance/paths.hpp"
#include "dori/core/launch/supported_versions.hpp"
#include "dori/core/mods/performance_mods.hpp"
#include "dori/core/settings/servers.hpp"
#include "dori/core/settings/settings.hpp"
#include "dori/system/log.hpp"
#include "dori/system/properties.hpp"
#include "dori/thread.hpp"
#include "dori/unique_fd.hpp"
#include "dori/utf8.hpp"

namespace dori_system::game {
namespace {

namespace fs = std::filesystem;
using dori_core::Json;
using dori_core::instance::Instance;

constexpr std::int64_t kTokenMargin = 21'600'000;      // 6 h
// Counted from ended_at_, which watch sets when the waiting game exits while still stored; it
// keeps a game that dies at once from being restarted in each upkeep round.
constexpr std::int64_t kEndedPause = 600'000;          // 10 min
// Counted from the waiting game's start: within this time a changed options.txt is accepted as the
// new normal, see is_current_for.
constexpr std::int64_t kStampGrace = 180'000;          // 3 min
// Used twice: as the time a finished hand_over still counts as starting, and as the delay of the
// next upkeep attempt after a round that found a game starting or running.
constexpr std::int64_t kStartGrace = 20'000;
constexpr std::chrono::seconds kStopGrace{3};
constexpr std::chrono::seconds kUpkeepPeriod{10};
constexpr std::chrono::seconds kSwitchOnDelay{1};
// Must stay free on top of the share worked out for the game in general_blocker.
constexpr std::uint64_t kReserveMb = 1'536;

std::mutex g_current_mutex;
std::shared_ptr<InstantPlay> g_current;

// Compared with the version's whole name, so 1.21.1 does not let 1.21.2 through. A version left
// out here never gets a waiting game.
const char* const kWaitingVersions[] = {"26.1", "26.2", "1.21.1", "1.21.4", "1.21.10", "1.21.11"};

// Swallows all progress of a hidden start, since no one has asked for that launch and there is
// nothing to show it on.
class QuietListener final : public dori_core::launch::Listener {
 public:
  void phase(std::string_view) override {}
  void progress(double) override {}
  void bytes(std::uint64_t, std::uint64_t) override {}
};

std::string or_null(const std::optional<std::string>& text) { return text.value_or("null"); }

// Size and modification time of `name` in the opened folder, a link
// itself never followed; nothing for a link, when unreadable or modified
// before the epoch.
std::optional<std::pair<std::uint64_t, std::int64_t>> size_and_mtime(int dir, const std::string& name,
                                                                     bool regular_only) {
  const auto st = dori_core::folder_io::stat_at(dir, name, false);
  if (!st || S_ISLNK(st->st_mode)) return std::nullopt;
  // setup_fingerprint passes false and so counts subfolders of the mods folder too; options_stamp
  // insists on a regular file.
  if (regular_only && !S_ISREG(st->st_mode)) return std::nullopt;
  if (st->st_mtim.tv_sec < 0) return std::nullopt;
  // Nanoseconds are cut to whole milliseconds: 5 s and 250,900,000 ns give 5250.
  const std::int64_t millis = static_cast<std::int64_t>(st->st_mtim.tv_sec) * 1000 + st->st_mtim.tv_nsec / 1'000'000;
  return std::pair{static_cast<std::uint64_t>(st->st_size), millis};
}

// The profile's mods folder, the game's: a link in its place is not
// followed and counts as no folder.
std::optional<dori::UniqueFd> open_mods(const fs::path& data_dir, const std::string& id) {
  auto opened = dori_core::folder_io::open_last_step(dori_core::instance::mods_dir(data_dir, id), false);
  if (!opened) return std::nullopt;
  return std::move(*opened);
}

// The VulkanMod jar an older launcher put into the profile, as recorded in
// its performance-mod state; a missing or unreadable state records none.
std::optional<std::string> recorded_vulkan_mod(const fs::path& data_dir, const std::string& id) {
  return dori_core::mods::PerformanceMods::load(data_dir, id).vulkan_mod_file;
}

// The text goes into setup_fingerprint, so two modes must not share a name or a switch between
// them would go unnoticed. The same holds for gc_name.
const char* memory_mode_name(dori_core::settings::MemoryMode mode) {
  return mode == dori_core::settings::MemoryMode::Fixed ? "FIXED" : "AUTO";
}

const char* gc_name(dori_core::settings::GarbageCollector gc) {
  switch (gc) {
    case dori_core::settings::GarbageCollector::G1:
      return "G1";
    case dori_core::settings::GarbageCollector::Zgc:
      return "ZGC";
    case dori_core::settings::GarbageCollector::Auto:
      break;
  }
  return "AUTO";
}

// The launch tag is part of the name, so a signal meant for one start is not read as that of
// another with a different tag.
fs::path park_signal_path(const fs::path& data_dir, const Instance& profile, const std::string& tag) {
  return dori_core::instance::logs_dir(data_dir, profile.id.value_or("")) / ("park_" + tag + ".signal");
}

// The signal lies in the profile's logs folder, which the waiting game
// writes too: it is opened below the profile folder, never through a link.
dori::Status write_show(const fs::path& path) {
  const fs::path logs = path.parent_path();
  auto opened = dori_core::folder_io::open_file_beneath(logs.parent_path(), logs.filename() / path.filename(),
                                                        O_WRONLY | O_CREAT | O_TRUNC);
  if (!opened) return opened.error().wrap("writing " + path.string());
  dori::UniqueFd file = std::move(*opened);
  constexpr std::string_view kShow = "show";
  if (auto written = dori::write_all(file.get(), kShow.data(), kShow.size()); !written) {
    return written.error().wrap("writing " + path.string());
  }
  // A write error may come up as late as the close, so the signal counts as written only after
  // that succeeded; on failure hand_over falls back to an ordinary launch.
  if (!file.close()) return dori::Error::from_errno().wrap("writing " + path.string());
  return dori::ok();
}

}  // namespace

PlaySession PlaySession::make(std::string access_token, std::string uuid, std::string user_name,
                              std::int64_t expires_at) {
  PlaySession session{std::move(access_token), std::move(uuid), std::move(user_name), false};
  // With the margin of six hours, a token that runs out at 18:00 counts as expiring from 12:00 on.
  // The flag is worked out once here and does not change as the session ages.
  session.token_expiring = dori::clock::now_millis() >= expires_at - kTokenMargin;
  return session;
}

dori_core::launch::GameSession PlaySession::game_session() const { return {uuid, user_name, access_token}; }

// Needs both MemTotal and MemAvailable, in any order, and gives nothing if one is missing. Values
// are kilobytes cut to whole megabytes: "MemTotal:  16384000 kB" becomes 16000.
std::optional<MemoryMb> parse_meminfo(std::string_view text) {
  std::optional<std::uint64_t> total_kb;
  std::optional<std::uint64_t> free_kb;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    // The last line may lack its newline; the rest is then set to empty, which ends the loop.
    text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
    const std::size_t colon = line.find(':');
    if (colon == std::string_view::npos) continue;
    const std::string_view key = line.substr(0, colon);
    // The numbers are padded with spaces, which from_chars does not skip, so they have to go
    // first. The " kB" behind the digits just ends the number.
    std::string_view value = line.substr(colon + 1);
    while (!value.empty() && value.front() == ' ') value.remove_prefix(1);
    std::uint64_t kb = 0;
    if (std::from_chars(value.data(), value.data() + value.size(), kb).ec != std::errc{}) continue;
    if (key == "MemTotal") total_kb = kb;
    if (key == "MemAvailable") free_kb = kb;
  }
  // A total under 1024 kB would round down to 0 MB, so it counts as unreadable.
  if (!total_kb || !free_kb || *total_kb < 1024) return std::nullopt;
  return MemoryMb{*total_kb / 1024, *free_kb / 1024};
}

std::optional<MemoryMb> read_memory() {
  auto text = dori_core::files::read_file("/proc/meminfo");
  if (!text) return std::nullopt;
  return parse_meminfo(*text);
}

// Stricter than ==, which treats 1 and 1.0 as equal: here the types must agree at each level,
// which is why arrays and objects are walked by hand instead of being compared whole.
bool json_equal(const Json& a, const Json& b) {
  if (a.type() != b.type()) return false;
  switch (a.type()) {
    case Json::value_t::array: {
      if (a.size() != b.size()) return false;
      for (std::size_t i = 0; i < a.size(); ++i) {
        if (!json_equal(a[i], b[i])) return false;
      }
      return true;
    }
    case Json::value_t::object: {
      // With equal sizes, finding each key of `a` in `b` is enough to show that `b` has no extra
      // ones. The order of the keys does not matter.
      if (a.size() != b.size()) return false;
      for (const auto& [key, value] : a.items()) {
        const auto other = b.find(key);
        if (other == b.end() || !json_equal(value, *other)) return false;
      }
      return true;
    }
    default:
      return a == b;
  }
}

std::string SharedStamp::get() const {
  std::lock_guard lock(mutex_);
  return stamp_;
}

void SharedStamp::set(std::string stamp) {
  std::lock_guard lock(mutex_);
  stamp_ = std::move(stamp);
}

// Compares the profile as it was at the hidden start with the one about to be played. Any
// difference, even a new name or icon, makes the waiting game unfit, so a field added to Instance
// that affects the launch has to be compared here as well.
bool WaitingGame::matches(const Instance& current) const {
  const Instance& snap = profile;
  const auto icons_equal = [](const std::optional<dori_core::instance::Icon>& a,
                              const std::optional<dori_core::instance::Icon>& b) {
    if (a.has_value() != b.has_value()) return false;
    // Two missing icons are equal; the check before has already ruled out that just one is
    // missing.
    return !a || (a->kind == b->kind && a->value == b->value && json_equal(a->extra, b->extra));
  };
  return snap.id == current.id && snap.name == current.name && snap.mc_version == current.mc_version &&
         icons_equal(snap.icon, current.icon) && snap.created_at_epoch_millis == current.created_at_epoch_millis &&
         snap.ram_min_mb == current.ram_min_mb && snap.ram_max_mb == current.ram_max_mb &&
         snap.extra_jvm_args == current.extra_jvm_args && json_equal(snap.extra, current.extra);
}

// May block for the three seconds of kStopGrace while the process gets its chance to end by
// itself, so callers take the game out of waiting_ and let go of the mutex first.
void WaitingGame::stop() const {
  if (process) {
    process->terminate();
    if (!process->wait_timeout(kStopGrace)) process->kill();
  }
  if (park_signal.empty()) return;
  // The file is removed relative to the opened logs folder, so a link in that folder's place is
  // not followed. Having no signal file is normal here, as it is written only on a hand-over, and
  // the result is ignored.
  if (auto logs = dori_core::folder_io::open_last_step(park_signal.parent_path(), false)) {
    ::unlinkat(logs->get(), park_signal.filename().c_str(), 0);
  }
}

InstantPlay::InstantPlay(Key, dori_core::Env env, HiddenStart hidden_start, MemoryReader memory)
    : env_(std::move(env)), hidden_start_(std::move(hidden_start)), memory_(std::move(memory)) {}

// Both functions can be replaced by the caller; an empty one gets the real launch or the real
// memory reading. The service has to be owned by a shared_ptr, since its threads keep it alive
// through shared_from_this.
std::shared_ptr<InstantPlay> InstantPlay::create(dori_core::Env env, HiddenStart hidden_start, MemoryReader memory) {
  if (!hidden_start) {
    // Captures its own copy of `env`, because the original is moved into the service below.
    hidden_start = [env](const Instance& profile, const PlaySession& session) -> dori::Result<Launched> {
      QuietListener quiet;
      return launch(env, profile, session.game_session(), quiet, std::nullopt, true);
    };
  }
  if (!memory) memory = read_memory;
  return std::make_shared<InstantPlay>(Key{}, std::move(env), std::move(hidden_start), std::move(memory));
}

void InstantPlay::install(std::shared_ptr<InstantPlay> service) {
  std::lock_guard lock(g_current_mutex);
  g_current = std::move(service);
}

// Hands out a share of the ownership, so a service replaced by install stays alive for a caller
// still using it.
std::shared_ptr<InstantPlay> InstantPlay::current() {
  std::lock_guard lock(g_current_mutex);
  return g_current;
}

bool InstantPlay::has_instance() { return current() != nullptr; }

// Both the setting and the property have a say: the setting must be on, and the property switches
// the feature off only with the value "true" in any letter case. A missing property leaves it on.
bool InstantPlay::enabled(const fs::path& data_dir) {
  if (!dori_core::settings::Settings::load(data_dir).instant_play) return false;
  const auto off = dori_system::properties::get("dori.noInstantPlay");
  return !off || !dori::ascii::equal_ignoring_case(*off, "true");
}

// Guesses that the profile launched last will be played next. If that one no longer exists the
// answer is nothing; the second newest is not tried.
std::optional<Instance> InstantPlay::likely_profile(const fs::path& data_dir) {
  const auto records = dori_core::settings::QuickLaunch::load(data_dir);
  if (records.empty()) return std::nullopt;
  const dori_core::settings::QuickLaunch* newest = &records.front();
  for (const auto& record : records) {
    // Strictly greater, so the first of several records with the same time wins.
    if (record.last_launched_epoch_millis > newest->last_launched_epoch_millis) newest = &record;
  }
  for (auto& profile : dori_core::instance::list(data_dir)) {
    if (profile.id == newest->instance_id) return std::move(profile);
  }
  return std::nullopt;
}

// Gives the reason this profile can't have a waiting game, or nothing if it can. The text also
// serves log_reason as the key for leaving out repeats.
std::optional<std::string> InstantPlay::profile_blocker(const Instance& profile) const {
  auto row = dori_core::launch::SupportedVersion::lookup(profile.mc_version.value_or("null"));
  if (!row) return "its Minecraft version is unknown";
  if (row->legacy || std::find(std::begin(kWaitingVersions), std::end(kWaitingVersions), row->mc_version) ==
                         std::end(kWaitingVersions)) {
    return "Minecraft " + row->mc_version + " can't run as a waiting game";
  }
  const std::string id = profile.id.value_or("");
  const auto recorded = recorded_vulkan_mod(env_.data_dir, id);
  const auto mods = open_mods(env_.data_dir, id);
  // Without a mods folder the list is empty and nothing blocks.
  for (const std::string& name : mods ? dori_core::folder_io::names(mods->get()) : std::vector<std::string>{}) {
    const std::string lower = dori::ascii::lower(dori::utf8::lossy(name));
    // The prefix and ending are matched in lower case, but the recorded name must match exactly.
    // With "VulkanMod-a.jar" recorded, that file is let through while "vulkanmod-b.jar" blocks;
    // with nothing recorded, both block.
    if (lower.starts_with("vulkanmod") && lower.ends_with(".jar") && name != recorded) {
      return "it runs VulkanMod, whose window can't be hidden";
    }
  }
  return std::nullopt;
}

// The caller must hold mutex_, as both fields change under it.
bool InstantPlay::counts_as_starting(std::int64_t now) const { return starts_running_ > 0 || now < start_grace_end_; }

// Reasons that do not depend on the profile. mutex_ is held just long enough to copy the state,
// not while games are listed or memory is read.
std::optional<std::string> InstantPlay::general_blocker(const PlaySession& session) {
  if (session.token_expiring) return "the account's token is about to expire";
  if (dori_core::settings::Settings::load(env_.data_dir).ai_access) return "AI Access is on";
  const std::int64_t now = dori::clock::now_millis();
  std::int64_t ended = 0;
  {
    std::lock_guard lock(mutex_);
    if (counts_as_starting(now)) return "a game is starting";
    ended = ended_at_;
  }
  if (!running_games().empty()) return "a game is running";
  // Zero stands for no waiting game having ended by itself, so it must not be taken for a time.
  if (ended != 0 && now - ended < kEndedPause) return "the last waiting game ended by itself a moment ago";
  const auto memory = memory_();
  if (!memory) return "memory could not be read";
  // The kernel reports less than the installed memory, as it keeps part for itself, so the limit
  // for an 8 GB device lies below 8192.
  if (memory->total <= 7'499) return "less than 8 GB of memory";
  // 15 percent of the memory, but at least 2048 MB. A total of 8000 MB gives 1200, raised to 2048,
  // so 3584 MB must be free with the reserve; a total of 16000 MB gives 2400, so 3936 MB.
  const std::uint64_t need = std::max<std::uint64_t>(2'048, memory->total * 15 / 100);
  if (memory->free < need + kReserveMb) {
    return "not enough free memory (" + std::to_string(memory->free) + " MB free, " +
           std::to_string(need + kReserveMb) + " MB needed)";
  }
  return std::nullopt;
}

// Upkeep comes by every ten seconds, so a reason that stays the same is logged once. try_start
// forgets it when nothing blocks any more, and the same reason is logged anew if it returns later.
void InstantPlay::log_reason(const std::string& reason, const std::string& line) {
  std::lock_guard lock(mutex_);
  if (last_reason_ == reason) return;
  dori_system::log::info(line);
  last_reason_ = reason;
}

// Being blocked, having no likely profile or already having a game is no error and returns ok; an
// error means that the launch itself failed.
dori::Status InstantPlay::try_start(const PlaySession& session) {
  auto profile = likely_profile(env_.data_dir);
  if (!profile) return dori::ok();
  if (auto reason = profile_blocker(*profile)) {
    log_reason(*reason, "[instant-play] not starting a waiting game for " + or_null(profile->name) + ": " + *reason);
    return dori::ok();
  }
  if (auto reason = general_blocker(session)) {
    log_reason(*reason, "[instant-play] not starting a waiting game: " + *reason);
    return dori::ok();
  }
  std::uint64_t seen = 0;
  {
    std::lock_guard lock(mutex_);
    last_reason_.reset();
    // Upkeep and switched_on can get here at the same time from their own threads; starting_ lets
    // one of them launch and sends the other away.
    if (waiting_ || starting_) return dori::ok();
    starting_ = true;
    // Read under the same lock that sets starting_, so a Play pressed at any time during the slow
    // launch shows up as a higher count in start_hidden.
    seen = play_count_;
  }
  auto started = start_hidden(*profile, session, seen);
  {
    std::lock_guard lock(mutex_);
    starting_ = false;
  }
  return started;
}

void InstantPlay::start_after(dori::clock::Duration delay, const PlaySession& session) {
  dori::clock::sleep(delay);
  if (auto started = try_start(session); !started) {
    dori_system::log::warn("[instant-play] could not start the waiting game", started.error());
  }
}

// Launches first and records the setup afterwards. `play_count_seen` is the count from before the
// launch and decides whether the game may still be kept.
dori::Status InstantPlay::start_hidden(const Instance& profile, const PlaySession& session,
                                       std::uint64_t play_count_seen) {
  dori_system::log::info("[instant-play] starting " + or_null(profile.name) + " (" + or_null(profile.mc_version) +
                         ") hidden");
  auto launched = hidden_start_(profile, session);
  if (!launched) return launched.error();

  WaitingGame game;
  game.profile = profile;
  game.session = session;
  game.log_path = launched->log_path;
  game.launch_tag = launched->launch_tag;
  game.park_signal = park_signal_path(env_.data_dir, profile, launched->launch_tag);
  game.fingerprint = setup_fingerprint(profile);
  game.process = launched->process;
  // Behind a shared_ptr so that copies of the WaitingGame share one stamp: when is_current_for
  // accepts a new one on a copy, the stored game sees it too.
  game.options_stamp = std::make_shared<SharedStamp>(options_stamp(env_.data_dir, profile));
  game.started_at = dori::clock::now_millis();

  {
    std::unique_lock lock(mutex_);
    // A hand_over during the launch found waiting_ empty and went the ordinary way. Keeping this
    // game as well would leave a second one in memory, so it is stopped below.
    if (play_count_ == play_count_seen) {
      // Stored before the watcher starts, or a game that exits at once could be missed by watch
      // and stay in waiting_ as if alive.
      waiting_ = game;
      lock.unlock();
      auto self = shared_from_this();
      auto watching = dori::thread::spawn_detached(
          "instant-play-watch", [self, tag = game.launch_tag, process = game.process] { self->watch(tag, process); });
      // The game is kept without a watcher; hand_over checks by itself whether the process still
      // runs.
      if (!watching) dori_system::log::warn("[instant-play] could not watch the waiting game", watching.error());
      return dori::ok();
    }
  }
  dori_system::log::info("[instant-play] Play was pressed meanwhile - closing the waiting game");
  game.stop();
  return dori::ok();
}

// Blocks its thread until the process ends, whatever the cause, and only then asks whether the
// game was still the waiting one.
void InstantPlay::watch(std::string launch_tag, std::shared_ptr<GameProcess> process) {
  const int code = process->wait();
  std::lock_guard lock(mutex_);
  // A game that was handed over, released or replaced is no longer stored under this tag, so its
  // end is expected and must not start the ten-minute pause.
  if (!waiting_ || waiting_->launch_tag != launch_tag) return;
  waiting_.reset();
  ended_at_ = dori::clock::now_millis();
  dori_system::log::info("[instant-play] the waiting game ended by itself (exit " + std::to_string(code) +
                         ") - not retrying for 10 minutes");
}

// One text for everything outside the profile record that shapes the game: memory, collector,
// shader cache and the mods. With one mod it looks like "AUTO:4096:G1:true;a.jar:1000:5250;". It
// is compared as a whole, so the order of its parts has to stay fixed.
std::string InstantPlay::setup_fingerprint(const Instance& profile) const {
  const auto settings = dori_core::settings::Settings::load(env_.data_dir);
  std::string out = std::string(memory_mode_name(settings.memory_mode)) + ":" +
                    std::to_string(settings.fixed_memory_mb) + ":" + gc_name(settings.gc) + ":" +
                    (settings.driver_shader_cache ? "true" : "false") + ";";
  const auto mods = open_mods(env_.data_dir, profile.id.value_or(""));
  if (!mods) return out;
  std::vector<std::string> names = dori_core::folder_io::names(mods->get());
  // A folder is listed in no particular order; unsorted, the same mods could give two different
  // texts.
  std::sort(names.begin(), names.end());
  for (const std::string& name : names) {
    const auto meta = size_and_mtime(mods->get(), name, false);
    // Links and entries that can't be read are left out, so a change to them does not alter the
    // fingerprint.
    if (!meta) continue;
    out += dori::utf8::lossy(name) + ":" + std::to_string(meta->first) + ":" + std::to_string(meta->second) + ";";
  }
  return out;
}

// Size and time of options.txt, such as "2048:5250", or "none" without a usable file. "none" is a
// value like any other, so a file that appears later counts as a change.
std::string InstantPlay::options_stamp(const fs::path& data_dir, const Instance& profile) {
  // The profile folder is the launcher's, options.txt the game's.
  const auto folder = dori_core::folder_io::open(dori_core::instance::dir(data_dir, profile.id.value_or("")));
  if (!folder) return "none";
  const auto meta = size_and_mtime(folder->get(), "options.txt", true);
  if (!meta) return "none";
  return std::to_string(meta->first) + ":" + std::to_string(meta->second);
}

// Not a plain question: it can replace the game's stored stamp. The fingerprint gets no such
// grace, so a changed mod or memory setting makes the game unfit at once.
bool InstantPlay::is_current_for(const WaitingGame& game, const Instance& profile) const {
  if (setup_fingerprint(profile) != game.fingerprint) return false;
  std::string stamp = options_stamp(env_.data_dir, profile);
  if (!game.options_stamp) return false;
  if (stamp == game.options_stamp->get()) return true;
  // The age of the game at this check counts, not when the file changed. A new stamp seen 60 s
  // after the start is stored and becomes the one to compare with; one first seen after 200 s
  // makes the game unfit.
  if (dori::clock::now_millis() - game.started_at < kStampGrace) {
    game.options_stamp->set(std::move(stamp));
    return true;
  }
  return false;
}

void InstantPlay::release_for(const std::string& profile_id) {
  std::optional<WaitingGame> game;
  {
    std::lock_guard lock(mutex_);
    if (!waiting_ || waiting_->profile.id != profile_id) return;
    // Taking the game out under the lock makes it this caller's alone, so no hand_over can show it
    // while it is being stopped.
    game.swap(waiting_);
  }
  dori_system::log::info("[instant-play] releasing the waiting game: " + or_null(game->profile.name) +
                         " is about to change");
  game->stop();
}

void InstantPlay::release() {
  std::optional<WaitingGame> game;
  {
    std::lock_guard lock(mutex_);
    game.swap(waiting_);
  }
  if (game) game->stop();
}

bool InstantPlay::start_upkeep(SessionSource sessions) {
  // Check and set in one step, so two callers can't both start a loop.
  if (upkeep_started_.exchange(true)) return false;
  // The loop has no end and holds this share, so the service lives as long as the thread does.
  auto self = shared_from_this();
  auto started = dori::thread::spawn_detached("instant-play-watch-settings", [self, sessions = std::move(sessions)] {
    for (;;) {
      dori::clock::sleep(kUpkeepPeriod);
      self->upkeep_round(sessions ? sessions() : std::nullopt);
    }
  });
  if (!started) {
    dori_system::log::warn("[instant-play] could not start the upkeep", started.error());
    return false;
  }
  return true;
}

// One pass: release the game if the feature is off, wait while a game starts or runs, otherwise
// start a missing game or check the one that waits.
void InstantPlay::upkeep_round(const std::optional<PlaySession>& session) {
  const std::int64_t now = dori::clock::now_millis();
  if (!enabled(env_.data_dir)) {
    release();
    return;
  }
  bool busy = false;
  {
    std::lock_guard lock(mutex_);
    busy = counts_as_starting(now);
  }
  if (busy || !running_games().empty()) {
    std::lock_guard lock(mutex_);
    // Pushed on in each busy round, so the next attempt comes at least 20 s after the last round
    // that saw a game.
    next_attempt_ = now + kStartGrace;
    return;
  }
  if (!session) return;

  std::optional<WaitingGame> copy;
  {
    std::lock_guard lock(mutex_);
    if (now < next_attempt_) return;
    if (!waiting_) mismatch_rounds_ = 0;
    // The checks below read files, so they work on a copy and leave the lock free for a Play
    // pressed meanwhile.
    copy = waiting_;
  }
  dori::Status started = dori::ok();
  if (!copy) {
    started = try_start(*session);
  } else {
    const auto profile = likely_profile(env_.data_dir);
    // A new access token also makes the game unfit, because it was started with the old one.
    const bool fits = profile && !profile_blocker(*profile) && copy->matches(*profile) &&
                      copy->session.access_token == session->access_token && copy->session.uuid == session->uuid &&
                      is_current_for(*copy, *profile);
    std::optional<WaitingGame> stale;
    {
      std::lock_guard lock(mutex_);
      mismatch_rounds_ = fits ? 0 : mismatch_rounds_ + 1;
      // Two unfit rounds in a row are needed, so a setup caught in the middle of a change does not
      // cost a restart. Unfit, fit, unfit leaves the count at 1; unfit twice reaches 2 and
      // replaces the game.
      if (mismatch_rounds_ >= 2) {
        mismatch_rounds_ = 0;
        // During the checks the game may have been handed over or replaced; the tag makes sure
        // that just the one examined is taken out.
        if (waiting_ && waiting_->launch_tag == copy->launch_tag) stale.swap(waiting_);
      }
    }
    if (stale) {
      dori_system::log::info("[instant-play] setup changed - restarting the waiting game");
      stale->stop();
      // All blockers apply again, so after the stop there may be no new waiting game for now.
      started = try_start(*session);
    }
  }
  if (!started) dori_system::log::warn("[instant-play] upkeep failed", started.error());
}

// Asks for the session on its own thread, so the caller does not wait for it, and starts a game
// sooner than the next upkeep round might.
void InstantPlay::switched_on(SessionSource sessions) {
  auto self = shared_from_this();
  auto started = dori::thread::spawn_detached("instant-play-park", [self, sessions = std::move(sessions)] {
    const std::optional<PlaySession> session = sessions ? sessions() : std::nullopt;
    if (!session || !enabled(self->env_.data_dir)) return;
    self->start_after(kSwitchOnDelay, *session);
  });
  if (!started) dori_system::log::warn("[instant-play] could not start the waiting game", started.error());
}

// Takes the waiting game out in any case: it is either shown or stopped, never put back. Whatever
// fails on the way ends in `ordinary`, so a Play does not fail because of the waiting game.
dori::Result<Launched> InstantPlay::hand_over(const Instance& profile, const PlaySession& session,
                                              dori_core::launch::Listener& listener,
                                              const std::optional<std::string>& server,
                                              const OrdinaryStart& ordinary) {
  std::optional<WaitingGame> game;
  {
    std::lock_guard lock(mutex_);
    // Raising both counts and taking the game happen under one lock. start_hidden thus either
    // stored its game before, and it is found here, or sees the new count and stops it.
    ++starts_running_;
    ++play_count_;
    game.swap(waiting_);
  }
  // Runs on every way out, an exception included, and after `ordinary` has returned. The grace set
  // here keeps upkeep from starting a hidden game right behind this one.
  struct Finish {
    InstantPlay& service;
    ~Finish() {
      std::lock_guard lock(service.mutex_);
      if (service.starts_running_ > 0) --service.starts_running_;
      service.start_grace_end_ = dori::clock::now_millis() + kStartGrace;
    }
  } finish{*this};

  if (game) {
    // A Play with a server never fits, as the waiting game was started without one. is_current_for
    // comes last because it reads the disk and may store a new stamp.
    const bool fits = !server && game->process && game->process->is_running() && game->matches(profile) &&
                      game->session.access_token == session.access_token && game->session.uuid == session.uuid &&
                      !(profile.id && ai_launches().find(*profile.id)) && is_current_for(*game, profile);
    if (fits) {
      auto shown = write_show(game->park_signal);
      if (shown) {
        dori_system::log::info("[instant-play] showing the waiting game (pid " + std::to_string(game->process->pid()) +
                               ")");
        listener.phase("Starting Minecraft...");
        // The log, tag and process are those of the hidden start, so the caller goes on as with a
        // fresh launch. Since waiting_ is empty by now, watch ignores the later end of this game.
        return Launched{game->log_path, game->launch_tag, game->process};
      }
      dori_system::log::warn("[instant-play] could not signal the waiting game", shown.error());
    }
    dori_system::log::info("[instant-play] the waiting game does not match this Play - launching the ordinary way");
    game->stop();
  }
  return ordinary();
}

// A copy, but its process and options stamp are shared with the stored game.
std::optional<WaitingGame> InstantPlay::waiting() const {
  std::lock_guard lock(mutex_);
  return waiting_;
}

// The previous game is handed back still running; stopping it is left to the caller.
std::optional<WaitingGame> InstantPlay::set_waiting(WaitingGame game) {
  std::lock_guard lock(mutex_);
  return std::exchange(waiting_, std::move(game));
}

std::int64_t InstantPlay::ended_at() const {
  std::lock_guard lock(mutex_);
  return ended_at_;
}

}  // namespace dori_system::game
