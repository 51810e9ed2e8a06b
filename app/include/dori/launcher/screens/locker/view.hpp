#pragma once
// The Locker page: its state record that lasts the whole run, the page with
// its background refreshes and one rebuild rule, the kind column, and the
// blocks every section is made of (panel, cells, tags, chips, empty state,
// the action-bar hook).

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "dori/core/data/auras.hpp"
#include "dori/core/data/cape_library/library.hpp"
#include "dori/core/data/cloak_uploads.hpp"
#include "dori/core/data/kill_fx.hpp"
#include "dori/core/data/wear.hpp"
#include "dori/core/data/wings/wings.hpp"
#include "dori/launcher/app/app.hpp"
#include "dori/launcher/widgets/field_draft.hpp"
#include "dori/ui/ui/menu_item.hpp"

namespace dori_launcher::screens::locker::loadouts {
struct Loadout;
}

namespace dori_launcher::screens::locker::view {

using dori_ui::node::NodeId;
using Point = std::pair<double, double>;
using Action = std::shared_ptr<const std::function<void(dori_ui::ui::Ui&)>>;

inline constexpr std::uint8_t kKindCount = 12;
inline constexpr std::uint8_t kSkin = 0;
inline constexpr std::uint8_t kCloaks = 1;
inline constexpr std::uint8_t kWings = 2;
inline constexpr std::uint8_t kAuras = 3;
inline constexpr std::uint8_t kNameStyle = 4;
inline constexpr std::uint8_t kEmotes = 5;
inline constexpr std::uint8_t kKillEffect = 6;
inline constexpr std::uint8_t kHeadwear = 7;
inline constexpr std::uint8_t kBodywear = 8;
inline constexpr std::uint8_t kPets = 9;
inline constexpr std::uint8_t kShield = 10;
inline constexpr std::uint8_t kBadges = 11;

// A 3-D viewer kept alive across rebuilds: what it shows ("outfit:..." or
// "cape:..."), its node, and its wings (a `LiveWings`) and aura look cell
// when it wears them.
struct KeptViewer {
  std::string key;
  NodeId node;
  std::shared_ptr<void> wings;
  std::shared_ptr<void> aura;
};

// The last finished Community load: its key ("{sort}|{trimmed query}"),
// the shared cloaks, and the error text of a load that failed.
struct CommunityList {
  std::string key;
  std::vector<dori_core::data::cloak_uploads::Community> list;
  std::optional<std::string> error;
};

// The page's record on the UI thread: made on first use, never reset.
struct LockerState {
  std::uint8_t selected_kind = kSkin;
  std::int32_t kind_direction = 0;
  std::optional<Point> pending_click;
  std::optional<Point> action_bar_point;
  bool cell_clicked = false;
  bool built_after_click = false;
  // The count of cosmetics changes when the body was last built.
  std::uint64_t built_at_change = 0;
  // Alive while a write of the page's own waits or runs on a worker: its
  // completion shows it, so the cosmetics listeners leave the page alone.
  std::weak_ptr<const void> own_write;
  std::vector<KeptViewer> kept_viewers;
  std::optional<std::string> chosen_wings, chosen_aura, chosen_kill_effect, chosen_pet, chosen_shield;
  std::optional<std::string> chosen_wear_item, chosen_emote;
  std::uint32_t chosen_wheel_slot = 0;
  std::string wear_slot_shown;
  bool wear_slot_flag = false;
  std::optional<std::string> picked_skin;
  // Alive while the SKIN section's copy of a player's skin, or the upload
  // of a saved one (by the SKIN section or a worn look), waits or runs: a
  // press meanwhile (a button or Enter) starts no second one.
  std::weak_ptr<const void> skin_copy, skin_upload;
  // The SKIN section's name field and Slim box as the player left them: each
  // build of the section carries them into its own, with the focus when the
  // field had it; the ones the section shows now.
  widgets::FieldDraft skin_copy_draft;
  bool skin_copy_slim = false;
  NodeId skin_copy_field, skin_slim_box;
  std::uint32_t chosen_motion = 0;
  std::shared_ptr<void> live_wings;
  std::shared_ptr<void> live_aura;
  std::optional<NodeId> action_menu_anchor;
  // The kill-effect card on show, the colour it draws in and the one-shot
  // request for its sound (the card's next start plays it and clears it).
  std::optional<NodeId> kill_fx_card_node;
  std::shared_ptr<std::int32_t> kill_fx_colour;
  std::shared_ptr<bool> kill_fx_sound = std::make_shared<bool>(false);
  std::optional<std::pair<NodeId, NodeId>> stage_hosts;
  bool full_look = false;
  // The cloak sections' fields.
  std::optional<std::string> chosen_cloak;
  std::uint8_t cloak_tab = 0;
  std::uint8_t cloak_filter = 0;
  std::string community_sort = "new";
  std::optional<CommunityList> community_cache;
  double community_bar = 0;
  std::string community_query;
  bool community_loading = false;
  std::optional<NodeId> community_search;
  bool community_search_focus = false;
  // The player's uploads (none: not loaded yet) and whether a load runs.
  std::optional<std::vector<dori_core::data::cloak_uploads::Upload>> uploads;
  bool uploads_loading = false;
  // The picture hash of each own cloak's bundle path that the last uploads
  // load worked out (none: the bundle could not be read).
  std::map<std::string, std::optional<std::string>> cloak_hashes;
  std::vector<std::string> auto_copied_accounts;
};

// Exclusive access to the record; a second access while one is held is a
// programming error and throws.
class StateAccess {
 public:
  StateAccess();
  ~StateAccess();
  StateAccess(const StateAccess&) = delete;
  StateAccess& operator=(const StateAccess&) = delete;
  LockerState* operator->() { return state_; }
  LockerState& operator*() { return *state_; }

 private:
  LockerState* state_;
};
StateAccess state();
// Alive while the copy or the upload of `slot` is on its way (its
// completion keeps it); none, with nothing started, while one already is.
std::shared_ptr<const void> start_busy(std::weak_ptr<const void> LockerState::*slot);

// ---- The page --------------------------------------------------------------

// Opens the Locker page ("skins" first selects the SKIN kind). UI thread.
void show(const app::AppPtr& app, dori_ui::ui::Ui& ui);
void show_skins(const app::AppPtr& app, dori_ui::ui::Ui& ui);
// Registers the look-sync listeners once per UI thread.
void install_loadout_sync(dori_ui::ui::Ui& ui);
// Takes every kept viewer out of its parent; nodes and entries stay.
void release_kept_viewers(dori_ui::ui::Ui& ui);
// Starts the owned-items refresh.
void refresh_owned(dori_ui::ui::Ui& ui);
// Whether the cosmetics catalogue of the env's data folder is in memory: a
// page built before that shows its kinds' empty sections and reads no file.
bool catalogue_ready(const dori_core::Env& env);
// Whether the catalogue is on its way to this page: it lands there later.
bool catalogue_coming(NodeId page);
// Reads the catalogue, the wing lists and the cloak library into memory and
// the equip files off the UI thread, then runs `loaded` with the page, or
// without one lands the catalogue in the Locker page in a task of the next
// frame (one load at a time; the latest call's page and action wait for it).
void load_catalogue(dori_ui::ui::Ui& ui, NodeId page,
                    std::function<void(dori_ui::ui::Ui&, NodeId)> loaded = {});
// Builds the body again inside a live page, keeping its scroll offsets; a
// stale page does nothing.
void rebuild(dori_ui::ui::Ui& ui, NodeId page);
// The same once this frame's tasks have run, in a task of the next frame:
// what lands together (the catalogue, the wallet, the owned items, the name
// style) builds the body once. A rebuild made before then stands for it.
void rebuild_soon(dori_ui::ui::Ui& ui, NodeId page);
// What the catalogue, the wallet or the owned items change, in the body the
// page shows: its tabs show the worn items, its showcase and section are
// built again and the rest is kept as it is; any other body is built again.
// The catalogue, the wallet and the owned items land with it a frame later.
// Before the catalogue comes to the page, what lands leaves the body as it
// is: the catalogue's landing builds it with all of them.
void build_in_place(dori_ui::ui::Ui& ui, NodeId page);
// Builds the section of `kind` again in the body the page shows, the rest
// of the body kept as it is (what changed shows in that section alone),
// with the section's scroll offsets; the whole body when the page shows
// another one than the last built; nothing when it shows another kind.
void rebuild_section(dori_ui::ui::Ui& ui, NodeId page, std::uint8_t kind);
// Selects a kind (tab click): direction, sound, scroll reset, rebuild.
void select_kind(dori_ui::ui::Ui& ui, NodeId page, std::uint8_t kind);

// ---- Saved looks -----------------------------------------------------------

// Whether the saved look equals what is worn now, in the fields it carries.
// Reads the stores' files: the looks thread only.
bool is_current_look(const dori_core::Env& env, const loadouts::Loadout& look);
// The "Loadouts" card under the stage: a chip per saved look, then "Save
// current". The looks are read and matched on the looks thread; until they
// land the card shows what the last read of the folder found.
NodeId loadout_card(dori_ui::ui::Ui& ui, NodeId page);
// Wears the look on the looks thread (a newer wear supersedes it) and, when
// it lands, toasts at the chip and rebuilds. Saving, updating and deleting
// write the list there too; a failed write is toasted and changes nothing.
void wear_look(dori_ui::ui::Ui& ui, const loadouts::Loadout& look, NodeId chip, NodeId page);
// The naming dialog, proposing "Look {count + 1}"; its close handler.
void save_look_dialog(dori_ui::ui::Ui& ui, NodeId page, std::size_t count);
void save_look(dori_ui::ui::Ui& ui, bool confirmed, NodeId field, NodeId page);
// A chip's menu rows, and what they do: names compare byte for byte.
std::vector<dori_ui::ui::MenuItem> look_menu_items(const std::string& name, NodeId chip, NodeId page);
void update_look(dori_ui::ui::Ui& ui, const std::string& name, NodeId chip, NodeId page);
void delete_look(dori_ui::ui::Ui& ui, const std::string& name, NodeId page);

// ---- The body --------------------------------------------------------------

// The whole body for the selected kind; the caller inserts it.
NodeId build(dori_ui::ui::Ui& ui, NodeId page);

// The label's first character kept, the rest lowered (ASCII only).
std::string tab_text(std::string_view label);
// The order the tabs are shown in: index order with NAME STYLE last.
std::vector<std::uint8_t> tab_order();
// One kind tab around a picture made by the caller.
NodeId kind_tab(dori_ui::ui::Ui& ui, NodeId page, std::uint8_t kind, std::string_view label,
                std::string_view summary, NodeId picture);
// The uniform scale that shrinks a node of that width into the 26 px box.
double tab_picture_scale(double width);

// What the kind summaries count, read from the saved cosmetics.
struct Worn {
  std::optional<std::string> player_name;
  std::optional<std::string> cloak, wings, aura;
  std::optional<std::string> name_style_effect;  // none: switched off
  std::size_t wheel_filled = 0;
  std::string kill_effect;  // display name
  std::size_t headwear = 0, bodywear = 0;
  std::string pet, shield;  // display names
  std::string own_badge;
};
std::string kind_summary(std::uint8_t kind, const Worn& worn);
// What the equip files say for the kind tabs, read off the UI thread: the
// worn cloak's library record, the worn wings' and aura's ids and names,
// the emotes of the filled wheel slots in slot order, the worn kill effect,
// the worn wear items counted by part, the pet and shield with their names
// and the player's own badge; and, for the stage, its viewers and the
// sections, the cloaks the player may wear with each one's source item id,
// the cloak's, wings' and aura's ids as stored, the wings' and auras'
// saved looks, the wheel by slot, the item of each wear slot that holds
// one, the glove and boot effects with their tints, the kill effects'
// volume and free colour, and whether the player may wear the OG badge;
// and, for the Store's pages, the saved colour of each built-in kill effect
// that has one and the wear file's colours, offsets and depths.
struct WornFiles {
  std::optional<dori_core::data::cape_library::LibraryCape> cloak;
  std::vector<std::pair<dori_core::data::cape_library::LibraryCape, std::optional<std::string>>> wearable;
  std::optional<std::string> wings_id, wings_name, aura_id, aura_name;
  std::optional<std::string> cloak_stored, wings_stored, aura_stored;
  // The saved look of each pair that has one; a pair without shows the
  // default look.
  std::map<std::string, dori_core::data::wings::WingLook, std::less<>> wing_looks;
  // The saved look of each aura that has one (the cards' stills show it);
  // an aura without shows the default look.
  std::map<std::string, dori_core::data::auras::AuraLook, std::less<>> aura_looks;
  std::vector<std::string> wheel;
  std::vector<std::optional<std::string>> wheel_slots;
  std::optional<std::string> kill_effect;
  float kill_volume = 1;
  std::int32_t kill_free_colour = dori_core::data::kill_fx::kDefaultFreeColor;
  // As stored (callers normalise it); an effect without one is 0.
  std::map<std::string, std::uint32_t, std::less<>> kill_colours;
  dori_core::data::wear::WearSettings wear_looks;
  std::map<std::string, std::string, std::less<>> wear_items;
  std::size_t headwear = 0, bodywear = 0;
  std::vector<std::pair<std::string, std::uint32_t>> limb_effects;
  std::optional<std::string> pet, shield;
  std::string pet_name, shield_name;
  std::string own_badge;
  bool og_eligible = false;
  bool operator==(const WornFiles&) const = default;
};
// Reads them; never on the UI thread (the catalogue must be in memory).
WornFiles read_worn_files(const dori_core::Env& env);
// Keeps the last read of the folder's files, changed by the writes still
// in the line: the kind tabs of every body built show it until a newer read
// lands. A pick that showed what the read before said was worn follows what
// is worn now. True when the kept read changed.
bool keep_worn_files(const std::filesystem::path& data_dir, WornFiles files);
// Keeps a read made after a write of the page's own as it is: the picks
// stay, the write's completion sets them. The writes still in the line
// change it as they changed the read before; a read begun before it is
// made again when it lands. True when the kept read changed.
bool keep_written_files(const std::filesystem::path& data_dir, WornFiles files);
// Changes `files` as each write of the folder still in the line changed
// the kept read.
void note_waiting_writes(const std::filesystem::path& data_dir, WornFiles& files);
// The body the page shows follows the kept read, as when a read lands.
void show_kept_worn(dori_ui::ui::Ui& ui, NodeId page);
// The last read of the current folder's equip files (all empty before the
// first lands): what a build shows as worn.
const WornFiles& worn_kept();
// Whether a read of the current folder's equip files is kept.
bool worn_known();
// An equip made here changes the kept read the same way at once, so the
// build it sets off shows it before the next read lands.
void note_worn(const std::function<void(WornFiles&)>& change);
// The same for a write made at once outside the line of writes: a read on
// its way, begun before the write, is made again when it lands.
void note_written(const std::function<void(WornFiles&)>& change);
// Reads the equip files again off the UI thread for a page that is no
// Locker page, one read at a time with the Locker's own: the kept read
// follows them, then `landed` runs with whether it changed, unless a later
// ask took the read over.
void read_worn_for(dori_ui::ui::Ui& ui, NodeId page, std::function<void(dori_ui::ui::Ui&, bool)> landed);
// The changes of equips to the kept read: the stored id of one kind, an
// emote put into a wheel slot (one held on another slot moves to where the
// slot's old one was; none empties it), a wear slot's item (none empties
// it), counted by part as the read counts it.
std::function<void(WornFiles&)> stored_note(std::optional<std::string> WornFiles::*field,
                                            std::optional<std::string> stored);
std::function<void(WornFiles&)> wheel_note(std::size_t slot, std::optional<std::string> emote);
std::function<void(WornFiles&)> wear_note(std::string slot, std::optional<std::string> item);
// The item a read found in the wear slot, if it counts as worn.
std::optional<std::string> worn_in_slot(const WornFiles& files, std::string_view slot);
// Whether a wear slot's item counts as worn ("fx_" only when known).
bool counts_as_worn(std::string_view item_id);
// The NAME STYLE summary's effect names, by effect index.
std::string_view effect_title(std::size_t index);

// ---- Section blocks ----------------------------------------------------------

NodeId section_panel(dori_ui::ui::Ui& ui, std::string_view title, std::uint32_t count,
                     const std::vector<NodeId>& header_extras);
NodeId slider_row(dori_ui::ui::Ui& ui, std::string_view label, NodeId slider,
                  std::shared_ptr<const std::function<std::string(double)>> format);
NodeId empty_state(dori_ui::ui::Ui& ui, std::string_view heading, std::string_view body, std::string_view button);
NodeId get_more_button(dori_ui::ui::Ui& ui);
NodeId muted_label(dori_ui::ui::Ui& ui, std::string_view text);
// "{price} Dori Coins": the store's price of the item key, the fallback
// while the store has none.
std::string coin_price(const std::string& key, std::int64_t fallback);
// The tile grid (gap 10, tiles of 118 at least), its column and scroll pane.
NodeId tile_grid(dori_ui::ui::Ui& ui);
// Makes a grid's `count` cells in order, each appended to the grid by
// `make`: the cells the section's first frame shows with it, the rest over
// the next frames within the row filler's budget, while the grid lives and
// no later section has begun.
void fill_cells(dori_ui::ui::Ui& ui, NodeId grid, std::size_t count,
                std::function<void(dori_ui::ui::Ui&, std::size_t)> make);
// A kind's section is about to be built: the grids of the sections built
// before it (on their way out) fill no more cells.
void begin_section();
NodeId section_scroll(dori_ui::ui::Ui& ui, NodeId panel, const std::vector<NodeId>& column);
// The sections' scroll pane around its content: fitted to the width, no
// horizontal bar, growing down.
NodeId scroll_of(dori_ui::ui::Ui& ui, NodeId content);
// The placeholder sections get until their kinds are filled in.
NodeId placeholder_section(dori_ui::ui::Ui& ui, std::uint8_t kind);

// ---- Cells, tags and chips ---------------------------------------------------

struct CellLook {
  std::optional<double> fit_cap;
  std::string colour = "#8a8a95";
  std::string name;
  bool worn = false;
};
NodeId item_cell(dori_ui::ui::Ui& ui, NodeId picture, const CellLook& look, Action action);
// The picture box's glow style for an item colour.
std::string cell_glow(std::string_view colour);
// The fitted picture width for a box width and a cap.
double cell_fit_width(double box_width, double cap);
// The "None" cell every grid but the emote grid starts with.
NodeId none_cell(dori_ui::ui::Ui& ui, bool worn, Action action);
// The cell makers of the headwear, bodywear and kill-effect grids: each
// builds the cell of an item id ("" for the "None" cell) around a picture,
// with an optional fit cap, and appends it to the grid it holds. The click
// action of an id comes from `action_for` (the equip actions hand theirs in).
using ActionFor = std::function<Action(const std::string& id)>;
using CellMaker =
    std::function<void(dori_ui::ui::Ui&, const std::string& id, NodeId picture, std::optional<double> fit_cap)>;
// Names and colours from the section's wear records (an unknown id shows
// itself on the grey glow); worn against the slot's item; an item the
// player does not own is dimmed.
CellMaker wear_cell_maker(std::vector<dori_core::data::wear::WearItem> records, std::optional<std::string> worn,
                          NodeId grid, ActionFor action_for);
// Names from the effects' own name reader, colours from their records;
// worn against the equipped effect; never dimmed.
CellMaker kill_effect_cell_maker(std::optional<std::string> equipped, NodeId grid, ActionFor action_for);
NodeId pill_tag(dori_ui::ui::Ui& ui, std::string_view text, std::string_view colour);
void tile_tags(dori_ui::ui::Ui& ui, NodeId tile, const std::optional<std::pair<std::string, std::string>>& tag,
               bool animated);
NodeId filter_chip(dori_ui::ui::Ui& ui, std::string_view text, bool active, Action action);
bool pet_is_worn(std::string_view id);
bool shield_is_worn(std::string_view id);

// ---- Action bar hook ---------------------------------------------------------

struct MenuRow {
  std::string label;
  Action action;
};
// Turns the click that caused this build into its effect (click-to-wear,
// the menu at the click point); returns a hidden Region.
NodeId action_bar_with(dori_ui::ui::Ui& ui, NodeId page, std::string_view name, bool worn, Action wear,
                       Action remove, std::vector<MenuRow> extra);
// Opens the action menu at a window point; the menu itself comes later.
using MenuOpener = std::function<void(dori_ui::ui::Ui&, Point, std::string, bool, Action, Action, std::vector<MenuRow>)>;
void set_menu_opener(MenuOpener opener);

}  // namespace dori_launcher::screens::locker::view
