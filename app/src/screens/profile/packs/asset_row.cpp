// The entry of a recorded file: catalogue icon and title, version chip,
// update check, badges; cards add the project's statistics.
#include <limits>
#include <memory>

#include "dori/core/env.hpp"
#include "dori/launcher/app/app.hpp"
#include "dori/launcher/screens/profile/packs/add_panel.hpp"
#include "dori/launcher/screens/profile/packs/file_ops.hpp"
#include "dori/launcher/screens/profile/packs/icon_view.hpp"
#include "dori/launcher/screens/profile/packs/row_pieces.hpp"
#include "dori/launcher/screens/profile/packs/rows.hpp"
#include "dori/launcher/screens/profile/packs/update_check.hpp"
#include "dori/launcher/screens/profile/packs/version_menu.hpp"
#include "dori/launcher/widgets/small.hpp"
#include "dori/ui/layout/area.hpp"
#include "dori/ui/node/kind.hpp"
#include "dori/ui/ui/ui.hpp"

namespace dori_launcher::screens::instance::packs {

using dori_core::instance::ContentKind;
using dori_core::instance::InstalledAsset;
using dori_ui::ui::Ui;

namespace {

namespace fs = std::filesystem;

using dori_ui::layout::kUsePref;

UiAction asset_action(std::function<void(Ui&)> run) {
  return std::make_shared<const std::function<void(Ui&)>>(std::move(run));
}

NodeId asset_version_chip(Ui& ui, const InstalledAsset& record) {
  const NodeId chip = ui.button(chip_text(record.version_number));
  ui.set_min_width(chip, kUsePref);
  auto tip = dori_ui::ui::Tooltip::make(record.version_number.value_or(""));
  tip.show_delay_ms = 1000;
  tip.hide_delay_ms = 200;
  ui.set_tooltip(chip, std::move(tip));
  ui.set_graphic(chip, ui.icon("chevron-down", dori_ui::color::Color::parse("#A9A9B3"), 12, 2.2));
  ui.set_content_display(chip, dori_ui::css::ContentDisplay::Right);
  ui.add_class(chip, "version-chip");
  return chip;
}

NodeId asset_update_button(Ui& ui) {
  const NodeId button = ui.button("");
  ui.set_graphic(button, ui.icon("download", dori_ui::color::Color::parse("#7dbbff"), 15, 2.2));
  ui.set_classes(button, {"button", "row-update-button", "update-icon"});
  ui.set_visible(button, false);
  return button;
}

// BUILT IN first, then one badge per server profile that forbids the mod.
std::vector<NodeId> asset_badges(Ui& ui, const InstalledAsset& record, const std::vector<std::string>& forbidden_on) {
  std::vector<NodeId> badges;
  if (const auto builtin = builtin_badge(ui, std::nullopt, record.title.value_or(""))) {
    ui.set_min_width(*builtin, kUsePref);
    ui.set_max_width(*builtin, kUsePref);
    badges.push_back(*builtin);
  }
  for (const std::string& name : forbidden_on) {
    badges.push_back(
        ui.label(dori_ui::node::kLabel, "Label", {"label", "server-rule-badge"}, "Not allowed on " + name));
  }
  return badges;
}

// Deletes the file and, once it is gone, its record (both on a worker: the
// record file is locked), then the list is rebuilt.
UiAction asset_remove_action(const PackTabPtr& tab, const fs::path& path, const ListRefresh& refresh) {
  return asset_action([tab, path, refresh](Ui& ui) {
    remove_file(ui, tab->profile, path, refresh,
                [env = app::app()->env(), id = tab->profile.id.value_or(""), kind = tab->kind,
                 name = selection::key_of(path)] {
                  (void)dori_core::instance::forget_installed_asset(env, id, kind, name);
                });
  });
}

// The project's downloads and followers at the front of the line: from the
// cache, else once the fill has fetched them.
void asset_statistics(Ui& ui, NodeId line, const std::string& project_id) {
  const auto known = stats_cache().find(project_id);
  if (known == stats_cache().end()) {
    pending_stats().emplace_back(project_id, line);
    return;
  }
  ui.insert_child(line, 0, stat_label(ui, "download", known->second.downloads));
  ui.insert_child(line, 1, stat_label(ui, "heart", known->second.followers));
}

}  // namespace

std::pair<NodeId, NodeId> asset_row(Ui& ui, const PackTabPtr& tab, const fs::path& path,
                                     const std::optional<FileFacts>& facts, bool disabled,
                                    const InstalledAsset& record, const ListRefresh& refresh,
                                    const PendingUpdatesPtr& pending, bool grid,
                                    const std::vector<std::string>& forbidden_on) {
  const NodeId icon = icon_view(ui, grid ? 42 : 40, record.icon_url);
  const NodeId title = row_title(ui, record.title.value_or(""));

  const SwitchAction switch_action = switch_version(path, record.filename, tab, refresh, disabled);
  const NodeId chip = asset_version_chip(ui, record);
  widgets::set_action(ui, chip, asset_action([chip, tab, record, switch_action](Ui& u) {
                        open_version_dropdown(u, chip, tab, record, switch_action);
                      }));

  const NodeId author = author_label(ui, path, facts, record.project_id);
  const std::vector<NodeId> badges = asset_badges(ui, record, forbidden_on);

  const NodeId progress = ui.progress_bar(0.0);
  ui.set_pref_width(progress, 90);
  ui.set_visible(progress, false);
  const NodeId update = asset_update_button(ui);
  if (!disabled && record.project_id) check_for_update(ui, UpdateRow{tab, record, pending, refresh, update, progress});

  const NodeId remove = remove_button(ui, asset_remove_action(tab, path, refresh));
  const NodeId check = enabled_check_box(ui, tab, path, disabled, refresh);
  const NodeId size = fitted_label(ui, "mod-stat", size_text(facts));
  const double opacity = disabled ? 0.5 : 1.0;

  if (grid) {
    std::vector<NodeId> line_nodes{size};
    line_nodes.insert(line_nodes.end(), badges.begin(), badges.end());
    const NodeId stats_line = ui.hbox(line_nodes, 10);
    if (record.project_id) asset_statistics(ui, stats_line, *record.project_id);
    const NodeId version_slot = swap_stack(ui, chip, progress);
    ui.set_child_alignment(chip, dori_ui::css::Pos::CenterLeft);
    CardParts parts;
    parts.icon = icon;
    parts.title = title;
    parts.subtitle = author;
    parts.middle = stats_line;
    parts.left = {version_slot};
    parts.right = {update, remove};
    parts.trailing = check;
    const auto [root, footer] = card(ui, parts);
    description_tooltip(ui, root, record.description);
    ui.set_opacity(root, opacity);
    return {root, footer};
  }

  std::vector<NodeId> info_nodes{author, size};
  info_nodes.insert(info_nodes.end(), badges.begin(), badges.end());
  const NodeId info = ui.hbox(info_nodes, 8);
  ui.set_alignment(info, dori_ui::css::Pos::CenterLeft);
  ui.set_min_width(info, 0);
  const NodeId text = ui.vbox({title, info}, 3);
  ui.set_min_width(text, 0);
  ui.set_hgrow(text, static_cast<std::uint8_t>(dori_ui::css::Priority::Always));
  const NodeId version_slot = swap_stack(ui, chip, progress);
  const NodeId update_slot = ui.stack_pane({update});
  ui.set_min_width(update_slot, 34);
  ui.set_pref_width(update_slot, 34);
  ui.set_max_width(update_slot, 34);
  const NodeId row = ui.hbox({icon, text, version_slot, update_slot, remove, check}, 10);
  ui.add_class(row, "mod-row");
  ui.set_alignment(row, dori_ui::css::Pos::CenterLeft);
  ui.set_opacity(row, opacity);
  return {row, row};
}

void add_asset_row(Ui& ui, const PackTabPtr& tab, const RowPlace& place, const fs::path& path,
                   const std::optional<FileFacts>& facts, bool disabled,
                   const InstalledAsset& record, const ListRefresh& refresh, const PendingUpdatesPtr& pending,
                   const std::vector<std::string>& forbidden_on) {
  const auto [root, second] =
      asset_row(ui, tab, path, facts, disabled, record, refresh, pending, place.grid, forbidden_on);
  // A click with nothing picked opens the project's catalogue page.
  UiAction open_page;
  if (record.project_id) {
    open_page = asset_action([tab, project = *record.project_id](Ui& u) { open_project_page(u, tab, project); });
  }
  place_entry(ui, place, root, second, path, true, open_page);
}

}  // namespace dori_launcher::screens::instance::packs
