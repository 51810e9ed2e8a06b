/*
 * Builds the pieces that rows and cards of installed files are put together from: labels, badge,
 * switch, tooltips, the card frame and the file facts behind them. A file's size and modification
 * time come from file_facts; the size becomes label text, and the time goes into the key under
 * which the author is cached. An author label is returned at once and filled in later, when a
 * background lookup has ended. The built-in feature check is a plain table search that touches no
 * widget until a badge is made from its result.
 */
#include "dori/launcher/screens/profile/packs/row_pieces.hpp"

#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <climits>
#include <limits>
#include <map>
#include <utility>

#include "dori/core/files/text.hpp"
#include "dori/core/unicode_case.hpp"
#include "dori/launcher/app/app.hpp"
#include "dori/launcher/common/res.hpp"
#include "dori/launcher/screens/profile/format_count.hpp"
#include "dori/launcher/screens/profile/packs/file_ops.hpp"
#include "dori/launcher/screens/profile/packs/lookups.hpp"
#include "dori/launcher/widgets/background.hpp"
#include "dori/launcher/widgets/icons.hpp"
#include "dori/ui/event/event_kind.hpp"
#include "dori/ui/layout/area.hpp"
#include "dori/ui/node/kind.hpp"
#include "dori/ui/node/node.hpp"
#include "dori/ui/ui/ui.hpp"
#include "dori/unicode_space.hpp"

namespace dori_launcher::screens::instance::packs {

namespace {

using dori_ui::ui::Ui;
using Feature = std::pair<std::string_view, std::string_view>;

// A size limit that is the node's preferred size.
using dori_ui::layout::kUsePref;

// Compared whole with the lowercased slug, so entries must be lower case: "zoomify" matches,
// "zoomify-extra" does not. The array size is written by hand and has to grow with the list.
constexpr std::array<Feature, 47> kSlugs = {{
    {"xaeros-world-map", "World Map & Minimap"},
    {"xaeros-minimap", "World Map & Minimap"},
    {"journeymap", "World Map & Minimap"},
    {"voxelmap-updated", "World Map & Minimap"},
    {"voxelmap", "World Map & Minimap"},
    {"antique-atlas", "World Map & Minimap"},
    {"autoreconnect", "Auto Reconnect"},
    {"auto-reconnect", "Auto Reconnect"},
    {"autoreconnect-reforged", "Auto Reconnect"},
    {"auto-reconnect-mod", "Auto Reconnect"},
    {"shulkerboxtooltip", "Shulker Preview"},
    {"shulker-box-tooltip", "Shulker Preview"},
    {"shulker-tooltip", "Shulker Preview"},
    {"betterf3", "Better F3"},
    {"zoomify", "Zoom"},
    {"ok-zoomer", "Zoom"},
    {"logical-zoom", "Zoom"},
    {"wi-zoom", "Zoom"},
    {"freelook", "Free Look"},
    {"perspective-mod", "Free Look"},
    {"perspective", "Free Look"},
    {"f5-fix", "Free Look"},
    {"keystrokes", "Keystrokes & CPS"},
    {"cps-display", "Keystrokes & CPS"},
    {"mouse-buttons", "Keystrokes & CPS"},
    {"fullbright", "Full Bright"},
    {"gamma-utils", "Full Bright"},
    {"brightness-slider", "Full Bright"},
    {"statuseffecttimer", "Potion Effect Timers"},
    {"status-effect-timer", "Potion Effect Timers"},
    {"effect-timer", "Potion Effect Timers"},
    {"durability-viewer", "Armor Durability"},
    {"armor-hud", "Armor Durability"},
    {"durabilityviewer", "Armor Durability"},
    {"toggle-sprint-display", "Toggle Sprint"},
    {"togglesprint", "Toggle Sprint"},
    {"custom-crosshair-mod", "Custom Crosshair"},
    {"dynamic-crosshair", "Custom Crosshair"},
    {"waypoints", "Waypoints"},
    {"hitboxes", "Hitbox Visualizer"},
    {"chunk-borders", "Chunk Boundary Overlay"},
    {"replaymod", "Dori Rewind (replays)"},
    {"flashback", "Dori Rewind (replays)"},
    {"chat-heads", "Chat Heads"},
    {"dynamic-fps", "Dynamic FPS (Performance Boost)"},
    {"better-ping-display", "Ping Display"},
    {"animatium", "Old Animations"},
}};

// Searched in this order: the first pattern found in the name wins.
constexpr std::array<Feature, 69> kNamePatterns = {{
    {"xaero's world map", "World Map & Minimap"},
    {"xaero's minimap", "World Map & Minimap"},
    {"journeymap", "World Map & Minimap"},
    {"voxelmap", "World Map & Minimap"},
    {"autoreconnect", "Auto Reconnect"},
    {"auto reconnect", "Auto Reconnect"},
    {"shulkerboxtooltip", "Shulker Preview"},
    {"shulker box tooltip", "Shulker Preview"},
    {"shulker tooltip", "Shulker Preview"},
    {"betterf3", "Better F3"},
    {"better f3", "Better F3"},
    {"zoomify", "Zoom"},
    {"ok zoomer", "Zoom"},
    {"freelook", "Free Look"},
    {"free look", "Free Look"},
    {"replay mod", "Dori Rewind (replays)"},
    {"flashback", "Dori Rewind (replays)"},
    {"chat heads", "Chat Heads"},
    {"dynamic fps", "Dynamic FPS (Performance Boost)"},
    {"better ping display", "Ping Display"},
    {"ping display", "Ping Display"},
    {"animatium", "Old Animations"},
    {"old animations", "Old Animations"},
    {"1.7 animations", "Old Animations"},
    {"item physic", "Item Physics"},
    {"itemphysic", "Item Physics"},
    {"motion blur", "Motion Blur"},
    {"motionblur", "Motion Blur"},
    {"low fire", "Low Fire"},
    {"lower fire", "Low Fire"},
    {"lowfire", "Low Fire"},
    {"hit color", "Hit Color"},
    {"hitcolor", "Hit Color"},
    {"damage indicator", "Damage Numbers & Health Indicator"},
    {"damage number", "Damage Numbers & Health Indicator"},
    {"health indicator", "Damage Numbers & Health Indicator"},
    {"healthindicator", "Damage Numbers & Health Indicator"},
    {"totem counter", "Totem Pop Counter"},
    {"totem pop", "Totem Pop Counter"},
    {"tnt timer", "TNT Timer"},
    {"tnttimer", "TNT Timer"},
    {"chunk animator", "Chunk Animator"},
    {"keystrokes", "Keystrokes & CPS"},
    {"cps display", "Keystrokes & CPS"},
    {"fps display", "FPS Counter"},
    {"fps counter", "FPS Counter"},
    {"fps hud", "FPS Counter"},
    {"coordinates display", "Coordinates"},
    {"coords hud", "Coordinates"},
    {"coordinates hud", "Coordinates"},
    {"no fog", "Time, Weather & Fog"},
    {"nofog", "Time, Weather & Fog"},
    {"time changer", "Time, Weather & Fog"},
    {"light overlay", "Light Level Overlay"},
    {"lightoverlay", "Light Level Overlay"},
    {"light level overlay", "Light Level Overlay"},
    {"autogg", "Auto GG"},
    {"auto gg", "Auto GG"},
    {"better tab", "Better Tab List"},
    {"better tablist", "Better Tab List"},
    {"durability viewer", "Armor Durability"},
    {"armor hud", "Armor Durability"},
    {"armorhud", "Armor Durability"},
    {"status effect timer", "Potion Effect Timers"},
    {"effect timer", "Potion Effect Timers"},
    {"potion timer", "Potion Effect Timers"},
    {"toggle sprint", "Toggle Sprint"},
    {"togglesprint", "Toggle Sprint"},
    {"shulker preview", "Shulker Preview"},
}};

// Cache key -> author text; the UI thread's, kept for the process.
std::map<std::string, std::string>& author_line_cache() {
  // The map is thread-local, so a call from a worker thread would see a different, empty cache.
  // Entries are read and written on the UI side of the lookup.
  thread_local std::map<std::string, std::string> cache;
  return cache;
}

// An unknown author clears the label instead of leaving a bare "by ".
void show_author(Ui& ui, NodeId label, const std::string& author) {
  ui.set_text(label, author.empty() ? std::string() : "by " + author);
}

NodeId plain_label(Ui& ui, std::string_view text) {
  return ui.label(dori_ui::node::kLabel, "Label", {"label"}, text);
}

// The caller picks the delay before showing: 150 ms for the badge, 350 for descriptions, 1000 for
// the switch. Hiding takes 200 ms throughout.
dori_ui::ui::Tooltip tooltip(std::string text, std::uint64_t show_ms) {
  auto tip = dori_ui::ui::Tooltip::make(std::move(text));
  tip.show_delay_ms = show_ms;
  tip.hide_delay_ms = 200;
  return tip;
}

}  // namespace

// The modification time is part of the key, so a file replaced under the same path gets a new key
// and does not inherit the old author. Times before the epoch count as 0: -5 ends the key in "@0".
std::string author_key(const std::filesystem::path& path, std::int64_t modified_ms) {
  return path.string() + "@" + std::to_string(modified_ms < 0 ? 0 : modified_ms);
}

// Returns an empty label straight away; the text comes from the cache or from a lookup that ends
// later. Without facts there is no modification time to build a key from, so no lookup starts and
// the label stays empty.
NodeId author_label(Ui& ui, const std::filesystem::path& path, const std::optional<FileFacts>& facts,
                    const std::optional<std::string>& project_id) {
  const NodeId label = plain_label(ui, "");
  ui.add_class(label, "mod-author");
  // A minimum of 0 lets the layout make the label narrower than its text, which is what brings the
  // ellipsis into play.
  ui.set_min_width(label, 0);
  if (dori_ui::node::Node* n = ui.node(label)) n->style.edit().text_overrun = dori_ui::text::OverrunStyle::Ellipsis;
  if (!facts) return label;
  std::string key = author_key(path, facts->modified_ms);
  if (const auto hit = author_line_cache().find(key); hit != author_line_cache().end()) {
    show_author(ui, label, hit->second);
    return label;
  }
  // The worker gets its own copies of path and project id and leaves the widgets alone. Two labels
  // built for the same key before the first answer arrives each start a lookup; the later answer
  // overwrites the earlier one.
  widgets::background(
      ui, [path, project_id] { return lookup_author(path, project_id); },
      [label, key = std::move(key)](Ui& u, std::string author) {
        // An empty author is cached too, so a file with no known author is not looked up again
        // until its modification time changes.
        author_line_cache().insert_or_assign(key, author);
        show_author(u, label, author);
      });
  return label;
}

// Tries the slug first, as it must match a table entry whole, then looks for a pattern anywhere in
// the name. Slug "ok-zoomer" gives "Zoom" at once; with no slug, "Better F3 Plus" contains "better
// f3" and gives "Better F3". A slug that is not in the table still falls through to the name. The
// returned view points at a string literal, so it stays valid.
std::optional<std::string_view> builtin_feature(const std::optional<std::string>& slug, std::string_view name) {
  if (slug) {
    const std::string wanted = dori_core::unicode_case::lower(*slug);
    for (const auto& [s, feature] : kSlugs) {
      if (s == wanted) return feature;
    }
  }
  const std::string lowered = dori_core::unicode_case::lower(name);
  for (const auto& [pattern, feature] : kNamePatterns) {
    if (lowered.find(pattern) != std::string::npos) return feature;
  }
  return std::nullopt;
}

// Creates no node when no feature matches, so the caller must test the result before placing it.
std::optional<NodeId> builtin_badge(Ui& ui, const std::optional<std::string>& slug, std::string_view name) {
  const std::optional<std::string_view> feature = builtin_feature(slug, name);
  if (!feature) return std::nullopt;
  const NodeId badge = plain_label(ui, "BUILT IN");
  ui.set_graphic(badge, ui.image_view(res::image("logo.png", 12, 12)));
  ui.set_graphic_text_gap(badge, 5);
  ui.add_class(badge, "builtin-badge");
  ui.set_tooltip(badge, tooltip("Dori already has " + std::string(*feature) +
                                    " - turn it on in game with Right Shift, no extra mod needed.",
                                150));
  return badge;
}

// The tick means enabled, the inverse of the disabled flag. Tick and tooltip describe the state at
// build time; the click itself is handled by set_file_enabled, which receives the box and the
// refresh callback.
NodeId enabled_check_box(Ui& ui, const PackTabPtr& tab, const std::filesystem::path& path, bool disabled,
                         const ListRefresh& refresh) {
  const NodeId box = ui.check_box("");
  ui.set_selected(box, !disabled);
  ui.set_tooltip(box, tooltip(disabled ? "Disabled - click to enable" : "Enabled - click to disable without removing it",
                              1000));
  // The handler runs long after this call has returned, so it holds copies of the tab, the path
  // and the refresh callback rather than references.
  ui.set_event_handler(box, dori_ui::event::EventType::Action,
                       [tab, path, box, refresh](Ui& u, dori_ui::event::InputEvent&) {
                         set_file_enabled(u, tab->profile, path, box, refresh);
                       });
  return box;
}

// Stacks header, middle line and footer. The footer is returned beside the root so that the caller
// can still work on it, as place_entry does when it passes both to the card's selection check.
std::pair<NodeId, NodeId> card(Ui& ui, const CardParts& parts) {
  ui.add_class(parts.title, "mod-card-title");
  ui.set_min_width(parts.title, 0);
  ui.set_wrap_text(parts.title, true);
  // The title may wrap, but the height limit keeps a long name from stretching the card.
  ui.set_max_height(parts.title, 36);

  const NodeId names = ui.vbox({parts.title, parts.subtitle}, 2);
  ui.set_alignment(names, dori_ui::css::Pos::CenterLeft);
  // Both the title and this box need a minimum of 0; otherwise a long name would hold the column
  // wide and push the trailing node out. The box also takes the header's spare width.
  ui.set_min_width(names, 0);
  ui.set_hgrow(names, 2);

  const NodeId header = ui.hbox({parts.icon, names}, 10);
  if (parts.trailing) {
    // Capped at its preferred height, so the header row cannot stretch it.
    ui.set_max_height(*parts.trailing, kUsePref);
    ui.insert_child(header, UINT64_MAX, *parts.trailing);
  }
  ui.set_alignment(header, dori_ui::css::Pos::CenterLeft);
  ui.set_min_height(header, 44);

  ui.set_alignment(parts.middle, dori_ui::css::Pos::CenterLeft);
  ui.set_min_height(parts.middle, 20);

  std::vector<NodeId> footer_nodes = parts.left;
  // An empty region that grows takes up the free space, which keeps the left nodes and the right
  // nodes at opposite ends of the footer.
  const NodeId gap = ui.region();
  ui.set_hgrow(gap, 2);
  footer_nodes.push_back(gap);
  footer_nodes.insert(footer_nodes.end(), parts.right.begin(), parts.right.end());
  const NodeId footer = ui.hbox(footer_nodes, 6);
  ui.set_alignment(footer, dori_ui::css::Pos::CenterLeft);
  ui.set_min_height(footer, 28);

  const NodeId body = ui.vbox({header, parts.middle, footer}, 8);
  const NodeId root = ui.stack_pane({body});
  ui.add_class(root, "mod-card");
  return {root, footer};
}

NodeId stat_label(Ui& ui, std::string_view icon, std::uint64_t count) {
  // The cap comes before the cast: a count of 2^64 - 1 becomes 9223372036854775807, where a bare
  // cast would give -1.
  const auto shown = static_cast<std::int64_t>(std::min<std::uint64_t>(count, INT64_MAX));
  const NodeId label = ui.label(dori_ui::node::kLabel, "Label", {"label", "mod-stat"}, format_count(shown));
  ui.set_graphic(label, ui.icon(icon, dori_ui::color::Color::parse("#8F8B93"), 12, 1.9));
  ui.set_graphic_text_gap(label, 5);
  ui.set_min_width(label, -std::numeric_limits<double>::infinity());  // its preferred width
  return label;
}

// Missing text, or text made of whitespace alone, leaves the node's tooltip as it was.
void description_tooltip(Ui& ui, NodeId node, const std::optional<std::string>& text) {
  if (!text) return;
  const std::string_view trimmed = dori::unicode_space::trim(*text);
  if (trimmed.empty()) return;
  // The trimmed view points into the caller's text, so the tooltip gets a string of its own.
  auto tip = tooltip(std::string(trimmed), 350);
  tip.style = std::make_shared<const std::string>("-fx-max-width: 320px;");
  tip.wrap_text = true;
  ui.set_tooltip(node, std::move(tip));
}

// Uses lstat, so a symbolic link reports its own size and time, not its target's, and a dangling
// link still has facts. Any failure, such as a file that is gone, gives nullopt.
std::optional<FileFacts> file_facts(const std::filesystem::path& path) {
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0) return std::nullopt;
  return file_facts(st);
}

// The time is in whole milliseconds since the epoch: 1000 s and 250,999,999 ns give 1,000,250,
// with the rest of the nanoseconds dropped.
FileFacts file_facts(const struct stat& st) {
  return FileFacts{static_cast<std::uintmax_t>(st.st_size),
                   static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000 + st.st_mtim.tv_nsec / 1'000'000};
}

// Counts 1,048,576 bytes to the megabyte, so 1,572,864 bytes become 1.5. Without facts the text is
// empty, not "0 MB".
std::string size_text(const std::optional<FileFacts>& facts) {
  if (!facts) return {};
  return dori_core::files::format_decimal(static_cast<double>(facts->bytes) / 1'048'576.0, 1) + " MB";
}

// Puts two nodes in the same place and shows one at a time. Callers change only the visibility of
// the second; the first follows through the listener, which runs on a change and does not set the
// starting state. The width is fixed at 132, so a swap does not move the neighbours.
NodeId swap_stack(Ui& ui, NodeId first, NodeId second) {
  ui.on(second, dori_ui::event::kVisibilityChanged, [first](Ui& u, NodeId shown) {
    const dori_ui::node::Node* s = u.node(shown);
    dori_ui::node::Node* f = u.node(first);
    // Stops when either node is gone or the two already differ, so no event is fired without a
    // change.
    if (!s || !f || f->visible == !s->visible) return;
    // Only the flag: the first node keeps its place in the layout.
    f->visible = !s->visible;
    // A node that vanishes under the pointer gets no chance to end its hover or press by itself.
    if (!f->visible) u.clear_pointer_state(first);
    u.request_layout(first);
    // The flag was written directly on the node, so listeners of the first node have to be told
    // here.
    u.fire(first, dori_ui::event::kVisibilityChanged);
  });
  const NodeId stack = ui.stack_pane({first, second});
  ui.set_child_alignment(first, dori_ui::css::Pos::CenterRight);
  ui.set_child_alignment(second, dori_ui::css::Pos::CenterRight);
  ui.set_min_width(stack, 132);
  ui.set_pref_width(stack, 132);
  ui.set_max_width(stack, 132);
  return stack;
}

// Reads the theme on each call, so a node coloured earlier keeps its old colour until it is filled
// again. The app must already exist.
dori_canvas::color::Color text_color() { return widgets::argb_colour(app::app()->theme().text); }

}  // namespace dori_launcher::screens::instance::packs
