#pragma once
// Which Java runs a game: the launcher's own runtime whenever it can serve,
// else a Mojang runtime component downloaded on demand.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

#include "dori/core/json.hpp"
#include "dori/result.hpp"

namespace dori_core {
struct Env;
}

namespace dori_core::launch {

class Listener;

struct JavaChoice {
  std::filesystem::path path;  // the java executable
  std::uint32_t major = 0;
  bool own = false;            // the launcher's own runtime
};

// Installs a Mojang runtime component (such as "java-runtime-delta") for a
// Java major version and gives its java.
using RuntimeDownload = std::function<dori::Result<JavaChoice>(const Env& env, const std::string& component,
                                                               std::uint32_t major, Listener& listener)>;

// javaVersion.majorVersion when it is a non-negative whole number, else 17.
std::uint32_t java_major_of(const Json& version_json);

// True unless the runtime's `release` file has a MODULES= line that lacks
// java.compiler or jdk.naming.dns. An unreadable file passes.
bool runtime_has_game_modules(const std::filesystem::path& java_home);

// Chooses the Java for a game. `exact`: the game must run on exactly the
// major its version asks for when the launcher's runtime is newer. Only a
// Mojang runtime that the game cannot do without can fail the choice.
dori::Result<JavaChoice> choose_java(const Env& env, const Json& version_json, Listener& listener, bool exact,
                                     const RuntimeDownload& download);

// Whether every mod in the folder accepts this Java major version.
bool mods_accept_java(const std::filesystem::path& mods_dir, std::uint32_t major);

// Installs Mojang's runtime component for a Java major version under
// {game_data_dir}/runtimes (java_runtime.cpp) and gives its bin/java. A
// complete runtime is used without the network.
dori::Result<JavaChoice> download_java_runtime(const Env& env, const std::string& component, std::uint32_t major,
                                               Listener& listener);

}  // namespace dori_core::launch
