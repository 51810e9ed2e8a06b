#pragma once
// The once-per-run sale check: fetch the catalogue, announce the sale on
// Home and offer its page as soon as nothing covers the shell.

#include <cstdint>

#include "dori/core/json.hpp"
#include "dori/launcher/app/app.hpp"

namespace dori_launcher::screens::store::sale {

// The first call of the run fetches the catalogue on a background task; a
// current sale then shows on Home (when Home shows) and its page is offered.
// Later calls, and a failed fetch, do nothing.
void check(const app::AppPtr& app, dori_ui::ui::Ui& ui);

// Opens the page now, unless a layer covers the shell while the sale is
// active: then asks again every 3000 ms, up to 40 more times.
void open_when_clear(dori_ui::ui::Ui& ui, dori_core::Json catalog, std::uint32_t attempt);

namespace detail {
// Lets the next `check` of this thread run again (tests).
void forget_check_run();
}  // namespace detail

}  // namespace dori_launcher::screens::store::sale
