/*
 * Picks the one file of a catalogue version to fetch and the digest to check it against. main_file
 * returns null for a version without files, which file_sha1 accepts, while file_checksum needs an
 * existing file.
 */
#include "catalogue_file.hpp"

#include <algorithm>

namespace dori_doctor {
namespace {

namespace modrinth = dori_core::modrinth;
using dori_core::download::Checksum;

bool is_hex(const std::string& text, std::size_t digits) {
  return text.size() == digits && std::all_of(text.begin(), text.end(), [](char c) {
           return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
         });
}

}  // namespace

// The pointer leads into `version`, so it must not outlive it.
const modrinth::VersionFile* main_file(const modrinth::ProjectVersion& version) {
  for (const modrinth::VersionFile& file : version.files)
    if (file.primary) return &file;
  return version.files.empty() ? nullptr : &version.files.front();
}

std::optional<std::string> file_sha1(const modrinth::VersionFile* file) {
  if (file == nullptr || !file->hashes || !file->hashes->sha1) return std::nullopt;
  return file->hashes->sha1;
}

std::optional<Checksum> file_checksum(const modrinth::VersionFile& file) {
  if (!file.hashes) return std::nullopt;
  // A malformed SHA-1 does not end the search: a well-formed SHA-512 is still taken. 40 and 128
  // digits are 160 and 512 bits at four bits each.
  if (file.hashes->sha1 && is_hex(*file.hashes->sha1, 40)) return Checksum{Checksum::Kind::Sha1, *file.hashes->sha1};
  if (file.hashes->sha512 && is_hex(*file.hashes->sha512, 128))
    return Checksum{Checksum::Kind::Sha512, *file.hashes->sha512};
  return std::nullopt;
}

}  // namespace dori_doctor
