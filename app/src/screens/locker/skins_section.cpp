// The SKIN section: the player's own skin library. A row to copy another
// player's skin or add a PNG, one tile per saved skin with its flat front
// picture (made on the picture thread), and the selected skin's action bar.
// Every change ends with a Locker rebuild; only the hint line changes in
// place.

#include <fcntl.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "dori/canvas/codec/codec.hpp"
#include "dori/canvas/image/skin.hpp"
#include "dori/core/data/skin_library.hpp"
#include "dori/core/folder_io.hpp"
#include "dori/launcher/screens/locker/sections.hpp"
#include "dori/launcher/screens/locker/skins.hpp"
#include "dori/launcher/widgets/art_task.hpp"
#include "dori/launcher/widgets/background.hpp"
#include "dori/launcher/widgets/field_draft.hpp"
#include "dori/launcher/widgets/selected.hpp"
#include "dori/launcher/widgets/small.hpp"
#include "dori/lru_bytes.hpp"
#include "dori/ui/layout/area.hpp"
#include "dori/ui/node/kind.hpp"
#include "dori/ui/skin3d/skin_sheet.hpp"
#include "dori/ui/ui/ui.hpp"

namespace dori_launcher::screens::locker::view {
namespace {

using dori_ui::color::Color;
using dori_ui::ui::Ui;
namespace library = dori_core::data::skin_library;
namespace fs = std::filesystem;

constexpr const char* kHint = "Skins change on your Minecraft account. Rejoin a server to see the new one.";
// A skin is a few kilobytes; a larger file is not read for its tile.
constexpr std::size_t kTileFileLimit = library::kMaxSkinBytes;

template <class F>
Action skin_action(F f) {
  return std::make_shared<const std::function<void(Ui&)>>(std::move(f));
}

// The tile pictures made so far, by file, arm width and the file's version
// (its size and modification time as the last library read found them), so
// a file written since gives a new picture; none when the file gives no
// picture. Kept across visits within a budget, at one pixel a block of the
// picture shown (16 x 32, 2 KiB: the page's shown pictures go with the
// page). UI thread.
using TilePicture = std::optional<dori_ui::image::Image>;
using KeptPicture = TilePicture;
constexpr std::uint32_t kBlock = 4;  // a pixel of the front shows as a 4 x 4 block
constexpr std::uint32_t kFrontWidth = 16;
constexpr std::uint32_t kFrontHeight = 32;
constexpr std::uint64_t kTilePictureBytes = std::uint64_t{1} << 20;
constexpr std::uint64_t kNoPictureBytes = 64;
dori::LruBytes<std::string, KeptPicture>& made_pictures() {
  thread_local dori::LruBytes<std::string, KeptPicture> made(kTilePictureBytes);
  return made;
}
thread_local std::uint64_t t_pictures_started = 0;
// The tile pictures on the picture thread, with the views waiting for each
// and the Ui they are of: a build while one is drawn waits for it too.
struct Drawing {
  std::uint64_t ui = 0;
  std::vector<NodeId> views;
};
std::map<std::string, Drawing>& drawing() {
  thread_local std::map<std::string, Drawing> pictures;
  return pictures;
}

std::uint64_t picture_bytes(const KeptPicture& picture) {
  return picture ? std::uint64_t{4} * picture->width() * picture->height() : kNoPictureBytes;
}

// The tile picture as kept: a pixel of each block. Worker threads.
KeptPicture kept_picture(const TilePicture& picture) {
  if (!picture || picture->width() != kFrontWidth * kBlock || picture->height() != kFrontHeight * kBlock) {
    return std::nullopt;
  }
  const std::vector<std::uint32_t> shown = picture->to_argb();
  std::vector<std::uint32_t> kept(std::size_t{kFrontWidth} * kFrontHeight);
  for (std::uint32_t y = 0; y < kFrontHeight; ++y) {
    for (std::uint32_t x = 0; x < kFrontWidth; ++x) {
      kept[std::size_t{y} * kFrontWidth + x] = shown[std::size_t{y} * kBlock * kFrontWidth * kBlock + std::size_t{x} * kBlock];
    }
  }
  return dori_ui::image::Image::from_argb(kFrontWidth, kFrontHeight, kept);
}

// The picture a tile shows of the kept one: each pixel a block again.
TilePicture shown_picture(const KeptPicture& kept) {
  if (!kept) return std::nullopt;
  const std::vector<std::uint32_t> front = kept->to_argb();
  if (front.size() != std::size_t{kFrontWidth} * kFrontHeight) return std::nullopt;
  constexpr std::uint32_t width = kFrontWidth * kBlock;
  std::vector<std::uint32_t> shown(std::size_t{width} * kFrontHeight * kBlock);
  for (std::uint32_t y = 0; y < kFrontHeight * kBlock; ++y) {
    for (std::uint32_t x = 0; x < width; ++x) {
      shown[std::size_t{y} * width + x] = front[std::size_t{y / kBlock} * kFrontWidth + x / kBlock];
    }
  }
  return dori_ui::image::Image::from_argb(width, kFrontHeight * kBlock, shown);
}

// The version of a skin's file: its size and modification time, empty
// when it cannot be read. Worker threads.
std::string file_version(const fs::path& file) {
  std::error_code error;
  const std::uintmax_t size = fs::file_size(file, error);
  if (error) return {};
  const fs::file_time_type written = fs::last_write_time(file, error);
  if (error) return {};
  return std::to_string(size) + "@" + std::to_string(written.time_since_epoch().count());
}

// The library as the last read off the UI thread found it, with the
// version of each skin's file; none until then. UI thread.
struct Shelf {
  std::vector<library::Skin> skins;
  std::vector<std::string> versions;  // one per skin
  std::optional<std::string> equipped;
  fs::path data_dir;  // whose library it is
  bool operator==(const Shelf&) const = default;
};

Shelf read_shelf(const fs::path& dir) {
  Shelf shelf{library::skins(dir), {}, library::equipped_id(dir), dir};
  shelf.versions.reserve(shelf.skins.size());
  for (const library::Skin& skin : shelf.skins) shelf.versions.push_back(file_version(library::skin_file(dir, skin)));
  return shelf;
}
thread_local std::optional<Shelf> t_shelf;
thread_local bool t_shelf_loading = false;
// Set when what was read is forgotten: the next build reads the library
// again.
thread_local bool t_shelf_stale = false;
// The newest page that built the section: a read that lands with a change
// builds it again, whichever page started the read (the Locker opened again
// over the old one meanwhile, say).
thread_local NodeId t_section_page{};
// The reads started so far: only the newest one's library is kept.
thread_local std::uint64_t t_shelf_reads = 0;
// Set by a read after a change of the player's (an upload, a removal): the
// page is built again whole once the library lands.
thread_local bool t_whole_page_after_read = false;

// Reads the library on a worker, then builds the section's page again:
// only the section when the read is the page's own (or one after a change
// only the section shows) and the stage shows what it showed (its picked
// skin's record is the same), else the whole page, after a change of the
// player's.
void load_shelf(Ui& ui, bool after_change) {
  t_shelf_loading = true;
  t_whole_page_after_read = t_whole_page_after_read || after_change;
  const std::uint64_t read = ++t_shelf_reads;
  widgets::background(
      ui, [dir = app::app()->env().data_dir] { return read_shelf(dir); },
      [read](Ui& u, Shelf shelf) {
        // A read started after this one (a change landed meanwhile) brings
        // the library as it is now.
        if (read != t_shelf_reads) return;
        t_shelf_loading = false;
        const bool whole = std::exchange(t_whole_page_after_read, false);
        // A read that finds what the page shows builds nothing again: a
        // rebuild would close a menu the player has open.
        const bool changed = !t_shelf || !(*t_shelf == shelf);
        const std::optional<std::string> picked = state()->picked_skin;
        const std::optional<library::Skin> staged = picked ? saved_skin(*picked) : std::nullopt;
        t_shelf = std::move(shelf);
        if (!changed || !u.live(t_section_page)) return;
        if (whole || (picked && saved_skin(*picked) != staged)) {
          rebuild(u, t_section_page);
        } else {
          rebuild_section(u, t_section_page, kSkin);
        }
      });
}

NodeId skin_icon(Ui& ui) { return ui.icon("skin", Color::parse("#5A5A63"), 26, 1.9); }

NodeId picture_view(Ui& ui, TilePicture picture) {
  const NodeId view = ui.image_view(std::move(picture));
  ui.set_fit_height(view, 96);
  ui.set_preserve_ratio(view, true);
  return view;
}

// Puts the icon in the view's place when the file gave no picture.
void show_tile_picture(Ui& ui, NodeId view, const TilePicture& picture) {
  if (!ui.live(view)) return;
  if (picture) {
    ui.set_image(view, picture);
    return;
  }
  const dori_ui::node::Node* n = ui.node(view);
  if (!n || !n->parent) return;
  const NodeId parent = *n->parent;
  ui.set_visible(view, false);
  ui.set_managed(view, false);
  ui.insert_child(parent, Ui::kEnd, skin_icon(ui));
}

// The tile's picture: known ones of the file's version at once, the others
// empty until the picture thread has read and drawn the file.
NodeId tile_picture(Ui& ui, const fs::path& file, bool slim, const std::string& version) {
  std::string slot = file.string() + (slim ? "|slim|" : "|classic|") + version;
  if (const KeptPicture* known = made_pictures().find(slot)) {
    return *known ? picture_view(ui, shown_picture(*known)) : skin_icon(ui);
  }
  const NodeId view = picture_view(ui, std::nullopt);
  if (const auto it = drawing().find(slot); it != drawing().end() && it->second.ui == ui.serial()) {
    it->second.views.push_back(view);
    return view;
  }
  drawing()[slot] = Drawing{ui.serial(), {view}};
  ++t_pictures_started;
  widgets::art_task(
      ui, [file, slim] { return kept_picture(skin_tile_picture(file, slim)); },
      [slot = std::move(slot)](Ui& u, KeptPicture kept) {
        const std::uint64_t bytes = picture_bytes(kept);
        const TilePicture picture = shown_picture(kept);
        (void)made_pictures().insert(slot, std::move(kept), bytes);
        std::vector<NodeId> views;
        if (const auto it = drawing().find(slot); it != drawing().end() && it->second.ui == u.serial()) {
          views = std::move(it->second.views);
          drawing().erase(it);
        }
        for (const NodeId waiting : views) show_tile_picture(u, waiting, picture);
      });
  return view;
}

NodeId small_button(Ui& ui, std::string_view text) {
  const NodeId button = ui.button(text);
  ui.set_classes(button, {"button", "button-sm"});
  return button;
}

struct Handles {
  NodeId field, slim, hint, page;
};

NodeId input_row(Ui& ui, const Handles& h) {
  ui.set_input_prompt(h.field, "Copy a player's skin: username");
  ui.set_hgrow(h.field, dori_ui::layout::kGrowAlways);
  const Action copy = skin_action([h](Ui& u) { copy_player_skin(u, h.field, h.hint, h.page); });
  widgets::on_action(ui, h.field, [copy](Ui& u) { (*copy)(u); });
  const NodeId add = small_button(ui, "Add");
  widgets::on_action(ui, add, [copy](Ui& u) { (*copy)(u); });
  ui.add_check_graphic(h.slim, "box", "mark");
  const NodeId upload = small_button(ui, "Upload PNG");
  ui.set_graphic(upload, ui.icon("upload", Color::parse("#E4E4E8"), 14, 1.9));
  widgets::on_action(ui, upload, [h](Ui& u) { add_skin_file(u, h.slim, h.hint, h.page); });
  const NodeId row = ui.hbox({h.field, add, h.slim, upload}, 8);
  ui.set_alignment(row, dori_ui::css::Pos::CenterLeft);
  return row;
}

// The name field and the Slim box as the player left those of the section
// this build replaces (the focus only from a field in the window), kept as
// the ones shown now.
std::pair<NodeId, NodeId> copy_parts(Ui& ui) {
  widgets::FieldDraft draft;
  bool slim = false;
  {
    auto s = state();
    s->skin_copy_draft.focused = false;
    (void)widgets::keep_draft(ui, s->skin_copy_field, s->skin_copy_draft);
    if (ui.live(s->skin_slim_box)) s->skin_copy_slim = widgets::is_selected(ui, s->skin_slim_box);
    draft = s->skin_copy_draft;
    slim = s->skin_copy_slim;
  }
  const NodeId field = widgets::draft_field(ui, draft);
  const NodeId box = ui.check_box("Slim");
  ui.set_classes(box, {"check-box"});
  ui.set_selected(box, slim);
  if (draft.focused) widgets::focus_when_shown(ui, field);
  auto s = state();
  s->skin_copy_field = field;
  s->skin_slim_box = box;
  return {field, box};
}

}  // namespace

TilePicture skin_tile_picture(const fs::path& file, bool slim) {
  const auto bytes = dori_core::folder_io::read_regular(AT_FDCWD, file, kTileFileLimit);
  if (!bytes) return std::nullopt;
  const auto pixels =
      dori_canvas::codec::decode(std::span(reinterpret_cast<const std::uint8_t*>(bytes->data()), bytes->size()),
                                 dori_ui::skin3d::model::kSkinBound);
  if (!pixels) return std::nullopt;
  const auto front = dori_canvas::image::skin_front_picture(*pixels, slim);
  if (!front) return std::nullopt;
  return dori_ui::image::Image::from_argb(front->width(), front->height(), front->pixels());
}

std::optional<library::Skin> saved_skin(std::string_view id) {
  if (!t_shelf) return std::nullopt;
  for (const library::Skin& skin : t_shelf->skins) {
    if (skin.id && *skin.id == id) return skin;
  }
  return std::nullopt;
}

void skins_opened(Ui& ui) {
  forget_stage_skin();
  // No section of the new page shows the library yet: the read builds
  // nothing again when it lands before one does.
  t_section_page = NodeId{};
  t_shelf_stale = false;
  load_shelf(ui, false);
}

void forget_skin_pictures() {
  (void)made_pictures().clear();
  drawing().clear();
  forget_stage_skin();
  t_shelf_stale = true;
}

std::uint64_t skin_pictures_started() { return t_pictures_started; }

std::uint64_t skin_pictures_kept_bytes() { return made_pictures().bytes(); }

std::string skin_title(const library::Skin& skin) {
  return skin.name.value_or("") + (skin.slim ? "  \u00b7  slim" : "  \u00b7  classic");
}

void clear_copied_name(Ui& ui) {
  NodeId field;
  {
    auto s = state();
    s->skin_copy_draft = widgets::FieldDraft{};
    field = s->skin_copy_field;
  }
  if (ui.live(field)) ui.set_text(field, "");
}

void show_skin_error(Ui& ui, NodeId hint, const std::string& error) {
  ui.set_text(hint, error.empty() ? "Something went wrong" : error);
}

void refresh_after_skin_change(Ui& ui, NodeId page) {
  if (ui.live(page)) t_section_page = page;
  load_shelf(ui, true);
}

void reread_for_section(Ui& ui, NodeId page) {
  if (ui.live(page)) t_section_page = page;
  load_shelf(ui, false);
}

NodeId skins_panel(Ui& ui, NodeId page) {
  const fs::path data_dir = app::app()->env().data_dir;
  // The Locker opened again shows the library it last read while it reads
  // it once more.
  t_section_page = page;
  if (t_shelf && t_shelf->data_dir != data_dir) t_shelf.reset();
  const bool stale = std::exchange(t_shelf_stale, false);
  if (stale || (!t_shelf && !t_shelf_loading)) load_shelf(ui, false);
  const Shelf shelf = t_shelf.value_or(Shelf{});
  const std::vector<library::Skin>& skins = shelf.skins;
  const auto versions = std::make_shared<const std::vector<std::string>>(shelf.versions);
  const std::optional<std::string>& equipped = shelf.equipped;
  const NodeId panel = section_panel(ui, "Skins", static_cast<std::uint32_t>(skins.size()), {});

  const NodeId hint = ui.label(dori_ui::node::kLabel, "Label", {"label", "t-muted"}, kHint);
  ui.set_wrap_text(hint, true);
  const auto [field, slim] = copy_parts(ui);
  const Handles handles{field, slim, hint, page};

  const NodeId grid = tile_grid(ui);
  ui.add_class(grid, "skin-grid");
  const std::optional<std::string> selected = state()->picked_skin;
  const library::Skin* chosen = nullptr;
  for (const library::Skin& skin : skins) {
    if (!chosen && selected && skin.id == selected) chosen = &skin;
  }
  const auto listed = std::make_shared<const std::vector<library::Skin>>(skins);
  fill_cells(ui, grid, listed->size(), [listed, versions, equipped, grid, page, data_dir](Ui& u, std::size_t i) {
    const library::Skin& skin = (*listed)[i];
    const bool worn = skin.id && equipped && *skin.id == *equipped;
    const CellLook look{std::nullopt, "#bca6ff", skin.name.value_or(""), worn};
    const Action select = skin_action([id = skin.id, page](Ui& v) {
      state()->picked_skin = id;
      if (v.live(page)) rebuild(v, page);
    });
    const std::string version = i < versions->size() ? (*versions)[i] : std::string();
    const NodeId picture = tile_picture(u, library::skin_file(data_dir, skin), skin.slim, version);
    u.insert_child(grid, Ui::kEnd, item_cell(u, picture, look, select));
  });
  for (const NodeId child : {input_row(ui, handles), scroll_of(ui, grid), hint}) ui.insert_child(panel, Ui::kEnd, child);

  if (chosen) {
    const bool worn = equipped && chosen->id == equipped;
    const Action wear = skin_action([skin = *chosen, hint, page, worn](Ui& u) { wear_skin(u, skin, hint, page, worn); });
    const Action remove = skin_action([skin = *chosen, hint, page](Ui& u) { delete_skin(u, skin, hint, page); });
    ui.insert_child(panel, Ui::kEnd, action_bar_with(ui, page, skin_title(*chosen), worn, wear, remove, {}));
  }
  if (const auto account = app::app()->account()) {
    bool first = false;
    {
      auto s = state();
      auto& copied = s->auto_copied_accounts;
      first = std::find(copied.begin(), copied.end(), account->uuid) == copied.end();
      if (first) copied.push_back(account->uuid);
    }
    if (first) auto_copy_account_skin(ui, *account, page);
  }
  return panel;
}

}  // namespace dori_launcher::screens::locker::view
