/*
 * Builds the environment a game starts with from the launcher's own variables and a prepared set.
 * Memory settings are taken out of the Java option variables, so that the profile's memory size
 * counts.
 */
#include "dori/system/game/env.hpp"

#include <algorithm>
#include <optional>
#include <utility>

#include "dori/core/log.hpp"
#include "dori/core/memory.hpp"
#include "dori/core/unicode_space.hpp"
#include "dori/utf8.hpp"

extern char** environ;

namespace dori_system::game {
namespace {

// Java itself reads extra options from these variables, besides those on its command line.
constexpr const char* kJavaOptionVariables[] = {"_JAVA_OPTIONS", "JDK_JAVA_OPTIONS", "JAVA_TOOL_OPTIONS"};

std::string_view name_of(std::string_view entry) { return entry.substr(0, entry.find('=')); }

std::vector<std::string>::iterator find_variable(std::vector<std::string>& env, std::string_view name) {
  return std::find_if(env.begin(), env.end(), [&](const std::string& entry) {
    // An entry without '=' is skipped, since name_of() would return all of it as the name.
    return entry.find('=') != std::string::npos && name_of(entry) == name;
  });
}

// The options without the memory settings, or nothing when there were none.
std::optional<std::string> without_memory_options(std::string_view value) {
  const auto options = split_java_options(dori::utf8::lossy(value));
  std::string kept;
  bool dropped = false;
  for (const std::string& option : options) {
    if (dori_core::memory::is_memory_option(option)) {
      dropped = true;
      continue;
    }
    if (!kept.empty()) kept += ' ';
    kept += option;
  }
  // Nothing dropped gives nullopt, and the caller leaves the variable untouched, spacing included.
  // An empty string means that all the options were dropped.
  if (!dropped) return std::nullopt;
  return kept;
}

}  // namespace

// Splits at spaces outside quotes and keeps the quote characters, so -Da="x y" -Db=1 gives -Da="x
// y" and -Db=1. An unclosed quote runs to the end of the value.
std::vector<std::string> split_java_options(std::string_view value) {
  std::vector<std::string> out;
  std::string current;
  char quote = 0;
  for (std::size_t i = 0; i < value.size();) {
    const char c = value[i];
    if (quote == 0) {
      if (const std::size_t space = dori_core::unicode_space::space_at(value, i)) {
        if (!current.empty()) out.push_back(std::exchange(current, {}));
        // A space may take several bytes, so the index moves on by the length found.
        i += space;
        continue;
      }
      if (c == '"' || c == '\'') quote = c;
    } else if (c == quote) {
      quote = 0;
    }
    current += c;
    ++i;
  }
  if (!current.empty()) out.push_back(std::move(current));
  return out;
}

std::vector<std::string> own_environment() {
  std::vector<std::string> out;
  for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry) out.emplace_back(*entry);
  return out;
}

std::vector<std::string> game_environment(std::vector<std::string> own,
                                          const std::map<std::string, std::string>& prepared) {
  std::vector<std::string> env = own;
  for (const auto& [name, value] : prepared) {
    // The user's own value wins over a prepared one of the same name, even when it is empty.
    if (find_variable(own, name) == own.end()) env.push_back(name + "=" + value);
  }
  for (const char* name : kJavaOptionVariables) {
    auto own_entry = find_variable(own, name);
    if (own_entry == own.end()) continue;
    // Skips the name and its '=': 13 + 1 = 14 characters for _JAVA_OPTIONS.
    auto kept = without_memory_options(std::string_view(*own_entry).substr(std::string_view(name).size() + 1));
    if (!kept) continue;
    dori_core::log_info(std::string(name) +
                        " sets the Java memory size; the game starts without that part (the profile's memory counts)");
    // Always found: env began as a copy of own, and this name has not been erased before.
    auto entry = find_variable(env, name);
    if (kept->empty()) env.erase(entry);
    else *entry = std::string(name) + "=" + *kept;
  }
  return env;
}

}  // namespace dori_system::game
