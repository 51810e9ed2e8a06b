// The install dialog's card and its dependency checklist.
#include "dori/launcher/screens/profile/install/dialog.hpp"

#include <cstddef>
#include <memory>
#include <utility>

#include "dori/canvas/color.hpp"
#include "dori/core/env.hpp"
#include "dori/launcher/app/app.hpp"
#include "dori/launcher/screens/profile/changelog.hpp"
#include "dori/launcher/screens/profile/packs/row_pieces.hpp"
#include "dori/launcher/screens/profile/tabs.hpp"
#include "dori/launcher/widgets/background.hpp"
#include "dori/launcher/widgets/selected.hpp"
#include "dori/launcher/widgets/small.hpp"
#include "dori/ui/color.hpp"
#include "dori/ui/dialog/dialog.hpp"
#include "dori/ui/css/values.hpp"
#include "dori/ui/event/event.hpp"
#include "dori/ui/event/event_kind.hpp"
#include "dori/ui/node/kind.hpp"
#include "dori/ui/node/node.hpp"
#include "dori/ui/ui/ui.hpp"

namespace dori_launcher::screens::instance::install {
namespace {

using dori_core::modrinth::ProjectVersion;
using dori_ui::node::NodeId;
using dori_ui::ui::Ui;

NodeId dialog_label(Ui& ui, const std::string& text) {
  return ui.label(dori_ui::node::kLabel, "Label", {"label"}, text);
}

NodeId bold_label(Ui& ui, const std::string& text, double size) {
  const NodeId label = dialog_label(ui, text);
  auto font = dori_ui::css::Font::make("Geist", size);
  font.weight = 700;
  ui.set_font(label, std::move(font));
  return label;
}

// The theme's text colour.
dori_ui::color::Color dialog_text_fill() {
  const dori_canvas::color::Color c = packs::text_color();
  return dori_ui::color::Color{c.red, c.green, c.blue, c.opacity};
}

// Puts the handler behind a shared pointer to a const function, the form widgets::set_action is
// given here. The function is moved in, so the captures of the dialog's handlers live as long as
// the button's action does.
widgets::UiClosure dialog_action(std::function<void(Ui&)> action) {
  return std::make_shared<const std::function<void(Ui&)>>(std::move(action));
}

}  // namespace

// Starts a new dependency lookup for the version now selected. The rows are emptied first, so
// checked() returns nothing from the previous version while the lookup is still running.
void Checklist::refresh(Ui& ui, const dori_core::instance::Instance& profile, const ProjectVersion& version) const {
  rows->clear();
  std::vector<dori_core::modrinth::Dependency> dependencies = required_dependencies(version);
  // The bump comes before the empty check, so even a version without dependencies outdates a
  // lookup that is still running. For example, if version A starts lookup 1 and the user moves to
  // version B, the counter becomes 2 and A's late answer, carrying 1, is dropped by fill().
  const std::uint32_t of = ++*generation;
  if (dependencies.empty()) {
    ui.replace_children(box, {});
    return;
  }
  const NodeId checking = dialog_label(ui, "Checking dependencies...");
  ui.add_class(checking, "t-muted");
  ui.replace_children(box, {checking});
  // The lookup works on copies of the profile's id and game version and takes over the dependency
  // list, so it doesn't depend on the caller's objects. The completion holds a copy of the
  // checklist, and since rows and generation are reached through pointers, that copy still sees
  // the current counter.
  widgets::background(
      ui,
      [env = app::app()->env(), id = profile.id.value_or(""), game = profile.mc_version.value_or(""),
       dependencies = std::move(dependencies)] { return dependency_rows(env, id, game, dependencies); },
      [self = *this, of](Ui& u, std::vector<Row> found) { self.fill(u, of, found); });
}

// Replaces the "Checking dependencies..." line with the lookup's answer. An answer that arrives
// after the dialog was closed, or after another version was selected, is ignored, as the box or
// the counter no longer matches. An empty answer leaves the box blank, without a heading.
void Checklist::fill(Ui& ui, std::uint32_t of, const std::vector<Row>& found) const {
  if (!ui.live(box) || *generation != of) return;
  ui.replace_children(box, {});
  if (found.empty()) return;
  ui.insert_child(box, UINT64_MAX, bold_label(ui, "Dependencies", 12));
  for (const Row& row : found) {
    if (row.installed) {
      ui.insert_child(box, UINT64_MAX, dialog_label(ui, "✓ " + row.title + " (already installed)"));
    } else if (!row.version) {
      ui.insert_child(box, UINT64_MAX, dialog_label(ui, "⚠ " + row.title + " (no compatible version found)"));
    } else {
      // Only a missing dependency with a compatible version gets a check box and an entry in rows,
      // ticked from the start. Installed and unavailable ones are plain labels, so they can't
      // reach the install through checked().
      const NodeId check = ui.check_box(row.title);
      ui.set_selected(check, true);
      ui.insert_child(box, UINT64_MAX, check);
      rows->emplace_back(check, *row.version);
    }
  }
}

// Reads the boxes as they stand now, so it has to run while the dialog's nodes still exist. With
// three rows and the second one unticked it returns the first and third versions, in list order.
std::vector<ProjectVersion> Checklist::checked(const Ui& ui) const {
  std::vector<ProjectVersion> kept;
  for (const auto& [check, version] : *rows) {
    if (widgets::is_selected(ui, check)) kept.push_back(version);
  }
  return kept;
}

// Builds the whole card under the host, wires its handlers and returns at once. The choice comes
// back later through on_install, which runs only when Install is used, not on Cancel or a click on
// the backdrop. Without versions no dialog opens and on_install isn't called.
void open_dialog(Ui& ui, NodeId host, const dori_core::instance::Instance& profile, const std::string& title,
                 std::vector<ProjectVersion> versions, const std::optional<std::string>& installed_version_id,
                 const std::optional<std::string>& project_type, OnInstall on_install) {
  if (versions.empty()) return;
  // The list is shared and const because the changelog view and the install handler both outlive
  // this call and look versions up by the combo box's index.
  const auto offered = std::make_shared<const std::vector<ProjectVersion>>(std::move(versions));

  const NodeId heading = bold_label(ui, "Install " + title, 16);
  ui.set_text_fill(heading, dialog_text_fill());
  ui.set_wrap_text(heading, true);
  const NodeId subtitle =
      ui.label(dori_ui::node::kLabel, "Label", {"label", "section-subtitle"}, "Choose which version to install");
  ui.set_text_fill(subtitle, dialog_text_fill());

  std::vector<std::string> items;
  items.reserve(offered->size());
  // Each version adds one item, with an empty text when it has no number. Skipping such a version
  // would shift the later items, and the selected index would then point at the wrong entry of
  // offered.
  for (const ProjectVersion& v : *offered) items.push_back(v.version_number.value_or(""));
  const NodeId combo = ui.combo_box(items);
  ui.select(combo, 0);

  Checklist checklist;
  // The box must be set before the handlers below copy the checklist, because each copy keeps the
  // node id it was made with.
  checklist.box = ui.vbox({}, 6);
  const NodeId changelog_host = ui.vbox({}, 0);
  const NodeId scroll = ui.scroll_pane(ui.vbox({combo, checklist.box, changelog_host}, 10));
  ui.toggle_class(scroll, "scroll-pane", true);
  ui.set_fit_to_width(scroll);
  ui.set_vgrow(scroll, kGrowAlways);

  const NodeId cancel = ui.button("Cancel");
  const NodeId install = ui.button("Install");
  for (const char* cls : {"title-menu-button", "title-menu-button-primary", "button-compact"}) {
    ui.add_class(install, cls);
  }
  const NodeId spacer = ui.region();
  ui.set_hgrow(spacer, kGrowAlways);
  const NodeId buttons = ui.hbox({spacer, cancel, install}, 8);
  ui.set_alignment(buttons, dori_ui::css::Pos::CenterRight);

  const NodeId card = ui.vbox({heading, subtitle, scroll, buttons}, 12);
  ui.add_class(card, "glass-panel");
  ui.add_class(card, "modal-card");
  ui.set_max_size(card, 420, 560);
  ui.set_pref_width(card, 420);
  const NodeId backdrop = ui.stack_pane({card});
  ui.add_class(backdrop, "modal-backdrop");
  ui.insert_child(host, UINT64_MAX, backdrop);

  const changelog::ViewState view{profile, project_type.value_or("mod"), installed_version_id, offered, combo,
                                  changelog_host};
  const auto show_selected = [checklist, view](Ui& u) {
    const std::optional<std::size_t> index = u.selected_index(view.combo);
    // No selection, or an index outside the list, leaves the checklist and the changelog as they
    // are.
    if (!index || *index >= view.versions->size()) return;
    checklist.refresh(u, view.profile, (*view.versions)[*index]);
    changelog::show(view, u);
  };
  ui.on(combo, dori_ui::event::kValueChanged, [show_selected](Ui& u, NodeId) { show_selected(u); });
  widgets::set_action(ui, cancel, dialog_action([backdrop](Ui& u) { u.destroy(backdrop); }));
  ui.add_event_handler(backdrop, dori_ui::event::EventType::Clicked,
                       [backdrop](Ui& u, dori_ui::event::InputEvent& e) {
                         // A click on the card or something in it has a different target, so only
                         // a click on the area around the card closes the dialog.
                         if (e.target == backdrop) u.destroy(backdrop);
                       });
  widgets::set_action(ui, install,
                      dialog_action([checklist, offered, combo, backdrop, on_install = std::move(on_install)](Ui& u) {
                        const std::optional<std::size_t> index = u.selected_index(combo);
                        if (!index || *index >= offered->size()) return;
                        // The picked version and the ticked dependencies are gathered before the
                        // backdrop is destroyed, since destroying it takes the combo box and the
                        // check boxes with it.
                        const Picked picked{(*offered)[*index], checklist.checked(u)};
                        // Closing frees this handler: work on copies from here on.
                        const OnInstall done = on_install;
                        const NodeId card_backdrop = backdrop;
                        u.destroy(card_backdrop);
                        if (done) done(u, picked);
                      }));
  // The card takes the keys from the page behind: Enter installs, Escape cancels.
  dori_ui::dialog::mark_default(ui, install);
  dori_ui::dialog::mark_cancel(ui, cancel);
  dori_ui::dialog::install_form_keys(ui, backdrop);
  dori_ui::dialog::focus_first(ui, backdrop);
  // The first item was selected before the value handler was attached, so the checklist and
  // changelog for it are filled by this direct call.
  show_selected(ui);
}

}  // namespace dori_launcher::screens::instance::install
