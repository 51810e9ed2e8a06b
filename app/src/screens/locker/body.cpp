// The Locker page body: the kind column with its twelve tabs and their
// summaries, the left column and the catalogue column with the section of
// the selected kind, and the entrance slide of a kind change.

#include <algorithm>
#include <array>
#include <cctype>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "dori/core/data/cape_library/library.hpp"
#include "dori/core/data/emotes/emotes.hpp"
#include "dori/core/data/wear.hpp"
#include "dori/launcher/app/free_in_steps.hpp"
#include "dori/launcher/app/listeners.hpp"
#include "dori/launcher/screens/cosmetics/cosmetic_ui.hpp"
#include "dori/launcher/screens/locker/cloaks.hpp"
#include "dori/launcher/screens/locker/name_preview.hpp"
#include "dori/launcher/screens/locker/name_style_editor.hpp"
#include "dori/launcher/screens/locker/picks.hpp"
#include "dori/launcher/screens/locker/sections.hpp"
#include "dori/launcher/screens/locker/skins.hpp"
#include "dori/launcher/screens/locker/stage.hpp"
#include "dori/launcher/screens/locker/view.hpp"
#include "dori/launcher/screens/store/card_art.hpp"
#include "dori/launcher/shell/scroll_keeper.hpp"
#include "dori/launcher/widgets/background.hpp"
#include "dori/launcher/widgets/badges.hpp"
#include "dori/launcher/widgets/head.hpp"
#include "dori/launcher/widgets/play_once.hpp"
#include "dori/launcher/widgets/reduced_motion.hpp"
#include "dori/launcher/widgets/small.hpp"
#include "dori/ui/anim/animation.hpp"
#include "dori/ui/anim/builders.hpp"
#include "dori/ui/emote_figure/figure.hpp"
#include "dori/ui/glass/glass.hpp"
#include "dori/ui/layout/area.hpp"
#include "dori/ui/layout/fixed_size.hpp"
#include "dori/ui/node/kind.hpp"
#include "dori/ui/skin3d/limb_fx.hpp"
#include "dori/ui/ui/tooltip.hpp"
#include "dori/ui/ui/ui.hpp"
#include "dori/ui/ui_sounds/sounds.hpp"

namespace dori_launcher::screens::locker::view {
namespace {

using dori_ui::color::Color;
using dori_ui::layout::kGrowAlways;
using dori_ui::layout::kUnbounded;
using dori_ui::ui::Ui;
namespace data = dori_core::data;
namespace store_art = dori_launcher::screens::store::art;

constexpr double kTabBox = 26;
constexpr std::array<std::string_view, kKindCount> kLabels = {
    "SKIN",        "CLOAKS",   "WINGS",    "AURAS", "NAME STYLE", "EMOTES",
    "KILL EFFECT", "HEADWEAR", "BODYWEAR", "PETS",  "SHIELD",     "BADGES"};
constexpr std::array<std::string_view, kKindCount> kIcons = {"skin",  "cape", "wings", "aura",   "sparkles", "sparkles",
                                                            "skull", "hat",  "shirt", "sparkles", "shield", "badge"};
constexpr std::array<std::string_view, 21> kEffects = {
    "Solid",  "Gradient", "Wave",      "Rainbow", "Pulse", "Shimmer",  "Neon",   "Sparkle", "Fire",  "Aurora", "Glitch",
    "Chroma", "Stripes",  "Scanner",   "Heartbeat", "Strobe", "Lava", "Electric", "Reveal", "Matrix", "Duo"};
constexpr const char* kWornGrey = "#8A8A95";
constexpr const char* kEmptyGrey = "#5A5A63";

NodeId kind_icon(Ui& ui, std::string_view name, bool worn) {
  return ui.icon(name, Color::parse(worn ? kWornGrey : kEmptyGrey), 22, 1.9);
}

// An empty node of the asked size: where art made elsewhere goes.
NodeId art_box(Ui& ui, double width, double height) {
  const NodeId box = ui.stack_pane({});
  dori_ui::layout::set_fixed_size(ui, box, width, height);
  return box;
}

std::string count_text(std::size_t n) {
  if (n == 0) return "None";
  return std::to_string(n) + (n == 1 ? " item" : " items");
}

// What the tab pictures show of what is worn: the worn cloak's library
// record, the worn wings' and aura's ids, the emote of the first filled
// wheel slot, the worn kill effect when the catalogue lists it, the pet and
// whether a shield is worn.
struct WornArt {
  std::optional<data::cape_library::LibraryCape> cloak;
  std::optional<std::string> wings, aura;
  std::optional<data::emotes::EmoteOffer> emote;
  std::optional<std::string> kill_effect, pet;
  bool kill_effect_worn = false, shield = false;
};

// The last read of the equip files, and the folder it was made in.
thread_local std::optional<std::pair<std::filesystem::path, WornFiles>> t_worn;

// The tabs' summaries and pictures from the last read of the equip files
// (none before the first lands) and what needs no file.
Worn worn_shown(const app::AppPtr& app, WornArt& art) {
  Worn worn;
  if (const auto account = app->account()) worn.player_name = account->username;
  // The name style comes from the editor's cache, read off this thread.
  if (name_style_editor::enabled()) {
    worn.name_style_effect = std::string(effect_title(static_cast<std::size_t>(name_style_editor::current().effect)));
  }
  if (!t_worn || t_worn->first != app->env().data_dir) return worn;
  const WornFiles& files = t_worn->second;
  if (files.cloak) worn.cloak = files.cloak->name;
  art.cloak = files.cloak;
  worn.wings = files.wings_name;
  art.wings = files.wings_id;
  worn.aura = files.aura_name;
  art.aura = files.aura_id;
  worn.wheel_filled = files.wheel.size();
  if (!files.wheel.empty()) art.emote = find_emote(files.wheel.front());
  worn.kill_effect = files.kill_effect ? kill_effect_name(*files.kill_effect) : "None";
  art.kill_effect_worn = files.kill_effect.has_value();
  if (files.kill_effect) {
    const auto all = kill_effects();
    if (std::any_of(all.begin(), all.end(), [&](const auto& fx) { return fx.id == *files.kill_effect; })) {
      art.kill_effect = files.kill_effect;
    }
  }
  worn.headwear = files.headwear;
  worn.bodywear = files.bodywear;
  worn.pet = files.pet_name;
  art.pet = files.pet;
  worn.shield = files.shield_name;
  art.shield = files.shield.has_value();
  worn.own_badge = files.own_badge;
  return worn;
}

// What a kind's tab picture shows, as text: two tabs with the same text
// show the same picture.
std::string picture_key(const app::AppPtr& app, std::uint8_t kind, const Worn& worn, const WornArt& art) {
  const auto or_empty = [](const std::optional<std::string>& id) { return id.value_or(""); };
  switch (kind) {
    case 0: {
      const auto account = app->account();
      return account ? account->uuid + " " + account->username : "";
    }
    case 1: return art.cloak ? art.cloak->id : "";
    case 2: return or_empty(art.wings);
    case 3: return or_empty(art.aura);
    case 4: return "";
    case 5: return art.emote ? "emote " + art.emote->id : std::to_string(worn.wheel_filled > 0);
    case 6: return art.kill_effect ? "effect " + *art.kill_effect : std::to_string(art.kill_effect_worn);
    case 7: return std::to_string(worn.headwear > 0);
    case 8: return std::to_string(worn.bodywear > 0);
    case 9: return or_empty(art.pet);
    case 10: return std::to_string(art.shield);
    default: return worn.own_badge;
  }
}

// The worn cloak's still card, shown at the tab's 38.
NodeId cloak_picture(Ui& ui, const data::cape_library::LibraryCape& cape) {
  const NodeId holder = art_box(ui, 38, 38);
  cosmetic_ui::card_picture(ui, library_card(cape, holder, holder, 38));
  return holder;
}

// The tab picture of each kind.
NodeId kind_picture(Ui& ui, const app::AppPtr& app, std::uint8_t kind, const Worn& worn, const WornArt& art) {
  const auto& dir = app->env().data_dir;
  switch (kind) {
    case 0:
      if (const auto account = app->account()) return widgets::head(ui, account->uuid, account->username, 38);
      return kind_icon(ui, "skin", true);
    case 1:
      return art.cloak ? cloak_picture(ui, *art.cloak) : kind_icon(ui, "cape", false);
    case 2:
      return art.wings ? store_art::wing_image_view(ui, *art.wings, 32) : kind_icon(ui, "wings", false);
    case 3:
      return art.aura ? store_art::aura_art(ui, *art.aura, 49.4, 38) : kind_icon(ui, "aura", false);
    case 4:
      return name_preview::create(ui, "Aa", current_style_source(), true, 13, 26);
    case 5:
      // A canvas keeps its size in the tab's box: drawn at the box's size, it
      // shows the whole figure.
      if (art.emote) return dori_ui::emote_figure::create_with(ui, dir, *art.emote, true, kTabBox, kTabBox);
      return kind_icon(ui, "sparkles", worn.wheel_filled > 0);
    case 6: {
      if (art.kill_effect) {
        const NodeId view = ui.image_view(std::nullopt);
        ui.set_fit_width(view, 38);
        ui.set_fit_height(view, 38);
        return view;
      }
      return kind_icon(ui, "skull", art.kill_effect_worn);
    }
    case 7:
      return kind_icon(ui, "hat", worn.headwear > 0);
    case 8:
      return kind_icon(ui, "shirt", worn.bodywear > 0);
    case 9:
      return art.pet ? pet_thumb(ui, *art.pet, 38) : kind_icon(ui, "sparkles", false);
    case 10:
      return kind_icon(ui, "shield", art.shield);
    default:
      return widgets::badge(ui, worn.own_badge, 18);
  }
}

// Sizes a tab picture to the tab's box: a picture by its fit, a canvas as
// drawn, anything else scaled down to it.
void fit_tab_picture(Ui& ui, NodeId picture) {
  dori_ui::node::Node* p = ui.node(picture);
  const std::string_view type = p ? p->type_name : std::string_view{};
  if (type == "ImageView") {
    ui.set_fit_width(picture, kTabBox);
    ui.set_fit_height(picture, kTabBox);
    ui.set_preserve_ratio(picture, true);
  } else if (type != "Canvas") {
    ui.set_max_size(picture, kTabBox, kTabBox);
    if (p) {
      p->scale_x = p->scale_y = tab_picture_scale(p->pref_width);
      ui.request_layout(picture);
    }
  }
}

// A tab's tooltip text: "{shown}: {summary}".
std::string tab_tip(std::string_view shown, std::string_view summary) {
  return std::string(shown) + ": " + std::string(summary);
}

// The selected kind's section; the kinds not filled in yet get their panel.
NodeId section_for(Ui& ui, NodeId page, std::uint8_t kind) {
  switch (kind) {
    case kSkin: return skins_panel(ui, page);
    case 1: return capes_panel(ui, page);
    case 2: return wings_section(ui, page);
    case 3: return auras_section(ui, page);
    case kNameStyle: return name_style_section(ui);
    case kEmotes: return emotes_section(ui, page);
    case 6: return kill_fx_section(ui, page);
    case kHeadwear: return wear_section(ui, page, true);
    case kBodywear: return wear_section(ui, page, false);
    case kPets: return pets_section(ui, page);
    case kShield: return shields_section(ui, page);
    case kBadges: return badges_section(ui, page);
    default: return placeholder_section(ui, kind);
  }
}

void slide_in(Ui& ui, NodeId section, std::int32_t direction) {
  if (direction == 0 || widgets::reduced_motion()) return;
  ui.set_opacity(section, 0);
  ui.set_translate_y(section, direction * 28.0);
  const std::size_t fade = ui.fade(section, std::nullopt, 1, 200);
  const std::size_t move = ui.translate_to(section, {}, {std::nullopt, 0.0}, 300);
  ui.animation(move)->set_interpolator(dori_ui::anim::Interpolator::spline_of(0.16, 1, 0.3, 1));
  // Played once and given back: each kind change would otherwise leave
  // three records behind.
  widgets::play_together_once(ui, {fade, move});
}

// The parts of the last body built that a kind switch keeps: the kind
// column's tabs by kind with what each shows, the left column with its
// title and loadout card, and the catalogue column; whether the catalogue
// was in memory for it.
struct Frame {
  NodeId page, body, left, title, loadouts, catalog;
  std::vector<std::pair<std::uint8_t, NodeId>> tabs;
  // Each tab's summary and picture key, in the tabs' order.
  std::vector<std::pair<std::string, std::string>> shown;
  bool ready = false;
};
thread_local std::optional<Frame> t_frame;

// The selected kind and the direction it came from, with the one-shot
// fields of the record a build consumes; ends a try-on the kind does not
// show and starts the name style's load.
std::pair<std::uint8_t, std::int32_t> begin_build(Ui& ui, NodeId page) {
  std::uint8_t kind = kSkin;
  std::int32_t direction = 0;
  {
    auto s = state();
    s->action_bar_point = std::exchange(s->pending_click, std::nullopt);
    s->built_after_click = std::exchange(s->cell_clicked, false);
    s->built_at_change = app::cosmetics_changes();  // what the build reads shows them
    s->action_menu_anchor.reset();
    kind = s->selected_kind;
    direction = std::exchange(s->kind_direction, 0);
  }
  // Only a try-on that is there is cleared: clearing notifies the worn-item
  // builds, which would otherwise start on every click.
  if (kind != kHeadwear && kind != kBodywear && data::wear::try_on()) data::wear::clear_try_on();

  if (!name_style_editor::loaded()) {
    // Built again once the saved name style is read, when it is not the
    // one this build shows (the default, off): the name tag, the tab's
    // summary and the NAME STYLE kind show it.
    const bool was_on = name_style_editor::enabled();
    const name_style_editor::NameStyle was = name_style_editor::current();
    name_style_editor::ensure_loaded(ui, std::make_shared<const std::function<void(Ui&)>>([page, was_on, was](Ui& u) {
      if (name_style_editor::enabled() != was_on || !(name_style_editor::current() == was)) rebuild_soon(u, page);
    }));
  }
  return {kind, direction};
}

// The left column's showcase of the kind: NAME STYLE shows the name preview
// panel in the preview stage's place. The action bar's menu opens in it.
NodeId kind_preview(Ui& ui, NodeId page, std::uint8_t kind) {
  const NodeId preview = kind == kNameStyle ? name_preview_panel(ui) : stage(ui, page);
  ui.set_vgrow(preview, 2);
  ui.set_hgrow(preview, 0);
  ui.set_min_height(preview, 220);
  state()->action_menu_anchor = preview;
  return preview;
}

// The kind's section, sliding in from the direction of the change.
NodeId kind_section(Ui& ui, NodeId page, std::uint8_t kind, bool ready, std::int32_t direction) {
  begin_section();
  const NodeId section = ready ? section_for(ui, page, kind) : placeholder_section(ui, kind);
  ui.set_vgrow(section, 2);
  ui.set_max_width(section, kUnbounded);
  slide_in(ui, section, direction);
  return section;
}

// Only a tab whose mark changes is styled and painted again.
void mark_tab(Ui& ui, NodeId tab, bool active) {
  if (ui.has_class(tab, active ? "locker-kind-active" : "locker-kind")) return;
  std::vector<std::string> classes = ui.classes(tab);
  for (std::string& c : classes) {
    if (c == "locker-kind" || c == "locker-kind-active") c = active ? "locker-kind-active" : "locker-kind";
  }
  ui.set_classes(tab, std::move(classes));
}

// The last body built, while the page shows it.
Frame* body_shown(Ui& ui, NodeId page) {
  if (!t_frame || t_frame->page != page || !ui.live(t_frame->body)) return nullptr;
  const std::vector<NodeId> shown = ui.children(page);
  if (shown.empty() || shown.front() != t_frame->body) return nullptr;
  return &*t_frame;
}

// The same while what it read still holds: none when the catalogue came or
// the worn items changed since.
std::optional<Frame> frame_shown(Ui& ui, NodeId page) {
  const Frame* frame = body_shown(ui, page);
  if (!frame || catalogue_ready(app::app()->env()) != frame->ready) return std::nullopt;
  if (state()->built_at_change != app::cosmetics_changes()) return std::nullopt;
  return *frame;
}

// The tabs whose summary or picture differs from what the last read of the
// equip files says show it; the others stay as they are.
void show_worn(Ui& ui, Frame& frame) {
  const app::AppPtr app = app::app();
  WornArt art;
  const Worn worn = worn_shown(app, art);
  for (std::size_t i = 0; i < frame.tabs.size() && i < frame.shown.size(); ++i) {
    const auto [kind, tab] = frame.tabs[i];
    auto& [summary, key] = frame.shown[i];
    if (std::string now = picture_key(app, kind, worn, art); now != key) {
      const NodeId picture = kind_picture(ui, app, kind, worn, art);
      fit_tab_picture(ui, picture);
      ui.replace_children(ui.children(tab).front(), {picture});
      key = std::move(now);
    }
    if (std::string now = kind_summary(kind, worn); now != summary) {
      ui.set_tooltip_text(tab, tab_tip(tab_text(kLabels[kind]), now));
      summary = std::move(now);
    }
  }
}

bool land_in_place(Ui& ui, NodeId page);

// A pick equal to what was worn before moves on with it ("" for nothing).
void follow(std::optional<std::string>& pick, const std::optional<std::string>& was,
            const std::optional<std::string>& now) {
  if (was != now && pick && *pick == was.value_or("")) pick.reset();
}

std::optional<std::string> in_slot(const WornFiles& files, std::size_t slot) {
  return slot < files.wheel_slots.size() ? files.wheel_slots[slot] : std::nullopt;
}

// What the stage and the sections pick from the read before follows the
// files where they changed outside the page.
void follow_worn(const WornFiles& was, const WornFiles& now) {
  auto s = state();
  follow(s->chosen_cloak, was.cloak_stored, now.cloak_stored);
  follow(s->chosen_wings, was.wings_stored, now.wings_stored);
  follow(s->chosen_aura, was.aura_stored, now.aura_stored);
  follow(s->chosen_kill_effect, was.kill_effect, now.kill_effect);
  follow(s->chosen_pet, was.pet, now.pet);
  follow(s->chosen_shield, was.shield, now.shield);
  follow(s->chosen_emote, in_slot(was, s->chosen_wheel_slot), in_slot(now, s->chosen_wheel_slot));
  follow(s->chosen_wear_item, worn_in_slot(was, s->wear_slot_shown), worn_in_slot(now, s->wear_slot_shown));
}

// One read of the equip files at a time: a read asked for meanwhile starts
// when it lands, so the last one to land started after the last ask. A
// read of another folder, or whose window went away, does not count. The
// newest page that asked gets what lands.
thread_local std::optional<std::filesystem::path> t_worn_reading;
thread_local std::uint64_t t_worn_job = 0;
thread_local bool t_worn_asked = false;
thread_local NodeId t_worn_page{};
// What that page runs once the read is kept (none for a Locker page).
thread_local std::function<void(Ui&, bool)> t_worn_landed;

// Reads the equip files again off the UI thread; the tabs of the body the
// page shows then follow what they say.
void read_worn_again(Ui& ui, NodeId page, std::function<void(Ui&, bool)> landed = {}) {
  const dori_core::Env& env = app::app()->env();
  t_worn_page = page;
  t_worn_landed = std::move(landed);
  if (t_worn_reading == env.data_dir && widgets::completions::parked(t_worn_job)) {
    t_worn_asked = true;
    return;
  }
  t_worn_asked = false;
  t_worn_reading = env.data_dir;
  widgets::background(
      ui, [env] { return std::pair{env.data_dir, read_worn_files(env)}; },
      [](Ui& u, std::pair<std::filesystem::path, WornFiles> read) {
        t_worn_reading.reset();
        // A read begun before a later ask may miss an equip made here
        // since: the kept one (which that equip changed) stays until the
        // next read lands.
        if (t_worn_asked && t_worn && t_worn->first == read.first) {
          read_worn_again(u, t_worn_page, std::move(t_worn_landed));
          return;
        }
        const bool moved = keep_worn_files(read.first, std::move(read.second));
        if (moved) {
          show_kept_worn(u, t_worn_page);
        } else if (Frame* frame = body_shown(u, t_worn_page); frame && frame->ready) {
          show_worn(u, *frame);
        }
        const std::function<void(Ui&, bool)> then = t_worn_landed;
        if (t_worn_asked) read_worn_again(u, t_worn_page, then);
        if (then) then(u, moved);
      });
  t_worn_job = widgets::completions::last_id();
}

// Puts the section in the catalogue column. The old section goes over the
// next frames: a grid of 200 cells takes about a millisecond to free,
// which the frame showing the new one cannot spare. Nothing of it acts
// once it has left the window: its grid fills no more cells and its
// completions find it detached.
void put_section(Ui& ui, const Frame& frame, NodeId section) {
  const std::vector<NodeId> old = ui.children(frame.catalog);
  ui.set_children(frame.catalog, {section});
  for (const NodeId child : old) {
    const dori_ui::node::Node* c = child != section ? ui.node(child) : nullptr;
    if (c && !c->parent) app::free_in_steps(ui, child);
  }
}

// A kind switch in the body the page shows: the tabs' marks follow, the
// showcase and the section are built anew, the rest stays as it is (nothing
// else it shows depends on the kind). False, with nothing changed, when the
// body is not the last one built or what it read has changed since.
bool switch_in_place(Ui& ui, NodeId page) {
  const std::optional<Frame> frame = frame_shown(ui, page);
  if (!frame) return false;
  release_kept_viewers(ui);
  const auto [kind, direction] = begin_build(ui, page);
  for (const auto& [index, tab] : frame->tabs) mark_tab(ui, tab, index == kind);
  const NodeId preview = kind_preview(ui, page, kind);
  const NodeId section = kind_section(ui, page, kind, frame->ready, direction);
  ui.replace_children(frame->left, {frame->title, preview, frame->loadouts});
  put_section(ui, *frame, section);
  // At their depths below the body: left 1, its showcase 2; right 1, the
  // catalogue 2, its section 3.
  dori_ui::glass::refresh_glass(ui, preview, 2);
  dori_ui::glass::refresh_glass(ui, section, 3);
  return true;
}

// What came (the catalogue, the owned items) shows in the body the page
// shows: the tabs show what is worn, the showcase and the section are built
// anew, and the rest stays as it is (nothing else it shows comes from them).
// False, with nothing changed, when the page shows another body or the
// catalogue is not in memory.
bool land_in_place(Ui& ui, NodeId page) {
  const Frame* shown = body_shown(ui, page);
  if (!shown || !catalogue_ready(app::app()->env())) return false;
  release_kept_viewers(ui);
  Frame frame = *shown;
  const auto [kind, direction] = begin_build(ui, page);
  for (const auto& [index, tab] : frame.tabs) mark_tab(ui, tab, index == kind);
  show_worn(ui, frame);
  const std::vector<NodeId> old = ui.children(frame.catalog);
  shell::ScrollOffsets offsets;
  if (!old.empty()) offsets = shell::scroll_keeper::measure(ui, old.front());
  const NodeId preview = kind_preview(ui, page, kind);
  const NodeId section = kind_section(ui, page, kind, true, direction);
  ui.replace_children(frame.left, {frame.title, preview, frame.loadouts});
  put_section(ui, frame, section);
  dori_ui::glass::refresh_glass(ui, preview, 2);
  dori_ui::glass::refresh_glass(ui, section, 3);
  shell::scroll_keeper::restore_for(ui, section, std::move(offsets));
  frame.ready = true;
  // A build made meanwhile (by what the new parts set off) stands.
  if (t_frame && t_frame->body == frame.body) t_frame = std::move(frame);
  return true;
}

// What a read still on its way found may be older than a write made now.
void read_again_if_reading(const std::filesystem::path& data_dir) {
  if (t_worn_reading == data_dir && widgets::completions::parked(t_worn_job)) t_worn_asked = true;
}

// Keeps a read the waiting writes have changed.
bool keep_noted(const std::filesystem::path& data_dir, WornFiles files) {
  const bool moved = !t_worn || t_worn->first != data_dir || t_worn->second != files;
  t_worn = std::pair{data_dir, std::move(files)};
  return moved;
}

}  // namespace

bool keep_worn_files(const std::filesystem::path& data_dir, WornFiles files) {
  note_waiting_writes(data_dir, files);
  if (t_worn && t_worn->first == data_dir) follow_worn(t_worn->second, files);
  return keep_noted(data_dir, std::move(files));
}

bool keep_written_files(const std::filesystem::path& data_dir, WornFiles files) {
  note_waiting_writes(data_dir, files);
  read_again_if_reading(data_dir);
  return keep_noted(data_dir, std::move(files));
}

void show_kept_worn(Ui& ui, NodeId page) {
  // A change made outside the page moves the stage's and the section's
  // picks too: those two are built again.
  if (Frame* frame = body_shown(ui, page); frame && frame->ready && !land_in_place(ui, page)) show_worn(ui, *frame);
}

const WornFiles& worn_kept() {
  static const WornFiles kNone;
  return worn_known() ? t_worn->second : kNone;
}

bool worn_known() { return t_worn && t_worn->first == app::app()->env().data_dir; }

void note_worn(const std::function<void(WornFiles&)>& change) {
  if (worn_known()) change(t_worn->second);
}

void note_written(const std::function<void(WornFiles&)>& change) {
  note_worn(change);
  read_again_if_reading(app::app()->env().data_dir);
}

void read_worn_for(Ui& ui, NodeId page, std::function<void(Ui&, bool)> landed) {
  read_worn_again(ui, page, std::move(landed));
}

std::optional<std::string> worn_in_slot(const WornFiles& files, std::string_view slot) {
  const auto held = files.wear_items.find(slot);
  return held != files.wear_items.end() ? std::optional(held->second) : std::nullopt;
}

void build_in_place(Ui& ui, NodeId page) {
  // The wallet landing first on a loaded machine rebuilt the whole body.
  if (body_shown(ui, page) && catalogue_coming(page)) return;
  if (!land_in_place(ui, page)) rebuild(ui, page);
}

std::string_view effect_title(std::size_t index) { return index < kEffects.size() ? kEffects[index] : kEffects[0]; }

bool counts_as_worn(std::string_view item_id) {
  if (!item_id.starts_with("fx_")) return !item_id.empty();
  return dori_ui::skin3d::limb_fx::kind_from_name(item_id).has_value();
}

std::string kind_summary(std::uint8_t kind, const Worn& worn) {
  const auto or_none = [](const std::optional<std::string>& name) { return name ? *name : std::string("None"); };
  switch (kind) {
    case 0: return worn.player_name ? *worn.player_name : "Sign in";
    case 1: return or_none(worn.cloak);
    case 2: return or_none(worn.wings);
    case 3: return or_none(worn.aura);
    case 4: return or_none(worn.name_style_effect);
    case 5: return worn.wheel_filled ? std::to_string(worn.wheel_filled) + " on your wheel" : "None";
    case 6: return worn.kill_effect;
    case 7: return count_text(worn.headwear);
    case 8: return count_text(worn.bodywear);
    case 9: return worn.pet;
    case 10: return worn.shield;
    default: return worn.own_badge == "og" ? "OG" : "Dori";
  }
}

std::string tab_text(std::string_view label) {
  std::string text(label);
  for (std::size_t i = 1; i < text.size(); ++i) {
    if (text[i] >= 'A' && text[i] <= 'Z') text[i] = static_cast<char>(text[i] - 'A' + 'a');
  }
  return text;
}

std::vector<std::uint8_t> tab_order() {
  std::vector<std::uint8_t> order;
  for (std::uint8_t kind = 0; kind < kKindCount; ++kind) {
    if (kind != kNameStyle) order.push_back(kind);
  }
  order.push_back(kNameStyle);
  return order;
}

double tab_picture_scale(double width) { return std::min(kTabBox / std::max(width, kTabBox), 1.0); }

NodeId kind_tab(Ui& ui, NodeId page, std::uint8_t kind, std::string_view label, std::string_view summary,
                NodeId picture) {
  fit_tab_picture(ui, picture);
  const NodeId box = ui.stack_pane({picture});
  ui.set_min_size(box, kTabBox, kTabBox);
  ui.set_pref_size(box, kTabBox, kTabBox);
  ui.set_max_size(box, kTabBox, kTabBox);
  ui.set_style(box, "-fx-background-color: #0f0c0c; -fx-background-radius: 6;");
  const NodeId clip = ui.rectangle(kTabBox, kTabBox);
  ui.set_arc_size(clip, 12, 12);
  ui.set_overlay(box, clip);

  const std::string shown = tab_text(label);
  const NodeId name = widgets::classed_label(ui, {"label", "locker-tab-name"}, shown);
  ui.set_min_width(name, 0);
  const NodeId tab = ui.hbox({box, name}, 9);
  ui.set_alignment(tab, dori_ui::css::Pos::CenterLeft);
  ui.set_padding(tab, {0, 10, 0, 7});
  ui.set_min_height(tab, 42);
  ui.set_pref_height(tab, 42);
  ui.set_max_height(tab, 42);
  dori_ui::ui::Tooltip tip = dori_ui::ui::Tooltip::make(tab_tip(shown, summary));
  tip.show_delay_ms = 1000;
  ui.set_tooltip(tab, std::move(tip));
  const bool active = state()->selected_kind == kind;
  ui.add_class(tab, active ? "locker-kind-active" : "locker-kind");
  ui.add_class(tab, "motion-card");
  ui.set_event_handler(tab, dori_ui::event::EventType::Clicked,
                       [page, kind](Ui& u, dori_ui::event::InputEvent&) { select_kind(u, page, kind); });
  return tab;
}

void rebuild_section(Ui& ui, NodeId page, std::uint8_t kind) {
  if (!ui.live(page) || state()->selected_kind != kind) return;
  const std::optional<Frame> frame = frame_shown(ui, page);
  if (!frame) {
    rebuild(ui, page);
    return;
  }
  const std::vector<NodeId> old = ui.children(frame->catalog);
  shell::ScrollOffsets offsets;
  if (!old.empty()) offsets = shell::scroll_keeper::measure(ui, old.front());
  (void)begin_build(ui, page);
  const NodeId section = kind_section(ui, page, kind, frame->ready, 0);
  put_section(ui, *frame, section);
  dori_ui::glass::refresh_glass(ui, section, 3);
  shell::scroll_keeper::restore_for(ui, section, std::move(offsets));
}

void select_kind(Ui& ui, NodeId page, std::uint8_t kind) {
  {
    auto s = state();
    if (s->selected_kind == kind) return;
    s->kind_direction = s->selected_kind < kind ? 1 : -1;
    s->selected_kind = kind;
  }
  if (dori_ui::ui_sounds::enabled()) dori_ui::ui_sounds::play("tab");
  shell::scroll_keeper::restore(ui, page);
  if (!ui.live(page) || !switch_in_place(ui, page)) rebuild(ui, page);
}

NodeId build(Ui& ui, NodeId page) {
  const app::AppPtr app = app::app();
  const auto [kind, direction] = begin_build(ui, page);
  // Until the catalogue is in memory the tabs show only what needs no file
  // and the section its empty state.
  const bool ready = catalogue_ready(app->env());
  Worn worn;
  WornArt art;
  if (ready) {
    worn = worn_shown(app, art);
  } else if (const auto account = app->account()) {
    worn.player_name = account->username;
  }
  Frame frame{page, {}, {}, {}, {}, {}, {}, {}, ready};
  std::vector<NodeId> tabs;
  for (const std::uint8_t index : tab_order()) {
    std::string summary = kind_summary(index, worn);
    const NodeId tab = kind_tab(ui, page, index, kLabels[index], summary, kind_picture(ui, app, index, worn, art));
    ui.set_max_width(tab, kUnbounded);
    tabs.push_back(tab);
    frame.tabs.emplace_back(index, tab);
    frame.shown.emplace_back(std::move(summary), picture_key(app, index, worn, art));
  }
  const NodeId kinds = ui.vbox(tabs, 2);
  ui.add_class(kinds, "locker-kinds");
  ui.set_padding(kinds, {10, 8, 10, 8});
  ui.set_min_width(kinds, 186);
  ui.set_pref_width(kinds, 186);
  ui.set_max_width(kinds, 186);
  dori_ui::glass::glass_panel(ui, kinds, 24);

  const NodeId preview = kind_preview(ui, page, kind);
  const NodeId section = kind_section(ui, page, kind, ready, direction);

  frame.title = widgets::classed_label(ui, {"page-title"}, "Locker");
  frame.loadouts = loadout_card(ui, page);
  const NodeId left = ui.vbox({frame.title, preview, frame.loadouts}, 14);
  frame.left = left;
  ui.set_min_width(left, 320);
  ui.set_pref_width(left, 380);
  ui.set_max_width(left, 420);

  const NodeId catalog = ui.vbox({section}, 0);
  ui.add_class(catalog, "locker-catalog");
  ui.set_padding(catalog, {20, 20, 20, 0});
  ui.set_hgrow(catalog, kGrowAlways);
  dori_ui::glass::glass_panel(ui, catalog, 24);
  frame.catalog = catalog;

  const NodeId right = ui.hbox({kinds, catalog}, 14);
  ui.set_padding(right, {50, 0, 0, 0});
  ui.set_hgrow(right, kGrowAlways);

  const NodeId body = ui.hbox({left, right}, 22);
  ui.add_class(body, "page");
  ui.set_vgrow(body, kGrowAlways);
  frame.body = body;
  t_frame = std::move(frame);
  // The tabs show the last read of the equip files; this one shows what
  // the build's cause may have changed.
  if (ready) read_worn_again(ui, page);
  return body;
}

}  // namespace dori_launcher::screens::locker::view
