/*
 * Builds the modpack search: a field, a grid of results and a status line that takes turns with
 * them. The first search runs with an empty query when the panel is built, later ones when the
 * field's action fires. Each search puts a placeholder in the grid, asks Modrinth on a worker, and
 * fills the grid when the answer comes. Icons follow one by one from a pool of their own, and the
 * install button hands over to install.cpp.
 */
#include "dori/launcher/screens/library/modpacks.hpp"

#include <utility>

#include "dori/core/files/text.hpp"
#include "dori/launcher/screens/library/install.hpp"
#include "dori/launcher/screens/profile/packs/icon_view.hpp"
#include "dori/launcher/screens/profile/project_detail/project_detail.hpp"
#include "dori/launcher/widgets/background.hpp"
#include "dori/launcher/widgets/pooled.hpp"
#include "dori/launcher/widgets/skeleton.hpp"
#include "dori/launcher/widgets/small.hpp"
#include "dori/ui/color.hpp"
#include "dori/ui/event/event_kind.hpp"
#include "dori/ui/image.hpp"
#include "dori/ui/node/kind.hpp"
#include "dori/ui/ui/ui.hpp"
#include "dori/unicode_space.hpp"
#include "screens/library/nodes.hpp"

namespace dori_launcher::screens::library {

namespace {

using dori_core::modrinth::SearchHit;
using dori_ui::ui::Ui;

constexpr std::uint32_t kColumns = 3;
// Nine hits fill three full rows of the three columns.
constexpr std::uint64_t kLimit = 9;
constexpr double kIcon = 38;

// One pool for all rows, made on first use, which bounds how many icons are fetched at once.
dori_launcher::widgets::WorkerPool& icon_pool() {
  static dori_launcher::widgets::WorkerPool pool("dori-icons", kIconThreads);
  return pool;
}

// The grid reads a child's cell from the node's fields. They are written directly here, so the
// layout has to be asked for as well.
void place(Ui& ui, NodeId node, std::uint32_t column, std::uint32_t row, std::uint32_t span) {
  dori_ui::node::Node* n = ui.node(node);
  if (!n) return;
  n->column_index = column;
  n->row_index = row;
  n->column_span = span;
  n->row_span = 1;
  ui.request_layout(node);
}

// Hidden and unmanaged together: a line that was merely invisible would still take up room between
// the grid and the note.
void show_status(Ui& ui, NodeId status, std::optional<std::string> text) {
  ui.set_visible(status, text.has_value());
  ui.set_managed(status, text.has_value());
  if (text) ui.set_text(status, *text);
}

}  // namespace

// Thousands are cut, not rounded: 1999 becomes "1k" and 999999 becomes "999k". Millions are kept
// to one decimal.
std::string downloads_text(std::int64_t n) {
  if (n >= 1'000'000) return dori_core::files::format_decimal(static_cast<double>(n) / 1'000'000.0, 1) + "M";
  if (n < 1000) return std::to_string(n);
  return std::to_string(n / 1000) + "k";
}

NodeId modpacks(Ui& ui) {
  const NodeId field = ui.text_field("", false, "text-field", "TextField");
  ui.set_input_prompt(field, "Search modpacks");
  ui.add_class(field, "topbar-search-field");
  const NodeId grid = ui.create(dori_ui::node::Kind(dori_ui::node::GridPaneData{}), "GridPane", {"pack-grid"});
  dori_ui::node::LocalStyle& gaps = ui.node(grid)->style.edit();
  gaps.hgap = 10;
  gaps.vgap = 10;
  dori_ui::layout::TrackConstraint column;
  column.percent = 33.333333333333336;
  column.fill = 1;
  // Three equal tracks of a third each, set once; unlike the profile grid, this one doesn't change
  // its columns with the width.
  ui.node(grid)->kind.get<dori_ui::node::GridPaneData>()->column_constraints.assign(kColumns, column);
  const NodeId status = label(ui, "home-card-empty", "");
  const NodeId note = label(ui, "home-card-empty", "Each modpack becomes its own profile with Dori on top.");
  // The callback holds node ids and not nodes, so whoever uses them later has to ask whether they
  // are still live.
  widgets::on_action(ui, field, [field, grid, status](Ui& u) {
    search_modpacks(u, grid, status, std::string(dori::unicode_space::trim(u.text(field))));
  });
  // This first call also hides the status line, which was made with an empty text.
  search_modpacks(ui, grid, status, "");
  return ui.vbox({field, grid, status, note}, 12);
}

void search_modpacks(Ui& ui, NodeId grid, NodeId status, const std::string& query) {
  ui.replace_children(grid, {});
  const NodeId placeholder = skeleton::list(ui, 3);
  // The placeholder spans all three columns, as it is a list and not a set of cells.
  place(ui, placeholder, 0, 0, kColumns);
  ui.insert_child(grid, Ui::kEnd, placeholder);
  show_status(ui, status, std::nullopt);
  widgets::background(
      ui,
      [skip = instance::project_detail::offline(), query]() -> std::optional<std::vector<SearchHit>> {
        if (skip) return std::nullopt;
        // With no words to match, relevance would mean little, so a blank query lists the most
        // downloaded packs.
        const bool blank = dori::unicode_space::trim(query).empty();
        auto found = dori_core::modrinth::search(query, "modpack", std::nullopt, blank ? "downloads" : "relevance", 0,
                                                 kLimit);
        if (!found) return std::nullopt;
        return std::move(found->hits);
      },
      [grid, status](Ui& u, std::optional<std::vector<SearchHit>> hits) {
        show_modpack_hits(u, grid, status, std::move(hits));
      });
}

void show_modpack_hits(Ui& ui, NodeId grid, NodeId status, std::optional<std::vector<SearchHit>> hits) {
  if (!ui.live(grid)) return;  // the page was left
  ui.replace_children(grid, {});
  if (!hits) {
    show_status(ui, status, "Modrinth can't be reached right now.");
    return;
  }
  // An empty list is an answer and reads "Nothing found."; a missing one was dealt with above.
  // With hits the line is hidden again.
  show_status(ui, status, hits->empty() ? std::optional<std::string>("Nothing found.") : std::nullopt);
  for (std::size_t i = 0; i < hits->size(); ++i) {
    const NodeId row = pack_row(ui, (*hits)[i]);
    // Hits run left to right, then down: hit 4 lands in column 1 of row 1, both counted from 0.
    place(ui, row, static_cast<std::uint32_t>(i % kColumns), static_cast<std::uint32_t>(i / kColumns), 1);
    ui.insert_child(grid, Ui::kEnd, row);
  }
}

NodeId pack_row(Ui& ui, const SearchHit& hit) {
  // The view starts without a picture but already has its size, so the row doesn't move when the
  // icon arrives.
  const NodeId picture = ui.image_view(std::nullopt);
  ui.set_fit_width(picture, kIcon);
  ui.set_fit_height(picture, kIcon);
  const NodeId holder = ui.stack_pane({picture});
  ui.add_class(holder, "pack-icon");
  ui.set_min_size(holder, kIcon, kIcon);
  ui.set_max_size(holder, kIcon, kIcon);
  const NodeId clip = ui.rectangle(kIcon, kIcon);
  ui.set_arc_size(clip, 20, 20);
  ui.set_overlay(holder, clip);

  const NodeId title = label(ui, "run-name", hit.title);
  // Lets a long title shrink, so that the install button keeps its place in a narrow column.
  ui.set_min_width(title, 0);
  const NodeId names = ui.vbox({title, label(ui, "run-sub", downloads_text(hit.downloads) + " downloads")}, 2);
  ui.set_min_width(names, 0);
  ui.set_hgrow(names, kGrowAlways);

  const NodeId install = ui.button("");
  ui.set_classes(install, {"button", "run-icon", "run-icon-plain"});
  ui.set_graphic(install, ui.icon("plus", dori_ui::color::Color{1, 1, 1, 1}, 14, 2.4));
  ui.set_tooltip(install, dori_ui::ui::Tooltip::make("Install as a new profile"));
  // The id and title are copied, because `hit` belongs to a list that is gone once the grid has
  // been filled.
  widgets::on_action(ui, install, [install, id = hit.project_id, title = hit.title](Ui& u) {
    install_modpack_profile(u, install, id, title);
  });
  // A search repeated during an install builds new buttons, and this marks the new one as well.
  if (modpack_installing(ui, hit.project_id)) show_installing(ui, install);

  const NodeId row = ui.hbox({holder, names, install}, 11);
  ui.set_alignment(row, dori_ui::css::Pos::CenterLeft);
  ui.add_class(row, "pack-row");
  ui.set_min_width(row, 0);

  // A missing or blank address starts no job and leaves the box empty.
  if (hit.icon_url && !dori::unicode_space::trim(*hit.icon_url).empty()) {
    widgets::pooled(
        ui, icon_pool(), [url = *hit.icon_url] { return instance::packs::fetch_icon(url, instance::packs::kIconBound); },
        [picture](Ui& u, std::optional<dori_ui::image::Image> image) {
          // A later search may have replaced the row while its icon was loading, and a failed
          // fetch gives no image; both leave things as they are.
          if (image && u.live(picture)) u.set_image(picture, std::move(image));
        });
  }
  return row;
}

}  // namespace dori_launcher::screens::library
