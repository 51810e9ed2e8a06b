// The reward reveal: a white flash, the rays and glow lit, the confetti,
// and the panel that says what the door held, with "Awesome!" and, for an
// item, "Open Locker".

#include <algorithm>
#include <cctype>
#include <cmath>
#include <string>
#include <utility>

#include "dori/launcher/screens/advent/json.hpp"
#include "dori/launcher/screens/advent/present.hpp"
#include "dori/launcher/screens/store/format.hpp"
#include "dori/launcher/widgets/small.hpp"
#include "dori/net/json.hpp"
#include "dori/ui/anim/animation.hpp"
#include "dori/ui/anim/builders.hpp"
#include "dori/ui/layout/area.hpp"
#include "dori/ui/ui/ui.hpp"

namespace dori_launcher::screens::advent {

namespace {

using dori_core::Json;
using dori_ui::ui::Ui;
namespace anim = dori_ui::anim;
namespace css = dori_ui::css;

constexpr std::string_view kTitleFont =
    "-fx-font-family: 'Archivo SemiExpanded ExtraBold', 'Archivo SemiExpanded', 'Geist';";
constexpr std::string_view kNoteStyle = "-fx-font-size: 13px; -fx-text-fill: #AEB8DE;";

std::string upper(std::string text) {
  // Works byte by byte. The cast is needed because toupper is undefined for negative values, which
  // a plain char can hold for the bytes of non-ASCII text.
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

NodeId text(Ui& ui, std::string_view content, std::string style) {
  const NodeId label = widgets::classed_label(ui, {"label"}, content);
  ui.set_style(label, style);
  return label;
}

// Stops the overlay's endless spins and takes them off the page's list.
void stop_spins(Ui& ui, const PresentOpening& o) {
  const PagePtr page = o.page.lock();
  if (!page) return;
  auto list = page->animations.borrow_mut();
  for (const std::size_t index : o.spins) {
    // An animation may already be gone from the Ui; its index is taken off the page's list all the
    // same.
    if (ui.animation(index)) ui.stop_animation(index);
    list->erase(std::remove(list->begin(), list->end(), index), list->end());
  }
}

// Builds the row with the two ways out. The locker button leaves at once and closes the whole
// page, while "Awesome!" fades the overlay and ends just the reveal.
NodeId buttons(Ui& ui, const OpeningPtr& opening, bool locker) {
  const NodeId row = ui.hbox({}, 10);
  ui.set_alignment(row, css::Pos::Center);
  // The handlers hold the opening weakly, so buttons that are still around do not keep it and its
  // scene alive.
  const std::weak_ptr<PresentOpening> weak = opening;
  if (locker) {
    const NodeId open = ui.button("Open Locker");
    ui.add_class(open, "button-lg");
    widgets::on_action(ui, open, [weak](Ui& u) {
      const OpeningPtr o = weak.lock();
      // This strong pointer keeps the page's state valid through close, so its locker shortcut can
      // still be read and called afterwards.
      const PagePtr page = o ? o->page.lock() : nullptr;
      if (!page) return;
      page->opening = false;
      close(u, page);
      if (page->locker_shortcut && *page->locker_shortcut) (*page->locker_shortcut)(u);
    });
    ui.insert_child(row, Ui::kEnd, open);
  }
  const NodeId done = ui.button("Awesome!");
  ui.add_class(done, "primary-button");
  ui.add_class(done, "button-lg");
  widgets::on_action(ui, done, [weak](Ui& u) {
    const OpeningPtr o = weak.lock();
    // A second click during the 240 ms fade would otherwise start another fade and run end_reveal
    // twice.
    if (!o || o->closing) return;
    o->closing = true;  // one fade, one end of the reveal
    const NodeId root = o->nodes.root;
    const std::size_t fade = u.fade(root, std::nullopt, 0.0, 240);
    if (anim::Animation* a = u.animation(fade)) {
      // Holds the opening strongly, as its list of spins is still needed when the fade is over.
      // The spins are stopped before end_reveal is given the overlay's root.
      a->set_on_finished(anim::make_action([o, root](Ui& later) {
        // The rays and the turn would keep the loop awake behind a page
        // that no longer shows them.
        stop_spins(later, *o);
        if (const PagePtr page = o->page.lock()) end_reveal(later, page, root);
      }));
    }
    u.play(fade);
  });
  ui.insert_child(row, Ui::kEnd, done);
  return row;
}

// Collects the lines of the panel from top to bottom, with the optional notes last, and sets the
// buttons under them.
NodeId panel(Ui& ui, const OpeningPtr& opening) {
  const Json& reward = opening->reward;
  const dori_ui::color::Color accent = reward_accent(reward);
  bool preview = false;
  // With the page gone, preview stays false. The borrow of the state ends with this block, before
  // any nodes are built.
  if (const PagePtr page = opening->page.lock()) {
    const auto state = page->state.borrow();
    preview = flag_of(*state, "preview");
  }
  const bool coins = json_str(reward, "type") == "coins";
  // The reward's own day; a reward that names none came from the door clicked.
  const std::int64_t day = number_of(reward, "day").value_or(opening->door);
  std::vector<NodeId> body;
  body.push_back(text(ui, upper("DOOR " + std::to_string(day) + "  \u00b7  " + kind_label(reward)),
                      std::string(kPixelFont) + "-fx-font-size: 12px; -fx-text-fill: " +
                          hex_rgb(derive_color(accent, 0.7, 1.4, 1)) + ";"));
  const NodeId holder = ui.stack_pane({reward_card(ui, reward, 168)});
  // A fixed frame around the 168 picture, so the title and the lines under it stand at the same
  // height whatever the size of the picture.
  ui.set_min_size(holder, 230, 210);
  ui.set_pref_size(holder, 230, 210);
  ui.set_max_size(holder, 230, 210);
  body.push_back(holder);
  const NodeId title = text(ui, json_str(reward, "name"),
                            std::string(kTitleFont) + "-fx-font-size: 32px; -fx-text-fill: white; -fx-font-weight: 800;");
  ui.set_effect(title, std::make_shared<const css::Effect>(
                           css::Effect{css::Shadow{derive_color(accent, 1, 1, 0.55), 22, 0.2, 0, 0, false}}));
  body.push_back(title);
  // A coin reward with amount 250 reads "+250 COINS"; any other type gets the fixed line for a
  // single item.
  body.push_back(text(ui,
                      coins ? "+" + store::format_thousands(reward_amount(reward)) + " COINS"
                            : "\u00d71  \u00b7  YOURS FOREVER",
                      std::string(kPixelFont) + "-fx-font-size: 15px; -fx-text-fill: #FFE6A0;"));
  // Set when the reward stands in for an item the player already has; the field's text is the name
  // of that item.
  if (reward.is_object() && reward.contains("instead")) {
    body.push_back(text(ui, "You already own " + json_str(reward, "instead") + " - so it's coins instead.",
                        std::string(kNoteStyle)));
  }
  if (flag_of(reward, "mystery")) {
    body.push_back(text(ui, "Mystery door - everyone gets a different amount.", std::string(kNoteStyle)));
  }
  if (reward.is_object() && reward.contains("bonus") && reward.at("bonus").is_object()) {
    body.push_back(text(ui, "PERFECT CALENDAR!  +  " + json_str(reward.at("bonus"), "name"),
                        std::string(kPixelFont) + "-fx-font-size: 13px; -fx-text-fill: #7DFFB4;"));
  }
  if (preview) {
    body.push_back(text(ui, "Owner preview - nothing was granted.", "-fx-font-size: 12px; -fx-text-fill: #8E9AC4;"));
  }
  const NodeId column = ui.vbox(body, 8);
  ui.set_alignment(column, css::Pos::Center);
  // The locker is offered only for an item that was really granted, so neither coins nor an
  // owner's preview show the button.
  const NodeId out = ui.vbox({column, buttons(ui, opening, json_str(reward, "type") == "item" && !preview)}, 18);
  ui.set_alignment(out, css::Pos::Center);
  // With the maximum held at the preferred size, the overlay's stack pane centres the panel and
  // does not stretch it over the whole card.
  ui.set_max_size(out, dori_ui::layout::kUsePref, dori_ui::layout::kUsePref);
  return out;
}

}  // namespace

// Coins are told apart by type before the item kind is looked at. An itemType of "cape" gives
// "Cloak", and a kind missing from the table gives "Cosmetic".
std::string kind_label(const Json& reward) {
  if (json_str(reward, "type") == "coins") return flag_of(reward, "mystery") ? "Mystery coins" : "Coins";
  const std::string kind = json_str(reward, "itemType");
  static constexpr std::pair<std::string_view, std::string_view> kKinds[] = {
      {"pet", "Pet"},     {"cape", "Cloak"},   {"aura", "Aura"},          {"wear", "Bodywear"},
      {"wings", "Wings"}, {"emote", "Emote"}, {"killfx", "Kill effect"}, {"shield", "Shield"}};
  for (const auto& [id, label] : kKinds) {
    if (kind == id) return std::string(label);
  }
  return "Cosmetic";
}

// A reward without an amount counts as 1, but an amount that is there and yields no number counts
// as 0.
std::int64_t reward_amount(const Json& reward) {
  if (!reward.is_object() || !reward.contains("amount")) return 1;
  return number_of(reward, "amount").value_or(0);
}

// Runs when the lid animation ends. Flash, rays, glow and confetti start together, the present is
// taken out, and the panel follows after a short delay.
void reveal_reward(Ui& ui, const OpeningPtr& opening) {
  const OverlayNodes& n = opening->nodes;
  if (!ui.live(n.root)) return;  // the page was left during the opening
  // The circle of radius 12 grows 42 times, to 504, in 520 ms and needs 620 to fade, so it reaches
  // full size just before it vanishes.
  ui.set_opacity(n.flash, 1);
  ui.play(ui.animate_together({ui.scale_to(n.flash, {}, {42.0, 42.0}, 520), ui.fade(n.flash, std::nullopt, 0.0, 620)}));
  ui.play(ui.fade(n.rays, std::nullopt, 1.0, 700));
  // The rays' turn, first of the spins, starts as they light.
  if (!opening->spins.empty() && ui.animation(opening->spins.front())) ui.play(opening->spins.front());
  ui.play(ui.fade(n.glow, std::nullopt, 1.0, 700));
  confetti(ui, n.confetti, n.root);
  if (ui.live(n.host)) {
    const auto* host = ui.node(n.host);
    // The host is unhooked from the overlay before it is removed, and only if the overlay is still
    // its parent.
    if (host->parent && *host->parent == n.root) ui.detach(n.host);
    ui.remove(n.host);
  }
  const NodeId card = panel(ui, opening);
  // Added last, so the panel lies above the confetti and the flash.
  ui.insert_child(n.root, Ui::kEnd, card);
  // The starting pose is set now because the animations below are given only end values and wait
  // 140 ms. Without it the panel would show in its final place first and then jump back.
  ui.set_opacity(card, 0);
  ui.set_translate_y(card, 40);
  ui.set_transform_field(card, &dori_ui::node::Node::scale_x, 0.86);
  ui.set_transform_field(card, &dori_ui::node::Node::scale_y, 0.86);
  // Fully opaque at 420 ms, while rise and grow run to 620, so their overshoot at the end is
  // clearly seen.
  const std::size_t show = ui.fade(card, std::nullopt, 1.0, 420);
  const std::size_t rise = ui.translate_to(card, {}, {std::nullopt, 0.0}, 620);
  if (anim::Animation* a = ui.animation(rise)) a->set_interpolator(anim::Interpolator::overshoot());
  const std::size_t grow = ui.scale_to(card, {}, {1.0, 1.0}, 620);
  if (anim::Animation* a = ui.animation(grow)) a->set_interpolator(anim::Interpolator::custom_of(&back_out));
  const std::size_t together = ui.animate_together({show, rise, grow});
  // Gives the flash a head start to spread before the panel comes up through it.
  if (anim::Animation* a = ui.animation(together)) a->set_delay(140);
  ui.play(together);
}

}  // namespace dori_launcher::screens::advent
