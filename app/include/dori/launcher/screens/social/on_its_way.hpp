#pragma once
// Requests on their way (the friends', party's and clips' actions, content
// installs): one at a time for each path and what it is about, whichever
// page, row, key or button asks, also from a page built again meanwhile.
// They belong to the UI that sent them: a later UI on the thread starts its
// own. UI thread.

#include <string>
#include <utility>

namespace dori_ui::ui {
class Ui;
}

namespace dori_launcher::screens::social::on_its_way {

// A request's path and the player, party or clip it is about (empty for
// one's own).
using Request = std::pair<std::string, std::string>;

// Marks the request on its way; false, with nothing changed, when it is
// already.
bool begin(const dori_ui::ui::Ui& ui, const Request& request);
// Its answer is in: it may be sent again.
void end(const dori_ui::ui::Ui& ui, const Request& request);
// Whether the request is on its way from this UI.
bool pending(const dori_ui::ui::Ui& ui, const Request& request);
// Whether any request of the UI is on its way.
bool any(const dori_ui::ui::Ui& ui);

}  // namespace dori_launcher::screens::social::on_its_way
