#include "dori/doctor/json.hpp"

#include "dori/core/modinfo/modinfo.hpp"

namespace dori_doctor {

std::optional<std::string> json_text(const dori_core::Json& value) { return dori_core::modinfo::value_to_text(value); }

}  // namespace dori_doctor
