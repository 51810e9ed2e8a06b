// The last item page asked for, which each page records when it opens.

#include "dori/launcher/screens/store/item_pages.hpp"

namespace dori_launcher::screens::store::item_pages {

std::optional<Shown>& last_shown() {
  static std::optional<Shown> shown;
  return shown;
}

}  // namespace dori_launcher::screens::store::item_pages
