/*
 * Forwards two conversions of JSON to text into the core library, one that may yield nothing and
 * one in file form.
 */
#include "dori/doctor/json.hpp"

#include "dori/core/gson.hpp"
#include "dori/core/modinfo/modinfo.hpp"

namespace dori_doctor {

std::optional<std::string> json_text(const dori_core::Json& value) { return dori_core::modinfo::value_to_text(value); }

}  // namespace dori_doctor

namespace dori_doctor::json {

std::string to_text(const dori_core::Json& value) { return dori_core::gson::to_file_text(value); }

}  // namespace dori_doctor::json
