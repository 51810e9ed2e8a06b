#pragma once
// What the Home figures need of the cosmetics data: the equipped cape, wings
// and aura of the active account, the capes the player can wear, and the
// catalogue's capes with their pictures. The cosmetics data answers behind
// `wardrobe()`; tests put a wardrobe of their own in its place.

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "dori/ui/image.hpp"

namespace dori_core {
struct Env;
}

namespace dori_launcher::screens::wardrobe {

// An empty id counts as none.
struct Equipped {
  std::optional<std::string> cape;   // the cape library's worn cloak
  std::optional<std::string> wings;  // the worn wings

  std::optional<std::string> aura;   // the equipped aura (the tour's while a tour runs)
  bool operator==(const Equipped&) const = default;
};

// The active account's equipped cosmetics (files under `data_dir`/config).
// Reads files: not on the UI thread.
Equipped equipped(const std::filesystem::path& data_dir);

// Every call may read files or decode pictures: not on the UI thread.
class Wardrobe {
 public:
  virtual ~Wardrobe() = default;
  // The frames of a cape the player can wear, scaled up to `max_scale`;
  // none when no wearable cape has exactly that id.
  virtual std::optional<dori_ui::image::Image> wearable_cape(const dori_core::Env& env, std::string_view id,
                                                             int max_scale) = 0;
  // Whether wings or an aura of that id exist.
  virtual bool knows_wings(const dori_core::Env& env, std::string_view id) = 0;
  virtual bool knows_aura(const dori_core::Env& env, std::string_view id) = 0;
  // Where the catalogue's cape of that id has its picture (what
  // `load_cape_picture` loads); none when the catalogue does not know it.
  virtual std::optional<std::string> catalog_cape(const dori_core::Env& env, std::string_view id) = 0;
  // Loads a catalogue cape's picture from its source.
  virtual std::optional<dori_ui::image::Image> load_cape_picture(const dori_core::Env& env,
                                                                 std::string_view source) = 0;
};

// The wardrobe in use: the cosmetics data's unless another was set.
Wardrobe& wardrobe();
// Puts another in place; none brings the cosmetics data's back.
void set_wardrobe(std::unique_ptr<Wardrobe> replacement);

}  // namespace dori_launcher::screens::wardrobe
