#pragma once
// The Settings page: launcher-wide settings on cards, each control saving
// at once. `row` is the one row builder of every settings card.

#include <cstddef>
#include <functional>
#include <optional>
#include <string_view>
#include <vector>

#include "dori/launcher/app/app.hpp"
#include "dori/ui/node/node_id.hpp"

namespace dori_core::settings {
struct Settings;
}

namespace dori_launcher::screens::settings {

// Registers itself as the page to rebuild (the Back target), reads the
// launcher settings once and shows the page; once a worker has read the
// interface preferences and the voice files, its cards come in over frames,
// in order (the search narrows each as it comes).
void show(const app::AppPtr& app, dori_ui::ui::Ui& ui);

// A card's weight in the column balance: its preferred height (0 for a
// card that is gone), whenever it comes, laid out or not. Heights, not
// rows: one tall card (the Appearance card's scenes) weighs what it takes
// on screen.
double card_weight(dori_ui::ui::Ui& ui, dori_ui::node::NodeId card);
// The two columns of cards and the weight placed in each so far.
struct Columns {
  dori_ui::node::NodeId left, right;
  double left_weight = 0, right_weight = 0;
};
// Appends the card to the column of the smaller weight so far; a tie goes
// left.
void place_card(dori_ui::ui::Ui& ui, dori_ui::node::NodeId card, Columns& columns);
// Places each card, in order.
void place_cards(dori_ui::ui::Ui& ui, const std::vector<dori_ui::node::NodeId>& cards, dori_ui::node::NodeId left,
                 dori_ui::node::NodeId right);

// Appends one row to the card: the title (and the hint when it holds more
// than white space) in a column that takes the free width, the controls at
// the right in their order; the tooltip, when given, over the whole row.
// Gives the row.
dori_ui::node::NodeId row(dori_ui::ui::Ui& ui, dori_ui::node::NodeId card, std::string_view title,
                          std::optional<std::string_view> hint, std::optional<std::string_view> tooltip,
                          const std::vector<dori_ui::node::NodeId>& controls);

// A settings control's write: `change` sets its keys in the held launcher
// settings at once and in the file on the settings' writer thread, which
// reads the file again first (`Settings::queue_change`), so `change` keeps
// its values, never references. A failed save is logged as "Couldn't save
// the launcher settings: {}".
void change_settings(std::function<void(dori_core::settings::Settings&)> change);
// The same, then `then` on the UI thread once the file has answered: the
// held settings are then what the file holds, the change in it or, after a
// failed save, not. A control that shows its change from the settings does
// so there.
void change_settings(dori_ui::ui::Ui& ui, std::function<void(dori_core::settings::Settings&)> change,
                     std::function<void(dori_ui::ui::Ui&)> then);

}  // namespace dori_launcher::screens::settings
