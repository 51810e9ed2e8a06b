/*
 * Renames the references to a resource or shader pack in a profile's settings after the pack's
 * file name changes. carry_over checks the names and picks the path by kind: resource packs live
 * in options.txt, shader packs in a JSON record, the Iris properties and a settings file of their
 * own. Each settings file is read, changed and written back under its PathLock, and only if it
 * names the old pack. Failures end as a log warning.
 */
#include "dori/core/pack_refs.hpp"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <optional>
#include <string_view>
#include <vector>

#include "dori/core/files/files.hpp"
#include "dori/core/gson.hpp"
#include "dori/core/json.hpp"
#include "dori/core/launch/game_options.hpp"
#include "dori/core/log.hpp"
#include "dori/core/unicode_space.hpp"
#include "dori/core/folder_io.hpp"

namespace dori_core::pack_refs {
namespace {

namespace fs = std::filesystem;
using instance::ContentKind;

// Settings files are small; a larger one is not read.
constexpr std::uintmax_t kMaxSettingsBytes = 4u << 20;

constexpr std::string_view kPackListKeys[] = {"resourcePacks:", "incompatibleResourcePacks:"};
constexpr std::string_view kIrisPackKey = "shaderPack=";

// Plain compact JSON: no escapes beyond the ones JSON itself needs, and
// numbers in their shortest plain form.
std::string compact_json(const Json& value) { return value.dump(-1, ' ', false, Json::error_handler_t::replace); }

// The pack list line with the old reference renamed, or nothing when the
// line is no pack list, is not a list of strings or does not name it.
std::optional<std::string> renamed_pack_list(const std::string& line, const std::string& old_ref,
                                             const std::string& new_ref) {
  for (std::string_view key : kPackListKeys) {
    if (!line.starts_with(key)) continue;
    Json list;
    // The rest of the line after the key must be a JSON array of strings; otherwise the line is
    // left as it stands.
    if (!gson::parse_strict(std::string_view(line).substr(key.size()), list) || !list.is_array()) return std::nullopt;
    if (!std::all_of(list.begin(), list.end(), [](const Json& e) { return e.is_string(); })) return std::nullopt;
    auto is_old = [&](const Json& e) { return e.get_ref<const std::string&>() == old_ref; };
    auto is_new = [&](const Json& e) { return e.get_ref<const std::string&>() == new_ref; };
    if (std::none_of(list.begin(), list.end(), is_old)) return std::nullopt;
    // If the new name is already listed, the old entry is dropped rather than renamed, so no
    // second one is added. Renaming a to b turns ["x","a"] into ["x","b"], but ["b","a"] into
    // ["b"].
    const bool has_new = std::any_of(list.begin(), list.end(), is_new);
    Json out = Json::array();
    for (const Json& e : list) {
      if (!is_old(e)) out.push_back(e);
      else if (!has_new) out.push_back(new_ref);
    }
    return std::string(key) + compact_json(out);
  }
  return std::nullopt;
}

dori::Status carry_resource_pack(const fs::path& folder, const std::string& old_name, const std::string& new_name) {
  // Held from the read to the write, so that another holder of the same lock can't change the file
  // in between and have its change overwritten.
  files::PathLock lock(folder / "options.txt");
  auto lines = launch::read_lines(folder, "options.txt");
  if (!lines) return lines.error();
  bool changed = false;
  for (std::string& line : *lines) {
    if (auto renamed = renamed_pack_list(line, "file/" + old_name, "file/" + new_name)) {
      line = std::move(*renamed);
      changed = true;
    }
  }
  // Nothing is written unless a line changed, which leaves the file and its modification time
  // alone.
  if (!changed) return dori::ok();
  return launch::write_lines(folder, "options.txt", *lines);
}

// The launcher's record of the chosen shader pack.
dori::Status carry_chosen_pack(const fs::path& folder, const std::string& old_name, const std::string& new_name) {
  const fs::path rel = "config/dori-shaderpack.json";
  files::PathLock lock(folder / rel);
  auto text = folder_io::read_beneath(folder, rel, kMaxSettingsBytes);
  Json record;
  // A record that is absent, too large or not a JSON object names no pack to rename, so this
  // counts as success.
  if (!text || !gson::parse_strict(*text, record) || !record.is_object()) return dori::ok();
  auto pack = record.find("pack");
  if (pack == record.end() || !pack->is_string() ||
      unicode_space::trim(pack->get_ref<const std::string&>()) != old_name)
    return dori::ok();
  *pack = new_name;
  return folder_io::write_beneath(folder, rel, compact_json(record));
}

// A properties value: each backslash dropped, the character after it kept.
std::string unescape_property(std::string_view value) {
  std::string out;
  for (std::size_t i = 0; i < value.size(); ++i) {
    if (value[i] == '\\') {
      if (++i == value.size()) break;
    }
    out += value[i];
  }
  return out;
}

std::string escape_property(std::string_view value) {
  std::string out;
  for (std::size_t i = 0; i < value.size(); ++i) {
    const char c = value[i];
    if (c == '!' || c == '#' || c == ':' || c == '=' || c == '\\' || (c == ' ' && i == 0)) out += '\\';
    out += c;
  }
  return out;
}

// The shader pack Iris loads.
dori::Status carry_iris_choice(const fs::path& folder, const std::string& old_name, const std::string& new_name) {
  const fs::path rel = "config/iris.properties";
  files::PathLock lock(folder / rel);
  auto lines = launch::read_lines(folder, rel);
  if (!lines) return dori::ok();
  bool changed = false;
  for (std::string& line : *lines) {
    // The value is compared after unescaping, so the same name matches however its characters were
    // escaped in the file.
    if (!line.starts_with(kIrisPackKey) || unescape_property(line.substr(kIrisPackKey.size())) != old_name) continue;
    line = std::string(kIrisPackKey) + escape_property(new_name);
    changed = true;
  }
  if (!changed) return dori::ok();
  std::string text;
  // Every line gets a newline, the last one included.
  for (const std::string& line : *lines) text += line + '\n';
  return folder_io::write_beneath(folder, rel, text);
}

// The pack's own settings file follows it unless the new name has one.
dori::Status carry_settings_file(const fs::path& folder, const std::string& old_name, const std::string& new_name) {
  // The settings file is named after the whole pack file name: "a.zip" has "a.zip.txt". If the new
  // name already has one, the old file stays where it is and the call succeeds.
  const std::string src = old_name + ".txt";
  const std::string dst = new_name + ".txt";
  auto packs = folder_io::open_folder_beneath(folder, "shaderpacks", false);
  if (!packs) return dori::ok();
  const auto src_entry = folder_io::stat_at(packs->get(), src, false);
  // Many packs have no settings file, and then there is nothing to move.
  if (!src_entry || !S_ISREG(src_entry->st_mode)) return dori::ok();
  // Never replaces a settings file, one there before or one that appeared
  // meanwhile.
  if (folder_io::rename_no_replace(packs->get(), src.c_str(), packs->get(), dst.c_str()) != 0 && errno != EEXIST)
    return dori::Error::from_errno();
  return dori::ok();
}

dori::Status carry_shader_pack(const fs::path& folder, const std::string& old_name, const std::string& new_name) {
  // The first failure ends the sequence. Steps already done are not undone, and the later ones
  // don't run.
  if (auto st = carry_chosen_pack(folder, old_name, new_name); !st) return st;
  if (auto st = carry_iris_choice(folder, old_name, new_name); !st) return st;
  return carry_settings_file(folder, old_name, new_name);
}

}  // namespace

void carry_over(const fs::path& profile_dir, ContentKind kind, const std::string& old_name,
                const std::string& new_name) {
  // Both names become parts of paths and references below, so an invalid one stops everything
  // before a file is touched.
  if (old_name == new_name || !instance::is_valid_id(old_name) || !instance::is_valid_id(new_name)) return;
  dori::Status done = dori::ok();
  if (kind == ContentKind::ResourcePack) done = carry_resource_pack(profile_dir, old_name, new_name);
  else if (kind == ContentKind::ShaderPack) done = carry_shader_pack(profile_dir, old_name, new_name);
  // The caller gets no result; the warning is the only sign that a reference still has the old
  // name.
  if (!done) {
    log_warn("Couldn't carry " + old_name + " -> " + new_name + " over in " + profile_dir.string() + ": " +
             done.error().text());
  }
}

}  // namespace dori_core::pack_refs
