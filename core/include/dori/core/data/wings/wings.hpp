#pragma once
// Wings: the combined list of the shipped wing models and the catalogue's
// wing items with the wing collections, the wings' item files, and the
// per-account cosmetics-wings.json (the worn pair and each pair's look).
// Any thread; `file` and `preview_image` may wait for a download.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "dori/core/data/catalog/catalog.hpp"
#include "dori/core/data/change_signal.hpp"
#include "dori/core/data/wings/wing.hpp"
#include "dori/core/json.hpp"
#include "dori/result.hpp"

namespace dori_core {
struct Env;
}

namespace dori_core::data::wings {

// The combined lists, shared and read-only.
struct Lists {
  std::shared_ptr<const std::vector<Wing>> wings;
  std::shared_ptr<const std::vector<catalog::Collection>> collections;
};

// How the player wears one pair.
struct WingLook {
  float scale = 1.0f;
  float offset_y = 0.0f;
  float offset_z = 0.0f;
  float spread = 6.0f;
  float flap_speed = 1.0f;
  float flap_strength = 1.0f;
  std::int32_t color = 0;

  bool operator==(const WingLook&) const = default;
  // Every float equal to its default and no colour.
  bool is_default() const { return *this == WingLook{}; }
};

// Notified after every successful write of set_equipped and set_look.
ChangeSignal& changed();

// The shipped models overlaid and extended by the catalogue's wing items
// (ids "wings_{id}" of type "wings"), sorted by collection and then by
// name (UTF-16 code units); the collections are the catalogue's when it
// lists any, else the shipped ones. Built once per catalogue.
Lists all(const Env& env);
std::shared_ptr<const std::vector<Wing>> list(const Env& env);
std::optional<Wing> find(const Env& env, std::string_view wing_id);
std::optional<catalog::Collection> collection(const Env& env, std::string_view collection_id);
// The wings offered in the store, in list order.
std::vector<Wing> in_store(const Env& env);
// The collections that have at least one wing in the store.
std::vector<catalog::Collection> store_collections(const Env& env);

// The largest wing file any reader takes; a larger one is refused by its
// size before it is read.
inline constexpr std::size_t kLargestFile = std::size_t{32} << 20;
// A wing file by its name below the wings folder ("{id}.vmesh",
// "textures/{id}.png", "textures/{id}_preview.png"): the resource folder's
// copy, else the catalogue wing's "mesh", "texture" or "preview" item file.
// A mesh needs a verified file. None when it cannot be had or is larger
// than kLargestFile.
std::optional<std::string> file(const Env& env, std::string_view name);
// The wing's preview picture, else a copy of the placeholder PNG.
std::string preview_image(const Env& env, std::string_view wing_id);

// "wingsId" of the active account's wings file, in text form.
std::optional<std::string> equipped(const std::filesystem::path& data_dir);
// Wears the pair (none takes the wings off). It waits for the disk: never
// on the UI thread.
dori::Status set_equipped(const Env& env, const std::optional<std::string>& wing_id);
// The saved look of the pair, or the default look.
WingLook look(const std::filesystem::path& data_dir, std::string_view wing_id);
// Saves the pair's look; none or the default look removes its entry.
dori::Status set_look(const Env& env, std::string_view wing_id, const std::optional<WingLook>& look);
// Writes the document as the active account's wings file (null members
// dropped). Fails with "Couldn't save the wings settings".
dori::Status save(const Env& env, const Json& document);

}  // namespace dori_core::data::wings
