/*
 * Builds the column of published versions for a project, or a short notice when there are none.
 * versions_column makes at most kVersionRows rows through version_row, which takes its dot from
 * version_dot and its second text line from detail_text. Pressing a row's button hands that row's
 * own copies of the version and of the install action to install_click.
 */
#include "dori/launcher/screens/profile/project_detail/versions.hpp"

#include <algorithm>
#include <utility>

#include "dori/launcher/screens/profile/changelog.hpp"
#include "dori/launcher/screens/profile/tabs.hpp"
#include "dori/launcher/widgets/small.hpp"
#include "dori/ui/node/kind.hpp"
#include "dori/ui/node/node.hpp"
#include "dori/ui/ui/tooltip.hpp"
#include "dori/ui/ui/ui.hpp"

namespace dori_launcher::screens::instance::project_detail {

namespace {

using dori_core::modrinth::ProjectVersion;
using dori_ui::ui::Ui;

std::string joined(const std::vector<std::string>& parts) {
  std::string out;
  for (const std::string& part : parts) {
    if (!out.empty()) out += ", ";
    out += part;
  }
  return out;
}

NodeId ellipsis_label(Ui& ui, std::string_view style_class, std::string_view text) {
  const NodeId label = ui.label(dori_ui::node::kLabel, "Label", {"label", std::string(style_class)}, text);
  // A minimum of 0 lets the label become narrower than its text, which is the case the ellipsis is
  // for.
  ui.set_min_width(label, 0);
  if (dori_ui::node::Node* n = ui.node(label)) n->style.edit().text_overrun = dori_ui::text::OverrunStyle::Ellipsis;
  return label;
}

NodeId version_row(Ui& ui, const ProjectVersion& version, const std::vector<std::string>& installed_ids,
                   const InstallAction& install) {
  // Matched by version id, not by the shown number, so two versions that share a number keep
  // separate states.
  const bool installed = std::find(installed_ids.begin(), installed_ids.end(), version.id) != installed_ids.end();
  const VersionDot look = version_dot(version.version_type);
  const NodeId dot = ui.label(dori_ui::node::kLabel, "Label", {"label", "version-dot", look.style_class}, look.text);
  ui.set_alignment(dot, dori_ui::css::Pos::Center);

  const NodeId title = ellipsis_label(ui, "ps-label", version.version_number.value_or(""));
  const NodeId detail = ellipsis_label(ui, "mod-stat", detail_text(version));
  const NodeId text = ui.vbox({title, detail}, 2);
  ui.set_min_width(text, 0);
  ui.set_hgrow(text, kGrowAlways);

  const NodeId button = ui.button(installed ? "Installed" : "Install");
  ui.add_class(button, "glass-button");
  ui.add_class(button, "button-sm");
  ui.set_min_width(button, 92);
  ui.set_disable(button, installed);
  // The lambda holds copies of version and install, because the click comes after the references
  // passed to this function may have ended.
  widgets::set_action(ui, button, std::make_shared<const std::function<void(Ui&)>>(
                                      [button, version, install](Ui& u) { install_click(u, button, version, install); }));

  const NodeId row = ui.hbox({dot, text, button}, 12);
  ui.add_class(row, "mod-card");
  ui.set_style(row, "-fx-padding: 9 10 9 10;");
  ui.set_alignment(row, dori_ui::css::Pos::CenterLeft);

  // The tooltip hangs on the text box alone, so the dot and the button do not carry it; an empty
  // preview sets none.
  if (std::string summary = changelog::preview(version.changelog); !summary.empty()) {
    auto tip = dori_ui::ui::Tooltip::make(std::move(summary));
    tip.show_delay_ms = 350;
    ui.set_tooltip(text, std::move(tip));
  }
  return row;
}

}  // namespace

VersionDot version_dot(const std::optional<std::string>& version_type) {
  // An absent type equals neither string, so it ends up as a release together with every unknown
  // type.
  if (version_type == "alpha") return {"A", "version-dot-alpha"};
  if (version_type == "beta") return {"B", "version-dot-beta"};
  return {"R", "version-dot-release"};
}

std::string compatibility_text(const std::optional<std::vector<std::string>>& game_versions) {
  if (!game_versions) return {};
  // Up to three versions are listed in full. From four on, the first and last in list order stand
  // for the range: 1.20, 1.20.1, 1.20.2, 1.20.4 becomes "1.20 - 1.20.4". Nothing is sorted here.
  // An empty list also returns at this line, so front() and back() are never called on it.
  if (game_versions->size() < 4) return joined(*game_versions);
  return game_versions->front() + " - " + game_versions->back();
}

std::string detail_text(const ProjectVersion& version) {
  return compatibility_text(version.game_versions) + "  ·  " + joined(version.loaders.value_or(std::vector<std::string>{})) +
         "  ·  " + changelog::relative_date(version.date_published);
}

NodeId versions_column(Ui& ui, const std::vector<ProjectVersion>& versions, const std::vector<std::string>& installed,
                       const InstallAction& install) {
  const NodeId column = ui.vbox({}, 6);
  if (versions.empty()) {
    ui.insert_child(column, Ui::kEnd,
                    ui.label(dori_ui::node::kLabel, "Label", {"label", "t-muted"}, "No compatible versions published."));
  }
  // The rows are the first ones in the caller's order, so the caller decides which versions make
  // the cut.
  const std::size_t rows = std::min(versions.size(), kVersionRows);
  for (std::size_t i = 0; i < rows; ++i) ui.insert_child(column, Ui::kEnd, version_row(ui, versions[i], installed, install));
  return column;
}

}  // namespace dori_launcher::screens::instance::project_detail
