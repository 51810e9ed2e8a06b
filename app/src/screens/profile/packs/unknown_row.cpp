// The entry of a file without a record: its name, size and "not on
// Modrinth" (unless a catalogue hit holds it by name); rows and cards read
// the jar's own name, description, version and icon.
// The launcher's own jars in the Mods tab are managed: no remove, no
// switch, no selection.
#include <functional>
#include <span>
#include <tuple>

#include "dori/core/mods/client_jar.hpp"
#include "dori/launcher/screens/profile/packs/file_ops.hpp"
#include "dori/launcher/screens/profile/packs/icon_view.hpp"
#include "dori/launcher/screens/profile/packs/lookups.hpp"
#include "dori/launcher/screens/profile/packs/row_pieces.hpp"
#include "dori/launcher/screens/profile/packs/rows.hpp"
#include "dori/launcher/widgets/pooled.hpp"
#include "dori/ui/image.hpp"
#include "dori/ui/node/kind.hpp"
#include "dori/ui/ui/ui.hpp"
#include "dori/utf8.hpp"

namespace dori_launcher::screens::instance::packs {

using dori_core::instance::ContentKind;
using dori_ui::ui::Ui;

namespace {

namespace fs = std::filesystem;

// A jar's own details, its icon already decoded.
struct UnknownDetails {
  JarDetails details;
  std::optional<dori_ui::image::Image> picture;
};

UnknownDetails unknown_read_details(JarDetails details) {
  UnknownDetails out;
  if (details.icon) {
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(details.icon->data());
    out.picture = dori_ui::image::decode(std::span(bytes, details.icon->size()), kIconBound);
    details.icon.reset();
  }
  out.details = std::move(details);
  return out;
}

NodeId unknown_managed_badge(Ui& ui) {
  return ui.label(dori_ui::node::kLabel, "Label", {"label", "badge", "badge-grey"}, "Managed");
}

NodeId unknown_fixed_slot(Ui& ui, const std::vector<NodeId>& children, double width) {
  const NodeId slot = ui.stack_pane(children);
  ui.set_min_width(slot, width);
  ui.set_pref_width(slot, width);
  ui.set_max_width(slot, width);
  return slot;
}

// Fills an entry in from its jar once read: the jar's own name, its
// description as a tooltip, its icon and its version (handed to the form
// that shows it). A gone entry takes nothing.
void unknown_fill(Ui& ui, NodeId root, NodeId title, NodeId icon, const fs::path& path,
                  std::function<void(Ui&, const std::string&)> show_version) {
  widgets::pooled(
      ui,
      [path]() -> std::optional<UnknownDetails> {
        auto details = jar_details(path);
        if (!details) return std::nullopt;
        return unknown_read_details(std::move(*details));
      },
      [root, title, icon, show_version = std::move(show_version)](Ui& u, std::optional<UnknownDetails> read) {
        if (!read || !u.live(root)) return;
        if (read->details.name) u.set_text(title, *read->details.name);
        description_tooltip(u, root, read->details.description);
        if (read->details.version) show_version(u, *read->details.version);
        const auto view = u.children(icon);
        if (read->picture && !view.empty()) u.set_image(view.front(), std::move(read->picture));
      });
}

}  // namespace

void unknown_row(Ui& ui, const PackTabPtr& tab, const RowPlace& place, const fs::path& path,
                 const std::optional<FileFacts>& facts, bool disabled, const ListRefresh& refresh) {
  const std::string name = selection::key_of(path);
  const bool client = name.starts_with(dori_core::mods::kClientJarPrefix);
  const bool fabric_api = name.starts_with(dori_core::mods::kFabricApiJarPrefix);
  const bool managed = (client || fabric_api) && tab->kind == ContentKind::Mod;
  const std::string title_text = name + (client ? "  (Dori Client)" : fabric_api ? "  (Fabric API - required)" : "");
  // "Not on Modrinth" unless the catalogue holds the file as one of its
  // projects by name (and says "Installed" beside it).
  const bool off_catalogue = !managed && !tab->claimed->contains(dori::utf8::lossy(path.filename().native()));

  const NodeId icon = icon_view(ui, place.grid ? 42 : 40, std::nullopt);
  const NodeId title = row_title(ui, title_text);

  std::optional<NodeId> badge;
  std::optional<NodeId> remove;
  std::optional<NodeId> check;
  if (managed) {
    badge = unknown_managed_badge(ui);
  } else {
    remove = remove_button(ui, std::make_shared<const std::function<void(Ui&)>>([tab, path, refresh](Ui& u) {
                             remove_file(u, tab->profile, path, refresh);
                           }));
    check = enabled_check_box(ui, tab, path, disabled, refresh);
  }

  const std::string size = size_text(facts);
  NodeId root;
  NodeId second;
  if (place.grid) {
    const NodeId author = author_label(ui, path, facts, std::nullopt);
    const NodeId size_label = fitted_label(ui, "mod-stat", size);
    const NodeId version = ui.label(dori_ui::node::kLabel, "Label", {"label", "mod-stat"}, "");
    ui.set_visible(version, false);
    const NodeId tag = fitted_label(ui, "mod-tag", managed ? "Part of Dori" : "Not on Modrinth");
    if (!managed && !off_catalogue) {
      ui.set_visible(tag, false);
      ui.set_managed(tag, false);
    }
    CardParts parts;
    parts.icon = icon;
    parts.title = title;
    parts.subtitle = author;
    parts.middle = ui.hbox({size_label, tag}, 10);
    parts.left = {version};
    parts.right = {managed ? *badge : *remove};
    parts.trailing = check;
    std::tie(root, second) = card(ui, parts);
    unknown_fill(ui, root, title, icon, path, [version](Ui& u, const std::string& v) {
      u.set_text(version, "v" + v);
      u.set_visible(version, true);
    });
  } else {
    const NodeId tag = ui.label(dori_ui::node::kLabel, "Label", {"label", "version-tag"},
                                off_catalogue ? size + "  \u00b7  not on Modrinth" : size);
    theme_text_fill(ui, tag);
    std::vector<NodeId> info_nodes{tag};
    if (tab->kind == ContentKind::Mod) info_nodes.push_back(author_label(ui, path, facts, std::nullopt));
    const NodeId info = ui.hbox(info_nodes, 8);
    ui.set_alignment(info, dori_ui::css::Pos::CenterLeft);
    const NodeId text = ui.vbox({title, info}, 3);
    ui.set_min_width(text, 0);
    ui.set_hgrow(text, static_cast<std::uint8_t>(dori_ui::css::Priority::Always));
    const NodeId badge_slot = unknown_fixed_slot(ui, badge ? std::vector<NodeId>{*badge} : std::vector<NodeId>{}, 132);
    if (badge) ui.set_child_alignment(*badge, dori_ui::css::Pos::CenterRight);
    const NodeId spacer_slot = unknown_fixed_slot(ui, {ui.region()}, 34);
    std::vector<NodeId> row_nodes{icon, text, badge_slot, spacer_slot};
    if (!managed) row_nodes.insert(row_nodes.end(), {*remove, *check});
    root = second = ui.hbox(row_nodes, 10);
    ui.add_class(root, "mod-row");
    ui.set_alignment(root, dori_ui::css::Pos::CenterLeft);
    // The row names the file as its card does.
    unknown_fill(ui, root, title, icon, path,
                 [tag](Ui& u, const std::string& v) { u.set_text(tag, "v" + v + "  \u00b7  " + u.text(tag)); });
  }
  ui.set_opacity(root, disabled ? 0.5 : 1.0);
  place_entry(ui, place, root, second, path, !managed, nullptr);
}

}  // namespace dori_launcher::screens::instance::packs
