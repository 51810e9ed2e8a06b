#include "dori/core/game_options.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <system_error>

#include "dori/core/dir_entries.hpp"
#include "dori/core/files.hpp"
#include "dori/core/files_text.hpp"
#include "dori/core/instance_paths.hpp"
#include "dori/core/log.hpp"
#include "dori/utf8.hpp"

namespace dori_core::launch {
namespace {

namespace fs = std::filesystem;

bool starts_with(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }

bool any_starts_with(const std::vector<std::string>& lines, std::string_view key) {
  return std::any_of(lines.begin(), lines.end(), [&](const std::string& l) { return starts_with(l, key); });
}

// Writes all bytes, syncs and closes; the descriptor is closed either way.
dori::Status write_and_close(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      auto err = dori::Error::from_errno();
      ::close(fd);
      return err;
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  if (::fsync(fd) != 0) {
    auto err = dori::Error::from_errno();
    ::close(fd);
    return err;
  }
  if (::close(fd) != 0) return dori::Error::from_errno();
  return dori::ok();
}

void warn_first_run(const dori::Error& e) { log_warn("Couldn't write the starting video settings: " + e.full()); }

}  // namespace

dori::Result<std::vector<std::string>> read_options(const fs::path& options_file) {
  auto text = files::read_file(options_file);
  if (!text) {
    if (text.error().code == std::errc::no_such_file_or_directory) return std::vector<std::string>{};
    return text.error();
  }
  std::vector<std::string> lines;
  std::string_view rest = *text;
  while (!rest.empty()) {
    std::size_t end = rest.find_first_of("\r\n");
    lines.emplace_back(rest.substr(0, end));
    if (end == std::string_view::npos) break;
    std::size_t skip = rest[end] == '\r' && end + 1 < rest.size() && rest[end + 1] == '\n' ? 2 : 1;
    rest.remove_prefix(end + skip);
  }
  return lines;
}

dori::Status write_options(const fs::path& options_file, const std::vector<std::string>& lines) {
  if (options_file.has_parent_path()) {
    if (auto made = files::create_dirs(options_file.parent_path()); !made) return made;
  }
  std::string bytes;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (i > 0) bytes += '\n';
    bytes += lines[i];
  }
  fs::path tmp = options_file;
  tmp += ".dori-tmp";
  int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) return dori::Error::from_errno();
  if (auto written = write_and_close(fd, bytes); !written) {
    ::unlink(tmp.c_str());
    return written;
  }
  if (::rename(tmp.c_str(), options_file.c_str()) != 0) {
    auto err = dori::Error::from_errno();
    ::unlink(tmp.c_str());
    return err;
  }
  return dori::ok();
}

dori::Status set_option(const fs::path& options_file, std::string_view key, const std::string& line) {
  auto lines = read_options(options_file);
  if (!lines) return lines.error();
  bool found = false;
  for (auto& l : *lines) {
    if (starts_with(l, key)) {
      l = line;
      found = true;
    }
  }
  if (!found) lines->push_back(line);
  return write_options(options_file, *lines);
}

fs::path pending_graphics_api_file(const fs::path& data_dir, const std::string& profile_id) {
  return instance::dir(data_dir, profile_id) / "graphics-api-pending.txt";
}

dori::Status apply_graphics_api(const fs::path& data_dir, const std::string& profile_id, std::string_view api) {
  constexpr std::string_view kKey = "preferredGraphicsBackend:";
  std::string line(kKey);
  line += '"';
  line += api;
  line += '"';
  return set_option(instance::dir(data_dir, profile_id) / "options.txt", kKey, line);
}

bool has_sarcio_jar(const fs::path& mods_dir) {
  files::DirEntries entries(mods_dir);
  while (auto entry = entries.next()) {
    std::string name = entry->file_name;
    std::transform(name.begin(), name.end(), name.begin(),
                   [](unsigned char c) { return static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c); });
    if (starts_with(name, "sarcio") && name.size() >= 4 && name.compare(name.size() - 4, 4, ".jar") == 0) return true;
  }
  return false;
}

void apply_first_run_options(const fs::path& profile_dir, bool legacy) {
  const fs::path marker = profile_dir / "dori-first-run-options.done";
  std::error_code ec;
  if (fs::exists(marker, ec)) return;

  const fs::path options_file = profile_dir / "options.txt";
  auto lines = read_options(options_file);
  if (!lines) return warn_first_run(lines.error());

  if (!any_starts_with(*lines, "maxFps:")) {
    std::vector<std::string> add = {"maxFps:260"};
    if (!any_starts_with(*lines, "enableVsync:")) add.emplace_back("enableVsync:false");
    if (legacy) {
      if (!any_starts_with(*lines, "renderClouds:")) add.emplace_back("renderClouds:fast");
      if (!any_starts_with(*lines, "entityShadows:")) add.emplace_back("entityShadows:false");
    }
    lines->insert(lines->end(), add.begin(), add.end());
    if (auto written = write_options(options_file, *lines); !written) return warn_first_run(written.error());
    log_info("New profile: unlimited FPS and VSync off as starting video settings");
  }

  if (auto made = files::create_dirs(profile_dir); !made) return warn_first_run(made.error());
  if (auto written = files::write_atomic(marker, "1"); !written) warn_first_run(written.error());
}

void apply_pending_graphics_api(const fs::path& data_dir, const std::string& profile_id) {
  const fs::path pending = pending_graphics_api_file(data_dir, profile_id);
  auto text = files::read_file(pending);
  if (!text || !dori::utf8::valid(*text)) return;
  if (!apply_graphics_api(data_dir, profile_id, files::trim_java(*text))) return;
  std::error_code ec;
  fs::remove(pending, ec);
}

void apply_java_network_transport(const fs::path& profile_dir, bool legacy, std::string_view mc_version) {
  constexpr std::string_view kKey = "useNativeTransport:";
  if (has_sarcio_jar(profile_dir / "mods") || !legacy) return;
  const fs::path options_file = profile_dir / "options.txt";
  if (auto lines = read_options(options_file)) {
    auto first = std::find_if(lines->begin(), lines->end(), [&](const std::string& l) { return starts_with(l, kKey); });
    if (first != lines->end() && *first == "useNativeTransport:false") return;
  }
  if (auto set = set_option(options_file, kKey, "useNativeTransport:false"); !set) {
    log_warn("Couldn't switch Minecraft " + std::string(mc_version) + " to Java's network transport: " +
             set.error().full());
  }
}

}  // namespace dori_core::launch
