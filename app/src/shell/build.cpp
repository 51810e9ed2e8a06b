#include "dori/launcher/shell/build.hpp"

#include "dori/launcher/app/theme.hpp"
#include "dori/launcher/res.hpp"
#include "dori/launcher/shell/launch_bar.hpp"
#include "dori/system/properties.hpp"
#include "dori/ui/anim/animation.hpp"
#include "dori/ui/app/placement.hpp"
#include "dori/ui/event/event_kind.hpp"
#include "dori/ui/node/kind.hpp"
#include "dori/ui/ui/ui.hpp"

namespace dori_launcher::shell {
namespace {

namespace node = dori_ui::node;
using dori_ui::ui::Ui;

constexpr double kWarmUpMs = 25'000;

NodeId border_pane(Ui& ui, std::vector<std::string> classes = {}) {
  return ui.create(node::Kind(node::BorderPaneData{}), "BorderPane", std::move(classes));
}

// The content host: pages are shown in it, clipped to its bounds.
NodeId content_host(Ui& ui) {
  const NodeId host = ui.stack_pane({});
  ui.set_padding(host, {24, 32, 22, 32});
  ui.set_min_size(host, 0, 0);
  ui.set_alignment(host, dori_ui::css::Pos::TopLeft);
  const NodeId clip = ui.rectangle(0, 0);
  ui.set_clip(host, clip);
  ui.bind_size_to(host, dori_ui::event::kWidthChanged, clip);
  ui.bind_size_to(host, dori_ui::event::kHeightChanged, clip);
  return host;
}

// Renders the accent glow once at start-up, then goes after 25 s.
NodeId warm_up_holder(Ui& ui) {
  const NodeId pane = ui.create(node::Kind::plain(node::KindTag::Pane), "Pane");
  ui.set_pref_size(pane, 2, 2);
  const NodeId glow = ui.region();
  ui.set_pref_size(glow, 2, 2);
  ui.set_style(glow, "-fx-background-color: -dori-accent; -fx-effect: dropshadow(gaussian, -dori-accent-glow, 18, 0.4, 0, 0);");
  const NodeId holder = ui.create(node::Kind::plain(node::KindTag::Pane), "Pane", {"warm-up-holder"}, {pane, glow});
  ui.set_pref_size(holder, 4, 4);
  ui.set_max_size(holder, 4, 4);
  ui.node(holder)->mouse_transparent = true;
  ui.set_opacity(holder, 0.02);
  return holder;
}

void remove_after_warm_up(Ui& ui, NodeId holder) {
  const std::size_t pause = ui.add_animation(dori_ui::anim::AnimationKind::Pause, {}, {}, kWarmUpMs);
  ui.animation(pause)->set_on_finished(dori_ui::anim::make_action([holder, pause](Ui& u) {
    u.destroy(holder);
    u.remove_animation(pause);
  }));
  ui.play(pause);
}

// Runs posted tasks and a layout pass until nothing is posted, 8 rounds at most.
void settle(Ui& ui) {
  for (int round = 0; round < 8; ++round) {
    ui.run_posted_tasks();
    ui.layout();
    if (ui.local_task_count() == 0) break;
  }
}

}  // namespace

std::string window_identifier(bool tester) { return tester ? "dado-divovu-tester" : "dado-divovu-launcher"; }

bool tester_mode() { return dori_system::properties::get("dori.dev") == "true"; }

dori_ui::ui::WindowSpec window_spec(const std::filesystem::path& config_dir,
                                    std::optional<std::pair<double, double>> fixed_size) {
  dori_ui::ui::WindowSpec spec;
  spec.transparent = true;
  if (fixed_size) {
    spec.title = "Dori Client Launcher";
    spec.name = "dori-launcher";
    spec.width = fixed_size->first;
    spec.height = fixed_size->second;
    return spec;
  }
  const bool tester = tester_mode();
  spec.title = tester ? "Dori Client Tester" : "Dori Client Launcher";
  spec.name = window_identifier(tester);
  spec.width = 1500;
  spec.height = 940;
  spec.min_width = 1240;
  spec.min_height = 790;
  spec.undecorated = true;
  if (const auto logo = res::asset_bytes(tester ? "logo-dev.png" : "logo.png")) {
    spec.icon = std::make_shared<const std::vector<std::uint8_t>>(logo->begin(), logo->end());
  }
  spec.placement = std::make_shared<const dori_ui::ui::WindowPlacement>(
      [config_dir](const std::vector<dori_ui::app::DisplayRect>& displays) {
        return dori_ui::app::restore_window_placement(config_dir, displays);
      });
  return spec;
}

Splash build(const app::AppPtr& app, Ui& ui, std::optional<std::pair<double, double>> fixed_size) {
  const NodeId window_root = ui.stack_pane({});
  const NodeId root = border_pane(ui, {"root"});
  const NodeId host = content_host(ui);

  const std::size_t window = ui.open_window(window_spec(app->env().data_dir / "config", fixed_size), window_root);
  if (fixed_size) settle(ui);

  const NodeId main_column = border_pane(ui);
  auto top_bar = std::make_shared<TopBar>();
  // Empty until its parts come; the window's buttons end it.
  const NodeId spacer = ui.region();
  ui.set_hgrow(spacer, 2);
  top_bar->bar = ui.hbox({spacer}, 0);
  ui.add_class(top_bar->bar, "topbar");
  const NodeId header = ui.create(node::Kind::vbox(true), "VBox", {}, {top_bar->bar});
  ui.set_top(main_column, header);
  ui.set_center(main_column, host);
  ui.set_min_size(main_column, 0, 0);
  ui.set_center(root, main_column);

  auto backdrop = std::make_shared<Backdrop>();
  backdrop->layer = ui.create(node::Kind::plain(node::KindTag::Region), "Region", {"backdrop"});
  ui.insert_child(window_root, 0, backdrop->layer);
  ui.insert_child(window_root, Ui::kEnd, root);

  Shell handles;
  handles.backdrop = std::move(backdrop);
  handles.top_bar = std::move(top_bar);
  handles.window = window;
  handles.root = root;
  handles.window_root = window_root;
  handles.main_column = main_column;
  handles.content_host = host;
  // The launch bar: its nodes and handlers; where it sits is the shell's.
  handles.launch_bar = std::make_shared<const launch_bar::LaunchBar>(launch_bar::build(ui));
  app->set_shell(std::move(handles));

  const NodeId holder = warm_up_holder(ui);
  ui.insert_child(window_root, Ui::kEnd, holder);
  remove_after_warm_up(ui, holder);

  Splash splash = build_splash(ui, app->theme(), app->env().launcher_version, !fixed_size && tester_mode());
  ui.set_opacity(root, 0);
  return splash;
}

}  // namespace dori_launcher::shell
