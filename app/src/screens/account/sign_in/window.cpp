// The sign-in window: a frameless, see-through window 440 wide over the
// main window, its height following the content, and bringing the main
// window back after a sign-in.

#include <algorithm>
#include <cmath>
#include <memory>

#include "dori/launcher/screens/account/sign_in.hpp"
#include "dori/launcher/widgets/play_once.hpp"
#include "dori/launcher/widgets/reduced_motion.hpp"
#include "dori/ui/anim/animation.hpp"
#include "dori/ui/anim/builders.hpp"
#include "dori/ui/dialog/dialog.hpp"
#include "dori/ui/event/event_kind.hpp"
#include "dori/ui/ui/ui.hpp"
#include "screens/account/sign_in/parts.hpp"

namespace dori_launcher::screens::account::sign_in {
namespace {

using dori_ui::ui::Ui;
namespace anim = dori_ui::anim;

constexpr double kWidth = 440;
constexpr double kMinHeight = 200;
constexpr double kAutoHeightMs = 150;

// The root's preferred height at the window's width, 200 at least.
double fitted_height(Ui& ui, NodeId root) { return std::max(ui.compute_size(root, 1, 1, kWidth), kMinHeight); }

// Under reduced motion this returns before touching the root, which then stays at full opacity and
// scale. Otherwise the start values are set first, because the fade and the scaling name no start
// of their own and run from what the node holds.
void enter(Ui& ui, NodeId root) {
  if (widgets::reduced_motion()) return;
  ui.set_opacity(root, 0);
  ui.set_transform_field(root, &dori_ui::node::Node::scale_x, 0.96);
  ui.set_transform_field(root, &dori_ui::node::Node::scale_y, 0.96);
  const std::size_t fade = ui.fade(root, std::nullopt, 1, 180);
  const std::size_t grow = ui.scale_to(root, {}, {1.0, 1.0}, 220);
  ui.animation(grow)->set_interpolator(anim::Interpolator::spline_of(0.2, 0.9, 0.3, 1.0));
  widgets::play_together_once(ui, {fade, grow});
}

// Keeps the window's height at the content's, rounded up, while the root
// is shown; ends when the window is gone.
void keep_height(Ui& ui, std::size_t window, NodeId root, double first) {
  // The step is stored as a copyable action, so the last requested height lives behind a shared
  // pointer. `slot` likewise gives the scene handler the timeline's index, which is known only
  // after the step is made.
  auto height = std::make_shared<double>(first);
  auto slot = std::make_shared<std::optional<std::size_t>>();
  const std::size_t timeline = ui.timeline({anim::KeyFrame{kAutoHeightMs, {}, anim::make_action([=](Ui& u) {
                                              if (!u.live(root)) return;
                                              opaque_unless_see_through(u, window, root);
                                              const double h = std::ceil(fitted_height(u, root));
                                              // The first height is kept unrounded: content of
                                              // 312.4 rounds up to 313, differs by 0.6 and asks
                                              // for no resize, while 314 differs by 1.6 and does.
                                              if (std::abs(h - *height) < 1) return;
                                              *height = h;
                                              u.post_window_request(window, dori_ui::ui::request::SetSize{kWidth, h});
                                            })}});
  ui.animation(timeline)->set_cycle_count(-1);
  *slot = timeline;
  ui.on(root, dori_ui::event::kSceneChanged, [slot, root](Ui& u, NodeId) {
    // A scene change also comes when the root enters a window, so the timeline ends only once the
    // root has none. Emptying the slot keeps a later change from removing the same index twice.
    if (!*slot || u.window_of(root)) return;
    u.remove_animation(**slot);
    slot->reset();
  });
  ui.play(timeline);
}

}  // namespace

void opaque_unless_see_through(Ui& ui, std::size_t window, NodeId root) {
  if (window >= ui.windows().size()) return;
  const std::optional<bool> see_through = ui.windows()[window].see_through;
  // An empty value, not yet known, doesn't equal false, so the class is added only after the
  // window has reported that it is opaque.
  if (see_through == false && !ui.has_class(root, "signin-opaque")) ui.add_class(root, "signin-opaque");
}

void close_dialog_window(Ui& ui, std::size_t window) {
  if (window >= ui.windows().size() || !ui.windows()[window].open) return;
  // Read before closing, since the posted task needs the root to destroy. A second call finds the
  // window no longer open and does nothing.
  const NodeId root = ui.windows()[window].root;
  ui.close_window(window);
  release_root_later(ui, window, root);
}

void release_root_later(Ui& ui, std::size_t window, NodeId root) {
  // The device flow calls this from inside its close handler, so resetting that handler right here
  // would destroy it while it runs.
  ui.post_task(
      [window, root](Ui& u) {
        if (window < u.windows().size() && u.windows()[window].root == root) u.windows()[window].close_handler.reset();
        u.destroy(root);
      },
      "dori_launcher::screens::account::sign_in::release_root");
}

std::size_t open_dialog_window(const app::AppPtr& app, Ui& ui, NodeId root) {
  ui.set_alignment(root, dori_ui::css::Pos::TopCenter);
  ui.set_padding(root, {28, 28, 28, 28});
  ui.add_class(root, "signin-dialog");
  ui.set_pref_width(root, kWidth);

  const app::NodeId themed = app->shell_handles().window_root;
  const dori_ui::node::Node* theme = ui.node(themed);
  ui.set_style(root, theme && theme->inline_style ? std::string_view(*theme->inline_style) : std::string_view());
  ui.add_class(root, "root");
  // The height below depends on the classes, padding and copied theme style, so they are all in
  // place before the root is measured.
  ui.apply_css(root);
  const double height = fitted_height(ui, root);

  const std::size_t main = app->shell_handles().window;
  // Used when the main window isn't open: the dialog is centred on the coordinate origin.
  // Otherwise a main window at x 100 and 1280 wide gives 100 + (1280 - 440) / 2 = 520.
  double x = -kWidth / 2;
  double y = -height / 2;
  if (main < ui.windows().size() && ui.windows()[main].open) {
    const dori_ui::ui::Window& w = ui.windows()[main];
    x = w.x + (w.width - kWidth) / 2;
    y = w.y + (w.height - height) / 2;
  }
  dori_ui::ui::WindowSpec spec;
  spec.title = "Sign in with Microsoft";
  spec.name = "dori-launcher";
  spec.width = kWidth;
  spec.height = height;
  spec.placement = std::make_shared<const dori_ui::ui::WindowPlacement>(
      [x, y, height](const std::vector<dori_ui::app::DisplayRect>&) {
        return dori_ui::app::Placement{x, y, kWidth, height, 0, 0};
      });
  spec.undecorated = true;
  spec.transparent = true;
  spec.resizable = false;
  const std::size_t window = ui.open_window(std::move(spec), root);
  // Enter presses the form's main button, Escape its Cancel.
  dori_ui::dialog::install_form_keys(ui, root);
  dori_ui::dialog::focus_first(ui, root);
  keep_height(ui, window, root, height);
  enter(ui, root);
  return window;
}

void raise_main_window(Ui& ui) {
  const std::size_t main = app::app()->shell_handles().window;
  ui.post_window_request(main, dori_ui::ui::request::Show{});
  ui.post_window_request(main, dori_ui::ui::request::ToFront{});
}

}  // namespace dori_launcher::screens::account::sign_in
