/*
 * Fills the panel that offers setups from other launchers. A placeholder list is shown at once
 * while a worker scans the computer; the sources found are then grouped by launcher and replace
 * the placeholder as rows. Every button here leads to the same import page, whichever row it
 * stands in. The scan and the launcher icons are reached through one shared, replaceable pair of
 * functions.
 */
#include "dori/launcher/screens/library/imports.hpp"

#include <algorithm>
#include <utility>

#include "dori/core/data/client_import/scan.hpp"
#include "dori/launcher/app/app.hpp"
#include "dori/launcher/screens/client_import/page.hpp"
#include "dori/launcher/widgets/background.hpp"
#include "dori/launcher/widgets/skeleton.hpp"
#include "dori/launcher/widgets/small.hpp"
#include "dori/ui/node/kind.hpp"
#include "dori/ui/ui/ui.hpp"
#include "screens/library/nodes.hpp"

namespace dori_launcher::screens::library {

namespace {

using dori_core::data::client_import::Source;
using dori_ui::ui::Ui;

constexpr double kLogoBox = 42;
constexpr double kLogo = 30;

// The action names no source, so the import page opens the same way from a launcher's row and from
// the empty list.
NodeId white_pill(Ui& ui, std::string_view text) {
  const NodeId b = ui.button(text);
  ui.add_class(b, "white-pill");
  widgets::on_action(ui, b, [](Ui& u) { app::app()->navigate(u, "client-import"); });
  return b;
}

NodeId source_row(Ui& ui, const std::string& launcher, std::size_t count) {
  const NodeId logo = ui.stack_pane({import_seam().icon(ui, launcher, kLogo)});
  ui.add_class(logo, "import-logo-box");
  // Equal minimum and maximum sizes fix the box at 42 by 42, so names line up whatever size the
  // icon has.
  ui.set_min_size(logo, kLogoBox, kLogoBox);
  ui.set_max_size(logo, kLogoBox, kLogoBox);
  const NodeId names = ui.vbox({label(ui, "run-name", launcher), label(ui, "run-sub", setups_text(count))}, 2);
  ui.set_hgrow(names, kGrowAlways);
  const NodeId row = ui.hbox({logo, names, white_pill(ui, "Import")}, 12);
  ui.set_alignment(row, dori_ui::css::Pos::CenterLeft);
  ui.add_class(row, "import-row");
  return row;
}

}  // namespace

// Returned by reference to a static, so a function put in its place holds for all later calls. A
// replacement must be set before the panel is built to affect its scan.
ImportSeam& import_seam() {
  static ImportSeam seam{[](const dori_core::Env& env) { return dori_core::data::client_import::scan(env); },
                         [](Ui& u, const std::string& launcher, double size) {
                           return client_import::source_icon(u, launcher, size);
                         }};
  return seam;
}

// Counts sources by label and keeps the order in which labels first appear: A, B, A gives A with
// 2, then B with 1. The linear search is what keeps that order.
std::vector<std::pair<std::string, std::size_t>> group_sources(const std::vector<Source>& sources) {
  std::vector<std::pair<std::string, std::size_t>> groups;
  for (const Source& s : sources) {
    const auto found = std::find_if(groups.begin(), groups.end(), [&](const auto& g) { return g.first == s.label; });
    if (found == groups.end()) {
      groups.emplace_back(s.label, 1);
    } else {
      ++found->second;
    }
  }
  return groups;
}

std::string setups_text(std::size_t count) {
  return count == 1 ? std::string("1 setup found") : std::to_string(count) + " setups found";
}

NodeId imports(Ui& ui) {
  const NodeId note = label(ui, "home-card-empty", "Mods, packs, servers, keybinds and worlds come along.");
  ui.set_wrap_text(note, true);
  const NodeId list = ui.vbox({skeleton::list(ui, 2), note}, 8);
  // The scan function and environment are copied into the job, so the worker doesn't touch the
  // shared seam itself.
  widgets::background(
      ui, [scan = import_seam().scan, env = app::app()->env()] { return scan(env); },
      [list](Ui& u, std::vector<Source> sources) { show_sources(u, list, sources); });
  return list;
}

void show_sources(Ui& ui, NodeId list, const std::vector<Source>& sources) {
  if (!ui.live(list)) return;  // the page was left
  std::vector<NodeId> rows;
  for (const auto& [launcher, count] : group_sources(sources)) rows.push_back(source_row(ui, launcher, count));
  // An empty scan still leaves a way on to the import page, since a .zip or a code needs no
  // launcher to be found.
  if (rows.empty()) {
    const NodeId none =
        label(ui, "home-card-empty", "No other launcher found. You can still import a profile .zip or a profile code.");
    ui.set_wrap_text(none, true);
    rows = {none, white_pill(ui, "Import anyway")};
  }
  // This swaps out all the children, the placeholder and the note under it included.
  ui.replace_children(list, rows);
}

}  // namespace dori_launcher::screens::library
