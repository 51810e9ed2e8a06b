#pragma once
// The Store page's rewards strip: the daily login reward and the day's
// quests, each a row with its bar and claim button, under a header counting
// what waits and leading to the coins page. Loaded on a background task into
// its holder; a claim reloads it.

#include <optional>
#include <string>

#include "dori/core/json.hpp"
#include "dori/launcher/app/app.hpp"

namespace dori_launcher::screens::store::rewards_strip {

// Loads the strip into the holder for a player signed in to the service (or
// in the service's tour); `open_coins` is what "All free coins" runs.
void load(dori_ui::ui::Ui& ui, app::NodeId holder, const app::UiAction& open_coins);

// Builds the strip from the rewards reply as the holder's only child and
// shows the holder; none changes nothing.
void strip(dori_ui::ui::Ui& ui, app::NodeId holder, const app::UiAction& open_coins,
           const std::optional<dori_core::Json>& rewards);

// A line of the strip: title (cut at 150 px), subtitle, a bar filled to the
// progress (clamped to 0..1) and the trailing node.
app::NodeId row(dori_ui::ui::Ui& ui, const std::string& title, const std::string& subtitle, app::NodeId trailing,
                double progress);

// Claims the login reward (no quest) or the quest with the button held,
// unless a claim of it is on its way already (from the coins page too); a
// success reloads the strip, a failure shows a short text on the button.
void claim(dori_ui::ui::Ui& ui, app::NodeId button, const std::optional<std::string>& quest, app::NodeId holder,
           const app::UiAction& open_coins);

// The button's text for a failure: the text under 25 characters, "Try later"
// from 25 on, "Something went wrong" when empty.
std::string failure_text(const std::string& text);

}  // namespace dori_launcher::screens::store::rewards_strip
