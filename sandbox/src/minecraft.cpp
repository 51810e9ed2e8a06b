/*
 * Turns launch options into the full description of a sandboxed Java process: its arguments,
 * environment, readable and writable paths, and the rules that limit what may be exposed.
 * build_java_command resolves the instance folder first, because the write paths, the working
 * directory and the read-only files all build on it. The rules come from the real user's home and
 * search path, while the game itself is given a home inside the sandbox folder. Extra read paths
 * are checked against the finished rule list.
 */
#include "dori/sandbox/minecraft.hpp"

#include <pwd.h>
#include <unistd.h>

#include <array>
#include <cstdlib>

#include "dori/ascii.hpp"

namespace modrinth_sandbox::minecraft {
namespace {

using backend::pathset::Level;
using backend::pathset::PathRule;

constexpr std::array<const char*, 8> kJavaFolders = {"bin", "conf", "demo", "include", "jmods", "legal", "lib", "man"};
constexpr std::array<const char*, 5> kMinecraftShared = {"resourcepacks", "saves", "schematics", "screenshots",
                                                         "shaderpacks"};

// Locale, search path, and what a window and its sound need to reach the
// display and sound servers: without those the game's window cannot open.
constexpr std::array<const char*, 21> kInherited = {
    "PATH",        "LANG",      "LANGUAGE",          "LC_ALL",          "LC_ADDRESS",      "LC_COLLATE",
    "LC_CTYPE",    "LC_IDENTIFICATION", "LC_MEASUREMENT", "LC_MESSAGES", "LC_MONETARY",    "LC_NAME",
    "LC_NUMERIC",  "LC_PAPER",  "LC_TELEPHONE",      "LC_TIME",         "DISPLAY",         "WAYLAND_DISPLAY",
    "XAUTHORITY",  "XDG_RUNTIME_DIR", "PULSE_SERVER"};

// Order matters, because an Unblock lifts only the blocks that stand before it in the list. The
// fixed blocked paths therefore come last, where the Unblock rules for the Minecraft folders
// cannot reach them. With an empty home, only the search path rules remain.
std::vector<PathRule> rules_for(const fs::path& home) {
  std::vector<PathRule> rules;
  if (!home.empty()) {
    rules.push_back({Level::SoftBlock, home / ".config"});
    // The Minecraft launcher's own folder; the game content in it stays reachable.
    const fs::path minecraft = home / ".minecraft";
    rules.push_back({Level::SoftBlock, minecraft});
    for (const char* name : kMinecraftShared) rules.push_back({Level::Unblock, minecraft / name});
  }
  if (const char* search = std::getenv("PATH")) {
    std::optional<fs::path> keep;
    if (!home.empty()) {
      // The home folder is passed on resolved and in lower case, since paths are compared
      // case-folded. If PATH names the home itself, that entry then gets no write protection,
      // which would otherwise cover too much.
      if (auto resolved = backend::pathset::resolve_path(home)) keep = fs::path(dori::ascii::lower(resolved->native()));
    }
    auto protect = backend::pathset::write_protect_search_path(search, keep);
    rules.insert(rules.end(), protect.begin(), protect.end());
  }
  if (!home.empty()) {
    auto blocked = backend::pathset::blocked_paths(home);
    rules.insert(rules.end(), blocked.begin(), blocked.end());
  }
  return rules;
}

}  // namespace

// Prefers a non-empty HOME, then the user database. getpwuid_r can return 0 without finding an
// entry, hence the check of `found`. The result is an empty path when neither source gives a home,
// and callers have to expect that.
fs::path home_dir() {
  if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0') return home;
  std::array<char, 4096> buffer{};
  passwd entry{};
  passwd* found = nullptr;
  if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found != nullptr &&
      found->pw_dir != nullptr)
    return found->pw_dir;
  return {};
}

dori::Result<backend::SandboxCommand> build_java_command(LaunchOptions options) {
  std::error_code ec;
  const fs::path instance = fs::canonical(options.instance_dir, ec);
  if (ec) return dori::Error("Instance path could not be canonicalized");

  backend::SandboxCommand command;
  command.program = options.java_home / "bin" / "java";
  const fs::path game_home = options.sandbox_home / "home";
  const fs::path skins = options.assets_dir / "skins";

  command.read_paths = {options.java_home, options.natives_dir, options.assets_dir};
  for (const char* name : kJavaFolders) {
    // A subfolder that links elsewhere keeps its target readable.
    fs::path target = fs::canonical(options.java_home / name, ec);
    // A missing subfolder sets `ec` and is skipped. If `conf` links to /etc/java/conf, that target
    // is added; one that stays inside java_home is already covered by it.
    if (!ec && !backend::pathset::holds(options.java_home, target)) command.read_paths.push_back(std::move(target));
  }
  command.read_paths.insert(command.read_paths.end(), options.classpath.begin(), options.classpath.end());

  command.args = options.jvm_args;
  command.args.push_back("-Djava.library.path=" + options.natives_dir.string());
  command.args.push_back("-Duser.home=" + game_home.string());
  command.args.emplace_back("-cp");
  std::string classpath;
  for (std::size_t i = 0; i < options.classpath.size(); ++i) {
    const std::string& entry = options.classpath[i].native();
    // Java splits the class path at every colon, so a path containing one would be read as two
    // entries. Two clean entries /a.jar and /b.jar become /a.jar:/b.jar.
    if (entry.find(':') != std::string::npos) return dori::Error("path segment contains separator `:`");
    if (i > 0) classpath += ':';
    classpath += entry;
  }
  command.args.push_back(std::move(classpath));
  // Java hands everything after the main class to the game, so the JVM options have to be complete
  // by here.
  command.args.push_back(options.main_class);
  command.args.insert(command.args.end(), options.game_args.begin(), options.game_args.end());

  command.env = std::move(options.env);
  // Set after the caller's variables are taken over, so these three values replace any given under
  // the same names.
  command.env["INSIDE_MODRINTH_SANDBOX"] = "1";
  command.env["JAVA_HOME"] = options.java_home.string();
  command.env["HOME"] = game_home.string();

  // skins lies inside the assets folder, which is otherwise only readable.
  command.write_paths = {instance, skins, options.sandbox_home};
  command.create_dirs = {skins};

  command.rules = rules_for(home_dir());
  // Appended after the rules above, so none of their Unblock entries can lift this protection.
  for (const auto& folder : options.write_protected) command.rules.push_back({Level::HardBlockWrite, folder});

  backend::pathset::PathSet set;
  for (const auto& rule : command.rules) set.add(rule);
  for (auto& extra : options.extra_read_paths) {
    // A refused path is dropped without failing the launch. An accepted one becomes readable only,
    // even when the check would also allow writing.
    if (set.check_expose(extra)) command.read_paths.push_back(std::move(extra));
  }

  command.inherit_env.insert(kInherited.begin(), kInherited.end());
  backend::pathset::sort_unique(command.read_paths);
  backend::pathset::sort_unique(command.write_paths);
  // A negative descriptor means that the caller holds no open instance folder.
  if (options.instance_fd >= 0) command.held_folders.push_back({options.instance_fd, instance});
  // file.path has to be relative, since joining an absolute path would discard the instance
  // folder.
  for (const auto& file : options.read_only_files) command.read_only_files.push_back({file.fd, instance / file.path});
  command.working_dir = instance;
  return command;
}

}  // namespace modrinth_sandbox::minecraft
