/*
 * Prepares the options.txt of a game folder before a start, treating it as a list of lines that is
 * read and written whole. The three apply_ functions handle the starting video settings, a pending
 * graphics choice passed to set_options_backend, and the network transport. They return nothing,
 * so a failure never stops the launch and shows up as a warning at most.
 */
#include "dori/core/launch/game_options.hpp"

#include <algorithm>
#include <cerrno>
#include <system_error>

#include "dori/ascii.hpp"
#include "dori/core/files/files.hpp"
#include "dori/core/files/text.hpp"
#include "dori/core/instance/paths.hpp"
#include "dori/core/launch/renderer.hpp"
#include "dori/core/log.hpp"
#include "dori/utf8.hpp"
#include "dori/core/folder_io.hpp"

namespace dori_core::launch {
namespace {

namespace fs = std::filesystem;

// substr clamps to the text's length, so a text shorter than the prefix compares unequal. Keys are
// passed with their colon, so a longer option name with the same start doesn't match.
bool starts_with(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }

bool any_starts_with(const std::vector<std::string>& lines, std::string_view key) {
  return std::any_of(lines.begin(), lines.end(), [&](const std::string& l) { return starts_with(l, key); });
}

// Far above any real options file (a few kilobytes, some hundred lines
// with a mod pack's key bindings); every line read is kept as a string, so
// a file of line feeds costs about 32 times its size.
constexpr std::size_t kMaxOptionsBytes = 1u << 20;
constexpr const char* kOptionsFile = "options.txt";

void warn_first_run(const dori::Error& e) { log_warn("Couldn't write the starting video settings: " + e.full()); }

}  // namespace

dori::Result<std::vector<std::string>> read_lines(const fs::path& folder, const fs::path& relative) {
  // The game writes these files: a link in their place is never followed.
  auto text = folder_io::read_beneath(folder, relative, kMaxOptionsBytes);
  if (!text) {
    // A missing file reads as no lines, so callers can add to a new one; other errors are passed
    // on, so set_option_line never writes over a file it couldn't read.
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
    // CR goes only together with its LF: "a\r\nb\r" gives "a" and "b\r". A final LF adds no empty
    // line, so "a\n" is one line and write_lines restores it.
    if (end != std::string_view::npos && line.ends_with('\r')) line.remove_suffix(1);
    lines.emplace_back(line);
    if (end == std::string_view::npos) break;
    rest.remove_prefix(end + 1);
  }
  return lines;
}

dori::Status write_lines(const fs::path& folder, const fs::path& relative, const std::vector<std::string>& lines) {
  std::string bytes;
  for (const std::string& line : lines) {
    bytes += line;
    bytes += '\n';
  }
  return folder_io::write_beneath(folder, relative, bytes);
}

dori::Status set_option_line(const fs::path& folder, const fs::path& relative, std::string_view key,
                             const std::string& line) {
  auto lines = read_lines(folder, relative);
  if (!lines) return lines.error();
  bool found = false;
  // No break after a match: every line with this key is replaced, so duplicates can't keep an old
  // value.
  for (auto& l : *lines) {
    if (starts_with(l, key)) {
      l = line;
      found = true;
    }
  }
  if (!found) lines->push_back(line);
  return write_lines(folder, relative, *lines);
}

bool has_sarcio_jar(const fs::path& mods_dir) {
  auto mods = folder_io::open_last_step(mods_dir, false);  // the game's folder: never through a link
  if (!mods) return false;
  for (const std::string& raw : folder_io::names(mods->get())) {
    const std::string name = dori::ascii::lower(raw);
    if (name.starts_with("sarcio") && name.ends_with(".jar")) return true;
  }
  return false;
}

void apply_first_run_options(const fs::path& profile_dir, bool legacy) {
  const std::string marker = "dori-first-run-options.done";
  // The marker lets this run once per profile, so a player who later removes these lines doesn't
  // get them back.
  if (auto profile = folder_io::open(profile_dir); profile && folder_io::stat_at(profile->get(), marker, false)) return;

  auto lines = read_lines(profile_dir, kOptionsFile);
  // Returning before the marker is written means the next start tries again.
  if (!lines) return warn_first_run(lines.error());

  // A maxFps line is taken as a sign that video settings exist already; then nothing is added, yet
  // the marker is still written below.
  if (!any_starts_with(*lines, "maxFps:")) {
    std::vector<std::string> add = {"maxFps:260"};
    if (!any_starts_with(*lines, "enableVsync:")) add.emplace_back("enableVsync:false");
    if (legacy) {
      if (!any_starts_with(*lines, "renderClouds:")) add.emplace_back("renderClouds:fast");
      if (!any_starts_with(*lines, "entityShadows:")) add.emplace_back("entityShadows:false");
    }
    lines->insert(lines->end(), add.begin(), add.end());
    if (auto written = write_lines(profile_dir, kOptionsFile, *lines); !written) return warn_first_run(written.error());
    log_info("New profile: unlimited FPS and VSync off as starting video settings");
  }

  if (auto written = folder_io::write_beneath(profile_dir, marker, "1"); !written) warn_first_run(written.error());
}

void apply_pending_graphics_api(const fs::path& data_dir, const std::string& profile_id) {
  const fs::path pending = graphics_api_pending_file(data_dir, profile_id);
  auto text = folder_io::read_beneath(pending.parent_path(), pending.filename(), kMaxOptionsBytes);
  if (!text || !dori::utf8::valid(*text)) return;
  // The request file is deleted only after set_options_backend succeeded, so a failed attempt is
  // repeated at the next start.
  if (!set_options_backend(data_dir, profile_id, files::trim_java(*text))) return;
  if (auto folder = folder_io::open_last_step(pending.parent_path(), false)) {
    (void)folder_io::remove_at(folder->get(), pending.filename().native());
  }
}

void apply_java_network_transport(const fs::path& profile_dir, bool legacy, std::string_view mc_version) {
  constexpr std::string_view kKey = "useNativeTransport:";
  if (has_sarcio_jar(profile_dir / "mods") || !legacy) return;
  // A read failure falls through to set_option_line, which reads again and supplies the error for
  // the warning. If the first matching line already says false, the file isn't rewritten.
  if (auto lines = read_lines(profile_dir, kOptionsFile)) {
    auto first = std::find_if(lines->begin(), lines->end(), [&](const std::string& l) { return starts_with(l, kKey); });
    if (first != lines->end() && *first == "useNativeTransport:false") return;
  }
  if (auto set = set_option_line(profile_dir, kOptionsFile, kKey, "useNativeTransport:false"); !set) {
    log_warn("Couldn't switch Minecraft " + std::string(mc_version) + " to Java's network transport: " +
             set.error().full());
  }
}

}  // namespace dori_core::launch
