/*
 * Works out where the launcher's program, resources and Java runtime lie, and which Java version a
 * text names. Only the lookup of the running program asks the system; the rest computes on the
 * paths and text it is given.
 */
#include "dori/launcher/common/folders.hpp"

#include <unistd.h>

#include <array>
#include <charconv>

namespace dori_launcher::folders {

namespace fs = std::filesystem;

namespace {

// The number before the first of `ends` in the text, if that part is a
// whole unsigned 32-bit decimal; `end` is where it stopped.
std::optional<std::uint32_t> leading_number(std::string_view text, std::string_view ends, std::size_t& end) {
  end = text.find_first_of(ends);
  const std::string_view part = text.substr(0, end);
  std::uint32_t n = 0;
  const auto [ptr, ec] = std::from_chars(part.data(), part.data() + part.size(), n);
  // Each test refuses a different case: nothing before the separator, a value above 32 bits, and
  // trailing characters as in "17ea".
  if (part.empty() || ec != std::errc() || ptr != part.data() + part.size()) return std::nullopt;
  return n;
}

}  // namespace

fs::path executable() {
  std::array<char, 4096> buffer{};
  // readlink writes no terminating zero, so the string is built from the returned length.
  const ssize_t n = ::readlink("/proc/self/exe", buffer.data(), buffer.size() - 1);
  if (n <= 0) return {};
  std::string path(buffer.data(), static_cast<std::size_t>(n));
  constexpr std::string_view kDeleted = " (deleted)";
  // Linux adds this mark once the running file has been unlinked or replaced; without it the path
  // names the original place again.
  if (path.ends_with(kDeleted)) path.resize(path.size() - kDeleted.size());
  return path;
}

Located locate(const Inputs& in) {
  const fs::path beside = in.executable.has_parent_path() ? in.executable.parent_path() : fs::path();
  Located out;
  out.resources = in.resources_property ? fs::path(*in.resources_property) : beside / "resources";
  if (in.installed_exe) {
    // With an installed program given, java_home is not consulted, and an empty installed_java
    // counts as unset.
    if (in.installed_java && !in.installed_java->empty()) {
      out.runtime = *in.installed_java;
    } else {
      const fs::path dir = in.installed_exe->has_parent_path() ? in.installed_exe->parent_path() : fs::path();
      out.runtime = dir / "runtime";
    }
  } else if (in.java_home && !in.java_home->empty()) {
    out.runtime = *in.java_home;
  } else {
    out.runtime = beside / "runtime";
  }
  return out;
}

std::optional<std::string> java_version(std::string_view text) {
  while (!text.empty()) {
    const std::size_t lf = text.find('\n');
    std::string_view line = text.substr(0, lf);
    text = lf == std::string_view::npos ? std::string_view() : text.substr(lf + 1);
    if (line.ends_with('\r')) line.remove_suffix(1);
    // The first such line decides: JAVA_VERSION="17.0.9" gives 17.0.9, and a value without an
    // opening quote gives none.
    if (!line.starts_with("JAVA_VERSION=")) continue;
    const std::size_t open = line.find('"');
    if (open == std::string_view::npos) return std::nullopt;
    const std::string_view rest = line.substr(open + 1);
    return std::string(rest.substr(0, rest.find('"')));
  }
  return std::nullopt;
}

std::uint32_t java_feature(std::string_view version) {
  if (version.starts_with('+')) version.remove_prefix(1);
  std::size_t end = 0;
  const std::optional<std::uint32_t> first = leading_number(version, ".-+", end);
  if (!first) return 0;
  // Old versions start with "1.", so the second number counts: "1.8.0_392" gives 8, "21.0.2" gives
  // 21, and a bare "1" stays 1.
  if (*first == 1 && end != std::string_view::npos && version[end] == '.') {
    std::size_t ignored = 0;
    // "1.8.0_392": the update number may follow an underscore.
    if (const auto second = leading_number(version.substr(end + 1), ".-+_", ignored)) return *second;
  }
  return *first;
}

}  // namespace dori_launcher::folders
