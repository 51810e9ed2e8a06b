#pragma once
// The per-account equip files of the cosmetic kinds (cosmetics-aura.json,
// pets.json, ...): where one lies, its content, and one read-change-write
// under the file's lock so that two writers never lose each other's change.

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "dori/core/json.hpp"
#include "dori/result.hpp"

namespace dori_core {
struct Env;
}

namespace dori_core::data::equip_file {

// The file of the active account (or the shared one in config/).
std::filesystem::path path(const std::filesystem::path& data_dir, std::string_view name);
// Its top-level object; empty when missing or broken.
Json read(const std::filesystem::path& data_dir, std::string_view name);

// Writes the document as indented text with null members dropped, after
// making sure the data folders exist. A failure is `failure` with the cause.
dori::Status save(const Env& env, std::string_view name, const Json& document, std::string_view failure);

// Holds the file's lock while it reads the document, lets `change` edit it
// and saves it as `save` does.
dori::Status update(const Env& env, std::string_view name, const std::function<void(Json&)>& change,
                    std::string_view failure);

// In the object member `member` of the document (made when it is no
// object), puts `entry` under `id` (in its place when there is one) or,
// without an entry, removes the id.
void set_entry(Json& document, std::string_view member, std::string_view id, std::optional<Json> entry);
// The file's set_entry under its lock, saved as `save` does.
dori::Status update_entry(const Env& env, std::string_view name, std::string_view member, std::string_view id,
                          std::optional<Json> entry, std::string_view failure);
// The object under `id` in the object member `member` of the document;
// none when either is missing or no object.
const Json* find_entry(const Json& document, std::string_view member, std::string_view id);

}  // namespace dori_core::data::equip_file
