#pragma once
// The coins page: the balance, the coin packs with the creator or partner
// code, the invite card and the free-coin column, built in its host from
// one background load and built again in place by its refresh action.

#include <optional>
#include <string_view>
#include <utility>

#include "dori/core/json.hpp"
#include "dori/launcher/app/app.hpp"

namespace dori_launcher::screens::store::coins {

// Opens the page: the Back target, a skeleton in the host, the load, the
// content area and the Store rail item.
void show(const app::AppPtr& app, dori_ui::ui::Ui& ui);

// The page built from the replies; the refresh action it makes reloads the
// host.
app::NodeId page(dori_ui::ui::Ui& ui, const dori_core::Json& catalog, const std::optional<dori_core::Json>& rewards,
                 app::NodeId host);

// A promotional card: its icon in the colour ("#RRGGBB"), title, body and a
// button; the card and the button open the page.
app::NodeId side_card(dori_ui::ui::Ui& ui, std::string_view icon, std::string_view colour, std::string_view title,
                      std::string_view body, std::string_view button, std::string_view page_name);

// The coin packs section and, when the service takes codes, the code row.
std::pair<app::NodeId, std::optional<app::NodeId>> packs(dori_ui::ui::Ui& ui, const dori_core::Json& catalog,
                                                         app::NodeId status, const app::UiAction& reload);

// The label shows itself exactly while its text is not empty.
void hide_when_empty(dori_ui::ui::Ui& ui, app::NodeId label);

}  // namespace dori_launcher::screens::store::coins
