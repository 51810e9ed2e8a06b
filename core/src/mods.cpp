#include "dori/core/mods.hpp"

#include "dori/core/files.hpp"
#include "dori/core/log.hpp"

// The launch-time mod services in their smallest form: mod metadata, the
// catalogue and the client mod releases are not read yet, so no mod states a
// requirement, no client mod jar is known and nothing is installed or moved.

namespace dori_core::mods {

void apply_mod_removals(const fs::path&, const fs::path&) {}

void prepare_helper_mod(const fs::path&, const fs::path&, const fs::path&, std::string_view) {}

std::vector<std::string> disable_foreign_client_mods(const fs::path&) { return {}; }

void disable_fast_text_lookup(const fs::path&) {}

}  // namespace dori_core::mods
