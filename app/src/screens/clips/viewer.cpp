// The media viewer of the Clips page: one screenshot at full size (or a
// clip's frame) in place of the grid, with Previous and Next, Copy image,
// Open folder, Save as... and Delete, and its keys.

#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <system_error>
#include <utility>

#include "dori/canvas/codec/codec.hpp"
#include "dori/core/files/files.hpp"
#include "dori/core/folder_io.hpp"
#include "dori/core/log.hpp"
#include "dori/launcher/app/app.hpp"
#include "dori/launcher/app/dialogs.hpp"
#include "dori/launcher/screens/clips/view.hpp"
#include "dori/launcher/screens/profile/tabs.hpp"
#include "dori/launcher/widgets/background.hpp"
#include "dori/launcher/widgets/small.hpp"
#include "dori/system/process.hpp"
#include "dori/ui/anim/frame_timer.hpp"
#include "dori/ui/clipboard.hpp"
#include "dori/ui/event/event_kind.hpp"
#include "dori/ui/event/key.hpp"
#include "dori/ui/filechooser/chooser.hpp"
#include "dori/ui/node/kind.hpp"
#include "dori/ui/ui/ui.hpp"
#include "dori/utf8.hpp"

namespace dori_launcher::screens::media::view {
namespace {

using dori_ui::ui::Ui;
namespace css = dori_ui::css;
namespace folder_io = dori_core::folder_io;
namespace key = dori_ui::event::key;
using dori_ui::event::EventType;
using dori_ui::event::InputEvent;

using instance::glass_button;
using instance::spacer;

// The shown list and where the item stands in it.
struct Place {
  // The items visible when the viewer opened. Previous, Next and the arrow keys walk this
  // snapshot, so a later change in the grid doesn't shift them.
  std::vector<ItemPtr> list;
  // Stays kNotPlaced when the shown item isn't among the visible ones; neighbour and the "n /
  // total" label both handle that value.
  std::size_t position = kNotPlaced;
};

// Keeps the picture 4 units inside the stage, never at a negative size.
void fit_to_stage(Ui& ui, NodeId stage, NodeId picture) {
  // The 8 is 4 units on both sides: a stage 640 wide gives the picture 632, and one 5 wide gives 0
  // instead of -3. Width and height are fitted apart, and the viewer turns on preserve-ratio so
  // the picture isn't stretched.
  ui.on(stage, dori_ui::event::kWidthChanged, [picture](Ui& u, NodeId self) {
    const dori_ui::node::Node* n = u.node(self);
    if (n) u.set_fit_width(picture, std::max(0.0, n->width - 8));
  });
  ui.on(stage, dori_ui::event::kHeightChanged, [picture](Ui& u, NodeId self) {
    const dori_ui::node::Node* n = u.node(self);
    if (n) u.set_fit_height(picture, std::max(0.0, n->height - 8));
  });
}

// The file decoded at full size on a worker, shown once it is ready.
void load_picture(Ui& ui, const fs::path& path, NodeId picture) {
  // The worker gets only the path and touches no node. A file that can't be decoded leaves the
  // view empty.
  widgets::background(
      ui,
      [path]() -> std::optional<dori_ui::image::Image> {
        const std::optional<Decoded> decoded = load_thumbnail(path, std::nullopt);
        if (!decoded) return std::nullopt;
        return dori_ui::image::Image::from_argb(decoded->width, decoded->height, decoded->argb);
      },
      [picture](Ui& u, std::optional<dori_ui::image::Image> shown) {
        // The user may have moved on to another item while the file was decoded, so the view is
        // checked before the picture is set.
        if (shown && u.live(picture)) u.set_image(picture, std::move(shown));
      });
}

// The picture as a PNG file for the clipboard, made on a worker; the
// button reads "Copied" once the clipboard took it.
void copy_image(Ui& ui, const fs::path& path, NodeId button) {
  // Decodes the file again instead of taking the shown picture, so it also works before
  // load_picture has finished. A failure to decode or encode ends quietly with the button
  // unchanged.
  widgets::background(
      ui,
      [path]() -> std::optional<std::vector<std::uint8_t>> {
        const std::optional<Decoded> decoded = load_thumbnail(path, std::nullopt);
        if (!decoded) return std::nullopt;
        dori::Result<std::vector<std::uint8_t>> png =
            dori_canvas::codec::encode_png(decoded->width, decoded->height, decoded->argb);
        if (!png) return std::nullopt;
        return std::move(*png);
      },
      [button](Ui& u, std::optional<std::vector<std::uint8_t>> png) {
        // The clipboard is set even when the button is gone by now; only the change of its text
        // needs a live node.
        if (!png || !dori_ui::clipboard::set_image(u.clipboard(), std::move(*png))) return;
        if (u.live(button)) u.set_text(button, "Copied");
      });
}

}  // namespace

// Compares the pointers, not the paths: an item read again from disk as a new object is not found
// in an older list.
std::size_t position_in(const std::vector<ItemPtr>& list, const ItemPtr& item) {
  const auto found = std::find(list.begin(), list.end(), item);
  return found == list.end() ? kNotPlaced : static_cast<std::size_t>(found - list.begin());
}

// The item step places away, wrapping at both ends: in a list of 5, position 4 with step 1 gives
// 0, and position 0 with step -1 gives 4. An empty list has no neighbour.
std::optional<ItemPtr> neighbour(const std::vector<ItemPtr>& list, std::size_t position, int step) {
  const auto n = static_cast<std::int64_t>(list.size());
  if (n == 0) return std::nullopt;
  // An item that isn't in the list counts as standing just before it, so Next goes to the first
  // item.
  const std::int64_t p = position == kNotPlaced ? -1 : static_cast<std::int64_t>(position);
  std::int64_t target = (p + step) % n;
  // In C++ the remainder keeps the sign of the left side: -1 % 5 is -1, and adding 5 makes it the
  // last index, 4.
  if (target < 0) target += n;
  return list[static_cast<std::size_t>(target)];
}

// Ends the timer and the player, if there are any. Both members are emptied by the exchange before
// anything is called, so a second call, or one made from within stop, finds nothing left to do.
void View::stop_playback(Ui& ui) {
  if (const std::optional<std::size_t> slot = std::exchange(playback_timer_, std::nullopt)) {
    // The slot is freed, so the stopped clip's file and state go with it.
    if (*slot < ui.frame_timers().size()) ui.free_frame_timer(*slot);
  }
  // The local pointer keeps the player alive while its own stop function runs, as the member no
  // longer holds it.
  if (const std::shared_ptr<Player> running = std::exchange(player_, nullptr)) {
    if (running->stop) running->stop(ui);
  }
}

// Puts node in place of whatever the root shows. The pages it replaces are removed for good, but
// the grid's column is only taken off the root, because Back, Escape and Delete show that same
// column again.
void View::show(Ui& ui, NodeId node) {
  if (!nodes_) return;
  // Read before set_children, which would otherwise leave nothing to tell which pages have to go.
  const std::vector<NodeId> before = ui.children(nodes_->root);
  ui.set_children(nodes_->root, {node});
  for (const NodeId child : before) {
    if (child != node && child != nodes_->column) {
      ui.detach(child);
      ui.remove(child);
    }
  }
}

// The start of the header row; open_viewer adds its own buttons behind the spacer. Back stops
// playback before it shows the grid, and holds the view weakly so the page's handler doesn't keep
// it alive.
std::vector<NodeId> View::viewer_header(Ui& ui, const ItemPtr& item) {
  const NodeId back = widgets::back_button(
      ui, "", std::make_shared<const std::function<void(Ui&)>>([weak = weak_from_this()](Ui& u) {
        const Ptr view = weak.lock();
        if (!view) return;
        view->stop_playback(u);
        if (view->nodes_) view->show(u, view->nodes_->column);
      }));
  const NodeId title = ui.label(dori_ui::node::kLabel, "Label", {"page-title"}, item_title(*item));
  return {back, title, spacer(ui)};
}

// Asks first, then deletes on a worker, then returns to the grid and loads it again. The handlers
// hold the view itself, not a weak pointer, so it is still there when the worker is done.
NodeId View::delete_button(Ui& ui, const ItemPtr& item, std::string question) {
  const NodeId button = ui.button("Delete");
  ui.add_class(button, "danger-ghost-button");
  widgets::on_action(ui, button, [view = shared_from_this(), item, question](Ui& u) {
    app::confirm(u, question, question, "This can't be undone.", [view, item](Ui& v) {
      widgets::background(
          v, [item] { remove_item_files(*item); return true; },
          [view](Ui& w, bool) {
            // Runs whether or not the files could be removed, since remove_item_files only logs
            // its failures; the reload then shows what is really on disk.
            view->stop_playback(w);
            if (view->nodes_) view->show(w, view->nodes_->column);
            view->load(w);
          });
    });
  });
  return button;
}

// Builds the page for one item and shows it. Previous and Next come back here for their target, so
// the playback of the item before is stopped first. A clip ending in .mp4 goes to open_video;
// other clips get the controls of mjpeg_controls, and screenshots a decoded picture with Previous
// and Next.
void View::open_viewer(Ui& ui, const ItemPtr& item) {
  stop_playback(ui);
  if (!nodes_) return;
  const bool clip = item->is_clip;
  if (clip && dori::utf8::lossy(item->path.filename().native()).ends_with(".mp4")) {
    open_video(ui, item);
    return;
  }
  Place place;
  place.list = visible_items(ui);
  place.position = position_in(place.list, item);

  std::vector<NodeId> header_row = viewer_header(ui, item);
  const NodeId open = glass_button(ui, "Open folder");
  widgets::on_action(ui, open, [folder = item->path.parent_path()](Ui& u) {
    widgets::background(u, [folder] { open_folder(folder); return true; }, [](Ui&, bool) {});
  });
  const NodeId save = glass_button(ui, clip ? "Export clip" : "Save as...");
  widgets::on_action(ui, save, [path = item->path](Ui& u) { export_copy(u, path); });
  // Made before the branch below because its place differs: a clip hands it to mjpeg_controls, a
  // screenshot puts it at the end of the controls.
  const NodeId remove = delete_button(ui, item, clip ? "Delete clip?" : "Delete screenshot?");
  header_row.push_back(open);
  header_row.push_back(save);
  const NodeId header = ui.hbox(header_row, 10);
  ui.set_alignment(header, css::Pos::CenterLeft);

  const NodeId picture = ui.image_view(std::nullopt);
  ui.set_preserve_ratio(picture, true);
  ui.set_smooth(picture, true);
  const NodeId stage = ui.stack_pane({picture});
  ui.add_class(stage, "clip-stage");
  ui.set_style(stage, "-fx-background-color: #0b0b0f; -fx-background-radius: 10;");
  // With no minimum or preferred size the stage takes its size from the free room. Were it sized
  // by the picture, which fit_to_stage sizes by the stage, each would depend on the other.
  ui.set_min_size(stage, 0, 0);
  ui.set_pref_size(stage, 0, 0);
  ui.set_hgrow(stage, 2);
  ui.set_vgrow(stage, 2);
  fit_to_stage(ui, stage, picture);

  const NodeId controls = ui.hbox({}, 10);
  ui.set_alignment(controls, css::Pos::CenterLeft);
  // One constant copy, shared by both buttons and the key handler, which outlive this call.
  auto shared_place = std::make_shared<const Place>(std::move(place));
  ClipStatePtr clip_state;
  NodeId stage_row = stage;
  if (clip) {
    clip_state = mjpeg_controls(ui, item, stage, picture, controls, remove);
    // The metadata is optional and may be something other than an object, so both are checked
    // before the key is looked up.
    if (item->meta && item->meta->is_object() && item->meta->contains("recap")) {
      stage_row = ui.hbox({stage, recap_card(ui, (*item->meta)["recap"])}, 14);
      ui.set_vgrow(stage_row, 2);
    }
  } else {
    load_picture(ui, item->path, picture);
    const NodeId previous = glass_button(ui, "\u2190 Previous");
    const NodeId next = glass_button(ui, "Next \u2192");
    for (const auto& [button, step] : {std::pair{previous, -1}, std::pair{next, 1}}) {
      widgets::on_action(ui, button, [weak = weak_from_this(), shared_place, step = step](Ui& u) {
        const Ptr view = weak.lock();
        if (const auto target = neighbour(shared_place->list, shared_place->position, step); view && target) view->open_viewer(u, *target);
      });
    }
    const NodeId copy = glass_button(ui, "Copy image");
    widgets::on_action(ui, copy, [path = item->path, copy](Ui& u) { copy_image(u, path, copy); });
    // Counted from 1 for the reader: position 2 of 12 reads "3 / 12". An item that isn't in the
    // list reads "0 / 12".
    const std::size_t shown = shared_place->position == kNotPlaced ? 0 : shared_place->position + 1;
    const NodeId position =
        ui.label(dori_ui::node::kLabel, "Label", {"settings-row-hint"},
                 std::to_string(shown) + " / " + std::to_string(shared_place->list.size()) + "  \u00b7  " +
                     format_time(item->modified_ms, "%-d %b %Y, %H:%M"));
    ui.set_children(controls, {previous, next, position, spacer(ui), copy, remove});
  }

  std::vector<NodeId> rows{header, stage_row, controls};
  if (clip_state) rows.push_back(clip_state->trim_row);
  const NodeId page = ui.vbox(rows, 12);
  ui.add_class(page, "clip-viewer");
  if (dori_ui::node::Node* n = ui.node(page)) n->focus_traversable = true;
  ui.set_event_handler(page, EventType::KeyPressed,
                       [weak = weak_from_this(), shared_place, clip, clip_state](Ui& u, InputEvent& event) {
                         const Ptr view = weak.lock();
                         if (!view) return;
                         if (event.key == key::kEscape) {
                           event.consumed = true;
                           view->stop_playback(u);
                           if (view->nodes_) view->show(u, view->nodes_->column);
                         } else if (clip_state && clip_state->range && (event.key == key::letter('i') || event.key == key::letter('o'))) {
                           event.consumed = true;
                           // Fires the buttons' own actions, so a key and a click take the same
                           // path.
                           u.fire_action(event.key == key::letter('i') ? clip_state->set_start : clip_state->set_end);
                         } else if (!clip && (event.key == key::kLeft || event.key == key::kRight)) {
                           event.consumed = true;
                           if (const auto target = neighbour(shared_place->list, shared_place->position, event.key == key::kLeft ? -1 : 1)) {
                             view->open_viewer(u, *target);
                           }
                         }
                       });
  // The page is focused after it is in place, so its keys work without a click first.
  show(ui, page);
  ui.focus(page);
}

// Deletes the item's file and, for a clip, the .jpg and .json beside it. The item's own file goes
// first and the first real failure ends the loop, so a clip that can't be deleted keeps its side
// files.
void remove_item_files(const Item& item) {
  std::vector<fs::path> paths{item.path};
  if (item.is_clip) {
    paths.push_back(side_file(item.path, ".jpg"));
    paths.push_back(side_file(item.path, ".json"));
  }
  for (const fs::path& path : paths) {
    const auto failed = [&path](const std::string& why) {
      dori_core::log_line("WARN", "Couldn't delete " + path.string() + ": " + why);
    };
    // The folder is held open, and the check and the removal below both go by name within it, so
    // they act on the same folder even if its path changes meanwhile.
    const dori::Result<dori::UniqueFd> dir = folder_io::open_last_step(path.parent_path(), false);
    if (!dir) {
      // No folder means the file is gone already, which is not a failure. A name that can't be
      // looked up is passed over too, such as a clip without a .json.
      if (dir.error().code == std::errc::no_such_file_or_directory) continue;
      failed(dir.error().message);
      return;
    }
    const std::string name = path.filename().native();
    const auto st = folder_io::stat_at(dir->get(), name, false);
    if (!st) continue;
    // A plain file removal: a folder in its place stays.
    if (S_ISDIR(st->st_mode)) {
      failed(std::make_error_code(std::errc::is_a_directory).message());
      return;
    }
    if (const dori::Status removed = folder_io::remove_at(dir->get(), name); !removed) {
      failed(removed.error().message);
      return;
    }
  }
}

// Copies through the opened source folder, which has to stay open until copy_beneath returns, as
// the path given to it is made from the descriptor.
dori::Status copy_out(const fs::path& source, const fs::path& target) {
  const dori::Result<dori::UniqueFd> dir = folder_io::open_last_step(source.parent_path(), false);
  if (!dir) return dir.error();
  fs::path folder = target.parent_path();
  // A bare target name such as "clip.avi" has no parent path; it means the current folder.
  if (folder.empty()) folder = ".";
  return folder_io::copy_beneath(folder_io::path_of(dir->get()), source.filename(), folder, target.filename(), true);
}

// An empty choice does nothing, and only the first path counts. The worker returns the error text,
// or nothing on success, so only a failure is logged and shown.
void save_copy_to(Ui& ui, const fs::path& source, const std::vector<std::string>& chosen) {
  if (chosen.empty()) return;
  widgets::background(
      ui,
      [source, target = fs::path(chosen.front())]() -> std::optional<std::string> {
        if (const dori::Status copied = copy_out(source, target); !copied) return copied.error().message;
        return std::nullopt;
      },
      [](Ui& u, std::optional<std::string> failure) {
        if (!failure) return;
        dori_core::log_line("WARN", "Export failed: " + *failure);
        app::show_error_dialog(u, "Export failed", *failure, std::nullopt, std::nullopt);
      });
}

void export_copy(Ui& ui, const fs::path& source) {
  dori_ui::filechooser::ChooserSpec spec("");
  spec.file_name(dori::utf8::lossy(source.filename().native()));
  // HOME may be unset or not valid UTF-8; the chooser then gets no start folder. The file name is
  // made valid instead, as it is only a suggestion.
  if (const char* home = std::getenv("HOME"); home && dori::utf8::valid(home)) spec.folder(home);
  dori_ui::filechooser::choose(ui, spec, dori_ui::filechooser::ChooserKind::SaveFile,
                               [source](Ui& u, dori_ui::filechooser::Paths chosen) { save_copy_to(u, source, chosen); });
}

// The viewer calls this on a worker. A failure goes to the log only, with no dialog.
void open_folder(const fs::path& folder) {
  // Made when missing, never through a link in its last step; a failure
  // here leaves the opening to fail on its own.
  (void)folder_io::open_last_step(folder, true);
  if (const dori::Status opened = dori_system::process::open(folder.string()); !opened) {
    dori_core::log_line("WARN", "Couldn't open " + folder.string() + ": " + opened.error().message);
  }
}

}  // namespace dori_launcher::screens::media::view
