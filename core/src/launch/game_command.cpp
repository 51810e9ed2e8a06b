/*
 * Builds the complete java command line for one game start, together with the folder, log file,
 * memory reserve and sandbox choice that go with it. build_command fills a placeholder table from
 * the session, profile and version metadata, then collects JVM and game arguments in two separate
 * lists and joins them around the classpath and main class at the end. On the way it can also
 * change options.txt and start a class-sharing dump through cds_flags, so calling it has effects
 * beyond its result. The small helpers before it parse and filter single arguments.
 */
#include "dori/core/launch/game_command.hpp"

#include <unistd.h>

#include <atomic>
#include <limits>
#include <optional>
#include <string_view>
#include <system_error>
#include <utility>

#include "dori/ascii.hpp"
#include "dori/core/env.hpp"
#include "dori/core/files/files.hpp"
#include "dori/core/instance/instance.hpp"
#include "dori/core/launch/arguments.hpp"
#include "dori/core/launch/cds.hpp"
#include "dori/core/launch/game_options.hpp"
#include "dori/core/launch/jvm_flags.hpp"
#include "dori/core/launch/listener.hpp"
#include "dori/core/launch/log_config.hpp"
#include "dori/core/launch/renderer.hpp"
#include "dori/core/log.hpp"
#include "dori/core/mods/vulkan_mod.hpp"
#include "dori/core/settings/settings.hpp"
#include "dori/core/unicode_space.hpp"
#include "game_files.hpp"

namespace dori_core::launch {
namespace {

namespace fs = std::filesystem;
using detail::member;
using detail::text_member;

constexpr const char* kLauncherName = "dado-divovu-launcher";
constexpr std::int64_t kMiB = 1'048'576;

// Null means physical_memory_bytes is used; atomic so the source can be swapped while another
// thread reads it.
std::atomic<InstalledMemoryFn> g_installed_memory{nullptr};

// sysconf gives -1 for a value it can't tell, which ends as 0 here and as the 8192 MB default in
// installed_memory_mb. A product too large for 64 bits is capped rather than wrapped to a small
// number.
std::uint64_t physical_memory_bytes() {
  const long pages = ::sysconf(_SC_PHYS_PAGES);
  const long page_size = ::sysconf(_SC_PAGE_SIZE);
  if (pages <= 0 || page_size <= 0) return 0;
  std::uint64_t bytes = 0;
  if (__builtin_mul_overflow(static_cast<std::uint64_t>(pages), static_cast<std::uint64_t>(page_size), &bytes))
    return std::numeric_limits<std::uint64_t>::max();
  return bytes;
}

std::string join(const std::vector<std::string>& parts, std::string_view separator) {
  std::string out;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    if (i > 0) out += separator;
    out += parts[i];
  }
  return out;
}

void append(std::vector<std::string>& to, const std::vector<std::string>& more) {
  to.insert(to.end(), more.begin(), more.end());
}

// The expanded `key` array of an `arguments` member; none when either is missing.
std::vector<std::string> expand_member(const Json* arguments, const char* key, const Substitutions& substitutions,
                                       const Features& features) {
  const Json* list = member(arguments, key);
  return list ? expand_arguments(*list, substitutions, features) : std::vector<std::string>{};
}

// These are dropped from the profile's own arguments because a JVM that no longer knows an option
// can refuse to start. The first list has to match whole; the second matches by prefix because a
// value follows, as in -XX:MaxPermSize=256m.
bool is_obsolete_jvm_flag(std::string_view arg) {
  for (std::string_view flag : {"-d64", "-d32", "-Xincgc", "-XX:+UseParNewGC", "-XX:+AggressiveOpts",
                                "-XX:+UseConcMarkSweepGC", "-XX:+CMSIncrementalMode",
                                "-XX:+CMSClassUnloadingEnabled", "-XX:+UseCMSInitiatingOccupancyOnly"}) {
    if (arg == flag) return true;
  }
  for (std::string_view prefix : {"-XX:PermSize=", "-XX:MaxPermSize=", "-XX:CMSInitiatingOccupancyFraction="}) {
    if (arg.starts_with(prefix)) return true;
  }
  return false;
}

// "host:port" with exactly one ":" after the first character; anything
// else is all host on the default port.
std::pair<std::string, std::string> host_and_port(const std::string& server) {
  // The second find keeps a bare IPv6 address whole: fe80::1 has two colons and becomes the host
  // with port 25565, while host:25570 splits into host and 25570.
  const std::size_t colon = server.find(':');
  if (colon != std::string::npos && colon != 0 && server.find(':', colon + 1) == std::string::npos)
    return {server.substr(0, colon), server.substr(colon + 1)};
  return {server, "25565"};
}

// javaw.exe beside a java.exe, when there is one.
fs::path executable(const fs::path& java) {
  if (!dori::ascii::equal_ignoring_case(java.filename().string(), "java.exe")) return java;
  const fs::path windowless = java.parent_path() / "javaw.exe";
  // With the error code, a failed lookup counts as no javaw.exe instead of throwing.
  std::error_code ec;
  return fs::is_regular_file(windowless, ec) ? windowless : java;
}

// Takes the "-cp" or "-classpath" pair out of a version's JVM arguments, so
// the classpath can stand right before the main class; gives its value.
std::optional<std::string> take_classpath(std::vector<std::string>& args) {
  // Stops at the first pair: -a -cp x -b gives x and leaves -a -b. The at + 1 test means a
  // trailing -cp without a value stays where it is, and at[1] is never read past the end.
  for (auto at = args.begin(); at != args.end() && at + 1 != args.end(); ++at) {
    if (*at != "-cp" && *at != "-classpath") continue;
    std::string value = std::move(at[1]);
    args.erase(at, at + 2);
    return value;
  }
  return std::nullopt;
}

// Reads the setting from the profiles on disk, so a choice saved after `given` was loaded still
// counts; `given` decides only when no stored profile has this id.
bool stored_sandbox(const fs::path& data_dir, const std::string& id, const instance::Instance& given) {
  for (const instance::Instance& stored : instance::load_all(data_dir)) {
    if (stored.id == id) return instance::sandbox_enabled(stored.extra);
  }
  return instance::sandbox_enabled(given.extra);
}

}  // namespace

InstalledMemoryFn set_installed_memory_source(InstalledMemoryFn source) { return g_installed_memory.exchange(source); }

std::int64_t installed_memory_mb() {
  InstalledMemoryFn source = g_installed_memory.load();
  // 4,194,304 pages of 4096 bytes are 17,179,869,184 bytes, so 16384 MB. Anything under 1 MB
  // rounds down to 0 and gets the default.
  const std::uint64_t mb = (source ? source() : physical_memory_bytes()) / kMiB;
  return mb == 0 ? 8192 : static_cast<std::int64_t>(mb);
}

dori::Result<GameCommand> build_command(const Env& env, const instance::Instance& profile, const std::string& id,
                                        const GameSession& session, const settings::Settings& settings,
                                        const LaunchOptions& options, const Prepared& prepared) {
  // Checked first, so a broken loader profile fails before options.txt is touched or a dump is
  // started.
  const std::string* main_class = text_member(&prepared.loader_profile, "mainClass");
  if (!main_class) return dori::Error("loader profile without mainClass");

  std::vector<std::string> classpath_parts;
  for (const Library& library : prepared.libraries) classpath_parts.push_back(library.path.string());
  classpath_parts.push_back(prepared.client_jar.string());
  const std::string classpath = join(classpath_parts, ":");

  const fs::path game_dir = instance::dir(env.data_dir, id);
  const std::string assets_root = (env.game_data_dir / "gamedata" / "assets").string();
  const std::string& mc_version = prepared.support.mc_version;
  const bool legacy = prepared.support.legacy;
  const Json& version = prepared.version_json;

  const std::string* asset_index = text_member(member(version, "assetIndex"), "id");
  const std::string* version_type = text_member(&version, "type");
  Substitutions substitutions = {
      {"auth_player_name", session.name},
      {"version_name", mc_version},
      {"game_directory", game_dir.string()},
      {"assets_root", assets_root},
      {"assets_index_name", asset_index ? *asset_index : ""},
      {"auth_uuid", session.uuid},
      {"auth_access_token", session.access_token},
      {"auth_xuid", ""},
      {"clientid", ""},
      {"user_type", "msa"},
      {"version_type", version_type ? *version_type : "release"},
      {"natives_directory", prepared.natives_dir.string()},
      {"launcher_name", kLauncherName},
      {"launcher_version", env.launcher_version},
      {"classpath", classpath},
      {"user_properties", "{}"},
      {"auth_session", session.access_token},
      {"game_assets", assets_root},
  };
  Features features;
  // A blank server text counts as none; otherwise the placeholder and the feature are set
  // together, before any argument list is expanded with them.
  const bool server_given = options.server && !unicode_space::is_blank(*options.server);
  if (server_given) {
    substitutions.emplace_back("quickPlayMultiplayer", *options.server);
    features.insert("is_quick_play_multiplayer");
  }

  const std::int64_t installed = installed_memory_mb();
  memory::MemoryPlan plan = memory::plan(env.data_dir, &profile, settings, installed, -1);
  // Comes before the log line below and command.reserve, which both read plan.reserve.
  memory::reserve_status(plan, installed, profile, options.jvm_args);
  log_info("Heap floor " + std::to_string(plan.heap_floor_mb) +
           " MB: " + std::string(memory::reserve_status_text(plan.reserve)));
  log_info("Launching " + profile.name.value_or("?") + " with " +
           memory::format_number(static_cast<double>(plan.heap_mb) / 1024.0, 1) + " GB, " +
           (plan.use_zgc ? "ZGC (low-pause)" : "G1") + " (" + join(plan.reasons, "; ") + ")");

  std::vector<std::string> jvm = jvm_flags(plan, prepared.java.major, instance::mods_dir(env.data_dir, id));
  append(jvm, cds_flags(prepared.java.path, prepared.java.major, game_dir));
  jvm.emplace_back("-Djava.net.preferIPv4Addresses=true");
  jvm.emplace_back(kNoLookupsOption);

  // The renderer choice below reads options.txt.
  apply_first_run_options(game_dir, legacy);
  apply_pending_graphics_api(env.data_dir, id);

  if (mods::vulkan_mod_patch(env, mc_version) && chosen_renderer(env, id, mc_version) == "vulkan") {
    jvm.emplace_back("-Ddori.vulkan=true");
    jvm.emplace_back("-Dorg.lwjgl.system.stackSize=512");
  }

  apply_java_network_transport(game_dir, legacy, mc_version);

  jvm.emplace_back("-Dfabric.noGui=true");
  std::string account = session.uuid;
  std::erase(account, '-');
  jvm.push_back("-Ddori.account=" + account);
  // A parked start gets no AI port or token, and neither does ai_window 2.
  if (options.ai_window != 2 && !options.parked) {
    jvm.push_back("-Ddori.aiApi=" + std::to_string(options.ai_port));
    jvm.push_back("-Ddori.aiToken=" + options.ai_token);
  }
  if (env.dev) jvm.push_back("-Ddori.home=" + env.data_dir.string());

  // The profile's own flags follow the launcher's because the JVM lets the last of two conflicting
  // settings win; version, loader and per-start arguments follow later still and can override
  // these in turn.
  if (profile.extra_jvm_args) {
    for (std::string_view arg : unicode_space::split(*profile.extra_jvm_args)) {
      if (is_obsolete_jvm_flag(arg)) {
        log_info("Left out JVM argument " + std::string(arg) + " - this Java no longer has it");
      } else {
        jvm.emplace_back(arg);
      }
    }
  }

  const Json* arguments = member(version, "arguments");
  std::string classpath_value = classpath;
  if (arguments) {
    std::vector<std::string> version_jvm = expand_member(arguments, "jvm", substitutions, features);
    // A classpath from the version's own list replaces the one built here; leaving the pair in the
    // list as well would give java two -cp options.
    if (auto given = take_classpath(version_jvm)) classpath_value = std::move(*given);
    append(jvm, version_jvm);
  } else {
    // Versions without an `arguments` object bring no JVM list, so the natives folder and launcher
    // identity are set by hand.
    jvm.push_back("-Djava.library.path=" + prepared.natives_dir.string());
    jvm.push_back(std::string("-Dminecraft.launcher.brand=") + kLauncherName);
    jvm.push_back("-Dminecraft.launcher.version=" + env.launcher_version);
  }
  if (prepared.log_config_option) jvm.push_back(*prepared.log_config_option);
  const Json* loader_arguments = member(prepared.loader_profile, "arguments");
  append(jvm, expand_member(loader_arguments, "jvm", substitutions, features));
  append(jvm, options.jvm_args);

  std::vector<std::string> game;
  if (arguments) {
    game = expand_member(arguments, "game", substitutions, features);
  } else if (const std::string* old_arguments = text_member(&version, "minecraftArguments")) {
    for (std::string_view arg : unicode_space::split(*old_arguments))
      game.push_back(substitute_placeholders(arg, substitutions));
  }
  // A version with `arguments` that isn't legacy can take the server through the
  // quickPlayMultiplayer placeholder; the others get the --server and --port pair.
  if (server_given && (!arguments || legacy)) {
    auto [host, port] = host_and_port(*options.server);
    append(game, {"--server", host, "--port", port});
  }
  append(game, expand_member(loader_arguments, "game", substitutions, features));
  append(game, options.game_args);

  GameCommand command;
  command.program = executable(prepared.java.path);

  const fs::path logs_dir = instance::logs_dir(env.data_dir, id);
  // The launch id in the name keeps the signal files of different starts apart.
  if (options.parked) {
    jvm.push_back("-Ddori.parkSignal=" + (logs_dir / ("park_" + prepared.launch_id + ".signal")).string());
    jvm.emplace_back("-Ddori.parked=true");
  }
  if (options.ai_window == 1 && !options.parked) jvm.emplace_back("-Ddori.hiddenWindow=true");

  // No MoltenVK on Linux, so the presentation settings add no environment.
  if (settings.mac_present_log) {
    const bool eligible = renderer_choice_offered(mc_version);
    std::string arm = "baseline";
    if (settings.mac_present_boost) {
      // An ineligible version is labelled like OpenGL: with the boost on, the arm is async-submit
      // only if the renderer choice is offered and isn't opengl.
      const bool vulkan = eligible && chosen_renderer(env, id, mc_version) != "opengl";
      arm = vulkan ? "async-submit" : "async-submit-ignored-opengl";
    }
    jvm.emplace_back("-Ddori.macPresentStats=true");
    jvm.push_back("-Ddori.macPresentArm=" + arm);
  }

  // java takes everything after the main class as the game's arguments, so JVM flags and classpath
  // have to stand before it. `jvm` is moved from here, so a new flag has to be added to it above
  // this line.
  command.args = std::move(jvm);
  command.args.emplace_back("-cp");
  command.args.push_back(std::move(classpath_value));
  command.args.push_back(*main_class);
  append(command.args, game);

  if (auto made = files::create_dirs(game_dir); !made) return made.error();
  command.reserve = plan.reserve;
  command.game_dir = game_dir;
  command.log_file = logs_dir / ("launcher_" + prepared.launch_id + ".log");
  command.launch_id = prepared.launch_id;
  command.sandbox = stored_sandbox(env.data_dir, id, profile);
  return command;
}

}  // namespace dori_core::launch
