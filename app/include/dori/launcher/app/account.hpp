#pragma once
// Keeping the views in step with the signed-in account.

#include <string>
#include <unordered_map>

#include "dori/clock.hpp"
#include "dori/launcher/app/app.hpp"

namespace dori_launcher::app {

// The own-skin prefetch's throttle: true, noting `now` for the account, when
// the account had no prefetch in the 20 s before `now`.
bool prefetch_due(std::unordered_map<std::string, dori::clock::SteadyTime>& times, const std::string& uuid,
                  dori::clock::SteadyTime now);

// Refreshes the account button, the launch bar and the coins pill, then
// Home in place (light when `was_signed_in` and still signed in) or the
// current page built again for the account; a `renewal` (the same account
// signed in again with a new token) leaves another page as it is.
void refresh_for_account(const AppPtr& app, dori_ui::ui::Ui& ui, bool was_signed_in, bool renewal = false);

}  // namespace dori_launcher::app
