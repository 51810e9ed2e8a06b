/*
 * Builds a profile's page, with its header, a bar of tabs and the content of the picked tab, and
 * puts it into the app. Opening the page runs from show through build to select_tab, which shows a
 * tab from the cache or puts up a skeleton and posts a task that builds the content. The cache
 * belongs to one built page, while the last picked tab of each profile outlives it, so coming back
 * lands on the same tab. A repeating timeline has the content folders read on a worker and passes
 * the results to the tabs' counts; it ends itself once the bar is gone.
 */
#include "dori/launcher/screens/profile/page.hpp"

#include <algorithm>
#include <limits>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "dori/core/instance/paths.hpp"
#include "dori/launcher/app/dialogs.hpp"
#include "dori/launcher/app/play_target.hpp"
#include "dori/launcher/screens/home/page.hpp"
#include "dori/launcher/screens/library/page.hpp"
#include "dori/launcher/screens/profile/folder_watch.hpp"
#include "dori/launcher/screens/profile/settings.hpp"
#include "dori/launcher/screens/profile/settings/card_menu.hpp"
#include "dori/launcher/screens/profile/tabs.hpp"
#include "dori/launcher/shell/nav_rail.hpp"
#include "dori/launcher/widgets/open_folder.hpp"
#include "dori/launcher/widgets/background.hpp"
#include "dori/launcher/widgets/icons.hpp"
#include "dori/launcher/widgets/reduced_motion.hpp"
#include "dori/launcher/widgets/skeleton.hpp"
#include "dori/launcher/widgets/small.hpp"
#include "dori/ui/anim/animation.hpp"
#include "dori/ui/event/event.hpp"
#include "dori/ui/glass/glass.hpp"
#include "dori/ui/layout/area.hpp"
#include "dori/ui/node/kind.hpp"
#include "dori/ui/ui/ui.hpp"
#include "dori/ui/ui_motion/entrance.hpp"

namespace dori_launcher::screens::instance {
namespace {

using dori_core::instance::Instance;
using dori_ui::node::NodeId;
using widgets::on_action;
using dori_ui::ui::Ui;
using Pos = dori_ui::css::Pos;
namespace fs = std::filesystem;

using dori_ui::layout::kUsePref;
// One scan a second at most, since a tick is skipped while the scan before it still runs.
constexpr double kPollMs = 1000;
// Keeps the settings and folder buttons at 38 by 38, the same height as Play beside them.
constexpr std::string_view kSquare = "-fx-min-width: 38; -fx-pref-width: 38; -fx-min-height: 38; -fx-pref-height: 38;";
const dori_ui::color::Color kIconColour = dori_ui::color::Color::parse("#E4E4E8");

struct Tab {
  std::string name;
  NodeId button;
  // Set only for tabs that have an entry in tab_folders.
  std::optional<NodeId> count;
};

// What a page's tab selector works with.
struct Tabs {
  // The key into last_tab, where select_tab writes the pick and build_tab_later checks it.
  std::string profile_id;
  std::vector<Tab> tabs;
  // Carries the page's shared cache, so a copy of it still reaches the same tab contents.
  TabSource source;
  NodeId holder;  // the content holder: its one child is the shown tab
};
using TabsPtr = std::shared_ptr<const Tabs>;

NodeId icon_button(Ui& ui, std::string_view icon, double size, double stroke, std::string_view tip) {
  const NodeId button = ui.button("");
  ui.set_graphic(button, ui.icon(icon, kIconColour, size, stroke));
  ui.add_class(button, "icon-button");
  ui.set_tooltip(button, dori_ui::ui::Tooltip::make(std::string(tip)));
  return button;
}

// True while the page around the node still comes in: an ancestor is
// faded (the page's entrance hides it at once and fades it in).
bool page_entering(const Ui& ui, NodeId node) {
  // Only ancestors are looked at: the node's own opacity is skipped, so a fade of the holder
  // itself would not count as the page entering. The walk ends at the root, which has no parent.
  for (const dori_ui::node::Node* n = ui.node(node); n && n->parent;) {
    n = ui.node(*n->parent);
    if (n && n->opacity < 1) return true;
  }
  return false;
}

// Makes the node the holder's one child. The child it replaces stays
// alive while the cache holds it. It enters on its own unless the page
// still enters: the page's entrance and its stagger bring it in, and a
// fade of its own under theirs would only hide it longer.
void show_entered(Ui& ui, const TabCache& cache, NodeId holder, NodeId node) {
  // Read before set_children, which takes these children out of the holder.
  const std::vector<NodeId> previous = ui.children(holder);
  ui.set_children(holder, {node});
  for (const NodeId child : previous) {
    // A cached child is another tab's content and has to survive for the next visit. What is left
    // over, such as the skeleton, has no other owner and is destroyed.
    const bool cached = std::any_of(cache->begin(), cache->end(), [&](const auto& e) { return e.second == child; });
    if (child != node && !cached) ui.destroy(child);
  }
  if (!widgets::reduced_motion() && !page_entering(ui, holder)) dori_ui::ui_motion::enter(ui, node);
}

// The tab content as shown: wrapped in a glass section panel unless it
// brings its own.
NodeId wrapped(Ui& ui, NodeId node) {
  // Content marked with this property draws its own glass, and a second panel around it would
  // double the effect.
  if (ui.has_property(node, "dori.ownGlass")) return node;
  const NodeId panel = ui.vbox({node}, 0);
  ui.set_vgrow(node, kGrowAlways);
  ui.add_class(panel, "profile-section-panel");
  ui.set_padding(panel, {16, 16, 16, 16});
  dori_ui::glass::glass_panel(ui, panel, 24);
  return panel;
}

// Runs as a posted task after select_tab has put up the skeleton. By then another tab may have
// been picked: if Worlds is clicked and then Mods, the task for Worlds still stores its content in
// the cache but leaves the holder alone.
void build_tab_later(Ui& ui, const TabsPtr& tabs, const std::string& name) {
  const NodeId node = wrapped(ui, show_tab(ui, tabs->source, name));
  // Looked up after show_tab has run and before the cache entry is overwritten, as this is the
  // last moment an older content under the same name can be found.
  const std::optional<NodeId> earlier = [&]() -> std::optional<NodeId> {
    const auto found = tabs->source.cache->find(name);
    return found == tabs->source.cache->end() ? std::nullopt : std::optional<NodeId>(found->second);
  }();
  (*tabs->source.cache)[name] = node;
  // Two builds of one tab can be queued by quick clicks, and the later one replaces the earlier in
  // the cache. An unattached older content is destroyed here; one that still sits in the holder is
  // left to show_entered, which finds it no longer cached.
  if (earlier && *earlier != node && ui.live(*earlier) && !ui.node(*earlier)->parent) ui.destroy(*earlier);
  // Shown only if the tab is still the profile's last pick.
  const auto remembered = last_tab().find(tabs->profile_id);
  if (remembered == last_tab().end() || remembered->second != name) return;
  show_entered(ui, tabs->source.cache, tabs->holder, node);
}

// Marks the button, then shows the content from the cache or has it built. The pick is stored
// first, because build_tab_later compares against it when its task runs.
void select_tab(Ui& ui, const TabsPtr& tabs, const std::string& name) {
  last_tab()[tabs->profile_id] = name;
  for (const Tab& tab : tabs->tabs) {
    if (tab.name == name) {
      ui.add_class(tab.button, "snav-active");
    } else {
      ui.remove_class(tab.button, "snav-active");
    }
  }
  const auto cached = tabs->source.cache->find(name);
  // The cache may hold the id of a node that has since been destroyed, so an entry counts only
  // while its node is live; otherwise the tab is built anew.
  if (cached != tabs->source.cache->end() && ui.live(cached->second)) {
    show_entered(ui, tabs->source.cache, tabs->holder, cached->second);
    return;
  }
  ui.replace_children(tabs->holder, {skeleton::list(ui, 4)});
  // Building in a posted task lets the click return with the button marked and the skeleton in
  // place, however long the content takes to build.
  ui.post_task([tabs, name](Ui& u) { build_tab_later(u, tabs, name); },
               "dori_launcher::screens::instance::build_tab_later");
  ui.wake();
}

// A tab with a count: files of the three content folders, sub-folders of
// saves.
struct CountedTab {
  std::string_view tab;
  fs::path folder;
  // When false, sub-folders are counted instead, and build registers no refresher in
  // folder_counters for the folder.
  bool files = true;
  bool mods = false;  // the player's mods only, as Home counts them
};

// The names have to match kTabNames exactly, since build pairs them by text. A name that matches
// none simply leaves its tab without a count.
std::vector<CountedTab> tab_folders(const fs::path& root, const std::string& id) {
  namespace paths = dori_core::instance;
  return {{"Mods", paths::mods_dir(root, id), true, true},
          {"Resource packs", paths::resourcepacks_dir(root, id), true},
          {"Shaders", paths::shaderpacks_dir(root, id), true},
          {"Worlds", paths::saves_dir(root, id), false}};
}

// The poll ends at its first tick after the bar is gone; cached tab
// contents left unattached go with the page.
void start_folder_poll(Ui& ui, NodeId bar, std::vector<FolderWatch> entries, TabCache cache) {
  // Shared so that each scan and its reply work on the same entries for as long as the poll lives.
  auto watch = std::make_shared<std::vector<FolderWatch>>(std::move(entries));
  // Held in a shared box because the callbacks are made before the timeline has an index to give.
  // It is emptied when the poll ends, which turns a second posted end into a no-op.
  auto index = std::make_shared<std::optional<std::size_t>>();
  const auto end_if_gone = [bar, index, cache](Ui& u) {
    if (u.live(bar) || !*index) return;
    if (u.animation(**index)) u.remove_animation(**index);
    index->reset();
    // The tab on show has a parent and goes down with the page's tree. The other cached contents
    // hang nowhere, so nobody else would destroy them.
    for (const auto& [name, node] : *cache) {
      if (u.live(node) && !u.node(node)->parent) u.destroy(node);
    }
  };
  // The folders are read on a worker, one scan at a time: the first at once
  // (it gives the tabs their counts), then one a poll step.
  auto scanning = std::make_shared<bool>(false);
  // A tick that finds a scan under way does nothing. If a scan takes 2.5 seconds, the ticks at one
  // and two seconds after its start are dropped and the next one begins at three.
  const auto scan = [bar, watch, scanning](Ui& u) {
    if (*scanning) return;
    *scanning = true;
    // The worker gets a copy of the entries, so it reads nothing that the UI thread may change
    // meanwhile.
    widgets::background(
        u, [folders = *watch] { return scan_folders(folders); },
        [bar, watch, scanning](Ui& done, std::vector<FolderScan> scans) {
          *scanning = false;
          // The page can go away while the worker reads, and the count labels go with the bar, so
          // late results are dropped.
          if (done.live(bar)) apply_scans(done, *watch, scans);
        });
  };
  // The end is posted rather than run here, because this step is called by the very timeline that
  // end_if_gone removes.
  const auto step = [bar, end_if_gone, scan](Ui& u) {
    if (u.live(bar)) return scan(u);
    u.post_task(end_if_gone, "dori_launcher::screens::instance::refresh_counts");
  };
  *index = ui.timeline({dori_ui::anim::KeyFrame{kPollMs, {}, dori_ui::anim::make_action(step)}});
  // A cycle count of -1 repeats without end, so the poll stops only through end_if_gone.
  ui.animation(**index)->set_cycle_count(-1);
  ui.play(**index);
  scan(ui);
}

void open_profile_folder(Ui& ui, const std::string& id) {
  widgets::open_made_folder(ui, dori_core::instance::dir(app::data_root(), id), [](Ui& u, const std::string& reason) {
    app::show_alert(u, 4, "Couldn't open folder", std::nullopt, reason);
  });
}

}  // namespace

// One map for each thread, so the picks are shared only among callers on the same thread. It lives
// in memory and is not written anywhere here, so a new start of the launcher begins without picks.
std::map<std::string, std::string>& last_tab() {
  thread_local std::map<std::string, std::string> tabs;
  return tabs;
}

// Returns the page in two parts, as the header is placed separately from the root by show. The
// root stacks the overlay over the body, and the overlay is also handed to the tabs through
// TabSource.
Page build(Ui& ui, const Instance& profile, app::UiAction back) {
  const std::string id = profile.id.value_or(std::string());
  const NodeId overlay = ui.stack_pane({});
  // The overlay covers the whole body, so it must not catch the mouse where it is empty; otherwise
  // no click would reach the tabs below.
  ui.node(overlay)->pick_on_bounds = 0;

  const NodeId back_button = icon_button(ui, "arrow-left", 16, 2.2, "Back");
  ui.set_style(back_button, "-fx-background-radius: 999; -fx-border-radius: 999;");
  on_action(ui, back_button, [back](Ui& u) {
    if (back && *back) (*back)(u);
  });
  const NodeId icon = ui.stack_pane({widgets::profile_icon(ui, profile, 36)});
  ui.set_style(icon, "-fx-border-color: rgba(255,255,255,0.1); -fx-border-radius: 10; -fx-background-radius: 10;");
  const NodeId title = ui.label(dori_ui::node::kLabel, "Label", {"label", "t-title-sm"}, profile.name.value_or(""));
  // A long profile name may then shrink instead of forcing the header wider.
  ui.set_min_width(title, 0);

  const NodeId settings = icon_button(ui, "settings", 18, 1.9, "Profile settings");
  ui.add_class(settings, "glass-button");
  ui.set_style(settings, kSquare);
  on_action(ui, settings, [profile, back](Ui& u) { instance_settings::show(u, profile, back); });
  const NodeId play = ui.button("Play");
  ui.set_graphic(play, ui.icon("play", dori_ui::color::Color::parse("#FFFFFF"), 15, 1.9));
  ui.add_class(play, "header-play");
  ui.set_style(play, "-fx-min-height: 38; -fx-pref-height: 38; -fx-background-radius: 11;");
  on_action(ui, play, [profile](Ui& u) { instance_settings::play_from_card(u, profile); });
  for (const NodeId node : {back_button, icon, settings}) ui.set_max_height(node, kUsePref);
  ui.set_min_width(play, kUsePref);

  const NodeId header = ui.hbox({back_button, icon, title}, 12);
  ui.set_alignment(header, Pos::CenterLeft);
  ui.add_class(header, "profile-header");
  ui.set_min_width(header, 0);

  const NodeId holder = ui.stack_pane({});
  ui.set_hgrow(holder, kGrowAlways);
  // A fresh cache for each built page, so tab contents are never carried over from an earlier
  // visit.
  const TabCache cache = std::make_shared<std::map<std::string, NodeId>>();

  const std::vector<CountedTab> counted_tabs = tab_folders(app::data_root(), id);
  const NodeId bar = ui.hbox({}, 4);
  ui.set_alignment(bar, Pos::CenterLeft);
  ui.add_class(bar, "profile-bar");
  const NodeId pill = ui.hbox({}, 2);
  ui.set_alignment(pill, Pos::CenterLeft);
  ui.add_class(pill, "tab-pill");
  ui.set_max_height(pill, kUsePref);
  ui.set_min_width(pill, kUsePref);

  // Still changeable here because the loop below fills in the tabs; the handlers later share it as
  // const.
  auto tabs = std::make_shared<Tabs>(Tabs{id, {}, TabSource{profile, cache, overlay}, holder});
  std::vector<FolderWatch> watch;
  std::vector<NodeId> buttons;
  for (const std::string_view name : kTabNames) {
    const NodeId button = ui.button(name);
    ui.set_classes(button, {"button", "snav", "no-motion"});
    ui.set_min_width(button, kUsePref);
    std::optional<NodeId> count;
    // Tabs without a counted folder find nothing here and keep a plain button.
    const auto counted = std::find_if(counted_tabs.begin(), counted_tabs.end(),
                                      [&](const CountedTab& c) { return c.tab == name; });
    if (counted != counted_tabs.end()) {
      count = ui.label(dori_ui::node::kLabel, "Label", {"label", "snav-count"}, "");
      // Counted by the poll's first scan, off the UI thread.
      const FolderWatch entry{counted->folder, *count, counted->files, std::nullopt, counted->mods};
      ui.set_graphic(button, *count);
      ui.set_content_display(button, dori_ui::css::ContentDisplay::Right);
      ui.set_graphic_text_gap(button, 7);
      watch.push_back(entry);
    }
    tabs->tabs.push_back(Tab{std::string(name), button, count});
    buttons.push_back(button);
  }
  ui.set_children(pill, buttons);
  for (const FolderWatch& entry : watch) {
    // Lets code elsewhere ask for a recount by folder path. The path is the key, so building the
    // same profile's page again replaces the entry with one for the new label.
    if (entry.files) folder_counters()[entry.folder] = count_refresher(entry);
  }
  start_folder_poll(ui, bar, watch, cache);

  const TabsPtr shared = tabs;
  // Wired up only after all tabs are in the list, since select_tab goes through every button to
  // move the active mark.
  for (const Tab& tab : shared->tabs) {
    on_action(ui, tab.button, [shared, name = tab.name](Ui& u) { select_tab(u, shared, name); });
  }

  const NodeId folder = icon_button(ui, "folder", 17, 1.9, "Open the profile's folder");
  ui.add_class(folder, "glass-button");
  ui.set_style(folder, kSquare);
  ui.set_max_height(folder, kUsePref);
  on_action(ui, folder, [id](Ui& u) { open_profile_folder(u, id); });
  ui.set_spacing(bar, 8);
  // The gap takes all spare width, which keeps the tabs at the left and pushes folder, settings
  // and Play to the right edge.
  ui.set_children(bar, {pill, [&] {
                          const NodeId gap = ui.region();
                          ui.set_hgrow(gap, kGrowAlways);
                          return gap;
                        }(),
                        folder, settings, play});
  // The left margin of 4 adds to the bar's spacing of 8, so Play stands 12 from the settings
  // button.
  ui.node(play)->margin = dori_ui::css::Insets{0, 0, 0, 4};

  const NodeId content = ui.vbox({holder}, 0);
  ui.set_vgrow(holder, kGrowAlways);
  ui.set_vgrow(content, kGrowAlways);
  const NodeId body = ui.vbox({bar, content}, 14);

  // A profile without a remembered tab opens on "Mods". The button handlers and the holder have to
  // exist by now, as select_tab uses them at once.
  const auto remembered = last_tab().find(id);
  select_tab(ui, shared, remembered == last_tab().end() ? std::string("Mods") : remembered->second);
  return Page{ui.stack_pane({body, overlay}), header};
}

void show(const app::AppPtr& app, Ui& ui, const Instance& profile) {
  // Read before anything below changes the app's state, above all before the nav rail is moved to
  // the library.
  const bool from_profiles = app->state().borrow()->page == "library";
  // Back leads to the page the profile was opened from: Profiles or Home.
  const app::UiAction back = std::make_shared<const std::function<void(Ui&)>>([from_profiles](Ui& u) {
    if (from_profiles) {
      library::show(app::app(), u);
    } else {
      home::show(app::app(), u);
    }
  });
  // The action holds its own copy of the profile, so running it builds the page again from the
  // profile as it was when opened.
  app->set_page_action(std::make_shared<const std::function<void(Ui&)>>(
      [profile](Ui& u) { show(app::app(), u, profile); }));
  app->select_profile_target(ui, profile);
  // Opened from elsewhere, the page still belongs under the library entry, so the rail has to
  // follow.
  if (!from_profiles) shell::nav_rail::set_active(app, ui, "library");
  const Page page = build(ui, profile, back);
  app->set_content(ui, page.root);
  app::set_page_header(ui, page.header);
  // The padding is set on the shell and not on the page's root, so it stays after this page until
  // something sets it again.
  const NodeId host = app->shell();
  ui.set_padding(host, {24, 32, 22, 32});
  ui.request_layout(host);
  ui.request_paint(host);
  app->shell_handles().backdrop->set_plain_top(ui, 76);
}

// Picks the tab by writing it as the remembered one before the page is built. It stays remembered,
// so the next plain visit opens on "Doctor" too unless another tab is picked.
void open_on_doctor(const app::AppPtr& app, Ui& ui, const Instance& profile) {
  last_tab()[profile.id.value_or(std::string())] = "Doctor";
  show(app, ui, profile);
}

// Picks in this order: the play target's record from the list, the target's own copy, the first
// profile of the list, and nothing when there is neither target nor profile.
std::optional<Instance> profile_to_show(const app::AppPtr& app) {
  // The profiles as the Play data last read them, on a worker.
  const std::shared_ptr<const app::PlayData> data = app->play_data();
  const std::vector<Instance>& profiles = data->profiles;
  if (const std::optional<app::PlayTarget> target = app->sync_play_target()) {
    const auto stored = std::find_if(profiles.begin(), profiles.end(),
                                     [&](const Instance& p) { return p.id == target->profile.id; });
    // The list's record wins over the copy inside the target; the copy serves only when no profile
    // in the list has its id.
    return stored != profiles.end() ? *stored : target->profile;
  }
  if (profiles.empty()) return std::nullopt;
  return profiles.front();
}

}  // namespace dori_launcher::screens::instance
