// The CLOAKS section: the segment bar (Dori Cloaks, My Uploads, Community),
// the filter chips, the card grid of the segment, the Community sort and
// search, and the selected cloak's action bar with its review line. Built
// anew on every Locker build; what lasts lives in the Locker state.

#include <algorithm>

#include "dori/core/data/cape_library/library.hpp"
#include "dori/launcher/screens/locker/cloaks.hpp"
#include "dori/launcher/screens/locker/completions.hpp"
#include "dori/launcher/shell/scroll_keeper.hpp"
#include "dori/launcher/widgets/slices.hpp"
#include "dori/launcher/widgets/small.hpp"
#include "dori/ui/anim/animation.hpp"
#include "dori/ui/event/event_kind.hpp"
#include "dori/ui/layout/area.hpp"
#include "dori/ui/node/kind.hpp"
#include "dori/ui/ui/ui.hpp"
#include "dori/unicode_space.hpp"
#include "dori/utf8.hpp"

namespace dori_launcher::screens::locker::view {
namespace {

using dori_ui::color::Color;
using dori_ui::css::Pos;
using dori_ui::layout::kGrowAlways;
using dori_ui::layout::kUsePref;
using dori_ui::ui::Ui;
namespace data = dori_core::data;

// Counted in code points by kept_query, not in bytes.
constexpr std::size_t kQueryLength = 40;
// A pause in milliseconds that starts over with each keystroke: with keys at 0, 200 and 400 ms the
// search runs once, at about 750 ms.
constexpr double kSearchQuietMs = 350;
constexpr int kCardSliceMs = 4;

// Holds the callable behind a shared pointer to const, so copies of the Action share one callable
// instead of copying its captures.
template <class F>
Action panel_action(F f) {
  return std::make_shared<const std::function<void(Ui&)>>(std::move(f));
}

// Filter 0 lets everything through, 1 wants animated cloaks and any other value wants still ones:
// with filter 2 and a still cloak, (2 == 1) == false is true, so it passes.
bool passes(std::uint8_t filter, bool animated) { return filter == 0 || (filter == 1) == animated; }

// Borrows the Locker state itself, and a second borrow while one is alive throws, so a caller must
// have let go of its own state() before calling.
void clear_clicks() {
  auto s = state();
  s->pending_click.reset();
  s->cell_clicked = false;
}

// What one build reads: the library split into the store's cloaks and the
// player's own (downloaded Community cloaks are in neither).
struct Library {
  std::vector<LibraryCape> all, store, own;
  std::optional<std::string> worn;
  // Empty when nothing is worn, when the worn id is not among the wearable cloaks, and also when
  // the worn cloak is the player's own, which has no source.
  std::optional<std::string> worn_source;
};

// From the last read of the equip files.
Library kept_library() {
  const WornFiles& files = worn_kept();
  Library lib;
  lib.worn = files.cloak_stored;
  for (const auto& [cape, source] : files.wearable) {
    lib.all.push_back(cape);
    if (lib.worn && cape.id == *lib.worn) lib.worn_source = source;
    // The source decides the list: none means the player's own, a "custom:" prefix leaves the
    // cloak in `all` alone, and anything else is a store cloak. The file order is kept, and
    // settle_selection relies on it when it falls back to the first cloak.
    if (!source) {
      lib.own.push_back(cape);
    } else if (!source->starts_with("custom:")) {
      lib.store.push_back(cape);
    }
  }
  return lib;
}

NodeId upload_button(Ui& ui, NodeId page) {
  const NodeId button = ui.button("Upload");
  ui.set_classes(button, {"button", "button-sm"});
  ui.set_graphic(button, ui.icon("upload", Color::parse("#E4E4E8"), 14, 1.9));
  ui.set_tooltip(button, dori_ui::ui::Tooltip::make("Upload your own cloak: a cloak texture, or any picture or GIF"));
  widgets::on_action(ui, button, [page](Ui& u) { choose_cloak_picture(u, page); });
  return button;
}

NodeId segment_bar(Ui& ui, NodeId page, std::uint8_t current, std::size_t store, std::size_t own) {
  // The order of the texts is the meaning of cloak_tab: the index is stored on a click and
  // capes_panel switches on it, so both must change together. The counts ignore the filter chips.
  const std::string texts[3] = {"Dori Cloaks  " + std::to_string(store), "My Uploads  " + std::to_string(own),
                                "Community"};
  std::vector<NodeId> buttons;
  for (std::uint8_t i = 0; i < 3; ++i) {
    const NodeId button = ui.button(texts[i]);
    std::vector<std::string> classes{"button", "segmented-button"};
    if (i == current) classes.emplace_back("segmented-button-active");
    ui.set_classes(button, std::move(classes));
    widgets::on_action(ui, button, [page, i](Ui& u) {
      // The borrow is a temporary that ends with this statement. Held in a variable, it would make
      // clear_clicks and the rebuild throw when they ask for the state.
      state()->cloak_tab = i;
      clear_clicks();
      shell::scroll_keeper::restore(u, page);
      rebuild(u, page);
    });
    buttons.push_back(button);
  }
  const NodeId bar = ui.hbox(buttons, 0);
  ui.add_class(bar, "segment-bar");
  ui.set_max_width(bar, kUsePref);
  return bar;
}

NodeId chip_row(Ui& ui, NodeId page, std::uint8_t filter) {
  std::vector<NodeId> chips;
  // A name's index is the filter value that passes() reads. The choice is shared by the three
  // segments, so "Animated" picked in one still applies after a switch to another.
  const char* names[3] = {"All", "Animated", "Static"};
  for (std::uint8_t i = 0; i < 3; ++i) {
    chips.push_back(filter_chip(ui, names[i], filter == i, panel_action([page, i](Ui& u) {
                                  state()->cloak_filter = i;
                                  rebuild(u, page);
                                })));
  }
  for (const NodeId chip : chips) ui.set_min_width(chip, kUsePref);
  return ui.hbox(chips, 6);
}

NodeId upload_card(Ui& ui, NodeId page) {
  const NodeId label = widgets::classed_label(ui, {"label"}, "Any picture or GIF");
  ui.set_style(label, "-fx-font-size: 10px; -fx-text-fill: #8A8A96;");
  const NodeId picture = ui.vbox({ui.icon("upload", Color::parse("#5ac8ff"), 26, 1.9), label}, 6);
  ui.set_alignment(picture, Pos::Center);
  return item_cell(ui, picture, CellLook{std::nullopt, "#5ac8ff", "Upload", false}, panel_action([page](Ui& u) {
                     clear_clicks();
                     choose_cloak_picture(u, page);
                   }));
}

NodeId no_cloak_card(Ui& ui, NodeId page, bool worn) {
  const NodeId icon = ui.icon("close", Color::parse("#5A5A63"), 26, 1.9);
  return item_cell(ui, icon, CellLook{std::nullopt, "#000000", "No cloak", worn}, panel_action([page](Ui& u) {
                     clear_clicks();
                     // The old choice goes first, so settle_selection cannot bring it back. Once
                     // no cloak is worn either, the next build selects the first wearable one.
                     state()->chosen_cloak.reset();
                     wear_library_cloak(u, page, std::nullopt);
                   }));
}

// The uploads cache and the hashes of the load that filled it, copied out
// of the Locker state for one build.
struct KnownUploads {
  std::optional<std::vector<Upload>> list;
  std::map<std::string, std::optional<std::string>> hashes;

  std::optional<Upload> of(const LibraryCape& cape) const {
    return list ? known_upload(cape, *list, hashes) : std::nullopt;
  }
  // Asks whether the path has an entry, not whether the entry holds a hash. A file recorded
  // without one therefore counts as done and does not make fill_own ask for another load on each
  // build.
  bool hashed(const LibraryCape& cape) const { return hashes.contains(cape.path.native()); }
};

KnownUploads known_uploads() {
  // Both parts are copied under one borrow, which ends on return, so the builders that use the
  // copies are free to borrow the state again.
  auto s = state();
  return KnownUploads{s->uploads, s->cloak_hashes};
}

void fill_own(Ui& ui, NodeId page, NodeId grid, const Library& lib, std::uint8_t filter) {
  const bool signed_in = app::app()->account().has_value();
  const KnownUploads uploads = known_uploads();
  // A cloak the last load did not hash (made since) is hashed by the next
  // one, never by a build.
  const bool unhashed =
      std::any_of(lib.own.begin(), lib.own.end(), [&](const LibraryCape& cape) { return !uploads.hashed(cape); });
  // Starts a load only for a signed-in player with none running, and then only if the list was
  // never loaded or a cloak is unhashed. With no own cloaks `unhashed` is false, so a loaded list
  // is enough.
  if (signed_in && !state()->uploads_loading && (!uploads.list || unhashed)) load_uploads(ui, page);
  // Added before the filter is looked at, so the upload card leads the grid even when the chips
  // hide every cloak.
  ui.insert_child(grid, Ui::kEnd, upload_card(ui, page));
  for (const LibraryCape& cape : lib.own) {
    if (!passes(filter, cape.animated)) continue;
    const std::optional<Upload> upload = uploads.of(cape);
    const NodeId tile = library_tile(ui, page, cape, lib.worn == cape.id);
    // The tags go on the tile's first child, so this depends on the order in which item_cell adds
    // its children.
    tile_tags(ui, ui.children(tile).front(), upload_badge(upload, uploads.list.has_value(), signed_in), cape.animated);
    if (upload && upload->status == "rejected") ui.set_tooltip(tile, dori_ui::ui::Tooltip::make(rejected_text(*upload)));
    ui.insert_child(grid, Ui::kEnd, tile);
  }
}

void fill_community(Ui& ui, NodeId page, NodeId grid, const Library& lib, std::uint8_t filter) {
  // Runs on every Community build and before the state is read, so whatever it changes there is
  // already in the copies taken below. It is also how a new sort order takes effect, since the
  // sort chips only store their value and rebuild.
  ensure_community(ui, page);
  std::optional<CommunityList> gallery;
  bool loading = false;
  std::string query;
  {
    auto s = state();
    gallery = s->community_cache;
    loading = s->community_loading;
    query = s->community_query;
  }
  const std::vector<Community> none;
  // Refers either to the copied gallery or to the empty vector, which is why `none` is a named
  // local that lives as long as the reference.
  const std::vector<Community>& list = gallery ? gallery->list : none;
  if (list.empty()) {
    const NodeId line = widgets::text_label(
        ui, "t-muted", community_empty_text(loading, gallery ? gallery->error : std::nullopt, query), true);
    ui.insert_child(grid, Ui::kEnd, line);
    return;
  }
  // Up to 96 cards: built a few milliseconds a frame, so no frame waits for all.
  auto slices = std::make_shared<widgets::Slices>();
  for (const Community& cloak : list) {
    if (!passes(filter, cloak.animated)) continue;
    // A Community cloak is recognised by the source recorded with the worn library cloak, not by
    // that cloak's own library id. It is worked out here because `lib` is gone by the time later
    // steps run.
    const bool worn = lib.worn_source && *lib.worn_source == cloak.cape_id;
    // Steps may run in later frames, after this function and its gallery copy are gone, so the
    // cloak is captured by value.
    slices->steps.push_back([grid, page, cloak, worn](Ui& u) {
      const NodeId picture = u.stack_pane({widgets::spinner(u, 20)});
      const NodeId card = item_cell(u, picture, CellLook{std::nullopt, "#a78bfa", cloak.name, worn},
                                    panel_action([page, cloak](Ui& v) { community_card_action(v, page, cloak); }));
      u.set_tooltip(card, dori_ui::ui::Tooltip::make(community_tooltip(cloak)));
      community_cell(u, cloak.hash, picture);
      tile_tags(u, u.children(card).front(), std::nullopt, cloak.animated);
      u.insert_child(grid, Ui::kEnd, card);
    });
  }
  if (slices->steps.empty()) return;
  slices->slice = std::chrono::milliseconds(kCardSliceMs);
  // Each rebuild makes a new grid. This check ties the remaining steps to the grid they were made
  // for, as they insert into it by id.
  slices->current = [grid](Ui& u) { return u.live(grid); };
  slices->name = "dori_launcher::screens::locker::view::community_cards";
  widgets::run_in_slices(ui, std::move(slices));
}

// The search timer: made at the first keystroke after it last ran, played
// again by every keystroke, and freed when it runs, so no slot stays behind
// a build or a keystroke.
struct SearchTimer {
  std::optional<std::size_t> slot;
};

void query_typed(Ui& ui, NodeId field, NodeId page, const std::shared_ptr<SearchTimer>& timer) {
  // Both checks are needed: the slot says a pause was made, and the lookup says it still exists.
  // If either fails, a new pause is added below.
  if (timer->slot && ui.animation(*timer->slot)) {
    ui.play(*timer->slot);
    return;
  }
  const std::size_t slot = ui.add_animation(dori_ui::anim::AnimationKind::Pause, {}, {}, kSearchQuietMs);
  timer->slot = slot;
  ui.animation(slot)->set_on_finished(dori_ui::anim::make_action([timer, slot, field, page](Ui& u) {
    // The slot is forgotten and freed before the field is checked, so the animation is released
    // even if a rebuild has replaced the field meanwhile. The next keystroke then makes a new
    // pause.
    timer->slot.reset();
    if (u.animation(slot)) u.remove_animation(slot);
    if (!u.live(field)) return;
    // The query is stored before ensure_community is called, and the borrow ends with the
    // statement, so that call can read the new text from the state.
    state()->community_query = kept_query(u.text(field));
    ensure_community(u, page);
  }));
  ui.play(slot);
}

NodeId search_field(Ui& ui, NodeId page, const std::string& query) {
  // The field starts with the stored query, so the text survives a rebuild. The text handler is
  // attached further down, after this initial text is in place.
  const NodeId field = ui.text_field(query, false, "text-field", "TextField");
  ui.set_input_prompt(field, "Search cloaks or players");
  ui.set_pref_width(field, 180);
  state()->community_search = field;
  // The window's focus node, whether or not the window has the system's focus.
  ui.on(field, dori_ui::event::kFocusChanged, [](Ui& u, NodeId f) {
    const std::optional<std::size_t> window = u.window_of(f);
    // A field that is in no window has no focus to compare, so the flag becomes false.
    state()->community_search_focus = window && u.focused_node(*window) == f;
  });
  auto timer = std::make_shared<SearchTimer>();
  ui.on(field, dori_ui::event::kTextChanged, [page, timer](Ui& u, NodeId f) { query_typed(u, f, page, timer); });
  return field;
}

// The filter chips, and in Community the sort chips and the search field:
// the field has a line of its own, so no chip is ever cut short.
NodeId toolbar(Ui& ui, NodeId page, std::uint8_t segment, std::uint8_t filter) {
  std::vector<NodeId> items{chip_row(ui, page, filter)};
  std::optional<NodeId> search;
  if (segment == 2) {
    std::string sort, query;
    {
      auto s = state();
      sort = s->community_sort;
      query = s->community_query;
    }
    // Only `value` outlives this call, in the click handler, and it points to a string literal, so
    // keeping the bare pointer is fine. `sort` is captured by reference but read only while the
    // chip is built.
    const auto sort_chip = [&](const char* text, const char* value) {
      return filter_chip(ui, text, sort == value, panel_action([page, value](Ui& u) {
                           state()->community_sort = value;
                           rebuild(u, page);
                         }));
    };
    items.push_back(sort_chip("Newest", "new"));
    items.push_back(sort_chip("Popular", "popular"));
    search = search_field(ui, page, query);
  }
  const NodeId bar = ui.hbox(items, 8);
  ui.set_alignment(bar, Pos::CenterLeft);
  for (const NodeId item : items) ui.set_min_width(item, kUsePref);
  if (!search) return bar;
  // Lifts the upper limit on the width, so the field can grow past its preferred 180 to fill its
  // line.
  ui.set_max_width(*search, dori_ui::layout::kUnbounded);
  return ui.vbox({bar, *search}, 8);
}

void append_action_bar(Ui& ui, NodeId page, NodeId panel, const Library& lib, std::uint8_t segment,
                       const std::optional<std::string>& selected) {
  const std::vector<LibraryCape>& list = segment == 0 ? lib.store : lib.own;
  // The search covers the open segment's list alone. A cloak selected in the other segment, or a
  // downloaded Community cloak, is not found and the panel gets no action bar.
  const auto entry = std::find_if(list.begin(), list.end(), [&](const LibraryCape& c) { return c.id == selected; });
  if (entry == list.end()) return;
  std::optional<Upload> upload;
  std::vector<MenuRow> extra;
  if (segment == 1) {
    upload = known_uploads().of(*entry);
    extra.push_back({"Rename", rename_cloak(page, *entry, upload)});
    if (upload) {
      extra.push_back({upload->shared ? "Visible to others: On" : "Visible to others: Off", share_toggle(page, *upload)});
    }
  }
  const bool worn = lib.worn == entry->id;
  ui.insert_child(panel, Ui::kEnd,
                  action_bar_with(ui, page, entry->name, worn, wear_or_take_off(page, entry->id, worn),
                                  delete_cloak(page, *entry, upload), std::move(extra)));
  // Also ends here for store cloaks, whose upload is never looked up, so the review line belongs
  // to My Uploads.
  if (!upload) return;
  const NodeId line = widgets::text_label(ui, "t-muted", upload_status(*upload));
  if (upload->status == "rejected") ui.set_style(line, "-fx-text-fill: #FF8A8A;");
  ui.insert_child(panel, Ui::kEnd, line);
}

}  // namespace

std::optional<std::string> settle_selection(const std::vector<LibraryCape>& wearable,
                                            const std::optional<std::string>& selected,
                                            const std::optional<std::string>& worn) {
  const auto has = [&](const std::string& id) {
    return std::any_of(wearable.begin(), wearable.end(), [&](const LibraryCape& c) { return c.id == id; });
  };
  // A choice that still exists wins, then the worn cloak, then the first in the list. With cloaks
  // a and b, a deleted choice x and b worn, the result is b; with nothing worn it is a. The worn
  // id is returned without checking that it is in the list.
  if (selected && has(*selected)) return selected;
  if (worn) return worn;
  if (!wearable.empty()) return wearable.front().id;
  return std::nullopt;
}

std::optional<std::pair<std::string, std::string>> upload_badge(const std::optional<Upload>& upload, bool cache_loaded,
                                                                bool signed_in) {
  using Badge = std::pair<std::string, std::string>;
  if (upload) {
    if (upload->status == "approved") return Badge{"Approved", "#3DDC97"};
    if (upload->status == "rejected") return Badge{"Rejected", "#FF6B6B"};
    // Any status other than the two above reads as in review, and upload_status treats it the same
    // way.
    return Badge{"In review", "#E9B949"};
  }
  // No record counts as "Uploading" only when the list is loaded and the player is signed in.
  // Before that a missing record proves nothing, so no badge is shown.
  if (cache_loaded && signed_in) return Badge{"Uploading", "#9A9AA6"};
  return std::nullopt;
}

std::string rejected_text(const Upload& upload) { return "Rejected: " + upload.reason.value_or("not for Community"); }

std::string upload_status(const Upload& upload) {
  if (upload.status == "rejected") return rejected_text(upload);
  if (upload.status != "approved") return "In review - Community shows it once it's approved";
  if (!upload.shared) return "Approved - not shared with others";
  // Sharing and wear counts matter only once approved. A shared cloak worn by 3 gives "Approved -
  // in Community, worn by 3"; with 0 the last part is left out.
  return "Approved - in Community" + (upload.worn >= 1 ? ", worn by " + std::to_string(upload.worn) : std::string());
}

std::string community_tooltip(const Community& cloak) {
  const std::string worn = std::to_string(cloak.worn) + " worn";
  return cloak.uploader.empty() ? worn : "by " + cloak.uploader + " \u00B7 " + worn;
}

std::string community_empty_text(bool loading, const std::optional<std::string>& error, std::string_view query) {
  // Loading hides an earlier error, and an error hides both "nothing" texts. A query of spaces
  // alone counts as no query.
  if (loading) return "Loading Community cloaks...";
  if (error) return *error;
  if (!dori::unicode_space::trim(query).empty()) return "Nothing found";
  return "No Community cloaks yet - approved uploads that players share show up here";
}

std::string kept_query(std::string_view typed) {
  // No cut position means the text is short enough and is kept whole. Cutting between code points
  // keeps a character of several bytes from being split.
  const std::optional<std::size_t> cut = dori::utf8::code_point_cut(typed, kQueryLength);
  return std::string(typed.substr(0, cut.value_or(typed.size())));
}

cosmetic_ui::FrameSource paint_cape_card(const LibraryCape& cape) {
  return std::make_shared<const std::function<void(Ui&, cosmetic_ui::FramesDone)>>(
      [cape](Ui& ui, cosmetic_ui::FramesDone done) { cosmetic_ui::frames_async(ui, cape, std::move(done)); });
}

cosmetic_ui::CardRequest library_card(const LibraryCape& cape, NodeId holder, NodeId target, double inner) {
  cosmetic_ui::CardRequest request;
  request.holder = holder;
  request.target = target;
  request.key = "lib:" + cape.id;
  request.width = 120;
  request.height = 120;
  request.inner = inner;
  // The file's stamp is part of the request, so a cloak file that was replaced under the same id
  // asks for a different variant of the picture.
  request.variant = cosmetic_ui::file_stamp(cape.path);
  request.frames = paint_cape_card(cape);
  return request;
}

NodeId library_tile(Ui& ui, NodeId page, const LibraryCape& cape, bool worn) {
  const NodeId holder = ui.stack_pane({widgets::spinner(ui, 20)});
  const NodeId tile = item_cell(ui, holder, CellLook{std::nullopt, "#5ac8ff", cape.name, worn},
                                panel_action([page, id = cape.id](Ui& u) {
                                  // A click here only selects the cloak; wearing it is left to the
                                  // action bar that the rebuild adds for the selection.
                                  state()->chosen_cloak = id;
                                  rebuild(u, page);
                                }));
  cosmetic_ui::CardRequest request = library_card(cape, holder, tile, 96);
  request.animated = cape.animated;
  cosmetic_ui::card_picture(ui, std::move(request));
  return tile;
}

NodeId capes_panel(Ui& ui, NodeId page) {
  const Library lib = kept_library();
  std::uint8_t segment = 0, filter = 0;
  std::optional<std::string> selected;
  {
    auto s = state();
    // The settled choice is written back, so later builds and handlers start from a valid one. It
    // is settled against all wearable cloaks, so a downloaded Community cloak can stay selected
    // though no library segment lists it.
    s->chosen_cloak = settle_selection(lib.all, s->chosen_cloak, lib.worn);
    selected = s->chosen_cloak;
    // Clamped so that an out-of-range stored value, such as 7, opens Community instead of indexing
    // past the known segments.
    segment = std::min<std::uint8_t>(s->cloak_tab, 2);
    filter = std::min<std::uint8_t>(s->cloak_filter, 2);
    // Outside Community there is no search field, so the id of the earlier one must not stay in
    // the state.
    if (segment != 2) s->community_search.reset();
  }
  const NodeId buttons = ui.hbox({upload_button(ui, page), get_more_button(ui)}, 8);
  const NodeId panel =
      section_panel(ui, "Cloaks", static_cast<std::uint32_t>(lib.store.size() + lib.own.size()), {buttons});
  const NodeId grid = tile_grid(ui);
  switch (segment) {
    case 0:
      // Not subject to the filter, so the cloak can be taken off under any chip.
      ui.insert_child(grid, Ui::kEnd, no_cloak_card(ui, page, !lib.worn));
      for (const LibraryCape& cape : lib.store) {
        if (passes(filter, cape.animated)) ui.insert_child(grid, Ui::kEnd, library_tile(ui, page, cape, lib.worn == cape.id));
      }
      break;
    case 1: fill_own(ui, page, grid, lib, filter); break;
    default: fill_community(ui, page, grid, lib, filter); break;
  }
  ui.insert_child(panel, Ui::kEnd, segment_bar(ui, page, segment, lib.store.size(), lib.own.size()));
  ui.insert_child(panel, Ui::kEnd, toolbar(ui, page, segment, filter));
  ui.insert_child(panel, Ui::kEnd, scroll_of(ui, grid));
  // Community cards carry their own click action, so that segment has no bar.
  if (segment != 2) append_action_bar(ui, page, panel, lib, segment, selected);
  return panel;
}

}  // namespace dori_launcher::screens::locker::view
