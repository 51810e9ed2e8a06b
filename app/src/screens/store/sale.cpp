/*
 * Finds no current sale in any catalog, whatever the catalog holds.
 */
#include "dori/launcher/screens/store/sale.hpp"

namespace dori_launcher::screens::store::sale {

std::optional<dori_core::Json> current(const dori_core::Json&) { return std::nullopt; }

}  // namespace dori_launcher::screens::store::sale
