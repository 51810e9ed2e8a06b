// The full scan of a mod jar, jars nested in it, and the scan cache.

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>

#include "dori/core/folder_io.hpp"
#include "dori/core/modinfo/modinfo.hpp"
#include "dori/utf8.hpp"
#include "mod_jar.hpp"
#include "zip_reader.hpp"

namespace dori_core::modinfo {
namespace {

namespace fs = std::filesystem;

// Jars nested deeper than this below the file on disk are not read.
constexpr int kDeepestNestedJar = 3;
constexpr std::string_view kNestedJarFolder = "META-INF/jars/";
// Nested jars read for one jar at most, all levels together: a jar that
// lists one nested jar thousands of times on every level cannot stall a scan.
constexpr std::size_t kMostNestedJars = 2048;

// Which other loaders' metadata files an archive holds.
struct OtherMetadata {
  bool quilt = false;
  bool forge = false;
  bool neoforge = false;

  // True when `name` is one of the three files.
  bool note(std::string_view name) {
    if (name == "quilt.mod.json") return quilt = true;
    if (name == "META-INF/mods.toml") return forge = true;
    if (name == "META-INF/neoforge.mods.toml") return neoforge = true;
    return false;
  }

  MetadataKind kind() const {
    if (neoforge) return MetadataKind::NeoForge;
    if (forge) return MetadataKind::Forge;
    if (quilt) return MetadataKind::Quilt;
    return MetadataKind::NoMetadata;
  }
};

// The first three folders of a class entry joined with "."; nothing for a
// class without a folder or one whose only "/" comes first.
std::optional<std::string> package_of(std::string_view name) {
  if (!name.ends_with(".class")) return std::nullopt;
  const auto slash = name.rfind('/');
  if (slash == std::string_view::npos || slash == 0) return std::nullopt;
  std::string_view folders = name.substr(0, slash);
  std::string prefix;
  for (int piece = 0; piece < 3; ++piece) {
    const auto end = folders.find('/');
    if (piece > 0) prefix += '.';
    prefix += folders.substr(0, end);
    if (end == std::string_view::npos) break;
    folders.remove_prefix(end + 1);
  }
  return prefix;
}

// One pass over the entry names: the other loaders' files and, when asked,
// the class packages.
OtherMetadata survey(zip_t* archive, zip_int64_t entries, std::set<std::string>* packages) {
  OtherMetadata found;
  std::string last_package;
  for (zip_int64_t i = 0; i < entries; ++i) {
    const char* raw = zip_get_name(archive, static_cast<zip_uint64_t>(i), ZIP_FL_ENC_RAW);
    if (raw == nullptr) continue;
    const std::string_view name(raw);
    if (found.note(name) || packages == nullptr) continue;
    auto package = package_of(name);
    // Classes of one package usually follow each other.
    if (package && *package != last_package) {
      packages->insert(*package);
      last_package = std::move(*package);
    }
  }
  return found;
}

std::optional<std::string> text_of(const Json& object, const char* key) {
  const auto it = object.find(key);
  return it == object.end() ? std::nullopt : value_to_text(*it);
}

Json object_of(Json& object, const char* key) {
  const auto it = object.find(key);
  return it != object.end() && it->is_object() ? std::move(*it) : Json::object();
}

const Json* array_of(const Json& object, const char* key) {
  const auto it = object.find(key);
  return it != object.end() && it->is_array() ? &*it : nullptr;
}

std::optional<std::string> string_of(const Json& object, const char* key) {
  const auto it = object.find(key);
  return it != object.end() && it->is_string() ? std::optional(it->get<std::string>()) : std::nullopt;
}

std::vector<std::string> author_names(const Json& object) {
  std::vector<std::string> names;
  const Json* authors = array_of(object, "authors");
  if (authors == nullptr) return names;
  for (const Json& author : *authors) {
    if (author.is_string()) {
      names.push_back(author.get<std::string>());
    } else if (author.is_object()) {
      if (auto name = string_of(author, "name")) names.push_back(std::move(*name));
    }
  }
  return names;
}

bool is_nested_jar_name(std::string_view file) {
  return file.starts_with(kNestedJarFolder) && file.ends_with(".jar");
}

ModInfo read_archive(zip_t* archive, const fs::path& path, bool enabled, int depth, std::size_t& budget);

ModInfo read_nested(const fs::path& outer, bool enabled, std::string_view bytes, int depth, std::size_t& budget) {
  auto archive = zip_reader::open_bytes(bytes);
  if (!archive) return ModInfo::empty(outer, enabled, MetadataKind::Unreadable);
  return read_archive(archive->get(), outer, enabled, std::max(depth, 1), budget);
}

// The nested jars listed under "jars" that read with an id; `budget` counts
// down the nested jars still allowed.
std::vector<ModInfo> nested_jars(zip_t* archive, const Json& jars, const fs::path& path, bool enabled, int depth,
                                 std::size_t& budget) {
  std::vector<ModInfo> out;
  for (const Json& element : jars) {
    if (budget == 0) break;
    if (!element.is_object()) continue;
    const auto file = element.find("file");
    if (file == element.end() || !file->is_string()) continue;
    const auto& name = file->get_ref<const std::string&>();
    if (!is_nested_jar_name(name)) continue;
    --budget;
    const auto bytes = zip_reader::read_entry(archive, name, jar::kNestedJarLimit);
    if (!bytes) continue;
    ModInfo mod = read_nested(path, enabled, *bytes, depth, budget);
    if (mod.id) out.push_back(std::move(mod));
  }
  return out;
}

// The record of a fabric.mod.json object found at `depth` below the file on
// disk (0 for the file itself).
ModInfo fabric_record(zip_t* archive, Json& object, const fs::path& path, bool enabled, int depth,
                      std::size_t& budget) {
  ModInfo mod = ModInfo::empty(path, enabled, MetadataKind::Fabric);
  mod.id = text_of(object, "id");
  mod.name = text_of(object, "name");
  mod.version = text_of(object, "version");
  mod.environment = text_of(object, "environment");
  mod.description = string_of(object, "description");
  mod.icon = string_of(object, "icon");
  mod.authors = author_names(object);
  mod.depends = object_of(object, "depends");
  mod.breaks = object_of(object, "breaks");
  mod.conflicts = object_of(object, "conflicts");
  if (const Json* provides = array_of(object, "provides")) {
    for (const Json& id : *provides)
      if (id.is_string()) mod.provides.push_back(id.get<std::string>());
  }
  if (const Json* mixins = array_of(object, "mixins")) {
    for (const Json& mixin : *mixins) {
      if (mixin.is_string()) {
        mod.mixins.push_back(mixin.get<std::string>());
      } else if (mixin.is_object()) {
        if (auto config = mixin.find("config"); config != mixin.end() && config->is_string())
          mod.mixins.push_back(config->get<std::string>());
      }
    }
  }
  if (depth < kDeepestNestedJar) {
    if (const Json* jars = array_of(object, "jars")) mod.nested = nested_jars(archive, *jars, path, enabled, depth + 1, budget);
  }
  return mod;
}

ModInfo read_archive(zip_t* archive, const fs::path& path, bool enabled, int depth, std::size_t& budget) {
  const zip_int64_t entries = zip_get_num_entries(archive, 0);
  if (entries <= 0) return ModInfo::empty(path, enabled, MetadataKind::Unreadable);
  std::set<std::string> packages;
  const OtherMetadata other = survey(archive, entries, depth == 0 ? &packages : nullptr);
  const auto bytes = zip_reader::read_entry(archive, "fabric.mod.json", jar::kMetadataLimit);
  if (!bytes) return ModInfo::empty(path, enabled, other.kind());
  auto value = parse_json_lenient(dori::utf8::lossy(*bytes));
  if (!value || !value->is_object()) return ModInfo::empty(path, enabled, MetadataKind::NoMetadata);
  ModInfo mod = fabric_record(archive, *value, path, enabled, depth, budget);
  mod.packages = std::move(packages);
  return mod;
}

ModInfo scan(const dori::Result<zip_reader::Archive>& archive, const fs::path& path, bool enabled) {
  if (!archive) return ModInfo::empty(path, enabled, MetadataKind::Unreadable);
  std::size_t budget = kMostNestedJars;
  return read_archive(archive->get(), path, enabled, 0, budget);
}

// Size and modification time of a jar as the cache compares them.
struct Stamp {
  std::uintmax_t size = 0;
  std::int64_t seconds = 0;
  std::int64_t nanoseconds = 0;
  bool operator==(const Stamp&) const = default;
};

Stamp stamp_of(const struct stat& st) {
  return Stamp{static_cast<std::uintmax_t>(st.st_size), st.st_mtim.tv_sec, st.st_mtim.tv_nsec};
}

// Records of the jars scanned so far, for the life of the process.
class ScanCache {
 public:
  ModInfoPtr find(const fs::path& path, const Stamp& stamp) const {
    std::lock_guard lock(mutex_);
    const auto it = entries_.find(path);
    return it != entries_.end() && it->second.stamp == stamp ? it->second.mod : nullptr;
  }

  void store(const fs::path& path, const Stamp& stamp, ModInfoPtr mod) {
    std::lock_guard lock(mutex_);
    entries_.insert_or_assign(path, Entry{stamp, std::move(mod)});
  }

 private:
  struct Entry {
    Stamp stamp;
    ModInfoPtr mod;
  };
  mutable std::mutex mutex_;
  std::map<fs::path, Entry> entries_;
};

ScanCache& scan_cache() {
  static ScanCache cache;
  return cache;
}

// The cached record of the jar while its stamp stays, else a fresh scan of
// the archive `open` gives.
ModInfoPtr cached_scan(const fs::path& path, const Stamp& stamp, bool enabled,
                       const std::function<dori::Result<zip_reader::Archive>()>& open) {
  if (ModInfoPtr cached = scan_cache().find(path, stamp)) return cached;
  // Read without the lock: two threads scanning the same new jar both read
  // it and the later store wins.
  auto mod = std::make_shared<const ModInfo>(scan(open(), path, enabled));
  scan_cache().store(path, stamp, mod);
  return mod;
}

}  // namespace

ModInfo ModInfo::empty(std::filesystem::path path, bool enabled, MetadataKind kind) {
  ModInfo mod;
  mod.path = std::move(path);
  mod.enabled = enabled;
  mod.kind = kind;
  return mod;
}

ModInfoPtr read_fabric_mod_json(const std::filesystem::path& path, bool enabled) {
  struct stat st{};
  if (::stat(path.c_str(), &st) != 0) {
    return std::make_shared<const ModInfo>(ModInfo::empty(path, enabled, MetadataKind::Unreadable));
  }
  return cached_scan(path, stamp_of(st), enabled, [&] { return zip_reader::open_file(path); });
}

ModInfoPtr read_regular_jar_at(int dir, const std::string& name, const std::filesystem::path& path, bool enabled) {
  dori::UniqueFd file(::openat(dir, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
  struct stat st{};
  if (!file || ::fstat(file.get(), &st) != 0 || !S_ISREG(st.st_mode)) return nullptr;
  return cached_scan(path, stamp_of(st), enabled, [&] { return zip_reader::open_opened(std::move(file), name); });
}

ModInfo read_nested_jar(const std::filesystem::path& outer, bool enabled, std::string_view bytes, int depth) {
  std::size_t budget = kMostNestedJars;
  return read_nested(outer, enabled, bytes, depth, budget);
}

namespace {

std::optional<Json> fabric_mod_value(const dori::Result<zip_reader::Archive>& archive) {
  if (!archive) return std::nullopt;
  const auto text = jar::read_utf8_entry(archive->get(), "fabric.mod.json");
  if (!text) return std::nullopt;
  return parse_json_lenient(*text);
}

}  // namespace

std::optional<Json> read_fabric_mod_value(const std::filesystem::path& path) {
  return fabric_mod_value(zip_reader::open_file(path));
}

std::optional<Json> read_fabric_mod_value_in_last_step(const std::filesystem::path& jar) {
  auto file = folder_io::open_regular_in_last_step(jar);
  if (!file) return std::nullopt;
  return fabric_mod_value(zip_reader::open_opened(std::move(file->fd), jar.filename().string()));
}

std::optional<std::string> read_jar_entry(const std::filesystem::path& path, std::string_view entry,
                                          std::size_t limit) {
  auto archive = zip_reader::open_file(path);
  if (!archive) return std::nullopt;
  return zip_reader::read_entry(archive->get(), entry, limit);
}

namespace jar {

std::optional<std::string> read_utf8_entry(zip_t* archive, std::string_view name) {
  auto bytes = zip_reader::read_entry(archive, name, kMetadataLimit);
  if (!bytes || !dori::utf8::valid(*bytes)) return std::nullopt;
  return bytes;
}

}  // namespace jar

}  // namespace dori_core::modinfo
