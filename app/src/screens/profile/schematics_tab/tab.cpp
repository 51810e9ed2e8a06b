// The Schematics tab: its header with the segment switch, the refill of the
// chosen segment, the "My schematics" cards and deleting a file.
#include <limits>
#include <utility>

#include "dori/core/files/files.hpp"
#include "dori/core/files/text.hpp"
#include "dori/core/folder_io.hpp"
#include "dori/core/instance/paths.hpp"
#include "dori/core/unicode_case.hpp"
#include "dori/launcher/app/app.hpp"
#include "dori/launcher/app/dialogs.hpp"
#include "dori/launcher/screens/profile/schematics_tab/schematics_tab.hpp"
#include "dori/launcher/screens/profile/tabs.hpp"
#include "dori/launcher/widgets/alert.hpp"
#include "dori/launcher/widgets/background.hpp"
#include "dori/launcher/widgets/debounce.hpp"
#include "dori/launcher/widgets/skeleton.hpp"
#include "dori/launcher/widgets/small.hpp"
#include "dori/ui/color.hpp"
#include "dori/ui/event/event.hpp"
#include "dori/ui/node/kind.hpp"
#include "dori/ui/ui/ui.hpp"
#include "dori/unicode_space.hpp"
#include "dori/utf8.hpp"

namespace dori_launcher::screens::instance::schematics_tab {

namespace {

using dori_ui::event::EventType;
using dori_ui::event::InputEvent;
using dori_ui::ui::Ui;

constexpr std::uintmax_t kMiB = 1024 * 1024;
constexpr std::array<std::string_view, 3> kSegments = {"My schematics", "Community", "RavedizOviziz"};

std::string lower_name(const fs::path& path) { return dori_core::unicode_case::lower(path.filename().string()); }

NodeId delete_button(Ui& ui, const TabPtr& tab, const fs::path& path, const std::string& title) {
  const NodeId button = ui.button("");
  ui.set_graphic(button, ui.icon("trash", dori_ui::color::Color::parse("#A9A9B3"), 15, 1.9));
  ui.set_classes(button, {"button", "icon-button", "icon-button-flat", "row-remove"});
  ui.set_tooltip(button, dori_ui::ui::Tooltip::make("Delete"));
  widgets::on_action(ui, button, [path, title, tab](Ui& u) { confirm_delete(u, path, title, tab); });
  return button;
}

// The listed files matching the search: the Litematica banner's check, the
// cards and their previews; the first listing of a profile without files
// turns to Community.
void show_files(Ui& ui, const TabPtr& tab, const std::vector<SchematicFile>& files) {
  if (std::exchange(tab->first_listing, false) && files.empty()) {
    select_segment(ui, tab, tab->segments, 1, tab->add_file, tab->import_download);
    return;
  }
  const std::string query = ui.text(tab->search);
  litematica_banner(ui, tab, files);
  const std::vector<SchematicFile> shown = matching(files, query);
  if (shown.empty()) {
    const bool blank = dori::unicode_space::trim(query).empty();
    show_message(ui, tab, blank ? "No schematics yet. Save one in Redstone Mode, add a file, or get one from Community."
                                : "Nothing with that name.");
    return;
  }
  const NodeId grid = results_grid(ui, tab);
  const fs::path profile_dir = dori_core::instance::dir(app::data_root(), tab->profile.id.value_or(""));
  for (const SchematicFile& file : shown) {
    const std::string title = title_of(file.path);
    const Card c = card(ui, title, file.label + "  \u00b7  " + size_text(file.size), delete_button(ui, tab, file.path, title));
    ui.insert_child(grid, Ui::kEnd, c.root);
    draw_into(ui, c.picture, profile_dir, file.path.lexically_relative(profile_dir), file.modified_ms);
  }
}

// The game's folders are listed on a worker; the cards shown meanwhile stay
// while the search narrows them, another segment's give way to placeholders.
void show_own(Ui& ui, const TabPtr& tab, bool same_segment) {
  ui.replace_children(tab->notice_row, {});
  if (!same_segment) ui.replace_children(tab->list, {skeleton::tiles(ui, 8, 250, 210)});
  widgets::background(
      ui, [data_root = app::data_root(), profile = tab->profile] { return list_files(data_root, profile); },
      [tab, asked = tab->generation](Ui& u, std::vector<SchematicFile> files) {
        if (tab->generation == asked && u.live(tab->list)) show_files(u, tab, files);
      });
}

NodeId header_button(Ui& ui, std::string_view text) {
  const NodeId button = glass_button(ui, text);
  ui.set_min_width(button, kPreferredSize);
  return button;
}

}  // namespace

NodeId build(Ui& ui, const dori_core::instance::Instance& profile, NodeId overlay) {
  auto tab = std::make_shared<TabState>();
  tab->profile = profile;
  tab->overlay = overlay;
  tab->list = ui.vbox({}, 0);
  tab->notice_row = ui.vbox({}, 0);
  tab->search = search_field(ui, "Search schematics");
  ui.set_pref_width(tab->search, 280);
  ui.set_min_width(tab->search, 130);
  tab->first_listing = true;

  const NodeId add_file = header_button(ui, "Add file");
  const NodeId import_download = header_button(ui, "Import download");
  for (const NodeId button : {add_file, import_download}) {
    widgets::on_action(ui, button, [tab](Ui& u) { add_files(u, tab); });
  }
  ui.set_visible(add_file, tab->segment == 0);
  ui.set_visible(import_download, false);

  std::array<NodeId, 3> segments{};
  for (std::size_t i = 0; i < segments.size(); ++i) {
    segments[i] = ui.button(kSegments[i]);
    ui.set_classes(segments[i], {"button", "segment", "no-motion"});
    ui.set_min_width(segments[i], kPreferredSize);
  }
  ui.add_class(segments[tab->segment], "segment-on");
  tab->segments = segments;
  tab->add_file = add_file;
  tab->import_download = import_download;
  for (std::size_t i = 0; i < segments.size(); ++i) {
    widgets::on_action(ui, segments[i], [tab, segments, i, add_file, import_download](Ui& u) {
      select_segment(u, tab, segments, static_cast<std::uint8_t>(i), add_file, import_download);
    });
  }
  const NodeId view_switch = ui.hbox({segments.begin(), segments.end()}, 2);
  ui.set_alignment(view_switch, dori_ui::css::Pos::CenterLeft);
  ui.add_class(view_switch, "view-switch");
  ui.set_max_height(view_switch, kPreferredSize);
  ui.set_min_width(view_switch, kPreferredSize);

  widgets::after_typing_pause(ui, tab->search, 220,
                              std::make_shared<const std::function<void(Ui&)>>([tab](Ui& u) { refresh(u, tab); }));

  const NodeId bar = toolbar(ui, {view_switch, spacer(ui), tab->search, add_file, import_download});
  const NodeId root = ui.vbox({bar, tab->notice_row, list_pane(ui, tab->list)}, 12);
  ui.add_class(root, "schematics-tab");
  ui.set_event_handler(root, EventType::FilesDraggedOver, [](Ui&, InputEvent& e) {
    if (!e.paths.empty()) e.consumed = true;
  });
  ui.set_event_handler(root, EventType::FilesDropped, [tab](Ui& u, InputEvent& e) { on_files_dropped(u, tab, e); });
  ui.set_data(root, tab);
  refresh(ui, tab);
  return root;
}

void refresh(Ui& ui, const TabPtr& tab) {
  // A tab left before a late caller (the search's pause, an install's end)
  // is not listed, built or drawn again.
  if (!ui.live(tab->list)) return;
  ++tab->generation;
  const bool same_segment = std::exchange(tab->filled, tab->segment) == tab->segment;
  switch (tab->segment) {
    case 1: show_community(ui, tab); break;
    case 2: show_market(ui, tab); break;
    default: show_own(ui, tab, same_segment); break;
  }
}

void select_segment(Ui& ui, const TabPtr& tab, const std::array<NodeId, 3>& buttons, std::uint8_t segment,
                    NodeId add_file, NodeId import_download) {
  for (std::size_t i = 0; i < buttons.size(); ++i) ui.toggle_class(buttons[i], "segment-on", i == segment);
  tab->segment = segment;
  tab->first_listing = false;
  ui.set_visible(add_file, segment == 0);
  ui.set_visible(import_download, segment == 2);
  refresh(ui, tab);
}

std::vector<SchematicFile> matching(const std::vector<SchematicFile>& files, std::string_view query) {
  const std::string needle = dori_core::unicode_case::lower(dori::unicode_space::trim(query));
  if (needle.empty()) return files;
  std::vector<SchematicFile> out;
  for (const SchematicFile& file : files) {
    if (file.path.has_filename() && lower_name(file.path).find(needle) != std::string::npos) out.push_back(file);
  }
  return out;
}

std::string title_of(const fs::path& path) {
  if (!path.has_filename()) return {};
  return dori::utf8::lossy(path.stem().string());
}

std::string size_text(std::optional<std::uintmax_t> bytes) {
  const std::uintmax_t n = bytes.value_or(0);
  if (n >= kMiB) return dori_core::files::format_decimal(static_cast<double>(n) / kMiB, 1) + " MB";
  return dori_core::files::format_decimal(std::max(static_cast<double>(n) / 1024, 1.0), 0) + " KB";
}

void confirm_delete(Ui& ui, const fs::path& path, const std::string& title, const TabPtr& tab) {
  dori_ui::dialog::DialogSpec spec = widgets::alert(ui, 3);
  spec.title = "Delete schematic?";
  spec.header = "Delete \"" + title + "\"?";
  spec.content = "The file is removed from this profile.";
  dori_ui::dialog::DialogHandle handle = dori_ui::dialog::build(ui, spec);
  *handle.on_result = [path, tab](Ui& u, dori_ui::dialog::DialogResult result) {
    delete_confirmed(u, path, tab, result);
  };
  app::show_over_shell(ui, handle);
}

void delete_confirmed(Ui& ui, const fs::path& path, const TabPtr& tab, const dori_ui::dialog::DialogResult& result) {
  if (!result || result->code != 'O' || result->label != "OK") return;
  // The game owns the profile folder and may have changed it since the list
  // was made: the file's folder is opened beneath it without following a
  // link, and the file removed there.
  widgets::background(
      ui,
      [profile_dir = dori_core::instance::dir(app::data_root(), tab->profile.id.value_or("")), path] {
        const fs::path relative = path.parent_path().lexically_relative(profile_dir);
        if (relative.empty() || *relative.begin() == "..") {
          return dori::Status(dori::Error("It isn't in this profile."));
        }
        auto folder = dori_core::folder_io::open_folder_beneath(profile_dir, relative, false);
        if (!folder) return dori::Status(folder.error());
        return dori_core::folder_io::remove_at(folder->get(), path.filename().string());
      },
      [tab](Ui& u, dori::Status removed) {
        if (!removed) app::show_alert(u, 4, "Couldn't delete it", std::nullopt, removed.error().text());
        refresh(u, tab);
      });
}

}  // namespace dori_launcher::screens::instance::schematics_tab
