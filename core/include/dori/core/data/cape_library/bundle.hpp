#pragma once
// Cape bundles: one cloak of the cape library is a ZIP archive
// "{slug of the name}-{first 8 characters of its id}.rozedodi" in the data
// folder's `capes` folder, holding meta.json, physics.json and the cloak's
// pictures (frames.gif for an animated cloak, texture.png and elytra.png for
// one made from a texture). Plain blocking functions: worker threads only.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "dori/canvas/codec/codec.hpp"
#include "dori/core/data/gif_frames.hpp"
#include "dori/result.hpp"

namespace dori_core {
struct Env;
}

namespace dori_core::data::cape_library {

// The cloth settings of physics.json.
struct CapePhysicsPresetData {
  float stiffness = 0.6f;
  float gravity_multiplier = 1.0f;
  float damping = 0.9f;
  float wind_responsiveness = 0.5f;
  std::int32_t segments = 6;
  bool operator==(const CapePhysicsPresetData&) const = default;
};

// meta.json.
struct Meta {
  std::string id;
  std::string name;
  // The catalogue cape (or other source) the bundle was made from.
  std::optional<std::string> source_item_id;
  // Set on animated bundles made without a source item id; an animated
  // bundle is read only with one of the two.
  bool custom = false;
  bool operator==(const Meta&) const = default;
};

// One cloak of the library.
struct LibraryCape {
  std::string id;
  std::string name;
  std::filesystem::path path;
  CapePhysicsPresetData physics;
  bool animated = false;
  bool operator==(const LibraryCape&) const = default;
};

struct NewBundle {
  std::string id;
  std::filesystem::path path;
};

// What read_bundle finds: the cloak and its source item id ("" for none).
struct ReadBundle {
  LibraryCape cape;
  std::string source_item_id;
};

using BundleEntry = std::pair<std::string, std::string>;  // name, bytes

// Entries are read up to this size, meta.json and physics.json up to 1 MiB.
inline constexpr std::size_t kEntryLimit = 32ull << 20;
inline constexpr std::size_t kJsonEntryLimit = 1ull << 20;

// The texts of meta.json and physics.json (indented, floats in their
// shortest form, & ' < = > escaped).
std::string meta_text(const Meta& meta);
std::string physics_text(const CapePhysicsPresetData& physics);

// Writes a new bundle with a fresh id: the extra entries in order, then
// physics.json and meta.json, each deflated with the time 1980-01-01 00:00.
dori::Result<NewBundle> create_bundle(const Env& env, std::string_view name, const std::vector<BundleEntry>& extra,
                                      const CapePhysicsPresetData& physics,
                                      const std::optional<std::string>& source_item_id, bool custom);
// A bundle whose one extra entry is frames.gif (the bytes as given);
// `custom` exactly when there is no source item id.
dori::Result<LibraryCape> create_animated(const Env& env, std::string_view name, std::string gif,
                                          const CapePhysicsPresetData& physics,
                                          const std::optional<std::string>& source_item_id);
// The largest cloak texture a bundle takes: a picture that is to be one, or
// is read as one, is decoded within this bound.
inline constexpr dori_canvas::codec::Bound kTextureBound{2048, 2048, 1};
// A bundle of a cloak texture: 64 to 2048 pixels wide in steps of 64, as
// high as wide (the lower half becomes elytra.png) or half that. Any other
// size fails with "Not a cloak texture ({w}x{h})." before anything is written.
dori::Result<LibraryCape> create_from_texture(const Env& env, std::string_view name,
                                              const gif_frames::RgbaImage& picture,
                                              const CapePhysicsPresetData& physics,
                                              const std::optional<std::string>& source_item_id);
// Gives the bundle new animation bytes: frames.gif first, then every other
// entry as it was (its compressed bytes copied), through a temporary file of its own and
// a rename. The bundle is untouched until the rename.
dori::Status replace_frames(const std::filesystem::path& bundle, std::string_view gif);
// Gives the bundle a new name in its meta.json (its other keys kept in
// their order, the other entries' bytes as they were), every entry deflated
// anew with the time 1980-01-01 00:00 and the mode 0644, through a sibling
// temporary file of its own that is flushed and renamed over the bundle. The
// bundle is untouched on any failure.
dori::Status rename_bundle(const std::filesystem::path& bundle, std::string_view name);
// The cloak of an acceptable bundle, or none.
std::optional<ReadBundle> read_bundle(const std::filesystem::path& path);
// The bytes of one entry (at most kEntryLimit); "Cloak bundle is missing its
// {entry}: {path}" when it has none.
dori::Result<std::string> validate_bundle(const std::filesystem::path& bundle, std::string_view entry);

}  // namespace dori_core::data::cape_library
