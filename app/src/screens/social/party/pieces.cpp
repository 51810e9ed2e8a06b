#include "pieces.hpp"

#include <limits>

#include "dori/net/social/social.hpp"
#include "dori/ui/color.hpp"

namespace dori_launcher::screens::social::party::pieces {

const Json* member(const Json& object, std::string_view key) {
  if (!object.is_object()) return nullptr;
  const auto it = object.find(key);
  return it == object.end() ? nullptr : &*it;
}

std::string text(const Json& object, std::string_view key) { return string_value(object, key).value_or(""); }

std::optional<std::string> string_value(const Json& object, std::string_view key) {
  const Json* value = member(object, key);
  if (!value || !value->is_string()) return std::nullopt;
  return value->get<std::string>();
}

bool flag(const Json& object, std::string_view key) {
  const Json* value = member(object, key);
  return value && value->is_boolean() && value->get<bool>();
}

const Json* array(const Json& object, std::string_view key) {
  const Json* value = member(object, key);
  return value && value->is_array() ? value : nullptr;
}

const Json* object(const Json& object, std::string_view key) {
  const Json* value = member(object, key);
  return value && value->is_object() ? value : nullptr;
}

std::int64_t count(const Json& object, std::string_view key) {
  const Json* value = member(object, key);
  if (!value) return 0;
  if (value->is_number_unsigned()) {
    const auto u = value->get<std::uint64_t>();
    return u > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()) ? 0 : static_cast<std::int64_t>(u);
  }
  return value->is_number_integer() ? value->get<std::int64_t>() : 0;
}

dori_ui::css::EffectPtr ring_glow(std::string_view colour) {
  return std::make_shared<const dori_ui::css::Effect>(
      dori_ui::css::Effect{dori_ui::css::Shadow{dori_ui::color::Color::parse(colour), 8, 0.35, 0, 0, false}});
}

std::string self_id(dori_net::social::Social* social) {
  return social ? social->self_id().value_or("") : std::string();
}

}  // namespace dori_launcher::screens::social::party::pieces
