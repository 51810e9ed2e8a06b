#include "dori/launcher/screens/settings/page.hpp"

#include <cstddef>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "dori/core/settings/settings.hpp"
#include "dori/launcher/app/setup.hpp"
#include "dori/launcher/screens/kit/kit.hpp"
#include "dori/launcher/screens/settings/backdrop_picker/card.hpp"
#include "dori/launcher/screens/settings/cards.hpp"
#include "dori/launcher/screens/settings/controls.hpp"
#include "dori/launcher/screens/settings/voice_card.hpp"
#include "dori/launcher/screens/themes/records.hpp"
#include "dori/launcher/shell/nav_rail.hpp"
#include "dori/launcher/widgets/background.hpp"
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

// What the Sound and Voice cards show, read together beside the UI thread.
struct CardRecords {
  dori_core::settings::InterfacePrefs prefs;
  dori_core::Json voice;
};

}  // namespace

double card_weight(Ui& ui, NodeId card) { return ui.live(card) ? ui.compute_size(card, 1, 1, -1) : 0.0; }

void place_card(Ui& ui, NodeId card, Columns& columns) {
  const bool to_right = columns.right_weight < columns.left_weight;
  ui.insert_child(to_right ? columns.right : columns.left, Ui::kEnd, card);
  (to_right ? columns.right_weight : columns.left_weight) += card_weight(ui, card);
}

void place_cards(Ui& ui, const std::vector<NodeId>& cards, NodeId left, NodeId right) {
  Columns columns{left, right};
  for (const NodeId card : cards) place_card(ui, card, columns);
}

void show(const app::AppPtr& app, Ui& ui) {
  app->set_page_fn(&show);
  const std::optional<KeptSearch> kept = kept_search(app, ui);
  const NodeId title = widgets::text_label(ui, "page-title", "Settings");
  const auto settings = std::make_shared<const dori_core::settings::Settings>(app::load_launcher_settings(app->env().data_dir));
  // The voice card puts itself into a box: the left column, until it is
  // placed.
  const auto columns = std::make_shared<Columns>(Columns{column(ui), column(ui)});
  const NodeId left = columns->left;

  const NodeId search = ui.text_field(kept ? kept->text : "", false, "text-field", "TextField");
  ui.set_input_prompt(search, "Search settings");
  ui.add_class(search, "topbar-search-field");
  ui.set_pref_width(search, 280);
  ui.set_max_width(search, 280);
  const auto placed = std::make_shared<std::vector<NodeId>>();
  ui.on(search, dori_ui::event::kTextChanged, [placed](Ui& u, NodeId field) { filter(u, field, *placed); });

  const NodeId row = ui.hbox({left, columns->right}, 18);
  ui.set_padding(row, {0, 6, 16, 0});
  const NodeId scroll = ui.scroll_pane(row);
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
  // The interface preferences and the voice files are read on a worker
  // once; the cards come when they are in. Each card goes into the lighter
  // column as it comes. Built anew over itself (a theme chosen on the
  // Appearance card), the page keeps what the player typed into the search,
  // and its focus: typed text narrows each card as it comes.
  const std::filesystem::path data = app->env().data_dir;
  widgets::background(
      ui, [data] { return CardRecords{read_interface_prefs(data), voice_settings::effective_config(data / "config")}; },
      [app, settings, columns, left, placed, search, row](Ui& u, CardRecords read) {
        if (!u.live(row)) return;  // the page is gone
        const auto records = std::make_shared<const CardRecords>(std::move(read));
        using Card = std::optional<NodeId>;
        std::vector<kit::RowBuilder> cards = {
            [app, settings](Ui& v) -> Card { return updates_card(v, app, *settings); },
            [app, settings](Ui& v) -> Card { return backdrop_picker::card(app, v, *settings); },
            [records](Ui& v) -> Card { return sound_card(v, records->prefs); },
            [left, records](Ui& v) -> Card { return voice_settings::voice_card(v, left, records->voice); },
            [settings](Ui& v) -> Card { return memory_card(v, *settings); },
            [app](Ui& v) -> Card { return controls_card(app, v); },
            [settings](Ui& v) -> Card { return ai_card(v, *settings); },
            [app](Ui& v) -> Card { return account_card(v, app); },
            [app](Ui& v) -> Card { return files_card(v, app); },
            [app](Ui& v) -> Card { return about_card(v, app); },
        };
        kit::fill(u, row, std::move(cards), kit::Entrance::none, kit::FirstRows::budget,
                  [columns, placed, search](Ui& v, NodeId card) {
                    placed->push_back(card);
                    place_card(v, card, *columns);
                    if (v.live(search) && !v.text(search).empty()) filter(v, search, {card});
                  });
      });
  app->set_content(ui, page);
  // The own themes of the Appearance card are read again on a worker; when
  // they differ from the ones in memory the page is built again with them.
  dori_color_picker::records::refresh(ui, [page](Ui& u) {
    if (!u.live(page) || !u.window_of(page)) return;  // the page is gone
    const app::AppPtr now = app::app();
    if (now->state().borrow()->page == "settings") show(now, u);
  });
  if (kept && kept->focused) ui.focus(search);
  shell::nav_rail::set_active(app, ui, "settings");
}

}  // namespace dori_launcher::screens::settings
