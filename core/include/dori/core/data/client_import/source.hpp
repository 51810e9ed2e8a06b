#pragma once
// One installation or profile of another launcher that can be imported, and
// the list a scan builds of them.

#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace dori_core::data::client_import {

struct Source {
  // The launcher it belongs to: "Minecraft Launcher", "Other launchers",
  // "LabyMod", "Lunar Client", "Dawn Client", "DeVovu Client", "Modrinth
  // App", "OneClient", "Prism / MultiMC", "ATLauncher", "GDLauncher", "FTB
  // App", "Technic" or "CurseForge".
  std::string label;
  // The profile's name as the user knows it.
  std::string name;
  // Where options.txt, servers.dat, saves and config live.
  std::optional<std::filesystem::path> game_dir{};
  // Whose jars are the mods; every source of a scan has one.
  std::optional<std::filesystem::path> mods_dir{};
  std::optional<std::string> version{};  // "1.21.1"
  std::optional<std::string> loader{};   // "fabric", "quilt", "forge" or "neoforge"
  std::optional<std::filesystem::path> resourcepacks_dir{};
  std::optional<std::filesystem::path> shaderpacks_dir{};

  bool operator==(const Source&) const = default;
};

// The sources a scan found so far, in the order they were added, with the
// launcher's data folder the mod listings need.
class Accumulator {
 public:
  explicit Accumulator(std::filesystem::path data_dir) : data_dir_(std::move(data_dir)) {}

  const std::filesystem::path& data_dir() const { return data_dir_; }
  const std::vector<Source>& sources() const { return sources_; }
  std::vector<Source> take() { return std::move(sources_); }

  // A folder a launcher step starts from. It may be a link (a moved
  // .minecraft); nothing below it is reached through one.
  void start_from(const std::filesystem::path& folder);
  bool is_start(const std::filesystem::path& folder) const;
  const std::vector<std::filesystem::path>& starts() const { return starts_; }

  // Whether a source of `label` has a mods folder that resolves to `key`.
  bool holds(const std::string& label, const std::filesystem::path& key) const;
  // Appends the source; `key` is its mods folder resolved.
  void add(Source source, std::filesystem::path key);

 private:
  std::filesystem::path data_dir_;
  std::vector<Source> sources_;
  std::vector<std::filesystem::path> keys_;
  std::vector<std::filesystem::path> starts_;
};

}  // namespace dori_core::data::client_import
