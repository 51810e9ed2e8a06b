#pragma once
// The sale page: a card over the dimmed window that presents a live sale
// once, with its featured coin pack at the old and the new price.

#include <functional>
#include <string_view>

#include "dori/core/json.hpp"
#include "dori/launcher/app/app.hpp"

namespace dori_launcher::screens::store::sale {

// Opens the page for the catalogue's sale when every guard lets it: no
// first run, a current sale whose "active" is true, nothing covering the
// shell, an id not in the seen-sales file (which must read as UTF-8), and in
// the tour only with its sale demonstration (the tour writes nothing).
// Outside the tour the id is appended to the file as the page shows. The
// file is read and written on background tasks: the page opens a moment
// after the call, once the guards still let it.
void page(const app::AppPtr& app, dori_ui::ui::Ui& ui, const dori_core::Json& catalog);

// One offer: the icon, the title, the old price struck through and the new
// one; a click runs the action.
dori_ui::node::NodeId offer_row(dori_ui::ui::Ui& ui, std::string_view icon, std::string_view title,
                                std::string_view symbol, double full_price, double price,
                                std::function<void(dori_ui::ui::Ui&)> action);

// "€" for EUR or a missing currency, "$" for USD, any other text as it is.
std::string currency_symbol(const dori_core::Json& catalog);

}  // namespace dori_launcher::screens::store::sale
