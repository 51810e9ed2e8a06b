#pragma once
// Java `.properties` files, and the process-wide launcher property store
// (the `-Dkey=value` start arguments and a few properties set at run time).

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace dori_system::properties {

// The contents of a `.properties` file: keys are unique and keep the order in
// which they were first set.
class Properties {
 public:
  std::optional<std::string> get(std::string_view key) const;
  // Replaces the value of an existing key in place; a new key goes last.
  void set(std::string key, std::string value);
  // The file text: "#{comment}", the local date line, then "key=value" lines
  // sorted by key in UTF-16 code unit order.
  std::string write(std::string_view comment) const;

  const std::vector<std::pair<std::string, std::string>>& entries() const { return entries_; }

 private:
  std::vector<std::pair<std::string, std::string>> entries_;
  std::unordered_map<std::string, std::size_t> index_;
};

// Reads `.properties` text with Java's rules; accepts any text.
Properties parse(std::string_view text);
// The escaped form of a key (`is_key`) or a value, as the writer puts it.
std::string escape(std::string_view text, bool is_key);
// Resolves the backslash escapes of a key or value.
std::string unescape(std::string_view text);

// Stores a launcher property, replacing an earlier value of the key.
void set(std::string key, std::string value);
// The launcher property, else the environment variable derived from its name
// (dori.gameJvmArgs -> DORI_GAME_JVM_ARGS) when set and valid UTF-8.
std::optional<std::string> get(std::string_view key);
// The environment variable name a launcher property may also be given as.
std::string env_name(std::string_view key);
// Stores every start argument "-D{rest}": the text before the first "=" of
// the rest is the key and the text after it the value; a rest without "=" is
// the key with an empty value. Other arguments are ignored.
void set_launcher_property(std::span<const std::string> args);

}  // namespace dori_system::properties
