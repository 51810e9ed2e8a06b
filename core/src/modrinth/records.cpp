/*
 * Maps Modrinth's JSON replies onto the program's structs. The tables in the first half pair each
 * struct member with its reply key, and a generic strict reader walks them. The short functions in
 * the second half choose the type to read, and that type alone decides which tables apply, nested
 * ones included. Failures come back as errors in the result, and it is up to callers to keep or
 * drop them.
 */
#include "dori/core/modrinth/records.hpp"

#include "dori/core/strict_json.hpp"

namespace dori_core::strict_json {

using modrinth::Dependency;
using modrinth::FileHashes;
using modrinth::GalleryImage;
using modrinth::Project;
using modrinth::ProjectVersion;
using modrinth::VersionFile;

// Each row pairs a member with the key it is read from: renaming the member changes nothing in the
// JSON, but editing the quoted text changes what is looked up. The table is static, so the
// reference that fields() returns stays valid after the call; the tables below work the same way.
template <>
struct Record<FileHashes> {
  static constexpr std::string_view kExpected = "struct FileHashes";
  static const auto& fields() {
    static constexpr std::array table{field<&FileHashes::sha1>("sha1"), field<&FileHashes::sha512>("sha512")};
    return table;
  }
};

// The hashes member is filled through the FileHashes table. C++ requires such a specialisation to
// be declared before the first use that would instantiate it, so keep nested records above the
// ones that hold them.
template <>
struct Record<VersionFile> {
  static constexpr std::string_view kExpected = "struct VersionFile";
  static const auto& fields() {
    static constexpr std::array table{field<&VersionFile::url>("url"), field<&VersionFile::filename>("filename"),
                                      field<&VersionFile::hashes>("hashes"), field<&VersionFile::primary>("primary"),
                                      field<&VersionFile::size>("size")};
    return table;
  }
};

// The keys here use underscores, unlike the .mrpack index, whose keys are written like
// "versionId". Rows can't be copied between the two formats without changing the key text.
template <>
struct Record<Dependency> {
  static constexpr std::string_view kExpected = "struct Dependency";
  static const auto& fields() {
    static constexpr std::array table{field<&Dependency::version_id>("version_id"),
                                      field<&Dependency::project_id>("project_id"),
                                      field<&Dependency::dependency_type>("dependency_type")};
    return table;
  }
};

// Used for a single version, for lists of versions and for versions keyed by digest, so a changed
// row affects all of those reads. Its files and dependencies go through the tables above. The
// loaders member may be unset, and code that filters on it has to test for that first.
template <>
struct Record<ProjectVersion> {
  static constexpr std::string_view kExpected = "struct ProjectVersion";
  static const auto& fields() {
    static constexpr std::array table{field<&ProjectVersion::id>("id"),
                                      field<&ProjectVersion::project_id>("project_id"),
                                      field<&ProjectVersion::version_number>("version_number"),
                                      field<&ProjectVersion::name>("name"),
                                      field<&ProjectVersion::game_versions>("game_versions"),
                                      field<&ProjectVersion::loaders>("loaders"),
                                      field<&ProjectVersion::files>("files"),
                                      field<&ProjectVersion::date_published>("date_published"),
                                      field<&ProjectVersion::dependencies>("dependencies"),
                                      field<&ProjectVersion::version_type>("version_type"),
                                      field<&ProjectVersion::changelog>("changelog")};
    return table;
  }
};

// Reached only through a project's gallery, as no function below reads an image on its own.
template <>
struct Record<GalleryImage> {
  static constexpr std::string_view kExpected = "struct GalleryImage";
  static const auto& fields() {
    static constexpr std::array table{field<&GalleryImage::url>("url"), field<&GalleryImage::featured>("featured"),
                                      field<&GalleryImage::title>("title"),
                                      field<&GalleryImage::description>("description")};
    return table;
  }
};

// Serves both the single project reply and the list reply. Its gallery row depends on the
// GalleryImage table just above.
template <>
struct Record<Project> {
  static constexpr std::string_view kExpected = "struct Project";
  static const auto& fields() {
    static constexpr std::array table{field<&Project::id>("id"),
                                      field<&Project::slug>("slug"),
                                      field<&Project::title>("title"),
                                      field<&Project::description>("description"),
                                      field<&Project::body>("body"),
                                      field<&Project::icon_url>("icon_url"),
                                      field<&Project::downloads>("downloads"),
                                      field<&Project::followers>("followers"),
                                      field<&Project::categories>("categories"),
                                      field<&Project::gallery>("gallery")};
    return table;
  }
};

// A map from text keys to records; a repeated key keeps its last value.
template <class T>
struct Read<std::unordered_map<std::string, T>> {
  // The output is cleared first, so entries from an earlier read don't survive. A fresh value is
  // made on each pass, which keeps members set for one key from leaking into the next.
  // insert_or_assign is what lets the last repeat win, since emplace would keep the first.
  static void read(Reader& r, std::unordered_map<std::string, T>& out) {
    out.clear();
    r.begin_object("a map");
    while (auto key = r.next_key()) {
      T value{};
      Read<T>::read(r, value);
      out.insert_or_assign(std::move(*key), std::move(value));
    }
  }
};

}  // namespace dori_core::strict_json

namespace dori_core::modrinth {

// The text goes straight into the record, without the step that the .mrpack reader uses to drop
// null members beforehand.
dori::Result<Project> read_project(std::string_view text) { return strict_json::read_text<Project>(text); }

dori::Result<std::vector<Project>> read_projects(std::string_view text) {
  return strict_json::read_text<std::vector<Project>>(text);
}

dori::Result<ProjectVersion> read_version(std::string_view text) { return strict_json::read_text<ProjectVersion>(text); }

dori::Result<std::vector<ProjectVersion>> read_versions(std::string_view text) {
  return strict_json::read_text<std::vector<ProjectVersion>>(text);
}

// Relies on the map reader above. The keys are kept exactly as the reply spells them, so a lookup
// must use the same spelling, and the order of the reply is lost.
dori::Result<std::unordered_map<std::string, ProjectVersion>> read_versions_by_digest(std::string_view text) {
  return strict_json::read_text<std::unordered_map<std::string, ProjectVersion>>(text);
}

// For JSON that has already been parsed; it uses the same ProjectVersion table as the text
// readers.
dori::Result<ProjectVersion> version_from_value(const Json& value) {
  return strict_json::read_value<ProjectVersion>(value);
}

// Gives plain JSON for replies that have no table here, such as the team member list, and leaves
// the shape checks to the caller.
dori::Result<Json> parse_reply(std::string_view text) { return strict_json::parse(text); }

}  // namespace dori_core::modrinth
