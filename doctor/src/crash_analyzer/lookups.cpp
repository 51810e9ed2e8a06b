/*
 * Turns names taken from a crash log into installed mods, and answers small questions about a mod
 * or a profile that the crash rules ask. An active mod is an enabled one with Fabric metadata, and
 * both the search by id and the package map go through that one test. The package map is built
 * first and then passed to the class lookup, which cuts a class name down to its package and
 * returns the mod that owns it. Nothing is kept between calls, and a lookup that finds no mod
 * returns a null pointer.
 */
#include "dori/doctor/crash_analyzer/lookups.hpp"

#include <unicode/ustring.h>

#include <algorithm>
#include <array>

#include "crash_analyzer/builtin_patterns.hpp"
#include "dori/core/folder_io.hpp"
#include "dori/core/instance/paths.hpp"
#include "dori/core/launch/supported_versions.hpp"
#include "dori/doctor/action.hpp"
#include "dori/doctor/java.hpp"

namespace dori_doctor::crash_analyzer {

using dori_core::modinfo::MetadataKind;
using dori_core::modinfo::ModInfo;
using dori_core::modinfo::ModInfoPtr;

namespace {

// Far above any real iris.properties; larger files are not read.
constexpr std::size_t kMostIrisBytes = 1 << 20;

// The full upper-case mapping of the first code point of `piece`.
std::string upper_first(std::string_view piece) {
  // `piece` must not be empty, because `front()` needs a byte; `title_from_id` skips empty pieces
  // before it calls this. The lead byte gives the length of the character, so 0xC3 means 2 bytes.
  const auto lead = static_cast<unsigned char>(piece.front());
  const std::size_t size = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
  const std::string_view first = piece.substr(0, size);
  UChar source[4];
  int32_t source_length = 0;
  UErrorCode status = U_ZERO_ERROR;
  u_strFromUTF8(source, 4, &source_length, first.data(), static_cast<int32_t>(first.size()), &status);
  UChar upper[8];
  // The three conversions share `status`, so a failure in one skips the rest and the character is
  // kept as it was.
  const int32_t upper_length = U_SUCCESS(status) ? u_strToUpper(upper, 8, source, source_length, "", &status) : 0;
  char bytes[32];
  int32_t byte_length = 0;
  if (U_SUCCESS(status)) u_strToUTF8(bytes, sizeof bytes, &byte_length, upper, upper_length, &status);
  std::string out = U_SUCCESS(status) ? std::string(bytes, static_cast<std::size_t>(byte_length)) : std::string(first);
  // A cut-off character can announce more bytes than `piece` has, and `substr` throws when it
  // starts past the end.
  out += piece.substr(std::min(size, piece.size()));
  return out;
}

bool depends_on_legacy_fabric(const ModInfo& mod) {
  return mod.depends.is_object() && (mod.depends.contains("legacy-fabric") || mod.depends.contains("legacyfabric"));
}

}  // namespace

bool is_own_mod_id(const std::optional<std::string>& id) {
  return id && (*id == "dado-divovu" || *id == "veru-rozoze");
}

bool is_active(const ModInfo& mod) { return mod.enabled && mod.kind == MetadataKind::Fabric; }

// The comparison is exact, upper and lower case included. A mod without an id can still answer
// through `provides`.
bool answers_to(const ModInfo& mod, std::string_view name) {
  return (mod.id && *mod.id == name) || std::find(mod.provides.begin(), mod.provides.end(), name) != mod.provides.end();
}

// When several active mods answer to the name, the first in list order wins.
ModInfoPtr active_answering(const std::vector<ModInfoPtr>& mods, std::string_view name) {
  for (const ModInfoPtr& mod : mods)
    if (is_active(*mod) && answers_to(*mod, name)) return mod;
  return nullptr;
}

OwnerMap owner_map(const std::vector<ModInfoPtr>& mods) {
  OwnerMap owners;
  for (const ModInfoPtr& mod : mods) {
    if (!is_active(*mod)) continue;
    // `try_emplace` leaves an existing entry alone, so a package found in two mods stays with the
    // earlier one.
    for (const std::string& package : mod->packages) owners.try_emplace(package, mod);
  }
  return owners;
}

// Tries the first three pieces of the name, then the first two: `com.example.mod.Foo` looks up
// `com.example.mod`, then `com.example`. With exactly three pieces the last is taken as the class,
// so `a.b.C` looks up just `a.b`. Shorter names have no owner.
ModInfoPtr owner_of_class(const OwnerMap& owners, std::string_view class_name) {
  std::vector<std::string_view> pieces;
  for (std::size_t start = 0;;) {
    const std::size_t dot = class_name.find('.', start);
    pieces.push_back(class_name.substr(start, dot == std::string_view::npos ? dot : dot - start));
    if (dot == std::string_view::npos) break;
    start = dot + 1;
  }
  while (pieces.size() > 1 && pieces.back().empty()) pieces.pop_back();
  if (pieces.size() < 3) return nullptr;
  const auto joined = [&](std::size_t n) {
    std::string key(pieces[0]);
    for (std::size_t i = 1; i < n; ++i) key.append(".").append(pieces[i]);
    return key;
  };
  const auto lookup = [&](std::size_t n) -> ModInfoPtr {
    const auto it = owners.find(joined(n));
    return it == owners.end() ? nullptr : it->second;
  };
  if (pieces.size() == 3) return lookup(2);
  if (ModInfoPtr owner = lookup(3)) return owner;
  return lookup(2);
}

// Group 1 of the match must hold the mod id. If the first mod that answers is one of our own, the
// result is null and no further mod is tried.
ModInfoPtr blamed_mod(const std::vector<ModInfoPtr>& mods, const Match& match) {
  const ModInfoPtr mod = active_answering(mods, match.text(1));
  return mod && !is_own_mod_id(mod->id) ? mod : nullptr;
}

// Keeps ASCII letters and digits, so "Fabric-API v2" becomes "fabricapiv2". A name without such
// characters becomes an empty string.
std::string normalize_id(std::string_view text) {
  std::string out;
  for (char c : text) {
    if (c >= 'A' && c <= 'Z') {
      out += static_cast<char>(c - 'A' + 'a');
    } else if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) {
      out += c;
    }
  }
  return out;
}

// A mod without an id counts as a library. "fabric-api" matches the prefix, plain "fabric" does
// not.
bool is_fabric_library_id(const std::optional<std::string>& id) {
  if (!id) return true;
  return *id == "fabricloader" || *id == "mixinextras" || (id->size() >= 7 && id->starts_with("fabric-"));
}

// "yacl-config_lib" becomes "YACL Config LIB". Doubled or trailing separators leave no extra
// spaces.
std::string title_from_id(std::string_view id) {
  constexpr std::array<std::string_view, 9> kCapitals = {"ui", "yacl", "api", "lib", "hud", "gui", "jei", "emi", "rei"};
  std::string out;
  std::size_t start = 0;
  while (start <= id.size()) {
    const std::size_t end = std::min(id.find_first_of("-_", start), id.size());
    const std::string_view piece = id.substr(start, end - start);
    start = end + 1;
    if (piece.empty()) continue;
    if (!out.empty()) out += ' ';
    if (std::find(kCapitals.begin(), kCapitals.end(), piece) != kCapitals.end()) {
      // This arithmetic holds for a-z alone, which is what the entries of `kCapitals` consist of.
      for (char c : piece) out += static_cast<char>(c - 'a' + 'A');
    } else {
      out += upper_first(piece);
    }
  }
  return out;
}

bool shaders_enabled(const std::filesystem::path& data_dir, const dori_core::instance::Instance& profile) {
  const std::string id = profile.id.value_or("null");
  // The id becomes part of a path below, so it is checked first.
  if (!dori_core::instance::is_valid_id(id)) return false;
  // Never through a link the game left, never waiting on a FIFO.
  const auto bytes = dori_core::folder_io::read_beneath(dori_core::instance::dir(data_dir, id),
                                                        "config/iris.properties", kMostIrisBytes);
  if (!bytes) return false;
  const auto properties = java::read_properties(java::latin1_to_utf8(*bytes));
  if (!properties) return false;
  const auto enabled = properties->find("enableShaders");
  const auto pack = properties->find("shaderPack");
  // Both settings must be there: a chosen pack with shaders switched off does not count, nor does
  // the switch without a pack.
  return enabled != properties->end() && enabled->second == "true" && pack != properties->end() &&
         !is_blank(pack->second);
}

// A dependency on Legacy Fabric decides at once, whatever the game version. Otherwise the game
// version must be a known legacy one before the mod's version, and then its file name, are
// searched for the marker.
bool is_legacy_build(const dori_core::instance::Instance& profile, const ModInfo& mod) {
  if (depends_on_legacy_fabric(mod)) return true;
  const auto row = dori_core::launch::SupportedVersion::lookup(profile.mc_version.value_or("null"));
  if (!row || !row->legacy) return false;
  const Pattern& legacy = builtin(Builtin::LegacyBuild);
  if (mod.version && legacy.found_in(*mod.version)) return true;
  std::string name = stripped_file_name(mod.path);
  if (name.ends_with(".jar")) name.resize(name.size() - 4);
  return legacy.found_in(name);
}

}  // namespace dori_doctor::crash_analyzer
