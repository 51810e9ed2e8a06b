// A world's datapacks: the archives of its folder with their records, and
// the actions of the view.
#include "dori/launcher/screens/profile/datapacks_tab/world_view.hpp"

#include <sys/stat.h>

#include <algorithm>
#include <limits>
#include <map>
#include <utility>

#include "dori/core/folder_io.hpp"
#include "dori/launcher/app/dialogs.hpp"
#include "dori/launcher/screens/profile/datapacks_tab/catalogue.hpp"
#include "dori/launcher/screens/profile/datapacks_tab/world_picker.hpp"
#include "dori/launcher/screens/profile/datapacks_tab/zip_files.hpp"
#include "dori/launcher/screens/profile/packs/icon_view.hpp"
#include "dori/launcher/screens/profile/packs/rows.hpp"
#include "dori/launcher/screens/profile/selection/selection.hpp"
#include "dori/launcher/screens/profile/tabs.hpp"
#include "dori/launcher/shell/scroll_keeper.hpp"
#include "dori/launcher/widgets/open_folder.hpp"
#include "dori/launcher/widgets/background.hpp"
#include "dori/launcher/widgets/small.hpp"
#include "dori/ui/event/event.hpp"
#include "dori/ui/filechooser/chooser.hpp"
#include "dori/ui/layout/area.hpp"
#include "dori/ui/ui/ui.hpp"
#include "dori/utf8.hpp"

namespace dori_launcher::screens::instance::datapacks_tab {
namespace {

namespace fs = std::filesystem;
using dori_core::modpack::DatapackAsset;
using dori_ui::event::EventType;
using dori_ui::event::InputEvent;
using dori_ui::ui::Ui;

using dori_ui::layout::kUsePref;

// Wraps a plain lambda in the shared, constant form that the back button and the row clicks take.
UiAction action(std::function<void(Ui&)> fn) { return std::make_shared<const std::function<void(Ui&)>>(std::move(fn)); }

NodeId small_button(Ui& ui, std::string_view text, std::function<void(Ui&)> on_press) {
  const NodeId button = glass_button(ui, text);
  ui.add_class(button, "button-sm");
  // Keeps the button from being squeezed below its preferred width when the header gets narrow.
  ui.set_min_width(button, kUsePref);
  widgets::on_action(ui, button, std::move(on_press));
  return button;
}

NodeId header(Ui& ui, const TabPtr& tab, const WorldSummary& world, const fs::path& folder) {
  // Going back runs world_picker, which also clears the add panel's target world.
  const NodeId back = widgets::back_button(ui, "worlds", action([tab](Ui& u) { world_picker(u, tab); }));
  const NodeId title = classed_label(ui, {"label", "panel-title"}, world_name(world));
  // In a narrow header the title gives way first, since the small buttons keep their preferred
  // width.
  ui.set_min_width(title, 0);
  const NodeId add = small_button(ui, "Add file", [tab, folder](Ui& u) { choose_files(u, tab, folder); });
  const NodeId open = small_button(ui, "Folder", [folder](Ui& u) { open_folder(u, folder); });
  return toolbar(ui, {back, title, spacer(ui), add, open});
}

// An archive without a record still gets a full row: its file name as title, "Not from Modrinth"
// as subtitle and no click into the details. A record without a title also falls back to the file
// name.
NodeId archive_row(Ui& ui, const TabPtr& tab, const fs::path& folder, const Archive& archive) {
  // Points into the archive and is valid only while the row is built. The callbacks below
  // therefore copy the path and the project id.
  const DatapackAsset* record = archive.record ? &*archive.record : nullptr;
  const NodeId icon = packs::icon_view(ui, 40, record ? record->icon_url : std::nullopt);
  const NodeId title = classed_label(ui, {"label", "datapack-title"}, record && record->title ? *record->title : archive.name);
  packs::theme_text_fill(ui, title);
  const NodeId subtitle = classed_label(ui, {"label", "version-tag"},
                                     record ? "v" + record->version_number.value_or("") : "Not from Modrinth");
  packs::theme_text_fill(ui, subtitle);
  const NodeId text = ui.vbox({title, subtitle}, 2);
  ui.set_hgrow(text, kGrowAlways);
  const NodeId remove = ui.button("Remove");
  // Passes the path with the name's original bytes. The shown name may have had bytes replaced and
  // might then match no file.
  widgets::on_action(ui, remove, [tab, folder, path = archive.path](Ui& u) { remove_datapack(u, tab, folder, path); });
  const NodeId row = ui.hbox({icon, text, remove}, 12);
  ui.add_class(row, "mod-row");
  ui.set_alignment(row, dori_ui::css::Pos::CenterLeft);
  // The detail page is opened by project id, so a row without one isn't clickable.
  if (record && record->project_id) {
    selection::on_row_click(ui, row, action([tab, id = *record->project_id](Ui& u) { show_detail(u, tab, id); }));
  }
  return row;
}

// Files dragged over the host are taken; a drop of archives adds them to
// the world opened last.
void take_drops(Ui& ui, const TabPtr& tab) {
  ui.set_event_handler(tab->host, EventType::FilesDraggedOver, [](Ui&, InputEvent& e) {
    if (!e.paths.empty()) e.consumed = true;
  });
  ui.set_event_handler(tab->host, EventType::FilesDropped, [tab](Ui& u, InputEvent& e) {
    e.consumed = true;
    std::vector<fs::path> archives = dropped_archives(e.paths);
    // The world is read when the drop happens and not captured, because the handlers sit on the
    // host, which stays while the views in it change. A drop without archives, or before any world
    // was opened, is consumed but adds nothing.
    if (archives.empty() || !tab->chosen_world) return;
    // The final false leaves out the alert's header, which files picked through the chooser do
    // get.
    add_files(u, tab, datapacks_dir(tab->profile, tab->chosen_world->folder), std::move(archives), false);
  });
}

// Runs on the ui side with the worker's answer. A failed read, an empty folder and a filled one
// each fill the list differently, but the header is there in all three, so the user can still go
// back or add a file.
void show_view(Ui& ui, const TabPtr& tab, const WorldSummary& world, const fs::path& folder,
               const dori::Result<std::vector<Archive>>& archives) {
  // Also reloads the add panel's results. As each change to the world leads back here, the results
  // follow the records after an install or a removal.
  set_target_world(ui, tab, world);
  const NodeId top = header(ui, tab, world, folder);
  const NodeId list = ui.vbox({}, 8);
  ui.add_class(list, "mod-list");  // rows as the installed lists show theirs
  if (!archives) {
    ui.insert_child(list, Ui::kEnd, theme_line(ui, "Couldn't read folder: " + archives.error().text()));
  } else if (archives->empty()) {
    ui.insert_child(list, Ui::kEnd, theme_line(ui, "No datapacks in this world yet - add one from the right."));
  } else {
    for (const Archive& archive : *archives) ui.insert_child(list, Ui::kEnd, archive_row(ui, tab, folder, archive));
  }
  take_drops(ui, tab);
  shell::scroll_keeper::keep(ui, tab->host, ui.vbox({top, list_pane(ui, list)}, 10));
}

}  // namespace

// Blocks on the disk, so it runs on a worker. Only a folder that can't be opened is an error; a
// single entry that can't be read is left out.
dori::Result<std::vector<Archive>> list_archives(const fs::path& folder) {
  std::vector<Archive> out;
  // The world belongs to the game: its datapacks folder is opened never
  // through a link, and only the regular files in it are listed.
  auto dir = dori_core::modpack::open_world_datapacks(folder, false);
  if (!dir) return dir.error();
  for (const std::string& name : dori_core::folder_io::names(dir->get())) {
    if (!is_zip_name(name)) continue;
    // A directory named pack.zip passes the name test and is dropped here, as is a file that
    // vanished after the names were read.
    const std::optional<struct stat> st = dori_core::folder_io::stat_at(dir->get(), name, false);
    if (!st || !S_ISREG(st->st_mode)) continue;
    // Keeps the name twice: the path with its original bytes for file operations, and a valid
    // UTF-8 form for display and for matching records.
    out.push_back({folder / name, dori::utf8::lossy(name), std::nullopt});
  }
  // Gives a fixed order whatever order the folder returns its names in. The comparison is by
  // bytes, so B.zip comes before a.zip.
  std::sort(out.begin(), out.end(),
            [](const Archive& a, const Archive& b) { return a.path.filename().native() < b.path.filename().native(); });
  std::map<std::string, DatapackAsset> index;
  for (DatapackAsset& record : dori_core::modpack::read_world_datapacks(folder)) {
    // A record without a file name can't be matched and is skipped. If two records name the same
    // file, the later one wins.
    if (record.filename) index.insert_or_assign(*record.filename, std::move(record));
  }
  for (Archive& archive : out) {
    // Archives without a match keep an empty record. Records whose file is gone match nothing and
    // so produce no row.
    if (const auto found = index.find(archive.name); found != index.end()) archive.record = found->second;
  }
  return out;
}

// Every path that changes the world's folder ends here, and the view is rebuilt from disk instead
// of being patched. Without a chosen world it does nothing.
void manage_view(Ui& ui, const TabPtr& tab) {
  if (!tab->chosen_world) return;
  // A copy, because chosen_world may be set to another world while the worker runs.
  const WorldSummary world = *tab->chosen_world;
  const fs::path folder = datapacks_dir(tab->profile, world.folder);
  // The world's folder and records are the game's: read on a worker, the
  // view comes when they are read, unless another view took the host
  // meanwhile.
  const std::uint64_t asked = ++tab->host_generation;
  widgets::background(
      ui,
      [folder] {
        (void)dori_core::modpack::open_world_datapacks(folder, true);  // a failure shows in the listing
        // Runs after the folder was opened with true, so a world that had no datapacks folder yet
        // shows an empty list and not an error.
        return list_archives(folder);
      },
      [tab, world, folder, asked](Ui& u, dori::Result<std::vector<Archive>> archives) {
        // The callback keeps the tab alive but not its nodes, so the host is checked before
        // anything is drawn into it.
        if (!u.live(tab->host) || tab->host_generation != asked) return;
        show_view(u, tab, world, folder, archives);
      });
}

void open_world(Ui& ui, const TabPtr& tab, const WorldSummary& world) {
  // Must be set first: manage_view takes the world from the tab and returns at once when there is
  // none.
  tab->chosen_world = world;
  manage_view(ui, tab);
}

void refresh_view(Ui& ui, const TabPtr& tab) { manage_view(ui, tab); }

// Copies on a worker, then shows one alert for each file that failed. The header flag decides
// whether the alert repeats its title as a header.
void add_files(Ui& ui, const TabPtr& tab, const fs::path& folder, std::vector<fs::path> paths, bool header) {
  if (paths.empty()) return;
  widgets::background(
      ui, [folder, paths = std::move(paths)] { return copy_archives(folder, paths); },
      [tab, header](Ui& u, std::vector<AddFailure> failures) {
        for (const AddFailure& failure : failures) {
          const std::string title = "Failed to add " + failure.name;
          app::show_alert(u, 4, title, header ? std::optional<std::string>(title) : std::nullopt, failure.why);
        }
        // Reloads even after failures, because other files of the same batch may have been copied.
        manage_view(u, tab);
      });
}

void choose_files(Ui& ui, const TabPtr& tab, const fs::path& folder) {
  dori_ui::filechooser::choose(ui, zip_chooser(), dori_ui::filechooser::ChooserKind::OpenFiles,
                               [tab, folder](Ui& u, dori_ui::filechooser::Paths picked) {
                                 // An empty pick ends at the check at the top of add_files.
                                 add_files(u, tab, folder, {picked.begin(), picked.end()}, true);
                               });
}

void open_folder(Ui& ui, const fs::path& folder) {
  widgets::open_folder_after(
      ui, folder,
      [folder]() -> dori::Status {
        // Runs before the folder is shown, so that a world without a datapacks folder has one to
        // open. Its error becomes the reason in the alert below.
        if (auto made = dori_core::modpack::open_world_datapacks(folder, true); !made) return made.error();
        return dori::ok();
      },
      [](Ui& u, const std::string& reason) {
        app::show_alert(u, 4, "Couldn't open folder", std::string("Couldn't open folder"), reason);
      });
}

// Only the file name of the path is used, inside the freshly opened folder. The record is
// forgotten under the converted name, the same form by which list_archives matches records.
void remove_datapack(Ui& ui, const TabPtr& tab, const fs::path& folder, const fs::path& file) {
  widgets::background(
      ui,
      [folder, file] {
        // If the folder can't be opened the file stays, but its record is still dropped. The
        // reload afterwards shows what is really on disk.
        if (auto dir = dori_core::modpack::open_world_datapacks(folder, false)) {
          (void)dori_core::folder_io::remove_at(dir->get(), file.filename().native());
        }
        (void)dori_core::modpack::forget_world_datapack(folder, dori::utf8::lossy(file.filename().native()));
        return true;
      },
      [tab](Ui& u, bool) { manage_view(u, tab); });
}

}  // namespace dori_launcher::screens::instance::datapacks_tab
