#include "dori/launcher/screens/settings/page.hpp"

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "dori/core/settings/settings.hpp"
#include "dori/guards.hpp"
#include "dori/launcher/app/setup.hpp"
#include "dori/launcher/screens/backdrop_picker/card.hpp"
#include "dori/launcher/screens/settings/cards.hpp"
#include "dori/launcher/screens/settings/controls.hpp"
#include "dori/launcher/screens/settings/voice_card.hpp"
#include "dori/launcher/shell/nav_rail.hpp"
#include "dori/launcher/widgets/small.hpp"
#include "dori/ui/css/values.hpp"
#include "dori/ui/event/event_kind.hpp"
#include "dori/ui/layout/area.hpp"
#include "dori/ui/ui/ui.hpp"

namespace dori_launcher::screens::settings {

using dori_ui::node::NodeId;
using dori_ui::ui::Ui;

namespace {

constexpr auto kAlways = dori_ui::layout::kGrowAlways;

NodeId column(Ui& ui) {
  const NodeId box = ui.vbox({}, 18);
  ui.set_hgrow(box, kAlways);
  ui.set_min_width(box, 0);
  ui.set_pref_width(box, 1);
  return box;
}

// The search field of the Settings page on show, with what it holds, when
// the page is being built anew over itself.
struct KeptSearch {
  std::string text;
  bool focused = false;
};

std::optional<KeptSearch> kept_search(const app::AppPtr& app, const Ui& ui) {
  if (!app->has_shell()) return std::nullopt;
  for (const NodeId page : ui.children(app->shell())) {
    if (!ui.has_class(page, "settings-page")) continue;
    const std::vector<NodeId> fields = ui.lookup_all(page, ".topbar-search-field");
    if (fields.empty()) continue;
    const std::optional<std::size_t> window = ui.window_of(fields.front());
    const bool focused = window && ui.focused_node(*window) == fields.front();
    return KeptSearch{ui.text(fields.front()), focused};
  }
  return std::nullopt;
}

}  // namespace

std::size_t card_weight(const Ui& ui, NodeId card) { return ui.live(card) ? ui.children(card).size() + 2 : 2; }

void place_cards(Ui& ui, const std::vector<NodeId>& cards, NodeId left, NodeId right) {
  std::size_t left_weight = 0;
  std::size_t right_weight = 0;
  for (const NodeId card : cards) {
    const bool to_right = right_weight < left_weight;
    ui.insert_child(to_right ? right : left, Ui::kEnd, card);
    (to_right ? right_weight : left_weight) += card_weight(ui, card);
  }
}

void show(const app::AppPtr& app, Ui& ui) {
  app->set_page_fn(&show);
  const std::optional<KeptSearch> kept = kept_search(app, ui);
  const NodeId title = widgets::text_label(ui, "page-title", "Settings");
  dori_core::settings::Settings settings;
  {
    const dori::thread::AllowBlocking small_config_record;
    settings = app::load_launcher_settings(app->env().data_dir);
  }
  // The voice card puts itself into a box: the left column, until every
  // card is placed.
  const NodeId left = column(ui);
  const NodeId right = column(ui);
  const std::vector<NodeId> cards = {
      updates_card(ui, app, settings),   backdrop_picker::card(app, ui, settings),
      sound_card(ui, app),               voice_settings::voice_card(ui, left),
      memory_card(ui, settings),         controls_card(app, ui),
      ai_card(ui, settings),             account_card(ui, app),
      files_card(ui, app),               about_card(ui, app),
  };

  const NodeId search = ui.text_field(kept ? kept->text : "", false, "text-field", "TextField");
  ui.set_input_prompt(search, "Search settings");
  ui.add_class(search, "topbar-search-field");
  ui.set_pref_width(search, 280);
  ui.set_max_width(search, 280);
  ui.on(search, dori_ui::event::kTextChanged, [cards](Ui& u, NodeId field) { filter(u, field, cards); });

  place_cards(ui, cards, left, right);
  const NodeId columns = ui.hbox({left, right}, 18);
  ui.set_padding(columns, {0, 6, 16, 0});
  const NodeId scroll = ui.scroll_pane(columns);
  ui.set_fit_to_width(scroll);
  ui.set_hbar_policy(scroll);
  ui.set_vgrow(scroll, kAlways);

  const NodeId spacer = ui.region();
  ui.set_hgrow(spacer, kAlways);
  const NodeId header = ui.hbox({title, spacer, search}, 12);
  ui.set_alignment(header, dori_ui::css::Pos::CenterLeft);
  const NodeId page = ui.vbox({header, scroll}, 18);
  ui.add_class(page, "page");
  ui.add_class(page, "settings-page");
  // Built anew over itself (a theme chosen on the Appearance card), the page
  // keeps what the player typed into the search, and its focus.
  if (kept && !kept->text.empty()) filter(ui, search, cards);
  app->set_content(ui, page);
  if (kept && kept->focused) ui.focus(search);
  shell::nav_rail::set_active(app, ui, "settings");
}

}  // namespace dori_launcher::screens::settings
