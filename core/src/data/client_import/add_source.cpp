/*
 * Turns the folders of another installation into a Source and adds it to the accumulator if it has
 * anything to import. add_source checks that the folders are reached without links, drops
 * duplicates, and works out a missing game version or loader from the mod jars. The version comes
 * from a vote over the jar names, the loader from the metadata entries inside the jars. The
 * remaining functions help find such installations: they list mods folders, read instance names
 * and profile metadata, and bring paths into a comparable form.
 */
#include "dori/core/data/client_import/add_source.hpp"

#include <algorithm>
#include <system_error>

#include "data/foreign_files.hpp"
#include "dori/ascii.hpp"
#include "dori/core/data/client_import/counts.hpp"
#include "dori/core/data/client_import/scan.hpp"
#include "dori/core/data/devovu/install.hpp"
#include "dori/core/files/files.hpp"
#include "dori/core/files/text.hpp"
#include "dori/core/modinfo/modinfo.hpp"
#include "dori/regex.hpp"
#include "dori/utf8.hpp"
#include "zip_reader.hpp"

namespace dori_core::data::client_import {

namespace fs = std::filesystem;
namespace ff = foreign_files;

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// How many ASCII digits, up to `most`, start at `at`.
std::size_t digits_at(std::string_view text, std::size_t at, std::size_t most) {
  std::size_t n = 0;
  while (n < most && at + n < text.size() && is_digit(text[at + n])) ++n;
  return n;
}

// The end of a game version starting at `start`, or nothing.
std::optional<std::size_t> version_end(std::string_view text, std::size_t start) {
  std::size_t prefix = 0;
  if (text.substr(start, 2) == "1.") {
    prefix = 2;
  } else if (start + 3 <= text.size() && text[start] == '2' && is_digit(text[start + 1]) && text[start + 2] == '.') {
    // The second form is a 2, one more digit and a dot, so "26.1" is read with the prefix "26."
    // and then the 1.
    prefix = 3;
  } else {
    return std::nullopt;
  }
  const std::size_t at = start + prefix;
  const auto ends_here = [&](std::size_t e) { return e >= text.size() || !is_digit(text[e]); };
  // The longer number is tried first, and a match may not stop in the middle of a number. "1.20.1"
  // takes 20, then 1, and ends at 6. "1.123" fails, since a digit follows both 12 and 1.
  // "1.20.123" gives "1.20": no third part of one or two digits fits, but the dot after 20 is an
  // acceptable end.
  for (std::size_t first = 2; first >= 1; --first) {
    if (digits_at(text, at, first) < first) continue;
    const std::size_t e = at + first;
    if (e < text.size() && text[e] == '.') {
      for (std::size_t second = 2; second >= 1; --second) {
        if (digits_at(text, e + 1, second) < second) continue;
        if (ends_here(e + 1 + second)) return e + 1 + second;
      }
    }
    if (ends_here(e)) return e;
  }
  return std::nullopt;
}

// Captures what follows the plus sign: "fabric-api-0.92.0+1.20.1.jar" gives "1.20.1". The static
// pattern is built once, on first use.
const dori::regex::Pattern& fabric_api_jar() {
  static const dori::regex::Pattern pattern("(?i)^fabric-api-[^+]+\\+([0-9][0-9a-z.\\-]*)\\.jar$");
  return pattern;
}

std::optional<std::string> voted_version(const std::vector<fs::path>& jars) {
  std::vector<std::pair<std::string, std::size_t>> votes;  // in order of first vote
  for (const fs::path& jar : jars) {
    const std::string name = ff::name_of(jar);
    // Such a jar settles the version at once, whatever votes were gathered before it.
    if (const auto api = fabric_api_jar().find(name)) return std::string(api->group(1));
    std::string_view stem = name;
    if (dori::ascii::lower(stem).ends_with(".jar")) stem.remove_suffix(4);
    std::vector<std::string> seen;
    for (std::string& version : game_versions_in(stem)) {
      // A jar has one vote per version, so a name that repeats "1.20.1" does not count twice.
      if (std::find(seen.begin(), seen.end(), version) != seen.end()) continue;
      seen.push_back(version);
      const auto it = std::find_if(votes.begin(), votes.end(), [&](const auto& v) { return v.first == version; });
      if (it == votes.end()) {
        votes.emplace_back(std::move(version), 1);
      } else {
        ++it->second;
      }
    }
  }
  if (votes.empty()) return std::nullopt;
  // The first of the versions with the most votes.
  return std::max_element(votes.begin(), votes.end(), [](const auto& a, const auto& b) { return a.second < b.second; })
      ->first;
}

std::optional<std::string> counted_loader(const std::vector<fs::path>& jars) {
  // In the order ties go.
  static constexpr std::pair<const char*, const char*> kEntries[] = {
      {"fabric", "fabric.mod.json"},
      {"neoforge", "META-INF/neoforge.mods.toml"},
      {"forge", "META-INF/mods.toml"},
      {"quilt", "quilt.mod.json"},
  };
  // Which entry decides when a jar holds several.
  static constexpr std::size_t kFirstHeld[] = {0, 3, 1, 2};
  // The indexes follow kEntries, not kFirstHeld, because the tie order and the order within a jar
  // differ.
  std::size_t counts[4] = {};
  for (const fs::path& jar : jars) {
    auto archive = zip_reader::open_file(jar);
    if (!archive) continue;
    for (const std::size_t i : kFirstHeld) {
      if (zip_name_locate(archive->get(), kEntries[i].second, 0) >= 0) {
        ++counts[i];
        // Each jar counts for one loader: one with both fabric.mod.json and quilt.mod.json counts
        // as fabric.
        break;
      }
    }
  }
  std::size_t best = 0;
  for (std::size_t i = 1; i < 4; ++i) {
    // Strictly greater, so a tie stays with the earlier entry: 3 fabric and 3 forge give fabric.
    if (counts[i] > counts[best]) best = i;
  }
  if (counts[best] == 0) return std::nullopt;
  return kEntries[best].first;
}

// Whether `path` is reached from the folder a step started from without
// going through a link (or a file) on the way; the parts not there yet do
// not count. A path below no such folder is taken as it is.
bool reachable(const Accumulator& acc, const fs::path& path) {
  const fs::path* start = nullptr;
  for (const fs::path& s : acc.starts()) {
    // Starts may lie within each other; the one with the most parts wins, so only the way below
    // the nearest start is checked.
    if (ff::within(path, s) && (!start || std::distance(s.begin(), s.end()) > std::distance(start->begin(), start->end()))) {
      start = &s;
    }
  }
  if (!start) return true;
  fs::path at = *start;
  auto part = path.begin();
  for (auto skip = start->begin(); skip != start->end(); ++skip) {
    // A start written with a trailing slash ends in an empty part, which has no counterpart in the
    // path and must not be skipped over.
    if (!skip->empty()) ++part;
  }
  for (; part != path.end(); ++part) {
    if (part->empty() || *part == ".") continue;
    // A step upwards could leave the start again, so it is refused outright.
    if (*part == "..") return false;
    at /= *part;
    if (!ff::exists_here(at)) return true;
    if (!ff::is_plain_dir(at)) return false;
  }
  return true;
}

// A pack folder that holds no pack gives way to the game folder's own.
OptionalPath pack_folder(const OptionalPath& given, std::string_view marker, const fs::path& fallback) {
  if (given && count_packs_in(given, marker) != 0) return given;
  return fallback;
}

}  // namespace

void add_source(Accumulator& acc, const std::string& label, const std::string& name, const OptionalPath& game_dir,
                const fs::path& mods_dir, const OptionalText& version, const OptionalText& loader,
                const OptionalPath& resourcepacks_dir, const OptionalPath& shaderpacks_dir) {
  // A folder a step started from may be a link; nothing below it is reached
  // through one.
  const auto folder = [&](const fs::path& p) { return ff::is_plain_dir(p) || (acc.is_start(p) && ff::is_dir(p)); };
  const auto below = [&](const OptionalPath& p) { return p && reachable(acc, *p) ? p : std::nullopt; };
  // The mods folder itself may be a link (a folder shared by installations,
  // read through) or a file (no mods); the folders on the way may not.
  if (!reachable(acc, mods_dir.parent_path())) return;
  const OptionalPath game = below(game_dir);
  // Either a usable game folder or a mods folder is enough; without both there is nothing to look
  // at.
  if (!(game && folder(*game)) && !ff::is_dir(mods_dir)) return;
  // Installations sharing a linked mods folder are sources of their own.
  fs::path key = absolute_dir(mods_dir.parent_path()) / mods_dir.filename();
  // The parent is resolved but the last name is not, so two routes to the same installation give
  // one key, while a mods link keeps its own place.
  if (acc.holds(label, key)) return;

  Source source{label, name, game, mods_dir, version, loader, below(resourcepacks_dir), below(shaderpacks_dir)};
  if (game) {
    // The fallback goes through the link check as well, since the game folder's own pack folder
    // may be a link.
    source.resourcepacks_dir = below(pack_folder(source.resourcepacks_dir, "pack.mcmeta", *game / "resourcepacks"));
    source.shaderpacks_dir = below(pack_folder(source.shaderpacks_dir, "shaders", *game / "shaderpacks"));
  }
  // A version or loader given by the caller stands; the jars are listed only when one of them is
  // missing.
  if (!source.version || !source.loader) {
    const std::vector<fs::path> jars = devovu::mod_files(acc.data_dir(), mods_dir);
    if (!source.version) source.version = voted_version(jars);
    if (!source.loader) source.loader = counted_loader(jars);
  }

  // The settings files are looked at first, so the folders are counted only when neither is there.
  // Worlds are not asked for: a source with nothing but worlds is not added.
  const bool has_content =
      (game && (ff::is_plain_file(*game / "options.txt") || ff::is_plain_file(*game / "servers.dat"))) ||
      count_mods(source, acc.data_dir()) != 0 || count_resource_packs(source) != 0 || count_shader_packs(source) != 0;
  if (has_content) acc.add(std::move(source), std::move(key));
}

std::vector<std::string> game_versions_in(std::string_view text) {
  std::vector<std::string> out;
  std::size_t at = 0;
  while (at < text.size()) {
    // A version may not begin inside a longer number. In "sodium-0.5.8+mc1.20.1" the 5 and the 8
    // follow a dot and are passed over, and the 1 after "mc" starts the only match, "1.20.1".
    const bool may_start = at == 0 || (!is_digit(text[at - 1]) && text[at - 1] != '.');
    const auto end = may_start ? version_end(text, at) : std::nullopt;
    if (end) {
      out.emplace_back(text.substr(at, *end - at));
      // The search goes on behind the match, so matches never overlap.
      at = *end;
    } else {
      ++at;
    }
  }
  return out;
}

// An unreadable or linked folder gives an empty list, not an error. The result is sorted, so it
// does not depend on the order of the walk.
std::vector<fs::path> mods_dirs_below(const fs::path& folder) {
  std::vector<fs::path> out;
  if (!ff::is_plain_dir(folder)) return out;
  auto listed = files::walk(folder, 3);
  if (!listed) return out;
  for (const fs::path& path : *listed) {
    if (path.filename() == "mods" && ff::is_plain_dir(path)) out.push_back(path);
  }
  ff::sort_paths(out);
  return out;
}

std::vector<fs::path> distinct_dirs(const OptionalPath& a, const OptionalPath& b, const OptionalPath& c) {
  std::vector<fs::path> out;
  for (const OptionalPath* dir : {&a, &b, &c}) {
    // The first missing folder ends the list: with a and c given but not b, only a is returned.
    if (!*dir) break;
    const auto same = [&](const fs::path& have) { return ff::same_path(have, **dir); };
    if (std::none_of(out.begin(), out.end(), same)) out.push_back(**dir);
  }
  return out;
}

// A missing file, a root or "metadata" that is no object, and an absent key all give nothing.
OptionalText profile_json_metadata(const fs::path& folder, const std::string& key) {
  const auto value = ff::read_json(folder / "profile.json", true);
  if (!value || !value->is_object()) return std::nullopt;
  const auto metadata = value->find("metadata");
  if (metadata == value->end() || !metadata->is_object()) return std::nullopt;
  const auto member = metadata->find(key);
  if (member == metadata->end()) return std::nullopt;
  return modinfo::value_to_text(*member);
}

std::string instance_name(const fs::path& folder) {
  // A file that is not valid UTF-8 is passed over, and the name is then looked for in
  // instance.json and last taken from the folder itself.
  if (const auto cfg = ff::read_text(folder / "instance.cfg"); cfg && dori::utf8::valid(*cfg)) {
    for (const std::string& line : text_lines(*cfg)) {
      // The first "name=" line decides; the 5 is the length of that prefix.
      if (line.starts_with("name=")) return std::string(files::trim_java(std::string_view(line).substr(5)));
    }
  }
  if (const auto json = ff::read_json(folder / "instance.json", true); json && json->is_object()) {
    const auto name = json->find("name");
    if (name != json->end()) {
      if (auto text = modinfo::value_to_text(*name)) return std::move(*text);
    }
  }
  return ff::name_of(folder);
}

fs::path absolute_dir(const fs::path& path) {
  std::error_code ec;
  fs::path resolved = fs::canonical(path, ec);
  // canonical fails for a path that does not exist; such a path is only made absolute and
  // normalised, with its links left unresolved.
  if (!ec) return resolved;
  return ff::absolute_normal(path);
}

}  // namespace dori_core::data::client_import
