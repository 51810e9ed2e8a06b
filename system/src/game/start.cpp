/*
 * Turns a stored profile into a running game process. launch() checks the profile, builds the
 * options, has the command prepared, opens the output log, starts the child either directly or
 * through this program acting as the sandbox wrapper, and passes the pid and the child's input
 * pipe to a watcher. A request for an AI launch waits in a mutex-guarded registry keyed by profile
 * id until a launch of that profile has been prepared. Failures come back as errors, except for
 * ai-launch.json, whose write failures are only logged.
 */
#include "dori/system/game/start.hpp"

#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

#include "dori/core/env.hpp"
#include "dori/core/files/files.hpp"
#include "dori/core/folder_io.hpp"
#include "dori/core/gson.hpp"
#include "dori/core/instance/instance.hpp"
#include "dori/core/json.hpp"
#include "dori/core/launch/prepare.hpp"
#include "dori/core/launch/supported_versions.hpp"
#include "dori/core/sandbox/sandbox.hpp"
#include "dori/core/settings/settings.hpp"
#include "dori/core/unicode_space.hpp"
#include "dori/system/ai_api.hpp"
#include "dori/system/game/env.hpp"
#include "dori/system/log.hpp"
#include "dori/system/properties.hpp"
#include "spawn.hpp"

namespace dori_system::game {
namespace {

namespace fs = std::filesystem;
using dori_core::launch::GameCommand;

#ifdef MFD_NOEXEC_SEAL
constexpr unsigned kNoExecSeal = MFD_NOEXEC_SEAL;
#else
constexpr unsigned kNoExecSeal = 0x0008U;  // Linux 6.3, newer than these headers
#endif

// ai-launch.json in the data folder tells the agent where the game listens.
void write_ai_launch_file(const fs::path& data_dir, const dori_core::instance::Instance& profile, std::uint16_t port,
                          bool hidden) {
  dori_core::Json record = dori_core::Json::object();
  if (profile.name) record["profile"] = *profile.name;
  if (profile.id) record["profileId"] = *profile.id;
  record["url"] = "http://127.0.0.1:" + std::to_string(port);
  record["port"] = port;
  record["hidden"] = hidden;
  record["startedAt"] = dori::clock::now_millis();
  const fs::path target = data_dir / "ai-launch.json";
  // Written beside the target and then renamed over it, so a reader finds either the old record or
  // the whole new one.
  const fs::path temp = data_dir / "ai-launch.json.tmp";
  // A failure here only costs the agent its hint; the launch goes on.
  auto written = dori_core::files::write_creating_dirs(temp, dori_core::gson::to_json_string(record));
  if (!written) {
    dori_system::log::warn("Couldn't write ai-launch.json", written.error());
    return;
  }
  std::error_code ec;
  fs::rename(temp, target, ec);
  if (ec) {
    dori_system::log::warn("Couldn't write ai-launch.json", dori::Error::io(ec));
    fs::remove(temp, ec);
  }
}

// The sandbox start holds the session's tokens and decides what the sandbox
// exposes: the wrapper reads it from an anonymous owner-only file that it
// inherits, which no game can reach, link or swap.
dori::Result<dori::UniqueFd> write_start(const GameCommand& command) {
  dori_core::sandbox::Start start;
  start.java = command.program.string();
  start.args = command.args;
  start.game_dir = command.game_dir.string();
  start.env = command.env;
  const std::string text = dori_core::sandbox::to_json(start);
  const auto failed = [](dori::Error cause) { return cause.wrap("writing the sandbox start"); };
  // Never executable; kernels before 6.3 know no such flag.
  dori::UniqueFd file(::memfd_create("dori-sandbox-start", MFD_CLOEXEC | kNoExecSeal));
  // EINVAL is how a kernel rejects an unknown flag, so only that error earns a second try without
  // the seal flag. Other failures are reported as they are.
  if (!file && errno == EINVAL) file = dori::UniqueFd(::memfd_create("dori-sandbox-start", MFD_CLOEXEC));
  if (!file || ::fchmod(file.get(), 0600) != 0) return failed(dori::Error::from_errno());
  if (auto written = dori::write_all(file.get(), text.data(), text.size()); !written) return failed(written.error());
  // The write left the offset at the end, and the copy that the child inherits shares that offset.
  // Without the rewind the wrapper would read an empty start.
  if (::lseek(file.get(), 0, SEEK_SET) != 0) return failed(dori::Error::from_errno());
  return file;
}

// The kernel's own link to the running executable, so the answer depends neither on argv[0] nor on
// PATH.
dori::Result<fs::path> this_program() {
  std::error_code ec;
  fs::path path = fs::read_symlink("/proc/self/exe", ec);
  if (ec) return dori::Error::io(ec);
  return path;
}

// The game's output log. Below the profile folder the game writes too: no
// link there is followed and only a regular file is written.
dori::Result<dori::UniqueFd> open_output_log(const GameCommand& command) {
  // Purely textual, with no look at the disk. With game_dir /p/g, the log /p/g/logs/a.log gives
  // logs/a.log and is opened beneath /p/g, while /p/a.log gives ../a.log, so its own parent folder
  // becomes the starting point.
  const fs::path inside = command.log_file.lexically_relative(command.game_dir);
  const bool below = !inside.empty() && *inside.begin() != "..";
  return dori_core::folder_io::open_file_beneath(below ? command.game_dir : command.log_file.parent_path(),
                                                 below ? inside : command.log_file.filename(),
                                                 O_WRONLY | O_CREAT | O_TRUNC);
}

// Without a watcher nobody would reap the child: it is ended and reaped here.
void end_unwatched(pid_t pid) {
  ::kill(pid, SIGKILL);
  // A signal can interrupt the wait before the child is reaped, and giving up then would leave a
  // zombie.
  while (::waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
  }
}

}  // namespace

void AiLaunches::put(const std::string& profile_id, AiLaunch entry) {
  std::lock_guard lock(mutex_);
  // A second request for the same profile replaces the first.
  entries_[profile_id] = entry;
}

std::optional<AiLaunch> AiLaunches::find(const std::string& profile_id) const {
  std::lock_guard lock(mutex_);
  auto it = entries_.find(profile_id);
  if (it == entries_.end()) return std::nullopt;
  return it->second;
}

// Finds and removes under one lock, so two callers can't both receive the same entry.
std::optional<AiLaunch> AiLaunches::take(const std::string& profile_id) {
  std::lock_guard lock(mutex_);
  auto node = entries_.extract(profile_id);
  if (!node) return std::nullopt;
  return node.mapped();
}

AiLaunches& ai_launches() {
  // Built on first use, and shared by the whole process.
  static AiLaunches registry;
  return registry;
}

StepTimer::StepTimer(dori_core::launch::Listener& inner) : inner_(inner), began_(dori::clock::steady_now()) {}

// Each call closes the step before it: the log line carries the old name and its time, then the
// new step begins. If "A" begins at 0 ms and "B" at 120 ms, the call for "B" logs that A took 120
// ms. The inner listener is called with the lock held, so it hears the steps in the order they are
// logged.
void StepTimer::phase(std::string_view text) {
  std::lock_guard lock(mutex_);
  const auto now = dori::clock::steady_now();
  const auto elapsed = now > began_ ? std::chrono::duration_cast<std::chrono::milliseconds>(now - began_).count() : 0;
  dori_system::log::info("[launch] " + step_ + " took " + std::to_string(elapsed) + " ms");
  step_ = text;
  began_ = now;
  inner_.phase(text);
}

// Splits the property at each bar without trimming: "-Xmx2G|-Da=b" gives two arguments, and "a||b"
// gives three with an empty one in the middle. An unset or blank property gives none.
std::vector<std::string> property_args(std::string_view name) {
  auto value = dori_system::properties::get(name);
  if (!value || dori_core::unicode_space::is_blank(*value)) return {};
  std::vector<std::string> out;
  std::string_view rest = *value;
  for (;;) {
    const std::size_t bar = rest.find('|');
    out.emplace_back(rest.substr(0, bar));
    if (bar == std::string_view::npos) return out;
    rest.remove_prefix(bar + 1);
  }
}

dori::Result<Launched> launch(const dori_core::Env& env, const dori_core::instance::Instance& profile,
                              const dori_core::launch::GameSession& session, dori_core::launch::Listener& listener,
                              const std::optional<std::string>& server, bool waiting_game, const StartHooks& hooks) {
  if (!profile.id) return dori::Error("profile without id");
  if (!profile.mc_version) return dori::Error("profile without version");
  // The row itself isn't needed here; the lookup only turns away unsupported versions before any
  // work is done.
  if (auto row = dori_core::launch::SupportedVersion::lookup(*profile.mc_version); !row) return row.error();
  const std::string& id = *profile.id;
  StepTimer timer(listener);

  dori_core::launch::LaunchOptions options;
  options.game_running = is_running(id) > 0;
  std::optional<AiLaunch> ai;
  // Only looked up, not taken, so that a launch that fails while being prepared leaves the request
  // for the next try. A waiting game leaves the entry alone.
  if (!waiting_game) ai = ai_launches().find(id);
  if (ai) options.ai_port = ai_api::pick_port(ai->base_port);
  // The player's last changes of the settings are in the file before the
  // game starts.
  dori_core::settings::Settings::flush_changes(env.data_dir);
  const auto settings = dori_core::settings::Settings::load(env.data_dir);
  if (ai) {
    auto token = ai_api::access_token(env);
    if (!token) return token.error();
    options.ai_token = std::move(*token);
    options.ai_window = ai->hidden ? 1 : 0;
  }
  options.jvm_args = property_args("dori.gameJvmArgs");
  options.game_args = property_args("dori.gameArgs");
  options.server = server;
  options.parked = waiting_game;

  auto prepared = hooks.prepare ? hooks.prepare(env, profile, session, settings, options, timer)
                                : dori_core::launch::prepare(env, profile, session, settings, options, timer);
  if (!prepared) return prepared.error();
  // Refers into `prepared`, which therefore has to live until the end of the function.
  const GameCommand& command = *prepared;

  // Preparation succeeded, so the request is used up now and the next ordinary launch of this
  // profile won't repeat it.
  if (ai) {
    (void)ai_launches().take(id);
    write_ai_launch_file(env.data_dir, profile, options.ai_port, options.ai_window == 1);
  }

  auto output = open_output_log(command);
  if (!output) return output.error();

  SpawnRequest request;
  // Declared outside the branch because request.passed is a bare number that owns nothing: the
  // file has to stay open until spawn_game has made its own copy.
  dori::UniqueFd sandbox_start;
  if (command.sandbox) {
    auto written = write_start(command);
    if (!written) return written.error();
    sandbox_start = std::move(*written);
    auto program = hooks.own_executable ? hooks.own_executable() : this_program();
    if (!program) return program.error().wrap("finding the launcher program");
    request.program = std::move(*program);
    // The wrapper is told the number the file has in the child, not the one it has here. It may be
    // 17 in this process, yet spawn_game places it on kPassedFd, so the option ends in 3.
    request.args = {"--dori-sandbox", std::string(dori_core::sandbox::kStartFdOption) + std::to_string(kPassedFd)};
    request.passed = sandbox_start.get();
  } else {
    request.program = command.program;
    request.args = command.args;
  }
  request.working_dir = command.game_dir;
  request.environment = game_environment(own_environment(), command.env);
  request.output = output->get();

  // Names the game's program even when the process started is the sandbox wrapper.
  const std::string starting = "starting " + command.program.string();
  auto spawned = spawn_game(request);
  if (!spawned) return spawned.error().wrap(starting);
  const pid_t pid = spawned->pid;
  // The pipe's writing end goes along with the pid, since closing it would give the child end of
  // input on its standard input.
  auto process = start_watcher(pid, std::move(spawned->input));
  if (!process) {
    end_unwatched(pid);
    return process.error().wrap(starting);
  }
  return Launched{command.log_file, command.launch_id, std::move(*process)};
}

}  // namespace dori_system::game
