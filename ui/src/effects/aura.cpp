#include "dori/ui/effects/aura.hpp"

#include <algorithm>

#include "dori/core/data/auras.hpp"

namespace dori_ui::effects {

std::optional<std::uint32_t> effect_index(std::string_view aura_id) {
  return dori_core::data::auras::builtin_index(aura_id);
}

std::string aura_kind_name(std::uint32_t kind) {
  const std::optional<std::string_view> id = dori_core::data::auras::builtin_id(kind);
  std::string name(id.value_or(""));
  std::transform(name.begin(), name.end(), name.begin(), [](char c) { return c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c; });
  return name;
}

std::string card_key(std::uint32_t kind, const aura_fx::Settings& look, double width, double height) {
  const std::string name = aura_kind_name(kind);
  return picture_key(name.empty() ? std::to_string(kind) : name, look, width, height);
}

std::optional<CachedPicture> render_card_frame(std::uint32_t, const aura_fx::Settings&, double, double) {
  return std::nullopt;
}

}  // namespace dori_ui::effects

namespace dori_ui::effects::aura {

// The 3-D caches come with the aura renderer; until then there is nothing to empty.
void clear_caches() {}

}  // namespace dori_ui::effects::aura
