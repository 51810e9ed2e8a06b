/*
 * Stands in for the mod catalogue with two public maps that a test fills beforehand, and builds
 * the version entries to put in them; a missing key gives the "not found" result of the method
 * asked.
 */
#pragma once
// The catalogue for party tests: versions by SHA-1 and by project.

#include <map>
#include <string>
#include <vector>

#include "dori/net/catalogue/lookup.hpp"

namespace dori_net::party::testing {

class FakeLookup : public modrinth::Lookup {
 public:
  // Keys are compared exactly, so a hash has to be stored in the same letter case as it is looked
  // up.
  std::map<std::string, dori_core::modrinth::ProjectVersion> by_hash;
  std::map<std::string, std::vector<dori_core::modrinth::ProjectVersion>> by_project;

  std::optional<dori_core::modrinth::ProjectVersion> version_by_hash(std::string_view sha1) const override {
    auto it = by_hash.find(std::string(sha1));
    if (it == by_hash.end()) return std::nullopt;
    return it->second;
  }
  // The second argument is ignored: a project's whole list comes back whatever is passed. A
  // project stored with an empty list succeeds, while an unknown one is an error.
  dori::Result<std::vector<dori_core::modrinth::ProjectVersion>> versions_for(std::string_view project,
                                                                              std::string_view) const override {
    auto it = by_project.find(std::string(project));
    if (it == by_project.end()) return dori::Error("HTTP 404");
    return it->second;
  }
};

// A version with one file.
inline dori_core::modrinth::ProjectVersion version_with_file(const std::string& url, const std::string& filename,
                                                             std::optional<std::string> sha1,
                                                             const std::string& type = "release") {
  // The result is not registered anywhere; the test stores it under a hash or project itself.
  dori_core::modrinth::ProjectVersion version;
  version.version_type = type;
  dori_core::modrinth::VersionFile file;
  file.url = url;
  file.filename = filename;
  file.primary = true;
  file.hashes = dori_core::modrinth::FileHashes{std::move(sha1), std::nullopt};
  version.files.push_back(std::move(file));
  return version;
}

}  // namespace dori_net::party::testing
