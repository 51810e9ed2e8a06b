#pragma once
// The Themes page: three glass columns of the theme list, the editor of the
// current theme and the live preview. It keeps no state: every action
// stores at once and rebuilds the page.

#include <cstdint>
#include <optional>
#include <string_view>

#include "dori/core/theme/theme.hpp"
#include "dori/launcher/app/app.hpp"
#include "dori/ui/node/node_id.hpp"

namespace dori_launcher::screens::dori_color_picker {

// Builds the page from the current theme, the theme files and the settings.
dori_ui::node::NodeId show(dori_ui::ui::Ui& ui);
// Registers the page as the Back target and shows it again.
void rebuild(dori_ui::ui::Ui& ui);
// The page function the App keeps.
void reopen(const app::AppPtr& app, dori_ui::ui::Ui& ui);

dori_ui::node::NodeId theme_row(dori_ui::ui::Ui& ui, const dori_core::theme::LauncherTheme& theme, bool own);
dori_ui::node::NodeId section(dori_ui::ui::Ui& ui, std::string_view title, dori_ui::node::NodeId content,
                              std::optional<std::string_view> hint);
dori_ui::node::NodeId glass_column(dori_ui::ui::Ui& ui, dori_ui::node::NodeId child, double width);
dori_ui::node::NodeId color_dot(dori_ui::ui::Ui& ui, std::uint32_t argb);

}  // namespace dori_launcher::screens::dori_color_picker
