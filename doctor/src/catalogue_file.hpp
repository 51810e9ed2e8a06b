#pragma once
// The file of a catalogue version the doctor fetches, and the digest it is
// checked against.

#include <optional>
#include <string>

#include "dori/core/download/download.hpp"
#include "dori/core/modrinth/records.hpp"

namespace dori_doctor {

// The version's primary file, else its first; nothing for a version
// without files.
const dori_core::modrinth::VersionFile* main_file(const dori_core::modrinth::ProjectVersion& version);
// The file's SHA-1 as the catalogue gives it.
std::optional<std::string> file_sha1(const dori_core::modrinth::VersionFile* file);
// The file's SHA-1 (or else SHA-512) when it is well formed hexadecimal.
std::optional<dori_core::download::Checksum> file_checksum(const dori_core::modrinth::VersionFile& file);

}  // namespace dori_doctor
