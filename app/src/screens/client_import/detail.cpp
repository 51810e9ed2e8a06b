// The source detail: step card 2 with a toggle tile per kind the source
// holds and its mods, step card 3 with the target and "Bring it over".

#include <algorithm>

#include <limits>

#include "detail.hpp"
#include "dori/core/data/client_import/counts.hpp"
#include "dori/launcher/widgets/background.hpp"
#include "dori/launcher/widgets/reduced_motion.hpp"
#include "dori/launcher/widgets/small.hpp"
#include "dori/ui/node/kind.hpp"
#include "dori/ui/node/node.hpp"
#include "dori/ui/ui/ui.hpp"
#include "dori/ui/ui_motion/entrance.hpp"
#include "dori/ui/layout/area.hpp"
#include "motion.hpp"

namespace dori_launcher::screens::client_import {

using dori_ui::css::Pos;
using dori_ui::ui::Ui;
namespace ci = dori_core::data::client_import;

// The version box lists these in this order, and its selected index is turned back into a version
// through this same array.
const std::array<std::string_view, 9> kVersions{"1.8.9",   "1.9.4",   "1.21.1", "1.21.4", "1.21.10",
                                                "1.21.11", "26.1",    "26.2",   "26.3"};

namespace {

constexpr std::string_view kFieldLabel = "-fx-text-fill: rgba(255,255,255,0.55); -fx-font-size: 11px;";

struct KindInfo {
  std::string_view label;
  std::string_view icon;
};
// Indexed by the numeric value of ChoiceKind, so the rows must stay in the order of that enum. A
// new kind needs a row here and a field at the same position in import_choices.
constexpr KindInfo kKinds[] = {
    {"Keybinds & settings", "keyboard"}, {"Servers", "server"}, {"Mods", "package"},
    {"Mod settings", "settings"},        {"Resource packs", "image"}, {"Shaders", "sparkles"},
    {"Worlds", "globe"},
};

using dori_ui::layout::kUsePref;

void scale(Ui& ui, NodeId node, double by) {
  ui.set_transform_field(node, &dori_ui::node::Node::scale_x, by);
  ui.set_transform_field(node, &dori_ui::node::Node::scale_y, by);
}

// The path's own type, a link being a link.
bool plain(const std::filesystem::path& path, std::filesystem::file_type type) {
  // The error code overload keeps a missing or unreadable path from throwing; its type then
  // matches neither a regular file nor a folder, and the answer is false.
  std::error_code ec;
  return std::filesystem::symlink_status(path, ec).type() == type;
}

NodeId styled(Ui& ui, std::string_view text, std::string_view style) {
  const NodeId l = ui.label(dori_ui::node::kLabel, "Label", {}, text);
  ui.set_style(l, style);
  return l;
}

// A kind with no entry in choices counts as off, just like one switched off.
bool is_on(const PageState& state, ChoiceKind kind) {
  return std::any_of(state.choices.begin(), state.choices.end(),
                     [&](const auto& c) { return c.first == kind && c.second; });
}

// The nodes of one tile that change with its state. The click handler keeps a copy, so it can
// restyle them without searching the tree.
struct TileParts {
  NodeId tile, icon_box, icon, check;
};

// Draws the tile from the state instead of flipping what is on screen, so it serves both for the
// first look and after each click. The choice must be stored before this is called.
void apply_choice_look(Ui& ui, const PageState& state, const TileParts& parts, ChoiceKind kind) {
  const bool on = is_on(state, kind);
  const std::string look = std::string("-fx-background-radius: 16; -fx-border-radius: 16; -fx-cursor: hand; ") +
                           (on ? "-fx-background-color: rgba(255,77,77,0.16); -fx-border-color: rgba(255,90,90,0.85); "
                                 "-fx-border-width: 2;"
                               : "-fx-background-color: rgba(255,255,255,0.05); -fx-border-color: "
                                 "rgba(255,255,255,0.08); -fx-border-width: 1;");
  ui.set_style(parts.tile, look + " -fx-alignment: center-left; -fx-padding: 8 12 8 10;");
  ui.set_style(parts.icon_box, std::string("-fx-background-radius: 12; -fx-background-color: ") +
                                   (on ? "rgba(255,77,77,0.25);" : "rgba(255,255,255,0.06);"));
  const auto colour = on ? dori_ui::color::Color::parse("#ff8080") : dori_ui::color::Color{1, 1, 1, 0.6};
  // The icon's colour sits in the strokes of its SVG paths, so each path is set on its own.
  for (const NodeId path : ui.lookup_all(parts.icon, "SVGPath")) ui.set_stroke(path, dori_ui::css::Paint{colour});
  if (!on) ui.clear_pointer_state(parts.check);
  ui.set_visible(parts.check, on);
}

// Changes the stored choice first, then redraws from it and plays a short press effect.
void toggle_choice(Ui& ui, const StatePtr& state, const TileParts& parts, ChoiceKind kind) {
  for (auto& choice : state->choices) {
    if (choice.first == kind) choice.second = !choice.second;
  }
  apply_choice_look(ui, *state, parts, kind);
  motion::scale_once(ui, parts.tile, 0.96, 140);
  // The way back to full size starts at 90, before the 140 given to the shrink has run out. The
  // tile may be destroyed during that wait, for example when another source is shown, hence the
  // live check.
  ui.after_delay(90, [tile = parts.tile](Ui& u) {
    if (u.live(tile)) motion::scale_once(u, tile, 1.0, 140);
  });
}

NodeId choice_tile(Ui& ui, const StatePtr& state, const Offer& offer) {
  const KindInfo& info = kKinds[static_cast<std::size_t>(offer.kind)];
  const NodeId icon = ui.icon(info.icon, dori_ui::color::Color{1, 1, 1, 0.6}, 20, 2);
  scale(ui, icon, 1.1);
  const NodeId icon_box = ui.stack_pane({icon});
  ui.set_min_size(icon_box, 40, 40);
  ui.set_max_size(icon_box, 40, 40);
  const NodeId name = styled(ui, info.label, "-fx-font-weight: 700; -fx-text-fill: white;");
  ui.set_min_width(name, kUsePref);  // never shortened
  const NodeId labels = ui.vbox({name}, 1);
  ui.set_alignment(labels, Pos::CenterLeft);
  // Kinds such as settings and servers come without a count and get a tile with just the name.
  if (offer.count) {
    ui.insert_child(labels, Ui::kEnd, styled(ui, std::to_string(*offer.count), kFieldLabel));
  }
  const NodeId spacer = ui.region();
  // The spacer takes the spare width and so pushes the check mark to the right edge of the tile.
  ui.set_hgrow(spacer, 2);
  const NodeId check = ui.svg_path(kCheck);
  ui.set_fill(check, dori_ui::css::Paint{dori_ui::color::Color::parse("#ff6b6b")});
  scale(ui, check, 0.7);
  const NodeId row = ui.hbox({icon_box, labels, spacer, check}, 10);
  ui.set_alignment(row, Pos::CenterLeft);
  const NodeId tile = ui.button("");
  ui.add_class(tile, "import-choice");
  ui.set_graphic(tile, row);
  ui.set_pref_width(tile, 250);
  ui.set_min_height(tile, 58);
  const TileParts parts{tile, icon_box, icon, check};
  apply_choice_look(ui, *state, parts, offer.kind);
  // The handler holds the page state weakly, so a tile does not keep the page alive; a click after
  // the page has gone does nothing.
  std::weak_ptr<PageState> weak = state;
  widgets::on_action(ui, tile, [weak, parts, kind = offer.kind](Ui& u) {
    if (const StatePtr s = weak.lock()) toggle_choice(u, s, parts, kind);
  });
  return tile;
}

std::string switch_style(bool active) {
  return std::string("-fx-background-radius: 10; -fx-padding: 7 16 7 16; -fx-cursor: hand; -fx-font-weight: 700; ") +
         (active ? "-fx-text-fill: white; -fx-background-color: linear-gradient(to bottom right, #ff4d4d, #b71c1c);"
                 : "-fx-text-fill: rgba(255,255,255,0.6); -fx-background-color: transparent;");
}

std::string profile_item(const dori_core::instance::Instance& p) {
  // A missing name or version becomes empty text, so the item still appears and the list keeps one
  // entry per profile. A profile "Survival" on 1.21.4 reads "Survival  ·  1.21.4".
  return p.name.value_or("") + "  \u00b7  " + p.mc_version.value_or("");
}

// Step card 3: the target switch, its two forms and "Bring it over".
NodeId target_card(const app::AppPtr& app, Ui& ui, const StatePtr& state, const Source& source,
                   std::vector<dori_core::instance::Instance> profiles) {
  const NodeId new_button = ui.button("New profile");
  const NodeId have_button = ui.button("A profile I have");
  ui.set_style(new_button, switch_style(true));
  ui.set_style(have_button, switch_style(false));
  const NodeId switcher = ui.hbox({new_button, have_button}, 0);
  ui.set_style(switcher, "-fx-background-color: rgba(255,255,255,0.05); -fx-background-radius: 12; -fx-padding: 3;");
  // Keeps the switch as wide as its two buttons instead of letting it fill the card.
  ui.set_max_width(switcher, kUsePref);

  const std::string default_name = "From " + source.label;
  const NodeId name_field = ui.text_field(default_name, false, "text-field", "TextField");
  ui.set_pref_width(name_field, 240);
  std::vector<std::string> versions(kVersions.begin(), kVersions.end());
  const NodeId version_box = ui.combo_box(versions);
  const std::string_view pre = preselected_version(source.version);
  // The position in kVersions is also the position in the box: "1.21.4" gives 3. This relies on
  // kFallbackVersion being one of kVersions, since a version not found would give 9, one past the
  // last entry.
  ui.select(version_box, static_cast<std::size_t>(std::find(kVersions.begin(), kVersions.end(), pre) - kVersions.begin()));
  const NodeId new_form = ui.hbox({ui.vbox({styled(ui, "Name", kFieldLabel), name_field}, 4),
                                   ui.vbox({styled(ui, "Minecraft", kFieldLabel), version_box}, 4)},
                                  10);

  std::vector<std::string> items;
  // Items are added in the order of profiles, so an index chosen in the box is valid for that
  // vector too.
  for (const auto& p : profiles) items.push_back(profile_item(p));
  const NodeId profile_box = ui.combo_box(items);
  ui.set_pref_width(profile_box, 300);
  if (!profiles.empty()) {
    ui.select(profile_box, 0);
  } else {
    // Without profiles the second form cannot be reached, so the card stays on "New profile".
    ui.set_disable(have_button, true);
  }
  const NodeId have_form = ui.vbox({styled(ui, "Profile", kFieldLabel), profile_box}, 4);
  const NodeId holder = ui.stack_pane({new_form});
  ui.set_alignment(holder, Pos::TopLeft);
  // Both forms live as long as the card, so a typed name survives switching.
  auto kept = std::make_shared<std::pair<NodeId, NodeId>>(new_form, have_form);
  ui.set_data(holder, kept);

  const NodeId go = ui.button("Bring it over");
  ui.add_class(go, "primary-button");
  ui.set_style(go, "-fx-font-size: 15px; -fx-padding: 12 34 12 34;");
  const NodeId body = ui.vbox({switcher, holder, go}, 14);
  const NodeId card = step_card(ui, "3", "Where should it go?", body);

  // Shared by the two switch handlers and the "Bring it over" handler. A bool captured by value
  // would leave the last one with its own copy, stuck at true.
  auto new_mode = std::make_shared<bool>(true);
  const auto pick = [new_mode, new_button, have_button, holder, kept](Ui& u, bool to_new) {
    *new_mode = to_new;
    u.set_style(new_button, switch_style(to_new));
    u.set_style(have_button, switch_style(!to_new));
    const NodeId shown = to_new ? kept->first : kept->second;
    const NodeId hidden = to_new ? kept->second : kept->first;
    // The outgoing form is detached before the holder's children are replaced, because its node is
    // needed again when the user switches back. It has no parent if the button of the form already
    // on show is pressed.
    if (const auto* n = u.node(hidden); n && n->parent) u.detach(hidden);
    u.replace_children(holder, {shown});
    if (!widgets::reduced_motion()) dori_ui::ui_motion::enter(u, shown);
  };
  widgets::on_action(ui, new_button, [pick](Ui& u) { pick(u, true); });
  widgets::on_action(ui, have_button, [pick](Ui& u) { pick(u, false); });
  std::weak_ptr<PageState> weak = state;
  std::weak_ptr<app::App> weak_app = app;
  widgets::on_action(ui, go, [weak, weak_app, new_mode, name_field, version_box, profile_box, default_name,
                              profiles = std::move(profiles)](Ui& u) {
    const StatePtr s = weak.lock();
    const app::AppPtr a = weak_app.lock();
    // Both are held weakly, so the card keeps neither the page nor the app alive, and a click
    // after either has gone is ignored.
    if (!s || !a) return;
    Target target;
    target.new_profile = *new_mode;
    target.name = u.text(name_field);
    target.default_name = default_name;
    // With no usable selection the version stays unset.
    if (const auto index = u.selected_index(version_box); index && *index < kVersions.size()) {
      target.version = std::string(kVersions[*index]);
    }
    if (!target.new_profile) {
      const auto index = u.selected_index(profile_box);
      // An existing profile must really be selected; otherwise the click ends here and no import
      // starts.
      if (!index || *index >= profiles.size()) return;
      target.existing = profiles[*index];
    }
    bring_it_over(a, u, s, target);
  });
  return card;
}

// What the background task gathers for cards 2 and 3, handed over in one piece so that both are
// built from the same read.
struct DetailData {
  std::vector<Offer> offers;
  std::vector<dori_core::instance::Instance> profiles;
};

// Builds both new cards completely before the old ones are removed. The caller must have emptied
// state->choices, as one entry is added here for each offer.
void show_detail(const app::AppPtr& app, Ui& ui, const StatePtr& state, const Source& source, DetailData data) {
  const NodeId toggles = ui.flow_pane({}, 10, 10);
  std::vector<NodeId> tiles;
  for (const Offer& offer : data.offers) {
    // Must come before choice_tile, which reads the choice for its first look; the other way round
    // the tile would be drawn as off. Everything offered starts switched on.
    state->choices.emplace_back(offer.kind, true);
    tiles.push_back(choice_tile(ui, state, offer));
    ui.insert_child(toggles, Ui::kEnd, tiles.back());
  }
  const NodeId choose = step_card(ui, "2", "What should come along?", toggles);
  // All offers were just switched on, so at this point the test means that the source has mods,
  // not that the user chose them.
  if (is_on(*state, ChoiceKind::Mods)) {
    const NodeId hint = ui.label(dori_ui::node::kLabel, "Label", {"settings-row-hint"},
                                 "Mods are downloaded again in the right version for your new profile.");
    ui.set_wrap_text(hint, true);
    const NodeId list = ui.flow_pane({}, 6, 6);
    if (auto* flow = ui.node(list)->kind.get<dori_ui::node::FlowPaneData>()) flow->pref_wrap_length = 560;
    ui.add_class(list, "import-mod-list");
    ui.insert_child(choose, Ui::kEnd, hint);
    ui.insert_child(choose, Ui::kEnd, list);
    // The lookup runs in the background and fills the list later, so the card can be shown while
    // the list is still empty.
    mod_list(app, ui, state, source, list);
  }
  const NodeId target = target_card(app, ui, state, source, std::move(data.profiles));
  state->choose_card = choose;
  state->target_card = target;
  // This is a copy of the child list, so destroying nodes does not disturb the loop. Index 0
  // stays, and whatever an earlier source put after it goes: of three cards, those at 1 and 2 are
  // destroyed.
  const std::vector<NodeId> cards = ui.children(state->container);
  for (std::size_t i = 1; i < cards.size(); ++i) ui.destroy(cards[i]);
  ui.insert_child(state->container, Ui::kEnd, choose);
  ui.insert_child(state->container, Ui::kEnd, target);
  if (!widgets::reduced_motion()) {
    dori_ui::ui_motion::enter(ui, choose);
    dori_ui::ui_motion::enter(ui, target);
    // The tiles' staggered entrance is left out in scripted runs as well as under reduced motion.
    if (!app->scripted()) motion::stagger_in(ui, tiles, 8);
  }
}

}  // namespace

// Only an exact match counts: "1.21.4" is returned as it is, while "1.21" is not in the list and
// gives the fallback. The result views an entry of kVersions, not the argument, so it stays valid
// after the argument is gone.
std::string_view preselected_version(const std::optional<std::string>& version) {
  if (version) {
    const auto it = std::find(kVersions.begin(), kVersions.end(), *version);
    if (it != kVersions.end()) return *it;
  }
  return kFallbackVersion;
}

// The order of the checks is the order of the tiles. A kind is left out when its file or folder is
// missing or its count is 0, so a source with options.txt and two worlds gives Settings without a
// count and Worlds with 2.
std::vector<Offer> offered_kinds(const Source& source, const std::filesystem::path& data_dir) {
  using std::filesystem::file_type;
  std::vector<Offer> out;
  const auto game_file = [&](const char* name) {
    // A source without a game folder has neither of these files, and the folder is not read
    // through an empty optional.
    return source.game_dir && plain(*source.game_dir / name, file_type::regular);
  };
  if (game_file("options.txt")) out.push_back({ChoiceKind::Settings, {}});
  if (game_file("servers.dat")) out.push_back({ChoiceKind::Servers, {}});
  if (const std::size_t n = ci::count_mods(source, data_dir)) out.push_back({ChoiceKind::Mods, n});
  // source_folder may give no path at all, and a path it does give must be a real folder, so a
  // plain file named "config" is not offered.
  if (const auto config = ci::source_folder(source, "config"); config && plain(*config, file_type::directory)) {
    out.push_back({ChoiceKind::ModConfigs, {}});
  }
  if (const std::size_t n = ci::count_resource_packs(source)) out.push_back({ChoiceKind::ResourcePacks, n});
  if (const std::size_t n = ci::count_shader_packs(source)) out.push_back({ChoiceKind::ShaderPacks, n});
  if (const std::size_t n = ci::count_worlds(source)) out.push_back({ChoiceKind::Worlds, n});
  return out;
}

ci::ImportChoices import_choices(const std::vector<std::pair<ChoiceKind, bool>>& choices) {
  ci::ImportChoices out;
  // The position of each pointer must equal the numeric value of its ChoiceKind, the same order
  // kKinds relies on. A swapped pair would still compile but import the wrong kind.
  bool* fields[] = {&out.settings,       &out.servers,      &out.mods,  &out.mod_configs,
                    &out.resource_packs, &out.shader_packs, &out.worlds};
  for (const auto& [kind, on] : choices) {
    // Entries only ever switch a field on, so a kind that is absent or off keeps the default of
    // ImportChoices.
    if (on) *fields[static_cast<std::size_t>(kind)] = true;
  }
  return out;
}

// Starts the detail of a newly picked source: the state is set at once, the files are read in the
// background, and the cards are built when that is done.
void show_source(const app::AppPtr& app, Ui& ui, const StatePtr& state, Source source) {
  state->selected = source;
  // Numbers this request. If source A gets 4 and source B then gets 5, A's late result still
  // carries 4 and is dropped, even when it arrives after B's.
  const std::uint64_t generation = ++state->generation;
  state->choices.clear();
  std::weak_ptr<PageState> weak = state;
  widgets::background(
      ui,
      [source, data_dir = app->env().data_dir]() {
        DetailData data;
        data.offers = offered_kinds(source, data_dir);
        data.profiles = dori_core::instance::load_all(data_dir);
        return data;
      },
      [app, weak, generation, source](Ui& u, DetailData data) {
        const StatePtr s = weak.lock();
        // Three things can have changed during the read: the page has closed, another source was
        // picked, or the container was destroyed. In each case the result has nowhere to go.
        if (!s || s->generation != generation || !u.live(s->container)) return;
        show_detail(app, u, s, source, std::move(data));
      });
}

}  // namespace dori_launcher::screens::client_import
