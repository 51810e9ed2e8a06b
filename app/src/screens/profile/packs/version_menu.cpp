// A recorded entry's versions menu and the switch to a picked version.
#include "dori/launcher/screens/profile/packs/version_menu.hpp"

#include <cstddef>
#include <utility>
#include <vector>

#include "dori/core/env.hpp"
#include "dori/core/files/files.hpp"
#include "dori/core/modrinth/modrinth.hpp"
#include "dori/core/mods/file_switch.hpp"
#include "dori/launcher/app/app.hpp"
#include "dori/launcher/screens/profile/changelog.hpp"
#include "dori/launcher/screens/profile/install/install.hpp"
#include "dori/launcher/screens/profile/selection/selection.hpp"
#include "dori/launcher/screens/profile/stagger_in.hpp"
#include "dori/launcher/screens/profile/tabs.hpp"
#include "dori/launcher/shell/popover.hpp"
#include "dori/launcher/widgets/background.hpp"
#include "dori/launcher/widgets/skeleton.hpp"
#include "dori/launcher/widgets/toast.hpp"
#include "dori/ui/css/values.hpp"
#include "dori/ui/node/kind.hpp"
#include "dori/ui/ui/tooltip.hpp"
#include "dori/ui/ui/ui.hpp"

namespace dori_launcher::screens::instance::packs {
namespace {

using dori_core::modrinth::ProjectVersion;
using dori_ui::node::NodeId;
using dori_ui::ui::Ui;
using Versions = std::optional<std::vector<ProjectVersion>>;

constexpr double kMenuWidth = 320;
// The cap is on the scrolling list alone; the header sits above it and adds to the menu's full
// height.
constexpr double kMenuHeight = 320;

NodeId menu_label(Ui& ui, const std::string& text, const char* cls) {
  return ui.label(dori_ui::node::kLabel, "Label", {"label", cls}, text);
}

// What the menu's rows need once the versions are in.
struct MenuFill {
  // Shown in the text for an empty result; the lookup itself gets its own copy of the game
  // version.
  std::string game_version;
  // Empty when the record carries no version id; then no row is marked as current and every row
  // can switch.
  std::optional<std::string> installed;
  // Both the pointer and the function inside it may be empty, so a row checks both before it
  // calls.
  SwitchAction switch_action;
  NodeId content;
  // The id that popover::open gave, kept so that a row can close the menu it sits in.
  std::uint64_t popup = 0;
};

// Builds one row: number and date on the left, then the tags, then the check mark. The position is
// the index in the sorted list, not a property of the version, so row 0 is tagged "Newest"
// whatever its type.
NodeId version_row(Ui& ui, const MenuFill& menu, const ProjectVersion& version, std::size_t position) {
  const bool installed = menu.installed && *menu.installed == version.id;
  const NodeId text = ui.vbox({menu_label(ui, version.version_number.value_or(""), "version-menu-number"),
                               menu_label(ui, changelog::relative_date(version.date_published), "t-muted")},
                              1);
  ui.set_hgrow(text, kGrowAlways);
  const NodeId row = ui.hbox({text}, 8);
  ui.set_alignment(row, dori_ui::css::Pos::CenterLeft);
  ui.add_class(row, "version-menu-row");
  if (installed) ui.add_class(row, "version-menu-row-current");
  // A version without a type, or a release, gets no tag. "beta" reads "Beta", and every other type
  // falls through to "Alpha".
  if (version.version_type && *version.version_type != "release") {
    const NodeId tag = menu_label(ui, *version.version_type == "beta" ? "Beta" : "Alpha", "version-tag-pill");
    ui.add_class(tag, "version-tag-beta");
    ui.insert_child(row, UINT64_MAX, tag);
  }
  if (position == 0) {
    const NodeId newest = menu_label(ui, "Newest", "version-tag-pill");
    ui.add_class(newest, "version-tag-newest");
    ui.insert_child(row, UINT64_MAX, newest);
  }
  NodeId last;
  if (installed) {
    last = ui.icon("check", dori_ui::color::Color::parse("#7dd3a0"), 16, 2.4);
  } else {
    // An empty region as wide as the check icon takes its place, so the tags of all rows end at
    // the same spot.
    last = ui.region();
    ui.set_min_width(last, 16);
  }
  ui.insert_child(row, UINT64_MAX, last);
  // A row gets a tooltip only when the preview has text, so no empty bubble opens over versions
  // without notes.
  if (std::string notes = changelog::preview(version.changelog); !notes.empty()) {
    dori_ui::ui::Tooltip tip = dori_ui::ui::Tooltip::make(std::move(notes));
    tip.show_delay_ms = 250;
    tip.hide_delay_ms = 200;
    ui.set_tooltip(row, std::move(tip));
  }
  // The action takes its own copy of the version, because the list it comes from is gone once the
  // lookup's callback has returned.
  selection::set_click_action(
      ui, row,
      std::make_shared<const std::function<void(Ui&)>>(
          [version, installed, switch_action = menu.switch_action, popup = menu.popup](Ui& u) {
            // The menu closes on every click, also on the installed version, where nothing more
            // happens.
            u.close_popup(popup);
            if (installed || !switch_action || !*switch_action) return;
            (*switch_action)(u, version);
          }));
  return row;
}

// Runs on the UI thread when the lookup is back and replaces the skeleton rows. An empty optional
// means that the lookup failed, an empty list that it worked but found nothing, and each has its
// own message.
void fill_menu(Ui& ui, const MenuFill& menu, const Versions& versions) {
  // The menu may have been closed while the lookup ran, and then there is nothing left to fill.
  if (!ui.live(menu.content)) return;
  ui.replace_children(menu.content, {});
  if (!versions) {
    ui.insert_child(menu.content, UINT64_MAX, menu_label(ui, "Couldn't reach Modrinth - try again", "t-muted"));
    return;
  }
  if (versions->empty()) {
    ui.insert_child(menu.content, UINT64_MAX,
                    menu_label(ui, "No versions for Minecraft " + menu.game_version, "t-muted"));
    return;
  }
  // The list has to arrive sorted newest first: the index decides which row is tagged "Newest" and
  // is also handed to the stagger.
  for (std::size_t i = 0; i < versions->size(); ++i) {
    const NodeId row = version_row(ui, menu, (*versions)[i], i);
    ui.insert_child(menu.content, UINT64_MAX, row);
    stagger_in(ui, row, i);
  }
}

// Turns a switched-off file on so the new version replaces it; a file
// already at that name goes to the backups first. Failures are ignored.
void switch_on_for_version(const std::filesystem::path& path) {
  // The lock is taken on the folder rather than the file, and it is a local, so it covers the
  // whole switch and ends with the function.
  const std::filesystem::path folder = path.parent_path();
  dori_core::files::PathLock lock(folder);
  (void)dori_core::mods::switch_file(folder, path.filename().native(), true);
}

}  // namespace

// With version 1.4.0, no dependencies give "Now on 1.4.0", one gives "Now on 1.4.0 (+1
// dependency)" and three give "Now on 1.4.0 (+3 dependencies)".
std::string now_on_text(const std::string& version_number, std::size_t dependencies) {
  std::string text = "Now on " + version_number;
  if (dependencies == 1) text += " (+1 dependency)";
  if (dependencies > 1) text += " (+" + std::to_string(dependencies) + " dependencies)";
  return text;
}

// Makes the action that the menu's rows call with the picked version. Path, filename and the
// disabled flag are captured when the action is made and not read again at the click, so a list
// that has changed needs a new action.
SwitchAction switch_version(const std::filesystem::path& path, const std::optional<std::string>& filename,
                            const PackTabPtr& tab, const ListRefresh& refresh, bool disabled) {
  return std::make_shared<const std::function<void(Ui&, ProjectVersion)>>(
      [path, filename, tab, refresh, disabled](Ui& ui, ProjectVersion version) {
        // Taken out first, since the version is moved into the worker's closure below and the
        // closing toast still needs its number.
        const std::string number = version.version_number.value_or("");
        widgets::toast(ui, tab->body_host, "download", "#7dbbff", "Switching to " + number + "...");
        // The values the worker needs are read from the tab here, on the UI thread, so the worker
        // itself never touches the tab. Its result is the number of dependencies, which the second
        // callback puts in the toast before it refreshes the list.
        widgets::background(
            ui,
            [env = app::app()->env(), path, disabled, id = tab->profile.id.value_or(""),
             game = tab->profile.mc_version.value_or(""), kind = tab->kind, folder = tab->folder,
             version = std::move(version), replaced = filename] {
              if (disabled) switch_on_for_version(path);
              return install::install_picked(env, id, game, kind, folder, version, replaced);
            },
            [number, refresh, anchor = tab->body_host](Ui& u, std::size_t dependencies) {
              widgets::toast(u, anchor, "check", "#7dd3a0", now_on_text(number, dependencies));
              if (refresh && *refresh) (*refresh)(u);
            });
      });
}

// Opens the menu at once with skeleton rows and looks the versions up on a worker. The content box
// made here is the one that fill_menu empties and fills later.
void open_version_dropdown(Ui& ui, NodeId chip, const PackTabPtr& tab,
                           const dori_core::instance::InstalledAsset& record, const SwitchAction& switch_action) {
  const std::string game_version = tab->profile.mc_version.value_or("");
  const NodeId content = ui.vbox({skeleton::list(ui, 4)}, 2);
  const NodeId header = menu_label(ui, "Versions for Minecraft " + game_version, "version-menu-header");
  const NodeId scroll = ui.scroll_pane(content);
  ui.set_max_height(scroll, kMenuHeight);
  ui.toggle_class(scroll, "scroll-pane", true);
  const NodeId menu = ui.vbox({header, scroll}, 6);
  const auto [opened, popup] = shell::popover::open(ui, chip, menu, 0, kMenuWidth);
  // Without an open menu there is no popup id to close and nothing to fill, so no lookup is
  // started.
  if (!opened) return;
  widgets::background(
      ui,
      [project = record.project_id.value_or(""), type = std::string(install::project_type(tab->kind)),
       game_version]() -> Versions {
        auto found = dori_core::modrinth::project_versions(project, game_version, type, "fabric");
        // A failed lookup becomes an empty optional, which fill_menu tells apart from a list
        // without versions.
        if (!found) return std::nullopt;
        // Sorted here on the worker, before the rows are built by index.
        changelog::sort_newest_first(*found);
        return std::move(*found);
      },
      [menu_fill = MenuFill{game_version, record.version_id, switch_action, content, popup}](Ui& u, Versions found) {
        fill_menu(u, menu_fill, found);
      });
}

}  // namespace dori_launcher::screens::instance::packs
