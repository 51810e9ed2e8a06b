/*
 * Keeps small JSON settings documents in the data folder, each addressed by file name. Changes run
 * as a read, change and write cycle: update holds a lock on the file's path, reads the document,
 * lets the caller's function edit it in memory and hands it to save. The entry helpers apply that
 * cycle to documents whose members are objects keyed by id.
 */
#include "dori/core/data/equip_file.hpp"

#include "dori/core/data/json.hpp"
#include "dori/core/env.hpp"
#include "dori/core/files/files.hpp"
#include "dori/core/settings/json_file.hpp"

namespace dori_core::data::equip_file {

namespace fs = std::filesystem;

fs::path path(const fs::path& data_dir, std::string_view name) {
  return settings::account_config_path(data_dir, std::string(name));
}

Json read(const fs::path& data_dir, std::string_view name) { return settings::read_json_file(path(data_dir, name)); }

// Both failure points, making the folders and writing the file, come back wrapped in the caller's
// `failure` text. No lock is taken here; update already holds one when it calls this.
dori::Status save(const Env& env, std::string_view name, const Json& document, std::string_view failure) {
  const auto failed = [&](const dori::Error& e) { return dori::Status(e.wrap(std::string(failure))); };
  if (auto made = files::ensure_data_dirs(env); !made) return failed(made.error());
  if (auto written = settings::write_json_file(path(env.data_dir, name), json::pretty_text(document)); !written) {
    return failed(written.error());
  }
  return dori::ok();
}

dori::Status update(const Env& env, std::string_view name, const std::function<void(Json&)>& change,
                    std::string_view failure) {
  // Taken before the read and held until save returns; otherwise two updates could start from the
  // same old document and the later write would drop the earlier change.
  files::PathLock lock(path(env.data_dir, name));
  Json document = read(env.data_dir, name);
  change(document);
  return save(env, name, document, failure);
}

// Without an entry the id is erased, which does nothing if it was absent. The member is written
// back either way, so removing the last id leaves an empty object, and a member of another type is
// replaced by an object.
void set_entry(Json& document, std::string_view member, std::string_view id, std::optional<Json> entry) {
  Json object = Json::object();
  if (auto it = document.find(member); it != document.end() && it->is_object()) object = std::move(*it);
  if (entry) {
    object[std::string(id)] = std::move(*entry);
  } else {
    object.erase(std::string(id));
  }
  document[std::string(member)] = std::move(object);
}

dori::Status update_entry(const Env& env, std::string_view name, std::string_view member, std::string_view id,
                          std::optional<Json> entry, std::string_view failure) {
  // The entry is moved out inside the function, so it must run no more than once; update calls it
  // exactly once.
  return update(
      env, name, [&](Json& document) { set_entry(document, member, id, std::move(entry)); }, failure);
}

// The result points into `document` and is valid only while that document lives unchanged. A
// missing member, a missing id and a value that is not an object all give nullptr.
const Json* find_entry(const Json& document, std::string_view member, std::string_view id) {
  const auto object = document.find(member);
  if (object == document.end() || !object->is_object()) return nullptr;
  const auto entry = object->find(id);
  return entry == object->end() || !entry->is_object() ? nullptr : &*entry;
}

}  // namespace dori_core::data::equip_file
