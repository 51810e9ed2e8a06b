/*
 * Answers what cosmetics a player has on and turns cape ids into pictures, on top of the core
 * library's cape, wings and aura data. equipped() reads the three saved choices straight from the
 * data directory. Lookups of single items go through one process-wide Wardrobe, which wardrobe()
 * creates on first use and set_wardrobe() can swap for another implementation.
 */
#include "dori/launcher/screens/cosmetics/wardrobe.hpp"

#include <mutex>
#include <utility>

#include "dori/core/data/auras.hpp"
#include "dori/core/data/cape_library/library.hpp"
#include "dori/core/data/catalog/catalog.hpp"
#include "dori/core/data/wings/wings.hpp"
#include "dori/launcher/screens/cosmetics/cosmetic_ui.hpp"

namespace dori_launcher::screens::wardrobe {
namespace {

namespace data = dori_core::data;

// An empty id is turned into no id, so callers have one test for "nothing equipped".
std::optional<std::string> non_empty(std::optional<std::string> id) {
  if (id && id->empty()) return std::nullopt;
  return id;
}

// The cosmetics data: the cape library's wearable cloaks, the wings and
// aura lists, and the catalogue's capes, whose picture source is their id.
class CosmeticsWardrobe final : public Wardrobe {
 public:
  std::optional<dori_ui::image::Image> wearable_cape(const dori_core::Env& env, std::string_view id,
                                                     int max_scale) override {
    // Must come before the cast: -1 as an unsigned 32-bit scale would be 4294967295.
    if (max_scale <= 0) return std::nullopt;
    const auto frames = cosmetic_ui::wearable_frames(env, id, static_cast<std::uint32_t>(max_scale));
    return frames ? cosmetic_ui::cape_picture(*frames) : std::nullopt;
  }
  bool knows_wings(const dori_core::Env& env, std::string_view id) override {
    return data::wings::find(env, id).has_value();
  }
  bool knows_aura(const dori_core::Env& env, std::string_view id) override {
    return data::auras::find(env, id).has_value();
  }
  std::optional<std::string> catalog_cape(const dori_core::Env& env, std::string_view id) override {
    // The catalogue is asked just for existence. The id itself goes back as the source, which
    // load_cape_picture later takes.
    if (!data::catalog::find(env, id)) return std::nullopt;
    return std::string(id);
  }
  std::optional<dori_ui::image::Image> load_cape_picture(const dori_core::Env& env, std::string_view source) override {
    return cosmetic_ui::cape_picture(cosmetic_ui::item_frames(env, std::string(source), cosmetic_ui::kViewerScale));
  }
};

// Guards the pointer below, not the object behind it.
std::mutex g_mutex;
std::unique_ptr<Wardrobe> g_wardrobe;

}  // namespace

Equipped equipped(const std::filesystem::path& data_dir) {
  return {non_empty(dori_core::data::cape_library::equipped(data_dir)),
          non_empty(dori_core::data::wings::equipped(data_dir)), non_empty(dori_core::data::auras::equipped(data_dir))};
}

// The reference outlives the lock, so it is valid until the next set_wardrobe call, which destroys
// the object it refers to.
Wardrobe& wardrobe() {
  std::lock_guard lock(g_mutex);
  if (!g_wardrobe) g_wardrobe = std::make_unique<CosmeticsWardrobe>();
  return *g_wardrobe;
}

// Passing null drops the current one, and the next wardrobe() call builds the default again.
void set_wardrobe(std::unique_ptr<Wardrobe> replacement) {
  std::lock_guard lock(g_mutex);
  g_wardrobe = std::move(replacement);
}

}  // namespace dori_launcher::screens::wardrobe
