#pragma once
// Where the launcher finds its resources and its Java runtime, and what that
// runtime's release file says about its version.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace dori_launcher::folders {

// The running executable as /proc/self/exe names it (a " (deleted)" suffix
// dropped); empty when it cannot be read.
std::filesystem::path executable();

struct Inputs {
  std::filesystem::path executable;  // empty when unknown
  // The installed launcher this process belongs to, when there is one.
  std::optional<std::filesystem::path> installed_exe;
  std::optional<std::string> resources_property;  // dori.resources
  std::optional<std::string> installed_java;      // dori.installedJava
  std::optional<std::string> java_home;           // JAVA_HOME
};

struct Located {
  std::filesystem::path resources;
  std::filesystem::path runtime;
};

// The resource folder: dori.resources, else "resources" beside the
// executable. The runtime: for an installed launcher dori.installedJava (when
// not empty) or "runtime" beside the installed executable; else JAVA_HOME
// when it is set and not empty; else "runtime" beside the executable.
Located locate(const Inputs& in);

// The JAVA_VERSION of a runtime's release file: on the first line that
// starts with "JAVA_VERSION=", the text after its first double quote up to
// the next one (or the line's end); none without a quote.
std::optional<std::string> java_version(std::string_view release_text);

// The feature version of a Java version text: its first number ("21.0.5"
// gives 21, a leading "+" allowed), the second one for the old "1.x" form
// ("1.8.0_392" gives 8); 0 when it is not a number.
std::uint32_t java_feature(std::string_view version);

}  // namespace dori_launcher::folders
