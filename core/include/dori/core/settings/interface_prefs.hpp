#pragma once
// Interface switches shared with the game's client mod (config/interface.json)
// and the game's screenshot folder choice (config/screenshots.json).

#include <filesystem>

#include "dori/core/json.hpp"

namespace dori_core::settings {

struct InterfacePrefs {
  bool sounds = true;
  bool title_music = true;
  bool guides = true;
  // Every other top-level member, in file order.
  Json extra = Json::object();

  // Never fails: a missing or unusable file gives every switch on.
  static InterfacePrefs load(const std::filesystem::path& data_dir);
  // Replaces the file in one rename; a failure is dropped.
  static void save(const std::filesystem::path& data_dir, const InterfacePrefs& prefs);
};

// True unless screenshots.json puts each profile's screenshots in its own
// folder ("folder": "instance").
bool uses_minecraft_screenshots_folder(const std::filesystem::path& data_dir);

}  // namespace dori_core::settings
