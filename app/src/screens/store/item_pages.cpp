// Seams of the item pages: each records the call.

#include "dori/launcher/screens/store/item_pages.hpp"

namespace dori_launcher::screens::store::item_pages {
namespace {

void record(const char* page, const std::string& id) { last_shown() = Shown{page, id}; }

}  // namespace

std::optional<Shown>& last_shown() {
  static std::optional<Shown> shown;
  return shown;
}

}  // namespace dori_launcher::screens::store::item_pages
