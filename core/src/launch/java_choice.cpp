/*
 * Picks the Java that runs the game: the launcher's own, or one obtained through the download
 * callback. choose_java takes the wanted major from the version JSON and calls back when the
 * launcher's Java is absent, too old, or newer while an exact match is asked for. A Java 25
 * launcher runtime must also list two modules in its release file. No state is kept between calls,
 * and the file system is only read here.
 */
#include "dori/core/launch/java_choice.hpp"

#include <sys/stat.h>

#include <limits>

#include "dori/core/env.hpp"
#include "dori/core/files/files.hpp"
#include "dori/core/log.hpp"
#include "dori/core/mods/mod_scan.hpp"
#include "dori/utf8.hpp"

namespace dori_core::launch {
namespace {

namespace fs = std::filesystem;

constexpr const char* kDefaultComponent = "java-runtime-delta";
constexpr const char* kModulesComponent = "java-runtime-epsilon";

// Compares whole space-separated words, so "java.compiler" is not found inside a longer name such
// as "java.compiler.extra". Two spaces in a row give an empty word, which does no harm.
bool has_word(std::string_view text, std::string_view word) {
  while (true) {
    std::size_t end = text.find(' ');
    if (text.substr(0, end) == word) return true;
    if (end == std::string_view::npos) return false;
    text.remove_prefix(end + 1);
  }
}

}  // namespace

// Falls back to 17 whenever the number is missing, negative, fractional or too large for 32 bits;
// 4294967296, for example, gives 17. The unsigned test has to come first, because the JSON library
// also reports unsigned values as integers.
std::uint32_t java_major_of(const Json& version_json) {
  if (!version_json.is_object()) return 17;
  auto java = version_json.find("javaVersion");
  if (java == version_json.end() || !java->is_object()) return 17;
  auto major = java->find("majorVersion");
  if (major == java->end()) return 17;
  if (major->is_number_unsigned()) {
    auto v = major->get<std::uint64_t>();
    if (v <= std::numeric_limits<std::uint32_t>::max()) return static_cast<std::uint32_t>(v);
  } else if (major->is_number_integer()) {
    auto v = major->get<std::int64_t>();
    if (v >= 0 && v <= std::numeric_limits<std::uint32_t>::max()) return static_cast<std::uint32_t>(v);
  }
  return 17;
}

// Answers false only when a MODULES line was read and lacks one of the two names. An unreadable
// release file or one without that line counts as having them, so missing information never
// rejects a runtime.
bool runtime_has_game_modules(const fs::path& java_home) {
  auto bytes = files::read_file(java_home / "release");
  if (!bytes) return true;
  std::string text = dori::utf8::lossy(*bytes);
  std::string_view rest = text;
  while (!rest.empty()) {
    std::size_t end = rest.find('\n');
    std::string_view line = rest.substr(0, end);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.substr(0, 8) == "MODULES=") {
      std::string_view value = line.substr(8);
      // The JDK writes the list in double quotes.
      if (value.size() >= 2 && value.front() == '"' && value.back() == '"') value = value.substr(1, value.size() - 2);
      return has_word(value, "java.compiler") && has_word(value, "jdk.naming.dns");
    }
    if (end == std::string_view::npos) break;
    rest.remove_prefix(end + 1);
  }
  return true;
}

bool mods_accept_java(const fs::path& mods_dir, std::uint32_t major) {
  return mods::version_suits_mods(mods_dir, "java", std::to_string(major));
}

dori::Result<JavaChoice> choose_java(const Env& env, const Json& version_json, Listener& listener, bool exact,
                                     const RuntimeDownload& download) {
  const std::uint32_t game = java_major_of(version_json);
  const std::uint32_t own = env.java_major;
  const fs::path own_java = env.java_home / "bin" / "java";
  struct stat st {};
  const bool own_present = ::stat(own_java.c_str(), &st) == 0;

  auto mojang = [&]() -> dori::Result<JavaChoice> {
    std::string component = kDefaultComponent;
    if (version_json.is_object()) {
      auto java = version_json.find("javaVersion");
      if (java != version_json.end() && java->is_object()) {
        auto c = java->find("component");
        if (c != java->end() && c->is_string()) component = c->get<std::string>();
      }
    }
    return download(env, component, game, listener);
  };
  auto log_exact = [&] {
    log_info("A mod needs exactly Java " + std::to_string(game) + " - using Mojang's runtime instead of the launcher's Java " +
             std::to_string(own));
  };

  if (!own_present) {
    // The exact-match message makes sense only when the launcher's Java is newer; with an absent
    // or older one the download happens without it.
    if (exact && own > game) log_exact();
    return mojang();
  }
  if (own < game) return mojang();
  if (own > game && exact) {
    log_exact();
    return mojang();
  }
  const JavaChoice launcher{own_java, own, true};
  // Only Java 25 runtimes are known to ship without the modules; read `release` then only.
  if (own != 25 || runtime_has_game_modules(env.java_home)) return launcher;

  log_info("The launcher's Java is missing modules the game needs - using Mojang's runtime");
  // This point is reached only with a launcher on Java 25 and a game that accepts it, so major 25
  // is requested and not the game's own number. Unlike in mojang(), a failed download is not
  // returned: the launcher's Java remains as the last resort.
  auto fallback = download(env, kModulesComponent, 25, listener);
  if (fallback) return fallback;
  log_warn("Couldn't get Mojang's runtime, using the launcher's Java: " + fallback.error().full());
  return launcher;
}

}  // namespace dori_core::launch
