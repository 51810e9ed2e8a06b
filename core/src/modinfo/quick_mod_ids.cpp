#include "dori/core/modinfo/quick_mod_ids.hpp"

#include <map>
#include <mutex>

#include "dori/core/modinfo/modinfo.hpp"
#include "dori/core/unicode_case.hpp"

namespace dori_core::modinfo {

namespace {

struct Cache {
  std::mutex mutex;
  std::map<std::filesystem::path, QuickModIds> answers;
};

Cache& cache() {
  static Cache instance;
  return instance;
}

// The path as its components: a "." after the first component and an empty
// last component (a trailing separator) are left out, so "mods/./a.jar" and
// "mods/a.jar" name the same jar while "./a.jar" keeps its leading ".".
std::filesystem::path cache_key(const std::filesystem::path& jar) {
  std::filesystem::path key;
  bool first = true;
  for (const std::filesystem::path& part : jar) {
    if (!first && (part.empty() || part == ".")) continue;
    key /= part;
    first = false;
  }
  return key;
}

// A scalar as value_to_text writes it; an array or object as its JSON text.
std::optional<std::string> member_text(const Json& object, const char* key) {
  const auto it = object.find(key);
  if (it == object.end() || it->is_null()) return std::nullopt;
  if (it->is_structured()) return it->dump(-1, ' ', false, Json::error_handler_t::replace);
  return value_to_text(*it);
}

QuickModIds read_ids(const std::filesystem::path& jar) {
  const std::optional<Json> value = read_fabric_mod_value_in_last_step(jar);
  if (!value || !value->is_object()) return {};
  QuickModIds ids;
  ids.id = member_text(*value, "id");
  if (ids.id) ids.id = dori_core::unicode_case::lower(*ids.id);
  ids.name = member_text(*value, "name");
  return ids;
}

}  // namespace

QuickModIds quick_mod_ids(const std::filesystem::path& jar) {
  Cache& c = cache();
  const std::filesystem::path key = cache_key(jar);
  {
    std::lock_guard lock(c.mutex);
    if (auto it = c.answers.find(key); it != c.answers.end()) return it->second;
  }
  QuickModIds ids = read_ids(jar);
  std::lock_guard lock(c.mutex);
  c.answers.insert_or_assign(key, ids);
  return ids;
}

}  // namespace dori_core::modinfo
