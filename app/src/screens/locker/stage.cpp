// The Locker's preview stage: a glass frame glowing in the accent of the
// item on show, a shadow under the feet, the name tag with the badge, the
// synced pill on a wide stage, the caption row and the "Full look" switch,
// around the open kind's showcase; and the kill-effect card of KILL EFFECT.

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

#include "cosmetics.hpp"
#include "dori/core/data/auras.hpp"
#include "dori/core/data/emotes/emotes.hpp"
#include "dori/core/data/kill_fx.hpp"
#include "dori/core/data/pets.hpp"
#include "dori/core/data/shields.hpp"
#include "dori/core/data/wings/wings.hpp"
#include "dori/launcher/screens/cosmetics/kill_fx_card.hpp"
#include "dori/launcher/screens/locker/effects.hpp"
#include "dori/launcher/screens/locker/look_editing.hpp"
#include "dori/launcher/screens/locker/name_preview.hpp"
#include "dori/launcher/screens/locker/name_style_editor.hpp"
#include "dori/launcher/screens/locker/picks.hpp"
#include "dori/launcher/screens/locker/seams.hpp"
#include "dori/launcher/screens/locker/sections.hpp"
#include "dori/launcher/screens/locker/skins.hpp"
#include "dori/launcher/screens/locker/stage.hpp"
#include "dori/launcher/screens/locker/view.hpp"
#include "dori/launcher/screens/store/art.hpp"
#include "dori/launcher/screens/store/item_pages/look_panels.hpp"
#include "dori/launcher/screens/store/shield_viewer.hpp"
#include "dori/launcher/widgets/badges.hpp"
#include "dori/launcher/widgets/small.hpp"
#include "dori/ui/color.hpp"
#include "dori/ui/css/values.hpp"
#include "dori/ui/effects/kill.hpp"
#include "dori/ui/event/event_kind.hpp"
#include "dori/ui/glass/glass.hpp"
#include "dori/ui/layout/area.hpp"
#include "dori/ui/node/kind.hpp"
#include "dori/ui/ui/ui.hpp"

namespace dori_launcher::screens::locker::view {
namespace {

using dori_ui::css::Insets;
using dori_ui::css::Pos;
using dori_ui::layout::kUsePref;
using dori_ui::ui::Ui;
namespace data = dori_core::data;
namespace store_art = dori_launcher::screens::store::art;
namespace item_pages = dori_launcher::screens::store::item_pages;

// One row per kind: the accent to use when no picked item supplies a colour, and the text of the
// switch's second button.
struct KindLook {
  std::string_view fallback;
  std::string_view second;
};
// Indexed by the kind's number, so the rows must stay in the numeric order of the kind constants.
// A row left out would still compile and leave an empty last row; one too many would not compile.
constexpr std::array<KindLook, kKindCount> kKinds = {{{"#bca6ff", "Skin only"},
                                                      {"#5ac8ff", "Cloak only"},
                                                      {"#5aa9ff", "Wings only"},
                                                      {"#bca6ff", "Aura only"},
                                                      {"#bca6ff", "Skin only"},
                                                      {"#8b7cf6", "Emote"},
                                                      {"#ff5c5c", "Kill effect"},
                                                      {"#ffb13b", "Headwear"},
                                                      {"#ffb13b", "Bodywear"},
                                                      {"#ff3a2a", "Pet"},
                                                      {"#8fb4ff", "Shield"},
                                                      {"#bca6ff", "Skin only"}}};
// EMOTES, KILL EFFECT, PETS and SHIELD: their showcase has no switch.
constexpr std::uint32_t kOwnShowcase = 1u << kEmotes | 1u << kKillEffect | 1u << kPets | 1u << kShield;
// Shared by the measuring and drawing of the styled name and by the figure offset in
// below_name_tag, so a new size moves the figure as well.
constexpr double kNameSize = 19;
// The name tag's and the viewer host's distances from the stage's top; what
// the tag adds to its name's height (its padding and its style's hairline
// border, above and below); and the room between the tag and a figure.
constexpr double kTagTop = 62;
// Used twice: as the host's top margin in stage(), and subtracted in below_name_tag, whose margin
// counts from the host's top and not the stage's.
constexpr double kHostTop = 40;
// The two 4s repeat the top and bottom padding that name_tag sets; change them together or the
// figure's gap to the tag drifts.
constexpr double kTagFrame = 4 + 4 + 1 + 1;
constexpr double kFigureGap = 6;
constexpr std::string_view kSignedOutHint = "Sign in to see everything on your own skin";
constexpr double kShowcase = 340;

// Does nothing when the node no longer exists. The insets run top, right, bottom, left.
void set_margin(Ui& ui, NodeId node, Insets margin) {
  if (dori_ui::node::Node* n = ui.node(node)) n->margin = margin;
}

// Lets presses pass through to what lies beneath. The name tag sits above the viewer host, so
// without this a drag begun on the tag would not reach the figure.
void set_mouse_transparent(Ui& ui, NodeId node) {
  if (dori_ui::node::Node* n = ui.node(node)) n->mouse_transparent = true;
}

// The soft glow of the accent under the player's feet.
NodeId shadow(Ui& ui, std::string_view accent) {
  const NodeId ellipse =
      ui.create(dori_ui::node::Kind(dori_ui::node::Shape{dori_ui::node::Ellipse{0, 0, 140, 22}}), "Ellipse");
  // Both stops share the accent's red, green and blue and differ only in alpha, 30% of the
  // accent's own at the centre and zero at the rim, so the glow fades out without changing hue.
  dori_ui::color::Color inner = dori_ui::color::Color::parse(accent);
  dori_ui::color::Color outer = inner;
  inner.alpha *= 0.3;
  outer.alpha = 0;
  auto gradient = std::make_shared<dori_ui::css::RadialGradient>();
  gradient->stops = {{inner, 0}, {outer, 1}};
  gradient->focus_distance = 0.5;
  ui.set_fill(ellipse, dori_ui::css::Paint(std::shared_ptr<const dori_ui::css::RadialGradient>(gradient)));
  set_mouse_transparent(ui, ellipse);
  ui.set_child_alignment(ellipse, Pos::BottomCenter);
  // The host ends 70 above the stage's bottom, so the ellipse's lower edge lies 76 - 70 = 6 above
  // the host's lower edge. Move both margins together to keep the shadow at the feet.
  set_margin(ui, ellipse, {0, 0, 76, 0});
  return ellipse;
}

// The name in the saved name style when that is on, else plain.
NodeId name_node(Ui& ui, const std::string& player) {
  if (!name_style_editor::enabled()) return widgets::classed_label(ui, {"name-tag-plain"}, player);
  const name_style_editor::NameStyle style = name_style_editor::current();
  // A style without an icon leaves the name as it is. Otherwise the icon and a space go in front
  // before the text is measured, so the width covers them too.
  const std::string_view icon = effects::icon_glyph(style.icon);
  const std::string text = icon.empty() ? player : std::string(icon) + " " + player;
  const double width = name_tag_width(name_preview::measure(text, style.font, kNameSize));
  return name_preview::create(ui, text, current_style_source(), false, kNameSize, width);
}

// The badge the last read of the equip files says; until the first read
// lands, an empty place of a badge's size, never a badge the player may not
// wear.
NodeId tag_badge(Ui& ui) {
  constexpr double kBadgeSize = 18;
  const std::string& own = worn_kept().own_badge;
  if (!own.empty()) return widgets::badge(ui, own, kBadgeSize);
  const NodeId place = ui.region();
  // Reserving the badge's 18 x 18 keeps the name where it will stand once there is a badge to
  // show.
  ui.set_pref_size(place, kBadgeSize, kBadgeSize);
  return place;
}

NodeId name_tag(Ui& ui, const std::string& player) {
  const NodeId tag = ui.hbox({tag_badge(ui), name_node(ui, player)}, 7);
  ui.add_class(tag, "name-tag");
  ui.set_alignment(tag, Pos::Center);
  ui.set_padding(tag, {4, 12, 4, 8});
  // Holds the tag to the size of its content; a stack pane may otherwise stretch a child over its
  // whole area.
  ui.set_max_size(tag, kUsePref, kUsePref);
  set_mouse_transparent(ui, tag);
  ui.set_child_alignment(tag, Pos::TopCenter);
  set_margin(ui, tag, {kTagTop, 0, 0, 0});
  return tag;
}

// Shows the pill exactly while the stage is wider than `kPillWidth`.
void fit_pill(Ui& ui, NodeId root, NodeId pill) {
  // The nodes are looked up on each call because the width handler keeps only ids; if either is
  // gone there is nothing to fit.
  const dori_ui::node::Node* r = ui.node(root);
  const dori_ui::node::Node* p = ui.node(pill);
  if (!r || !p) return;
  // Strictly wider: at exactly kPillWidth the pill stays hidden.
  const bool wide = r->width > kPillWidth;
  if (p->visible != wide) ui.set_visible(pill, wide);
}

NodeId synced_pill(Ui& ui, NodeId root) {
  const NodeId pill = widgets::classed_label(ui, {"pill", "pill-green"}, "Synced · other Dori players see this");
  ui.set_min_width(pill, kUsePref);
  // Hidden at first because the stage has no width before layout. The root's first width change
  // then decides through fit_pill, and each later one decides again.
  ui.set_visible(pill, false);
  ui.on(root, dori_ui::event::kWidthChanged, [pill](Ui& u, NodeId r) { fit_pill(u, r, pill); });
  ui.set_child_alignment(pill, Pos::TopCenter);
  set_margin(ui, pill, {18, 0, 0, 0});
  return pill;
}

// The "Full look" switch: rebuilds the page when the choice changes.
NodeId full_look_bar(Ui& ui, NodeId page, std::uint8_t kind, bool full) {
  const NodeId bar = ui.hbox({}, 2);
  ui.add_class(bar, "segment-bar");
  // The value doubles as the button's meaning: true is the full look and comes first, false shows
  // the kind alone under its own text.
  for (const bool value : {true, false}) {
    const NodeId button = ui.button(value ? std::string_view("Full look") : second_segment_text(kind));
    std::vector<std::string> classes{"button", "segmented-button", "no-motion"};
    if (value == full) classes.emplace_back("segmented-button-active");
    ui.set_classes(button, std::move(classes));
    ui.set_min_width(button, kUsePref);
    ui.set_style(button, "-fx-padding: 6 12 6 12;");
    widgets::on_action(ui, button, [page, value](Ui& u) {
      // The exchange stores the new choice and hands back the old one, so pressing the active
      // button rebuilds nothing. The handle from state() lives only for the condition and is gone
      // before rebuild runs.
      if (std::exchange(state()->full_look, value) != value) rebuild(u, page);
    });
    ui.insert_child(bar, Ui::kEnd, button);
  }
  ui.set_max_size(bar, kUsePref, kUsePref);
  ui.set_child_alignment(bar, Pos::TopLeft);
  set_margin(ui, bar, {14, 0, 0, 14});
  return bar;
}

NodeId heading(Ui& ui, std::string_view text) { return widgets::classed_label(ui, {"t-heading"}, text); }

NodeId pet_showcase(Ui& ui) {
  const std::string pick = pet_pick();
  if (pick.empty()) return muted_label(ui, "No pet - pick one on the right");
  // A pet with a sheet shows it, playing while shown; any other its still
  // picture.
  NodeId picture;
  // Takes the sheet path only for a pet the catalogue finds and that has a sheet. A pick the
  // catalogue does not know goes to the still picture, which, like the heading, needs only the id.
  if (const auto pet = data::pets::find(cosmetics(), pick); pet && pet->sheet) {
    picture = store_art::pet_picture(ui, *pet, kShowcase, true).view;
    const NodeId clip = ui.rectangle(kShowcase, kShowcase);
    // Rounds the corners in proportion to the picture: 340 x 0.12 gives arcs of 40.8.
    ui.set_arc_size(clip, kShowcase * 0.12, kShowcase * 0.12);
    ui.set_clip(picture, clip);
  } else {
    picture = pet_thumb(ui, pick, kShowcase);
  }
  const NodeId box = ui.vbox({picture, heading(ui, data::pets::display_name(pick))}, 14);
  ui.set_alignment(box, Pos::Center);
  return box;
}

// Tells an empty pick from one the catalogue cannot find, with a message for each; both paths
// return a node, so the host's old content is replaced either way.
std::optional<NodeId> shield_showcase(Ui& ui) {
  const std::string pick = shield_pick();
  const auto shield = pick.empty() ? std::nullopt : data::shields::find(cosmetics(), pick);
  if (!shield) {
    return muted_label(ui, pick.empty() ? "No shield skin - pick one on the right"
                                        : "This shield isn't in the catalog right now");
  }
  const NodeId box = ui.vbox({store_art::shield_viewer(ui, *shield, kShowcase, 400), heading(ui, shield->name)}, 6);
  ui.set_alignment(box, Pos::Center);
  return box;
}

// Replaces everything in the host, including the signed-out hint that stage() puts there. Without
// a node the host keeps what it has.
void put_alone(Ui& ui, NodeId host, std::optional<NodeId> node) {
  if (node) ui.replace_children(host, {*node});
}

using Account = std::optional<dori_net::auth::session::MinecraftSession>;

// What the viewer host and caption row show for the kind.
void fill(Ui& ui, NodeId host, NodeId caption, std::uint8_t kind, bool full, const Account& account) {
  const dori_core::Env& env = cosmetics();
  // The kinds with a showcase of their own return from this first switch, before the full look is
  // considered, so the saved switch choice does not affect them. They are the same four as in
  // kOwnShowcase; keep the two in step.
  switch (kind) {
    case kPets: return put_alone(ui, host, pet_showcase(ui));
    case kEmotes: {
      const std::string pick = emote_pick();
      // With no emote picked, or one that is not found, the host is left alone: empty when signed
      // in, the hint when signed out.
      if (const auto emote = pick.empty() ? std::nullopt : find_emote(pick)) {
        const NodeId node = item_pages::emote_stage(ui, account, *emote, kShowcase, 420);
        plain_stage(ui, node);
        below_name_tag(ui, node);
        put_alone(ui, host, node);
      }
      return;
    }
    case kKillEffect: return kill_fx_stage(ui, host);
    case kShield: return put_alone(ui, host, shield_showcase(ui));
    default: break;
  }
  // The full look needs an account. Signed out, the code goes on to the kind's own view even when
  // the saved choice is the full look.
  if (account && full) return outfit_viewer(ui, host, caption);
  switch (kind) {
    case kSkin: {
      const std::optional<std::string> picked = selected_skin_id();
      // Without a preview the stage shows the account's own figure, or
      // signed out the hint it has.
      const bool signed_in = account.has_value();
      // Captures by value because skin_stage may call it long after fill has returned, when the
      // file or the model turns out unusable. The box is then skin_stage's holder, not the host.
      const auto own_content = [signed_in](Ui& u, NodeId box) {
        if (signed_in) {
          skin_viewer(u, box, 25);
        } else {
          u.replace_children(box, {muted_label(u, kSignedOutHint)});
        }
      };
      // Stays empty when nothing is picked, when the library copy does not hold the picked id, or
      // when skin_stage declines a skin without an id. The account's own figure then takes the
      // host, or the hint stays if signed out.
      std::optional<NodeId> shown;
      if (picked) {
        if (const auto skin = library_skin(env, *picked)) shown = skin_stage(ui, *skin, own_content);
      }
      if (shown) {
        ui.replace_children(host, {*shown});
      } else if (account) {
        skin_viewer(ui, host, 25);
      }
      ui.insert_child(caption, Ui::kEnd,
                      muted_label(ui, picked ? "Preview - Equip uploads it to your account" : "The skin on your account now"));
      return;
    }
    case kCloaks: return cape_viewer(ui, host);
    case kWings: return wings_stage(ui, host, caption);
    case kAuras: {
      const std::string pick = aura_pick();
      if (!pick.empty() && data::auras::find(env, pick)) {
        // One shared object goes to both set_stage_aura and the viewer, so a change made through
        // either pointer is seen through the other.
        auto look = std::make_shared<LiveAura>(data::auras::look(env.data_dir, pick));
        set_stage_aura(look);
        const NodeId node = item_pages::aura_stage(ui, account, pick, look, kShowcase, 420);
        plain_stage(ui, node);
        below_name_tag(ui, node);
        put_alone(ui, host, node);
      }
      return;
    }
    case kHeadwear:
    case kBodywear:
      if (account) {
        // The slot is copied out in a scope of its own so that the state handle is released before
        // the viewer is built.
        std::string slot;
        {
          auto s = state();
          slot = s->wear_slot_shown;
        }
        // Only the "back" slot gives 160; any other value, an empty one included, gives the 25
        // used for the skin figure.
        skin_viewer(ui, host, slot == "back" ? 160 : 25);
      }
      return;
    default: return;
  }
}

}  // namespace

// Kinds outside the table get the same accent as its first row instead of reading past its end.
std::string_view fallback_accent(std::uint8_t kind) { return kind < kKindCount ? kKinds[kind].fallback : "#bca6ff"; }

std::string_view second_segment_text(std::uint8_t kind) {
  return kind < kKindCount ? kKinds[kind].second : "Skin only";
}

// The range test must come first: shifting a 32-bit value by 32 or more is undefined. For kShield
// the shift brings its set bit down to the lowest place, the mask gives 1 and the result is false;
// for kSkin it gives 0 and the result is true.
bool has_segment_bar(std::uint8_t kind) { return kind >= 32 || !(kOwnShowcase >> kind & 1u); }

std::string stage_accent(std::uint8_t kind) {
  const dori_core::Env& env = cosmetics();
  std::optional<std::string> colour;
  // A colour is found only when the kind has a pick and its lookup succeeds. An empty pick, an
  // unknown id or a kind not listed here leaves it unset, and the kind's fallback is returned.
  switch (kind) {
    case kWings:
      if (const auto pick = wings_pick(); !pick.empty())
        if (const auto w = data::wings::find(env, pick)) colour = w->accent;
      break;
    case kAuras:
      if (const auto pick = aura_pick(); !pick.empty())
        if (const auto a = data::auras::find(env, pick)) colour = a->accent;
      break;
    case kEmotes:
      if (const auto pick = emote_pick(); !pick.empty())
        if (const auto e = find_emote(pick)) colour = e->accent;
      break;
    case kKillEffect:
      if (const auto pick = kill_fx_pick(); !pick.empty())
        if (const auto k = find_kill_effect(pick)) colour = k->accent;
      break;
    case kPets:
      // Asks the built-in pets only, while the showcase searches with the environment, so a pet
      // known only there is shown with the fallback accent.
      if (const auto pick = pet_pick(); !pick.empty())
        if (const auto p = data::pets::builtin(pick)) colour = p->accent;
      break;
    case kShield:
      if (const auto pick = shield_pick(); !pick.empty())
        if (const auto s = data::shields::find(env, pick)) colour = s->accent;
      break;
    default: break;
  }
  return colour.value_or(std::string(fallback_accent(kind)));
}

// A measured 100 becomes 114; from 246 upwards the result stays at 260, which keeps a long name
// from widening the tag further.
double name_tag_width(double measured) { return std::min(measured + 14, 260.0); }

void below_name_tag(Ui& ui, NodeId figure) {
  // The tallest tag holds the styled name, whose canvas is 1.6 times its
  // size high in whole pixels: taller than the badge and the plain name.
  const double top = kTagTop + std::ceil(1.6 * kNameSize) + kTagFrame + kFigureGap - kHostTop;
  // With a name size of 19 the canvas is ceil(30.4) = 31 high, so the margin is 62 + 31 + 10 + 6 -
  // 40 = 69. The figure then starts 109 below the stage's top, 6 under a tag that ends at 103.
  // Signed out there is no tag and no margin is set.
  if (app::app()->account()) widgets::set_margin(ui, figure, top, 0, 0, 0);
}

NodeId stage(Ui& ui, NodeId page) {
  const std::uint8_t kind = current_kind();
  // Until the catalogue is in memory the stage is its frame alone: what it
  // shows comes from the catalogue, which is read off the UI thread first.
  const bool ready = catalogue_ready(cosmetics());
  // stage_accent looks items up in the catalogue, so the fallback stands in until that is ready.
  const std::string accent = ready ? stage_accent(kind) : std::string(fallback_accent(kind));
  bool full = false;
  {
    auto s = state();
    full = s->full_look;
  }
  const Account account = app::app()->account();

  const NodeId root = ui.stack_pane({});
  ui.add_class(root, "locker-stage");
  ui.set_min_width(root, 300);
  // The text after the accent begins with 30, which becomes its alpha pair: "#5ac8ff" turns into
  // "#5ac8ff30", about 19% opaque. An accent must therefore be a six-digit hex colour; a colour
  // name or one with its own alpha would break the style.
  ui.set_style(root, "-fx-background-color: radial-gradient(center 50% 58%, radius 50%, " + accent +
                         "30 0%, transparent 100%); -fx-background-radius: 24;");
  dori_ui::glass::glass_panel(ui, root, 24);

  const NodeId host = ui.stack_pane({});
  ui.set_min_width(host, 260);
  ui.set_min_height(host, 360);
  set_margin(ui, host, {kHostTop, 0, 70, 0});
  ui.insert_child(root, Ui::kEnd, host);
  // Index 0 puts the shadow behind the host, though the host was added first; later children of a
  // stack pane are drawn on top.
  ui.insert_child(root, 0, shadow(ui, accent));

  if (account) {
    ui.insert_child(root, Ui::kEnd, name_tag(ui, account->username));
    ui.insert_child(root, Ui::kEnd, synced_pill(ui, root));
  } else {
    // A default that fill may replace; kinds with nothing to show signed out leave it standing.
    ui.insert_child(host, Ui::kEnd, muted_label(ui, kSignedOutHint));
  }

  const NodeId caption = ui.hbox({}, 10);
  ui.set_alignment(caption, Pos::Center);
  // Only the caption's own children take the mouse, so a drag that starts in the row's empty space
  // still reaches what lies under it.
  if (dori_ui::node::Node* n = ui.node(caption)) n->pick_on_bounds = 0;
  ui.set_max_height(caption, kUsePref);
  ui.set_child_alignment(caption, Pos::BottomCenter);
  set_margin(ui, caption, {0, 0, 20, 0});
  ui.insert_child(root, Ui::kEnd, caption);

  if (account && has_segment_bar(kind)) ui.insert_child(root, Ui::kEnd, full_look_bar(ui, page, kind, full));
  // Recorded on every build, also when the catalogue is not ready and fill is skipped, so the kept
  // ids belong to the newest stage.
  state()->stage_hosts = std::pair(host, caption);

  if (ready) fill(ui, host, caption, kind, full, account);
  // Must follow fill, which may put its own text in the caption; the general hint goes in only
  // when the row is still empty. Pets are left out because their showcase is a flat picture.
  if (ui.children(caption).empty() && kind != kPets) {
    ui.insert_child(caption, Ui::kEnd, muted_label(ui, "Drag to rotate"));
  }
  return root;
}

// Strips the background an item page's viewer may bring along, so that the accent glow on the
// stage's root shows through.
void plain_stage(Ui& ui, NodeId node) {
  ui.remove_class(node, "cape-stage");
  ui.remove_class(node, "showcase-stage");
  ui.set_style(node, "-fx-background-color: transparent;");
}

// From the skins section's copy of the library: the UI thread reads no file.
std::optional<data::skin_library::Skin> library_skin(const dori_core::Env&, std::string_view id) {
  // Gives nothing for an unknown id or before the first library read has landed. The copy is
  // thread-local, so a call from another thread would not see the UI thread's library.
  return saved_skin(id);
}

CardPlacement card_placement(double anchor, double extent) {
  const double scale = 783.7306695894642 / (extent * 190);
  return {scale, (anchor * 16 - 10) * scale + 210};
}

void kill_fx_stage(Ui& ui, NodeId host) {
  {
    auto s = state();
    // Cleared before anything else because two of the paths below return without a card, and the
    // state must not go on pointing at the previous one.
    s->kill_fx_card_node.reset();
    s->kill_fx_colour.reset();
  }
  const dori_core::Env& env = cosmetics();
  const std::string pick = kill_fx_pick();
  const auto listed = pick.empty() ? std::nullopt : data::kill_fx::find(env, pick);
  if (!listed) {
    const NodeId icon = ui.icon("skull", dori_ui::color::Color::parse("#5A5A63"), 34, 1.9);
    const NodeId name =
        widgets::classed_label(ui, {"t-strong"}, pick.empty() ? "No kill effect" : data::kill_fx::display_name(env, pick));
    const NodeId hint = muted_label(
        ui, pick.empty() ? "Pick one on the right" : "Free · vanilla particles and sounds - see it in game");
    const NodeId box = ui.vbox({icon, name, hint}, 8);
    ui.set_alignment(box, Pos::Center);
    ui.replace_children(host, {box});
    return;
  }
  const std::optional<dori_ui::effects::kill::Kind> kind = dori_ui::effects::kill::kind_from_id(pick);
  // A listed effect whose id has no drawn kind gets an empty region, which also clears out the
  // host's earlier content.
  if (!kind) {
    ui.replace_children(host, {ui.region()});
    return;
  }
  // The colour saved for the effect; the section's colour panel changes it.
  const auto colour = std::make_shared<std::int32_t>(
      static_cast<std::int32_t>(item_pages::effect_code(data::kill_fx::colors(env.data_dir, pick))));
  std::shared_ptr<bool> sound;
  {
    auto s = state();
    // The state and the card receive the same integer, so a colour written through the state
    // reaches the card without building it again. The sound flag is shared the other way, from the
    // state to the card.
    s->kill_fx_colour = colour;
    sound = s->kill_fx_sound;
  }
  const NodeId card = cosmetic_ui::kill_fx_card(ui, *kind, pick, kKillFxCardWidth, kKillFxCardHeight, colour, sound);
  state()->kill_fx_card_node = card;
  ui.replace_children(host, {card});
}

}  // namespace dori_launcher::screens::locker::view
