#pragma once
// The sale strip in the top bar while Home shows: name, "% OFF", what it
// covers, a live countdown and a button to the coins page, with a sheen.

#include <cstdint>

#include "dori/core/json.hpp"
#include "dori/launcher/app/app.hpp"

namespace dori_launcher::screens::store::sale {

// Quiet: built as it stands (Home shows it again); announce: it slides in
// (the check found the sale while Home showed).
enum class Mode : std::uint8_t { Quiet = 0, Announce = 1 };

// Builds the strip for the sale into the top bar's Home slot, unless the
// slot already shows one. Nothing before the shell exists.
void banner(const app::AppPtr& app, dori_ui::ui::Ui& ui, const dori_core::Json& sale, Mode mode);

}  // namespace dori_launcher::screens::store::sale
