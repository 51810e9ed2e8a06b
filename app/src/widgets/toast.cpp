/*
 * Shows a brief message near the bottom of the window that holds an anchor node, with a sound
 * picked from the icon's name. The row is built hidden, added last under the window's root, then
 * driven by one animation sequence: in, pause, out. Nothing is kept between calls; the sequence's
 * finish action does the clean-up.
 */
#include "dori/launcher/widgets/toast.hpp"

#include <limits>

#include "dori/ascii.hpp"
#include "dori/ui/anim/animation.hpp"
#include "dori/ui/anim/builders.hpp"
#include "dori/ui/anim/release.hpp"
#include "dori/ui/color.hpp"
#include "dori/ui/node/kind.hpp"
#include "dori/ui/ui/ui.hpp"
#include "dori/ui/ui/window.hpp"
#include "dori/ui/ui_sounds/sounds.hpp"
#include "dori/ui/layout/area.hpp"

namespace dori_launcher::widgets {
namespace {

using dori_ui::node::NodeId;
using dori_ui::ui::Ui;

constexpr double kBadge = 28;
constexpr double kRise = 16;
using dori_ui::layout::kUsePref;

}  // namespace

// Case does not matter, so Warn and warn give the same cue. An unknown or empty name falls through
// to notify.
std::string_view toast_cue(std::string_view icon) {
  const std::string name = dori::ascii::lower(icon);
  if (name == "warn" || name == "alert" || name == "error" || name == "x" || name == "close") return "error";
  if (name == "check" || name == "done") return "confirm";
  return "notify";
}

void toast(Ui& ui, NodeId anchor, std::string_view icon, const std::string& colour, std::string_view text) {
  // Comes before the window check, so the sound plays even when the anchor is in no window and no
  // row appears.
  dori_ui::ui_sounds::play(toast_cue(icon));
  const std::optional<std::size_t> window = ui.window_of(anchor);
  if (!window) return;
  const NodeId root = ui.windows()[*window].root;

  const NodeId glyph = ui.icon(icon, dori_ui::color::Color::parse(colour), 15, 2);
  const NodeId badge = ui.stack_pane({glyph});
  // The two digits are hex alpha, so colour must be in six-digit form: #ff0000 becomes #ff000024,
  // about 14 % opaque.
  ui.set_style(badge, "-fx-background-color: " + colour + "24; -fx-background-radius: 8;");
  ui.set_min_size(badge, kBadge, kBadge);
  ui.set_max_size(badge, kBadge, kBadge);
  const NodeId label = ui.label(dori_ui::node::kLabel, "Label", {"label", "t-strong"}, text);
  const NodeId row = ui.hbox({badge, label}, 10);
  ui.add_class(row, "toast");
  ui.set_alignment(row, dori_ui::css::Pos::CenterLeft);
  ui.set_max_size(row, kUsePref, kUsePref);
  ui.set_child_alignment(row, dori_ui::css::Pos::BottomCenter);
  if (dori_ui::node::Node* n = ui.node(row)) {
    n->mouse_transparent = true;
    n->margin = dori_ui::css::Insets{0, 0, 100, 0};
  }
  // Hidden and lowered before the insert, so no frame can show the row already in its resting
  // place.
  ui.set_opacity(row, 0);
  ui.set_translate_y(row, kRise);
  ui.insert_child(root, Ui::kEnd, row);

  const std::size_t rise = ui.translate_to(row, {std::nullopt, kRise}, {std::nullopt, 0}, 260);
  ui.animation(rise)->set_interpolator(dori_ui::anim::Interpolator::spline_of(0.2, 0.8, 0.25, 1.0));
  // The pair lasts as long as its longer part, 260 ms; with the 2600 ms pause and the 260 ms
  // fade-out the toast takes 3120 ms.
  const std::size_t in = ui.animate_together({ui.fade(row, 0, 1, 220), rise});
  const std::size_t stay = ui.add_animation(dori_ui::anim::AnimationKind::Pause, {}, {}, 2600);
  const std::size_t whole = ui.animate_sequence({in, stay, ui.fade(row, std::nullopt, 0, 260)});
  // The row and every record of its motion go when it has faded.
  ui.animation(whole)->set_on_finished(dori_ui::anim::make_action([row, whole](Ui& u) {
    // The row may already have gone with its window or parent.
    if (u.live(row)) u.destroy(row);
    dori_ui::anim::remove_animation_tree(u, whole);
  }));
  ui.play(whole);
}

}  // namespace dori_launcher::widgets
