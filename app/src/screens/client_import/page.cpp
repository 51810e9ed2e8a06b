/*
 * Puts up the import page in two stages: a header with placeholder tiles at once, then, when a
 * background scan reports its sources, a card of launcher tiles in the same container. A tile with
 * one source goes straight on to show_source, while a tile with several first gets a row of chips,
 * one for each source. A shared PageState carries the choice from step to step; the container node
 * owns it and the click handlers hold it weakly. Its generation number goes up when a chip row is
 * started, so mod counts that arrive for an older row are dropped.
 */
#include "dori/launcher/screens/client_import/page.hpp"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "dori/core/data/client_import/counts.hpp"
#include "dori/core/data/client_import/scan.hpp"
#include "dori/launcher/screens/profile/page.hpp"
#include "dori/launcher/shell/nav_rail.hpp"
#include "dori/launcher/widgets/background.hpp"
#include "dori/launcher/widgets/reduced_motion.hpp"
#include "dori/launcher/widgets/skeleton.hpp"
#include "dori/launcher/widgets/small.hpp"
#include "dori/ui/anim/animation.hpp"
#include "dori/ui/css/values.hpp"
#include "dori/ui/event/event.hpp"
#include "dori/ui/node/kind.hpp"
#include "dori/ui/node/node.hpp"
#include "dori/ui/ui/ui.hpp"
#include "dori/ui/ui_motion/entrance.hpp"
#include "dori/utf8.hpp"
#include "motion.hpp"

namespace dori_launcher::screens::client_import {

using dori_ui::ui::Ui;
using dori_ui::css::Pos;

// The first field must equal a source's label exactly, because find_launcher, sources_of and
// launcher_order all compare by it. The order of the rows matters too: it is the order of the
// tiles within the found and the missing group, and the first kAlwaysShown rows are the ones shown
// even without a source.
const std::array<Launcher, 14> LAUNCHERS{{
    {"Minecraft Launcher", "minecraft", "M", "#5ba33b"},
    {"Lunar Client", "lunar", "L", "#6c74ff"},
    {"OneClient", "oneclient", "O", "#1a6bff"},
    {"Dawn Client", "dawn", "D", "#ff8a1f"},
    {"DeVovu Client", "devovu", "D", "#ef4a52"},
    {"Modrinth App", "modrinth", "M", "#1bd96a"},
    {"Prism / MultiMC", "prism", "P", "#b07cff"},
    {"CurseForge", "curseforge", "C", "#f16436"},
    {"LabyMod", "labymod", "L", "#2f6dff"},
    {"ATLauncher", "atlauncher", "A", "#4aa3df"},
    {"GDLauncher", "gdlauncher", "G", "#e8a33d"},
    {"FTB App", "ftb", "F", "#d63b3b"},
    {"Technic", "technic", "T", "#e2462f"},
    {"Other launchers", "other", "+", "#7a7f8c"},
}};

namespace {

constexpr std::string_view kTileTemplateNormal =
    "-fx-background-radius: 16; -fx-border-radius: 16; -fx-cursor: hand; "
    "-fx-background-color: rgba(255,255,255,0.05); -fx-border-color: rgba(255,255,255,0.08); -fx-border-width: 1;";
// Differs from the normal tile in the cursor alone; the dimmed look comes from the opacity that
// launcher_tile sets.
constexpr std::string_view kTileMissing =
    "-fx-background-radius: 16; -fx-border-radius: 16; -fx-cursor: default; "
    "-fx-background-color: rgba(255,255,255,0.05); -fx-border-color: rgba(255,255,255,0.08); -fx-border-width: 1;";
constexpr std::string_view kTileSelected =
    "-fx-background-radius: 16; -fx-border-radius: 16; -fx-cursor: hand; "
    "-fx-background-color: rgba(255,77,77,0.16); -fx-border-color: rgba(255,90,90,0.85); -fx-border-width: 2;";

// Idle and picked chips differ only in the background passed in, so both states come from here and
// a chip keeps its size when it is repainted.
std::string chip_style(std::string_view background) {
  return "-fx-background-radius: 20; -fx-padding: 6 14 6 14; -fx-cursor: hand; -fx-text-fill: white; "
         "-fx-background-color: " +
         std::string(background) + ";";
}

NodeId styled_label(Ui& ui, std::string_view text, std::string_view style) {
  const NodeId l = ui.label(dori_ui::node::kLabel, "Label", {}, text);
  ui.set_style(l, style);
  return l;
}

NodeId class_label(Ui& ui, std::string_view text, std::string_view cls, bool wrap) {
  const NodeId l = ui.label(dori_ui::node::kLabel, "Label", {std::string(cls)}, text);
  if (wrap) ui.set_wrap_text(l, true);
  return l;
}

// Gives a pointer into the constant table, valid for the whole run, or null for a name that is not
// in it. The comparison is exact, upper and lower case included.
const Launcher* find_launcher(std::string_view name) {
  const auto it = std::find_if(LAUNCHERS.begin(), LAUNCHERS.end(), [&](const Launcher& l) { return l.name == name; });
  return it == LAUNCHERS.end() ? nullptr : &*it;
}

// Copies the matching sources in the order of the scan. An empty result is what marks a launcher
// as missing in launcher_tile.
std::vector<Source> sources_of(const std::vector<Source>& sources, std::string_view name) {
  std::vector<Source> out;
  for (const Source& s : sources) {
    if (s.label == name) out.push_back(s);
  }
  return out;
}

// Every chip in the row is painted idle first, the clicked one included, and only then is the
// picked one coloured. In the other order the loop would wipe the highlight again.
void pick_profile(const app::AppPtr& app, Ui& ui, const StatePtr& state, NodeId row, NodeId chip,
                  const Source& source) {
  for (const NodeId other : ui.children(row)) ui.set_style(other, chip_style("rgba(255,255,255,0.07)"));
  ui.set_style(chip, chip_style("rgba(255,77,77,0.35)"));
  show_source(app, ui, state, source);
}

// The chip row of a launcher with several sources: the mod counts are taken
// on a background task, whose completion builds the chips.
void show_chips(const app::AppPtr& app, Ui& ui, const StatePtr& state, std::vector<Source> sources) {
  // The launcher card is the container's first child. show_sources must have put it there, as
  // front() on an empty list is undefined.
  const NodeId card = ui.children(state->container).front();
  for (const NodeId child : ui.children(card)) {
    // A row left from an earlier pick goes before the new one is added, otherwise both would stand
    // in the card under the same id.
    if (const auto* n = ui.node(child); n && n->id == "chips") ui.destroy(child);
  }
  const std::vector<NodeId> cards = ui.children(state->container);
  // Cards after the first belong to the source picked before. Their ids, the selection and the
  // choices in the state are cleared with them, so that no later step works on destroyed nodes or
  // on an old choice.
  for (std::size_t i = 1; i < cards.size(); ++i) ui.destroy(cards[i]);
  state->choose_card.reset();
  state->target_card.reset();
  state->selected.reset();
  state->choices.clear();
  // Marks this row as the current one. If the first pick gets number 1 and a second pick raises it
  // to 2 while the first count still runs, the first completion compares 1 with 2 and leaves.
  const std::uint64_t generation = ++state->generation;

  const NodeId row = ui.flow_pane({}, 8, 8);
  ui.set_id(row, "chips");
  ui.insert_child(card, Ui::kEnd, row);
  std::weak_ptr<PageState> weak = state;
  widgets::background(
      ui,
      [data_dir = app->env().data_dir, sources]() {
        // Runs off the UI thread and uses only the captured copies. The counts are pushed in the
        // order of the sources, which lets the completion pair them by index.
        std::vector<std::size_t> counts;
        for (const Source& s : sources) counts.push_back(dori_core::data::client_import::count_mods(s, data_dir));
        return counts;
      },
      [app, weak, row, generation, sources](Ui& u, std::vector<std::size_t> counts) {
        const StatePtr st = weak.lock();
        // The page may have gone, another launcher may have been picked, or the row may have been
        // destroyed while the mods were counted; each of these makes the counts useless.
        if (!st || st->generation != generation || !u.live(row)) return;
        for (std::size_t i = 0; i < sources.size(); ++i) {
          const NodeId chip = u.button(chip_text(sources[i], counts[i]));
          u.set_style(chip, chip_style("rgba(255,255,255,0.07)"));
          widgets::on_action(u, chip, [app, weak, row, chip, source = sources[i]](Ui& v) {
            if (const StatePtr s = weak.lock()) pick_profile(app, v, s, row, chip, source);
          });
          u.insert_child(row, Ui::kEnd, chip);
        }
        if (!widgets::reduced_motion()) dori_ui::ui_motion::enter(u, row);
      });
}

// Repaints the tiles and then chooses the next step by the number of sources. An empty list only
// changes the style, but launcher_tile disables such tiles.
void pick_launcher(const app::AppPtr& app, Ui& ui, const StatePtr& state, NodeId tile,
                   const std::vector<Source>& sources) {
  if (const auto* n = ui.node(tile); n && n->parent) {
    for (const NodeId other : ui.children(*n->parent)) {
      // Disabled tiles are the missing ones. They keep their own style, since the normal one would
      // give them the hand cursor back.
      if (other == tile || ui.node(other)->disabled) continue;
      ui.set_style(other, kTileTemplateNormal);
    }
  }
  ui.set_style(tile, kTileSelected);
  if (sources.size() == 1) {
    show_source(app, ui, state, sources.front());
  } else if (sources.size() > 1) {
    show_chips(app, ui, state, sources);
  }
}

NodeId launcher_tile(const app::AppPtr& app, Ui& ui, const StatePtr& state, const Launcher& launcher,
                     std::vector<Source> sources) {
  // Worked out before anything else because the list is moved into the click handler at the end
  // and must not be read after that.
  const bool found = !sources.empty();
  const NodeId logo = source_icon(ui, launcher.name, 48);
  const NodeId name = styled_label(ui, launcher.name, "-fx-font-weight: 700; -fx-text-fill: white; -fx-font-size: 12px;");
  ui.set_wrap_text(name, true);
  ui.set_alignment(name, Pos::Center);
  ui.node(name)->style.edit().text_alignment = dori_ui::css::TextAlignment::Center;
  const NodeId status =
      found ? styled_label(ui, "Found",
                           "-fx-background-color: rgba(70,210,120,0.18); -fx-text-fill: #6fe39a; "
                           "-fx-background-radius: 8; -fx-padding: 1 8 1 8; -fx-font-size: 10px; -fx-font-weight: 800;")
            : styled_label(ui, "Not on this PC", "-fx-text-fill: rgba(255,255,255,0.4); -fx-font-size: 10px;");
  const NodeId column = ui.vbox({logo, name, status}, 8);
  ui.set_alignment(column, Pos::Center);
  const NodeId tile = ui.button("");
  ui.add_class(tile, "import-tile");
  ui.set_graphic(tile, column);
  ui.set_pref_size(tile, 140, 128);
  if (found) {
    ui.set_style(tile, kTileTemplateNormal);
  } else {
    ui.set_style(tile, kTileMissing);
    ui.set_disable(tile, true);
    ui.set_opacity(tile, 0.45);
  }
  // A missing tile gets the factor 1.0, so hovering leaves it as it is. A found one grows from 140
  // to 147 pixels in width and returns to 1.0 when the pointer leaves.
  const double grow = found ? 1.05 : 1.0;
  ui.set_event_handler(tile, dori_ui::event::EventType::Entered,
                       [tile, grow](Ui& u, dori_ui::event::InputEvent&) { motion::scale_once(u, tile, grow, 140); });
  ui.set_event_handler(tile, dori_ui::event::EventType::Exited,
                       [tile](Ui& u, dori_ui::event::InputEvent&) { motion::scale_once(u, tile, 1.0, 140); });
  std::weak_ptr<PageState> weak = state;
  widgets::on_action(ui, tile, [app, weak, tile, sources = std::move(sources)](Ui& u) {
    if (const StatePtr s = weak.lock()) pick_launcher(app, u, s, tile, sources);
  });
  return tile;
}

}  // namespace

// Returns indices into LAUNCHERS with the found ones first. The stable sort keeps the table's
// order inside both groups: with sources for Modrinth App alone, index 5, the result is 5, 0, 1,
// 2, 3, 4, 6 and so on up to 13.
std::vector<std::size_t> launcher_order(const std::vector<Source>& sources) {
  std::vector<std::size_t> order(LAUNCHERS.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  const auto missing = [&](std::size_t i) {
    return std::none_of(sources.begin(), sources.end(), [&](const Source& s) { return s.label == LAUNCHERS[i].name; });
  };
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return !missing(a) && missing(b); });
  return order;
}

// Draws a coloured circle with a letter on it. A name outside the table gets the default red and
// its own first character, and an empty name leaves the circle blank.
NodeId source_icon(Ui& ui, std::string_view name, double size) {
  const Launcher* launcher = find_launcher(name);
  std::string letter;
  std::string colour = "#ff4d4d";
  if (launcher) {
    letter = launcher->letter;
    colour = launcher->colour;
  } else if (!name.empty()) {
    // The first character, a whole UTF-8 sequence.
    letter = name.substr(0, dori::utf8::char_end(name, 1));
  }
  const NodeId circle = ui.circle(size * 0.5);
  ui.set_fill(circle, dori_ui::css::Paint{dori_ui::color::Color::parse(colour)});
  // The letter scales with the icon: size 48 gives a radius of 24 and a font of 21.6, rounded to
  // 22 pixels.
  const long font = std::lround(size * 0.45);
  const NodeId text = styled_label(
      ui, letter, "-fx-font-size: " + std::to_string(font) + "px; -fx-font-weight: 900; -fx-text-fill: white;");
  const NodeId icon = ui.stack_pane({circle, text});
  ui.add_class(icon, "import-logo");
  return icon;
}

// The heading row is the card's first child and the content its second. Whatever is added later
// with kEnd, such as the chip row or the hint, lands below them.
NodeId step_card(Ui& ui, std::string_view number, std::string_view title, NodeId content) {
  const NodeId badge = styled_label(ui, number,
                                    "-fx-background-color: linear-gradient(to bottom right, #ff4d4d, #b71c1c); "
                                    "-fx-background-radius: 14; -fx-text-fill: white; -fx-font-weight: 900;");
  ui.set_min_size(badge, 28, 28);
  ui.set_alignment(badge, Pos::Center);
  const NodeId heading = styled_label(ui, title, "-fx-font-size: 16px; -fx-font-weight: 800; -fx-text-fill: white;");
  const NodeId head = ui.hbox({badge, heading}, 10);
  ui.set_alignment(head, Pos::CenterLeft);
  const NodeId card = ui.vbox({head, content}, 14);
  ui.add_class(card, "settings-card");
  ui.set_padding(card, {18, 18, 18, 18});
  return card;
}

// Joins the parts that tell something, with a dot between them. A source named Survival with
// version 1.20.1, loader quilt and 42 mods reads Survival, 1.20.1, Quilt, 42 mods; with loader
// fabric and no mods only the name and version remain.
std::string chip_text(const Source& source, std::size_t mods) {
  constexpr std::string_view kDot = "  \u00b7  ";
  std::string out = source.name;
  // A version that already occurs in the name is not repeated, so a source called Pack 1.20.1
  // shows it once. An empty version is found in every name and therefore adds nothing.
  if (source.version && source.name.find(*source.version) == std::string::npos) {
    out += std::string(kDot) + *source.version;
  }
  // The test for an empty loader has to come before the first letter is changed below, which reads
  // loader[0].
  if (source.loader && *source.loader != "fabric" && !source.loader->empty()) {
    std::string loader = *source.loader == "neoforge" ? "NeoForge" : *source.loader;
    // The cast to unsigned char is needed because toupper is undefined for negative values, which
    // a plain char may hold.
    if (loader != "NeoForge") loader[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(loader[0])));
    out += std::string(kDot) + loader;
  }
  if (mods > 0) out += std::string(kDot) + std::to_string(mods) + " mods";
  return out;
}

// Completion of the scan. The user may have left the page in the meantime, so a dead container
// ends it before any state is made.
void show_sources(const app::AppPtr& app, Ui& ui, NodeId container, std::vector<Source> sources) {
  if (!ui.live(container)) return;
  auto state = std::make_shared<PageState>();
  state->sources = std::move(sources);
  state->container = container;
  std::weak_ptr<app::App> weak_app = app;
  // Holds the app weakly, so the state kept by the container does not keep the app alive.
  state->open_profile = [weak_app](Ui& u, const dori_core::instance::Instance& profile) {
    if (const app::AppPtr a = weak_app.lock()) screens::instance::show(a, u, profile);
  };
  // The handlers hold the state; the container holds them.
  ui.set_data(container, state);

  const NodeId tiles = ui.flow_pane({}, 12, 12);
  // Reads state->sources, which is why the list is moved into the state first. A source whose
  // label matches no row of the table gets no tile.
  for (const std::size_t i : launcher_order(state->sources)) {
    std::vector<Source> mine = sources_of(state->sources, LAUNCHERS[i].name);
    // Launchers early in the table appear dimmed when missing; the later ones appear only if
    // something was found for them.
    if (mine.empty() && i >= kAlwaysShown) continue;
    ui.insert_child(tiles, Ui::kEnd, launcher_tile(app, ui, state, LAUNCHERS[i], std::move(mine)));
  }
  const NodeId card = step_card(ui, "1", "Where are you coming from?", tiles);
  if (state->sources.empty()) {
    ui.insert_child(card, Ui::kEnd,
                    class_label(ui, "We didn't find another launcher with anything to bring over on this PC.",
                                "settings-row-hint", true));
  }
  ui.replace_children(container, {card});
  // A scripted run skips the entrance and opens the last source by itself, without a click. This
  // comes after the card is in the container, so the page is complete by then.
  if (!app->scripted()) {
    if (!widgets::reduced_motion()) motion::stagger_in(ui, ui.children(tiles), 10);
  } else if (!state->sources.empty()) {
    show_source(app, ui, state, state->sources.back());
  }
}

void build(const app::AppPtr& app, Ui& ui) {
  app->set_page_fn(&build);
  shell::nav_rail::set_active(app, ui, "library");
  std::weak_ptr<app::App> weak_app = app;
  const NodeId back = widgets::back_button(ui, "Home", std::make_shared<const std::function<void(Ui&)>>([weak_app](Ui& u) {
                                             if (const app::AppPtr a = weak_app.lock()) a->navigate(u, "home");
                                           }));
  const NodeId titles = ui.vbox({class_label(ui, "Switch to Dori Client", "page-title", false),
                                 class_label(ui, "Bring your keybinds, servers and mods along in a few clicks.",
                                             "page-subtitle", false)},
                                2);
  const NodeId header = ui.hbox({back, titles}, 14);
  ui.set_alignment(header, Pos::CenterLeft);
  // This container stays in place for the life of the page. The label and the placeholder tiles in
  // it are replaced when the scan is done, and the header is left alone.
  const NodeId container = ui.vbox(
      {class_label(ui, "Looking for your other launchers...", "page-subtitle", false), skeleton::tiles(ui, 7, 132, 128)},
      16);
  const NodeId content = ui.vbox({header, container}, 20);
  ui.set_padding(content, {4, 4, 24, 4});
  const NodeId pane = ui.scroll_pane(content);
  ui.set_fit_to_width(pane);
  ui.add_class(pane, "scroll-pane");
  ui.set_vgrow(pane, 2);  // always
  const NodeId root = ui.vbox({pane}, 0);
  ui.add_class(root, "client-import-page");
  app->set_content(ui, root);

  // Started after the content is set. The worker gets its own copy of the environment, and the
  // completion does nothing if the app has gone.
  widgets::background(
      ui, [env = app->env()]() { return dori_core::data::client_import::scan(env); },
      [weak_app, container](Ui& u, std::vector<Source> sources) {
        if (const app::AppPtr a = weak_app.lock()) show_sources(a, u, container, std::move(sources));
      });
}

}  // namespace dori_launcher::screens::client_import
