#pragma once
// One change the doctor can make to a profile, and its three text forms: the
// action key (history and fix keys), the fix key and the target (what it
// touches, so that two chosen actions never touch the same thing).

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <variant>

namespace dori_doctor {

namespace action {

// Turn a mod file off, on, or move it to the profile's backups.
struct Disable {
  std::filesystem::path file;
  std::string name;
  bool operator==(const Disable&) const = default;
};
struct Enable {
  std::filesystem::path file;
  std::string name;
  bool operator==(const Enable&) const = default;
};
struct Remove {
  std::filesystem::path file;
  std::string name;
  bool operator==(const Remove&) const = default;
};
// Install a catalogue project; `version` is a requirement, absent for any.
struct Install {
  std::string project;
  std::string name;
  std::string id;
  std::optional<std::string> version;
  bool operator==(const Install&) const = default;
};
// Move a mod to another catalogue version: "id:{version id}", a version
// number or a range; absent for the newest that fits.
struct Update {
  std::filesystem::path file;
  std::string name;
  std::optional<std::string> id;
  std::optional<std::string> version;
  bool disable_if_none = false;
  bool operator==(const Update&) const = default;
};
struct Graphics {
  std::string renderer;
  bool operator==(const Graphics&) const = default;
};
// 0 means automatic memory.
struct Memory {
  std::int32_t mb = 0;
  bool operator==(const Memory&) const = default;
};
struct RenderDistance {
  std::int32_t chunks = 0;
  bool operator==(const RenderDistance&) const = default;
};
struct Option {
  std::string key;
  std::string value;
  bool operator==(const Option&) const = default;
};
// Absent removes the pin.
struct Loader {
  std::optional<std::string> version;
  bool operator==(const Loader&) const = default;
};
struct ClearFabricCache {
  bool operator==(const ClearFabricCache&) const = default;
};
struct ClearEssentialCache {
  bool operator==(const ClearEssentialCache&) const = default;
};
struct ClearCds {
  bool operator==(const ClearCds&) const = default;
};
struct UseG1 {
  bool operator==(const UseG1&) const = default;
};
struct ShadersOff {
  bool operator==(const ShadersOff&) const = default;
};

}  // namespace action

using Action =
    std::variant<action::Disable, action::Enable, action::Remove, action::Install, action::Update, action::Graphics,
                 action::Memory, action::RenderDistance, action::Option, action::Loader, action::ClearFabricCache,
                 action::ClearEssentialCache, action::ClearCds, action::UseG1, action::ShadersOff>;

// "disable:sodium.jar", "memory:4096", "option:key=value", ...
std::string action_key(const Action& action);
// The keys of the actions, sorted bytewise and joined with "+".
std::string fix_key(std::span<const Action> actions);
// "file:sodium.jar", "graphics", "option:key", ...
std::string action_target(const Action& action);

// The file name of a path as text (invalid UTF-8 replaced), with every
// ".disabled" removed.
std::string stripped_file_name(const std::filesystem::path& path);

}  // namespace dori_doctor
