#include "dori/launcher/widgets/skeleton.hpp"

#include <algorithm>
#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "dori/launcher/widgets/held_animations.hpp"
#include "dori/ui/anim/animation.hpp"
#include "dori/ui/anim/builders.hpp"
#include "dori/ui/css/values.hpp"
#include "dori/ui/layout/fixed_size.hpp"
#include "dori/ui/node/kind.hpp"
#include "dori/ui/render_gate.hpp"
#include "dori/ui/ui/ui.hpp"

namespace dori_launcher::skeleton {
namespace {

using dori_ui::ui::Ui;
namespace css = dori_ui::css;

constexpr std::array<double, 6> kRowWidths{0.55, 0.42, 0.63, 0.48, 0.38, 0.58};
constexpr std::uint8_t kWidthChanged = 0;
constexpr std::uint8_t kHeightChanged = 1;
constexpr std::uint8_t kAttachment = 3;
constexpr std::uint8_t kVisibility = 6;
constexpr double kMinBand = 160;
constexpr double kSweepMs = 1500;

std::string number(double v) {
  std::string s = std::to_string(v);
  s.erase(s.find_last_not_of('0') + 1);
  if (!s.empty() && s.back() == '.') s.pop_back();
  return s;
}

void mouse_transparent(Ui& ui, NodeId n) {
  if (dori_ui::node::Node* rec = ui.node(n)) rec->mouse_transparent = true;
}

std::size_t breathing(Ui& ui, NodeId n, double to, double ms) {
  const std::size_t a = ui.fade(n, 1.0, to, ms);
  ui.animation(a)->set_auto_reverse(true);
  ui.animation(a)->set_cycle_count(-1);
  dori_ui::render_gate::register_animation(ui, a);
  return a;
}

std::size_t sweep(Ui& ui, NodeId band, double from, double to) {
  const std::size_t a = ui.translate_to(band, {from, std::nullopt}, {to, std::nullopt}, kSweepMs);
  ui.animation(a)->set_interpolator(dori_ui::anim::Interpolator::ease_both());
  ui.animation(a)->set_cycle_count(-1);
  dori_ui::render_gate::register_animation(ui, a);
  return a;
}

// Plays the animation inside a window; stops it outside; frees everything
// held for a placeholder that is gone.
void follow_attachment(Ui& ui, NodeId n, const widgets::AnimationSlot& slot) {
  if (!*slot) return;
  if (ui.window_of(n)) {
    const dori_ui::node::Node* rec = ui.node(n);
    if (!rec || rec->visible) ui.play(**slot);
  } else if (ui.animation(**slot)) {
    ui.stop_animation(**slot);
    widgets::free_gone_later(ui);
  }
}

// A placeholder hidden under its picture no longer breathes (the window
// needs no frames for it); shown again, it breathes again.
void follow_visibility(Ui& ui, NodeId n, const widgets::AnimationSlot& slot) {
  const dori_ui::node::Node* rec = ui.node(n);
  if (!*slot || !rec || !ui.animation(**slot)) return;
  if (!rec->visible) {
    ui.stop_animation(**slot);
  } else if (ui.window_of(n)) {
    ui.play(**slot);
  }
}

NodeId padded_column(Ui& ui, const std::vector<NodeId>& children, double spacing) {
  const NodeId column = ui.vbox(children, spacing);
  ui.set_padding(column, css::Insets{6, 2, 6, 2});
  return column;
}

}  // namespace

NodeId block(Ui& ui, double width, double height, double radius) {
  const NodeId b = ui.create(dori_ui::node::Kind::plain(dori_ui::node::KindTag::Region), "Region", {"skeleton-block"});
  ui.set_style(b, "-fx-background-radius: " + number(radius) + ";");
  dori_ui::layout::set_fixed_size(ui, b, width, height);
  return b;
}

NodeId list(Ui& ui, std::size_t count) {
  std::vector<NodeId> rows;
  for (std::size_t i = 0; i < count; ++i) {
    const NodeId avatar = block(ui, 40, 40, 10);
    const NodeId text = ui.vbox({block(ui, 320 * kRowWidths[i % 6], 13, 6), block(ui, 420 * kRowWidths[(i + 3) % 6], 10, 5)}, 7);
    ui.set_alignment(text, css::Pos::CenterLeft);
    const NodeId spacer = ui.region();
    ui.set_hgrow(spacer, static_cast<std::uint8_t>(css::Priority::Always));
    const NodeId row = ui.hbox({avatar, text, spacer, block(ui, 78, 28, 8)}, 12);
    ui.set_alignment(row, css::Pos::CenterLeft);
    ui.set_padding(row, css::Insets{10, 12, 10, 12});
    ui.add_class(row, "skeleton-card");
    rows.push_back(row);
  }
  return pulse(ui, padded_column(ui, rows, 10));
}

NodeId tiles(Ui& ui, std::size_t count, double width, double height) {
  std::vector<NodeId> cards;
  const double inner = width - 24;
  for (std::size_t i = 0; i < count; ++i) {
    const NodeId c = ui.vbox({block(ui, inner, height - 66, 8), block(ui, (i % 2 == 0 ? 0.7 : 0.5) * inner, 12, 6),
                              block(ui, 0.35 * inner, 10, 5)},
                             8);
    ui.set_padding(c, css::Insets{12, 12, 12, 12});
    dori_ui::layout::set_fixed_size(ui, c, width, height);
    ui.add_class(c, "skeleton-card");
    cards.push_back(c);
  }
  const NodeId grid = ui.flow_pane(cards, 14, 14);
  ui.set_padding(grid, css::Insets{6, 2, 6, 2});
  return pulse(ui, grid);
}

NodeId card(Ui& ui) {
  return pulse(ui, padded_column(ui,
                                 {block(ui, -1, 160, 12), block(ui, 260, 22, 8), block(ui, -1, 12, 6),
                                  block(ui, -1, 12, 6), block(ui, 420, 12, 6), block(ui, 140, 34, 10)},
                                 12));
}

NodeId pulse(Ui& ui, NodeId n) {
  mouse_transparent(ui, n);
  auto breath = std::make_shared<std::optional<std::size_t>>(breathing(ui, n, 0.7, 1100));
  const NodeId band = ui.create(dori_ui::node::Kind::plain(dori_ui::node::KindTag::Region), "Region", {"skeleton-sheen"});
  ui.set_managed(band, false);
  mouse_transparent(ui, band);
  const NodeId wrapper = ui.stack_pane({n, band});
  ui.set_alignment(wrapper, css::Pos::TopLeft);
  mouse_transparent(ui, wrapper);
  ui.request_layout(wrapper);
  const NodeId clip = ui.rectangle(0, 0);
  ui.set_overlay(wrapper, clip);
  ui.bind_size_to(wrapper, kWidthChanged, clip);
  ui.bind_size_to(wrapper, kHeightChanged, clip);

  auto band_sweep = std::make_shared<std::optional<std::size_t>>(sweep(ui, band, -kMinBand, kMinBand));
  ui.on(wrapper, kWidthChanged, [band_sweep, band](Ui& u, NodeId p) {
    const dori_ui::node::Node* rec = u.node(p);
    const double width = rec ? rec->width : 0;
    const double band_width = rec ? std::max(0.35 * width, kMinBand) : kMinBand;
    u.resize(band, band_width, rec ? rec->height : 0);
    widgets::free_slot(u, *band_sweep);
    *band_sweep = sweep(u, band, -band_width, width + band_width);
    if (u.window_of(p)) {
      u.reset_animation(**band_sweep);
      u.play(**band_sweep);
    }
  });
  if (ui.live(wrapper)) ui.on(wrapper, kAttachment, [breath](Ui& u, NodeId p) { follow_attachment(u, p, breath); });
  ui.post_task(
      [wrapper, breath](Ui& u) {
        if (u.live(wrapper) && *breath) u.play(**breath);
      },
      "dori_launcher::skeleton::pulse::{{closure}}");
  ui.wake();
  widgets::hold_for(ui, wrapper, {breath, band_sweep});
  return wrapper;
}

NodeId under(Ui& ui, double width, double height, double radius) {
  const NodeId b = block(ui, width, height, radius);
  ui.add_class(b, "skeleton-under");
  mouse_transparent(ui, b);
  auto breath = std::make_shared<std::optional<std::size_t>>(breathing(ui, b, 0.55, 900));
  if (ui.live(b)) {
    ui.on(b, kAttachment, [breath](Ui& u, NodeId n) { follow_attachment(u, n, breath); });
    ui.on(b, kVisibility, [breath](Ui& u, NodeId n) { follow_visibility(u, n, breath); });
  }
  widgets::hold_for(ui, b, {breath});
  return b;
}

void fade_out(Ui& ui, NodeId n) {
  const std::size_t a = ui.fade(n, std::nullopt, 0, 220);
  ui.animation(a)->set_on_finished(dori_ui::anim::make_action([n, a](Ui& u) {
    u.remove_animation(a);
    const dori_ui::node::Node* rec = u.node(n);
    if (!rec || !rec->visible) return;
    if (dori_ui::node::Node* w = u.node(n)) w->visible = false;
    u.request_layout(n);
    u.clear_pointer_state(n);
    u.fire(n, kVisibility);
  }));
  ui.play(a);
}

std::size_t held_animations() { return widgets::held_count(); }

}  // namespace dori_launcher::skeleton
