#include <cstdio>

#include "dori/core/files/files.hpp"
#include "dori/core/sandbox/sandbox.hpp"

namespace dori_core::sandbox {

namespace {

namespace fs = std::filesystem;

constexpr std::string_view kNativesOption = "-Djava.library.path=";
constexpr std::string_view kHomeOption = "-Ddori.home=";

// The path's components, without "." and the empty name of a trailing "/".
std::vector<fs::path> components(const fs::path& path) {
  std::vector<fs::path> out;
  for (const fs::path& part : path)
    if (!part.empty() && part != ".") out.push_back(part);
  return out;
}

bool lies_inside(const fs::path& path, const fs::path& dir) {
  const auto inner = components(path);
  const auto outer = components(dir);
  if (outer.size() > inner.size()) return false;
  for (std::size_t i = 0; i < outer.size(); ++i)
    if (inner[i] != outer[i]) return false;
  return true;
}

// The folder that holds `path`; none for an empty path or a bare root.
std::optional<fs::path> parent_of(const fs::path& path) {
  const auto parts = components(path);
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
  if (!fs::exists(path, ec) || lies_inside(path, game_dir)) return std::nullopt;
  return path;
}

fs::path sandbox_home(const Start& start) { return fs::path(start.game_dir) / "sandbox-home"; }

}  // namespace

dori::Result<modrinth_sandbox::LaunchSettings> launch_settings(const Start& start) {
  const auto& args = start.args;
  std::size_t cp = 0;
  while (cp < args.size() && args[cp] != "-cp" && args[cp] != "-classpath") ++cp;
  if (cp == args.size()) return dori::Error("no classpath");
  if (args.size() - cp - 1 < 2) return dori::Error("no main class");

  modrinth_sandbox::LaunchSettings out;
  const fs::path game_dir = start.game_dir;
  std::optional<std::string> natives;
  for (std::size_t i = 0; i < cp; ++i) {
    const std::string& arg = args[i];
    if (arg.starts_with(kNativesOption)) {
      natives = arg.substr(kNativesOption.size());
    } else if (arg.starts_with(kHomeOption)) {
      out.jvm_options.push_back(std::string(kHomeOption) + (sandbox_home(start) / "dori").string());
    } else {
      out.jvm_options.push_back(arg);
      if (auto path = outside_path(arg, game_dir)) out.outside_paths.push_back(std::move(*path));
    }
  }

  out.game_args.assign(args.begin() + static_cast<std::ptrdiff_t>(cp) + 3, args.end());
  const std::string& classpath = args[cp + 1];
  for (std::size_t from = 0;;) {
    const auto colon = classpath.find(':', from);
    out.classpath.emplace_back(classpath.substr(from, colon - from));
    if (colon == std::string::npos) break;
    from = colon + 1;
  }

  if (!natives) return dori::Error("no natives folder");
  out.natives_dir = *natives;

  std::size_t assets = 0;
  while (assets < out.game_args.size() && out.game_args[assets] != "--assetsDir") ++assets;
  if (assets + 1 >= out.game_args.size()) return dori::Error("no assets folder");
  out.assets_dir = out.game_args[assets + 1];

  out.main_class = args[cp + 2];

  auto bin = parent_of(start.java);
  auto home = bin ? parent_of(*bin) : std::nullopt;
  if (!home) return dori::Error("no Java folder");
  out.java_home = std::move(*home);

  out.env = start.env;
  out.sandbox_home = sandbox_home(start);
  return out;
}

dori::Result<int> run(const fs::path& start_file, const Launcher& launcher) {
  auto text = files::read_file(start_file);
  if (!text) return text.error();
  auto start = parse_start(*text);
  if (!start) return start.error();
  // The file carries the game's tokens; nothing needs it once it is read.
  std::error_code ignored;
  fs::remove(start_file, ignored);

  if (auto st = files::create_dirs(sandbox_home(*start) / "dori"); !st) return st.error();
  auto settings = launch_settings(*start);
  if (!settings) return settings.error();
  return launcher(*settings, start->game_dir);
}

int main(const std::optional<fs::path>& start_file, const Launcher& launcher) {
  dori::Result<int> result = start_file ? run(*start_file, launcher) : dori::Result<int>(dori::Error("no start file"));
  if (result) return *result;
  std::fprintf(stderr, "[Dori sandbox] The sandbox could not start the game: %s\n", result.error().full().c_str());
  std::fputs("[Dori sandbox] Turn Sandbox off in this profile's settings to play without it.\n", stderr);
  return 1;
}

}  // namespace dori_core::sandbox
