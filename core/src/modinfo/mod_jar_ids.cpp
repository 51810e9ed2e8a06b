// What a jar says about itself beyond fabric.mod.json: the mod ids of other
// loaders' metadata, and classes of other game clients.

#include <algorithm>
#include <array>
#include <memory>
#include <optional>

#include "dori/core/modinfo/modinfo.hpp"
#include "dori/regex.hpp"
#include "dori/utf8.hpp"
#include "mod_jar.hpp"
#include "zip_reader.hpp"

namespace dori_core::modinfo {
namespace {

constexpr std::size_t kMostIds = 4;

// One scan of a toml text, match by match: group 1 is a header line that
// opens a [[mods]] table, group 2 the start of any other table header and
// group 3 the value of a `modId = "..."` line, each at the start of a line.
// A match without a group is a multi-line string, passed over whole. Lines
// end at a line feed only.
const dori::regex::Pattern& toml_pattern() {
  static const dori::regex::Pattern pattern(
      R"re(^[ \t\x0B\f\r]*(?:)re"
      R"re((\[\[[ \t]*(?:mods|"mods"|'mods')[ \t]*\]\][ \t\x0B\f\r]*(?:#[^\n]*)?$))re"
      R"re(|(\[))re"
      R"re(|modId[ \t\x0B\f\r]*=[ \t\x0B\f\r]*"([^"]+)"))re"
      R"re(|'''[\s\S]*?(?:'''|\z)|"""[\s\S]*?(?:"""|\z))re",
      {.multiline = true, .line_feed = true});
  return pattern;
}

void add_unique(std::vector<std::string>& ids, std::string_view id) {
  if (std::find(ids.begin(), ids.end(), id) == ids.end()) ids.emplace_back(id);
}

// The modId values of the toml's [[mods]] tables, except the loaders' and
// the game's own; the other tables (dependencies) name other mods.
void add_toml_ids(std::string_view text, std::vector<std::string>& ids) {
  const dori::regex::Pattern& pattern = toml_pattern();
  bool in_mods = false;
  std::size_t start = 0;
  while (start < text.size()) {
    const std::optional<dori::regex::Match> match = pattern.find(text, start);
    if (!match) return;
    start = match->end();
    if (match->matched(1)) {
      in_mods = true;
    } else if (match->matched(2)) {
      in_mods = false;
    } else if (in_mods && match->matched(3)) {
      const std::string_view id = match->group(3);
      if (id != "forge" && id != "neoforge" && id != "minecraft") add_unique(ids, id);
    }
  }
}

enum class TomlRead { Passed, Stop };

// A toml that is missing or cannot be opened is passed over; one that opens
// but cannot be read to its end stops the look at this archive.
TomlRead add_toml_entry_ids(zip_t* archive, const char* name, std::vector<std::string>& ids) {
  const zip_int64_t index = zip_name_locate(archive, name, ZIP_FL_ENC_RAW);
  if (index < 0) return TomlRead::Passed;
  const zip_reader::Entry entry(zip_fopen_index(archive, static_cast<zip_uint64_t>(index), 0));
  if (!entry) return TomlRead::Passed;
  const auto bytes = zip_reader::read_whole(entry.get(), name, jar::kMetadataLimit);
  if (!bytes) return TomlRead::Stop;
  add_toml_ids(dori::utf8::lossy(*bytes), ids);
  return TomlRead::Passed;
}

void add_quilt_id(zip_t* archive, std::vector<std::string>& ids) {
  const auto text = jar::read_utf8_entry(archive, "quilt.mod.json");
  if (!text) return;
  const auto value = parse_json_lenient(*text);
  if (!value || !value->is_object()) return;
  const auto loader = value->find("quilt_loader");
  if (loader == value->end() || !loader->is_object()) return;
  const auto id = loader->find("id");
  if (id == loader->end()) return;
  if (auto text_id = value_to_text(*id)) add_unique(ids, *text_id);
}

void add_ids_from_archive(const std::filesystem::path& path, std::vector<std::string>& ids) {
  auto archive = zip_reader::open_file(path);
  if (!archive) return;
  for (const char* toml : {"META-INF/neoforge.mods.toml", "META-INF/mods.toml"}) {
    if (add_toml_entry_ids(archive->get(), toml, ids) == TomlRead::Stop) return;
  }
  add_quilt_id(archive->get(), ids);
}

}  // namespace

std::vector<std::string> read_other_metadata(const std::filesystem::path& path,
                                             const std::optional<std::string>& known_id) {
  std::vector<std::string> ids;
  if (known_id) ids.push_back(*known_id);
  add_ids_from_archive(path, ids);
  const std::vector<std::string> found = ids;
  for (std::string id : found) {
    if (id.find('_') == std::string::npos) continue;
    std::replace(id.begin(), id.end(), '_', '-');
    add_unique(ids, id);
  }
  if (ids.size() > kMostIds) ids.resize(kMostIds);
  return ids;
}

bool has_other_client_classes(const std::filesystem::path& path) {
  static constexpr std::array<std::string_view, 3> kPrefixes = {"net/digitalingot/", "com/moonsworth/", "gg/dawn/"};
  auto archive = zip_reader::open_file(path);
  if (!archive) return false;
  const zip_int64_t entries = zip_get_num_entries(archive->get(), 0);
  for (zip_int64_t i = 0; i < entries; ++i) {
    const char* raw = zip_get_name(archive->get(), static_cast<zip_uint64_t>(i), ZIP_FL_ENC_RAW);
    if (raw == nullptr) continue;
    const std::string_view name(raw);
    for (std::string_view prefix : kPrefixes)
      if (name.starts_with(prefix)) return true;
  }
  return false;
}

}  // namespace dori_core::modinfo
