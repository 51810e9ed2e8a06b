/*
 * Reads single fields out of a JSON reply whose shape can't be relied on. The readers share one
 * lookup, check the type of what it finds, and answer a missing or mistyped field with a null
 * pointer, an empty optional, false or a default. Pointers handed out lead into the caller's
 * document, so they last only while it lives unchanged.
 */
#include "dori/launcher/screens/store/coins/reply.hpp"

#include <limits>

namespace dori_launcher::screens::store::coins::reply {
namespace {

const dori_core::Json* member(const dori_core::Json& object, const char* key) {
  if (!object.is_object()) return nullptr;
  const auto it = object.find(key);
  return it == object.end() ? nullptr : &*it;
}

}  // namespace

std::optional<std::int64_t> whole(const dori_core::Json& value) {
  if (value.is_number_unsigned()) {
    const auto v = value.get<std::uint64_t>();
    // The cast would turn anything above the signed maximum negative, so 9223372036854775808 gives
    // no value and integer() its fallback.
    if (v > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) return std::nullopt;
    return static_cast<std::int64_t>(v);
  }
  // Fractional numbers fail this test, so even 5.0 is no whole number here.
  if (value.is_number_integer()) return value.get<std::int64_t>();
  return std::nullopt;
}

std::int64_t integer(const dori_core::Json& object, const char* key, std::int64_t fallback) {
  const dori_core::Json* v = member(object, key);
  return v ? whole(*v).value_or(fallback) : fallback;
}

const dori_core::Json* array(const dori_core::Json& object, const char* key) {
  const dori_core::Json* v = member(object, key);
  return v && v->is_array() ? v : nullptr;
}

const dori_core::Json* object(const dori_core::Json& object, const char* key) {
  const dori_core::Json* v = member(object, key);
  return v && v->is_object() ? v : nullptr;
}

double number(const dori_core::Json& object, const char* key) {
  const dori_core::Json* v = member(object, key);
  return v && v->is_number() ? v->get<double>() : 0.0;
}

std::string text(const dori_core::Json& object, const char* key) {
  const dori_core::Json* v = member(object, key);
  return v && v->is_string() ? v->get<std::string>() : std::string();
}

bool flag(const dori_core::Json& object, const char* key) {
  const dori_core::Json* v = member(object, key);
  return v && v->is_boolean() && v->get<bool>();
}

bool present(const dori_core::Json& object, const char* key) {
  const dori_core::Json* v = member(object, key);
  // A key holding an explicit null counts as absent.
  return v && !v->is_null();
}

}  // namespace dori_launcher::screens::store::coins::reply
