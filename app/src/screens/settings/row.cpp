/*
 * Builds the labelled rows of the settings cards and sends changes of the launcher settings to be
 * saved. row puts the texts at the left and the controls at the right, then appends the line to
 * its card. Both change_settings overloads queue a function that edits the settings and log a
 * failed save; the second also returns to the UI for a follow-up step.
 */
#include <limits>
#include <string>
#include <utility>

#include "dori/core/settings/settings.hpp"
#include "dori/launcher/app/app.hpp"
#include "dori/launcher/common/log.hpp"
#include "dori/launcher/screens/settings/page.hpp"
#include "dori/launcher/widgets/small.hpp"
#include "dori/ui/css/values.hpp"
#include "dori/ui/layout/area.hpp"
#include "dori/ui/ui/tooltip.hpp"
#include "dori/ui/ui/ui.hpp"
#include "dori/unicode_space.hpp"

namespace dori_launcher::screens::settings {

using dori_ui::node::NodeId;
using dori_ui::ui::Ui;

NodeId row(Ui& ui, NodeId card, std::string_view title, std::optional<std::string_view> hint,
           std::optional<std::string_view> tooltip, const std::vector<NodeId>& controls) {
  const NodeId text = ui.vbox({widgets::text_label(ui, "settings-row-label", title)}, 1);
  // The column takes the free width and wraps its texts, so the controls
  // keep their room at the right.
  ui.set_min_width(text, 0);
  ui.set_hgrow(text, dori_ui::layout::kGrowAlways);
  // A hint of nothing but white space counts as none, so it leaves no empty line under the title.
  if (hint && !dori::unicode_space::trim(*hint).empty()) {
    ui.insert_child(text, Ui::kEnd, widgets::text_label(ui, "settings-row-hint", *hint, true));
  }
  const NodeId box = ui.hbox(controls, 8);
  ui.set_alignment(box, dori_ui::css::Pos::CenterRight);
  ui.set_min_width(box, -std::numeric_limits<double>::infinity());
  const NodeId line = ui.hbox({text, box}, 16);
  ui.set_alignment(line, dori_ui::css::Pos::CenterLeft);
  ui.add_class(line, "settings-row");
  if (tooltip) {
    dori_ui::ui::Tooltip tip = dori_ui::ui::Tooltip::make(std::string(*tooltip));
    tip.style = std::make_shared<const std::string>("-fx-max-width: 360px;");
    ui.set_tooltip(line, std::move(tip));
  }
  // Rows are appended, so a card shows them in the order of the calls.
  ui.insert_child(card, Ui::kEnd, line);
  return line;
}

namespace {

void log_failed_save(const dori::Status& saved) {
  if (!saved) log_info("Couldn't save the launcher settings: " + saved.error().text());
}

}  // namespace

// The change is handed to a queue, so it should own what it captures instead of referring to the
// caller's locals.
void change_settings(std::function<void(dori_core::settings::Settings&)> change) {
  dori_core::settings::Settings::queue_change(app::app()->env().data_dir, std::move(change), log_failed_save);
}

void change_settings(Ui& ui, std::function<void(dori_core::settings::Settings&)> change,
                     std::function<void(Ui&)> then) {
  dori_core::settings::Settings::queue_change(
      app::app()->env().data_dir, std::move(change),
      [wake = ui.waker(), then = std::move(then)](const dori::Status& saved) {
        log_failed_save(saved);
        (void)wake.post([then](Ui& u) { then(u); });
      });
}

}  // namespace dori_launcher::screens::settings
