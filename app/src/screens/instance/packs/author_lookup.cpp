// Stand-in until the row lookups land: no author is known.
#include "dori/launcher/screens/instance/packs/author_lookup.hpp"

namespace dori_launcher::screens::instance::packs {

std::string lookup_author(const std::filesystem::path&, const std::optional<std::string>&) { return {}; }

}  // namespace dori_launcher::screens::instance::packs
