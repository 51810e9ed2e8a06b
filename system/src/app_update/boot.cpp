/*
 * Carries a launcher start from its arguments to a Boot that the rest of the program continues
 * with. hop first settles which program should run: it may replace this process with the Java
 * launcher or with a newer unpacked version, and a successful replacement never comes back.
 * Otherwise it takes the single-instance lock, opens the log and looks at how the previous run
 * ended. Marker files in the native folder link one start to the next: a "booting-" counter is
 * written before a version is started and deleted once it is up, and a "failed-" marker stops
 * further tries.
 */
#include "dori/system/app_update/boot.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <ctime>
#include <string>
#include <system_error>

#include "dori/ascii.hpp"
#include "dori/clock.hpp"
#include "dori/core/env.hpp"
#include "dori/core/files/files.hpp"
#include "dori/core/files/text.hpp"
#include "dori/core/log.hpp"
#include "dori/core/mods/version_compare.hpp"
#include "dori/system/app_update/native.hpp"
#include "dori/system/log.hpp"
#include "dori/system/native_crash/native_crash.hpp"
#include "dori/system/platform.hpp"
#include "dori/system/properties.hpp"
#include "dori/system/update_service/log.hpp"
#include "dori/system/update_service/update_service.hpp"
#include "dori/unique_fd.hpp"

extern char** environ;

namespace dori_system::app_update {

namespace fs = std::filesystem;
namespace us_ns = update_service;

namespace {

// A boot counter younger than this may belong to a start still under way, so it is not yet held
// against the version.
constexpr std::int64_t kStaleBootMs = 90'000;
constexpr auto kOldLauncherWait = std::chrono::seconds(30);
constexpr auto kOldLauncherPoll = std::chrono::milliseconds(100);
// 40 tries with 39 pauses of 250 ms between them wait a little under ten seconds, besides the time
// the tries take.
constexpr int kLockTries = 40;
constexpr auto kLockPause = std::chrono::milliseconds(250);

bool property_is_true(const char* key) {
  const auto value = properties::get(key);
  return value && dori::ascii::equal_ignoring_case(*value, "true");
}

// A process the hop started: both the installed launcher and the hop version
// are known.
bool is_hop(const us_ns::UpdateService& us) { return us.installed_exe && us.hop_version; }

std::string trimmed(std::string_view text) {
  const auto first = text.find_first_not_of(" \t\r\n\v\f");
  if (first == std::string_view::npos) return {};
  return std::string(text.substr(first, text.find_last_not_of(" \t\r\n\v\f") - first + 1));
}

// A missing file and a text that names no engine both give nothing, so callers can simply go on to
// the next source.
std::optional<us_ns::Engine> engine_in_file(const fs::path& file) {
  auto text = dori_core::files::read_file(file);
  return text ? us_ns::parse_engine(*text) : std::nullopt;
}

// Replaces this process; returns only when that failed.
dori::Error replace_process(const fs::path& program, const std::vector<std::string>& args,
                            const std::vector<std::string>* environment) {
  std::vector<std::string> words;
  words.push_back(program.string());
  words.insert(words.end(), args.begin(), args.end());
  std::vector<char*> argv;
  // Pointers are taken only after the list of words is complete, because a growing vector moves
  // its strings and would leave earlier pointers dangling. execve needs the closing null pointer,
  // and by convention the first word is the program itself.
  for (auto& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);
  std::vector<std::string> env_copy;
  std::vector<char*> envp;
  if (environment != nullptr) {
    // The copy gives execve writable strings that live until the call; with no environment passed,
    // the process's own is used.
    env_copy = *environment;
    for (auto& e : env_copy) envp.push_back(e.data());
    envp.push_back(nullptr);
  }
  ::execve(program.c_str(), argv.data(), environment != nullptr ? envp.data() : environ);
  return dori::Error::from_errno();
}

// The inherited environment with DORI_ENGINE=java.
std::vector<std::string> java_engine_environment() {
  std::vector<std::string> out;
  for (char** e = environ; e != nullptr && *e != nullptr; ++e) {
    // An inherited entry is left out, since with two entries of the same name it would be up to
    // the reader which one counts.
    if (!std::string_view(*e).starts_with("DORI_ENGINE=")) out.emplace_back(*e);
  }
  out.emplace_back("DORI_ENGINE=java");
  return out;
}

// The first --engine= argument decides and ends the search, even when its value is unknown and
// nothing is saved. Failing to save is ignored: the start goes on with the choice stored before.
void apply_engine_argument(const fs::path& data, const std::vector<std::string>& args) {
  for (const std::string& arg : args) {
    if (!arg.starts_with("--engine=")) continue;
    const std::string_view value = std::string_view(arg).substr(9);
    if (dori::ascii::equal_ignoring_case(value, "auto")) {
      (void)save_engine_choice(data, "auto");
    } else if (auto engine = us_ns::parse_engine(value)) {
      (void)save_engine_choice(data, us_ns::engine_name(*engine));
    }
    return;
  }
}

// Replaces this process with the installed launcher when the Java side started it and the engine
// in force is Java. The engine comes from the property, then the saved choice, then the policy
// file, and Java stands in when none of them names one. It returns when no hand-back is due, when
// there is no --installed-exe= argument or when the replacement failed, and the native start then
// continues.
void hand_back_to_java(const fs::path& data, const std::vector<std::string>& args) {
  if (!property_is_true("dori.fromJava")) return;
  std::optional<us_ns::Engine> engine;
  if (auto prop = properties::get("dori.engine")) engine = us_ns::parse_engine(*prop);
  if (!engine) engine = engine_in_file(data / "launcher-engine");
  if (!engine) engine = engine_in_file(data / "launcher-engine-policy");
  if (args.empty() || engine.value_or(us_ns::Engine::Java) != us_ns::Engine::Java) return;
  for (const std::string& arg : args) {
    if (!arg.starts_with("--installed-exe=")) continue;
    // DORI_ENGINE=java tells the new process the engine, while forwarded_args takes out the
    // arguments meant for this one, --installed-exe= among them.
    const auto environment = java_engine_environment();
    (void)replace_process(arg.substr(16), forwarded_args(args), &environment);
    return;
  }
}

// The boot counter of a version: the number of this hop, or nothing when the
// version has failed to start twice.
std::optional<std::uint32_t> next_boot_count(const us_ns::UpdateService& us, const fs::path& native,
                                             const std::string& version) {
  // Traced over several starts: with no counter the result is 1, and hop_to_current writes it. If
  // that start never confirms, the next one reads 1 and returns 2. If that fails too, a start more
  // than 90 s later finds a stale 2, writes the "failed-" marker and returns nothing. A start
  // within the 90 s returns 3 instead and condemns nothing.
  const fs::path counter = native / ("booting-" + version);
  std::error_code ec;
  if (!fs::exists(fs::symlink_status(counter, ec))) return 1;
  const auto modified = platform::modified_millis(counter);
  const std::int64_t now = dori::clock::now_millis();
  // A modification time in the future, as after the clock was set back, does not count as stale.
  const bool stale = modified && *modified <= now && now - *modified > kStaleBootMs;
  auto text = dori_core::files::read_file(counter);
  // The counter exists but can't be read, so one earlier start is assumed; text that is no number
  // is taken as 1 and leads to the same result.
  if (!text) return 2;
  const std::uint32_t n = parse_attempt_count(*text).value_or(1);
  if (stale && n >= 2) {
    (void)dori_core::files::write_atomic(native / ("failed-" + version), "didn't start twice");
    us_ns::log(us.env, "App update " + version + " didn't start twice - using the installed " + us.env.launcher_version);
    return std::nullopt;
  }
  return n + 1;
}

// Starts the version named in current.txt when it is newer than the installed one, complete and
// not marked as failed. Each return leaves the installed version running. A process that already
// carries a hop version stops at the first test, which keeps a started version from hopping again
// and again.
void hop_to_current(const us_ns::UpdateService& us, const std::vector<std::string>& args) {
  if (!us.installed_exe || property_is_true("dori.noAppUpdate") || us.hop_version) return;
  const fs::path native = native_dir(us.env);
  auto current = dori_core::files::read_file(native / "current.txt");
  if (!current) return;
  const std::string version = trimmed(*current);
  std::string joined;
  for (const auto& arg : args) joined += (joined.empty() ? "" : ", ") + arg;
  us_ns::log(us.env, "[hop] installed " + us.env.launcher_version + ", current.txt " + version + ", args [" + joined +
                         "]");
  // An installer has caught up with the unpacked version or passed it, so the unpacked folders
  // have no more use. With 1.4.0 installed and 1.4.0 in current.txt they are all removed.
  if (dori_core::mods::compare_versions(version, us.env.launcher_version) <= 0) {
    us_ns::log(us.env, "[hop] installed version is as new - removing unpacked versions");
    remove_unpacked_versions(us.env, std::nullopt);
    return;
  }
  // The version becomes part of folder and marker names below, so text with a slash or ".." must
  // not get past this point.
  if (!check_plain_file_name(version)) return;
  const auto binary = manifest_binary(native / version);
  std::error_code ec;
  const bool failed = fs::exists(native / ("failed-" + version), ec);
  if (!binary || failed) {
    us_ns::log(us.env, "[hop] not starting " + version + ": binary " + (binary ? "true" : "false") +
                           ", failed marker " + (failed ? "true" : "false"));
    return;
  }
  const auto count = next_boot_count(us, native, version);
  if (!count) return;
  // Must happen before the replacement, as no code here runs after it. If the counter can't be
  // written the hop is dropped, because a version that fails to start would otherwise be tried
  // without end.
  if (!dori_core::files::write_atomic(native / ("booting-" + version), std::to_string(*count))) return;
  us_ns::log(us.env, "Starting the installer-free update " + version + " (installed " + us.env.launcher_version + ")");
  std::vector<std::string> forwarded = args;
  // These two arguments are what find_install reads in the new process; they make is_hop true
  // there, so that it can clear its own counter.
  forwarded.push_back("--app-hop=" + version);
  forwarded.push_back("--installed-exe=" + us.installed_exe->string());
  const auto failure = replace_process(*binary, forwarded, nullptr);
  // Reached only when the replacement failed. The counter stays, so this attempt is counted as
  // well.
  us_ns::log(us.env, "App update hop failed: " + failure.full());
}

std::string local_time_with_millis() {
  const std::int64_t millis = dori::clock::now_millis();
  const std::time_t seconds = static_cast<std::time_t>(millis / 1000);
  // tm counts years from 1900 and months from 0, hence the additions below. If the conversion
  // fails, a zeroed time is printed and the start is not held up.
  std::tm tm{};
  if (::localtime_r(&seconds, &tm) == nullptr) tm = std::tm{};
  char text[48];
  std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%03d", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday,
                tm.tm_hour, tm.tm_min, tm.tm_sec, static_cast<int>(millis % 1000));
  return text;
}

// logs/launcher.log starts empty each run; the previous run's log becomes
// launcher.log.1. False when the log could not be opened.
bool open_launcher_log(const dori_core::Env& env, const fs::path& data) {
  if (log::has_log_file()) return true;
  const fs::path logs = data / "logs";
  const fs::path file = logs / "launcher.log";
  std::error_code ec;
  fs::create_directories(logs, ec);
  // exists clears ec for a file that is merely absent, so a first run goes on to create the log. A
  // failed rename sets ec and skips the truncating open, which keeps the old log's contents.
  if (!ec && fs::exists(file, ec)) fs::rename(file, logs / "launcher.log.1", ec);
  if (!ec) {
    dori::UniqueFd created(::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666));
    if (!created.valid()) ec = std::error_code(errno, std::generic_category());
  }
  if (ec) {
    std::fprintf(stderr, "%s\n", ec.message().c_str());
    return false;
  }
  // Both loggers get the path only after the file could be created, and before the first line is
  // written.
  log::set_log_path(file);
  dori_core::set_log_path(file);
  log::install_panic_hook(nullptr);
  log::write_line("==== Dori Client Launcher " + env.launcher_version + " starting - " + local_time_with_millis() +
                      " - " + platform::kOsName + " " + platform::os_version() + " - native ====",
                  false);
  return true;
}

// The request line for the running launcher, and the launch text.
std::pair<std::string, std::optional<std::string>> request_of(const std::vector<std::string>& args) {
  // "--launch main --ai --ai-port 5000" gives the launch text "main", a tab, "--ai --ai-port
  // 5000", and the request is the same text after "launch ". The last --launch wins. Without one
  // the request is "show" and the extras are dropped.
  std::optional<std::string> profile;
  std::string extras;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    const bool has_value = i + 1 < args.size();
    if (arg == "--launch" && has_value) {
      profile = args[i + 1];
    } else if (arg == "--ai" || arg == "--visible" || arg == "--hidden") {
      extras += " " + arg;
    } else if (arg == "--ai-port" && has_value) {
      extras += " --ai-port " + args[i + 1];
    }
  }
  if (!profile) return {"show", std::nullopt};
  std::string launch = *profile + "\t" + trimmed(extras);
  return {"launch " + launch, launch};
}

// Takes an optional sign and up to 19 digits. Nineteen nines still fit into 64 unsigned bits, so
// the sum can't wrap and the range is tested once at the end. A negative number may reach 2^63,
// one more than a positive one, and is negated while unsigned, where that can't overflow.
std::optional<std::int64_t> signed_decimal(std::string_view text) {
  bool negative = false;
  if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  if (text.empty() || text.size() > 19) return std::nullopt;
  std::uint64_t n = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    n = n * 10 + static_cast<std::uint64_t>(c - '0');
  }
  if (n > static_cast<std::uint64_t>(INT64_MAX) + (negative ? 1 : 0)) return std::nullopt;
  return negative ? static_cast<std::int64_t>(0 - n) : static_cast<std::int64_t>(n);
}

// Walks backwards over neighbouring pairs, flag at i - 2 and value at i - 1, so the last usable
// --after-update wins. A value that is no number is passed over for an earlier pair, but a number
// outside the range ends the search with nothing.
std::optional<pid_t> previous_launcher(const std::vector<std::string>& args) {
  for (std::size_t i = args.size(); i >= 2; --i) {
    if (args[i - 2] != "--after-update") continue;
    const auto value = signed_decimal(trimmed(args[i - 1]));
    if (!value) continue;
    if (*value < 1 || *value > 4'294'967'295LL) return std::nullopt;
    return static_cast<pid_t>(*value);
  }
  return std::nullopt;
}

// Whether the process still runs (a zombie has ended).
bool is_alive(pid_t pid) {
  auto stat = dori_core::files::read_file("/proc/" + std::to_string(pid) + "/stat");
  if (!stat) return false;
  // The line reads like "4321 (name) S 1 ...", and the name may itself hold spaces and brackets.
  // Only the last closing bracket surely ends it; the state letter stands two characters further
  // on.
  const auto close = stat->rfind(')');
  if (close == std::string::npos || close + 2 >= stat->size()) return false;
  const char state = (*stat)[close + 2];
  return state != 'Z' && state != 'X' && state != 'x';
}

// Waits for the launcher that was updated to end, then tries for the lock. Neither timeout stops
// the start: after an update the user should still get a launcher, so boot keeps its initial lock
// state if the lock stays held.
void wait_and_lock(const us_ns::UpdateService& us, const fs::path& data, const std::string& request, pid_t previous,
                   Boot& boot) {
  const std::string label = is_hop(us) ? *us.hop_version : "null";
  us_ns::log(us.env, "[start] " + us.env.launcher_version + " started after an update (hop " + label +
                         "), waiting for the old launcher (pid " + std::to_string(previous) + ")");
  const auto started = dori::clock::steady_now();
  bool alive = true;
  // The process is checked before the time, so alive holds the latest answer when the loop ends
  // and tells a timeout from a real exit.
  while ((alive = is_alive(previous)) && dori::clock::steady_now() - started < kOldLauncherWait) {
    dori::clock::sleep(kOldLauncherPoll);
  }
  if (alive) {
    us_ns::log(us.env, "[start] old launcher still running after 30 s (timeout)");
  } else {
    const auto waited = std::chrono::duration_cast<std::chrono::milliseconds>(dori::clock::steady_now() - started);
    us_ns::log(us.env, "[start] old launcher gone after " + std::to_string(waited.count()) + " ms");
  }
  for (int attempt = 1; attempt <= kLockTries; ++attempt) {
    auto acquired = single_instance::acquire(data, request);
    if (acquired.next == single_instance::Next::GoOn) {
      boot.lock_status = 1;
      boot.lock = std::move(acquired.lock);
      break;
    }
    if (attempt < kLockTries) dori::clock::sleep(kLockPause);
  }
  us_ns::log(us.env, std::string("[start] single-instance lock ") +
                         (boot.lock_status == 1 ? "taken" : "still held - starting anyway"));
}

// Deletes "booting-{hop version}" in a process the hop started; errors are
// ignored.
void clear_hop_marker(const us_ns::UpdateService& us) {
  if (is_hop(us)) (void)remove_if_present(native_dir(us.env) / ("booting-" + *us.hop_version));
}

}  // namespace

// Called once a hopped version has proved that it runs. Removing the counter makes the next start
// count from 1 again; a counter left in place would add up over good starts until the version was
// marked as failed.
void confirm_hop(const us_ns::UpdateService& us, std::string_view how) {
  if (!is_hop(us)) return;
  us_ns::log(us.env, "[hop] " + *us.hop_version + " is up (" + std::string(how) + ")");
  clear_hop_marker(us);
}

dori::Status save_engine_choice(const fs::path& data_dir, std::string_view choice) {
  const fs::path file = data_dir / "launcher-engine";
  // "auto" is stored as the absence of the file, which lets hand_back_to_java fall through to the
  // policy file.
  if (choice == "auto") return remove_if_present(file);
  if (auto st = dori_core::files::create_dirs(data_dir); !st) return st;
  return dori_core::files::write_atomic(file, std::string(choice));
}

// Drops what describes this process and would mislead the next one: its hop, its installed
// program, its Java origin and an engine choice already applied. Matching is by prefix, so the -D
// arguments go with or without a value.
std::vector<std::string> forwarded_args(std::span<const std::string> args) {
  std::vector<std::string> out;
  for (const std::string& arg : args) {
    bool dropped = false;
    for (const char* prefix : {"--app-hop=", "--installed-exe=", "-Ddori.fromJava", "-Ddori.installedJava", "--engine="}) {
      dropped = dropped || arg.starts_with(prefix);
    }
    if (!dropped) out.push_back(arg);
  }
  return out;
}

// "+2" followed by a line break gives 2, while empty text, "-1" and "2x" give nothing. The limit
// is tested after each digit, so n never grows beyond what 64 bits hold, however long the text is.
std::optional<std::uint32_t> parse_attempt_count(std::string_view text) {
  const std::string digits = trimmed(text);
  std::string_view rest = digits;
  if (rest.starts_with("+")) rest.remove_prefix(1);
  if (rest.empty()) return std::nullopt;
  std::uint64_t n = 0;
  for (char c : rest) {
    if (c < '0' || c > '9') return std::nullopt;
    n = n * 10 + static_cast<std::uint64_t>(c - '0');
    if (n > UINT32_MAX) return std::nullopt;
  }
  return static_cast<std::uint32_t>(n);
}

BootResult hop(const dori_core::Env& env, std::shared_ptr<Service> service, const std::vector<std::string>& args,
               std::optional<InstallInfo> install) {
  // Comes first because the steps below read launcher properties.
  properties::set_launcher_property(args);
  auto boot = std::make_unique<Boot>();
  boot->update_service = us_ns::UpdateService::create(env, install ? std::move(*install) : find_install(args),
                                                      std::move(service));
  const us_ns::UpdateService& us = *boot->update_service;
  const fs::path data = dori_core::files::data_dir(env);

  // The order matters: an engine given as an argument is saved before hand_back_to_java reads the
  // file, and the engine is settled before a newer native version is looked for.
  apply_engine_argument(data, args);
  hand_back_to_java(data, args);
  hop_to_current(us, args);

  const auto [request, launch] = request_of(args);
  boot->launch = launch;
  // The single-instance step comes before the launcher log, so that a second
  // start never rotates the log of the launcher that runs.
  if (const auto previous = previous_launcher(args)) {
    // After an update the old launcher is expected to be still closing, so a held lock is waited
    // out here, where a normal start would give up.
    wait_and_lock(us, data, request, *previous, *boot);
  } else if (!properties::get("dori.launcherTour")) {
    auto acquired = single_instance::acquire(data, request);
    if (acquired.next == single_instance::Next::Stop) {
      log::write_line(acquired.delivered
                          ? "[INFO] Launcher already running - brought it to the front instead of starting a second one"
                          : "[INFO] Launcher already running but it didn't answer; no second one is started",
                      false);
      // This version did start and stops only because another launcher runs, so the counter must
      // not be held against it.
      clear_hop_marker(us);
      // A null boot tells the caller to exit; the flag says whether the running launcher took the
      // request.
      return BootResult{nullptr, acquired.delivered};
    }
    boot->lock_status = 1;
    boot->lock = std::move(acquired.lock);
  }

  if (open_launcher_log(env, data)) {
    if (auto st = native_crash::install_crash_log(data / "logs", env.launcher_version); !st) {
      log::warn("Couldn't set up the native crash log", st.error());
    }
  }
  boot->safe_graphics = native_crash::check_previous_run(env);
  if (env.dev) move_dev_profiles(env);
  return BootResult{std::move(boot), true};
}

}  // namespace dori_system::app_update
