#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <charconv>
#include <cstdio>

#include "dori/core/files/files.hpp"
#include "dori/core/folder_io.hpp"
#include "dori/core/sandbox/sandbox.hpp"
#include "dori/core/trusted_files.hpp"
#include "dori/sandbox/backend/pathset.hpp"
#include "dori/unique_fd.hpp"

namespace dori_core::sandbox {

namespace {

namespace fs = std::filesystem;
namespace pathset = modrinth_sandbox::backend::pathset;

constexpr std::size_t kStartLimit = std::size_t{16} << 20;
constexpr std::string_view kNativesOption = "-Djava.library.path=";
constexpr std::string_view kHomeOption = "-Ddori.home=";

// Java options whose value is the next argument.
constexpr std::array<std::string_view, 11> kValueOptions = {
    "-p",          "--module-path",   "--upgrade-module-path", "--add-modules", "--enable-native-access",
    "--add-reads", "--add-exports",   "--add-opens",           "--limit-modules", "--patch-module",
    "--source"};

// Folders of the data folder the game never changes.
constexpr std::array<const char*, 4> kDataFolders = {"config", "launcher-native", "runtimes", "gamedata"};

bool is_classpath_option(std::string_view arg) {
  return arg == "-cp" || arg == "-classpath" || arg == "--class-path" || arg.starts_with("--class-path=");
}

// Options that start a jar or a module instead of a main class.
bool starts_other_than_a_class(std::string_view arg) {
  return arg == "-jar" || arg == "-m" || arg == "--module" || arg.starts_with("--module=");
}

// The folder that holds `path`; none for an empty path or a bare root.
std::optional<fs::path> parent_of(const fs::path& path) {
  const auto parts = pathset::components(path);
  if (parts.empty() || (parts.size() == 1 && parts.front() == path.root_path())) return std::nullopt;
  fs::path parent;
  for (std::size_t i = 0; i + 1 < parts.size(); ++i) parent /= parts[i];
  return parent;
}

// The path an option names after its first "=", when it is an existing
// absolute path outside the game folder.
std::optional<fs::path> outside_path(const std::string& option, const fs::path& game_dir) {
  const auto eq = option.find('=');
  if (eq == std::string::npos || eq + 1 >= option.size() || option[eq + 1] != '/') return std::nullopt;
  const fs::path path = option.substr(eq + 1);
  std::error_code ec;
  if (!fs::exists(path, ec) || pathset::holds(game_dir, path)) return std::nullopt;
  return path;
}

fs::path sandbox_home(const Start& start) { return fs::path(start.game_dir) / "sandbox-home"; }

// Takes the JVM options apart into the settings: the natives folder, the
// client mod's home moved into the sandbox, and outside paths to expose.
class JvmOptions {
 public:
  JvmOptions(const Start& start, modrinth_sandbox::LaunchSettings& out) : start_(start), out_(out) {}

  // The option at `i` (with its value when it takes one); gives the index
  // after it.
  dori::Result<std::size_t> take(std::size_t i) {
    const std::string& arg = start_.args[i];
    if (arg.starts_with('@')) return dori::Error("argument files are not supported: " + arg);
    if (is_classpath_option(arg)) return dori::Error("more than one classpath");
    if (starts_other_than_a_class(arg)) return dori::Error("no main class");
    if (std::find(kValueOptions.begin(), kValueOptions.end(), arg) != kValueOptions.end()) {
      if (i + 1 >= start_.args.size()) return dori::Error("no main class");
      out_.jvm_options.push_back(arg);
      out_.jvm_options.push_back(start_.args[i + 1]);
      return i + 2;
    }
    if (arg.starts_with(kNativesOption)) {
      natives = arg.substr(kNativesOption.size());
    } else if (arg.starts_with(kHomeOption)) {
      out_.jvm_options.push_back(std::string(kHomeOption) + (sandbox_home(start_) / "dori").string());
    } else {
      out_.jvm_options.push_back(arg);
      if (auto path = outside_path(arg, start_.game_dir)) out_.outside_paths.push_back(std::move(*path));
    }
    return i + 1;
  }

  std::optional<std::string> natives;

 private:
  const Start& start_;
  modrinth_sandbox::LaunchSettings& out_;
};

// The data folders the sandbox keeps read-only.
void protect(const Start& start, modrinth_sandbox::LaunchSettings& out) {
  fs::path game_dir = fs::path(start.game_dir).lexically_normal();
  if (!game_dir.has_filename()) game_dir = game_dir.parent_path();
  if (game_dir.parent_path().filename() == "instances") {
    const fs::path data = game_dir.parent_path().parent_path();
    for (const char* name : kDataFolders) out.write_protected.push_back(data / name);
  }
  const fs::path game_data = out.assets_dir.parent_path();
  if (game_data.filename() == "gamedata" &&
      std::find(out.write_protected.begin(), out.write_protected.end(), game_data) == out.write_protected.end())
    out.write_protected.push_back(game_data);
}

// Holds every trusted file in the profile folder `dir` for the run, in
// trusted_files::kNames' order, making the missing ones: the sandbox binds
// these very files read-only, whatever the game puts in their place
// meanwhile, and the launcher writes them in place while they are held. A
// link or anything else in the place of one refuses the start.
dori::Result<std::vector<trusted_files::Held>> hold_trusted_files(int dir) {
  std::vector<trusted_files::Held> out;
  for (std::string_view name : trusted_files::kNames) {
    auto held = trusted_files::hold(dir, name);
    if (!held) return held.error();
    out.push_back(std::move(*held));
  }
  return out;
}

// Lets the trusted files go, then removes those made for the game that are
// still empty and no other run holds.
void release(int dir, std::vector<trusted_files::Held> held) {
  std::vector<std::string_view> created;
  for (std::size_t i = 0; i < held.size(); ++i)
    if (held[i].created) created.push_back(trusted_files::kNames[i]);
  held.clear();
  for (std::string_view name : created) trusted_files::remove_if_unused(dir, name);
}

// Opens the start: the inherited descriptor `start` names, or the file, never
// through a link.
dori::Result<dori::UniqueFd> open_start(const std::string& start) {
  if (!start.starts_with(kStartFdOption)) {
    dori::UniqueFd file(::open(start.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (!file) return dori::Error::from_errno();
    return file;
  }
  const std::string_view number = std::string_view(start).substr(kStartFdOption.size());
  int fd = -1;
  const auto [end, ec] = std::from_chars(number.data(), number.data() + number.size(), fd);
  if (ec != std::errc() || end != number.data() + number.size() || fd < 0)
    return dori::Error("no start descriptor in " + start);
  // Kept from the sandbox, and closed once read.
  if (::fcntl(fd, F_SETFD, FD_CLOEXEC) != 0) return dori::Error::from_errno().wrap("the start descriptor");
  dori::UniqueFd out(fd);
  if (::lseek(fd, 0, SEEK_SET) != 0) return dori::Error::from_errno().wrap("the start descriptor");
  return out;
}

// The start's text. It decides what the sandbox exposes, so only a regular
// file of this user that no one else may read or change is taken.
dori::Result<std::string> read_start(const std::string& start) {
  auto fd = open_start(start);
  if (!fd) return fd.error();
  struct stat st{};
  if (::fstat(fd->get(), &st) != 0) return dori::Error::from_errno();
  if (!S_ISREG(st.st_mode)) return dori::Error("the start file is not a regular file");
  if (st.st_uid != ::geteuid()) return dori::Error("the start file belongs to another user");
  if ((st.st_mode & 07777) != 0600) {
    char mode[16];
    std::snprintf(mode, sizeof mode, "%04o", st.st_mode & 07777);
    return dori::Error(std::string("the start file has mode ") + mode + ", not 0600");
  }
  return folder_io::read_opened(std::move(*fd), "the start file", kStartLimit);
}

// Opens the profile folder (made when missing) and makes
// `sandbox-home/dori` beneath it, never through a link the game left there.
dori::Result<dori::UniqueFd> prepare_profile(const Start& start) {
  if (auto st = files::create_dirs(start.game_dir); !st) return st.error();
  auto dir = folder_io::open(start.game_dir);
  if (!dir) return dir.error().wrap("opening the profile folder " + start.game_dir);
  const std::array<std::string, 2> home = {"sandbox-home", "dori"};
  if (auto made = folder_io::open_below(dir->get(), home, true); !made)
    return made.error().wrap("creating sandbox-home/dori in the profile folder");
  return dir;
}

}  // namespace

dori::Result<modrinth_sandbox::LaunchSettings> launch_settings(const Start& start) {
  const auto& args = start.args;
  std::size_t cp = 0;
  while (cp < args.size() && args[cp] != "-cp" && args[cp] != "-classpath") ++cp;
  if (cp == args.size()) return dori::Error("no classpath");
  if (args.size() - cp - 1 < 2) return dori::Error("no main class");

  modrinth_sandbox::LaunchSettings out;
  JvmOptions options(start, out);
  for (std::size_t i = 0; i < cp;) {
    auto next = options.take(i);
    if (!next) return next.error();
    i = *next;
  }
  // Options may follow the class path too (a loader's or the launcher's own
  // properties); the main class is the first argument that is none.
  std::size_t main = cp + 2;
  while (main < args.size() && (args[main].starts_with('-') || args[main].starts_with('@'))) {
    auto next = options.take(main);
    if (!next) return next.error();
    main = *next;
  }
  if (main >= args.size()) return dori::Error("no main class");

  out.game_args.assign(args.begin() + static_cast<std::ptrdiff_t>(main) + 1, args.end());
  const std::string& classpath = args[cp + 1];
  for (std::size_t from = 0;;) {
    const auto colon = classpath.find(':', from);
    out.classpath.emplace_back(classpath.substr(from, colon - from));
    if (colon == std::string::npos) break;
    from = colon + 1;
  }

  if (!options.natives) return dori::Error("no natives folder");
  out.natives_dir = *options.natives;

  std::size_t assets = 0;
  while (assets < out.game_args.size() && out.game_args[assets] != "--assetsDir") ++assets;
  if (assets + 1 >= out.game_args.size()) return dori::Error("no assets folder");
  out.assets_dir = out.game_args[assets + 1];

  out.main_class = args[main];

  auto bin = parent_of(start.java);
  auto home = bin ? parent_of(*bin) : std::nullopt;
  if (!home) return dori::Error("no Java folder");
  out.java_home = std::move(*home);

  out.env = start.env;
  out.sandbox_home = sandbox_home(start);
  protect(start, out);
  return out;
}

dori::Result<int> run(const std::string& start, const Launcher& launcher) {
  auto text = read_start(start);
  if (!text) return text.error();
  auto parsed = parse_start(*text);
  if (!parsed) return parsed.error();
  // A start file carries the game's tokens; nothing needs it once it is read.
  if (!start.starts_with(kStartFdOption)) {
    std::error_code ignored;
    fs::remove(start, ignored);
  }

  auto dir = prepare_profile(*parsed);
  if (!dir) return dir.error();
  auto settings = launch_settings(*parsed);
  if (!settings) return settings.error();
  auto trusted = hold_trusted_files(dir->get());
  if (!trusted) return trusted.error();
  settings->game_dir_fd = dir->get();
  for (std::size_t i = 0; i < trusted->size(); ++i)
    settings->read_only_files.push_back({(*trusted)[i].file.get(), trusted_files::kNames[i]});
  auto code = launcher(*settings, parsed->game_dir);
  release(dir->get(), std::move(*trusted));
  return code;
}

int main(const std::optional<std::string>& start, const Launcher& launcher) {
  dori::Result<int> result = start ? run(*start, launcher) : dori::Result<int>(dori::Error("no start file"));
  if (result) return *result;
  std::fprintf(stderr, "[Dori sandbox] The sandbox could not start the game: %s\n", result.error().full().c_str());
  std::fputs("[Dori sandbox] Turn Sandbox off in this profile's settings to play without it.\n", stderr);
  return 1;
}

}  // namespace dori_core::sandbox
