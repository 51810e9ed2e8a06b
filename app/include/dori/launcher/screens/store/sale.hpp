#pragma once
// The time-limited sale that the catalogue announces.

#include <optional>

#include "dori/core/json.hpp"

namespace dori_launcher::screens::store::sale {

// The catalogue's sale object while it runs, else none. Until the sale
// screens come, no sale runs.
std::optional<dori_core::Json> current(const dori_core::Json& catalog);

}  // namespace dori_launcher::screens::store::sale
