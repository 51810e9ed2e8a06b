// The "Community" segment: the service's shared schematics as cards, a
// schematic's own page, and adding one to the profile's folder of its kind.
#include <span>
#include <utility>

#include "dori/core/modrinth/request.hpp"
#include "dori/core/network/network.hpp"
#include "dori/launcher/app/app.hpp"
#include "dori/launcher/app/dialogs.hpp"
#include "dori/launcher/screens/profile/packs/icon_view.hpp"
#include "dori/launcher/screens/profile/project_detail/project_detail.hpp"
#include "dori/launcher/screens/profile/schematics_tab/schematics_tab.hpp"
#include "dori/launcher/screens/profile/selection/selection.hpp"
#include "dori/launcher/widgets/background.hpp"
#include "dori/launcher/widgets/skeleton.hpp"
#include "dori/launcher/widgets/small.hpp"
#include "dori/launcher/widgets/toast.hpp"
#include "dori/ui/node/kind.hpp"
#include "dori/ui/ui/ui.hpp"
#include "dori/unicode_space.hpp"

namespace dori_launcher::screens::instance::schematics_tab {

namespace {

using dori_core::schematic::Shared;
using dori_ui::ui::Ui;
using Picture = std::optional<dori_ui::image::Image>;

std::string stat_line(const Shared& s) { return by_line(s.author, s.downloads); }

// The list's records, or a failure the segment never shows.
using Fetched = dori::Result<std::vector<Shared>>;

// Runs on a worker. Being offline, a failed request and an unreadable body all come back as an
// error, so show_community tells a failure from an empty list with one check.
Fetched fetch(const std::string& base, const std::string& query, bool skip) {
  if (skip) return dori::Error("offline");
  auto response = dori_core::schematic::get(community_address(base, query), dori_core::schematic::kPreviewLimit);
  if (!response) return response.error();
  return dori_core::schematic::read_shared_list(response->body);
}

// The preview picture of a record into the view.
void load_picture(Ui& ui, NodeId view, const std::string& base, const std::string& id) {
  widgets::background(
      ui,
      [base, id]() -> Picture {
        const auto bytes = dori_core::schematic::preview(base, id);
        if (!bytes) return std::nullopt;
        // The decoder wants unsigned bytes, so the same memory is viewed as such without a copy;
        // the bytes stay alive until decode returns.
        return dori_ui::image::decode(std::span(reinterpret_cast<const std::uint8_t*>(bytes->data()), bytes->size()),
                                      packs::kGalleryBound);
      },
      [view](Ui& u, Picture picture) { set_picture(u, view, std::move(picture)); });
}

// "Add" and "Add to this profile": the file into the folder of its kind.
void add_action(Ui& ui, NodeId button, const std::string& base, const Shared& schematic,
                const std::optional<SchematicKind>& kind) {
  // The handler keeps its own copies of the address, the record and the kind, because it runs long
  // after the fetched list it was built from is gone.
  widgets::on_action(ui, button, [button, base, schematic, kind](Ui& u) {
    // A format that none of the profile's folders takes has no kind, and the click ends here
    // before anything is disabled or downloaded.
    if (!kind) return;
    // Disabled for the length of the download and left so after success, which keeps the same
    // button from saving the file twice. A failure enables it again for another try.
    u.set_disable(button, true);
    widgets::background(
        u,
        [base, schematic, kind]() -> std::string {
          const dori::Status saved = dori_core::schematic::download(base, schematic, kind->folder, kind->extension);
          // An empty string is the sign of success; otherwise the error's text travels back to be
          // shown.
          return saved ? std::string() : saved.error().text();
        },
        [button](Ui& v, const std::string& failure) {
          // If the card or page was left meanwhile, the outcome isn't reported, though the
          // download itself has already run to its end.
          if (!v.live(button)) return;
          if (failure.empty()) {
            v.set_text(button, "Added");
            widgets::toast(v, button, "check", "#3DDC97", "Added. In game: Redstone Mode, then Ctrl+L to load it");
            return;
          }
          v.set_disable(button, false);
          app::show_alert(v, 4, "Couldn't add it", std::nullopt, failure);
        });
  });
}

}  // namespace

// The query is trimmed first, and one of nothing but white space adds no q at all, so it asks for
// the plain list. "  castle " adds "&q=castle". The page is fixed at 0.
std::string community_address(const std::string& base, std::string_view query) {
  const std::string_view trimmed = dori::unicode_space::trim(query);
  std::string address = base + "/v1/schematics?sort=hot&page=0";
  if (!trimmed.empty()) address += "&q=" + dori_core::modrinth::form_encode(trimmed);
  return address;
}

// Finds the kind whose extension ends with the record's format, so the format fits with or without
// its dot: "schem" fails against ".verezevev" and ".litematic" and matches ".schem". The
// comparison minds case, and an unknown format gives no kind.
std::optional<SchematicKind> destination(const dori_core::instance::Instance& profile, std::string_view format) {
  for (const SchematicKind& kind : kinds(profile)) {
    if (std::string_view(kind.extension).ends_with(format)) return kind;
  }
  return std::nullopt;
}

// Empties the notice row first, which removes a Litematica banner or the market's hint left by
// another view. Then it shows loading tiles, and the worker's answer replaces them with a message
// or the grid.
void show_community(Ui& ui, const TabPtr& tab) {
  ui.replace_children(tab->notice_row, {});
  const std::optional<std::string> base = dori_core::network::server_url(app::data_root());
  if (!base) {
    show_message(ui, tab, "The Dori Network is turned off, so there is nothing to show here.");
    return;
  }
  ui.replace_children(tab->list, {skeleton::tiles(ui, 8, 250, 210)});
  // The search text and the offline state are read now, on the UI thread; the worker sees the
  // query as it was when the list was asked for, even if typing goes on.
  widgets::background(
      ui, [base = *base, query = ui.text(tab->search), skip = project_detail::offline()] {
        return fetch(base, query, skip);
      },
      [tab, base = *base, asked = tab->generation](Ui& u, Fetched fetched) {
        // A list that was overtaken is dropped. Opening a schematic's page raises the generation,
        // so a slow answer can't replace that page with the grid.
        if (tab->generation != asked || !u.live(tab->list)) return;
        if (!fetched) {
          show_message(u, tab, "Dori can't be reached right now.");
          return;
        }
        if (fetched->empty()) {
          show_message(u, tab, "Nothing found.");
          return;
        }
        const NodeId grid = results_grid(u, tab);
        for (const Shared& schematic : *fetched) u.insert_child(grid, Ui::kEnd, shared_card(u, tab, base, schematic));
      });
}

// The button is made before the card because card() takes it as its trailing node. A click on the
// card opens the schematic's page, while the button saves the file straight from the list.
NodeId shared_card(Ui& ui, const TabPtr& tab, const std::string& base, const Shared& schematic) {
  const NodeId add = small_button(ui, "Add");
  const Card c = card(ui, schematic.title, stat_line(schematic), add);
  // Trimming serves the test alone, so a blank description gives no empty tooltip and a real one
  // is shown unchanged.
  if (!dori::unicode_space::trim(schematic.description).empty()) {
    ui.set_tooltip(c.root, dori_ui::ui::Tooltip::make(schematic.description));
  }
  add_action(ui, add, base, schematic, destination(tab->profile, schematic.format));
  selection::on_row_click(ui, c.root, std::make_shared<const std::function<void(Ui&)>>([base, schematic, tab](Ui& u) {
                            shared_page(u, base, schematic, tab);
                          }));
  load_picture(ui, c.picture, base, schematic.id);
  return c.root;
}

void shared_page(Ui& ui, const std::string& base, const Shared& schematic, const TabPtr& tab) {
  // Raised before the page is built, so lists and banner checks still under way find another
  // generation and leave the page alone. The back button leads out through refresh.
  ++tab->generation;
  ui.replace_children(tab->notice_row, {});
  const NodeId back = widgets::back_button(
      ui, "community", std::make_shared<const std::function<void(Ui&)>>([tab](Ui& u) { refresh(u, tab); }));
  const NodeId picture = ui.image_view(std::nullopt);
  ui.set_preserve_ratio(picture, true);
  ui.set_fit_width(picture, 560);
  ui.set_fit_height(picture, 340);
  const NodeId box = ui.stack_pane({picture});
  ui.add_class(box, "schem-picture");
  // Holds the picture's full 340 plus 16 from the start, so the text below doesn't move when the
  // picture arrives.
  ui.set_min_height(box, 356);
  const NodeId title = ui.label(dori_ui::node::kLabel, "Label", {"label", "md-title"}, schematic.title);
  ui.set_wrap_text(title, true);
  const NodeId stat = ui.label(dori_ui::node::kLabel, "Label", {"label", "mod-stat"},
                               stat_line(schematic) + "  \u00b7  " + schematic.format);
  const NodeId tags = ui.flow_pane({}, 6, 6);
  for (const std::string& tag : schematic.tags) {
    ui.insert_child(tags, Ui::kEnd, ui.label(dori_ui::node::kLabel, "Label", {"label", "mod-tag"}, tag));
  }
  const NodeId description =
      ui.label(dori_ui::node::kLabel, "Label", {"label", "md-text"}, schematic.description);
  ui.set_wrap_text(description, true);
  const NodeId add = ui.button("Add to this profile");
  ui.add_class(add, "primary-button");
  // The same action as the card's button, with the kind worked out afresh from the record's
  // format.
  add_action(ui, add, base, schematic, destination(tab->profile, schematic.format));
  const NodeId page = ui.vbox({back, box, title, stat, tags, description, add}, 12);
  ui.set_max_width(page, 760);
  ui.replace_children(tab->list, {page});
  load_picture(ui, picture, base, schematic.id);
}

}  // namespace dori_launcher::screens::instance::schematics_tab
