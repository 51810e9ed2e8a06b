#pragma once
// The profile page: Back, the profile's icon and name in the header; the
// tab bar with live counts, the folder, settings and Play buttons; the
// selected tab below, built a frame after its skeleton and cached.

#include <array>
#include <map>
#include <string>
#include <string_view>

#include "dori/core/instance/instance.hpp"
#include "dori/launcher/app/app.hpp"

namespace dori_launcher::screens::instance {

// The tabs in bar order; names are compared exactly.
inline constexpr std::array<std::string_view, 7> kTabNames = {
    "Mods", "Resource packs", "Shaders", "Worlds", "Datapacks", "Schematics", "Modpacks"};

// Profile id -> the tab selected last on its page, for this run
// (LAST_TAB); UI thread only. A name need not be a tab's ("Doctor").
std::map<std::string, std::string>& last_tab();

struct Page {
  app::NodeId root;
  app::NodeId header;
};

// Builds the page of the profile and selects its first tab (the one
// remembered for it, else "Mods"); `back` is the header's Back action.
Page build(dori_ui::ui::Ui& ui, const dori_core::instance::Instance& profile, app::UiAction back);

// Shows the page: Back leads to the Profiles page when that was the active
// page, else Home; the App's page action re-opens this profile; the profile
// becomes the Play target.
void show(const app::AppPtr& app, dori_ui::ui::Ui& ui, const dori_core::instance::Instance& profile);

// Shows the page on its Doctor tab (the settings page's "Doctor" row).
void open_on_doctor(const app::AppPtr& app, dori_ui::ui::Ui& ui, const dori_core::instance::Instance& profile);

// The profile "profile" navigation shows: the current Play target's, as the
// Play data last read it (on a worker), else the first profile; none
// without profiles.
std::optional<dori_core::instance::Instance> profile_to_show(const app::AppPtr& app);

}  // namespace dori_launcher::screens::instance
