#pragma once
// Admitting one candidate folder of another launcher as an import source
// (it must exist, hold something to import and not be listed already), with
// what is missing filled in: pack folders, game version and mod loader. And
// the small readers of other launchers' folders the scan shares.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "dori/core/data/client_import/source.hpp"

namespace dori_core::data::client_import {

using OptionalPath = std::optional<std::filesystem::path>;
using OptionalText = std::optional<std::string>;

// Appends at most one source. The version comes, when not given, from a
// Fabric API jar's name or else the versions the jar names vote for; the
// loader from the metadata files the jars hold (ties go fabric, neoforge,
// forge, quilt).
void add_source(Accumulator& acc, const std::string& label, const std::string& name, const OptionalPath& game_dir,
                const std::filesystem::path& mods_dir, const OptionalText& version, const OptionalText& loader,
                const OptionalPath& resourcepacks_dir, const OptionalPath& shaderpacks_dir);

// The game versions in a text in order, repeats included: "1.20.1", "1.8.9",
// "26.1", not after a digit or a dot (nothing in "0.15.7" or "11.2").
std::vector<std::string> game_versions_in(std::string_view text);

// The folders named "mods" up to three levels below `folder`, the folder
// itself included, sorted.
std::vector<std::filesystem::path> mods_dirs_below(const std::filesystem::path& folder);

// The given folders up to the first absent one, without repeats.
std::vector<std::filesystem::path> distinct_dirs(const OptionalPath& a, const OptionalPath& b, const OptionalPath& c);

// `key` of the "metadata" object of the folder's profile.json, as text.
OptionalText profile_json_metadata(const std::filesystem::path& folder, const std::string& key);

// An instance's display name: name= of instance.cfg, else "name" of
// instance.json, else the folder's name.
std::string instance_name(const std::filesystem::path& folder);

// The path resolved on the file system, or else made absolute and
// normalised without it: the form folders are compared in.
std::filesystem::path absolute_dir(const std::filesystem::path& path);

}  // namespace dori_core::data::client_import
