#pragma once
// The Themes page: three glass columns of the theme list, the editor of the
// current theme and the live preview. It shows the records kept in memory
// (records.hpp): every action changes them, has them stored behind it and
// rebuilds the page.

#include <cstdint>
#include <optional>
#include <string_view>

#include "dori/core/theme/theme.hpp"
#include "dori/launcher/app/app.hpp"
#include "dori/ui/node/node_id.hpp"

namespace dori_launcher::screens::dori_color_picker {

// Builds the page from the current theme and the records in memory.
dori_ui::node::NodeId show(dori_ui::ui::Ui& ui);
// Registers the page as the Back target and shows it again.
void rebuild(dori_ui::ui::Ui& ui);
// The same while the content area shows the page; nothing else.
void rebuild_if_shown(dori_ui::ui::Ui& ui);
// The page function the App keeps: the page, and its records read again
// behind it (the page follows when they changed).
void reopen(const app::AppPtr& app, dori_ui::ui::Ui& ui);

dori_ui::node::NodeId theme_row(dori_ui::ui::Ui& ui, const dori_core::theme::LauncherTheme& theme, bool own);
dori_ui::node::NodeId section(dori_ui::ui::Ui& ui, std::string_view title, dori_ui::node::NodeId content,
                              std::optional<std::string_view> hint);
dori_ui::node::NodeId glass_column(dori_ui::ui::Ui& ui, dori_ui::node::NodeId child, double width);
dori_ui::node::NodeId color_dot(dori_ui::ui::Ui& ui, std::uint32_t argb);

}  // namespace dori_launcher::screens::dori_color_picker
