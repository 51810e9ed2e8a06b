/*
 * Assembles the launcher window as a stack: the backdrop at the bottom, then the rail and main
 * column, then a tiny warm-up holder. build opens the window, creates the parts and hands their
 * ids and shared pointers to the App as its Shell; only after that may it call what reads them
 * back, such as apply_backdrop. Handlers kept by the Ui reach the App through app::app() or a weak
 * pointer. decode_hidden_pictures sets the rail's logo, created here without an image, and the top
 * bar's coin once they are decoded.
 */
#include "dori/launcher/shell/build.hpp"

#include <functional>
#include <typeindex>

#include "dori/launcher/app/popovers.hpp"
#include "dori/launcher/app/root_input.hpp"
#include "dori/launcher/app/theme.hpp"
#include "dori/launcher/common/log.hpp"
#include "dori/launcher/common/res.hpp"
#include "dori/launcher/perf/perf.hpp"
#include "dori/launcher/shell/backdrop.hpp"
#include "dori/launcher/shell/home_search.hpp"
#include "dori/launcher/shell/launch_bar.hpp"
#include "dori/launcher/shell/nav_rail.hpp"
#include "dori/launcher/shell/offline_banner.hpp"
#include "dori/launcher/shell/popover.hpp"
#include "dori/launcher/shell/top_bar.hpp"
#include "dori/launcher/widgets/favicon.hpp"
#include "dori/launcher/widgets/small.hpp"
#include "dori/system/properties.hpp"
#include "dori/ui/anim/animation.hpp"
#include "dori/ui/app/placement.hpp"
#include "dori/ui/app/purge.hpp"
#include "dori/ui/event/event.hpp"
#include "dori/ui/event/event_kind.hpp"
#include "dori/ui/filechooser/chooser.hpp"
#include "dori/ui/glass/glass.hpp"
#include "dori/ui/layout/fixed_size.hpp"
#include "dori/ui/node/custom.hpp"
#include "dori/ui/node/kind.hpp"
#include "dori/ui/ui/ui.hpp"

namespace dori_launcher::shell {
namespace {

namespace node = dori_ui::node;
using dori_ui::ui::Ui;

// RailLayout gives the column exactly this width. With the column's padding of 10 on the left and
// right, 52 is left for the items.
constexpr double kRailWidth = 72;
// How long after the warm-up holder goes the allocator gives back what the
// paint after it left free.
constexpr double kTrimAfterWarmUpMs = 1000;

// The rail's pages in order, above the spacer: page name, tip, icon.
struct RailPage {
  const char* page;
  const char* tip;
  const char* icon;
};
constexpr RailPage kRailPages[] = {
    {"home", "Home", "home"},          {"library", "Profiles", "layers"}, {"locker", "Locker", "hanger"},
    {"store", "Store", "store"},       {"friends", "Friends", "friends"}, {"servers", "Servers", "server"},
    {"news", "News", "news"},          {"clips", "Clips", "clips"},
};
// Follows the pages above the spacer, and only when build_rail is told that this is a tester.
constexpr RailPage kTesterPage{"testing", "Testing", "bug"};
constexpr RailPage kRailBottom[] = {{"customize", "Customize", "palette"}, {"settings", "Settings", "settings"}};

// The rail node: the column fills it; the tip label keeps its own place.
class RailLayout final : public node::Custom {
 public:
  RailLayout(NodeId column, NodeId tip) : column_(column), tip_(tip) {}
  std::type_index type_identity() const override { return typeid(RailLayout); }
  bool draws_with_time() const override { return false; }  // nothing of its own
  // The column gets the rail's whole height, which is what gives the spacer inside it room to
  // grow. The tip is sized to its text and laid out but not moved, so a layout pass keeps it where
  // it was last put.
  void layout_children(Ui& ui, NodeId node) override {
    ui.resize(column_, kRailWidth, ui.node_bounds(node).height);
    ui.relocate(column_, 0, 0);
    ui.autosize(tip_);
    ui.layout_node(tip_);
  }
  // Minimum and preferred width ignore the tip, so a long tip text never widens the rail.
  std::optional<double> min_width(Ui&, NodeId, double) override { return kRailWidth; }
  std::optional<double> pref_width(Ui&, NodeId, double) override { return kRailWidth; }
  // Asks the column for its height at the fixed width; the tip is not counted here either.
  std::optional<double> pref_height(Ui& ui, NodeId, double) override {
    return ui.compute_size(column_, 1, 1, kRailWidth);
  }
  std::optional<double> min_height(Ui&, NodeId, double) override { return 0.0; }

 private:
  NodeId column_;
  NodeId tip_;
};

constexpr const char* kNoChooserTitle = "No file chooser found";
constexpr const char* kNoChooserText =
    "Dori opens and saves files through your desktop's file chooser, and this system has none. Install zenity "
    "(sudo apt install zenity) or your desktop's file portal (xdg-desktop-portal-gtk), then try again.";

NodeId border_pane(Ui& ui, std::vector<std::string> classes = {}) {
  return ui.create(node::Kind(node::BorderPaneData{}), "BorderPane", std::move(classes));
}

// The content host: pages are shown in it, clipped to its bounds.
NodeId content_host(Ui& ui) {
  const NodeId host = ui.stack_pane({});
  ui.set_padding(host, {24, 32, 22, 32});
  // A minimum of 0 lets the host shrink below the size of the page in it, so a large page does not
  // push the layout wider or taller.
  ui.set_min_size(host, 0, 0);
  ui.set_alignment(host, dori_ui::css::Pos::TopLeft);
  // The clip starts at 0 x 0 and gets its size only from the two bindings below. Both are needed:
  // with one missing, the clip would stay at 0 in that direction and hide the page.
  const NodeId clip = ui.rectangle(0, 0);
  ui.set_clip(host, clip);
  ui.bind_size_to(host, dori_ui::event::kWidthChanged, clip);
  ui.bind_size_to(host, dori_ui::event::kHeightChanged, clip);
  return host;
}

// Renders the accent glow once at start-up, then goes after the warm-up.
NodeId warm_up_holder(Ui& ui) {
  const NodeId pane = ui.create(node::Kind::plain(node::KindTag::Pane), "Pane");
  ui.set_pref_size(pane, 2, 2);
  const NodeId glow = ui.region();
  ui.set_pref_size(glow, 2, 2);
  ui.set_style(glow, "-fx-background-color: -dori-accent; -fx-effect: dropshadow(gaussian, -dori-accent-glow, 18, 0.4, 0, 0);");
  const NodeId holder = ui.create(node::Kind::plain(node::KindTag::Pane), "Pane", {"warm-up-holder"}, {pane, glow});
  ui.set_pref_size(holder, 4, 4);
  ui.set_max_size(holder, 4, 4);
  // The holder lies over the finished window, so it must not catch the mouse.
  ui.node(holder)->mouse_transparent = true;
  // Almost invisible, yet not 0, so there is still a glow to paint.
  ui.set_opacity(holder, 0.02);
  return holder;
}

// Runs `action` once, `ms` after now.
void after(Ui& ui, double ms, std::function<void(Ui&)> action) {
  // A pause without key frames serves as the timer. Its handler needs the index to remove it, so
  // the handler is attached after the animation is added. The removal comes before the action,
  // which may itself call after(), as remove_after_warm_up does.
  const std::size_t pause = ui.add_animation(dori_ui::anim::AnimationKind::Pause, {}, {}, ms);
  ui.animation(pause)->set_on_finished(dori_ui::anim::make_action([pause, action = std::move(action)](Ui& u) {
    u.remove_animation(pause);
    action(u);
  }));
  ui.play(pause);
}

// Two timers in a row: with a warm-up of 500 ms the holder goes at about 500 ms, and the second
// timer, started only then, fires at about 1500 ms.
void remove_after_warm_up(Ui& ui, NodeId holder, std::chrono::milliseconds warm_up) {
  after(ui, static_cast<double>(warm_up.count()), [holder](Ui& u) {
    u.destroy(holder);
    perf::mark("warm_up_done");  // the last of the start's work
    // The paint after the holder goes makes the window's large pictures
    // again, and the allocator keeps the pixels of the old ones (about
    // 10 MB): once that paint is done, they go back to the system.
    after(u, kTrimAfterWarmUpMs, [](Ui&) { dori_ui::app::give_back_frame_buffers(); });
  });
}


// What build takes from the rail: `node` goes into the root pane, the other three into the Shell.
// `rail` has to be kept by its receiver, as the height handler in build_rail holds it only weakly.
struct RailParts {
  NodeId node;
  NodeId account_slot;  // the account button's picture holder
  NodeId logo;
  std::shared_ptr<nav_rail::NavRail> rail;
};

// The rail: the logo, the pill, the page items, the account button and the
// hover tip; every item navigates to its page.
RailParts build_rail(Ui& ui, bool tester) {
  // Starts without a picture, but with its final fit size; decode_hidden_pictures sets the image
  // later through the Shell's rail_logo.
  const NodeId logo = ui.image_view(std::nullopt);
  ui.set_fit_width(logo, kRailLogo);
  ui.set_fit_height(logo, kRailLogo);
  ui.set_style(logo, "-fx-cursor: hand;");
  const NodeId logo_holder = ui.stack_pane({logo});
  ui.set_padding(logo_holder, {0, 0, 14, 0});
  ui.set_event_handler(logo_holder, dori_ui::event::EventType::Clicked,
                       [](Ui& u, dori_ui::event::InputEvent&) { app::app()->navigate(u, "home"); });

  const NodeId pill = ui.region();
  ui.add_class(pill, "nav-selection");
  // Unmanaged, so the column gives the pill no slot among the items; NavRail places it. It is
  // added before the items and therefore lies behind them, and being mouse transparent it takes no
  // clicks.
  ui.set_managed(pill, false);
  ui.node(pill)->mouse_transparent = true;
  ui.set_min_size(pill, 0, 0);

  const NodeId column = ui.vbox({logo_holder, pill}, 0);
  ui.add_class(column, "nav-bar");
  ui.set_alignment(column, dori_ui::css::Pos::TopCenter);
  ui.set_padding(column, {18, 10, 14, 10});

  const NodeId tip = ui.label(node::kLabel, "Label", {"nav-tip"}, "");
  ui.node(tip)->mouse_transparent = true;
  ui.set_visible(tip, false);

  const NodeId rail_node =
      ui.create(node::Kind(std::make_shared<RailLayout>(column, tip)), "NavRail", {"nav-rail"}, {column, tip});
  auto rail = std::make_shared<nav_rail::NavRail>(rail_node, column, pill, tip);
  // One function shared by all the items: the page name comes in as an argument, and the App is
  // looked up at the click rather than captured.
  const nav_rail::ClickFn open = std::make_shared<const std::function<void(Ui&, std::string_view)>>(
      [](Ui& u, std::string_view page) { app::app()->navigate(u, page); });
  // Appends at the column's end, so the order of the calls below is the order from top to bottom.
  const auto add = [&](const RailPage& p) {
    ui.insert_child(column, Ui::kEnd, rail->add_item(ui, p.page, p.tip, p.icon, open));
  };
  for (const RailPage& p : kRailPages) add(p);
  if (tester) add(kTesterPage);
  // Takes all the spare height and so pushes the bottom pages and the account button down to the
  // rail's lower end.
  const NodeId grow = ui.region();
  ui.set_vgrow(grow, static_cast<std::uint8_t>(dori_ui::css::Priority::Always));
  ui.insert_child(column, Ui::kEnd, grow);
  for (const RailPage& p : kRailBottom) add(p);

  const NodeId face_clip = ui.rectangle(32, 32);
  ui.set_arc_size(face_clip, 16, 16);
  // Left empty here. Its id is returned as account_slot, so that a picture can be put in later,
  // cut to the rounded clip.
  const NodeId face = ui.stack_pane({});
  dori_ui::layout::set_fixed_size(ui, face, 32, 32);
  ui.set_clip(face, face_clip);
  const NodeId account = ui.button("");
  ui.add_class(account, "nav-account");
  ui.set_graphic(account, face);
  widgets::set_margin(ui, account, 6, 0, 0, 0);
  rail->attach_tip(ui, account, "Account");
  // Unlike the page items, this button opens a popover, and passes its own node along for it.
  ui.set_event_handler(account, dori_ui::event::EventType::Action,
                       [account](Ui& u, dori_ui::event::InputEvent&) { app::account_popover(app::app(), u, account); });
  ui.insert_child(column, Ui::kEnd, account);

  // The tip may be wider than the rail and reach over the main column beside it, so the rail gets
  // its own place in the view order.
  ui.set_view_order(rail_node, -10);
  ui.node(rail_node)->pick_on_bounds = 0;
  // A new height changes the spacer and moves the items below it, so the pill has to be placed
  // again or it would stay at the selected item's old position.
  ui.on(rail_node, dori_ui::event::kHeightChanged, [weak = std::weak_ptr(rail)](Ui& u, NodeId) {
    if (const auto r = weak.lock()) r->place_selection(u, false);
  });
  dori_ui::glass::glass_panel(ui, column, 24);
  widgets::set_margin(ui, rail_node, 16, 0, 16, 16);
  return {rail_node, face, logo, std::move(rail)};
}

// Runs posted tasks and a layout pass until nothing is posted, 8 rounds at most.
void settle(Ui& ui) {
  // A task or a layout pass may post further tasks, so one round may not be enough. The limit ends
  // the loop when tasks keep posting new ones; what is left then stays queued.
  for (int round = 0; round < 8; ++round) {
    ui.run_posted_tasks();
    ui.layout();
    if (ui.local_task_count() == 0) break;
  }
}

}  // namespace

void decode_hidden_pictures(const app::AppPtr& app, Ui& ui, std::function<void(Ui&)> done) {
  // Each entry is a picture at one size, which is why logo.png is listed three times. Only the
  // first two are set on nodes below; the launch bar's and the favicon's sizes are just decoded
  // ahead.
  const std::vector<res::Fitted> pictures{
      {"logo.png", kRailLogo, kRailLogo},
      {"dori-coin.png", kCoinBox, kCoinBox},
      {"logo.png", launch_bar::kNoTargetLogo, launch_bar::kNoTargetLogo},
      {"logo.png", widgets::kFaviconPlaceholder, widgets::kFaviconPlaceholder},
  };
  // By the time this runs the App, its shell or single nodes may be gone, so each is checked
  // before use. `done` sits outside these checks: it runs even when no picture could be set,
  // unless it is empty.
  res::decode_ahead(ui, pictures, [weak = std::weak_ptr<app::App>(app), done = std::move(done)](Ui& u) {
    if (const app::AppPtr owner = weak.lock(); owner && owner->has_shell()) {
      const Shell handles = owner->shell_handles();
      if (u.live(handles.rail_logo)) u.set_image(handles.rail_logo, res::image("logo.png", kRailLogo, kRailLogo));
      if (handles.top_bar && u.live(handles.top_bar->coin)) {
        u.set_image(handles.top_bar->coin, res::image("dori-coin.png", kCoinBox, kCoinBox));
      }
    }
    if (done) done(u);
  });
}

std::string window_identifier(bool tester) { return tester ? "dado-divovu-tester" : "dado-divovu-launcher"; }

// Only the exact text "true" counts; "1" or "TRUE" gives the normal launcher.
bool tester_mode() { return dori_system::properties::get("dori.dev") == "true"; }

dori_ui::ui::WindowSpec window_spec(const std::filesystem::path& config_dir,
                                    std::optional<std::pair<double, double>> fixed_size) {
  dori_ui::ui::WindowSpec spec;
  spec.transparent = true;
  // A fixed size skips everything below: no minimum size, icon or placement, and no tester title.
  // Transparency is set before and applies to both kinds of window.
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
  // 256 pixels, the largest size a desktop shows: SDL keeps the icon's
  // pixels for as long as the window lives.
  if (const auto logo = res::asset_bytes(tester ? "logo-dev-256.png" : "logo-256.png")) {
    // Copies the bytes, so the spec owns its icon. If the asset cannot be found, the icon stays
    // unset.
    spec.icon = std::make_shared<const std::vector<std::uint8_t>>(logo->begin(), logo->end());
  }
  // Runs with the list of displays after this function has returned, so the directory is captured
  // by value.
  spec.placement = std::make_shared<const dori_ui::ui::WindowPlacement>(
      [config_dir](const std::vector<dori_ui::app::DisplayRect>& displays) {
        return dori_ui::app::restore_window_placement(config_dir, displays);
      });
  return spec;
}

Splash build(const app::AppPtr& app, Ui& ui, std::optional<std::pair<double, double>> fixed_size,
             std::chrono::milliseconds warm_up) {
  popover::forget();
  const NodeId window_root = ui.stack_pane({});
  const NodeId root = border_pane(ui, {"root"});
  const NodeId host = content_host(ui);

  // The window opens on a still empty stack; its layers are added further down.
  const std::size_t window = ui.open_window(window_spec(app->env().data_dir / "config", fixed_size), window_root);
  if (fixed_size) settle(ui);
  // A desktop without any file chooser: "Choose..." says what to install.
  ui.file_requests().set_on_missing([weak = std::weak_ptr<app::App>(app)](Ui& u) {
    if (const app::AppPtr owner = weak.lock()) owner->show_message(u, kNoChooserTitle, kNoChooserText);
  });

  const NodeId main_column = border_pane(ui);
  const NodeId search = home_search::create(ui, home_search::disk_index(app->env()));
  // The search's icons show the App's Play data: opening the search reads it again.
  ui.on(search, dori_ui::event::kFocusChanged, [weak = std::weak_ptr<app::App>(app)](Ui& u, NodeId field) {
    // The event comes for losing the focus as well, so the state bit is tested and only gaining it
    // reads the data again.
    const node::Node* n = u.node(field);
    if (!n || (n->state & node::kFocused) == 0) return;
    if (const app::AppPtr owner = weak.lock()) owner->refresh_play_data(u);
  });
  std::shared_ptr<TopBar> top_bar = build_top_bar(ui, search);
  const NodeId banner_holder = offline_banner::build(ui).second;
  const NodeId header = ui.create(node::Kind::vbox(true), "VBox", {}, {top_bar->bar, banner_holder});
  ui.set_top(main_column, header);
  ui.set_center(main_column, host);
  ui.set_min_size(main_column, 0, 0);

  RailParts rail = build_rail(ui, tester_mode());
  ui.set_left(root, rail.node);
  ui.set_center(root, main_column);

  std::shared_ptr<dori_ui::glass::backdrop::Backdrop> backdrop = create_backdrop(ui);
  // Index 0 puts the backdrop beneath everything else in the stack.
  ui.insert_child(window_root, 0, backdrop->root());
  ui.insert_child(window_root, Ui::kEnd, root);

  Shell handles;
  handles.backdrop = backdrop;
  handles.rail = std::move(rail.rail);
  handles.account_slot = rail.account_slot;
  handles.rail_logo = rail.logo;
  handles.top_bar = std::move(top_bar);
  handles.window = window;
  handles.root = root;
  handles.window_root = window_root;
  handles.main_column = main_column;
  handles.content_host = host;
  // The launch bar: its nodes and handlers; where it sits is the shell's.
  handles.launch_bar = std::make_shared<const launch_bar::LaunchBar>(launch_bar::build(ui));
  // The handles are moved away here, as the rail and top bar were above; use the App's shell from
  // now on. The local `backdrop` was copied and stays valid.
  app->set_shell(std::move(handles));
  app->refresh_account_button(ui);

  // The theme follows the backdrop's tint; a theme that cannot be applied
  // now leaves the backdrop as it is.
  backdrop->add_tint_listener([](Ui& u, const dori_ui::glass::backdrop::Tint&) {
    try {
      app::app()->on_backdrop_changed(u);
    } catch (const std::exception& e) {
      log_info(std::string("The theme could not follow the backdrop: ") + e.what());
    }
  });
  // Must follow set_shell, because it returns early without a shell, and comes after the tint
  // listener so that a tint change caused by this first scene is heard too.
  apply_backdrop(app, ui);
  // Cards built anywhere in the window frost in the frame they first show.
  app::install_glass_refresh(ui, window_root, [walk = std::make_shared<dori_ui::glass::GlassWalk>()](
                                                 Ui& u, NodeId node) { walk->refresh(u, node); });

  const NodeId holder = warm_up_holder(ui);
  ui.insert_child(window_root, Ui::kEnd, holder);
  remove_after_warm_up(ui, holder, warm_up);

  // A window of fixed size passes false even in tester mode, matching the title that window_spec
  // gives it.
  Splash splash = build_splash(ui, app->theme(), app->env().launcher_version, !fixed_size && tester_mode());
  // Hides the rail and main column, fully built, behind the splash. The backdrop is a sibling of
  // `root`, not a child, so it stays visible.
  ui.set_opacity(root, 0);
  return splash;
}

}  // namespace dori_launcher::shell
