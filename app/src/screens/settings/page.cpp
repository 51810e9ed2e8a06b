#include "dori/launcher/screens/settings/page.hpp"

#include <cstddef>
#include <vector>

#include "dori/core/settings/settings.hpp"
#include "dori/guards.hpp"
#include "dori/launcher/app/setup.hpp"
#include "dori/launcher/screens/backdrop_picker/card.hpp"
#include "dori/launcher/shell/nav_rail.hpp"
#include "dori/launcher/widgets/small.hpp"
#include "dori/ui/css/values.hpp"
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

// A card's weight in the column balance: its children and 2.
std::size_t weight(const Ui& ui, NodeId card) { return ui.children(card).size() + 2; }

}  // namespace

void show(const app::AppPtr& app, Ui& ui) {
  app->set_page_fn(&show);
  const NodeId title = widgets::text_label(ui, "page-title", "Settings");
  dori_core::settings::Settings settings;
  {
    const dori::thread::AllowBlocking small_config_record;
    settings = app::load_launcher_settings(app->env().data_dir);
  }
  const std::vector<NodeId> cards = {backdrop_picker::card(app, ui, settings)};

  // Each card goes to the lighter column; a tie goes left.
  const NodeId left = column(ui);
  const NodeId right = column(ui);
  std::size_t left_weight = 0;
  std::size_t right_weight = 0;
  for (const NodeId card : cards) {
    const bool to_right = right_weight < left_weight;
    ui.insert_child(to_right ? right : left, Ui::kEnd, card);
    (to_right ? right_weight : left_weight) += weight(ui, card);
  }
  const NodeId columns = ui.hbox({left, right}, 18);
  ui.set_padding(columns, {0, 6, 16, 0});
  const NodeId scroll = ui.scroll_pane(columns);
  ui.set_fit_to_width(scroll);
  ui.set_hbar_policy(scroll);
  ui.set_vgrow(scroll, kAlways);

  const NodeId spacer = ui.region();
  ui.set_hgrow(spacer, kAlways);
  const NodeId header = ui.hbox({title, spacer}, 12);
  ui.set_alignment(header, dori_ui::css::Pos::CenterLeft);
  const NodeId page = ui.vbox({header, scroll}, 18);
  ui.add_class(page, "page");
  ui.add_class(page, "settings-page");
  app->set_content(ui, page);
  shell::nav_rail::set_active(app, ui, "settings");
}

}  // namespace dori_launcher::screens::settings
