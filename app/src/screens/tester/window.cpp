// The tester window: built on the first open, hidden by its close button,
// shown again with the page it had; the navigation, the page switch and the
// owner check that reveals the results entry.

#include "dori/launcher/screens/tester/window.hpp"

#include <chrono>
#include <functional>
#include <memory>
#include <string>

#include "dori/launcher/app/action_log.hpp"
#include "dori/launcher/common/log.hpp"
#include "dori/launcher/screens/tester/lists.hpp"
#include "dori/launcher/screens/tester/report.hpp"
#include "dori/launcher/widgets/background.hpp"
#include "dori/launcher/widgets/small.hpp"
#include "dori/net/social/tester.hpp"
#include "dori/ui/color.hpp"
#include "dori/ui/layout/area.hpp"
#include "dori/ui/node/kind.hpp"
#include "dori/ui/node/node.hpp"
#include "dori/ui/ui/ui.hpp"
#include "dori/ui/ui/window.hpp"
#include "screens/tester/lists/nodes.hpp"

namespace dori_launcher::screens::tester::window {
namespace {

namespace node = dori_ui::node;
using dori_ui::layout::kUnbounded;
using dori_ui::ui::Ui;
namespace request = dori_ui::ui::request;

constexpr double kNavWidth = 214;
// The limit handed to the owner request; a request that fails counts as not an owner.
constexpr std::chrono::seconds kOwnerLimit{15};

NodeId classed(Ui& ui, std::string_view cls, std::string_view text) {
  return ui.label(node::kLabel, "Label", {"label", std::string(cls)}, text);
}

NodeId brand_box(Ui& ui, std::string_view version) {
  const NodeId brand = classed(ui, "tw-brand", "Dori Tester");
  const NodeId box = ui.vbox({brand, classed(ui, "tw-build", "BUILD " + std::string(version))}, 3);
  ui.set_padding(box, {2, 10, 18, 10});
  return box;
}

NodeId nav_button(Ui& ui, const NavRow& row) {
  const NodeId b = ui.button(row.label);
  ui.set_max_width(b, kUnbounded);
  ui.set_alignment(b, dori_ui::css::Pos::CenterLeft);
  ui.set_classes(b, {"button", "tw-nav-item"});
  ui.set_graphic(b, ui.icon(row.icon, dori_ui::color::Color::parse("#C9C2C4"), 15, 1.9));
  ui.set_graphic_text_gap(b, 11);
  // The action keeps only the row's id and goes through show_page, which also moves the active
  // mark.
  widgets::set_action(ui, b,
                      std::make_shared<const std::function<void(Ui&)>>([id = row.id](Ui& u) { show_page(u, id); }));
  // Hidden until owner_checked reveals it. It is unmanaged as well, because an invisible button
  // alone would still take up its place in the navigation.
  if (row.id == "results") {
    ui.set_visible(b, false);
    ui.set_managed(b, false);
  }
  return b;
}

// A list page until its loader lands: its title and loading line in a
// scroll pane; the box the loader fills.
struct ListPage {
  // What the window shows as the page.
  NodeId scroll;
  // What the loader fills; it sits inside the scroll pane, so the page node stays the same when
  // the content arrives.
  NodeId box;
};
ListPage loading_page(Ui& ui, double spacing, std::string_view title, std::string_view loading) {
  const NodeId box = ui.vbox({lists::title_label(ui, title), lists::muted_line(ui, loading)}, spacing);
  const NodeId scroll = ui.scroll_pane(box);
  ui.set_fit_to_width(scroll);
  ui.set_style(scroll, "-fx-background-color: transparent; -fx-background: transparent;");
  return {scroll, box};
}

// The page of an id, its load started.
NodeId page_for(Ui& ui, std::string_view id) {
  if (id == "logs") return logs_page(ui);
  if (id == "known") {
    const ListPage page = loading_page(ui, 12, "Known issues", "Loading...");
    // The client is taken in the capture, on the UI thread; only the fetch runs on the worker. The
    // result's handler gets the box's id and fills it.
    widgets::background(
        ui, [client = lists::client_of_app()] { return lists::fetch_issues(client); },
        [box = page.box](Ui& u, const lists::Listed& result) { lists::known_page(u, box, result); });
    return page.scroll;
  }
  if (id == "mine") {
    const ListPage page = loading_page(ui, 14, "My reports", "Loading...");
    lists::load_mine(ui, page.box);
    return page.scroll;
  }
  if (id == "results") {
    const ListPage page = loading_page(ui, 14, "Results", "Loading every tester's reports...");
    lists::results_page(ui, page.box);
    return page.scroll;
  }
  if (id == "report") {
    // The report page is handed a callback that turns to My reports, so it needs no knowledge of
    // the page switch.
    return report::page(ui, std::nullopt,
                        std::make_shared<const std::function<void(Ui&)>>([](Ui& u) { show_mine(u); }));
  }
  // Any other id ends here, "plan" from open among them, so an unknown id shows the test plan and
  // not an empty window.
  const ListPage page = loading_page(ui, 14, "Test plan", "Loading this build's test plan...");
  plan_page(ui, page.box);
  return page.scroll;
}

// Background work: whether the signed-in tester is an owner.
bool check_owner(const lists::ClientPtr& client) {
  // A missing client, a request that can't be made and a failed call all give false, which leaves
  // the results entry hidden.
  if (!client || !client->context) return false;
  auto request = dori_net::social::tester::authorized_get(*client->context, "/v1/tester/me", kOwnerLimit);
  if (!request) return false;
  const auto reply = dori_net::social::tester::call(*client, std::move(*request));
  return reply && is_owner_reply(*reply);
}

}  // namespace

// One state per thread, so workers can't reach the window's through it; they hand their results to
// UI callbacks.
WindowState& state() {
  thread_local WindowState s;
  return s;
}

// Only a JSON true counts: a missing key, the text "true" or the number 1 all give false.
bool is_owner_reply(const dori_core::Json& reply) {
  if (!reply.is_object()) return false;
  const auto it = reply.find("owner");
  return it != reply.end() && it->is_boolean() && it->get<bool>();
}

// Undoes both flags that nav_button set. It looks the button up in the stored navigation, so open
// has to fill that before it starts the check. A false result changes no button.
void owner_checked(Ui& ui, bool owner) {
  state().owner = owner;
  if (!owner) return;
  for (const NavEntry& e : state().nav) {
    if (e.id != "results") continue;
    ui.set_visible(e.button, true);
    ui.set_managed(e.button, true);
  }
}

void open(const app::AppPtr& app, Ui& ui) {
  const app::NodeId main_root = app->shell_handles().window_root;
  const node::Node* themed = ui.node(main_root);
  // Copied as text on each open, so the node pointer isn't needed once new nodes are created
  // below. A root without an inline style gives an empty string.
  state().theme_style = themed && themed->inline_style ? *themed->inline_style : std::string();
  // Once built, the window is only shown again: nothing below runs twice, the owner check
  // included.
  if (state().window) {
    ui.post_window_request(*state().window, request::Show{});
    return;
  }
  const NodeId nav = ui.vbox({brand_box(ui, app->env().launcher_version)}, 4);
  ui.add_class(nav, "tw-nav");
  ui.set_pref_width(nav, kNavWidth);
  std::vector<NavEntry> entries;
  // The buttons follow kNav's order under the brand box. Each entry pairs an id with its button,
  // which is how show_page and owner_checked find it.
  for (const NavRow& row : kNav) {
    const NodeId b = nav_button(ui, row);
    ui.insert_child(nav, Ui::kEnd, b);
    entries.push_back({row.id, b});
  }
  // Starts empty; show_page puts the current page in as its only child.
  const NodeId content = ui.stack_pane({});
  ui.set_padding(content, {22, 26, 22, 26});
  const NodeId root = ui.create(node::Kind(node::BorderPaneData{}), "BorderPane", {"tw-root"});
  ui.set_style(root, state().theme_style);
  ui.set_left(root, nav);
  ui.set_center(root, content);

  dori_ui::ui::WindowSpec spec;
  spec.title = "Dori Client Tester - Testing";
  spec.name = "dori-launcher";
  spec.width = 1120;
  spec.height = 800;
  spec.min_width = 860;
  spec.min_height = 600;
  // The index names this window from here on: for its close handler, for the action log and in the
  // state for later opens.
  const std::size_t window = ui.open_window(std::move(spec), root);
  ui.apply_css(root);
  app::log_window_actions(ui, window);
  // The close button only hides: the page and the owner flag stay.
  ui.windows()[window].close_handler =
      std::make_shared<const std::function<bool(Ui&, std::size_t)>>([](Ui& u, std::size_t w) {
        u.post_window_request(w, request::Hide{});
        // False keeps the window from closing, since the hide request has already dealt with the
        // click.
        return false;
      });
  // These three are set before show_page runs: without the content it returns early, and without
  // the navigation no entry is marked.
  state().window = window;
  state().nav = std::move(entries);
  state().content = content;
  log_info("[tester] Tester window opened");
  ui.post_window_request(app->shell_handles().window, request::ToFront{});
  show_page(ui, "plan");

  // Runs beside the first page, which doesn't wait for it; the results entry appears when the
  // answer lands.
  widgets::background(
      ui, [client = lists::client_of_app()] { return check_owner(client); },
      [](Ui& u, bool owner) { owner_checked(u, owner); });
}

void show_page(Ui& ui, std::string_view id) {
  log_info("[tester] page " + std::string(id));
  WindowState& s = state();
  // Before the first open, or once the content node is gone, there is nowhere to put a page.
  if (!s.content || !ui.live(*s.content)) return;
  // The mark is taken off every entry before the match gets it, so exactly one stays active, and a
  // click on the current entry doesn't add the class twice.
  for (const NavEntry& e : s.nav) {
    ui.remove_class(e.button, "tw-nav-active");
    if (e.id == id) ui.add_class(e.button, "tw-nav-active");
  }
  // Built anew on each call, so choosing the current entry again reloads its page.
  const NodeId page = page_for(ui, id);
  ui.replace_children(*s.content, {page});
}

void show_mine(Ui& ui) { show_page(ui, "mine"); }

}  // namespace dori_launcher::screens::tester::window
