/*
 * Reads which cape, wings and aura are equipped, and holds the process-wide Wardrobe behind a
 * mutex. wardrobe() creates the plain one on first use, unless set_wardrobe() has put another in
 * place by then.
 */
#include "dori/launcher/screens/wardrobe.hpp"

#include <mutex>
#include <utility>

#include "dori/core/data/auras.hpp"
#include "dori/core/data/cape_library/library.hpp"
#include "dori/core/data/wings/wings.hpp"

namespace dori_launcher::screens::wardrobe {
namespace {

// Turns an empty id into no value, so callers have one case to test for "nothing equipped".
std::optional<std::string> non_empty(std::optional<std::string> id) {
  if (id && id->empty()) return std::nullopt;
  return id;
}

// Until the cosmetics data comes: ids are taken on trust, and neither
// wearable capes nor catalogue capes are known.
class PlainWardrobe final : public Wardrobe {
 public:
  std::optional<dori_ui::image::Image> wearable_cape(const std::filesystem::path&, std::string_view, int) override {
    return std::nullopt;
  }
  bool knows_wings(std::string_view id) override { return !id.empty(); }
  bool knows_aura(std::string_view id) override { return !id.empty(); }
  std::optional<std::string> catalog_cape(std::string_view) override { return std::nullopt; }
  std::optional<dori_ui::image::Image> load_cape_picture(std::string_view) override { return std::nullopt; }
};

std::mutex g_mutex;
std::unique_ptr<Wardrobe> g_wardrobe;

}  // namespace

Equipped equipped(const std::filesystem::path& data_dir) {
  // Filled by position: cape, wings, aura. Changing the order of the fields in Equipped means
  // changing it here too.
  return {non_empty(dori_core::data::cape_library::equipped(data_dir)),
          non_empty(dori_core::data::wings::equipped(data_dir)), non_empty(dori_core::data::auras::equipped(data_dir))};
}

Wardrobe& wardrobe() {
  std::lock_guard lock(g_mutex);
  if (!g_wardrobe) g_wardrobe = std::make_unique<PlainWardrobe>();
  return *g_wardrobe;
}

void set_wardrobe(std::unique_ptr<Wardrobe> replacement) {
  std::lock_guard lock(g_mutex);
  // The former object is destroyed here. After a null replacement, the next wardrobe() call
  // creates a plain one again.
  g_wardrobe = std::move(replacement);
}

}  // namespace dori_launcher::screens::wardrobe
