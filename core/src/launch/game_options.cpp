#include "dori/core/launch/game_options.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <system_error>

#include "dori/ascii.hpp"
#include "dori/core/files/dir_entries.hpp"
#include "dori/core/files/files.hpp"
#include "dori/core/files/text.hpp"
#include "dori/core/instance/paths.hpp"
#include "dori/core/launch/renderer.hpp"
#include "dori/core/log.hpp"
#include "dori/unique_fd.hpp"
#include "dori/utf8.hpp"
#include "dori/core/folder_io.hpp"

namespace dori_core::launch {
namespace {

namespace fs = std::filesystem;

bool starts_with(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }

bool any_starts_with(const std::vector<std::string>& lines, std::string_view key) {
  return std::any_of(lines.begin(), lines.end(), [&](const std::string& l) { return starts_with(l, key); });
}

// Far above any real options file.
constexpr std::size_t kMaxOptionsBytes = 16u << 20;

void warn_first_run(const dori::Error& e) { log_warn("Couldn't write the starting video settings: " + e.full()); }

}  // namespace

dori::Result<std::vector<std::string>> read_lines(const fs::path& file) {
  // The game writes these files: a link in their place is never followed.
  auto text = folder_io::read_regular(AT_FDCWD, file, kMaxOptionsBytes);
  if (!text) {
    if (text.error().code == std::errc::no_such_file_or_directory) return std::vector<std::string>{};
    return text.error();
  }
  if (!dori::utf8::valid(*text)) {
    return dori::Error(dori::ErrorKind::Io, "stream did not contain valid UTF-8",
                       std::make_error_code(std::errc::illegal_byte_sequence));
  }
  std::vector<std::string> lines;
  std::string_view rest = *text;
  while (!rest.empty()) {
    const std::size_t end = rest.find('\n');
    std::string_view line = rest.substr(0, end);
    if (end != std::string_view::npos && line.ends_with('\r')) line.remove_suffix(1);
    lines.emplace_back(line);
    if (end == std::string_view::npos) break;
    rest.remove_prefix(end + 1);
  }
  return lines;
}

dori::Status write_lines(const fs::path& file, const std::vector<std::string>& lines) {
  if (file.has_parent_path()) {
    if (auto made = files::create_dirs(file.parent_path()); !made) return made;
  }
  std::string bytes;
  for (const std::string& line : lines) {
    bytes += line;
    bytes += '\n';
  }
  // One fixed name whatever the target is called; a failed write or rename
  // removes it again.
  const fs::path tmp = file.parent_path() / "options.txt.dori-tmp";
  dori::UniqueFd fd(::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666));
  if (!fd) return dori::Error::from_errno();
  dori::Status done = dori::write_all(fd.get(), bytes.data(), bytes.size());
  if (done && (::fsync(fd.get()) != 0 || !fd.close())) done = dori::Error::from_errno();
  if (done && ::rename(tmp.c_str(), file.c_str()) != 0) done = dori::Error::from_errno();
  if (!done) ::unlink(tmp.c_str());
  return done;
}

dori::Status set_option_line(const fs::path& options_file, std::string_view key, const std::string& line) {
  auto lines = read_lines(options_file);
  if (!lines) return lines.error();
  bool found = false;
  for (auto& l : *lines) {
    if (starts_with(l, key)) {
      l = line;
      found = true;
    }
  }
  if (!found) lines->push_back(line);
  return write_lines(options_file, *lines);
}

bool has_sarcio_jar(const fs::path& mods_dir) {
  files::DirEntries entries(mods_dir);
  while (auto entry = entries.next()) {
    const std::string name = dori::ascii::lower(entry->file_name);
    if (name.starts_with("sarcio") && name.ends_with(".jar")) return true;
  }
  return false;
}

void apply_first_run_options(const fs::path& profile_dir, bool legacy) {
  const fs::path marker = profile_dir / "dori-first-run-options.done";
  std::error_code ec;
  if (fs::exists(marker, ec)) return;

  const fs::path options_file = profile_dir / "options.txt";
  auto lines = read_lines(options_file);
  if (!lines) return warn_first_run(lines.error());

  if (!any_starts_with(*lines, "maxFps:")) {
    std::vector<std::string> add = {"maxFps:260"};
    if (!any_starts_with(*lines, "enableVsync:")) add.emplace_back("enableVsync:false");
    if (legacy) {
      if (!any_starts_with(*lines, "renderClouds:")) add.emplace_back("renderClouds:fast");
      if (!any_starts_with(*lines, "entityShadows:")) add.emplace_back("entityShadows:false");
    }
    lines->insert(lines->end(), add.begin(), add.end());
    if (auto written = write_lines(options_file, *lines); !written) return warn_first_run(written.error());
    log_info("New profile: unlimited FPS and VSync off as starting video settings");
  }

  if (auto made = files::create_dirs(profile_dir); !made) return warn_first_run(made.error());
  if (auto written = files::write_atomic(marker, "1"); !written) warn_first_run(written.error());
}

void apply_pending_graphics_api(const fs::path& data_dir, const std::string& profile_id) {
  const fs::path pending = graphics_api_pending_file(data_dir, profile_id);
  auto text = files::read_file(pending);
  if (!text || !dori::utf8::valid(*text)) return;
  if (!set_options_backend(data_dir, profile_id, files::trim_java(*text))) return;
  std::error_code ec;
  fs::remove(pending, ec);
}

void apply_java_network_transport(const fs::path& profile_dir, bool legacy, std::string_view mc_version) {
  constexpr std::string_view kKey = "useNativeTransport:";
  if (has_sarcio_jar(profile_dir / "mods") || !legacy) return;
  const fs::path options_file = profile_dir / "options.txt";
  if (auto lines = read_lines(options_file)) {
    auto first = std::find_if(lines->begin(), lines->end(), [&](const std::string& l) { return starts_with(l, kKey); });
    if (first != lines->end() && *first == "useNativeTransport:false") return;
  }
  if (auto set = set_option_line(options_file, kKey, "useNativeTransport:false"); !set) {
    log_warn("Couldn't switch Minecraft " + std::string(mc_version) + " to Java's network transport: " +
             set.error().full());
  }
}

}  // namespace dori_core::launch
