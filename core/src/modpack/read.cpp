/*
 * Opens .mrpack archives and turns the index entry inside them into an MrpackIndex. The tables at
 * the top tell the strict JSON reader which key fills which member, and the read at the bottom
 * puts them to use. Data passes through fixed stages: find the entry, read it within the caller's
 * size limit, check its encoding, parse it, drop nulls, then fill the record. The first stage that
 * fails ends the read with its own error.
 */
#include <zip.h>

#include "dori/core/modpack/modpack.hpp"
#include "dori/utf8.hpp"
#include "dori/core/strict_json.hpp"
#include "dori/core/record_io.hpp"
#include "zip_reader.hpp"

namespace dori_core::strict_json {

using modpack::MrpackFile;
using modpack::MrpackIndex;
using modpack::TextMap;

// Text values by text key in file order.
template <>
struct Read<TextMap> {
  // Clearing first means a reused map holds only the object being read. Assigning through the key
  // lets a repeated key overwrite its earlier value.
  static void read(Reader& r, TextMap& out) {
    out.clear();
    r.begin_object("a map");
    while (auto key = r.next_key()) {
      std::string value;
      Read<std::string>::read(r, value);
      out[std::move(*key)] = std::move(value);
    }
  }
};

// Each row ties a member to its JSON key, and the two may differ: file_size is filled from
// "fileSize".
template <>
struct Record<MrpackFile> {
  static constexpr std::string_view kExpected = "struct MrpackFile";
  static const auto& fields() {
    static constexpr std::array table{field<&MrpackFile::path>("path"), field<&MrpackFile::hashes>("hashes"),
                                      field<&MrpackFile::env>("env"), field<&MrpackFile::downloads>("downloads"),
                                      field<&MrpackFile::file_size>("fileSize")};
    return table;
  }
};

template <>
struct Record<MrpackIndex> {
  static constexpr std::string_view kExpected = "struct MrpackIndex";
  static const auto& fields() {
    static constexpr std::array table{field<&MrpackIndex::format_version>("formatVersion"),
                                      field<&MrpackIndex::game>("game"),
                                      field<&MrpackIndex::version_id>("versionId"),
                                      field<&MrpackIndex::name>("name"),
                                      field<&MrpackIndex::summary>("summary"),
                                      field<&MrpackIndex::files>("files"),
                                      field<&MrpackIndex::dependencies>("dependencies")};
    return table;
  }
};

}  // namespace dori_core::strict_json

namespace dori_core::modpack {

namespace {

constexpr const char* kIndexEntry = "modrinth.index.json";
constexpr const char* kMissingIndex = "Not a valid .mrpack file - missing modrinth.index.json";

}  // namespace

// Discarding closes the archive without writing anything back, which suits archives that are only
// read.
void ZipDiscard::operator()(::zip* archive) const { zip_discard(archive); }

dori::Result<ZipArchive> open_zip(const fs::path& path) {
  auto archive = zip_reader::open_file(path);
  if (!archive) return archive.error();
  // Ownership moves from the reader's handle to the returned one, so the archive is freed once.
  return ZipArchive(archive->release());
}

dori::Result<MrpackIndex> read_mrpack(const fs::path& path, const Limits& limits) {
  auto archive = open_zip(path);
  if (!archive) return archive.error();
  // The raw flag compares the stored name bytes as they are, with no character set conversion. A
  // negative result means no such entry, and index 0 is a valid find.
  const zip_int64_t index = zip_name_locate(archive->get(), kIndexEntry, ZIP_FL_ENC_RAW);
  if (index < 0) return dori::Error(kMissingIndex);
  // Declared after the archive, so it is destroyed before the archive it reads from.
  zip_reader::Entry entry(zip_fopen_index(archive->get(), static_cast<zip_uint64_t>(index), 0));
  if (!entry) return dori::Error(kMissingIndex);
  auto text = zip_reader::read_whole(entry.get(), kIndexEntry, limits.index_bytes);
  if (!text) return text.error();
  // Checked before parsing, so bad bytes are reported as an encoding problem in this entry and not
  // as a JSON error.
  if (!dori::utf8::valid(*text)) return dori::Error(std::string("Couldn't read ") + kIndexEntry + ": it is not UTF-8 text");
  // One document first (a repeated key keeps its last value), then null
  // members count as missing, then the record.
  auto document = strict_json::read_text<Json>(*text);
  if (!document) return document.error();
  record_io::drop_null_members(*document);
  return strict_json::read_value<MrpackIndex>(*document);
}

}  // namespace dori_core::modpack
