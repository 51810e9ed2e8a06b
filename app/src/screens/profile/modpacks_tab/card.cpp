// A catalogue modpack's card: its versions behind "Add", its project page
// inside the tab behind a click.
#include <utility>

#include "dori/core/modrinth/modrinth.hpp"
#include "dori/launcher/app/dialogs.hpp"
#include "dori/launcher/screens/profile/format_count.hpp"
#include "dori/launcher/screens/profile/install/dialog.hpp"
#include "dori/launcher/screens/profile/modpacks_tab/modpacks_tab.hpp"
#include "dori/launcher/screens/profile/packs/icon_view.hpp"
#include "dori/launcher/screens/profile/project_detail/project_detail.hpp"
#include "dori/launcher/screens/profile/selection/selection.hpp"
#include "dori/launcher/screens/profile/tabs.hpp"
#include "dori/launcher/widgets/background.hpp"
#include "dori/launcher/widgets/small.hpp"
#include "dori/ui/color.hpp"
#include "dori/ui/node/kind.hpp"
#include "dori/ui/node/node.hpp"
#include "dori/ui/ui/ui.hpp"
#include "dori/unicode_space.hpp"

namespace dori_launcher::screens::instance::modpacks_tab {

namespace {

using dori_core::modrinth::ProjectVersion;
using dori_core::modrinth::SearchHit;
using dori_ui::ui::Ui;


using widgets::text_label;

template <class F>
packs::UiAction action(F f) {
  return std::make_shared<const std::function<void(Ui&)>>(std::move(f));
}

}  // namespace

NodeId card(Ui& ui, const SearchHit& hit, const TabPtr& tab) {
  const NodeId title = text_label(ui, "mod-card-title", hit.title);
  ui.set_min_width(title, 0);
  const NodeId author =
      text_label(ui, "mod-author", dori::unicode_space::trim(hit.author).empty() ? std::string() : "by " + hit.author);
  const NodeId names = ui.vbox({title, author}, 3);
  ui.set_alignment(names, dori_ui::css::Pos::CenterLeft);
  ui.set_min_width(names, 0);
  ui.set_hgrow(names, kGrowAlways);
  const NodeId header = ui.hbox({packs::icon_view(ui, 52, hit.icon_url), names}, 12);
  ui.set_alignment(header, dori_ui::css::Pos::CenterLeft);

  const NodeId description = text_label(ui, "mod-card-text", hit.description);
  ui.set_wrap_text(description, true);
  ui.set_alignment(description, dori_ui::css::Pos::TopLeft);
  ui.set_min_height(description, 36);
  ui.set_pref_height(description, 36);
  ui.set_max_height(description, 36);

  const NodeId downloads = text_label(ui, "mod-stat", format_count(hit.downloads));
  ui.set_graphic(downloads, ui.icon("download", dori_ui::color::Color::parse("#8F8B93"), 12, 1.9));
  ui.set_graphic_text_gap(downloads, 5);
  const NodeId add = ui.button("Add");
  ui.add_class(add, "glass-button");
  ui.add_class(add, "button-sm");
  ui.set_min_width(add, kPreferredSize);
  const NodeId footer = ui.hbox({downloads, spacer(ui), add}, 8);
  ui.set_alignment(footer, dori_ui::css::Pos::CenterLeft);
  widgets::on_action(ui, add, [hit, tab, add](Ui& u) { open_versions(u, hit, tab, add); });

  const NodeId root = ui.vbox({header, description, footer}, 10);
  ui.add_class(root, "mod-card");
  selection::on_row_click(ui, root, action([hit, tab](Ui& u) { open_project(u, hit, tab); }));
  return root;
}

void open_versions(Ui& ui, const SearchHit& hit, const TabPtr& tab, NodeId button) {
  ui.set_disable(button, true);
  widgets::background(
      ui,
      [id = hit.project_id, game = tab->profile.mc_version.value_or(""), skip = project_detail::offline()]()
          -> dori::Result<std::vector<ProjectVersion>> {
        if (skip) return std::vector<ProjectVersion>{};
        return dori_core::modrinth::project_versions(id, game, "modpack", "fabric");
      },
      [title = hit.title, tab, button](Ui& u, dori::Result<std::vector<ProjectVersion>> versions) {
        versions_loaded(u, title, tab, button, std::move(versions));
      });
}

void versions_loaded(Ui& ui, const std::string& title, const TabPtr& tab, NodeId button,
                     dori::Result<std::vector<ProjectVersion>> versions) {
  if (!ui.live(button)) return;
  ui.set_disable(button, false);
  if (!versions) {
    app::show_alert(ui, 4, "Couldn't load versions", "Couldn't load versions", versions.error().text());
    return;
  }
  if (versions->empty()) {
    app::show_alert(ui, 4, "No compatible version", "No compatible version",
                    title + " has no version published for Minecraft " + tab->profile.mc_version.value_or("") +
                        " on Fabric.");
    return;
  }
  install::open_dialog(ui, tab->page, tab->profile, title, std::move(*versions), std::nullopt, "modpack",
                       [tab, title](Ui& u, const install::Picked& picked) { add_pack(u, tab, title, picked.version); });
}

void open_project(Ui& ui, const SearchHit& hit, const TabPtr& tab) {
  const std::vector<NodeId> shown = ui.live(tab->host) ? ui.children(tab->host) : std::vector<NodeId>{};
  if (shown.empty()) return;
  ui.set_visible(shown.front(), false);
  const NodeId holder = ui.stack_pane({});
  ui.insert_child(tab->host, Ui::kEnd, holder);
  project_detail::show_with(ui, holder, hit.project_id, "modpack", tab->profile.mc_version.value_or(""),
                            action([tab, holder](Ui& u) { close_project(u, tab, holder); }),
                            std::make_shared<const std::function<void(Ui&, ProjectVersion)>>(
                                [tab, title = hit.title](Ui& u, ProjectVersion version) {
                                  install_from_project(u, tab, title, version);
                                }));
}

void close_project(Ui& ui, const TabPtr& tab, NodeId holder) {
  if (const dori_ui::node::Node* n = ui.node(holder); n && n->parent) ui.detach(holder);
  // The Back click runs inside the page: it goes once the event is done.
  ui.post_task([holder](Ui& u) { u.destroy(holder); }, "dori_launcher::modpacks_tab::close_project");
  const std::vector<NodeId> shown = ui.live(tab->host) ? ui.children(tab->host) : std::vector<NodeId>{};
  if (!shown.empty()) ui.set_visible(shown.front(), true);
}

void install_from_project(Ui& ui, const TabPtr& tab, const std::string& title, const ProjectVersion& version) {
  add_pack(ui, tab, title, version);
}

}  // namespace dori_launcher::screens::instance::modpacks_tab
