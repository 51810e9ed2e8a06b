#pragma once
// The records that Modrinth catalogue replies are read into, and their strict
// readers: missing keys take defaults, unknown keys are skipped, a repeated
// known key or a value of the wrong kind fails the whole reply.

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "dori/core/json.hpp"
#include "dori/result.hpp"

namespace dori_core::modrinth {

struct FileHashes {
  std::optional<std::string> sha1;
  std::optional<std::string> sha512;
};

struct VersionFile {
  std::string url;
  std::string filename;
  std::optional<FileHashes> hashes;
  bool primary = false;
  std::uint64_t size = 0;
};

struct Dependency {
  std::optional<std::string> version_id;
  std::optional<std::string> project_id;
  std::optional<std::string> dependency_type;
};

// Whether an optional list of the catalogue (game versions, loaders) names the value.
inline bool lists(const std::optional<std::vector<std::string>>& list, std::string_view value) {
  return list && std::find(list->begin(), list->end(), value) != list->end();
}

struct ProjectVersion {
  std::string id;
  std::string project_id;
  std::optional<std::string> version_number;
  std::optional<std::string> name;
  std::optional<std::vector<std::string>> game_versions;
  std::optional<std::vector<std::string>> loaders;
  std::vector<VersionFile> files;
  std::optional<std::string> date_published;  // the catalogue's time stamp text
  std::optional<std::vector<Dependency>> dependencies;
  std::optional<std::string> version_type;
  std::optional<std::string> changelog;
};

struct GalleryImage {
  std::string url;
  bool featured = false;
  std::optional<std::string> title;
  std::optional<std::string> description;
};

struct Project {
  std::string id;
  std::string slug;
  std::string title;
  std::string description;          // the short summary
  std::optional<std::string> body;  // the long description
  std::optional<std::string> icon_url;
  std::uint64_t downloads = 0;
  std::uint64_t followers = 0;
  std::optional<std::vector<std::string>> categories;
  std::optional<std::vector<GalleryImage>> gallery;
};

// Whole reply texts: one JSON value with only white space after it. Failures
// carry the reader's message with " at line L column C".
dori::Result<Project> read_project(std::string_view text);
dori::Result<std::vector<Project>> read_projects(std::string_view text);
dori::Result<ProjectVersion> read_version(std::string_view text);
dori::Result<std::vector<ProjectVersion>> read_versions(std::string_view text);
// An object from file digest to version.
dori::Result<std::unordered_map<std::string, ProjectVersion>> read_versions_by_digest(std::string_view text);

// A version from an already parsed value; failures name no position.
dori::Result<ProjectVersion> version_from_value(const Json& value);

// Any one JSON value (a repeated key keeps its last value).
dori::Result<Json> parse_reply(std::string_view text);

}  // namespace dori_core::modrinth
