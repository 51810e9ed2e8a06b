#pragma once
// Bringing one source of another launcher into a profile: its settings
// merged with a backup, its server list, mods through the catalogue, mod
// settings, packs and worlds copied without replacing a file. Blocking: runs
// on the import's worker thread.

#include <functional>
#include <string>
#include <string_view>

#include "dori/core/data/client_import/source.hpp"

namespace dori_core {
struct Env;
}

namespace dori_core::data::client_import {

// What comes along, in the order of the import page's tiles.
struct ImportChoices {
  bool settings = false;
  bool servers = false;
  bool mods = false;
  bool mod_configs = false;
  bool resource_packs = false;
  bool shader_packs = false;
  bool worlds = false;
};

}  // namespace dori_core::data::client_import

namespace dori_core::world::importer {

using StatusFn = std::function<void(std::string_view text)>;
using ProgressFn = std::function<void(double fraction)>;

// Imports the chosen kinds of `source` into the profile `profile_id` (its
// folder made when missing) and gives the summary sentence: "Imported {}."
// with what came along, "Nothing to import", or a list ending in
// "stopped: {}" when a step failed. Never changes the source.
std::string import(const Env& env, const data::client_import::Source& source,
                   const data::client_import::ImportChoices& choices, const std::string& profile_id,
                   const std::string& mc_version, const StatusFn& status, const ProgressFn& progress);

}  // namespace dori_core::world::importer
