#pragma once
// How the coins screens read the service's replies, key by key with fixed
// defaults: integers only from whole JSON numbers within the signed 64-bit
// range, texts only from strings, flags only from booleans, numbers from
// any JSON number. A reply that is not an object reads every key as missing.

#include <cstdint>
#include <optional>
#include <string>

#include "dori/core/json.hpp"

namespace dori_launcher::screens::store::coins::reply {

// A whole JSON number that fits a signed 64-bit integer; none for a
// fraction, an exponent form, a larger unsigned value or any other kind.
std::optional<std::int64_t> whole(const dori_core::Json& value);

// The object's member read as each kind; the default when it is missing,
// of another kind, or the value is not an object.
std::int64_t integer(const dori_core::Json& object, const char* key, std::int64_t fallback = 0);
double number(const dori_core::Json& object, const char* key);
std::string text(const dori_core::Json& object, const char* key);
bool flag(const dori_core::Json& object, const char* key);
// The member when it is an array (an object), else null.
const dori_core::Json* array(const dori_core::Json& object, const char* key);
const dori_core::Json* object(const dori_core::Json& object, const char* key);
// Whether the member is there and is not null.
bool present(const dori_core::Json& object, const char* key);

}  // namespace dori_launcher::screens::store::coins::reply
